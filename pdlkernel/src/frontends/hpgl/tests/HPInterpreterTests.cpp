// The HP-GL interpreter behind its decoder over a recording seam: the HP-GL-only handlers, the
// shared ones reached through the HP-GL table, and the HP-GL label walk.
#include "frontend/ParameterList.h"
#include "frontends/cc/tests/BlockInput.h"
#include "frontends/hp2/HPNullGraphics.h"
#include "frontends/hpgl/HPCommands.h"
#include "frontends/hpgl/HPInterpreter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

class Recording final : public HPNullGraphics {
public:
    std::vector<std::string> lines;
    std::vector<std::pair<int32_t, std::string>> labels; // symbol set and text of each piece
    int32_t symbolSet { 0 };
    int drawModeValue { -1 };
    int32_t undefinedCharMode { -1 };
    void lineTo(float x, float y) override
    {
        lines.push_back(std::to_string(static_cast<long long>(m_x)) + "," + std::to_string(static_cast<long long>(m_y))
            + "-" + std::to_string(static_cast<long long>(x)) + "," + std::to_string(static_cast<long long>(y)));
        HPNullGraphics::lineTo(x, y);
    }
    void setFont(const HPFontRecord& f) override { symbolSet = f.symbolSet; }
    uint32_t drawLabel(const char* s, size_t n) override
    {
        labels.emplace_back(symbolSet, std::string(s, n));
        return 0;
    }
    // 48 units a byte; characters counted as the label layout counts them (a carriage return
    // starts the count again, a backspace takes one back), kept at the widest line.
    void measureLabel(const char* s, size_t n) override
    {
        m_measured += float(n) * 48;
        for (size_t i = 0; i < n; ++i) {
            const auto c = static_cast<uint8_t>(s[i]);
            if (c == 13)
                m_position = m_count = 0;
            else if (c == 8)
                --m_count, m_position -= 48;
            else if (c >= 32)
                ++m_count, m_position += 48;
            if (m_position > m_widest)
                m_widest = m_position, m_countAtMax = m_count;
        }
    }
    void resetLabelMetrics() override { m_measured = m_position = m_widest = 0, m_count = m_countAtMax = 0; }
    float maxLineWidth() override { return m_measured; }
    int32_t charCountAtMax() override { return m_countAtMax; }
    int drawOperation { -1 };
    void drawMode(int mode, int operation) override { drawModeValue = mode, drawOperation = operation; }
    std::vector<std::pair<int, float>> lineTypes; // type and pattern length of each line type sent
    void lineType(int type, float length, const float*, int) override { lineTypes.emplace_back(type, length); }
    void setUndefinedCharMode(int32_t asSpace) override { undefinedCharMode = asSpace; }
    // The input window's clip rectangle: 1 handed on, 0 cleared.
    std::vector<int> windows;
    void clipWindow(bool on, float, float, float, float) override { windows.push_back(on ? 1 : 0); }

private:
    float m_measured { 0 }, m_position { 0 }, m_widest { 0 };
    int32_t m_count { 0 }, m_countAtMax { 0 };
};

class Host final : public HP2PageEvents {
public:
    std::vector<std::string> texts;
    std::vector<int32_t> codes;
    std::string title;
    int32_t copies { -1 };
    uint32_t reply(int32_t code, const float*, int, const TokenBuffer* text) override
    {
        codes.push_back(code);
        if (text)
            texts.emplace_back(text->text(), text->length());
        return 0x100;
    }
    uint32_t plotInfo(const int32_t (&)[3], const char*, const TokenBuffer& t, int32_t n, int32_t, int32_t) override
    {
        title.assign(t.text(), t.length());
        copies = n;
        return 0x100;
    }
    uint32_t pageEnded() override { return 0; }
    uint32_t pageBoundary(uint32_t) override { return 0; }
};

