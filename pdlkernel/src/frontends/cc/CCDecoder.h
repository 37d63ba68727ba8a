#pragma once
// The CC byte decoder: message framing (synchronisation, base character, optional checksum byte,
// end of message), opcodes of one to five bytes, and the parameter decoders queued per command.
// All state lives in the object, so a command may span input blocks and messages.
#include "frontend/Decoder.h"
#include "frontend/QuorbAutomate.h"
#include "frontends/cc/CCParam.h"
#include "output/Fifo.h"

#include <cstdint>
#include <initializer_list>

// The host's synchronisation settings (request 27).
struct CCSettings {
    uint8_t syncCharacter { 0x02 };
    int16_t syncType { 1 }; // 2: two synchronisation characters in a row open a message
    uint8_t endOfMessage { 0x03 };
    int32_t checksumMode { 0 }; // 1: one checksum byte before the end of message
    int32_t extra { 0 };
};

// What the decoder executes commands on.
class CCTarget {
public:
    virtual uint32_t execute(ParameterList& list) = 0;
    virtual uint32_t beginPlot() = 0;
    virtual uint32_t endPlot() = 0;
    virtual bool plotEnded() const = 0;

protected:
    ~CCTarget() = default;
};

// The automate side: the settings request and the error position for the kernel.
class CCOwner {
public:
    // 0 and the settings, or the request's failure.
    virtual uint32_t synchronisation(CCSettings& out) = 0;
    virtual void errorPosition(int32_t bytes) = 0;

protected:
    ~CCOwner() = default;
};

class CCDecoder final : public Decoder {
public:
    static constexpr uint32_t kErrors = kErrorClasses;
    static constexpr int kGarbageLimit = 6;
    static constexpr int kBytesPerCall = 1000000;
    // The lexers' shapes: opcode rows by byte classes (A), the extended opcode's classes (B), and
    // the framing modes.
    static constexpr int kRows = 11, kOpcodeClasses = 18, kExtendedClasses = 46, kFramingModes = 5;

    CCDecoder(QzInputStream& input, CCOwner& owner);

    void setInterpreter(CCTarget* target) { m_target = target; }
    void setRadix(uint16_t radix) { m_radix = radix; }
    uint16_t radix() const { return m_radix; }
    void setSettings(const CCSettings& s) { m_settings = s; }
    const CCSettings& settings() const { return m_settings; }
    void requestEndOfPlot() { m_endOfPlotPending = 1; }
    int32_t messageByteCount() const { return m_messageBytes; }
    int32_t relativeValue(uint8_t byte) const { return int32_t(byte) - int32_t(m_baseCharacter); }

    uint32_t decode() override;
    uint32_t finish() override;
    uint32_t restart() override;

    // The command number of stored opcode bytes (0 when there are none).
    static int16_t commandNumber(const TokenBuffer& opcodeBytes);

private:
    enum Framing { kAnswerDecode = 0, kAnswerConsumed = 1, kAnswerGarbage = 2 };
    int frame(uint8_t byte, uint8_t& toDecode);
    // The framing modes' handlers (kModes, by the framing mode).
    using FramingHandler = int (CCDecoder::*)(uint8_t byte, uint8_t& toDecode);
    static const FramingHandler kModes[kFramingModes];
    int frameIdle(uint8_t byte, uint8_t& toDecode);
    int frameBase(uint8_t byte, uint8_t& toDecode);
    int frameFirst(uint8_t byte, uint8_t& toDecode);
    int frameMessage(uint8_t byte, uint8_t& toDecode);
    int frameHeldBack(uint8_t byte, uint8_t& toDecode);
    int commandByte(uint8_t byte);
    void endMessage();
    uint32_t decodeByte(uint8_t d);
    uint32_t opcode(uint8_t d);
    uint32_t extended(uint8_t d);
    // Runs a lexer entry's handler on the relative byte.
    uint32_t run(int op, uint8_t d);
    uint32_t feedParameter(uint8_t d);
    uint32_t complete();
    uint32_t abandon();
    void errorPosition(int32_t bytes) override { m_owner.errorPosition(bytes); }
    uint32_t pushOpcode(uint8_t b);
    // Pushes the byte, resets and queues the decoders and waits for their bytes.
    uint32_t queue(uint8_t stored, std::initializer_list<CCParam*> decoders);
    void resetDecoder(CCParam* p);
    void clearQueue() { m_queue.clear(); }
    CCParam* front() const
    {
        void* p = nullptr;
        return m_queue.front(p) ? static_cast<CCParam*>(p) : nullptr;
    }
    void pop();

    QzInputStream& m_input;
    CCOwner& m_owner;
    CCTarget* m_target { nullptr };
    int32_t m_framingState { 0 };
    uint8_t m_previousByte { 0 };
    uint8_t m_baseCharacter { 0 };
    CCSettings m_settings;
    int32_t m_messageBytes { 0 };
    int32_t m_opcodeRow { 0 };
    int32_t m_decodingMode { 0 };
    int32_t m_skipBudget { 0 };
    int32_t m_startOfPlotPending { 1 };
    int32_t m_endOfPlotPending { 0 };
    uint16_t m_radix { 64 };
    TokenBuffer m_opcodeBytes;
    ParameterList m_list;
    static constexpr int kQueueCapacity = 16;
    // The parameter decoders waiting for their bytes, oldest first.
    Fifo m_queue { kQueueCapacity };

    CCParamComposedByte m_composed3x4 { 3, 4 }, m_composed5x4 { 5, 4 }, m_composed6x6 { 6, 6 };
    CCParamRadix m_radix1 { 1 }, m_radix2 { 2 }, m_radix3 { 3 };
    CCParamDelta m_delta;
    CCParamDeltaCircle m_longDelta;
    CCParamDeltaDash m_dashDelta;
    CCParamString m_string;
    CCParamStringNibble m_nibbleString;
    CCParamPixelLine m_pixelLine { 32, 4 };
    CCParamSymbol m_symbol;
};
