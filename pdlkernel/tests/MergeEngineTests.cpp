// The merge engine against a slow per-pixel reference model: every painter the set-ups install
// must give exactly the reference's pixels, over ROP code × source × transparency × destination
// format × span/rectangle/a span on each line of a run × clip box × bit phase.
#include "image/MergeContext.h"
#include "image/RopTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

// ------------------------------------------------------------------ reference model

int64_t floorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
// The % of C++ takes the sign of the dividend; adding b brings a negative remainder back into 0 to
// b - 1, so -1 modulo 32 is 31. With floorDiv, which gives -1 for -1 / 32, positions left of the
// page tile without a jump at zero. b must be positive.
int64_t floorMod(int64_t a, int64_t b) { return ((a % b) + b) % b; }

// Pixels run from the highest bit of a byte to the lowest. The index is not checked, so callers
// have to pass a bit inside the row and not below zero.
bool bitAt(const uint8_t* row, int64_t bit) { return (row[bit / 8] >> (7 - bit % 8)) & 1; }
void setBit(uint8_t* row, int64_t bit, bool v)
{
    // Only this one bit is replaced; the other seven pixels of the byte are written back as they
    // were.
    const uint8_t m = static_cast<uint8_t>(0x80 >> (bit % 8));
    row[bit / 8] = static_cast<uint8_t>(v ? row[bit / 8] | m : row[bit / 8] & ~m);
}

// Painted pixel range of a request after the clip, kept inside the destination.
std::pair<int64_t, int64_t> refRange(const MergeContext& c, int32_t x, uint32_t count)
{
    // A clip may be given with its edges swapped; 60 to 20 means the same columns as 20 to 60.
    int64_t lo = std::min(c.rurorRect.left, c.rurorRect.right), hi = std::max(c.rurorRect.left, c.rurorRect.right);
    lo = std::max<int64_t>(lo, c.destRect.left);
    // Applying the destination's own edges here as well means that the model cannot write outside
    // the plane, even for a clip lying wholly beside it.
    hi = std::min<int64_t>(hi, c.destRect.right);
    // The sum is made in 64 bits, so a large count cannot overflow. With no overlap the first
    // value is not below the second, and refSpan's loop does not run.
    return { std::max<int64_t>(x, lo), std::min<int64_t>(static_cast<int64_t>(x) + count, hi) };
}

// Works in three stages: leave when the combination of source, transparency and format paints
// nothing, find the source value for this pixel, then apply the operation to each channel. A
// return therefore means that the pixel stays as it is.
void refBytePixel(const MergeContext& c, uint8_t* d, uint32_t line, int64_t x)
{
    const int bpp = c.destination.format == FormatRGB24 ? 3 : 1;
    const bool greyDest = bpp == 1;
    const int code = c.ropCode, tm = c.transparencyMode, sm = c.sourceMode;
    if (code == 10 || tm < 0 || tm > 5)
        return;
    // A uniform source of the very colour that is transparent has nothing left to paint, so the
    // operation must not run at all, whatever its code.
    if ((sm == SourceBlack && tm == TransparentBlack) || (sm == SourceWhite && tm == TransparentWhite))
        return;
    // A grey source belongs to grey destinations and a colour source to RGB ones. setSourceGrey on
    // an RGB destination stores a colour instead, so these pairs have no pixels to define.
    if ((sm == SourceGrey && !greyDest) || (sm == SourceColor && greyDest) || sm < 0 || sm > 4)
        return;
    if (sm == SourceGrey && ((tm == TransparentGrey && c.transparentGrey == c.sourceGrey) || tm == TransparentColor))
        return;
    if (sm == SourceColor && tm == TransparentColor && std::memcmp(c.sourceColor, c.transparentColor, 3) == 0)
        return;
    // The source is held as three channels even for grey, so the transparency checks and the final
    // loop are the same for both formats.
    uint8_t s[3];
    switch (sm) {
    case SourceBlack: s[0] = s[1] = s[2] = 0; break;
    case SourceWhite: s[0] = s[1] = s[2] = 255; break;
    case SourceGrey: s[0] = s[1] = s[2] = c.sourceGrey; break;
    case SourceColor: std::memcpy(s, c.sourceColor, 3); break;
    default: {
        const RasterDescriptor& p = c.pattern;
        const uint32_t row = (line - static_cast<uint32_t>(p.originLine)) % static_cast<uint32_t>(p.lines);
        const uint32_t col = (static_cast<uint32_t>(x) - static_cast<uint32_t>(p.originPixel))
            % static_cast<uint32_t>(p.pixelsPerLine);
        // The column counts pixels, so it is scaled by 3 for an RGB pattern; bytesPerLine already
        // counts bytes and may include padding.
        const uint8_t* px = p.planes[0] + row * p.bytesPerLine + col * (p.format == FormatRGB24 ? 3 : 1);
        if (p.format == FormatRGB24)
            std::memcpy(s, px, 3);
        else
            s[0] = s[1] = s[2] = *px;
        // For a pattern the transparency is decided pixel by pixel, and a match skips the whole
        // pixel: all three channels have to agree, so (77, 77, 76) is not grey 77.
        auto is = [&](uint8_t a, uint8_t b, uint8_t cc) { return s[0] == a && s[1] == b && s[2] == cc; };
        if (tm == TransparentBlack && is(0, 0, 0))
            return;
        if (tm == TransparentWhite && is(255, 255, 255))
            return;
        const uint8_t t = c.transparentGrey;
        if (tm == TransparentGrey && is(t, t, t))
            return;
        // A colour can only match when both pattern and destination are RGB. Triples of equal
        // channels do not arrive here as a colour: setTransparentColor turns (0, 0, 0) into black
        // and refuses (128, 128, 128).
        if (tm == TransparentColor && p.format == FormatRGB24 && !greyDest
            && is(c.transparentColor[0], c.transparentColor[1], c.transparentColor[2]))
            return;
    }
    }
    // The same code means different things in the two modes. Code 6 on 0x10 and 0x01 gives 0x11
    // bitwise, but the distance 15 arithmetically.
    for (int k = 0; k < bpp; ++k)
        d[k] = c.ropBitwise ? rop::applyTable<uint8_t>(static_cast<unsigned>(code), d[k], s[k])
                            : rop::applyArith(static_cast<unsigned>(code), d[k], s[k]);
}

