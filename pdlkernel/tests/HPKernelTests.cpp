// The HP kernel: media and plot geometry, matrices, host events, hatch patterns, and the
// character commands, checked through the records the kernel hands to its graphics seam.
#include "frontend/QuorbAutomate.h"
#include "frontends/hp2/HP2Commands.h"
#include "frontends/hp2/HP2Decoder.h"
#include "frontends/hp2/HP2Interpreter.h"
#include "frontends/hp2/HPKernel.h"
#include "frontends/hp2/HPNullGraphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr float kPi = 3.14159265f;

class Graphics final : public HPNullGraphics {
public:
    void setPlotterMatrix(const float (&m)[6]) override
    {
        std::copy(m, m + 6, matrix);
        ++matrices;
    }
    void setFont(const HPFontRecord& f) override { font = f; }
    void setLabelLayout(const HPLabelLayout& l) override { layout = l; }
    void setPixelSize(float x, float y, float zx, float zy) override
    {
        pixel[0] = x, pixel[1] = y, pixel[2] = zx, pixel[3] = zy;
    }
    void pageRect(const float (&r)[4]) override
    {
        std::copy(r, r + 4, page);
        ++pages;
    }
    uint32_t patternRotationSupported(int32_t v) override
    {
        turnsPatterns.push_back(v);
        return 0;
    }
    uint32_t refreshPenTables() override { return ++penSettingsRead, 0; }
    uint32_t setupRasterProcessor() override { return ++rasterSetUps, 0; }

    float matrix[6] {};
    int matrices { 0 };
    HPFontRecord font;
    HPLabelLayout layout;
    float pixel[4] {};
    float page[4] {};
    int pages { 0 };
    int penSettingsRead { 0 }, rasterSetUps { 0 };
    std::vector<int32_t> turnsPatterns;
};

// A host with the settings of one case; one plotter unit is one pixel unless a case says so.
class Host final : public HP2PageEvents {
public:
    uint32_t pixelSize(float& x, float& y) override { return x = y = pixel, 0; }
    uint32_t defaultLimits(float (&r)[4]) override
    {
        std::copy(limits, limits + 4, r);
        return 0;
    }
    uint32_t origin(int32_t& o) override { return o = originSetting, 0; }
    uint32_t mirror(uint16_t& m) override { return m = mirrorSetting, 0; }
    uint32_t pageRotation(int16_t& r) override { return r = rotation, 0; }
    uint32_t scaling(float& x, float& y) override
    {
        x = zoom[0], y = zoom[1];
        return 0;
    }
    uint32_t longMedia(int on) override { return longMediaSent = on, 0; }
    uint32_t patternRotation(int32_t& on) override { return on = turnPatterns, 0; }
    uint32_t reply(int32_t code, const float* v, int n, const TokenBuffer*) override
    {
        lastReply = code;
        lastValue = n > 0 ? v[0] : 0;
        return 0x100;
    }
    uint32_t pageEnded() override { return 0; }
    uint32_t pageBoundary(uint32_t) override { return 0; }

    float pixel { 0.025f };
    float limits[4] { 0, 0, 1000, 2000 };
    int32_t originSetting { 0 };
    uint16_t mirrorSetting { 0 };
    int16_t rotation { 0 };
    float zoom[2] { 1, 1 };
    int longMediaSent { 0 };
    int32_t turnPatterns { 0 };
    int32_t lastReply { 0 };
    float lastValue { 0 };
};

void map(const float* m, float x, float y, float& ox, float& oy)
{
    ox = m[0] * x + m[1] * y + m[4];
    oy = m[2] * x + m[3] * y + m[5];
}

TEST(HPKernel, MediaFitting)
{
    struct Case {
        const char* name;
        float limits[4];
        int32_t origin;
        float media[4];
        float plotWidth;
        bool longMedia;
    };
    const Case cases[] = {
        // A media without length is long: the plot keeps the proportions of a sheet.
        { "a media without length", { 0, 0, 0, 2000 }, 0, { 0, 0, 524284, 2000 }, 2828.4271f, true },
        { "an ordinary media", { 0, 0, 3000, 2000 }, 0, { 0, 0, 3000, 2000 }, 3000, false },
        { "a long media", { 0, 0, 3000, 1000 }, 0, { 0, 0, 3000, 1000 }, 1414.2136f, true },
        { "a long media from the far end", { 0, 0, 3000, 1000 }, 1, { -1585.7864f, 0, 1414.2136f, 1000 }, 1414.2136f,
            true },
        { "a long media centred", { 0, 0, 3000, 1000 }, 4, { -792.8932f, 0, 2207.1068f, 1000 }, 1414.2136f, true },
    };
    for (const Case& c : cases) {
        Graphics g;
        Host host;
        std::copy(c.limits, c.limits + 4, host.limits);
        host.originSetting = c.origin;
        HP2Interpreter k(g);
        k.setPageEvents(&host);
        k.start();
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(k.mediaRect()[i], c.media[i], 0.01) << c.name << " " << i;
        EXPECT_NEAR(k.plotRect()[2] - k.plotRect()[0], c.plotWidth, 0.01) << c.name;
        EXPECT_EQ(k.longMedia(), c.longMedia) << c.name;
        EXPECT_EQ(host.longMediaSent, c.longMedia ? 1 : 0) << c.name;
    }
}

TEST(HPKernel, PlacementRotationMirrorAndZoom)
{
    struct Case {
        const char* name;
        int32_t origin;
        int16_t rotation;
        uint16_t mirror;
        float zoom[2];
        float plotter[2]; // a point in plotter units
        float device[2];  // where it lands
    };
    // Media 1000 x 2000 pixels, 4 plotter units a pixel.
    const Case cases[] = {
        { "lower left", 0, 0, 0, { 1, 1 }, { 400, 800 }, { 100, 200 } },
        { "centred", 4, 0, 0, { 1, 1 }, { 0, 0 }, { 500, 1000 } },
        { "upper right corner", 2, 0, 0, { 1, 1 }, { 0, 0 }, { 1000, 2000 } },
        { "mirrored in x and y", 0, 0, 960, { 1, 1 }, { 0, 0 }, { 1000, 2000 } },
        { "mirrored in x", 0, 0, 63, { 1, 1 }, { 400, 0 }, { 900, 0 } },
        { "a quarter turn of the page", 0, 1, 0, { 1, 1 }, { 400, 0 }, { 1000, 100 } },
        { "zoom", 0, 0, 0, { 2, 0.5f }, { 400, 800 }, { 200, 100 } },
        { "zoom turned with the page", 0, 1, 0, { 2, 0.5f }, { 400, 0 }, { 1000, 50 } },
    };
    for (const Case& c : cases) {
        Graphics g;
        Host host;
        host.pixel = 0.1f;
        host.originSetting = c.origin;
        host.rotation = c.rotation;
        host.mirrorSetting = c.mirror;
        host.zoom[0] = c.zoom[0], host.zoom[1] = c.zoom[1];
        HP2Interpreter k(g);
        k.setPageEvents(&host);
        k.start();
        float x = 0, y = 0;
        map(g.matrix, c.plotter[0], c.plotter[1], x, y);
        EXPECT_NEAR(x, c.device[0], 0.01) << c.name;
        EXPECT_NEAR(y, c.device[1], 0.01) << c.name;
        // The user matrix agrees with the plotter matrix when scaling is off.
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(k.userMatrix()[i], k.plotterMatrix()[i], 1e-3) << c.name << " " << i;
    }
}

