// The job templates on the driver's main dialog of a shipped printer: the template button's
// caption, list, saving, applying and deleting, and the template window (delete with its
// confirmation, share, unshare, import and export through the platform's file dialog).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>

#include "PresetUiFixture.h"
#include "SampleDialog.h"
#include "GoldenPicture.h"
#include "ToolkitTestSupport.h"
#include "device/IUserConfig.h"
#include "device/TemplateConfig.h"
#include "toolkit/factory/WindowFactory.h"
#include "plat/Administrator.h"
#include "plat/Spooler.h"
#include "plat/Text.h"
#include "plat/mfc/AfxDialog.h"
#include "plat/test/Background.h"
#include "presenter/MorvuiPresenter.h"
#include "presetui/TemplatePresenter.h"
#include "toolkit/components/ListComponents.h"
#include "toolkit/components/MainComponents.h"
#include "toolkit/controls/ListControls.h"
#include "view/MorvuiDialog.h"
#include "view/MorvuiTile.h"
#include "toolkit/windows/MainDialog.h"
#include "windows/SettingWindowHelper.h"

namespace {

using preset_test::kEnglish;
using preset_test::LogLines;
using preset_test::PresetUi;
namespace fs = std::filesystem;

class Host final : public MorvuiPresenter {
public:
    Host(Model* model, MorvuiDialog* dialog) : MorvuiPresenter(model, dialog, 0)
    {
        CreateSubPresenters();
        BuildMainView(model, dialog, this);
    }
    ~Host() override { DeleteSubPresenters(); }
    int Run() override { return 0; }
    void SelectPreset(const std::wstring&, int, Anchor) override { }
    void OpenPresetCard(const std::wstring&, const qelan::ActionEvent*) override { }
    void OnChangesApplied() override { }
    TemplatePresenter& Templates() { return *m_templatePresenter; }
};

class Actions final : public qelan::ItemsActionCallback {
public:
    int Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent*) override { return 0; }
};

// Scripts run one after the other from timers, each inside the modal loop that is running when
// its timer fires; a window still open after the last one is cancelled.
std::vector<std::function<void()>> g_scripts;

void Tick(plat::HWND, plat::UINT, plat::UINT_PTR id, plat::DWORD)
{
    plat::KillTimer(nullptr, id);
    if (g_scripts.empty())
        return;
    auto script = std::move(g_scripts.front());
    g_scripts.erase(g_scripts.begin());
    script();
}

void Later(std::function<void()> script)
{
    g_scripts.push_back(std::move(script));
    plat::SetTimer(nullptr, 0, 10, Tick);
    plat::ui::AdvanceClock(10);
}

void CloseActive(plat::UINT command)
{
    if (plat::HWND open = plat::GetActiveWindow(); open && plat::IsWindowVisible(open))
        plat::PostMessageW(open, plat::WM_COMMAND, command, 0);
}

// The confirmations asked, by their message; `g_refuse` makes none.
std::vector<std::wstring> g_confirmations;
bool g_refuse = false;

qelan::IErrorDialog* Confirmation(const std::wstring& title, const std::wstring& message, const plat::RECT& rect,
    const std::wstring& firstText, qelan::ItemsActionCallback* first, const std::wstring& secondText,
    qelan::ItemsActionCallback* second, qelan::IDialog* parent)
{
    g_confirmations.push_back(message);
    if (g_refuse)
        return nullptr;
    return qelan::CreateErrorDialog(title, message, rect, firstText, first, secondText, second, parent);
}

const std::string kGoldens = std::string(QEL_SOURCE_DIR) + "/ui/app/presenter/tests/golden/";

void ExpectPicture(plat::HWND window, const std::string& dir, const std::string& name)
{
    uitestkit::ExpectGolden(window, dir + "/" + name + ".png", kGoldens + name + ".png");
}

// The administrator right for the data model too, which reads it from the environment of the
// process (the child runs under QEL_PLATFORM_ADMIN=0).
class AsAdministrator {
public:
    AsAdministrator()
    {
        if (const char* value = std::getenv("QEL_PLATFORM_ADMIN"))
            m_previous = value;
        ::setenv("QEL_PLATFORM_ADMIN", "1", 1);
    }
    ~AsAdministrator()
    {
        if (m_previous)
            ::setenv("QEL_PLATFORM_ADMIN", m_previous->c_str(), 1);
        else
            ::unsetenv("QEL_PLATFORM_ADMIN");
    }
    AsAdministrator(const AsAdministrator&) = delete;
    AsAdministrator& operator=(const AsAdministrator&) = delete;

private:
    std::optional<std::string> m_previous;
};

