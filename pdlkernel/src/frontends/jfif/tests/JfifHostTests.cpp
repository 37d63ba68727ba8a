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
