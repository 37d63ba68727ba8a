#include "imageplace/ImagePlacement.h"
#include "rasterizer/RasterOps.h"
#include "scaling/ScalingAlgorithms.h"

#include <gtest/gtest.h>
#include <plat/test/GoldenPicture.h>
#include <plat/test/TempRoot.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace qz::raster;

namespace {

// A one-bit page of `planes` planes, `width` pixels (a multiple of 32) by `height` lines.
struct Page {
    int32_t width, height, planes, stride;
    std::vector<uint8_t> bits;
    Page(int32_t w, int32_t h, int32_t p) : width(w), height(h), planes(p), stride(w / 8), bits(size_t(p) * (w / 8) * h) { }
    uint8_t* plane(int p) { return bits.data() + size_t(p) * size_t(stride) * size_t(height); }
    int get(int p, int32_t row, int32_t column) const
    {
        return (bits[size_t(p) * size_t(stride) * size_t(height) + size_t(row) * stride + size_t(column >> 3)]
                   >> (7 - (column & 7)))
            & 1;
    }
};

// The inks a pixel of a four-plane page holds (bits C, M, Y, K from bit 0), and the colour they
// show (bits C, M, Y): K ink is dark in all three colourants.
int inksAt(const Page& page, int32_t row, int32_t column)
{
    int inks = 0;
    for (int k = 0; k < page.planes; ++k)
        inks |= page.get(k, row, column) << k;
    return inks;
}
int colourOf(int inks) { return (inks | (inks & 8 ? 7 : 0)) & 7; }

// What a four-plane pixel over the inks `beneath` holds when an image leaves it showing `colour`:
// the inks beneath where the colour is theirs, black on K alone, any other colour on C, M and Y.
int inksShowing(int colour, int beneath) { return colour == colourOf(beneath) ? beneath : colour == 7 ? 8 : colour; }

struct Source {
    int32_t width, height, stride;
    std::vector<uint8_t> bits;
    Source(int32_t w, int32_t h, uint32_t seed) : width(w), height(h), stride((w + 7) / 8 + 1), bits(size_t(stride) * h)
    {
        std::mt19937 rng(seed);
        for (auto& b : bits)
            b = uint8_t(rng());
    }
    int get(int32_t row, int32_t column) const { return (bits[size_t(row) * stride + size_t(column >> 3)] >> (7 - (column & 7))) & 1; }
};

struct Placement {
    int32_t originRow, originColumn;
    float vertical, horizontal; // destination pixels per source pixel
    int32_t destLines() const { return int32_t(std::ceil(double(sourceLines) * vertical - 1e-9)); }
    int32_t destPixels() const { return int32_t(std::ceil(double(sourcePixels) * horizontal - 1e-9)); }
    int32_t sourceLines, sourcePixels;
};

// The image record of source rows first..first + rows - 1 (a band of the image, as the display
// list holds it) placed by `p`.
ImageRecord recordOf(const Source& s, const Placement& p, int32_t first, int32_t rows)
{
    ImageRecord r;
    RasterBlock& b = r.raster;
    b.originLine = p.originRow, b.originPixel = p.originColumn;
    b.verticalFactor = p.vertical, b.horizontalFactor = p.horizontal;
    b.windowFirstLine = first, b.windowLines = rows;
    b.windowFirstPixel = 0, b.windowPixels = s.width;
    b.stride = s.stride;
    b.planeLayout = 2;
    b.planeSize = s.stride * rows;
    b.plane[0] = const_cast<uint8_t*>(s.bits.data()) + size_t(first) * s.stride;
    return r;
}

ElementAttributes attributesOf(const Placement& p, uint8_t ink)
{
    ElementAttributes a;
    a.rect[0] = p.originRow, a.rect[1] = p.originColumn;
    a.rect[2] = p.originRow + p.destLines() - 1, a.rect[3] = p.originColumn + p.destPixels() - 1;
    a.ink = ink;
    return a;
}

// A renderer of colourised one-bit images on an output type, every ink screened at the one
// threshold 127, its colourised copies made in `memory`.
struct ThresholdRenderer {
    ThresholdRenderer(int outputType, std::vector<uint8_t>& memory)
    {
        static const uint8_t threshold[1] = { 127 };
        ImageFrameSettings settings;
        settings.outputType = outputType;
        settings.matrices.shared = 1;
        for (int k = 0; k < 4; ++k)
            settings.matrices.matrix[k] = qz::scaling::DitherMatrix { 1, 1, threshold };
        renderer.setFrame(settings);
        renderer.setColourisedImage(ColourisedImage { memory.data(), int64_t(memory.size()) });
    }
    QZ_Scalor scalor;
    ImageElementRenderer renderer { scalor };
};

// Renders the image into `page` strip by strip (strips of `strip` lines), the image held in
// bands of `bandRows` source rows.
void render(Page& page, int outputType, const Source& s, const Placement& p, int32_t strip, int32_t bandRows,
    uint8_t ink = 0, int32_t clipEndColumn = 0x40000000, uint8_t method = 1, const ImageTurnCodes& turn = {})
{
    QZ_Scalor scalor;
    ImageElementRenderer renderer(scalor);
    ImageFrameSettings settings;
    settings.outputType = outputType;
    settings.clip[3] = clipEndColumn;
    settings.scalingMethod = method;
    renderer.setFrame(settings);
    ElementAttributes attributes = attributesOf(p, ink);
    attributes.mirrorCode = turn.attributeMirror, attributes.quarterTurn = turn.attributeTurn;
    for (int32_t top = 0; top < page.height; top += strip) {
        BandRecord band;
        band.lines = std::min(strip, page.height - top);
        band.stride = page.stride;
        band.firstRow = top, band.lastRow = top + band.lines - 1;
        band.firstColumn = 0, band.lastColumn = page.width - 1;
        for (int k = 0; k < page.planes; ++k)
            band.planes[k] = page.plane(k) + size_t(top) * page.stride;
        for (int32_t first = 0; first < s.height; first += bandRows) {
            ImageRecord record = recordOf(s, p, first, std::min(bandRows, s.height - first));
            record.mirrorCode = turn.headerMirror;
            record.raster.orientation = int16_t(turn.headerTurn);
            EXPECT_EQ(renderer.placeImageElement(band, record, attributes, nullptr, 0), 0);
            EXPECT_EQ(renderer.lastError(), "");
        }
    }
}

// Source positions of destination offset `t` at `factor`: floor(t / factor); where the factor is
// not exact in single precision the steps may fall on either side of a boundary.
void candidates(int32_t t, float factor, bool exact, int32_t limit, int32_t out[2])
{
    const double x = double(t) / double(factor);
    const double delta = exact ? 1e-9 : 1.3e-4 * (t + 1) + 1e-6;
    out[0] = std::clamp(int32_t(std::floor(x - delta)), 0, limit - 1);
    out[1] = std::clamp(int32_t(std::floor(x + delta)), 0, limit - 1);
}

} // namespace

// Scaled one-bit images land where the per-pixel model puts them, in every strip height and
// band split, on one, three and four planes; strips of any height give the same page.
TEST(ImagePlacement, ScaledImagesMatchThePixelModelInAnyStrips)
{
    struct Case {
        float vertical, horizontal;
        bool exact;
    };
    const Case cases[] = { { 2.0f, 2.0f, true }, { 0.5f, 0.5f, true }, { 1.37f, 1.37f, false }, { 2.0f, 0.5f, true },
        { 1.0f, 1.37f, false } };
    const int32_t strips[] = { 1, 32, 100, 256 };
    const Source source(53, 61, 7);
    for (const Case& c : cases)
        for (int outputType = 0; outputType < 3; ++outputType) {
            const int planes = outputType == 0 ? 1 : outputType == 1 ? 3 : 4;
            const Placement p { 9, 13, c.vertical, c.horizontal, source.height, source.width };
            const std::string where = "factors " + std::to_string(c.vertical) + " x " + std::to_string(c.horizontal)
                + " output type " + std::to_string(outputType);
            Page whole(256, 160, planes);
            render(whole, outputType, source, p, whole.height, source.height);
            // Against the model: ink where the source has it, nothing outside the rectangle, in
            // the black plane (or all three of three planes).
            int misses = 0;
            for (int32_t y = 0; y < whole.height; ++y)
                for (int32_t x = 0; x < whole.width; ++x) {
                    const int32_t rl = y - p.originRow, rp = x - p.originColumn;
                    const bool inside = rl >= 0 && rp >= 0 && rl < p.destLines() && rp < p.destPixels();
                    int32_t lines[2] = { 0, 0 }, pixels[2] = { 0, 0 };
                    if (inside) {
                        candidates(rl, c.vertical, c.exact, source.height, lines);
                        candidates(rp, c.horizontal, c.exact, source.width, pixels);
                    }
                    for (int k = 0; k < planes; ++k) {
                        const bool inked = outputType == 1 || k == 3 || planes == 1;
                        const int got = whole.get(k, y, x);
                        bool ok = false;
                        for (int a = 0; a < 2; ++a)
                            for (int b = 0; b < 2; ++b)
                                ok = ok || got == (inside && inked ? source.get(lines[a], pixels[b]) : 0);
                        if (!ok && misses++ == 0)
                            ADD_FAILURE() << where << ": plane " << k << " line " << y << " pixel " << x;
                    }
                }
            EXPECT_EQ(misses, 0) << where;
            for (int32_t strip : strips)
                for (int32_t bandRows : { 61, 5 }) {
                    Page strips(256, 160, planes);
                    render(strips, outputType, source, p, strip, bandRows);
                    EXPECT_TRUE(strips.bits == whole.bits)
                        << where << ": strips of " << strip << " lines, bands of " << bandRows << " rows";
                }
        }
}

