// The DWF front-end with the stand-in library loaded by absolute path: pages in order or reversed,
// skipped page kinds, bands of lines and of columns; the element factory; the bypass without it.
#include "displaylist/DisplayListFactory.h"
#include "framework/Parameter.h"
#include "framework/ParameterSet.h"
#include "frontend/OutputMessage.h"
#include "frontends/dwf/DwfInterfaces.h"
#include "frontends/dwf/GraphicalElements.h"
#include "frontends/dwf/QuorbDWF.h"
#include "kernel/KernelMessages.h"
#include "kernel/QzFileInputStream.h"
#include "kernel/QzPdlMemoryManager.h"
#include "kernel/include/QzPdlApi.h"
#include "plat/Loader.h"
#include "plat/Text.h"
#include "plat/test/TempRoot.h"
#include "support/AutomateSection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A file held in memory as the kernel's seekable input.
class MemoryFile final : public KernelInputStream {
public:
    explicit MemoryFile(std::string text) : m_data(std::move(text)) { }
    int64_t available() override { return int64_t(m_data.size()) - int64_t(m_pos); }
    const uint8_t* bufferStart() override { return reinterpret_cast<const uint8_t*>(m_data.data()); }
    uint32_t readOffset() override { return m_pos; }
    uint32_t bufferLength() override { return static_cast<uint32_t>(m_data.size()); }
    int setReadOffset(uint32_t offset) override { return offset <= m_data.size() ? (m_pos = offset, 0) : 1; }
    int seek(int64_t offset, int origin) override
    {
        const int64_t base = origin == 1 ? m_pos : origin == 2 ? int64_t(m_data.size()) : 0;
        const int64_t to = origin == 2 ? base - offset : base + offset;
        if (to < 0 || to > int64_t(m_data.size()))
            return 1;
        m_pos = static_cast<uint32_t>(to);
        return 0;
    }
    int64_t position() override { return m_pos; }

private:
    std::string m_data;
    uint32_t m_pos { 0 };
};

class NoBlocks final : public QzInputStream {
public:
    int getByte(uint8_t&) override { return 1; }
    int32_t available(int32_t) override { return -1; }
    int pushBack(int32_t) override { return 1; }
};

struct Host {
    IDisplayList* list { nullptr };
    int32_t reverse { 0 };
    uint16_t native[2] { 720, 600 };
    const char* workDirectory { "/tmp" };
};

uint32_t answer(void* user, HostRequest* r, intptr_t, intptr_t)
{
    auto* h = static_cast<Host*>(user);
    switch (r->code) {
    case 1:
        if (!h->workDirectory)
            return 0x1000000;
        r->setPointer(h->workDirectory);
        return 0;
    case 19:
    case 20: r->setWord(1, 300); return 0;
    case 21: r->setWord(1, h->native[0]); return 0;
    case 22: r->setWord(1, h->native[1]); return 0;
    case 8:
        for (int i = 1; i <= 4; ++i)
            r->setFloatWord(i, i == 3 ? 297.0f : i == 4 ? 210.0f : 0.0f);
        return 0;
    case 25: r->setWord(1, 32000); return 0;
    case 172: r->setWord(1, h->reverse); return 0;
    default: return 0x1000000;
    }
}

uint32_t drainList(void* user) { return static_cast<Host*>(user)->list->compact() ? 0 : 0x80000; }

struct Outcome {
    uint32_t integrity { 0 };
    std::vector<int32_t> messages;
    std::vector<uint32_t> results;
    std::vector<std::pair<int32_t, int32_t>> sizes;
    std::string elements;
};

class DwfFrontend : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(heap.created, 1);
        host.list = heap.list;
    }

    QzAutomateArgs args() { return heap.args(&blocks, answer, &record, &host, drainList); }

    // Steps until the end of the document; the first error ends the run too unless
    // `throughErrors` (the kernel goes on stepping after an error that leaves the section).
    Outcome run(const std::string& document, const std::string& folder = QEL_BIN_DIR, bool file = true,
        bool throughErrors = false)
    {
        MemoryFile input(document);
        return runWith(args(), folder, file ? &input : nullptr, throughErrors);
    }

    Outcome runWith(const QzAutomateArgs& a, const std::string& folder, KernelInputStream* file, bool throughErrors)
    {
        Outcome out;
        std::unique_ptr<QuorbAutomate> automate(createQuorbDWF(a, folder, file));
        out.integrity = automate->checkIntegrity();
        if (out.integrity != 0)
            return out;
        automate->notify(57, 0, 0);
        automate->notify(173, 0, 0);
        for (int guard = 0; guard < 10000; ++guard) {
            const uint32_t r = automate->step();
            out.results.push_back(r);
            automatetest::notePosted(r, record, out.messages, out.sizes);
            if (r != 0 && r != 0x100 && (!throughErrors || r == 1 || !(r & qzstep::kErrorMask)))
                break;
        }
        out.elements = host.list->elementText();
        return out;
    }

    automatetest::ListHeap heap { 64 << 20, 32 << 20, 48 << 20 };
    Host host;
    NoBlocks blocks;
    QzMessageRecord record;
};

