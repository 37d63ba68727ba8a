// A DWF section run through the kernel library by the stand-in host in a process of its own: the
// kernel hands the section over as blocks, which the library cannot read, so the section gives no
// frame and the next section is printed as usual.
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

TEST(DwfHost, SectionIsBypassedAndTheNextOneIsPrinted)
{
    plat::test::TempRoot root;
    ASSERT_TRUE(fs::exists(fs::path(QEL_BIN_DIR) / "QZ_DWFLibrary.so"));
    const fs::path dwf = root.path() / "drawing.dwf";
    std::ofstream(dwf) << "QZDWF\n0 40 30 Greylevel 1\n";
    const fs::path ppm = root.path() / "p.ppm";
    {
        std::ofstream out(ppm, std::ios::binary);
        out << "P5\n16 8\n255\n" << std::string(128, '\x40');
    }
    const fs::path jpeg = root.path() / "p.jpg";
    ASSERT_EQ(plat::test::RunShell("cjpeg '" + ppm.string() + "' > '" + jpeg.string() + "'"), 0);
    const fs::path script = root.path() / "script.txt";
    std::ofstream(script) << "strip 256\noutput " << (root.path() / "page-%d.pbm").string()
                          << "\nsection emulation=16 resolution=300\ndata-file " << dwf.string()
                          << "\nsection emulation=15 resolution=72\ndata-file " << jpeg.string() << "\n";
    const fs::path trace = root.path() / "trace.txt";
    ASSERT_EQ(plat::test::RunShell(std::string(QEL_BIN_DIR) + "/qelpdlrender " + script.string() + " " + trace.string()
                  + " 2>" + (root.path() / "stderr.txt").string()),
        1); // the bypassed section fails the run
    std::vector<std::string> lines;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("rendered", 0) != 0 && line.rfind("schedule", 0) != 0)
            lines.push_back(line);
    const std::vector<std::string> expected = { "section 1", "end of section", "section 2", "accept 1", "secure 1",
        "secured 1", "page 1 written", "end of section", "exit", "stopped" };
    EXPECT_EQ(lines, expected);
}
