// The host-name dialog through OnConnectDlg, in this process: the exports' code
// is compiled into the test, the library itself lies in a folder of the test's
// with the data model, the text manager and the back-channel stand-in, which
// answers from the fixture printers. The dialog is driven by the platform's
// script from a timer of its modal loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "GoldenPicture.h"
#include "dsui/DeviceSettingsPage.h"
#include "dsui/DeviceSettingsUiApp.h"
#include "dsui/HostNameConnection.h"
#include "plat/Administrator.h"
#include "plat/Controls.h"
#include "plat/Errors.h"
#include "plat/Icons.h"
#include "plat/Loader.h"
#include "plat/Spooler.h"
#include "plat/Store.h"
#include "plat/Text.h"
#include "plat/UiDriver.h"
#include "plat/WinUser.h"
#include "plat/test/Background.h"
#include "plat/test/FreedLibraries.h"
#include "plat/test/TempRoot.h"
#include "plat/test/TestPrinter.h"

namespace fs = std::filesystem;
using dsui::DeviceSettingsItem;
using dsui::DeviceSettingsPage;

namespace {

std::string g_script;
std::string g_dump;
std::function<void(plat::HWND)> g_action;

// Once the dialog is the active window: the action, a dump of the tree, then the script.
void RunWhenUp(plat::HWND, plat::UINT, plat::UINT_PTR id, plat::DWORD)
{
    plat::HWND dialog = plat::GetActiveWindow();
    if (!dialog)
        return;
    plat::KillTimer(nullptr, id);
    if (g_action)
        g_action(dialog);
    g_dump = plat::ui::DumpTree(dialog);
    std::string error;
    EXPECT_TRUE(plat::ui::RunScript(g_script, error)) << error;
}

// compare's count of differing pixels between a picture and a golden of
// devicesettings/tests/golden ("0" when equal).
std::string GoldenPath(const std::string& golden)
{
    return std::string(QEL_SOURCE_DIR) + "/devicesettings/tests/golden/" + golden;
}

[[maybe_unused]] std::string SameAsGolden(const std::string& png, const std::string& golden)
{
    return uitestkit::DifferingPixels(png, GoldenPath(golden));
}

class HostNameDialogTest : public ::testing::Test {
protected:
    // One folder for the suite: a library once loaded keeps its path for the
    // process.
    static void SetUpTestSuite()
    {
        s_folder = fs::temp_directory_path() / ("qel-dsui-" + std::to_string(::getpid()));
        fs::create_directories(s_folder);
        for (const auto& entry : fs::directory_iterator(QEL_BIN_DIR)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("qelkpx2lang") || name == "qelkpx2dsui.so" || name == "qelkpx2dm.so"
                || name == "qelkpx2kvr.so" || name == "qelkpx2log.so")
                fs::copy_file(entry.path(), s_folder / name, fs::copy_options::overwrite_existing);
        }
        fs::copy_file(fs::path(QEL_TEST_BIN_DIR) / "bccom" / "qelkpx2bccom.so", s_folder / "qelkpx2bccom.so",
            fs::copy_options::overwrite_existing);
        // Loaded only so that the exports find their siblings beside "their"
        // library; it stays loaded for the process.
        s_library = plat::LoadLibraryExW(plat::FromUtf8((s_folder / "qelkpx2dsui.so").string()).c_str(), 0);
    }
    static void TearDownTestSuite() { fs::remove_all(s_folder); }

