// What a vector element tells the merge component before it is painted: a recording merge
// component sees the requests per output type, source kind and transparency kind, a refused
// request answers 128; the tiles are the patterns widened to whole 32-bit words; and the elements
// a strip draws tell the strip's own merge component the same, strip after strip.
#include "rasterizer/ElementSource.h"
#include "rasterizer/FrameColour.h"
#include "rasterizer/Rasterizer.h"
#include "rasterizer/StripTarget.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace qz::raster;

namespace {

// Records each request with its arguments; the request named `refuse` answers 0.
class RecordingMerger final : public QZ_I_Merger {
public:
    std::vector<std::string> calls;
    std::string refuse;
    std::vector<uint8_t*> patternPlanes;
    uint8_t* maskPlane { nullptr };

    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    int QueryInterface(const CBA_UUID&, PtrOf<CBA_IBase>&) override { return 2; }
    int GetInterfaceCount() override { return 0; }
    void GetInterfaceIds(CBA_UUID*) override { }
    const char* GetInterfaceName(int) override { return ""; }

    const char* getVersion() override { return "recording"; }
    int attachDestination(PtrOf<IRasterBuffer>) override { return record("attachDestination"); }
    int setDestination(uint8_t* const*, uint8_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint8_t, uint8_t) override
    {
        return record("setDestination");
    }
    int setSourceBlack() override { return record("setSourceBlack"); }
    int setSourceWhite() override { return record("setSourceWhite"); }
    int setSourceGrey(uint8_t v) override { return record("setSourceGrey", { v }); }
    int setSourceColor(uint8_t r, uint8_t g, uint8_t b) override { return record("setSourceColor", { r, g, b }); }
    int attachPattern(PtrOf<IRasterBuffer>) override { return record("attachPattern"); }
    int setPattern(uint8_t* const* planes, uint8_t count, int32_t x, int32_t y, int32_t lines, int32_t pixels,
        int32_t bytes, uint8_t bits, uint8_t format) override
    {
        patternPlanes.assign(planes, planes + 4);
        return record("setPattern", { count, x, y, lines, pixels, bytes, bits, format });
    }
    int setTransparentNone() override { return record("setTransparentNone"); }
    int setTransparentBlack() override { return record("setTransparentBlack"); }
    int setTransparentWhite() override { return record("setTransparentWhite"); }
    int setTransparentGrey(uint8_t v) override { return record("setTransparentGrey", { v }); }
    int setTransparentColor(uint8_t r, uint8_t g, uint8_t b) override
    {
        return record("setTransparentColor", { r, g, b });
    }
    int attachMask(PtrOf<IRasterBuffer>) override { return record("attachMask"); }
    int setMask(uint8_t* plane, int32_t lines, int32_t pixels, int32_t bytes, uint8_t bits, uint8_t format) override
    {
        maskPlane = plane;
        return record("setMask", { lines, pixels, bytes, bits, format });
    }
    int setRopCode(uint8_t code) override { return record("setRopCode", { code }); }
    int setRopBitwise(uint8_t flag) override { return record("setRopBitwise", { flag }); }
    int setClip(int32_t, int32_t, int32_t, int32_t) override { return record("setClip"); }
    int resetClip() override { return record("resetClip"); }
    void mergeSpan(uint32_t, uint32_t, int32_t, uint32_t) override { record("mergeSpan"); }
    void mergeRect(uint32_t, uint32_t, uint32_t, int32_t, uint32_t) override { record("mergeRect"); }
    void mergeSpanRows(uint32_t, uint32_t, uint32_t, uint32_t, const MergeSpanRow*) override
    {
        record("mergeSpanRows");
    }

private:
    int record(const std::string& name, std::initializer_list<int32_t> arguments = {})
    {
        std::string call = name;
        if (arguments.size()) {
            call += "(";
            for (int32_t a : arguments)
                call += (call.back() == '(' ? "" : ",") + std::to_string(a);
            call += ")";
        }
        calls.push_back(call);
        return name == refuse ? 0 : 1;
    }
};

// A rasterizer of a frame of output type `type`, telling `merger`.
struct Frame {
    std::vector<uint64_t> memory = std::vector<uint64_t>(1 << 15);
    Rasterizer r;
    explicit Frame(int type, QZ_I_Merger* merger)
    {
        ColourSetup colour { nullptr, type, 100 };
        EXPECT_TRUE(
            r.prepare(memory.data(), memory.size() * 8, nullptr, 1, ClipRect { 0, 0, 63, 63 }, 16, 1.0f, &colour));
        r.setMergeComponent(merger);
    }
};

std::string joined(const std::vector<std::string>& calls)
{
    std::string s;
    for (const std::string& c : calls)
        s += (s.empty() ? "" : " ") + c;
    return s;
}

// An 8 x 2 pattern (rows 0x81, 0x3C), a 16 x 1 mask, an 8-bit grey raster of 5 x 3 and an RGB one.
uint8_t gPatternRows[2] = { 0x81, 0x3C };
uint8_t gPattern2Rows[4] = { 0xF0, 0xF0, 0xF0, 0xF0 };
uint8_t gMaskRows[2] = { 0xAA, 0x55 };
uint8_t gRaster[45] = {};
Bitmap1b bitmapOf(uint16_t w, uint16_t h, uint8_t* rows)
{
    Bitmap1b b;
    b.attach(w, h, rows);
    return b;
}
const Bitmap1b gPattern = bitmapOf(8, 2, gPatternRows);
const Bitmap1b gPattern2 = bitmapOf(8, 4, gPattern2Rows);
const Bitmap1b gMask = bitmapOf(16, 1, gMaskRows);
const Bitmap1b gRasterBitmap = bitmapOf(5, 3, gRaster);

enum Slots { kSolid, kPatterns, kColour, kRaster };

struct Case {
    const char* what;
    int outputType;
    uint8_t transparencyKind;
    int32_t sourceKind;
    Slots slots;
    bool mask;
    const char* requests;
};

ElementAttributes attributesOf(const Case& c)
{
    ElementAttributes a;
    a.transparencyKind = c.transparencyKind;
    a.sourceKind = c.sourceKind;
    a.transparentColour[0] = 10, a.transparentColour[1] = 20, a.transparentColour[2] = 30;
    for (int k = 0; k < 4; ++k) {
        ElementSourceSlot& s = a.source[k];
        s.colour[0] = uint8_t(100 + k), s.colour[1] = uint8_t(150 + k), s.colour[2] = uint8_t(200 + k);
        s.bitmap = c.slots == kSolid ? &solidBlackPattern()
            : c.slots == kPatterns   ? (k == 3 ? &gPattern2 : &gPattern)
            : c.slots == kRaster     ? &gRasterBitmap
                                     : nullptr;
    }
    a.maskPattern = c.mask ? &gMask : nullptr;
    return a;
}

const Case kCases[] = {
    // B&W: the solid pattern is black without a tile, any other one a one-plane tile.
    { "B&W solid", 0, 0, 0, kSolid, false, "setTransparentNone setSourceBlack" },
    { "B&W pattern", 0, 1, 0, kPatterns, false, "setTransparentNone setPattern(1,0,0,2,32,4,1,12)" },
    { "B&W transparent, no mask", 0, 3, 0, kPatterns, false, "setTransparentWhite setPattern(1,0,0,2,32,4,1,12)" },
    { "B&W transparent mask", 0, 6, 0, kSolid, true, "setMask(1,32,4,1,12) setSourceBlack" },
    { "B&W kind 2 with mask", 0, 2, 0, kPatterns, true, "setMask(1,32,4,1,12) setPattern(1,0,0,2,32,4,1,12)" },
    { "B&W kind 7 is not transparent", 0, 7, 0, kSolid, true, "setTransparentNone setSourceBlack" },
    // CMY3: three tiles at the first one's size.
    { "CMY3", 1, 0, 0, kPatterns, false, "setTransparentNone setPattern(3,0,0,2,32,4,1,3)" },
    { "CMY3 transparent", 1, 2, 9, kSolid, false, "setTransparentWhite setPattern(3,0,0,4,32,4,1,3)" },
    // CMYK4: kinds 1, 2, 6 and 8 the black plane alone, others four planes at the black tile's size.
    { "CMYK4 kind 6", 2, 0, 6, kPatterns, false, "setTransparentNone setPattern(1,0,0,4,32,4,1,12)" },
    { "CMYK4 kind 1", 2, 0, 1, kPatterns, false, "setTransparentNone setPattern(1,0,0,4,32,4,1,12)" },
    { "CMYK4 kind 2", 2, 6, 2, kPatterns, true, "setMask(1,32,4,1,12) setPattern(1,0,0,4,32,4,1,12)" },
    { "CMYK4 kind 8", 2, 0, 8, kPatterns, false, "setTransparentNone setPattern(1,0,0,4,32,4,1,12)" },
    { "CMYK4 kind 0", 2, 0, 0, kPatterns, false, "setTransparentNone setPattern(4,0,0,4,32,4,1,4)" },
    { "CMYK4 kind 5", 2, 0, 5, kPatterns, false, "setTransparentNone setPattern(4,0,0,4,32,4,1,4)" },
    // Grey: levels and colours finish with the grey byte, kind 8 the grey raster, others the
    // empty description.
    { "grey kind 0", 3, 0, 0, kColour, false, "setTransparentNone setSourceGrey(100)" },
    { "grey kind 1", 3, 0, 1, kColour, false, "setTransparentNone setSourceGrey(100)" },
    { "grey kind 5", 3, 0, 5, kColour, false, "setTransparentNone setSourceGrey(100)" },
    { "grey kind 8", 3, 0, 8, kRaster, false, "setTransparentNone setPattern(1,0,0,3,5,5,8,11)" },
    { "grey kind 9", 3, 0, 9, kRaster, false, "setTransparentNone setPattern(1,0,0,0,0,0,1,12)" },
    { "grey transparent", 3, 2, 1, kColour, true, "setTransparentGrey(10) setSourceGrey(100)" },
    // RGB: colours, a grey level, the grey and the RGB raster, others the empty description.
    { "RGB kind 0", 4, 0, 0, kColour, false, "setTransparentNone setSourceColor(100,150,200)" },
    { "RGB kind 5", 4, 0, 5, kColour, false, "setTransparentNone setSourceColor(100,150,200)" },
    { "RGB kind 1", 4, 0, 1, kColour, false, "setTransparentNone setSourceGrey(100)" },
    { "RGB kind 8", 4, 0, 8, kRaster, false, "setTransparentNone setPattern(1,0,0,3,5,5,8,11)" },
    { "RGB kind 9", 4, 0, 9, kRaster, false, "setTransparentNone setPattern(1,0,0,3,5,15,24,1)" },
    { "RGB kind 2", 4, 0, 2, kPatterns, false, "setTransparentNone setPattern(1,0,0,0,0,0,1,12)" },
    { "RGB transparent", 4, 3, 0, kColour, true, "setTransparentColor(10,20,30) setSourceColor(100,150,200)" },
    // Another output type: the empty description; transparency as on the one-bit outputs.
    { "type 5", 5, 0, 0, kSolid, false, "setTransparentNone setPattern(1,0,0,0,0,0,1,12)" },
    { "type 5 transparent", 5, 2, 0, kSolid, false, "setTransparentWhite setPattern(1,0,0,0,0,0,1,12)" },
};

} // namespace