// Black pixel conservation groups the source lines of a target line by their place in the image,
// so strips of any height and any split of the image into bands give the page of one strip and
// one band, ORing (merge 0) and replacing (merge 1) alike; each target line holds the OR of the
// source lines whose place in the image falls on it.
TEST(ImagePlacement, BlackPixelConservationIsTheSameInAnyStripsAndBands)
{
    struct Case {
        float vertical, horizontal;
    };
    const Case cases[] = { { 0.5f, 0.5f }, { 0.37f, 0.37f }, { 0.5f, 1.0f }, { 0.73f, 0.5f }, { 1.0f, 0.37f } };
    Source source(77, 64, 31);
    for (auto& b : source.bits)
        b = uint8_t(b & (b >> 1) & (b >> 3)); // sparse ink, so that ORed lines differ from single ones
    for (const Case& c : cases)
        for (int outputType : { 0, 2 })
            for (uint8_t ink : { uint8_t(0), uint8_t(1) }) {
                const int planes = outputType == 0 ? 1 : 4, black = planes - 1;
                const Placement p { 3, 5, c.vertical, c.horizontal, source.height, source.width };
                const std::string where = "factors " + std::to_string(c.vertical) + " x " + std::to_string(c.horizontal)
                    + " output type " + std::to_string(outputType) + " merge " + std::to_string(ink);
                Page whole(128, 80, planes);
                if (ink == 1) // replacing: what was there before goes
                    std::fill(whole.bits.begin(), whole.bits.end(), 0xFF);
                const Page before = whole;
                render(whole, outputType, source, p, whole.height, source.height, ink, 0x40000000, 2);
                // Unscaled pixels: target line y holds the OR of the source lines r with
                // floor(r x vertical) = y - origin, pixel for pixel.
                if (c.horizontal == 1.0f)
                    for (int32_t y = p.originRow; y < p.originRow + p.destLines(); ++y)
                        for (int32_t x = 0; x < source.width; ++x) {
                            int want = 0;
                            for (int32_t r = 0; r < source.height; ++r)
                                if (int32_t(std::floor(double(r) * c.vertical)) == y - p.originRow)
                                    want |= source.get(r, x);
                            ASSERT_EQ(whole.get(black, y, p.originColumn + x), want)
                                << where << ": line " << y << " pixel " << x;
                        }
                for (int32_t strip : { 1, 7, 32, 100, 256 })
                    for (int32_t bandRows : { 64, 5, 1 }) {
                        Page strips = before;
                        render(strips, outputType, source, p, strip, bandRows, ink, 0x40000000, 2);
                        EXPECT_TRUE(strips.bits == whole.bits)
                            << where << ": strips of " << strip << " lines, bands of " << bandRows << " rows";
                    }
            }
}

// An opaque image (replace) clears the paper pixels of its rectangle and nothing else; the clip
// rectangle's end column cuts it.
TEST(ImagePlacement, OpaqueImagesReplaceTheirRectangleUpToTheClip)
{
    const Source source(20, 10, 3);
    const Placement p { 4, 6, 2.0f, 2.0f, source.height, source.width };
    for (int32_t clipEnd : { 0x40000000, 30 }) {
        Page page(64, 32, 1);
        std::fill(page.bits.begin(), page.bits.end(), 0xFF);
        render(page, 0, source, p, 7, 3, 1, clipEnd);
        for (int32_t y = 0; y < page.height; ++y)
            for (int32_t x = 0; x < page.width; ++x) {
                const int32_t rl = y - p.originRow, rp = x - p.originColumn;
                const bool inside = rl >= 0 && rp >= 0 && rl < 20 && rp < 40 && x < clipEnd;
                const int want = inside ? source.get(rl / 2, rp / 2) : 1;
                ASSERT_EQ(page.get(0, y, x), want) << "clip " << clipEnd << " line " << y << " pixel " << x;
            }
    }
}

// The source lines of a band: the part of the image the band needs, one line more at the end, up
// to the end of the image.
TEST(ImagePlacement, RestrictsTheSourceLinesToTheBand)
{
    struct Case {
        int32_t lines, s0, s1, d0, d1;
        int32_t first, count; // expected window; count -1: unchanged
    };
    // Origin row 10, two destination lines per source line.
    const Case cases[] = {
        { 50, 25, 30, 40, 50, 15, 6 }, // rows 15..20 of 50
        { 50, 10, 15, 10, 20, 0, 6 }, // from the first line: only the end is cut
        { 50, 8, 15, 6, 20, 0, -1 }, // a window before the first line held: unchanged
        { 22, 25, 30, 40, 50, 15, 7 }, // reaches the line before the last: to the end
        { 20, 25, 30, 40, 50, 15, 5 }, // would pass the end: cut there
        { 7, 10, 15, 10, 20, 0, -1 }, // needs nearly all lines: unchanged
        { 50, 10, 10, 10, 20, 0, -1 }, // empty source window
        { 50, 10, 15, 10, 10, 0, -1 }, // empty destination window
    };
    uint8_t data[64 * 4] {};
    for (const Case& c : cases) {
        RasterBlock r;
        r.originLine = 10, r.verticalFactor = 2.0f, r.windowFirstLine = 0, r.windowLines = c.lines, r.stride = 4;
        r.planeLayout = 2, r.plane[0] = data;
        restrictSourceLines(r, c.s0, c.s1, c.d0, c.d1);
        const std::string where = "lines " + std::to_string(c.lines) + " source " + std::to_string(c.s0) + ".."
            + std::to_string(c.s1);
        EXPECT_EQ(r.windowFirstLine, c.first) << where;
        EXPECT_EQ(r.windowLines, c.count < 0 ? c.lines : c.count) << where;
        EXPECT_EQ(r.plane[0], data + 4 * c.first) << where;
    }
    // Three-plane records advance all three planes.
    RasterBlock r;
    r.originLine = 10, r.verticalFactor = 2.0f, r.windowLines = 50, r.stride = 4, r.planeLayout = 3;
    r.plane[0] = data, r.plane[1] = data + 4, r.plane[2] = data + 8;
    restrictSourceLines(r, 25, 30, 40, 50);
    EXPECT_EQ(r.plane[2], data + 8 + 60);
    EXPECT_EQ(r.plane[3], nullptr);
}

// Bands that the image misses draw nothing; an image crossing the band's last row draws only its
// rows inside the band.
TEST(ImagePlacement, BandsOutsideTheImageStayUntouched)
{
    const Source source(16, 40, 11);
    const Placement p { 50, 0, 1.0f, 1.0f, source.height, source.width };
    QZ_Scalor scalor;
    ImageElementRenderer renderer(scalor);
    renderer.setFrame(ImageFrameSettings {});
    const ElementAttributes attributes = attributesOf(p, 0);
    const ImageRecord record = recordOf(source, p, 0, source.height);
    for (int32_t top : { 0, 60, 90 }) {
        Page page(32, 16, 1);
        BandRecord band;
        band.lines = 16, band.stride = 4, band.firstRow = top, band.lastRow = top + 15, band.lastColumn = 31;
        band.planes[0] = page.plane(0);
        EXPECT_EQ(renderer.placeImageElement(band, record, attributes, nullptr, 0), 0);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 32; ++x) {
                const int32_t row = top + y - p.originRow;
                const int want = row >= 0 && row < source.height && x < source.width ? source.get(row, x) : 0;
                ASSERT_EQ(page.get(0, y, x), want) << "band at " << top << " line " << y << " pixel " << x;
            }
    }
}