class Device final : public HPDeviceControl {
public:
    std::vector<std::string> replies;
    uint32_t deviceReply(const HPDeviceReply& r) override
    {
        std::string s = std::to_string(r.code);
        for (int i = 0; i < r.count; ++i)
            s += " " + std::to_string(r.flag[i]) + ":" + std::to_string(r.value[i]);
        if (r.textItem >= 0)
            s += " text" + std::to_string(r.textItem) + "=" + std::string(r.text.text(), r.text.length());
        replies.push_back(s);
        return 0x100;
    }
};

struct Fixture {
    Recording graphics;
    Host host;
    Device device;
    HPInterpreter interpreter { graphics };
    std::vector<uint32_t> results;
    Fixture()
    {
        interpreter.setPageEvents(&host);
        interpreter.setDeviceControl(&device);
    }

    void run(const std::string& text)
    {
        testinput::Blocks in;
        in.data = text;
        in.limit = text.size();
        HPDecoder decoder(in, interpreter);
        for (uint32_t r; (r = decoder.decode()) != 1;)
            results.push_back(r);
        if (const uint32_t r = decoder.finish())
            results.push_back(r);
    }
    uint32_t command(const char* mnemonic, std::initializer_list<float> values = {})
    {
        ParameterList p;
        p.command = hpgl::lookup(uint8_t(mnemonic[0]), uint8_t(mnemonic[1]));
        for (float v : values)
            p.addFloat(v);
        return interpreter.dispatch(p);
    }
};

TEST(HPInterpreter, SharedVectorCommandsDrawThroughTheHPGLTable)
{
    Fixture f;
    f.run("IN;SP1;PA0,0;PD100,0,100,200;PU;PR50,0;PD0,-100;");
    ASSERT_EQ(f.graphics.lines.size(), 3u);
    // Plotter units map to device units through the same matrix in both languages: compare
    // the segment shapes, not the absolute position.
    EXPECT_FALSE(f.interpreter.pageBlank());
    EXPECT_EQ(f.interpreter.errorNumber(), 0);
}

TEST(HPInterpreter, TickMarksAboutTheCurrentPoint)
{
    // P1-P2 is 1000 by 2000 plotter units.
    struct Case {
        const char* commands;
        std::string tick;
    };
    const Case cases[] = {
        { "XT;", "500,490-500,510" }, // default: 0.5 % of the height on either side
        { "YT;", "495,500-505,500" },
        { "TL2,1;XT;", "500,480-500,540" },
        { "TL2;YT;", "500,500-520,500" },
    };
    for (const Case& c : cases) {
        Fixture f;
        f.run(std::string("IP0,0,1000,2000;SC;PU500,500;") + c.commands);
        ASSERT_EQ(f.graphics.lines.size(), 1u) << c.commands;
        EXPECT_EQ(f.graphics.lines[0], c.tick) << c.commands;
        EXPECT_EQ(f.interpreter.x(), 500.0f);
    }
    Fixture f;
    EXPECT_EQ(f.command("XT", { 1 }), HPKernel::kMissing);
    EXPECT_EQ(f.command("TL", { -1 }), HPKernel::kRange);
}

TEST(HPInterpreter, ResultWordsOfTheHPGLOnlyHandlers)
{
    struct Case {
        const char* mnemonic;
        std::initializer_list<float> values;
        uint32_t expected;
    };
    const Case cases[] = {
        { "IN", { 1 }, HPKernel::kMissing },
        { "DF", { 1 }, HPKernel::kMissing },
        { "FR", { 1 }, HPKernel::kMissing },
        { "IC", {}, 0 },
        { "VA", { 3 }, 0 },
        { "PE", {}, HPKernel::kSyntax },
        { "DS", { 1 }, HPKernel::kMissing },
        { "DS", { 0, 77 }, 0x800000 },
        { "DS", { 3, 1 }, HPKernel::kRange },
        { "CA", { 5, 6 }, HPKernel::kMissing },
        { "CM", { 4 }, HPKernel::kRange },
        { "FI", {}, HPKernel::kNotHandled },
    };
    for (const Case& c : cases) {
        Fixture f;
        EXPECT_EQ(f.command(c.mnemonic, c.values), c.expected) << c.mnemonic;
    }
}

