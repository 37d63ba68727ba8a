/*
 * Turns rasters by quarter turns, out of place, from their own buffer into a spare one supplied by
 * the caller. RotatorSelector keeps a rotator for 1-bit or 8-bit samples; configure() has it work
 * out the turns still needed and the spare bytes, and rotate() then moves the pixels, points the
 * record at the spare buffer and returns the buffer set free. configure() has to come before each
 * rotate(), because the turn count is stored there and not recomputed. The pixel work for both
 * depths ends in turnPlane(), which picks a path by element size and turn.
 */
#include "image/RasterRotator.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace {

constexpr std::array<std::array<uint8_t, 3>, 256> makeByteTable()
{
    std::array<std::array<uint8_t, 3>, 256> t {};
    for (unsigned v = 0; v < 256; ++v) {
        unsigned r = 0;
        for (int b = 0; b < 8; ++b)
            if (v & (1u << b))
                r |= 0x80u >> b;
        // Column 0 reverses the bits, so 0x16 becomes 0x68; the half turn in turnPlane() relies on
        // it.
        t[v][0] = static_cast<uint8_t>(r);
        // Swaps the upper two groups of three bits and drops the lowest two bits: 0xA4, with
        // groups 101 and 001, becomes 0x34. The next column swaps the nibbles, so 0x12 becomes
        // 0x21.
        t[v][1] = static_cast<uint8_t>(((v & 0xE0u) >> 3) | ((v & 0x1Cu) << 3));
        t[v][2] = static_cast<uint8_t>(((v & 0x0Fu) << 4) | (v >> 4));
    }
    return t;
}
constexpr auto byteTable = makeByteTable();

// Tk[n]: for every bit b of nibble n, bit (1 << k) in byte b of a word.
constexpr std::array<std::array<uint32_t, 16>, 8> makeNibbleTables()
{
    std::array<std::array<uint32_t, 16>, 8> t {};
    for (int k = 0; k < 8; ++k)
        for (unsigned n = 0; n < 16; ++n)
            for (int b = 0; b < 4; ++b)
                if (n & (1u << b))
                    t[static_cast<size_t>(k)][n] |= (1u << k) << (8 * b);
    return t;
}
constexpr auto nibble = makeNibbleTables();
static_assert(nibble[7][1] == 0x80 && nibble[7][2] == 0x8000 && nibble[7][4] == 0x800000 && nibble[7][8] == 0x80000000u);

inline bool getBit(const uint8_t* line, int64_t bit) { return (line[bit >> 3] >> (7 - (bit & 7))) & 1; }
inline void orBit(uint8_t* line, int64_t bit) { line[bit >> 3] |= static_cast<uint8_t>(0x80u >> (bit & 7)); }

int32_t ceilDiv(int64_t a, int64_t b) { return static_cast<int32_t>((a + b - 1) / b); }

// Transposes one 8 x 8 bit block: out[j] holds pixel column j of the eight lines, line 0 in bit 7.
void transpose8(const uint8_t s[8], uint8_t out[8])
{
    uint32_t v = 0, w = 0;
    for (int i = 0; i < 8; ++i) {
        v |= nibble[static_cast<size_t>(7 - i)][s[i] >> 4];
        w |= nibble[static_cast<size_t>(7 - i)][s[i] & 15];
    }
    out[0] = static_cast<uint8_t>(v >> 24);
    out[1] = static_cast<uint8_t>(v >> 16);
    out[2] = static_cast<uint8_t>(v >> 8);
    out[3] = static_cast<uint8_t>(v);
    out[4] = static_cast<uint8_t>(w >> 24);
    out[5] = static_cast<uint8_t>(w >> 16);
    out[6] = static_cast<uint8_t>(w >> 8);
    out[7] = static_cast<uint8_t>(w);
}

} // namespace

const uint8_t oneBitByteTable[256][3] = {
#define ROW(v) { byteTable[v][0], byteTable[v][1], byteTable[v][2] }
#define ROW4(v) ROW(v), ROW(v + 1), ROW(v + 2), ROW(v + 3)
#define ROW16(v) ROW4(v), ROW4(v + 4), ROW4(v + 8), ROW4(v + 12)
#define ROW64(v) ROW16(v), ROW16(v + 16), ROW16(v + 32), ROW16(v + 48)
    ROW64(0), ROW64(64), ROW64(128), ROW64(192)
#undef ROW64
#undef ROW16
#undef ROW4
#undef ROW
};

