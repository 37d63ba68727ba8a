// The page-setup list when it cannot be made: memory runs out for its selection action or an
// entry, or the page size has no choices. The list does not open, the presenter logs why and
// raises its own exception, and the next opening works again.
#include <gtest/gtest.h>

#include <cwchar>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DataModelFixture.h"
#include "UiTestSupport.h"
#include "core/MorvuiException.h"
#include "core/UiLog.h"
#include "device/IUserConfig.h"
#include "driver/DriverModel.h"
#include "driver/DriverPresenter.h"
#include "driver/PageSetupList.h"
#include "plat/test/FailingAllocations.h"
#include "resources/ResourceManager.h"
#include "settings/IPrinterConfig.h"
#include "uimodel/SettingStrategy.h"

namespace {

using plat::test::FailingAllocations;

// The presenter's lines, and from its "Creating page setup list" on the refusal of the first
// allocation of one object's size (`g_size`, of the forms `g_forms`). The list's entries are
// built after that line, each of a qelan::Item and a PageSizeListEntry, then the selection
// action: the three sizes differ, so the rule picks the one object it names.
static_assert(sizeof(PageSetupChangeCallback) != sizeof(qelan::Item));
static_assert(sizeof(PageSetupChangeCallback) != sizeof(PageSizeListEntry));
static_assert(sizeof(qelan::Item) != sizeof(PageSizeListEntry));
std::vector<std::wstring> g_lines;
bool g_arm = false;
std::size_t g_size = 0;
FailingAllocations::Forms g_forms = FailingAllocations::Forms::All;
std::optional<FailingAllocations> g_refusing;

plat::ULONGLONG Record(const wchar_t*, const wchar_t* message, plat::INT)
{
    g_lines.push_back(message ? message : L"");
    if (g_arm && message && std::wcscmp(message, L"<MORVUI> Creating page setup list") == 0) {
        g_arm = false;
        g_refusing.emplace(
            FailingAllocations::Rule { .minBytes = g_size, .maxBytes = g_size, .forms = g_forms, .count = 1 });
    }
    return 1;
}

TEST(PageSetupListWithoutMemory, NoSelectionActionRaisesAndLogsAndTheListStaysClosed)
{
    ui_test::UiFolder folder { true };
    folder.WriteLanguage("EN_US", { { "text.general.pageSetup", "Page setup" } });
    ui_test::DataModelPrinter printer(L"QW7000");
    printer.Config()->GetUserConfig()->SetLanguage(17);
    vexa::IPrintSettings* settings = printer.NewSettings();
    DriverModel model(settings, printer.Config(), 0);
    DriverPresenter presenter(&model, L"Printing preferences");
    UiLog log(&Record);
    UiLog* previous = UiLog::Replace(&log);

    g_lines.clear();
    g_size = sizeof(PageSetupChangeCallback);
    g_forms = FailingAllocations::Forms::All;
    g_arm = true;
    std::string raised;
    try {
        presenter.OpenPageSetupList(nullptr);
    } catch (const MorvuiException& failure) {
        raised = failure.what();
    }
    ASSERT_TRUE(g_refusing);
    EXPECT_EQ(g_refusing->refused(), 1u);
    g_refusing.reset();
    EXPECT_EQ(raised, "Cannot create a new Discrete Setting Change Callback handler.");
    EXPECT_EQ(g_lines,
        (std::vector<std::wstring> { L"<MORVUI> Creating page setup list",
            L"<MORVUI> Discrete setting change callback handler creation failed" }))
        << "the popup was not opened";

    // Memory back: the list opens.
    g_lines.clear();
    EXPECT_NO_THROW(presenter.OpenPageSetupList(nullptr));
    EXPECT_EQ(g_lines.size(), 2u);
    EXPECT_EQ(g_lines.back(), L"<MORVUI> Opening up page setup list");
    presenter.ClosePageSetupList();
    UiLog::Replace(previous);
    ResourceManager::DestroyInstance();
}

// Memory runs out for an entry of the list: its item or its composed entry. The presenter's own
// exception with the text of the part that could not be made reaches the caller, and no list opens.
TEST(PageSetupListWithoutMemory, NoEntryRaisesWithTheTextOfWhatCouldNotBeMade)
{
    ui_test::UiFolder folder { true };
    folder.WriteLanguage("EN_US", { { "text.general.pageSetup", "Page setup" } });
    ui_test::DataModelPrinter printer(L"QW7000");
    printer.Config()->GetUserConfig()->SetLanguage(17);
    vexa::IPrintSettings* settings = printer.NewSettings();
    DriverModel model(settings, printer.Config(), 0);
    DriverPresenter presenter(&model, L"Printing preferences");
    UiLog log(&Record);
    UiLog* previous = UiLog::Replace(&log);
    const struct {
        std::size_t size;
        const char* text;
    } cases[] = {
        { sizeof(qelan::Item), "Qelan Item for Page Size List could not be created. Out of memory?" },
        { sizeof(PageSizeListEntry), "Composed Item for Page Size List could not be created. Out of memory?" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        g_lines.clear();
        g_size = c.size;
        g_forms = FailingAllocations::Forms::NonThrowing;
        g_arm = true;
        std::string raised;
        try {
            presenter.OpenPageSetupList(nullptr);
        } catch (const MorvuiException& failure) {
            raised = failure.what();
        }
        ASSERT_TRUE(g_refusing);
        EXPECT_EQ(g_refusing->refused(), 1u);
        g_refusing.reset();
        EXPECT_EQ(raised, c.text);
        EXPECT_EQ(g_lines, std::vector<std::wstring> { L"<MORVUI> Creating page setup list" })
            << "the popup was not opened";
    }
    UiLog::Replace(previous);
    ResourceManager::DestroyInstance();
}

// The driver's model with a strategy filed in place of its own.
class ReplacingDriverModel final : public DriverModel {
public:
    using DriverModel::DriverModel;
    using Model::File;
};

// A page size whose strategy offers no choices.
class PlainStrategy final : public SettingStrategy {
public:
    explicit PlainStrategy(const wchar_t* name) : SettingStrategy(name, StrategyTraits {}) { }
    int GetComputedValue() override { return 0; }
    int GetPreviousValue() override { return 0; }
    void RestorePreviousValue() override { }
    int GetUserValue() override { return 0; }
    void SetValue(int) override { }
    std::wstring ValueToText(int) override { return L""; }
};

// Without the page size's choices the list is not made: the failure line and the presenter's
// exception, no pop-up.
TEST(PageSetupListWithoutChoices, APageSizeWithoutChoicesRaisesAndLogs)
{
    ui_test::UiFolder folder { true };
    ui_test::DataModelPrinter printer(L"QW7000");
    vexa::IPrintSettings* settings = printer.NewSettings();
    ReplacingDriverModel model(settings, printer.Config(), 0);
    model.File(std::make_unique<PlainStrategy>(L"pageSize"));
    DriverPresenter presenter(&model, L"Printing preferences");
    UiLog log(&Record);
    UiLog* previous = UiLog::Replace(&log);
    g_lines.clear();
    std::string raised;
    try {
        presenter.OpenPageSetupList(nullptr);
    } catch (const MorvuiException& failure) {
        raised = failure.what();
    }
    EXPECT_EQ(raised, "Discrete setting information could not be retrieved or resource manager creation failed");
    EXPECT_EQ(g_lines,
        (std::vector<std::wstring> { L"<MORVUI> Creating page setup list",
            L"<MORVUI> Discrete setting info/resource manager creation failed" }));
    UiLog::Replace(previous);
    ResourceManager::DestroyInstance();
}

} // namespace
