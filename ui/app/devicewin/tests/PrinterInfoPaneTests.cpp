// The printer information pane's texts from conditions and from the device configuration the
// back-channel stand-in reported, and the pane's two links.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "DeviceTestSupport.h"
#include "ToolkitTestSupport.h"

#include "toolkit/graphics/GraphicalResourceManager.h"

#include "presenter/PrinterInfoPane.h"
#include "plat/Text.h"
#include "plat/UiDriver.h"
#include "resources/ResourceManager.h"

namespace {

using namespace device_test;

// Status texts are built from TextOf on the expected side, so the rows check which texts are
// chosen and how they are joined, not their wording.
class PrinterInfoPane : public DeviceTest { };

TEST_F(PrinterInfoPane, StatusTextByHostStateAndConditions)
{
    struct Row {
        const char* what;
        std::wstring host;
        int state;
        PrinterConditions conditions;
        std::wstring status;
        std::wstring toner;
    };
    const std::wstring br = L"<BR/><BR/>";
    // A condition is a level and a code. With state 1, level 2 code 8 yields the door text
    // although level 0 code 9 stands first in the list. With state 2, level 3 code 4 adds nothing
    // to the status, while level 1 code 12 still changes the toner icon.
    const Row rows[] = {
        { "no host, whatever the state", L"", 2, { { 3, 8 } }, TextOf("text.general.noPrinterInfo"), L"" },
        { "host, no state", L"p1", 0, {},
          L"p1: " + TextOf("text.general.noPrinterInfoStatus.unreachable") + br + TextOf("text.general.noPrinterInfo"),
          L"" },
        { "level 2 wins over level 0", L"p1", 1, { { 0, 9 }, { 2, 8 } },
          L"p1: " + TextOf("text.general.printerstatus.1") + br + TextOf("text.general.printerInfo.doorOpen"),
          L"icon.status.toner.ready" },
        { "level 1 is not consulted", L"p1", 1, { { 1, 9 } }, L"p1: " + TextOf("text.general.printerstatus.1"),
          L"icon.status.toner.ready" },
        { "code 11 has no text", L"p1", 1, { { 3, 11 } }, L"p1: " + TextOf("text.general.printerstatus.1"),
          L"icon.status.toner.ready" },
        { "details only for attention", L"p1", 2, { { 3, 4 } }, L"p1: " + TextOf("text.general.printerstatus.2"),
          L"icon.status.toner.ready" },
        { "an ink condition at any level", L"p1", 2, { { 1, 12 } }, L"p1: " + TextOf("text.general.printerstatus.2"),
          L"icon.status.toner.empty" },
    };
    ResourceManager& resources = *ResourceManager::GetInstance(17);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The strategy has to go back through DestroyPrinterInfoPaneContentStrategy. The checks on
        // it are EXPECT, not ASSERT, so a mismatch does not leave the loop body before that call.
        PrinterInfoPaneContentStrategy* strategy = CreatePrinterInfoPaneContentStrategy(row.host, row.state);
        EXPECT_EQ(strategy->GetStatusText(row.conditions, resources), row.status);
        EXPECT_EQ(strategy->GetTonerIcon(row.conditions, resources), row.toner);
        // Host and state are both needed for a state icon: the first row has state 2 but no host,
        // the second a host but state 0, and both expect none.
        EXPECT_EQ(strategy->GetStateIcon(resources).empty(), row.host.empty() || row.state == 0);
        DestroyPrinterInfoPaneContentStrategy(strategy);
    }
}

// The state icon of each printer state, and the condition texts the English document holds
// (codes 4 and 5 share one).
TEST_F(PrinterInfoPane, StateIconsAndConditionTexts)
{
    ResourceManager& resources = *ResourceManager::GetInstance(17);
    // State 7 has no icon of its own and must give an empty key rather than borrow one of the
    // other three.
    const std::pair<int, std::wstring> icons[] = { { 1, L"icon.status.printer.attention" },
        { 2, L"icon.status.printer.ready" }, { 3, L"icon.status.printer.inactive" }, { 7, L"" } };
    for (const auto& [state, icon] : icons) {
        PrinterInfoPaneContentStrategy* strategy = CreatePrinterInfoPaneContentStrategy(L"p1", state);
        EXPECT_EQ(strategy->GetStateIcon(resources), icon) << state;
        DestroyPrinterInfoPaneContentStrategy(strategy);
    }
    EXPECT_EQ(ConditionTextKeys.at(4), ConditionTextKeys.at(5));
    // This gap in the map is what the code 11 row of the previous test rests on: its status ends
    // after the printer state.
    EXPECT_EQ(ConditionTextKeys.count(11), 0u);
    std::ifstream in(std::string(QEL_SOURCE_DIR) + "/data/languages/qelkpx2langEN_US.xml");
    const std::string document { std::istreambuf_iterator<char>(in), {} };
    // A file that cannot be opened leaves the string empty; stopping here gives one clear failure
    // instead of one for each code.
    ASSERT_FALSE(document.empty());
    // The loop ends at 10 because code 11 has no key, and at() throws for a code that is not in
    // the map.
    for (int code = 3; code <= 10; ++code) {
        const std::wstring& key = ConditionTextKeys.at(code);
        // The closing quote makes the match exact, so a longer id that merely starts with the key
        // does not count. Copying character by character narrows the key, which works for plain
        // ASCII keys only.
        const std::string id = "ID=\"" + std::string(key.begin(), key.end()) + "\"";
        EXPECT_NE(document.find(id), std::string::npos) << id;
    }
}

