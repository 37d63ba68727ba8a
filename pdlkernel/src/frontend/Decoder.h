#pragma once
// The common base of the byte-coded decoders (CC, HP-GL, HP-GL/2): the bytes consumed since the
// current command began, which an error report gives as the failed command's position.
#include "frontend/OutputMessage.h"

#include <cstdint>

class Decoder {
public:
    // The error classes of the front-ends' result word.
    static constexpr uint32_t kErrorClasses = 0xC70000;

    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    virtual ~Decoder() = default;

    // Reads and processes bytes: the front-end result word, 1 when the data has run out.
    virtual uint32_t decode() = 0;
    // End of the section's data.
    virtual uint32_t finish() = 0;
    // Back to waiting for the next command.
    virtual uint32_t restart() = 0;
    // Whether the decoder can take bytes: always (1).
    virtual uint32_t ready() const { return 1; }

    uint32_t bytesSinceCommand() const { return m_bytesSinceCommand; }

protected:
    // With an error class in the result: the owner learns the bytes since the command began (the
    // status word of its output message), 0x100 joins the result and the count starts again; 1.
    // Otherwise 0 and nothing changes.
    uint32_t reportError(uint32_t& result)
    {
        if (!(result & kErrorClasses))
            return 0;
        errorPosition(static_cast<int32_t>(m_bytesSinceCommand));
        result |= OutputMessage::kPosted;
        m_bytesSinceCommand = 0;
        return 1;
    }
    void resetCountUnlessError(uint32_t result)
    {
        if (!(result & kErrorClasses))
            m_bytesSinceCommand = 0;
    }
    // Where an error report goes: the owner's output message (nothing by default).
    virtual void errorPosition(int32_t bytes) { (void)bytes; }

    uint32_t m_bytesSinceCommand { 0 };
    uint8_t m_flags[2] {};
};
