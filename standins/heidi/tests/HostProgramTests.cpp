#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

const std::string kHost = std::string(QEL_BIN_DIR) + "/qelheidihost";
const std::string kPlugIn = std::string(QEL_BIN_DIR) + "/qelgdi102.so";

std::string Read(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(HeidiHostProgram, PlotsThroughThePlugInAndWritesPageAndEscapes)
{
    plat::test::TempRoot root;
    const auto png = root.path() / "page.png", log = root.path() / "escapes.txt";
    ASSERT_EQ(plat::test::RunShell(kHost + " " + kPlugIn + " --driver legacy --ism 2 --ole 2 --mode 1 --key --png '"
                                   + png.string() + "' --log '" + log.string() + "'"),
              0);
    EXPECT_EQ(Read(log), "escape 6005 in=0 out=4 result=0\n"
                         "escape 6001 in=0 out=4 result=1\n"
                         "escape 6002 in=50 out=0 result=1 text=10.2.49.0.100\n"
                         "escape 6003 in=50 out=0 result=1 text=14.02.13.1\n");
    EXPECT_EQ(plat::test::RunShell("pngcheck -q '" + png.string() + "' > /dev/null"), 0);
}

TEST(HeidiHostProgram, RefusesBadArgumentsAndMissingPlugIns)
{
    plat::test::TempRoot root;
    EXPECT_EQ(plat::test::RunShell(kHost + " > /dev/null 2>&1"), 2);
    EXPECT_EQ(plat::test::RunShell(kHost + " " + kPlugIn + " --mode 3 > /dev/null 2>&1"), 2);
    EXPECT_EQ(plat::test::RunShell(kHost + " '" + (root.path() / "none.so").string() + "' > /dev/null 2>&1"), 1);
}

} // namespace