bool maskBit(const MergeContext& c, uint32_t line, int64_t x)
{
    const RasterDescriptor& m = c.mask;
    const uint8_t* row = m.planes[0] + (line % static_cast<uint32_t>(m.lines)) * m.bytesPerLine;
    // The repeat is a whole number of 32-bit words, so the width is rounded up. A 64-pixel mask
    // has two words, and pixel 70 falls in word 2, which wraps to word 0, bit 6.
    const int64_t words = (m.pixelsPerLine + 31) / 32;
    const int64_t bit = floorMod(floorDiv(x, 32), words) * 32 + floorMod(x, 32);
    // Rounding up can point past a short row; such bits count as not set and keep the pixel from
    // being painted.
    return bit / 8 < m.bytesPerLine && bitAt(row, bit);
}

// Reads one plane of a pattern tiled from its origin in both directions. The floored modulo
// matters for pixels before the origin: with origin 64 and width 32, pixel 40 gives -24 and so
// reads bit 8.
bool patternBit(const MergeContext& c, int k, uint32_t line, int64_t x)
{
    const RasterDescriptor& p = c.pattern;
    const int64_t row = floorMod(static_cast<int32_t>(line) - static_cast<int64_t>(p.originLine), p.lines);
    return bitAt(p.planes[k] + row * p.bytesPerLine, floorMod(x - p.originPixel, p.pixelsPerLine));
}

// One pixel of a 1-bit destination (planes in the ink sense).
void refBitPixel(const MergeContext& c, uint32_t off, uint32_t line, int64_t x)
{
    const RasterDescriptor& d = c.destination;
    const int planes = d.planeCount;
    const int code = c.ropCode, tm = c.transparencyMode, sm = c.sourceMode;
    const int64_t bit = x - d.originPixel;
    // All planes are read before any is written, so the new bits are worked out from the pixel as
    // it was. An unset S means no ink in that plane.
    bool D[4], S[4] {};
    for (int k = 0; k < planes; ++k)
        D[k] = bitAt(d.planes[k] + off, bit);
    // A 1-bit destination has no grey or colour source, so these three source modes are the ones
    // that paint.
    if (code == 10 || tm < 0 || tm > 5 || (sm != SourceBlack && sm != SourceWhite && sm != SourcePattern))
        return;
    if (sm == SourceWhite && tm == TransparentWhite)
        return;
    const bool four = planes == 4;
    // On four planes black over transparent black still paints, so the early return holds only for
    // one and three planes.
    if (!four && sm == SourceBlack && tm == TransparentBlack)
        return;
    // Stays true for uniform sources; only a pattern can be let through or held back pixel by
    // pixel.
    bool gate = true;
    if (sm == SourcePattern) {
        bool any = false;
        // A pattern pixel is white only if none of its planes has ink. One set bit makes the whole
        // pixel paint, including the planes where its own bit is 0.
        for (int k = 0; k < c.pattern.planeCount; ++k)
            any = any || patternBit(c, k, line, x);
        if (tm == TransparentWhite)
            gate = any;
        if (tm == TransparentMask)
            gate = maskBit(c, line, x);
        // A one-plane pattern on a four-plane page is black ink, so it goes to the last plane and
        // leaves the source empty in the three colour planes.
        if (four && c.pattern.planeCount == 1)
            S[3] = patternBit(c, 0, line, x);
        else
            for (int k = 0; k < planes; ++k)
                S[k] = patternBit(c, k, line, x);
    } else if (four) {
        // Black on a four-plane page is the black plane alone, not ink in all four.
        S[3] = sm == SourceBlack;
    } else {
        for (int k = 0; k < planes; ++k)
            S[k] = sm == SourceBlack;
    }
    if (!gate)
        return;
    bool N[4];
    if (four) {
        // No operator: black and white fills, an OR of ink, or a copy of the source.
        const bool pattern = sm == SourcePattern;
        // Code 0 is normally a solid black fill whatever the source. Under a mask, or with a
        // four-plane pattern and transparent white, it falls through to a copy of the source.
        const bool black = code == 0 && !(pattern && tm == TransparentMask)
            && !(pattern && c.pattern.planeCount == 4 && tm == TransparentWhite);
        // Code 15 clears all four planes, except for a masked pattern, which is copied instead.
        const bool white = code == 15 && !(pattern && tm == TransparentMask);
        // The order of the choices matters: OR for code 8, then the two fills, and a plain copy
        // for the remaining codes. Code 6 on four planes is thus a copy, not an exclusive OR.
        for (int k = 0; k < 4; ++k)
            N[k] = code == 8 ? (D[k] || S[k]) : black ? k == 3 : white ? false : S[k];
    } else {
        // White-sense truth table on the complemented bits.
        for (int k = 0; k < planes; ++k)
            N[k] = !(rop::applyTable<unsigned>(static_cast<unsigned>(code), !D[k], !S[k]) & 1u);
    }
    // Writing starts only after the gate and the new bits are settled, so a pixel changes in all
    // its planes or in none.
    for (int k = 0; k < planes; ++k)
        setBit(d.planes[k] + off, bit, N[k]);
}

// Paints one line of the reference picture. The byte offset selects the line in memory, while the
// line number serves only to place patterns and masks, so a caller has to keep the two in step.
void refSpan(MergeContext& c, uint32_t off, uint32_t line, int32_t x, uint32_t count)
{
    const auto [first, end] = refRange(c, x, count);
    const RasterDescriptor& d = c.destination;
    for (int64_t px = first; px < end; ++px) {
        // For 1-bit planes the pixel is located by its bit, separately in each plane; for bytes
        // the pointer moves one or three bytes per pixel from the destination's left edge.
        if (d.bitsPerPixel == 1)
            refBitPixel(c, off, line, px);
        else
            refBytePixel(c, d.planes[0] + off + (px - d.originPixel) * (d.bitsPerPixel / 8), line, px);
    }
}

