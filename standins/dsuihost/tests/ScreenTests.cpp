// The windows of the driver's hosts on X displays of other sizes than the headless screen: the
// expanded preferences, the soft proof and the device-settings dialogs open inside 1024 x 768,
// 1366 x 768 and 1920 x 1080 screens and inside the work area a window manager publishes
// (_NET_WORKAREA), the preferences centred across it, the device-settings dialogs centred on it.
// The windows are read back from the X server (xwininfo), not from the window system's own
// records. QEL_KEEP_PNG=DIR keeps the screenshots.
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
#include <string>
#include <vector>

#include "plat/test/Background.h"
#include "plat/test/ScopedEnv.h"
#include "plat/test/TempRoot.h"

namespace {

namespace fs = std::filesystem;

const std::string kBin = QEL_BIN_DIR;
const std::string kSource = QEL_SOURCE_DIR;

std::string Quote(const std::string& text) { return "'" + text + "'"; }

struct RECT {
    int left, top, right, bottom;
};

struct XWindow {
    std::string title;
    int x, y, width, height;
};

// The visible rectangles on the screen of the controls `ids` of a window tree dump
// (plat::ui::DumpTree: the window's rectangle on the screen, each child's within its parent's
// client area, two spaces of indent a level), the window at `x`, `y` as the X server has it: each
// control cut to its parents (a scrolled pane shows part of its content). The client area is
// taken to be inset by equal borders at the sides and the bottom.
std::map<int, RECT> PartsOnScreen(const std::string& dump, int x, int y, const std::vector<int>& ids)
{
    struct Line {
        std::size_t depth;
        int id;
        RECT r;
    };
    std::vector<Line> lines;
    std::istringstream in(dump);
    for (std::string text; std::getline(in, text);) {
        const std::size_t indent = text.find_first_not_of(' ');
        const std::size_t open = text.find(" (", text.find('"', text.find('"') + 1));
        Line line { indent / 2, 0, {} };
        std::istringstream words(text);
        std::string cls;
        words >> cls >> line.id;
        if (open == std::string::npos
            || std::sscanf(
                   text.c_str() + open, " (%d,%d,%d,%d)", &line.r.left, &line.r.top, &line.r.right, &line.r.bottom)
                != 4)
            continue;
        lines.push_back(line);
    }
    std::map<int, RECT> parts;
    if (lines.empty())
        return parts;
    const RECT& window = lines.front().r;
    int right = 0, bottom = 0;
    for (const Line& line : lines)
        if (line.depth == 1)
            right = std::max(right, line.r.right), bottom = std::max(bottom, line.r.bottom);
    const int border = (window.right - window.left - right) / 2;
    struct Level {
        int x, y; // the client origin
        RECT visible;
    };
    const int top = y + (window.bottom - window.top) - border - bottom;
    std::vector<Level> levels { { x + border, top, { x + border, top, x + border + right, top + bottom } } };
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const Line& line = lines[i];
        levels.resize(line.depth);
        const Level& parent = levels.back();
        const RECT& clip = parent.visible;
        const RECT on { parent.x + line.r.left, parent.y + line.r.top, parent.x + line.r.right,
            parent.y + line.r.bottom };
        const RECT visible { std::max(on.left, clip.left), std::max(on.top, clip.top), std::min(on.right, clip.right),
            std::min(on.bottom, clip.bottom) };
        if (std::find(ids.begin(), ids.end(), line.id) != ids.end() && !parts.count(line.id))
            parts[line.id] = visible;
        levels.push_back({ on.left, on.top, visible });
    }
    return parts;
}