// The turns to do are the difference to those already done, brought into 0 to 3: requested 1 with
// 3 done gives -2, then 2. The size is computed with the line format, so a call of setLineFormat()
// has to come before this one.
int32_t RasterRotator::setup(int16_t requested, int32_t pixelType, int32_t currentTurns, int32_t bitOffset,
    int32_t sourceBytesPerLine, int32_t pixels, int32_t lines, int32_t* spareBytes)
{
    m_requested = requested;
    m_bitOffset = bitOffset;
    m_sourceBytesPerLine = sourceBytesPerLine;
    m_pixels = pixels;
    m_lines = lines;
    m_samples = static_cast<int16_t>(pixeltype::samplesPerPixel(pixelType));
    m_turns = static_cast<int16_t>((((requested - currentTurns) % 4) + 4) % 4);
    const int32_t size = outputBufferSize();
    if (spareBytes)
        *spareBytes = size;
    return size;
}

void RasterRotator::setLineFormat(int32_t alignmentBits, int32_t sampleLayout)
{
    m_alignment = alignmentBits == 0 ? 8 : alignmentBits;
    m_layout = sampleLayout;
}

// An element is what moves as one piece. Interleaved samples stay together, so three 8-bit samples
// make 24 bits and three 1-bit samples make 3.
int32_t RasterRotator::elementBits() const { return m_bits * (m_layout == 2 ? m_samples : 1); }

// For odd turns the source lines become the pixels of an output line: 100 one-bit lines at 32-bit
// alignment need 4 words, 16 bytes, for each of m_pixels output lines. No turn needs no buffer and
// gives 0.
int32_t RasterRotator::outputBufferSize() const
{
    const int64_t c = m_bits == 1 ? m_lines : static_cast<int64_t>(m_lines) * 8;
    const int32_t a = m_alignment;
    switch (m_turns) {
    case 1:
    case 3:
        if (m_layout == 2)
            return ceilDiv(c * m_samples, a) * (a / 8) * m_pixels;
        return ceilDiv(c, a) * (a / 8) * (m_layout == 1 ? m_samples : 1) * m_pixels;
    case 2:
        // The turned lines are laid out at the output line length, which the alignment may make
        // longer than the source's.
        return m_lines * std::max(m_sourceBytesPerLine, bytesPerOutputLine(m_pixels, m_lines));
    default:
        return 0;
    }
}

int32_t Sw1bRotator::bytesPerOutputLine(int32_t pixels, int32_t lines) const
{
    const int64_t n = (m_turns == 1 || m_turns == 3) ? lines : pixels;
    if (m_layout == 2)
        return ceilDiv(n * m_samples, m_alignment) * (m_alignment / 8);
    return ceilDiv(n, m_alignment) * (m_alignment / 8) * (m_layout == 1 ? m_samples : 1);
}

// Interleaved samples are padded together and side-by-side sample lines each on their own: for 10
// pixels, 3 samples and 32-bit alignment, layout 2 puts 240 bits in 32 bytes, while layout 1 takes
// 3 times 12, or 36.
int32_t Sw8bRotator::bytesPerOutputLine(int32_t pixels, int32_t lines) const
{
    const int64_t n = (m_turns == 1 || m_turns == 3) ? lines : pixels;
    if (m_layout == 2)
        return ceilDiv(8 * n * m_samples, m_alignment) * (m_alignment / 8);
    return ceilDiv(8 * n, m_alignment) * (m_alignment / 8) * (m_layout == 1 ? m_samples : 1);
}

