// The TIFF automate over our display list, on files that libtiff's tools and ImageMagick write:
// what the display list hears of an image's source resolution and orientation; the CALS
// decoder's steps.
#include "frontends/raster/C4Decoder.h"
#include "frontends/raster/CALSDecoder.h"
#include "frontends/raster/QuorbRaster.h"
#include "frontends/raster/RasterAutomate.h"
#include "frontends/raster/tests/RasterTestSupport.h"
#include "framework/IMemoryManager.h"
#include "support/AutomateSection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>

namespace {

using namespace rtest;
namespace fs = std::filesystem;

struct Host {
    IDisplayList* list { nullptr };
    int drains { 0 };
    int32_t budget { 32000 }; // request 25
    int32_t supportOrientation { 0 };
    float mediaLength { 297.0f }; // third word of the default limits
    std::vector<int32_t> requests; // every request asked, in order
};

uint32_t answer(void* user, HostRequest* r, intptr_t, intptr_t)
{
    auto* h = static_cast<Host*>(user);
    h->requests.push_back(r->code);
    switch (r->code) {
    case 19:
    case 20:
        r->setWord(1, 300);
        return 0;
    case 8:
        for (int i = 1; i <= 4; ++i)
            r->setFloatWord(i, i == 3 ? h->mediaLength : i == 4 ? 210.0f : 0.0f);
        return 0;
    case 25:
        r->setWord(1, h->budget);
        return 0;
    case 43:
        r->setWord(1, 0);
        return 0;
    case 45:
        r->setWord(1, h->supportOrientation);
        return 0;
    default:
        return 0x1000000;
    }
}

uint32_t drainList(void* user)
{
    auto* h = static_cast<Host*>(user);
    ++h->drains;
    return h->list->compact() ? 0 : 0x80000;
}

// The whole section at once; the end when it is used up.
class WholeInput final : public QzInputStream {
public:
    explicit WholeInput(std::vector<uint8_t> data) : m_data(std::move(data)) { }
    int getByte(uint8_t& b) override
    {
        if (m_pos >= m_data.size())
            return 1;
        b = m_data[m_pos++];
        return 0;
    }
    int32_t available(int32_t n) override
    {
        return m_pos < m_data.size() ? int32_t(std::min<size_t>(size_t(n), m_data.size() - m_pos)) : -1;
    }
    int pushBack(int32_t) override { return 1; }

private:
    std::vector<uint8_t> m_data;
    size_t m_pos { 0 };
};

// The whole section as a random-access file.
class WholeFile final : public QzSeekableInputStream {
public:
    explicit WholeFile(std::vector<uint8_t> data) : m_data(std::move(data)) { }
    int getByte(uint8_t& b) override
    {
        if (m_pos >= m_data.size())
            return 1;
        b = m_data[m_pos++];
        return 0;
    }
    int32_t available(int32_t n) override
    {
        return m_pos < m_data.size() ? int32_t(std::min<size_t>(size_t(n), m_data.size() - m_pos)) : -1;
    }
    int pushBack(int32_t n) override
    {
        if (n < 0 || size_t(n) > m_pos)
            return 1;
        m_pos -= size_t(n);
        return 0;
    }
    uint32_t seek(int64_t offset, int origin) override
    {
        const int64_t base = origin == 0 ? 0 : origin == 1 ? int64_t(m_pos) : int64_t(m_data.size());
        const int64_t at = base + offset;
        if (at < 0 || at > int64_t(m_data.size()))
            return 0x40000;
        if (m_listener)
            m_listener->onInputSeek(origin == 1 ? offset : at, origin == 1);
        m_pos = size_t(at);
        return 0;
    }
    int64_t tell() override { return int64_t(m_pos); }
    const uint8_t* bufferPosition() override { return m_data.data() + m_pos; }
    void skip(int32_t n) override { m_pos = std::min(m_data.size(), m_pos + size_t(std::max(n, 0))); }
    void setSeekListener(SeekListener* listener) override { m_listener = listener; }

private:
    std::vector<uint8_t> m_data;
    size_t m_pos { 0 };
    SeekListener* m_listener { nullptr };
};

struct Outcome {
    bool hasX { false }, hasY { false }, hasCodes { false };
    intptr_t longMedia { -1 }; // operation 130's word, -1: not sent
    bool announced { false }; // operation 125 sent
    float resolutionX { 0 }, resolutionY { 0 };
    uint16_t codes[2] {};
    std::vector<std::pair<int32_t, int32_t>> sizes; // message 158
    std::vector<int32_t> messages; // every message posted, in order
    std::vector<int32_t> states; // the CALS decoder's state after each step (decoderStates)
    uint32_t results { 0 };
    int32_t rasterBefore { -1 }, rasterAfter { -1 }; // hasRasterContent before and after the steps
    int32_t calls { 0 }; // calls of the stepping operation up to the end
    int drains { 0 }; // drains the automate asked of the host
    bool readsTheFile { false }; // the automate's file stream is the section (file-only runs)
};

// How the section is stepped: by step unless told.
using Stepper = uint32_t (*)(QuorbAutomate&);

class QuorbTIFFTest : public ::testing::Test {
protected:
    // Runs a section through the automate.
    Outcome run(const fs::path& file, int32_t supportOrientation = 0,
        QuorbAutomate* (*create)(const QzAutomateArgs&) = createQuorbTIFF, float mediaLength = 297.0f,
        Stepper stepper = nullptr, bool fileOnly = false)
    {
        Outcome out;
        automatetest::ListHeap heap(64 << 20, 32 << 20, 48 << 20);
        EXPECT_EQ(heap.created, 1);
        Host host;
        host.list = heap.list;
        host.budget = budget;
        host.supportOrientation = supportOrientation;
        host.mediaLength = mediaLength;
        WholeInput input(readBytes(file.string()));
        WholeFile section(readBytes(file.string()));
        QzMessageRecord record;
        QzAutomateArgs args = heap.args(&input, answer, &record, &host, drainList);
        if (memory)
            args.memoryManager = PtrOf<IMemoryManager>(memory);
        if (fileOnly)
            args.blocks = nullptr, args.file = &section;
        std::unique_ptr<QuorbAutomate> automate(create(args));
        EXPECT_NE(automate, nullptr);
        if (!automate)
            return out;
        EXPECT_EQ(automate->checkIntegrity(), 0u);
        out.readsTheFile = automate->fileInputStream() == &section && automate->inputStream() == &section;
        out.rasterBefore = automate->hasRasterContent();
        automate->setDisplayList(host.list);
        automate->notify(69, 0, 0);
        for (int guard = 0; guard < 100000; ++guard) {
            const uint32_t r = stepper ? stepper(*automate) : automate->step();
            ++out.calls;
            out.results |= r;
            automatetest::notePosted(r, record, out.messages, out.sizes);
            if (decoderStates)
                out.states.push_back(decoderStates(*automate));
            if (r & 0x1)
                break;
        }
        out.rasterAfter = automate->hasRasterContent();
        DlOption o;
        if ((out.hasX = host.list->lastOption(171, o)))
            out.resolutionX = o.values[0];
        if ((out.hasY = host.list->lastOption(173, o)))
            out.resolutionY = o.values[0];
        if (host.list->lastOption(130, o))
            out.longMedia = o.words[0];
        out.announced = host.list->lastOption(125, o) && o.words[0] == 1;
        // The codes are read while the automate that keeps them lives.
        if ((out.hasCodes = host.list->lastOption(153, o)) && o.words[0])
            std::memcpy(out.codes, reinterpret_cast<const void*>(o.words[0]), sizeof out.codes);
        automate->notify(70, 0, 0);
        out.drains = host.drains;
        return out;
    }

