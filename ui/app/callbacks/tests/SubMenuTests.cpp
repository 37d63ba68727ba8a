// The help and options menus of the main dialog on a dialog of the toolkit
// without a screen: their entries, their anchors, and what the chosen entry
// does after the list has closed.
#include <gtest/gtest.h>

#include "CallbackTestSupport.h"
#include "GoldenPicture.h"
#include "UiTestSupport.h"
#include "callbacks/HelpSubMenu.h"
#include "callbacks/HyperlinkCallback.h"
#include "driver/OptionsSubMenu.h"
#include "callbacks/SubMenuCallbacks.h"
#include "toolkit/graphics/GraphicalResourceManager.h"
#include "model/Model.h"
#include "presenter/MorvuiPresenter.h"
#include "resources/ResourceManager.h"
#include "stampwin/StampWindows.h"
#include "view/MorvuiDialog.h"
#include "windows/ComposedWindowTable.h"
#include "windows/WindowOpeners.h"

#include "plat/Text.h"
#include "plat/LayoutCheck.h"
#include "plat/UiDriver.h"
#include "plat/test/TempRoot.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using callback_test::LogRecorder;

// Runs `script` once from a timer inside the modal loop that `show` enters; a window still open
// afterwards is cancelled so that a failing script cannot hang the test.
std::function<void()> g_script;

void Tick(plat::HWND, plat::UINT, plat::UINT_PTR id, plat::DWORD)
{
    plat::KillTimer(nullptr, id);
    auto script = std::move(g_script);
    g_script = nullptr;
    if (script)
        script();
    if (plat::HWND open = plat::GetActiveWindow(); open && plat::IsWindowVisible(open))
        plat::PostMessageW(open, plat::WM_COMMAND, plat::IDCANCEL, 0);
}

void RunScripted(const std::function<void()>& show, std::function<void()> script)
{
    g_script = std::move(script);
    plat::UINT_PTR timer = plat::SetTimer(nullptr, 0, 10, Tick);
    plat::ui::AdvanceClock(10);
    show();
    plat::KillTimer(nullptr, timer);
    g_script = nullptr;
}

// The picture equals tests/golden/NAME.png; QEL_UPDATE_GOLDENS=1 writes the golden instead.
void ExpectGolden(const std::string& png, const std::string& name)
{
    uitestkit::ExpectGolden(png, std::string(QEL_SOURCE_DIR) + "/ui/app/callbacks/tests/golden/" + name + ".png");
}

// A model without printer: language 0, no strategies.
class BareModel : public Model {
public:
    BareModel()
        : Model(nullptr)
    {
    }
    vexa::IDependencyHandler* GetDependencyHandler() override { return nullptr; }
};

class SubMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat::ui::UseVirtualClock(1000);
        plat::ui::ConfigureScreen(plat::ui::ScreenConfig {});
        qelan::SetOwnResourcePack((std::filesystem::path(QEL_SOURCE_DIR).wstring() + L"/data/ui/qelkpx2ui.so.res").c_str());
        auto& folder = callback_test::SharedUiFolder();
        // CS_CZ is the bare model's language; "text.menu.support" is left out on purpose.
        folder.WriteLanguage("CS_CZ",
            { { "text.menu.onlinehelp", "Online help" }, { "text.howto.video.link", "How-to videos" },
                { "text.menu.about", "About" }, { "text.menu.regionalSettings", "Regional settings" },
                { "text.general.template", "Template" }, { "text.general.customPageSize", "Custom page size" },
                { "text.general.advancedOptions", "Advanced options" }, { "text.general.about.content.part1", "P1" },
                { "text.general.about.content.part2", "P2" }, { "text.general.about.content.part3", "P3" },
                { "text.general.about.content.part5", "P5" }, { "text.general.about.content.part6", "P6" },
                { "text.general.about.content.part7", "P7" }, { "text.general.about.content.part8", "P8" },
                { "text.general.about.content.part10", "P10" },
                { "text.general.support.printerDriverSupportLink", "Printer driver" },
                { "text.general.support.printerSupportLink", "Printer" } });
        m_resources = ResourceManager::GetInstance(0);
        m_dialog = std::make_unique<MorvuiDialog>(
            L"Printing preferences", L"", L"", 0, nullptr, nullptr, nullptr, false, false, nullptr, nullptr, 0);
        plat::ui::ClearRecords();
    }

    void TearDown() override
    {
        m_dialog.reset();
        ResourceManager::DestroyInstance();
        qelan::CGraphicalResourceManager::Release();
        plat::ui::PumpUntilIdle();
    }

    qelan::ActionEvent Anchor(int left)
    {
        qelan::ActionEvent anchor;
        anchor.controlRect = { left, 10, left + 20, 30 };
        return anchor;
    }

    // The position of the first line with the message (and source), or -1.
    static int IndexOf(const LogRecorder& log, const std::wstring& source, const std::wstring& message)
    {
        const auto& lines = log.Lines();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].source == source && lines[i].message == message)
                return static_cast<int>(i);
        }
        return -1;
    }

    // The platform root is the shared UI folder's: the text manager, once loaded, keeps to it.
    BareModel m_model;
    ResourceManager* m_resources { nullptr };
    std::unique_ptr<MorvuiDialog> m_dialog;
};

TEST_F(SubMenuTest, HelpMenuEntriesInOrderWithTheirTexts)
{
    HelpSubMenu menu(m_resources, &m_model, m_dialog.get());
    const auto& entries = menu.GetEntries();
    const std::vector<std::pair<int, std::wstring>> expected { { 8320, L"Online help" }, { 8323, L"How-to videos" },
        { 8321, L"" }, { 8322, L"About" } };
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].id, expected[i].first);
        EXPECT_EQ(entries[i].text, expected[i].second) << "a missing text stays empty, the id still acts";
        EXPECT_EQ(entries[i].values, std::vector<std::uint16_t> { 0 });
        EXPECT_FALSE(entries[i].selected);
        EXPECT_FALSE(entries[i].action);
        EXPECT_TRUE(entries[i].enabled);
        EXPECT_TRUE(entries[i].shown);
    }
    OptionsSubMenu options(m_resources, &m_model, m_dialog.get(), nullptr);
    std::vector<int> ids;
    for (const auto& entry : options.GetEntries())
        ids.push_back(entry.id);
    EXPECT_EQ(ids, (std::vector<int> { 8310, 8312, 8313, 8311 }));
    EXPECT_EQ(options.GetEntries()[1].text, L"Template");
}

TEST_F(SubMenuTest, EachOpeningUsesItsOwnAnchor)
{
    LogRecorder log;
    HelpSubMenu help(m_resources, &m_model, m_dialog.get());
    OptionsSubMenu options(m_resources, &m_model, m_dialog.get(), nullptr);
    EXPECT_EQ(help.GetAnchor().controlRect.left, 0) << "zero until the first anchor";
    for (int left : { 100, 300 }) {
        help.SetAnchor(Anchor(left));
        help.Open();
        options.SetAnchor(Anchor(left + 1));
        options.Open();
        EXPECT_EQ(help.GetCallback()->GetAnchor().controlRect.left, left);
        EXPECT_EQ(options.GetCallback()->GetAnchor().controlRect.left, left + 1);
    }
    const auto lines = log.Lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                  [](const auto& line) { return line.message == L"openSubMenuList"; }),
        4);
}

struct MenuRow {
    int id;
    const wchar_t* source; // the line the action writes after the list has closed
    const wchar_t* message;
    const wchar_t* shellWhat; // the shell call it makes, or null
};

