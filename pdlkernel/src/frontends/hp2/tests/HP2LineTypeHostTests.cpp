// Line types through the kernel library in the stand-in host (qelpdlrender), each run under a
// time limit: a pattern whose period is far below a pixel draws its line at once, as the solid
// line it looks like. Pages are 100 dpi A4; 10.16 plotter units make a pixel.
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class HP2LineType : public ::testing::Test {
protected:
    // Renders the HP-GL/2 text with at most 60 s for the run; answers the page's PBM bytes
    // (empty when the run failed or ran out of time) and the run's seconds.
    std::string render(const std::string& plot, double& seconds)
    {
        const auto file = [&](const std::string& name) { return (root.path() / name).string(); };
        std::ofstream(file("page.plt"), std::ios::binary) << plot;
        std::ofstream(file("script.txt"))
            << "strip 100\noutput " << file("page-%d.pbm") << "\nsection emulation=5 resolution=100 pens=1\ndata-file "
            << file("page.plt") << "\n";
        std::filesystem::remove(file("page-1.pbm"));
        const auto start = std::chrono::steady_clock::now();
        const int status = plat::test::RunShell("timeout 60 " + std::string(QEL_BIN_DIR) + "/qelpdlrender "
            + file("script.txt") + " " + file("trace.txt") + " 2>" + file("stderr.txt"));
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::ifstream in(file("page-1.pbm"), std::ios::binary);
        return status == 0 ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
    }

    plat::test::TempRoot root;
};

// Inked pixels of a PBM page (its pixel bytes after the header).
int inkOf(const std::string& pbm)
{
    size_t at = 0;
    for (int fields = 0; fields < 3 && at < pbm.size(); ++fields) {
        at = pbm.find_first_not_of(" \n", at);
        at = pbm.find_first_of(" \n", at);
    }
    int set = 0;
    for (size_t i = at + 1; i < pbm.size(); ++i)
        set += __builtin_popcount(static_cast<unsigned char>(pbm[i]));
    return set;
}

TEST_F(HP2LineType, PeriodsFarBelowAPixelDrawTheLineAtOnce)
{
    // Line type 2 of 0.00001 mm over 100 mm: ten million periods; the pixels are those of the
    // solid line (along an axis exactly, slanted within the dots' rounding).
    struct Row {
        const char* what;
        const char* line;
        double share; // largest share of ink beyond the solid line's
    } rows[] = {
        { "along the page", "PA1000,1000;PD4937,1000;", 0.0 },
        { "slanted", "PA1000,1000;PD4937,3000;", 0.1 },
        { "as a polyline", "PA1000,1000;PD2000,1000,2000,3000,4000,3500;", 0.1 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        double seconds = 0, solidSeconds = 0;
        const std::string solid = render(std::string("IN;SP1;LT;") + r.line, solidSeconds);
        const std::string tiny = render(std::string("IN;SP1;LT2,0.00001,1;") + r.line, seconds);
        ASSERT_FALSE(tiny.empty()) << "no page within 60 s";
        EXPECT_LT(seconds, 20.0);
        ASSERT_FALSE(solid.empty());
        const int solidInk = inkOf(solid), tinyInk = inkOf(tiny);
        EXPECT_GT(solidInk, 380);
        EXPECT_GE(tinyInk, solidInk);
        EXPECT_LE(tinyInk, solidInk * (1 + r.share));
        if (r.share == 0.0) {
            EXPECT_EQ(tiny, solid);
        }
    }
}

} // namespace