// The double's picture: the sum of a page's bytes, every plane.
uint64_t pictureSum(int32_t width, int32_t height, int planes)
{
    uint64_t s = 0;
    for (int k = 0; k < planes; ++k)
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const bool square = ((x / 8) + (y / 8)) % 2 != 0;
                const bool diagonal = x * height / width == y;
                s += diagonal ? 255u : square ? unsigned(160 - 40 * k) : 0u;
            }
    return s;
}

struct Bands {
    std::vector<std::string> images;
    std::vector<unsigned> lines, widths;
    uint64_t sum { 0 };
};
Bands bandsOf(const std::string& text)
{
    Bands b;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("image", 0) == 0)
            b.images.push_back(line);
        if (line.rfind("band", 0) != 0)
            continue;
        unsigned lines = 0, width = 0;
        std::sscanf(line.c_str(), "band %u lines %u", &lines, &width);
        b.lines.push_back(lines);
        b.widths.push_back(width);
        b.sum += std::stoull(line.substr(line.find(" sum ") + 5));
    }
    return b;
}

int count(const std::vector<int32_t>& v, int32_t code) { return static_cast<int>(std::count(v.begin(), v.end(), code)); }

TEST_F(DwfFrontend, PagesOfTheLibraryArePlacedInOrderOrReversed)
{
    const std::string document = "QZDWF\n0 40 30 Greylevel 1\n2 10 10 Greylevel 1\n1 24 16 CMY 1\n";
    for (int reverse : { 0, 1 }) {
        SCOPED_TRACE(reverse);
        host.reverse = reverse;
        const Outcome o = run(document);
        ASSERT_EQ(o.integrity, 0u);
        EXPECT_EQ(o.results.back(), 1u); // the end of the document
        // The page of kind 2 is skipped without a frame: two pages, one page end between them.
        EXPECT_EQ(count(o.messages, 158), 2);
        EXPECT_EQ(count(o.messages, 176), 2);
        EXPECT_EQ(count(o.messages, 140), 1);
        const Bands b = bandsOf(o.elements);
        ASSERT_EQ(b.images.size(), 2u);
        // Native 720 x 600 becomes 300 x 300 for the library: one library pixel per dot at 300 dpi
        // (kind 1 scales by 300 / 300 as well).
        const std::string first = "image 40x30 at 0,0 size 30x40", third = "image 24x16 at 0,0 size 16x24";
        EXPECT_EQ(b.images[0], reverse ? third : first);
        EXPECT_EQ(b.images[1], reverse ? first : third);
        EXPECT_EQ(b.sum, pictureSum(40, 30, 1) + pictureSum(24, 16, 3));
        ASSERT_EQ(o.sizes.size(), 2u);
        EXPECT_EQ(o.sizes[reverse ? 1 : 0], std::make_pair(30, 40)); // length, width
        host.list->compact();
    }
}