TEST_F(SubMenuTest, HelpMenuClosesTheListThenActs)
{
    const std::wstring folder = plat::FromUtf8(callback_test::SharedUiFolder().path().string()) + L"/";
    const MenuRow rows[] = {
        { 8320, L"HelpCallback", L"Opening help", L"help" },
        { 8323, nullptr, nullptr, L"open" },
        { 4711, L"MorvuiSubMenuCallback", L"Executing event", nullptr },
    };
    HelpSubMenu menu(m_resources, &m_model, m_dialog.get());
    for (const MenuRow& row : rows) {
        SCOPED_TRACE(row.id);
        LogRecorder log;
        plat::ui::ClearRecords();
        menu.SetAnchor(Anchor(5));
        menu.Open();
        log.Clear();
        qelan::ChangeEvent<qelan::ItemList> event { {}, { qelan::Item(row.id, 0, L"") } };
        EXPECT_EQ(menu.GetCallback()->Execute(nullptr, &event), 0);
        int closed = IndexOf(log, L"MorvuiDialog", L"closeSubMenuList");
        ASSERT_GE(closed, 0);
        EXPECT_EQ(IndexOf(log, L"MorvuiHelpSubMenuCallback", L"Executing event"), 0);
        if (row.message) {
            EXPECT_GT(IndexOf(log, row.source, row.message), closed);
        }
        auto calls = plat::ui::ShellCalls();
        if (!row.shellWhat) {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].what, row.shellWhat);
        const std::wstring target = row.id == 8320 ? folder + L"QelKPX2CS_CZ.chm::/M026238.html" : kHowToVideosAddress;
        EXPECT_EQ(calls[0].target, target);
    }
    LogRecorder log;
    qelan::ChangeEvent<qelan::ItemList> empty;
    EXPECT_EQ(menu.GetCallback()->Execute(nullptr, &empty), 0);
    EXPECT_GE(IndexOf(log, L"MorvuiDialog", L"closeSubMenuList"), 0) << "an empty choice still closes the list";
}

// The support entry shows the support window; its first link opens the driver downloads page,
// its second the support page.
TEST_F(SubMenuTest, SupportEntryShowsTheSupportWindowWithItsTwoPages)
{
    struct Row {
        int linkCell; // the link's window id: the row's id times 256, plus its place in the row
        const std::wstring& address;
    };
    const Row rows[] = { { 9051 * 256 + 3, kDriverDownloadsAddress }, { 9051 * 256 + 4, kSupportAddress } };
    HelpSubMenu menu(m_resources, &m_model, m_dialog.get());
    for (const Row& row : rows) {
        plat::ui::ClearRecords();
        bool shown = false;
        RunScripted(
            [&] {
                qelan::ChangeEvent<qelan::ItemList> event { {}, { qelan::Item(8321, 0, L"") } };
                menu.GetCallback()->Execute(nullptr, &event);
            },
            [&] {
                plat::HWND support = plat::GetActiveWindow();
                shown = support && plat::IsWindowVisible(support);
                plat::POINT centre;
                const plat::HWND content = plat::GetDlgItem(support, 20);
                ASSERT_TRUE(plat::ui::ControlCentre(content, row.linkCell, centre)) << plat::ui::DumpTree(support);
                plat::ui::Click(centre);
            });
        EXPECT_TRUE(shown);
        auto calls = plat::ui::ShellCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].target, row.address);
    }
}

