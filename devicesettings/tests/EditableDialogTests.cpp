// The "Editable Settings" dialog over Config trees of shipped models, driven by
// the platform's script from a timer of its modal loop: layout, pictures, edits
// stored on OK, Cancel, help.
#include <gtest/gtest.h>

#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "ConfigFixture.h"
#include "GoldenPicture.h"
#include "device/PrinterConfig.h"
#include "dm/CEnumerations.h"
#include "dsui/ConfigTree.h"
#include "dsui/EditableSettingsDialog.h"
#include "toolkit/graphics/Dpi.h"
#include "kvr/IKVR.h"
#include "plat/Controls.h"
#include "plat/Gdi.h"
#include "plat/Text.h"
#include "plat/LayoutCheck.h"
#include "plat/UiDriver.h"
#include "plat/WinUser.h"
#include "plat/test/TempRoot.h"

using dsui::ConfigContext;
using dsui::ConfigTree;

namespace {

class EnglishTexts : public kvr::ITextManager {
public:
    const wchar_t* GetText(const wchar_t* id) override
    {
        std::wstring key(id);
        std::wstring& text = m_texts[key];
        const auto dot = key.rfind(L'.');
        text = dot == std::wstring::npos ? key : key.substr(dot + 1);
        return text.c_str();
    }
    int GetLanguage() override { return 17; }

private:
    std::map<std::wstring, std::wstring> m_texts;
};

std::function<void(plat::HWND)> g_action;
std::string g_script;
std::string g_dump;
std::string g_png;
plat::HWND g_dialog = nullptr;

void RunWhenUp(plat::HWND, plat::UINT, plat::UINT_PTR id, plat::DWORD)
{
    g_dialog = plat::GetActiveWindow();
    if (!g_dialog)
        return;
    plat::KillTimer(nullptr, id);
    g_dump = plat::ui::DumpTree(g_dialog);
    if (!g_png.empty()) {
        EXPECT_TRUE(plat::ui::SaveWindowPng(g_dialog, g_png));
        // What a person sees: no sibling controls overlapping, no text cut off.
        for (const std::string& fault : plat::ui::LayoutFaults(g_dialog))
            ADD_FAILURE() << g_png << ": " << fault;
    }
    if (g_action)
        g_action(g_dialog);
    std::string error;
    EXPECT_TRUE(plat::ui::RunScript(g_script, error)) << error;
}

struct Shown {
    std::string rect;
    bool hidden;
};

// The dialog's direct children by id: "(l,t,r,b)" and whether hidden; id 0 is
// the dialog.
std::map<int, Shown> Controls(const std::string& dump)
{
    std::map<int, Shown> controls;
    std::istringstream lines(dump);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t indent = line.find_first_not_of(' ');
        if (indent > 2)
            continue;
        std::istringstream words(line);
        std::string cls;
        int id = 0;
        words >> cls >> id;
        const auto open = line.rfind(" (");
        const auto close = line.find(')', open);
        controls[id] = { line.substr(open + 1, close - open), line.find("hidden", close) != std::string::npos };
    }
    return controls;
}

// A combo's choice as the user makes it: the selection, then the notification
// to the dialog.
void Choose(plat::HWND dialog, int id, int index)
{
    plat::HWND combo = plat::GetDlgItem(dialog, id);
    plat::SendMessageW(combo, plat::CB_SETCURSEL, static_cast<plat::WPARAM>(index), 0);
    plat::SendMessageW(
        dialog, plat::WM_COMMAND, plat::MAKEWPARAM(id, plat::CBN_SELCHANGE), reinterpret_cast<plat::LPARAM>(combo));
}

int RunDialog(dsui::ConfigTree& tree, const std::string& script, const std::string& png,
    std::function<void(plat::HWND)> action)
{
    g_action = std::move(action);
    g_script = script;
    g_png = png;
    g_dump.clear();
    plat::SetTimer(nullptr, 0, 10, &RunWhenUp);
    EditableDeviceSettings::Dialog dialog(tree);
    return static_cast<int>(dialog.DoModal());
}

class EditableDialogTest : public dsuitest::ConfigFixture<EnglishTexts> {
protected:
    int Run(const std::string& script, const std::string& png = "", std::function<void(plat::HWND)> action = {})
    {
        return RunDialog(m_context->tree(), script, png, std::move(action));
    }
};

