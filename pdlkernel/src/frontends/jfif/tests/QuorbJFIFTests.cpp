// The JFIF automate over our display list: images found one after another in a section fed in
// blocks, their bands against djpeg, the scale and source resolutions, scan tags and bad data.
#include "displaylist/DisplayListFactory.h"
#include "frontend/OutputMessage.h"
#include "frontends/jfif/QuorbJFIF.h"
#include "frontends/jfif/tests/JpegTestFiles.h"
#include "graphics/RasterProcessor.h"
#include "kernel/QzPdlMemoryManager.h"

#include "plat/test/TempRoot.h"
#include "support/AutomateSection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>

namespace {

using namespace jfiftest;
namespace fs = std::filesystem;

// The section's bytes, released block by block.
class MemoryInput final : public QzInputStream {
public:
    explicit MemoryInput(std::vector<uint8_t> data) : m_data(std::move(data)) { }
    int getByte(uint8_t& b) override
    {
        if (m_pos >= m_limit)
            return 1;
        b = m_data[m_pos++];
        return 0;
    }
    int32_t available(int32_t n) override
    {
        if (m_pos < m_limit)
            return static_cast<int32_t>(std::min<size_t>(size_t(n), m_limit - m_pos));
        return m_limit == m_data.size() ? -1 : 0;
    }
    int pushBack(int32_t count) override
    {
        if (count < 0 || size_t(count) > m_pos)
            return 1;
        m_pos -= size_t(count);
        return 0;
    }
    bool release(size_t block)
    {
        if (m_limit == m_data.size())
            return false;
        m_limit = std::min(m_data.size(), m_limit + block);
        return true;
    }

private:
    std::vector<uint8_t> m_data;
    size_t m_pos { 0 };
    size_t m_limit { 0 };
};

struct Host {
    IDisplayList* list { nullptr };
    uint16_t resolution { 300 };
    int32_t budget { 32000 };
    bool halftone { false };
    HalftoneSet set {};
    int32_t dither { 0 }; // raster dithering at interpretation
};

uint32_t answer(void* user, HostRequest* r, intptr_t, intptr_t)
{
    auto* h = static_cast<Host*>(user);
    switch (r->code) {
    case 19:
    case 20: r->setWord(1, h->resolution); return 0;
    case 8:
        for (int i = 1; i <= 4; ++i)
            r->setFloatWord(i, i == 3 ? 297.0f : i == 4 ? 210.0f : 0.0f);
        return 0;
    case 25: r->setWord(1, h->budget); return 0;
    case 43: r->setWord(1, h->dither); return 0;
    case 32:
        if (!h->halftone)
            return 0x1000000;
        r->setPointer(&h->set);
        return 0;
    default: return 0x1000000;
    }
}

uint32_t drainList(void* user) { return static_cast<Host*>(user)->list->compact() ? 0 : 0x80000; }

struct Outcome {
    std::vector<int32_t> messages;
    std::vector<uint32_t> results;
    std::string elements;
    std::vector<std::pair<int32_t, int32_t>> sizes; // the pairs of message 158
    QzDocumentInfo info {};
    DlOption resolutionX {}, resolutionY {};
    bool budgetAgain { false }; // operation 133 (the band budget after the planes are taken)
};

class QuorbJFIFTest : public ::testing::Test {
protected:
    Outcome run(const std::vector<uint8_t>& section, size_t block, int colourMode = -1, int32_t budget = 32000,
        int32_t dither = 0)
    {
        Outcome out;
        automatetest::ListHeap heap(64 << 20, 32 << 20, 48 << 20);
        EXPECT_EQ(heap.created, 1);
        Host host;
        host.list = heap.list;
        host.budget = budget;
        host.dither = dither;
        if (colourMode >= 0) {
            host.halftone = true;
            host.set.outputType = colourMode;
        }
        MemoryInput input(section);
        QzMessageRecord record;
        {
            std::unique_ptr<QuorbAutomate> automate(
                createQuorbJFIF(heap.args(&input, answer, &record, &host, drainList)));
            EXPECT_EQ(automate->checkIntegrity(), 0u);
            automate->setDisplayList(host.list);
            automate->notify(84, 0, 0);
            input.release(block);
            for (int guard = 0; guard < 1000000; ++guard) {
                const uint32_t r = automate->step();
                out.results.push_back(r);
                automatetest::notePosted(r, record, out.messages, out.sizes);
                if ((r & 1) && !input.release(block))
                    break;
            }
            out.info = record.documentInfo;
            host.list->lastOption(171, out.resolutionX);
            host.list->lastOption(173, out.resolutionY);
            DlOption again;
            out.budgetAgain = host.list->lastOption(133, again) && again.words[0] == budget;
            out.elements = host.list->elementText();
        }
        return out;
    }

