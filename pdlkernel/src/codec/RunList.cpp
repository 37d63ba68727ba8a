/*
 * Turns bilevel lines into alternating run lengths and stores such lengths in few bytes.
 * RunScanner walks a line with a table of each byte value's runs, joins runs across byte borders
 * and hands out white and black in turn. RunList keeps lengths in four arrays, each taking what is
 * too large for the one before, and after a rewind reads them back in the order they were put. Its
 * memory is its own or the caller's; m_borrowed tells release which.
 */
#include "codec/RunList.h"

#include <cstdlib>
#include <cstring>

namespace qz {

namespace {

// Runs of each byte value's bits from the most significant bit, 0-bits first, ended by 0.
constexpr std::array<std::array<uint8_t, 10>, 256> buildRunTable()
{
    // Ten entries fit the longest case, 0xAA: a leading 0, eight runs of 1 and the end mark. 0x3C
    // gives 2, 4, 2, 0.
    std::array<std::array<uint8_t, 10>, 256> t {};
    for (int v = 0; v < 256; ++v) {
        int n = 0;
        int bit = 0; // colour of the run being counted
        int length = 0;
        for (int i = 7; i >= 0; --i) {
            const int b = (v >> i) & 1;
            if (b != bit) {
                t[v][n++] = static_cast<uint8_t>(length);
                bit = b;
                length = 0;
            }
            ++length;
        }
        t[v][n++] = static_cast<uint8_t>(length);
        t[v][n] = 0;
    }
    return t;
}

constexpr auto kRuns = buildRunTable();

} // namespace

// ---- RunList

RunList::Sizes RunList::sizes(uint32_t n)
{
    // The runs of a line add up to its width, so few can be long: width 1728 gets 867 bytes of
    // nibbles, 115 byte entries, 6 words and no longs.
    return { (n + 6) / 2, (n + 5) / 15, (n + 5) / 255, (n + 5) / 65535 };
}

uint32_t RunList::sizeFor(uint32_t width)
{
    const Sizes s = sizes(width);
    return round4(s.nibbles) + round4(s.bytes) + round4(s.words * 2) + round4(s.longs * 4);
}

void RunList::clear()
{
    m_borrowed = 0;
    m_halfFull = 0;
    m_wordCursor = m_wordStart = nullptr;
    m_longCursor = m_longStart = nullptr;
    m_nibbleCursor = m_nibbleStart = nullptr;
    m_byteCursor = m_byteStart = nullptr;
}

void RunList::release()
{
    if (!m_borrowed) {
        std::free(m_nibbleStart);
        std::free(m_byteStart);
        std::free(m_wordStart);
        std::free(m_longStart);
    }
    clear();
}

void RunList::startWhiteLine(uint32_t width)
{
    // Leaves a list that reads as one white run of the full width and four zeros.
    rewind();
    put(width);
    for (int i = 0; i < 4; ++i)
        put(0);
    rewind();
}

int RunList::allocate(uint32_t width)
{
    release();
    const Sizes s = sizes(width);
    // One spare entry each, so that an empty array still has an address.
    m_nibbleStart = static_cast<uint8_t*>(std::calloc(s.nibbles + 1, 1));
    m_byteStart = static_cast<uint8_t*>(std::calloc(s.bytes + 1, 1));
    m_wordStart = static_cast<uint16_t*>(std::calloc(s.words + 1, 2));
    m_longStart = static_cast<uint32_t*>(std::calloc(s.longs + 1, 4));
    if (!m_nibbleStart || !m_byteStart || !m_wordStart || !m_longStart) {
        release();
        return 0;
    }
    startWhiteLine(width);
    return 1;
}

int RunList::attach(uint32_t width, void* memory, uint32_t length)
{
    // Comes before the checks, so a refused attach leaves the list empty.
    release();
    const Sizes s = sizes(width);
    if (!memory || length < sizeFor(width))
        return 0;
    auto* base = static_cast<uint8_t*>(memory);
    m_nibbleStart = base;
    // Rounding keeps the 16-bit and 32-bit arrays at multiples of 4 from memory, which must itself
    // be aligned for them.
    base += round4(s.nibbles);
    m_byteStart = base;
    base += round4(s.bytes);
    m_wordStart = reinterpret_cast<uint16_t*>(base);
    base += round4(s.words * 2);
    m_longStart = reinterpret_cast<uint32_t*>(base);
    m_borrowed = 1;
    startWhiteLine(width);
    return 1;
}

void RunList::rewind()
{
    m_nibbleCursor = m_nibbleStart;
    m_byteCursor = m_byteStart;
    m_wordCursor = m_wordStart;
    m_longCursor = m_longStart;
    m_halfFull = 0;
}

void RunList::put(uint32_t r)
{
    // The top value of an array sends the reader to the next one: 20 is stored as 15, 20 and 300
    // as 15, 255, 300. A run of exactly 15 therefore needs a byte too.
    const uint8_t nibble = r < 15 ? static_cast<uint8_t>(r) : 15;
    if (!m_halfFull) {
        *m_nibbleCursor = nibble == 15 ? 0xFF : static_cast<uint8_t>(nibble << 4);
        m_halfFull = 1;
    } else {
        *m_nibbleCursor = static_cast<uint8_t>((*m_nibbleCursor & 0xF0) | nibble);
        ++m_nibbleCursor;
        m_halfFull = 0;
    }
    if (r < 15)
        return;
    *m_byteCursor++ = r < 255 ? static_cast<uint8_t>(r) : 255;
    if (r < 255)
        return;
    *m_wordCursor++ = r < 65535 ? static_cast<uint16_t>(r) : 65535;
    if (r < 65535)
        return;
    *m_longCursor++ = r;
}

uint32_t RunList::get()
{
    uint32_t r;
    if (!m_halfFull) {
        r = *m_nibbleCursor >> 4;
        m_halfFull = 1;
    } else {
        r = *m_nibbleCursor & 0x0F;
        ++m_nibbleCursor;
        m_halfFull = 0;
    }
    if (r < 15)
        return r;
    r = *m_byteCursor++;
    if (r < 255)
        return r;
    r = *m_wordCursor++;
    if (r < 65535)
        return r;
    return *m_longCursor++;
}

// ---- RunScanner

void RunScanner::start(const uint8_t* line, uint32_t width)
{
    m_lineCursor = line;
    m_remaining = width;
    m_run = 0;
    if (width == 0) {
        m_entryCursor = kRuns[0xFF].data();
        m_colourWord = 0;
        m_colourByte = 0;
        return;
    }
    m_entryCursor = kRuns[*m_lineCursor++].data();
    // nextRun flips the colour before it returns, so the opposite of the line's first colour is
    // set here. A first bit of 1 also skips the table's leading 0, and m_run stays 0 as the empty
    // white run that firstWhiteRun returns.
    if (m_entryCursor[0] != 0) {
        m_colourWord = 0xFFFFFFFFu; // black: the next run read is the white one
        m_colourByte = 0xFF;
    } else {
        m_colourWord = 0;
        m_colourByte = 0;
        ++m_entryCursor;
    }
}

uint32_t RunScanner::firstWhiteRun()
{
    if (m_colourByte == 0xFF)
        return nextRun();
    return m_run;
}

uint32_t RunScanner::nextRun()
{
    uint32_t run = *m_entryCursor++;
    m_colourWord = ~m_colourWord;
    m_colourByte = static_cast<uint8_t>(~m_colourByte);
    if (*m_entryCursor == 0 && run < m_remaining) {
        while (run < m_remaining && (reinterpret_cast<uintptr_t>(m_lineCursor) & 3) && *m_lineCursor == m_colourByte) {
            run += 8;
            ++m_lineCursor;
        }
        if (run < m_remaining && *m_lineCursor == m_colourByte) {
            uint32_t word;
            while (m_remaining - run >= 32 && (std::memcpy(&word, m_lineCursor, 4), word == m_colourWord)) {
                run += 32;
                m_lineCursor += 4;
            }
            while (run < m_remaining && *m_lineCursor == m_colourByte) {
                run += 8;
                ++m_lineCursor;
            }
        }
        if (run < m_remaining) {
            // Table runs begin with 0-bits; inverting the byte for black makes its first entry the
            // bits that still belong to this run.
            const uint8_t byte = m_colourByte == 0xFF ? static_cast<uint8_t>(~*m_lineCursor) : *m_lineCursor;
            ++m_lineCursor;
            m_entryCursor = kRuns[byte].data();
            run += *m_entryCursor++;
        }
    }
    // Cuts off padding bits past the width. The entries of 0xFF, with their leading 0, let later
    // calls return 0.
    if (run >= m_remaining) {
        run = m_remaining;
        m_remaining = 0;
        m_entryCursor = kRuns[0xFF].data();
    } else {
        m_remaining -= run;
    }
    m_run = run;
    return run;
}

} // namespace qz
