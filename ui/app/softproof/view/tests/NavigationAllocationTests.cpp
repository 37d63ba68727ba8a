// The soft-proof window when memory runs out for its navigation bar's callbacks: it logs why and
// opens without the bar, its page is shown and it runs and stops as usual.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DataModelFixture.h"
#include "UiTestSupport.h"
#include "core/UiLog.h"
#include "device/IUserConfig.h"
#include "driver/DriverModel.h"
#include "plat/UiDriver.h"
#include "plat/WinUser.h"
#include "plat/test/FailingAllocations.h"
#include "resources/ResourceManager.h"
#include "settings/IPrinterConfig.h"
#include "softproof/view/SoftProofPresenter.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/GraphicalResourceManager.h"

namespace {

using plat::test::FailingAllocations;

// One page, 1, no thumbnail.
class OnePage final : public ProofPagesPort {
public:
    std::uint32_t GetStartPage() override { return 1; }
    std::vector<std::uint32_t> GetPageNumbers() override { return { 1 }; }
    bool IsDocumentComplete() override { return true; }
    std::wstring GetThumbnailPath(std::uint32_t) override { return L""; }
    std::uint32_t GetFirstPageNumber() override { return 1; }
    std::uint32_t GetPreviousPageNumber(std::uint32_t) override { return 1; }
    std::uint32_t GetNextPageNumber(std::uint32_t) override { return 1; }
    std::uint32_t GetLastPageNumber() override { return 1; }
};

// The driver's settings as the page's, without warnings.
class PlainProofModel final : public SoftProofModelPort {
public:
    explicit PlainProofModel(DriverModel& model) : m_model(model) { }
    Model* GetSettingsModel() override { return &m_model; }
    void SelectPage(std::uint32_t page) override { selected.push_back(page); }
    std::uint32_t GetCurrentPage() override { return 1; }
    bool HasWarning(int) override { return false; }
    void EvaluateWarnings() override { }
    std::map<std::wstring, int> GetValueIds() override { return {}; }
    std::map<std::wstring, std::wstring> GetValueTexts() override { return {}; }
    int GetPrinterWidth() override { return 914400; }
    int GetInkedWidth() override { return 594000; }
    int GetInkedLength() override { return 841000; }

    std::vector<std::uint32_t> selected;

private:
    DriverModel& m_model;
};

SoftProofPresenter* g_running = nullptr;

// Once the window is up, ends its run as the gateway does when the host closes it.
void StopWhenUp(plat::HWND, plat::UINT, plat::UINT_PTR id, plat::DWORD)
{
    if (!g_running || !plat::GetActiveWindow())
        return;
    plat::KillTimer(nullptr, id);
    g_running->Stop();
}

TEST(SoftProofWithoutMemory, NoNavigationCallbacksOpenTheWindowWithoutTheBar)
{
    plat::ui::UseRealClock();
    plat::ui::ConfigureScreen(plat::ui::ScreenConfig {});
    qelan::ResetScreenDpi();
    qelan::SetOwnResourcePack((std::filesystem::path(QEL_SOURCE_DIR).wstring() + L"/data/ui/qelkpx2ui.so.res").c_str());
    ui_test::UiFolder folder { true };
    folder.WriteLanguage("EN_US", { { "text.general.softproof.page", "Page" } });
    ui_test::DataModelPrinter printer(L"QW7000");
    printer.Config()->GetUserConfig()->SetLanguage(17);
    DriverModel model(printer.NewSettings(), printer.Config(), 0);
    PlainProofModel proof(model);
    OnePage pages;
    ui_test::LogRecorder log;

    struct Row {
        const char* what;
        bool refuse;
    } rows[] = { { "memory enough", false }, { "no memory for the callbacks", true } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        log.Clear();
        std::optional<FailingAllocations> refusing;
        // The page navigator's callback, then the five bar buttons' (each a pointer to the
        // presenter, the bar's also its kind): what follows is the help callback's.
        if (row.refuse)
            refusing.emplace(FailingAllocations::Rule { .count = 1,
                .after = { sizeof(PageNavigatorCallback), sizeof(NavigationBarCallback), sizeof(NavigationBarCallback),
                    sizeof(NavigationBarCallback), sizeof(NavigationBarCallback), sizeof(NavigationBarCallback) } });
        int ready = 0;
        auto presenter = std::make_unique<SoftProofPresenter>(
            proof, pages, [&] { ++ready; }, L"Preview", false);
        const std::size_t refused = refusing ? refusing->refused() : 0;
        refusing.reset();
        EXPECT_EQ(refused, row.refuse ? 1u : 0u);
        EXPECT_EQ(ready, 1);
        EXPECT_EQ(log.Has(L"Out of memory - new failed on call backs for navigation bar"), row.refuse);
        for (const ui_test::LogLine& line : log.Lines())
            if (line.message == L"Out of memory - new failed on call backs for navigation bar") {
                EXPECT_EQ(line.source, L"Soft proof presenter");
                EXPECT_EQ(line.level, UiLog::MapLevel(UiLog::kWarning));
            }
        for (int kind = 0; kind < 4; ++kind)
            EXPECT_EQ(presenter->GetSoftProofDialog().GetNavigationButton(kind) != nullptr, !row.refuse) << kind;

        // The window runs without its bar: the first page is selected and Stop ends it.
        proof.selected.clear();
        g_running = presenter.get();
        const plat::UINT_PTR timer = plat::SetTimer(nullptr, 0, 5, &StopWhenUp);
        EXPECT_EQ(presenter->Run(), 2);
        plat::KillTimer(nullptr, timer);
        g_running = nullptr;
        EXPECT_FALSE(proof.selected.empty());
        EXPECT_EQ(proof.selected.front(), 1u);
        presenter.reset();
    }
    ResourceManager::DestroyInstance();
    qelan::CGraphicalResourceManager::Release();
    plat::ui::PumpUntilIdle();
}

} // namespace
