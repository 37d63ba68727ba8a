// The rasterizer through its interface: the two size operations, attaching a display list, a
// frame's buffers through the memory callbacks (refusals, hand-backs, the status record) and bands
// drawn by rasterizeBand against the same elements drawn strip by strip from one piece of memory.
#include "AnsweringList.h"
#include "rasterizer/IRasterizer.h"
#include "rasterizer/Rasterizer.h"
#include "rasterizer/StripTarget.h"
#include "scaling/RasterBlock.h"
#include "imaging/RasterizerImageSetUp.h"

#include "colour/QZ_C_ColorConverter.h"
#include "displaylist/DisplayListFactory.h"
#include "framework/IParameterSet.h"
#include "framework/Parameter.h"
#include "imaging/ComponentFactories.h"
#include "rasterfile/QZ_C_RasterFile.h"
#include "kernel/QzPdlMemoryManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace qz::raster;

namespace {

// A memory owner that counts: each grant the next part of its memory (the preferred size, or
// `shortBy` bytes less for id `shortId`), each block it holds out until it comes back.
struct Lender {
    std::vector<uint64_t> memory = std::vector<uint64_t>(1 << 19);
    size_t used { 0 };
    int32_t shortId { -1 };
    uint64_t shortBy { 0 };
    struct Call {
        int32_t id;
        MemoryRequest request;
    };
    std::vector<Call> calls;
    std::map<void*, int32_t> held; // block -> id
    int releases { 0 };
    int foreign { 0 }; // releases of blocks it did not lend

    static int allocate(void* self, int32_t id, const MemoryRequest& request, MemoryBlock& block)
    {
        auto& l = *static_cast<Lender*>(self);
        l.calls.push_back({ id, request });
        const size_t capacity = l.memory.size() * 8;
        uint64_t grant = std::min<uint64_t>(request.preferred, capacity - l.used);
        if (id == l.shortId)
            grant = grant > l.shortBy ? grant - l.shortBy : 0;
        grant = grant / 8 * 8;
        block = MemoryBlock {};
        if (grant == 0)
            return 0;
        block.size = grant;
        block.memory = reinterpret_cast<uint8_t*>(l.memory.data()) + l.used;
        l.used += size_t(grant);
        l.held[block.memory] = id;
        return 1;
    }
    static void release(void* self, int32_t id, MemoryBlock& block)
    {
        auto& l = *static_cast<Lender*>(self);
        ++l.releases;
        auto it = l.held.find(block.memory);
        if (it == l.held.end() || it->second != id)
            ++l.foreign;
        else
            l.held.erase(it);
        block = MemoryBlock {};
    }
    // The next frame starts the memory over (blocks still held would overlap).
    void restart()
    {
        EXPECT_TRUE(held.empty());
        used = 0;
        calls.clear();
    }
    const Call* request(int32_t id) const
    {
        for (const Call& c : calls)
            if (c.id == id)
                return &c;
        return nullptr;
    }
};

struct List {
    std::unique_ptr<QzPdlMemoryManager> core { QzPdlMemoryManager::create(4000000, 100000, false) };
    PtrOf<IMemoryManager> mm;
    std::unique_ptr<IDisplayList, void (*)(IDisplayList*)> list { nullptr, &DisplayListFactory::release };
    explicit List(int elements)
    {
        EXPECT_EQ(QuorbMemoryManager::CreateInstance(IMemoryManager::iid(), mm, core.get()), 1);
        list.reset(DisplayListFactory::create(mm, 32768, 100000, ""));
        EXPECT_NE(list, nullptr);
        for (int k = 0; k < elements; ++k) {
            DlPath path {};
            path.count = 2;
            path.kinds[0] = 1, path.kinds[1] = 0;
            path.points[0][0] = float(k), path.points[0][1] = 0;
            path.points[1][0] = float(k), path.points[1][1] = 10;
            EXPECT_EQ(list->addVectorPath(path, 0), 0u);
        }
    }
};

// Elements of a test frame, drawn by the band source into whatever band rasterizeBand gives.
struct Scene {
    std::vector<int32_t> points;
    std::vector<int32_t> counts;
    std::vector<ElementFill> fills;
    std::vector<RasterElement> elements;
};

// A wide polyline, a polygon taller than a band and a thin line, each in a colour of its own.
Scene sceneOf()
{
    Scene s;
    s.points = { 5, 3, 60, 90, 20, 120, /**/ 10, 40, 70, 200, 90, 20, /**/ 0, 0, 95, 250 };
    s.counts = { 3, 3, 2 };
    const uint8_t colours[3][3] = { { 200, 30, 30 }, { 40, 160, 90 }, { 0, 0, 0 } };
    s.fills.resize(3);
    for (int k = 0; k < 3; ++k)
        std::memcpy(s.fills[size_t(k)].record + 4, colours[k], 3);
    for (int k = 0; k < 3; ++k) {
        RasterElement e;
        e.kind = k == 1 ? RasterElement::kPolygon : RasterElement::kPolyline;
        e.points = s.points.data() + 6 * k;
        e.counts = s.counts.data() + k;
        e.contours = 1;
        e.pen = k == 0 ? 0x00070007u : 0x00010001u;
        e.cap = 4;
        e.join = 1;
        s.elements.push_back(e);
    }
    for (size_t k = 0; k < s.elements.size(); ++k)
        s.elements[k].fill = &s.fills[k];
    return s;
}

struct TestBand final : BandSource {
    const Scene* scene { nullptr };
    int32_t lines { 0 };
    uint32_t end { kBandComplete };
    int drawn { 0 };
    int32_t bandLines(const FrameStatus&) override { return lines; }
    BandRecord seen;
    StripTarget::Geometry seenTarget;
    uint32_t drawBand(Rasterizer& r, StripTarget& target) override
    {
        ++drawn;
        seen = r.band();
        seenTarget = target.geometry();
        int result = 0;
        for (size_t i = 0; scene && i < scene->elements.size(); ++i)
            result |= r.renderElement(int32_t(i), scene->elements[i], target);
        return uint32_t(result);
    }
    uint32_t bandDone(FrameStatus&) override { return end; }
};

// The bytes of one plane line and the planes of an output type.
int32_t lineBytesOf(int32_t type, int32_t width)
{
    return type == 3 ? (width + 3) / 4 * 4 : type == 4 ? (3 * width + 3) / 4 * 4 : width / 8;
}
int planesOf(int32_t type) { return type == 1 ? 3 : type == 2 ? 4 : 1; }

HalftoneSet setOf(int32_t type)
{
    HalftoneSet set {};
    set.sharedCells = 1;
    set.outputType = type; // no cells: the built-in one
    return set;
}

PixelTranslationTable translationOf(uint8_t percentage)
{
    PixelTranslationTable t {};
    for (int i = 0; i < 256; ++i)
        t.table[i] = uint8_t(i);
    t.percentage = percentage;
    return t;
}

struct Begin {
    int32_t type { 0 };
    int32_t inkMode { 1 };
    uint8_t percentage { 100 };
    int32_t firstLine { 0 };
    int32_t lines { 32 };
    int32_t width { 256 };
    // The caller's colour-profile selection and list.
    int32_t profileMode { 0 };
    std::vector<const qz::imaging::ProfileEntry*> profiles {};
    // The frame's cells (its type is `type`); null: the built-in cell for all planes.
    const HalftoneSet* cells { nullptr };
    // 1: the frame's monochrome page goes out as colour.
    uint8_t convertMonochrome { 0 };
};

uint32_t begin(Rasterizer& r, FrameStatus& status, Lender& lender, const Begin& b)
{
    HalftoneSet set = setOf(b.type);
    if (b.cells) {
        set = *b.cells;
        set.outputType = b.type;
    }
    const PixelTranslationTable translation = translationOf(b.percentage);
    const int32_t description[4] { 0, 0, 0, 1001 };
    const uint32_t result = r.beginFrame(status, &set, &translation, description, &Lender::allocate, &Lender::release,
        &lender, b.firstLine, b.lines, b.width, b.inkMode, 1, 2, b.profileMode, int32_t(b.profiles.size()),
        b.profiles.empty() ? nullptr : b.profiles.data(), b.convertMonochrome);
    status.bytesPerLine = lineBytesOf(b.type, b.width);
    return result;
}

} // namespace

TEST(RasterizerInterface, SizeOperationsAtTheirEdges)
{
    const std::unique_ptr<Rasterizer> made = createRasterizer("QuorbRasterizer");
    ASSERT_NE(made, nullptr);
    IRasterizer& r = *made;
    struct Nodes {
        int32_t count;
        uint64_t bytes;
    };
    for (const Nodes& c : { Nodes { 0, 0 }, Nodes { 1, 48 }, Nodes { 3, 144 }, Nodes { -7, 0 },
             Nodes { INT32_MAX, uint64_t(INT32_MAX) * 48 } })
        EXPECT_EQ(r.elementListBytes(c.count), c.bytes) << c.count;
    struct Levels {
        int32_t levels, width, height;
        uint64_t bytes;
    };
    const Levels levels[] = {
        { 256, 32, 32, 36864 }, // 256 x 144
        { 2, 32, 32, 288 }, { 0, 32, 32, 0 }, { -1, 32, 32, 0 },
        { 1, 7, 3, 18 }, // 21 pixels: 2 bytes after truncation, and the header
        { 1, 65536 + 32, 32, 144 }, // the width as 16 bits: 32
        { 1, 32, 65536 * 3 + 8, 48 }, // the height as 16 bits: 8
        { 4, 70000, 1, 4 * (4464 / 8 + 16) }, // 70000 & 0xFFFF = 4464
        { 3, 65535, 65535, 3 * (uint64_t(65535) * 65535 / 8 + 16) }, // no overflow of the product
    };
    for (const Levels& c : levels)
        EXPECT_EQ(r.levelBitmapBytes(c.levels, c.width, c.height), c.bytes)
            << c.levels << " " << c.width << " " << c.height;
    // Patterns are counted alike: 3 x (25 + 16).
    EXPECT_EQ(r.patternMemorySize(3, 20, 10), 123u);
    // A rasterizer with a frame set up answers the same: neither reads a member.
    List list(3);
    Rasterizer ready;
    ASSERT_EQ(ready.attachDisplayList(list.list.get()), 0u);
    Lender lender;
    FrameStatus status;
    ASSERT_EQ(begin(ready, status, lender, Begin {}), 0u);
    for (const Levels& c : levels)
        EXPECT_EQ(ready.levelBitmapBytes(c.levels, c.width, c.height), c.bytes);
    EXPECT_EQ(ready.elementListBytes(3), 144u);
}

TEST(RasterizerInterface, ANullDisplayListChangesNothing)
{
    List list(2);
    Rasterizer r;
    Lender lender;
    FrameStatus status;
    EXPECT_EQ(r.attachDisplayList(nullptr), 2u);
    EXPECT_EQ(r.displayList(), nullptr);
    // Without a list no frame is set up, and nothing is asked for.
    EXPECT_EQ(begin(r, status, lender, Begin {}), 2u);
    EXPECT_TRUE(lender.calls.empty());
    EXPECT_EQ(r.attachDisplayList(list.list.get()), 0u);
    EXPECT_EQ(r.attachDisplayList(nullptr), 2u);
    EXPECT_EQ(r.displayList(), list.list.get());
    EXPECT_EQ(begin(r, status, lender, Begin {}), 0u);
}

