// Pages written as group 4 TIFF by qelpdlrender, checked with libtiff's tools against the same
// pages rendered uncompressed (PBM, turned into TIFF by netpbm).
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class G4Output : public ::testing::Test {
protected:
    int render(const std::string& output, const std::string& extra = "")
    {
        const fs::path script = root.path() / ("script" + std::to_string(++m_runs) + ".txt");
        std::ofstream(script) << extra << "strip 64\noutput " << (root.path() / output).string()
                              << "\nsection emulation=5 resolution=100\ndata-file " << (root.path() / "page.plt").string() << "\n";
        return plat::test::RunShell(std::string(QEL_BIN_DIR) + "/qelpdlrender " + script.string() + " "
            + (root.path() / "trace.txt").string() + " 2>>" + (root.path() / "stderr.txt").string());
    }
    std::string shell(const std::string& command) { return plat::test::CaptureShell("cd " + root.path().string() + " && " + command + " 2>&1"); }

    plat::test::TempRoot root;
    int m_runs { 0 };
};

TEST_F(G4Output, MultiPageFileDecodesToTheUncompressedRender)
{
    // Two pages: vectors and an RTL image, then a wide pen and a circle; 826 pixels is not a whole
    // number of bytes.
    std::string image;
    for (int y = 0; y < 40; ++y) {
        std::string row(6, '\0');
        for (int x = 0; x < 48; ++x)
            if ((x ^ y) % 5 == 0)
                row[size_t(x / 8)] = char(row[size_t(x / 8)] | (0x80 >> (x % 8)));
        image += "\x1b*b6W" + row;
    }
    const std::string file = "\x1b%-12345X@PJL JOB\n@PJL ENTER LANGUAGE=HPGL2\n\x1b" "E\x1b%0B"
                             "IN;SP1;PA400,400;PD8000,400,8000,6000,400,400;PU;CI1500;"
                             "\x1b%0A\x1b*t100R\x1b*r48S\x1b*r40T\x1b*p200x900Y\x1b*r1A\x1b*b0M" + image + "\x1b*rC\x1b%0B"
                             "PG;SP1;PW2;PA2000,2000;PD9000,7000;PU;PA5000,3000;CI1200;PG;\x1b%-12345X@PJL EOJ\n";
    std::ofstream(root.path() / "page.plt", std::ios::binary) << file;
    ASSERT_EQ(render("pages.tif"), 0);
    ASSERT_EQ(render("page-%d.pbm"), 0);

    const std::string info = shell("tiffinfo -D pages.tif");
    EXPECT_EQ(info.find("rror"), std::string::npos) << info;
    EXPECT_EQ(info.find("arning"), std::string::npos) << info;
    EXPECT_NE(info.find("TIFF Directory at offset"), std::string::npos) << info;
    EXPECT_NE(info.find("=== TIFF directory 1 ==="), std::string::npos) << info;
    EXPECT_NE(info.find("Compression Scheme: CCITT Group 4"), std::string::npos) << info;

    ASSERT_EQ(shell("tiffcp -c none pages.tif plain.tif && tiffsplit plain.tif part- && echo done"), "done\n");
    const char* parts[2] = { "part-aaa.tif", "part-aab.tif" };
    for (int page = 1; page <= 2; ++page) {
        const std::string ref = "ref" + std::to_string(page) + ".tif";
        // The PBM and the TIFF both hold the page's own width.
        const std::string made = shell("pamcut -width 826 page-" + std::to_string(page)
            + ".pbm | pnmtotiff -none -msb2lsb -miniswhite -rowsperstrip 1169 > " + ref + " && tiffset -s 282 100 " + ref
            + " && tiffset -s 283 100 " + ref + " && tiffset -s 296 2 " + ref + " && tiffset -s 274 1 " + ref
            + " && tiffset -u 269 " + ref + " && tiffset -u 270 " + ref + " && echo made");
        ASSERT_NE(made.find("made"), std::string::npos) << made;
        EXPECT_EQ(shell(std::string("tiffcmp ") + parts[page - 1] + " " + ref + " && echo same"), "same\n") << page;
    }
    // The two pages differ, so the comparison would see a wrong page.
    EXPECT_NE(shell("tiffcmp part-aaa.tif ref2.tif && echo same"), "same\n");
}

} // namespace
