// The text and ASCII automates in this process: where lines and characters land, how lines
// wrap and end, and the page messages.
#include "../../cc/tests/AutomateHarness.h"
#include "QuorbTextAutomates.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The baselines (rows) of the drawn glyph strokes' lowest points, one per text line.
std::set<int> rowsWithInk(const harness::Bitmap& b)
{
    std::set<int> rows;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (b.at(x, y)) {
                rows.insert(y);
                break;
            }
    return rows;
}

// Text lines: groups of rows with ink separated by empty rows.
int textLines(const harness::Bitmap& b)
{
    const std::set<int> rows = rowsWithInk(b);
    int lines = 0, previous = -10;
    for (int y : rows) {
        if (y > previous + 1)
            ++lines;
        previous = y;
    }
    return lines;
}

int rightmostInk(const harness::Bitmap& b)
{
    int right = -1;
    for (int y = 0; y < b.height; ++y)
        for (int x = b.width - 1; x > right; --x)
            if (b.at(x, y))
                right = x;
    return right;
}

TEST(TextLayout, PageIsLaidOutInCells)
{
    const auto r = harness::run(createQuorbText, "HELLO, TEXT PAGE\r\nSecond line\tafter a tab\r\n\x07 bell\r\n\x04");
    const harness::Bitmap b = harness::drawPage(r);
    harness::keepPng(b, "text-page");
    EXPECT_EQ(textLines(b), 3);
    // The left margin: 10 mm and half the pen are 39.9 pixels; capitals stand on the first
    // baseline 10 mm down plus the glyph height above it.
    int left = b.width, top = b.height;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (b.at(x, y))
                left = std::min(left, x), top = std::min(top, y);
    EXPECT_NEAR(left, 40, 2);
    EXPECT_NEAR(top, 40, 3);
    // The message at the end of the data is 113.
    ASSERT_FALSE(r.messages.empty());
    EXPECT_EQ(r.messages.back(), 113);
}

TEST(TextLayout, WrapAndLineEnds)
{
    harness::HostSettings noWrap;
    noWrap.lineWrap = 0;
    harness::HostSettings crEnds;
    crEnds.endOfLine = 0;
    harness::HostSettings crLf;
    crLf.endOfLine = 2;
    const std::string line71(71, 'x');
    struct Case {
        const char* what;
        QzAutomateFactory factory;
        std::string data;
        harness::HostSettings settings;
        int lines;
    };
    const Case cases[] = {
        { "text: 71 cells hold 70 characters, the 71st wraps", createQuorbText, line71, {}, 2 },
        { "text: 70 characters stay on one line", createQuorbText, std::string(70, 'x'), {}, 1 },
        { "ascii: 71 characters fill the line", createQuorbASC, line71, {}, 1 },
        { "ascii: the 72nd wraps", createQuorbASC, line71 + "x", {}, 2 },
        { "ascii: without wrap the rest of the line is dropped", createQuorbASC, line71 + "yyyy\r\nz", noWrap, 2 },
        { "text: CR then LF is one line break", createQuorbText, "a\r\nb", {}, 2 },
        { "text: LF alone breaks the line", createQuorbText, "a\nb", {}, 2 },
        { "text: CR alone returns on the same line", createQuorbText, "aaaa\rb", {}, 1 },
        { "text: with LF ends after CR, LF alone only counts a line", createQuorbText, "a\nb\r\nc", crLf, 3 },
        { "text: with CR ends, CR breaks the line", createQuorbText, "a\rb", crEnds, 2 },
        { "ascii: LF alone goes down a line", createQuorbASC, "a\r\n\nb", {}, 2 },
    };
    for (const Case& c : cases) {
        const auto r = harness::run(c.factory, c.data, c.settings);
        EXPECT_EQ(textLines(harness::drawPage(r)), c.lines) << c.what;
    }
    // Without wrap the dropped characters never reach the right margin.
    const auto r = harness::run(createQuorbASC, line71 + std::string(20, 'y'), noWrap);
    EXPECT_LT(rightmostInk(harness::drawPage(r)), 826 - 39);
}

TEST(TextLayout, TabsAndControlCodes)
{
    // A tab at column 5 puts three spaces: the character after it sits in cell 9.
    const auto tab = harness::drawPage(harness::run(createQuorbASC, "abcde\tI"));
    const auto spaces = harness::drawPage(harness::run(createQuorbASC, "abcde   I"));
    EXPECT_EQ(tab.ink, spaces.ink);
    // BEL and other control codes print an asterisk in both languages.
    for (QzAutomateFactory f : { createQuorbASC, createQuorbText }) {
        const auto bell = harness::drawPage(harness::run(f, "\x07"));
        const auto star = harness::drawPage(harness::run(f, "*"));
        EXPECT_EQ(bell.ink, star.ink);
    }
}

TEST(TextLayout, PageMessages)
{
    // 78 lines fill the page: the 78th line end posts 140; a form feed posts 140 even on an
    // empty page; end of data posts 113.
    std::string page;
    for (int i = 0; i < 78; ++i)
        page += "l\r\n";
    EXPECT_EQ(harness::run(createQuorbText, page).messages, (std::vector<int32_t> { 140 }));
    EXPECT_EQ(harness::run(createQuorbASC, "\x0c\x0c\x04").messages, (std::vector<int32_t> { 140, 140, 113 }));
    // Only a 4 after a backspace counts.
    EXPECT_EQ(harness::run(createQuorbASC, "\x08\x0c\x08\x04").messages, (std::vector<int32_t> { 113 }));
}

TEST(TextLayout, SameDrawingForEveryBlockSize)
{
    const std::string data = std::string("A\xfe\xff", 3) + std::string("\0T\0e\0x\0t\0\r\0\n\0\t\0!", 16);
    const auto whole = harness::run(createQuorbText, data);
    EXPECT_EQ(textLines(harness::drawPage(whole)), 2);
    for (size_t block = 1; block <= 16; ++block)
        EXPECT_EQ(harness::run(createQuorbText, data, {}, block).elements, whole.elements) << block;
}

} // namespace
