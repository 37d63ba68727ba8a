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

TEST_F(EngineTest, Probe)
{
    const Analysis a = Analyse("IN;PS4000,4000;SP1;PW0;PA1000,1000;PD2000,1000,2000,3000;PU;");
    printf("run %x size %u x %u ink %d %d %d %d has %d\n", a.run, a.page.widthInDots, a.page.heightInDots, a.page.inkedX0,
        a.page.inkedY0, a.page.inkedX1, a.page.inkedY1, a.page.hasInkedArea);
}

} // namespace
} // namespace rip::test