// ------------------------------------------------------------------ fixtures

struct Raster {
    int32_t format, planes, bits, lines, pixels, bytesPerLine, originLine, originPixel;
    std::vector<std::vector<uint8_t>> data;
    // These point into this object's own data and have to be rebuilt whenever the object is
    // copied.
    uint8_t* ptr[4] {};

    Raster(int32_t f, int32_t pl, int32_t b, int32_t l, int32_t px, int32_t bpl, int32_t ol, int32_t op)
        : format(f), planes(pl), bits(b), lines(l), pixels(px), bytesPerLine(bpl), originLine(ol), originPixel(op),
          data(static_cast<size_t>(pl), std::vector<uint8_t>(static_cast<size_t>(l * bpl)))
    {
        for (int k = 0; k < pl; ++k)
            ptr[k] = data[static_cast<size_t>(k)].data();
    }
    // A member-wise copy would keep pointers to the source's planes. The engine test paints two
    // copies of one destination, and both would then write into the original.
    Raster(const Raster& o)
        : format(o.format), planes(o.planes), bits(o.bits), lines(o.lines), pixels(o.pixels),
          bytesPerLine(o.bytesPerLine), originLine(o.originLine), originPixel(o.originPixel), data(o.data)
    {
        for (int k = 0; k < planes; ++k)
            ptr[k] = data[static_cast<size_t>(k)].data();
    }
    // Assignment is closed off because the default one would copy the pointers along with the
    // data.
    Raster& operator=(const Raster&) = delete;
    // The packed origin takes the pixel first and the line second, the opposite of the field order
    // above.
    uint64_t origin() const { return MergeContext::packOrigin(originPixel, originLine); }
};

// Byte values drawn from a palette that holds the skipped values, so skips happen.
void fillBytes(Raster& r, std::mt19937& rng)
{
    static const uint8_t palette[] = { 0, 255, 77, 100, 10, 20, 30, 1, 2, 3, 128, 200 };
    for (auto& plane : r.data) {
        if (r.bits == 24) {
            // Holds both transparent colours used below, (10, 20, 30) and (0, 0, 1), and (77, 77,
            // 76), which misses grey 77 in the last channel only.
            static const uint8_t triples[][3] = { { 0, 0, 0 }, { 255, 255, 255 }, { 77, 77, 77 }, { 10, 20, 30 },
                { 0, 0, 1 }, { 77, 77, 76 }, { 200, 10, 90 }, { 128, 64, 32 } };
            // Triples are laid over the plane as a whole, not row by row. With the 23-byte rows of
            // the RGB pattern only rows 0 and 3 start on a triple (3 * 23 = 69); the others hold
            // mixtures.
            for (size_t i = 0; i + 3 <= plane.size(); i += 3)
                std::memcpy(&plane[i], triples[rng() % 8], 3);
        } else if (r.bits == 8) {
            for (auto& b : plane)
                b = palette[rng() % sizeof palette];
        } else {
            for (auto& b : plane)
                b = static_cast<uint8_t>(rng());
        }
    }
}

// The format and depth that decide which painters apply; bits counts the bits per pixel within one
// plane.
struct Family {
    const char* name;
    int32_t format, planes, bits;
};

const Family families[] = {
    { "grey8", FormatGrey8, 1, 8 },
    { "rgb24", FormatRGB24, 1, 24 },
    { "bilevel", FormatBilevel, 1, 1 },
    { "threePlane", Format3x1, 3, 1 },
    { "fourPlane", Format4x1, 4, 1 },
};

Raster makeDestination(const Family& f)
{
    // 150 pixels are four words and 22 pixels, so a full line ends in a partial word. The origin,
    // 32, lies on a word as a 1-bit destination requires.
    if (f.bits == 1)
        return Raster(f.format, f.planes, 1, 6, 150, 24, 10, 32);
    const int bpp = f.bits / 8;
    // Each row carries three bytes more than its pixels need. They are compared too, so a painter
    // that runs past the right edge is noticed.
    return Raster(f.format, 1, f.bits, 6, 61, 61 * bpp + 3, 10, 5);
}

// Sources by family: a name and the call that sets it (false when refused, which a row never is).
struct Setting {
    const char* name;
    // The rasters come in the order pattern, second pattern, mask. The lambdas capture nothing,
    // which is what lets them be stored as plain function pointers.
    bool (*apply)(MergeContext&, Raster&, Raster&, Raster&);
};

bool ok(int r) { return r == 1; }

// Not all of these fit each destination: grey is refused on 1-bit planes, for instance, and the
// main test then drops the combination.
const Setting sources[] = {
    { "black", [](MergeContext& c, Raster&, Raster&, Raster&) { return ok(c.setSourceBlack()); } },
    { "white", [](MergeContext& c, Raster&, Raster&, Raster&) { return ok(c.setSourceWhite()); } },
    { "grey100", [](MergeContext& c, Raster&, Raster&, Raster&) { return ok(c.setSourceGrey(100)); } },
    { "color", [](MergeContext& c, Raster&, Raster&, Raster&) { return ok(c.setSourceColor(10, 20, 30)); } },
    { "pattern", [](MergeContext& c, Raster& p, Raster&, Raster&) {
         return ok(c.setPattern(p.ptr, static_cast<uint8_t>(p.planes), p.origin(), p.lines, p.pixels, p.bytesPerLine,
             static_cast<uint8_t>(p.bits), static_cast<uint8_t>(p.format)));
     } },
    { "second pattern", [](MergeContext& c, Raster&, Raster& p, Raster&) {
         return ok(c.setPattern(p.ptr, static_cast<uint8_t>(p.planes), p.origin(), p.lines, p.pixels, p.bytesPerLine,
             static_cast<uint8_t>(p.bits), static_cast<uint8_t>(p.format)));
     } },
};