// Source and destination must not overlap, since output lines are cleared before the source is
// read. The clearing is needed because single bits are later ORed in.
void RasterRotator::turnPlane(const uint8_t* src, int32_t sbpl, int32_t bitOffset, int32_t pixels, int32_t lines,
    uint8_t* dst, int32_t dbpl) const
{
    const int32_t g = elementBits();
    const int q = m_turns;
    const bool odd = q == 1 || q == 3;
    const int32_t outPixels = odd ? lines : pixels, outLines = odd ? pixels : lines;
    // Only this plane's bytes of each output line are cleared: with sample lines side by side the
    // other samples' parts of the line belong to other planes.
    const size_t rowBytes = (static_cast<size_t>(outPixels) * static_cast<size_t>(g) + 7) / 8;
    for (int32_t ol = 0; ol < outLines; ++ol)
        std::memset(dst + static_cast<size_t>(ol) * static_cast<size_t>(dbpl), 0, rowBytes);

    auto place = [&](int32_t y, int32_t x, int32_t& oy, int32_t& ox) {
        switch (q) {
        case 1: oy = pixels - 1 - x; ox = y; break;
        case 2: oy = lines - 1 - y; ox = pixels - 1 - x; break;
        default: oy = x; ox = lines - 1 - y; break;
        }
    };
    auto srcLine = [&](int32_t y) { return src + static_cast<size_t>(y) * static_cast<size_t>(sbpl); };
    auto dstLine = [&](int32_t y) { return dst + static_cast<size_t>(y) * static_cast<size_t>(dbpl); };

    if (g % 8 == 0) {
        // Whole bytes per element, walked in tiles of 64 x 64 elements so that the source and
        // output lines of a tile stay in cache.
        const size_t eb = static_cast<size_t>(g / 8);
        auto tile = [&](int32_t y0, int32_t x0, auto copy) {
            const int32_t y1 = std::min(lines, y0 + 64), x1 = std::min(pixels, x0 + 64);
            for (int32_t y = y0; y < y1; ++y) {
                const uint8_t* sl = srcLine(y);
                for (int32_t x = x0; x < x1; ++x) {
                    int32_t oy, ox;
                    place(y, x, oy, ox);
                    copy(dstLine(oy) + static_cast<size_t>(ox) * eb, sl + static_cast<size_t>(x) * eb);
                }
            }
        };
        for (int32_t y0 = 0; y0 < lines; y0 += 64)
            for (int32_t x0 = 0; x0 < pixels; x0 += 64) {
                if (eb == 1)
                    tile(y0, x0, [](uint8_t* d, const uint8_t* s) { *d = *s; });
                else
                    tile(y0, x0, [eb](uint8_t* d, const uint8_t* s) { std::memcpy(d, s, eb); });
            }
        return;
    }
    if (g == 1 && q == 2) {
        // Half turn of single bits: each line's bytes in reverse order through the bit-reversal
        // table, then moved towards the line start by the line's trailing padding.
        const int32_t bytes = (bitOffset + pixels + 7) / 8;
        // With bitOffset 3 and 10 pixels, 13 bits fill 2 bytes and pad is 3. Reversal brings those
        // 3 padding bits to the front, so each output byte is shifted left by 3 and completed from
        // the next one.
        const int pad = static_cast<int>(8 * static_cast<int64_t>(bytes) - bitOffset - pixels);
        const int32_t outBytes = (pixels + 7) / 8;
        const uint8_t lastMask = static_cast<uint8_t>(pixels % 8 ? 0xFF00u >> (pixels % 8) : 0xFFu);
        for (int32_t y = 0; y < lines; ++y) {
            const uint8_t* sl = srcLine(y);
            uint8_t* dl = dstLine(lines - 1 - y);
            auto reversed = [&](int32_t j) -> unsigned { return j < bytes ? byteTable[sl[bytes - 1 - j]][0] : 0u; };
            for (int32_t j = 0; j < outBytes; ++j)
                dl[j] = static_cast<uint8_t>(pad ? (reversed(j) << pad) | (reversed(j + 1) >> (8 - pad)) : reversed(j));
            // The source bits before bitOffset end up behind the last pixel after the reversal;
            // the mask clears them, keeping 0xC0 for 10 pixels.
            if (outBytes > 0)
                dl[outBytes - 1] &= lastMask;
        }
        return;
    }
    int32_t firstBitLine = 0; // lines below this index (in group order) went through the blocks
    if (g == 1 && odd) {
        // 8 x 8 blocks: lines in groups of eight (from the top for one turn, from the bottom for
        // three), walked in tiles of 64 lines x 64 pixels so that the source and output lines of
        // a tile stay in cache.
        const int32_t groups = lines / 8;
        const int32_t columns = (bitOffset + pixels + 7) / 8;
        for (int32_t tileGroup = 0; tileGroup < groups; tileGroup += 8) {
            const int32_t groupEnd = std::min(groups, tileGroup + 8);
            for (int32_t tileColumn = 0; tileColumn < columns; tileColumn += 8) {
                const int32_t columnEnd = std::min(columns, tileColumn + 8);
                for (int32_t grp = tileGroup; grp < groupEnd; ++grp) {
                    const uint8_t* rows[8];
                    for (int i = 0; i < 8; ++i)
                        rows[i] = srcLine(q == 1 ? 8 * grp + i : lines - 1 - 8 * grp - i);
                    for (int32_t k = tileColumn; k < columnEnd; ++k) {
                        uint8_t s[8], out[8];
                        for (int i = 0; i < 8; ++i)
                            s[i] = rows[i][k];
                        transpose8(s, out);
                        for (int j = 0; j < 8; ++j) {
                            const int32_t x = 8 * k + j - bitOffset;
                            if (x < 0 || x >= pixels)
                                continue;
                            dstLine(q == 1 ? pixels - 1 - x : x)[grp] = out[j];
                        }
                    }
                }
            }
        }
        firstBitLine = groups * 8;
    }
    for (int32_t i = firstBitLine; i < lines; ++i) {
        const int32_t y = (g == 1 && q == 3) ? lines - 1 - i : i;
        const uint8_t* sl = srcLine(y);
        for (int32_t x = 0; x < pixels; ++x) {
            int32_t oy, ox;
            place(y, x, oy, ox);
            uint8_t* dl = dstLine(oy);
            for (int32_t b = 0; b < g; ++b)
                if (getBit(sl, static_cast<int64_t>(bitOffset) + static_cast<int64_t>(x) * g + b))
                    orBit(dl, static_cast<int64_t>(ox) * g + b);
        }
    }
}