// The runs of black pixel conservation (scaling method 2) that draw nothing: a merge mode other
// than 0, 1 and 2, several one-bit planes onto one, no source lines, no source pixels. None is a
// refusal: each leaves the page as it was and lastError() empty. A replacing reduction of a
// one-plane image onto three planes (the one target other than a single bilevel plane that meets
// that road) is drawn on each plane as on one, not refused. The same renderer draws its next
// element as a fresh one does.
TEST(ImagePlacement, ScalerRunsThatDrawNothingAreNoRefusal)
{
    const Source source(40, 24, 21);
    const Placement p { 3, 5, 0.5f, 0.5f, source.height, source.width };
    const auto bandOf = [](Page& page) {
        BandRecord band;
        band.lines = page.height, band.stride = page.stride;
        band.firstRow = 0, band.lastRow = page.height - 1, band.firstColumn = 0, band.lastColumn = page.width - 1;
        for (int k = 0; k < page.planes; ++k)
            band.planes[k] = page.plane(k);
        return band;
    };
    ImageFrameSettings settings;
    settings.scalingMethod = 2;
    // The element every case is followed by, drawn alone by a fresh renderer: replacing, one plane.
    const ImageRecord good = recordOf(source, p, 0, source.height);
    const ElementAttributes replace = attributesOf(p, 1);
    Page reference(64, 32, 1);
    {
        QZ_Scalor scalor;
        ImageElementRenderer fresh(scalor);
        fresh.setFrame(settings);
        ASSERT_EQ(fresh.placeImageElement(bandOf(reference), good, replace, nullptr, 0), 0);
    }
    ASSERT_NE(std::count(reference.bits.begin(), reference.bits.end(), 0), std::ptrdiff_t(reference.bits.size()));

    struct Case {
        const char* what;
        int outputType;
        uint8_t ink;
        int32_t layout, lines, pixels;
        bool draws;
    };
    const Case cases[] = {
        { "merge mode 3", 0, 3, 2, 24, 40, false },
        { "four planes onto one", 0, 1, 4, 24, 40, false },
        { "no source lines", 0, 1, 2, 0, 40, false },
        { "no source pixels", 0, 1, 2, 24, 0, false },
        { "replacing reduction onto three planes", 1, 1, 2, 24, 40, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QZ_Scalor scalor;
        ImageElementRenderer renderer(scalor);
        settings.outputType = c.outputType;
        renderer.setFrame(settings);
        ImageRecord record = recordOf(source, p, 0, source.height);
        record.raster.planeLayout = c.layout;
        for (int k = 1; k < (c.layout == 4 ? 4 : 1); ++k)
            record.raster.plane[k] = record.raster.plane[0];
        record.raster.windowLines = c.lines, record.raster.windowPixels = c.pixels;
        Page page(64, 32, c.outputType == 1 ? 3 : 1);
        EXPECT_EQ(renderer.placeImageElement(bandOf(page), record, attributesOf(p, c.ink), nullptr, 0), 0);
        EXPECT_EQ(renderer.lastError(), "");
        for (int k = 0; k < page.planes; ++k) {
            const std::vector<uint8_t> plane(page.plane(k), page.plane(k) + reference.bits.size());
            if (c.draws)
                EXPECT_EQ(plane, reference.bits) << "plane " << k;
            else
                EXPECT_EQ(std::count(plane.begin(), plane.end(), 0), std::ptrdiff_t(plane.size())) << "plane " << k;
        }
        // The next element, on one plane.
        settings.outputType = 0;
        renderer.setFrame(settings);
        Page next(64, 32, 1);
        EXPECT_EQ(renderer.placeImageElement(bandOf(next), good, replace, nullptr, 0), 0);
        EXPECT_EQ(renderer.lastError(), "");
        EXPECT_EQ(next.bits, reference.bits);
    }
}

// The matrix places the image: a quarter turn that is not the image's draws nothing and answers
// 2; a quarter-turned matrix exchanges the scales; matrices whose coefficients come near the
// 32-bit range are worked out in double precision from the coefficients.
TEST(ImagePlacement, MatrixPlacement)
{
    const Source source(8, 8, 5);
    ImageRecord record = recordOf(source, Placement { 0, 0, 1.0f, 1.0f, 8, 8 }, 0, 8);
    ElementAttributes attributes;
    attributes.rect[2] = 7, attributes.rect[3] = 7;
    QZ_Scalor scalor;
    ImageElementRenderer renderer(scalor);
    renderer.setFrame(ImageFrameSettings {});
    Page page(64, 32, 1);
    BandRecord band;
    band.lines = 32, band.stride = 8, band.lastRow = 31, band.lastColumn = 63;
    band.planes[0] = page.plane(0);

    IntAffinMatrix turned;
    turned.quarterTurn = 1;
    EXPECT_EQ(renderer.placeImageElement(band, record, attributes, &turned, 0), 2);
    EXPECT_TRUE(std::all_of(page.bits.begin(), page.bits.end(), [](uint8_t b) { return b == 0; }));

    // A quarter-turned matrix (first coefficient 0) of row scale 2 and column scale 3: the image
    // is drawn 3 lines and 2 pixels per source pixel, from row 4, column 10.
    record.raster.orientation = 1;
    IntAffinMatrix m;
    m.quarterTurn = 1;
    m.c[0] = 0, m.c[1] = 3, m.c[2] = 4, m.c[3] = 2, m.c[4] = 0, m.c[5] = 10;
    m.rowScale = 2.0f, m.columnScale = 3.0f, m.rowOffset = 4.0f, m.columnOffset = 10.0f;
    attributes.rect[0] = 0, attributes.rect[1] = 0, attributes.rect[2] = 7, attributes.rect[3] = 7;
    record.raster.originLine = 0, record.raster.originPixel = 2;
    EXPECT_EQ(renderer.placeImageElement(band, record, attributes, &m, 0), 0);
    // The rectangle: rows floor(col x 3 + 4) = 4..25, columns floor(row x 2 + 10) = 10..24.
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            const bool inside = y >= 4 && y <= 25 && x >= 14 && x <= 24;
            const int want = inside ? source.get((y - 4) / 3, (x - 14) / 2) : 0;
            ASSERT_EQ(page.get(0, y, x), want) << "line " << y << " pixel " << x;
        }

    // The matrix's scales: a quarter-turned one reads b and d, the others a and e over their shifts.
    EXPECT_EQ(m.rotationCode(), 1);
    EXPECT_EQ(m.scaleX(), 3.0);
    EXPECT_EQ(m.scaleY(), 2.0);

    struct RectCase {
        IntAffinMatrix m;
        int32_t want[4];
    };
    // Row 2..5, column 3..9. Near the range the float fields (here deliberately 0) are not read.
    IntAffinMatrix big;
    big.c[0] = 1 << 14, big.c[1] = 0, big.c[2] = 2147450880, big.c[3] = 0, big.c[4] = -(1 << 14), big.c[5] = -(1 << 30);
    big.rowShift = 14, big.columnShift = 14;
    big.rowScale = 0.0f, big.columnScale = 0.0f;
    IntAffinMatrix small;
    small.c[0] = 1 << 10, small.c[4] = 1 << 10, small.rowShift = 10, small.columnShift = 10;
    small.rowScale = 2.0f, small.columnScale = 0.5f, small.rowOffset = 1.5f, small.columnOffset = -3.0f;
    EXPECT_EQ(big.scaleX(), 1.0);
    EXPECT_EQ(big.scaleY(), 1.0);
    small.rowShift = 41; // modulo 32: 9
    EXPECT_EQ(small.scaleX(), 2.0);
    small.rowShift = 10;
    small.box = { -1.5f, 2, 8, 9.25f };
    EXPECT_EQ((std::vector<float> { small.box.xMin(), small.box.yMin(), small.box.xMax(), small.box.yMax() }),
        (std::vector<float> { -1.5f, 2, 8, 9.25f }));
    const RectCase rects[] = {
        { big, { 131072, -65545, 131075, -65539 } }, // 2^31 - 2^15 over 2^14 = 131070 rows on
        { small, { 5, -2, 11, 1 } }, // float fields: rows 2 x 2 + 1.5, columns 3 x 0.5 - 3
    };
    for (const RectCase& c : rects) {
        const int32_t in[4] = { 2, 3, 5, 9 };
        int32_t out[4];
        transformRectangle(c.m, in, out);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(out[k], c.want[k]) << "corner value " << k;
    }
}

