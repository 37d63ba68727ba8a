// Pages the host turns a quarter or scales before rendering them: the file written holds the whole
// page as the kernel placed it, at the turned and scaled size, checked against the unturned page
// turned and scaled by netpbm, on a plot gnuplot writes; the turned and scaled page against its
// golden (QEL_UPDATE_GOLDENS=1 writes it).
#include "pdlhost/ScriptedHost.h"
#include "plat/test/GoldenPicture.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kGoldens = std::string(QEL_SOURCE_DIR) + "/standins/pdlhost/tests/golden/";

std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

// A P4 page as rows of inked flags; empty when the file is not one.
struct Page {
    int width { 0 }, height { 0 };
    std::vector<std::vector<bool>> ink;
};

Page readPbm(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    Page p;
    in >> magic >> p.width >> p.height;
    in.get();
    if (magic != "P4" || p.width < 1 || p.height < 1)
        return {};
    const size_t rowBytes = size_t(p.width + 7) / 8;
    std::vector<char> row(rowBytes);
    for (int y = 0; y < p.height && in.read(row.data(), long(rowBytes)); ++y) {
        p.ink.emplace_back(size_t(p.width));
        for (int x = 0; x < p.width; ++x)
            p.ink.back()[size_t(x)] = (uint8_t(row[size_t(x / 8)]) >> (7 - x % 8)) & 1;
    }
    return int(p.ink.size()) == p.height ? p : Page {};
}

// The ink's bounding box: x0, y0, x1, y1 (x1 < 0 without ink).
std::vector<int> inkBox(const Page& p)
{
    int x0 = p.width, y0 = p.height, x1 = -1, y1 = -1;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (p.ink[size_t(y)][size_t(x)])
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    return { x0, y0, x1, y1 };
}

// Pixels that differ between the two drawings laid on their ink boxes' corners, and the inked
// pixels of `b`.
std::pair<long, long> differences(const Page& a, const Page& b)
{
    const std::vector<int> ba = inkBox(a), bb = inkBox(b);
    long differ = 0, inked = 0;
    const int w = std::max(ba[2] - ba[0], bb[2] - bb[0]) + 1, h = std::max(ba[3] - ba[1], bb[3] - bb[1]) + 1;
    auto at = [](const Page& p, const std::vector<int>& box, int x, int y) {
        x += box[0], y += box[1];
        return x >= 0 && y >= 0 && x < p.width && y < p.height && p.ink[size_t(y)][size_t(x)];
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool ia = at(a, ba, x, y), ib = at(b, bb, x, y);
            differ += ia != ib;
            inked += ib;
        }
    return { differ, inked };
}

class TransformedPage : public ::testing::Test {
protected:
    // The plot rendered with the host's transformation line `transform`, as NAME-1.pbm.
    fs::path render(const std::string& name, const std::string& transform)
    {
        const std::string text = transform + "\nstrip 64\nthreads 1\noutput "
            + (root.path() / (name + "-%d.pbm")).string() + "\nsection emulation=hpgl2 resolution=50\ndata-file "
            + plot.string() + "\n";
        pdlhost::Script script;
        std::string error;
        EXPECT_TRUE(pdlhost::parseScript(text, root.path().string(), script, error)) << error;
        pdlhost::ScriptedHost host(std::move(script));
        host.run();
        EXPECT_TRUE(host.failures().empty()) << name << ": " << host.failures().front();
        EXPECT_TRUE(host.warnings().empty()) << name << ": " << host.warnings().front();
        return root.path() / (name + "-1.pbm");
    }
    void SetUp() override
    {
        ASSERT_EQ(plat::test::RunShell("gnuplot -e \"set terminal hpgl; set output '" + plot.string()
                      + "'; set grid; plot sin(x) with lines, cos(x)*x/10 with linespoints\""),
            0);
    }

    plat::test::TempRoot root;
    const fs::path plot = root.path() / "plot.hpgl";
};

TEST_F(TransformedPage, TurnedAndScaledPagesHoldTheWholeDrawing)
{
    const fs::path plain = render("plain", "");
    const Page unturned = readPbm(plain);
    ASSERT_GT(unturned.width, 300);
    struct Case {
        const char* name;
        const char* transform;
        std::string netpbm; // the unturned page made into the expected one
        bool sameLines; // the drawing's lines match pixel for pixel (not where a scale widens them)
    };
    const std::string up = "pamscale 2 " + q(plain) + " | pamditherbw -threshold";
    const Case cases[] = {
        { "quarter", "transform rotation=1 auto_shift=1", "pnmflip -r270 " + q(plain), true },
        { "three-quarters", "transform rotation=3 auto_shift=1", "pnmflip -r90 " + q(plain), true },
        { "scaled", "transform sx=2 sy=2", up, false },
        { "scaled-quarter", "transform rotation=1 sx=2 sy=2 auto_shift=1", up + " | pnmflip -r270", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Page page = readPbm(render(c.name, c.transform));
        const fs::path expectedPath = root.path() / (std::string(c.name) + "-netpbm.pbm");
        ASSERT_EQ(plat::test::RunShell("(" + c.netpbm + ") 2>/dev/null | pamtopnm > " + q(expectedPath)), 0);
        const Page expected = readPbm(expectedPath);
        ASSERT_GT(expected.width, 0);
        // The page as netpbm turns and scales it, and its drawing whole: as large and placed
        // as on the netpbm page (a scaled pen keeps its width, a few pixels at the ends).
        EXPECT_EQ(page.width, expected.width);
        EXPECT_EQ(page.height, expected.height);
        const std::vector<int> box = inkBox(page), want = inkBox(expected);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(box[size_t(i)], want[size_t(i)], c.sameLines ? 2 : 6) << "box coordinate " << i;
        if (c.sameLines) {
            // Lines turned before rasterising and after differ by a pixel here and there.
            const auto [differ, inked] = differences(page, expected);
            EXPECT_LT(double(differ), 0.05 * double(inked)) << differ << " of " << inked;
        }
    }
    // What a person opens: the page scaled and turned, against its golden.
    const fs::path png = root.path() / "scaled-quarter.png";
    ASSERT_EQ(
        plat::test::RunShell("pnmtopng " + q(root.path() / "scaled-quarter-1.pbm") + " > " + q(png) + " 2>/dev/null"),
        0);
    const std::string golden = kGoldens + "gnuplot_scaled_quarter.png";
    plat::test::ExpectGoldenPicture(png.string(), golden);
}

} // namespace