namespace {

// Swaps buffers without allocating or freeing: the record gets the spare one and the caller gets
// the former data back for reuse. With no data, no spare or an empty raster no pixels move and the
// spare comes back, yet the record's geometry is still turned.
template <class Rotator>
uint8_t* rotateBitmapWith(Rotator& r, BitmapRecord& rec, uint8_t* spare, int16_t turns, int16_t codeAfter,
    auto turnPlane)
{
    if (turns == 0)
        return spare;
    const int32_t p = rec.pixelsPerLine, l = rec.lines;
    const int32_t outBpl = r.bytesPerOutputLine(p, l);
    uint8_t* next = spare;
    if (rec.data && spare && p != 0 && l != 0) {
        turnPlane(rec.data, rec.bytesPerLine, rec.bitOffset, p, l, spare, outBpl);
        next = rec.data;
        rec.data = spare;
    }
    rec.bytesPerLine = outBpl;
    if (turns != 2) {
        rec.pixelsPerLine = l;
        rec.lines = p;
    }
    // The turned pixels always begin at the first bit of their line.
    rec.bitOffset = 0;
    rec.quarterTurns = codeAfter;
    return next;
}

} // namespace

uint8_t* Sw1bRotator::rotateBitmap(BitmapRecord& record, uint8_t* spare)
{
    return rotateBitmapWith(*this, record, spare, m_turns, m_requested,
        [this](auto... a) { turnPlane(a...); });
}

uint8_t* Sw8bRotator::rotateBitmap(BitmapRecord& record, uint8_t* spare)
{
    return rotateBitmapWith(*this, record, spare, m_turns, m_turns, [this](auto... a) { turnPlane(a...); });
}

namespace {

int planesOf(int type, bool oneBit)
{
    if (oneBit)
        return type == 2 || type == 6 ? 1 : type == 3 ? 3 : type == 4 ? 4 : 0;
    return type == 0 ? 3 : type == 1 ? 1 : type == 5 ? 4 : 0;
}

} // namespace

static uint8_t* rotateRecord(RasterRotator& r, RasterRecord& rec, uint8_t* spare, int planes, int16_t turns,
    int16_t requested, bool oneBit, auto turnPlane)
{
    // A record of negative size describes no raster: nothing is turned.
    if (planes == 0 || rec.pixelsPerLine < 0 || rec.lines < 0 || rec.bitOffset < 0)
        return spare;
    const int32_t p = rec.pixelsPerLine, l = rec.lines;
    const int32_t outBpl = r.bytesPerOutputLine(p, l);
    if (turns != 0 && p != 0 && l != 0 && spare) {
        // Planes that all share one buffer are turned once and then pointed at the result
        // together; turning each would turn the same pixels again.
        bool same = true;
        for (int k = 1; k < planes; ++k)
            same = same && rec.planes[k] == rec.planes[0];
        // The buffers move along: planes A, B, C with spare S end as S, A, B, and C is returned.
        // Each plane buffer therefore has to be large enough for a turned plane, not just for its
        // own.
        for (int k = 0; k < (same ? 1 : planes); ++k) {
            if (!rec.planes[k])
                continue;
            turnPlane(rec.planes[k], rec.bytesPerLine, rec.bitOffset, p, l, spare, outBpl);
            uint8_t* former = rec.planes[k];
            rec.planes[k] = spare;
            spare = former;
        }
        if (same)
            for (int k = 1; k < planes; ++k)
                rec.planes[k] = rec.planes[0];
    }
    // Offsets follow the pixels' new order. One turn maps column x to line -x, so columns 10 to
    // 109, with op 10 and p 100, become lines -109 to -10, and the first is 1 - 10 - 100 = -109.
    const int32_t a = rec.origin[0], b = rec.origin[1], ol = rec.lineOffset, op = rec.pixelOffset;
    switch (turns) {
    case 1:
    case 3:
        if (turns == 1) {
            rec.origin[0] = -b;
            rec.origin[1] = a;
            rec.lineOffset = 1 - op - p;
            rec.pixelOffset = ol;
        } else {
            rec.origin[0] = b;
            rec.origin[1] = -a;
            rec.lineOffset = op;
            rec.pixelOffset = 1 - ol - l;
        }
        std::swap(rec.scale[0], rec.scale[1]);
        rec.pixelsPerLine = l;
        rec.lines = p;
        rec.bitOffset = 0;
        rec.bytesPerLine = outBpl;
        break;
    case 2:
        rec.origin[0] = -a;
        rec.origin[1] = -b;
        rec.lineOffset = 1 - ol - l;
        rec.pixelOffset = 1 - op - p;
        if (oneBit) {
            rec.bitOffset = 0;
            rec.bytesPerLine = outBpl;
        }
        break;
    default:
        break;
    }
    // Noting the requested turn makes a later setup() with the same request come out at 0 turns.
    rec.quarterTurns = requested;
    if (!oneBit)
        rec.bytesPerLine = rec.pixelsPerLine;
    return spare;
}

