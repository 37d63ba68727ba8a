#pragma once
// The ring of a text line's character codes, read twice (measure, then draw) before popping.
#include <cstdint>

class CharQueue {
public:
    static constexpr int kCapacity = 3072;
    static constexpr uint32_t kFull = 1;
    static constexpr uint32_t kEmpty = 2;

    void init();
    uint32_t push(uint16_t code);
    uint32_t pop(uint16_t& code);
    uint32_t peekNext(uint16_t& code);
    void rewind() { m_cursor = m_first; }
    int count() const;

private:
    static constexpr int kNone = -1;
    int advance(int pos) const { return pos + 1 == kCapacity ? 0 : pos + 1; }

    uint16_t m_codes[kCapacity] {};
    int m_first { kNone }, m_cursor { kNone }, m_next { 0 };
};
