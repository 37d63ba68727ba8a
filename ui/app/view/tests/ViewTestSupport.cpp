/*
 * Drives windows inside a test by running a script from a timer while a modal loop pumps messages.
 * RunWithScript stores the script and its readiness test in two globals, and Tick takes them out
 * from inside the loop, so one pending script exists at a time. ViewTest gives each test a virtual
 * clock, a default screen and the skin pack, while the UI folder is shared by the whole test
 * process. The timer steps count on that virtual clock, so they belong inside a ViewTest.
 */
#include "ViewTestSupport.h"

#include "GoldenPicture.h"
#include "core/UiLog.h"
#include "resources/ResourceManager.h"

#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/GraphicalResourceManager.h"
#include "toolkit/graphics/Metrics.h"
#include "plat/LayoutCheck.h"
#include "plat/UiDriver.h"
#include "plat/Window.h"
#include "plat/mfc/AfxWnd.h"
#include "plat/test/Background.h"
#include "plat/test/TempRoot.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace plat::mfc {
bool WalkPreTranslate(MSG* message);
}

namespace view_test {

namespace fs = std::filesystem;

namespace {

std::function<void()> g_script;
std::function<bool()> g_ready;

// Runs the script once the window is ready for it; the timer may fire while the window is still
// being made (a message pumped during creation).
void Tick(plat::HWND, plat::UINT, plat::UINT_PTR id, plat::DWORD)
{
    // A timer repeats until it is killed, so each tick ends its own before it decides whether to
    // wait again.
    plat::KillTimer(nullptr, id);
    if (g_ready && !g_ready()) {
        plat::SetTimer(nullptr, 0, 10, Tick);
        // The new timer is due after 10 ms, so moving the clock by 10 makes it due without a real
        // wait.
        plat::ui::AdvanceClock(10);
        return;
    }
    // The globals are emptied before the script runs, so the script can itself start another
    // RunWithScript without losing or repeating anything.
    auto script = std::move(g_script);
    g_script = nullptr;
    g_ready = nullptr;
    if (script)
        script();
}

const std::string kGoldens = std::string(QEL_SOURCE_DIR) + "/ui/app/view/tests/golden/";

} // namespace

namespace {

// Made before the first test, outside every test's own root, and removed after the last.
class UiFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        folder = std::make_unique<ui_test::UiFolder>(true);
        for (const auto& entry : fs::directory_iterator(fs::path(QEL_SOURCE_DIR) / "data/languages"))
            fs::copy_file(entry.path(), folder->path() / entry.path().filename());
    }
    void TearDown() override
    {
        // The text manager goes before the folder it was loaded from is removed.
        ResourceManager::DestroyInstance();
        folder.reset();
    }
    std::unique_ptr<ui_test::UiFolder> folder;
};

// Registered during static initialization, ahead of the first test. The test framework owns and
// deletes the object; this pointer only gives access to its folder.
UiFolderEnvironment* const g_environment =
    static_cast<UiFolderEnvironment*>(::testing::AddGlobalTestEnvironment(new UiFolderEnvironment));

} // namespace

ui_test::UiFolder& SharedUiFolder() { return *g_environment->folder; }

void ViewTest::SetUp()
{
    SharedUiFolder();
    ResourceManager::DestroyInstance();
    plat::ui::UseVirtualClock(1000);
    plat::ui::ConfigureScreen(plat::ui::ScreenConfig {});
    qelan::ResetScreenDpi();
    qelan::InitializeMetrics(4);
    qelan::SetOwnResourcePack((std::filesystem::path(QEL_SOURCE_DIR).wstring() + L"/data/ui/qelkpx2ui.so.res").c_str());
}

void ViewTest::TearDown()
{
    qelan::CGraphicalResourceManager::Release();
    for (plat::HWND h = plat::GetTopWindow(nullptr); h; h = plat::GetTopWindow(nullptr))
        if (!plat::DestroyWindow(h))
            break;
    plat::ui::PumpUntilIdle();
    ResourceManager::DestroyInstance();
}

void Pump()
{
    // Handling one message can queue others, so rounds repeat until one finds nothing to do. The
    // limit of 100 stops windows that keep posting to themselves.
    for (int round = 0; round < 100; ++round) {
        plat::MSG m;
        bool any = false;
        while (plat::PeekMessageW(&m, nullptr, 0, 0, plat::PM_REMOVE)) {
            any = true;
            if (!plat::mfc::WalkPreTranslate(&m)) {
                plat::TranslateMessage(&m);
                plat::DispatchMessageW(&m);
            }
        }
        if (plat::ui::PumpUntilIdle() == 0 && !any)
            return;
    }
}

int RunWithScript(std::function<int()> show, std::function<void()> script, std::function<bool()> ready)
{
    g_script = std::move(script);
    g_ready = std::move(ready);
    plat::UINT_PTR timer = plat::SetTimer(nullptr, 0, 10, Tick);
    // The timer is already due when the modal loop first looks for messages.
    plat::ui::AdvanceClock(10);
    const int result = show();
    // If the loop ended before the script ran, this keeps the leftover from firing in a later run.
    plat::KillTimer(nullptr, timer);
    g_script = nullptr;
    g_ready = nullptr;
    return result;
}

void ExpectWindowGolden(plat::HWND window, const std::string& dir, const std::string& name)
{
    uitestkit::ExpectGolden(window, dir + "/" + name + ".png", kGoldens + name + ".png");
}

} // namespace view_test