// Page sizes named as the language documents name them ("A0 (841x1189 mm)").
class SizeTexts : public EnglishTexts {
public:
    const wchar_t* GetText(const wchar_t* id) override
    {
        const wchar_t* text = EnglishTexts::GetText(id);
        if (std::wstring(id).rfind(L"text.mediaSize.", 0) != 0)
            return text;
        std::wstring& named = m_sizes[id];
        named = std::wstring(text) + L" (841x1189 mm)";
        return named.c_str();
    }

private:
    std::map<std::wstring, std::wstring> m_sizes;
};

class EditableDialogSizeTexts : public dsuitest::ConfigFixture<SizeTexts> { };

} // namespace

// Control rectangles after the layout compaction, worked out by hand from the
// template (dialog units at 6 x 12 base units, so 1.5 pixels a unit) and the
// compaction's steps; the feeder grid 4 pixels inside its group box; and the
// pictures.
TEST_F(EditableDialogTest, CompactedLayoutOfThreeConfigurations)
{
    // Unreduced: the window 809 x 415, the row pitch 23, the finisher pitch 21,
    // the orientation column 82 (501 - 419) and the finisher frame 276 wide.
    const struct {
        const wchar_t* model;
        const wchar_t* host;
        const char* golden;
        // 0: the dialog window, on the screen: at its compacted size, centred on the work area
        // (1280 x 984), the window it opens from.
        std::map<int, std::string> rects;
        std::vector<int> hidden;
        EditableDeviceSettings::Dialog::Grid grid;
    } rows[] = {
        // One roll and a tray, no finisher or fold-program frame: m = 7 x 23, c =
        // 276, v = 161.
        { L"TC76", L"roll-only", "tc76-roll-and-tray",
            { { 0, "(373,365,906,619)" }, { 1, "(317,196,413,217)" }, { 1051, "(11,5,509,193)" },
                { 1082, "(47,148,186,160)" }, { 1081, "(197,145,377,165)" }, { 1063, "(425,66,503,81)" },
                { 1065, "(423,119,501,139)" } },
            { 1037, 1064, 1052, 1057, 1056 }, { 28, 62, 505, 85, 183 } },
        // Four rolls and a tray: m = 4 x 23, c = 276, v = 92.
        { L"RCX700", L"rolls-and-tray", "rcx700-rolls-and-tray",
            { { 0, "(373,330,906,653)" }, { 1, "(317,265,413,286)" }, { 1051, "(11,5,509,262)" },
                { 1082, "(47,217,186,229)" }, { 1081, "(197,214,377,234)" }, { 1068, "(423,186,501,206)" } },
            { 1046, 1064, 1052, 1057 }, { 28, 62, 505, 85, 252 } },
        // Two rolls, two finishers, belts, binding elements, fold programs: m = 7
        // x 23 + 20 (the feed-preference line), c = 82, g = 0; f = 21 + 21 would
        // cut the punch element (bottom 173) off the frame, which keeps its margin
        // of 7 under it: f = 21, v = 21.
        { L"QW7000", L"folder", "qw7000-folder",
            { { 0, "(276,295,1003,689)" }, { 1, "(511,336,607,357)" }, { 2, "(614,336,710,357)" },
                { 1051, "(11,5,427,173)" }, { 1020, "(69,20,421,59)" }, { 1052, "(434,5,710,180)" },
                { 1054, "(443,54,608,69)" }, { 1078, "(467,114,572,134)" }, { 1077, "(467,137,632,152)" },
                { 1079, "(467,158,632,173)" }, { 1057, "(433,180,712,335)" }, { 1056, "(434,249,710,332)" },
                { 1058, "(439,24,455,40)" }, { 1059, "(437,198,453,214)" } },
            { 1063, 1064, 1075, 1076, 1081, 1082 }, { 28, 62, 423, 85, 163 } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.golden);
        TearDown();
        SetUp();
        Connect(row.model, row.host);
        const std::string png = (m_root->path() / (std::string(row.golden) + ".png")).string();
        EditableDeviceSettings::Dialog::Grid grid;
        g_script = "clickid 2\n";
        g_png = png;
        g_action = {};
        plat::SetTimer(nullptr, 0, 10, &RunWhenUp);
        {
            EditableDeviceSettings::Dialog dialog(m_context->tree());
            EXPECT_EQ(dialog.DoModal(), 2);
            grid = dialog.grid();
        }
        const auto controls = Controls(g_dump);
        for (const auto& [id, rect] : row.rects) {
            ASSERT_TRUE(controls.count(id)) << id;
            EXPECT_EQ(controls.at(id).rect, rect) << id;
            EXPECT_FALSE(controls.at(id).hidden) << id;
        }
        for (int id : row.hidden)
            EXPECT_TRUE(controls.at(id).hidden) << id;
        EXPECT_EQ(std::tie(grid.left, grid.top, grid.right, grid.headerLine, grid.bottom),
            std::tie(row.grid.left, row.grid.top, row.grid.right, row.grid.headerLine, row.grid.bottom));
        uitestkit::ExpectGolden(
            png, std::string(QEL_SOURCE_DIR) + "/devicesettings/tests/golden/" + row.golden + ".png");
    }
}