    fs::path jpeg(const std::string& name, const std::string& command, uint32_t w = 123, uint32_t h = 77)
    {
        const fs::path ppm = root.path() / (name + ".ppm");
        writePicture(ppm, w, h);
        const fs::path out = root.path() / name;
        EXPECT_TRUE(jfiftest::run(command + " '" + ppm.string() + "' > '" + out.string() + "'"));
        return out;
    }

    plat::test::TempRoot root;
};

int count(const std::vector<int32_t>& v, int32_t code) { return static_cast<int>(std::count(v.begin(), v.end(), code)); }

// The image and band lines of the display list: the sum of every band's bytes and its lines.
struct Bands {
    int images { 0 };
    uint64_t sum { 0 };
    uint32_t lines { 0 };
    std::vector<std::string> kinds;
};
Bands bandsOf(const std::string& text)
{
    Bands b;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("image", 0) == 0)
            ++b.images;
        if (line.rfind("band", 0) != 0)
            continue;
        unsigned lines = 0, width = 0, comps = 0, bits = 0;
        std::sscanf(line.c_str(), "band %u lines %u pixels %ux%u", &lines, &width, &comps, &bits);
        b.lines += lines;
        b.sum += std::stoull(line.substr(line.find(" sum ") + 5));
        b.kinds.push_back(std::to_string(comps) + "x" + std::to_string(bits));
    }
    return b;
}

uint64_t inkSum(const Pnm& p)
{
    uint64_t s = 0;
    for (uint8_t v : p.pixels)
        s += 255u - v;
    return s;
}

TEST_F(QuorbJFIFTest, ImagesInARowArePlacedAsInkBands)
{
    const fs::path colour = jpeg("c.jpg", "cjpeg -progressive", 123, 77);
    const fs::path grey = jpeg("g.jpg", "cjpeg -grayscale", 61, 300);
    Pnm c, g;
    ASSERT_TRUE(djpeg(colour, c));
    ASSERT_TRUE(djpeg(grey, g));
    std::vector<uint8_t> section = readBytes(colour);
    const std::vector<uint8_t> second = readBytes(grey);
    section.insert(section.end(), second.begin(), second.end());
    for (size_t block : { size_t(1), size_t(4092) }) {
        SCOPED_TRACE(block);
        // Colour mode 2: the colour image as three 8-bit ink planes, the grey one as one.
        const Outcome r = run(section, block, 2, 4000);
        EXPECT_EQ(count(r.messages, 158), 2);
        EXPECT_EQ(count(r.messages, 113), 2);
        const Bands b = bandsOf(r.elements);
        EXPECT_EQ(b.images, 2);
        EXPECT_EQ(b.lines, 77u + 300u);
        EXPECT_EQ(b.sum, inkSum(c) + inkSum(g));
        ASSERT_FALSE(b.kinds.empty());
        EXPECT_EQ(b.kinds.front(), "3x8");
        EXPECT_EQ(b.kinds.back(), "1x8");
        // No density: 72 dots per inch at 300 dpi.
        ASSERT_EQ(r.sizes.size(), 2u);
        // The page's length (the lines), then its width.
        EXPECT_EQ(
            r.sizes[0], std::make_pair(int32_t(std::ceil(77 * 300.0 / 72)), int32_t(std::ceil(123 * 300.0 / 72))));
    }
}

