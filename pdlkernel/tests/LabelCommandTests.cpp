// The HP-GL/2 label and attribute commands against a recording interpreter.
#include "frontends/fonts/LabelCommands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Stands in for the interpreter: the queries answer from public fields that a test sets
// beforehand, and the commands store their arguments in other fields for the test to read back.
// Transform begin and end, moves and drawn lines share one log string, so a single comparison
// checks their values and their order.
class FakeHost : public LabelCommandHost {
public:
    int32_t lineAttributeFlag() const override { return laFlag; }
    float penWidth() const override { return pen; }
    // The fill test relies on this value: a hatch without a spacing parameter expects 40, which is
    // 1 % of 4000.
    float scalingPointDistance() const override { return 4000; }
    bool penSetForPatterns() const override { return patternPen; }
    // The comma operator counts the call and then yields 0, the status for success.
    uint32_t updateLabelPosition() override { return ++positionUpdates, 0; }
    uint32_t setLineEndJoin(int32_t end, int32_t join) override
    {
        ends.push_back({ end, join });
        return 0;
    }
    int32_t wideCap() const override { return cap; }
    int32_t wideJoin() const override { return join; }
    // Overwrites the same two fields that wideCap() and wideJoin() answer from, so a value stored
    // by one command is visible to the next.
    void setWideCapJoin(int32_t c, int32_t j) override { cap = c, join = j; }
    uint32_t setLabelMode(int32_t mode, int32_t row) override
    {
        layerMode = mode;
        layerRow = row;
        return 0;
    }
    uint32_t setFillType(const FillTypeState& f) override { return layerFill = f, 0; }
    uint32_t selectPattern(int32_t index, int32_t own) override
    {
        selected.push_back({ index, own });
        return 0;
    }
    // The label mode test expects this 256 in the status of the rows where the mode is accepted.
    uint32_t postLabelModeMessage(int32_t) override { return 256; }
    bool labelFontAvailable() override { return hasFont; }
    uint32_t beginLabelTransform() override { return log += "[", 0; }
    void endLabelTransform() override { log += "]"; }
    // Ten units per stored byte keeps the expected moves easy to work out. A centred "AB" is 20
    // wide and moves by -0.5 * 20 = -10. The line end does not count towards the width: "AB\r"
    // expects -10 as well.
    float measureLine(const TokenBuffer& line) override { return 10.0f * line.length(); }
    FloatPoint labelTransform(const FloatPoint& v) const override { return v; }
    float labelDirection() const override { return direction; }
    float slant() const override { return slantValue; }
    float characterWidth() const override { return 1; }
    float characterHeight() const override { return 1; }
    float lineFactor() const override { return 1; }
    uint32_t moveRelative(const FloatPoint& v) override
    {
        char b[64];
        // Rounds to two decimals so float noise cannot upset the string comparison. Adding 0.0
        // turns a negative zero into plain zero, which %g would otherwise print as "-0".
        std::snprintf(b, sizeof b, "m(%g,%g)", std::round(v.x * 100) / 100 + 0.0, std::round(v.y * 100) / 100 + 0.0);
        return log += b, 0;
    }
    uint32_t drawLine(const TokenBuffer& line) override
    {
        std::string s;
        for (int i = 0; i < line.length(); ++i) {
            // Goes through unsigned char so that bytes above 127 do not become negative and fall
            // into the control code branch.
            const unsigned char c = static_cast<unsigned char>(line.text()[i]);
            // Control codes become visible text: a return is logged as a backslash and r, a line
            // feed as a backslash and n, and others as their number, so a zero byte reads <0>.
            s += c == 13 ? std::string("\\r") : c == 10 ? std::string("\\n") : c < 32 ? "<" + std::to_string(c) + ">" : std::string(1, char(c));
        }
        return log += "d'" + s + "'", 0;
    }