// A one-bit image with a mode byte, colourised, is a raster operation of three operands: the
// paint colour T (the background), the image S and the page beneath D. Each pixel of each colour
// comes out white exactly where bit 4T + 2S + D of the mode byte is 1 (T, S, D 1 for white). Every
// mode byte from 1 to 255, on one, three and four planes, over ink beneath, for paints of several
// colours; the foreground is the key the passes leave out (white, near white for a white paint).
// A transparent image (no second pass) changes only the pixels under its ink. On four planes the
// page is the colour it shows (K ink dark in C, M and Y), the inks beneath differ from column to
// column, a pixel the image leaves as it was keeps its four planes and a changed one is black on
// K alone, other colours on C, M and Y.
TEST(ImagePlacement, ModeBytesAreRasterOperationsOfPaintImageAndPage)
{
    const Source source(24, 12, 5);
    const Placement p { 2, 4, 1.0f, 1.0f, source.height, source.width };
    struct Paint {
        uint8_t rgb[3], key;
    };
    const Paint paints[]
        = { { { 0, 0, 0 }, 255 }, { { 255, 0, 0 }, 255 }, { { 0, 255, 255 }, 255 }, { { 255, 255, 255 }, 254 } };
    // Inks beneath by group of four columns (bits C, M, Y, K from bit 0): on one and three planes
    // every plane under columns 0 to 15; on four planes K (left of the image), then under the
    // image K, K and C, C, C with M and Y, paper, K and M, then M and Y (right of it).
    const uint8_t fourBeneath[8] = { 8, 8, 9, 1, 7, 0, 10, 6 };
    const auto beneathOf = [&](int planes, int32_t x) { return planes < 4 ? (x < 16 ? 15 : 0) : fourBeneath[x / 4]; };
    for (int outputType : { 0, 1, 2 })
        for (const Paint& paint : paints)
            for (int noSecondPass : { 0, 1 })
                for (int mode = 1; mode <= 255; ++mode) {
                    SCOPED_TRACE(::testing::Message()
                        << "mode " << mode << " paint " << int(paint.rgb[0]) << "," << int(paint.rgb[1]) << ","
                        << int(paint.rgb[2]) << " output type " << outputType << " no second pass " << noSecondPass);
                    const int planes = outputType == 0 ? 1 : outputType == 1 ? 3 : 4;
                    std::vector<uint8_t> memory(size_t(source.width) * source.height * 3);
                    ThresholdRenderer screened(outputType, memory);
                    ElementAttributes attributes = attributesOf(p, 0);
                    attributes.mode = uint8_t(mode);
                    attributes.noSecondPass = uint8_t(noSecondPass);
                    std::copy(paint.rgb, paint.rgb + 3, attributes.background);
                    std::fill_n(attributes.foreground, 3, paint.key);
                    Page page(32, 16, planes);
                    for (int k = 0; k < planes; ++k)
                        for (int32_t y = 0; y < 16; ++y)
                            for (int32_t x = 0; x < 32; ++x)
                                if ((beneathOf(planes, x) >> k) & 1)
                                    page.plane(k)[size_t(y) * page.stride + size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
                    BandRecord band;
                    band.lines = 16, band.stride = 4, band.lastRow = 15, band.lastColumn = 31;
                    for (int k = 0; k < planes; ++k)
                        band.planes[k] = page.plane(k);
                    ASSERT_EQ(screened.renderer.placeImageElement(
                                  band, recordOf(source, p, 0, source.height), attributes, nullptr, 0),
                        0);
                    ASSERT_EQ(screened.renderer.lastError(), "");
                    const int colours = planes == 1 ? 1 : 3;
                    for (int32_t y = 0; y < 16; ++y)
                        for (int32_t x = 0; x < 32; ++x) {
                            const int32_t rl = y - p.originRow, rp = x - p.originColumn;
                            const bool inside = rl >= 0 && rp >= 0 && rl < source.height && rp < source.width;
                            const bool drawn = inside && !(noSecondPass && source.get(rl, rp) == 0);
                            const int beneath = beneathOf(planes, x);
                            // The colour seen: ink in a colourant from its own plane or from K.
                            int want = 0, seen = 0;
                            for (int k = 0; k < colours; ++k) {
                                const int inkD = ((planes == 4 ? colourOf(beneath) : beneath) >> k) & 1;
                                int ink = inkD;
                                if (drawn) {
                                    // The paint is white in a colourant it does not ink (from half ink on).
                                    const int inkT = planes == 1
                                        ? 255 - ((77 * paint.rgb[0] + 150 * paint.rgb[1] + 29 * paint.rgb[2]) >> 8)
                                            > 127
                                        : 255 - paint.rgb[k] > 127;
                                    const int t = 1 - inkT, s = 1 - source.get(rl, rp), d = 1 - inkD;
                                    ink = 1 - ((mode >> (4 * t + 2 * s + d)) & 1);
                                }
                                want |= ink << k;
                            }
                            seen = planes == 4 ? colourOf(inksAt(page, y, x)) : inksAt(page, y, x);
                            ASSERT_EQ(seen, want) << "line " << y << " pixel " << x;
                            if (planes == 4) {
                                ASSERT_EQ(inksAt(page, y, x), inksShowing(seen, beneath))
                                    << "four planes at line " << y << " pixel " << x;
                            }
                        }
                }
}

// Without room for the colourised copy of every plane the image is drawn as it is: both passes
// of 0xA0 (OR) add the image's ink in black, whatever the paint colour.
TEST(ImagePlacement, AnImageWithoutRoomForItsCopyIsDrawnAsItIs)
{
    const Source source(24, 12, 9);
    const Placement p { 2, 5, 1.0f, 1.0f, source.height, source.width };
    for (int outputType : { 0, 1 }) {
        SCOPED_TRACE(outputType);
        const int planes = outputType == 0 ? 1 : 3;
        std::vector<uint8_t> memory(size_t(source.width) * source.height * planes - 1);
        ThresholdRenderer screened(outputType, memory);
        ElementAttributes attributes = attributesOf(p, 0);
        attributes.mode = 0xA0;
        attributes.noSecondPass = 0;
        const uint8_t red[3] = { 255, 0, 0 };
        std::copy(red, red + 3, attributes.background);
        std::fill_n(attributes.foreground, 3, uint8_t(255));
        Page page(32, 16, planes);
        BandRecord band;
        band.lines = 16, band.stride = 4, band.lastRow = 15, band.lastColumn = 31;
        for (int k = 0; k < planes; ++k)
            band.planes[k] = page.plane(k);
        ASSERT_EQ(
            screened.renderer.placeImageElement(band, recordOf(source, p, 0, source.height), attributes, nullptr, 0),
            0);
        for (int k = 0; k < planes; ++k)
            for (int32_t y = 0; y < 16; ++y)
                for (int32_t x = 0; x < 32; ++x) {
                    const int32_t rl = y - p.originRow, rp = x - p.originColumn;
                    const bool inside = rl >= 0 && rp >= 0 && rl < source.height && rp < source.width;
                    ASSERT_EQ(page.get(k, y, x), inside ? source.get(rl, rp) : 0)
                        << "plane " << k << " line " << y << " pixel " << x;
                }
    }
}

// A ring painted red through both passes with the mode bytes 0x20, 0x22, 0x66, 0xB8, 0xE2 and
// 0xCA (left to right), half over blue ink beneath, against the golden (QEL_UPDATE_GOLDENS=1 writes it).
TEST(ImagePlacement, TwoPassImagesMatchTheGolden)
{
    // A ring with a bar, 16 by 16 source pixels, drawn 3 times larger.
    Source ring(16, 16, 1);
    std::fill(ring.bits.begin(), ring.bits.end(), 0);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            const int32_t r2 = (x - 8) * (x - 8) + (y - 8) * (y - 8);
            if ((r2 >= 25 && r2 <= 49) || (y >= 7 && y <= 8 && x >= 3 && x <= 12))
                ring.bits[size_t(y) * ring.stride + size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
        }
    const uint8_t modes[] = { 0x20, 0x22, 0x66, 0xB8, 0xE2, 0xCA };
    const int32_t cell = 64, width = 384, height = 64;
    Page page(width, height, 3);
    // Cyan and magenta (blue) beneath the left half of every cell.
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (x % cell < cell / 2)
                for (int k = 0; k < 2; ++k)
                    page.plane(k)[size_t(y) * page.stride + size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
    std::vector<uint8_t> memory(size_t(ring.width) * ring.height * 3);
    ThresholdRenderer screened(1, memory);
    ImageElementRenderer& renderer = screened.renderer;
    BandRecord band;
    band.lines = height, band.stride = page.stride, band.lastRow = height - 1, band.lastColumn = width - 1;
    for (int k = 0; k < 3; ++k)
        band.planes[k] = page.plane(k);
    for (size_t i = 0; i < std::size(modes); ++i) {
        const Placement p { 8, int32_t(i) * cell + 8, 3.0f, 3.0f, ring.height, ring.width };
        ElementAttributes attributes = attributesOf(p, 0);
        attributes.mode = modes[i];
        attributes.noSecondPass = 0;
        // Painted red, white the key.
        const uint8_t red[3] = { 255, 0, 0 };
        std::copy(red, red + 3, attributes.background);
        std::fill_n(attributes.foreground, 3, uint8_t(255));
        ASSERT_EQ(renderer.placeImageElement(band, recordOf(ring, p, 0, ring.height), attributes, nullptr, 0), 0);
    }
    // Cyan, magenta and yellow ink to red, green and blue.
    const std::string ppm = std::string(QEL_TEST_BIN_DIR) + "/two-pass-images.ppm";
    const std::string png = std::string(QEL_TEST_BIN_DIR) + "/two-pass-images.png";
    {
        std::ofstream out(ppm, std::ios::binary);
        out << "P6 " << width << " " << height << " 255\n";
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                for (int k = 0; k < 3; ++k)
                    out.put(char(page.get(k, y, x) ? 0 : 255));
    }
    ASSERT_EQ(plat::test::CaptureShell("convert '" + ppm + "' '" + png + "' 2>&1"), "");
    const std::string golden
        = std::string(QEL_SOURCE_DIR) + "/pdlkernel/src/imageplace/tests/golden/two-pass-images.png";
    plat::test::ExpectGoldenPicture(png, golden);
}

// The foreground colour 5, 3, 4 asks for the raster processor's special mode, drawn or not (a
// band below the image draws nothing); any other colour does not.
TEST(ImagePlacement, ForegroundFiveThreeFourAsksForTheSpecialMode)
{
    const Source source(24, 12, 9);
    const Placement p { 2, 5, 1.0f, 1.0f, source.height, source.width };
    struct Case {
        uint8_t foreground[3];
        int32_t firstRow;
        bool special;
    } cases[] = { { { 5, 3, 4 }, 0, true }, { { 5, 3, 4 }, 100, true }, { { 5, 4, 3 }, 0, false },
        { { 4, 3, 5 }, 0, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.foreground[1]) + " at row " + std::to_string(c.firstRow));
        QZ_Scalor scalor;
        ImageElementRenderer renderer(scalor);
        renderer.setFrame(ImageFrameSettings {});
        ElementAttributes attributes = attributesOf(p, 0);
        std::copy(c.foreground, c.foreground + 3, attributes.foreground);
        Page page(32, 16, 1);
        BandRecord band;
        band.lines = 16, band.stride = 4, band.firstRow = c.firstRow, band.lastRow = c.firstRow + 15;
        band.lastColumn = 31, band.planes[0] = page.plane(0);
        EXPECT_EQ(renderer.placeImageElement(band, recordOf(source, p, 0, source.height), attributes, nullptr, 0), 0);
        EXPECT_EQ(renderer.specialModeAsked(), c.special);
    }
}

#include "imageplace/OneBitImageBands.h"

namespace {

// A one-bit band of `source` at its own size, its destination's corner at line 2, pixel 5, with
// the mode byte `mode` and both of its passes.
DlImageBand modeByteBandOf(const Source& source, uint8_t mode)
{
    DlImageBand band;
    band.destination = DlBox { 2, 5, 2 + source.height - 1, 5 + source.width - 1 };
    band.sourceWidth = source.width, band.sourceHeight = source.height;
    band.rows = source.height, band.bytesPerLine = source.stride;
    band.data = source.bits.data();
    band.mode = mode, band.noSecondPass = 0;
    return band;
}

// The strip of `page`'s planes in strip mode `mode`, offering `memory` (none when null) for
// colourised copies.
OneBitStrip stripOf(Page& page, int mode, std::vector<uint8_t>* memory)
{
    OneBitStrip strip;
    for (int k = 0; k < page.planes; ++k)
        strip.planes[k] = page.plane(k);
    strip.mode = mode, strip.lineBytes = page.stride, strip.width = page.width, strip.lines = page.height;
    if (memory)
        strip.colourisedImage = memory->data(), strip.colourisedImageSize = int64_t(memory->size());
    return strip;
}

// Draws `band` into `strip`: the error reported, "not drawn" when the band is refused.
std::string drawBand(const DlImageBand& band, const OneBitStrip& strip)
{
    OneBitImageBands bands;
    std::string error;
    bool special = false;
    return bands.draw(band, strip, error, special) ? error : "not drawn";
}

} // namespace

// The kernel's image bands on one-bit strips: each plane of the band goes to its plane of the
// strip (K, and a single plane, to the black plane or all three of three planes); 8-bit ink
// amounts of one plane ink from half ink on; several planes into one plane are left to the
// caller.
TEST(OneBitImageBands, PlanesOfTheBandGoToTheirPlanesOfTheStrip)
{
    struct Case {
        int32_t bits, components, mode;
        bool drawn;
    };
    const Case cases[] = { { 1, 1, 0, true }, { 1, 1, 1, true }, { 1, 1, 2, true }, { 1, 3, 1, true }, { 1, 3, 2, true },
        { 1, 4, 1, true }, { 1, 4, 2, true }, { 8, 1, 0, true }, { 8, 1, 2, true }, { 1, 3, 0, false }, { 8, 3, 1, false } };
    // A tile of the image: source columns 4..15 of 20, rows 3..8 of 10, drawn unscaled at (2, 3).
    const int32_t firstColumn = 4, pixels = 12, firstRow = 3, rows = 6;
    std::mt19937 rng(5);
    for (const Case& c : cases) {
        const int32_t bytesPerLine = c.bits == 8 ? pixels : 2;
        std::vector<uint8_t> data(size_t(bytesPerLine) * rows * c.components);
        for (auto& b : data)
            b = uint8_t(rng());
        DlImageBand band;
        band.destination = DlBox { 2, 3, 11, 22 };
        band.sourceWidth = 20, band.sourceHeight = 10;
        band.firstRow = firstRow, band.rows = rows, band.firstColumn = firstColumn, band.pixels = pixels;
        band.bytesPerLine = bytesPerLine, band.components = c.components, band.bits = c.bits;
        band.data = data.data();
        const int planes = c.mode == 0 ? 1 : c.mode == 1 ? 3 : 4;
        Page page(64, 16, planes);
        OneBitStrip strip;
        for (int k = 0; k < planes; ++k)
            strip.planes[k] = page.plane(k);
        strip.mode = c.mode, strip.lineBytes = page.stride, strip.width = 64, strip.firstLine = 0, strip.lines = 16;
        OneBitImageBands bands;
        std::string error;
        const std::string where = std::to_string(c.bits) + " bits, " + std::to_string(c.components) + " planes into mode "
            + std::to_string(c.mode);
        bool special = false;
        ASSERT_EQ(bands.draw(band, strip, error, special), c.drawn) << where;
        EXPECT_EQ(error, "") << where;
        // The source sample of component k at strip (y, x), or 0 outside the tile.
        const auto sample = [&](int k, int32_t y, int32_t x) {
            const int32_t row = y - 2 - firstRow, column = x - 3 - firstColumn;
            if (k >= c.components || row < 0 || row >= rows || column < 0 || column >= pixels)
                return 0;
            const uint8_t* line = data.data() + size_t(k) * bytesPerLine * rows + size_t(row) * bytesPerLine;
            return c.bits == 8 ? (line[column] >= 128 ? 1 : 0) : (line[column >> 3] >> (7 - (column & 7))) & 1;
        };
        for (int k = 0; k < planes; ++k)
            for (int32_t y = 0; y < 16; ++y)
                for (int32_t x = 0; x < 64; ++x) {
                    int want = 0;
                    if (c.drawn) {
                        if (c.components == 1)
                            want = (planes == 1 || planes == 3 || k == 3) ? sample(0, y, x) : 0;
                        else if (c.components == 3 && planes == 4) {
                            // Black on K alone.
                            const int black = sample(0, y, x) & sample(1, y, x) & sample(2, y, x);
                            want = k < 3 ? sample(k, y, x) & (1 - black) : black;
                        } else
                            want = k < 3 ? (sample(k, y, x) | (planes == 3 ? sample(3, y, x) : 0)) : sample(3, y, x);
                    }
                    ASSERT_EQ(page.get(k, y, x), want) << where << ": plane " << k << " line " << y << " pixel " << x;
                }
    }
}

// A one-bit band with a mode byte is colourised in the memory its strip offers: with mode 0x22
// (raster operation 10, which leaves the strip under the ink, then 0, which inks the paper) the
// image comes out inverted at the band's destination, on one plane and on three; without the
// memory it is drawn as it is, in one pass per raster operation, and never inverted.
TEST(OneBitImageBands, ABandWithAModeByteIsColourisedInTheMemoryItsStripOffers)
{
    const Source source(24, 12, 9);
    for (int mode : { 0, 1 })
        for (bool offered : { true, false }) {
            const int planes = mode == 0 ? 1 : 3;
            const DlImageBand band = modeByteBandOf(source, 0x22);
            std::vector<uint8_t> memory(size_t(source.width) * source.height * planes);
            Page page(32, 16, planes);
            ASSERT_EQ(drawBand(band, stripOf(page, mode, offered ? &memory : nullptr)), "");
            int inverted = 0, inside = 0;
            for (int k = 0; k < planes; ++k)
                for (int32_t y = 0; y < 16; ++y)
                    for (int32_t x = 0; x < 32; ++x) {
                        const int32_t rl = y - 2, rp = x - 5;
                        if (rl < 0 || rp < 0 || rl >= source.height || rp >= source.width) {
                            ASSERT_EQ(page.get(k, y, x), 0) << "outside the destination: line " << y << " pixel " << x;
                            continue;
                        }
                        ++inside;
                        inverted += page.get(k, y, x) == 1 - source.get(rl, rp);
                    }
            if (offered) {
                EXPECT_EQ(inverted, inside) << "mode " << mode;
            } else {
                EXPECT_LT(inverted, inside) << "mode " << mode;
            }
        }
}

// A band with a mode byte painted in a colour (its background, white its key, as the display
// list hands it) over blue ink on three planes: colourised, every plane takes the raster
// operation, also the planes the paint leaves blank (0xF0 copies red over the whole rectangle,
// clearing the cyan beneath; 0xE2 paints the paper red and keeps the blue under the image's ink;
// 0x5A is red XOR blue). Without memory for the copy the opaque band is drawn as it is, replacing
// the planes its paint inks (magenta and yellow), the cyan plane left alone. On four planes the
// same colours, black ones on K alone (0x20 and 0x5A make black).
TEST(OneBitImageBands, AColouredBandWithAModeByteTakesItsRasterOperationOnEveryPlane)
{
    const Source source(24, 12, 3);
    const uint8_t red[3] = { 255, 0, 0 };
    for (int stripMode : { 1, 2 })
        for (int mode : { 0xF0, 0xE2, 0x5A, 0x20 })
            for (bool offered : { true, false }) {
                SCOPED_TRACE(
                    ::testing::Message() << "strip mode " << stripMode << " mode " << mode << " offered " << offered);
                const int planes = stripMode == 1 ? 3 : 4;
                DlImageBand band = modeByteBandOf(source, uint8_t(mode));
                band.ink = 1;
                std::copy(red, red + 3, band.background);
                std::fill_n(band.foreground, 3, uint8_t(255));
                std::vector<uint8_t> memory(size_t(source.width) * source.height * 3);
                Page page(32, 16, planes);
                // Blue (cyan and magenta) beneath columns 0 to 15.
                for (int k = 0; k < 2; ++k)
                    for (int32_t y = 0; y < 16; ++y)
                        std::fill_n(page.plane(k) + size_t(y) * page.stride, 2, uint8_t(0xFF));
                OneBitStrip strip = stripOf(page, stripMode, offered ? &memory : nullptr);
                // A four-plane frame of one shared matrix holds it as K's.
                static const uint8_t half[1] = { 127 };
                if (stripMode == 2)
                    strip.matrices[0] = { 1, 1, half }, strip.sharedMatrices = 1;
                ASSERT_EQ(drawBand(band, strip), "");
                for (int32_t y = 0; y < 16; ++y)
                    for (int32_t x = 0; x < 32; ++x) {
                        const int32_t rl = y - 2, rp = x - 5;
                        const int beneath = x < 16 ? 3 : 0;
                        int want = 0;
                        for (int k = 0; k < 3; ++k) {
                            int ink = (beneath >> k) & 1;
                            if (rl >= 0 && rp >= 0 && rl < source.height && rp < source.width) {
                                const int image = source.get(rl, rp);
                                if (offered) {
                                    const int t = red[k] > 127 ? 1 : 0, s = 1 - image, d = 1 - ink;
                                    ink = 1 - ((mode >> (4 * t + 2 * s + d)) & 1);
                                } else if (k > 0) {
                                    ink = image;
                                }
                            }
                            want |= ink << k;
                        }
                        // Without the copy the band is drawn as it is: K stays blank.
                        ASSERT_EQ(inksAt(page, y, x),
                            planes == 3   ? want
                                : offered ? inksShowing(want, beneath)
                                          : want)
                            << "line " << y << " pixel " << x;
                    }
            }
}

// A band of three one-bit planes (C, M, Y) on four planes shows what it shows on three, over K,
// C and K, rich black (C, M and Y) and paper, opaque and transparent, with and without a mode byte:
// the page's K is dark under it, and black is written on K alone.
TEST(OneBitImageBands, AThreePlaneBandOnFourPlanesShowsWhatItShowsOnThree)
{
    const Source cyan(24, 12, 11), magenta(24, 12, 12), yellow(24, 12, 13);
    std::vector<uint8_t> data;
    for (const Source* s : { &cyan, &magenta, &yellow })
        data.insert(data.end(), s->bits.begin(), s->bits.end());
    // Inks beneath by group of eight columns (bits C, M, Y, K from bit 0): K, C and K, C, M and
    // Y, paper; the image covers columns 5 to 28.
    const uint8_t beneath[4] = { 8, 9, 7, 0 };
    struct Case {
        uint8_t ink, mode;
    };
    const Case cases[] = { { 1, 0 }, { 0, 0 }, { 1, 252 }, { 0, 252 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "ink " << int(c.ink) << " mode " << int(c.mode));
        DlImageBand band = modeByteBandOf(cyan, c.mode);
        band.components = 3, band.ink = c.ink, band.opaque = c.ink == 1;
        band.data = data.data();
        Page three(32, 16, 3), four(32, 16, 4);
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 32; ++x)
                for (int k = 0; k < 4; ++k) {
                    const uint8_t bit = uint8_t(0x80 >> (x & 7));
                    if ((beneath[x / 8] >> k) & 1)
                        four.plane(k)[size_t(y) * four.stride + size_t(x >> 3)] |= bit;
                    if (k < 3 && ((colourOf(beneath[x / 8]) >> k) & 1))
                        three.plane(k)[size_t(y) * three.stride + size_t(x >> 3)] |= bit;
                }
        ASSERT_EQ(drawBand(band, stripOf(three, 1, nullptr)), "");
        ASSERT_EQ(drawBand(band, stripOf(four, 2, nullptr)), "");
        int changed = 0;
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 32; ++x) {
                const int seen = inksAt(three, y, x);
                ASSERT_EQ(colourOf(inksAt(four, y, x)), seen) << "line " << y << " pixel " << x;
                ASSERT_EQ(inksAt(four, y, x), inksShowing(seen, beneath[x / 8])) << "line " << y << " pixel " << x;
                changed += seen != colourOf(beneath[x / 8]);
            }
        EXPECT_GT(changed, 0);
    }
}

