// Contone image elements drawn strip by strip: a frame rendered again from its top gives the same
// page whatever the strip height, and nothing lands outside the element's rectangle.
#include "ContoneImages.h"

#include <gtest/gtest.h>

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
