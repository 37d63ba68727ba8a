// The stand-in host's colour set-up lines: what a good line hands on, and the lines it refuses
// (so a script cannot hand the kernel a cell with a pixel missing or placed twice).
#include "pdlhost/ScriptedHost.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ScriptColourKeys, GoodLinesAreKept)
{
    pdlhost::Script s;
    std::string error;
    ASSERT_TRUE(pdlhost::parseScript("cmm-strategy 2\ncmm 1 module=3 intent=2 quality=1 in-rgb=a.icc out-cmyk=/p/b.icc\n"
                                     "halftone-cell 2 2 3 1 0 2\nink-generation 40\n"
                                     "section emulation=7 halftone=1\n",
        "/base", s, error))
        << error;
    EXPECT_EQ(s.cmmStrategy, 2);
    ASSERT_EQ(s.cmms.size(), 1u);
    EXPECT_EQ(s.cmms[0].scope, 1);
    EXPECT_EQ(s.cmms[0].module, 3);
    EXPECT_EQ(s.cmms[0].intent, 2);
    EXPECT_EQ(s.cmms[0].quality, 1);
    EXPECT_EQ(s.cmms[0].inputRgb, "/base/a.icc"); // relative to the script
    EXPECT_EQ(s.cmms[0].outputCmyk, "/p/b.icc");
    EXPECT_TRUE(s.cmms[0].outputRgb.empty());
    ASSERT_EQ(s.halftoneCells.size(), 1u);
    EXPECT_EQ(s.halftoneCells[0].order, (std::vector<uint16_t> { 3, 1, 0, 2 }));
    ASSERT_EQ(s.inkGeneration.size(), 257u);
    EXPECT_EQ(s.inkGeneration[200], 200);
    EXPECT_EQ(s.inkGeneration[256], 40);
    ASSERT_EQ(s.sections.size(), 1u);
    EXPECT_EQ(s.sections[0].ditheringMethod, 1);
}

TEST(ScriptColourKeys, BadLinesAreRefused)
{
    const char* lines[] = {
        "halftone-cell 2 2 0 1 2",       // a place missing
        "halftone-cell 2 2 0 1 1 2",     // a place twice
        "halftone-cell 2 2 0 1 2 4",     // a place outside the cell
        "halftone-cell 0 2",             // an empty cell
        "halftone-cell 300 300 0",       // too many places
        "ink-generation 300",            // a rate beyond a byte
        "ink-generation 50 1 2 3",       // usage values not 256
        "cmm 0 colour=1",                // an unknown key
        "cmm 0 module",                  // no value
        "cmm-strategy",                  // no mode
    };
    for (const char* line : lines) {
        pdlhost::Script s;
        std::string error;
        EXPECT_FALSE(pdlhost::parseScript(std::string(line) + "\n", "/base", s, error)) << line;
        EXPECT_FALSE(error.empty()) << line;
    }
}

} // namespace