TEST(HPKernel, IsotropicScalingCentresTheSquareWindow)
{
    Graphics g;
    Host host;
    host.limits[2] = 20000, host.limits[3] = 20000;
    HP2Interpreter k(g);
    k.setPageEvents(&host);
    k.start();
    ParameterList ip, sc;
    ip.command = static_cast<int16_t>(hp2::lookup('I', 'P'));
    for (float v : { 0.0f, 0.0f, 10000.0f, 5000.0f })
        ip.addFloat(v);
    sc.command = static_cast<int16_t>(hp2::lookup('S', 'C'));
    for (float v : { 0.0f, 100.0f, 0.0f, 100.0f, 1.0f, 50.0f, 50.0f })
        sc.addFloat(v);
    ASSERT_EQ(k.execute(ip), 0u);
    ASSERT_EQ(k.execute(sc), 0u);
    EXPECT_FLOAT_EQ(k.scaleX(), 50);
    EXPECT_FLOAT_EQ(k.scaleY(), 50);
    float x = 0, y = 0;
    k.toPlotter(0, 0, x, y);
    EXPECT_FLOAT_EQ(x, 2500); // the user window starts at x = -50
    EXPECT_FLOAT_EQ(y, 0);
    // User and plotter matrices land a user point and its plotter point on the same pixel.
    float ux = 0, uy = 0, qx = 0, qy = 0;
    map(k.userMatrix(), 100, 100, ux, uy);
    k.toPlotter(100, 100, x, y);
    map(k.plotterMatrix(), x, y, qx, qy);
    EXPECT_NEAR(ux, qx, 1e-2);
    EXPECT_NEAR(uy, qy, 1e-2);
}

TEST(HPKernel, HostEventsRecomputeTheTransform)
{
    Graphics g;
    Host host;
    HP2Interpreter k(g);
    k.setPageEvents(&host);
    k.start();
    const int before = g.matrices;
    EXPECT_EQ(k.applyHostSetting(12345), 1024u);
    EXPECT_EQ(g.matrices, before + 1);
    host.originSetting = 2;
    EXPECT_EQ(k.applyHostSetting(65), 0u);
    float x = 0, y = 0;
    map(g.matrix, 0, 0, x, y);
    EXPECT_FLOAT_EQ(x, 1000);
    EXPECT_FLOAT_EQ(y, 2000);
}

uint32_t run(HP2Interpreter& k, const std::string& text);

// A pattern record: its size sets the array the bits per pixel choose; cells outside are ignored.
TEST(FillPattern, CellsValuesAndArrays)
{
    FillPattern p;
    p.setBitsPerPixel(24);
    p.setSize(2, 2);
    ASSERT_EQ(p.colours.size(), 12u);
    const uint8_t red[3] = { 255, 0, 0 };
    p.setColour(1, 1, red);
    p.setColour(2, 0, red); // outside
    EXPECT_EQ(std::vector<uint8_t>(p.colours.begin() + 9, p.colours.end()), (std::vector<uint8_t> { 255, 0, 0 }));
    EXPECT_EQ(std::count(p.colours.begin(), p.colours.end(), 255), 1);
    p.clear();
    EXPECT_EQ(std::count(p.colours.begin(), p.colours.end(), 0), 12);
    p.setValue1(300);
    p.setValue2(600);
    p.setValue3(1);
    p.setLastValue(0);
    EXPECT_EQ(std::tie(p.resolutionX, p.resolutionY, p.kind, p.penMode), std::make_tuple(300, 600, 1, 0));
    EXPECT_EQ(p.allocateColours(4, 3), 0u);
    EXPECT_EQ(p.colours.size(), 36u);
    p.allocateIndices(8, 8);
    EXPECT_EQ(p.indices.size(), 64u);
    p.allocateIndices(-1, 8); // no cells
    EXPECT_TRUE(p.indices.empty());
}

TEST(HPKernel, HatchPatternsAndTheirPhase)
{
    Graphics g;
    HP2Interpreter k(g);
    // Pattern 5 is a cross through row and column 7; pattern 3 the rising diagonal.
    const FillPattern& cross = k.pattern(36);
    ASSERT_EQ(cross.width, 16);
    int set = 0;
    for (uint16_t v : cross.indices)
        set += v;
    EXPECT_EQ(set, 31);
    EXPECT_EQ(cross.indices[7 * 16 + 3], 1);
    EXPECT_EQ(k.pattern(34).indices[0 * 16 + 15], 1);
    EXPECT_EQ(k.loadHatchPattern(7), HPKernel::kRange);
    EXPECT_FALSE(k.setPatternSize(12, 20, 0));
    Host host;
    k.setPageEvents(&host);
    run(k, "RO0;");
    k.updatePatternOrientation();
    // An unturned plot lies a quarter turn from the device (its x along the paper): three quarter
    // turns walk patterns with sizes swapped, columns from the right, each column top to bottom.
    ASSERT_EQ(k.patternOrientation(), 3);
    EXPECT_TRUE(k.setPatternSize(8, 20, 0));
    EXPECT_EQ(k.pattern(0).width, 20);
    k.resetPatternPhase(0);
    EXPECT_EQ(k.patternColumn(), 19);
    for (int i = 0; i < 8; ++i)
        k.stepPattern(0);
    EXPECT_EQ(k.patternColumn(), 18);
    EXPECT_EQ(k.patternRow(), 0);
}