// At 144 dpi the info icons and the list's button images follow the toolkit's
// small-icon size: 24 pixels, a button 4 more.
TEST_F(EditableDialogTest, IconsFollowTheScreenDpi)
{
    plat::ui::ScreenConfig screen;
    screen.monitors[0].dpi = 144;
    plat::ui::ConfigureScreen(screen);
    qelan::ResetScreenDpi();
    Connect(L"QW7000", L"folder");
    std::map<int, plat::SIZE> sizes;
    std::vector<int> images;
    Run("clickid 2\n", "", [&](plat::HWND dialog) {
        auto size = [](plat::HWND window) {
            plat::RECT r {};
            plat::GetWindowRect(window, &r);
            return plat::SIZE { r.right - r.left, r.bottom - r.top };
        };
        for (int id : { 1053, 1058, 1059 })
            sizes[id] = size(plat::GetDlgItem(dialog, id));
        plat::HWND list = plat::GetDlgItem(dialog, 1056);
        for (int id : { 11, 12, 13, 14 }) {
            plat::HWND button = plat::GetDlgItem(list, id);
            sizes[id] = size(button);
            plat::BITMAP bm {};
            const auto image = reinterpret_cast<plat::HGDIOBJ>(plat::SendMessageW(button, plat::BM_GETIMAGE, 1, 0));
            images.push_back(image && plat::GetObjectW(image, sizeof bm, &bm) ? bm.bmWidth : 0);
        }
    });
    plat::ui::ConfigureScreen(plat::ui::ScreenConfig {});
    qelan::ResetScreenDpi();
    for (int id : { 1053, 1058, 1059 }) {
        EXPECT_EQ(sizes[id].cx, 24) << id;
        EXPECT_EQ(sizes[id].cy, 24) << id;
    }
    for (int id : { 11, 12, 13, 14 }) {
        EXPECT_EQ(sizes[id].cx, 28) << id;
        EXPECT_EQ(sizes[id].cy, 28) << id;
    }
    EXPECT_EQ(images, (std::vector<int> { 24, 24, 24, 24 }));
}

// OK without edits: the loads of the dialog write into the tree what it held,
// so the write-back stores what an unedited tree stores (ConfigTreeTest).
TEST_F(EditableDialogTest, OkWithoutEditsLeavesTheTreeAsBuilt)
{
    for (const auto& row : dsuitest::kWriteBackPrinters) {
        SCOPED_TRACE(plat::ToUtf8(row.model) + " " + plat::ToUtf8(row.host));
        ConnectAnew(row);
        const ConfigTree built = m_context->tree();
        ASSERT_EQ(Run("clickid 1\n"), 1);
        EXPECT_TRUE(m_context->tree() == built);
    }
}

