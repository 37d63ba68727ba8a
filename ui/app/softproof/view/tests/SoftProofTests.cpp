// The soft-proof window on a printer of a shipped model: pages arriving while it is open,
// navigation, thumbnails for the page on display only, warnings after a setting change, the
// run's result and the worker's way out of the preview lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "dialogwindows/DialogWindows.h"
#include "DataModelFixture.h"
#include "FakeAccounting.h"
#include "WindowTestSupport.h"
#include "UiTestSupport.h"
#include "toolkit/components/ComposedImage.h"
#include "toolkit/components/ListComponents.h"
#include "toolkit/components/MainComponents.h"
#include "toolkit/components/Panes.h"
#include "toolkit/layout/PaneLayouts.h"
#include "ToolkitTestSupport.h"
#include "toolkit/windows/SettingsDialog.h"
#include "toolkit/windows/MainDialog.h"
#include "presetui/PresetCard.h"
#include "presetui/PresetPresenter.h"
#include "presenter/DependentChangeHandler.h"
#include "SampleDialog.h"
#include "ScriptedModal.h"
#include "core/MorvuiException.h"
#include "softproof/model/PagesManager.h"
#include "core/UiLog.h"
#include "plat/Text.h"
#include "device/IUserConfig.h"
#include "families/IFinishingSettings.h"
#include "driver/DriverModel.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/GraphicalResourceManager.h"
#include "uimodel/SettingStrategy.h"
#include "plat/UiDriver.h"
#include "plat/WinUser.h"
#include "plat/Window.h"
#include "plat/test/TempRoot.h"
#include "resources/ResourceManager.h"
#include "settings/IPrinterConfig.h"
#include "softproof/model/SoftProofModel.h"
#include "softproof/view/SoftProofPresenter.h"

namespace {

namespace fs = std::filesystem;

// Pages as the gateway's pages manager holds them (its navigation is the manager's); the
// thumbnails that were read, in order.
class FakePages final : public ProofPagesPort {
public:
    std::uint32_t GetStartPage() override { return start; }
    std::vector<std::uint32_t> GetPageNumbers() override
    {
        std::lock_guard lock(m_lock);
        std::vector<std::uint32_t> numbers;
        for (const auto& [number, path] : m_pages)
            numbers.push_back(number);
        return numbers;
    }
    bool IsDocumentComplete() override { return complete.load(); }
    std::wstring GetThumbnailPath(std::uint32_t page) override
    {
        std::lock_guard lock(m_lock);
        for (const auto& [number, path] : m_pages) {
            if (number == page) {
                composed.push_back(page);
                return path;
            }
        }
        throw MorvuiException("no such page");
    }
    std::uint32_t GetFirstPageNumber() override { return Any() ? m_manager.GetFirstPageNumber() : 0; }
    std::uint32_t GetPreviousPageNumber(std::uint32_t page) override
    {
        return Any() ? m_manager.GetPreviousPageNumber(page) : 0;
    }
    std::uint32_t GetNextPageNumber(std::uint32_t page) override
    {
        return Any() ? m_manager.GetNextPageNumber(page) : 0;
    }
    std::uint32_t GetLastPageNumber() override { return m_manager.GetLastPageNumber(); }

    void Add(std::uint32_t number, std::wstring path = L"")
    {
        std::lock_guard lock(m_lock);
        m_pages.emplace_back(number, std::move(path));
        m_manager.AddPage(number);
    }
    std::vector<std::uint32_t> Composed()
    {
        std::lock_guard lock(m_lock);
        return composed;
    }

    std::uint32_t start { 1 };
    std::atomic<bool> complete { false };

private:
    bool Any() const { return m_manager.GetPageCount() != 0; }

    std::mutex m_lock;
    std::vector<std::pair<std::uint32_t, std::wstring>> m_pages;
    PagesManager m_manager;
    std::vector<std::uint32_t> composed;
};

// The page model over the driver's settings: each page has its own warning bits (kinds), and
// an evaluation marks a page clipped while its orientation is landscape, as the layout decision
// does for a page wider than the roll.
class FakeProofModel final : public SoftProofModelPort {
public:
    explicit FakeProofModel(DriverModel& model) : m_model(model) { }

    Model* GetSettingsModel() override { return &m_model; }
    void SelectPage(std::uint32_t page) override { m_page = page; }
    std::uint32_t GetCurrentPage() override { return m_page.load(); }
    bool HasWarning(int kind) override
    {
        std::lock_guard lock(m_lock);
        const auto found = warnings.find(m_page);
        return found != warnings.end() && found->second.count(kind) != 0;
    }
    void EvaluateWarnings() override
    {
        std::lock_guard lock(m_lock);
        ++evaluations;
        std::set<int>& kinds = warnings[m_page];
        kinds.clear();
        if (m_model.GetStrategy(L"pageOrientation")->GetComputedValue() == 1)
            kinds.insert(1);
    }
    std::map<std::wstring, int> GetValueIds() override
    {
        std::map<std::wstring, int> ids;
        for (const auto& [name, strategy] : m_model.GetStrategies())
            ids[name] = strategy->GetComputedValue();
        return ids;
    }
    std::map<std::wstring, std::wstring> GetValueTexts() override
    {
        std::map<std::wstring, std::wstring> texts;
        for (const auto& [name, strategy] : m_model.GetStrategies())
            texts[name] = strategy->GetDynamicValue().name;
        return texts;
    }
    int GetPrinterWidth() override { return 914400; }
    int GetInkedWidth() override
    {
        if (onPreview)
            onPreview();
        return 594000;
    }
    int GetInkedLength() override { return 841000; }
    std::vector<int> GetFirstPageMediaDeposits() override
    {
        std::vector<int> deposits;
        for (auto deposit : m_model.GetPrintSettings()->GetFinishingSettings()->getMediaDeposit()->getAllowedValues())
            deposits.push_back(static_cast<int>(deposit));
        return deposits;
    }

    void SetWarnings(std::uint32_t page, std::set<int> kinds)
    {
        std::lock_guard lock(m_lock);
        warnings[page] = std::move(kinds);
    }

