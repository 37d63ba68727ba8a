// RTL images on HP-GL/2 pages rendered by the stand-in host in a process of its own: the same
// picture sent in every transfer method, with palettes, planes and raster resolutions, lands
// on the page pixel for pixel.
#include "CodecTestSupport.h"
#include "codec/Compressor.h"
#include "codec/HalvarkCodec.h"
#include "plat/test/TempRoot.h"
#include "support/HostRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kW = 61, kH = 23; // source pixels and rows
constexpr size_t kRowBytes = (kW + 7) / 8;

bool inkAt(int x, int y) { return (x / 6 + y / 4) % 2 == 0 || x == y || x == kW - 1; }

Bytes row(int y)
{
    Bytes r(kRowBytes, 0);
    for (int x = 0; x < kW; ++x)
        if (inkAt(x, y))
            r[size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
    return r;
}

std::string bytes(const Bytes& b) { return std::string(b.begin(), b.end()); }
std::string rowCommand(const Bytes& b, char kind = 'W')
{
    return "\x1b*b" + std::to_string(b.size()) + kind + bytes(b);
}

struct Page {
    std::string name;
    std::string body; // RTL commands between the raster start and end
    std::string before; // set-up before the raster starts
    int scale { 1 }; // device pixels per source pixel
    bool inverted { false };
    std::string cursor { "\x1b*p300x600Y" };
    std::string enter { "\x1b%0A" };
    bool announceHeight { true };
};

std::string rowsIn(int method)
{
    std::string s = "\x1b*b" + std::to_string(method) + "M";
    std::vector<Bytes> rows;
    for (int y = 0; y < kH; ++y)
        rows.push_back(row(y));
    Bytes all;
    for (const auto& r : rows)
        all.insert(all.end(), r.begin(), r.end());
    switch (method) {
    case 1:
        for (const auto& r : rows) {
            Bytes c;
            for (uint8_t b : r)
                c.push_back(0), c.push_back(b);
            s += rowCommand(c);
        }
        break;
    case 2:
        for (const auto& r : rows)
            s += rowCommand(pktest::encode(qz::kCompressionPackBits, pktest::params(), { kW, 0 }, r, 1));
        break;
    case 3: {
        std::unique_ptr<qz::Compressor> codec(qz::Compressor::create(qz::kCompressionSeedrow));
        codec->initOwnBuffers(pktest::params(), { kW, 0 });
        for (const auto& r : rows) {
            std::istringstream in(bytes(r));
            std::ostringstream out;
            codec->compressLines(in, out, 1);
            const std::string c = out.str();
            s += rowCommand(Bytes(c.begin(), c.end()));
        }
        break;
    }
    case 5: {
        Bytes blocks;
        for (const auto& r : rows) {
            blocks.insert(blocks.end(), { 0, 0, uint8_t(r.size()) });
            blocks.insert(blocks.end(), r.begin(), r.end());
        }
        s += rowCommand(blocks);
        break;
    }
    case 6:
    case 7:
        s += rowCommand(pktest::encode(qz::kCompressionG3, pktest::params(method == 6 ? 0 : 4), { kW, 0 }, all, kH));
        break;
    case 8:
        s += rowCommand(pktest::encode(qz::kCompressionG4, pktest::params(), { kW, 0 }, all, kH));
        break;
    case 10:
    case 44: {
        qz::Halvark24bCompressor coder(kW);
        for (int y = 0; y < kH; ++y) {
            // Black and white: grey ink of 0 or 255 prints the picture whatever the screen.
            Bytes rgb(size_t(kW) * 3);
            for (int x = 0; x < kW; ++x)
                for (int k = 0; k < 3; ++k)
                    rgb[size_t(3 * x + k)] = inkAt(x, y) ? 0 : 255;
            Bytes c;
            if (method == 44) {
                coder.compressLine(rgb.data(), c);
            } else {
                // Literal pixels, one command each: no run, new pixel, count 0 (one pixel).
                for (int x = 0; x < kW; ++x) {
                    const uint8_t* p = &rgb[size_t(3 * x)];
                    c.insert(c.end(),
                        { 0x00, uint8_t(p[0] >> 1), uint8_t((p[0] & 1) << 7 | p[1] >> 1),
                            uint8_t((p[1] & 1) << 7 | p[2] >> 1 | ((p[2] & 1) << 6)) });
                }
            }
            s += rowCommand(c);
        }
        break;
    }
    default:
        for (const auto& r : rows)
            s += rowCommand(r);
    }
    return s;
}

class RtlImage : public ::testing::Test {
protected:
    // Renders the pages of one file; answers the pages as rows of bits.
    std::vector<std::vector<Bytes>> render(const std::string& file, int& width)
    {
        int status = 0;
        hostrender::renderSection(root.path(), "page.plt", file, "emulation=5 resolution=100", status, 64);
        EXPECT_EQ(status, 0);
        std::vector<std::vector<Bytes>> pages;
        for (int n = 1;; ++n) {
            std::ifstream in(root.path() / ("page-" + std::to_string(n) + ".pbm"), std::ios::binary);
            if (!in)
                break;
            std::string magic;
            int w = 0, h = 0;
            in >> magic >> w >> h;
            in.get();
            width = w;
            std::vector<Bytes> lines(size_t(h), Bytes(size_t(w + 7) / 8));
            for (auto& l : lines)
                in.read(reinterpret_cast<char*>(l.data()), std::streamsize(l.size()));
            pages.push_back(lines);
        }
        return pages;
    }

    plat::test::TempRoot root;
};

const std::string kPjl = "\x1b%-12345X@PJL JOB\n@PJL ENTER LANGUAGE=HPGL2\n\x1b"
                         "E\x1b%0B";
const std::string kEnd = "\x1b%-12345X@PJL EOJ\n";

TEST_F(RtlImage, EveryMethodPalettePlanesAndScaleLandOnThePage)
{
    std::vector<Page> pages;
    for (int method : { 0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 44 })
        pages.push_back({ "method " + std::to_string(method), rowsIn(method),
            method == 10 || method == 44 ? "\x1b*v6W" + std::string("\x00\x03\x00\x08\x08\x08", 6) : "" });
    // A palette whose entry 0 is black: the rows are complemented.
    pages.push_back({ "black entry 0", rowsIn(0), "\x1b*v0a0b0c0I\x1b*v255a255b255c1I", 1, true });
    // Simple colour of three planes: index 7 (all planes set) is white, 0 black.
    {
        std::string body = "\x1b*b0M";
        for (int y = 0; y < kH; ++y) {
            Bytes r = row(y);
            for (auto& b : r)
                b = uint8_t(~b);
            body += rowCommand(r, 'V') + rowCommand(r, 'V') + rowCommand(r, 'W');
        }
        pages.push_back({ "simple colour", body, "\x1b*r3U", 1, false });
    }
    // Upward rows: the last row is sent first, at the cursor, the others above it.
    {
        std::string body = "\x1b*b0M";
        for (int y = kH - 1; y >= 0; --y)
            body += rowCommand(row(y));
        Page up { "upward rows", body, "\x1b*b1L", 1, false };
        up.cursor = "\x1b*p300x" + std::to_string(3 * (200 + kH - 1)) + "Y";
        pages.push_back(up);
    }
    // Entering RTL in mode 1 takes the pen position: plotter (2032, 1016) is drawn at pixel 100,
    // line 200 of the A4 page at 100 dpi (the plot's x runs down the lines, its y along them).
    {
        Page pen { "cursor from the pen", rowsIn(0), "", 1, false };
        pen.enter = "\x1b%0BPA2032,1016;\x1b%1A";
        pen.cursor = "";
        pages.push_back(pen);
    }
    // Without an announced height every row sent is drawn.
    {
        Page open { "no height", rowsIn(3), "", 1, false };
        open.announceHeight = false;
        pages.push_back(open);
    }
    // Half the device resolution: every source pixel is 2 x 2 device pixels.
    pages.push_back({ "50 dpi", rowsIn(2), "\x1b*t50R", 2, false });

    std::string file = kPjl + "IN;";
    for (const Page& p : pages)
        file += "\x1b"
                "E"
            + p.enter + "\x1b*t100R" + p.before + "\x1b*r" + std::to_string(kW) + "S"
            + (p.announceHeight ? "\x1b*r" + std::to_string(kH) + "T" : "") + p.cursor + "\x1b*r1A" + p.body
            + "\x1b*rC\x1b%0BPG;";
    file += kEnd;
    int width = 0;
    const auto rendered = render(file, width);
    ASSERT_EQ(rendered.size(), pages.size());
    for (size_t n = 0; n < pages.size(); ++n) {
        const Page& p = pages[n];
        int wrong = 0, ink = 0;
        // The cursor (300, 600) in 1/300 inch is pixel 100, line 200 at 100 dpi.
        for (size_t line = 0; line < rendered[n].size(); ++line)
            for (int pixel = 0; pixel < width; ++pixel) {
                const bool got = (rendered[n][line][size_t(pixel >> 3)] >> (7 - (pixel & 7))) & 1;
                const int x = (pixel - 100) / p.scale, y = (int(line) - 200) / p.scale;
                const bool inside = pixel >= 100 && int(line) >= 200 && x < kW && y < kH;
                const bool want = inside && (inkAt(x, y) != p.inverted);
                wrong += got != want;
                ink += got;
            }
        EXPECT_EQ(wrong, 0) << p.name;
        EXPECT_GT(ink, 100) << p.name;
    }
}

// Files that enter RTL without an escape E: the interpreter starts with the reset palette
// (white, black), so rows print as sent in every method and an all-zero row prints nothing.
TEST_F(RtlImage, OpeningsWithoutEscapeEPrintTheRows)
{
    struct Opening {
        const char* name;
        std::string head, tail;
    };
    const Opening openings[] = {
        { "IN; first", "IN;", "" },
        { "ESC%-1B first", "\x1b%-1BIN;", "" },
        { "PJL without ESC E", "\x1b%-12345X@PJL JOB\n@PJL ENTER LANGUAGE=HPGL2\nIN;", kEnd },
    };
    for (const Opening& o : openings)
        for (int method : { 0, 1, 2, 3 }) {
            SCOPED_TRACE(std::string(o.name) + ", method " + std::to_string(method));
            // Two rasters: the picture, then a row of zeros (nothing to print) below it.
            const std::string file = o.head + "\x1b%0A\x1b*t100R\x1b*r" + std::to_string(kW) + "S\x1b*r"
                + std::to_string(kH) + "T\x1b*p300x600Y\x1b*r1A" + rowsIn(method) + "\x1b*rC\x1b*r1A\x1b*b0M"
                + rowCommand(Bytes(kRowBytes, 0)) + "\x1b*rC\x1b%0BPG;" + o.tail;
            int width = 0;
            const auto pages = render(file, width);
            ASSERT_EQ(pages.size(), 1u);
            int wrong = 0;
            for (size_t line = 0; line < pages[0].size(); ++line)
                for (int pixel = 0; pixel < width; ++pixel) {
                    const bool got = (pages[0][line][size_t(pixel >> 3)] >> (7 - (pixel & 7))) & 1;
                    const int x = pixel - 100, y = int(line) - 200;
                    wrong += got != (x >= 0 && y >= 0 && x < kW && y < kH && inkAt(x, y));
                }
            EXPECT_EQ(wrong, 0);
        }
}

// The centre of each run of touching ink pixels of a page, as (pixel, line).
std::vector<std::pair<double, double>> inkCentres(const std::vector<Bytes>& page, int width)
{
    const int height = int(page.size());
    auto ink = [&](int x, int y) { return (page[size_t(y)][size_t(x >> 3)] >> (7 - (x & 7))) & 1; };
    std::vector<char> seen(size_t(width) * size_t(height), 0);
    std::vector<std::pair<double, double>> centres;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (!ink(x, y) || seen[size_t(y) * size_t(width) + size_t(x)])
                continue;
            double sx = 0, sy = 0, n = 0;
            std::vector<std::pair<int, int>> todo { { x, y } };
            seen[size_t(y) * size_t(width) + size_t(x)] = 1;
            while (!todo.empty()) {
                const auto [px, py] = todo.back();
                todo.pop_back();
                sx += px, sy += py, ++n;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int qx = px + dx, qy = py + dy;
                        if (qx >= 0 && qy >= 0 && qx < width && qy < height && ink(qx, qy)
                            && !seen[size_t(qy) * size_t(width) + size_t(qx)]) {
                            seen[size_t(qy) * size_t(width) + size_t(qx)] = 1;
                            todo.push_back({ qx, qy });
                        }
                    }
            }
            centres.push_back({ sx / n, sy / n });
        }
    return centres;
}

