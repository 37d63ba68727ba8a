// The HP kernel: media and plot geometry, matrices, host events, hatch patterns, and the
// character commands, checked through the records the kernel hands to its graphics seam.
#include "HP2Commands.h"
#include "HP2Decoder.h"
#include "HP2Interpreter.h"
#include "HPKernel.h"
#include "HPNullGraphics.h"
#include "QuorbAutomate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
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

    float matrix[6] {};
    int matrices { 0 };
    HPFontRecord font;
    HPLabelLayout layout;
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
    // Patterns keep the page's orientation unless the host asks for them to turn with the plot.
    ASSERT_EQ(k.patternOrientation(), 0);
    Host host;
    k.setPageEvents(&host);
    run(k, "RO270;");
    k.updatePatternOrientation();
    EXPECT_EQ(k.patternOrientation(), 0);
    host.turnPatterns = 1;
    k.applyHostSetting(92);
    k.updatePatternOrientation();
    // Three quarter turns walk patterns with sizes swapped, columns from the right, each column
    // top to bottom.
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
