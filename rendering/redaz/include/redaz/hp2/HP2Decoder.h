#pragma once
// The byte-level front end of the HP-GL/2 engine: skips a job header (PJL lines, a
// configuration escape block), splits HP-GL/2 into mnemonics and parameters, decodes encoded
// polylines, collects labels and single-character parameters, runs HP RTL escape sequences,
// and resynchronises after errors by stepping the input back.
#include <cstdint>

#include "framework/TokenBuffer.h"
#include "redaz/hp2/CommandRecord.h"
#include "redaz/hp2/HP2Interpreter.h"

namespace quorb::io {
class IInputFileStream;
}

namespace rip {

// A byte decoder of the engine: decode runs it, reset brings it back to its first state.
class Decoder {
public:
    virtual std::uint32_t decode() = 0;
    virtual std::uint32_t reset() { return 0; }

protected:
    ~Decoder() = default;
};

class HP2Decoder : public Decoder {
public:
    enum class Mode : std::uint32_t { Command = 0, Character = 1, Label = 2, Encoded = 3, Escape = 4, Header = 5 };

    // Neither is owned; both outlive the decoder.
    HP2Decoder(IHP2Interpreter& interpreter, quorb::io::IInputFileStream& input);
    virtual ~HP2Decoder() = default;

    // Runs until a command or an error answers something other than 0 and 0x100, or the input
    // ends (1).
    std::uint32_t decode() override;
    // In escape mode the escape states start again from their idle state; otherwise the decoder
    // goes back to command mode at row 0 with the encoded-polyline and rectangle state of a new
    // decoder. Always 0.
    std::uint32_t reset() override;

    Mode mode() const { return m_mode; }
    // Label characters beyond the token buffer, counted and dropped.
    std::uint32_t droppedLabelCharacters() const { return m_droppedLabel; }

private:
    enum class EscState : std::uint8_t {
        Idle, Escape, StarGroup, AmpGroup, OpenGroup, CloseGroup, Value, StarParam, AmpParam, OpenSParam,
        CloseSParam, FontIdParam, PercentParam, ExitWait, DataSkip, ImageConfig
    };
    enum class DataHandler : std::uint8_t { None, TransferRow, ConfigureImage };

    struct HeaderLocals {
        int previous { -1 };
        bool resetDone { false };
        std::uint32_t window { 0 };
        bool inEscape { false };
        int count { 0 };
        std::uint32_t remembered { 0 };
    };

    bool readByte(std::uint8_t& b);
    std::uint32_t finish(std::uint32_t r);
    std::uint32_t execute(std::uint16_t mnemonic);
    std::uint32_t exitProcessing(std::uint32_t r);
    std::uint32_t errorAction();
    bool pjlDetect(std::uint8_t b);
    // Reads through the next line feed; false at end of input.
    bool skipLine();

    std::uint32_t headerStep(HeaderLocals& h, bool& ended);
    std::uint32_t commandByte(std::uint8_t b);
    std::uint32_t completeMnemonic(std::uint8_t b);
    std::uint32_t labelByte(std::uint8_t b);
    std::uint32_t encodedByte(std::uint8_t b, bool& ended);
    std::uint32_t encodedError(std::uint8_t b, bool& ended);
    std::uint32_t encodedLeave(bool finished);
    // The signed value of the digits; value gets it as a float, divided by the fraction divisor.
    std::int64_t decodeNumber(std::uint8_t terminating, float& value);

    // Escape mode: one byte (or, for the data skip, none) to the current escape state.
    std::uint32_t escapeStep(bool& ended);
    std::uint32_t escapeByte(std::uint8_t b);
    std::uint32_t enterEscape(std::uint8_t group);
    std::uint32_t beginValue(EscState returnState);
    std::uint32_t valueByte(std::uint8_t b);
    std::uint32_t starParameter(std::uint8_t b);
    std::uint32_t ampParameter(std::uint8_t b);
    std::uint32_t fontParameter(std::uint8_t b, EscState which);
    std::uint32_t percentParameter(std::uint8_t b);
    std::uint32_t beginData(std::int64_t length, DataHandler handler);
    std::uint32_t dataSkip();
    std::uint32_t dispatch(std::uint32_t r);
    std::uint32_t unknownCharacter();
    void leaveEscapeToCommand();

    IHP2Interpreter& m_interpreter;
    quorb::io::IInputFileStream& m_input;
    std::uint32_t m_byteCount { 0 };

    CommandRecord m_record;
    std::uint32_t m_row { 0 };
    Mode m_mode { Mode::Header };
    std::uint8_t m_first { ' ' };
    std::uint8_t m_second { 0 };
    bool m_handlerSet { false };
    TokenBuffer m_token;

    // Encoded polyline state.
    std::uint32_t m_bitsPerDigit { 6 };
    std::uint16_t m_fractionDivisor { 0 };
    std::uint8_t m_pendingFlag { 0 };
    bool m_rectangle { false };
    bool m_absoluteNext { false };
    bool m_penUpNext { false };
    int m_savedPlotMode { 0 };
    bool m_resyncPending { false };

    // Escape state.
    EscState m_escState { EscState::Idle };
    EscState m_returnState { EscState::Idle };
    DataHandler m_dataHandler { DataHandler::None };
    std::uint8_t m_group { 0 };
    std::uint8_t m_sign { 'u' };
    bool m_valueStarted { false };
    bool m_valuePoint { false };
    std::int32_t m_intValue { 0 };
    std::uint32_t m_realValue { 0 };
    bool m_real { false };
    std::int32_t m_collect { 0 };
    TokenBuffer m_escToken;

    // PJL detector and the header-skip switches.
    std::uint8_t m_ring[4] {};
    std::uint32_t m_ringIndex { 0 };
    std::uint32_t m_ringSum { 0 };
    bool m_pjlSkip { true };
    bool m_escBlockSkip { true };

    std::uint32_t m_droppedLabel { 0 };
};

} // namespace rip