TEST(ElementSource, RequestsPerOutputTypeSourceAndTransparency)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        RecordingMerger merger;
        Frame f(c.outputType, &merger);
        ASSERT_EQ(f.r.outputType(), c.outputType);
        const ElementAttributes a = attributesOf(c);
        EXPECT_EQ(selectElementSource(f.r, a, a.transparencyKind), 0);
        EXPECT_EQ(joined(merger.calls), c.requests);
    }
}

TEST(ElementSource, PatternsAndMasksAreTheRasterizersTiles)
{
    RecordingMerger merger;
    Frame f(2, &merger);
    const Case c { "CMYK4", 2, 6, 0, kPatterns, true, "" };
    ASSERT_EQ(selectElementSource(f.r, attributesOf(c), 6), 0);
    // Planes 0 to 3 and the mask are the five 256-byte areas, each its pattern widened to 32 bits.
    ASSERT_EQ(merger.patternPlanes.size(), 4u);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(merger.patternPlanes[size_t(k)], f.r.tileArea(k)) << k;
    EXPECT_EQ(merger.maskPlane, f.r.tileArea(kMaskTile));
    const uint8_t* p0 = f.r.tileArea(0);
    EXPECT_EQ(
        std::vector<uint8_t>(p0, p0 + 8), (std::vector<uint8_t> { 0x81, 0x81, 0x81, 0x81, 0x3C, 0x3C, 0x3C, 0x3C }));
    const uint8_t* m = f.r.tileArea(kMaskTile);
    EXPECT_EQ(std::vector<uint8_t>(m, m + 4), (std::vector<uint8_t> { 0xAA, 0x55, 0xAA, 0x55 }));
}