    int32_t laFlag { 1 };
    // The interpreter's wide-pen cap and join, with its defaults.
    int32_t cap { 4 }, join { 6 };
    float pen { 0.3f };
    bool patternPen { false };
    bool hasFont { true };
    float direction { 0 }, slantValue { 0 };
    int positionUpdates { 0 };
    std::vector<std::pair<int32_t, int32_t>> ends, selected;
    // The -1 means setLabelMode was not called, which is what the rejected rows of the label mode
    // test expect.
    int32_t layerMode { -1 }, layerRow { -1 };
    FillTypeState layerFill;
    std::string log;
};

// A parameter list of numbers (floats when they have a fraction or lie past 32 bits).
void fill(ParameterList& p, std::initializer_list<double> values)
{
    // An integral value below 2147483648 in magnitude is added as an int. So 33 goes in as an int,
    // while 0.5 and 6e15 go in as floats, the latter because casting it to int32_t would be
    // undefined.
    for (double v : values)
        v == std::trunc(v) && std::abs(v) < 2147483648.0 ? p.addInt(static_cast<int32_t>(v))
                                                         : p.addFloat(static_cast<float>(v));
}

TEST(LabelCommands, LabelOrigin)
{
    // An empty list selects origin 1. A surplus parameter, as in { 3, 1 }, gives 0x10000 but the
    // origin is still applied, whereas 10 and 20 lie outside the accepted codes and give 0x40000.
    struct Row {
        std::initializer_list<double> params;
        uint32_t status;
        int32_t code;
        float along, across, offAlong, offAcross;
    } rows[] = {
        { {}, 0, 1, 0, 0, 0, 0 },
        { { 5 }, 0, 5, -0.5f, -0.5f, 0, 0 },
        { { 15 }, 0, 15, -0.5f, -0.5f, 0, 0 },
        { { 19 }, 0, 19, -1, -1, -0.33f, -0.33f },
        { { 11 }, 0, 11, 0, 0, 0.33f, 0.33f },
        { { 3, 1 }, 0x10000, 3, 0, -1, 0, 0 },
        { { 10 }, 0x40000, 7, 1, 1, 1, 1 },
        { { 20 }, 0x40000, 7, 1, 1, 1, 1 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code);
        LabelCommandState s;
        // Starts from origin 7 with all factors and offsets at 1, values no accepted row expects,
        // so a rejected command shows as untouched state and an accepted one must overwrite them
        // all.
        s.labelOrigin = 7;
        s.factorAlong = s.factorAcross = s.offsetAlong = s.offsetAcross = 1;
        FakeHost host;
        ParameterList p;
        fill(p, r.params);
        EXPECT_EQ(labelcommands::setLabelOrigin(s, host, p), r.status);
        EXPECT_EQ(s.labelOrigin, r.code);
        EXPECT_FLOAT_EQ(s.factorAlong, r.along);
        EXPECT_FLOAT_EQ(s.factorAcross, r.across);
        EXPECT_FLOAT_EQ(s.offsetAlong, r.offAlong);
        EXPECT_FLOAT_EQ(s.offsetAcross, r.offAcross);
        // The position is updated once even when the status is 0x10000, and is skipped only when
        // the origin was rejected.
        EXPECT_EQ(host.positionUpdates, r.status == 0x40000 ? 0 : 1);
    }
}

