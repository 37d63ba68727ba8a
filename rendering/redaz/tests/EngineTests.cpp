// The HP-GL/2 engine over page files read through the buffered reader: the analysed page (plot
// size, inked box, nothing-drawn) for hand-computed pages, the page-ending rules, and that any
// file ends the run.
#include <gtest/gtest.h>

#include <random>

#include "QuorbHP2.h"
#include "RecordingInterpreter.h"
#include "plat/test/TempRoot.h"

namespace rip::test {
namespace {

struct Analysis {
    std::uint32_t run { 0 };
    std::size_t calls { 0 };
    PageAnalysisResult page;
};

class EngineTest : public ::testing::Test {
protected:
    Analysis Analyse(const std::string& bytes)
    {
        PageFile file(m_root.path(), bytes);
        Analysis a;
        QuorbHP2 engine(EngineSettings {}, file.stream(), a.page);
        do {
            a.run = engine.Run();
            ++a.calls;
        } while (a.run == 0 && a.calls < 4 * bytes.size() + 64);
        return a;
    }

    plat::test::TempRoot m_root;
};

// The analysed page as the result record gives it: plot size, inked box in page axes (x along
// a raster row, exclusive right and bottom), whether anything was drawn.
struct Expected {
    std::uint32_t width { 0 };
    std::uint32_t height { 0 };
    std::int32_t box[4] {};
    std::uint8_t inked { 0 };
};

struct PageCase {
    const char* name;
    std::string page;
    Expected expected;
};

// One plotter unit is 0.025 mm: 100 units are 59.06 device pixels at 600 dpi. PW0 draws one
// pixel wide, so a line from 100,100 to 200,200 covers pixels 59 to 118. Pen 0 is white: the
// pages draw with pen 1.
const PageCase kPages[] = {
    { "empty file", "", {} },
    { "first PG on an empty page ignored, second ends the page",
        "IN;PG;SP1;PW0;PA100,100;PD200,200;PG;PA0,0;PD5,5;", { 0, 0, { 59, 59, 119, 119 }, 1 } },
    { "BP then PG ends the page with nothing drawn", "BP;PG;SP1;PA0,0;PD5,5;", {} },
    { "RP ends a page as PG does", "IN;SP1;PW0;PA100,100;PD200,200;RP;PA0,0;PD5,5;", { 0, 0, { 59, 59, 119, 119 }, 1 } },
    { "PS after drawing sets both sizes", "IN;SP1;PW0;PA100,100;PD200,200;PS1000,2000;",
        { 1182, 591, { 59, 59, 119, 119 }, 1 } },
    { "PS with a length only", "IN;SP1;PW0;PA100,100;PD200,200;PS1000;", { 0, 591, { 59, 59, 119, 119 }, 1 } },
    { "a label draws nothing", "IN;SP1;PW0;PA100,100;PD200,200;LBHELLO\x03;", { 0, 0, { 59, 59, 119, 119 }, 1 } },
    { "a label longer than the token buffer is dropped, not a failure",
        "IN;SP1;PW0;PA100,100;PD200,200;LB" + std::string(600, 'A') + "\x03;", { 0, 0, { 59, 59, 119, 119 }, 1 } },
    { "CP moves two cells across and one line up", "IN;SP1;PW0;PA1000,1000;CP2,1;PD;",
        { 0, 0, { 785, 794, 786, 795 }, 1 } },
    { "output commands change nothing", "IN;SP1;PW0;PA100,100;PD200,200;OI;OS;OE;OH;OP;", { 0, 0, { 59, 59, 119, 119 }, 1 } },
    { "unknown and extra parameters do not stop the analysis", "IN;SP1;PW0;ZZ1,2;PA1,2,3;PA100,100;PD200,200;",
        { 0, 0, { 59, 59, 119, 119 }, 1 } },
    { "pen-up moves only", "IN;PS4000,4000;SP1;PA100,100;PU200,200;", { 2363, 2363, {}, 0 } },
    { "a dot with a five-pixel pen", "IN;SP1;PW0.21167;PA1000,1000;PD;", { 0, 0, { 589, 589, 594, 594 }, 1 } },
    { "a solid fill has no pen overhang", "IN;PS4000,4000;SP1;PA1000,1000;RA2000,2000;",
        { 2363, 2363, { 591, 591, 1182, 1182 }, 1 } },
    { "a white solid fill counts", "IN;PS4000,4000;PA1000,1000;RA2000,2000;", { 2363, 2363, { 591, 591, 1182, 1182 }, 1 } },
    { "a hatched fill measures its hatch lines with the pen",
        "IN;PS4000,4000;SP1;FT3,100;PA1000,1000;RA2000,2000;", { 2363, 2363, { 587, 587, 1127, 1186 }, 1 } },
    { "a circle", "IN;PS4000,4000;SP1;PW0;PA1000,1000;CI500;", { 2363, 2363, { 295, 295, 887, 887 }, 1 } },
    { "strokes are clipped to the input window",
        "IN;PS4000,4000;SP1;PW0;IW0,0,1500,1500;PA1000,1000;PD2000,2000;", { 2363, 2363, { 591, 591, 887, 887 }, 1 } },
    { "the page area clips the reported box", "IN;PS1000,1000;SP1;PW0;PA500,500;PD3000,3000;",
        { 591, 591, { 295, 295, 591, 591 }, 1 } },
};

TEST_F(EngineTest, AnalysedPages)
{
    for (const PageCase& c : kPages) {
        SCOPED_TRACE(c.name);
        const Analysis a = Analyse(c.page);
        const PageAnalysisResult& r = a.page;
        EXPECT_EQ(a.run, 1u);
        EXPECT_EQ(r.widthInDots, c.expected.width);
        EXPECT_EQ(r.heightInDots, c.expected.height);
        EXPECT_EQ(r.resolutionX, 600u);
        EXPECT_EQ(r.resolutionY, 600u);
        EXPECT_EQ(r.inkedX0, c.expected.box[0]);
        EXPECT_EQ(r.inkedY0, c.expected.box[1]);
        EXPECT_EQ(r.inkedX1, c.expected.box[2]);
        EXPECT_EQ(r.inkedY1, c.expected.box[3]);
        EXPECT_EQ(r.hasInkedArea, c.expected.inked);
        EXPECT_EQ(r.flag2, c.expected.inked ? 0 : 1);
    }
}

} // namespace
} // namespace rip::test