TEST(ElementSource, ARefusedRequestAnswers128)
{
    struct Refusal {
        int outputType;
        uint8_t transparencyKind;
        int32_t sourceKind;
        Slots slots;
        bool mask;
        const char* refuse;
        const char* requests; // up to the refusal: nothing more is asked after a refused transparency
    };
    const Refusal rows[] = {
        { 0, 0, 0, kSolid, false, "setTransparentNone", "setTransparentNone" },
        { 0, 2, 0, kSolid, false, "setTransparentWhite", "setTransparentWhite" },
        { 0, 6, 0, kSolid, true, "setMask", "setMask(1,32,4,1,12)" },
        { 3, 3, 0, kColour, false, "setTransparentGrey", "setTransparentGrey(10)" },
        { 4, 2, 0, kColour, false, "setTransparentColor", "setTransparentColor(10,20,30)" },
        { 0, 0, 0, kSolid, false, "setSourceBlack", "setTransparentNone setSourceBlack" },
        { 3, 0, 1, kColour, false, "setSourceGrey", "setTransparentNone setSourceGrey(100)" },
        { 4, 0, 0, kColour, false, "setSourceColor", "setTransparentNone setSourceColor(100,150,200)" },
        { 1, 0, 0, kPatterns, false, "setPattern", "setTransparentNone setPattern(3,0,0,2,32,4,1,3)" },
    };
    for (const Refusal& row : rows) {
        SCOPED_TRACE(row.refuse);
        RecordingMerger merger;
        merger.refuse = row.refuse;
        Frame f(row.outputType, &merger);
        const Case c { "", row.outputType, row.transparencyKind, row.sourceKind, row.slots, row.mask, "" };
        EXPECT_EQ(selectElementSource(f.r, attributesOf(c), row.transparencyKind), 128);
        EXPECT_EQ(joined(merger.calls), row.requests);
    }
    // The merge component's own answer to the transparency, and no component at all.
    RecordingMerger merger;
    merger.refuse = "setTransparentWhite";
    Frame f(0, &merger);
    EXPECT_EQ(setElementTransparency(f.r, ElementAttributes {}), 0);
    merger.refuse.clear();
    EXPECT_EQ(setElementTransparency(f.r, ElementAttributes {}), 1);
    f.r.setMergeComponent(nullptr);
    EXPECT_EQ(selectElementSource(f.r, ElementAttributes {}, 0), 128);
    EXPECT_EQ(setElementTransparency(f.r, ElementAttributes {}), 0);
}