// Two images entered at the pen (escape % 1 A) at different plotter x, on an unturned plot and
// on plots turned by RO: each starts where a cross drawn at its pen position is centred, its rows as
// sent; leaving with escape % 1 B puts the pen below the image's first column.
TEST_F(RtlImage, ImagesEnteredAtThePenStartWhereThePenDraws)
{
    const std::pair<int, int> pens[] = { { 1016, 2032 }, { 4064, 3048 } };
    const std::string cross = "PR-40,0;PD80,0;PU-40,-40;PD0,80;PU0,-40;";
    const std::string blank = [] {
        std::string s = "\x1b*b0M";
        for (int y = 0; y < kH; ++y)
            s += rowCommand(Bytes(kRowBytes, 0));
        return s;
    }();
    for (const char* rotation : { "", "RO90;", "RO180;", "RO270;" }) {
        SCOPED_TRACE(std::string("plot ") + (*rotation ? rotation : "unturned"));
        // Page 1 the images, page 2 a cross at each pen, page 3 a cross at the pen after each
        // (blank) image is left.
        auto raster = [&](const std::string& rows) {
            return "\x1b%1A\x1b*t100R\x1b*r" + std::to_string(kW) + "S\x1b*r" + std::to_string(kH) + "T\x1b*r1A" + rows
                + "\x1b*rC";
        };
        std::string images, crosses, after;
        for (const auto& [x, y] : pens) {
            const std::string at = "PA" + std::to_string(x) + "," + std::to_string(y) + ";";
            images += at + raster(rowsIn(0)) + "\x1b%0B";
            crosses += at + cross;
            after += at + raster(blank) + "\x1b%1B" + cross;
        }
        const std::string head = "\x1b"
                                 "E\x1b%0BIN;SP1;"
            + std::string(rotation);
        const std::string file = kPjl + head + images + "PG;" + head + crosses + "PG;" + head + after + "PG;" + kEnd;
        int width = 0;
        const auto pages = render(file, width);
        ASSERT_EQ(pages.size(), 3u);
        const auto at = inkCentres(pages[1], width), below = inkCentres(pages[2], width);
        ASSERT_EQ(at.size(), 2u);
        ASSERT_EQ(below.size(), 2u);
        // The cross's centre (pixel, line) is the image's first pixel, within a pixel of rounding.
        std::vector<bool> matched(at.size(), false);
        for (size_t k = 0; k < at.size(); ++k) {
            int fewest = kW * kH;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x0 = int(std::lround(at[k].first)) + dx, y0 = int(std::lround(at[k].second)) + dy;
                    int wrong = 0;
                    for (int y = 0; y < kH; ++y)
                        for (int x = 0; x < kW; ++x) {
                            const int px = x0 + x, line = y0 + y;
                            const bool got = px >= 0 && line >= 0 && px < width && line < int(pages[0].size())
                                && ((pages[0][size_t(line)][size_t(px >> 3)] >> (7 - (px & 7))) & 1);
                            wrong += got != inkAt(x, y);
                        }
                    fewest = std::min(fewest, wrong);
                }
            EXPECT_EQ(fewest, 0) << "image at the cross (" << at[k].first << ", " << at[k].second << ")";
            for (size_t j = 0; j < below.size(); ++j)
                if (std::fabs(below[j].first - at[k].first) <= 1 && std::fabs(below[j].second - at[k].second - kH) <= 1)
                    matched[k] = true;
            EXPECT_TRUE(matched[k]) << "no cross below the image at (" << at[k].first << ", " << at[k].second << ")";
        }
    }
}