    // The memory manager the automate takes its blocks from, when set (else the heap's).
    IMemoryManager* memory { nullptr };
    // The host's band budget.
    int32_t budget { 32000 };

    // The state of the CALS decoder of a stepping automate (StepByState below), when set.
    int32_t (*decoderStates)(QuorbAutomate&) = nullptr;
    plat::test::TempRoot root;
};

// A CALS automate whose decoder takes a budget of one state function a step.
class StepByState final : public raster::RasterAutomate {
public:
    StepByState(const QzAutomateArgs& a, bool announce) : RasterAutomate(a), decoder(*this, announce) { }
    uint32_t step() override
    {
        if (!m_started) {
            m_started = true;
            readSettings();
            m_sink.setUp(1);
        }
        m_sink.layer().setDrawMode(1);
        return decoder.step(1);
    }
    uint32_t notify(int32_t event, intptr_t, intptr_t) override
    {
        return event == 70 ? decoder.end() : commonEvent(event);
    }
    raster::CALSDecoder decoder;
};

QuorbAutomate* createStepByState(const QzAutomateArgs& args) { return new StepByState(args, true); }
QuorbAutomate* createQuietStepByState(const QzAutomateArgs& args) { return new StepByState(args, false); }
int32_t stateOf(QuorbAutomate& a) { return static_cast<StepByState&>(a).decoder.state(); }

// The same for a C4 automate.
class StepC4ByState final : public raster::RasterAutomate {
public:
    StepC4ByState(const QzAutomateArgs& a, bool announce)
        : RasterAutomate(a)
        , decoder(
              *this, m_interpreter.stream(), a.memoryManager.get(), [this] { return invokeCallback(); }, announce)
    {
    }
    uint32_t step() override
    {
        if (!m_started) {
            m_started = true;
            readSettings();
            m_sink.setUp(1);
        }
        m_sink.layer().setDrawMode(1);
        return decoder.step(1);
    }
    uint32_t notify(int32_t event, intptr_t, intptr_t) override
    {
        return event == 70 ? decoder.end() : commonEvent(event);
    }
    raster::C4Decoder decoder;
};

QuorbAutomate* createStepC4ByState(const QzAutomateArgs& args) { return new StepC4ByState(args, true); }
QuorbAutomate* createQuietStepC4ByState(const QzAutomateArgs& args) { return new StepC4ByState(args, false); }
int32_t c4StateOf(QuorbAutomate& a) { return static_cast<StepC4ByState&>(a).decoder.state(); }

// Source resolutions as dots per inch, centimetres converted; a file without resolution tags
// tells the display list nothing.
TEST_F(QuorbTIFFTest, SourceResolutionGoesToTheDisplayList)
{
    struct Row {
        const char* name;
        const char* density; // convert's -density and -units, empty: none
        bool present;
        float x, y;
    };
    const Row rows[] = {
        { "inches", "-density 150x200 -units PixelsPerInch", true, 150.0f, 200.0f },
        { "centimetres", "-density 40x60 -units PixelsPerCentimeter", true, 101.6f, 152.4f },
        { "none", "", false, 0, 0 },
    };
    for (const Row& row : rows) {
        const fs::path made = root.path() / "made.tif", file = root.path() / (std::string(row.name) + ".tif");
        sh(std::string("convert -size 64x40 gradient:white-black -depth 8 ") + row.density + " -compress none "
            + q(made));
        // tiffcp writes the file the kernel reads, its resolution tags only when they are given.
        sh("tiffcp -c lzw " + q(made) + " " + q(file));
        if (!row.present)
            sh("tiffset -u 282 " + q(file) + " && tiffset -u 283 " + q(file) + " && tiffset -u 296 " + q(file));
        const std::string info = sh("tiffinfo " + q(file));
        EXPECT_EQ(info.find("Resolution:") != std::string::npos, row.present) << row.name << ": " << info;
        const Outcome out = run(file);
        ASSERT_EQ(out.sizes.size(), 1u) << row.name;
        // The image's rows went through the raster processor.
        EXPECT_EQ(out.rasterBefore, 0) << row.name;
        EXPECT_EQ(out.rasterAfter, 1) << row.name;
        EXPECT_EQ(out.hasX, row.present) << row.name;
        EXPECT_EQ(out.hasY, row.present) << row.name;
        EXPECT_NEAR(out.resolutionX, row.x, 0.01) << row.name;
        EXPECT_NEAR(out.resolutionY, row.y, 0.01) << row.name;
    }
}

// A host whose default limits give no media length (a roll): the display list is told of the
// long media; a sheet tells it nothing.
TEST_F(QuorbTIFFTest, MediaWithoutLengthIsToldToTheDisplayList)
{
    const fs::path file = root.path() / "roll.tif";
    sh("convert -size 16x8 xc:black -depth 1 -compress group4 " + q(file));
    for (const auto& [length, expected] : { std::pair { 297.0f, intptr_t(-1) }, { 0.0f, intptr_t(1) } }) {
        SCOPED_TRACE(length);
        const Outcome out = run(file, 0, createQuorbTIFF, length);
        EXPECT_EQ(out.sizes.size(), 1u);
        EXPECT_EQ(out.longMedia, expected);
    }
}

// Event 69 on the CALS and C4 automates sets the page up again: the pixel size (request 2) and
// the default limits (request 8, a media without length told to the display list), and neither
// the halftone (32) nor the pixel translation (46) of a raster processor.
TEST_F(QuorbTIFFTest, Event69OnCalsAndC4SetsThePageUpAlone)
{
    for (const auto create : { createQuorbCALS, createQuorbC4 }) {
        automatetest::ListHeap heap(16 << 20, 8 << 20, 12 << 20);
        Host host;
        host.list = heap.list;
        host.mediaLength = 0;
        WholeInput input(std::vector<uint8_t>(16, 0));
        QzMessageRecord record;
        std::unique_ptr<QuorbAutomate> automate(create(heap.args(&input, answer, &record, &host, drainList)));
        ASSERT_NE(automate, nullptr);
        automate->setDisplayList(host.list);
        host.requests.clear();
        EXPECT_EQ(automate->notify(69, 0, 0), 0u);
        auto asked = [&](int32_t code) {
            return std::find(host.requests.begin(), host.requests.end(), code) != host.requests.end();
        };
        EXPECT_TRUE(asked(2));
        EXPECT_TRUE(asked(8));
        EXPECT_FALSE(asked(32));
        EXPECT_FALSE(asked(46));
        DlOption o;
        ASSERT_TRUE(host.list->lastOption(130, o));
        EXPECT_EQ(o.words[0], 1);
    }
}

// A C4 image is 200 dpi, and the display list is told so.
TEST_F(QuorbTIFFTest, C4ImageTellsItsSourceResolution)
{
    // One tile of 512 x 512 pixels, stored uncompressed.
    const uint32_t side = 512, tileBytes = side / 8 * side;
    std::vector<uint8_t> image(128, 0);
    auto le = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            image[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    const uint32_t dataOffset = 128 + 4;
    le(0, 128, 4);
    le(4, side, 2);
    le(6, side / 8, 2);
    for (int i = 0; i < 4; ++i)
        image[8 + size_t(i)] = uint8_t(dataOffset >> (24 - 8 * i));
    image[12] = 1;
    le(14, dataOffset + tileBytes, 4);
    image.insert(image.end(), { 0, 0x80, uint8_t(tileBytes), uint8_t(tileBytes >> 8) });
    image.resize(image.size() + tileBytes, 0x0F);
    const fs::path file = root.path() / "one.c4";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    const Outcome out = run(file, 0, createQuorbC4);
    ASSERT_EQ(out.sizes.size(), 1u);
    EXPECT_TRUE(out.hasX);
    EXPECT_TRUE(out.hasY);
    EXPECT_FLOAT_EQ(out.resolutionX, 200.0f);
    EXPECT_FLOAT_EQ(out.resolutionY, 200.0f);
}

// With orientation supported, a turned or mirrored image hands its rotation and mirror codes
// to the display list; upright, or without the support, nothing.
TEST_F(QuorbTIFFTest, OrientationCodesGoToTheDisplayList)
{
    const fs::path made = root.path() / "made.tif";
    sh("convert -size 48x32 pattern:checkerboard -monochrome -type bilevel -depth 1 " + q(made));
    struct Row {
        int orientation;
        int32_t support;
        bool present;
        uint16_t rotation, mirror;
    };
    const Row rows[] = {
        { 1, 1, false, 0, 0 },
        { 2, 1, true, 2, 63 },
        { 3, 1, true, 2, 0 },
        { 6, 1, true, 3, 0 },
        { 8, 1, true, 1, 0 },
        { 8, 0, false, 0, 0 },
    };
    for (const Row& row : rows) {
        const std::string what
            = "orientation " + std::to_string(row.orientation) + " support " + std::to_string(row.support);
        const fs::path file = root.path() / "turned.tif";
        sh("tiffcp -c g4 " + q(made) + " " + q(file));
        sh("tiffset -s 274 " + std::to_string(row.orientation) + " " + q(file));
        const Outcome out = run(file, row.support);
        ASSERT_EQ(out.sizes.size(), 1u) << what;
        EXPECT_EQ(out.hasCodes, row.present) << what;
        EXPECT_EQ(out.codes[0], row.rotation) << what;
        EXPECT_EQ(out.codes[1], row.mirror) << what;
        // The host hears the codes (115) before the image's end (113), each once.
        const auto at115 = std::find(out.messages.begin(), out.messages.end(), 115);
        EXPECT_EQ(std::count(out.messages.begin(), out.messages.end(), 115), row.present ? 1 : 0) << what;
        EXPECT_EQ(std::count(at115 == out.messages.end() ? out.messages.begin() : at115, out.messages.end(), 113), 1)
            << what;
    }
}

// The display list's allocator, counting what it hands out.
int g_blocksTaken = 0, g_blocksLive = 0;
void* countedAllocate(int32_t size)
{
    ++g_blocksTaken, ++g_blocksLive;
    return std::malloc(size_t(size));
}
void countedFree(void* block)
{
    --g_blocksLive;
    std::free(block);
}

// A section read from the block list keeps its bytes in blocks from the display list's allocator
// (operation 64), all given back with the automate; the page is the same as from the heap.
TEST_F(QuorbTIFFTest, SectionBytesComeFromTheDisplayListsAllocator)
{
    const fs::path file = root.path() / "grey.tif";
    sh("convert -size 300x200 gradient: -depth 8 -compress none " + q(file));
    for (bool listAllocator : { false, true }) {
        SCOPED_TRACE(listAllocator);
        g_blocksTaken = g_blocksLive = 0;
        automatetest::ListHeap heap(64 << 20, 32 << 20, 48 << 20);
        if (listAllocator)
            heap.list->setAllocator(countedAllocate, countedFree, 0);
        Host host;
        host.list = heap.list;
        WholeInput input(readBytes(file.string()));
        QzMessageRecord record;
        std::vector<int32_t> messages;
        std::vector<std::pair<int32_t, int32_t>> sizes;
        {
            std::unique_ptr<QuorbAutomate> automate(
                createQuorbTIFF(heap.args(&input, answer, &record, &host, drainList)));
            ASSERT_NE(automate, nullptr);
            automate->setDisplayList(host.list);
            automate->notify(69, 0, 0);
            for (int guard = 0; guard < 10000; ++guard) {
                const uint32_t r = automate->step();
                automatetest::notePosted(r, record, messages, sizes);
                if (r & 0x1)
                    break;
            }
            automate->notify(70, 0, 0);
            // 60,000 bytes of pixels and the directory: eight blocks of 8,192 bytes.
            EXPECT_EQ(g_blocksTaken, listAllocator ? 8 : 0);
        }
        EXPECT_EQ(g_blocksLive, 0);
        ASSERT_EQ(sizes.size(), 1u);
        EXPECT_EQ(std::count(messages.begin(), messages.end(), 113), 1);
    }
}

// The TIFF automate's translation of the interpreter's words, reached through a TIFF automate
// whose step hands it the words a row gives.
class TranslatingTiff final : public raster::RasterAutomate {
public:
    explicit TranslatingTiff(const QzAutomateArgs& a) : RasterAutomate(a) { }
    uint32_t step() override { return translateTiff(status, errors); }
    uint32_t notify(int32_t event, intptr_t, intptr_t) override { return commonEvent(event); }
    uint32_t status { 0 }, errors { 0 };
};

// Each step's result and the message it posts follow the precedence of the states: the display
// list refused, a rejected image by its cause (a colour map of the wrong length 143, no cause
// 169), an image the decoding ended by its cause (none: no message), the file's end (the end of
// the data only when nothing follows it, and after the page of an image it ends), the image's
// end with its number, band memory (once; again right after the drain it is a memory failure),
// a failed allocation, the page's end, a header that is not TIFF; a message the step would post
// over a pending one waits a step.
TEST(QuorbTIFFTranslation, StatesInOrderOfPrecedence)
{
    using namespace raster::tiffstatus;
    namespace e = raster::tifferror;
    struct Step {
        uint32_t status, errors;
        uint32_t result;
        int32_t message; // the code posted, 0: none (the record keeps its code)
        int32_t number { -1 }; // 113's value
    };
    struct Row {
        const char* name;
        std::vector<Step> steps;
        bool bytesFollow;
    };
    const Row rows[] = {
        { "display list refused", { { kStopped | kRejected | kMemory, e::kInvalid, 0x2000, 171 } }, false },
        { "rejected, first cause", { { kRejected | kPageDone, e::kInvalid | e::kUnsupported, 0x100, 142 } }, false },
        { "unsupported", { { kRejected, e::kUnsupported | e::kDataLost, 0x100, 145 } }, false },
        { "combination", { { kRejected, e::kCombination, 0x100, 144 } }, false },
        { "row too large", { { kRejected, e::kRowTooLarge, 0x100, 148 } }, false },
        { "data lost", { { kRejected | kDecodeError, e::kDataLost, 0x100, 147 } }, false },
        { "colour map length", { { kRejected, e::kColourMapLength, 0x100, 143 } }, false },
        { "rejected, no cause", { { kRejected | kFileEnded, 0, 0x100, 169 } }, false },
        { "decoding ended, cause", { { kDecodeError | kImageComplete, e::kCombination, 0x100, 144 } }, false },
        { "decoding ended, no cause",
            { { kDecodeError | kFileEnded, 0, 0, 0 }, { kDecodeError | kMessage, 0, 0x100, 0 } }, false },
        { "file ended", { { kFileEnded | kMoreData, 0, 0x1, 0 }, { kFileEnded | kMessage, 0, 0x101, 0 } }, false },
        { "file ended with its image",
            { { kFileEnded | kImageComplete | kPageDone, 0, 0x100, 113, 0 }, { 0, 0, 0x1, 0 } }, false },
        { "file ended, another follows", { { kFileEnded, 0, 0, 0 } }, true },
        { "image ended, numbered",
            { { kImageComplete | kPageDone | kMemory, 0, 0x100, 113, 0 }, { kImageComplete, 0, 0x100, 113, 1 } },
            false },
        { "image ended behind a message", { { kImageComplete | kMessage, 0, 0x100, 0 }, { 0, 0, 0x100, 113, 0 } },
            false },
        { "band memory, then not relieved",
            { { kMemory | kFailed | kPageDone, 0, 0x100, 141 }, { kMemory | kFailed, 0, 0x4, 0 }, { 0, 0, 0, 0 },
                { kMemory, 0, 0x100, 141 } },
            false },
        { "allocation failed", { { kFailed | kPageDone, 0, 0x4, 0 }, { kFailed | kMessage, 0, 0x104, 0 } }, false },
        { "page ended", { { kPageDone | kNotTiff, 0, 0x100, 140 } }, false },
        { "not TIFF", { { kNotTiff | kMoreData, 0, 0x20000, 0 } }, false },
        { "pending message", { { kMessage, 0, 0x100, 0 } }, false },
        { "more data", { { kMoreData, 0, 0x1, 0 } }, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        automatetest::ListHeap heap(16 << 20, 8 << 20, 8 << 20);
        Host host;
        host.list = heap.list;
        WholeInput input(row.bytesFollow ? std::vector<uint8_t>(16, 0x49) : std::vector<uint8_t> {});
        QzMessageRecord record;
        TranslatingTiff automate(heap.args(&input, answer, &record, &host, drainList));
        for (size_t i = 0; i < row.steps.size(); ++i) {
            const Step& st = row.steps[i];
            record.code = 0;
            automate.status = st.status, automate.errors = st.errors;
            EXPECT_EQ(automate.step(), st.result) << "step " << i;
            EXPECT_EQ(record.code, st.message) << "step " << i;
            if (st.number >= 0) {
                EXPECT_EQ(record.payloadWord(0), st.number) << "step " << i;
            }
        }
        if (std::string(row.name) == "not TIFF") {
            EXPECT_EQ(record.status, 1); // the kernel steps back over nothing
        }
    }
}

} // namespace

// CALS sections as ImageMagick writes them: each image ends with message 113 after its size,
// a header of another raster type is told (146) and its data skipped to the image's end (113);
// a decoder stepped one state function at a time goes from state to state along the machine's
// edges only and gives the same messages.
TEST_F(QuorbTIFFTest, CalsSectionsStepThroughTheirStates)
{
    const fs::path made = root.path() / "x.cal";
    sh("convert -size 64x40 pattern:checkerboard -monochrome " + q("cals:" + made.string()));
    const std::vector<uint8_t> one = readBytes(made.string());
    std::vector<uint8_t> otherType = one;
    const std::string record(otherType.begin(), otherType.end());
    const size_t at = record.find("rtype: 1");
    ASSERT_NE(at, std::string::npos);
    otherType[at + 7] = '2';
    auto write = [&](const char* name, std::initializer_list<const std::vector<uint8_t>*> parts) {
        const fs::path file = root.path() / name;
        std::ofstream f(file, std::ios::binary);
        for (const auto* p : parts)
            f.write(reinterpret_cast<const char*>(p->data()), std::streamsize(p->size()));
        return file;
    };
    const fs::path two = write("two.cal", { &one, &one }), skipped = write("skipped.cal", { &otherType, &one });
    auto count = [](const std::vector<int32_t>& v, int32_t code) { return std::count(v.begin(), v.end(), code); };

    const Outcome both = run(two, 0, createQuorbCALS);
    // 64 x 40 pixels of 200 dpi on the host's 300 dpi: 60 long, 96 wide.
    EXPECT_EQ(both.sizes, (std::vector<std::pair<int32_t, int32_t>> { { 60, 96 }, { 60, 96 } }));
    EXPECT_EQ(count(both.messages, 113), 2);

    const Outcome other = run(skipped, 0, createQuorbCALS);
    ASSERT_GE(other.messages.size(), 2u);
    EXPECT_EQ(other.messages[0], 146);
    EXPECT_EQ(other.messages[1], 113);
    EXPECT_EQ(other.sizes.size(), 1u);
    EXPECT_EQ(count(other.messages, 113), 2);

    for (const fs::path& file : { two, skipped }) {
        SCOPED_TRACE(file.filename().string());
        const Outcome whole = run(file, 0, createQuorbCALS);
        decoderStates = stateOf;
        const Outcome stepped = run(file, 0, createStepByState);
        decoderStates = nullptr;
        EXPECT_EQ(stepped.messages, whole.messages);
        const std::set<std::pair<int32_t, int32_t>> edges { { 2, 2 }, { 2, 3 }, { 3, 4 }, { 3, 1 }, { 4, 4 }, { 4, 5 },
            { 5, 4 }, { 5, 6 }, { 6, 7 }, { 6, 4 }, { 7, 2 }, { 1, 1 }, { 1, 7 } };
        int32_t before = raster::CALSDecoder::kReadHeader;
        std::set<int32_t> seen;
        for (const int32_t state : stepped.states) {
            EXPECT_TRUE(edges.count({ before, state })) << before << " -> " << state;
            seen.insert(state);
            before = state;
        }
        for (const int32_t state : { 3, 4, 5, 6, 7 })
            EXPECT_TRUE(seen.count(state)) << state;
        EXPECT_EQ(seen.count(1), file == skipped ? 1u : 0u);
    }
}

// Bytes without a header keyword: each 2,048 of them are refused as not understood, with no
// message and no byte count the kernel would step back over (it would search the same bytes
// again from each next one); a header after them is still found.
TEST_F(QuorbTIFFTest, CalsBytesWithoutAKeywordAreRefusedOnce)
{
    const fs::path made = root.path() / "x.cal";
    sh("convert -size 64x40 pattern:checkerboard -monochrome " + q("cals:" + made.string()));
    const std::vector<uint8_t> image = readBytes(made.string());
    std::vector<uint8_t> bytes(5000, 'x');
    const fs::path plain = root.path() / "plain.cal";
    const fs::path after = root.path() / "after.cal";
    std::ofstream(plain, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    bytes.insert(bytes.end(), image.begin(), image.end());
    std::ofstream(after, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const Outcome none = run(plain, 0, createQuorbCALS);
    EXPECT_EQ(none.results & 0x20000u, 0x20000u);
    EXPECT_TRUE(none.messages.empty());
    EXPECT_TRUE(none.sizes.empty());
    const Outcome found = run(after, 0, createQuorbCALS);
    EXPECT_EQ(found.results & 0x20000u, 0x20000u);
    EXPECT_EQ(found.sizes, (std::vector<std::pair<int32_t, int32_t>> { { 60, 96 } }));
}

// The CALS and C4 automates' step runs one state function of their decoder, as a decoder stepped
// state by state does; runSteps counts state functions (0 runs one; 2^31 and more are as many,
// not a budget turned negative) and run takes the decoder on until it answers: the messages stay
// the same.
TEST_F(QuorbTIFFTest, CalsAndC4StepsCountStateFunctions)
{
    const fs::path cals = root.path() / "x.cal";
    sh("convert -size 64x40 pattern:checkerboard -monochrome " + q("cals:" + cals.string()));
    const fs::path c4 = root.path() / "x.c4";
    {
        // One image of one uncompressed 512 x 512 tile.
        const uint32_t side = 512, tileBytes = side / 8 * side, dataOffset = 128 + 4;
        std::vector<uint8_t> image(128, 0);
        auto le = [&](size_t at, uint32_t v, int n) {
            for (int i = 0; i < n; ++i)
                image[at + size_t(i)] = uint8_t(v >> (8 * i));
        };
        le(0, 128, 4);
        le(4, side, 2);
        le(6, side / 8, 2);
        for (int i = 0; i < 4; ++i)
            image[8 + size_t(i)] = uint8_t(dataOffset >> (24 - 8 * i));
        image[12] = 1;
        le(14, dataOffset + tileBytes, 4);
        image.insert(image.end(), { 0, 0x80, uint8_t(tileBytes), uint8_t(tileBytes >> 8) });
        image.resize(image.size() + tileBytes, 0x0F);
        std::ofstream out(c4, std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    }
    struct Row {
        const fs::path* file;
        QuorbAutomate* (*product)(const QzAutomateArgs&);
        QuorbAutomate* (*byState)(const QzAutomateArgs&);
    };
    for (const Row& row :
        { Row { &cals, createQuorbCALS, createStepByState }, Row { &c4, createQuorbC4, createStepC4ByState } }) {
        SCOPED_TRACE(row.file->filename().string());
        const Outcome reference = run(*row.file, 0, row.byState);
        ASSERT_FALSE(reference.messages.empty());
        const Outcome stepped = run(*row.file, 0, row.product);
        EXPECT_EQ(stepped.messages, reference.messages);
        EXPECT_EQ(stepped.calls, reference.calls);
        const Outcome none = run(*row.file, 0, row.product, 297.0f, [](QuorbAutomate& a) { return a.runSteps(0); });
        EXPECT_EQ(none.messages, reference.messages);
        EXPECT_EQ(none.calls, reference.calls);
        const Outcome threes = run(*row.file, 0, row.product, 297.0f, [](QuorbAutomate& a) { return a.runSteps(3); });
        EXPECT_EQ(threes.messages, reference.messages);
        EXPECT_LT(threes.calls, reference.calls);
        const Outcome whole = run(*row.file, 0, row.product, 297.0f, [](QuorbAutomate& a) { return a.run(); });
        EXPECT_EQ(whole.messages, reference.messages);
        EXPECT_LT(whole.calls, threes.calls);
        const Outcome huge
            = run(*row.file, 0, row.product, 297.0f, [](QuorbAutomate& a) { return a.runSteps(0x80000000u); });
        EXPECT_EQ(huge.messages, reference.messages);
        EXPECT_EQ(huge.calls, whole.calls);
    }
}

// A section the kernel has only as a random-access file is read as the block list is: the pages
// of a two-page file, their sizes and ends; the automate's input is the file.
TEST_F(QuorbTIFFTest, FileOnlySectionReadsAsTheBlockList)
{
    const fs::path a = root.path() / "a.tif", b = root.path() / "b.tif", both = root.path() / "both.tif";
    sh("convert -size 64x40 gradient:white-black -depth 8 -compress none " + q(a));
    sh("convert -size 30x50 pattern:checkerboard -monochrome -type bilevel -depth 1 -compress none " + q(b));
    sh("tiffcp -c lzw " + q(a) + " " + q(b) + " " + q(both));
    const Outcome blocks = run(both);
    ASSERT_EQ(blocks.sizes.size(), 2u);
    const Outcome file = run(both, 0, createQuorbTIFF, 297.0f, nullptr, true);
    EXPECT_TRUE(file.readsTheFile);
    EXPECT_FALSE(blocks.readsTheFile);
    EXPECT_EQ(file.messages, blocks.messages);
    EXPECT_EQ(file.sizes, blocks.sizes);
}

// Two images of two uncompressed tiles each in one C4 section: a size and an end (113) for each;
// a decoder stepped one state function at a time goes along the machine's edges only and gives
// the same messages.
TEST_F(QuorbTIFFTest, C4ImagesStepThroughTheirStates)
{
    const uint32_t side = 512, tileBytes = side / 8 * side, tiles = 2;
    std::vector<uint8_t> image(128, 0);
    auto le = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            image[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    const uint32_t dataOffset = 128 + 4 * tiles;
    le(0, 128, 4);
    le(4, side, 2);
    le(6, tiles * side / 8, 2);
    for (int i = 0; i < 4; ++i)
        image[8 + size_t(i)] = uint8_t(dataOffset >> (24 - 8 * i));
    image[12] = uint8_t(tiles);
    le(14, dataOffset + tiles * tileBytes, 4);
    for (uint32_t t = 0; t < tiles; ++t)
        image.insert(image.end(), { uint8_t(t), 0x80, uint8_t(tileBytes), uint8_t(tileBytes >> 8) });
    image.resize(image.size() + tiles * tileBytes, 0x0F);
    const fs::path file = root.path() / "two.c4";
    std::ofstream out(file, std::ios::binary);
    for (int copy = 0; copy < 2; ++copy)
        out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    out.close();

    const Outcome whole = run(file, 0, createQuorbC4);
    EXPECT_EQ(whole.sizes.size(), 2u);
    EXPECT_EQ(std::count(whole.messages.begin(), whole.messages.end(), 113), 2);
    decoderStates = c4StateOf;
    const Outcome stepped = run(file, 0, createStepC4ByState);
    decoderStates = nullptr;
    EXPECT_EQ(stepped.messages, whole.messages);
    const std::set<std::pair<int32_t, int32_t>> edges { { 2, 2 }, { 2, 3 }, { 3, 3 }, { 3, 4 }, { 3, 7 }, { 4, 5 },
        { 5, 5 }, { 5, 4 }, { 5, 6 }, { 6, 4 }, { 6, 7 }, { 7, 7 }, { 7, 2 } };
    int32_t before = raster::C4Decoder::kReadHeader;
    std::vector<int32_t> path { before };
    for (const int32_t state : stepped.states) {
        EXPECT_TRUE(edges.count({ before, state })) << before << " -> " << state;
        // A tile whose bytes come in several pieces goes back from decoding to its start.
        if (path.size() >= 2 && state == 5 && path.back() == 4 && path[path.size() - 2] == 5)
            path.pop_back();
        else if (path.back() != state)
            path.push_back(state);
        before = state;
    }
    // Each image: header, its parse, two tiles started, decoded and placed, its finish.
    const std::vector<int32_t> one { 2, 3, 4, 5, 6, 4, 5, 6, 7 };
    std::vector<int32_t> expected = one;
    expected.insert(expected.end(), one.begin(), one.end());
    expected.push_back(2);
    EXPECT_EQ(path, expected);
}

namespace {

// One C4 tile: its compression byte and data.
struct C4Tile {
    uint8_t compression;
    std::vector<uint8_t> data;
};

// A C4 image of `lines` lines and `bytesPerLine` bytes a line with the tiles given; offset 12
// holds `declared` tiles (the count of the tiles given unless told), offset 36 the layout kind.
std::vector<uint8_t> c4Image(
    uint32_t lines, uint32_t bytesPerLine, const std::vector<C4Tile>& tiles, uint8_t layout = 0, int declared = -1)
{
    std::vector<uint8_t> image(128, 0);
    auto le = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            image[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    const uint32_t dataOffset = 128 + 4 * uint32_t(declared < 0 ? tiles.size() : size_t(declared));
    uint32_t dataBytes = 0;
    for (const C4Tile& t : tiles)
        dataBytes += uint32_t(t.data.size());
    le(0, 128, 4);
    le(4, lines, 2);
    le(6, bytesPerLine, 2);
    for (int i = 0; i < 4; ++i)
        image[8 + size_t(i)] = uint8_t(dataOffset >> (24 - 8 * i));
    image[12] = uint8_t(declared < 0 ? tiles.size() : size_t(declared));
    le(14, 128 + 4 * uint32_t(tiles.size()) + dataBytes, 4);
    image[36] = layout;
    for (size_t t = 0; t < tiles.size(); ++t)
        image.insert(image.end(),
            { uint8_t(t), tiles[t].compression, uint8_t(tiles[t].data.size()), uint8_t(tiles[t].data.size() >> 8) });
    for (const C4Tile& t : tiles)
        image.insert(image.end(), t.data.begin(), t.data.end());
    return image;
}

fs::path writeFile(const fs::path& file, const std::vector<uint8_t>& bytes)
{
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return file;
}

// An uncompressed tile of 512 lines of 64 bytes.
C4Tile storedTile(uint8_t fill) { return { 0x80, std::vector<uint8_t>(64 * 512, fill) }; }

// A memory manager that refuses blocks of `refuseFrom` bytes or more, the first `times` of them
// (-1: all).
class RefusingMemory final : public CBA_BaseComponent, public IMemoryManager {
public:
    RefusingMemory(int32_t refuseFrom, int times) : m_refuseFrom(refuseFrom), m_times(times)
    {
        RegisterInterface(IMemoryManager::iid(), static_cast<IMemoryManager*>(this), "IMemoryManager");
    }
    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override { }
    void* allocate(int, int32_t size) override { return allocate(size); }
    void* allocate(int32_t size) override
    {
        if (size >= m_refuseFrom && (m_times < 0 || refused < m_times)) {
            ++refused;
            return nullptr;
        }
        return std::malloc(size_t(size));
    }
    void deallocate(int, void* block) override { deallocate(block); }
    void deallocate(void* block) override { std::free(block); }
    int32_t getAvailableSize(int) override { return 0; }
    int32_t getAvailableSize() override { return 0; }
    int refused { 0 };

private:
    int32_t m_refuseFrom;
    int m_times;
};

} // namespace

// A C4 tile whose Group 4 data cannot be decoded gives the image up: the decoder goes through
// its skipping state to the image's finish without decoding the tiles left, and the next image
// of the section prints.
TEST_F(QuorbTIFFTest, C4DamagedTileSkipsTheRestOfItsImage)
{
    // Vertical codes that run past the line's end (0000011 again and again).
    const C4Tile damaged { 0x00, std::vector<uint8_t>(64, 0x06) };
    std::vector<uint8_t> section
        = c4Image(1024, 128, { damaged, storedTile(0x0F), storedTile(0xF0), storedTile(0x0F) });
    const std::vector<uint8_t> good = c4Image(512, 64, { storedTile(0x0F) });
    section.insert(section.end(), good.begin(), good.end());
    const fs::path file = writeFile(root.path() / "damaged.c4", section);
    decoderStates = c4StateOf;
    const Outcome stepped = run(file, 0, createStepC4ByState);
    decoderStates = nullptr;
    const Outcome whole = run(file, 0, createQuorbC4);
    EXPECT_EQ(whole.messages, stepped.messages);
    EXPECT_EQ(whole.sizes.size(), 2u);
    EXPECT_EQ(std::count(whole.messages.begin(), whole.messages.end(), 113), 2);
    // The damage is said (data lost) before the first image's end.
    const auto damage = std::find(whole.messages.begin(), whole.messages.end(), 147);
    ASSERT_NE(damage, whole.messages.end());
    EXPECT_EQ(std::find(whole.messages.begin(), whole.messages.end(), 113) - damage, 1);
    // Decode (5) to skipping (1), which runs to the finish (7); no tile of the first image is
    // started after the damage.
    std::vector<int32_t> path;
    for (const int32_t state : stepped.states)
        if (path.empty() || path.back() != state)
            path.push_back(state);
    const auto skip = std::find(path.begin(), path.end(), int32_t(raster::C4Decoder::kSkipTile));
    ASSERT_NE(skip, path.end());
    EXPECT_EQ(*(skip - 1), raster::C4Decoder::kDecode);
    EXPECT_EQ(*(skip + 1), raster::C4Decoder::kFinishImage);
    EXPECT_EQ(std::count(path.begin(), path.end(), int32_t(raster::C4Decoder::kSkipTile)), 1);
}

// Band memory refused: the display list is drained once and the planes taken again. Refused
// again, the CALS decoder answers 0x200, the C4 decoder 4 with the drain's answer (the list
// here frees nothing: 0x80000); neither posts message 141, and the image still ends (113).
TEST_F(QuorbTIFFTest, BandMemoryRefusedAfterTheDrain)
{
    const fs::path cals = root.path() / "x.cal";
    sh("convert -size 64x40 pattern:checkerboard -monochrome " + q("cals:" + cals.string()));
    const fs::path c4 = writeFile(root.path() / "x.c4", c4Image(512, 64, { storedTile(0x0F) }));
    struct Row {
        const fs::path* file;
        QuorbAutomate* (*create)(const QzAutomateArgs&);
        int refusals; // -1: every time
        int drains;
        uint32_t result;
    };
    const Row rows[] = {
        { &cals, createQuorbCALS, 0, 0, 0 },
        { &cals, createQuorbCALS, 1, 1, 0 },
        { &cals, createQuorbCALS, -1, 1, 0x200 },
        { &c4, createQuorbC4, 0, 0, 0 },
        { &c4, createQuorbC4, 1, 1, 0 },
        { &c4, createQuorbC4, -1, 1, 0x4 | 0x80000 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file->filename().string() + " refused " + std::to_string(row.refusals));
        // Band planes are the only blocks of 256 bytes or more.
        RefusingMemory refusing(256, row.refusals);
        memory = &refusing;
        const Outcome out = run(*row.file, 0, row.create);
        memory = nullptr;
        EXPECT_EQ(out.results & (0x200 | 0x4 | 0x80000), row.result);
        EXPECT_EQ(out.drains, row.drains);
        EXPECT_EQ(refusing.refused, row.refusals < 0 ? 2 : row.refusals);
        EXPECT_EQ(std::count(out.messages.begin(), out.messages.end(), 141), 0);
        EXPECT_EQ(std::count(out.messages.begin(), out.messages.end(), 113), 1);
    }
}

// Each C4 tile takes a buffer of 512 lines of 64 bytes from the memory manager: refused, the
// display list is drained once and the buffer taken again; refused again, the image is given up
// with 4 and the drain's answer (0x80000: the list frees nothing) and still ends (113). The band
// budget (32,000 here) is below the tile's 32,768 bytes and does not refuse it.
TEST_F(QuorbTIFFTest, C4TileBufferComesFromTheMemoryManager)
{
    const fs::path c4 = writeFile(root.path() / "tiles.c4", c4Image(512, 128, { storedTile(0x0F), storedTile(0xF0) }));
    const struct {
        int refusals; // -1: every time
        int drains, refused;
        uint32_t result;
    } rows[] = {
        { 0, 0, 0, 0 },
        { 1, 1, 1, 0 },
        { -1, 1, 2, 0x4 | 0x80000 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.refusals);
        // Only the tile buffers are as large as 32,768 bytes: the bands stay within the budget.
        RefusingMemory refusing(64 * 512, row.refusals);
        memory = &refusing;
        const Outcome out = run(c4, 0, createQuorbC4);
        memory = nullptr;
        EXPECT_EQ(out.results & (0x4 | 0x80000), row.result);
        EXPECT_EQ(out.drains, row.drains);
        EXPECT_EQ(refusing.refused, row.refused);
        EXPECT_EQ(std::count(out.messages.begin(), out.messages.end(), 113), 1);
    }
}

// The CALS and C4 automates announce each new image to the display list (operation 125) when
// their decoder is told to, and not otherwise; the image prints either way.
TEST_F(QuorbTIFFTest, CalsAndC4AnnounceImagesWhenTold)
{
    const fs::path cals = root.path() / "a.cal";
    sh("convert -size 64x40 pattern:checkerboard -monochrome " + q("cals:" + cals.string()));
    const fs::path c4 = writeFile(root.path() / "a.c4", c4Image(512, 64, { storedTile(0x0F) }));
    const struct {
        const char* name;
        const fs::path* file;
        QuorbAutomate* (*create)(const QzAutomateArgs&);
        bool announced;
    } rows[] = {
        { "CALS", &cals, createQuorbCALS, true },
        { "CALS told not to", &cals, createQuietStepByState, false },
        { "C4", &c4, createQuorbC4, true },
        { "C4 told not to", &c4, createQuietStepC4ByState, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome out = run(*row.file, 0, row.create);
        EXPECT_EQ(out.announced, row.announced);
        EXPECT_EQ(out.rasterAfter, 1);
        EXPECT_EQ(std::count(out.messages.begin(), out.messages.end(), 113), 1);
    }
}

// Layout kind 6 counts the tiles from the geometry, whatever offset 12 says: 1,024 lines of 128
// bytes are four tiles, all read and placed, and the next image follows them.
TEST_F(QuorbTIFFTest, C4LayoutSixCountsItsTiles)
{
    std::vector<uint8_t> section
        = c4Image(1024, 128, { storedTile(0x0F), storedTile(0xF0), storedTile(0x0F), storedTile(0xF0) }, 6, 1);
    // The table after the header holds the four entries the geometry asks for.
    const uint32_t dataOffset = 128 + 16;
    for (int i = 0; i < 4; ++i)
        section[8 + size_t(i)] = uint8_t(dataOffset >> (24 - 8 * i));
    const std::vector<uint8_t> good = c4Image(512, 64, { storedTile(0x0F) });
    section.insert(section.end(), good.begin(), good.end());
    const Outcome out = run(writeFile(root.path() / "six.c4", section), 0, createQuorbC4);
    // 200 dpi on the host's 300: 1,024 lines and pixels are 1,536.
    EXPECT_EQ(out.sizes, (std::vector<std::pair<int32_t, int32_t>> { { 1536, 1536 }, { 768, 768 } }));
    EXPECT_EQ(std::count(out.messages.begin(), out.messages.end(), 113), 2);
    EXPECT_EQ(out.results & 0x20000u, 0u);
}

// A CALS header's orientation record turns the image when the host supports orientation: the
// size message gives the turned size and the host hears the codes (115) before the image's end.
// A line wider than the band budget refuses the image with 148, and its data is skipped to its
// end (113).
TEST_F(QuorbTIFFTest, CalsOrientationAndLinesOverTheBudget)
{
    const fs::path made = root.path() / "x.cal";
    sh("convert -size 64x40 pattern:checkerboard -monochrome " + q("cals:" + made.string()));
    const std::vector<uint8_t> original = readBytes(made.string());
    const std::string text(original.begin(), original.end());
    const size_t at = text.find("rorient: 000,270");
    ASSERT_NE(at, std::string::npos);
    struct Row {
        const char* orient;
        int32_t support, budget;
        std::vector<int32_t> messages;
        std::vector<std::pair<int32_t, int32_t>> sizes;
    };
    const Row rows[] = {
        { "000,270", 1, 32000, { 158, 113 }, { { 60, 96 } } },
        { "090,270", 1, 32000, { 158, 115, 113 }, { { 96, 60 } } },
        { "180,270", 1, 32000, { 158, 115, 113 }, { { 60, 96 } } },
        { "000,090", 1, 32000, { 158, 115, 113 }, { { 60, 96 } } },
        { "090,270", 0, 32000, { 158, 113 }, { { 60, 96 } } },
        // Eight bytes a line.
        { "000,270", 0, 8, { 158, 113 }, { { 60, 96 } } },
        { "000,270", 0, 7, { 148, 113 }, {} },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.orient) + " support " + std::to_string(row.support) + " budget "
            + std::to_string(row.budget));
        std::vector<uint8_t> bytes = original;
        std::memcpy(bytes.data() + at + 9, row.orient, 7);
        const fs::path file = root.path() / "turned.cal";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        budget = row.budget;
        const Outcome out = run(file, row.support, createQuorbCALS);
        budget = 32000;
        EXPECT_EQ(out.messages, row.messages);
        EXPECT_EQ(out.sizes, row.sizes);
    }
}
