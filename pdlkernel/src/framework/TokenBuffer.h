#pragma once
// The interpreters' token text: up to 512 characters, unterminated while it is filled.
#include <cstdint>

class TokenBuffer {
public:
    static constexpr uint16_t capacity = 512;
    static constexpr uint32_t full = 0x200000;

    void clear() { m_length = 0; }
    // Copies the text, cut at 512 characters; 0, or 0x200000 when it was cut.
    uint32_t assign(const char* text);
    void copyFrom(const TokenBuffer& other);
    // 0, or 0x200000 when the buffer is full (nothing changes).
    uint32_t push(char c)
    {
        if (m_length >= capacity)
            return full;
        m_text[m_length++] = c;
        return 0;
    }
    void terminate() { m_text[m_length] = '\0'; }
    int toInt();
    float toFloat();
    int toDigits() const;

    const char* text() const { return m_text; }
    uint16_t length() const { return m_length; }

private:
    // One byte beyond the capacity holds the terminator of a full buffer.
    char m_text[capacity + 1] {};
    uint16_t m_length { 0 };
};