// The feed-preference combo (made with the sort style) shows the catalog's entries in the
// catalog's order, here the reverse of their alphabetical order, and a choice stores the id of
// the entry at that place.
TEST_F(EditableDialogTest, FeedPreferenceComboKeepsTheCatalogOrder)
{
    Connect(L"TC76", L"roll-only");
    ConfigTree& tree = m_context->tree();
    ConfigTree& items = tree.get_child(L"Config.MediaConfig.feedPreferenceCatalog.Items");
    ASSERT_EQ(items.size(), 2u);
    items.reverse();
    std::vector<std::wstring> names;
    std::vector<std::wstring> ids;
    for (const auto& [key, item] : items) {
        names.push_back(item.get<std::wstring>(L"name"));
        ids.push_back(item.get<std::wstring>(L"<xmlattr>.id"));
    }
    ASSERT_FALSE(std::is_sorted(names.begin(), names.end())) << "a sorted combo would show another order";
    std::vector<std::wstring> shown;
    bool sortStyle = false;
    const int result = Run("clickid 1\n", "", [&](plat::HWND dialog) {
        plat::HWND combo = plat::GetDlgItem(dialog, 1081);
        ASSERT_NE(combo, nullptr);
        sortStyle = (plat::GetWindowLongW(combo, plat::GWL_STYLE) & plat::CBS_SORT) != 0;
        const int count = static_cast<int>(plat::SendMessageW(combo, plat::CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            wchar_t text[128] {};
            plat::SendMessageW(
                combo, plat::CB_GETLBTEXT, static_cast<plat::WPARAM>(i), reinterpret_cast<plat::LPARAM>(text));
            shown.emplace_back(text);
        }
        Choose(dialog, 1081, 0);
    });
    ASSERT_EQ(result, 1);
    EXPECT_TRUE(sortStyle);
    EXPECT_EQ(shown, names);
    EXPECT_EQ(tree.get<std::wstring>(L"Config.MediaConfig.feedPreferenceCatalog.feedPreferenceID"), ids.front());
}

// Edits of a feeder's medium, the belt, a finisher and the fold-program list
// reach the tree at once; OK stores them through the write-back and a new
// configuration reads them back.
TEST_F(EditableDialogTest, EditsAreStoredOnOk)
{
    Connect(L"QW7000", L"folder");
    const ConfigTree& tree = m_context->tree();
    const std::wstring firstType
        = tree.get<std::wstring>(L"Config.MediaConfig.MediaTypeCatalog.Items.mediaType.<xmlattr>.id");
    const std::wstring firstSize
        = tree.get<std::wstring>(L"Config.MediaConfig.MediaSizeCatalog.Items.mediaSize.<xmlattr>.id");
    bool rowNameEnabled = false;
    bool beltDisabled = false;
    const int result = Run("clickid 1\n", "", [&](plat::HWND dialog) {
        // A new fold program through the list's New button and its in-place edit.
        plat::HWND list = plat::GetDlgItem(dialog, 1056);
        plat::RECT button {};
        plat::GetWindowRect(plat::GetDlgItem(list, 11), &button);
        plat::ui::Click({ (button.left + button.right) / 2, (button.top + button.bottom) / 2 });
        plat::ui::PumpUntilIdle();
        plat::ui::TypeText(L"Letter fold");
        plat::ui::PressKey(plat::VK_RETURN);
        plat::ui::PumpUntilIdle();
        // Roll 2: type and size (index 0 is the empty entry), then belt 1.
        Choose(dialog, 1032, 1);
        Choose(dialog, 1033, 1);
        rowNameEnabled = plat::IsWindowEnabled(plat::GetDlgItem(dialog, 1034));
        Choose(dialog, 1078, 1);
        // The folder unchecked: its options are disabled.
        plat::ui::ClickControl(dialog, 1054);
        plat::ui::PumpUntilIdle();
        beltDisabled = !plat::IsWindowEnabled(plat::GetDlgItem(dialog, 1078));
    });
    ASSERT_EQ(result, 1);
    EXPECT_TRUE(rowNameEnabled);
    EXPECT_TRUE(beltDisabled);
    // The belt combo has no empty entry: index 1 is the first deposit after
    // "NO_BELT".
    EXPECT_EQ(tree.get<std::wstring>(L"Config.FolderConfig.FoldDeposits.FoldDeposits.beltID"), L"BELT_1");
    m_context->WriteBackAndStore();

    auto later = ReadBack();
    std::vector<std::tuple<int, int, int>> feeders;
    for (const auto& f : later->GetDynamicDeviceConfig()->getFeeders())
        feeders.emplace_back(f->getMediaSource(), f->getMediaType(), f->getMediaSize());
    EXPECT_NE(std::find(feeders.begin(), feeders.end(),
                  std::tuple { 2, static_cast<int>(dm::CEnumerations::MEDIA_TYPE_ENUMFromString(firstType.c_str())),
                      static_cast<int>(dm::CEnumerations::FORMAT_ID_ENUMFromString(firstSize.c_str())) }),
        feeders.end());
    EXPECT_FALSE(later->GetFoldAbility());
    EXPECT_EQ(later->GetDynamicDeviceConfig()->getBeltNumbers(), 1);
    std::vector<std::wstring> folds;
    for (const auto& p : later->GetDynamicDeviceConfig()->getFoldPrograms())
        folds.emplace_back(p->getName());
    EXPECT_EQ(folds, (std::vector<std::wstring> { L"DIN fold", L"AFNOR fold", L"Letter fold" }));
}

// A right click in a section hands that section's help topic to the help call;
// outside, nothing.
TEST_F(EditableDialogTest, ContextHelpByArea)
{
    Connect(L"QW7000", L"folder");
    plat::ui::ClearRecords();
    Run("clickid 2\n", "", [](plat::HWND dialog) {
        for (int id : { 1027, 1054, 1056, 1 }) {
            plat::POINT centre {};
            ASSERT_TRUE(plat::ui::ControlCentre(dialog, id, centre));
            // A right click, then F1 with the mouse there, then the caption's help button.
            plat::SendMessageW(dialog, plat::WM_CONTEXTMENU, reinterpret_cast<plat::WPARAM>(dialog),
                plat::MAKELPARAM(centre.x, centre.y));
            plat::SetCursorPos(centre.x, centre.y);
            plat::ui::PressKey(plat::VK_F1);
            plat::ui::PumpUntilIdle();
            // The caption's help button, then a click on the control.
            plat::RECT window {};
            plat::GetWindowRect(dialog, &window);
            plat::POINT origin {};
            plat::ClientToScreen(dialog, &origin);
            const int border = origin.x - window.left, caption = origin.y - window.top - border;
            plat::ui::Click({ window.right - border - caption - caption / 2, window.top + border + caption / 2 });
            plat::ui::Click(centre);
            plat::ui::PumpUntilIdle();
        }
    });
    std::vector<std::string> topics;
    for (const auto& call : plat::ui::ShellCalls())
        if (call.what == L"help")
            topics.push_back(plat::ToUtf8(call.target) + " " + plat::ToUtf8(call.parameters));
    const std::string media = "/help/qelkpx2EN_US.chm::/GUID-E82CADCA-2DB7-4FC7-B65B-4B289DEDE257.html 0 0";
    const std::string finisher = "/help/qelkpx2EN_US.chm::/GUID-D8E013BE-C11E-4568-A91B-738C8E5D4F44.html 0 0";
    const std::string folding = "/help/qelkpx2EN_US.chm::/GUID-79ABE96A-FF7D-4C72-983F-5AFC62F8A7B3.html 0 0";
    EXPECT_EQ(topics,
        (std::vector<std::string> { media, media, media, finisher, finisher, finisher, folding, folding, folding }));
}

// A fold program given the name of another: the duplicate message (its texts from the tree) and
// the new entry removed; the node lists the others. Unchecking the folder hides the list's
// buttons.
TEST_F(EditableDialogTest, DuplicateFoldProgramIsRemovedAndTheListFollowsTheFolder)
{
    Connect(L"QW7000", L"folder");
    plat::ui::ClearRecords();
    std::string afterUncheck;
    Run("clickid 2\n", "", [&](plat::HWND dialog) {
        plat::HWND list = plat::GetDlgItem(dialog, 1056);
        plat::RECT button {};
        plat::GetWindowRect(plat::GetDlgItem(list, 11), &button);
        plat::ui::Click({ (button.left + button.right) / 2, (button.top + button.bottom) / 2 });
        plat::ui::PumpUntilIdle();
        plat::ui::TypeText(L"DIN fold");
        plat::ui::QueueMessageBoxAnswer(plat::IDOK); // the duplicate's message box
        plat::ui::PressKey(plat::VK_RETURN);
        plat::ui::PumpUntilIdle();
        plat::ui::ClickControl(dialog, 1054);
        plat::ui::PumpUntilIdle();
        afterUncheck = plat::ui::DumpTree(list);
    });
    const auto boxes = plat::ui::ShownBoxes();
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(plat::ToUtf8(boxes[0].caption), "title");
    EXPECT_EQ(plat::ToUtf8(boxes[0].text), "message");
    std::vector<std::wstring> names;
    for (const auto& [key, entry] : Tree().get_child(L"Config.FoldProgramConfig.FoldPrograms.FoldPrograms")) {
        EXPECT_EQ(key, L"foldProgram");
        EXPECT_EQ(entry.get<std::wstring>(L"<xmlattr>.id"), entry.get<std::wstring>(L"name"));
        names.push_back(entry.get<std::wstring>(L"name"));
    }
    EXPECT_EQ(names, (std::vector<std::wstring> { L"DIN fold", L"AFNOR fold" }));
    EXPECT_EQ(Tree().get<std::wstring>(L"Config.FoldProgramConfig.FoldPrograms.<xmlattr>.count"), L"3");
    for (const char* button : { "Button 11", "Button 12", "Button 13", "Button 14" }) {
        const auto at = afterUncheck.find(button);
        ASSERT_NE(at, std::string::npos) << afterUncheck;
        EXPECT_NE(afterUncheck.substr(at, afterUncheck.find('\n', at) - at).find("hidden"), std::string::npos)
            << afterUncheck;
    }
}

// The remove button removes the entry the user clicked (the first), once: the node lists the
// second alone.
TEST_F(EditableDialogTest, RemoveButtonRemovesTheClickedFoldProgramOnce)
{
    Connect(L"QW7000", L"folder");
    std::vector<std::wstring> before;
    for (const auto& [key, entry] : Tree().get_child(L"Config.FoldProgramConfig.FoldPrograms.FoldPrograms"))
        before.push_back(entry.get<std::wstring>(L"name"));
    ASSERT_EQ(before.size(), 2U);
    plat::ui::ClearRecords();
    Run("clickid 2\n", "", [&](plat::HWND dialog) {
        plat::HWND list = plat::GetDlgItem(dialog, 1056);
        plat::HWND entries = plat::GetDlgItem(list, 1);
        plat::RECT row {};
        ASSERT_TRUE(plat::SendMessageW(entries, plat::LVM_GETITEMRECT, 0, reinterpret_cast<plat::LPARAM>(&row)));
        plat::POINT centre { (row.left + row.right) / 2, (row.top + row.bottom) / 2 };
        plat::ClientToScreen(entries, &centre);
        plat::ui::Click(centre);
        plat::ui::PumpUntilIdle();
        plat::RECT button {};
        plat::GetWindowRect(plat::GetDlgItem(list, 12), &button);
        plat::ui::Click({ (button.left + button.right) / 2, (button.top + button.bottom) / 2 });
        plat::ui::PumpUntilIdle();
    });
    std::vector<std::wstring> names;
    for (const auto& [key, entry] : Tree().get_child(L"Config.FoldProgramConfig.FoldPrograms.FoldPrograms"))
        names.push_back(entry.get<std::wstring>(L"name"));
    EXPECT_EQ(names, (std::vector<std::wstring> { before[1] }));
    EXPECT_TRUE(plat::ui::ShownBoxes().empty());
}

namespace {

// The colour of the picture file `png` at (x, y), "r,g,b" as ImageMagick reads it.
std::string PixelOf(const std::string& png, int x, int y)
{
    std::string rgb = plat::test::CaptureShell("convert '" + png + "' -crop 1x1+" + std::to_string(x) + "+"
        + std::to_string(y) + " -format '%[fx:int(255*r+0.5)],%[fx:int(255*g+0.5)],%[fx:int(255*b+0.5)]' info:");
    rgb.erase(rgb.find_last_not_of(" \n") + 1);
    return rgb;
}

} // namespace

// The duplicate-entry message is a real box over the dialog, answered by the script: its text,
// its caption and an OK button, no icon (its picture is the golden), and once it is gone the
// dialog looks as it did before: its background (here at three points away from any control)
// keeps the dialog colour.
TEST_F(EditableDialogTest, DuplicateFoldProgramNoticeShowsTextAndOkAndLeavesTheDialogAsItWas)
{
    Connect(L"QW7000", L"folder");
    plat::ui::ClearRecords();
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::string box = (dir / "duplicate_notice.png").string(), before = (dir / "before.png").string(),
                      after = (dir / "after.png").string();
    // Return ends the new entry: the box opens, its picture is taken, its OK closes it.
    Run("key 13\npng " + box + "\nclickid 1\npng " + after + "\nclickid 2\n", before, [&](plat::HWND dialog) {
        plat::HWND list = plat::GetDlgItem(dialog, 1056);
        plat::RECT button {};
        plat::GetWindowRect(plat::GetDlgItem(list, 11), &button);
        plat::ui::Click({ (button.left + button.right) / 2, (button.top + button.bottom) / 2 });
        plat::ui::PumpUntilIdle();
        plat::ui::TypeText(L"DIN fold");
    });
    const auto boxes = plat::ui::ShownBoxes();
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].type, plat::MB_OK);
    EXPECT_EQ(boxes[0].answer, plat::IDOK);
    uitestkit::ExpectGolden(box, std::string(QEL_SOURCE_DIR) + "/devicesettings/tests/golden/duplicate_notice.png");
    for (const auto& [x, y] : { std::pair { 6, 100 }, std::pair { 200, 300 }, std::pair { 400, 380 } }) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        EXPECT_EQ(PixelOf(before, x, y), "240,240,240");
        EXPECT_EQ(PixelOf(after, x, y), "240,240,240") << after;
    }
}