// The stored values of a printer's shared templates ("template_0", ...), as the platform holds them.
using StoredValues = std::vector<std::pair<std::wstring, std::vector<plat::BYTE>>>;

StoredValues SharedTemplateValues(const std::wstring& printer)
{
    StoredValues values;
    plat::PrinterHandle handle;
    if (handle.Open(printer) != plat::ERROR_SUCCESS)
        return values;
    for (int index = 0;; ++index) {
        const std::wstring name = L"template_" + std::to_wstring(index);
        plat::DWORD type = 0;
        plat::DWORD needed = 0;
        if (plat::GetPrinterDataW(handle.get(), name.c_str(), &type, nullptr, 0, &needed) != plat::ERROR_MORE_DATA)
            break;
        std::vector<plat::BYTE> data(needed);
        if (plat::GetPrinterDataW(handle.get(), name.c_str(), &type, data.data(), needed, &needed)
            != plat::ERROR_SUCCESS)
            break;
        values.emplace_back(name, std::move(data));
    }
    return values;
}

class Templates : public qelan::test::ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        qelan::test::UseScreenDpi(96);
        // The child runs without the right (QEL_PLATFORM_ADMIN=0); the printer's answer is kept
        // for the process once asked.
        if (!Child())
            plat::SetAdministratorOverride(true);
        g_confirmations.clear();
        g_refuse = false;
        TemplatePresenter::confirmationFactory = &Confirmation;
        Open();
    }
    void TearDown() override
    {
        Close();
        TemplatePresenter::confirmationFactory = &qelan::CreateErrorDialog;
        plat::SetAdministratorOverride(std::nullopt);
        g_scripts.clear();
        ToolkitTest::TearDown();
    }
    // The driver dialog of a printer on a root of its own.
    void Open()
    {
        ui = std::make_unique<PresetUi>(L"QW7000");
        dialog = std::make_unique<MorvuiDialog>(
            L"Templates", L"", L"", 0, &ok, nullptr, &cancel, false, false, &help, nullptr, kEnglish);
        host = std::make_unique<Host>(&ui->model(), dialog.get());
    }
    void Close()
    {
        host.reset();
        dialog.reset();
        ui.reset();
    }
    // The dialog of a printer whose shared templates an administrator saved before the printer's
    // store was loaded: saved on a printer of their own and copied as stored, since the store
    // refuses shared changes to anyone else and the right is asked once per printer.
    void OpenWithShared(std::initializer_list<const wchar_t*> names)
    {
        Close();
        StoredValues values;
        {
            AsAdministrator administrator;
            PresetUi seed(L"QW7000");
            vexa::ITemplateConfig& store = seed.model().GetPrinterConfig()->GetUserConfig()->GetTemplateConfig();
            for (const wchar_t* name : names)
                store.Save(name, true);
            values = SharedTemplateValues(seed.model().GetPrinterConfig()->GetPrinterName());
        }
        ASSERT_FALSE(values.empty());
        ui = std::make_unique<PresetUi>(L"QW7000", false, L"", [&](const std::wstring& printer) {
            AsAdministrator administrator;
            plat::PrinterHandle handle;
            ASSERT_EQ(handle.Open(printer, plat::PRINTER_ALL_ACCESS), plat::ERROR_SUCCESS);
            for (const auto& [name, data] : values)
                ASSERT_EQ(plat::SetPrinterDataW(handle.get(), name.c_str(), plat::REG_BINARY, data.data(),
                              static_cast<plat::DWORD>(data.size())),
                    plat::ERROR_SUCCESS);
        });
        dialog = std::make_unique<MorvuiDialog>(
            L"Templates", L"", L"", 0, &ok, nullptr, &cancel, false, false, &help, nullptr, kEnglish);
        host = std::make_unique<Host>(&ui->model(), dialog.get());
        ASSERT_TRUE(Store().IsShared(*names.begin()));
    }

    static bool Child() { return std::getenv("QEL_TEMPLATES_CHILD") != nullptr; }
    TemplatePresenter& T() { return host->Templates(); }
    vexa::ITemplateConfig& Store() { return ui->model().GetPrinterConfig()->GetUserConfig()->GetTemplateConfig(); }
    qelan::Item Button() { return dialog->GetTemplateButton()->GetValue().front(); }
    std::wstring Caption(const wchar_t* nameOrKey)
    {
        const std::wstring text = std::wstring(nameOrKey).starts_with(L"text.") ? PresetUi::Text(nameOrKey) : nameOrKey;
        return PresetUi::Text(L"text.general.template") + L": " + text;
    }
    int Copies() { return ui->model().GetStrategy(L"copies")->GetComputedValue(); }
    void SetCopies(int copies)
    {
        ui->model().UpdateSettingValue(L"copies", copies);
        T().UpdateTitle(L"");
    }
    int Save(const std::wstring& name, int reason)
    {
        qelan::ChangeEvent<std::wstring> event { L"", name, reason };
        return T().GetSaveCallback()->Execute(nullptr, &event);
    }
    std::vector<std::wstring> Names(const vexa::ITemplateConfig::Names& set) { return { set.begin(), set.end() }; }
    // Selects rows of the template table by name, as the table reports a selection.
    void Select(std::initializer_list<const wchar_t*> names)
    {
        qelan::RowList rows;
        for (const wchar_t* name : names)
            rows.push_back(qelan::MultipleItem { { name, L"" }, 0, L"" });
        qelan::ChangeEvent<qelan::RowList> event { {}, rows, 0 };
        TemplateTableCallback(&T()).Execute(nullptr, &event);
    }
    bool Enabled(int id) { return T().GetManageWindow()->GetControl(id)->IsEnabled(); }
    // Runs the template window with the script inside it.
    void InWindow(std::function<void()> script)
    {
        Later([script = std::move(script)] {
            script();
            CloseActive(plat::IDCANCEL);
        });
        T().ShowManageWindow(qelan::ActionEvent {});
    }

    Actions ok, cancel, help;
    std::unique_ptr<PresetUi> ui;
    std::unique_ptr<MorvuiDialog> dialog;
    std::unique_ptr<Host> host;
};

