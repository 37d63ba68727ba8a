// The sample settings dialog and the dual-pane dialog on an X display (Xvfb): the window's
// pixels as xwd reads them equal the headless picture, and text typed with xdotool reaches the
// focused edit box as the same text typed headless does, through the dialog's key handling.
#include "GoldenPicture.h"
#include "plat/test/Background.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

using plat::test::Background;
using plat::test::CaptureShell;
using plat::test::ReadAll;
using plat::test::RunShell;
using plat::test::WaitFor;

// The probe's dialog of `mode` ("" the settings dialog) on Xvfb, read back with xwd, equals its
// headless picture.
void ExpectDisplayEqualsHeadless(const std::string& mode, const std::string& title)
{
    if (RunShell("command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v xwd >/dev/null") != 0)
        GTEST_SKIP() << "Xvfb, xdotool or xwd missing";
    plat::test::TempRoot root;
    std::string dir = root.tmp().string();
    std::string probe = std::string(QEL_TEST_BIN_DIR) + "/qelan_toolkit_probe";
    std::string args = mode.empty() ? "" : " " + mode;
    plat::test::VirtualDisplay xvfb(dir, "1280x1024x24");
    ASSERT_TRUE(xvfb.ok()) << ReadAll(dir + "/xvfb.log");
    // The headless screen's work area: the window lands where it does headless.
    ASSERT_TRUE(xvfb.PublishWorkArea(0, 0, 1280, 984));
    std::string env = xvfb.env();

    std::ofstream(dir + "/x.script") << "serve " << dir << "/ready " << dir << "/done\npng " << dir << "/x.png\n";
    Background shown(env + "QEL_UI_BACKEND=x11 QEL_UI_SCRIPT='" + dir + "/x.script' '" + probe + "'" + args + " >'"
                     + dir + "/x.log' 2>&1");
    // The probe runs under the sanitizers, maybe beside many other tests: give it time, unless it ends.
    WaitFor([&] { return std::filesystem::exists(dir + "/ready") || !shown.Running(); }, std::chrono::seconds(300));
    ASSERT_TRUE(std::filesystem::exists(dir + "/ready")) << ReadAll(dir + "/x.log");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::string wid = CaptureShell(env + "xdotool search --name '^" + title + "$' | head -1");
    wid.erase(wid.find_last_not_of(" \n") + 1);
    ASSERT_FALSE(wid.empty()) << ReadAll(dir + "/x.log");
    ASSERT_EQ(RunShell(env + "xwd -silent -id " + wid + " -out '" + dir + "/x.xwd' && convert 'xwd:" + dir
                       + "/x.xwd' '" + dir + "/xwd.png'"),
              0);
    std::ofstream(dir + "/done") << "done\n";
    ASSERT_TRUE(WaitFor([&] { return !shown.Running(); }, std::chrono::seconds(120)));

    std::ofstream(dir + "/h.script") << "png " << dir << "/h.png\n";
    ASSERT_EQ(RunShell("QEL_UI_SCRIPT='" + dir + "/h.script' '" + probe + "'" + args + " >'" + dir + "/h.log' 2>&1"), 0)
        << ReadAll(dir + "/h.log");
    std::string ae = uitestkit::DifferingPixels(dir + "/xwd.png", dir + "/h.png");
    EXPECT_EQ(ae, "0") << "the display differs from the headless picture";
    if (const char* keep = std::getenv("QEL_KEEP_X11_PNG"))
        RunShell("cp '" + dir + "/xwd.png' '" + keep + mode + ".png'");
}

TEST(ToolkitX11, SettingsDialogOnXvfbEqualsHeadless) { ExpectDisplayEqualsHeadless("", "Print quality"); }

// The main sample, expanded: every kind of tile, the cards, the ink details and the alert.
TEST(ToolkitX11, MainDialogOnXvfbEqualsHeadless) { ExpectDisplayEqualsHeadless("main", "Printing Preferences"); }