TEST(LabelCommands, FillType)
{
    // Unlike a label origin, a surplus parameter here rejects the command: { 3, 5, 45, 1 } leaves
    // type 1. Pattern numbers may be mapped before they are stored: cross-hatch 6 becomes 37 and
    // user pattern 33 becomes 1.
    struct Row {
        const char* name;
        std::initializer_list<double> params;
        uint32_t status;
        int32_t type;
        int32_t pattern;
        float hatchSpacing;
        int32_t hatchRelative;
        // Defaults to 1, so only the row that asks for the pattern's own colours has to spell it
        // out.
        int32_t usesPen { 1 };
    } rows[] = {
        { "none", {}, 0, 1, 0, 0, 1 },
        { "shading 100 is solid", { 10, 100 }, 0, 1, 0, 0, 1 },
        { "shading 50", { 10, 50 }, 0, 10, 0, 0, 1 },
        { "cross-hatch pattern 7", { 21, 7 }, 0x40000, 1, 0, 0, 1 },
        { "cross-hatch pattern 6", { 21, 6 }, 0, 21, 37, 0, 1 },
        { "user pattern 33 is 1", { 22, 33 }, 0, 22, 1, 0, 1 },
        { "user pattern past 32 bits", { 22, 6e15 }, 0, 22, 0, 0, 1 },
        { "user pattern negative", { 22, -1 }, 0x40000, 1, 0, 0, 1 },
        { "raster pattern 40", { 11, 40 }, 0x40000, 1, 0, 0, 1 },
        { "raster pattern 3 in the current pen", { 11, 3 }, 0, 11, 3, 0, 1 },
        { "raster pattern 3, option 2 of 0: the current pen", { 11, 3, 0 }, 0, 11, 3, 0, 1 },
        { "raster pattern 3 in its own colours", { 11, 3, 1 }, 0, 11, 3, 0, 1, 0 },
        { "hatch relative: 1 % of P1-P2", { 3 }, 0, 3, 0, 40, 1 },
        { "hatch in units", { 3, 5, 45 }, 0, 3, 0, 5, 0 },
        { "hatch negative", { 3, -1 }, 0x40000, 1, 0, 0, 1 },
        { "too many", { 3, 5, 45, 1 }, 0x10000, 1, 0, 0, 1 },
        { "unknown type", { 7 }, 0x40000, 1, 0, 0, 1 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        LabelCommandState s;
        FakeHost host;
        ParameterList p;
        fill(p, r.params);
        EXPECT_EQ(labelcommands::setFillType(s, host, p), r.status);
        EXPECT_EQ(s.fill.type, r.type);
        EXPECT_EQ(s.fill.patternIndex, r.pattern);
        EXPECT_FLOAT_EQ(s.fill.hatchSpacing, r.hatchSpacing);
        EXPECT_EQ(s.fill.hatchRelative, r.hatchRelative);
        EXPECT_EQ(s.fill.patternUsesPen, r.usesPen);
        // The fill passed to the host is compared only for accepted commands; for the others the
        // test checks just the state.
        if (r.status == 0) {
            EXPECT_EQ(host.layerFill.type, r.type);
        }
    }
    // A raster pattern uses its own colours only without a pen for patterns and with option 2 = 1.
    for (const auto& [patternPen, own] : { std::pair { false, 1 }, std::pair { true, 0 } }) {
        LabelCommandState s;
        FakeHost host;
        host.patternPen = patternPen;
        ParameterList p;
        fill(p, { 11, 3, 1 });
        EXPECT_EQ(labelcommands::setFillType(s, host, p), 0u);
        // Must be an ASSERT, because the next line indexes the vector and would read past its end
        // if nothing had been selected.
        ASSERT_EQ(host.selected.size(), 1u);
        EXPECT_EQ(host.selected[0], std::make_pair(3, own));
        // With a pen set for patterns that pen inks the pattern, whatever option 2 says.
        EXPECT_EQ(s.fill.patternUsesPen, own == 1 ? 0 : 1);
    }
}

TEST(LabelCommands, LineAttributes)
{
    // Parameters come in pairs of kind and value: kind 1 sets the line end, 2 the join and 3 the
    // miter limit, which is raised to at least 1. Pairs before an error stay in force: { 1, 2, 2 }
    // stores end 2, then reports the lone kind with 0x10000. In { 1, 9, 2, 3 } the bad end stops
    // the command, so join 3 is not reached.
    struct Row {
        const char* name;
        int32_t flag;
        float pen;
        std::initializer_list<double> params;
        uint32_t status;
        int32_t end, join;
        float miter;
        // What is sent for drawing, which can differ from what is stored: with the 0.3 pen, end 4
        // and join 5 are kept but 4 and 6 are sent.
        std::pair<int32_t, int32_t> layer;
    } rows[] = {
        { "thin pen keeps the values, draws round", 1, 0.3f, { 1, 4, 2, 5 }, 0, 4, 5, 5, { 4, 6 } },
        { "wide pen draws them", 1, 0.7f, { 1, 3, 2, 2 }, 0, 3, 2, 5, { 3, 2 } },
        { "defaults", 1, 0.7f, {}, 0, 1, 1, 5, { 1, 1 } },
        // Before any LA a wide pen has round ends without joins.
        { "miter below 1", 1, 0.7f, { 3, 0.5 }, 0, 4, 6, 1, { 4, 6 } },
        { "out of range stops", 1, 0.7f, { 1, 9, 2, 3 }, 0x40000, 4, 6, 5, { 4, 6 } },
        { "odd count", 1, 0.7f, { 1, 2, 2 }, 0x10000, 2, 6, 5, { 2, 6 } },
        { "unknown kinds skipped", 1, 0.7f, { 7, 1, 2, 4 }, 0, 4, 4, 5, { 4, 4 } },
        { "flag off", 0, 0.7f, { 1, 2 }, 0, 4, 6, 5, { 4, 6 } },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        LabelCommandState s;
        FakeHost host;
        host.laFlag = r.flag;
        host.pen = r.pen;
        ParameterList p;
        fill(p, r.params);
        EXPECT_EQ(labelcommands::setLineAttributes(s, host, p), r.status);
        EXPECT_EQ(host.cap, r.end);
        EXPECT_EQ(host.join, r.join);
        EXPECT_FLOAT_EQ(s.miterLimit, r.miter);
        // One call is expected in all rows, including those that fail and the one with the flag
        // off.
        ASSERT_EQ(host.ends.size(), 1u);
        EXPECT_EQ(host.ends[0], r.layer);
    }
}

TEST(LabelCommands, LabelMode)
{
    // The second parameter is a row number that goes with mode 0. There 200 is taken, while 300
    // falls back to 0 without an error. With mode 1 a second parameter rejects the command, and
    // mode 1 alone keeps the old row 9.
    struct Row {
        std::initializer_list<double> params;
        uint32_t status;
        int32_t mode, row;
    } rows[] = {
        { {}, 256, 0, 0 },
        { { 0 }, 256, 0, 0 },
        { { 1 }, 256, 1, 9 },
        { { 2 }, 0x40000, 1, 9 },
        { { 0, 200 }, 256, 0, 200 },
        { { 0, 300 }, 256, 0, 0 },
        { { 1, 5 }, 0x10000, 1, 9 },
        { { 0, 7, 1 }, 256 | 0x10000, 0, 7 },
    };
    for (const Row& r : rows) {
        LabelCommandState s;
        s.labelMode = 1;
        s.rowNumber = 9;
        s.labelTerminatorDefined = 1;
        FakeHost host;
        ParameterList p;
        fill(p, r.params);
        EXPECT_EQ(labelcommands::setLabelMode(s, host, p), r.status);
        EXPECT_EQ(s.labelMode, r.mode);
        EXPECT_EQ(s.rowNumber, r.row);
        // The mask picks the message bits out of a combined status: 256 | 0x10000 still counts as
        // changed, while a bare 0x10000 or 0x40000 gives 0.
        const bool changed = (r.status & 0xFF00) == 256;
        // An accepted command clears the defined terminator even if the mode stays the same, as in
        // the { 1 } row, which starts from mode 1.
        EXPECT_EQ(s.labelTerminatorDefined, changed ? 0 : 1);
        EXPECT_EQ(host.layerMode, changed ? r.mode : -1);
    }
}

TEST(LabelCommands, LabelLinesAndOrigins)
{
    // In the log a move to the origin precedes each line. With origin 3 "A" moves by -32 across,
    // and a slant of 0.5 adds 0.5 * -32 = -16 along. A last line without a line end is followed by
    // the opposite move; one that ends with a return, given or appended, is not.
    struct Row {
        const char* name;
        int32_t origin;
        // A std::string rather than a char pointer, since the two-byte rows hold zero bytes and
        // need an explicit length. An odd number of bytes in two-byte mode gives 0x20000 before
        // the transform is even begun, hence the empty log.
        std::string text;
        int32_t mode;
        float slant;
        uint32_t status;
        std::string log;
    } rows[] = {
        { "left: back across after the last line", 3, "AB\rC", 0, 0, 0, "[m(0,-32)d'AB\\r'm(0,-32)d'C'm(0,32)]" },
        { "line feed stored as LF CR", 1, "AB\nC", 0, 0, 0, "[m(0,0)d'AB\\n\\r'm(0,0)d'C'm(0,0)]" },
        { "centre: a return appended", 6, "AB", 0, 0, 0, "[m(-10,-32)d'AB\\r']" },
        { "ends with a line end", 6, "AB\r", 0, 0, 0, "[m(-10,-32)d'AB\\r']" },
        { "offset origin", 11, "A", 0, 0, 0, "[m(15.84,15.84)d'A'm(-15.84,-15.84)]" },
        { "slant", 3, "A", 0, 0.5f, 0, "[m(-16,-32)d'A'm(16,32)]" },
        { "two-byte, odd", 1, std::string("\x30\x21\x30\x22\x30", 5), 1, 0, 0x20000, "" },
        { "two-byte, two characters", 1, std::string("\x30\x21\x30\x22", 4), 1, 0, 0, "[m(0,0)d'0!0\"'m(0,0)]" },
        { "two-byte return pair", 4, std::string("\x30\x21\x00\x0d\x30\x22", 6), 1, 0, 0,
            "[m(-10,0)d'0!<0>\\r'm(-10,0)d'0\"<0>\\r']" },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        LabelCommandState s;
        FakeHost host;
        host.slantValue = r.slant;
        ParameterList origin;
        fill(origin, { double(r.origin) });
        // The origin is set through the real command, so drawLabel works with the factors and
        // offsets that command derives.
        labelcommands::setLabelOrigin(s, host, origin);
        s.labelMode = r.mode;
        ParameterList p;
        TokenBuffer t;
        for (char c : r.text)
            t.push(c);
        p.addString(t);
        EXPECT_EQ(labelcommands::drawLabel(s, host, p), r.status);
        EXPECT_EQ(host.log, r.log);
    }
}

// Drawing a label borrows the line end and join: round ends without joins (4, 6) are sent before
// the text, and the stored 2 and 3 are sent again afterwards.
TEST(LabelCommands, LabelAttributesAroundTheText)
{
    LabelCommandState s;
    FakeHost host;
    host.cap = 2;
    host.join = 3;
    host.pen = 0.7f;
    ParameterList p;
    TokenBuffer t;
    t.push('A');
    p.addString(t);
    EXPECT_EQ(labelcommands::drawLabel(s, host, p), 0u);
    ASSERT_EQ(host.ends.size(), 2u);
    EXPECT_EQ(host.ends[0], std::make_pair(4, 6));
    EXPECT_EQ(host.ends[1], std::make_pair(2, 3));
    // Without a font nothing is drawn; without a parameter 0x10000.
    FakeHost none;
    none.hasFont = false;
    EXPECT_EQ(labelcommands::drawLabel(s, none, p), 0u);
    // An empty log also shows that the transform was not begun, as that would have left a bracket.
    EXPECT_EQ(none.log, "");
    ParameterList empty;
    // The missing parameter is reported even though this host has no font, so that check is not
    // hidden by the quiet success above.
    EXPECT_EQ(labelcommands::drawLabel(s, none, empty), 0x10000u);
}

} // namespace
