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

// A driver presenter on a shipped printer, its lines recorded.
class PageSetupList : public ::testing::Test {
protected:
    PageSetupList() { m_previous = UiLog::Replace(&m_log); }
    ~PageSetupList() override
    {
        UiLog::Replace(m_previous);
        ResourceManager::DestroyInstance();
    }

    // Opens the list with the next allocation of `size` (of `forms`) refused after the list's first
    // line, or none when size is 0; the text of the presenter's exception, empty without one.
    std::string Open(std::size_t size, FailingAllocations::Forms forms)
    {
        g_lines.clear();
        g_size = size, g_forms = forms, g_arm = size != 0;
        std::string raised;
        try {
            presenter.OpenPageSetupList(nullptr);
        } catch (const MorvuiException& failure) {
            raised = failure.what();
        }
        g_arm = false;
        return raised;
    }

    // The texts and the language before the model is made: the entries' texts are its.
    ui_test::UiFolder m_folder { true };
    bool m_texts { (m_folder.WriteLanguage("EN_US", { { "text.general.pageSetup", "Page setup" } }), true) };
    ui_test::DataModelPrinter m_printer { L"QW7000" };
    bool m_english { (m_printer.Config()->GetUserConfig()->SetLanguage(17), true) };
    ReplacingDriverModel model { m_printer.NewSettings(), m_printer.Config(), 0 };
    DriverPresenter presenter { &model, L"Printing preferences" };

private:
    UiLog m_log { &Record };
    UiLog* m_previous { nullptr };
};

TEST_F(PageSetupList, NoSelectionActionRaisesAndLogsAndTheListStaysClosed)
{
    EXPECT_EQ(Open(sizeof(PageSetupChangeCallback), FailingAllocations::Forms::All),
        "Cannot create a new Discrete Setting Change Callback handler.");
    ASSERT_TRUE(g_refusing);
    EXPECT_EQ(g_refusing->refused(), 1u);
    g_refusing.reset();
    EXPECT_EQ(g_lines,
        (std::vector<std::wstring> { L"<MORVUI> Creating page setup list",
            L"<MORVUI> Discrete setting change callback handler creation failed" }))
        << "the popup was not opened";

    // Memory back: the list opens.
    EXPECT_EQ(Open(0, FailingAllocations::Forms::All), "");
    EXPECT_EQ(g_lines.size(), 2u);
    EXPECT_EQ(g_lines.back(), L"<MORVUI> Opening up page setup list");
    presenter.ClosePageSetupList();
}

// Memory runs out for an entry of the list: its item or its composed entry. The presenter's own
// exception with the text of the part that could not be made reaches the caller, and no list opens.
TEST_F(PageSetupList, NoEntryRaisesWithTheTextOfWhatCouldNotBeMade)
{
    const struct {
        std::size_t size;
        const char* text;
    } cases[] = {
        { sizeof(qelan::Item), "Qelan Item for Page Size List could not be created. Out of memory?" },
        { sizeof(PageSizeListEntry), "Composed Item for Page Size List could not be created. Out of memory?" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Open(c.size, FailingAllocations::Forms::NonThrowing), c.text);
        ASSERT_TRUE(g_refusing);
        EXPECT_EQ(g_refusing->refused(), 1u);
        g_refusing.reset();
        EXPECT_EQ(g_lines, std::vector<std::wstring> { L"<MORVUI> Creating page setup list" })
            << "the popup was not opened";
    }
}

// Without the page size's choices the list is not made: the failure line and the presenter's
// exception, no pop-up.
TEST_F(PageSetupList, APageSizeWithoutChoicesRaisesAndLogs)
{
    model.File(std::make_unique<PlainStrategy>(L"pageSize"));
    EXPECT_EQ(Open(0, FailingAllocations::Forms::All),
        "Discrete setting information could not be retrieved or resource manager creation failed");
    EXPECT_EQ(g_lines,
        (std::vector<std::wstring> { L"<MORVUI> Creating page setup list",
            L"<MORVUI> Discrete setting info/resource manager creation failed" }));
}

} // namespace