TEST(ElementSource, TilesRepeatPatternsToWholeWords)
{
    struct Row {
        uint16_t width, height;
        uint16_t lines, pixels, bytes; // the tile (0 lines: empty)
        bool inPlace;
    };
    const Row rows[] = {
        { 8, 2, 2, 32, 4, false }, // four copies a row
        { 24, 21, 21, 96, 12, false }, // lcm(24, 32) = 96: 21 rows of 12 bytes fit the area
        { 24, 22, 0, 0, 0, false }, // a 22nd does not: a tile of 21 would repeat early
        { 8, 64, 64, 32, 4, false }, // at most 64 lines
        { 8, 100, 0, 0, 0, false },
        { 5, 13, 0, 0, 0, false }, // widened bit by bit to 20 bytes a row: 12 rows fit the area
        { 12, 3, 3, 96, 12, false }, // a width of part bytes, repeated bit by bit
        { 5, 2, 2, 160, 20, false }, { 64, 80, 80, 64, 8, true }, // whole words: used where it lies
        { 2056, 1, 0, 0, 0, false }, // a row of 1,028 bytes does not fit
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
        Frame f(0, nullptr);
        Bitmap1b pattern(row.width, row.height);
        ASSERT_TRUE(pattern.data);
        for (uint16_t y = 0; y < row.height; ++y)
            for (uint16_t x = 0; x < row.width; ++x)
                if ((x * 7 + y * 3) % 5 < 2)
                    pattern.setPixel(y, x);
        const PatternTile& t = buildPatternTile(f.r, 1, &pattern);
        EXPECT_EQ(t.height, row.lines);
        EXPECT_EQ(t.width, row.pixels);
        EXPECT_EQ(t.bytesPerRow, row.bytes);
        if (t.height == 0)
            continue;
        EXPECT_EQ(t.data, row.inPlace ? pattern.data : f.r.tileArea(1));
        for (uint16_t y = 0; y < t.height; ++y)
            for (uint16_t x = 0; x < t.width; ++x)
                ASSERT_EQ((t.data[y * t.bytesPerRow + x / 8] >> (7 - x % 8)) & 1,
                    pattern.pixel(y, uint16_t(x % row.width)) ? 1 : 0)
                    << y << ", " << x;
    }
    Frame f(0, nullptr);
    EXPECT_EQ(buildPatternTile(f.r, 0, nullptr).height, 0);
}

