// A scaled frame of one line of a known pen width, rendered by the kernel through the host's
// frame transformation: the inked line's width follows the scale only when line widths are to
// scale with it, and follows a resolution conversion along the converted axis.
#include "pdlhost/ScriptedHost.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>

namespace fs = std::filesystem;

namespace {

const std::string kJob = "\x1b%-12345X@PJL JOB\n@PJL ENTER LANGUAGE=HPGL2\n\x1b"
                         "E\x1b%0B";
const std::string kEnd = "PG;\x1b%-12345X@PJL EOJ\n";

// The ink's bounding box in a P4 page: {columns, rows}; {0, 0} without ink or a P4 header.
std::pair<int, int> inkExtent(const std::string& pbm)
{
    std::istringstream in(pbm);
    std::string magic;
    int width = 0, height = 0;
    in >> magic >> width >> height;
    in.get();
    if (magic != "P4" || width < 1 || height < 1)
        return { 0, 0 };
    const size_t rowBytes = size_t(width + 7) / 8, start = size_t(in.tellg());
    if (pbm.size() < start + rowBytes * size_t(height))
        return { 0, 0 };
    int x0 = width, x1 = -1, y0 = height, y1 = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (uint8_t(pbm[start + size_t(y) * rowBytes + size_t(x / 8)]) & (0x80 >> (x % 8))) {
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        }
    }
    return x1 < 0 ? std::pair<int, int> { 0, 0 } : std::pair<int, int> { x1 - x0 + 1, y1 - y0 + 1 };
}

TEST(LineWidthScaling, ScaledFrameScalesPenWidthsOnlyWhenAsked)
{
    plat::test::TempRoot root;
    // A 1 mm pen at 150 dpi is 6 pixels; the line is 50 mm (295 pixels) long, across the page 22 mm
    // below its top edge (the plot's x runs down the page, its y across).
    const fs::path data = root.path() / "line.plt";
    std::ofstream(data, std::ios::binary) << kJob + "IN;SP1;PW1;PU880,400;PD880,2400;" + kEnd;
    struct Case {
        const char* name;
        const char* transform;
        int length; // pixels, +-4 for the caps
        int width; // pixels, +-1
    };
    const Case cases[] = {
        { "plain", "", 295, 6 },
        { "scaled", "transform sx=2 sy=2 auto_shift=1\n", 590, 6 },
        { "scaled-pens", "transform sx=2 sy=2 auto_shift=1 line_width_scaling=1\n", 590, 12 },
        { "turned-pens", "transform sx=2 sy=2 rotation=3 auto_shift=1 line_width_scaling=1\n", 590, 12 },
        { "halved-pens", "transform sx=0.5 sy=0.5 auto_shift=1 line_width_scaling=1\n", 148, 3 },
        { "converted-x", "transform rx=2 ry=1 auto_shift=1\n", 295, 12 },
        { "converted-both", "transform rx=2 ry=2 auto_shift=1\n", 590, 6 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = std::string(c.name) + "-%d.pbm";
        const std::string text = std::string(c.transform) + "threads 1\noutput " + (root.path() / out).string()
            + "\nsection emulation=5 resolution=150 pens=1\ndata-file " + data.string() + "\n";
        pdlhost::Script script;
        std::string error;
        ASSERT_TRUE(pdlhost::parseScript(text, root.path().string(), script, error)) << error;
        pdlhost::ScriptedHost host(std::move(script));
        host.run();
        ASSERT_TRUE(host.failures().empty()) << host.failures().front();
        std::ifstream in(root.path() / (std::string(c.name) + "-1.pbm"), std::ios::binary);
        const std::string pbm((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto [across, down] = inkExtent(pbm);
        const int length = std::max(across, down), width = std::min(across, down);
        EXPECT_NEAR(length, c.length, 4 + c.width);
        EXPECT_NEAR(width, c.width, 1);
    }
}

} // namespace