// A frame reads the display list's pattern mode (operation 74) and pen aspect (75).
TEST(RasterizerInterface, TheFrameTakesThePatternModeOfTheList)
{
    List list(1);
    Rasterizer r;
    ASSERT_EQ(r.attachDisplayList(list.list.get()), 0u);
    Lender lender;
    FrameStatus status;
    ASSERT_EQ(begin(r, status, lender, Begin {}), 0u);
    EXPECT_EQ(r.patternMode(), 0);
    DlOption mode;
    mode.words[0] = 2;
    list.list->setOption(74, mode);
    ASSERT_EQ(begin(r, status, lender, Begin {}), 0u);
    EXPECT_EQ(r.patternMode(), 2);
}

// The buffers a frame asks for, with their preferred and minimum sizes.
TEST(RasterizerFrame, BuffersAreAskedForByIdWithTheirSizes)
{
    List list(5);
    list.list->markFinal(1); // the page's last frame: no element minimum
    // A list that leaves black to the output's planes (operation 33 answering 0): its four-plane
    // frames stay four planes.
    rastertest::AnsweringList ownBlack(*list.list, 0, 0);
    Rasterizer r;
    struct Case {
        const char* name;
        Begin b;
        bool blackPerBand;
        std::vector<int32_t> ids; // in the order asked
    };
    const Case cases[] = {
        { "grey", { 0, 1, 100 }, true, { 17, 1, 0 } },
        { "three planes", { 1, 1, 100 }, true, { 17, 1, 0 } },
        { "four planes, black removed wholly", { 2, 1, 100 }, true, { 17, 1, 0 } },
        // Black made per band: set up as three planes, masks and no error lines.
        { "four planes as three, masks", { 2, 2, 40 }, true, { 17, 1, 18, 0 } },
        // Four planes kept: error lines for ink mode 2, no black-removal masks.
        { "four planes, error lines", { 2, 2, 40 }, false, { 17, 16, 1, 0 } },
        { "8-bit grey", { 3, 1, 100 }, true, { 0 } },
        { "RGB", { 4, 2, 40 }, true, { 0 } },
    };
    Lender lender;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(r.attachDisplayList(c.blackPerBand ? list.list.get() : &ownBlack), 0u);
        lender.restart();
        FrameStatus status;
        ASSERT_EQ(begin(r, status, lender, c.b), 0u);
        std::vector<int32_t> ids;
        for (const Lender::Call& call : lender.calls)
            ids.push_back(call.id);
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(r.colourOutput(), c.b.type != 0 ? 1 : 0);
        auto expect = [&](int32_t id, uint64_t preferred, uint64_t minimum) {
            const Lender::Call* call = lender.request(id);
            ASSERT_NE(call, nullptr) << id;
            EXPECT_EQ(call->request.preferred, preferred) << id;
            EXPECT_EQ(call->request.minimum, minimum) << id;
        };
        if (c.b.type <= 2) {
            expect(17, 2048, 2048);
            expect(1, r.levelBitmapBytes(256, 32, 32), r.levelBitmapBytes(2, 32, 32));
        }
        if (lender.request(16))
            expect(16, 172816, 172816);
        if (lender.request(18))
            expect(18, 32 * 32 / 8 + 16, 32 * 32 / 8 + 16);
        // Element nodes of 48 bytes: 2 x 5 + 1 at least, the 1,001 the description asks for
        // preferred; the elements' state is kept in them, the rest are edge nodes.
        const Lender::Call* nodes = lender.request(0);
        ASSERT_NE(nodes, nullptr);
        EXPECT_EQ(nodes->request.minimum, r.elementListBytes(11));
        EXPECT_EQ(nodes->request.preferred, r.elementListBytes(1001));
        EXPECT_EQ(r.elementNodes().size, 48048u);
        EXPECT_GT(r.nodeCount(), 0);
        EXPECT_LE(uint64_t(r.nodeCount()) * sizeof(EdgeNode), 48048u);
        if (c.b.type <= 2) {
            EXPECT_EQ(r.levelBlocks(0).size, r.levelBitmapBytes(256, 32, 32));
            EXPECT_EQ(r.inkTableBlock().size, 2048u);
            ASSERT_NE(r.levelTables(0), nullptr);
            // One cell for all planes: one table (grey has one plane).
            EXPECT_EQ(r.levelTables(2), c.b.type == 0 ? nullptr : r.levelTables(0));
        }
        EXPECT_EQ(r.errorBlock().size, lender.request(16) ? 172816u : 0u);
        EXPECT_EQ(r.maskBlocks(0).size, lender.request(18) ? 144u : 0u);
        r.releaseFrameBuffers();
    }
    // A list without elements: no nodes, the request of 0 bytes.
    List empty(0);
    empty.list->markFinal(1);
    ASSERT_EQ(r.attachDisplayList(empty.list.get()), 0u);
    lender.restart();
    FrameStatus status;
    ASSERT_EQ(begin(r, status, lender, Begin {}), 0u);
    ASSERT_NE(lender.request(0), nullptr);
    EXPECT_EQ(lender.request(0)->request.preferred, 0u);
    EXPECT_EQ(lender.request(0)->request.minimum, 0u);
    EXPECT_EQ(r.frameBuffer(0).memory, nullptr);
}

// A list that asks for an element minimum (a partial frame of a page, not its final one) gets
// element nodes for 128 elements at least: 5 elements are asked for 2 x 128 + 1 = 257 nodes, 128
// more elements for their own 2 x 133 + 1; the page's final frame for its own 2 x 5 + 1.
TEST(RasterizerFrame, AnElementMinimumAsksForNodesOf128Elements)
{
    struct Case {
        int elements;
        bool final;
        int nodes;
    };
    const Case cases[] = { { 5, false, 257 }, { 133, false, 267 }, { 5, true, 11 }, { 0, false, 257 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.elements) + (c.final ? " final" : " partial"));
        List list(c.elements);
        list.list->markFinal(c.final ? 1 : 0);
        Rasterizer r;
        ASSERT_EQ(r.attachDisplayList(list.list.get()), 0u);
        Lender lender;
        FrameStatus status;
        ASSERT_EQ(begin(r, status, lender, Begin {}), 0u);
        const Lender::Call* nodes = lender.request(0);
        ASSERT_NE(nodes, nullptr);
        EXPECT_EQ(nodes->request.minimum, 48u * uint64_t(c.nodes));
        EXPECT_EQ(nodes->request.preferred, 48u * uint64_t(std::max(c.nodes, 1001)));
        r.releaseFrameBuffers();
    }
}

namespace {
struct ModeList final : ImageDisplayList {
    int32_t scalingMode() override { return 1; }
    int32_t transformQuery(const ImageElementAttributes&, int32_t) override { return 0; }
    void mapRectangle(const void*, int32_t[4]) override { }
    void clipRectangle(const void*, int32_t[4]) override { }
    void registerBoxComputer(IRasterBoundingBoxComputer*) override { }
};
} // namespace

// The frame's set-up makes the rasterizer's selector the active one: the bounds computer the
// list holds then works out a scaled raster's box (refused before any frame).
TEST(RasterizerFrame, TheSetUpGivesTheBoundsComputerTheScaler)
{
    List list(2);
    Rasterizer r;
    ASSERT_EQ(r.attachDisplayList(list.list.get()), 0u);
    std::vector<uint8_t> bits(64, 0xFF);
    RasterBlock block;
    block.windowPixels = 32, block.windowLines = 16, block.stride = 4, block.planeLayout = 2;
    block.plane[0] = bits.data();
    ModeList modes;
    int32_t box[4] {};
    EXPECT_EQ(r.activeScaler(), nullptr);
    EXPECT_EQ(r.boundsComputer().scaledRasterBox(2, 2.0f, 2.0f, 0, 0, 12, 0, nullptr, 0, &block, box, &modes), 2);
    for (const int32_t type : { 0, 2, 4 }) {
        SCOPED_TRACE(type);
        Lender lender;
        FrameStatus status;
        Begin b;
        b.type = type;
        ASSERT_EQ(begin(r, status, lender, b), 0u);
        EXPECT_NE(r.activeScaler(), nullptr);
        ASSERT_EQ(r.boundsComputer().scaledRasterBox(2, 2.0f, 2.0f, 0, 0, 12, 0, nullptr, 0, &block, box, &modes), 0);
        EXPECT_EQ(std::vector<int32_t>(box, box + 4), (std::vector<int32_t> { 0, 0, 32, 64 }));
        r.releaseFrameBuffers();
    }
}