namespace {

// A strip of one colour mode drawn by the rasterizer: the strip's merge component after each
// strip.
struct StripRun {
    int mode;
    int32_t width = 64, rows = 64, strip = 16;
    std::vector<std::vector<uint8_t>> planes = std::vector<std::vector<uint8_t>>(4);
    std::vector<uint64_t> memory = std::vector<uint64_t>(1 << 16);
    Rasterizer r;
    explicit StripRun(int m) : mode(m)
    {
        const int32_t lineBytes = m == 3 ? width : (m == 4 ? 3 * width : width / 8);
        for (int p = 0; p < (m == 1 ? 3 : (m == 2 ? 4 : 1)); ++p)
            planes[size_t(p)].assign(size_t(lineBytes) * size_t(rows), m >= 3 ? 0xFF : 0);
    }
    // The merge context of the strip from row `first` after drawing `elements`.
    template <typename Check>
    void draw(std::vector<RasterElement>& elements, Check check)
    {
        ColourSetup colour { nullptr, mode, 100 };
        ASSERT_TRUE(r.prepare(memory.data(), memory.size() * 8, elements.data(), int32_t(elements.size()),
            ClipRect { 0, 0, rows - 1, width - 1 }, 16, 1.0f, &colour));
        const int32_t lineBytes = mode == 3 ? width : (mode == 4 ? 3 * width : width / 8);
        for (int32_t first = 0; first < rows; first += strip) {
            StripTarget t;
            StripTarget::Geometry g;
            g.colourMode = mode, g.width = width, g.lineBytes = lineBytes, g.firstRow = first, g.rows = strip;
            for (int p = 0; p < 4; ++p)
                g.planes[p]
                    = planes[size_t(p)].empty() ? nullptr : planes[size_t(p)].data() + size_t(first * lineBytes);
            ASSERT_TRUE(t.attach(g));
            for (int32_t i = 0; i < int32_t(elements.size()); ++i)
                ASSERT_EQ(r.renderElement(i, elements[size_t(i)], t), 0);
            const auto* merger = dynamic_cast<const QZ_C_Merger*>(t.mergeComponent());
            ASSERT_TRUE(merger);
            EXPECT_EQ(r.mergeComponent(), t.mergeComponent());
            check(first, merger->context());
        }
    }
};

} // namespace

// A polygon down the whole page continues strip after strip from its stored edges: each strip
// tells the strip's merge component its pattern and its transparency before painting it.
TEST(ElementSource, StripsTellTheirMergeComponentBeforePainting)
{
    static const int32_t count = 5;
    static const int32_t tall[] = { 0, 4, 0, 40, 63, 40, 63, 4, 0, 4 };
    static const int32_t line[] = { 2, 50, 2, 60 };
    static const int32_t two = 2;
    uint8_t rows[4] = { 0xC3, 0x3C, 0xC3, 0x3C };
    struct Row {
        int mode;
        uint8_t kind;
        int32_t source; // the merge context's source mode after a strip (after the line: first strip)
        int32_t transparency;
    };
    const Row table[] = {
        { 0, 6, SourcePattern, TransparentWhite },
        { 0, 0, SourcePattern, TransparentNone },
        { 1, 2, SourcePattern, TransparentWhite },
        { 2, 3, SourcePattern, TransparentWhite },
    };
    for (const Row& row : table) {
        SCOPED_TRACE(std::to_string(row.mode) + "/" + std::to_string(row.kind));
        StripRun run(row.mode);
        ElementFill pattern;
        pattern.record[0] = 2;
        pattern.pattern = rows, pattern.patternWidth = 8, pattern.patternHeight = 4;
        pattern.transparencyKind = row.kind;
        ElementFill black;
        std::vector<RasterElement> elements(2);
        elements[0].kind = RasterElement::kPolygon;
        elements[0].points = tall, elements[0].counts = &count, elements[0].contours = 1;
        elements[0].fill = &pattern;
        elements[1].points = line, elements[1].counts = &two, elements[1].contours = 1;
        elements[1].fill = &black;
        run.draw(elements, [&](int32_t first, const MergeContext& m) {
            SCOPED_TRACE(first);
            if (first == 0) {
                // The black line, drawn last: black, nothing transparent.
                EXPECT_EQ(m.sourceMode, SourceBlack);
                EXPECT_EQ(m.transparencyMode, TransparentNone);
                return;
            }
            EXPECT_EQ(m.sourceMode, row.source);
            EXPECT_EQ(m.transparencyMode, row.transparency);
            // Four planes ink a one-bit pattern on K alone: the black tile.
            EXPECT_EQ(m.pattern.planes[0], run.r.tileArea(row.mode == 2 ? 3 : 0));
        });
    }
}

