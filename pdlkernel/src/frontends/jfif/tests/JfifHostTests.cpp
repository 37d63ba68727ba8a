// JPEG sections run through the kernel library by the stand-in host in a process of its own:
// every image of a section becomes a frame of its scaled size.
#include "frontends/jfif/tests/JpegTestFiles.h"
#include "support/HostRender.h"

#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace jfiftest;

namespace {

class JfifHost : public ::testing::Test {
protected:
    std::vector<std::string> render(const std::vector<uint8_t>& section, int resolution, int& status)
    {
        return hostrender::renderSection(root.path(), "section.jpg", std::string(section.begin(), section.end()),
            "emulation=15 resolution=" + std::to_string(resolution), status);
    }

    std::vector<uint8_t> jpeg(const std::string& name, const std::string& command, uint32_t w, uint32_t h)
    {
        const fs::path ppm = root.path() / (name + ".ppm");
        writePicture(ppm, w, h);
        const fs::path out = root.path() / name;
        EXPECT_TRUE(run(command + " '" + ppm.string() + "' > '" + out.string() + "'"));
        return readBytes(out);
    }

    plat::test::TempRoot root;
};

TEST_F(JfifHost, EveryImageBecomesAFrameOfItsSize)
{
    // A progressive colour image of 9000 pixels (more than one input block), a grey image with
    // 300-dpi EXIF resolution and no unit, and a CMYK image, printed at 300 dpi.
    std::vector<uint8_t> section = jpeg("c.jpg", "cjpeg -progressive -quality 100", 150, 60);
    ASSERT_GT(section.size(), 4092u);
    const std::vector<uint8_t> grey = withSegments(jpeg("g.jpg", "cjpeg -grayscale", 50, 40), exifSegment({ true, 300, 1, 300, 1, -1 }));
    const std::vector<uint8_t> cmyk = jpeg("k.jpg", "convert -colorspace CMYK - jpg:- <", 30, 20);
    section.insert(section.end(), grey.begin(), grey.end());
    section.insert(section.end(), cmyk.begin(), cmyk.end());
    int status = -1;
    const auto trace = render(section, 300, status);
    ASSERT_EQ(status, 0);
    std::vector<std::string> sizes, events;
    for (const auto& l : trace) {
        ASSERT_EQ(l.rfind("error", 0), std::string::npos) << l;
        if (l.rfind("schedule", 0) == 0)
            sizes.push_back(l.substr(l.find("image=")));
        else
            events.push_back(l);
    }
    // 72 dots per inch without density: pixels and lines times 300/72, rounded up.
    const std::vector<std::string> expectedSizes = { "image=625x250 copies=1", "image=50x40 copies=1",
        "image=125x84 copies=1" };
    EXPECT_EQ(sizes, expectedSizes);
    const std::vector<std::string> expected = { "section 1", "accept 1", "secure 1", "secured 1", "page 1 written",
        "accept 2", "secure 2", "secured 2", "page 2 written", "accept 3", "secure 3", "secured 3", "page 3 written",
        "end of section", "exit", "stopped" };
    EXPECT_EQ(events, expected);
}

// Densities as the page's size takes them, printed at 300 dpi: a fraction of a dot per inch is
// dropped (exiftool's EXIF 299.999 dpi is 299), a density in centimetres is converted to inches
// first (EXIF 118.11 per centimetre, and ImageMagick's JFIF 118, are 300 dpi), a page of a density
// near the printer's is scaled like any other; EXIF values without meaning (0/0, ResolutionUnit
// "none") leave the JFIF density; a density that makes the page smaller than a millimetre prints
// with a warning.
TEST_F(JfifHost, DensitiesAsThePageTakesThem)
{
    const auto exif
        = [&](const std::string& name, uint32_t w, uint32_t h, const std::string& tags, const char* base = "cjpeg") {
              jpeg(name, base, w, h);
              const fs::path file = root.path() / name;
              EXPECT_TRUE(run("exiftool -q -overwrite_original " + tags + " '" + file.string() + "'"));
              return readBytes(file);
          };
    const auto inches = [](const char* dpi) {
        return std::string("-EXIF:XResolution=") + dpi + " -EXIF:YResolution=" + dpi + " -EXIF:ResolutionUnit=inches";
    };
    const char* jfif300 = "convert -units PixelsPerInch -density 300 - jpg:- <";
    const std::string tinyPage
        = "QZ_PDL : warning: JPEG: the image's density (65535 x 65535 dpi) gives a page of 0.6 x "
          "0.5 mm, smaller than a millimetre";
    const struct {
        const char* what;
        std::vector<uint8_t> file;
        const char* image;
        std::string warning;
    } rows[] = {
        { "EXIF 299.999 dpi", exif("e300.jpg", 640, 480, inches("299.999")), "image=643x482", "" },
        { "EXIF 2999/10 dpi",
            exif("e2999.jpg", 640, 480,
                "'-EXIF:XResolution#=2999/10' '-EXIF:YResolution#=2999/10' -EXIF:ResolutionUnit=inches"),
            "image=643x482", "" },
        { "EXIF 300.4 dpi", exif("e300b.jpg", 640, 480, inches("300.4")), "image=640x480", "" },
        { "EXIF 118.11 per centimetre",
            exif("ecm.jpg", 1600, 1200, "-EXIF:XResolution=118.11 -EXIF:YResolution=118.11 -EXIF:ResolutionUnit=cm"),
            "image=1600x1200", "" },
        { "JFIF 118 dots/cm", jpeg("cm.jpg", "convert -units PixelsPerCentimeter -density 118 - jpg:- <", 1600, 1200),
            "image=1600x1200", "" },
        { "EXIF 150 dpi", exif("e150.jpg", 640, 480, inches("150")), "image=1280x960", "" },
        { "EXIF 299.4 dpi", exif("e299.jpg", 640, 480, inches("299.4")), "image=643x482", "" },
        // A small image: 200.7 x 100.3 pixels of the page, each begun pixel whole.
        { "EXIF 299 dpi, 200 x 100", exif("e299s.jpg", 200, 100, inches("299")), "image=201x101", "" },
        { "JFIF 300 dpi, EXIF 0/0",
            exif("e00.jpg", 640, 480, "'-EXIF:XResolution#=0/0' '-EXIF:YResolution#=0/0' -EXIF:ResolutionUnit=inches",
                jfif300),
            "image=640x480", "" },
        { "JFIF 300 dpi, EXIF 72 without a unit",
            exif("enone.jpg", 640, 480, "-EXIF:XResolution=72 -EXIF:YResolution=72 -EXIF:ResolutionUnit=none", jfif300),
            "image=640x480", "" },
        { "EXIF 100000 dpi", exif("ehuge.jpg", 1600, 1200, inches("100000")), "image=8x6", tinyPage },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        int status = -1;
        const auto trace = render(row.file, 300, status);
        EXPECT_EQ(status, 0);
        std::string scheduled, warnings;
        for (const auto& l : trace) {
            if (l.rfind("schedule", 0) == 0)
                scheduled = l;
            if (l.find("QZ_PDL : warning:") != std::string::npos)
                warnings += l.substr(l.find("QZ_PDL"));
        }
        EXPECT_NE(scheduled.find(std::string(" ") + row.image + " "), std::string::npos) << scheduled;
        EXPECT_EQ(warnings, row.warning);
    }
}

TEST_F(JfifHost, DataThatIsNoImageGivesNoFrame)
{
    int status = -1;
    const std::string text = "not a picture at all";
    const auto trace = render(std::vector<uint8_t>(text.begin(), text.end()), 300, status);
    // A section without a page fails the run.
    ASSERT_EQ(status, 1);
    for (const auto& l : trace)
        EXPECT_EQ(l.find("accept"), std::string::npos) << l;
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), "stopped");
}

} // namespace