// The pen sizes of a band's elements: the transform record's factors (a factor of exactly 1 leaves
// its size, 65535 is never scaled), the ratio they leave for the elements after, the pen-width map
// and the smallest pen size.
TEST(RasterizerPens, BandPenSizes)
{
    const uint8_t map[] = { 4, 0, 7, 7, 9, 9 }; // largest index 4
    using T = Rasterizer::PenTransform;
    struct Case {
        const char* name;
        uint16_t sizes[2];
        const T* transform;
        const uint8_t* map;
        uint16_t smallest;
        float ratioBefore;
        uint16_t drawn[2];
        float ratioAfter;
    };
    const T unit { 1, { 1.0f, 2.0f } }, wide { 1, { 2.0f, 1.0f } }, listOwn { 0, { 9.0f, 9.0f } };
    const Case cases[] = {
        { "no map, no record: the first takes the second", { 3, 5 }, nullptr, nullptr, 5, 1.0f, { 5, 5 }, 1.0f },
        { "smallest pen size raises both", { 3, 5 }, nullptr, nullptr, 8, 1.0f, { 8, 8 }, 1.0f },
        { "factor 1 leaves the first, the second follows the ratio", { 10, 7 }, &unit, nullptr, 0, 1.0f, { 10, 20 },
            2.0f },
        { "a ratio below 1 derives the first", { 10, 7 }, &wide, nullptr, 0, 1.0f, { 14, 7 }, 0.5f },
        { "65535 is never scaled, the ratio kept", { 65535, 6 }, &unit, nullptr, 0, 1.0f, { 6, 6 }, 1.0f },
        { "the ratio carried from an earlier element", { 4, 9 }, nullptr, nullptr, 0, 2.0f, { 4, 8 }, 2.0f },
        { "the list's factors for a record without its own", { 4, 6 }, &listOwn, nullptr, 0, 1.0f, { 12, 6 }, 0.5f },
        { "the map covers the first size", { 3, 5 }, nullptr, map, 0, 1.0f, { 7, 11 }, 1.0f },
        { "a size beyond the map follows the ratio", { 6, 5 }, nullptr, map, 0, 1.0f, { 5, 5 }, 1.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rasterizer::BandPens band;
        band.ratio = c.ratioBefore;
        band.map = c.map;
        band.smallest = c.smallest;
        band.aspect = 1.5f;
        band.listFactors[0] = 2.0f, band.listFactors[1] = 1.0f;
        uint16_t sizes[2] = { c.sizes[0], c.sizes[1] };
        Rasterizer::bandPenSizes(band, sizes, c.transform);
        EXPECT_EQ(sizes[0], c.drawn[0]);
        EXPECT_EQ(sizes[1], c.drawn[1]);
        EXPECT_FLOAT_EQ(band.ratio, c.ratioAfter);
    }
    // Once the map was used in a band, sizes beyond it keep their own values.
    Rasterizer::BandPens band;
    band.map = map;
    uint16_t first[2] = { 2, 2 }, later[2] = { 6, 5 };
    Rasterizer::bandPenSizes(band, first, nullptr);
    Rasterizer::bandPenSizes(band, later, nullptr);
    EXPECT_EQ(later[0], 6);
    EXPECT_EQ(later[1], 5);
}

// Bands of a frame take the list's answers (its pen-width map under 71, its smallest pen size
// under 59) and each starts afresh: a lookup in the map leaves a later pen the map does not cover
// as it is only in the same band, and the ratio a record left goes with its band.
TEST(RasterizerPens, EachBandStartsFromTheListsPens)
{
    static const uint8_t map[] = { 4, 0, 7, 7, 9, 9 };
    List list(1);
    DlOption mapOption, smallest;
    mapOption.words[0] = reinterpret_cast<intptr_t>(map);
    smallest.words[0] = 3;
    list.list->setOption(71, mapOption);
    list.list->setOption(59, smallest);
    Rasterizer r;
    ASSERT_EQ(r.attachDisplayList(list.list.get()), 0u);
    Lender lender;
    FrameStatus status;
    ASSERT_EQ(begin(r, status, lender, Begin {}), 0u);
    using T = Rasterizer::PenTransform;
    const T doubling { 1, { 1.0f, 2.0f } };
    struct Pen {
        uint16_t sizes[2];
        const T* transform;
    };
    struct Band final : BandSource {
        std::vector<Pen> pens;
        std::vector<uint32_t> drawn;
        int32_t bandLines(const FrameStatus&) override { return 32; }
        uint32_t drawBand(Rasterizer& r, StripTarget&) override
        {
            for (const Pen& p : pens)
                drawn.push_back(r.bandPen(p.sizes, p.transform));
            return 0;
        }
        uint32_t bandDone(FrameStatus&) override { return kBandComplete; }
    } band;
    std::vector<uint8_t> plane(size_t(status.bytesPerLine) * 32);
    r.setBandSource(&band);
    auto pen = [](uint32_t lines, uint32_t pixels) { return lines | pixels << 16; };
    struct Case {
        const char* name;
        std::vector<Pen> pens;
        std::vector<uint32_t> drawn;
    } const cases[] = {
        { "a lookup, then a pen beyond the map", { { { 2, 2 }, nullptr }, { { 6, 5 }, nullptr } },
            { pen(7, 7), pen(6, 5) } },
        { "the next band: the same pen follows the ratio", { { { 6, 5 }, nullptr } }, { pen(5, 5) } },
        { "a record's ratio for the elements after it", { { { 6, 5 }, &doubling }, { { 6, 5 }, nullptr } },
            { pen(6, 12), pen(6, 12) } },
        { "a band without the record: ratio 1.0 again, raised to the smallest size", { { { 5, 2 }, nullptr } },
            { pen(3, 3) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        band.pens = c.pens, band.drawn.clear();
        ASSERT_EQ(r.rasterizeBand(plane.data(), nullptr, nullptr, nullptr, status), 0u);
        EXPECT_EQ(band.drawn, c.drawn);
    }
    // The lines any band may draw an element with: a lookup before it or none, the ratio 1.0 or
    // its record's.
    const Rasterizer::BandPens& frame = r.framePens();
    EXPECT_EQ(frame.smallest, 3);
    const uint16_t beyond[2] = { 6, 5 }, narrow[2] = { 5, 9 };
    EXPECT_EQ(Rasterizer::widestPenLines(frame, beyond, nullptr), 6);
    EXPECT_EQ(Rasterizer::widestPenLines(frame, narrow, nullptr), 9);
    const T halving { 1, { 2.0f, 1.0f } };
    EXPECT_EQ(Rasterizer::widestPenLines(frame, beyond, &halving), 12);
    r.releaseFrameBuffers();

    // A frame holding a record that halves the ratio: a later pen without a record may be drawn
    // after it in one band, its first size then twice its second. Every band of the frame may
    // draw it so, and one whose first factor is zero keeps the ratio too.
    List halved(0);
    ASSERT_EQ(halved.list->setPenWidth(2, 1), 0u);
    DlPath path {};
    path.count = 2;
    path.kinds[0] = 1, path.kinds[1] = 0;
    path.points[1][1] = 10;
    ASSERT_EQ(halved.list->addVectorPath(path, 0), 0u);
    Rasterizer h;
    ASSERT_EQ(h.attachDisplayList(halved.list.get()), 0u);
    ASSERT_EQ(begin(h, status, lender, Begin {}), 0u);
    const T none { 1, { 0.0f, 3.0f } };
    EXPECT_EQ(Rasterizer::widestPenLines(h.framePens(), beyond, nullptr), 10);
    EXPECT_EQ(Rasterizer::widestPenLines(h.framePens(), beyond, &none), 30); // 5 x 3 over 1/2
    EXPECT_EQ(Rasterizer::widestPenLines(h.framePens(), beyond, &doubling), 6);
    Rasterizer::BandPens pens = h.framePens();
    uint16_t first[2] = { 2, 2 }, later[2] = { 6, 5 };
    Rasterizer::bandPenSizes(pens, first, &halving);
    Rasterizer::bandPenSizes(pens, later, nullptr);
    EXPECT_EQ(later[0], 10);
    h.releaseFrameBuffers();
}

// A grant below its minimum fails the frame: bit 2, no band is drawn, and every block granted
// (the short one too) goes back at the next set-up.
TEST(RasterizerFrame, AGrantBelowTheMinimumFailsTheFrame)
{
    List list(4);
    list.list->markFinal(1);
    const Scene scene = sceneOf();
    // A list that leaves black to the output's planes: its four-plane frames ask for error lines.
    rastertest::AnsweringList ownBlack(*list.list, 0, 0);
    struct Case {
        int32_t id;
        Begin b;
        uint64_t shortBy;
        bool fourPlanes { false }; // the list leaves black to the output's planes
    };
    const Case cases[] = {
        { 17, { 0 }, 1 },
        { 1, { 0 }, 36864 - 287 },
        { 1, { 1 }, 36864 - 287 },
        { 16, { 2, 2, 100 }, 8, true },
        { 18, { 2, 1, 50 }, 8 },
        // Element nodes: 1,001 preferred, 2 x 4 + 1 the minimum.
        { 0, { 0 }, 48 * (1001 - 9) + 8 },
        { 0, { 4 }, 48 * (1001 - 9) + 8 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("id " + std::to_string(c.id) + " type " + std::to_string(c.b.type));
        Rasterizer r;
        ASSERT_EQ(r.attachDisplayList(c.fourPlanes ? &ownBlack : list.list.get()), 0u);
        Lender lender;
        lender.shortId = c.id;
        lender.shortBy = c.shortBy;
        FrameStatus status;
        status.frameComplete = 7;
        EXPECT_EQ(begin(r, status, lender, c.b) & kFrameMemoryRefused, kFrameMemoryRefused);
        // The frame's completion is not touched by a set-up that failed.
        EXPECT_EQ(status.frameComplete, 7);
        ASSERT_NE(lender.request(c.id), nullptr);
        EXPECT_FALSE(lender.held.empty());
        std::vector<uint8_t> planes[4];
        uint8_t* p[4] {};
        for (int k = 0; k < planesOf(c.b.type); ++k) {
            planes[k].assign(size_t(status.bytesPerLine) * 32, 0);
            p[k] = planes[k].data();
        }
        TestBand band;
        band.scene = &scene;
        band.lines = 32;
        r.setBandSource(&band);
        EXPECT_EQ(r.rasterizeBand(p[0], p[1], p[2], p[3], status), kFrameMemoryRefused);
        EXPECT_EQ(band.drawn, 0);
        for (int k = 0; k < planesOf(c.b.type); ++k)
            EXPECT_TRUE(std::all_of(planes[k].begin(), planes[k].end(), [](uint8_t v) { return v == 0; }));
        // The next frame hands back everything the failed one was granted, then starts over.
        const size_t granted = lender.held.size();
        const int before = lender.releases;
        lender.shortId = -1;
        lender.used = lender.memory.size() * 4; // the upper half for the next frame
        lender.calls.clear();
        std::map<void*, int32_t> failed = lender.held;
        EXPECT_EQ(begin(r, status, lender, c.b), 0u);
        EXPECT_EQ(lender.releases - before, int(granted));
        for (const auto& [block, id] : failed)
            EXPECT_EQ(lender.held.count(block), 0u) << id;
        EXPECT_EQ(lender.foreign, 0);
    }
}

// Every block goes back once: at the next frame's set-up and at the end of the frame, each block
// zeroed; a band that only completes keeps them.
TEST(RasterizerFrame, EveryBlockGoesBackAtTheNextFrameAndAtTheFrameEnd)
{
    List list(4);
    const Scene scene = sceneOf();
    Rasterizer r;
    ASSERT_EQ(r.attachDisplayList(list.list.get()), 0u);
    Lender lender;
    FrameStatus status;
    const Begin b { 2, 2, 30, 0, 32, 256 };
    ASSERT_EQ(begin(r, status, lender, b), 0u);
    const size_t first = lender.held.size();
    ASSERT_EQ(first, 4u); // 17, 1, 18, 0 (black made per band: no error lines)
    lender.used = lender.memory.size() * 4;
    ASSERT_EQ(begin(r, status, lender, b), 0u);
    EXPECT_EQ(lender.releases, int(first));
    EXPECT_EQ(lender.held.size(), first);

    std::vector<uint8_t> planes[4];
    for (auto& plane : planes)
        plane.assign(size_t(status.bytesPerLine) * 32, 0);
    TestBand band;
    band.scene = &scene;
    band.lines = 32;
    r.setBandSource(&band);
    struct Ending {
        uint32_t word;
        uint32_t result;
        int32_t complete;
        bool released;
    };
    for (const Ending& e : { Ending { kBandComplete, 0, 0, false }, Ending { kFrameEnded, kFrameEnded, 1, true },
             Ending { kFrameEndedAbort, kFrameEndedAbort, 1, true }, Ending { 0, 2, 0, false } }) {
        SCOPED_TRACE(e.word);
        r.releaseFrameBuffers();
        lender.restart();
        ASSERT_EQ(begin(r, status, lender, b), 0u);
        const int before = lender.releases;
        band.end = e.word;
        EXPECT_EQ(
            r.rasterizeBand(planes[0].data(), planes[1].data(), planes[2].data(), planes[3].data(), status), e.result);
        EXPECT_EQ(status.frameComplete, e.complete);
        EXPECT_EQ(lender.held.empty(), e.released);
        EXPECT_EQ(lender.releases - before, e.released ? int(first) : 0);
        EXPECT_EQ(lender.foreign, 0);
        for (int32_t id : { 0, 1, 17, 18 })
            EXPECT_EQ(r.frameBuffer(id).memory == nullptr && r.frameBuffer(id).size == 0, e.released) << id;
        // After the end no band is drawn until the next set-up.
        if (e.released) {
            EXPECT_EQ(r.rasterizeBand(planes[0].data(), planes[1].data(), planes[2].data(), planes[3].data(), status),
                kFrameMemoryRefused);
        }
    }
}

// The status record: flags cleared and the band's first line and width set by beginFrame; an area
// element left out sets flag 2; the mask line counter runs on over bands and frames.
TEST(RasterizerFrame, TheStatusRecordAndTheMaskLineCounter)
{
    List list(1);
    Rasterizer r;
    ASSERT_EQ(r.attachDisplayList(list.list.get()), 0u);
    Lender lender;
    FrameStatus status;
    status.flags = 0xFF;
    status.frameComplete = 1;
    ASSERT_EQ(begin(r, status, lender, Begin { 0, 1, 100, 40, 16, 128 }), 0u);
    EXPECT_EQ(status.flags, 0);
    EXPECT_EQ(status.firstLine, 40);
    EXPECT_EQ(status.lineWidth, 128);
    EXPECT_EQ(status.frameComplete, 0);
    EXPECT_EQ(r.maskLineCounter(), 0u);

    // A polygon of more pieces than the edge pool holds is left out.
    Scene many;
    for (int k = 0; k < 3000; ++k)
        many.points.insert(many.points.end(), { 40 + (k % 2) * 15, k % 128 });
    many.counts = { 3000 };
    RasterElement e;
    e.kind = RasterElement::kPolygon;
    e.points = many.points.data();
    e.counts = many.counts.data();
    e.contours = 1;
    many.elements.push_back(e);
    std::vector<uint8_t> plane(size_t(status.bytesPerLine) * 16);
    TestBand band;
    band.scene = &many;
    band.lines = 16;
    r.setBandSource(&band);
    EXPECT_EQ(r.rasterizeBand(plane.data(), nullptr, nullptr, nullptr, status), kFrameMemoryRefused);
    EXPECT_EQ(status.flags & kAreaElementFailed, kAreaElementFailed);
    EXPECT_EQ(r.maskLineCounter(), 16u);
    band.scene = nullptr;
    band.lines = 9;
    status.firstLine = 56;
    EXPECT_EQ(r.rasterizeBand(plane.data(), nullptr, nullptr, nullptr, status), 0u);
    EXPECT_EQ(status.flags & kAreaElementFailed, kAreaElementFailed); // kept until the next frame
    // The band as the source saw it: from the status record's first line, the source's lines.
    const BandRecord& b = band.seen;
    EXPECT_EQ(b.lines, 9);
    EXPECT_EQ(b.lineWidth, 128);
    EXPECT_EQ(b.stride, 16);
    EXPECT_EQ(b.firstRow, 56);
    EXPECT_EQ(b.lastRow, 64);
    EXPECT_EQ(b.firstColumn, 0);
    EXPECT_EQ(b.lastColumn, 127);
    EXPECT_EQ(b.planes[0], plane.data());
    EXPECT_EQ(b.planes[1], nullptr);
    EXPECT_EQ(r.maskLineCounter(), 25u);
    r.releaseFrameBuffers();
    lender.restart();
    ASSERT_EQ(begin(r, status, lender, Begin { 0, 1, 100, 0, 16, 128 }), 0u);
    EXPECT_EQ(status.flags, 0);
    EXPECT_EQ(r.maskLineCounter(), 25u);
}

// Bands through rasterizeBand are the bytes of the same elements drawn strip by strip from one
// piece of memory, in every output type.
TEST(RasterizerFrame, BandsAreTheBytesOfTheStripsOfOnePiece)
{
    const Scene scene = sceneOf();
    constexpr int32_t kWidth = 256, kRows = 100, kBand = 23;
    for (int32_t type = 0; type <= 4; ++type) {
        SCOPED_TRACE(type);
        const int32_t lineBytes = lineBytesOf(type, kWidth);
        const int planes = planesOf(type);
        const uint8_t paper = type >= 3 ? 0xFF : 0;
        std::vector<uint8_t> want[4], got[4];
        for (int p = 0; p < planes; ++p) {
            want[p].assign(size_t(lineBytes) * kRows, paper);
            got[p].assign(size_t(lineBytes) * kRows, paper);
        }
        const uint8_t percentage = 40;
        // The strips of one piece. Four planes (the list makes black per band) are drawn as
        // three, their black made after each strip.
        {
            Rasterizer r;
            std::vector<uint64_t> memory(1 << 17);
            const HalftoneSet set = setOf(type);
            ColourSetup colour { &set, type == 2 ? 1 : type, percentage };
            colour.blackPerBand = type == 2;
            ASSERT_TRUE(r.prepare(memory.data(), memory.size() * 8, scene.elements.data(),
                int32_t(scene.elements.size()), ClipRect { 0, 0, INT32_MAX - 1, kWidth - 1 }, 64, 1.0f, &colour));
            ASSERT_EQ(r.colourResult(), 0);
            for (int32_t first = 0; first < kRows; first += kBand) {
                StripTarget t;
                StripTarget::Geometry g;
                g.colourMode = type, g.width = kWidth, g.lineBytes = lineBytes, g.firstRow = first;
                g.rows = std::min(kBand, kRows - first);
                for (int p = 0; p < planes; ++p)
                    g.planes[p] = want[p].data() + size_t(first) * size_t(lineBytes);
                StripTarget::Geometry drawn = g;
                if (type == 2)
                    drawn.colourMode = 1, drawn.planes[3] = nullptr, drawn.blackFromColour = true;
                ASSERT_TRUE(t.attach(drawn));
                for (size_t i = 0; i < scene.elements.size(); ++i)
                    EXPECT_EQ(r.renderElement(int32_t(i), scene.elements[i], t), 0);
                StripTarget four;
                ASSERT_TRUE(four.attach(g));
                r.finishStrip(four);
            }
        }
        // The bands of a frame.
        List list(int(scene.elements.size()));
        Rasterizer r;
        ASSERT_EQ(r.attachDisplayList(list.list.get()), 0u);
        Lender lender;
        FrameStatus status;
        ASSERT_EQ(begin(r, status, lender, Begin { type, 1, percentage, 0, kBand, kWidth }), 0u);
        TestBand band;
        band.scene = &scene;
        r.setBandSource(&band);
        for (int32_t first = 0; first < kRows; first += kBand) {
            band.lines = std::min(kBand, kRows - first);
            status.firstLine = first;
            uint8_t* p[4] {};
            for (int k = 0; k < planes; ++k)
                p[k] = got[k].data() + size_t(first) * size_t(lineBytes);
            ASSERT_EQ(r.rasterizeBand(p[0], p[1], p[2], p[3], status), 0u);
            // The merger of a four-plane frame making black per band has the three colour planes.
            EXPECT_EQ(band.seenTarget.colourMode, type == 2 ? 1 : type);
            EXPECT_EQ(band.seenTarget.planes[3], nullptr);
            EXPECT_EQ(band.seenTarget.blackFromColour, type == 2);
        }
        if (type == 2) {
            // Black is where C, M and Y were all inked: none of it is left on three planes, and
            // colour stays under it only where the masks (60 % of the cell) keep it.
            const Bitmap1b* mask = r.blackMasks(0);
            ASSERT_NE(mask, nullptr);
            int kept = 0, black = 0;
            for (size_t b = 0; b < got[0].size(); ++b) {
                EXPECT_EQ(got[0][b] & got[1][b] & got[2][b] & ~got[3][b], 0) << b;
                black += __builtin_popcount(got[3][b]);
                kept += __builtin_popcount(got[0][b] & got[3][b]);
                const int32_t row = int32_t(b / size_t(lineBytes)), column = int32_t(b % size_t(lineBytes)) * 8;
                for (int k = 0; k < 8; ++k) {
                    if ((got[0][b] & got[3][b]) >> (7 - k) & 1) {
                        EXPECT_TRUE(mask->pixel(uint16_t(row % 32), uint16_t((column + k) % 32))) << row;
                    }
                }
            }
            EXPECT_GT(black, 0);
            EXPECT_GT(kept, 0);
            EXPECT_LT(kept, black);
        }
        bool inked = false;
        for (int p = 0; p < planes; ++p) {
            EXPECT_EQ(got[p], want[p]) << "plane " << p;
            inked = inked || std::any_of(got[p].begin(), got[p].end(), [&](uint8_t v) { return v != paper; });
        }
        EXPECT_TRUE(inked);
    }
}

// The black-removal masks of a four-plane frame: none when all colour under black goes, else the
// part of the cell's positions that keeps it.
TEST(RasterizerFrame, PatternPlanesByOutputType)
{
    List list(1);
    // A list that leaves black to the output's planes (operation 33 answering 0).
    rastertest::AnsweringList ownBlack(*list.list, 0, 0);
    struct Case {
        int32_t type;
        bool blackPerBand;
        int planes;
        uint64_t bytes; // each, for 30 patterns
        int32_t layout;
    } const cases[] = { { 0, true, 1, 240, 1 }, { 1, true, 3, 80, 3 }, { 2, false, 4, 60, 4 },
        { 2, true, 3, 80, 3 } }; // four planes making black per band: three
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << (c.blackPerBand ? " black per band" : ""));
        Rasterizer r;
        ASSERT_EQ(r.attachDisplayList(c.blackPerBand ? list.list.get() : &ownBlack), 0u);
        Lender lender;
        FrameStatus status;
        ASSERT_EQ(begin(r, status, lender, Begin { c.type }), 0u);
        lender.calls.clear();
        EXPECT_EQ(r.allocatePatternPlanes(0), 2u);
        ASSERT_EQ(r.allocatePatternPlanes(30), 0u);
        EXPECT_EQ(r.patternPlaneLayout(), c.layout);
        for (int k = 0; k < 4; ++k) {
            const Lender::Call* call = lender.request(12 + k);
            if (k >= c.planes) {
                EXPECT_EQ(call, nullptr) << k;
                EXPECT_EQ(r.patternPlane(k), nullptr) << k;
                continue;
            }
            ASSERT_NE(call, nullptr) << k;
            EXPECT_EQ(call->request.preferred, c.bytes) << k;
            EXPECT_EQ(call->request.minimum, 0u) << k;
            EXPECT_EQ(r.patternPlane(k), r.patternPlaneBlocks(k).memory) << k;
            EXPECT_NE(r.patternPlane(k), nullptr) << k;
        }
        const int before = lender.releases;
        r.releasePatternPlanes();
        EXPECT_EQ(lender.releases - before, c.planes);
        EXPECT_EQ(lender.foreign, 0);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(r.patternPlane(k), nullptr) << k;
        EXPECT_EQ(r.patternPlaneLayout(), c.layout);
        r.releaseFrameBuffers();
    }
}

// The image routine's scaler descriptor: the geometry of the source, the 8-bit line layout of
// its own, and grey unless the frame is a colour one and the destination has a second plane.
TEST(RasterizerFrame, ImageDescriptorsTakeTheSourcesGeometryAndAnEightBitLayout)
{
    List list(1);
    RasterBlock source;
    source.originLine = 7, source.originPixel = -3, source.verticalFactor = 2.5f, source.horizontalFactor = 0.75f;
    source.blockKey = 41, source.windowFirstLine = 5, source.windowFirstPixel = 9, source.windowPixels = 123;
    source.windowLines = 17, source.bitOffset = 6, source.stride = 16, source.orientation = 3, source.planeSize = 272;
    source.planeLayout = 2;
    uint8_t planes[3] {};
    struct Case {
        int32_t frameType;
        bool secondPlane;
        int32_t pixelType;
    } const cases[] = { { 0, true, 1 }, { 0, false, 1 }, { 4, true, 0 }, { 4, false, 1 }, { 1, true, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frameType << " " << c.secondPlane);
        Rasterizer r;
        ASSERT_EQ(r.attachDisplayList(list.list.get()), 0u);
        Lender lender;
        FrameStatus status;
        ASSERT_EQ(begin(r, status, lender, Begin { c.frameType }), 0u);
        RasterBlock d;
        d.originLine = d.originPixel = d.blockKey = d.windowFirstLine = d.windowFirstPixel = -77;
        d.windowPixels = d.windowLines = d.bitOffset = d.stride = d.planeSize = -77;
        d.orientation = 9, d.planeLayout = 5;
        d.plane[0] = &planes[0], d.plane[1] = c.secondPlane ? &planes[1] : nullptr, d.plane[2] = &planes[2];
        r.copyImageGeometry(source, d);
        EXPECT_EQ(d.originLine, 7);
        EXPECT_EQ(d.originPixel, -3);
        EXPECT_EQ(d.verticalFactor, 2.5f);
        EXPECT_EQ(d.horizontalFactor, 0.75f);
        EXPECT_EQ(d.blockKey, 41);
        EXPECT_EQ(d.windowFirstLine, 5);
        EXPECT_EQ(d.windowFirstPixel, 9);
        EXPECT_EQ(d.windowPixels, 123);
        EXPECT_EQ(d.windowLines, 17);
        EXPECT_EQ(d.bitOffset, 6);
        EXPECT_EQ(d.stride, 123);
        EXPECT_EQ(d.orientation, 0);
        EXPECT_EQ(d.planeSize, 123 * 17);
        EXPECT_EQ(d.planeLayout, c.pixelType);
        EXPECT_EQ(d.plane[0], &planes[0]);
        EXPECT_EQ(d.plane[2], &planes[2]);
        r.releaseFrameBuffers();
    }
}

TEST(RasterizerFrame, BlackMasksKeepTheirPartOfTheCell)
{
    List list(1);
    struct Case {
        uint8_t percentage;
        int on; // of the 1,024 pixels of the built-in cell
    };
    for (const Case& c : { Case { 100, -1 }, Case { 0, 1024 }, Case { 50, 512 }, Case { 99, 10 } }) {
        SCOPED_TRACE(int(c.percentage));
        Rasterizer r;
        ASSERT_EQ(r.attachDisplayList(list.list.get()), 0u);
        Lender lender;
        FrameStatus status;
        ASSERT_EQ(begin(r, status, lender, Begin { 2, 1, c.percentage }), 0u);
        if (c.on < 0) {
            EXPECT_EQ(lender.request(18), nullptr);
            EXPECT_EQ(r.blackMasks(0), nullptr);
            continue;
        }
        const Bitmap1b* mask = r.blackMasks(0);
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(mask->width, 32);
        EXPECT_EQ(mask->height, 32);
        int on = 0;
        for (uint16_t row = 0; row < 32; ++row)
            for (uint16_t column = 0; column < 32; ++column)
                on += mask->pixel(row, column);
        EXPECT_EQ(on, c.on);
        // One cell for all planes: one mask.
        EXPECT_EQ(r.blackMasks(1), mask);
        EXPECT_EQ(r.blackMasks(2), mask);
        // The mask lives in buffer 18, 16 bytes after its start.
        EXPECT_EQ(mask->data, static_cast<uint8_t*>(r.maskBlocks(0).memory) + 16);
    }
}

// Black-removal masks are built for any one-bit frame whose list makes black per band
// (operation 33) while some colour stays under it: mask 0 from the primary cell in buffer 18,
// masks 1 and 2 from the cells of level tables 2 and 3 in buffers 19 and 20 when a colour frame
// has cells of its own per plane, else the same mask as plane 0.
TEST(RasterizerFrame, BlackMasksByFrame)
{
    List list(1);
    HalftoneCell own[8];
    HalftoneSet separate {};
    for (int k = 0; k < 8; ++k) {
        own[k] = RasterProcessor::builtInCell();
        separate.cells[k] = &own[k];
    }
    struct Case {
        const char* name;
        int32_t type;
        int op33;
        uint8_t percentage;
        const HalftoneSet* cells; // null: one cell for all planes
        std::vector<int32_t> ids; // of 18, 19 and 20, in the order asked
    };
    const Case cases[] = {
        { "grey", 0, 1, 40, &separate, { 18 } },
        { "three planes, one cell", 1, 1, 40, nullptr, { 18 } },
        { "three planes, a cell each", 1, 1, 40, &separate, { 18, 19, 20 } },
        { "four planes set up as three", 2, 1, 40, &separate, { 18, 19, 20 } },
        { "four planes, black of its own", 2, 0, 40, &separate, {} },
        { "a list without black per band", 1, 0, 40, nullptr, {} },
        { "all colour removed", 1, 1, 100, &separate, {} },
        { "grey keeping all colour", 0, 1, 0, nullptr, { 18 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rastertest::AnsweringList answering(*list.list, c.op33, c.op33);
        Rasterizer r;
        ASSERT_EQ(r.attachDisplayList(&answering), 0u);
        Lender lender;
        FrameStatus status;
        Begin b { c.type, 1, c.percentage };
        b.cells = c.cells;
        ASSERT_EQ(begin(r, status, lender, b), 0u);
        std::vector<int32_t> ids;
        for (const Lender::Call& call : lender.calls)
            if (call.id >= 18 && call.id <= 20)
                ids.push_back(call.id);
        EXPECT_EQ(ids, c.ids);
        if (c.ids.empty()) {
            for (int p = 0; p < 3; ++p)
                EXPECT_EQ(r.blackMasks(p), nullptr) << p;
            continue;
        }
        for (int p = 0; p < 3; ++p) {
            SCOPED_TRACE(p);
            const Bitmap1b* mask = r.blackMasks(p);
            ASSERT_NE(mask, nullptr);
            // Each mask in its own buffer, 16 bytes after its start; or plane 0's.
            const int owner = p < int(c.ids.size()) ? p : 0;
            EXPECT_EQ(mask, r.blackMasks(owner));
            EXPECT_EQ(mask->data, static_cast<uint8_t*>(r.maskBlocks(owner).memory) + 16);
            int on = 0;
            for (uint16_t row = 0; row < 32; ++row)
                for (uint16_t column = 0; column < 32; ++column)
                    on += mask->pixel(row, column);
            EXPECT_EQ(on, 1024 * (100 - c.percentage) / 100);
        }
        r.releaseFrameBuffers();
    }
}

TEST(RasterizerFrame, InkTablesComeFromBuffer17)
{
    List list(1);
    Rasterizer r;
    ASSERT_EQ(r.attachDisplayList(list.list.get()), 0u);
    Lender lender;
    FrameStatus status;
    ASSERT_EQ(begin(r, status, lender, Begin {}), 0u);
    const MemoryBlock& tables = r.inkTableBlock();
    ASSERT_EQ(tables.size, 2048u);
    // The converter computed the four tables into it, 512 bytes apart.
    const auto* t = static_cast<const uint16_t*>(tables.memory);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(r.inkTableStarts(k), t + 256 * (k + 1));
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(std::any_of(t + 256 * k, t + 256 * (k + 1), [](uint16_t v) { return v != 0; })) << k;
    r.releaseFrameBuffers();
    lender.restart();
    lender.shortId = 17;
    lender.shortBy = 8;
    EXPECT_EQ(r.allocateInkTables(), kFrameMemoryRefused);
    lender.shortId = -1;
    EXPECT_EQ(r.allocateInkTables(), 0u);
}

// Each frame's set-up reads the list's pattern table: the entries in number order with their
// words and tiles, a colour pattern's three components and any other entry's own pattern in its
// form (byte or one-bit); a pattern defined again before the next frame is read in its new form.
TEST(RasterizerFrame, TheSetUpReadsThePatternTable)
{
    List list(1);
    const uint8_t bits[2] { 0xA5, 0x5A };
    const uint8_t grey[4] { 0, 10, 20, 30 };
    const uint8_t colour[6] { 1, 2, 3, 4, 5, 6 };
    const uint8_t none[3] { 0, 0, 0 }, white[3] { 255, 255, 255 };
    ASSERT_EQ(list.list->definePattern(bits, 8, 2, 5), 0u);
    ASSERT_EQ(list.list->defineBytePattern(grey, 2, 2, 1, none, 3), 0u);
    ASSERT_EQ(list.list->defineBytePattern(colour, 2, 1, 3, white, 9), 0u);
    Rasterizer r;
    ASSERT_EQ(r.attachDisplayList(list.list.get()), 0u);
    EXPECT_TRUE(r.patternTable().empty());
    Lender lender;
    FrameStatus status;
    ASSERT_EQ(begin(r, status, lender, Begin {}), 0u);
    struct Row {
        uint16_t number;
        bool colour;
        uint16_t width, height;
        uint8_t components;
        const uint8_t* data;
    } const rows[] = { { 3, false, 2, 2, 1, grey }, { 5, false, 8, 2, 0, bits }, { 9, true, 2, 1, 3, colour } };
    const std::vector<FramePattern>& table = r.patternTable();
    ASSERT_EQ(table.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const Row& w = rows[i];
        const FramePattern& p = table[i];
        SCOPED_TRACE(w.number);
        EXPECT_EQ(p.colour, w.colour);
        EXPECT_EQ(p.words[3], w.colour ? kFrameColourPattern : uint16_t(i)); // ids: entry indexes
        EXPECT_EQ(p.tiles[0], i);
        for (int k = 0; k < (w.colour ? 3 : 1); ++k) {
            ASSERT_TRUE(p.found[k]) << k;
            EXPECT_EQ(p.patterns[k].width, w.width);
            EXPECT_EQ(p.patterns[k].height, w.height);
            EXPECT_EQ(p.patterns[k].components, w.components);
            EXPECT_EQ(std::memcmp(p.patterns[k].data, w.data, w.colour ? 6 : w.components ? 4 : 2), 0);
        }
        EXPECT_EQ(p.found[1], w.colour);
    }
    EXPECT_EQ(table[2].patterns[0].transparent[0], 255);
    // Number 5 becomes a byte pattern: the next frame reads it as one.
    ASSERT_EQ(list.list->defineBytePattern(grey, 2, 2, 1, none, 5), 0u);
    r.releaseFrameBuffers();
    lender.restart();
    ASSERT_EQ(begin(r, status, lender, Begin {}), 0u);
    ASSERT_EQ(r.patternTable().size(), 3u);
    EXPECT_EQ(r.patternTable()[1].patterns[0].components, 1);
    EXPECT_EQ(r.patternTable()[1].patterns[0].width, 2);
}

// A frame's set-up writes the prepared tiles into the list's plane lists and mask list: a one-bit
// pattern (defined under a number above the table's ids, as the graphics layer numbers them)
// repeated into the tile of each of the four plane lists in whole patterns, or scaled by the
// list's factors keeping every inked pixel; a byte pattern's opaque pixels in its mask tile.
TEST(RasterizerFrame, TheSetUpWritesPatternTilesIntoTheListsPlaneLists)
{
    const uint8_t rows[4] { 0xF0, 0x0F, 0xAA, 0x81 }; // 8 x 4
    uint8_t grey[8 * 8] {};
    for (int k = 0; k < 64; ++k)
        grey[k] = (k / 8 + k % 8) % 3 == 0 ? 0 : 200; // 0: transparent
    const uint8_t transparent[3] { 0, 0, 0 };
    auto bit = [](const DlTile& t, int y, int x) {
        return (t.data[size_t(y) * ((t.width + 7) / 8) + x / 8] >> (7 - x % 8)) & 1;
    };
    struct Case {
        float factors[2];
        uint16_t width, height; // 0: whole patterns of the cell's multiples
        int scale;
    } const cases[] = { { { 1, 1 }, 0, 0, 1 }, { { 2, 2 }, 128, 128, 2 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        List list(1);
        ASSERT_EQ(list.list->definePattern(rows, 8, 4, 1000), 0u);
        ASSERT_EQ(list.list->defineBytePattern(grey, 8, 8, 1, transparent, 1001), 0u);
        DlOption factors;
        factors.values[0] = c.factors[0], factors.values[1] = c.factors[1];
        ASSERT_EQ(list.list->setOption(76, factors), 0u);
        Rasterizer r;
        ASSERT_EQ(r.attachDisplayList(list.list.get()), 0u);
        Lender lender;
        FrameStatus status;
        ASSERT_EQ(begin(r, status, lender, Begin { 0, 0 }), 0u); // ink mode 0: tiles not thinned
        IDisplayList& dl = *list.list;
        DlTile* const lists[4] = { dl.planeList0(), dl.planeList1(), dl.planeList2(), dl.planeList3() };
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            ASSERT_NE(lists[k], nullptr);
            const DlTile& t = lists[k][0];
            if (c.width) {
                EXPECT_EQ(t.width, c.width);
                EXPECT_EQ(t.height, c.height);
            } else {
                const TileSize base = r.patternTileBase();
                EXPECT_EQ(t.width, leastCommonMultiple(base.width, 8));
                EXPECT_EQ(t.height, leastCommonMultiple(base.height, 4));
            }
            ASSERT_GT(t.width, 0);
            ASSERT_GT(t.height, 0);
            int wrong = 0;
            for (int y = 0; y < t.height; ++y)
                for (int x = 0; x < t.width; ++x)
                    wrong += bit(t, y, x) != ((rows[(y / c.scale) % 4] >> (7 - (x / c.scale) % 8)) & 1);
            EXPECT_EQ(wrong, 0);
            // The byte pattern takes no one-bit pattern's tile: on one plane only its screened
            // grey, in list 3.
            if (k < 3) {
                EXPECT_EQ(lists[k][1].width, 0);
            }
        }
        // The grey pattern screened into list 3: ink where it has ink (about 200 / 255 of its
        // pixels), none on its ink-0 pixels.
        const DlTile& screened = lists[3][1];
        ASSERT_EQ(screened.width, dl.maskList()[1].width);
        ASSERT_EQ(screened.height, dl.maskList()[1].height);
        int inked = 0, inkedOnPaper = 0, inkPixels = 0;
        for (int y = 0; y < screened.height; ++y)
            for (int x = 0; x < screened.width; ++x) {
                const bool ink = grey[((y / c.scale) % 8) * 8 + (x / c.scale) % 8] != 0;
                inkPixels += ink;
                (ink ? inked : inkedOnPaper) += bit(screened, y, x);
            }
        EXPECT_EQ(inkedOnPaper, 0);
        EXPECT_NEAR(double(inked) / inkPixels, 200 / 255.0, 0.15);
        // The byte pattern's mask: a bit for each opaque pixel, repeated across the tile.
        const DlTile& mask = dl.maskList()[1];
        ASSERT_GT(mask.width, 0);
        ASSERT_GT(mask.height, 0);
        int wrong = 0;
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
                wrong += bit(mask, y, x) != (grey[((y / c.scale) % 8) * 8 + (x / c.scale) % 8] != 0);
        EXPECT_EQ(wrong, 0);
    }
}

// On three planes a colour pattern's C, M and Y inks are screened into its tiles of plane lists
// 0, 1 and 2: a cyan pattern inks list 0 and leaves lists 1 and 2 empty.
TEST(RasterizerFrame, ColourPatternTilesTakeTheirInksOnThreePlanes)
{
    uint8_t cyan[3 * 8 * 8] {};
    std::fill_n(cyan, 64, uint8_t(255));
    const uint8_t white[3] { 255, 255, 255 };
    List list(1);
    ASSERT_EQ(list.list->defineBytePattern(cyan, 8, 8, 3, white, 1000), 0u);
    Rasterizer r;
    ASSERT_EQ(r.attachDisplayList(list.list.get()), 0u);
    Lender lender;
    FrameStatus status;
    ASSERT_EQ(begin(r, status, lender, Begin { 1, 0 }), 0u);
    IDisplayList& dl = *list.list;
    DlTile* const lists[3] = { dl.planeList0(), dl.planeList1(), dl.planeList2() };
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        ASSERT_NE(lists[k], nullptr);
        const DlTile& t = lists[k][0];
        ASSERT_EQ(t.width, dl.maskList()[0].width);
        ASSERT_EQ(t.height, dl.maskList()[0].height);
        ASSERT_GT(t.width, 0);
        int inked = 0;
        for (size_t b = 0; b < size_t((t.width + 7) / 8) * t.height; ++b)
            inked += __builtin_popcount(t.data[b]);
        EXPECT_EQ(inked, k == 0 ? t.width * t.height : 0);
    }
}

// A byte pattern 97 pixels wide: its common multiple with the 32-pixel cell (3,104) is above the
// cap of 1,536, so its tiles hold 15 whole patterns and the mask repeats with the pattern, with
// no empty end of tile where the fill would show a gap.
TEST(RasterizerFrame, CappedByteTilesHoldWholePatterns)
{
    std::vector<uint8_t> grey(97);
    for (int x = 0; x < 97; ++x)
        grey[size_t(x)] = x % 5 == 0 ? 9 : 200;
    const uint8_t nine[3] { 9, 0, 0 };
    List list(1);
    ASSERT_EQ(list.list->defineBytePattern(grey.data(), 97, 1, 1, nine, 1000), 0u);
    Rasterizer r;
    ASSERT_EQ(r.attachDisplayList(list.list.get()), 0u);
    Lender lender;
    FrameStatus status;
    ASSERT_EQ(begin(r, status, lender, Begin { 0, 0 }), 0u);
    IDisplayList& dl = *list.list;
    const DlTile& mask = dl.maskList()[0];
    const DlTile& tile = dl.planeList3()[0];
    EXPECT_EQ(mask.width, 15 * 97);
    EXPECT_EQ(tile.width, 15 * 97);
    ASSERT_GT(mask.height, 0);
    for (int x = 0; x < 4000; ++x) {
        const int at = x % mask.width;
        ASSERT_EQ((mask.data[at / 8] >> (7 - at % 8)) & 1, x % 97 % 5 == 0 ? 0 : 1) << x;
    }
}

namespace {

// The rasterizer's colour converter, its parameters read and set as the preparation does.
struct ConverterParameters {
    PtrOf<IParameterSet> set;
    explicit ConverterParameters(const Rasterizer& r)
    {
        if (r.colourConverter())
            queryAs(*r.colourConverter(), IParameterSet::iid(), set);
    }
    std::string text(const char* name)
    {
        PtrOf<IParameter> p;
        Parameter::create(p);
        return set && set->GetParameter(name, p) == 1 && p->GetCount() > 0 ? std::string(p->GetString(0)) : "";
    }
    int32_t integer(const char* name)
    {
        PtrOf<IParameter> p;
        Parameter::create(p);
        return set && set->GetParameter(name, p) == 1 && p->GetCount() > 0 ? p->GetInteger(0) : -1;
    }
    void put(const char* name, const char* value)
    {
        PtrOf<IParameter> p;
        Parameter::create(p);
        p->Init(name, 1, 1);
        p->SetString(0, value);
        EXPECT_EQ(set->SetParameter(p), 1) << name;
    }
    void put(const char* name, int32_t value)
    {
        PtrOf<IParameter> p;
        Parameter::create(p);
        p->Init(name, 1, 1);
        p->SetInteger(0, value);
        EXPECT_EQ(set->SetParameter(p), 1) << name;
    }
};

int inkedBits(const DlTile& t)
{
    int inked = 0;
    for (size_t b = 0; b < size_t((t.width + 7) / 8) * t.height; ++b)
        inked += __builtin_popcount(t.data[b]);
    return inked;
}

const char* const kSrgbProfile = "/usr/share/color/icc/sRGB.icc";

} // namespace

// A cyan colour pattern on every one-bit output, with and without a colour-management module
// (the frame's profile entry):
// converted to grey (list 3) on one plane, kept on C of three planes, made C (no black) of four
// planes by the ink generation; the converter left at the last output kind the preparation sent,
// its module back where it was on colour outputs and off on grey ones.
TEST(RasterizerFrame, ColourPatternsAreConvertedForEachOutputType)
{
    uint8_t cyan[3 * 8 * 8] {};
    std::fill_n(cyan, 64, uint8_t(255));
    const uint8_t white[3] { 255, 255, 255 };
    struct Case {
        int32_t type;
        int32_t module;
        int inkedLists; // bit k: list k's tile has ink
        const char* outputType;
        int32_t moduleAfter;
        bool blackPerBand { false };
    } const cases[] = {
        { 0, 0, 0b1000, "GREY", 0 },
        { 1, 0, 0b0001, "CMYK32", 0 }, // nothing to convert: the converter keeps its default
        { 2, 0, 0b0001, "CMYK32", 0 },
        { 0, 3, 0b1000, "GREY", 0 },
        { 1, 3, 0b0001, "CMY24", 3 },
        { 2, 3, 0b0001, "CMYK32", 3 },
        // Four planes whose black is made per band: the patterns of three.
        { 2, 3, 0b0001, "CMY24", 3, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " module " << c.module << " " << c.blackPerBand);
        List list(1);
        ASSERT_EQ(list.list->defineBytePattern(cyan, 8, 8, 3, white, 1000), 0u);
        rastertest::AnsweringList ownBlack(*list.list, c.type == 2 && !c.blackPerBand ? 0 : 1, 0);
        Rasterizer r;
        ASSERT_EQ(r.attachDisplayList(&ownBlack), 0u);
        ConverterParameters parameters(r);
        ASSERT_TRUE(parameters.set);
        // The frame's profile entry names the module.
        const qz::imaging::ProfileEntry entry { 0, kSrgbProfile, nullptr, kSrgbProfile, nullptr, 1, 3, c.module };
        Begin b { c.type, 0 };
        b.profileMode = 1;
        b.profiles = { &entry };
        Lender lender;
        FrameStatus status;
        ASSERT_EQ(begin(r, status, lender, b), 0u);
        IDisplayList& dl = *list.list;
        DlTile* const lists[4] = { dl.planeList0(), dl.planeList1(), dl.planeList2(), dl.planeList3() };
        const DlTile& mask = dl.maskList()[0];
        ASSERT_GT(mask.width, 0);
        EXPECT_EQ(inkedBits(mask), mask.width * mask.height); // every pixel opaque
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            ASSERT_NE(lists[k], nullptr);
            const DlTile& t = lists[k][0];
            const bool planeOfOutput = c.type == 0 ? k == 3 : c.type == 1 || c.blackPerBand ? k < 3 : true;
            if (!planeOfOutput) {
                EXPECT_EQ(t.width, 0);
                continue;
            }
            ASSERT_EQ(t.width, mask.width);
            ASSERT_EQ(t.height, mask.height);
            const int inked = inkedBits(t);
            if (c.inkedLists & (1 << k))
                EXPECT_GT(inked, t.width * t.height / (c.type == 0 ? 8 : 2));
            else
                EXPECT_LT(inked, t.width * t.height / 16);
        }
        EXPECT_EQ(parameters.text("outputType"), c.outputType);
        EXPECT_EQ(parameters.integer("CmmModule"), c.moduleAfter);
    }
}

// A colour pattern's mask leaves out its transparent colour, on a monochrome page going out as
// colour too; a byte pattern leaves out its transparent ink, as a grey pattern or converted to
// colour (three copies of the complement of that ink). Top half: the transparent colour's inks (inks are the
// complements of colours) or the transparent ink; bottom half: ink 10.
TEST(RasterizerFrame, ColourPatternMasksLeaveOutTheTransparentColourOrTheComplementOfTheTransparentInk)
{
    const uint8_t transparent[3] { 10, 200, 30 };
    const uint8_t transparentInk = 90;
    for (const int components : { 3, 1 })
        for (const uint8_t flag : { 0, 1 }) {
            SCOPED_TRACE(testing::Message() << components << " components, flag " << int(flag));
            uint8_t pattern[3 * 8 * 8];
            for (int plane = 0; plane < components; ++plane)
                for (int i = 0; i < 64; ++i)
                    pattern[plane * 64 + i] = i >= 32
                        ? uint8_t(10)
                        : (components == 3 ? uint8_t(255 - transparent[plane]) : transparentInk);
            const uint8_t own[3] { transparentInk, 0, 0 };
            List list(1);
            ASSERT_EQ(list.list->defineBytePattern(
                          pattern, 8, 8, uint8_t(components), components == 3 ? transparent : own, 1000),
                0u);
            Rasterizer r;
            ASSERT_EQ(r.attachDisplayList(list.list.get()), 0u);
            Begin b { 1, 0 };
            b.convertMonochrome = flag;
            Lender lender;
            FrameStatus status;
            ASSERT_EQ(begin(r, status, lender, b), 0u);
            const DlTile& mask = list.list->maskList()[0];
            ASSERT_GT(mask.height, 1);
            const size_t row = size_t((mask.width + 7) / 8);
            // The top row left out, the bottom row opaque.
            EXPECT_EQ(mask.data[0], 0x00);
            EXPECT_EQ(mask.data[row * size_t(mask.height - 1)], 0xFF);
            EXPECT_EQ(inkedBits(mask), mask.width * mask.height / 2);
            r.releaseFrameBuffers();
        }
}

// A conversion that fails stops the preparation: the pattern's tiles and those after it keep
// what they held. Here the module's profile cannot be opened.
TEST(RasterizerFrame, AFailedPatternConversionLeavesTheTiles)
{
    uint8_t cyan[3 * 8 * 8] {};
    std::fill_n(cyan, 64, uint8_t(255));
    uint8_t grey[8 * 8];
    std::fill_n(grey, 64, uint8_t(128));
    const uint8_t white[3] { 255, 255, 255 }, none[3] {};
    List list(1);
    ASSERT_EQ(list.list->defineBytePattern(cyan, 8, 8, 3, white, 1000), 0u);
    ASSERT_EQ(list.list->defineBytePattern(grey, 8, 8, 1, none, 1001), 0u);
    Rasterizer r;
    ASSERT_EQ(r.attachDisplayList(list.list.get()), 0u);
    ConverterParameters parameters(r);
    const char* const missing = "/nonexistent/profile.icc";
    const qz::imaging::ProfileEntry entry { 0, missing, nullptr, missing, nullptr, 1, 3, 3 };
    Begin b { 2, 0 };
    b.profileMode = 1;
    b.profiles = { &entry };
    Lender lender;
    FrameStatus status;
    ASSERT_EQ(begin(r, status, lender, b), 0u); // the frame goes on
    IDisplayList& dl = *list.list;
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(dl.maskList()[k].width, 0) << k;
        EXPECT_EQ(dl.planeList3()[k].width, 0) << k;
    }
    EXPECT_EQ(parameters.integer("CmmModule"), 3);
}

namespace {

// What a probe converter saw: the parameters given to its set ("name=value", in order) and its
// resets; it refuses the interfaces or answers `failResult` for the `failAt`-th parameter named
// `failName` (0: the first) as told.
struct ProbeLog {
    bool refuseSet { false }, refuseProcessing { false };
    std::string failName;
    int failAt { 0 };
    int failResult { 0 };
    std::vector<std::string> sent;
    int resets { 0 };
};

// A colour converter made in place of the rasterizer's own: its parameter set and processing
// interface are its own (they record, then pass on to a real converter inside it); every other
// interface is the inner converter's.
class ProbeConverter : public CBA_BaseComponent, public IProcessing, public IParameterSet {
public:
    static ProbeLog* log;
    // Only the rasterizer's converter (asked for as a colour converter) is a probe; the others
    // made meanwhile (the image processor's) are plain ones.
    static int create(const CBA_UUID& classId, const CBA_UUID& interfaceId, PtrOf<CBA_IBase>& out)
    {
        if (interfaceId != QZ_I_ColorConverter::iid())
            return QZ_C_ColorConverter::CreateInstance(classId, interfaceId, out);
        if (classId != QZ_C_ColorConverter::classId())
            return 0;
        out = PtrOf<CBA_IBase>(static_cast<CBA_BaseComponent*>(new ProbeConverter()));
        return 1;
    }

    int32_t AddRef() override { return CBA_BaseComponent::AddRef(); }
    int32_t Release() override { return CBA_BaseComponent::Release(); }
    int GetInterfaceCount() override { return CBA_BaseComponent::GetInterfaceCount(); }
    void GetInterfaceIds(CBA_UUID* ids) override { CBA_BaseComponent::GetInterfaceIds(ids); }
    const char* GetInterfaceName(int index) override { return CBA_BaseComponent::GetInterfaceName(index); }
    int QueryInterface(const CBA_UUID& id, PtrOf<CBA_IBase>& out) override
    {
        const bool set = id == IParameterSet::iid(), processing = id == IProcessing::iid();
        if ((set && log->refuseSet) || (processing && log->refuseProcessing)) {
            out.release();
            return 2;
        }
        if (set || processing)
            return CBA_BaseComponent::QueryInterface(id, out);
        return m_inner->QueryInterface(id, out);
    }
    void FinalRelease() override { delete this; }

    uint32_t GetParameterCount(int mask) override { return m_set->GetParameterCount(mask); }
    int SetParameter(PtrOf<IParameter> p) override
    {
        const std::string name = p->GetName();
        log->sent.push_back(
            name + "=" + (p->GetType() == 3 ? std::string(p->GetString(0)) : std::to_string(p->GetInteger(0))));
        if (name == log->failName && m_seen[name]++ == log->failAt)
            return log->failResult;
        return m_set->SetParameter(p);
    }
    int GetParameter(const char* name, PtrOf<IParameter> p) override { return m_set->GetParameter(name, p); }
    int GetParameters(PtrOf<IParameter>* a, int mask) override { return m_set->GetParameters(a, mask); }
    uint32_t process(PtrOf<IRasterBuffer> input, PtrOf<IRasterBuffer>& output, PtrOf<CBA_IBase> auxiliary) override
    {
        return m_processing->process(input, output, auxiliary);
    }
    void reset() override
    {
        ++log->resets;
        m_processing->reset();
    }

private:
    ProbeConverter()
    {
        RegisterInterface(IParameterSet::iid(), static_cast<IParameterSet*>(this), "IParameterSet");
        RegisterInterface(IProcessing::iid(), static_cast<IProcessing*>(this), "IProcessing");
        QZ_C_ColorConverter::CreateInstance(QZ_C_ColorConverter::classId(), QZ_I_ColorConverter::iid(), m_inner);
        queryAs(*m_inner, IParameterSet::iid(), m_set);
        queryAs(*m_inner, IProcessing::iid(), m_processing);
    }
    PtrOf<CBA_IBase> m_inner;
    PtrOf<IParameterSet> m_set;
    PtrOf<IProcessing> m_processing;
    std::map<std::string, int> m_seen;
};

ProbeLog* ProbeConverter::log = nullptr;

// Rasterizers made while it lives get a probe converter recording into `log`.
struct ProbeFactory {
    explicit ProbeFactory(ProbeLog& log)
    {
        ProbeConverter::log = &log;
        registerComponentFactory(QZ_C_ColorConverter::classId(), &ProbeConverter::create);
    }
    ~ProbeFactory()
    {
        registerComponentFactory(QZ_C_ColorConverter::classId(), &QZ_C_ColorConverter::CreateInstance);
        ProbeConverter::log = nullptr;
    }
};

using Sent = std::vector<std::string>;

// The colour-management parameters among those sent (the pattern preparation sends others).
Sent settingsOf(const Sent& sent)
{
    Sent out;
    for (const std::string& e : sent)
        for (const char* name : { "CmmModule=", "InputProfile=", "OutputProfile=", "Intent=", "Quality=" })
            if (e.rfind(name, 0) == 0)
                out.push_back(e);
    return out;
}

} // namespace

// The caller's profile list reaches the rasterizer's converter through beginFrame: the entry the
// mode selects (null entries skipped, no more than the count looked at), "CmmModule" alone when
// nothing matches or the entry has no module, and a reset after each application.
TEST(RasterizerColourManagement, TheSelectedSettingsReachTheConverter)
{
    using qz::imaging::ProfileEntry;
    const ProfileEntry kind0 { 0, "in0.icc", "cmyk0.icc", "out0.icc", "outcmyk0.icc", 1, 2, 3 };
    const ProfileEntry kind0NoModule { 0, "in0.icc", nullptr, "out0.icc", nullptr, 1, 2, 0 };
    const ProfileEntry kind0OutputOnly { 0, nullptr, nullptr, "out0.icc", nullptr, 0, 1, 1 };
    const ProfileEntry kind1 { 1, "in1.icc", nullptr, "out1.icc", nullptr, 3, 0, 1 };
    const ProfileEntry kind2 { 2, "in2.icc", nullptr, "out2.icc", nullptr, 2, 3, 3 };
    const Sent sent0 { "CmmModule=3", "InputProfile=in0.icc", "OutputProfile=out0.icc", "Intent=1", "Quality=2" };
    const Sent sent1 { "CmmModule=1", "InputProfile=in1.icc", "OutputProfile=out1.icc", "Intent=3", "Quality=0" };
    const Sent sent2 { "CmmModule=3", "InputProfile=in2.icc", "OutputProfile=out2.icc", "Intent=2", "Quality=3" };
    auto join = [](Sent a, const Sent& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* what;
        int32_t mode;
        std::vector<const ProfileEntry*> list;
        int32_t count; // -1: the list's size
        Sent sent;
    } const cases[] = {
        { "mode 0", 0, { &kind0 }, -1, { "CmmModule=0" } },
        { "mode 1, the kind-0 entry after the others", 1, { &kind2, nullptr, &kind1, &kind0 }, -1, sent0 },
        { "mode 1, only a kind-2 entry", 1, { &kind2 }, -1, { "CmmModule=0" } },
        { "mode 1, the kind-0 entry beyond the count", 1, { &kind2, &kind0 }, 1, { "CmmModule=0" } },
        { "an entry without a module", 1, { &kind0NoModule }, -1, { "CmmModule=0" } },
        { "no input profile", 1, { &kind0OutputOnly }, -1,
            { "CmmModule=1", "OutputProfile=out0.icc", "Intent=0", "Quality=1" } },
        { "mode 2: kind 2 for the set-up, kind 1 after", 2, { &kind1, &kind2 }, -1, join(sent2, sent1) },
        { "mode 2 without a kind-1 entry", 2, { &kind2 }, -1, join(sent2, { "CmmModule=0" }) },
        { "mode 2 without a list", 2, {}, -1, { "CmmModule=0", "CmmModule=0" } },
    };
    for (const Case& c : cases)
        for (const int32_t type : { 0, 4 }) {
            SCOPED_TRACE(testing::Message() << c.what << ", type " << type);
            ProbeLog log;
            const ProbeFactory factory(log);
            List list(1);
            Rasterizer r;
            ASSERT_EQ(r.attachDisplayList(list.list.get()), 0u);
            Begin b { type, 0 };
            b.profileMode = c.mode;
            b.profiles = c.list;
            const HalftoneSet set = setOf(type);
            const PixelTranslationTable translation = translationOf(100);
            const int32_t description[4] { 0, 0, 0, 1001 };
            Lender lender;
            FrameStatus status;
            EXPECT_EQ(r.beginFrame(status, &set, &translation, description, &Lender::allocate, &Lender::release,
                          &lender, 0, 32, 256, 0, 1, 2, c.mode, c.count < 0 ? int32_t(c.list.size()) : c.count,
                          c.list.empty() ? nullptr : c.list.data(), 0),
                0u);
            EXPECT_EQ(settingsOf(log.sent), c.sent);
            EXPECT_EQ(log.resets, c.mode == 2 ? 2 : 1);
            // And holds the last of them.
            const std::string& last = *std::find_if(
                c.sent.rbegin(), c.sent.rend(), [](const std::string& e) { return e.rfind("CmmModule=", 0) == 0; });
            EXPECT_EQ(ConverterParameters(r).integer("CmmModule"), std::stoi(last.substr(10)));
        }
}

// A converter that refuses its parameter set or its processing interface, or a parameter, adds
// the colour bit to the frame's result; the frame is still set up (its buffers held, its bands
// drawn). Refused settings end at the refused parameter and the converter is not reset.
TEST(RasterizerColourManagement, RefusalsAddTheColourBit)
{
    using qz::imaging::ProfileEntry;
    const ProfileEntry kind0 { 0, "in.icc", nullptr, "out.icc", nullptr, 1, 2, 3 };
    const ProfileEntry kind1 { 1, "in1.icc", nullptr, "out1.icc", nullptr, 0, 0, 1 };
    const ProfileEntry kind2 { 2, nullptr, nullptr, nullptr, nullptr, 0, 0, 0 };
    const Sent all { "CmmModule=3", "InputProfile=in.icc", "OutputProfile=out.icc", "Intent=1", "Quality=2" };
    struct Case {
        const char* what;
        bool refuseSet, refuseProcessing;
        const char* failName; // with the failAt-th such parameter answered failResult
        int failAt, failResult;
        int32_t mode;
        Sent sent;
        int resets;
        uint32_t result;
    } const cases[] = {
        { "nothing refused", false, false, "", 0, 0, 1, all, 1, 0 },
        { "no parameter set", true, false, "", 0, 0, 1, {}, 0, kColourManagementRefused },
        { "no processing interface", false, true, "", 0, 0, 1, all, 0, kColourManagementRefused },
        { "neither", true, true, "", 0, 0, 1, {}, 0, kColourManagementRefused },
        { "a type mismatch at Intent", false, false, "Intent", 0, 4, 1,
            { "CmmModule=3", "InputProfile=in.icc", "OutputProfile=out.icc", "Intent=1" }, 0,
            kColourManagementRefused },
        { "a read-only CmmModule", false, false, "CmmModule", 0, 6, 1, { "CmmModule=3" }, 0, kColourManagementRefused },
        // Mode 2: the kind-2 entry (no module) is taken, the kind-1 one is refused at its module.
        { "the second application refused", false, false, "CmmModule", 1, 0, 2, { "CmmModule=0", "CmmModule=1" }, 1,
            kColourManagementRefused },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeLog log;
        log.refuseSet = c.refuseSet, log.refuseProcessing = c.refuseProcessing;
        log.failName = c.failName, log.failAt = c.failAt, log.failResult = c.failResult;
        const ProbeFactory factory(log);
        List list(3);
        Rasterizer r;
        ASSERT_EQ(r.attachDisplayList(list.list.get()), 0u);
        Begin b {};
        b.profileMode = c.mode;
        b.profiles = { &kind2, &kind1, &kind0 };
        Lender lender;
        FrameStatus status;
        EXPECT_EQ(begin(r, status, lender, b), c.result);
        EXPECT_EQ(settingsOf(log.sent), c.sent);
        EXPECT_EQ(log.resets, c.resets);
        // The frame went on: ink tables and element nodes held, a band drawn.
        EXPECT_NE(r.frameBuffer(17).memory, nullptr);
        EXPECT_NE(r.elementNodes().memory, nullptr);
        std::vector<uint8_t> plane(size_t(status.bytesPerLine) * 32);
        EXPECT_NE(r.rasterizeBand(plane.data(), nullptr, nullptr, nullptr, status), 2u);
    }
}

// Each frame's settings take effect at the converter's reset: a frame whose profile cannot be
// opened leaves its colour pattern unconverted, and the next frame, with a profile that opens,
// converts it.
TEST(RasterizerColourManagement, TheNextFramesProfilesTakeEffect)
{
    uint8_t cyan[3 * 8 * 8] {};
    std::fill_n(cyan, 64, uint8_t(255));
    const uint8_t white[3] { 255, 255, 255 };
    const char* const missing = "/nonexistent/profile.icc";
    const qz::imaging::ProfileEntry bad { 0, missing, nullptr, missing, nullptr, 1, 3, 3 };
    const qz::imaging::ProfileEntry good { 0, kSrgbProfile, nullptr, kSrgbProfile, nullptr, 1, 3, 3 };
    List list(1);
    ASSERT_EQ(list.list->defineBytePattern(cyan, 8, 8, 3, white, 1000), 0u);
    Rasterizer r;
    ASSERT_EQ(r.attachDisplayList(list.list.get()), 0u);
    Lender lender;
    FrameStatus status;
    for (const auto* entry : { &bad, &good }) {
        SCOPED_TRACE(entry == &bad ? "missing profile" : "sRGB");
        Begin b { 2, 0 };
        b.profileMode = 1;
        b.profiles = { entry };
        r.releaseFrameBuffers();
        lender.restart();
        ASSERT_EQ(begin(r, status, lender, b), 0u);
        const DlTile& mask = list.list->maskList()[0];
        if (entry == &bad) {
            EXPECT_EQ(mask.width, 0);
            continue;
        }
        ASSERT_GT(mask.width, 0);
        EXPECT_GT(inkedBits(list.list->planeList0()[0]), mask.width * mask.height / 2); // cyan on C
    }
}

// Continuous-tone frames keep byte patterns as bytes: a colour pattern's complements (R, G, B)
// in its 24-bit tile, a one-component pattern converted to grey with black at 0 in its 8-bit
// tile; a converter that cannot convert answers 0x400000 and the frame still starts.
TEST(RasterizerFrame, ContinuousToneFramesKeepPatternsAsBytes)
{
    const uint8_t colour[3 * 2 * 2] { 255, 0, 10, 20, /**/ 0, 255, 30, 40, /**/ 0, 0, 50, 60 }; // C, M, Y
    const uint8_t grey[2 * 3] { 0, 50, 100, 150, 200, 255 };
    const uint8_t white[3] { 255, 255, 255 }, none[3] {};
    for (int32_t type : { 3, 4 }) {
        SCOPED_TRACE(type);
        List list(1);
        ASSERT_EQ(list.list->defineBytePattern(colour, 2, 2, 3, white, 1000), 0u);
        ASSERT_EQ(list.list->defineBytePattern(grey, 3, 2, 1, none, 1001), 0u);
        Rasterizer r;
        ASSERT_EQ(r.attachDisplayList(list.list.get()), 0u);
        Lender lender;
        FrameStatus status;
        ASSERT_EQ(begin(r, status, lender, Begin { type, 0 }), 0u);
        IDisplayList& dl = *list.list;
        ASSERT_EQ(dl.colourContoneTileIndex(0), 0);
        ASSERT_EQ(dl.contoneTileIndex(1), 1);
        const DlTile& rgb = dl.colourContoneTiles()[0];
        ASSERT_EQ(rgb.width, 2);
        ASSERT_EQ(rgb.height, 2);
        for (int p = 0; p < 4; ++p)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(rgb.data[3 * p + k], 255 - colour[4 * k + p]) << p << " " << k;
        const DlTile& g = dl.contoneTiles()[1];
        ASSERT_EQ(g.width, 3);
        ASSERT_EQ(g.height, 2);
        // Grey with black at 0: the reverse of the pattern's ink-like values.
        for (int p = 0; p < 6; ++p)
            EXPECT_EQ(g.data[p], 255 - grey[p]) << p;
        ConverterParameters parameters(r);
        EXPECT_EQ(parameters.text("outputType"), "GREY_MIN_IS_BLACK");
        // The one-bit lists stay untouched.
        EXPECT_EQ(dl.maskList()[0].width, 0);
        // A module whose profiles cannot be opened: the colour pattern's conversion fails.
        parameters.put("InputProfile", "/nonexistent/profile.icc");
        parameters.put("OutputProfile", "/nonexistent/profile.icc");
        parameters.put("CmmModule", 3);
        EXPECT_EQ(r.convertContonePatterns(), Rasterizer::kContonePatternsFailed);
        r.releaseFrameBuffers();
        lender.restart();
        EXPECT_EQ(begin(r, status, lender, Begin { type, 0 }), 0u);
    }
}

// With a pattern mode the frame asks for the pattern planes the list sizes (8 bytes a unit,
// split over the output's planes); without one, none.
TEST(RasterizerFrame, ThePatternModeAsksForThePatternPlanes)
{
    uint8_t grey[16 * 4] {};
    const uint8_t none[3] {};
    struct Case {
        int32_t mode, type;
        int planes;
        bool blackPerBand;
    } const cases[]
        = { { 0, 0, 0, true }, { 1, 0, 1, true }, { 2, 1, 3, true }, { 1, 2, 4, false }, { 1, 2, 3, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " type " << c.type << " " << c.blackPerBand);
        List list(1);
        ASSERT_EQ(list.list->defineBytePattern(grey, 16, 4, 1, none, 1000), 0u);
        DlOption mode;
        mode.words[0] = c.mode;
        ASSERT_EQ(list.list->setOption(74, mode), 0u);
        const int32_t units = list.list->patternPlaneCount();
        EXPECT_EQ(units, 8);
        rastertest::AnsweringList ownBlack(*list.list, 0, 0);
        Rasterizer r;
        ASSERT_EQ(r.attachDisplayList(c.blackPerBand ? list.list.get() : &ownBlack), 0u);
        Lender lender;
        FrameStatus status;
        ASSERT_EQ(begin(r, status, lender, Begin { c.type, 0 }), 0u);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            const Lender::Call* call = lender.request(12 + k);
            if (k >= c.planes) {
                EXPECT_EQ(call, nullptr);
                EXPECT_EQ(r.patternPlane(k), nullptr);
                continue;
            }
            ASSERT_NE(call, nullptr);
            EXPECT_EQ(call->request.preferred, uint64_t(8 * units / c.planes));
            EXPECT_EQ(call->request.minimum, 0u);
            EXPECT_NE(r.patternPlane(k), nullptr);
        }
        EXPECT_EQ(r.patternPlaneLayout(), c.planes == 0 ? 0 : c.planes);
    }
}

