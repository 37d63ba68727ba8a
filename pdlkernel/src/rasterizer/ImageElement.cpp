#include "rasterizer/ImageElement.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace qz::raster {

namespace {
bool inkAt(const ImageBandView& b, const uint8_t* row, size_t plane, int32_t column)
{
    if (b.bits == 1) {
        for (int32_t k = 0; k < b.components; ++k)
            if ((row[size_t(k) * plane + size_t(column >> 3)] >> (7 - (column & 7))) & 1)
                return true;
        return false;
    }
    int sum = 0;
    for (int32_t k = 0; k < b.components; ++k)
        sum += row[size_t(k) * plane + size_t(column)];
    return sum >= 128 * b.components;
}

// A raster operation on colour values (255 white): bit 0 of the code where source and page are
// both 0, bit 1 where the page alone is 1, bit 2 where the source alone is, bit 3 where both are.
uint8_t ropByte(uint8_t code, uint8_t s, uint8_t d)
{
    return uint8_t(
        ((code & 1) ? ~s & ~d : 0) | ((code & 2) ? ~s & d : 0) | ((code & 4) ? s & ~d : 0) | ((code & 8) ? s & d : 0));
}

uint8_t greyOf(const uint8_t* c) { return uint8_t((77 * c[0] + 150 * c[1] + 29 * c[2]) >> 8); }

// One pass: `op` null merges plainly (ink in the foreground, paper cleared only when opaque).
// `drawn` 1 or 0: the pass of a one-bit image that merges only its ink or only its paper, in
// `colour`; -1: every pixel of the band, its ink in `colour`.
int32_t renderPass(const ImageBandView& b, uint8_t* plane, int32_t lineBytes, int32_t width, int32_t firstLine,
    int32_t lines, int bitsPerPixel, const RasterOp* op, int drawn, const uint8_t* colour);
} // namespace

ImagePasses imagePasses(const ImageBandView& b)
{
    ImagePasses passes;
    if (b.mode == 0)
        return passes;
    passes.merged = true;
    if (b.elementType == 5 && b.bits == 1 && b.components == 1) {
        passes.coloured = true;
        passes.ops[0] = ropFromCode(firstRopCode(b.mode));
        if (!b.noSecondPass) {
            passes.count = 2;
            passes.ops[1] = ropFromCode(secondRopCode(b.mode));
        }
        return passes;
    }
    uint8_t kind = 0, code = 12;
    rasterOperationCode(b.mode, b.kind, b.elementType == 8 ? 8 : 5, kind, code);
    passes.ops[0] = ropFromCode(code);
    return passes;
}

int32_t renderImageBand(const ImageBandView& b, uint8_t* plane, int32_t lineBytes, int32_t width, int32_t firstLine,
    int32_t lines, int bitsPerPixel)
{
    static const uint8_t kBlack[3] {}, kWhite[3] { 255, 255, 255 };
    const uint8_t* colour = b.foreground ? b.foreground : kBlack;
    const uint8_t* paper = b.background ? b.background : kWhite;
    const ImagePasses passes = imagePasses(b);
    if (!passes.merged)
        return renderPass(b, plane, lineBytes, width, firstLine, lines, bitsPerPixel, nullptr, -1, colour);
    int32_t touched = 0;
    for (int pass = 0; pass < passes.count; ++pass) {
        // A one-bit image merges its ink in the foreground colour (the first pass) and its paper
        // in the background colour (the second): the operation's source is black under ink and
        // white under paper, as for a colour image.
        const int drawn = passes.coloured ? (pass == 0 ? 1 : 0) : -1;
        touched = std::max(touched,
            renderPass(b, plane, lineBytes, width, firstLine, lines, bitsPerPixel, &passes.ops[pass], drawn,
                pass == 1 ? paper : colour));
    }
    return touched;
}