// Grey 100 and the first colour equal the uniform sources of the same value, so they test the case
// where nothing is painted. Grey 77 and the second colour differ from those sources and matter
// only to patterns.
const Setting transparencies[] = {
    { "none", [](MergeContext& c, Raster&, Raster&, Raster&) { return ok(c.setTransparentNone()); } },
    { "black", [](MergeContext& c, Raster&, Raster&, Raster&) { return ok(c.setTransparentBlack()); } },
    { "white", [](MergeContext& c, Raster&, Raster&, Raster&) { return ok(c.setTransparentWhite()); } },
    { "grey77", [](MergeContext& c, Raster&, Raster&, Raster&) { return ok(c.setTransparentGrey(77)); } },
    { "grey100", [](MergeContext& c, Raster&, Raster&, Raster&) { return ok(c.setTransparentGrey(100)); } },
    { "color", [](MergeContext& c, Raster&, Raster&, Raster&) { return ok(c.setTransparentColor(10, 20, 30)); } },
    { "color2", [](MergeContext& c, Raster&, Raster&, Raster&) { return ok(c.setTransparentColor(0, 0, 1)); } },
    { "mask", [](MergeContext& c, Raster&, Raster&, Raster& m) {
         return ok(c.setMask(m.ptr[0], m.lines, m.pixels, m.bytesPerLine, 1, FormatBilevel));
     } },
};

struct Clip {
    const char* name;
    bool set;
    int32_t left, right; // relative to the destination's left edge
};

// The right edge is exclusive. The inner box ends at 90, inside a 150-pixel line but beyond a
// 61-pixel one; the last two boxes miss the destination entirely and must paint nothing.
const Clip clips[] = {
    { "none", false, 0, 0 },
    { "inner", true, 7, 90 },
    { "reversed", true, 60, 20 },
    { "beyond right", true, 300, 340 },
    { "left of destination", true, -50, -20 },
};

struct Request {
    int32_t x; // relative to the destination's left edge
    uint32_t count;
};

// Chosen around word edges and destination edges: { 31, 33 } is the last pixel of one word and the
// whole next word, { 32, 64 } is two whole words, { -100, 1000 } covers the line from outside, and
// { 1, 0 } is empty.
const Request requests[] = {
    { 0, 1 }, { 3, 2 }, { 5, 7 }, { 3, 70 }, { 31, 33 }, { 32, 64 }, { -10, 20 }, { 50, 100 }, { 1, 0 },
    { -100, 1000 }, { 200, 5 },
};

// The three entry points of the engine, each with its own calling convention: one line, the same
// columns on several lines, or separate columns on each line.
enum class Paint { Span, Rect, Rows };

std::string describe(const Family& f, int code, int bitwise, const Setting& s, const Setting& t, const Clip& clip,
    const Request& r, Paint how, const char* painter)
{
    return std::string(f.name) + " code " + std::to_string(code) + " bitwise " + std::to_string(bitwise) + " source "
        + s.name + " transparency " + t.name + " clip " + clip.name + " x " + std::to_string(r.x) + " count "
        + std::to_string(r.count) + (how == Paint::Rect ? " rect" : (how == Paint::Rows ? " rows from it" : " span"))
        + " painter " + painter;
}

