// Contone image elements drawn strip by strip: a frame rendered again from its top gives the same
// page whatever the strip height, and nothing lands outside the element's rectangle.
#include "imaging/ContoneImages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using qz::imaging::ContoneBand;
using qz::imaging::ContoneImages;
using qz::imaging::ContoneStrip;

constexpr int kWidth = 64, kLines = 40, kBpl = kWidth / 8;

std::vector<uint8_t> renderPage(ContoneImages& images, const std::vector<ContoneBand>& bands, int strip)
{
    std::vector<uint8_t> page(size_t(kBpl) * kLines, 0);
    for (int first = 0; first < kLines; first += strip) {
        ContoneStrip s;
        s.planes[0] = page.data() + size_t(first) * kBpl;
        s.width = kWidth, s.firstLine = first, s.lines = std::min(strip, kLines - first), s.lineBytes = kBpl, s.mode = 0;
        images.beginStrip(7, s);
        EXPECT_EQ(0u, images.draw(bands, s));
    }
    return page;
}

TEST(ContoneImagesTest, FrameRenderedAgainFromItsTop)
{
    // A grey ramp of 40 x 30 in two bands, drawn into lines 5-34, pixels 8-47.
    static uint8_t data[30 * 40];
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            data[y * 40 + x] = uint8_t(x * 255 / 39);
    std::vector<ContoneBand> bands(2);
    for (int k = 0; k < 2; ++k) {
        ContoneBand& b = bands[size_t(k)];
        b.element = data;
        b.line0 = 5, b.pixel0 = 8, b.line1 = 34, b.pixel1 = 47;
        b.sourceWidth = 40, b.sourceHeight = 30;
        b.firstRow = 15 * k, b.rows = 15, b.bytesPerLine = 40, b.components = 1;
        b.data = data + 15 * k * 40;
        b.opaque = true;
    }
    ContoneImages images;
    const std::vector<uint8_t> first = renderPage(images, bands, 10);
    int inked = 0;
    for (int line = 0; line < kLines; ++line)
        for (int pixel = 0; pixel < kWidth; ++pixel) {
            const bool ink = (first[size_t(line) * kBpl + size_t(pixel / 8)] >> (7 - pixel % 8)) & 1;
            const bool inside = line >= 5 && line <= 34 && pixel >= 8 && pixel <= 47;
            EXPECT_TRUE(inside || !ink) << line << "," << pixel;
            inked += ink;
        }
    // Half the rectangle's ink on average, give or take the ramp's steps.
    EXPECT_NEAR(inked, 30 * 40 / 2, 60);
    for (int strip : { 7, 40, 10 })
        EXPECT_EQ(renderPage(images, bands, strip), first) << strip;
}

} // namespace