    int evaluations { 0 };
    // Runs while the preview lock is held.
    std::function<void()> onPreview;

private:
    DriverModel& m_model;
    std::atomic<std::uint32_t> m_page { 1 };
    std::mutex m_lock;
    std::map<std::uint32_t, std::set<int>> warnings;
};

const std::vector<std::pair<std::string, std::string>> kTexts = {
    { "text.general.softproof.page", "Page" },
    { "text.general.softproof.loading", "loading" },
    { "text.general.softproof.complete", "complete" },
    { "text.general.title.warning", "Warning" },
    { "text.general.warning.emptyPage", "The page is empty" },
    { "text.general.warning.clipped", "The page is clipped" },
    { "text.general.warning.scaleOOR", "Scale between {0} and {1} %" },
    { "text.general.warning.mediaRequestType", "Other media type" },
    { "text.general.warning.mediaRequestSize", "Other media size" },
    { "text.general.warning.legendNotOnTop", "Legend not on top" },
    { "text.header.nw.softproof", "Preview" },
    { "text.header.se", "Job" },
    { "text.general.preview.firstPage", "First" },
    { "text.general.preview.previousPage", "Previous" },
    { "text.general.preview.nextPage", "Next" },
    { "text.general.preview.lastPage", "Last" },
};

// A thumbnail of one colour, as the processor writes it (TIFF).
fs::path WriteThumbnail(const fs::path& folder, int page, const char* colour)
{
    const fs::path path = folder / ("job_" + std::to_string(page) + "_thumb_gl.tif");
    plat::test::CaptureShell(
        "convert -size 60x85 'xc:" + std::string(colour) + "' -compress none '" + path.string() + "' 2>&1");
    return path;
}

class SoftProofTest : public ::testing::Test {
protected:
    SoftProofTest()
    {
        plat::ui::UseRealClock();
        plat::ui::ConfigureScreen(plat::ui::ScreenConfig {});
        qelan::ResetScreenDpi();
        qelan::SetOwnResourcePack(
            (std::filesystem::path(QEL_SOURCE_DIR).wstring() + L"/data/ui/qelkpx2ui.so.res").c_str());
        m_folder.WriteLanguage("EN_US", kTexts);
        UsePrinter(L"QW7000");
        m_thumbs = m_folder.path() / "thumbs";
        fs::create_directories(m_thumbs);
    }
    ~SoftProofTest() override
    {
        m_presenter.reset();
        m_proof.reset();
        m_model.reset();
        ResourceManager::DestroyInstance();
        qelan::CGraphicalResourceManager::Release();
        plat::ui::PumpUntilIdle();
    }

    // A printer of the model (a name or a document's path, as DataModelPrinter takes it) in
    // place of the one before, with its model and the page model over it.
    void UsePrinter(const std::wstring& model)
    {
        m_presenter.reset();
        m_proof.reset();
        m_model.reset();
        m_printer.reset(); // its root goes before the next one's
        m_printer = std::make_unique<ui_test::DataModelPrinter>(model);
        m_printer->Config()->GetUserConfig()->SetLanguage(17);
        m_settings = m_printer->NewSettings();
        m_model = std::make_unique<DriverModel>(m_settings, m_printer->Config(), 0);
        m_proof = std::make_unique<FakeProofModel>(*m_model);
    }
    void AddPages(int count)
    {
        for (int page = 1; page <= count; ++page)
            AddPage(page);
    }
    void AddPage(int page)
    {
        static const char* colours[] = { "#c03030", "#30a040", "#3050c0" };
        m_pages.Add(page, WriteThumbnail(m_thumbs, page, colours[(page - 1) % 3]).wstring());
    }
    void Make(bool withAccounting = false)
    {
        m_presenter = std::make_unique<SoftProofPresenter>(
            *m_proof, m_pages, [this] { ++m_readySignals; }, L"Preview - Plotter", withAccounting);
    }
    SoftProofDialog& Dialog() { return m_presenter->GetSoftProofDialog(); }
    std::vector<bool> Buttons()
    {
        std::vector<bool> enabled;
        for (int kind = 0; kind < 4; ++kind)
            enabled.push_back(Dialog().GetNavigationButton(kind)->IsEnabled());
        return enabled;
    }
    int Value(const wchar_t* name) { return m_model->GetStrategy(name)->GetComputedValue(); }

    ui_test::UiFolder m_folder { true };
    std::unique_ptr<ui_test::DataModelPrinter> m_printer;
    vexa::IPrintSettings* m_settings { nullptr };
    std::unique_ptr<DriverModel> m_model;
    std::unique_ptr<FakeProofModel> m_proof;
    FakePages m_pages;
    fs::path m_thumbs;
    int m_readySignals { 0 };
    std::unique_ptr<SoftProofPresenter> m_presenter;
};

// ---- running the window ----

// The dialog's own button as a click on it reaches the dialog.
void Press(plat::HWND window, int button) { plat::SendMessageW(window, plat::WM_COMMAND, button, 0); }

std::function<bool()> g_tick;
SoftProofPresenter* g_running = nullptr;
uitestkit::ModalWait* g_wait = nullptr;

// What the running tick waits for now: the failure names it when the window's time runs out.
void Await(std::string what)
{
    if (g_wait)
        g_wait->Await(std::move(what));
}

void Tick(plat::HWND, plat::UINT, plat::UINT_PTR id, plat::DWORD)
{
    static bool running = false;
    static bool finished = false;
    if (running)
        return;
    if (!g_tick) {
        finished = false;
        return;
    }
    running = true;
    if (!finished) {
        finished = g_tick();
        // The bound was for the script; the window it asked to close gets one of its own, from
        // now: a script whose own work outlasted the first bound has still finished.
        if (finished) {
            *g_wait = uitestkit::ModalWait();
            g_wait->Await("the window to close");
        }
    }
    running = false;
    if (g_wait->Expired(g_running->GetSoftProofDialog().GetWindowHandle())) {
        plat::KillTimer(nullptr, id);
        g_running->Stop();
    }
}

// Runs the window; `tick` runs on its thread every few milliseconds until it answers true (it
// has then asked the window to close). A tick still waiting after 20 seconds, or a window still
// open 20 seconds after its tick finished, fails the test with what was awaited: the windows over
// it are ended, then it is stopped. The result.
int RunWindow(SoftProofPresenter& presenter, std::function<bool()> tick)
{
    uitestkit::ModalWait wait;
    g_tick = std::move(tick);
    g_running = &presenter;
    g_wait = &wait;
    const plat::UINT_PTR timer = plat::SetTimer(nullptr, 0, 3, Tick);
    const int result = presenter.Run();
    plat::KillTimer(nullptr, timer);
    g_tick = nullptr;
    Tick(nullptr, 0, 0, 0); // forgets the finished run
    g_wait = nullptr;
    return result;
}

// ---- navigation ----

TEST_F(SoftProofTest, NavigationButtonsAndStatusLineFollowThePageAndTheDocument)
{
    struct Row {
        const char* name;
        std::uint32_t page;
        bool complete;
        std::vector<bool> buttons; // first, previous, next, last
        std::wstring status;
    };
    const Row rows[] = {
        { "first of three, loading", 1, false, { false, false, true, false }, L"Page 1 / 3 (loading) " },
        { "middle, loading", 2, false, { true, true, true, false }, L"Page 2 / 3 (loading) " },
        { "middle, complete", 2, true, { true, true, true, true }, L"Page 2 / 3 (complete) " },
        { "last, complete", 3, true, { true, true, false, false }, L"Page 3 / 3 (complete) " },
    };
    AddPages(3);
    Make();
    EXPECT_EQ(m_readySignals, 1);
    EXPECT_EQ(Dialog().GetStatusText(), L" (loading) ");
    EXPECT_EQ(Buttons(), (std::vector<bool> { false, false, false, false })) << "disabled until the first update";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_pages.complete = row.complete;
        m_presenter->UpdateNavigation(row.page);
        EXPECT_EQ(Buttons(), row.buttons);
        EXPECT_EQ(Dialog().GetStatusText(), row.status);
    }
    // Page 0 keeps the shown page; the count follows the pages.
    m_pages.Add(4);
    m_presenter->UpdateNavigation(0);
    EXPECT_EQ(Dialog().GetStatusText(), L"Page 3 / 4 (complete) ");
    EXPECT_EQ(Buttons(), (std::vector<bool> { true, true, true, true }));
}