TEST_F(QuorbJFIFTest, OutputKindChoosesTheBands)
{
    const std::vector<uint8_t> colour = readBytes(jpeg("c.jpg", "cjpeg", 40, 20));
    const std::vector<uint8_t> cmyk = readBytes(jpeg("k.jpg", "convert -colorspace CMYK - jpg:- <", 40, 20));
    const std::vector<uint8_t> grey = readBytes(jpeg("g.jpg", "cjpeg -grayscale", 40, 20));
    struct Case {
        const char* name;
        const std::vector<uint8_t>* file;
        int mode;
        int32_t dither;
        const char* kind;
        bool budgetAgain; // colour output (modes 2 and 4 undithered)
    };
    const Case cases[] = {
        { "RGB, mode 0", &colour, 0, 0, "1x8", false },
        { "RGB, mode 1", &colour, 1, 0, "3x8", false },
        { "CMYK, mode 2", &cmyk, 2, 0, "4x8", true },
        { "RGB, mode 4", &colour, 4, 0, "3x8", true },
        { "CMYK, mode 1", &cmyk, 1, 0, "3x8", false },
        { "CMYK, mode 0", &cmyk, 0, 0, "1x8", false },
        { "grey dithered", &grey, 0, 1, "1x1", false },
        { "RGB dithered, mode 0", &colour, 0, 1, "1x1", false },
        { "RGB dithered, mode 1", &colour, 1, 1, "3x1", false },
        { "CMYK dithered, mode 2", &cmyk, 2, 1, "3x1", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome r = run(*c.file, 4092, c.mode, 32000, c.dither);
        const Bands b = bandsOf(r.elements);
        EXPECT_EQ(b.images, 1);
        EXPECT_EQ(b.lines, 20u);
        ASSERT_FALSE(b.kinds.empty());
        EXPECT_EQ(b.kinds.front(), c.kind);
        EXPECT_EQ(r.budgetAgain, c.budgetAgain);
        EXPECT_EQ(count(r.messages, 113), 1);
    }
}

TEST_F(QuorbJFIFTest, DensityGivesScaleAndSourceResolution)
{
    std::vector<uint8_t> file = readBytes(jpeg("d.jpg", "cjpeg", 50, 40));
    file[13] = 2, file[14] = 0, file[15] = 100, file[16] = 0, file[17] = 50; // per centimetre
    const Outcome r = run(file, 4092);
    // Truncated dots per inch, as floats.
    EXPECT_EQ(r.resolutionX.values[0], 254.0f);
    EXPECT_EQ(r.resolutionY.values[0], 127.0f);
    EXPECT_EQ(r.resolutionX.words[0], 0);
    ASSERT_EQ(r.sizes.size(), 1u);
    // The length first, the lines by the y density; then the width by the x density.
    EXPECT_EQ(r.sizes[0],
        std::make_pair(int32_t(std::ceil(40 * (300 / 50.0 / 2.54))), int32_t(std::ceil(50 * (300 / 100.0 / 2.54)))));
    // An EXIF photo of 300 dpi without ResolutionUnit prints at its size: one pixel per dot.
    const std::vector<uint8_t> exif = withSegments(readBytes(jpeg("e.jpg", "cjpeg", 50, 40)), exifSegment({ false, 300, 1, 300, 1, -1 }));
    const Outcome e = run(exif, 4092);
    ASSERT_EQ(e.sizes.size(), 1u);
    EXPECT_EQ(e.sizes[0], std::make_pair(40, 50));
}

TEST_F(QuorbJFIFTest, DataBeforeAnImageIsSkippedToItsEnd)
{
    const std::vector<uint8_t> image = readBytes(jpeg("i.jpg", "cjpeg -grayscale", 20, 10));
    std::vector<uint8_t> section = { 'x', 'y', 0xFF };
    section.insert(section.end(), image.begin() + 1, image.end()); // the rest of a broken image
    section.insert(section.end(), image.begin(), image.end());
    for (size_t block : { size_t(1), size_t(4092) }) {
        const Outcome r = run(section, block);
        EXPECT_EQ(r.results.front(), 0x20000u);
        EXPECT_EQ(count(r.messages, 113), 2); // the skipped image's end, then the image
        EXPECT_EQ(bandsOf(r.elements).images, 1);
    }
}

TEST(QuorbJFIFIntegrity, NeedsTheHostCallbackItsUserDataAndTheDrain)
{
    automatetest::ListHeap heap(1 << 20, 1 << 20, 1 << 20);
    Host host;
    host.list = heap.list;
    MemoryInput input(std::vector<uint8_t> { 0xFF, 0xD8 });
    QzMessageRecord record;
    struct Case {
        const char* name;
        void (*clear)(QzAutomateArgs&);
    };
    const Case cases[] = {
        { "host callback", [](QzAutomateArgs& a) { a.host = nullptr; } },
        { "user data",
            [](QzAutomateArgs& a) {
                a.user = nullptr;
                a.host = [](void*, HostRequest*, intptr_t, intptr_t) -> uint32_t { return 0x1000000; };
            } },
        { "drain callback", [](QzAutomateArgs& a) { a.drain = nullptr; } },
    };
    for (const Case& c : cases) {
        QzAutomateArgs a = heap.args(&input, answer, &record, &host, drainList);
        c.clear(a);
        std::unique_ptr<QuorbAutomate> automate(createQuorbJFIF(a));
        EXPECT_EQ(automate->checkIntegrity(), 2u) << "without the " << c.name;
    }
    const QzAutomateArgs a = heap.args(&input, answer, &record, &host, drainList);
    std::unique_ptr<QuorbAutomate> automate(createQuorbJFIF(a));
    EXPECT_EQ(automate->checkIntegrity(), 0u);
    automate->setHostCallback(nullptr);
    EXPECT_EQ(automate->checkIntegrity(), 2u) << "host callback taken away";
    automate->setHostCallback(a.host);
    EXPECT_EQ(automate->checkIntegrity(), 0u) << "host callback given back";
}

TEST(ScanTags, OnlyACompleteValidTextSetsTheDocumentInformation)
{
    auto text = [](int version, const char* halftoneName, const std::string& model) {
        return "QelScanTagsVersion:Integer:1:1\r\nScanTagVersion:Integer:1:" + std::to_string(version)
            + "\nScanTagScannerModel:String:" + std::to_string(model.size()) + ":" + model
            + "\nScanTagScannerVersion:String:3:1.2\nScanTagOriginalType:Integer:1:6\n" + halftoneName
            + "Integer:1:4\nScanTagPrinterProfile:Integer:1:5\nScanTagTargetPrinter:String:2:T7\n"
              "ScanTagMediaMaterial:String:5:Paper\nScanTagQualityMode:Integer:1:2\n";
    };
    struct Case {
        const char* name;
        std::string text;
        bool accepted;
    };
    const Case cases[] = {
        { "complete", text(2, "ScanTagHalfToneMethod:", "Model"), true },
        { "lower-case s", text(2, "scanTagHalfToneMethod:", "Model"), true },
        { "long string", text(2, "ScanTagHalfToneMethod:", "ABCDEFGHIJKLMNO"), true },
        { "version 3", text(3, "ScanTagHalfToneMethod:", "Model"), false },
        { "cut short", text(2, "ScanTagHalfToneMethod:", "Model").substr(0, 120), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QzDocumentInfo info {};
        info.value[0] = -7;
        EXPECT_EQ(parseScanTags(c.text, info), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(info.value[0], -7);
            continue;
        }
        EXPECT_EQ(info.value[0], 4);
        EXPECT_EQ(info.value[1], 5);
        EXPECT_EQ(info.value[2], 7);
        EXPECT_EQ(info.value[3], 3);
        EXPECT_STREQ(info.text[0], std::string(c.name) == "long string" ? "ABCDEFGHIJ" : "Model");
        EXPECT_STREQ(info.text[1], "Paper");
        EXPECT_STREQ(info.text[2], "1.2");
        EXPECT_STREQ(info.text[3], "T7");
    }
}

} // namespace
