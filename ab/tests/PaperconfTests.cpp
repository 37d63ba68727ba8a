// The format sizes and roll widths of the tests agree with libpaper's paperconf, and
// the paper-format table with both.
#include "TestFormats.h"

#include "ab/Converters.h"

#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

using namespace abtest;

TEST(AbPaperconf, TestFormatsAgreeWithLibpaper)
{
    // The shell's exit status tells whether paperconf can be found; where it can't, the test is
    // skipped, not failed.
    if (plat::test::RunShell("command -v paperconf >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "paperconf (libpaper-utils) is not installed";
    int compared = 0;
    for (const Format& f : kAllFormats) {
        EXPECT_EQ(ab::FormatWidthInWholePoints(f.id), f.width) << f.id;
        EXPECT_EQ(ab::FormatLengthInWholePoints(f.id), f.length) << f.id;
        if (!f.paperName)
            continue;
        // paperconf prints fractional points, such as 595.276 for the width of A4, so its values
        // are rounded before they meet the whole-point sizes.
        std::istringstream out(plat::test::CaptureShell(std::string("paperconf -s -p ") + f.paperName));
        double width = 0;
        double length = 0;
        ASSERT_TRUE(out >> width >> length) << f.paperName;
        EXPECT_EQ(std::lround(width), f.width) << f.paperName;
        EXPECT_EQ(std::lround(length), f.length) << f.paperName;
        ++compared;
    }
    // Guards against a pass with nothing compared, which a list without paper names would give.
    EXPECT_GT(compared, 0);
}

} // namespace
