#pragma once
// What the HP-GL/2 decoder needs of the interpreter behind it: command execution by table slot,
// the few pieces of plotting state the byte loop itself consults, and the escape chain's exits.
#include <cstddef>
#include <cstdint>

class ParameterList;

// One PCL/RTL escape command: ESC, group character ('&', '*', '(', ')', '%'), group letter
// (0 for '%' and for the font number of '('), value and the parameter character upper-cased.
struct HP2Escape {
    char group { 0 };
    char letter { 0 };
    char parameter { 0 };
    bool hasValue { false };
    // The value began with a sign (a relative move for the cursor commands).
    bool sign { false };
    float value { 0.0f };
};

class HP2Target {
public:
    virtual uint32_t execute(ParameterList& parameters) = 0;
    virtual uint32_t resetByEscapeE() = 0;
    virtual bool relative() const = 0;
    virtual void setRelative(bool on) = 0;
    virtual bool pageBlank() const = 0;
    virtual void setPenUp() = 0;
    virtual bool twoByteLabels() const = 0;
    virtual uint8_t labelTerminator() const = 0;
    // 0: the terminator belongs to the label text.
    virtual int terminatorMode() const = 0;
    // The first error of a command (error number and status byte bookkeeping).
    virtual void noteError(uint32_t status) = 0;
    // A page boundary met after PG found drawing (message 157).
    virtual uint32_t pageBoundary(uint32_t bytesSinceCommand) = 0;
    // Escape chain: a complete command, then for data commands (W) its n bytes in pieces.
    virtual uint32_t escape(const HP2Escape& command) = 0;
    virtual uint32_t escapeData(const uint8_t* data, size_t size, bool last) = 0;
    // The data ended inside the escape chain.
    virtual uint32_t escapeFinish() = 0;
    // A printable byte outside any escape sequence (hp2host::kStrayBytes): the decoder is back in command
    // mode, and the host steps back over `bytes` so that they are read as commands.
    virtual uint32_t strayByte(uint32_t) { return 0; }
    // RTL text printing (escape * c D): a printable byte outside any sequence is printed as a
    // character instead of returning to command mode.
    virtual bool textPrinting() const { return false; }
    virtual uint32_t printByte(uint8_t) { return 0; }

protected:
    ~HP2Target() = default;
};
