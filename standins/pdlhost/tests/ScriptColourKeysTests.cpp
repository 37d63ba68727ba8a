// The stand-in host's colour set-up lines: what a good line hands on, and the lines it refuses
// (so a script cannot hand the kernel a cell with a pixel missing or placed twice); the ink table's
// rate in the kernel's four planes.
#include "pdlhost/ScriptedAutomate.h"
#include "pdlhost/ScriptedHost.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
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

// The host's ink-generation table sets how much colour a vector fill keeps under its black on a
// four-plane page: with the rate 100 (also the table the kernel makes when the host gives none)
// no pixel inks all four planes, with the rate 0 the colour stays under every black pixel. The
// four planes are looked at as the kernel leaves them: the host's RGB page shows black either way.
TEST(ScriptColourKeys, InkGenerationRateSetsTheColourKeptUnderVectorBlack)
{
    struct Case {
        const char* table;
        bool kept;
    };
    const Case cases[] = { { "", false }, { "ink-generation 100\n", false }, { "ink-generation 0\n", true } };
    // The scripted reader at its code, as qelpdlrender registers it for a script's "scripted" line.
    ASSERT_EQ(pdlhost::registerScriptedAutomate(7), 1);
    for (const Case& c : cases) {
        pdlhost::Script script;
        std::string error;
        ASSERT_TRUE(pdlhost::parseScript(
            std::string("scripted 7\nthreads 1\ncolor-supported 2\nstrip 16\ncolor-mode 2\n") + c.table
                + "section emulation=0 color=2\ndata page 64 64\ndata colour 155 155 155\n"
                  "data polygon nonzero 0 0 64 0 64 64 0 64\ndata endpage\n",
            ".", script, error))
            << error;
        long black = 0, all = 0, strips = 0;
        script.stripSink = [&](int32_t, int32_t count, int planes, size_t lineBytes, const uint8_t* const* plane) {
            ASSERT_EQ(planes, 4);
            ++strips;
            for (size_t l = 0; l < size_t(count); ++l)
                for (size_t x = 0; x < 64; ++x) {
                    const size_t at = l * lineBytes + x / 8;
                    const uint8_t bit = uint8_t(0x80 >> (x % 8));
                    int inked = 0;
                    for (int p = 0; p < 4; ++p)
                        inked += (plane[p][at] & bit) != 0;
                    black += (plane[3][at] & bit) != 0;
                    all += inked == 4;
                }
        };
        pdlhost::ScriptedHost host(std::move(script));
        host.run();
        EXPECT_EQ(strips, 4) << c.table;
        EXPECT_GT(black, 64 * 64 / 4) << c.table;
        EXPECT_EQ(all, c.kept ? black : 0) << c.table << " black " << black << " all four " << all;
    }
}

} // namespace