TEST_F(SubMenuTest, OptionsMenuClosesTheListThenActs)
{
    struct Row {
        int id;
        const wchar_t* source;
        const wchar_t* message; // logged after the list closed; null: none
        const char* window;     // the title of the window that opens; null: none
    };
    const Row rows[] = {
        // Their windows' folder registers them above this library (OptionsMenuWindows).
        { 8310, L"MorvuiSubMenuCallback", L"The regional settings window is not available", nullptr },
        { 8311, L"MorvuiSubMenuCallback", L"The advanced options window is not available", nullptr },
        { 8313, L"MorvuiSubMenuCallback", L"The custom page sizes window is not available", nullptr },
    };
    OptionsSubMenu menu(m_resources, &m_model, m_dialog.get(), nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        LogRecorder log;
        std::string shown;
        qelan::ChangeEvent<qelan::ItemList> event { {}, { qelan::Item(row.id, 0, L"") } };
        RunScripted([&] { EXPECT_EQ(menu.GetCallback()->Execute(nullptr, &event), 0); },
            [&] {
                if (plat::HWND open = plat::GetActiveWindow(); open && plat::IsWindowVisible(open))
                    shown = plat::ui::DumpTree(open);
            });
        int closed = IndexOf(log, L"MorvuiDialog", L"closeSubMenuList");
        ASSERT_GE(closed, 0);
        if (row.message) {
            EXPECT_GT(IndexOf(log, row.source, row.message), closed);
        }
        if (row.window) {
            EXPECT_NE(shown.find(row.window), std::string::npos) << shown;
        } else {
            EXPECT_EQ(shown, "");
        }
    }
    LogRecorder log;
    qelan::ChangeEvent<qelan::ItemList> unknown { {}, { qelan::Item(4711, 0, L"") } };
    menu.GetCallback()->Execute(nullptr, &unknown);
    EXPECT_EQ(
        log.Messages(L"MorvuiSubMenuCallback"), (std::vector<std::wstring> { L"Executing event", L"Executing event" }));
}

// The template entry runs the template window modally; it closes, and the menu returns.
TEST_F(SubMenuTest, TemplateEntryOpensTheTemplateWindow)
{
    OptionsSubMenu menu(m_resources, &m_model, m_dialog.get(), nullptr);
    std::wstring title;
    RunScripted(
        [&] {
            qelan::ChangeEvent<qelan::ItemList> event { {}, { qelan::Item(8312, 0, L"") } };
            EXPECT_EQ(menu.GetCallback()->Execute(nullptr, &event), 0);
        },
        [&] {
            plat::HWND window = plat::GetActiveWindow();
            ASSERT_TRUE(window && plat::IsWindowVisible(window));
            wchar_t text[64] {};
            plat::GetWindowTextW(window, text, 64);
            title = text;
        });
    EXPECT_EQ(title, L"Template");
}

TEST_F(SubMenuTest, AboutDialogShowsVersionAndContentAndClosesOnAKey)
{
    LogRecorder log;
    plat::test::TempRoot pictures;
    const std::string png = (pictures.path() / "about.png").string();
    HelpSubMenu menu(m_resources, &m_model, m_dialog.get());
    bool shown = false;
    RunScripted(
        [&] {
            qelan::ChangeEvent<qelan::ItemList> event { {}, { qelan::Item(8322, 0, L"About") } };
            menu.GetCallback()->Execute(nullptr, &event);
        },
        [&] {
            plat::HWND about = plat::GetActiveWindow();
            shown = about && plat::IsWindowVisible(about);
            ASSERT_TRUE(plat::ui::SaveWindowPng(about, png));
            for (const std::string& fault : plat::ui::LayoutFaults(about))
                ADD_FAILURE() << png << ": " << fault;
            plat::ui::PressKey(plat::VK_RETURN);
        });
    EXPECT_TRUE(shown);
    EXPECT_EQ(log.Messages(L"OKAction"), std::vector<std::wstring> { L"Executing event" }) << "closed by its OK action";
    ExpectGolden(png, "about_dialog");
}

TEST_F(SubMenuTest, AboutVersionAndContent)
{
    EXPECT_EQ(MorvuiHelpSubMenuCallback::AboutVersion(), L"2.21.0 Build 2024.2.21.0");
    // Paragraph 9 is missing from the language document: its text is empty, its line break
    // stays.
    EXPECT_EQ(MorvuiHelpSubMenuCallback::AboutContent(0), L"P1\n\nP2\n\nP3\n\nP5\nP6\n\nP10\nP8\nP7");
}

} // namespace

namespace {
// The help menu's support window, registered by its folder; the options menu's windows stay
// unregistered, so that their entries show what the menu does without them.
[[maybe_unused]] const bool kStampWindows
    = (RegisterStampWindows(MorvuiPresenter::ComposedWindows(), WindowOpeners::Instance()), true);
} // namespace