TEST(HPKernel, UserLineTypesAndTheirAdaptiveForms)
{
    struct Case {
        const char* input;
        int type;
        std::vector<float> elements;
    };
    const Case cases[] = {
        { "UL1,10,20,30;", 1, { 100.0f / 6, 100.0f / 3, 50 } },
        // Odd counts share their ends in the adaptive form.
        { "UL1,10,20,30;", -1, { 100.0f / 3, 100.0f / 3, 100.0f / 3 } },
        // Even counts: a closing 0, or the first element split over both ends.
        { "UL2,10,30;", 2, { 25, 75, 0 } },
        { "UL-2,10,30;", -2, { 12.5f, 75, 12.5f } },
        { "UL2,10,30;UL2;", 2, { 50, 50 } },
        { "UL3,1,1;UL;", -3, { 35, 30, 35 } },
    };
    for (const Case& c : cases) {
        Graphics g;
        HP2Interpreter k(g);
        ASSERT_EQ(run(k, c.input), 0u) << c.input;
        const HPLineType& d = k.lineTypeDefinition(c.type);
        ASSERT_EQ(d.count, int(c.elements.size())) << c.input;
        for (int i = 0; i < d.count; ++i)
            EXPECT_NEAR(d.elements[i], c.elements[static_cast<size_t>(i)], 1e-3) << c.input << " " << i;
    }
}

// Runs HP-GL/2 text through the decoder; the answers other than "more input" and messages.
class Stream final : public QzInputStream {
public:
    std::string data;
    size_t pos { 0 };
    int getByte(uint8_t& b) override
    {
        if (pos >= data.size())
            return 1;
        b = static_cast<uint8_t>(data[pos++]);
        return 0;
    }
    int32_t available(int32_t n) override { return static_cast<int32_t>(std::min<size_t>(data.size() - pos, static_cast<size_t>(n))); }
    int pushBack(int32_t) override { return 1; }
};

uint32_t run(HP2Interpreter& k, const std::string& text)
{
    Stream s;
    s.data = std::string(16, ' ') + text;
    HP2Decoder d(k, s);
    uint32_t all = 0;
    for (uint32_t st; (st = d.decode()) != HP2Decoder::kMoreInput;)
        all |= st;
    return (all | d.finish()) & ~0x100u;
}

TEST(HPKernel, CharacterCommands)
{
    struct Case {
        const char* name;
        std::string input;
        uint32_t status;
        // The check on the records the kernel sent last.
        bool (*check)(const Graphics&, const HP2Interpreter&);
    };
    const Case cases[] = {
        { "pitch 0 is taken as 0.025", "SD3,0;", 0,
            [](const Graphics& g, const HP2Interpreter&) { return std::fabs(g.font.matrix[0] - 846.6666f) < 0.01f; } },
        { "a negative pitch keeps the pitch", "SD3,-1;", HPKernel::kRange,
            [](const Graphics& g, const HP2Interpreter&) { return std::fabs(g.font.matrix[0] - 3.5875707f) < 1e-5f; } },
        { "an odd list changes nothing", "SD3,10,2;", HPKernel::kMissing,
            [](const Graphics& g, const HP2Interpreter&) { return std::fabs(g.font.matrix[0] - 3.5875707f) < 1e-5f; } },
        { "a two-byte set", "SD1,1611;", 0,
            [](const Graphics& g, const HP2Interpreter&) { return g.font.twoByteSet == 2 && g.font.symbolSet == 1611; } },
        { "a one-byte set clears it", "SD1,1611;SD1,21;", 0,
            [](const Graphics& g, const HP2Interpreter&) { return g.font.twoByteSet == 0 && g.font.symbolSet == 21; } },
        { "the arc font, proportional", "SD7,50,2,1,4,20;", 0,
            [](const Graphics& g, const HP2Interpreter&) {
                return g.font.typeface == 50 && g.layout.proportional == 1
                    && std::fabs(g.font.matrix[3] - 20 * 25.4f / 72 / 1.2f) < 1e-4f;
            } },
        { "a zero size", "SI0,0.3;", HPKernel::kRange, nullptr },
        { "a lone size", "SI0.2;", HPKernel::kMissing, nullptr },
        { "absolute size in cm", "SI0.4,0.8;", 0,
            [](const Graphics& g, const HP2Interpreter&) {
                return std::fabs(g.font.matrix[0] - 5) < 1e-4f && std::fabs(g.font.matrix[3] - 10) < 1e-4f;
            } },
        { "no direction", "DI0,0;", HPKernel::kRange, nullptr },
        { "straight down", "DI0,-1;", 0,
            [](const Graphics&, const HP2Interpreter& k) { return std::fabs(k.direction() + kPi / 2) < 1e-5f; } },
        { "backwards", "DI-1,0;", 0,
            [](const Graphics&, const HP2Interpreter& k) { return std::fabs(k.direction() - kPi) < 1e-5f; } },
        { "relative direction follows P1 and P2", "IP1000,0,0,1000;DR;", 0,
            [](const Graphics&, const HP2Interpreter& k) { return std::fabs(k.direction() - kPi) < 1e-5f; } },
        { "relative direction along P1 P2", "DR;", 0,
            [](const Graphics&, const HP2Interpreter& k) { return std::fabs(k.direction()) < 1e-6f; } },
        { "line feed direction out of range", "DV4;", HPKernel::kRange, nullptr },
        { "lines a quarter turn, feeds up", "DV1,1;", 0,
            [](const Graphics& g, const HP2Interpreter&) {
                // The layout turns glyph x to -y: a quarter turn clockwise.
                return g.layout.lineFeedSign == 1 && std::fabs(g.layout.matrix[0]) < 1e-5f && g.layout.matrix[2] < 0;
            } },
        { "extra space", "ES0.5,1;", 0,
            [](const Graphics& g, const HP2Interpreter&) { return g.layout.extraSpace[0] == 1.5f && g.layout.extraSpace[1] == 2; } },
        { "slant", "SL0.5;", 0,
            [](const Graphics& g, const HP2Interpreter&) { return std::fabs(g.font.matrix[1] - 0.5f * 5.1571326f) < 1e-4f; } },
        { "alternate set", "AD7,50;SA;", 0, [](const Graphics& g, const HP2Interpreter&) { return g.font.typeface == 50; } },
        { "standard set again", "AD7,50;SA;SS;", 0,
            [](const Graphics& g, const HP2Interpreter&) { return g.font.typeface == 48; } },
        { "terminator semicolon", "DT;", 0,
            [](const Graphics&, const HP2Interpreter& k) { return k.terminator() == 3; } },
        { "terminator zero", std::string("DT\0;", 4), HPKernel::kRange, nullptr },
        { "edge pen folded", "CF1,1000;", 0,
            [](const Graphics&, const HP2Interpreter& k) { return k.edgePen() == 1 && k.characterFillMode() == 0; } },
        { "negative edge pen", "CF1,-2;", HPKernel::kRange, nullptr },
        { "filled characters have no edge pen", "CF2,5;", 0,
            [](const Graphics&, const HP2Interpreter& k) { return k.edgePen() == -1 && k.characterFillMode() == 1; } },
        { "character plot too far", "CP40000,0;", HPKernel::kRange, nullptr },
        { "character plot", "CP2,1;", 0,
            [](const Graphics& g, const HP2Interpreter&) {
                // Two cells along, one line up: 2 * 48 * w, 64 * h.
                return std::fabs(g.x() - 96 * 3.5875707f) < 1e-3f && std::fabs(g.y() - 64 * 5.1571326f) < 1e-3f;
            } },
        { "transparent data", "TD1;", 0, [](const Graphics& g, const HP2Interpreter&) { return g.layout.transparentData == 1; } },
    };
    for (const Case& c : cases) {
        Graphics g;
        Host host;
        HP2Interpreter k(g);
        k.setPageEvents(&host);
        k.start();
        EXPECT_EQ(run(k, c.input), c.status) << c.name;
        if (c.check) {
            EXPECT_TRUE(c.check(g, k)) << c.name;
        }
    }
}

} // namespace

