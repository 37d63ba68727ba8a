// HP-GL user-defined characters (UC) rendered by qelpdlrender in a process of its own: a character
// draws the same pixels as the same strokes given with PR, in the label's direction and solid
// under a line type, and the pen ends one character cell on.
#include "plat/test/TempRoot.h"
#include "support/HostRender.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

class UserCharacter : public ::testing::Test {
protected:
    void render(const std::string& plot, const std::string& name)
    {
        const std::string data = file(name + ".hpgl");
        std::ofstream(data, std::ios::binary) << plot;
        std::ofstream(file("script.txt")) << "strip 100\noutput " << file(name + "-%d.pbm")
                                          << "\nsection emulation=6 resolution=100\ndata-file " << data << "\n";
        ASSERT_EQ(hostrender::runScript(root.path()), 0);
    }
    bool same(const std::string& a, const std::string& b) const
    {
        return plat::test::RunShell("cmp -s " + file(a + "-1.pbm") + " " + file(b + "-1.pbm")) == 0;
    }
    std::string file(const std::string& name) const { return (root.path() / name).string(); }
    plat::test::TempRoot root;
};

TEST_F(UserCharacter, DrawsItsStrokesAndAdvancesOneCell)
{
    // SI 0.5 cm: a cell of 48 x 64 grid units is 300 x 400 plotter units. The character is a box
    // over the whole cell and a diagonal drawn after a pen-up move; the X after it lands one cell on.
    const std::string uc = "UC0,0,9999,48,0,0,64,-48,0,0,-64,-9999,48,0,9999,-48,64;";
    struct Row {
        const char* what;
        std::string setup;
        std::string strokes; // the same drawing in PR, ending where UC leaves the pen
    } rows[] = {
        { "along x", "", "PD;PR300,0,0,400,-300,0,0,-400;PU;PR300,0;PD;PR-300,400;PU;PR300,-400;" },
        // Direction (0, 1): grid x runs up the page, grid y to the left.
        { "upwards", "DI0,1;", "PD;PR0,300,-400,0,0,-300,400,0;PU;PR0,300;PD;PR-400,-300;PU;PR400,300;" },
        // A dashed line type leaves the character solid.
        { "under a line type", "LT2;", "LT;PD;PR300,0,0,400,-300,0,0,-400;PU;PR300,0;PD;PR-300,400;PU;PR300,-400;LT2;" },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const std::string start = "IN;SP1;SI0.5,0.5;" + r.setup + "PA2000,2000;";
        render(start + uc + "LBX\003;PD;PR0,-1000;", "uc");
        render(start + r.strokes + "LBX\003;PD;PR0,-1000;", "pr");
        EXPECT_TRUE(same("uc", "pr"));
    }
    // Without parameters: a carriage return back to where the label line began.
    render("IN;SP1;PA2000,2000;LBAB\003;UC;LBX\003;", "cr");
    render("IN;SP1;PA2000,2000;LBAB\003;PA2000,2000;LBX\003;", "cr2");
    EXPECT_TRUE(same("cr", "cr2"));
}

} // namespace