    void SetUp() override
    {
        ASSERT_NE(s_library, nullptr);
        plat::SetAdministratorOverride(std::nullopt);
        m_root.emplace();
        ASSERT_EQ(plat::InitStore(), plat::ERROR_SUCCESS);
        ::setenv(
            "QEL_BCCOM_STANDIN_FIXTURES", (fs::path(QEL_SOURCE_DIR) / "datamodel/device/tests/printers").c_str(), 1);
        UsePrinter("RCX700");
    }
    // A new printer of `model` behind the page (the driver's data, no host), added as the print
    // system adds one (its driver's printer event sets it up: the user's language among its
    // values), the page initialised.
    void UsePrinter(const std::string& model)
    {
        if (m_handle)
            plat::ClosePrinter(m_handle);
        m_handle = nullptr;
        const std::string name = "Device page " + model + " " + std::to_string(++m_printers);
        ASSERT_EQ(plat::test::RunShell("'" + std::string(QEL_BIN_DIR) + "/qeluihost' add-printer '" + name
                      + "' --data-file '" + (fs::path(QEL_SOURCE_DIR) / "data/printers" / (model + ".xml")).string()
                      + "' --driver-name 'qelkpx2 Driver " + model + "' >/dev/null"),
            0);
        m_printer = plat::FromUtf8(name);
        plat::OpenPrinterW(m_printer.c_str(), &m_handle, nullptr);
        ASSERT_NE(m_handle, nullptr);
        m_rows.assign(3, DeviceSettingsItem {});
        const wchar_t* ids[] = { L"PRINTER_HOSTNAME_TEXT_ID", L"PRINTER_CONFIG_BTN_ID", L"PRINTER_CONFIG_DESC_ID" };
        for (std::size_t r = 0; r < m_rows.size(); ++r)
            dsui::CopyPageText(ids[r], m_rows[r].elementId);
        m_page = DeviceSettingsPage {};
        m_page.printerHandle = m_handle;
        m_page.itemRows = m_rows.data();
        m_page.itemCount = static_cast<std::uint32_t>(m_rows.size());
        DeviceSettingsPage* page = &m_page;
        OnInitDlg(&page);
        plat::ui::ClearRecords();
    }
    void TearDown() override
    {
        plat::ClosePrinter(m_handle);
        ::unsetenv("QEL_BCCOM_STANDIN_FIXTURES");
        m_root.reset();
    }

    // OnConnectDlg with the script run inside the dialog.
    void Connect(const std::string& script)
    {
        g_script = script;
        g_dump.clear();
        plat::SetTimer(nullptr, 0, 10, &RunWhenUp);
        DeviceSettingsPage* page = &m_page;
        OnConnectDlg(&page);
    }

    std::string StoredHost() const
    {
        return plat::test::CaptureShell(
            std::string(QEL_BIN_DIR) + "/qelplat data get '" + plat::ToUtf8(m_printer) + "' HostName 2>&1");
    }
    std::string Row(std::size_t r) const
    {
        return std::to_string(m_rows[r].elementEnabled) + " "
            + plat::ToUtf8(plat::ReadUtf16Field(m_rows[r].elementText, dsui::PageTextUnits));
    }
    std::string PageHost() const { return plat::ToUtf8(plat::ReadUtf16Field(m_page.hostName, dsui::PageTextUnits)); }

    static inline fs::path s_folder;
    static inline plat::HMODULE s_library { nullptr };
    std::optional<plat::test::TempRoot> m_root;
    std::wstring m_printer;
    int m_printers { 0 };
    plat::HANDLE m_handle { nullptr };
    std::vector<DeviceSettingsItem> m_rows;
    DeviceSettingsPage m_page {};
};

// "Editable Settings" of printers of one roll and a tray, four rolls and a
// tray, and two rolls and a folder (the drivers' data), and their pictures.
struct PageModel {
    const char* model;
    const char* golden;
};
constexpr PageModel PageModels[]
    = { { "TC76", "tc76-page.png" }, { "RCX700", "rcx700-page.png" }, { "QW7000", "qw7000-page.png" } };

} // namespace

#ifndef QEL_DSUI_X11