// The printers the stand-in plays: what the pane shows of each.
TEST_F(PrinterInfoPane, TextsFromTheReportedDeviceConfiguration)
{
    // Only the four icon members of icons are compared; the expected status has its own field, so
    // the status inside icons stays empty.
    struct Row {
        std::wstring host;
        std::wstring status;
        PrinterInfoTexts icons;
    };
    const std::wstring br = L"<BR/><BR/>";
    const Row rows[] = {
        { L"", TextOf("text.general.noPrinterInfo"), {} },
        { L"silent",
          L"silent: " + TextOf("text.general.noPrinterInfoStatus.unreachable") + br + TextOf("text.general.noPrinterInfo"),
          {} },
        // Ink state 3 is no ink condition; no roll is empty.
        { L"attention", L"attention: " + TextOf("text.general.printerstatus.1") + br
              + TextOf("text.general.printerInfo.doorOpen"),
          { L"", L"icon.status.toner.ready", L"icon.status.roll.ready", L"icon.status.printer.attention",
            L"icon.status.printer.ssl.enabled" } },
        { L"ready", L"ready: " + TextOf("text.general.printerstatus.2"),
          { L"", L"icon.status.toner.ready", L"icon.status.roll.empty", L"icon.status.printer.ready",
            L"icon.status.printer.ssl.disabled" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(plat::ToUtf8(row.host));
        DevicePrinter printer(L"RCX700", row.host);
        PrinterInfoTexts texts = ComputePrinterInfoTexts(printer.Config(), *ResourceManager::GetInstance(17));
        EXPECT_EQ(texts.status, row.status);
        EXPECT_EQ(texts.toner, row.icons.toner);
        EXPECT_EQ(texts.roll, row.icons.roll);
        EXPECT_EQ(texts.state, row.icons.state);
        EXPECT_EQ(texts.security, row.icons.security);
        // All comparisons come before this line. The next row's GetInstance call then starts with
        // a new manager, so nothing loaded for one printer carries over to the next.
        ResourceManager::DestroyInstance();
    }
}

// The web link opens the printer's host, and only a host name or IP address: a host text with
// '/', '@' or blanks would send the address elsewhere. A printer that names its Pivtray (RCX700)
// opens the link's own address instead, when it has a host.
TEST_F(PrinterInfoPane, WebLinkOpensTheHostOnlyWhenThereIsOne)
{
    const struct {
        const wchar_t* model;
        const wchar_t* host;
        const wchar_t* opened; // null: nothing opens
    } rows[] = {
        { L"QW4000", L"", nullptr },
        { L"QW4000", L"ready", L"http://ready" },
        { L"QW4000", L"ready/evil", nullptr },
        { L"QW4000", L"user@ready", nullptr },
        { L"QW4000", L"ready evil", nullptr },
        { L"RCX700", L"ready", L"https://folder/" },
        { L"RCX700", L"", nullptr },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(plat::ToUtf8(std::wstring(row.model) + L" " + row.host));
        // The device is set up with the host "ready" in every row; the host under test reaches the
        // callback through SetHostName alone.
        DeviceSetup setup(row.model, L"ready");
        // Shell calls are recorded across rows. Without clearing them, an address opened by an
        // earlier row would break both the empty check and the count of one.
        plat::ui::ClearRecords();
        PrinterInfoCallback callback(&setup.model, &setup.presenter, L"https://folder/");
        callback.SetHostName(row.host);
        // The result is 0 whether or not an address opens, so only the recorded shell calls tell
        // the rows apart.
        EXPECT_EQ(callback.Execute(nullptr, nullptr), 0);
        const auto calls = plat::ui::ShellCalls();
        if (!row.opened) {
            EXPECT_TRUE(calls.empty());
        } else {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].target, row.opened);
        }
    }
}

// Only the web-service back channel has ink details: the others open nothing.
TEST_F(PrinterInfoPane, InkLinkOpensTheWindowOnlyForTheWebServiceProtocol)
{
    {
        DeviceSetup setup(L"QW7000", L"");
        PrinterInkInfoCallback callback(&setup.model, &setup.presenter, nullptr);
        EXPECT_EQ(callback.Execute(nullptr, nullptr), 0); // returns without a window
    }
    DeviceSetup setup(L"RCX700", L"attention");
    PrinterInkInfoCallback callback(&setup.model, &setup.presenter, nullptr);
    // The window handler does not run if no window appears, so this flag is what makes a missing
    // window fail the test.
    bool shown = false;
    // The first function opens the window from within Execute; the second receives that window and
    // clicks Cancel, which lets Execute return its 0.
    WithWindow([&] { EXPECT_EQ(callback.Execute(nullptr, nullptr), 0); },
               [&](plat::HWND window) {
                   shown = true;
                   Click(window, plat::IDCANCEL);
               });
    EXPECT_TRUE(shown);
}

// The ink callback's menu goes with it; an empty one is no fault.
TEST_F(PrinterInfoPane, InkCallbackDestroysItsMenu)
{
    DeviceSetup setup(L"RCX700", L"ready");
    plat::HMENU menu = plat::CreatePopupMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(plat::AppendMenuW(menu, 0, 1, L"Ink"));
    {
        PrinterInkInfoCallback callback(&setup.model, &setup.presenter, nullptr);
        // From here the callback owns the menu handle, so the test must not destroy it as well.
        // The inner block ends the callback's life before the handle is checked again.
        callback.Menu().m_hMenu = menu;
        EXPECT_EQ(plat::GetMenuItemCount(menu), 1);
    }
    // GetMenuItemCount returns -1 for a handle that is no longer a menu; a surviving menu would
    // still report its 1 item.
    EXPECT_EQ(plat::GetMenuItemCount(menu), -1) << "the menu outlived its callback";
    {
        PrinterInkInfoCallback empty(&setup.model, &setup.presenter, nullptr);
    }
}

} // namespace