uint8_t* Sw1bRotator::rotatePlanes(RasterRecord& record, uint8_t* spare)
{
    return rotateRecord(*this, record, spare, planesOf(record.pixelType, true), m_turns, m_requested, true,
        [this](auto... a) { turnPlane(a...); });
}

uint8_t* Sw8bRotator::rotatePlanes(RasterRecord& record, uint8_t* spare)
{
    return rotateRecord(*this, record, spare, planesOf(record.pixelType, false), m_turns, m_requested, false,
        [this](auto... a) { turnPlane(a...); });
}

// A code outside 0 to 3 drops the rotator, and rotate() then leaves records as they are.
void RotatorSelector::choose(int16_t code, int32_t pixelType)
{
    if (code < 0 || code > 3) {
        m_rotator.reset();
        return;
    }
    if (!pixeltype::known(pixelType))
        return; // a pixel type the rotators do not know changes nothing
    const bool oneBit = pixeltype::oneBit(pixelType);
    // A rotator of the other class goes first; a failed allocation leaves none.
    if (oneBit && !dynamic_cast<Sw1bRotator*>(m_rotator.get())) {
        m_rotator.reset();
        m_rotator.reset(new (std::nothrow) Sw1bRotator());
    } else if (!oneBit && !dynamic_cast<Sw8bRotator*>(m_rotator.get())) {
        m_rotator.reset();
        m_rotator.reset(new (std::nothrow) Sw8bRotator());
    }
}

int32_t RotatorSelector::configure(int16_t code, int32_t pixelType, const BitmapRecord& record)
{
    choose(code, pixelType);
    if (!m_rotator || !pixeltype::known(pixelType))
        return 0;
    m_rotator->setLineFormat(record.lineAlignment, record.sampleLayout);
    int32_t size = 0;
    m_rotator->setup(code, pixelType, record.quarterTurns, record.bitOffset, record.bytesPerLine,
        record.pixelsPerLine, record.lines, &size);
    return size;
}

int32_t RotatorSelector::configure(int16_t code, const RasterRecord& record)
{
    choose(code, record.pixelType);
    if (!m_rotator || !pixeltype::known(record.pixelType))
        return 0;
    int32_t size = 0;
    m_rotator->setup(code, record.pixelType, record.quarterTurns, record.bitOffset, record.bytesPerLine,
        record.pixelsPerLine, record.lines, &size);
    return size;
}

// Without a rotator or data the record's own pointer comes back; a null destination gives null. In
// both cases the record is unchanged. Otherwise the returned buffer is the one free for the next
// turn, which is the destination itself when nothing had to move.
uint8_t* RotatorSelector::rotate(BitmapRecord& record, uint8_t* destination)
{
    if (!m_rotator || !record.data)
        return record.data;
    if (!destination)
        return nullptr;
    return m_rotator->rotateBitmap(record, destination);
}

// Plane 0 stands for the record here: if it is null, nothing is turned even when other planes have
// data.
uint8_t* RotatorSelector::rotate(RasterRecord& record, uint8_t* destination)
{
    if (!m_rotator || !record.planes[0])
        return record.planes[0];
    if (!destination)
        return nullptr;
    return m_rotator->rotatePlanes(record, destination);
}
