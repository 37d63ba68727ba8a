// The sample settings dialog on an X display (Xvfb): the window's pixels as xwd reads them
// equal the headless picture.
#include "plat/test/Background.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <chrono>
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

TEST(ToolkitX11, SettingsDialogOnXvfbEqualsHeadless)
{
    if (RunShell("command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v xwd >/dev/null") != 0)
        GTEST_SKIP() << "Xvfb, xdotool or xwd missing";
    plat::test::TempRoot root;
    std::string dir = root.tmp().string();
    std::string probe = std::string(QEL_TEST_BIN_DIR) + "/qelan_toolkit_probe";
    int display = 2000 + static_cast<int>(::getpid() % 800); // apart from the platform's displays
    Background xvfb("Xvfb :" + std::to_string(display) + " -screen 0 1280x1024x24 -nolisten tcp >'" + dir
                    + "/xvfb.log' 2>&1");
    std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(socket); }, std::chrono::seconds(10))) << "no Xvfb";
    std::string env = "DISPLAY=:" + std::to_string(display) + " ";

    std::ofstream(dir + "/x.script") << "serve " << dir << "/ready " << dir << "/done\npng " << dir << "/x.png\n";
    Background shown(env + "QEL_UI_BACKEND=x11 QEL_UI_SCRIPT='" + dir + "/x.script' '" + probe + "' >'" + dir
                     + "/x.log' 2>&1");
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(dir + "/ready"); }, std::chrono::seconds(30)))
        << ReadAll(dir + "/x.log");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::string wid = CaptureShell(env + "xdotool search --name '^Print quality$' | head -1");
    wid.erase(wid.find_last_not_of(" \n") + 1);
    ASSERT_FALSE(wid.empty()) << ReadAll(dir + "/x.log");
    ASSERT_EQ(RunShell(env + "xwd -silent -id " + wid + " -out '" + dir + "/x.xwd' && convert 'xwd:" + dir
                       + "/x.xwd' '" + dir + "/xwd.png'"),
              0);
    std::ofstream(dir + "/done") << "done\n";
    ASSERT_TRUE(WaitFor([&] { return !shown.Running(); }, std::chrono::seconds(30)));

    std::ofstream(dir + "/h.script") << "png " << dir << "/h.png\n";
    ASSERT_EQ(RunShell("QEL_UI_SCRIPT='" + dir + "/h.script' '" + probe + "' >'" + dir + "/h.log' 2>&1"), 0)
        << ReadAll(dir + "/h.log");
    std::string ae = CaptureShell("compare -metric AE '" + dir + "/xwd.png' '" + dir + "/h.png' null: 2>&1");
    EXPECT_EQ(ae, "0") << "the display differs from the headless picture";
    RunShell("cp '" + dir + "/xwd.png' /tmp/e2_xwd.png; cp '" + dir + "/h.png' /tmp/e2_h.png");
}

} // namespace