// The mapped top-level windows of the display, as the server has them.
std::vector<XWindow> MappedWindows(const std::string& env)
{
    std::vector<XWindow> windows;
    std::istringstream ids(
        plat::test::CaptureShell(env + "xwininfo -root -children | sed -n 's/^ *\\(0x[0-9a-f]*\\) .*/\\1/p'"));
    for (std::string id; std::getline(ids, id);) {
        const std::string info = plat::test::CaptureShell(env + "xwininfo -id " + id);
        if (info.find("Map State: IsViewable") == std::string::npos)
            continue;
        XWindow w {};
        auto number = [&](const char* label) {
            const std::size_t at = info.find(label);
            return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + std::char_traits<char>::length(label));
        };
        w.x = number("Absolute upper-left X:");
        w.y = number("Absolute upper-left Y:");
        w.width = number("Width:");
        w.height = number("Height:");
        const std::size_t open = info.find('"'), close = info.find('"', open + 1);
        if (open != std::string::npos && close != std::string::npos)
            w.title = info.substr(open + 1, close - open - 1);
        windows.push_back(w);
    }
    return windows;
}

class HostWindowsOnTheScreen : public ::testing::Test {
protected:
    testing_support::ScopedEnv m_user { "QEL_PLATFORM_USER", "tester" };
    void SetUp() override
    {
        ASSERT_EQ(plat::test::RunShell(Quote(kBin + "/qelplat") + " init >/dev/null"), 0);
        ASSERT_EQ(plat::test::RunShell(Quote(kBin + "/qeluihost") + " add-printer " + Quote(kPrinter) + " --data-file "
                      + Quote(kSource + "/data/printers/QW7000.xml") + " --port "
                      + Quote((m_root.path() / "out.prn").string()) + " >/dev/null"),
            0);
    }

    const std::string kPrinter = "Demo Roll Printer";
    plat::test::TempRoot m_root;
};

