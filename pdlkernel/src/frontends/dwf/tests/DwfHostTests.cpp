// DWF sections run through the kernel library by the stand-in host in a process of its own: a
// section handed over as blocks, which the library cannot read, gives no frame and the next section
// is printed as usual; a file read where it lies (random access) prints its pages; an image that
// cannot be placed is skipped with a warning.
#include "plat/test/GoldenPicture.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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
    const std::vector<std::string> expected = { "section 1", "message 1 QZ_PDL: wrong input stream",
        "message 1 QZ_PDL : section is bypassed", "error 0x100", "end of section", "section 2", "accept 1", "secure 1",
        "secured 1", "page 1 written", "end of section", "exit", "stopped" };
    EXPECT_EQ(lines, expected);
}

// A drawing file rendered as a user does it: each page of the library is one page, the size of its
// raster, and shows the library's picture (8-pixel squares of no ink and of ink 160 with a diagonal
// of full ink).
TEST(DwfHost, DrawingFilePrintsItsPages)
{
    plat::test::TempRoot root;
    const fs::path dwf = root.path() / "drawing.dwf";
    // Bands of 80 lines on the first page, of 80 columns on the last (a budget of 32,000 bytes).
    std::ofstream(dwf) << "QZDWF\n0 400 120 Greylevel 1\n2 10 10 Greylevel 1\n0 96 400 CMY 0\n";
    const std::string page = (root.path() / "page-%d.png").string();
    ASSERT_EQ(plat::test::RunShell(std::string(QEL_BIN_DIR) + "/qelpdlrender --emulation dwf -o '" + page + "' '"
                  + dwf.string() + "' 2>" + (root.path() / "stderr.txt").string()),
        0);
    const std::string first = (root.path() / "page-1.png").string(), second = (root.path() / "page-2.png").string();
    ASSERT_TRUE(fs::exists(first));
    ASSERT_TRUE(fs::exists(second));
    EXPECT_FALSE(fs::exists(root.path() / "page-3.png")); // the page of kind 2 is skipped
    auto shell = [](const std::string& command) { return plat::test::CaptureShell(command + " 2>&1"); };
    // The raster's width, not the host's strips' (a multiple of 32 pixels).
    EXPECT_EQ(shell("identify -format %wx%h '" + first + "'"), "400x120");
    EXPECT_EQ(shell("identify -format %wx%h '" + second + "'"), "96x400");
    // Away from the diagonal a square without ink is white; one of ink 160 is screened, neither
    // white nor black; the diagonal is black.
    auto mean = [&](const std::string& file, const char* crop) {
        return std::atof(shell("convert '" + file + "' -colorspace gray -crop " + crop + " +repage -format '%[fx:mean]' info:").c_str());
    };
    EXPECT_EQ(mean(first, "8x8+48+64"), 1.0);
    const double screened = mean(first, "8x8+56+64");
    EXPECT_GT(screened, 0.1);
    EXPECT_LT(screened, 0.9);
    EXPECT_EQ(mean(first, "1x1+200+60"), 0.0);
    EXPECT_EQ(mean(first, "1x1+300+90"), 0.0);
    EXPECT_EQ(mean(second, "1x1+48+200"), 0.0);
    EXPECT_EQ(mean(second, "1x1+90+375"), 0.0);
    // What a person sees, against the golden (QEL_UPDATE_GOLDENS=1 writes it).
    const std::string both = (root.path() / "pages.png").string();
    ASSERT_EQ(plat::test::RunShell("convert '" + first + "' '" + second + "' -background gray -splice 0x4 -append +repage '" + both + "'"), 0);
    const std::string golden = std::string(QEL_SOURCE_DIR) + "/pdlkernel/src/frontends/dwf/tests/golden/dwf-pages.png";
    plat::test::ExpectGoldenPicture(both, golden);
}

// An image the reader cannot place (RGB pixels) is left out: the section's data is skipped there
// as a value out of range, with the host's warning, and the pages that draw are written; a
// section that draws nothing fails.
TEST(DwfHost, ImageThatCannotBePlacedIsSkippedWithAWarning)
{
    struct Case {
        const char* name;
        const char* document;
        int pages;
    } cases[] = {
        { "alone", "QZDWF\n0 8 8 RGB 1\n", 0 },
        { "first", "QZDWF\n0 8 8 RGB 1\n0 40 30 Greylevel 1\n", 1 },
        { "between two", "QZDWF\n0 40 30 Greylevel 1\n0 8 8 RGB 1\n0 40 30 CMY 1\n", 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::test::TempRoot root;
        const fs::path dwf = root.path() / "drawing.dwf", errors = root.path() / "stderr.txt";
        std::ofstream(dwf) << c.document;
        const std::string page = (root.path() / "page-%d.pbm").string();
        EXPECT_EQ(plat::test::RunShell(std::string(QEL_BIN_DIR) + "/qelpdlrender --emulation dwf -o '" + page + "' '"
                      + dwf.string() + "' 2>'" + errors.string() + "'"),
            c.pages == 0 ? 1 : 0);
        std::ifstream in(errors);
        const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (c.pages > 0) {
            EXPECT_NE(said.find("section 1: 1 command skipped: data ("), std::string::npos) << said;
            EXPECT_NE(said.find("a value is out of range)"), std::string::npos) << said;
        }
        EXPECT_EQ(said.find("not drawn"), std::string::npos) << said;
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(fs::exists(root.path() / ("page-" + std::to_string(n) + ".pbm")), n <= c.pages) << n;
    }
}