// The band's matrix moves it to its destination however far down the roll and across the strip
// it lies: every source pixel lands on its own strip pixel, doubled on both axes.
TEST(OneBitImageBands, TheMatrixPlacesTheBandFarFromTheOrigin)
{
    const Source source(24, 12, 4);
    const int32_t line = 3000003, pixel = 70005;
    DlImageBand band;
    band.destination = DlBox { line, pixel, line + 2 * source.height - 1, pixel + 2 * source.width - 1 };
    band.sourceWidth = source.width, band.sourceHeight = source.height;
    band.rows = source.height, band.bytesPerLine = source.stride;
    band.data = source.bits.data();
    Page page(70080, 32, 1);
    OneBitStrip strip;
    strip.planes[0] = page.plane(0);
    strip.lineBytes = page.stride, strip.width = page.width, strip.firstLine = line - 3, strip.lines = page.height;
    OneBitImageBands bands;
    std::string error;
    bool special = false;
    ASSERT_TRUE(bands.draw(band, strip, error, special));
    EXPECT_EQ(error, "");
    for (int32_t y = 0; y < page.height; ++y)
        for (int32_t x = pixel - 8; x < pixel + 2 * source.width + 8; ++x) {
            const int32_t rl = y - 3, rp = x - pixel;
            const bool inside = rl >= 0 && rp >= 0 && rl < 2 * source.height && rp < 2 * source.width;
            ASSERT_EQ(page.get(0, y, x), inside ? source.get(rl / 2, rp / 2) : 0) << "line " << y << " pixel " << x;
        }
}