TEST_F(SoftProofTest, GoButtonsMoveAmongThePagesInTheirOrder)
{
    AddPages(3);
    m_pages.complete = true;
    Make();
    struct Step {
        void (SoftProofPresenter::*go)();
        std::uint32_t page;
    };
    const Step steps[] = {
        { &SoftProofPresenter::GoNext, 2 },
        { &SoftProofPresenter::GoNext, 3 },
        { &SoftProofPresenter::GoNext, 3 },
        { &SoftProofPresenter::GoFirst, 1 },
        { &SoftProofPresenter::GoPrevious, 1 },
        { &SoftProofPresenter::GoLast, 3 },
        { &SoftProofPresenter::GoPrevious, 2 },
    };
    for (const Step& step : steps) {
        (m_presenter.get()->*step.go)();
        EXPECT_EQ(m_proof->GetCurrentPage(), step.page);
        EXPECT_EQ(Dialog().GetShownPage(), static_cast<int>(step.page));
        EXPECT_EQ(m_pages.Composed().back(), step.page) << "the preview shows the page selected";
    }
}

// The navigation bar's callbacks by kind, the page navigator by page number, and the warning
// area's toggle; a kind outside 0 to 4 and a page number below 1 change nothing.
TEST_F(SoftProofTest, NavigationCallbacksRunTheirOperations)
{
    AddPages(3);
    m_pages.complete = true;
    Make();
    struct Step {
        int kind; // -1: the page navigator with `page`
        std::uint32_t page;
    };
    const Step steps[] = { { 2, 2 }, { 2, 3 }, { 0, 1 }, { 3, 3 }, { 1, 2 }, { 5, 2 }, { -1, 1 }, { -1, 3 } };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.kind);
        if (step.kind < 0) {
            qelan::ChangeEvent<int> event { 0, static_cast<int>(step.page) };
            EXPECT_EQ(PageNavigatorCallback(m_presenter.get()).Execute(nullptr, &event), 0);
        } else {
            EXPECT_EQ(NavigationBarCallback(m_presenter.get(), step.kind).Execute(nullptr, nullptr), 0);
        }
        EXPECT_EQ(m_proof->GetCurrentPage(), step.page);
    }
    qelan::ChangeEvent<int> none { 3, 0 };
    PageNavigatorCallback(m_presenter.get()).Execute(nullptr, &none);
    EXPECT_EQ(m_proof->GetCurrentPage(), 3u);

    const bool shown = Dialog().IsWarningShown();
    NavigationBarCallback(m_presenter.get(), 4).Execute(nullptr, nullptr);
    EXPECT_EQ(Dialog().IsWarningShown(), !shown);
    WarningDialoguetteCallback(m_presenter.get()).Execute(nullptr, nullptr);
    EXPECT_EQ(Dialog().IsWarningShown(), shown);
}

// The window's two menu buttons serve the presenter as their second presenter and have no first
// one, so the options menu (the first presenter's only) can never open from this window.
TEST_F(SoftProofTest, MenuButtonsHoldThePresenterAsSecondWithNoFirst)
{
    AddPages(1);
    Make();
    const struct {
        const MenuCallback& menu;
        int kind;
    } rows[] = { { m_presenter->GetHelpMenu(), 1 }, { m_presenter->GetUserMenu(), 2 } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        EXPECT_EQ(row.menu.GetPrimary(), nullptr);
        EXPECT_EQ(row.menu.GetSecondary(), m_presenter.get());
        EXPECT_EQ(row.menu.GetKind(), row.kind);
    }
}

// Pages that arrived out of order are visited by their numbers.
TEST_F(SoftProofTest, GoButtonsFollowThePageNumbersWhateverTheOrderOfArrival)
{
    for (int page : { 3, 1, 2 })
        AddPage(page);
    m_pages.complete = true;
    Make();
    struct Step {
        void (SoftProofPresenter::*go)();
        std::uint32_t page;
    };
    const Step steps[] = {
        { &SoftProofPresenter::GoNext, 2 },
        { &SoftProofPresenter::GoNext, 3 },
        { &SoftProofPresenter::GoFirst, 1 },
        { &SoftProofPresenter::GoLast, 3 },
        { &SoftProofPresenter::GoPrevious, 2 },
    };
    for (const Step& step : steps) {
        (m_presenter.get()->*step.go)();
        EXPECT_EQ(m_proof->GetCurrentPage(), step.page);
        EXPECT_EQ(Dialog().GetShownPage(), static_cast<int>(step.page));
    }
}

// ---- pages and thumbnails arriving while the window is open ----

// The communication thread may refresh the navigation once the window is published and before
// it runs: what it handed over is carried out when the window is built, after the run has shown
// the start page, and must not take the line and the buttons back to the page before it.
TEST_F(SoftProofTest, ARefreshBeforeTheRunKeepsTheStartPage)
{
    m_pages.start = 2;
    AddPages(2);
    m_pages.complete = true;
    Make();
    std::thread([this] { m_presenter->UpdateNavigation(0, true); }).join();
    const int result = RunWindow(*m_presenter, [&] {
        plat::HWND window = Dialog().GetWindowHandle();
        if (!window || !plat::IsWindowVisible(window))
            return false;
        plat::ui::PumpUntilIdle();
        EXPECT_EQ(Dialog().GetShownPage(), 2);
        EXPECT_EQ(Dialog().GetStatusText(), L"Page 2 / 2 (complete) ");
        EXPECT_EQ(Buttons(), (std::vector<bool> { true, true, false, false }));
        Press(window, plat::IDCANCEL);
        return true;
    });
    EXPECT_EQ(result, 1);
}

TEST_F(SoftProofTest, WindowFollowsPagesArrivingAndOkEndsItOnce)
{
    m_pages.start = 2;
    AddPages(2);
    Make();
    // Before the run shows its first page, a thumbnail changes nothing.
    m_presenter->RefreshPreview(1, true);
    EXPECT_TRUE(m_pages.Composed().empty());

    int stage = 0;
    std::thread worker;
    std::atomic<bool> workerDone { false };
    const int result = RunWindow(*m_presenter, [&] {
        plat::HWND window = Dialog().GetWindowHandle();
        if (!window)
            return false;
        switch (stage) {
        case 0: // opened on the start page, first and previous enabled
            EXPECT_EQ(m_proof->GetCurrentPage(), 2u);
            EXPECT_EQ(Dialog().GetStatusText(), L"Page 2 / 2 (loading) ");
            EXPECT_EQ(Buttons(), (std::vector<bool> { true, true, false, false }));
            // The processor adds page 3, then its thumbnail, then completes the document.
            worker = std::thread([&] {
                m_pages.Add(3, WriteThumbnail(m_thumbs, 3, "#3050c0").wstring());
                m_presenter->UpdateNavigation(0, true);
                m_presenter->RefreshPreview(3, true); // not on display: ignored
                m_pages.complete = true;
                m_presenter->UpdateNavigation(0, true);
                m_presenter->RefreshPreview(2, true); // on display: drawn again
                workerDone = true;
            });
            stage = 1;
            return false;
        case 1:
            if (!workerDone)
                return false;
            worker.join();
            plat::ui::PumpUntilIdle();
            EXPECT_EQ(Dialog().GetStatusText(), L"Page 2 / 3 (complete) ");
            // Drawn by the run before the window is laid out, again once its preview has its size
            // (the page fills it), and once more for the worker.
            EXPECT_EQ(m_pages.Composed(), (std::vector<std::uint32_t> { 2, 2, 2 }));
            m_presenter->GoNext(); // the next-page button's action
            stage = 2;
            return false;
        case 2:
            EXPECT_EQ(m_proof->GetCurrentPage(), 3u);
            EXPECT_EQ(m_pages.Composed().back(), 3u);
            EXPECT_EQ(Buttons(), (std::vector<bool> { true, true, false, false }));
            Press(window, plat::IDOK);
            return true;
        }
        return true;
    });
    if (worker.joinable())
        worker.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(stage, 2);
    EXPECT_TRUE(m_presenter->IsReady());
}