// The size lists of the media table hold names wider than their closed boxes: the opened list is
// as wide as its longest entry, so no entry is cut.
TEST_F(EditableDialogSizeTexts, OpenedSizeListsFitTheirEntries)
{
    Connect(L"RCX700", L"rolls-and-tray");
    int checked = 0;
    const std::string png = (std::filesystem::temp_directory_path() / "qel_editable_size_list.png").string();
    ASSERT_EQ(RunDialog(m_context->tree(), "clickid 2\n", "", [&](plat::HWND dialog) {
        for (plat::HWND c = plat::GetWindow(dialog, plat::GW_CHILD); c; c = plat::GetWindow(c, plat::GW_HWNDNEXT)) {
            wchar_t kind[32] {};
            plat::GetClassNameW(c, kind, 32);
            const int count = static_cast<int>(plat::SendMessageW(c, plat::CB_GETCOUNT, 0, 0));
            if (std::wstring(kind) != L"ComboBox" || count <= 0)
                continue;
            int widest = 0;
            plat::HDC dc = plat::GetDC(c);
            auto font = reinterpret_cast<plat::HGDIOBJ>(plat::SendMessageW(c, plat::WM_GETFONT, 0, 0));
            plat::HGDIOBJ previous = font ? plat::SelectObject(dc, font) : nullptr;
            bool sizes = false;
            for (int i = 0; i < count; ++i) {
                wchar_t text[128] {};
                plat::SendMessageW(c, plat::CB_GETLBTEXT, static_cast<plat::WPARAM>(i), reinterpret_cast<plat::LPARAM>(text));
                plat::SIZE size {};
                plat::GetTextExtentPoint32W(dc, text, static_cast<int>(std::wcslen(text)), &size);
                widest = std::max<int>(widest, size.cx);
                sizes = sizes || std::wstring(text).find(L"(841x1189 mm)") != std::wstring::npos;
            }
            if (previous)
                plat::SelectObject(dc, previous);
            plat::ReleaseDC(c, dc);
            if (!sizes)
                continue;
            plat::RECT closed {};
            plat::GetWindowRect(c, &closed);
            EXPECT_GT(widest, closed.right - closed.left) << "the closed box is wide enough already";
            EXPECT_GE(static_cast<int>(plat::SendMessageW(c, plat::CB_GETDROPPEDWIDTH, 0, 0)),
                widest + plat::GetSystemMetrics(plat::SM_CXVSCROLL))
                << "combo " << plat::GetDlgCtrlID(c);
            if (checked++ == 0) {
                // The list as a person opens it.
                plat::SendMessageW(c, plat::CB_SHOWDROPDOWN, plat::TRUE_, 0);
                plat::ui::PumpUntilIdle();
                for (plat::HWND top = plat::GetTopWindow(nullptr); top; top = plat::GetWindow(top, plat::GW_HWNDNEXT))
                    if (top != dialog && plat::IsWindowVisible(top)) {
                        EXPECT_TRUE(plat::ui::SaveWindowPng(top, png));
                    }
                plat::SendMessageW(c, plat::CB_SHOWDROPDOWN, plat::FALSE_, 0);
                plat::ui::PumpUntilIdle();
            }
        }
    }), 2);
    EXPECT_GT(checked, 0);
}