// An 8-bit tile is screened with the frame's matrices when the strip hands them (the grey 100
// prints where a cell lies below it, in the page's phase), else from half ink on (none at 100).
TEST(OneBitImageBands, EightBitTilesAreScreenedWithTheFramesMatrices)
{
    static const uint8_t cells[4] = { 0, 64, 128, 192 };
    for (int mode : { 0, 2 })
        for (bool matrices : { true, false }) {
            SCOPED_TRACE(std::to_string(mode) + (matrices ? " with matrices" : " without"));
            std::vector<uint8_t> data(12 * 6, 100);
            DlImageBand band;
            band.destination = DlBox { 2, 3, 7, 14 };
            band.sourceWidth = 12, band.sourceHeight = 6, band.rows = 6, band.pixels = 12;
            band.bytesPerLine = 12, band.components = 1, band.bits = 8, band.data = data.data();
            const int planes = mode == 0 ? 1 : 4;
            Page page(32, 16, planes);
            OneBitStrip strip;
            for (int k = 0; k < planes; ++k)
                strip.planes[k] = page.plane(k);
            strip.mode = mode, strip.lineBytes = page.stride, strip.width = 32, strip.firstLine = 0, strip.lines = 16;
            if (matrices) {
                strip.sharedMatrices = 1;
                strip.matrices[0] = { 2, 2, cells };
            }
            OneBitImageBands bands;
            std::string error;
            bool special = false;
            ASSERT_TRUE(bands.draw(band, strip, error, special));
            EXPECT_EQ(error, "");
            const int black = planes - 1;
            for (int32_t y = 0; y < 16; ++y)
                for (int32_t x = 0; x < 32; ++x) {
                    const bool inside = y >= 2 && y <= 7 && x >= 3 && x <= 14;
                    const int want = inside && matrices && 100 > cells[(y % 2) * 2 + (x % 2)] ? 1 : 0;
                    ASSERT_EQ(page.get(black, y, x), want) << "line " << y << " pixel " << x;
                }
        }
}