// The tests of a user without the administrator right run in a child process of this program.
class TemplatesWithoutRight : public Templates {
protected:
    void SetUp() override
    {
        if (!Child())
            GTEST_SKIP() << "runs in the child process";
        Templates::SetUp();
    }
};

TEST(TemplatesChild, RunsTheTestsWithoutTheAdministratorRight)
{
    if (std::getenv("QEL_TEMPLATES_CHILD"))
        GTEST_SKIP();
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    EXPECT_EQ(plat::test::RunShell("QEL_PLATFORM_ADMIN=0 QEL_TEMPLATES_CHILD=1 '" + self
                  + "' --gtest_filter='*WithoutRight.*' > '" + self + ".child.log' 2>&1"),
        0)
        << plat::test::ReadAll(self + ".child.log");
}

// A name typed into the button is saved on Enter or when the input is left, never on other
// edits; the caption names the template the settings match; a template from the list is applied
// and the tiles follow; the delete mark removes it.
TEST_F(Templates, SavedAppliedAndDeletedFromTheButton)
{
    // A setting shown on a tile of its own with a text per value.
    std::wstring name;
    std::vector<int> values;
    for (const auto& [tileName, tile] : host->GetTiles()) {
        auto* strategy = dynamic_cast<DiscreteSettingStrategy*>(ui->model().GetStrategy(tileName));
        if (strategy && tile->IsDiscreteTile() && strategy->GetAllowedValues().size() >= 2) {
            name = tileName;
            values = strategy->GetAllowedValues();
            break;
        }
    }
    ASSERT_FALSE(name.empty());
    MorvuiTile* tile = host->FindTile(name);
    const auto set = [&](int value) {
        host->TakeValueSnapshot();
        ui->model().UpdateSettingValue(name, value);
        host->RefreshAllTiles();
        T().UpdateTitle(L"");
    };
    const auto value = [&] { return ui->model().GetStrategy(name)->GetComputedValue(); };

    T().SelectTemplate(PresetUi::Text(L"text.template.factoryDefault"), true);
    T().UpdateTitle(L"");
    EXPECT_EQ(Button().text, Caption(L"text.template.factoryDefault"));
    EXPECT_FALSE(Button().selected) << "the factory defaults are no custom combination";
    const int factory = value();
    const int other = values[0] == factory ? values[1] : values[0];
    set(other);
    EXPECT_EQ(Button().text, Caption(L"text.general.custom"));
    EXPECT_TRUE(Button().selected);
    const std::wstring savedTile = tile->GetText();

    const struct {
        int reason;
        int answer;
        bool saved;
    } reasons[] = { { 1, 1, false }, { 5, 1, false }, { 2, 0, true }, { 3, 0, true } };
    for (const auto& row : reasons) {
        SCOPED_TRACE(row.reason);
        const std::wstring template_ = L"Plans " + std::to_wstring(row.reason);
        EXPECT_EQ(Save(template_, row.reason), row.answer);
        EXPECT_EQ(Store().Exists(template_.c_str()), row.saved);
    }
    EXPECT_EQ(Button().text, Caption(L"Plans 2")) << "the store's match, the earlier template of the same settings";
    EXPECT_FALSE(Button().selected);

    // The list: the factory defaults first, then every template once, the matching one marked.
    const qelan::ItemList items = T().ListItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].id, 0);
    EXPECT_EQ(items[0].text, PresetUi::Text(L"text.template.factoryDefault"));
    EXPECT_FALSE(items[0].selected);
    EXPECT_FALSE(items[0].action);
    EXPECT_EQ(items[1].text, L"Plans 2");
    EXPECT_TRUE(items[1].selected);
    EXPECT_TRUE(items[1].action);
    EXPECT_FALSE(items[2].selected);

    set(factory);
    ASSERT_NE(tile->GetText(), savedTile);
    qelan::test::RunModalWith(
        *dynamic_cast<qelan::MainDialog*>(dialog->GetMainDialog()), [this] { return dialog->Show(); },
        [&] {
            qelan::test::PumpModal();
            // A click on the template button opens the list.
            auto* button = dynamic_cast<qelan::TemplateButtonComponent*>(dialog->GetTemplateButton());
            ASSERT_NE(button, nullptr);
            plat::RECT r {};
            plat::GetWindowRect(button->GetControl()->m_hWnd, &r);
            const plat::POINT centre { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
            plat::ui::MouseMove(centre);
            plat::ui::MouseButton(centre, plat::ui::Button::Left, true);
            qelan::test::PumpModal();
            plat::ui::MouseButton(centre, plat::ui::Button::Left, false);
            qelan::test::PumpModal();
            qelan::DropDownPopup* popup = dynamic_cast<qelan::MainDialog*>(dialog->GetMainDialog())->OpenPopup();
            ASSERT_NE(popup, nullptr);
            auto* list = dynamic_cast<qelan::ListBoxComponent*>(popup->List());
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->List()->GetCount(), 3);
            ExpectPicture(popup->m_hWnd, m_root.tmp().string(), "template_list_96");
            ASSERT_NE(T().GetSelectionCallback(), nullptr);
            qelan::ChangeEvent<qelan::ItemList> pick { {}, { T().ListItems()[2] }, 0 };
            T().GetSelectionCallback()->Execute(nullptr, &pick);
            EXPECT_FALSE(T().GetSelectionCallback()->OwnsEntries());
            EXPECT_EQ(value(), other);
            EXPECT_EQ(tile->GetText(), savedTile) << "the tile follows the template";
            // The media-size tile shown last asks for the caption again: the store's match.
            EXPECT_EQ(Button().text, Caption(L"Plans 2"));

            // Several items or none apply nothing, but the list's entries go.
            T().ShowTemplateList(qelan::ActionEvent {});
            set(factory);
            qelan::ChangeEvent<qelan::ItemList> two { {}, { T().ListItems()[1], T().ListItems()[2] }, 0 };
            T().GetSelectionCallback()->Execute(nullptr, &two);
            EXPECT_EQ(value(), factory);
            EXPECT_FALSE(T().GetSelectionCallback()->OwnsEntries());

            // The factory defaults.
            set(other);
            T().ShowTemplateList(qelan::ActionEvent {});
            qelan::ChangeEvent<qelan::ItemList> defaults { {}, { T().ListItems()[0] }, 0 };
            T().GetSelectionCallback()->Execute(nullptr, &defaults);
            EXPECT_EQ(value(), factory);
            EXPECT_EQ(Button().text, Caption(L"text.template.factoryDefault"));

            qelan::ChangeEvent<qelan::Item> remove { {}, T().ListItems()[1], 0 };
            T().GetDeleteEntryCallback()->Execute(nullptr, &remove);
            EXPECT_FALSE(Store().Exists(L"Plans 2"));
            EXPECT_TRUE(Store().Exists(L"Plans 3"));
            CloseActive(plat::IDCANCEL);
        });
}