TEST_F(HostWindowsOnTheScreen, EveryWindowOpensInsideScreensOfOtherSizes)
{
    if (plat::test::RunShell(
            "command -v Xvfb >/dev/null && command -v xwininfo >/dev/null && command -v import >/dev/null")
        != 0)
        GTEST_SKIP() << "Xvfb, xwininfo or ImageMagick's import missing";
    struct Program {
        const char* name;
        std::string command; // {S}: the script's path
        std::string before; // script lines that open the window to look at
        std::string after; // lines that end the run
        // Centred on the screen (no window manager: the work area is the screen) across, and
        // up and down too; the preferences grow downwards when expanded.
        bool across, upAndDown;
        // Controls that must lie on the screen, from the tree the script dumps ({T}) while the
        // window is shown.
        std::vector<int> parts;
    };
    const Program programs[] = {
        { "preferences", Quote(kBin + "/qeluihost") + " preferences " + Quote(kPrinter) + " --script {S}",
            // Expanded; its menu (1206, 1211, 1106), its right column (18, 20), OK (1) and Cancel (2).
            "await 22\nclickpart 22 5 95\npump\ndump {T}\n", "clickpart 21 94 51\n", true, false,
            { 1206, 1211, 1106, 18, 20, 1, 2 } },
        { "soft proof", Quote(kBin + "/qeluihost") + " job " + Quote(kPrinter) + " --mode 1 --timeout 60 --script {S}",
            "await 1008\n", "clickid 1\n", false, false, {} },
        { "device settings", "env QEL_UI_SCRIPT={S} " + Quote(kBin + "/qeldsuihost") + " configure " + Quote(kPrinter),
            "", "clickid 2\n", true, true, {} },
        { "host name", "env QEL_UI_SCRIPT={S} " + Quote(kBin + "/qeldsuihost") + " connect " + Quote(kPrinter), "",
            "clickid 2\n", true, true, {} },
    };
    struct Screen {
        int width, height;
        RECT work; // empty: no window manager publishes one, the work area is the screen
    };
    const Screen screens[] = {
        { 1024, 768, {} }, { 1366, 768, {} }, { 1920, 1080, {} },
        { 1024, 768, { 0, 40, 1024, 728 } }, // a panel along the top
    };
    for (const Screen& screen : screens) {
        const std::string size = std::to_string(screen.width) + "x" + std::to_string(screen.height);
        const bool panel = screen.work.bottom > 0;
        const RECT work = panel ? screen.work : RECT { 0, 0, screen.width, screen.height };
        const fs::path dir = m_root.path() / (size + (panel ? "-panel" : ""));
        fs::create_directories(dir);
        plat::test::VirtualDisplay xvfb(dir.string(), size + "x24");
        ASSERT_TRUE(xvfb.ok()) << plat::test::ReadAll((dir / "xvfb.log").string());
        if (panel) {
            ASSERT_TRUE(xvfb.PublishWorkArea(work.left, work.top, work.right - work.left, work.bottom - work.top));
        }
        for (const Program& program : programs) {
            SCOPED_TRACE(std::string(program.name) + " on " + dir.filename().string());
            std::string file = program.name;
            std::replace(file.begin(), file.end(), ' ', '-'); // script lines split at spaces
            const std::string base = (dir / file).string();
            const std::string ready = base + ".ready", done = base + ".done", script = base + ".script";
            std::string before = program.before;
            if (const std::size_t at = before.find("{T}"); at != std::string::npos)
                before.replace(at, 3, base + ".tree");
            std::ofstream(script) << before << "serve " << ready << " " << done << "\n" << program.after;
            std::string command = program.command;
            command.replace(command.find("{S}"), 3, Quote(script));
            plat::test::Background shown(
                xvfb.env() + "QEL_UI_BACKEND=x11 timeout 300 " + command + " >" + Quote(base + ".log") + " 2>&1");
            // Under the sanitizers beside many other tests the window may take a while to come up.
            plat::test::WaitFor([&] { return fs::exists(ready) || !shown.Running(); }, std::chrono::seconds(240));
            ASSERT_TRUE(fs::exists(ready)) << plat::test::ReadAll(base + ".log");
            const std::vector<XWindow> windows = MappedWindows(xvfb.env());
            // What a person sees, kept beside the run's other files.
            plat::test::RunShell(xvfb.env() + "import -window root " + Quote(base + ".png"));
            if (const char* keep = std::getenv("QEL_KEEP_PNG"))
                fs::copy_file(base + ".png", fs::path(keep) / (dir.filename().string() + "-" + file + ".png"),
                    fs::copy_options::overwrite_existing);
            std::ofstream(done) << "done\n";
            ASSERT_TRUE(plat::test::WaitFor([&] { return !shown.Running(); }, std::chrono::seconds(120)));
            ASSERT_FALSE(windows.empty()) << "nothing shown";
            for (const XWindow& w : windows) {
                SCOPED_TRACE(w.title);
                EXPECT_GE(w.x, work.left);
                EXPECT_GE(w.y, work.top);
                EXPECT_LE(w.x + w.width, work.right);
                EXPECT_LE(w.y + w.height, work.bottom);
            }
            const XWindow& top = windows.back();
            if (!program.parts.empty()) {
                const std::map<int, RECT> parts
                    = PartsOnScreen(plat::test::ReadAll(base + ".tree"), top.x, top.y, program.parts);
                for (int id : program.parts) {
                    SCOPED_TRACE("control " + std::to_string(id));
                    const auto found = parts.find(id);
                    ASSERT_NE(found, parts.end()) << plat::test::ReadAll(base + ".tree");
                    const RECT& r = found->second;
                    // Seen (not cut away by its parents), and inside the work area.
                    EXPECT_TRUE(r.left < r.right && r.top < r.bottom && r.left >= work.left && r.top >= work.top
                        && r.right <= work.right && r.bottom <= work.bottom)
                        << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
                }
            }
            if (program.across) {
                EXPECT_LE(std::abs(2 * top.x + top.width - (work.left + work.right)), 1) << top.x << " " << top.width;
            }
            if (program.upAndDown) {
                EXPECT_LE(std::abs(2 * top.y + top.height - (work.top + work.bottom)), 1) << top.y << " " << top.height;
            }
        }
    }
}

} // namespace