// Each combination is painted twice from the same starting bytes, once by refSpan and once by the
// engine, and the planes are then compared whole. The setters choose the painter in c; the copies
// made further in only change where it writes.
TEST(MergeEngine, EveryPainterEqualsTheReferenceModel)
{
    std::mt19937 rng(34);
    size_t compared = 0;
    for (const Family& f : families) {
        Raster dest = makeDestination(f);
        fillBytes(dest, rng);
        // Patterns: the family's own kinds, placed so that requests fall before their origin too.
        Raster pat = f.bits == 1 ? Raster(f.format, f.planes, 1, 3, 64, 12, 2, -32)
            : f.bits == 8        ? Raster(FormatGrey8, 1, 8, 5, 7, 9, 1, 3)
                                 : Raster(FormatRGB24, 1, 24, 5, 7, 23, 1, 3);
        // Families without a second kind of pattern get an empty raster here. setPattern has to
        // refuse it, since the model takes its remainders by the pattern's lines and pixels.
        Raster pat2 = f.format == Format4x1 ? Raster(FormatBilevel, 1, 1, 5, 32, 4, 1, 64)
            : f.bits == 24                  ? Raster(FormatGrey8, 1, 8, 3, 9, 9, 0, 0)
                                            : Raster(f.format, f.planes, f.bits == 1 ? 1 : f.bits, 0, 0, 0, 0, 0);
        Raster mask(FormatBilevel, 1, 1, 5, 64, 8, 0, 0);
        fillBytes(pat, rng);
        fillBytes(pat2, rng);
        fillBytes(mask, rng);
        for (int code = 0; code < 16; ++code) {
            // One-bit destinations refuse setRopBitwise, so a second round for them would only
            // repeat the first.
            for (int bitwise = 0; bitwise < (f.bits == 1 ? 1 : 2); ++bitwise) {
                for (const Setting& s : sources) {
                    for (const Setting& t : transparencies) {
                        // A fresh context for each combination keeps an earlier source or
                        // transparency from showing through.
                        MergeContext c;
                        // The destination comes first: setRopCode is refused without one, and
                        // which sources and transparencies are allowed depends on its format.
                        ASSERT_EQ(1, c.setDestination(dest.ptr, static_cast<uint8_t>(dest.planes), dest.origin(),
                                         dest.lines, dest.pixels, dest.bytesPerLine, static_cast<uint8_t>(dest.bits),
                                         static_cast<uint8_t>(dest.format)));
                        if (f.bits != 1) {
                            ASSERT_EQ(1, c.setRopBitwise(static_cast<uint8_t>(bitwise)));
                        }
                        ASSERT_EQ(1, c.setRopCode(static_cast<uint8_t>(code)));
                        if (!s.apply(c, pat, pat2, mask) || !t.apply(c, pat, pat2, mask))
                            continue; // not a state this destination can reach
                        for (const Clip& clip : clips) {
                            if (clip.set)
                                c.setClip({ 0, dest.originPixel + clip.left, 1000, dest.originPixel + clip.right });
                            else
                                c.resetClip();
                            for (size_t ri = 0; ri < std::size(requests); ++ri) {
                                const Request& r = requests[ri];
                                for (Paint how : { Paint::Span, Paint::Rect, Paint::Rows }) {
                                    // Both start as copies of dest, which itself is never painted,
                                    // so no request sees the result of another.
                                    Raster expect = dest, got = dest;
                                    MergeContext ce = c, cg = c;
                                    // Copying a context leaves its plane pointers on dest, so both
                                    // copies are turned to their own rasters before anything is
                                    // painted.
                                    for (int k = 0; k < dest.planes; ++k) {
                                        ce.destination.planes[k] = expect.ptr[k];
                                        cg.destination.planes[k] = got.ptr[k];
                                    }
                                    const int32_t x = dest.originPixel + r.x;
                                    const uint32_t bpl = static_cast<uint32_t>(dest.bytesPerLine);
                                    if (how == Paint::Rect) {
                                        for (uint32_t l = 1; l < 5; ++l)
                                            refSpan(ce, l * bpl, static_cast<uint32_t>(dest.originLine) + l, x, r.count);
                                        // The offset is that of the first line, and the end line
                                        // is exclusive: origin + 1 up to origin + 5 is four lines.
                                        cg.mergeRect(cg, bpl, static_cast<uint32_t>(dest.originLine) + 1,
                                            static_cast<uint32_t>(dest.originLine) + 5, x, r.count);
                                    } else if (how == Paint::Rows) {
                                        // Lines 1 to 4 take this request and the next ones (each
                                        // its own columns and phase); line 3 has none.
                                        MergeSpanRow rows[4];
                                        for (uint32_t l = 1; l < 5; ++l) {
                                            const Request& q = requests[(ri + l - 1) % std::size(requests)];
                                            // The row keeps its default value and the reference
                                            // paints nothing either, so an empty row between
                                            // painted ones must still move the engine on by one
                                            // line.
                                            if (l == 3 || q.count == 0)
                                                continue;
                                            const int32_t qx = dest.originPixel + q.x;
                                            // A row stores its last pixel, not its count: pixel 35
                                            // with count 2 becomes { 35, 36 }.
                                            rows[l - 1] = { qx, int64_t(qx) + q.count - 1 };
                                            refSpan(
                                                ce, l * bpl, static_cast<uint32_t>(dest.originLine) + l, qx, q.count);
                                        }
                                        // The first bpl is the offset of the first line, the
                                        // second the step from one line to the next.
                                        cg.mergeRows(cg, bpl, bpl, static_cast<uint32_t>(dest.originLine) + 1, 4, rows);
                                    } else {
                                        refSpan(ce, 2 * bpl, static_cast<uint32_t>(dest.originLine) + 2, x, r.count);
                                        // The context is passed again as the first argument and
                                        // has to be cg: the planes of c still belong to dest.
                                        cg.mergeSpan(
                                            cg, 2 * bpl, static_cast<uint32_t>(dest.originLine) + 2, x, r.count);
                                    }
                                    ++compared;
                                    // The comparison covers padding bytes and lines outside the
                                    // request, so stray writes count as failures as well as wrong
                                    // pixels.
                                    if (expect.data != got.data) {
                                        std::string diff;
                                        for (size_t k = 0; k < expect.data.size(); ++k)
                                            for (size_t i = 0; i < expect.data[k].size(); ++i)
                                                if (expect.data[k][i] != got.data[k][i])
                                                    diff += " [" + std::to_string(k) + ":" + std::to_string(i) + " "
                                                        + std::to_string(expect.data[k][i]) + "/"
                                                        + std::to_string(got.data[k][i]) + "]";
                                        FAIL() << diff << " "
                                               << describe(f, code, bitwise, s, t, clip, r, how, c.painterName());
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    // Guards against a test that passes because the setters refused all combinations.
    EXPECT_GT(compared, 0u);
}

// ------------------------------------------------------------------ single cases

TEST(RopTable, InkViewAndArithmetic)
{
    // The ink index is the operation with inputs and result complemented, which turns AND (8) into
    // OR (14) and exclusive OR (6) into its inverse (9).
    const std::pair<unsigned, unsigned> ink[] = { { 12, 12 }, { 8, 14 }, { 14, 8 }, { 0, 15 }, { 15, 0 }, { 6, 9 } };
    for (auto [code, index] : ink)
        EXPECT_EQ(index, rop::inkSense[code]) << code;
    // ROP2 order on ink data: index 0 all ink, 8 OR, 12 copy, 15 no ink.
    EXPECT_EQ(0xFFu, rop::applyTable<uint8_t>(rop::rop2Ink[0], 0x0F, 0x33));
    EXPECT_EQ(0x3Fu, rop::applyTable<uint8_t>(rop::rop2Ink[8], 0x0F, 0x33));
    EXPECT_EQ(0x33u, rop::applyTable<uint8_t>(rop::rop2Ink[12], 0x0F, 0x33));
    EXPECT_EQ(0x00u, rop::applyTable<uint8_t>(rop::rop2Ink[15], 0x0F, 0x33));
    struct Arith {
        unsigned code;
        uint8_t d, s, r;
    };
    // Covers both sides of the cut-off at zero: code 2 gives 0 for 10 - 30 but 20 for 30 - 10, and
    // code 11 gives 255 - 20 = 235 or, with the difference cut to 0, 255.
    const Arith arith[] = { { 2, 10, 30, 0 }, { 2, 30, 10, 20 }, { 9, 200, 50, 105 }, { 9, 7, 7, 255 },
        { 11, 10, 30, 235 }, { 11, 30, 10, 255 }, { 6, 0x0F, 0xFF, 240 }, { 6, 0x10, 0x01, 15 } };
    for (const Arith& a : arith)
        EXPECT_EQ(a.r, rop::applyArith(a.code, a.d, a.s)) << a.code;
    EXPECT_EQ(0xF0u, rop::applyTable<uint8_t>(6, 0x0F, 0xFF));
    // Set against the arithmetic rows above: for 0x0F and 0xFF both modes give 240, so it is this
    // pair that tells them apart, 17 here and 15 there.
    EXPECT_EQ(0x11u, rop::applyTable<uint8_t>(6, 0x10, 0x01));
}

// Every arithmetic code on grey levels, results worked out by hand: the shared function, the
// context's byte operators and its RGB-pixel operators (one pair per channel) must all give them.
TEST(RopTable, ArithmeticCodesByHand)
{
    struct Pair {
        uint8_t d, s, r;
    };
    // Three pairs per code, one for each channel of the pixel operators. For the codes with a
    // cut-off they mix cut and uncut results, so a channel that borrowed from its neighbour would
    // show.
    const std::array<Pair, 3> rows[16] = {
        /* 0  0               */ { { { 10, 30, 0 }, { 200, 50, 0 }, { 255, 255, 0 } } },
        /* 1  255 - max       */ { { { 10, 30, 225 }, { 200, 50, 55 }, { 0, 0, 255 } } },
        /* 2  D - S or 0      */ { { { 10, 30, 0 }, { 30, 10, 20 }, { 7, 7, 0 } } },
        /* 3  255 - S         */ { { { 10, 30, 225 }, { 200, 50, 205 }, { 0, 255, 0 } } },
        /* 4  S - D or 0      */ { { { 10, 30, 20 }, { 30, 10, 0 }, { 7, 7, 0 } } },
        /* 5  255 - D         */ { { { 10, 30, 245 }, { 200, 50, 55 }, { 255, 0, 0 } } },
        /* 6  |D - S|         */ { { { 10, 30, 20 }, { 200, 50, 150 }, { 0x10, 0x01, 15 } } },
        /* 7  255 - min       */ { { { 10, 30, 245 }, { 200, 50, 205 }, { 0, 255, 255 } } },
        /* 8  min             */ { { { 10, 30, 10 }, { 200, 50, 50 }, { 7, 7, 7 } } },
        /* 9  255 - |D - S|   */ { { { 200, 50, 105 }, { 7, 7, 255 }, { 10, 30, 235 } } },
        /* 10 D               */ { { { 10, 30, 10 }, { 200, 50, 200 }, { 0, 255, 0 } } },
        /* 11 255 - (S - D)   */ { { { 10, 30, 235 }, { 30, 10, 255 }, { 7, 7, 255 } } },
        /* 12 S               */ { { { 10, 30, 30 }, { 200, 50, 50 }, { 255, 0, 0 } } },
        /* 13 255 - (D - S)   */ { { { 10, 30, 255 }, { 30, 10, 235 }, { 7, 7, 255 } } },
        /* 14 max             */ { { { 10, 30, 30 }, { 200, 50, 200 }, { 7, 7, 7 } } },
        /* 15 255             */ { { { 10, 30, 255 }, { 200, 50, 255 }, { 0, 0, 255 } } },
    };
    // No destination is attached: the operator tables can be called on a context as constructed.
    MergeContext c;
    for (unsigned code = 0; code < 16; ++code) {
        SCOPED_TRACE(code);
        uint8_t pixel[3], source[3];
        for (std::size_t k = 0; k < 3; ++k) {
            const Pair& p = rows[code][k];
            EXPECT_EQ(p.r, rop::applyArith(code, p.d, p.s)) << int(p.d) << ' ' << int(p.s);
            uint8_t d = p.d;
            c.ropByteArith[code](c, &d, &p.s);
            EXPECT_EQ(p.r, d) << "byte operator, " << int(p.d) << ' ' << int(p.s);
            // The pixel takes the original value, not d, which the byte operator has just
            // overwritten.
            pixel[k] = p.d;
            source[k] = p.s;
        }
        c.ropPixelArith[code](c, pixel, source);
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_EQ(rows[code][k].r, pixel[k]) << "pixel operator, channel " << k;
    }
}

// Runs one context through several destinations in turn, since the same setter call may be
// accepted by one format and refused by the next.
TEST(MergeEngine, SettersAcceptAndRefuse)
{
    MergeContext c;
    EXPECT_EQ(0, c.setRopCode(8)); // before any destination
    std::vector<uint8_t> grey(64), rgb(192), bits(64);
    uint8_t* g[1] = { grey.data() };
    uint8_t* r[1] = { rgb.data() };
    uint8_t* b[1] = { bits.data() };
    c.mergeSpan(c, 0, 0, 0, 10); // the empty painter
    ASSERT_EQ(1, c.setDestination(g, 1, 0, 1, 64, 64, 8, FormatGrey8));
    EXPECT_EQ(0, c.setRopCode(16));
    // A refused code leaves the one in force, here the copy code that came with the destination.
    EXPECT_EQ(12, c.ropCode);
    EXPECT_EQ(1, c.setSourceGrey(0));
    // The extreme grey levels are stored as black and white, so code that checks the source mode
    // must not expect SourceGrey for 0 or 255.
    EXPECT_EQ(SourceBlack, c.sourceMode);
    EXPECT_EQ(1, c.setSourceGrey(255));
    EXPECT_EQ(SourceWhite, c.sourceMode);
    EXPECT_EQ(1, c.setSourceGrey(128));
    EXPECT_EQ(SourceGrey, c.sourceMode);
    EXPECT_EQ(0, c.setTransparentColor(10, 20, 30));
    EXPECT_EQ(0, c.setMask(bits.data(), 1, 32, 4, 1, FormatBilevel));
    EXPECT_EQ(0, c.setPattern(r, 1, 0, 1, 64, 192, 24, FormatRGB24));

    ASSERT_EQ(1, c.setDestination(r, 1, 0, 1, 64, 192, 24, FormatRGB24));
    EXPECT_EQ(1, c.setSourceGrey(128));
    // On an RGB destination a middle grey is stored as a colour with three equal channels.
    EXPECT_EQ(SourceColor, c.sourceMode);
    // A grey given as a transparent colour is refused, while (0, 0, 0) is accepted because it can
    // be stored as black.
    EXPECT_EQ(0, c.setTransparentColor(128, 128, 128));
    EXPECT_EQ(1, c.setTransparentColor(0, 0, 0));
    EXPECT_EQ(TransparentBlack, c.transparencyMode);
    EXPECT_EQ(1, c.setPattern(g, 1, 0, 1, 64, 64, 8, FormatGrey8));

    ASSERT_EQ(1, c.setDestination(b, 1, 0, 4, 128, 16, 1, FormatBilevel));
    EXPECT_EQ(0, c.setSourceGrey(128));
    EXPECT_EQ(0, c.setRopBitwise(1));
    EXPECT_EQ(0, c.setMask(grey.data(), 1, 32, 4, 8, FormatGrey8));

    // The 64 bytes are split into four planes of 16 bytes, exactly one line of 128 pixels each.
    uint8_t* four[4] = { bits.data(), bits.data() + 16, bits.data() + 32, bits.data() + 48 };
    ASSERT_EQ(1, c.setDestination(four, 4, 0, 1, 128, 16, 1, Format4x1));
    EXPECT_EQ(1, c.setPattern(b, 1, 0, 1, 32, 4, 1, FormatBilevel));
    ASSERT_EQ(1, c.setDestination(four, 3, 0, 1, 128, 16, 1, Format3x1));
    // The same one-plane pattern that four planes accept as black is refused by three, which have
    // no black plane.
    EXPECT_EQ(0, c.setPattern(b, 1, 0, 1, 32, 4, 1, FormatBilevel));

    // Clip boxes.
    ASSERT_EQ(1, c.setDestination(g, 1, 0, 100, 200, 200, 8, FormatGrey8));
    c.setClip({ 20, 10, 60, 50 });
    EXPECT_EQ((MergeRect { 20, 10, 60, 50 }), c.rurorRect);
    c.resetClip();
    EXPECT_EQ((MergeRect { 0, 0, 100, 200 }), c.rurorRect);
    // The stored box is already cut to the destination, so it never reaches beyond the 100 lines
    // and 200 pixels.
    c.setClip({ -5, -5, 500, 500 });
    EXPECT_EQ(c.destRect, c.rurorRect);
}

// A band's spans paint what the clip and the destination in force leave, after each change of
// either: a clip kept across a new destination, given back, given reversed, and a destination
// taken again under a clip wider than it. Grey bytes and one-bit words alike.
TEST(MergeEngine, SpansFollowEachChangeOfClipAndDestination)
{
    struct Band {
        int32_t originPixel, pixels;
    };
    // The second band covers pixels 32 to 71. It begins on a word, so the same bands serve for
    // one-bit planes, and it ends eight pixels into the next word.
    constexpr Band kFirst { 0, 64 }, kSecond { 32, 40 };
    struct Step {
        const char* name;
        int kind; // 0 destination, 1 clip, 2 clip given back
        Band band;
        MergeRect clip;
        int64_t left, right; // pixels painted, [left, right)
    };
    // The steps run on one context and each builds on the ones before. The second band, for
    // example, is painted under the clip of the step above it: 10 to 50 and 32 to 72 leave 32 to
    // 50.
    const Step steps[] = {
        { "first band", 0, kFirst, {}, 0, 64 },
        { "clip", 1, {}, { 0, 10, 4, 50 }, 10, 50 },
        { "second band under the clip", 0, kSecond, {}, 32, 50 },
        { "clip given back", 2, {}, {}, 32, 72 },
        { "reversed clip", 1, {}, { 0, 60, 4, 40 }, 40, 60 },
        { "clip wider than the band", 1, {}, { 0, 0, 4, 100 }, 32, 72 },
        { "first band again", 0, kFirst, {}, 0, 64 },
    };
    for (const bool oneBit : { false, true }) {
        constexpr int32_t kLines = 4, kStride = 64;
        std::vector<uint8_t> plane(size_t(kLines * kStride));
        uint8_t* planes[1] = { plane.data() };
        MergeContext c;
        Band band {};
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(oneBit ? "one-bit " : "grey ") + step.name);
            if (step.kind == 0) {
                band = step.band;
                ASSERT_EQ(1,
                    c.setDestination(planes, 1, MergeContext::packOrigin(band.originPixel, 0), kLines, band.pixels,
                        kStride, oneBit ? 1 : 8, oneBit ? FormatBilevel : FormatGrey8));
                // Code 12 with the default black source copies black, so painted pixels are easy
                // to recognise.
                ASSERT_EQ(1, c.setRopCode(12));
            } else if (step.kind == 1) {
                c.setClip(step.clip);
            } else {
                c.resetClip();
            }
            // The ground is the opposite of black in either format: no ink for one-bit planes, 255
            // for grey.
            std::fill(plane.begin(), plane.end(), oneBit ? 0x00 : 0xFF);
            // The span, pixels -40 to 359, is wider than any band or clip here, so its painted
            // ends come from the clip and the destination alone.
            c.mergeSpan(c, kStride, 1, -40, 400);
            for (int32_t line = 0; line < kLines; ++line) {
                // The whole stride: nothing past the band's pixels either.
                for (int32_t i = 0; i < (oneBit ? 8 * kStride : kStride); ++i) {
                    const int64_t pixel = int64_t(band.originPixel) + i;
                    const bool expect = line == 1 && pixel >= step.left && pixel < step.right;
                    const uint8_t* row = plane.data() + size_t(line * kStride);
                    const bool got = oneBit ? bitAt(row, i) : row[i] == 0;
                    ASSERT_EQ(expect, got) << "line " << line << " pixel " << pixel;
                }
            }
        }
    }
}

TEST(MergeEngine, SinglePixelsOfTwoPainters)
{
    // fillInk1 on pixels 3 and 4 of the first word: bits 0x10 and 0x08 of the first byte.
    std::vector<uint8_t> line(16);
    uint8_t* p[1] = { line.data() };
    MergeContext c;
    // The page pixels below are counted from 64: pixel 67 is the fourth of the line.
    ASSERT_EQ(1, c.setDestination(p, 1, MergeContext::packOrigin(64, 0), 1, 128, 16, 1, FormatBilevel));
    ASSERT_EQ(1, c.setRopCode(12));
    EXPECT_STREQ("fillInk1", c.painterName());
    c.mergeSpan(c, 0, 0, 67, 2);
    EXPECT_EQ(0x18, line[0]);
    // 70 pixels from a word boundary: two whole words and 6 pixels of a third.
    std::fill(line.begin(), line.end(), 0);
    // 70 pixels are 64 + 6, and the six leading bits of the ninth byte are 0xFC.
    c.mergeSpan(c, 0, 0, 64, 70);
    EXPECT_EQ(std::vector<uint8_t>({ 255, 255, 255, 255, 255, 255, 255, 255, 0xFC, 0, 0, 0, 0, 0, 0, 0 }), line);

    // minColor24 with (100, 150, 200) on (120, 120, 250).
    uint8_t px[3] = { 120, 120, 250 };
    uint8_t* rp[1] = { px };
    ASSERT_EQ(1, c.setDestination(rp, 1, 0, 1, 1, 3, 24, FormatRGB24));
    // Arithmetic mode makes code 8 the smaller value per channel. Bitwise it would be an AND, and
    // 120 & 100 would give 96 instead of 100.
    ASSERT_EQ(1, c.setRopBitwise(0));
    ASSERT_EQ(1, c.setRopCode(8));
    ASSERT_EQ(1, c.setSourceColor(100, 150, 200));
    EXPECT_STREQ("minColor24", c.painterName());
    c.mergeSpan(c, 0, 0, 0, 1);
    EXPECT_EQ(100, px[0]);
    EXPECT_EQ(120, px[1]);
    EXPECT_EQ(200, px[2]);
}

// The last, partial word of a 1-bit ROP span: the operator's result where `take` is set, the
// destination's own bits where `keep` is set, nothing of either elsewhere. Code 6 works as XNOR in
// the ink sense, code 0 sets, code 15 clears, code 3 is NOT S.
TEST(MergeEngine, RopWordMaskedTakesAndKeeps)
{
    // take and keep are separate masks, not complements: a bit in neither comes out as 0, as the
    // second row checks.
    struct Row {
        uint8_t code;
        uint32_t dst, src, take, keep, expect;
    };
    // First row by hand: the XNOR of the two words is 0xF00FF00F, its lower half F00F is taken,
    // and the upper half 0F0F comes from the destination.
    const Row rows[] = {
        { 6, 0x0F0F0F0Fu, 0x00FF00FFu, 0x0000FFFFu, 0xFFFF0000u, 0x0F0FF00Fu },
        { 6, 0xFFFFFFFFu, 0u, 0x000000FFu, 0x0000FF00u, 0x0000FF00u },
        { 0, 0u, 0u, 0x00F0F000u, 0xFF00000Fu, 0x00F0F000u },
        { 15, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x0000FFFFu, 0xFFFF0000u, 0xFFFF0000u },
        { 3, 0u, 0x12345678u, 0xFFFFFFFFu, 0u, ~0x12345678u },
    };
    std::vector<uint8_t> line(8);
    uint8_t* p[1] = { line.data() };
    for (const Row& row : rows) {
        MergeContext c;
        // The attachment is there so that setRopCode is accepted; the masked operator itself works
        // on d, not on this line.
        ASSERT_EQ(1, c.setDestination(p, 1, 0, 1, 64, 8, 1, FormatBilevel));
        ASSERT_EQ(1, c.setRopCode(row.code));
        uint32_t d = row.dst;
        c.applyRopWordMasked(&d, &row.src, row.take, row.keep);
        EXPECT_EQ(row.expect, d) << "code " << int(row.code) << " take " << std::hex << row.take;
    }

    // ropWhite1 under code 6 inverts pixels 30 .. 36: two of the first word, a 5-pixel tail of the
    // second; the rest of the tail's word stays as it was.
    MergeContext c;
    std::fill(line.begin(), line.end(), 0x5A);
    ASSERT_EQ(1, c.setDestination(p, 1, 0, 1, 64, 8, 1, FormatBilevel));
    // White means no ink, and XNOR with 0 is NOT, which is why this source inverts the
    // destination.
    ASSERT_EQ(1, c.setSourceWhite());
    ASSERT_EQ(1, c.setRopCode(6));
    EXPECT_STREQ("ropWhite1", c.painterName());
    c.mergeSpan(c, 0, 0, 30, 7);
    // The bits of 0x5A are 01011010. Inverting the last two gives 0x59, and inverting the first
    // five gives 10100010, which is 0xA2.
    EXPECT_EQ(std::vector<uint8_t>({ 0x5A, 0x5A, 0x5A, 0x59, 0xA2, 0x5A, 0x5A, 0x5A }), line);
}

} // namespace

namespace {

// A pattern for 1-bit planes tiles by whole 32-bit words: its line length, its width and its
// origin pixel (a negative one included) must lie on words. A refused pattern keeps the source.
TEST(MergeEngine, OneBitPatternsLieOnWords)
{
    struct Row {
        const char* what;
        int32_t originPixel, pixels, bytesPerLine;
        int accepted;
    };
    // Each refused row breaks one condition and meets the other two, so a refusal can be put down
    // to that condition. For example, 40 pixels in 8 bytes have a sound line length but a width of
    // one and a quarter words.
    const Row rows[] = {
        { "on words", 64, 64, 8, 1 },
        { "origin left of the page on a word", -32, 32, 4, 1 },
        { "origin inside a word", 16, 32, 4, 0 },
        { "width not whole words", 0, 40, 8, 0 },
        { "line length not whole words", 0, 32, 6, 0 },
    };
    std::vector<uint8_t> dest(64), pattern(64, 0xA5);
    uint8_t* d[1] = { dest.data() };
    uint8_t* p[1] = { pattern.data() };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        MergeContext c;
        ASSERT_EQ(1, c.setDestination(d, 1, 0, 4, 128, 16, 1, FormatBilevel));
        // White is set first because black is the default: a refused pattern that reset the source
        // would otherwise look like one that kept it.
        ASSERT_EQ(1, c.setSourceWhite());
        EXPECT_EQ(row.accepted,
            c.setPattern(p, 1, MergeContext::packOrigin(row.originPixel, 0), 2, row.pixels, row.bytesPerLine, 1, FormatBilevel));
        EXPECT_EQ(row.accepted ? SourcePattern : SourceWhite, c.sourceMode);
    }
}

} // namespace