namespace {

// A host whose media, plot-size handling and rotations each case sets; one plotter unit is one
// pixel.
class SheetHost final : public HP2PageEvents {
public:
    uint32_t pixelSize(float& x, float& y) override { return x = y = 0.025f, 0; }
    uint32_t defaultLimits(float (&r)[4]) override
    {
        std::copy(limits, limits + 4, r);
        return 0;
    }
    uint32_t origin(int32_t& o) override { return o = originSetting, 0; }
    uint32_t pageRotation(int16_t& r) override { return r = rotation, 0; }
    uint32_t psType(uint8_t& t) override { return t = type, 0; }
    uint32_t clipPlotSize(int32_t& c) override { return c = clip, 0; }
    uint32_t lineAttributesSupported(int32_t& on) override { return on = attributes, 0; }
    uint32_t reply(int32_t code, const float* v, int n, const TokenBuffer*) override
    {
        if (code == 159 && n == 2)
            announced[0] = v[0], announced[1] = v[1];
        return 0x100;
    }
    uint32_t pageEnded() override { return 0; }
    uint32_t pageBoundary(uint32_t) override { return 0; }

    float limits[4] { 0, 0, 1000, 2000 };
    int32_t originSetting { 0 };
    int16_t rotation { 0 };
    uint8_t type { 0 };
    int32_t clip { 1 };
    int32_t attributes { 0 };
    float announced[2] { -1, -1 };
};

// PS against a media 1000 pixels along x and 2000 across: a size larger than the media is cut
// to it unless the host lets plots grow the page; a PS type from the host takes the size as it
// is; a size of no width keeps the media's width.
TEST(HPKernel, PlotSizeAgainstTheMedia)
{
    struct Case {
        const char* name;
        const char* input;
        int16_t rotation;
        uint8_t type;
        int32_t clip;
        float media[2]; // width and height of the media afterwards
        int autoRotation;
    };
    const Case cases[] = {
        { "cut to the media", "PS3000,1500;", 0, 0, 1, { 1000, 1500 }, 0 },
        { "growing the media", "PS3000,1500;", 0, 0, 0, { 3000, 1500 }, 0 },
        { "smaller on both axes", "PS800,600;", 0, 0, 1, { 800, 600 }, 0 },
        { "a length alone", "PS500;", 0, 0, 1, { 500, 2000 }, 3 },
        { "the PS type takes the size", "PS3000,1500;", 0, 1, 1, { 3000, 1500 }, 0 },
        // A quarter turn of the page lays the length across device y.
        { "the page turned", "PS3000,500;", 1, 0, 1, { 500, 2000 }, 0 },
    };
    for (const Case& c : cases) {
        Graphics g;
        SheetHost host;
        host.rotation = c.rotation, host.type = c.type, host.clip = c.clip;
        HP2Interpreter k(g);
        k.setPageEvents(&host);
        k.start();
        run(k, c.input);
        EXPECT_NEAR(k.mediaRect()[2] - k.mediaRect()[0], c.media[0], 0.01) << c.name;
        EXPECT_NEAR(k.mediaRect()[3] - k.mediaRect()[1], c.media[1], 0.01) << c.name;
        EXPECT_EQ(k.autoRotation(), c.autoRotation) << c.name;
    }
}

// IN on a long media: the plot keeps a sheet's proportions (its length the square root of two
// times its width) and P1/P2 and the hard clip stay on it, as before IN.
TEST(HPKernel, LongMediaKeepsTheSheetAfterInitialize)
{
    struct Case {
        const char* name;
        float limits[4];
        int32_t origin;
        float plot[2]; // x0, x1 of the plot on the media
    };
    const Case cases[] = {
        { "a roll", { 0, 0, 0, 2000 }, 0, { 0, 2828.4271f } },
        { "a long sheet", { 0, 0, 3000, 1000 }, 0, { 0, 1414.2136f } },
        { "from the far end", { 0, 0, 3000, 1000 }, 1, { 0, 1414.2136f } },
        { "centred", { 0, 0, 3000, 1000 }, 4, { 0, 1414.2136f } },
    };
    for (const Case& c : cases) {
        for (const char* input : { "", "IN;", "IN;IN;PS;" }) {
            Graphics g;
            SheetHost host;
            std::copy(c.limits, c.limits + 4, host.limits);
            host.originSetting = c.origin;
            HP2Interpreter k(g);
            k.setPageEvents(&host);
            k.start();
            run(k, input);
            const std::string name = std::string(c.name) + " after '" + input + "'";
            EXPECT_NEAR(k.plotRect()[0], c.plot[0], 0.01) << name;
            EXPECT_NEAR(k.plotRect()[2], c.plot[1], 0.01) << name;
            const float width = c.plot[1] - c.plot[0];
            EXPECT_NEAR(std::fabs(k.p1p2()[2] - k.p1p2()[0]), width, 0.01) << name;
            EXPECT_NEAR(std::fabs(k.hardClip()[2] - k.hardClip()[0]), width, 0.01) << name;
        }
    }
}

} // namespace

