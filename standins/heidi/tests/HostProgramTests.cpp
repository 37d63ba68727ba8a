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

// The command line: --help on standard output, a wrong word named (exit 2), a failure in words (exit 1).
TEST(HeidiHostProgram, CommandLineAndExitStatus)
{
    plat::test::TempRoot root;
    const std::string none = (root.path() / "none.so").string();
    struct Case {
        std::string arguments;
        int status;
        std::string said; // on standard output for --help, else on standard error
    };
    const Case cases[] = {
        { "--help", 0, "usage: qelheidihost PLUGIN [--driver legacy|new|zero|silent]" },
        { "", 2, "qelheidihost: no plug-in given\nusage: qelheidihost" },
        { kPlugIn + " extra", 2, "qelheidihost: unexpected argument extra\n" },
        { kPlugIn + " --mode 3", 2, "qelheidihost: --mode 3: not 0, 1 or 7\n" },
        { kPlugIn + " --ism x", 2, "qelheidihost: --ism x: not a number (0 to 127)\n" },
        { kPlugIn + " --ole", 2, "qelheidihost: --ole needs a value\n" },
        { kPlugIn + " --driver fancy", 2, "qelheidihost: --driver fancy: not legacy, new, zero or silent\n" },
        { kPlugIn + " --colour red", 2, "qelheidihost: unknown option --colour\n" },
        { kPlugIn + " --key=yes", 2, "qelheidihost: --key takes no value\n" },
        { "'" + none + "'", 1, "qelheidihost: " + none },
        { kPlugIn + " --log '" + (root.path() / "no" / "log.txt").string() + "'", 1, "qelheidihost: cannot write " },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const plat::test::ShellRun run = plat::test::RunShellCaptured(kHost + " " + c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE((c.status == 0 ? run.out : run.err).find(c.said), std::string::npos) << run.out << run.err;
        if (c.status == 2) {
            EXPECT_EQ(run.out, "");
        }
    }
}

} // namespace