namespace {

// A frame's share of an image: the bands it holds, the image's other rows held by other frames.
struct Held {
    const char* what;
    std::vector<std::pair<int, int>> rows; // first row, count
};

struct Page {
    int mode, width, lines, bpl, planes;
    std::vector<std::vector<uint8_t>> data;
    Page(int m, int w, int l) : mode(m), width(w), lines(l)
    {
        bpl = mode == 4 ? (3 * width + 3) / 4 * 4 : mode == 3 ? width : width / 8;
        planes = mode == 2 ? 4 : mode == 1 ? 3 : 1;
        // Something under the image, so paper painted over it shows.
        for (int p = 0; p < planes; ++p)
            data.emplace_back(size_t(bpl) * size_t(lines), uint8_t(0x5a + 0x11 * p));
    }
};

// Draws the image (bands cut from `inks` by `held`) into `page` in strips of `strip` lines.
void drawHeld(Page& page, const std::vector<uint8_t>& inks, int components, const ContoneBand& shape, const Held& held,
    int strip, uint64_t frame, const int32_t* clip = nullptr)
{
    std::vector<ContoneBand> bands;
    const size_t plane = size_t(shape.sourceWidth) * size_t(shape.sourceHeight);
    std::vector<std::vector<uint8_t>> copies;
    for (const auto& [first, count] : held.rows) {
        // Planes of a band follow each other, each `count` rows.
        std::vector<uint8_t> copy;
        for (int k = 0; k < components; ++k) {
            const auto at = inks.begin() + std::ptrdiff_t(size_t(k) * plane + size_t(first) * size_t(shape.sourceWidth));
            copy.insert(copy.end(), at, at + std::ptrdiff_t(count) * shape.sourceWidth);
        }
        copies.push_back(std::move(copy));
    }
    for (size_t i = 0; i < held.rows.size(); ++i) {
        ContoneBand b = shape;
        b.firstRow = held.rows[i].first, b.rows = held.rows[i].second, b.components = components;
        b.data = copies[i].data();
        bands.push_back(b);
    }
    ContoneImages images;
    for (int first = 0; first < page.lines; first += strip) {
        ContoneStrip s;
        for (int p = 0; p < page.planes; ++p)
            s.planes[p] = page.data[size_t(p)].data() + size_t(first) * size_t(page.bpl);
        s.width = page.width, s.firstLine = first, s.lines = std::min(strip, page.lines - first);
        s.lineBytes = page.bpl, s.mode = page.mode;
        if (clip)
            std::copy_n(clip, 4, s.clip);
        images.beginStrip(frame, s);
        EXPECT_EQ(0u, images.draw(bands, s));
    }
}

// Every colour mode, opaque and transparent, scaled up and down: an image drawn strip by strip
// from a frame's share of its bands equals the same share drawn in one strip with the rows other
// frames hold read as no ink, except that the lines whose rows the frame does not hold (the row
// under a line's middle) keep what was under them: the frames holding those rows draw them.
TEST(ContoneImagesTest, StripsAndPartialBandsEqualOneStrip)
{
    struct Geometry {
        const char* what;
        int sourceWidth, sourceHeight, line0, pixel0, line1, pixel1;
    };
    const Geometry geometries[] = {
        { "enlarged 1.6", 50, 90, 11, 5, 154, 84 },
        { "reduced 0.7", 113, 200, 3, 2, 142, 80 },
        { "one to one", 64, 150, 0, 0, 149, 63 },
        { "enlarged 1.32", 37, 53, 3, 5, 72, 65 },
    };
    const Held shares[] = {
        { "whole image", {} },
        { "top rows", { { 0, 20 }, { 20, 17 } } },
        { "middle rows", { { 40, 25 } } },
        { "bottom rows", { { -1, 30 } } },
        { "two runs", { { 5, 10 }, { 70, 12 } } },
        { "none", { { -2, 0 } } },
    };
    constexpr int kPageWidth = 96, kPageLines = 170;
    for (const Geometry& g : geometries)
        for (int mode = 0; mode <= 4; ++mode) {
            const int components = mode == 0 || mode == 3 ? 1 : mode == 2 ? 4 : 3;
            std::vector<uint8_t> inks(size_t(g.sourceWidth) * size_t(g.sourceHeight) * size_t(components));
            for (size_t i = 0; i < inks.size(); ++i)
                inks[i] = uint8_t((i * 37 + i / size_t(g.sourceWidth) * 11) % 256);
            for (const bool opaque : { true, false })
                for (const Held& share : shares) {
                    ContoneBand shape;
                    shape.element = inks.data();
                    shape.line0 = g.line0, shape.pixel0 = g.pixel0, shape.line1 = g.line1, shape.pixel1 = g.pixel1;
                    shape.sourceWidth = g.sourceWidth, shape.sourceHeight = g.sourceHeight;
                    shape.bytesPerLine = g.sourceWidth;
                    shape.opaque = opaque;
                    // The share's rows are given for an image of 150 rows.
                    Held held = share;
                    for (auto& [first, count] : held.rows) {
                        if (first >= 0)
                            first = first * g.sourceHeight / 150;
                        count = count * g.sourceHeight / 150;
                    }
                    if (held.rows.empty())
                        held.rows.push_back({ 0, g.sourceHeight });
                    if (held.rows[0].first == -1)
                        held.rows[0].first = g.sourceHeight - held.rows[0].second;
                    if (held.rows[0].first == -2)
                        held.rows[0] = { g.sourceHeight / 2, 0 };
                    // The reference: every row held, the share's rows with their inks, the rest none.
                    std::vector<uint8_t> shareInks(inks.size(), 0);
                    const size_t plane = size_t(g.sourceWidth) * size_t(g.sourceHeight);
                    for (const auto& [first, count] : held.rows)
                        for (int k = 0; k < components; ++k) {
                            const size_t at = size_t(k) * plane + size_t(first) * size_t(g.sourceWidth);
                            std::copy_n(inks.begin() + std::ptrdiff_t(at), size_t(count) * size_t(g.sourceWidth),
                                shareInks.begin() + std::ptrdiff_t(at));
                        }
                    Page reference(mode, kPageWidth, kPageLines);
                    drawHeld(reference, shareInks, components, shape, { "all", { { 0, g.sourceHeight } } }, kPageLines, 1);
                    const bool all = held.rows.size() == 1 && held.rows[0].first == 0 && held.rows[0].second == g.sourceHeight;
                    const Page under(mode, kPageWidth, kPageLines);
                    const int64_t imageLines = int64_t(g.line1) - g.line0 + 1;
                    for (int line = g.line0; line <= g.line1 && !all; ++line) {
                        const int64_t row = ((int64_t(line) - g.line0) * 2 + 1) * g.sourceHeight / (2 * imageLines);
                        bool holds = false;
                        for (const auto& [first, count] : held.rows)
                            holds = holds || (row >= first && row < first + count);
                        if (!holds)
                            for (int p = 0; p < reference.planes; ++p)
                                std::copy_n(under.data[size_t(p)].begin() + std::ptrdiff_t(size_t(line) * size_t(reference.bpl)),
                                    size_t(reference.bpl), reference.data[size_t(p)].begin() + std::ptrdiff_t(size_t(line) * size_t(reference.bpl)));
                    }
                    for (int strip : { 1, 7, 32, 100 }) {
                        Page page(mode, kPageWidth, kPageLines);
                        drawHeld(page, inks, components, shape, held, strip, 2);
                        EXPECT_TRUE(page.data == reference.data) << g.what << ", mode " << mode << (opaque ? ", opaque, " : ", transparent, ")
                                                                  << share.what << ", strips of " << strip;
                    }
                }
        }
}

// The frame's clip rectangle: an image crossing it inks only inside it, and inside it exactly as
// the unclipped image does (clipped, not scaled into the clip); a clip it misses leaves the page.
// One-bit threshold cells count from the corner the processor starts drawing at, so inside a clip
// whose corner is not a whole number of 16-pixel cells from the image's the dots move: there only
// the outside is compared.
TEST(ContoneImagesTest, ImagesInkOnlyInsideTheFrameClip)
{
    struct Clip {
        const char* what;
        int32_t rect[4]; // first line, first pixel, last line, last pixel
        bool cellAligned;
    };
    const Clip clips[] = {
        { "left and right cut", { -100, 21, 500, 60 }, true },
        { "top and bottom cut", { 43, -100, 90, 500 }, true },
        { "a window inside", { 27, 37, 70, 50 }, true },
        { "a window off the cells", { 25, 20, 70, 50 }, false },
        { "around the image", { 0, 0, 169, 95 }, true },
        { "beside the image", { 0, 90, 169, 95 }, true },
    };
    constexpr int kPageWidth = 96, kPageLines = 170;
    // Enlarged 1.6 at lines 11-154, pixels 5-84.
    ContoneBand shape;
    shape.line0 = 11, shape.pixel0 = 5, shape.line1 = 154, shape.pixel1 = 84;
    shape.sourceWidth = 50, shape.sourceHeight = 90, shape.bytesPerLine = 50;
    for (const int mode : { 0, 2, 3, 4 }) {
        const int components = mode == 0 || mode == 3 ? 1 : mode == 2 ? 4 : 3;
        std::vector<uint8_t> inks(size_t(50 * 90 * components));
        for (size_t i = 0; i < inks.size(); ++i)
            inks[i] = uint8_t((i * 37 + i / 50 * 11) % 256);
        shape.element = inks.data();
        for (const bool opaque : { true, false }) {
            shape.opaque = opaque;
            const Held all { "all", { { 0, 90 } } };
            Page whole(mode, kPageWidth, kPageLines);
            drawHeld(whole, inks, components, shape, all, 32, 1);
            const Page under(mode, kPageWidth, kPageLines);
            ASSERT_FALSE(whole.data == under.data);
            // Bytes per pixel on the page (eight pixels a byte on one-bit planes).
            const int bytes = mode == 4 ? 3 : mode == 3 ? 1 : 0;
            for (const Clip& c : clips)
                for (const int strip : { 7, 100 }) {
                    Page page(mode, kPageWidth, kPageLines);
                    drawHeld(page, inks, components, shape, all, strip, 2, c.rect);
                    int differences = 0;
                    for (int p = 0; p < page.planes; ++p)
                        for (int line = 0; line < kPageLines; ++line)
                            for (int pixel = 0; pixel < kPageWidth; ++pixel) {
                                const bool inside = line >= c.rect[0] && line <= c.rect[2] && pixel >= c.rect[1]
                                    && pixel <= c.rect[3];
                                if (inside && bytes == 0 && !c.cellAligned)
                                    continue;
                                const Page& expected = inside ? whole : under;
                                const size_t at = size_t(line) * size_t(page.bpl);
                                bool same = true;
                                if (bytes == 0) {
                                    const int bit = 7 - pixel % 8;
                                    const size_t x = at + size_t(pixel / 8);
                                    same = ((page.data[size_t(p)][x] >> bit) & 1)
                                        == ((expected.data[size_t(p)][x] >> bit) & 1);
                                } else {
                                    for (int k = 0; k < bytes; ++k) {
                                        const size_t x = at + size_t(pixel * bytes + k);
                                        same = same && page.data[size_t(p)][x] == expected.data[size_t(p)][x];
                                    }
                                }
                                differences += same ? 0 : 1;
                            }
                    EXPECT_EQ(0, differences) << c.what << ", mode " << mode << (opaque ? ", opaque" : ", transparent")
                                              << ", strips of " << strip;
                }
        }
    }
}

} // namespace
