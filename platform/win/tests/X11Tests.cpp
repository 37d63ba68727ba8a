// The probe on a real X display (Xvfb) driven by xdotool: the same tree as the same input
// gives headless, and the window's pixels as xwd reads them equal the headless picture.
#include "plat/test/Background.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

using plat::test::Background;
using plat::test::CaptureShell;
using plat::test::ReadAll;
using plat::test::RunShell;
using plat::test::WaitFor;

class WinX11 : public ::testing::TestWithParam<int> {};

TEST_P(WinX11, XdotoolDrivesTheSameTreeAndPixelsAsHeadless)
{
    if (RunShell("command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v xwd >/dev/null") != 0)
        GTEST_SKIP() << "Xvfb, xdotool or xwd missing";
    int dpi = GetParam();
    plat::test::TempRoot root;
    std::string dir = root.tmp().string();
    std::string probe = std::string(QEL_TEST_BIN_DIR) + "/qelplat_ui_probe";
    plat::test::VirtualDisplay xvfb(dir, "1600x1200x24");
    ASSERT_TRUE(xvfb.ok()) << ReadAll(dir + "/xvfb.log");
    std::string env = xvfb.env() + "QEL_UI_DPI=" + std::to_string(dpi) + " ";

    // On the display: serve until the test is done, then dump and save.
    std::ofstream(dir + "/x.script") << "serve " << dir << "/ready " << dir << "/done\ndump " << dir << "/x.txt\npng "
                                     << dir << "/x.png\n";
    Background shown(env + "QEL_UI_BACKEND=x11 QEL_UI_SCRIPT='" + dir + "/x.script' '" + probe + "' >'" + dir
                     + "/x.log' 2>&1");
    // The probe runs under the sanitizers, maybe beside many other tests: give it time, unless it ends.
    WaitFor([&] { return std::filesystem::exists(dir + "/ready") || !shown.Running(); }, std::chrono::seconds(120));
    ASSERT_TRUE(std::filesystem::exists(dir + "/ready")) << ReadAll(dir + "/x.log");
    std::map<int, std::pair<int, int>> centre;
    {
        std::istringstream in(ReadAll(dir + "/ready"));
        int id, x, y;
        while (in >> id >> x >> y)
            centre[id] = { x, y };
    }
    auto click = [&](int id) {
        auto [x, y] = centre.at(id);
        return "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1 && sleep 0.2";
    };
    std::string input = click(103) + " && " + click(105) + " && " + click(101)
        + " && xdotool key End && sleep 0.1 && xdotool type --delay 50 ab && sleep 0.2 && " + click(106)
        + " && xdotool key Down && sleep 0.5";
    ASSERT_EQ(RunShell(env + "sh -c '" + input + "'"), 0);
    std::string wid = CaptureShell(env + "xdotool search --name '^Probe$' | head -1");
    wid.erase(wid.find_last_not_of(" \n") + 1);
    ASSERT_FALSE(wid.empty());
    ASSERT_EQ(wid.find_first_not_of("0123456789"), std::string::npos) << wid;
    ASSERT_EQ(RunShell(env + "xwd -silent -id " + wid + " -out '" + dir + "/x.xwd' && convert 'xwd:" + dir
                       + "/x.xwd' '" + dir + "/xwd.png'"),
              0);
    std::ofstream(dir + "/done") << "done\n";
    ASSERT_TRUE(WaitFor([&] { return !shown.Running() || std::filesystem::exists(dir + "/x.png"); },
                        std::chrono::seconds(20)));
    ASSERT_TRUE(WaitFor([&] { return !shown.Running(); }, std::chrono::seconds(20)));

    // The same input given headless.
    std::ofstream(dir + "/h.script") << "clickid 103\nclickid 105\nclickid 101\nkey 35\ntype ab\nclickid 106\nkey 40\n"
                                     << "dump " << dir << "/h.txt\npng " << dir << "/h.png\n";
    ASSERT_EQ(RunShell("QEL_UI_DPI=" + std::to_string(dpi) + " QEL_UI_SCRIPT='" + dir + "/h.script' '" + probe
                       + "' >'" + dir + "/h.log' 2>&1"),
              0)
        << ReadAll(dir + "/h.log");
    EXPECT_EQ(ReadAll(dir + "/x.txt"), ReadAll(dir + "/h.txt"));
    std::string ae = CaptureShell("compare -metric AE '" + dir + "/xwd.png' '" + dir + "/h.png' null: 2>&1");
    EXPECT_EQ(ae, "0") << "the display differs from the headless picture";
}

INSTANTIATE_TEST_SUITE_P(Dpi, WinX11, ::testing::Values(96, 144));

} // namespace