namespace {

// One byte of entropy-coded data changed in files cjpeg writes, baseline and progressive: djpeg
// warns of corrupt data and exits 2; qelpdlrender fails the file with the library's words and
// leaves no page.
TEST(JfifDamage, CorruptDataFailsInTheLibrarysWords)
{
    plat::test::TempRoot root;
    const fs::path ppm = root.path() / "picture.ppm";
    ASSERT_TRUE(run("convert -size 320x240 gradient:red-blue -depth 8 ppm:'" + ppm.string() + "'"));
    for (const char* options : { "", "-progressive" }) {
        SCOPED_TRACE(options);
        const fs::path file = root.path() / "damaged.jpg", page = root.path() / "page.pbm";
        ASSERT_TRUE(
            run(std::string("cjpeg -quality 90 ") + options + " '" + ppm.string() + "' > '" + file.string() + "'"));
        std::vector<uint8_t> bytes = readBytes(file);
        // 200 bytes into the first scan's entropy-coded data, never a marker byte.
        size_t scan = 0;
        while (scan + 3 < bytes.size() && !(bytes[scan] == 0xFF && bytes[scan + 1] == 0xDA))
            ++scan;
        const size_t at = scan + 2 + (size_t(bytes[scan + 2]) << 8 | bytes[scan + 3]) + 200;
        ASSERT_LT(at, bytes.size());
        bytes[at] = bytes[at] == 0x00 ? 0xFE : uint8_t(bytes[at] ^ 0xFF);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        const auto djpeg = plat::test::RunShellCaptured("djpeg '" + file.string() + "' > /dev/null");
        ASSERT_EQ(djpeg.status, 2) << djpeg.err;
        const std::string words = djpeg.err.substr(0, djpeg.err.find('\n'));
        ASSERT_EQ(words.rfind("Corrupt JPEG data", 0), 0u) << djpeg.err;
        fs::remove(page);
        const auto ours = plat::test::RunShellCaptured(
            std::string(QEL_BIN_DIR) + "/qelpdlrender -o '" + page.string() + "' '" + file.string() + "'");
        EXPECT_EQ(ours.status, 1) << ours.err;
        EXPECT_NE(ours.err.find("qelpdlrender: section 1: JPEG: the image data is damaged (" + words + ")\n"),
            std::string::npos)
            << ours.err;
        EXPECT_FALSE(fs::exists(page));
    }
}

} // namespace
