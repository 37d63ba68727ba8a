#include "codec/CcittLine.h"

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qz::ccitt {

namespace {

// Eight bytes as a word whose most significant bit is the first pixel.
uint64_t loadWord(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_bswap64(v);
}

// Bits set in v, without a call (the target has no population count instruction).
uint32_t countBits(uint64_t v)
{
    v -= (v >> 1) & 0x5555555555555555u;
    v = (v & 0x3333333333333333u) + ((v >> 2) & 0x3333333333333333u);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<uint32_t>((v * 0x0101010101010101u) >> 56);
}

#if defined(__SSE2__)
// The positions of a byte's set bits (bit 7 first is position 0), eight of them whatever their
// count, and the count.
struct BytePositions {
    std::array<std::array<uint32_t, 8>, 256> at {};
    std::array<uint8_t, 256> count {};
};

constexpr BytePositions buildBytePositions()
{
    BytePositions t;
    for (uint32_t b = 0; b < 256; ++b) {
        uint32_t n = 0;
        for (uint32_t j = 0; j < 8; ++j)
            if (b & (0x80u >> j))
                t.at[b][n++] = j;
        t.count[b] = static_cast<uint8_t>(n);
    }
    return t;
}

constexpr BytePositions kBytePositions = buildBytePositions();
#endif

// The changing elements of one word: bit j (from the top) of changes is set where pixel j differs
// from the pixel before it. out has room for 64.
[[gnu::always_inline]] inline uint32_t* emitChanges(uint64_t changes, uint32_t base, uint32_t* out)
{
    const uint32_t count = countBits(changes);
#if defined(__SSE2__)
    // Many changes (screened lines): each byte's positions from a table, eight written whatever
    // its count (those past it are overwritten by the next), no step waiting for the one before.
    if (count >= 8) {
        __m128i at = _mm_set1_epi32(static_cast<int>(base));
        const __m128i step = _mm_set1_epi32(8);
        for (int shift = 56; shift >= 0; shift -= 8) {
            const uint32_t b = static_cast<uint32_t>(changes >> shift) & 0xFF;
            const auto* row = reinterpret_cast<const __m128i*>(kBytePositions.at[b].data());
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_add_epi32(_mm_loadu_si128(row), at));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_add_epi32(_mm_loadu_si128(row + 1), at));
            out += kBytePositions.count[b];
            at = _mm_add_epi32(at, step);
        }
        return out;
    }
#endif
    // Taken from the last pixel back, each clearing the lowest bit: the steps do not wait for
    // the count of leading zeros as the first pixel on would.
    uint32_t* const end = out + count;
    uint32_t* p = end;
    while (changes) {
        *--p = base + 63u - static_cast<uint32_t>(__builtin_ctzll(changes));
        changes &= changes - 1;
    }
    return end;
}

} // namespace

uint32_t lineChanges(const uint8_t* line, uint32_t width, std::vector<uint32_t>& changes)
{
    if (changes.size() < changesRoom(width))
        changes.resize(changesRoom(width));
    return lineChanges(line, width, changes.data());
}

uint32_t lineChanges(const uint8_t* line, uint32_t width, uint32_t* changes)
{
    // A word's changes are stored eight at a time from the last change written: at most 64
    // entries past it, then the sentinels.
    uint32_t* out = changes;
    uint64_t before = 0; // the last pixel of the previous word, in the top bit
    const uint32_t words = width / 64;
    for (uint32_t i = 0; i < words; ++i) {
        const uint64_t x = loadWord(line + size_t(i) * 8);
        const uint64_t d = x ^ ((x >> 1) | before);
        before = x << 63;
        if (d)
            out = emitChanges(d, i * 64, out);
    }
    if (const uint32_t tail = width % 64) {
        uint8_t bytes[8] = {};
        std::memcpy(bytes, line + size_t(words) * 8, (tail + 7) / 8);
        const uint64_t x = loadWord(bytes);
        const uint64_t d = (x ^ ((x >> 1) | before)) & (~uint64_t(0) << (64 - tail));
        out = emitChanges(d, words * 64, out);
    }
    const auto count = static_cast<uint32_t>(out - changes);
    for (int i = 0; i < 6; ++i)
        out[i] = width;
    return count;
}

namespace {

// Sets pixels [from, to) of a line to black; from < to.
void setBlack(uint8_t* line, uint32_t from, uint32_t to)
{
    uint32_t first = from >> 3;
    const uint32_t last = (to - 1) >> 3;
    const auto head = static_cast<uint8_t>(0xFFu >> (from & 7));
    const auto tail = static_cast<uint8_t>(0xFF00u >> (((to - 1) & 7) + 1));
    if (first == last) {
        line[first] |= head & tail;
        return;
    }
    line[first++] |= head;
    if (last - first >= 16) {
        std::memset(line + first, 0xFF, last - first);
    } else {
        for (; first < last; ++first)
            line[first] = 0xFF;
    }
    line[last] |= tail;
}

} // namespace

void paintChanges(const uint32_t* changes, size_t count, uint32_t width, uint8_t* line)
{
    if (width == 0)
        return;
    // All white first, then the black runs: odd runs, from an even-indexed change to the next.
    const uint32_t whole = width / 8;
    std::memset(line, 0, whole);
    if (const uint32_t rest = width % 8)
        line[whole] &= static_cast<uint8_t>(0xFFu >> rest);
    uint32_t pos = 0;
    for (size_t i = 0; i < count && pos < width; i += 2) {
        const uint32_t from = changes[i] < pos ? pos : changes[i];
        if (from >= width)
            break;
        uint32_t to = i + 1 < count ? changes[i + 1] : width;
        if (to > width)
            to = width;
        if (to > from)
            setBlack(line, from, to);
        pos = to > from ? to : from;
    }
}

} // namespace qz::ccitt
