// The probe on a real X display (Xvfb) driven by xdotool: the same tree as the same input
// gives headless, and the window's pixels as xwd reads them equal the headless picture.
#include "GoldenPicture.h"
#include "plat/test/Background.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace {

using plat::test::Background;
using plat::test::CaptureShell;
using plat::test::ReadAll;
using plat::test::RunShell;
using plat::test::WaitFor;

bool DisplayToolsMissing()
{
    return RunShell("command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v xwd >/dev/null") != 0;
}

// The probe on a display of its own: `before` runs first, then the probe serves the display
// until Finish(), then dumps its tree to x.txt (and its picture to x.png).
struct ProbeOnDisplay {
    plat::test::TempRoot root;
    std::string dir { root.tmp().string() };
    std::string probe { std::string(QEL_TEST_BIN_DIR) + "/qelplat_ui_probe" };
    plat::test::VirtualDisplay xvfb { dir, "1600x1200x24" };
    std::unique_ptr<Background> shown;
    std::map<int, std::pair<int, int>> centre; // control id: centre on the screen
    std::string extraEnv; // more variables for the probe ("NAME=value ")

    // False (with the logs in `why`) when the display or the probe did not come up.
    bool Start(int dpi, const std::string& before, std::string& why)
    {
        if (!xvfb.ok()) {
            why = ReadAll(dir + "/xvfb.log");
            return false;
        }
        std::ofstream(dir + "/x.script") << before << "serve " << dir << "/ready " << dir << "/done\ndump " << dir
                                         << "/x.txt\npng " << dir << "/x.png\n";
        shown = std::make_unique<Background>(Env(dpi) + extraEnv + "QEL_UI_BACKEND=x11 QEL_UI_SCRIPT='" + dir + "/x.script' '"
                                             + probe + "' >'" + dir + "/x.log' 2>&1");
        // The probe runs under the sanitizers, maybe beside many other tests: give it time, unless it ends.
        WaitFor([&] { return std::filesystem::exists(dir + "/ready") || !shown->Running(); }, std::chrono::seconds(120));
        if (!std::filesystem::exists(dir + "/ready")) {
            why = ReadAll(dir + "/x.log");
            return false;
        }
        std::istringstream in(ReadAll(dir + "/ready"));
        int id, x, y;
        while (in >> id >> x >> y)
            centre[id] = { x, y };
        return true;
    }
    std::string Env(int dpi) const { return xvfb.env() + "QEL_UI_DPI=" + std::to_string(dpi) + " "; }
    std::string Click(int id) const
    {
        auto [x, y] = centre.at(id);
        return "xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1 && sleep 0.2";
    }
    std::string WindowId(const std::string& title = "Probe") const
    {
        std::string wid = CaptureShell(xvfb.env() + "xdotool search --name '^" + title + "$' | head -1");
        wid.erase(wid.find_last_not_of(" \n") + 1);
        return wid;
    }
    // Lets the probe dump and end; false when it did not in time.
    bool Finish()
    {
        std::ofstream(dir + "/done") << "done\n";
        return WaitFor([&] { return !shown->Running(); }, std::chrono::seconds(40));
    }
    // The same script run headless, with its dump in h.txt and picture in h.png.
    std::string Headless(int dpi, const std::string& script)
    {
        std::ofstream(dir + "/h.script") << script << "dump " << dir << "/h.txt\npng " << dir << "/h.png\n";
        return RunShell("QEL_UI_DPI=" + std::to_string(dpi) + " QEL_UI_SCRIPT='" + dir + "/h.script' '" + probe + "' >'"
                        + dir + "/h.log' 2>&1")
                == 0
            ? ""
            : ReadAll(dir + "/h.log");
    }
};

// No server at the display named: the program says so and goes on headless, with the tree the
// script asks for and a clean exit.
TEST(WinX11Backend, UnreachableDisplayLeavesTheProgramHeadless)
{
    plat::test::TempRoot root;
    const std::string dir = root.tmp().string();
    std::ofstream(dir + "/x.script") << "dump " << dir << "/x.txt\n";
    const std::string probe = std::string(QEL_TEST_BIN_DIR) + "/qelplat_ui_probe";
    const int status = RunShell("DISPLAY=unix:" + dir + "/no-server QEL_UI_BACKEND=x11 QEL_UI_SCRIPT='" + dir
                                + "/x.script' '" + probe + "' >'" + dir + "/x.log' 2>&1");
    const std::string log = ReadAll(dir + "/x.log");
    EXPECT_EQ(status, 0) << log;
    EXPECT_NE(log.find("cannot reach the X display; staying headless"), std::string::npos) << log;
    EXPECT_NE(ReadAll(dir + "/x.txt").find("Probe"), std::string::npos) << log;
}