// The dialog opens with the template's controls, the translated texts and the
// focus in the field; a host the stand-in answers is stored and the page shows
// it; clearing it goes back to the driver's data.
TEST_F(HostNameDialogTest, AnsweredHostIsStoredAndClearingWorks)
{
    EXPECT_EQ(PageHost(), "");
    EXPECT_EQ(Row(0), "1 Unknown");
    // The dialog as shown: the system's information icon beside the texts.
    const std::string png = (m_root->tmp() / "hostname.png").string();
    plat::HICON icon = nullptr;
    g_action = [&](plat::HWND dialog) {
        icon = reinterpret_cast<plat::HICON>(
            plat::SendMessageW(plat::GetDlgItem(dialog, 1002), plat::STM_GETICON, 0, 0));
        EXPECT_TRUE(plat::ui::SaveWindowPng(dialog, png));
    };
    const plat::HCURSOR arrow = plat::LoadCursorW(nullptr, plat::IDC_ARROW);
    plat::SetCursor(arrow);
    Connect("type rolls-and-tray\nclickid 1\n");
    g_action = {};
    EXPECT_EQ(icon, plat::LoadIconW(nullptr, plat::IDI_ASTERISK));
    EXPECT_EQ(plat::GetCursor(), arrow); // the wait cursor of the connection is gone
    uitestkit::ExpectGolden(png, GoldenPath("hostname.png"));
    EXPECT_NE(g_dump.find("Edit 1000 \"\""), std::string::npos) << g_dump;
    EXPECT_NE(g_dump.find("focus"), std::string::npos) << g_dump;
    EXPECT_NE(g_dump.find("\"Connect\""), std::string::npos) << g_dump;
    // Opened from no window of its own: centred on the work area, not at the screen's corner.
    int l = 0, t = 0, r = 0, b = 0;
    ASSERT_EQ(std::sscanf(g_dump.c_str() + g_dump.find('('), "(%d,%d,%d,%d)", &l, &t, &r, &b), 4) << g_dump;
    plat::RECT work {};
    plat::SystemParametersInfoW(plat::SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_LE(std::abs((l + r) / 2 - (work.left + work.right) / 2), 1) << g_dump;
    EXPECT_LE(std::abs((t + b) / 2 - (work.top + work.bottom) / 2), 1) << g_dump;
    EXPECT_NE(g_dump.find("\"Printer host name or IP address\""), std::string::npos) << g_dump;
    EXPECT_TRUE(plat::ui::ShownBoxes().empty());
    EXPECT_NE(StoredHost().find("rolls-and-tray"), std::string::npos) << StoredHost();
    EXPECT_EQ(PageHost(), "rolls-and-tray");
    EXPECT_EQ(Row(0), "1 rolls-and-tray");
    EXPECT_EQ(Row(1), "0 Configure..."); // read from the printer: not editable
    EXPECT_NE(Row(2).find("2 rolls - 1 trays\r"), std::string::npos) << Row(2);

    // The field starts with the host and the caret after it: delete it and
    // confirm.
    std::string clear;
    for (int i = 0; i < 14; ++i)
        clear += "key 8\n";
    Connect(clear + "clickid 1\n");
    EXPECT_NE(g_dump.find("Edit 1000 \"rolls-and-tray\""), std::string::npos) << g_dump;
    EXPECT_EQ(StoredHost().find("rolls-and-tray"), std::string::npos) << StoredHost();
    EXPECT_EQ(PageHost(), "");
    EXPECT_EQ(Row(0), "1 Unknown");
    EXPECT_EQ(Row(1), "1 Configure...");
    EXPECT_TRUE(plat::ui::ShownBoxes().empty());
}

// An unreachable printer: the error library's translated warning, a message box
// the script sees and answers with its OK, and the page stays as it was; the
// data model keeps what the connection stored.
TEST_F(HostNameDialogTest, UnreachablePrinterShowsTheTranslatedError)
{
    const std::string box = (m_root->tmp() / "box.txt").string(), png = (m_root->tmp() / "box.png").string();
    Connect("type offline-printer\nclickid 1\ndump " + box + "\npng " + png + "\nclickid 1\n");
    const std::string tree = plat::test::ReadAll(box);
    // The box over the page: caption, warning icon, the text, OK.
    EXPECT_EQ(tree.rfind("#32770 0 \"Communication error\"", 0), 0U) << tree;
    EXPECT_NE(tree.find("Static 20 "), std::string::npos) << tree;
    EXPECT_NE(tree.find("\"The printer offline-printer does not respond."), std::string::npos) << tree;
    EXPECT_NE(tree.find("Button 1 \"OK\""), std::string::npos) << tree;
    uitestkit::ExpectGolden(png, GoldenPath("connect_error.png"));
    const auto boxes = plat::ui::ShownBoxes();
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_EQ(boxes[0].type, 0x2030U);
    EXPECT_EQ(boxes[0].answer, 1);
    // The texts of the printer's language document (English) for that error, the
    // host in its placeholder.
    EXPECT_EQ(plat::ToUtf8(boxes[0].caption), "Communication error");
    EXPECT_EQ(plat::ToUtf8(boxes[0].text),
        "The printer offline-printer does not respond.\n\nRestart the "
        "printer.\n\n"
        "The printer may run in a high security mode or use IPsec.");
    EXPECT_EQ(PageHost(), "");
    EXPECT_EQ(Row(0), "1 Unknown");
}

// Cancel touches nothing.
TEST_F(HostNameDialogTest, CancelLeavesEverythingAsItWas)
{
    Connect("type rolls-and-tray\nclickid 2\n");
    EXPECT_EQ(StoredHost().find("rolls-and-tray"), std::string::npos);
    EXPECT_EQ(PageHost(), "");
    EXPECT_EQ(Row(0), "1 Unknown");
}

// The title never asks the printer: on a printer with a host name the title's call makes no
// back-channel request, where filling the page makes one.
TEST_F(HostNameDialogTest, TheTitleDoesNotAskThePrinter)
{
    Connect("type rolls-and-tray\nclickid 1\n");
    ASSERT_EQ(PageHost(), "rolls-and-tray");
    const fs::path trace = m_root->tmp() / "bccom.trace";
    ::setenv("QEL_BCCOM_STANDIN_TRACE", trace.c_str(), 1);
    wchar_t buffer[260] = L"";
    GetDeviceSettingsTitle(m_handle, buffer, 260);
    EXPECT_EQ(std::wstring(buffer), L"Device settings");
    EXPECT_EQ(plat::test::ReadAll(trace.string()).find("connect\t"), std::string::npos);
    DeviceSettingsPage* page = &m_page;
    OnInitDlg(&page);
    ::unsetenv("QEL_BCCOM_STANDIN_TRACE");
    EXPECT_NE(plat::test::ReadAll(trace.string()).find("connect\thost=rolls-and-tray"), std::string::npos)
        << plat::test::ReadAll(trace.string());
}

// Each export gives its bindings back in the reverse order of making them: the title and the
// page's filling bound the data model first, the two buttons the text manager first. A cancelled
// host name leaves no data-model binding to release.
TEST_F(HostNameDialogTest, BindingsAreReleasedInTheReverseOrderOfBinding)
{
    const std::wstring model = L"qelkpx2dm.so", texts = L"qelkpx2kvr.so";
    struct Row {
        const char* what;
        std::function<void(DeviceSettingsPage**)> call;
        std::vector<std::wstring> freed;
    };
    const auto dialog = [](void (*exported)(DeviceSettingsPage**), const char* script) {
        return [exported, script](DeviceSettingsPage** page) {
            g_script = script;
            plat::SetTimer(nullptr, 0, 10, &RunWhenUp);
            exported(page);
        };
    };
    const Row rows[] = {
        { "title",
            [this](DeviceSettingsPage**) {
                wchar_t title[64] = L"";
                GetDeviceSettingsTitle(m_handle, title, 64);
                EXPECT_STREQ(title, L"Device settings");
            },
            { texts, model } },
        { "filling", [](DeviceSettingsPage** page) { OnInitDlg(page); }, { texts, model } },
        { "host name cancelled", dialog(&OnConnectDlg, "type rolls-and-tray\nclickid 2\n"), { texts } },
        { "host name confirmed", dialog(&OnConnectDlg, "type rolls-and-tray\nclickid 1\n"), { model, texts } },
        { "configuration cancelled", dialog(&OnConfigureDlg, "clickid 2\n"), { model, texts } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        DeviceSettingsPage* page = &m_page;
        plat::test::FreedLibraries freed;
        row.call(&page);
        EXPECT_EQ(freed.names({ model, texts }), row.freed);
    }
    EXPECT_EQ(PageHost(), "rolls-and-tray");
}

// The library's application object exists once it is loaded and its start-up succeeded.
TEST(DeviceSettingsUiApp, StartsWhenTheLibraryIsLoaded)
{
    EXPECT_TRUE(dsui::TheApp().Started());
    EXPECT_EQ(std::wstring(dsui::TheApp().m_pszAppName), L"qelkpx2dsui");
    EXPECT_EQ(dsui::TheApp().InitInstance(), plat::TRUE_);
}

// The title in the caller's buffer: cut to its capacity less one, always terminated; a
// capacity below 1 or no buffer leaves it alone.
TEST_F(HostNameDialogTest, TitleIsCutToTheCallersBuffer)
{
    const std::wstring full = L"Device settings";
    const struct {
        int length;
        std::wstring expected;
    } rows[] = { { 260, full }, { 16, full }, { 15, full.substr(0, 14) }, { 5, full.substr(0, 4) }, { 1, L"" },
        { 0, L"unchanged" }, { -1, L"unchanged" } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.length);
        wchar_t buffer[260] = L"unchanged";
        GetDeviceSettingsTitle(m_handle, buffer, row.length);
        EXPECT_EQ(std::wstring(buffer), row.expected);
    }
    GetDeviceSettingsTitle(m_handle, nullptr, 260);
}

// The page's description of a printer read through the host: the roll and tray it reports and
// the feed preference it reports (sheet then roll, roll then sheet; nothing for value 0).
TEST_F(HostNameDialogTest, DescriptionShowsTheFeedPreferenceThePrinterReports)
{
    const fs::path fixtures = m_root->tmp() / "printers";
    fs::create_directories(fixtures);
    ::setenv("QEL_BCCOM_STANDIN_FIXTURES", fixtures.c_str(), 1);
    const std::string head = "Media sources:\r\n\t1 rolls - 1 trays";
    const std::string tail = "\r\n\r\nExternal finishers:\r\n\tUnknown\r\n"; // none reported
    const struct {
        const char* preference;
        std::string shown;
    } rows[] = {
        { "2", "\r\n\r\nFeed preference:\r\n\tSheet first, then roll" },
        { "1", "\r\n\r\nFeed preference:\r\n\tRoll first, then sheet" },
        { "0", "" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.preference);
        UsePrinter("RCX700"); // a new printer, no host yet
        std::ofstream(fixtures / "roll-and-tray.printer")
            << "printerState=2\nfeedPreference=" << row.preference
            << "\nmedia=plain|plain-75|Plain paper 75 g|17|1|1|A0|A0 roll|84100|0||\n"
               "media=sheet|sheet-80|Sheet paper|18|0|5|A4|A4 sheet|21000|29700||\n"
               "feeder=1,1,1,0,0,1,plain\nfeeder=2,1,3,0,5,0,sheet\n";
        Connect("type roll-and-tray\nclickid 1\n");
        EXPECT_EQ(PageHost(), "roll-and-tray");
        EXPECT_EQ(Row(2), "1 \r\n" + head + row.shown + tail);
    }
}

// OnConfigureDlg: roll 1 given a medium, then Cancel: the printer's data stay as the binding's
// reload stores them and the rows are refilled; the same edit with OK stores a loaded feeder.
TEST_F(HostNameDialogTest, ConfigureCancelStoresNothingAndOkStores)
{
    const std::string list
        = std::string(QEL_BIN_DIR) + "/qelplat data list --verbose '" + plat::ToUtf8(m_printer) + "' 2>&1";
    auto sorted = [&] {
        std::istringstream in(plat::test::CaptureShell(list));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    const auto before = sorted();
    dsui::CopyPageText(L"stale", m_rows[0].elementText);
    g_action = [](plat::HWND dialog) {
        for (int id : { 1029, 1030 }) {
            plat::HWND combo = plat::GetDlgItem(dialog, id);
            plat::SendMessageW(combo, plat::CB_SETCURSEL, 1, 0);
            plat::SendMessageW(dialog, plat::WM_COMMAND, plat::MAKEWPARAM(id, plat::CBN_SELCHANGE),
                reinterpret_cast<plat::LPARAM>(combo));
        }
    };
    g_script = "clickid 2\n";
    plat::SetTimer(nullptr, 0, 10, &RunWhenUp);
    DeviceSettingsPage* page = &m_page;
    OnConfigureDlg(&page);
    EXPECT_NE(g_dump.find("#32770"), std::string::npos);
    EXPECT_EQ(sorted(), before);
    EXPECT_EQ(Row(0), "1 Unknown");
    EXPECT_EQ(Row(2).find("1 rolls"), std::string::npos) << Row(2);

    g_script = "clickid 1\n";
    plat::SetTimer(nullptr, 0, 10, &RunWhenUp);
    OnConfigureDlg(&page);
    g_action = {};
    EXPECT_NE(sorted(), before);
    // One label for every count: the roll label after the number.
    EXPECT_NE(Row(2).find("1 rolls"), std::string::npos) << Row(2);
}

// "Editable Settings" as OnConfigureDlg shows it for each model of the table: the
// pictures against goldens, which the same dialogs on an X display equal too.
TEST_F(HostNameDialogTest, EditableSettingsOfThreeModelsAsTheGoldens)
{
    for (const auto& [model, golden] : PageModels) {
        SCOPED_TRACE(model);
        UsePrinter(model);
        const std::string png = (m_root->tmp() / golden).string();
        g_action = [&](plat::HWND dialog) { EXPECT_TRUE(plat::ui::SaveWindowPng(dialog, png)); };
        g_script = "clickid 2\n";
        plat::SetTimer(nullptr, 0, 10, &RunWhenUp);
        DeviceSettingsPage* page = &m_page;
        OnConfigureDlg(&page);
        g_action = {};
        EXPECT_NE(g_dump.find("#32770"), std::string::npos);
        // The buttons in the language the printer was set up with for this user (English).
        EXPECT_NE(g_dump.find("Button 2 \"Cancel\""), std::string::npos) << g_dump;
        uitestkit::ExpectGolden(png, GoldenPath(golden));
    }
}

#else

namespace {

// The parent's side of a test on a real X display: the test once more in a
// child process of this program on an Xvfb display of its own (the display's
// event thread lives as long as the process), its result read from its output.
// False in the child, which finds its folder in QEL_DSUI_X11_DIR.
bool RanInChildOnDisplay(const std::string& dir, const std::string& test)
{
    if (std::getenv("QEL_DSUI_X11_DIR"))
        return false;
    plat::test::VirtualDisplay xvfb(dir, "1280x1024x24");
    EXPECT_TRUE(xvfb.ok()) << plat::test::ReadAll(dir + "/xvfb.log");
    if (!xvfb.ok())
        return true;
    const std::string output = plat::test::CaptureShell(xvfb.env() + "QEL_UI_BACKEND=x11 QEL_DSUI_X11_DIR='" + dir
        + "' '" + QEL_TEST_BIN_DIR + "/qel_dsui_x11_tests' --gtest_filter=HostNameDialogTest." + test + " 2>&1");
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
    // Only the display thread's end may be reported after the test.
    EXPECT_EQ(output.find("data race"), std::string::npos) << output;
    EXPECT_EQ(output.find("AddressSanitizer"), std::string::npos) << output;
    return true;
}

// The control centres on the screen that the platform's "serve" writes, once
// the file is there.
std::map<int, std::pair<int, int>> ServedCentres(const std::string& dir)
{
    std::map<int, std::pair<int, int>> centre;
    if (!plat::test::WaitFor([&] { return fs::exists(dir + "/ready"); }, std::chrono::seconds(120)))
        return centre;
    std::istringstream in(plat::test::ReadAll(dir + "/ready"));
    int id, x, y;
    while (in >> id >> x >> y)
        centre[id] = { x, y };
    return centre;
}

std::string ClickAt(const std::map<int, std::pair<int, int>>& centre, int control)
{
    const auto found = centre.find(control);
    if (found == centre.end())
        return "false";
    return "xdotool mousemove " + std::to_string(found->second.first) + " " + std::to_string(found->second.second)
        + " click 1 && sleep 0.3";
}

} // namespace

// On a real X display (Xvfb): the platform's script serves the dialog's controls, xdotool
// clicks into the field, types the host and confirms; the host is stored and shown as with
// headless input.
TEST_F(HostNameDialogTest, XdotoolTypesTheHostOnAnXDisplay)
{
    if (plat::test::RunShell("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "Xvfb or xdotool missing";
    if (RanInChildOnDisplay(m_root->tmp().string(), "XdotoolTypesTheHostOnAnXDisplay"))
        return;
    const std::string dir = std::getenv("QEL_DSUI_X11_DIR");
    std::thread input([&] {
        const auto centre = ServedCentres(dir);
        plat::test::RunShell("sh -c '" + ClickAt(centre, 1000) + " && xdotool type --delay 50 rolls-and-tray && sleep 0.3 && "
            + ClickAt(centre, 1) + "'");
        std::ofstream(dir + "/done") << "done\n";
    });
    Connect("serve " + dir + "/ready " + dir + "/done\n");
    input.join();
    EXPECT_NE(StoredHost().find("rolls-and-tray"), std::string::npos) << StoredHost();
    EXPECT_EQ(PageHost(), "rolls-and-tray");
    EXPECT_EQ(Row(0), "1 rolls-and-tray");
    EXPECT_NE(Row(2).find("2 rolls - 1 trays\r"), std::string::npos) << Row(2);
}

// The "Editable Settings" dialog of OnConfigureDlg on the display, for each model
// of the table: the window's pixels as xwd reads them and the platform's own
// picture both equal the goldens of the headless test; xdotool's click on Cancel
// ends it.
TEST_F(HostNameDialogTest, EditableSettingsOnAnXDisplayAsTheGoldens)
{
    if (plat::test::RunShell("command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v xwd >/dev/null")
        != 0)
        GTEST_SKIP() << "Xvfb, xdotool or xwd missing";
    if (RanInChildOnDisplay(m_root->tmp().string(), "EditableSettingsOnAnXDisplayAsTheGoldens"))
        return;
    for (const auto& row : PageModels) {
        const auto& model = row.model;
        const auto& golden = row.golden;
        SCOPED_TRACE(model);
        UsePrinter(model);
        const std::string dir = std::string(std::getenv("QEL_DSUI_X11_DIR")) + "/" + model;
        fs::create_directories(dir);
        g_action = [&](plat::HWND dialog) {
            EXPECT_TRUE(plat::ui::SaveWindowPng(dialog, dir + "/own.png"));
            wchar_t title[256] {};
            plat::GetWindowTextW(dialog, title, 256);
            std::ofstream(dir + "/title") << plat::ToUtf8(title);
        };
        std::string shown;
        std::thread input([&] {
            const auto centre = ServedCentres(dir);
            const std::string title = plat::test::ReadAll(dir + "/title");
            std::string wid = plat::test::CaptureShell("xdotool search --name '^" + title + "$' | head -1");
            wid.erase(wid.find_last_not_of(" \n") + 1);
            // The window is drawn once it is mapped: capture until the picture is the golden
            // or time runs out.
            plat::test::WaitFor(
                [&] {
                    plat::test::RunShell("xwd -silent -id " + wid + " -out '" + dir + "/x.xwd' && convert 'xwd:" + dir
                        + "/x.xwd' '" + dir + "/x.png'");
                    shown = SameAsGolden(dir + "/x.png", golden);
                    return shown == "0";
                },
                std::chrono::seconds(30));
            plat::test::RunShell("sh -c '" + ClickAt(centre, 2) + "'");
            std::ofstream(dir + "/done") << "done\n";
        });
        g_script = "serve " + dir + "/ready " + dir + "/done\n";
        plat::SetTimer(nullptr, 0, 10, &RunWhenUp);
        DeviceSettingsPage* page = &m_page;
        OnConfigureDlg(&page);
        input.join();
        g_action = {};
        EXPECT_EQ(shown, "0") << "the display differs from the golden";
        EXPECT_EQ(SameAsGolden(dir + "/own.png", golden), "0");
        EXPECT_NE(g_dump.find("#32770"), std::string::npos);
    }
}

// On the display: in "Editable Settings" of a printer with a folder, xdotool clicks the first
// fold program and then the list's remove button; the list keeps the second program alone (the
// window's picture is kept beside the test's files as removed.png).
TEST_F(HostNameDialogTest, ClickedFoldProgramIsRemovedOnAnXDisplay)
{
    if (plat::test::RunShell("command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v xwd >/dev/null")
        != 0)
        GTEST_SKIP() << "Xvfb, xdotool or xwd missing";
    if (RanInChildOnDisplay(m_root->tmp().string(), "ClickedFoldProgramIsRemovedOnAnXDisplay"))
        return;
    UsePrinter("QW7000");
    Connect("type folder\nclickid 1\n");
    ASSERT_EQ(PageHost(), "folder");
    const std::string dir = std::getenv("QEL_DSUI_X11_DIR");
    g_action = [&](plat::HWND dialog) {
        wchar_t title[256] {};
        plat::GetWindowTextW(dialog, title, 256);
        std::ofstream(dir + "/title") << plat::ToUtf8(title);
    };
    std::thread input([&] {
        const auto centre = ServedCentres(dir);
        const auto list = centre.find(1056);
        if (list != centre.end()) {
            // The list's own layout: entries from 20 pixels down, 16 a row; the remove button
            // 20 pixels square at 216 from the left, on top; the list 276 x 83.
            const int left = list->second.first - 138, top = list->second.second - 41;
            plat::test::RunShell("xdotool mousemove " + std::to_string(left + 138) + " " + std::to_string(top + 28)
                + " click 1 && sleep 0.3 && xdotool mousemove " + std::to_string(left + 226) + " "
                + std::to_string(top + 10) + " click 1 && sleep 0.5");
            const std::string title = plat::test::ReadAll(dir + "/title");
            std::string wid = plat::test::CaptureShell("xdotool search --name '^" + title + "$' | head -1");
            wid.erase(wid.find_last_not_of(" \n") + 1);
            plat::test::RunShell("xwd -silent -id " + wid + " -out '" + dir + "/removed.xwd' && convert 'xwd:" + dir
                + "/removed.xwd' '" + dir + "/removed.png'");
        }
        std::ofstream(dir + "/done") << "done\n";
    });
    g_script = "serve " + dir + "/ready " + dir + "/done\ndump " + dir + "/tree\nclickid 2\n";
    plat::SetTimer(nullptr, 0, 10, &RunWhenUp);
    DeviceSettingsPage* page = &m_page;
    OnConfigureDlg(&page);
    input.join();
    g_action = {};
    const std::string tree = plat::test::ReadAll(dir + "/tree");
    EXPECT_NE(tree.find("rows=1"), std::string::npos) << tree;
    std::fprintf(stderr, "picture: %s/removed.png\n", dir.c_str());
}

#endif
