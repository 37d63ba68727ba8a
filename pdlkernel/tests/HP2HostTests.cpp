// PJL-prefixed HP-GL/2 page files with RTL raster run through the kernel library by the stand-in
// host in a process of its own: the sections become frames, one per page.
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Gives each test its own root directory, so the page, script, trace and output images of one test
// do not mix with another's.
class HP2Host : public ::testing::Test {
protected:
    // Returns the trace even when the run fails, so check status before reading the lines. A trace
    // that cannot be opened gives an empty list.
    std::vector<std::string> render(const std::string& page, int& status)
    {
        const fs::path data = root.path() / "page.plt";
        // Binary mode keeps the escape and zero bytes of the page as they are. The temporary
        // stream closes at the end of the statement, so the file is complete before the shell
        // command starts.
        std::ofstream(data, std::ios::binary) << page;
        const fs::path script = root.path() / "script.txt";
        std::ofstream(script) << "strip 256\noutput " << (root.path() / "page-%d.pbm").string()
                              << "\nsection emulation=5 resolution=100\ndata-file " << data.string() << "\n";
        const fs::path trace = root.path() / "trace.txt";
        status = plat::test::RunShell(std::string(QEL_BIN_DIR) + "/qelpdlrender " + script.string() + " "
            + trace.string() + " 2>" + (root.path() / "stderr.txt").string());
        std::vector<std::string> lines;
        std::ifstream in(trace);
        // A match at position 0 means the line starts with "rendered"; those lines are dropped, so
        // callers need not list them.
        for (std::string line; std::getline(in, line);)
            if (line.rfind("rendered", 0) != 0)
                lines.push_back(line);
        return lines;
    }

    plat::test::TempRoot root;
};

// The literal is split before E because E is a hex digit: written together, "\x1bE" would be read
// as one escape.
const std::string kPjl = "\x1b%-12345X@PJL JOB\n@PJL ENTER LANGUAGE=HPGL2\n\x1b" "E\x1b%0B";
const std::string kEnd = "\x1b%-12345X@PJL EOJ\n";

TEST_F(HP2Host, PagesWithRasterBecomeFrames)
{
    const std::string raster = std::string("\x1b%0A\x1b*r1A\x1b*b0M\x1b*b2W\xff\x00", 17)
        + "\x1b*v20W" + std::string(20, 'x') + "\x1b*rC\x1b%0B";
    // Each of the two PG instructions ends a page that has drawing on it, which gives pages 1 and
    // 2 in the expected trace.
    const std::string page = kPjl + "IN;SP1;PW0.5;PA100,100;PD2000,100,2000,2000;AA1000,1000,90;AR-100,0,-45,2;PU;CI500;PA3000,3000;PM0;PD4000,3000,4000,4000;PM2;FP;EP;BZ3000,3000,3500,3500,4000,3000;PU;RA1500,1500;" + raster
        + "PG;SP1;PA100,100;PD200,200;PG;" + kEnd;
    int status = -1;
    const auto trace = render(page, status);
    ASSERT_EQ(status, 0);
    const std::vector<std::string> expected = { "section 1", "accept 1", "secure 1", "secured 1", "page 1 written",
        "accept 2", "secure 2", "secured 2", "page 2 written", "end of section", "exit", "stopped" };
    // Schedule lines are checked only for their image size and kept out of got; all other lines
    // must match in text and order.
    std::vector<std::string> got;
    for (const auto& l : trace) {
        ASSERT_EQ(l.rfind("error", 0), std::string::npos) << l;
        if (l.rfind("schedule", 0) == 0)
            EXPECT_NE(l.find("image=826x1169"), std::string::npos) << l;
        else
            got.push_back(l);
    }
    EXPECT_EQ(got, expected);
}

} // namespace