// The attributes an element's fill gives on each output: its sources as the strip inks them,
// its fill's kind word as the source kind, its draw mode as the transparency kind.
TEST(ElementSource, FillsDescribeTheirSourceOnEveryOutput)
{
    static uint8_t oneBit[4] = { 0xC3, 0x3C, 0xC3, 0x3C };
    static uint8_t solidMask[4] = { 0xFF, 0xFF, 0xFF, 0xFF };
    static uint8_t greyBytes[4 * 2] = { 10, 20, 30, 40, 50, 60, 70, 80 };
    static uint8_t rgbBytes[3 * 4 * 2] = {};
    auto colour = [](uint8_t r, uint8_t g, uint8_t b) {
        ElementFill f;
        f.record[4] = r, f.record[5] = g, f.record[6] = b;
        return f;
    };
    auto level = [](uint8_t ink) {
        ElementFill f;
        f.record[0] = 1, f.record[4] = ink;
        return f;
    };
    auto pattern = [] {
        ElementFill f;
        f.record[0] = 2;
        f.pattern = oneBit, f.patternWidth = 8, f.patternHeight = 4;
        return f;
    };
    StripTarget::PatternView grey {}, rgb {};
    grey.mask = rgb.mask = StripTarget::Tile { solidMask, 8, 4, 1 };
    grey.contone = greyBytes, grey.contoneWidth = 4, grey.contoneHeight = 2, grey.contoneBytesPerRow = 4;
    grey.contoneChannels = 1;
    rgb.contone = rgbBytes, rgb.contoneWidth = 4, rgb.contoneHeight = 2, rgb.contoneBytesPerRow = 12;
    rgb.contoneChannels = 3;
    // A transparent element paints the keyed rasters: their keys are its transparent colour.
    StripTarget::PatternView greyKeyed = grey, rgbKeyed = rgb;
    greyKeyed.contoneKeyed = greyBytes, greyKeyed.contoneKey[0] = 90;
    rgbKeyed.contoneKeyed = rgbBytes, rgbKeyed.contoneKey[0] = 1, rgbKeyed.contoneKey[1] = 2,
    rgbKeyed.contoneKey[2] = 3;
    // A grey pattern on RGB output with its grey bytes, keyed white.
    StripTarget::PatternView rgbGrey = rgb;
    rgbGrey.contoneKeyed = rgbBytes, rgbGrey.contoneGrey = greyBytes;
    auto bytePattern = [](int32_t kind, const StripTarget::PatternView& view) {
        ElementFill f;
        std::memcpy(f.record, &kind, 4);
        f.prepared = &view;
        return f;
    };
    struct Row {
        const char* what;
        int mode;
        ElementFill fill;
        uint8_t drawMode;
        int answer;
        int32_t source, transparency;
        int planes, format, bits; // the pattern (0 planes: none described)
    };
    const Row rows[] = {
        { "B&W black", 0, colour(0, 0, 0), 0, 0, SourceBlack, TransparentNone, 0, 0, 0 },
        { "B&W grey level", 0, level(128), 2, 0, SourcePattern, TransparentWhite, 1, FormatBilevel, 1 },
        { "B&W pattern", 0, pattern(), 6, 0, SourcePattern, TransparentWhite, 1, FormatBilevel, 1 },
        { "CMY3 red", 1, colour(255, 0, 0), 6, 0, SourcePattern, TransparentWhite, 3, Format3x1, 1 },
        { "CMYK4 grey level", 2, level(128), 0, 0, SourcePattern, TransparentNone, 1, FormatBilevel, 1 },
        { "CMYK4 pattern", 2, pattern(), 3, 0, SourcePattern, TransparentWhite, 1, FormatBilevel, 1 },
        { "CMYK4 colour", 2, colour(0, 128, 255), 0, 0, SourcePattern, TransparentNone, 4, Format4x1, 1 },
        // Grey and RGB inks keep their element's transparency: white, for a transparent draw mode.
        { "grey level", 3, level(128), 2, 0, SourceGrey, TransparentWhite, 0, 0, 0 },
        { "grey byte pattern", 3, bytePattern(8, grey), 0, 0, SourcePattern, TransparentNone, 1, FormatGrey8, 8 },
        { "grey byte pattern, transparent", 3, bytePattern(8, greyKeyed), 2, 0, SourcePattern, TransparentGrey, 1,
            FormatGrey8, 8 },
        // Without a keyed raster a transparent element's pattern is not described (refused).
        { "grey byte pattern, transparent, no keyed raster", 3, bytePattern(8, grey), 6, 128, SourceBlack,
            TransparentWhite, 0, 0, 0 },
        // Prepared patterns are rasters of the output's pixels, described so (a grey one on RGB
        // output as RGB), but a colour pattern keeps its kind on grey output: the empty
        // description, which the merger refuses (the strip paints it from its grey raster).
        { "grey colour pattern", 3, bytePattern(9, grey), 0, 128, SourceBlack, TransparentNone, 0, 0, 0 },
        { "grey one-bit pattern prepared", 3, bytePattern(2, greyKeyed), 3, 0, SourcePattern, TransparentGrey, 1,
            FormatGrey8, 8 },
        { "RGB colour", 4, colour(0, 128, 255), 3, 0, SourceColor, TransparentWhite, 0, 0, 0 },
        { "RGB colour pattern", 4, bytePattern(9, rgbKeyed), 2, 0, SourcePattern, TransparentColor, 1, FormatRGB24,
            24 },
        { "RGB grey byte pattern", 4, bytePattern(8, rgb), 0, 0, SourcePattern, TransparentNone, 1, FormatRGB24, 24 },
        // With its grey bytes it is a grey raster: for a transparent element keyed white.
        { "RGB grey byte pattern of grey bytes", 4, bytePattern(8, rgbGrey), 2, 0, SourcePattern, TransparentWhite, 1,
            FormatGrey8, 8 },
        { "RGB colour pattern of grey bytes", 4, bytePattern(9, rgbGrey), 0, 0, SourcePattern, TransparentNone, 1,
            FormatGrey8, 8 },
        // A one-bit pattern on RGB output: the empty description, which the merger refuses.
        { "RGB one-bit pattern", 4, pattern(), 3, 128, SourceBlack, TransparentWhite, 0, 0, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<uint64_t> memory(1 << 15);
        Rasterizer r;
        ColourSetup setup { nullptr, row.mode, 100 };
        ASSERT_TRUE(
            r.prepare(memory.data(), memory.size() * 8, nullptr, 1, ClipRect { 0, 0, 63, 63 }, 16, 1.0f, &setup));
        const int32_t lineBytes = row.mode == 3 ? 64 : (row.mode == 4 ? 192 : 8);
        std::vector<std::vector<uint8_t>> planes(4, std::vector<uint8_t>(size_t(lineBytes) * 16));
        StripTarget t;
        StripTarget::Geometry g;
        g.colourMode = row.mode, g.width = 64, g.lineBytes = lineBytes, g.firstRow = 0, g.rows = 16;
        for (int p = 0; p < 4; ++p)
            g.planes[p] = planes[size_t(p)].data();
        ASSERT_TRUE(t.attach(g));
        ElementFill fill = row.fill;
        fill.transparencyKind = row.drawMode;
        r.colour().apply(t, &fill);
        EXPECT_EQ(selectStripElementSource(r, t, &fill), row.answer);
        const auto* merger = dynamic_cast<const QZ_C_Merger*>(t.mergeComponent());
        ASSERT_TRUE(merger);
        const MergeContext& m = merger->context();
        EXPECT_EQ(m.sourceMode, row.source);
        EXPECT_EQ(m.transparencyMode, row.transparency);
        // The keys of the keyed rasters.
        if (row.transparency == TransparentGrey) {
            EXPECT_EQ(m.transparentGrey, 90);
        }
        if (row.transparency == TransparentColor) {
            EXPECT_EQ(std::string(m.transparentColor, m.transparentColor + 3), "\x01\x02\x03");
        }
        if (row.planes == 0)
            continue;
        EXPECT_EQ(m.pattern.planeCount, row.planes);
        EXPECT_EQ(m.pattern.format, row.format);
        EXPECT_EQ(m.pattern.bitsPerPixel, row.bits);
    }
}

// A source the merge component refuses (a colour-raster fill on grey output, drawn in black: the
// empty description) leaves the element to the strip's own painters: the merger paints none of
// it, yet its pixels are those the merger paints for black; the next element's accepted source
// gives the merger its painters back.
TEST(ElementSource, ARefusedSourceIsPaintedByTheStrip)
{
    std::vector<uint64_t> memory(1 << 15);
    Rasterizer r;
    ColourSetup setup { nullptr, 3, 100 };
    ASSERT_TRUE(r.prepare(memory.data(), memory.size() * 8, nullptr, 1, ClipRect { 0, 0, 63, 63 }, 16, 1.0f, &setup));
    std::vector<uint8_t> refusedPlane(64 * 16, 0xFF), acceptedPlane(64 * 16, 0xFF);
    ElementFill raster;
    const int32_t rgbRaster = kSourceRgbRaster;
    std::memcpy(raster.record, &rgbRaster, 4);
    const ElementFill black;
    struct Case {
        const ElementFill* fill;
        std::vector<uint8_t>* plane;
        int answer;
        bool merger;
    } const cases[] = { { &raster, &refusedPlane, 128, false }, { &black, &acceptedPlane, 0, true } };
    StripTarget t;
    for (const Case& c : cases) {
        StripTarget::Geometry g;
        g.colourMode = 3, g.width = 64, g.lineBytes = 64, g.firstRow = 0, g.rows = 16;
        g.planes[0] = c.plane->data();
        ASSERT_TRUE(t.attach(g));
        r.colour().apply(t, c.fill);
        EXPECT_EQ(selectStripElementSource(r, t, c.fill), c.answer);
        EXPECT_EQ(t.mergePainter() != nullptr, c.merger);
        t.mergeRect(2, 9, 5, 40);
        t.mergeSpan(12, 0, 64);
    }
    EXPECT_EQ(refusedPlane, acceptedPlane);
    EXPECT_EQ(acceptedPlane[2 * 64 + 5], 0);
    // Setting an ink again lets the merger paint it.
    r.colour().apply(t, &raster);
    EXPECT_NE(t.mergePainter(), nullptr);
}

// The planes of a pattern have one size in the merger: planes whose tiles have other sizes (the
// 32 x 4 solid or clear plane beside a taller tile, widened tiles of other widths) repeat in their
// areas to one size, and each painted plane is then its own pattern repeated from the page's first
// row and column. Planes that repeat together only past a tile's area, or a tile of more rows than
// its area keeps, are refused: the strip's own routines paint them.
TEST(ElementSource, PlanesOfOtherSizesRepeatTogether)
{
    enum Kind { kSolidPlane, kClearPlane, kNoise };
    struct Plane {
        Kind kind;
        uint16_t width = 0, height = 0;
    };
    const Plane solid { kSolidPlane }, clear { kClearPlane };
    struct Row {
        const char* what;
        int mode;
        Plane planes[4];
        int answer;
        const char* painter;
    };
    const Row rows[] = {
        { "a clear and a solid plane beside a taller first tile", 1, { { kNoise, 32, 32 }, clear, solid }, 0,
            "copyPattern3" },
        { "widened tiles of three widths and heights", 1, { { kNoise, 8, 6 }, solid, { kNoise, 24, 3 } }, 0,
            "copyPattern3" },
        { "a tile between the clear and the solid plane", 1, { clear, { kNoise, 16, 8 }, solid }, 0, "copyPattern3" },
        { "tiles alike, larger than an area, used where they lie", 1,
            { { kNoise, 64, 40 }, { kNoise, 64, 40 }, { kNoise, 64, 40 } }, 0, "copyPattern3" },
        { "four planes, the black tile the shortest", 2,
            { { kNoise, 8, 2 }, clear, { kNoise, 16, 8 }, { kNoise, 8, 4 } }, 0, "copyPattern4" },
        { "planes repeating together past an area", 1, { { kNoise, 24, 5 }, { kNoise, 8, 7 }, solid }, 128, nullptr },
        { "a 24-pixel tile of 32 rows: 21 fit its area", 1, { { kNoise, 24, 32 }, solid, solid }, 128, nullptr },
    };
    const int32_t width = 200, lineBytes = 28, firstRow = 5, lines = 40;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const int planes = row.mode == 1 ? 3 : 4;
        std::vector<Bitmap1b> bitmaps;
        bitmaps.reserve(4);
        ElementAttributes a;
        for (int p = 0; p < planes; ++p) {
            const Plane& plane = row.planes[p];
            bitmaps.emplace_back(plane.width, plane.height);
            for (uint16_t y = 0; y < plane.height; ++y)
                for (uint16_t x = 0; x < plane.width; ++x)
                    if ((x * 13 + y * 7 + p * 5 + x * y) % 3 == 0)
                        bitmaps.back().setPixel(y, x);
            a.source[p].bitmap = plane.kind == kSolidPlane ? &solidBlackPattern()
                : plane.kind == kClearPlane                ? &clearPattern()
                                                           : &bitmaps.back();
        }
        std::vector<std::vector<uint8_t>> page(size_t(planes), std::vector<uint8_t>(size_t(lineBytes) * lines, 0x5A));
        StripTarget t;
        StripTarget::Geometry g;
        g.colourMode = row.mode, g.width = width, g.lineBytes = lineBytes, g.firstRow = firstRow, g.rows = lines;
        for (int p = 0; p < planes; ++p)
            g.planes[p] = page[size_t(p)].data();
        ASSERT_TRUE(t.attach(g));
        Frame f(row.mode, t.mergeComponent());
        ASSERT_EQ(selectElementSource(f.r, a, 0), row.answer);
        if (row.answer != 0)
            continue;
        QZ_I_Merger* merger = t.mergeComponent();
        ASSERT_EQ(merger->setRopCode(12), 1);
        EXPECT_STREQ(dynamic_cast<const QZ_C_Merger*>(merger)->context().painterName(), row.painter);
        merger->mergeRect(0, uint32_t(firstRow), uint32_t(firstRow + lines), 0, uint32_t(width));
        for (int p = 0; p < planes; ++p) {
            const Plane& plane = row.planes[p];
            for (int32_t y = 0; y < lines; ++y)
                for (int32_t x = 0; x < width; ++x) {
                    const int32_t pageRow = firstRow + y;
                    const bool ink = plane.kind == kSolidPlane
                        || (plane.kind == kNoise
                            && bitmaps[size_t(p)].pixel(uint16_t(pageRow % plane.height), uint16_t(x % plane.width)));
                    const int bit = (page[size_t(p)][size_t(y * lineBytes + x / 8)] >> (7 - x % 8)) & 1;
                    ASSERT_EQ(bit, ink ? 1 : 0) << "plane " << p << ", row " << pageRow << ", column " << x;
                }
        }
    }
}