namespace {

// Each piece of a label with the typeface it is drawn or measured in.
class LabelGraphics final : public HPNullGraphics {
public:
    void setFont(const HPFontRecord& f) override { font = f; }
    void setLabelLayout(const HPLabelLayout& l) override { layout = l; }
    uint32_t drawLabel(const char* t, size_t n) override
    {
        log += std::to_string(font.typeface) + ":" + std::string(t, n) + " ";
        return 0;
    }
    void measureLabel(const char* t, size_t n) override
    {
        log += "w" + std::to_string(font.typeface) + ":" + std::string(t, n) + " ";
    }

    std::string log;
    HPFontRecord font;
    HPLabelLayout layout;
};

// Shift out and in switch a label between the standard and the alternate set; the set the last
// shift chose stays after a drawn label, while measuring one gives the set back.
TEST(HPKernel, LabelsShiftBetweenTheTwoSets)
{
    struct Case {
        const char* name;
        std::string input;
        std::string log;
        int activeSet;
    };
    // Each line is measured for its origin first, then drawn.
    const Case cases[] = {
        { "out and in again", "AD7,50;LBA\x0e" "B\x0f" "C\x03", "w48:A w50:B w48:C 48:A 50:B 48:C ", 0 },
        { "out at the end", "AD7,50;LBA\x0e" "B\x03", "w48:A w50:B 48:A 50:B ", 1 },
        { "the next label starts in the alternate set", "AD7,50;LBA\x0e" "B\x03LBC\x03",
            "w48:A w50:B 48:A 50:B w50:C 50:C ", 1 },
    };
    for (const Case& c : cases) {
        LabelGraphics g;
        Host host;
        HP2Interpreter k(g);
        k.setPageEvents(&host);
        k.start();
        run(k, c.input);
        EXPECT_EQ(g.log, c.log) << c.name;
        EXPECT_EQ(k.activeSet(), c.activeSet) << c.name;
    }
}

// Sizes and directions relative to P1/P2 follow them when they move; the stroke width follows
// the font's height or pitch, its weight and an absolute size.
TEST(HPKernel, RelativeCharacterStateAndStrokeWidths)
{
    struct Case {
        const char* name;
        std::string input;
        float cell[2];      // width and height of the cell, plotter units per glyph unit
        float direction;    // radians
        float strokeWidth;
    };
    // DF's SI sets the stroke from the default cell (taller than wide): 1.5 times its width in
    // centimetres.
    constexpr float kDefaultStroke = 1.5f * 3.5875707f * 0.08f;
    const Case cases[] = {
        // The stroke: 1.5 times the width in centimetres (2 per cent of 3,200 units of 0.0025 cm)
        // for a cell taller than wide, else its height.
        { "SR of P1/P2", "IP0,0,3200,6400;SR2,4;", { 2, 8 }, 0, 0.24f },
        { "SR after P1/P2 moved", "IP0,0,3200,6400;SR2,4;IP0,0,6400,3200;", { 4, 4 }, 0, 0.32f },
        // With scaling switched off an isotropic window of before is no reference: P1/P2 are.
        { "SR after isotropic scaling went off", "IP0,0,3200,6400;SC0,100,0,100,1;SC;SR2,4;", { 2, 8 }, 0, 0.24f },
        { "DR after isotropic scaling went off", "IP0,0,1000,2000;SC0,500,0,100,1;SC;DR1,1;",
            { 3.5875707f, 5.1571326f }, 1.1071487f, kDefaultStroke },
        { "SI gives the font's size back", "IP0,0,3200,6400;SR2,4;SI;IP0,0,6400,3200;", { 3.5875707f, 5.1571326f }, 0,
            kDefaultStroke },
        { "DR after P1/P2 moved", "IP0,0,1000,1000;DR1,1;IP0,0,1000,2000;", { 3.5875707f, 5.1571326f }, 1.1071487f,
            kDefaultStroke },
        { "DI does not follow P1/P2", "DI1,1;IP0,0,1000,2000;", { 3.5875707f, 5.1571326f }, 0.7853982f,
            kDefaultStroke },
        { "a height of 10 points", "SD4,10;", { 3.5875707f, 5.1571326f }, 0, 10 * 2.54f / 72 / 1.4375f },
        { "a pitch of 10", "SD3,10;", { 2.1166666f, 2.1166666f * 11.5f * 9 / 72 }, 0, 0.254f },
        { "weight 3", "SD6,3;", { 3.5875707f, 5.1571326f }, 0, 1.41f * kDefaultStroke },
        { "weight 9999", "SD6,9999;", { 3.5875707f, 5.1571326f }, 0, 0 },
        { "a cell taller than wide", "SI0.4,0.8;", { 5, 10 }, 0, 0.6f },
        { "a cell wider than tall", "SI0.8,0.4;", { 10, 5 }, 0, 0.4f },
    };
    for (const Case& c : cases) {
        LabelGraphics g;
        Host host;
        host.limits[2] = host.limits[3] = 20000;
        HP2Interpreter k(g);
        k.setPageEvents(&host);
        k.start();
        ASSERT_EQ(run(k, c.input), 0u) << c.name;
        // The font's matrix is R(direction) times the cell (slant 0).
        const float cs = std::cos(c.direction), sn = std::sin(c.direction);
        EXPECT_NEAR(g.font.matrix[0], cs * c.cell[0], 1e-4) << c.name;
        EXPECT_NEAR(g.font.matrix[2], sn * c.cell[0], 1e-4) << c.name;
        EXPECT_NEAR(g.font.matrix[3], cs * c.cell[1], 1e-4) << c.name;
        EXPECT_NEAR(k.direction(), c.direction, 1e-5) << c.name;
        EXPECT_NEAR(g.font.strokeWidth, c.strokeWidth, 1e-4) << c.name;
    }
}

} // namespace