// Profile mode 2 prepares the patterns with the kind-2 entry and leaves the converter with the
// kind-1 one: on three planes a module during the preparation leaves "CMY24" behind (its steps
// end there), and the module after it is the kind-1 entry's.
TEST(RasterizerColourManagement, ModeTwoPreparesWithTheSetUpEntry)
{
    uint8_t cyan[3 * 8 * 8] {};
    std::fill_n(cyan, 64, uint8_t(255));
    const uint8_t white[3] { 255, 255, 255 };
    const qz::imaging::ProfileEntry withModule[2] { { 2, kSrgbProfile, nullptr, kSrgbProfile, nullptr, 1, 3, 3 },
        { 1, kSrgbProfile, nullptr, kSrgbProfile, nullptr, 1, 3, 3 } };
    const qz::imaging::ProfileEntry without[2] { { 2, nullptr, nullptr, nullptr, nullptr, 1, 3, 0 },
        { 1, nullptr, nullptr, nullptr, nullptr, 1, 3, 0 } };
    struct Case {
        const qz::imaging::ProfileEntry* setUp;
        const qz::imaging::ProfileEntry* drawing;
        const char* outputType;
        int32_t module;
    } const cases[] = {
        { &withModule[0], &without[1], "CMY24", 0 },
        { &without[0], &withModule[1], "CMYK32", 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outputType);
        List list(1);
        ASSERT_EQ(list.list->defineBytePattern(cyan, 8, 8, 3, white, 1000), 0u);
        Rasterizer r;
        ASSERT_EQ(r.attachDisplayList(list.list.get()), 0u);
        Begin b { 1, 0 };
        b.profileMode = 2;
        b.profiles = { c.drawing, c.setUp };
        Lender lender;
        FrameStatus status;
        ASSERT_EQ(begin(r, status, lender, b), 0u);
        ConverterParameters parameters(r);
        EXPECT_EQ(parameters.text("outputType"), c.outputType);
        EXPECT_EQ(parameters.integer("CmmModule"), c.module);
        EXPECT_GT(inkedBits(list.list->planeList0()[0]), 0);
    }
}