namespace {
int32_t renderPass(const ImageBandView& b, uint8_t* plane, int32_t lineBytes, int32_t width, int32_t firstLine,
    int32_t lines, int bitsPerPixel, const RasterOp* op, int drawn, const uint8_t* colour)
{
    if (!b.data || !plane || b.rows <= 0 || b.sourceWidth <= 0 || b.sourceHeight <= 0 || b.line1 < b.line0
        || b.pixel1 < b.pixel0 || b.components < 1 || (b.bits != 1 && b.bits != 8))
        return 0;
    const int64_t destLines = int64_t(b.line1) - b.line0 + 1, destPixels = int64_t(b.pixel1) - b.pixel0 + 1;
    // The destination lines this band's rows cover: line l shows source row (l - line0) * H / L.
    const int64_t bandFirst = (int64_t(b.firstRow) * destLines + b.sourceHeight - 1) / b.sourceHeight + b.line0;
    const int64_t bandEnd = (int64_t(b.firstRow + b.rows) * destLines + b.sourceHeight - 1) / b.sourceHeight + b.line0;
    const int64_t l0 = std::max<int64_t>({ bandFirst, firstLine, b.line0 });
    const int64_t l1 = std::min<int64_t>({ bandEnd - 1, int64_t(firstLine) + lines - 1, b.line1 });
    const int64_t p0 = std::max<int64_t>(b.pixel0, 0), p1 = std::min<int64_t>(b.pixel1, int64_t(width) - 1);
    if (l0 > l1 || p0 > p1)
        return 0;
    // Source column of every destination pixel of the strip.
    std::vector<int32_t> column(size_t(p1 - p0 + 1));
    for (int64_t p = p0; p <= p1; ++p)
        column[size_t(p - p0)] = int32_t((p - b.pixel0) * b.sourceWidth / destPixels);
    const size_t planeBytes = size_t(b.bytesPerLine) * size_t(b.rows);
    // Columns the band holds, never more than its rows' bytes.
    const int64_t rowColumns = b.bits == 1 ? int64_t(b.bytesPerLine) * 8 : int64_t(b.bytesPerLine);
    const int32_t columns
        = int32_t(std::min<int64_t>(b.pixels > 0 ? b.pixels : b.sourceWidth - b.firstColumn, rowColumns));
    static const uint8_t kWhite[3] { 255, 255, 255 };
    const uint8_t grey = greyOf(colour);
    int32_t touched = 0;
    for (int64_t l = l0; l <= l1; ++l) {
        const int64_t source = (l - b.line0) * b.sourceHeight / destLines - b.firstRow;
        if (source < 0 || source >= b.rows)
            continue;
        const uint8_t* row = b.data + size_t(source) * size_t(b.bytesPerLine);
        uint8_t* out = plane + size_t(l - firstLine) * size_t(lineBytes);
        for (int64_t p = p0; p <= p1; ++p) {
            const int32_t c = column[size_t(p - p0)] - b.firstColumn;
            if (c < 0 || c >= columns)
                continue;
            const bool ink = inkAt(b, row, planeBytes, c);
            if (op) {
                // The pixel's colour merged with the page: a pass of a one-bit image its ink or
                // its paper, any other image its ink, and its paper when opaque.
                if (drawn >= 0 ? int(ink) != drawn : !ink && !b.opaque)
                    continue;
                const uint8_t* source = ink || drawn == 0 ? colour : kWhite;
                if (bitsPerPixel == 1) {
                    const int sw = greyOf(source) >= 128 ? 1 : 0;
                    const int dw = (out[p >> 3] & (0x80u >> (p & 7))) ? 0 : 1;
                    const bool white = (op->code >> (2 * sw + dw)) & 1;
                    out[p >> 3] = white ? uint8_t(out[p >> 3] & ~(0x80u >> (p & 7)))
                                        : uint8_t(out[p >> 3] | (0x80u >> (p & 7)));
                } else if (bitsPerPixel == 24 && b.channel >= 0 && b.channel < 3) {
                    out[3 * p + b.channel] = ropByte(op->code, ink ? 0 : 255, out[3 * p + b.channel]);
                } else if (bitsPerPixel == 24) {
                    for (int k = 0; k < 3; ++k)
                        out[3 * p + k] = ropByte(op->code, source[k], out[3 * p + k]);
                } else {
                    out[p] = ropByte(op->code, greyOf(source), out[p]);
                }
                continue;
            }
            if (!ink && !b.opaque)
                continue;
            if (bitsPerPixel == 1)
                out[p >> 3]
                    = ink ? uint8_t(out[p >> 3] | (0x80u >> (p & 7))) : uint8_t(out[p >> 3] & ~(0x80u >> (p & 7)));
            else if (bitsPerPixel == 24 && b.channel >= 0 && b.channel < 3)
                out[3 * p + b.channel] = ink ? 0 : 255;
            else if (bitsPerPixel == 24 && ink)
                std::memcpy(out + 3 * p, colour, 3);
            else if (bitsPerPixel == 24)
                std::memset(out + 3 * p, 255, 3);
            else
                out[p] = ink ? grey : 255;
        }
        ++touched;
    }
    return touched;
}
} // namespace

} // namespace qz::raster
