// CC plots run through the kernel library by the stand-in host in a process of its own: the
// plot's end ends the frame, and the drawing lands where the user units put it.
#include "frontends/cc/tests/CCPlotBytes.h"
#include "frontends/cc/tests/PageRender.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>


namespace {

using ccplot::Plot;

// The frame box of each plot (pixels across, then lines down the page) shows where its
// drawing landed: steps of 0.025 mm at 100 dpi, the y axis running up from the bottom edge.
TEST(CCHost, EveryPlotBecomesAFrame)
{
    // Plot 1: a 100 mm square from (50, 50) mm with a circle of 25 mm inside and a line of text
    // above it, ended by command 17 at the end of its message.
    Plot one;
    one.bytes({ 4, 1 }).delta(2000, 2000).bytes({ 2 }).delta(4000, 0).delta(0, 4000).delta(-4000, 0).delta(0, -4000);
    one.bytes({ 3 }).delta(3000, 2000).bytes({ 12, 5 }).delta(-1000, 0);
    one.bytes({ 3 }).delta(-3000, 2400).delta(400, 0, true).text("CC PLOT 42");
    one.bytes({ 8, 0 });
    // Plot 2 starts at the origin again: a 10 mm diagonal, then command 1 with 9999.
    Plot two;
    two.bytes({ 2 }).delta(400, 400).bytes({ 1, 2, 28, 15 });
    // Command 1 with 1 on a blank page starts a new plot without a frame; the drawing after it is
    // the last frame, ended with the section.
    Plot three;
    three.bytes({ 1, 0, 0, 1, 2 }).delta(100, 0);
    plat::test::TempRoot root;
    const auto r = pagerender::render(root, one.message() + two.message() + three.message(),
        "emulation=0 resolution=100");
    ASSERT_EQ(r.status, 0);
    std::vector<std::string> schedules, rest;
    for (const auto& l : r.trace) {
        EXPECT_EQ(l.rfind("error", 0), std::string::npos) << l;
        (l.rfind("schedule", 0) == 0 ? schedules : rest).push_back(l);
    }
    ASSERT_EQ(schedules.size(), 3u);
    // The host's merge mode (1) still draws ink: the square is 100 mm (394 pixels) across.
    ASSERT_GE(r.pages.size(), 1u);
    const auto box = r.pages[0].inkBox();
    pagerender::keepPng(root, 1, "cc-plot");
    // Drawn as seen, not transposed: the square's left edge at 50 mm across (197 pixels), its
    // top at 150 mm up (line 578) with the text above it.
    EXPECT_NEAR(box[0], 197, 3);
    EXPECT_NEAR(box[3], 1169 - 197, 3);
    EXPECT_LT(box[1], 1169 - 591 - 20);
    EXPECT_NEAR(box[2] - box[0], 394, 4);
    // The square's far corner: 150 mm up is line 1169 - 591, 150 mm across is pixel 591; the
    // text's caps reach 10 mm above the line at 160 mm (line 539).
    EXPECT_NE(schedules[0].find("image=826x1169"), std::string::npos) << schedules[0];
    EXPECT_NE(schedules[0].find("box=0,0,592,1170 "), std::string::npos) << schedules[0];
    // Plot 2's box runs from where plot 1's text ended, (143.75, 160) mm after ten characters
    // of 15/16 of 10 mm, to its move to the origin.
    EXPECT_NE(schedules[1].find("box=0,539,567,1170"), std::string::npos) << schedules[1];
    EXPECT_NE(schedules[2].find("box=0,1130,40,1170"), std::string::npos) << schedules[2];
    const std::vector<std::string> expected = { "section 1", "accept 1", "secure 1", "secured 1", "page 1 written",
        "accept 2", "secure 2", "secured 2", "page 2 written", "accept 3", "secure 3", "secured 3", "page 3 written",
        "end of section", "exit", "stopped" };
    EXPECT_EQ(rest, expected);
}

// A figure still open when its plot ends, by command 1 or with the section, is ended with the
// plot: filled and outlined as when a second command 92 closes it.
TEST(CCHost, FigureOpenAtTheEndOfThePlotIsFilledAndOutlined)
{
    // Command 92 with fill index 1 opens a figure: a right triangle of 100 mm sides from
    // (50, 50) mm.
    enum End { kClosed, kCommand1, kSection };
    const auto triangle = [](End end) {
        Plot p;
        p.delta(2000, 2000).bytes({ 14, 44, 0, 0, 1 }).bytes({ 2 }).delta(4000, 0).delta(0, 4000);
        if (end == kClosed)
            p.bytes({ 14, 44, 0, 0, 1 });
        else if (end == kCommand1)
            p.bytes({ 1, 2, 28, 15 });
        return p.message();
    };
    std::vector<std::vector<int>> boxes;
    for (End end : { kClosed, kCommand1, kSection }) {
        SCOPED_TRACE(end);
        plat::test::TempRoot root;
        const auto r = pagerender::render(root, triangle(end), "emulation=0 resolution=100");
        ASSERT_EQ(r.status, 0);
        // One page: the figure's outline does not spill onto a second one.
        ASSERT_EQ(r.pages.size(), 1u);
        pagerender::keepPng(root, 1, "cc-figure-end-" + std::to_string(int(end)));
        // A block inside the triangle near its right angle at (591, 972) is filled.
        int ink = 0;
        for (int y = 880; y < 944; ++y)
            for (int x = 500; x < 564; ++x)
                ink += r.pages[0].ink(x, y) ? 1 : 0;
        EXPECT_EQ(ink, 64 * 64);
        // The outline of pen width 2 reaches a pixel past the fill on every side.
        boxes.push_back(r.pages[0].inkBox());
        EXPECT_EQ(boxes.back(), boxes.front());
    }
}

constexpr const char* kJapaneseFont = QEL_JAPANESE_FONT_FILE;

// The ink box of `text` set by ImageMagick in the same font at an em of `pixels` (turned a
// quarter turn anticlockwise when asked): width and height.
std::vector<int> referenceBox(plat::test::TempRoot& root, const std::string& text, int pixels, bool turned)
{
    const auto info = root.path() / "reference.txt";
    const std::string command = std::string("convert -density 72 -pointsize ") + std::to_string(pixels) + " -font "
        + kJapaneseFont + " label:'" + text + "'" + (turned ? " -rotate -90" : "") + " -trim -format '%w %h' info: > "
        + info.string();
    EXPECT_EQ(plat::test::RunShell(command), 0);
    std::ifstream in(info);
    int w = 0, h = 0;
    in >> w >> h;
    return { w, h };
}

TEST(CCHost, JapaneseFont3DrawsTheOutlineFontsGlyphs)
{
    // Font 3 (opcodes 11 0 9 11 7), then the mode-0 size (11 7 6) of 508 steps: an em of 12.7 mm,
    // 50 pixels at 100 dpi, each character advancing one em. A string's bytes are JIS X 0208
    // rows and cells, less 33, on the base character.
    struct Case {
        const char* what;
        std::vector<int> jis; // row, cell, row, cell, ...
        const char* reference;
        bool turned;
        bool onBaseline { true };
    };
    const Case cases[] = {
        { "one kanji", { 0x34, 0x41 }, "漢", false },
        { "a line of kana and kanji at one em a character", { 0x24, 0x22, 0x24, 0x24, 0x24, 0x26, 0x34, 0x41, 0x3B, 0x7A },
            "あいう漢字", false },
        { "a code without a character draws the asterisk", { 0x29, 0x21 }, "＊", false, false },
        { "a lone last byte is dropped", { 0x34, 0x41, 0x24 }, "漢", false },
        { "the size's direction turns the characters", { 0x46, 0x7C, 0x4B, 0x5C }, "日本", true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string raw;
        for (int code : c.jis)
            raw += char(code + 31);
        Plot p;
        p.bytes({ 4, 1, 3 }).delta(2000, 4000).bytes({ 11, 0, 9, 11, 7, 3 }).bytes({ 11, 7, 6 });
        p.delta(c.turned ? 0 : 508, c.turned ? 508 : 0).text(raw);
        plat::test::TempRoot root;
        const auto r = pagerender::render(root, p.message(), "emulation=0 resolution=100 japanese=1");
        ASSERT_EQ(r.status, 0);
        ASSERT_EQ(r.pages.size(), 1u);
        const auto box = r.pages[0].inkBox();
        const auto expected = referenceBox(root, c.reference, 50, c.turned);
        EXPECT_NEAR(box[2] - box[0] + 1, expected[0], 2);
        EXPECT_NEAR(box[3] - box[1] + 1, expected[1], 2);
        // The first character stands on its baseline at (50, 100) mm: x 197, line 1169 - 394.
        if (!c.turned && c.onBaseline) {
            EXPECT_GE(box[0], 197);
            EXPECT_LE(box[0], 197 + 16);
            EXPECT_NEAR(box[3], 1169 - 394, 6);
        }
        pagerender::keepPng(root, 1, "cc-japanese-" + std::to_string(&c - cases));
    }
    // Without request 50 the same string draws with the stroke fonts.
    Plot p;
    p.bytes({ 4, 1, 3 }).delta(2000, 4000).bytes({ 11, 0, 9, 11, 7, 3 }).bytes({ 11, 7, 6 }).delta(508, 0);
    p.text(std::string { char(0x34 + 31), char(0x41 + 31) });
    plat::test::TempRoot root;
    const auto r = pagerender::render(root, p.message(), "emulation=0 resolution=100 japanese=0");
    ASSERT_EQ(r.pages.size(), 1u);
    const auto box = r.pages[0].inkBox();
    EXPECT_GT(box[2] - box[0], 50); // two stroke characters, one em apart
}

} // namespace