TEST(ToolkitX11, DualPaneDialogTakesTypedTextAsHeadless)
{
    if (RunShell("command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v xwd >/dev/null") != 0)
        GTEST_SKIP() << "Xvfb, xdotool or xwd missing";
    plat::test::TempRoot root;
    std::string dir = root.tmp().string();
    std::string probe = std::string(QEL_TEST_BIN_DIR) + "/qelan_toolkit_probe";

    // Headless first: the picture the display must come to show.
    std::ofstream(dir + "/h.script") << "type B2\npng " << dir << "/h.png\ndump " << dir << "/h.txt\n";
    ASSERT_EQ(RunShell("QEL_UI_SCRIPT='" + dir + "/h.script' '" + probe + "' dual >'" + dir + "/h.log' 2>&1"), 0)
        << ReadAll(dir + "/h.log");

    plat::test::VirtualDisplay xvfb(dir, "1280x1024x24");
    ASSERT_TRUE(xvfb.ok()) << ReadAll(dir + "/xvfb.log");
    // The headless screen's work area: the window lands where it does headless.
    ASSERT_TRUE(xvfb.PublishWorkArea(0, 0, 1280, 984));
    std::string env = xvfb.env();

    std::ofstream(dir + "/x.script") << "serve " << dir << "/ready " << dir << "/done\ndump " << dir << "/x.txt\n";
    Background shown(env + "QEL_UI_BACKEND=x11 QEL_UI_SCRIPT='" + dir + "/x.script' '" + probe + "' dual >'" + dir
                     + "/x.log' 2>&1");
    // The probe runs under the sanitizers, maybe beside many other tests: give it time, unless it ends.
    WaitFor([&] { return std::filesystem::exists(dir + "/ready") || !shown.Running(); }, std::chrono::seconds(120));
    ASSERT_TRUE(std::filesystem::exists(dir + "/ready")) << ReadAll(dir + "/x.log");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::string wid = CaptureShell(env + "xdotool search --name '^Print area$' | head -1");
    wid.erase(wid.find_last_not_of(" \n") + 1);
    ASSERT_FALSE(wid.empty()) << ReadAll(dir + "/x.log");
    ASSERT_EQ(wid.find_first_not_of("0123456789"), std::string::npos) << wid;
    // Enter in the name box is the box's own key (it commits the name): the dialog stays open,
    // as it does when the key comes through the dialog's modal loop.
    ASSERT_EQ(RunShell(env + "sh -c 'xdotool windowfocus " + wid
                  + " && sleep 0.2 && xdotool key Return && xdotool type --delay 50 B2'"),
        0);
    // The probe runs under the sanitizers: the display may take a moment to show the last key.
    std::string ae;
    WaitFor(
        [&] {
            if (RunShell(env + "xwd -silent -id " + wid + " -out '" + dir + "/x.xwd' && convert 'xwd:" + dir
                         + "/x.xwd' '" + dir + "/xwd.png'")
                != 0)
                return false;
            ae = uitestkit::DifferingPixels(dir + "/xwd.png", dir + "/h.png");
            return ae == "0";
        },
        std::chrono::seconds(15));
    std::ofstream(dir + "/done") << "done\n";
    ASSERT_TRUE(WaitFor([&] { return !shown.Running(); }, std::chrono::seconds(30)));

    EXPECT_EQ(ae, "0") << "the display differs from the headless picture";
    std::string typed = ReadAll(dir + "/x.txt");
    EXPECT_NE(typed.find("\"PlanB2\""), std::string::npos) << typed;
    EXPECT_EQ(typed, ReadAll(dir + "/h.txt"));
    EXPECT_NE(ReadAll(dir + "/x.log").find("result 1"), std::string::npos)
        << "Enter ended the dialog: " << ReadAll(dir + "/x.log");
    if (const char* keep = std::getenv("QEL_KEEP_X11_DUAL_PNG"))
        RunShell("cp '" + dir + "/xwd.png' '" + keep + "'; cp '" + dir + "/h.png' '" + keep + ".headless.png'");
}

} // namespace