namespace {

class LineEndsGraphics final : public HPNullGraphics {
public:
    void lineAttributes(int end, int join, float) override
    {
        log += std::to_string(end) + "," + std::to_string(join) + " ";
    }
    std::string log;
};

// Lines of a pen wider than 0.5 mm take the ends and joins LA gave; thinner ones round ends
// without joins. The selected pen's width decides, whichever of LA, PW, WU or SP came last.
TEST(HPKernel, WidePensTakeTheLineAttributes)
{
    struct Case {
        const char* name;
        const char* input;
        int32_t attributes; // the host lets LA set them
        std::string log; // the ends and joins handed on
    };
    // IN's LA without parameters (butt ends, mitred joins) is sent as round for the thin pen.
    const Case cases[] = {
        { "a pen widened after LA", "IN;LA1,1,2,1;PW1;", 1, "4,6 4,6 1,1 " },
        { "pens of two widths", "IN;PW1,2;LA1,1,2,1;SP2;SP1;", 1, "4,6 4,6 1,1 4,6 " },
        { "IN's attributes for a wide pen", "IN;PW1;", 1, "4,6 1,1 " },
        // Before IN or LA a wide pen keeps round ends without joins; LA changes only what it names.
        { "a wide pen before any LA", "PW1;PA10,10;", 1, "" },
        { "LA's end alone", "PW1;LA1,2;", 1, "2,6 " },
        { "a relative width", "IN;WU1;PW2;", 1, "4,6 1,1 " },
        { "attributes the host does not take", "IN;LA1,1;PW1;", 0, "4,6 4,6 " },
        // A symbol takes round ends and no joins, then the wide pen its attributes again.
        { "a symbol drawn with a wide pen", "IN;PW1;SMA;PA10,10;PA20,20;", 1, "4,6 1,1 4,6 1,1 4,6 1,1 " },
    };
    for (const Case& c : cases) {
        LineEndsGraphics g;
        SheetHost host;
        host.attributes = c.attributes;
        HP2Interpreter k(g);
        k.setPageEvents(&host);
        k.start();
        g.log.clear();
        run(k, c.input);
        EXPECT_EQ(g.log, c.log) << c.name;
    }
}

} // namespace

namespace {

// A host whose every setting a case may change before the event that reads it again; one
// plotter unit a pixel until a case changes the pixel size.
class SettingsHost final : public HP2PageEvents {
public:
    uint32_t colourMode(int32_t& v) override { return v = colour, 0; }
    uint32_t pixelSize(float& x, float& y) override { return x = y = pixel, 0; }
    uint32_t defaultLimits(float (&r)[4]) override
    {
        std::copy(limits, limits + 4, r);
        return 0;
    }
    uint32_t scaling(float& x, float& y) override
    {
        if (zoomRefused)
            return HPKernel::kRange;
        x = zoom[0], y = zoom[1];
        return 0;
    }
    uint32_t origin(int32_t& o) override { return o = originSetting, 0; }
    uint32_t pageRotation(int16_t& r) override { return r = rotation, 0; }
    uint32_t margins(float& x, float& y) override { return x = y = margin, 0; }
    uint32_t psType(uint8_t& t) override { return t = type, 0; }
    uint32_t autoRotate(int32_t& v) override { return v = turn, 0; }
    uint32_t clipPlotSize(int32_t& v) override { return v = clip, 0; }
    uint32_t emulationLevel(int32_t& v) override { return v = level, 0; }
    uint32_t merge(int32_t& v) override { return v = mergeSetting, 0; }
    uint32_t lineAttributesSupported(int32_t& v) override { return v = attributes, 0; }
    uint32_t patternRotation(int32_t& v) override
    {
        if (rotationRefused)
            return 0x1000000;
        return v = turnsPatterns, 0;
    }
    uint32_t reply(int32_t, const float*, int, const TokenBuffer*) override { return 0x100; }
    uint32_t pageEnded() override { return 0; }
    uint32_t pageBoundary(uint32_t) override { return 0; }