// Escape % 1 A inside RTL keeps the cursor (the image goes below the blank raster sent before
// it, not back to the pen), and escape % 1 B outside RTL keeps the pen (the cross is drawn where
// a cross at the pen is).
TEST_F(RtlImage, RepeatedLanguageSwitchesKeepCursorAndPen)
{
    const std::string at = "PA2032,1016;", cross = "PR-40,0;PD80,0;PU-40,-40;PD0,80;PU0,-40;";
    auto raster = [](const std::string& rows) {
        return "\x1b*t100R\x1b*r" + std::to_string(kW) + "S\x1b*r" + std::to_string(kH) + "T\x1b*r1A" + rows
            + "\x1b*rC";
    };
    std::string blank = "\x1b*b0M";
    for (int y = 0; y < kH; ++y)
        blank += rowCommand(Bytes(kRowBytes, 0));
    const std::string head = "\x1b"
                             "E\x1b%0BIN;SP1;";
    // Page 1: the pen's cross; page 2: escape % 1 B outside RTL, then the cross; page 3: the image
    // entered twice.
    const std::string file = kPjl + head + at + cross + "PG;" + head + at + "\x1b%1B" + cross + "PG;" + head + at
        + "\x1b%1A" + raster(blank) + "\x1b%1A" + raster(rowsIn(0)) + "\x1b%0BPG;" + kEnd;
    int width = 0;
    const auto pages = render(file, width);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_TRUE(pages[1] == pages[0]) << "escape % 1 B outside RTL moved the pen";
    // The pen is drawn at pixel 100, line 200; the image starts kH lines lower.
    int wrong = 0;
    for (size_t line = 0; line < pages[2].size(); ++line)
        for (int pixel = 0; pixel < width; ++pixel) {
            const bool got = (pages[2][line][size_t(pixel >> 3)] >> (7 - (pixel & 7))) & 1;
            const int x = pixel - 100, y = int(line) - 200 - kH;
            wrong += got != (x >= 0 && y >= 0 && x < kW && y < kH && inkAt(x, y));
        }
    EXPECT_EQ(wrong, 0);
}