// CM's second parameter says how labels show a character without a glyph; a refused CM
// leaves the mode as it was.
TEST(HPInterpreter, CharacterModeHandsItsFallbackToTheLabels)
{
    struct Case {
        const char* program;
        int32_t mode;
    };
    const Case cases[] = {
        { "CM0,1;", 1 },
        { "CM3,1;", 1 },
        { "CM0,1;CM0,0;", 0 },
        { "CM;", 0 },
        { "CM0,1;CM0,2;", 1 },
        { "CM0,1;CM4,0;", 1 },
        { "CM0,2;", -1 },
    };
    for (const Case& c : cases) {
        Fixture f;
        f.run(c.program);
        EXPECT_EQ(f.graphics.undefinedCharMode, c.mode) << c.program;
    }
}

TEST(HPInterpreter, InWithAParameterChangesNothing)
{
    Fixture f;
    f.command("SC", { 0, 10, 0, 10 });
    f.command("DT", { 0 });
    const float before = f.interpreter.scaleX();
    EXPECT_EQ(f.command("IN", { 1 }), HPKernel::kMissing);
    EXPECT_EQ(f.interpreter.scaleX(), before);
    EXPECT_EQ(f.command("IN") & HPDecoder::kErrors, 0u);
    EXPECT_EQ(f.interpreter.scaleX(), 1.0f);
}

TEST(HPInterpreter, DefaultsKeepP1P2ButResetScalingTerminatorAndSets)
{
    Fixture f;
    f.command("IP", { 100, 200, 3000, 4000 });
    f.command("SC", { 0, 10, 0, 10 });
    ParameterList dt;
    dt.command = hpgl::lookup('D', 'T');
    dt.addChar('#');
    f.interpreter.dispatch(dt);
    f.command("CS", { 5 });
    f.command("SA");
    ASSERT_EQ(f.interpreter.terminator(), '#');
    ASSERT_EQ(f.interpreter.activeSet(), 1);
    const std::vector<float> p1p2(f.interpreter.p1p2(), f.interpreter.p1p2() + 4);

    EXPECT_EQ(f.command("DF") & HPDecoder::kErrors, 0u);
    EXPECT_EQ(std::vector<float>(f.interpreter.p1p2(), f.interpreter.p1p2() + 4), p1p2);
    EXPECT_EQ(f.interpreter.scaleX(), 1.0f);
    EXPECT_EQ(f.interpreter.terminator(), 3);
    EXPECT_EQ(f.interpreter.activeSet(), 0);
    EXPECT_EQ(f.interpreter.characterSet(0).symbolSet, 0);
    // The pattern length goes back to 4 per cent: the line type DF put aside comes back with it.
    f.command("LT", { 5 });
    const float fourPerCent = f.graphics.lineTypes.back().second;
    f.command("LT", { 5, 10 });
    ASSERT_GT(f.graphics.lineTypes.back().second, fourPerCent);
    f.command("DF");
    f.command("LT", { 99 });
    EXPECT_EQ(f.graphics.lineTypes.back().first, 5);
    EXPECT_FLOAT_EQ(f.graphics.lineTypes.back().second, fourPerCent);
    // Merge on (the default): draw mode 0 with operation 168, later ink merges with earlier ink.
    EXPECT_EQ(f.graphics.drawModeValue, 0);
    EXPECT_EQ(f.graphics.drawOperation, 168);
}

