#pragma once
// The CCITT coders' line tools: RunScanner hands out a bilevel line's run lengths (white first),
// RunList keeps run lengths compactly (nibbles, escaping to bytes, 16-bit and 32-bit values).
#include <array>
#include <cstddef>
#include <cstdint>

namespace qz {

class RunList {
public:
    RunList() = default;
    ~RunList() { release(); }
    RunList(const RunList&) = delete;
    RunList& operator=(const RunList&) = delete;

    void clear();
    static uint32_t sizeFor(uint32_t width);
    int allocate(uint32_t width);
    int attach(uint32_t width, void* memory, uint32_t length);
    void put(uint32_t run);
    uint32_t get();
    void rewind();
    void release();

private:
    struct Sizes {
        uint32_t nibbles, bytes, words, longs; // entries
    };
    static Sizes sizes(uint32_t width);
    static uint32_t round4(uint32_t n) { return (n + 3) & ~3u; }
    void startWhiteLine(uint32_t width);

    int32_t m_borrowed { 0 };
    uint8_t m_halfFull { 0 };
    uint16_t* m_wordCursor { nullptr };
    uint16_t* m_wordStart { nullptr };
    uint32_t* m_longCursor { nullptr };
    uint32_t* m_longStart { nullptr };
    uint8_t* m_nibbleCursor { nullptr };
    uint8_t* m_nibbleStart { nullptr };
    uint8_t* m_byteCursor { nullptr };
    uint8_t* m_byteStart { nullptr };
};

class RunScanner {
public:
    void start(const uint8_t* line, uint32_t width);
    uint32_t firstWhiteRun();
    uint32_t nextRun();

private:
    uint32_t m_colourWord { 0 };
    uint8_t m_colourByte { 0 };
    const uint8_t* m_lineCursor { nullptr };
    uint32_t m_remaining { 0 };
    uint32_t m_run { 0 };
    const uint8_t* m_entryCursor { nullptr };
};

} // namespace qz