// The communication thread announces pages and thumbnails from before the window exists until
// after it is shown, while the window's thread creates and changes the same components: every
// change reaches them on the window's thread, and the window ends up showing the last state.
TEST_F(SoftProofTest, PagesAnnouncedWhileTheWindowIsCreatedReachItOnItsOwnThread)
{
    AddPages(1);
    m_proof->SetWarnings(1, { 1 }); // a clipped page: its warning area is filled as well
    Make();
    std::atomic<bool> workerDone { false };
    std::thread worker([&] {
        for (std::uint32_t round = 2; round < 40; ++round) {
            if (round <= 6)
                m_pages.Add(round, WriteThumbnail(m_thumbs, round, "#3050c0").wstring());
            if (round == 6)
                m_pages.complete = true;
            m_presenter->UpdateNavigation(0, true);
            m_presenter->RefreshPreview(1, true);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        workerDone = true;
    });
    int stage = 0;
    const int result = RunWindow(*m_presenter, [&] {
        plat::HWND window = Dialog().GetWindowHandle();
        if (!window || !workerDone)
            return false; // the worker goes on while the window comes up
        if (stage == 0) {
            worker.join();
            stage = 1;
            return false; // what it handed over is served before the next tick
        }
        EXPECT_EQ(Dialog().GetStatusText(), L"Page 1 / 6 (complete) ");
        EXPECT_EQ(Buttons(), (std::vector<bool> { false, false, true, true }));
        EXPECT_TRUE(Dialog().IsAttentionVisible());
        EXPECT_EQ(Dialog().GetWarningMessage(), L"The page is clipped");
        Press(window, plat::IDOK);
        stage = 2;
        return true;
    });
    if (worker.joinable())
        worker.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(stage, 2);
}

TEST_F(SoftProofTest, CancelAndStopEndTheRunWithTheirOwnResults)
{
    struct Row {
        const char* name;
        bool stop;
        int result;
    };
    AddPages(1);
    for (const Row& row : { Row { "cancel", false, 1 }, Row { "stopped by the host", true, 2 } }) {
        SCOPED_TRACE(row.name);
        Make();
        const int before = m_printer->Config()->GetUserConfig()->GetExpandCollapse();
        std::thread host; // the communication thread asking the window to close
        const int result = RunWindow(*m_presenter, [&] {
            plat::HWND window = Dialog().GetWindowHandle();
            if (!window)
                return false;
            if (row.stop)
                host = std::thread([this] { m_presenter->Stop(); });
            else
                Press(window, plat::IDCANCEL);
            return true;
        });
        if (host.joinable())
            host.join();
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(m_printer->Config()->GetUserConfig()->GetExpandCollapse(), before);
        m_presenter.reset();
    }
}

std::vector<std::pair<std::wstring, std::wstring>> g_logged;

plat::ULONGLONG RecordLogged(const wchar_t* source, const wchar_t* message, plat::INT)
{
    g_logged.emplace_back(source ? source : L"", message ? message : L"");
    return 1;
}

// OK stores the expanders' state as the user left them, whichever state they opened in; the
// presenter logs its creation, its run and its stop.
TEST_F(SoftProofTest, OkStoresTheExpandStateAsTheWindowWasLeft)
{
    struct Row {
        int stored;
        bool expand; // the user's change while the window is open
        int after;
    };
    AddPages(1);
    UiLog recorder(&RecordLogged);
    for (const Row& row : { Row { 1, false, 0 }, Row { 0, true, 1 } }) {
        SCOPED_TRACE(row.stored);
        m_printer->Config()->GetUserConfig()->SetExpandCollapse(row.stored);
        g_logged.clear();
        UiLog* previous = UiLog::Replace(&recorder);
        Make();
        EXPECT_EQ(m_presenter->IsExpanded(), row.stored == 1) << "the window opens as it was left";
        const int result = RunWindow(*m_presenter, [&] {
            plat::HWND window = Dialog().GetWindowHandle();
            if (!window)
                return false;
            if (row.expand)
                m_presenter->Expand();
            else
                m_presenter->Collapse();
            Press(window, plat::IDOK);
            return true;
        });
        m_presenter->Stop();
        UiLog::Replace(previous);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(m_printer->Config()->GetUserConfig()->GetExpandCollapse(), row.after);
        for (const wchar_t* line :
            { L"Creating Soft Proof Presenter", L"Running Soft Proof Presenter", L"Stopping Soft Proof Presenter" }) {
            const auto found = std::find(g_logged.begin(), g_logged.end(),
                std::pair<std::wstring, std::wstring>(L"Soft Proof Presenter", std::wstring(L"<MORVUI> ") + line));
            EXPECT_NE(found, g_logged.end()) << plat::ToUtf8(line);
        }
        m_presenter.reset();
    }
}

// The finishing card follows the media deposits of the first page: none when its one deposit is
// not applicable; there, with a line in the log, when its one deposit is the folder; there,
// without the line, when the printer has several deposits. The other cards are always there.
TEST_F(SoftProofTest, TheFinishingCardFollowsTheFirstPagesOneMediaDeposit)
{
    // The test printer with NOT_APPLICABLE as its one deposit.
    const fs::path notApplicable = m_folder.path() / "NotApplicableDeposit.xml";
    {
        std::ifstream in(ui_test::DataModelPrinter::DocumentOf(L"TestPrinter"));
        std::stringstream read;
        read << in.rdbuf();
        std::string document = read.str();
        const std::string folder
            = "<supportedValue>FOLDER</supportedValue>\n        <defaultValue>FOLDER</defaultValue>";
        const std::size_t at = document.find(folder);
        ASSERT_NE(at, std::string::npos);
        document.replace(at, folder.size(),
            "<supportedValue>NOT_APPLICABLE</supportedValue>\n        <defaultValue>NOT_APPLICABLE</defaultValue>");
        std::ofstream(notApplicable) << document;
    }
    struct Row {
        std::wstring printer;
        bool several; // deposits; else the one below
        int deposit;
        bool card;
        bool logged;
    };
    const Row rows[] = {
        { L"TestPrinter", false, 3, true, true },
        { notApplicable.wstring(), false, 10, false, false },
        { L"QW7000", true, 0, true, false },
    };
    AddPages(1);
    UiLog recorder(&RecordLogged);
    for (const Row& row : rows) {
        SCOPED_TRACE(plat::ToUtf8(row.printer));
        UsePrinter(row.printer);
        const std::vector<int> deposits = m_proof->GetFirstPageMediaDeposits();
        if (row.several) {
            ASSERT_GT(deposits.size(), 1u);
        } else {
            ASSERT_EQ(deposits, std::vector<int> { row.deposit });
        }
        g_logged.clear();
        UiLog* previous = UiLog::Replace(&recorder);
        Make();
        UiLog::Replace(previous);
        EXPECT_EQ(m_presenter->FindPresetCard(L"finishingPreset") != nullptr, row.card);
        for (const wchar_t* other : { L"mediaPreset", L"layoutPreset", L"imagePreset", L"jobPreset" })
            EXPECT_NE(m_presenter->FindPresetCard(other), nullptr) << plat::ToUtf8(other);
        const auto line = std::find(g_logged.begin(), g_logged.end(),
            std::pair<std::wstring, std::wstring>(
                L"SoftProofPresenter::createSpecificContent", L"<MORVUI> FOLDER is the only available mediaDeposit !"));
        EXPECT_EQ(line != g_logged.end(), row.logged);
        m_presenter.reset();
    }
}

// The window's tile panes (4 and 5) show the cards' pictures only while their tiles are hidden:
// expanded, every card drops its picture and ends above the first row of tiles of its pane;
// collapsed, the pictures are back; each change of the user's does it again.
TEST_F(SoftProofTest, TheTilePanesCardsShowTheirPicturesOnlyWhileCollapsed)
{
    // The UI definition beside the UI module: the window gets its tiles.
    fs::copy_file(fs::path(QEL_BIN_DIR) / "qelkpx2uischema.xml", m_folder.path() / "qelkpx2uischema.xml");
    UsePrinter(L"TestPrinter");
    AddPages(1);
    m_pages.complete = true;
    m_printer->Config()->GetUserConfig()->SetExpandCollapse(0); // opens collapsed
    Make();
    const wchar_t* const cards[]
        = { L"mediaPreset", L"layoutPreset", L"imagePreset", L"finishingPreset", L"jobPreset" };
    const std::string png = (m_folder.path() / "softproof_expanded.png").string();
    int checked = 0;
    std::map<int, std::map<bool, int>> cardHeights; // pane -> expanded -> height
    const int result = RunWindow(*m_presenter, [&] {
        plat::HWND window = Dialog().GetWindowHandle();
        if (!window || !plat::IsWindowVisible(window))
            return false;
        for (bool expanded : { false, true, false, true }) {
            SCOPED_TRACE(expanded ? "expanded" : "collapsed");
            if (expanded)
                m_presenter->Expand();
            else
                m_presenter->Collapse();
            plat::ui::PumpUntilIdle();
            for (const wchar_t* name : cards) {
                PresetCard* card = m_presenter->FindPresetCard(name);
                auto* component = card ? dynamic_cast<qelan::PresetCardComponent*>(card->GetComponent()) : nullptr;
                EXPECT_TRUE(component) << plat::ToUtf8(name);
                if (component) {
                    EXPECT_EQ(component->HasPictureArea(), !expanded) << plat::ToUtf8(name);
                }
            }
            // South-west (4): tiles 46 to 61 under the cards 62 to 65; south-east (5): card 81
            // (its tiles 73 to 80 under it, none on this printer).
            struct Pane {
                int index, firstTile, lastTile, firstCard, lastCard;
            };
            for (const Pane& p : { Pane { 4, 46, 61, 62, 65 }, Pane { 5, 73, 80, 81, 81 } }) {
                auto* pane = dynamic_cast<qelan::PaneComponent*>(Dialog().GetMainDialog()->GetPane(p.index));
                EXPECT_TRUE(pane && pane->GetLayoutManager()) << p.index;
                if (!pane || !pane->GetLayoutManager())
                    continue;
                int cardTop = INT32_MAX, cardBottom = -1, tileTop = INT32_MAX, tiles = 0;
                for (const auto& [index, item] : pane->GetLayoutManager()->Items()) {
                    if (!item || !item->IsVisible() || !item->GetRect())
                        continue;
                    if (index >= p.firstCard && index <= p.lastCard) {
                        cardTop = std::min(cardTop, static_cast<int>(item->GetRect()->top));
                        cardBottom = std::max(cardBottom, static_cast<int>(item->GetRect()->bottom));
                    }
                    if (index >= p.firstTile && index <= p.lastTile) {
                        tileTop = std::min(tileTop, static_cast<int>(item->GetRect()->top));
                        ++tiles;
                    }
                }
                EXPECT_GE(cardBottom, 0) << "pane " << p.index << " has a card";
                cardHeights[p.index][expanded] = cardBottom - cardTop;
                if (p.index == 4) {
                    EXPECT_EQ(tiles > 0, expanded) << "the south-west tiles";
                }
                if (expanded && tiles > 0) {
                    EXPECT_LE(cardBottom, tileTop) << "pane " << p.index;
                }
            }
            ++checked;
        }
        EXPECT_TRUE(qelan::test::SaveCheckedWindowPng(window, png));
        Press(window, plat::IDCANCEL);
        return true;
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(checked, 4);
    for (int pane : { 4, 5 })
        EXPECT_LT(cardHeights[pane][true], cardHeights[pane][false])
            << "pane " << pane << ": short cards over the tiles";
    m_presenter.reset();
}

// A click on the visible button of `window` with the id, wherever it lies below the window.
bool ClickButton(plat::HWND window, int id)
{
    plat::HWND button = plat::ui::FindVisibleControl(window, id);
    plat::RECT r;
    if (!button || !plat::GetWindowRect(button, &r))
        return false;
    plat::ui::Click(plat::POINT { (r.left + r.right) / 2, (r.top + r.bottom) / 2 });
    return true;
}

// The Info button of the status bar opens the soft proof's help page in the model's language.
TEST_F(SoftProofTest, InfoButtonOpensTheSoftProofsHelpPage)
{
    AddPages(1);
    m_pages.complete = true;
    Make();
    plat::ui::ClearRecords();
    int ticks = 0;
    const int result = RunWindow(*m_presenter, [&] {
        plat::HWND window = Dialog().GetWindowHandle();
        if (!window || !plat::IsWindowVisible(window))
            return false;
        Await("the help page opened by the Info button");
        if (plat::ui::ShellCalls().empty()) {
            // A click once the window is laid out and shown; again now and then if it was early.
            if (ticks++ % 50 == 10)
                if (plat::HWND info = plat::ui::FindVisibleControl(window, SoftProofDialog::kInfoId)) {
                    // Pressed and released on the button itself, wherever the screen puts it.
                    plat::SendMessageW(info, plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, plat::MAKELPARAM(4, 4));
                    plat::SendMessageW(info, plat::WM_LBUTTONUP, 0, plat::MAKELPARAM(4, 4));
                }
            return false;
        }
        Press(window, plat::IDCANCEL);
        return true;
    });
    EXPECT_EQ(result, 1);
    const auto calls = plat::ui::ShellCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].target, L"hh.exe ");
    const std::wstring topic = L".chm::/GUID-23134452-2E2B-4077-80B1-56F19031FEF5.html";
    ASSERT_GE(calls[0].parameters.size(), topic.size());
    EXPECT_EQ(calls[0].parameters.substr(calls[0].parameters.size() - topic.size()), topic);
    m_presenter.reset();
}

// A shipped printer whose accounting configuration is the test's own.
class AccountingPrinter final : public windows_test::ConfigOverlay {
public:
    AccountingPrinter(vexa::IPrinterConfig* inner, vexa::IAccountingConfig* accounting)
        : ConfigOverlay(inner), m_accounting(accounting)
    {
    }
    vexa::IAccountingConfig* GetAccountingConfig() const override { return m_accounting; }

private:
    vexa::IAccountingConfig* m_accounting;
};

// With accounting (mode 2) OK waits for the job's accounting: while a mandatory field is empty
// it opens the accounting window over the soft proof, which stays open when that window is
// cancelled; once the field holds a value OK ends the run and stores the values once. Without
// accounting (mode 1) the same OK ends the run at once and stores nothing.
TEST_F(SoftProofTest, OkWithAccountingWaitsUntilTheAccountingIsComplete)
{
    using accounting_test::FakeConfig;
    using F = vexa::IField;
    AddPages(1);
    for (const bool withAccounting : { true, false }) {
        SCOPED_TRACE(withAccounting ? "mode 2" : "mode 1");
        FakeConfig accounting({ { L"task", F::TypeEnum, F::RequiredAlways, L"", { L"Design", L"Survey" } } });
        AccountingPrinter printer(m_printer->Config(), &accounting);
        DriverModel model(m_settings, &printer, 0);
        FakeProofModel proof(model);
        m_presenter
            = std::make_unique<SoftProofPresenter>(proof, m_pages, nullptr, L"Preview - Plotter", withAccounting);
        int stage = 0;
        int accountingWindows = 0;
        const int result = RunWindow(*m_presenter, [&] {
            plat::HWND window = Dialog().GetWindowHandle();
            if (!window)
                return false;
            plat::HWND active = plat::GetForegroundWindow(); // the window in front, as a person sees it
            if (!active)
                active = plat::GetActiveWindow();
            switch (stage) {
            case 0: // OK once the window shows it, taken after this tick
                Await("the soft proof's OK button");
                if (!ClickButton(window, plat::IDOK))
                    return false;
                stage = 1;
                return false;
            case 1: // the accounting window came up over the soft proof: cancel it
                Await("the accounting window over the soft proof");
                if (!active || active == window)
                    return false;
                ++accountingWindows;
                if (!ClickButton(active, plat::IDCANCEL))
                    return false;
                stage = 2;
                return false;
            default: // back on the soft proof, still open: fill the field and OK again
                Await("the soft proof active again once the accounting window is cancelled");
                if (active != window)
                    return false;
                accounting.GetField(L"task")->SetCurrentValue(L"Survey");
                ClickButton(window, plat::IDOK);
                return true;
            }
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(accountingWindows, withAccounting ? 1 : 0);
        EXPECT_EQ(accounting.stores, withAccounting ? 1 : 0);
        if (withAccounting) {
            EXPECT_EQ(accounting.stored[L"task"], L"Survey");
        }
        m_presenter.reset();
    }
}

// A password-print job: OK asks for the print password first; the password window cancelled
// keeps the soft proof open and stores no digest.
TEST_F(SoftProofTest, OkOnAPasswordPrintJobAsksForThePasswordFirst)
{
    AddPages(1);
    m_model->UpdateSettingValue(L"docBoxDestination", 3);
    ASSERT_EQ(Value(L"docBoxDestination"), 3);
    Make();
    int stage = 0;
    int passwordWindows = 0;
    const int result = RunWindow(*m_presenter, [&] {
        plat::HWND window = Dialog().GetWindowHandle();
        if (!window)
            return false;
        plat::HWND front = plat::GetForegroundWindow();
        switch (stage) {
        case 0:
            Await("the soft proof's OK button");
            if (!ClickButton(window, plat::IDOK))
                return false;
            stage = 1;
            return false;
        case 1: // the password window over the soft proof: cancel it
            Await("the password window over the soft proof, with a Cancel button");
            if (!front || front == window || !ClickButton(front, plat::IDCANCEL))
                return false;
            ++passwordWindows;
            stage = 2;
            return false;
        default: // back on the soft proof, still open
            Await("the soft proof in front again once the password window is cancelled");
            if (front != window)
                return false;
            ClickButton(window, plat::IDCANCEL);
            return true;
        }
    });
    EXPECT_EQ(passwordWindows, 1);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(m_printer->Config()->GetUserConfig()->GetPasswordDigest(), L"");
}

// ---- warnings and setting changes ----

TEST_F(SoftProofTest, OnlyTheFirstWarningKindIsShownAndTheAttentionButtonFollowsIt)
{
    auto* scale = dynamic_cast<NumericSettingStrategy*>(m_model->GetStrategy(L"scaleXCustom"));
    ASSERT_NE(scale, nullptr);
    std::wostringstream scaleText;
    scaleText << L"Scale between " << scale->GetMinimum() / 1000.f << L" and " << scale->GetMaximum() / 1000.f << L" %";
    struct Row {
        const char* name;
        std::set<int> kinds;
        std::wstring message; // empty: no warning
    };
    const Row rows[] = {
        { "clipped and legend", { 1, 5 }, L"The page is clipped" },
        { "empty page wins", { 0, 1, 2 }, L"The page is empty" },
        { "scale in percent", { 2, 4 }, scaleText.str() },
        { "media type before size", { 3, 4 }, L"Other media type" },
        { "none", {}, L"" },
    };
    AddPages(1);
    Make();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_proof->SetWarnings(1, row.kinds);
        m_presenter->SelectPage(1);
        EXPECT_EQ(Dialog().GetWarningMessage(), row.message);
        EXPECT_EQ(Dialog().IsAttentionVisible(), !row.message.empty());
    }
    EXPECT_EQ(scaleText.str().find(L".000"), std::wstring::npos);
}

// The page preview is drawn over the window's own warning area: clearing, composing and drawing
// a page, with a warning or without, each reach the composer with it.
TEST_F(SoftProofTest, PreviewComposerDrawsOverTheWindowsWarningArea)
{
    struct Recording final : ProofPreviewComposer {
        std::vector<std::pair<std::string, qelan::IWarningComponent*>> calls;
        void Clear(qelan::IComposedImage&, qelan::IWarningComponent* warning, bool) override
        {
            calls.emplace_back("clear", warning);
        }
        void Compose(qelan::IComposedImage&, qelan::IWarningComponent* warning, const std::wstring&,
            const ProofPreviewDescription&, int, bool, bool) override
        {
            calls.emplace_back("compose", warning);
        }
        void Draw(qelan::IComposedImage&, qelan::IWarningComponent* warning, bool) override
        {
            calls.emplace_back("draw", warning);
        }
    };
    AddPages(1);
    Make();
    auto owned = std::make_unique<Recording>();
    Recording& composer = *owned;
    Dialog().SetPreviewComposer(std::move(owned));
    qelan::IWarningComponent* area = Dialog().GetWarningArea();
    ASSERT_NE(area, nullptr);
    for (bool warns : { true, false }) {
        SCOPED_TRACE(warns ? "a page with a warning" : "a page without");
        composer.calls.clear();
        m_proof->SetWarnings(1, warns ? std::set<int> { 1 } : std::set<int> {});
        m_presenter->SelectPage(1);
        const std::vector<std::pair<std::string, qelan::IWarningComponent*>> expected { { "clear", area },
            { "compose", area }, { "draw", area } };
        EXPECT_EQ(composer.calls, expected);
    }
}

TEST_F(SoftProofTest, SettingChangedOnPageTwoUpdatesItsWarningAndPreviewWhenItCanBeSeen)
{
    AddPages(3);
    Make();
    m_presenter->SelectPage(2);
    ASSERT_EQ(Dialog().GetWarningMessage(), L"");
    struct Row {
        const wchar_t* setting;
        int value;
        bool redrawn;
        std::wstring warning;
    };
    const int portrait = Value(L"pageOrientation");
    ASSERT_EQ(portrait, 0);
    const Row rows[] = {
        { L"pageOrientation", 1, true, L"The page is clipped" },
        { L"copies", Value(L"copies") + 1, false, L"The page is clipped" },
        { L"pageOrientation", 0, true, L"" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.setting, row.setting + wcslen(row.setting)));
        const std::size_t composed = m_pages.Composed().size();
        const int evaluations = m_proof->evaluations;
        m_presenter->ApplyValue(row.setting, row.value);
        EXPECT_EQ(Value(row.setting), row.value);
        EXPECT_EQ(m_proof->evaluations, evaluations + 1);
        EXPECT_EQ(m_pages.Composed().size(), composed + (row.redrawn ? 1 : 0));
        if (row.redrawn) {
            EXPECT_EQ(m_pages.Composed().back(), 2u);
        }
        EXPECT_EQ(Dialog().GetWarningMessage(), row.warning);
        EXPECT_EQ(Dialog().IsAttentionVisible(), !row.warning.empty());
    }
    // A setting window that applied values re-evaluates and redraws the page on display.
    const std::size_t composed = m_pages.Composed().size();
    m_presenter->OnSettingUpdated(L"cutMethod");
    EXPECT_EQ(m_pages.Composed().size(), composed + 1);
}

// The image preset card of the window lists the presets that fit the stamp values: every
// built-in one (none has a stamp) unless a stamp outside the page is set, then only the custom
// presets with that same stamp, text included; a custom preset whose stamp lies outside the page
// only while the stamp is off or set the same way.
TEST_F(SoftProofTest, ImagePresetListOffersOnlyThePresetsThatFitTheStamp)
{
    const auto stamp = [this](int on, int location, const wchar_t* text) {
        m_model->UpdateSettingValue(L"stampingStamp", on);
        m_model->UpdateSettingValue(L"stampingLocation", location);
        m_model->UpdateSettingValue(L"stampingText", text);
        ASSERT_EQ(Value(L"stampingStamp"), on);
        ASSERT_EQ(Value(L"stampingLocation"), location);
    };
    constexpr int kInside = 0, kOutside = 1;
    struct Saved {
        const wchar_t* name;
        int on, location;
        const wchar_t* text;
    };
    const Saved saved[] = { { L"Plain", 0, kInside, L"" }, { L"Inside", 1, kInside, L"Draft copy" },
        { L"Outside", 1, kOutside, L"Draft copy" } };
    for (const Saved& preset : saved) {
        stamp(preset.on, preset.location, preset.text);
        ASSERT_TRUE(m_model->SaveCustomPreset(L"imagePreset", preset.name));
    }
    AddPages(1);
    Make();
    PresetPresenter* image = m_presenter->FindSubPresenter(L"imagePreset");
    ASSERT_NE(image, nullptr);
    std::vector<std::wstring> builtIn;
    for (int id : image->GetEntries())
        if (!image->IsCustomEntry(id))
            builtIn.push_back(image->GetEntryCaption(id));
    ASSERT_FALSE(builtIn.empty());

    struct Row {
        const char* what;
        int on, location;
        const wchar_t* text;
        bool builtIn;
        std::vector<std::wstring> custom; // in name order
        const wchar_t* other = nullptr; // a stamp setting moved off its saved value
    };
    std::map<std::wstring, int> savedValues;
    for (const wchar_t* name : { L"stampingFontName", L"stampingFontSize", L"stampingFontColor", L"stampingPosition" })
        savedValues[name] = Value(name);
    const Row rows[] = {
        { "no stamp", 0, kInside, L"", true, { L"Inside", L"Plain" } },
        { "stamp inside the page", 1, kInside, L"Draft copy", true, { L"Inside", L"Plain" } },
        { "stamp outside the page", 1, kOutside, L"Draft copy", false, { L"Outside" } },
        { "stamp outside the page, other text", 1, kOutside, L"Other", false, {} },
        // Each of the other stamp values, set otherwise than saved, leaves the outside preset out.
        { "stamp outside the page, other font", 1, kOutside, L"Draft copy", false, {}, L"stampingFontName" },
        { "stamp outside the page, other size", 1, kOutside, L"Draft copy", false, {}, L"stampingFontSize" },
        { "stamp outside the page, other colour", 1, kOutside, L"Draft copy", false, {}, L"stampingFontColor" },
        { "stamp outside the page, other position", 1, kOutside, L"Draft copy", false, {}, L"stampingPosition" },
    };
    auto& main = *dynamic_cast<qelan::MainDialog*>(Dialog().GetMainDialog());
    std::size_t next = 0;
    const int result = RunWindow(*m_presenter, [&] {
        if (next == std::size(rows)) {
            Press(main.m_hWnd, plat::IDOK);
            return true;
        }
        const Row& row = rows[next++];
        SCOPED_TRACE(row.what);
        for (const auto& [name, value] : savedValues)
            m_model->UpdateSettingValue(name, value);
        stamp(row.on, row.location, row.text);
        if (row.other) {
            auto* strategy = dynamic_cast<DiscreteSettingStrategy*>(m_model->GetStrategy(row.other));
            EXPECT_NE(strategy, nullptr);
            if (!strategy)
                return false;
            const std::vector<int> allowed = strategy->GetAllowedValues();
            const auto moved = std::find_if(
                allowed.begin(), allowed.end(), [&](int value) { return value != savedValues[row.other]; });
            EXPECT_NE(moved, allowed.end()) << "a second value";
            if (moved == allowed.end())
                return false;
            m_model->UpdateSettingValue(row.other, *moved);
            EXPECT_EQ(Value(row.other), *moved);
        }
        // What a click on the image card runs: the card's callback.
        PresetCard* card = m_presenter->FindPresetCard(L"imagePreset");
        EXPECT_NE(card, nullptr);
        if (!card)
            return false;
        qelan::ActionEvent click {};
        ClickPresetCardCallback(L"imagePreset", m_presenter.get()).Execute(nullptr, &click);
        qelan::test::PumpModal();

        std::vector<std::wstring> expected = row.builtIn ? builtIn : std::vector<std::wstring> {};
        expected.insert(expected.end(), row.custom.begin(), row.custom.end());
        std::vector<std::wstring> shown;
        if (qelan::DropDownPopup* popup = main.OpenPopup()) {
            auto* list = dynamic_cast<qelan::ListBoxComponent*>(popup->List());
            EXPECT_NE(list, nullptr);
            if (list)
                for (const qelan::Item& item : list->GetValue())
                    shown.push_back(item.text);
            plat::ui::PressKey(plat::VK_ESCAPE);
            qelan::test::PumpModal();
        }
        EXPECT_EQ(shown, expected) << "an empty list opens no window";
        EXPECT_EQ(main.OpenPopup(), nullptr);
        return false;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(next, std::size(rows));
    for (const Saved& preset : saved)
        m_model->DeleteCustomPreset(L"imagePreset", preset.name);
}

TEST_F(SoftProofTest, ARefreshOfAPageNeverAddedFailsAndFreesThePreviewLock)
{
    AddPages(1);
    Make();
    m_proof->SelectPage(7);
    EXPECT_THROW(m_presenter->RefreshPreview(7, false), MorvuiException);
    m_presenter->SelectPage(1);
    EXPECT_EQ(m_pages.Composed().back(), 1u) << "the worker released the preview lock";
}

// ---- the worker's way out ----

TEST_F(SoftProofTest, WorkerGivesUpThePreviewLockWhenItsWaitRunsOut)
{
    AddPages(2);
    Make();
    m_presenter->SetPreviewWait(std::chrono::milliseconds(50));
    struct Row {
        const char* name;
        bool stop;
    };
    for (const Row& row : { Row { "wait runs out", false } }) {
        SCOPED_TRACE(row.name);
        std::mutex lock;
        std::condition_variable changed;
        bool inside = false, workerBack = false;
        m_proof->onPreview = [&] {
            // The window's thread holds the preview lock until the worker has come back.
            std::unique_lock guard(lock);
            inside = true;
            changed.notify_all();
            changed.wait_for(guard, std::chrono::seconds(30), [&] { return workerBack; });
        };
        std::thread worker([&] {
            {
                std::unique_lock guard(lock);
                changed.wait(guard, [&] { return inside; });
            }
            if (row.stop)
                m_presenter->Stop();
            m_presenter->RefreshPreview(1, true);
            std::lock_guard guard(lock);
            workerBack = true;
            changed.notify_all();
        });
        m_presenter->SelectPage(1);
        worker.join();
        m_proof->onPreview = nullptr;
        EXPECT_TRUE(workerBack);
    }
}

} // namespace

// The window binds the soft-proof model by its operation names.
template class SoftProofModelBinding<SoftProofModel>;

namespace {
// The window folders' windows, registered as the gateway registers them before its first dialog.
[[maybe_unused]] const bool kDialogWindows = (RegisterDialogWindows(), true);
} // namespace

// ---- presets ----

// Comparing a preset family's maps before and after: a setting counts when its value or its
// text moved, and is skipped when one of the maps does not hold it.
TEST_F(SoftProofTest, PresetMapsDifferWhenAValueOrATextMoved)
{
    AddPages(1);
    Make();
    using Values = std::map<std::wstring, int>;
    using Texts = std::map<std::wstring, std::wstring>;
    struct Row {
        const char* what;
        Values before;
        Texts textsBefore;
        Texts textsAfter;
        bool differs;
    };
    const Values after { { L"mirror", 1 } };
    const Row rows[] = {
        { "value moved", { { L"mirror", 0 } }, { { L"mirror", L"" } }, { { L"mirror", L"" } }, true },
        { "only the text moved", { { L"mirror", 1 } }, { { L"mirror", L"A" } }, { { L"mirror", L"B" } }, true },
        { "nothing moved", { { L"mirror", 1 } }, { { L"mirror", L"A" } }, { { L"mirror", L"A" } }, false },
        { "not in the values before", {}, { { L"mirror", L"A" } }, { { L"mirror", L"B" } }, false },
        { "not in the texts before", { { L"mirror", 0 } }, {}, { { L"mirror", L"" } }, false },
        { "not in the texts after", { { L"mirror", 0 } }, { { L"mirror", L"" } }, {}, false },
    };
    for (const wchar_t* family : { L"imagePreset", L"finishingPreset" })
        for (const Row& row : rows) {
            EXPECT_EQ(m_presenter->RefreshDifferingTiles(family, row.before, row.textsBefore, after, row.textsAfter),
                row.differs)
                << row.what;
        }
}

// Choosing a preset on the window: the families seen on the page (media, layout, finishing)
// re-evaluate the warnings and redraw the page on display when a setting moved; the others do
// neither; the current entry applies nothing.
TEST_F(SoftProofTest, ChoosingAPresetEvaluatesAndRedrawsOnlyForTheFamiliesSeenOnThePage)
{
    AddPages(2);
    Make();
    m_presenter->SelectPage(2);
    struct Row {
        const wchar_t* family;
        bool seen;
    };
    const Row rows[]
        = { { L"layoutPreset", true }, { L"mediaPreset", true }, { L"imagePreset", false }, { L"jobPreset", false } };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.family, row.family + wcslen(row.family)));
        PresetPresenter* presets = m_presenter->FindSubPresenter(row.family);
        ASSERT_NE(presets, nullptr);
        int other = -1;
        for (int id : presets->GetEntries())
            if (other < 0 && !presets->IsEntrySelected(id) && presets->IsEntryValid(id))
                other = id;
        ASSERT_GE(other, 0);
        const std::map<std::wstring, int> before = m_proof->GetValueIds();
        const std::size_t composed = m_pages.Composed().size();
        const int evaluations = m_proof->evaluations;
        m_presenter->SelectPreset(row.family, other, nullptr);
        EXPECT_TRUE(presets->IsEntrySelected(other));
        const std::map<std::wstring, int> after = m_proof->GetValueIds();
        EXPECT_NE(after, before) << "the entry changes a setting";
        // The preset's changes went to the contradiction check, the preset as their cause.
        const DependentChangeHandler* check = m_presenter->GetPendingChange();
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->GetPreset(), m_model->FindPredefinedPreset(row.family));
        EXPECT_EQ(check->GetChangedSetting(), nullptr);
        EXPECT_EQ(m_proof->evaluations, evaluations + (row.seen ? 1 : 0));
        EXPECT_EQ(m_pages.Composed().size(), composed + (row.seen ? 1 : 0));
        if (row.seen) {
            EXPECT_EQ(m_pages.Composed().back(), 2u);
        }
        // Now current: choosing it again applies and evaluates nothing.
        m_presenter->ApplyPreset(row.family, other, nullptr);
        EXPECT_EQ(m_proof->evaluations, evaluations + (row.seen ? 1 : 0));
        EXPECT_EQ(m_pages.Composed().size(), composed + (row.seen ? 1 : 0));
        EXPECT_EQ(m_proof->GetValueIds(), after);
    }
}