class WinX11 : public ::testing::TestWithParam<int> {};

TEST_P(WinX11, XdotoolDrivesTheSameTreeAndPixelsAsHeadless)
{
    if (DisplayToolsMissing())
        GTEST_SKIP() << "Xvfb, xdotool or xwd missing";
    int dpi = GetParam();
    ProbeOnDisplay x;
    std::string why;
    ASSERT_TRUE(x.Start(dpi, "", why)) << why;
    std::string input = x.Click(103) + " && " + x.Click(105) + " && " + x.Click(101)
        + " && xdotool key End && sleep 0.1 && xdotool type --delay 50 ab && sleep 0.2 && " + x.Click(106)
        + " && xdotool key Down && sleep 0.5";
    ASSERT_EQ(RunShell(x.Env(dpi) + "sh -c '" + input + "'"), 0);
    std::string wid = x.WindowId();
    ASSERT_FALSE(wid.empty());
    ASSERT_EQ(wid.find_first_not_of("0123456789"), std::string::npos) << wid;
    ASSERT_EQ(RunShell(x.Env(dpi) + "xwd -silent -id " + wid + " -out '" + x.dir + "/x.xwd' && convert 'xwd:" + x.dir
                       + "/x.xwd' '" + x.dir + "/xwd.png'"),
              0);
    ASSERT_TRUE(x.Finish());

    ASSERT_EQ(x.Headless(dpi, "clickid 103\nclickid 105\nclickid 101\nkey 35\ntype ab\nclickid 106\nkey 40\n"), "");
    EXPECT_EQ(ReadAll(x.dir + "/x.txt"), ReadAll(x.dir + "/h.txt"));
    std::string ae = uitestkit::DifferingPixels(x.dir + "/xwd.png", x.dir + "/h.png");
    EXPECT_EQ(ae, "0") << "the display differs from the headless picture";
}

// Punctuation, shifted and non-ASCII characters typed on the display arrive as typed. The edit
// is focused by the program, not by a click, and the pointer is off the window: the keys reach
// it only because the focused window holds the X input focus. "ü" is first given a free keycode
// (a change of the keyboard map the program must read again): bound by xdotool itself, the
// binding would be taken back while a busy program may still be reading the map.
TEST(WinX11Keyboard, XdotoolTypesEveryCharacterIntoTheFocusedEdit)
{
    if (DisplayToolsMissing())
        GTEST_SKIP() << "Xvfb, xdotool or xwd missing";
    const std::string typed = "a-b_c/d:e.f@g Müller 12,5";
    ProbeOnDisplay x;
    std::string why;
    ASSERT_TRUE(x.Start(96, "clickid 101\nkey 35\n", why)) << why;
    std::ofstream(x.dir + "/type.sh")
        << "free=$(xmodmap -pke | awk 'NF == 3 { print $2; exit }') && [ -n \"$free\" ]"
           " && xmodmap -e \"keycode $free = udiaeresis Udiaeresis\" && sleep 0.5"
           " && xdotool mousemove 1590 1190 && sleep 0.2 && xdotool type --delay 100 '"
        << typed << "' && sleep 0.5\n";
    ASSERT_EQ(RunShell(x.Env(96) + "LC_ALL=C.UTF-8 sh '" + x.dir + "/type.sh'"), 0);
    std::string focus = CaptureShell(x.xvfb.env() + "xdotool getwindowfocus");
    focus.erase(focus.find_last_not_of(" \n") + 1);
    EXPECT_EQ(focus, x.WindowId());
    ASSERT_TRUE(x.Finish());

    ASSERT_EQ(x.Headless(96, "clickid 101\nkey 35\ntype " + typed + "\n"), "");
    std::string dump = ReadAll(x.dir + "/x.txt");
    EXPECT_NE(dump.find("\"Plotter" + typed + "\""), std::string::npos) << dump;
    EXPECT_EQ(dump, ReadAll(x.dir + "/h.txt"));
}

// Ctrl+A pressed on the display selects the focused edit's text: the name typed next replaces
// it instead of joining it.
TEST(WinX11Keyboard, CtrlAOnTheDisplaySelectsTheEditsText)
{
    if (DisplayToolsMissing())
        GTEST_SKIP() << "Xvfb, xdotool or xwd missing";
    ProbeOnDisplay x;
    std::string why;
    ASSERT_TRUE(x.Start(96, "clickid 101\n", why)) << why;
    ASSERT_EQ(
        RunShell(x.Env(96) + "sh -c 'xdotool key ctrl+a && sleep 0.2 && xdotool type --delay 50 qw && sleep 0.5'"), 0);
    ASSERT_TRUE(x.Finish());
    const std::string dump = ReadAll(x.dir + "/x.txt");
    EXPECT_NE(dump.find(" 101 \"qw\" "), std::string::npos) << dump;
}

