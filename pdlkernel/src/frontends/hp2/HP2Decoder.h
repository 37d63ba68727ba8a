#pragma once
// Turns the bytes of an HP-GL/2 section (with a PJL prologue and embedded RTL escapes) into calls
// of an HP2Target. All state lives in the object: a command, number, label, packed polyline or
// escape data block may span calls.
#include "framework/TokenBuffer.h"
#include "frontend/Decoder.h"
#include "frontend/ParameterList.h"
#include "frontend/QuorbAutomate.h"
#include "frontends/hp2/HP2Target.h"

#include <cstdint>

class HP2Decoder final : public Decoder {
public:
    HP2Decoder(HP2Target& target, QzInputStream& source);

    // Reads until a command answers a non-zero status (answered) or the data runs out (1).
    uint32_t decode() override;
    // End of the section: a pending command is completed and executed.
    uint32_t finish() override;
    // Before finish: the mnemonic of the command the data end inside (its parameters, label
    // text or encoded points begun, no terminator), else null.
    const char* unfinishedCommand();
    uint32_t restart() override;

    // The bytes of the command being read, from its first letter.
    uint32_t commandBytes() const { return m_commandBytes; }
    // The bytes of the construct that failed last (what the kernel steps back over).
    uint32_t lastErrorBytes() const { return m_lastErrorBytes; }
    // All bytes of that construct (more than lastErrorBytes where the decoder stepped back over
    // bytes it held).
    uint32_t lastErrorConstructBytes() const { return m_lastErrorConstruct; }
    // The mnemonic of the command that failed last ("" when none was read yet, "ESC" for an
    // escape) and whether the decoder did not know it.
    const char* lastErrorName() const { return m_errorName; }
    bool lastErrorUnknown() const { return m_errorUnknown; }
    // Bytes taken from the input and not yet decoded (the rest of the prologue's replay).
    int32_t bytesHeld() const { return m_replayLength - m_replayPos; }
    int mode() const { return m_mode; }

    static constexpr uint32_t kMoreInput = 0x1;
    static constexpr uint32_t kMissing = 0x10000;
    static constexpr uint32_t kSyntax = 0x20000;
    static constexpr uint32_t kRange = 0x40000;
    static constexpr uint32_t kFull = 0x200000;
    static constexpr uint32_t kErrors = kErrorClasses;
    // Values held in one PD from PE before it is executed.
    static constexpr int16_t kPolylineBatch = 4098;

private:
    enum Mode { kCommands = 0, kSymbol = 1, kLabel = 2, kEncoded = 3, kEscape = 4, kPrologue = 5, kDeviceControl = 6 };

    bool nextByte(uint8_t& byte)
    {
        if (m_replayPos < m_replayLength) {
            replayByte(byte);
            return true;
        }
        m_fromReplay = false;
        if (m_source.nextByte(byte) != 0)
            return false;
        if (m_sinceReplay < 0xFFFFFFFFu)
            ++m_sinceReplay;
        return true;
    }
    void replayByte(uint8_t& byte);
    // The digits of a number after its first two, read from the input until a byte that is no
    // digit (in byte, counted and left to the command table), a full token (status) or the end
    // of the input (false).
    [[gnu::always_inline]] inline bool digitRun(uint8_t& byte, uint32_t& status);
    uint32_t command(uint8_t byte);
    uint32_t runAction(int action, uint8_t byte, int cls);
    uint32_t completeMnemonic(uint8_t byte);
    uint32_t lookupCommand();
    uint32_t executeCurrent();
    uint32_t executeSlot(int slot);
    uint32_t abortCommand(uint8_t byte);
    uint32_t endNumber();
    uint32_t symbol(uint8_t byte);
    uint32_t label(uint8_t byte);
    uint32_t pushLabel(uint8_t byte);
    float packedNumber(bool divide);
    uint32_t encoded(uint8_t byte);
    uint32_t encodedEnd();
    uint32_t flushPoints();
    uint32_t pointComplete();
    uint32_t escapeByte(uint8_t byte);
    // A group or parameter character the escape chain does not know: back to command mode.
    uint32_t escapeError();
    uint32_t strayByte();
    uint32_t errorBytes(uint32_t bytes);
    // A pen plotter's device-control instruction (ESC . and a letter, some with parameters up to
    // ':'): read and skipped.
    uint32_t deviceControl(uint8_t byte);
    uint32_t prologue();
    static int classify(uint8_t byte);
    int classifyEncoded(uint8_t byte) const;
    bool watchForPjl(uint8_t byte);

    HP2Target& m_target;
    QzInputStream& m_source;
    ParameterList m_parameters;
    TokenBuffer m_token;
    uint32_t m_lastErrorBytes { 0 };
    uint32_t m_lastErrorConstruct { 0 };
    uint32_t m_commandBytes { 0 };
    char m_errorName[4] {};
    char m_unfinished[3] {};
    uint8_t m_lastMark { 0 }; // the last byte read that is no blank
    uint8_t m_lastByte { 0 };
    bool m_errorNamed { false };
    bool m_errorUnknown { false };
    bool m_afterError { false }; // the last construct failed; no command letter read since
    void nameError(uint8_t first, uint8_t second, bool unknown);
    bool m_labelOverflow { false };
    uint8_t m_labelByteCount { 0 };
    uint8_t m_previousLabelByte { ' ' };
    uint8_t m_symbolByteCount { 0 };
    int m_state { 0 };
    int m_mode { kPrologue };
    uint8_t m_firstLetter { ' ' };
    uint8_t m_secondLetter { 0 };
    bool m_keepState { false };
    bool m_pageMarkDone { true };

    // Packed polylines.
    int m_digitBits { 6 };
    uint16_t m_fractionDivisor { 0 };
    uint8_t m_pendingFlag { 0 };
    bool m_rectangleMode { false };
    bool m_absoluteNext { false };
    bool m_penUpNext { false };
    bool m_savedRelative { false };
    bool m_skipToSemicolon { false };
    uint8_t m_lastSkippedByte { 0 };


    // Device control: the instruction's letter (0 until it is read).
    uint8_t m_deviceLetter { 0 };

    // Escape chain.
    enum EscState { kIdle, kAfterEscape, kGroupLetter, kValue, kData };
    EscState m_esc { kIdle };
    HP2Escape m_escape;
    TokenBuffer m_escToken;
    int32_t m_dataBytesLeft { 0 };
    bool m_chainContinues { false };
    uint8_t m_data[256] {};
    uint16_t m_dataLength { 0 };

    // Prologue: the bytes counted are replayed as commands, so none is lost at a block boundary.
    uint8_t m_pjlWindow[4] {};
    int m_pjlIndex { 0 };
    int m_pjlSum { 0 };
    bool m_pjlLineDone { true };
    bool m_zeroSkip { false };
    int m_skipThree { 0 };
    bool m_escapeSeen { false };
    uint32_t m_window32 { 0 };
    uint8_t m_replay[16] {};
    int m_prologueCount { 0 };
    uint8_t m_previousPrologueByte { 0 };
    int m_replayLength { 0 };
    int m_replayPos { 0 };
    int m_replayed { 0 };      // length of the replay last read to its end
    bool m_fromReplay { false }; // the last byte came from the replay
    uint32_t m_sinceReplay { 0 }; // bytes read from the input since the last byte of the replay
    // Input bytes the host stepped back over at the last stray byte and not yet read again, and
    // whether the byte being read is one of them.
    uint32_t m_rereadLeft { 0 };
    bool m_rereading { false };
};