// The scaler's scratch lines are sized for the widest strip the host announced, not only for
// the strip of the first band, and never shrink.
TEST(OneBitImageBands, ScalerTakesTheWidestStripAnnounced)
{
    std::vector<uint8_t> data(2 * 4, 0xFF);
    DlImageBand band;
    band.destination = DlBox { 0, 0, 3, 15 };
    band.sourceWidth = 16, band.sourceHeight = 4, band.rows = 4, band.bytesPerLine = 2;
    band.data = data.data();
    Page page(64, 8, 1);
    OneBitStrip strip;
    strip.planes[0] = page.plane(0);
    strip.lineBytes = page.stride, strip.width = 64, strip.lines = 8;
    OneBitImageBands bands;
    std::string error;
    for (const int32_t announced : { 71000, 0, 30000 }) {
        strip.maxStripWidth = announced;
        bool special = false;
        ASSERT_TRUE(bands.draw(band, strip, error, special));
        EXPECT_EQ(bands.maxStripWidth(), 71000) << announced;
    }
    EXPECT_EQ(page.get(0, 3, 15), 1);
}

// Black pixel conservation: every inked source pixel leaves ink in the destination cell it
// reduces to or next to it, in strips of any height and bands of any size.
TEST(ImagePlacement, BlackPixelConservationKeepsInkInAnyStrips)
{
    const Source source(77, 64, 21);
    for (const float factor : { 0.5f, 0.37f, 1.0f })
        for (int outputType : { 0, 2 })
            for (int32_t strip : { 80, 1, 7, 32 })
                for (int32_t bandRows : { 64, 5 }) {
                    const int planes = outputType == 0 ? 1 : 4, black = planes - 1;
                    const Placement p { 3, 5, factor, factor, source.height, source.width };
                    const std::string where = "factor " + std::to_string(factor) + " output type "
                        + std::to_string(outputType) + " strips of " + std::to_string(strip) + " bands of "
                        + std::to_string(bandRows);
                    Page page(128, 80, planes);
                    render(page, outputType, source, p, strip, bandRows, 0, 0x40000000, 2);
                    int misses = 0;
                    for (int32_t r = 0; r < source.height; ++r)
                        for (int32_t c = 0; c < source.width; ++c) {
                            if (!source.get(r, c))
                                continue;
                            const int32_t y = p.originRow + int32_t(std::floor(double(r) * factor + 1e-9));
                            const int32_t x = p.originColumn + int32_t(std::floor(double(c) * factor + 1e-9));
                            bool inked = false;
                            for (int dy = -1; dy < 2; ++dy)
                                for (int dx = -1; dx < 2; ++dx)
                                    inked = inked || page.get(black, y + dy, x + dx);
                            if (!inked && misses++ == 0)
                                ADD_FAILURE() << where << ": source row " << r << " column " << c;
                        }
                    EXPECT_EQ(misses, 0) << where;
                }
}

// The scaler draws an image by the turn of its element's and its image's mirror and turn codes
// together. Black pixel conservation over a replaced rectangle keeps the ink of its edge pixels
// one way for turns 0 and 1 and the other way for turns 2 and 3: what a page shows of the turn.
TEST(ImagePlacement, TheScalerDrawsByTheTurnOfTheElementAndTheImage)
{
    Source source(77, 64, 31);
    for (auto& b : source.bits)
        b = uint8_t(b & (b >> 1) & (b >> 3));
    const Placement p { 3, 5, 0.37f, 0.37f, source.height, source.width };
    auto page = [&](const ImageTurnCodes& codes) {
        Page out(128, 80, 1);
        std::fill(out.bits.begin(), out.bits.end(), 0xFF);
        render(out, 0, source, p, 7, 5, 1, 0x40000000, 2, codes);
        return out.bits;
    };
    // The pages of the image's own turns 1 and 2, without mirrors.
    const std::vector<uint8_t> one = page({ 0, 0, 0, 1 }), two = page({ 0, 0, 0, 2 });
    ASSERT_NE(one, two);
    struct Case {
        ImageTurnCodes codes; // element mirror, element turn, image mirror, image turn
        uint16_t turn;
    };
    const Case cases[] = {
        { { 0, 0, 0x003F, 1 }, 2 }, // a mirror across the lines counts one turn more
        { { 0, 0, 0, 1 }, 1 },
        { { 0, 0, 0xFC00, 1 }, 0 }, // along them three
        { { 0x003F, 0, 0, 1 }, 2 }, // the element's mirror with the image's turn
        { { 0, 2, 0, 0 }, 2 }, // the element's turn alone
        { { 0, 1, 0, 1 }, 2 },
    };
    for (const Case& c : cases) {
        const ImageTurnCodes& k = c.codes;
        ASSERT_EQ(imageQuarterTurn(k), c.turn);
        EXPECT_EQ(page(k), c.turn >= 2 ? two : one)
            << k.attributeMirror << " " << k.attributeTurn << " " << k.headerMirror << " " << k.headerTurn;
    }
}

// A band the display list turned with the frame is drawn by the frame's turn and mirror: the
// mirrored quarter turn draws as the half turn does, not as the plain quarter turn.
TEST(OneBitImageBands, ATurnedBandIsDrawnByItsTurnAndMirror)
{
    Source source(77, 64, 31);
    for (auto& b : source.bits)
        b = uint8_t(b & (b >> 1) & (b >> 3));
    auto draw = [&](uint16_t turn, uint16_t mirror) {
        DlImageBand band;
        band.destination = DlBox { 3, 5, 3 + 23, 5 + 28 }; // about 0.37 of the source
        band.sourceWidth = source.width, band.sourceHeight = source.height;
        band.rows = source.height, band.bytesPerLine = source.stride;
        band.data = source.bits.data();
        band.ink = 1, band.scalingMethod = 2;
        band.quarterTurn = turn, band.mirrorCode = mirror;
        Page page(128, 40, 1);
        std::fill(page.bits.begin(), page.bits.end(), 0xFF);
        OneBitStrip strip;
        strip.planes[0] = page.plane(0);
        strip.lineBytes = page.stride, strip.width = page.width, strip.firstLine = 0, strip.lines = page.height;
        OneBitImageBands bands;
        std::string error;
        bool special = false;
        EXPECT_TRUE(bands.draw(band, strip, error, special));
        EXPECT_EQ(error, "");
        return page.bits;
    };
    const std::vector<uint8_t> one = draw(1, 0), two = draw(2, 0);
    ASSERT_NE(one, two);
    EXPECT_EQ(draw(1, 63), two);
    EXPECT_EQ(draw(1, 0xFC00), one);
    EXPECT_EQ(draw(3, 0), two);
}

namespace {

// A solid black source of `width` pixels and `lines` lines (one-bit, one plane).
struct SolidSource {
    int32_t width, lines, stride;
    std::vector<uint8_t> bits;
    SolidSource(int32_t w, int32_t h) : width(w), lines(h), stride((w + 7) / 8), bits(size_t(stride) * h, 0xFF) { }
    ImageRecord record(int32_t originLine, int32_t pixelType = 2)
    {
        ImageRecord r;
        RasterBlock& b = r.raster;
        b.originLine = originLine;
        b.verticalFactor = 1.0f, b.horizontalFactor = 1.0f;
        b.windowLines = lines, b.windowPixels = width;
        b.stride = stride, b.planeLayout = pixelType, b.planeSize = stride * lines;
        for (int k = 0; k < (pixelType == 4 ? 4 : pixelType == 3 ? 3 : 1); ++k)
            b.plane[k] = bits.data();
        return r;
    }
};

BandRecord bandOf(Page& page)
{
    BandRecord band;
    band.lines = page.height, band.stride = page.stride;
    band.lastRow = page.height - 1, band.lastColumn = page.width - 1;
    for (int k = 0; k < page.planes; ++k)
        band.planes[k] = page.plane(k);
    return band;
}

} // namespace