// On a display the message box is a window of its own, as headless shows it, centred on its
// owner; a person's click on its No answers it.
TEST(WinX11MessageBox, APersonsClickAnswersTheBox)
{
    if (DisplayToolsMissing())
        GTEST_SKIP() << "Xvfb, xdotool or xwd missing";
    ProbeOnDisplay x;
    x.extraEnv = "QEL_PROBE_BOX=0x124 ";
    std::string why;
    ASSERT_TRUE(x.Start(96, "clickid 1\n", why)) << why; // the box serves the display
    ASSERT_TRUE(x.centre.count(6) && x.centre.count(7)) << ReadAll(x.dir + "/ready");
    const std::string box = x.WindowId("Save settings"), probe = x.WindowId();
    ASSERT_FALSE(box.empty());
    ASSERT_EQ(box.find_first_not_of("0123456789"), std::string::npos) << box;
    ASSERT_EQ(RunShell(x.Env(96) + "xwd -silent -id " + box + " -out '" + x.dir + "/box.xwd' && convert 'xwd:" + x.dir
                       + "/box.xwd' '" + x.dir + "/box.png'"),
              0);
    const std::string ae = uitestkit::DifferingPixels(
        x.dir + "/box.png", std::string(QEL_SOURCE_DIR) + "/platform/win/tests/golden/messagebox96.png");
    EXPECT_EQ(ae, "0") << "the box on the display differs from the headless one";
    auto geometry = [&](const std::string& id) {
        return CaptureShell(x.Env(96) + "xdotool getwindowgeometry --shell " + id + " | sed -n 's/^[XYWIDTHEG]*=//p' | tr '\\n' ' '");
    };
    int bx, by, bw, bh, px, py, pw, ph;
    ASSERT_EQ(std::sscanf(geometry(box).c_str(), "%d %d %d %d", &bx, &by, &bw, &bh), 4) << geometry(box);
    ASSERT_EQ(std::sscanf(geometry(probe).c_str(), "%d %d %d %d", &px, &py, &pw, &ph), 4) << geometry(probe);
    EXPECT_LE(std::abs((bx + bw / 2) - (px + pw / 2)), 1) << geometry(box) << " / " << geometry(probe);
    // Above the probe's middle as far as the top of the screen lets it.
    EXPECT_EQ(by, std::max(0, (py + ph / 2) - bh / 2)) << geometry(box) << " / " << geometry(probe);
    ASSERT_EQ(RunShell(x.Env(96) + "sh -c '" + x.Click(7) + "'"), 0);
    ASSERT_TRUE(x.Finish());
    EXPECT_NE(ReadAll(x.dir + "/x.log").find("box answered 7"), std::string::npos) << ReadAll(x.dir + "/x.log");
}

// On a display a link opened from the program reaches the system's launcher (here a stand-in
// on PATH that notes its argument); the test display's environment keeps it shut.
TEST(WinX11Shell, LinksReachTheLauncherUnlessSwitchedOff)
{
    if (DisplayToolsMissing())
        GTEST_SKIP() << "Xvfb, xdotool or xwd missing";
    const struct Row {
        const char* env;
        bool opened;
    } rows[] = {
        { "QEL_UI_NO_LAUNCH= ", true }, { "", false }, // the display's own QEL_UI_NO_LAUNCH=1
    };
    for (const Row& row : rows) {
        ProbeOnDisplay x;
        const std::string bin = x.dir + "/bin", noted = x.dir + "/opened";
        std::filesystem::create_directories(bin);
        std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$*\" >>'" << noted << "'\n";
        std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
        x.extraEnv = std::string(row.env) + "QEL_PROBE_LINK=https://example.com/help PATH='" + bin + "':\"$PATH\" ";
        std::string why;
        ASSERT_TRUE(x.Start(96, "clickid 1\n", why)) << why;
        ASSERT_TRUE(x.Finish());
        const std::string log = ReadAll(x.dir + "/x.log");
        EXPECT_NE(log.find("link answered 42\n"), std::string::npos) << row.env << log;
        if (row.opened) {
            EXPECT_TRUE(
                WaitFor([&] { return ReadAll(noted) == "https://example.com/help\n"; }, std::chrono::seconds(20)))
                << ReadAll(noted);
        } else {
            EXPECT_FALSE(std::filesystem::exists(noted)) << ReadAll(noted);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Dpi, WinX11, ::testing::Values(96, 144));

} // namespace
