// What a page file seems to be, on files that other programs wrote: hp2xx's test plots (HP-GL and
// HP-GL/2 as plotting programs write them), images of ImageMagick, cjpeg and netpbm, a PDF of qpdf,
// the repository's sample pages, and bytes no program writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "plat/test/TempRoot.h"
#include "standin/PageKind.h"
#include "standin/test/Shell.h"

namespace {

namespace fs = std::filesystem;
using standin::test::Quote;

const fs::path kHp2xxPlots = "/usr/share/doc/hp2xx/hp-tests";

TEST(PageKind, Hp2xxTestPlotsAreHpgl)
{
    if (!fs::is_directory(kHp2xxPlots))
        GTEST_SKIP() << kHp2xxPlots << " is missing (package hp2xx)";
    const plat::test::TempRoot root;
    int plots = 0;
    for (const auto& entry : fs::directory_iterator(kHp2xxPlots)) {
        fs::path file = entry.path();
        const std::string name = file.filename().string();
        SCOPED_TRACE(name);
        if (file.extension() == ".gz") {
            const fs::path plain = root.tmp() / file.stem();
            ASSERT_EQ(standin::test::RunShell("zcat " + Quote(file.string()) + " > " + Quote(plain.string())).status, 0);
            file = plain;
        }
        const standin::PageKind kind = standin::DetectPageKindOfFile(file);
        if (name.find(".eps") != std::string::npos)
            EXPECT_EQ(kind.what, "a PostScript document");
        else if (name == "readme")
            EXPECT_EQ(kind.what, "text");
        else {
            EXPECT_EQ(kind.emulation, "hpgl2") << kind.what;
            ++plots;
        }
    }
    EXPECT_GT(plots, 30);
}

TEST(PageKind, FilesOfOtherKinds)
{
    const plat::test::TempRoot root;
    const auto path = [&](const char* name) { return (root.tmp() / name).string(); };
    const std::string made = "cd " + Quote(root.tmp().string()) + " && convert -size 16x8 xc:white image.ppm"
        + " && convert image.ppm image.tif && convert image.ppm image.png && convert image.ppm image.gif"
        + " && convert image.ppm image.bmp && cjpeg image.ppm > image.jpg && pnmtotiff -msb2lsb image.ppm > netpbm.tif"
        + " && tiffcp -8 image.tif big.tif && tiffcp -8 -B image.tif big-msb.tif" + " && qpdf --empty empty.pdf 2>&1";
    ASSERT_EQ(standin::test::RunShell(made).status, 0);
    std::ofstream(path("cals.cal"), std::ios::binary) << "srcdocid: NONE" << std::string(114, ' ') << "rtype: 1";
    std::ofstream(path("hello.txt")) << "Hello, world\nIN is not how this begins\n";
    std::ofstream(path("empty.plt"));
    std::ofstream(path("pjl-pcl.prn"), std::ios::binary)
        << "\x1b%-12345X@PJL JOB\r\n@PJL ENTER LANGUAGE=PCLXL\r\n) HP-PCL XL;2;0\r\n";
    std::mt19937 random(7);
    std::string noise(4096, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    std::ofstream(path("noise.bin"), std::ios::binary) << noise;
    const std::string samples = std::string(QEL_SOURCE_DIR) + "/data/samples/";
    const struct {
        std::string file;
        const char* emulation;
        const char* what;
    } rows[] = {
        { path("image.tif"), "tiff", "a TIFF image" },
        { path("netpbm.tif"), "tiff", "a TIFF image" },
        { path("big.tif"), "tiff", "a BigTIFF image" },
        { path("big-msb.tif"), "tiff", "a BigTIFF image" },
        { path("image.jpg"), "jfif", "a JPEG image" },
        { path("cals.cal"), "cals", "a CALS raster image" },
        { path("image.png"), "", "a PNG image" },
        { path("image.gif"), "", "a GIF image" },
        { path("image.bmp"), "", "a BMP image" },
        { path("empty.pdf"), "", "a PDF document" },
        { path("pjl-pcl.prn"), "", "a PJL job of another page language" },
        { path("hello.txt"), "", "text" },
        { path("noise.bin"), "", "binary data" },
        { path("empty.plt"), "", "an empty file" },
        { path("no-such.plt"), "", "unreadable" },
        { samples + "drawing-rtl.plt", "hpgl2", "an HP-GL/2 plot with a PJL prologue" },
        { samples + "page-100b.hpgl", "hpgl2", "an HP-GL/2 plot" },
        { samples + "page-inked.hpgl", "hpgl2", "an HP-GL/2 plot" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        const standin::PageKind kind = standin::DetectPageKindOfFile(row.file);
        EXPECT_EQ(kind.emulation, row.emulation);
        EXPECT_EQ(kind.what, row.what);
    }
}

} // namespace