// Applying a template shows the media-size tile anew even when no value changed (the tile's
// text also follows what the media size stands for, such as the medium loaded).
TEST_F(Templates, ApplyingShowsTheMediaSizeTileAnew)
{
    MorvuiTile* tile = host->FindTile(L"mediaSize");
    ASSERT_NE(tile, nullptr);
    T().SelectTemplate(PresetUi::Text(L"text.template.factoryDefault"), true);
    const std::wstring shown = tile->GetText();
    ASSERT_FALSE(shown.empty());
    tile->SetToggleValue(L"stale", 0, 2);
    ASSERT_EQ(tile->GetText(), L"stale");
    T().SelectTemplate(PresetUi::Text(L"text.template.factoryDefault"), true);
    EXPECT_EQ(tile->GetText(), shown);
}

// An administrator overwrites a shared template, which stays shared.
TEST_F(Templates, AnAdministratorOverwritesASharedTemplate)
{
    OpenWithShared({ L"Site" });
    SetCopies(Copies() + 1);
    EXPECT_EQ(Save(L"Site", 3), 0);
    EXPECT_TRUE(Store().IsShared(L"Site"));
    EXPECT_EQ(Button().text, Caption(L"Site"));
}

// Without the right a shared template is neither overwritten nor deleted from the list, and the
// store itself refuses every shared change; a refusal that reaches the window changes nothing.
TEST_F(TemplatesWithoutRight, SharedTemplatesAreLeftAlone)
{
    OpenWithShared({ L"Site" });
    ASSERT_FALSE(ui->model().CanWriteSharedData());
    Store().Save(L"Mine", false);
    SetCopies(Copies() + 1);
    EXPECT_EQ(Save(L"Site", 3), 0);
    EXPECT_EQ(Button().text, Caption(L"text.general.custom")) << "nothing was saved over it";
    const qelan::ItemList items = T().ListItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].text, L"Mine");
    EXPECT_TRUE(items[1].action);
    EXPECT_EQ(items[2].text, L"Site");
    EXPECT_FALSE(items[2].action) << "no delete mark on a shared template";
    T().DeleteTemplate(L"Site");
    EXPECT_TRUE(Store().IsShared(L"Site"));
    EXPECT_THROW(Store().Save(L"Site", false), vexa::SharedTemplatesRefused);
    EXPECT_THROW(Store().Share({ L"Mine" }), vexa::SharedTemplatesRefused);
    EXPECT_FALSE(Store().IsShared(L"Mine"));
    {
        LogLines log;
        TemplateModel model(&Store(), &ui->model());
        model.ShareTemplates({ L"Mine" });
        model.UnshareTemplates({ L"Site" });
        model.DeleteSharedTemplates({ L"Site" });
        EXPECT_EQ(log.Count(L"no right to write the printer's shared data"), 3);
        EXPECT_EQ(Names(Store().GetSharedTemplates()), (std::vector<std::wstring> { L"Site" }));
        EXPECT_EQ(Names(Store().GetLocalTemplates()), (std::vector<std::wstring> { L"Mine" }));
    }

    // Of two selected only the user's template can go: no question, and the shared one stays.
    InWindow([&] {
        Select({ L"Site", L"Mine" });
        T().DeleteSelected();
        EXPECT_TRUE(g_confirmations.empty());
        EXPECT_FALSE(Store().Exists(L"Mine"));
        EXPECT_TRUE(Store().IsShared(L"Site"));
    });
}