// The element's row offset is added to its rows before the matrix scales and moves them: an
// element at line 1 with offset 2 through a matrix of row scale 2 and row offset 5 covers lines
// (1 + 2) x 2 + 5 = 11 to (3 + 2) x 2 + 5 = 15, the same page as the element at line 3 without
// an offset.
TEST(ImagePlacement, TheRowOffsetMovesTheElementBeforeTheMatrixScalesIt)
{
    SolidSource source(8, 3);
    IntAffinMatrix m;
    m.c[0] = 2, m.c[2] = 5, m.c[4] = 1;
    m.rowScale = 2.0f, m.rowOffset = 5.0f;
    struct Case {
        int32_t originLine, rowOffset;
    };
    std::vector<uint8_t> first;
    for (const Case c : { Case { 1, 2 }, Case { 3, 0 } }) {
        SCOPED_TRACE("origin " + std::to_string(c.originLine) + " offset " + std::to_string(c.rowOffset));
        QZ_Scalor scalor;
        ImageElementRenderer renderer(scalor);
        renderer.setFrame(ImageFrameSettings {});
        ElementAttributes attributes;
        attributes.rect[0] = c.originLine, attributes.rect[2] = c.originLine + source.lines - 1;
        attributes.rect[3] = source.width - 1;
        Page page(32, 24, 1);
        EXPECT_EQ(
            renderer.placeImageElement(bandOf(page), source.record(c.originLine), attributes, &m, c.rowOffset), 0);
        for (int32_t y = 0; y < page.height; ++y)
            for (int32_t x = 0; x < page.width; ++x)
                ASSERT_EQ(page.get(0, y, x), y >= 11 && y <= 15 && x < 8 ? 1 : 0) << "line " << y << " pixel " << x;
        if (first.empty())
            first = page.bits;
        else
            EXPECT_EQ(page.bits, first);
    }
}

// The scaler gets the element's foreground: for grey and bilevel images its grey ink and, with
// the frame's enhance-grey flag, that grey as the colour of all three planes (else the
// foreground itself); other images only the colour.
TEST(ImagePlacement, TheForegroundReachesTheScalerAsGreyAndColour)
{
    struct Case {
        int32_t pixelType;
        uint8_t enhanceGrey;
        uint8_t foreground[3];
        uint8_t grey; // what the scaler holds as grey (0 when none is given)
        uint8_t colour[3];
    };
    // (77 x 200 + 150 x 100 + 29 x 50) >> 8 = 124: grey ink 131.
    const Case cases[] = {
        { 2, 0, { 200, 100, 50 }, 131, { 200, 100, 50 } },
        { 2, 1, { 200, 100, 50 }, 131, { 124, 124, 124 } },
        { 1, 1, { 0, 0, 0 }, 255, { 0, 0, 0 } },
        { 1, 0, { 255, 255, 255 }, 0, { 255, 255, 255 } },
        { 3, 1, { 200, 100, 50 }, 0, { 200, 100, 50 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("pixel type " + std::to_string(c.pixelType) + " enhance " + std::to_string(c.enhanceGrey));
        SolidSource source(8, 4);
        std::vector<uint8_t> grey(size_t(8) * 4, 200);
        ImageRecord record = source.record(0, c.pixelType);
        if (c.pixelType == 1) {
            record.raster.stride = 8;
            record.raster.plane[0] = grey.data();
        }
        QZ_Scalor scalor;
        ImageElementRenderer renderer(scalor);
        ImageFrameSettings settings;
        settings.outputType = 1;
        settings.enhanceGrey = c.enhanceGrey;
        static const uint8_t threshold[1] = { 127 };
        settings.matrices.shared = 1;
        for (int k = 0; k < 4; ++k)
            settings.matrices.matrix[k] = qz::scaling::DitherMatrix { 1, 1, threshold };
        renderer.setFrame(settings);
        ElementAttributes attributes;
        attributes.rect[2] = 3, attributes.rect[3] = 7;
        std::copy(c.foreground, c.foreground + 3, attributes.foreground);
        Page page(32, 8, 3);
        EXPECT_EQ(renderer.placeImageElement(bandOf(page), record, attributes, nullptr, 0), 0);
        ASSERT_NE(scalor.algorithm(), nullptr);
        EXPECT_EQ(scalor.algorithm()->rurorGrey, c.grey);
        EXPECT_EQ(std::vector<uint8_t>(scalor.algorithm()->rurorColour, scalor.algorithm()->rurorColour + 3),
            std::vector<uint8_t>(c.colour, c.colour + 3));
        // The scaler's own entry points hold what they are given in the current algorithm.
        const uint8_t other[3] = { 1, 2, 3 };
        scalor.setForegroundGrey(9);
        scalor.setForegroundColour(other);
        EXPECT_EQ(scalor.algorithm()->rurorGrey, 9);
        EXPECT_EQ(std::vector<uint8_t>(scalor.algorithm()->rurorColour, scalor.algorithm()->rurorColour + 3),
            std::vector<uint8_t>(other, other + 3));
    }
}

// Each element's record is processed by the frame's raster processor before it is scaled, and
// the processing's result is the scaler's ink-reduction method: the frame's for four one-bit
// planes drawn on four planes, none for anything else.
TEST(ImagePlacement, TheRecordsProcessingResultIsTheScalersInkReduction)
{
    struct Case {
        int32_t pixelType, outputType, inkReduction, want;
    };
    const Case cases[] = { { 4, 2, 1, 1 }, { 4, 2, 2, 2 }, { 4, 2, 0, 0 }, { 3, 1, 1, 0 }, { 2, 2, 1, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE("pixel type " + std::to_string(c.pixelType) + " output " + std::to_string(c.outputType)
            + " reduction " + std::to_string(c.inkReduction));
        SolidSource source(8, 4);
        QZ_Scalor scalor;
        RasterProcessor processor;
        ImageElementRenderer renderer(scalor);
        renderer.setRasterProcessor(&processor);
        ImageFrameSettings settings;
        settings.outputType = c.outputType;
        renderer.setFrame(settings);
        renderer.setInkReductionMode(c.inkReduction);
        ElementAttributes attributes;
        attributes.rect[2] = 3, attributes.rect[3] = 7;
        Page page(32, 8, c.outputType == 2 ? 4 : c.outputType == 1 ? 3 : 1);
        EXPECT_EQ(renderer.placeImageElement(bandOf(page), source.record(0, c.pixelType), attributes, nullptr, 0), 0);
        EXPECT_EQ(processor.processingResult(), c.want);
        ASSERT_NE(scalor.algorithm(), nullptr);
        EXPECT_EQ(scalor.algorithm()->inkReductionMode, c.want);
    }
}

// The strip's raster processor is the one the band's elements use: it processes their records
// and takes the special mode of the foreground colour 5, 3, 4.
TEST(OneBitImageBands, TheStripsRasterProcessorProcessesTheBands)
{
    std::vector<uint8_t> data(size_t(4) * 4, 0xF0);
    DlImageBand band;
    band.destination = DlBox { 2, 0, 5, 7 };
    band.sourceWidth = 8, band.sourceHeight = 4, band.rows = 4, band.bytesPerLine = 1;
    band.components = 4, band.data = data.data();
    Page page(32, 8, 4);
    OneBitStrip strip;
    for (int k = 0; k < 4; ++k)
        strip.planes[k] = page.plane(k);
    strip.mode = 2, strip.lineBytes = page.stride, strip.width = page.width, strip.lines = page.height;
    strip.inkReductionMode = 1;
    RasterProcessor processor;
    strip.rasterProcessor = &processor;
    OneBitImageBands bands;
    std::string error;
    bool special = false;
    EXPECT_TRUE(bands.draw(band, strip, error, special));
    EXPECT_EQ(error, "");
    EXPECT_EQ(processor.processingResult(), 1);
    EXPECT_EQ(processor.specialMode(), 0);
    // The band's rows start at its destination's first line: its element offset.
    for (int32_t y = 0; y < page.height; ++y)
        EXPECT_EQ(page.get(3, y, 0), y >= 2 && y <= 5 ? 1 : 0) << "line " << y;

    band.components = 1;
    band.foreground[0] = 5, band.foreground[1] = 3, band.foreground[2] = 4;
    EXPECT_TRUE(bands.draw(band, strip, error, special));
    EXPECT_TRUE(special);
    EXPECT_EQ(processor.specialMode(), 1);
}