TEST_F(DwfFrontend, BandsFollowTheBudget)
{
    struct Case {
        const char* document;
        std::vector<unsigned> lines;
        std::vector<unsigned> widths;
    };
    const Case cases[] = {
        // 32000 / 3000 = 10 lines, cut to 8.
        { "QZDWF\n0 3000 20 Greylevel 1\n", { 8, 8, 4 }, { 3000, 3000, 3000 } },
        // 32000 / 5000 = 6 lines, kept.
        { "QZDWF\n0 5000 13 Greylevel 1\n", { 6, 6, 1 }, { 5000, 5000, 5000 } },
        // Bands of columns: 32000 / 4000 lines = 8 columns.
        { "QZDWF\n0 20 4000 Greylevel 0\n", { 4000, 4000, 4000 }, { 8, 8, 4 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        const Outcome o = run(c.document);
        const Bands b = bandsOf(o.elements);
        EXPECT_EQ(b.lines, c.lines);
        EXPECT_EQ(b.widths, c.widths);
        int32_t w = 0, h = 0;
        std::sscanf(c.document, "QZDWF\n0 %d %d", &w, &h);
        EXPECT_EQ(b.sum, pictureSum(w, h, 1));
        host.list->compact();
    }
}

TEST_F(DwfFrontend, IntegrityNeedsTheHostCallbackItsUserDataAndTheDrain)
{
    MemoryFile input("QZDWF\n0 8 8 Greylevel 1\n");
    struct Case {
        const char* name;
        void (*clear)(QzAutomateArgs&);
    };
    const Case cases[] = {
        { "host callback", [](QzAutomateArgs& a) { a.host = nullptr; } },
        { "user data", [](QzAutomateArgs& a) { a.user = nullptr; } },
        { "drain callback", [](QzAutomateArgs& a) { a.drain = nullptr; } },
    };
    for (const Case& c : cases) {
        QzAutomateArgs a = args();
        c.clear(a);
        std::unique_ptr<QuorbAutomate> automate(createQuorbDWF(a, QEL_BIN_DIR, &input));
        EXPECT_EQ(automate->checkIntegrity(), 2u) << "without the " << c.name;
    }
    std::unique_ptr<QuorbAutomate> automate(createQuorbDWF(args(), QEL_BIN_DIR, &input));
    EXPECT_EQ(automate->checkIntegrity(), 0u);
    automate->setHostCallback(nullptr);
    EXPECT_EQ(automate->checkIntegrity(), 2u) << "host callback taken away";
    automate->setHostCallback(args().host);
    EXPECT_EQ(automate->checkIntegrity(), 0u) << "host callback given back";
}

TEST_F(DwfFrontend, LibraryIsLoadedOnceByPathAndFreedWithTheLastFrontEnd)
{
    const std::string folder = QEL_BIN_DIR;
    const std::wstring library = plat::FromUtf8(folder + "/" + kDwfLibraryName);
    MemoryFile input("QZDWF\n0 8 8 Greylevel 1\n");
    EXPECT_EQ(dwfLibraryUsers(folder), 0);
    EXPECT_EQ(plat::GetModuleHandleW(library.c_str()), nullptr);
    {
        std::unique_ptr<QuorbAutomate> a(createQuorbDWF(args(), folder, &input));
        std::unique_ptr<QuorbAutomate> b(createQuorbDWF(args(), folder, &input));
        EXPECT_EQ(a->checkIntegrity(), 0u);
        EXPECT_EQ(dwfLibraryUsers(folder), 2);
        EXPECT_NE(plat::GetModuleHandleW(library.c_str()), nullptr);
        a->notify(57, 0, 0);
        EXPECT_EQ(a->step(), 0u); // a document opened: the library stays loaded
        EXPECT_EQ(dwfLibraryUsers(folder), 2);
    }
    EXPECT_EQ(dwfLibraryUsers(folder), 0);
    EXPECT_EQ(plat::GetModuleHandleW(library.c_str()), nullptr) << "unloaded with the last front-end";
    // Not found, not a library, or not an absolute path: no library, the section is bypassed.
    plat::test::TempRoot root;
    std::ofstream(root.path() / kDwfLibraryName) << "not a library";
    for (const std::string& other :
        { std::string("/nonexistent-folder"), root.path().string(), std::string("bin"), std::string() }) {
        std::unique_ptr<QuorbAutomate> a(createQuorbDWF(args(), other, &input));
        EXPECT_EQ(a->checkIntegrity(), 1024u) << other;
    }
}

TEST_F(DwfFrontend, DocumentFailuresEndTheSection)
{
    struct Case {
        const char* name;
        std::string document;
        bool file;
        const char* workDirectory;
        uint32_t result;
    };
    const Case cases[] = {
        { "block list", "QZDWF\n0 8 8 Greylevel 1\n", false, "/tmp", 8 },
        { "corrupt file", "not a drawing", true, "/tmp", 0x1000 },
        { "no work directory", "QZDWF\n0 8 8 Greylevel 1\n", true, nullptr, 1 },
        { "pixel kind not placed", "QZDWF\n0 8 8 RGB 1\n", true, "/tmp", 0x40000 },
        { "element refused", "QZDWF\n0 8 8 Grey 1\n", true, "/tmp", 0x1000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.workDirectory = c.workDirectory;
        const Outcome o = run(c.document, QEL_BIN_DIR, c.file);
        ASSERT_EQ(o.integrity, 0u);
        EXPECT_EQ(o.results.back(), c.result);
        EXPECT_TRUE(bandsOf(o.elements).images.empty());
    }
}

TEST_F(DwfFrontend, LibraryResolutionsFollowTheNativeOnes)
{
    // A 300-dpi device: the image covers its pixels scaled by 300 / the library's resolution, which
    // is the native one, 300 from 600 on, and 400 x 400 when either is 0. Pages of kind 1 are
    // always rendered at 300. The image's size is down the page (its lines) by across it.
    // The page's size (length, width) is the image's. The library answers a 40 x 30 page with its
    // width first: read the other way, the 720 x 600 and 150 x 200 pages come out turned.
    struct Case {
        uint16_t native[2];
        int kind;
        const char* image;
        std::pair<int32_t, int32_t> page;
    };
    const Case cases[] = {
        { { 720, 600 }, 0, "image 40x30 at 0,0 size 30x40", { 30, 40 } },
        { { 0, 600 }, 0, "image 40x30 at 0,0 size 22x30", { 22, 30 } },
        { { 600, 0 }, 0, "image 40x30 at 0,0 size 22x30", { 22, 30 } },
        { { 150, 200 }, 0, "image 40x30 at 0,0 size 45x80", { 45, 80 } },
        { { 599, 600 }, 0, "image 40x30 at 0,0 size 30x20", { 30, 20 } },
        { { 150, 200 }, 1, "image 40x30 at 0,0 size 30x40", { 30, 40 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.native[0] << "x" << c.native[1] << " kind " << c.kind);
        host.native[0] = c.native[0], host.native[1] = c.native[1];
        const Outcome o = run("QZDWF\n" + std::to_string(c.kind) + " 40 30 Greylevel 1\n");
        const Bands b = bandsOf(o.elements);
        ASSERT_EQ(b.images.size(), 1u);
        EXPECT_EQ(b.images[0], c.image);
        ASSERT_EQ(o.sizes.size(), 1u);
        EXPECT_EQ(o.sizes[0], c.page);
        host.list->compact();
    }
}

// The kernel's messages, as the host's log gets them.
struct Messages final : IMsgLog {
    Messages() { qz::setMessageLog(this); }
    ~Messages() { qz::setMessageLog(nullptr); }
    void log(int severity, int, const char* text, const void*, int) override
    {
        lines.push_back(std::to_string(severity) + " " + (text ? text : ""));
    }
    std::vector<std::string> lines;
};

TEST_F(DwfFrontend, ImageWhosePixelsAreNotPlacedAnswersOutOfRange)
{
    // An element of another pixel kind than CMY or grey answers 0x40000 and is not placed; its
    // page ends as every page does (message 140 when a page follows), with no message of its own
    // and no text. The other elements and pages print.
    struct Case {
        const char* name;
        const char* document;
        int pages;
        std::vector<std::string> images;
        uint64_t sum;
    } cases[] = {
        { "first of two", "QZDWF\n0 8 8 RGB 1\n0 16 8 Greylevel 1\n", 2, { "image 16x8 at 0,0 size 8x16" },
            pictureSum(16, 8, 1) },
        { "last of two", "QZDWF\n0 16 8 Greylevel 1\n0 8 8 RGB 1\n", 2, { "image 16x8 at 0,0 size 8x16" },
            pictureSum(16, 8, 1) },
        { "alone", "QZDWF\n0 8 8 RGB 1\n", 1, {}, 0 },
        { "BGRA between two", "QZDWF\n0 16 8 Greylevel 1\n0 8 8 BGRA 1\n0 24 16 CMY 1\n", 3,
            { "image 16x8 at 0,0 size 8x16", "image 24x16 at 0,0 size 16x24" },
            pictureSum(16, 8, 1) + pictureSum(24, 16, 3) },
        { "one of two images", "QZDWF\n0 16 8 Greylevel,RGB 1\n0 24 16 CMY 1\n", 2,
            { "image 16x8 at 0,0 size 8x16", "image 24x16 at 0,0 size 16x24" },
            pictureSum(16, 8, 1) + pictureSum(24, 16, 3) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Messages messages;
        const Outcome o = run(c.document, QEL_BIN_DIR, true, true);
        ASSERT_EQ(o.integrity, 0u);
        EXPECT_EQ(std::count(o.results.begin(), o.results.end(), 0x40000u), 1);
        EXPECT_EQ(o.results.back(), 1u);
        EXPECT_EQ(count(o.messages, 158), c.pages);
        EXPECT_EQ(count(o.messages, 143), 0);
        EXPECT_EQ(count(o.messages, 140), c.pages - 1);
        EXPECT_EQ(messages.lines, std::vector<std::string> {});
        const Bands b = bandsOf(o.elements);
        EXPECT_EQ(b.images, c.images);
        EXPECT_EQ(b.sum, c.sum);
        host.list->compact();
    }
}

TEST_F(DwfFrontend, WorkDirectoryIsReadAsUtf8)
{
    // The test runs in the C locale, where a conversion through the locale refuses every byte
    // above 127. A name that is not UTF-8 ends the document instead of being tried again.
    struct Case {
        const char* directory;
        std::vector<uint32_t> results;
        size_t images;
    };
    const Case cases[] = {
        { "/tmp/Jos\xc3\xa9", { 0, 0x100, 0x100, 0, 1 }, 1 },
        { "/tmp/\xff", { 0x20000, 1 }, 0 },
        { "/tmp/\xc3", { 0x20000, 1 }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directory);
        host.workDirectory = c.directory;
        const Outcome o = run("QZDWF\n0 8 8 Greylevel 1\n", QEL_BIN_DIR, true, true);
        EXPECT_EQ(o.results, c.results);
        EXPECT_EQ(bandsOf(o.elements).images.size(), c.images);
        host.list->compact();
    }
}

// The host's side of a seekable section: its bytes, handed out at most `chunk` at a time.
struct SectionPil final : IPil {
    std::string bytes;
    long long position { 0 };
    int chunk { 5 };

    int pilSeekSectionData(long long offset, int origin) override
    {
        const long long to = (origin == 0 ? 0 : origin == 1 ? position : (long long)bytes.size()) + offset;
        if (to < 0 || to > (long long)bytes.size())
            return 1;
        position = to;
        return 0;
    }
    long long pilTellSectionData() override { return position; }
    int pilReadSectionData(void* buffer, int size) override
    {
        const long long n = std::min<long long>({ (long long)size, (long long)chunk, (long long)bytes.size() - position });
        if (n <= 0)
            return -1;
        std::memcpy(buffer, bytes.data() + position, size_t(n));
        position += n;
        return int(n);
    }
    int pilReadData(void**) override { return -1; }
    int pilIsEndOfSectionReached() override { return position >= (long long)bytes.size(); }
    void pilReportError(uint32_t) override { }
    void pilScheduleFrame(const QZ_FRAME_TAG*, int, int) override { }
    void pilFrameTransformed(double, int, int, int, int, int) override { }
    void pilFrameRendered(int, int, int, int, int) override { }
    void pilSecureFrame(int) override { }
    void pilEndOfSection() override { }
    void pilSectionAborted() override { }
    void pilPoll(int) override { }
};

TEST_F(DwfFrontend, SeekableSectionOfTheKernelIsRead)
{
    // The kernel's file input over a host that hands the section out a few bytes at a time: the
    // library reads the whole file through the adapter and renders its pages.
    const std::string document = "QZDWF\n0 40 30 Greylevel 1\n1 24 16 CMY 1\n";
    for (int chunk : { 5, 4096 }) {
        SCOPED_TRACE(chunk);
        SectionPil pil;
        pil.bytes = document;
        pil.chunk = chunk;
        QzFileInputStream file(heap.core.get());
        ASSERT_TRUE(file.valid());
        file.attach(&pil);
        QzAutomateArgs a = args();
        a.file = &file;
        const Outcome o = runWith(a, QEL_BIN_DIR, nullptr, false);
        ASSERT_EQ(o.integrity, 0u);
        EXPECT_EQ(o.results.back(), 1u);
        const Bands b = bandsOf(o.elements);
        ASSERT_EQ(b.images.size(), 2u);
        EXPECT_EQ(b.images[0], "image 40x30 at 0,0 size 30x40");
        EXPECT_EQ(b.sum, pictureSum(40, 30, 1) + pictureSum(24, 16, 3));
        host.list->compact();
    }
    // Neither a file of the kernel nor one of the caller: the wrong input stream.
    EXPECT_EQ(runWith(args(), QEL_BIN_DIR, nullptr, false).results.back(), 8u);
}

// The element factory, as the library uses it.
struct ElementShape {
    const char* type;
    int32_t width, height;
    const char* mode;
    const char* interleaving;
};

PtrOf<IGraphicalElt> make(GraphicalEltFactory& factory, const ElementShape& s)
{
    ParameterSet* set = ParameterSet::create();
    PtrOf<IParameterSet> parameters(static_cast<IParameterSet*>(set));
    auto text = [&](const char* name, const char* value) {
        if (!value)
            return;
        PtrOf<IParameter> p;
        Parameter::create(p);
        p->Init(name, 1, 0);
        p->SetString(0, value);
        set->addParameter(p);
    };
    auto integer = [&](const char* name, int32_t value) {
        PtrOf<IParameter> p;
        Parameter::create(p);
        p->Init(name, 1, 0);
        p->SetInteger(0, value);
        set->addParameter(p);
    };
    text("GraphEltType", s.type);
    integer("GraphEltWidth", s.width);
    integer("GraphEltHeight", s.height);
    text("BlockOfRasterColorMode", s.mode);
    text("GraphEltInterleaving", s.interleaving);
    integer("BandingOrientation", 1);
    PtrOf<IGraphicalElt> out;
    factory.createGraphicalElt(out, parameters);
    return out;
}

TEST_F(DwfFrontend, FactoryMakesImagesOfSupportedFormatsOnly)
{
    GraphicalEltFactory factory(nullptr, heap.mm);
    struct Case {
        ElementShape shape;
        bool made;
        int bytesPerLine;
        int length;
        int components;
    };
    const Case cases[] = {
        { { "Image", 10, 4, "Greylevel", "PLANE" }, true, 10, 40, 1 },
        { { "Image", 10, 4, "Inverted greylevel", "PIXEL" }, true, 10, 40, 1 },
        { { "Image", 10, 4, "RGB", "PIXEL" }, true, 30, 120, 3 },
        { { "Image", 10, 4, "RGB", "PLANE" }, false, 0, 0, 0 },
        { { "Image", 10, 4, "CMY", "PLANE" }, true, 10, 120, 3 },
        { { "Image", 10, 4, "BGRA", "PLANE" }, true, 10, 160, 4 },
        { { "Image", 10, 4, "CMY", "PIXEL" }, false, 0, 0, 0 },
        { { "Image", 10, 4, "BGRA", "PIXEL" }, false, 0, 0, 0 },
        { { "Image", 10, 4, "greylevel", "PLANE" }, false, 0, 0, 0 },
        { { "Image", 10, 4, "Greylevel", "plane" }, false, 0, 0, 0 },
        { { "Text", 10, 4, "Greylevel", "PLANE" }, false, 0, 0, 0 },
        { { nullptr, 10, 4, "Greylevel", "PLANE" }, false, 0, 0, 0 },
        { { "Image", 10, 4, nullptr, "PLANE" }, false, 0, 0, 0 },
        { { "Image", 0, 4, "Greylevel", "PLANE" }, true, 0, 0, 1 },
        { { "Image", 70000, 70000, "BGRA", "PLANE" }, false, 0, 0, 0 }, // more than memory holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.shape.type ? c.shape.type : "-") << " " << (c.shape.mode ? c.shape.mode : "-")
                                        << " " << c.shape.interleaving << " " << c.shape.width);
        PtrOf<IGraphicalElt> element = make(factory, c.shape);
        ASSERT_EQ(bool(element), c.made);
        if (!element)
            continue;
        PtrOf<IRasterBuffer> raster;
        ASSERT_EQ(queryAs(*element, IRasterBuffer::iid(), raster), 1);
        EXPECT_EQ(raster->GetBytesPerLine(), c.bytesPerLine);
        EXPECT_EQ(raster->GetLength(), c.length);
        EXPECT_EQ(raster->GetComponents(), c.components);
        const std::string mode = c.shape.mode;
        EXPECT_EQ(raster->GetFormatCode(),
            mode == "RGB"        ? ImageColorModeRGB
                : mode == "CMY"  ? ImageColorModeCMY
                : mode == "BGRA" ? ImageColorModeBGRA
                                 : ImageColorModeGrey);
        int x = -1, y = -1;
        EXPECT_EQ(raster->SetPosition(5, 6), 0);
        raster->GetPosition(&x, &y);
        EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 0));
        DwfRect box;
        element->getBoundingBox(box);
        if (c.length == 0) {
            EXPECT_EQ(raster->GetData(), nullptr);
            EXPECT_EQ(box.x2, 0);
        } else {
            ASSERT_NE(raster->GetData(), nullptr);
            std::memset(raster->GetData(), 0x5A, size_t(c.length)); // the whole buffer is writable
            if (std::strcmp(c.shape.mode, "BGRA") != 0) { // the box looks at the other buffer only
                EXPECT_EQ(box.x2, c.shape.width);
                EXPECT_EQ(box.y2, c.shape.height);
            }
        }
    }
}

// Memory the drain of the test below can give back.
struct Hog {
    IMemoryManager* mm { nullptr };
    std::vector<void*> blocks;
    bool frees { true };
    int drains { 0 };
};
Hog* g_hog = nullptr;

uint32_t drainHog(void*)
{
    ++g_hog->drains;
    if (!g_hog->frees)
        return 0x80000;
    for (void* b : g_hog->blocks)
        g_hog->mm->deallocate(b);
    g_hog->blocks.clear();
    return 0;
}

TEST_F(DwfFrontend, PixelsRefusedAreAskedForAgainWhenTheHostFreesMemory)
{
    // The memory manager is full: the image asks the host (the drain) and tries again while the
    // host answers that it freed something; an answer that it cannot gives no image.
    for (bool frees : { true, false }) {
        SCOPED_TRACE(frees);
        Hog hog;
        hog.mm = heap.mm.raw();
        hog.frees = frees;
        g_hog = &hog;
        QzAutomateArgs a = args();
        a.drain = drainHog;
        MemoryFile input("QZDWF\n0 8 8 Greylevel 1\n");
        std::unique_ptr<QuorbAutomate> automate(createQuorbDWF(a, QEL_BIN_DIR, &input));
        GraphicalEltFactory factory(automate.get(), heap.mm);
        for (void* b; (b = heap.mm->allocate(256 << 10)) != nullptr;)
            hog.blocks.push_back(b);
        ASSERT_FALSE(hog.blocks.empty());
        PtrOf<IGraphicalElt> element = make(factory, { "Image", 512, 512, "BGRA", "PLANE" });
        EXPECT_EQ(bool(element), frees);
        EXPECT_EQ(hog.drains, 1);
        element.release();
        for (void* b : hog.blocks)
            heap.mm->deallocate(b);
        g_hog = nullptr;
    }
}

TEST_F(DwfFrontend, ImageDescriptionChangesWithoutItsPixels)
{
    GraphicalEltFactory factory(nullptr, heap.mm);
    PtrOf<IGraphicalElt> element = make(factory, { "Image", 10, 4, "CMY", "PLANE" });
    ASSERT_TRUE(element);
    PtrOf<IRasterBuffer> raster;
    ASSERT_EQ(queryAs(*element, IRasterBuffer::iid(), raster), 1);
    unsigned char* const pixels = raster->GetData();
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(raster->GetState(), 0);
    raster->SetState(5);
    EXPECT_EQ(raster->GetState(), 5);
    // The format check decides the answer; the description is stored either way.
    struct Format {
        int lines, components, bits, width, bytesPerLine, interleaving;
        int answer, length;
    };
    const Format formats[] = {
        { 2, 3, 8, 10, 10, 3, 1, 60 },
        { 2, 3, 8, 10, 30, 1, 2, 60 }, // CMY pixel-interleaved
        { 2, 3, 1, 10, 2, 3, 2, 12 },  // one bit per component
        { 2, 2, 8, 10, 10, 3, 2, 40 },
    };
    for (const Format& f : formats) {
        EXPECT_EQ(raster->SetGeometry(f.lines, f.components, f.bits, f.width, f.bytesPerLine, f.interleaving), f.answer);
        EXPECT_EQ(raster->GetLength(), f.length);
        EXPECT_EQ(raster->GetLines(), f.lines);
        EXPECT_EQ(raster->GetOrganisation(), f.interleaving);
        EXPECT_EQ(raster->GetData(), pixels);
    }
    // The colour mode picks the buffer: BGRA's stays empty for an image made in another mode.
    raster->SetFormatCode(4);
    EXPECT_EQ(raster->GetFormatCode(), 4);
    EXPECT_EQ(raster->GetData(), nullptr);
    raster->SetFormatCode(3);
    EXPECT_EQ(raster->GetData(), pixels);
}

} // namespace