// The window's buttons and rows for an administrator and for anyone else, and which buttons the
// selection enables.
class WindowCheck : public Templates {
public:
    void Check(bool administrator)
    {
        OpenWithShared({ L"Site" });
        Store().Save(L"Mine", false);
        Store().Save(L"Yours", false);
        const std::vector<int> images
            = administrator ? std::vector<int> { 5804, 0, 0 } : std::vector<int> { 5810, 5816, 5816 };
        const qelan::RowList rows = T().TableRows();
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[0].texts, (std::vector<std::wstring> { L"Site", L"" }));
        EXPECT_EQ(rows[1].texts[0], L"Mine");
        EXPECT_EQ(rows[2].texts[0], L"Yours");
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].image, images[i]);
        InWindow([&] {
            SettingWindowHelper* window = T().GetManageWindow();
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(window->GetControl(TemplatePresenter::kShare) != nullptr, administrator);
            EXPECT_EQ(window->GetControl(TemplatePresenter::kUnshare) != nullptr, administrator);
            EXPECT_FALSE(Enabled(TemplatePresenter::kDelete));
            EXPECT_TRUE(Enabled(TemplatePresenter::kImport));
            EXPECT_TRUE(Enabled(TemplatePresenter::kExport));
            const struct {
                std::initializer_list<const wchar_t*> selected;
                bool remove, share, unshare;
            } selections[] = {
                { { L"Mine" }, true, true, false },
                { { L"Site" }, administrator, false, true },
                { { L"Site", L"Mine" }, true, true, true },
            };
            for (const auto& selection : selections) {
                Select(selection.selected);
                EXPECT_EQ(Enabled(TemplatePresenter::kDelete), selection.remove);
                if (administrator) {
                    EXPECT_EQ(Enabled(TemplatePresenter::kShare), selection.share);
                    EXPECT_EQ(Enabled(TemplatePresenter::kUnshare), selection.unshare);
                }
            }
            Select({});
            ExpectPicture(plat::GetActiveWindow(), m_root.tmp().string(),
                administrator ? "template_window_96" : "template_window_user_96");
        });
        EXPECT_EQ(T().GetManageWindow(), nullptr);
    }
};