TEST_F(RtlImage, CursorMovesAndRowsBeyondTheHeight)
{
    // Relative moves in one sequence, a Y offset before the raster, a raster that sends more rows
    // than announced, and the cursor below it for the next raster.
    std::string file
        = kPjl + "IN;\x1b%0A\x1b*t100R\x1b*r8S\x1b*r2T\x1b*p150x150Y\x1b*p+150x+150Y\x1b*b10Y\x1b*r1A\x1b*b0M";
    for (int i = 0; i < 5; ++i)
        file += "\x1b*b1W" + std::string(1, '\xff');
    file += "\x1b*rC\x1b*r1A\x1b*b1W" + std::string(1, '\x81') + "\x1b*rC\x1b%0BPG;" + kEnd;
    int width = 0;
    const auto pages = render(file, width);
    ASSERT_EQ(pages.size(), 1u);
    std::vector<std::pair<int, int>> inked; // (line, pixel)
    for (size_t line = 0; line < pages[0].size(); ++line)
        for (int pixel = 0; pixel < width; ++pixel)
            if ((pages[0][line][size_t(pixel >> 3)] >> (7 - (pixel & 7))) & 1)
                inked.emplace_back(int(line), pixel);
    // Cursor (300, 300) in 1/300 inch plus 10 rows at 100 dpi: pixel 100, line 110; two rows
    // drawn, the next raster at line 112.
    std::vector<std::pair<int, int>> expected;
    for (int line : { 110, 111 })
        for (int pixel = 100; pixel < 108; ++pixel)
            expected.emplace_back(line, pixel);
    expected.emplace_back(112, 100);
    expected.emplace_back(112, 107);
    EXPECT_EQ(inked, expected);
}