    int32_t colour { 2 };
    float pixel { 0.025f };
    float limits[4] { 0, 0, 1000, 2000 };
    float zoom[2] { 1, 1 };
    bool zoomRefused { false };
    int32_t originSetting { 0 };
    int16_t rotation { 0 };
    float margin { 0 };
    uint8_t type { 0 };
    int32_t turn { 1 }, clip { 1 }, level { 12 }, mergeSetting { 1 }, attributes { 0 };
    int32_t turnsPatterns { 0 };
    bool rotationRefused { false };
};

float width(const float* r) { return r[2] - r[0]; }
float height(const float* r) { return r[3] - r[1]; }

// Each setting event asks its request again, keeps the answer and has its further effect; every
// event, a drawn page's too, computes the transform again.
TEST(HPKernel, SettingEventsReadTheirSettingAgain)
{
    struct Case {
        const char* name;
        int32_t event;
        const char* before; // commands run before the event
        void (*change)(SettingsHost&);
        uint32_t status;
        bool (*check)(HP2Interpreter&, const Graphics&);
    };
    const Case cases[] = {
        { "colour mode", 56, "", [](SettingsHost& h) { h.colour = 1; }, 0,
            [](HP2Interpreter& k, const Graphics&) { return k.colourMode() == 1; } },
        { "pixel size", 58, "", [](SettingsHost& h) { h.pixel = 0.05f; }, 0,
            [](HP2Interpreter&, const Graphics& g) { return g.pixel[0] == 0.05f && g.matrix[0] == 0.5f; } },
        { "media on a blank page", 60, "", [](SettingsHost& h) { h.limits[2] = 500; }, 0,
            [](HP2Interpreter& k, const Graphics& g) { return k.mediaRect()[2] == 500 && g.page[2] == 500; } },
        // The page drawn on keeps its media; the graphics layer hears of it again.
        { "media on a drawn page", 60, "PD10,10;", [](SettingsHost& h) { h.limits[2] = 500; }, 0,
            [](HP2Interpreter& k, const Graphics& g) { return k.mediaRect()[2] == 1000 && g.page[2] == 1000; } },
        // One millimetre is 40 plotter units (and pixels) inside each side.
        { "margins", 61, "", [](SettingsHost& h) { h.margin = 1; }, 0,
            [](HP2Interpreter& k, const Graphics&) {
                return k.p1p2()[0] == 40 && k.p1p2()[1] == 40 && k.p1p2()[2] == 960 && k.p1p2()[3] == 1960;
            } },
        // On a blank page the plot is fitted again and the pen goes back to P1/P2's origin.
        { "zoom", 62, "PA300,300;", [](SettingsHost& h) { h.zoom[0] = h.zoom[1] = 2; }, 0,
            [](HP2Interpreter& k, const Graphics& g) {
                return g.pixel[2] == 2 && g.pixel[3] == 2 && g.matrix[0] == 2 && k.x() == 0 && k.y() == 0;
            } },
        { "a zoom refused", 62, "", [](SettingsHost& h) { h.zoom[0] = 3, h.zoomRefused = true; }, HPKernel::kRange,
            [](HP2Interpreter&, const Graphics& g) { return g.pixel[2] == 1 && g.matrix[0] == 1; } },
        { "every setting", 69, "", [](SettingsHost& h) { h.colour = 1, h.originSetting = 2, h.limits[2] = 500; }, 0,
            [](HP2Interpreter& k, const Graphics& g) {
                float x = 0, y = 0;
                map(g.matrix, 0, 0, x, y);
                // The pen settings and the raster processor are read at the start and again.
                return k.colourMode() == 1 && x == 500 && y == 2000 && g.page[2] == 500 && g.penSettingsRead == 2
                    && g.rasterSetUps == 2;
            } },
        { "every setting on a drawn page", 69, "PD10,10;", [](SettingsHost& h) { h.colour = 1, h.limits[2] = 500; }, 0,
            [](HP2Interpreter& k, const Graphics&) { return k.colourMode() == 1 && k.mediaRect()[2] == 1000; } },
        // The PS size replaces the media, uncut.
        { "PS type", 77, "", [](SettingsHost& h) { h.type = 1; }, 0,
            [](HP2Interpreter& k, const Graphics&) {
                run(k, "PS3000,1500;");
                return k.hostSettings().psType == 1 && width(k.mediaRect()) == 3000;
            } },
        { "merge", 79, "", [](SettingsHost& h) { h.mergeSetting = 0; }, 0,
            [](HP2Interpreter& k, const Graphics&) { return k.hostSettings().merge == 0; } },
        { "emulation level", 80, "", [](SettingsHost& h) { h.level = 13; }, 0,
            [](HP2Interpreter& k, const Graphics&) { return k.hostSettings().emulationLevel == 13; } },
        // Without automatic rotation a plot size longer across than along is not turned.
        { "automatic rotation", 81, "", [](SettingsHost& h) { h.turn = 0; }, 0,
            [](HP2Interpreter& k, const Graphics&) {
                run(k, "PS500;");
                return k.hostSettings().autoRotate == 0 && k.autoRotation() == 0;
            } },
        { "line attributes", 83, "", [](SettingsHost& h) { h.attributes = 1; }, 0,
            [](HP2Interpreter& k, const Graphics&) { return k.hostSettings().lineAttributesSupported == 1; } },
        { "pattern rotation", 92, "", [](SettingsHost& h) { h.turnsPatterns = 1; }, 0,
            [](HP2Interpreter&, const Graphics& g) { return g.turnsPatterns == std::vector<int32_t> { 1 }; } },
        { "pattern rotation unanswered", 92, "", [](SettingsHost& h) { h.rotationRefused = true; }, 0x1000000,
            [](HP2Interpreter&, const Graphics& g) { return g.turnsPatterns.empty(); } },
        // A plot size larger than the media grows it.
        { "plot size clipping", 94, "", [](SettingsHost& h) { h.clip = 0; }, 0,
            [](HP2Interpreter& k, const Graphics&) {
                run(k, "PS3000,1500;");
                return k.hostSettings().clipPlotSize == 0 && width(k.mediaRect()) == 3000;
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Graphics g;
        SettingsHost host;
        HP2Interpreter k(g);
        k.setPageEvents(&host);
        k.start();
        run(k, c.before);
        c.change(host);
        g.turnsPatterns.clear();
        const int matrices = g.matrices;
        EXPECT_EQ(k.applyHostSetting(c.event), c.status);
        EXPECT_GT(g.matrices, matrices);
        EXPECT_TRUE(c.check(k, g));
    }
}

// The plot size places the plot and the media, which the graphics layer hears of; without a
// size the plot keeps the media and its turns, under a zoom as at the start.
TEST(HPKernel, PlotSizeGivesTheGraphicsLayerTheMedia)
{
    struct Case {
        const char* name;
        const char* input;
        float zoom;
        float plot[2]; // width and height of the plot afterwards
        float media[2];
        int autoRotation;
    };
    const Case cases[] = {
        { "cut to the media", "PS3000,1500;", 1, { 1000, 750 }, { 1000, 750 }, 0 },
        { "no size", "PS;", 1, { 1000, 2000 }, { 1000, 2000 }, 0 },
        { "no size after a turned one", "PS500;PS;", 1, { 1000, 2000 }, { 1000, 2000 }, 3 },
        // A zoomed plot size is the media's extent; the plot is the size before the zoom.
        { "zoomed", "PS300,200;", 2, { 150, 100 }, { 300, 200 }, 0 },
        { "zoomed, no size", "IN;", 2, { 1000, 2000 }, { 1000, 2000 }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Graphics g;
        SettingsHost host;
        host.pixel = 0.05f; // two plotter units a pixel
        host.zoom[0] = host.zoom[1] = c.zoom;
        HP2Interpreter k(g);
        k.setPageEvents(&host);
        k.start();
        EXPECT_EQ(width(g.page), 1000);
        run(k, c.input);
        EXPECT_NEAR(width(k.plotRect()), c.plot[0], 0.01);
        EXPECT_NEAR(height(k.plotRect()), c.plot[1], 0.01);
        EXPECT_NEAR(width(k.mediaRect()), c.media[0], 0.01);
        EXPECT_NEAR(height(k.mediaRect()), c.media[1], 0.01);
        EXPECT_EQ(std::vector<float>(g.page, g.page + 4), std::vector<float>(k.mediaRect(), k.mediaRect() + 4));
        EXPECT_EQ(k.autoRotation(), c.autoRotation);
    }
}

// The zoom's two factors go to the plot's axes swapped when exactly one of the page's quarter
// turn and the plot size's automatic turn is in force.
TEST(HPKernel, ZoomFactorsFollowTheTurns)
{
    struct Case {
        const char* name;
        int16_t pageRotation;
        const char* input;
        float matrix[4]; // a, b, c, d of the plotter matrix
    };
    // Four plotter units a pixel (0.25 a unit), zoom 2 on x and 0.5 on y.
    const Case cases[] = {
        { "no turn", 0, "", { 0.5f, 0, 0, 0.125f } },
        { "the page turned", 1, "", { 0, -0.5f, 0.125f, 0 } },
        { "the plot size turned", 0, "PS100,200;", { 0, 0.5f, -0.125f, 0 } },
        { "both turned", 1, "PS100,200;", { 0.5f, 0, 0, 0.125f } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Graphics g;
        SettingsHost host;
        host.pixel = 0.1f;
        host.zoom[0] = 2, host.zoom[1] = 0.5f;
        host.rotation = c.pageRotation;
        HP2Interpreter k(g);
        k.setPageEvents(&host);
        k.start();
        run(k, c.input);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(k.plotterMatrix()[i], c.matrix[i], 1e-6) << i;
    }
}

// Patterns are walked turned as the plot is: by RO and the automatic turn of a plot size, not by
// the page's turn, and whatever the host's pattern-rotation setting (which the display list
// gets). A turned walk stores an RF pattern of 8 by 16 cells 16 wide.
TEST(HPKernel, PatternsTurnWithThePlot)
{
    struct Case {
        const char* input;
        int16_t pageRotation;
        int32_t turnsPatterns;
        int orientation;
    };
    // The device's x runs along the paper, a quarter turn from the plot as read: an unturned plot
    // walks its patterns three quarter turns round.
    const Case cases[] = {
        { "", 0, 0, 3 },
        { "RO90;", 0, 0, 0 },
        { "RO90;", 0, 1, 0 },
        { "RO180;", 0, 0, 1 },
        { "RO270;", 0, 0, 2 },
        { "PS500,1000;", 0, 0, 2 },
        { "RO90;PS500,1000;", 0, 0, 3 },
        { "", 1, 0, 3 },
    };
    std::string rf = "RF1,8,16";
    for (int i = 0; i < 128; ++i)
        rf += i < 8 ? ",1" : ",0";
    rf += ";";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " page " + std::to_string(c.pageRotation));
        Graphics g;
        SheetHost host;
        host.rotation = c.pageRotation;
        HP2Interpreter k(g);
        k.setPageEvents(&host);
        k.start();
        run(k, c.input);
        k.updatePatternOrientation();
        EXPECT_EQ(k.patternOrientation(), c.orientation);
        ASSERT_EQ(run(k, rf), 0u);
        EXPECT_EQ(k.pattern(0).width, c.orientation % 2 ? 16 : 8);
        // The pattern's inked first row: still its first stored row with no turn, its first stored
        // column after a quarter turn, gone from the first row after a half turn.
        const FillPattern& p = k.pattern(0);
        int inked = 0;
        for (int x = 0; x < p.width; ++x)
            inked += p.indices[static_cast<size_t>(x)];
        EXPECT_EQ(inked, c.orientation == 0 ? 8 : c.orientation == 2 ? 0 : 1);
    }
}

// What a symbol's drawing hands to the graphics layer, in order.
class SymbolGraphics final : public HPNullGraphics {
public:
    void lineAttributes(int end, int join, float) override
    {
        log += "LA" + std::to_string(end) + "," + std::to_string(join) + " ";
    }
    void selectPen(int pen) override { log += "P" + std::to_string(pen) + " "; }
    void screenColour(const HPFillColour* c) override
    {
        log += c
            ? "S" + std::to_string(c->rgb[0]) + "," + std::to_string(c->rgb[1]) + "," + std::to_string(c->rgb[2]) + " "
            : "S- ";
    }
    void fillColour(const HPFillColour& c) override { log += "F" + std::to_string(c.kind) + " "; }
    uint32_t drawSymbol(uint8_t first, uint8_t) override
    {
        log += "SM" + std::to_string(first) + " ";
        return 0;
    }
    bool tablePenWidth(int, float& w) override
    {
        if (tableWidth < 0)
            return false;
        w = tableWidth;
        return true;
    }
    std::string log;
    float tableWidth { -1 };
};

TEST(HPKernel, SymbolCharacterDrawsWithTheRightPen)
{
    struct Case {
        const char* name;
        const char* setup; // run before the log starts
        const char* plot;
        float tableWidth;
        std::string log;
    };
    const Case cases[] = {
        { "the selected pen", "", "SMA;PA10,10;", -1, "LA4,6 P1 SM65 P1 " },
        { "the character edge pen", "SP2;CF1,3;", "SMA;PA10,10;", -1, "LA4,6 P3 SM65 P2 " },
        // Filled characters under a shading take the shaded pen colour, and the pen's colour
        // comes back; under a solid fill they draw in the pen's colour.
        { "a shaded fill", "PC1,0,0,255;FT10,50;CF2;", "SMA;PA10,10;", -1, "LA4,6 P1 S128,128,255 SM65 S- P1 " },
        { "a solid fill", "FT1;CF2;", "SMA;PA10,10;", -1, "LA4,6 P1 SM65 P1 " },
        { "characters not filled", "FT10,50;CF1;", "SMA;PA10,10;", -1, "LA4,6 P1 SM65 P1 " },
        // A pen wider than 0.5 mm gets LA's ends and joins back, by its width in the host's pen
        // table while the graphics layer draws from it.
        { "a wide pen", "LA1,2,2,3;PW1;", "SMA;PA10,10;", -1, "LA4,6 P1 SM65 P1 LA2,3 " },
        { "a pen the host's table widens", "LA1,2,2,3;", "SMA;PA10,10;", 1, "LA4,6 P1 SM65 P1 LA2,3 " },
        { "a pen the host's table narrows", "LA1,2,2,3;PW1;", "SMA;PA10,10;", 0.3f, "LA4,6 P1 SM65 P1 " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SymbolGraphics g;
        SheetHost host;
        host.attributes = 1;
        HP2Interpreter k(g);
        k.setPageEvents(&host);
        k.start();
        run(k, c.setup);
        g.tableWidth = c.tableWidth;
        g.log.clear();
        run(k, c.plot);
        EXPECT_EQ(g.log, c.log);
        EXPECT_FALSE(k.pageBlank());
    }
    // Without an edge pen and a selected pen nothing is drawn after the round ends.
    SymbolGraphics g;
    HPKernel bare(g);
    g.log.clear();
    EXPECT_EQ(bare.drawSymbolCharacter(), 0u);
    EXPECT_EQ(g.log, "LA4,6 ");
}

// The automates hand the selected pen over when they set a frame up: the pen with its colours,
// then the fill colours of the fill type. Without a pen nothing goes.
TEST(HPKernel, SelectedPenHandsThePenAndItsFillsOver)
{
    SymbolGraphics g;
    HP2Interpreter k(g);
    run(k, "SP3;FT10,50;");
    g.log.clear();
    EXPECT_EQ(k.selectedPen(), 0u);
    EXPECT_EQ(g.log, "P3 F0 ");
    SymbolGraphics none;
    HPKernel bare(none);
    none.log.clear();
    EXPECT_EQ(bare.selectedPen(), 0u);
    EXPECT_EQ(none.log, "");
}

} // namespace