TEST_F(WindowCheck, ForAnAdministrator) { Check(true); }

class WindowCheckWithoutRight : public WindowCheck {
protected:
    void SetUp() override
    {
        if (!Child())
            GTEST_SKIP() << "runs in the child process";
        WindowCheck::SetUp();
    }
};

TEST_F(WindowCheckWithoutRight, ForAnyoneElse) { Check(false); }

// One template goes without a question; two or more only after a confirmation that names the
// count; the second button deletes nothing and leaves the selection and the rows; when no dialog
// can be made the deletion goes ahead.
TEST_F(Templates, DeletingSeveralNeedsAConfirmation)
{
    for (const wchar_t* name : { L"A", L"B", L"C", L"D", L"E", L"F" })
        Store().Save(name, false);
    InWindow([&] {
        Select({ L"A" });
        TemplateDeleteCallback(&T()).Execute(nullptr, nullptr); // the toolbar's delete button
        EXPECT_FALSE(Store().Exists(L"A"));
        EXPECT_TRUE(g_confirmations.empty());

        Select({ L"B", L"C" });
        Later([] { CloseActive(plat::IDCANCEL); }); // the second button
        T().DeleteSelected();
        ASSERT_EQ(g_confirmations.size(), 1u);
        EXPECT_NE(g_confirmations[0].find(L"2"), std::wstring::npos) << plat::ToUtf8(g_confirmations[0]);
        EXPECT_TRUE(Store().Exists(L"B") && Store().Exists(L"C"));
        EXPECT_EQ(T().GetSelectedNames(), (std::vector<std::wstring> { L"B", L"C" }));
        EXPECT_EQ(T().TableRows().size(), 5u);
        EXPECT_TRUE(Enabled(TemplatePresenter::kDelete));

        Later([] { plat::ui::PressKey(plat::VK_RETURN); }); // the first button
        T().DeleteSelected();
        ASSERT_EQ(g_confirmations.size(), 2u);
        EXPECT_FALSE(Store().Exists(L"B"));
        EXPECT_FALSE(Store().Exists(L"C"));
        EXPECT_EQ(T().TableRows().size(), 3u);

        LogLines log;
        g_refuse = true;
        Select({ L"D", L"E" });
        T().DeleteSelected();
        EXPECT_EQ(g_confirmations.size(), 3u);
        EXPECT_FALSE(Store().Exists(L"D") || Store().Exists(L"E")) << "no dialog: the deletion goes ahead";
        EXPECT_TRUE(Store().Exists(L"F"));
        EXPECT_EQ(log.Count(L"No confirmation dialog could be made"), 1);
        g_refuse = false;
        EXPECT_EQ(T().TableRows().size(), 1u);
    });
}