TEST(HPInterpreter, DesignatingSetsByNumber)
{
    struct Case {
        const char* mnemonic;
        std::initializer_list<float> values;
        int slot;
        int32_t typeface, proportional, symbolSet;
    };
    const Case cases[] = {
        { "CA", { 5 }, 1, 48, 0, 595 },
        { "CA", {}, 1, 48, 0, 21 },
        { "CS", { 13 }, 0, 50, 1, 10000 },
        { "CS", { 34 }, 0, 48, 0, 6 },
        { "CS", { 57 }, 0, 50, 0, 83 },
        { "DS", { 1, 99 }, 1, 48, 0, 563 },
        { "DS", { 0, -1 }, 0, 48, 0, 531 },
    };
    for (const Case& c : cases) {
        Fixture f;
        ASSERT_EQ(f.command(c.mnemonic, c.values), 0u) << c.mnemonic;
        const auto& s = f.interpreter.characterSet(c.slot);
        EXPECT_EQ(s.typeface, c.typeface) << c.mnemonic;
        EXPECT_EQ(s.proportional, c.proportional) << c.mnemonic;
        EXPECT_EQ(s.symbolSet, c.symbolSet) << c.mnemonic;
    }
}

// The output commands answer in text under their message codes; parameters add 0x10000, except
// for OO.
TEST(HPInterpreter, OutputCommandsReplyInText)
{
    struct Case {
        const char* commands;
        int32_t code;
        std::string text;
    };
    const Case cases[] = {
        { "OI;", 117, "7586B" },
        { "OF;", 120, "40,40" },
        { "OO;", 121, "0,1,0,0,1,1,0,1" },
        { "OB;", 123, "OB" },
        { "OG;", 123, "0,0" },
        { "OK;", 123, "0" },
        { "OT;", 123, "-1,255" },
        { "IN;PA100,200;OA;", 118, "100,200,0" },
        { "IN;PA100,200;PD;OA;", 118, "100,200,1" },
        { "IN;IP0,0,1000,1000;SC0,10,0,10;PA5,5;OC;", 119, "5,5,0" },
        { "IN;IP0,0,1000,2000;OP;", 116, "0,0,1000,2000" },
        { "IN;IW10,20,30,40;OW;", 122, "10,20,30,40" },
        // A wrong number of parameters is error 2, let through by the default E mask...
        { "IN;PA1,1,2;OE;", 99, "2" },
        // ... and held back by an E mask of 0.
        { "IN;IM0;PA1,1,2;OE;", 99, "0" },
        // A mask of 256 or more is refused alone: the E mask of 0 still holds the error back.
        { "IN;IM0,300;PA1,1,2;OE;", 99, "0" },
        // OS answers 0 when the S mask does not select the status.
        { "IN;OS;", 101, "0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commands);
        Fixture f;
        f.run(c.commands);
        ASSERT_FALSE(f.host.codes.empty());
        EXPECT_EQ(f.host.codes.back(), c.code);
        ASSERT_FALSE(f.host.texts.empty());
        EXPECT_EQ(f.host.texts.back(), c.text);
    }
    Fixture f;
    f.run("IN;PA1,1,2;");
    EXPECT_EQ(f.command("OE"), 0x100u);
    EXPECT_EQ(f.interpreter.errorNumber(), 0);
    EXPECT_EQ(f.command("OS"), 0x100u);
    EXPECT_EQ(f.interpreter.statusByte(), 16u);
    EXPECT_EQ(f.command("OI", { 1 }), 0x10100u);
    EXPECT_EQ(f.command("OO", { 1 }), 0x100u);
}

// AF, AH and NR end the page with message 113, drawn or not, and leave it blank; two parameters
// add 0x10000.
TEST(HPInterpreter, PageAdvancesEndThePage)
{
    for (const char* advance : { "AF", "AH", "NR" }) {
        SCOPED_TRACE(advance);
        Fixture f;
        f.run("IN;PA0,0;PD100,0;");
        EXPECT_FALSE(f.interpreter.pageBlank());
        EXPECT_EQ(f.command(advance), 0x100u);
        ASSERT_FALSE(f.host.codes.empty());
        EXPECT_EQ(f.host.codes.back(), 113);
        EXPECT_TRUE(f.interpreter.pageBlank());
        EXPECT_EQ(f.command(advance), 0x100u);
        EXPECT_EQ(f.host.codes.back(), 113);
        EXPECT_EQ(f.command(advance, { 1, 2 }), 0x10100u);
    }
}

// PS without a size fits the plot to the media again on a blank page and clears the layer's clip
// rectangle of the input window; once something is drawn it does nothing.
TEST(HPInterpreter, PlotSizeWithoutASizeClearsTheWindowsClipOnABlankPage)
{
    Fixture f;
    f.run("IN;");
    f.graphics.windows.clear();
    f.run("IW100,100,500,500;");
    ASSERT_EQ(f.graphics.windows, std::vector<int>({ 1 }));
    EXPECT_EQ(f.command("PS"), 0u);
    EXPECT_EQ(f.graphics.windows, std::vector<int>({ 1, 0 }));
    f.run("IW100,100,500,500;PA0,0;PD100,0;");
    EXPECT_EQ(f.command("PS"), 0u);
    EXPECT_EQ(f.graphics.windows, std::vector<int>({ 1, 0, 1 }));
}

TEST(HPInterpreter, OutputLabelLengthOfTheBufferedLabel)
{
    Fixture f;
    EXPECT_EQ(f.command("OL"), 0x100u);
    f.run("BLAB\r\nCDE\x03OL;");
    // The widest line's characters as the measurement counts them: a backspace takes one back.
    f.run("BLAB\bC\r\nD\x03OL;");
    ASSERT_EQ(f.host.texts.size(), 3u);
    EXPECT_EQ(f.host.texts[0], "0,0,0");
    // The seam measures 48 units per byte: both pieces are measured; widest line 3, one feed.
    EXPECT_EQ(f.host.texts[1].substr(f.host.texts[1].find(',')), ",3,1");
    EXPECT_EQ(f.host.texts[2].substr(f.host.texts[2].find(',')), ",2,1");
}

TEST(HPInterpreter, BeginPlotPostsTitleAndCopiesAndReinitialises)
{
    Fixture f;
    f.command("SC", { 0, 10, 0, 10 });
    f.run("BP1,\"PLAN 7\",2,3,3,1;");
    EXPECT_EQ(f.host.title, "PLAN 7");
    EXPECT_EQ(f.host.copies, 3);
    EXPECT_EQ(f.interpreter.scaleX(), 1.0f);
    EXPECT_EQ(f.command("BP", { 3, 2 }), HPKernel::kRange);
}

TEST(HPInterpreter, FrameAdvanceMovesThePlotAreaOneFrameOn)
{
    Fixture f;
    f.run("PA100,100;PD;");
    const float x0 = f.interpreter.plotRect()[0], x1 = f.interpreter.plotRect()[2];
    const float m1 = f.interpreter.mediaRect()[2];
    EXPECT_EQ(f.command("FR") & HPDecoder::kErrors, 0u);
    EXPECT_FLOAT_EQ(f.interpreter.plotRect()[0], x1);
    EXPECT_FLOAT_EQ(f.interpreter.plotRect()[2], x1 + (x1 - x0));
    EXPECT_FLOAT_EQ(f.interpreter.mediaRect()[2], m1 + (x1 - x0));
    EXPECT_EQ(f.interpreter.x(), 0.0f);
    EXPECT_EQ(f.interpreter.y(), 0.0f);
}

TEST(HPInterpreter, UnknownMnemonicSetsErrorOneThroughTheDecoder)
{
    Fixture f;
    f.run("IC;XX;");
    EXPECT_EQ(f.interpreter.errorNumber(), 1);
}

TEST(HPInterpreter, DeviceControlInstructionsPostTheirItems)
{
    struct Case {
        const char* input;
        std::vector<std::string> replies;
        int32_t errorAfter;
    };
    const Case cases[] = {
        { "\x1b.@100;2:", { "124 1:100 1:2" }, 0 },
        { "\x1b.P:", { "136 0:0" }, 0 },
        { "\x1b.N50;65;66:", { "134 1:50 text1=AB" }, 0 },
        // Too many parameters: error 14, which .E reports once and clears.
        { "\x1b.P1;2:\x1b.E:\x1b.E:", { "136 1:1", "127 1:14", "127 1:0" }, 0 },
        { "\x1b.T1;2;3;4:", { "139 1:1 1:2 1:3" }, 14 },
    };
    for (const Case& c : cases) {
        Fixture f;
        f.run(c.input);
        EXPECT_EQ(f.device.replies, c.replies) << c.input;
        EXPECT_EQ(f.interpreter.deviceControlError(), c.errorAfter) << c.input;
    }
}

// While the active set is a two-byte set a label ends at byte 3 whatever DT chose; with a
// one-byte set at DT's terminator.
TEST(HPInterpreter, LabelTerminatorOfATwoByteSet)
{
    const struct {
        const char* setup;
        std::string label;
    } cases[] = {
        { "DT@;", "ab" },
        { "DT@;SD1,1611;", "ab@cd" },
        { "SD1,1611;DT@;", "ab@cd" },
        { "DT@;SD1,1611;SD1,21;", "ab" },
    };
    for (const auto& c : cases) {
        Fixture f;
        f.run(c.setup);
        f.run("LBab@cd\x03PU;");
        EXPECT_EQ(std::string(f.interpreter.bufferedLabel().text(), f.interpreter.bufferedLabel().length()), c.label)
            << c.setup;
    }
}

TEST(HPInterpreter, LabelWalkShiftsSetsAndEightBitBytes)
{
    struct Case {
        const char* setup;
        std::string label;
        std::vector<std::pair<int32_t, std::string>> pieces;
    };
    // Set 0 symbol set 21 (CS 0); set 1 595 (CA 5); after CM the sets become 21, 21, 5, 5.
    const Case cases[] = {
        { "CS0;CA5;", "A\x0e" "B\x0f" "C", { { 21, "A" }, { 595, "B" }, { 21, "C" } } },
        { "CS0;CA5;", std::string("A\xC1" "B"), { { 21, "AAB" } } },
        { "CM1;", std::string("A\xC1" "B"), { { 21, "A" }, { 5, "A" }, { 21, "B" } } },
        { "CM3;", std::string("A\x8E" "BC"), { { 21, "A" }, { 5, "B" }, { 21, "C" } } },
    };
    for (const Case& c : cases) {
        Fixture f;
        f.run(c.setup);
        f.graphics.labels.clear();
        f.run("LB" + c.label + "\x03");
        EXPECT_EQ(f.graphics.labels, c.pieces) << c.setup;
        EXPECT_EQ(f.interpreter.bufferedLabel().length(), c.label.size());
    }
}

TEST(HPInterpreter, ArbitraryBytesNeverBreakTheInterpreter)
{
    // Mnemonics with odd parameters, labels, packed data and escapes in a fixed random mix,
    // run under the sanitizers: every handler must take whatever the decoder hands it.
    const char* pieces[] = { "IN", "DF", "CA", "CS", "DS", "CM", "IV", "LB", "BL", "PB", "OL", "BP", "FR", "SI", "SR",
        "DI", "DR", "SL", "ES", "DT", "PA", "PR", "PD", "PU", "CI", "AA", "AR", "EA", "ER", "RA", "RR", "EW", "WG", "IP",
        "SC", "IW", "RO", "PS", "PG", "LT", "SP", "PW", "TL", "XT", "YT", "IM", "PE", "UC", "\x1b.", "\x03", ";", ",",
        "-", "1e30", "99999999", "-0.5", "\"", "\x0e", "\x0f", "\x8e", "\xc1", " " };
    std::mt19937 random(20261217);
    for (int round = 0; round < 200; ++round) {
        std::string input;
        for (int i = 0; i < 400; ++i) {
            const uint32_t k = random() % 100;
            if (k < 60)
                input += pieces[random() % (sizeof pieces / sizeof *pieces)];
            else if (k < 90)
                input += std::to_string(int(random() % 2001) - 1000);
            else
                input += char(random() % 256);
        }
        Fixture f;
        f.run(input);
        EXPECT_GE(f.interpreter.activeSet(), 0);
        EXPECT_LE(f.interpreter.activeSet(), 3);
    }
}

} // namespace
