// CC plots run through the kernel library by the stand-in host in a process of its own: the
// plot's end ends the frame, and the drawing lands where the user units put it.
#include "CCPlotBytes.h"
#include "PageRender.h"

#include <gtest/gtest.h>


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

} // namespace