TEST_F(RtlImage, CursorFarOffThePage)
{
    // Moves beyond the limits and far away: the raster lands off the page, nothing breaks.
    std::string file = kPjl + "IN;SP1;PA0,0;PD100,100;PU;\x1b%0A\x1b*t1R\x1b*r8S\x1b*r2T";
    for (int i = 0; i < 50; ++i)
        file += "\x1b*p+99999999x+355000Y\x1b&a+32767h+99999V";
    file += "\x1b*r1A\x1b*b1W" + std::string(1, '\xff') + "\x1b*b1W" + std::string(1, '\xff') + "\x1b*rC\x1b%0BPG;"
        + kEnd;
    int width = 0;
    const auto pages = render(file, width);
    ASSERT_EQ(pages.size(), 1u);
}

TEST_F(RtlImage, OpaqueImagesClearWhatIsBelow)
{
    // A filled rectangle over lines 100-300 and pixels 50-250 (plotter x down the lines, y along
    // them), then the picture at line 200, pixel 100: transparent it adds its ink, opaque (escape
    // * v 1 N) its paper clears the rectangle.
    for (bool opaque : { false, true }) {
        std::string file = kPjl + "IN;SP1;PA1016,508;RA3048,2540;PU;\x1b%0A\x1b*t100R" + (opaque ? "\x1b*v1N" : "")
            + "\x1b*r" + std::to_string(kW) + "S\x1b*r" + std::to_string(kH) + "T\x1b*p300x600Y\x1b*r1A" + rowsIn(0)
            + "\x1b*rC\x1b%0BPG;" + kEnd;
        int width = 0;
        const auto pages = render(file, width);
        ASSERT_EQ(pages.size(), 1u);
        int wrong = 0;
        for (int line = 202; line < 198 + kH; ++line)
            for (int pixel = 102; pixel < 98 + kW; ++pixel) {
                const bool got = (pages[0][size_t(line)][size_t(pixel >> 3)] >> (7 - (pixel & 7))) & 1;
                wrong += got != (opaque ? inkAt(pixel - 100, line - 200) : true);
            }
        EXPECT_EQ(wrong, 0) << (opaque ? "opaque" : "transparent");
        // Beside the image the rectangle stays.
        EXPECT_TRUE((pages[0][150][150 >> 3] >> (7 - (150 & 7))) & 1);
    }
}

} // namespace