TEST_F(Templates, SharedAndUnsharedFromTheWindow)
{
    OpenWithShared({ L"Site" });
    Store().Save(L"Mine", false);
    InWindow([&] {
        Select({ L"Mine" });
        TemplateShareCallback(&T()).Execute(nullptr, nullptr); // the toolbar's buttons
        EXPECT_TRUE(Store().IsShared(L"Mine"));
        Select({ L"Site" });
        TemplateUnShareCallback(&T()).Execute(nullptr, nullptr);
        EXPECT_FALSE(Store().IsShared(L"Site"));
        EXPECT_EQ(T().TableRows()[0].texts[0], L"Mine");
    });
}

// Export asks for a file to save with an overwrite prompt, import for a file that must exist;
// both offer template files only.
TEST_F(Templates, TheFileDialogsAskForTemplateFiles)
{
    OpenWithShared({ L"Site" });
    plat::mfc::ClearShownFileDialogs();
    InWindow([&] {
        T().ExportAll(); // cancelled
        T().Import(); // cancelled
    });
    const auto shown = plat::mfc::ShownFileDialogs();
    ASSERT_EQ(shown.size(), 2u);
    const std::wstring filter = PresetUi::Text(L"text.template.filetype") + L" (*.tmpl)|*.tmpl||";
    const struct {
        bool open;
        plat::DWORD flags;
    } expected[] = { { false, 0x2 }, { true, 0x1000 } };
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].open ? "import" : "export");
        EXPECT_EQ(shown[i].open, expected[i].open);
        EXPECT_EQ(shown[i].flags, expected[i].flags);
        EXPECT_EQ(shown[i].filter, filter);
        EXPECT_EQ(shown[i].defaultExtension, L"tmpl");
        EXPECT_EQ(shown[i].fileName, L"*.tmpl");
    }
}

// Export all, then import on a second printer of the same model on a root of its own; the file
// is well-formed XML; a cancelled file dialog writes and reads nothing; a shared template of the
// same name is replaced by an administrator and kept for anyone else.
class Exchange : public Templates {
public:
    void Check(bool administrator)
    {
        const fs::path file = m_root.path() / "exported.tmpl";
        OpenWithShared({ L"Site" });
        Store().Save(L"Plans", false);
        InWindow([&] {
            T().ExportAll(); // cancelled
            EXPECT_FALSE(fs::exists(file));
            plat::ui::QueueFileDialogAnswer(plat::FromUtf8((m_root.path() / "exported").string()));
            TemplateExportCallback(&T()).Execute(nullptr, nullptr); // the toolbar's button
        });
        ASSERT_TRUE(fs::exists(file)) << "the default extension is added";
        EXPECT_EQ(plat::test::RunShell("xmllint --noout '" + file.string() + "'"), 0);

        OpenWithShared({ L"Site" });
        InWindow([&] {
            T().Import(); // cancelled
            EXPECT_FALSE(Store().Exists(L"Plans"));
            plat::ui::QueueFileDialogAnswer(plat::FromUtf8(file.string()));
            TemplateImportCallback(&T()).Execute(nullptr, nullptr);
            EXPECT_TRUE(Store().Exists(L"Plans"));
            EXPECT_FALSE(Store().IsShared(L"Plans"));
            EXPECT_EQ(Store().IsShared(L"Site"), !administrator);
            EXPECT_EQ(T().TableRows().size(), 2u);
        });
    }
};

TEST_F(Exchange, ByAnAdministrator) { Check(true); }

class ExchangeWithoutRight : public Exchange {
protected:
    void SetUp() override
    {
        if (!Child())
            GTEST_SKIP() << "runs in the child process";
        Exchange::SetUp();
    }
};

TEST_F(ExchangeWithoutRight, ByAnyoneElse) { Check(false); }

} // namespace
