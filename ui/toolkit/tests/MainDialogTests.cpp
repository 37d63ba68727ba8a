// The main dialog built through the factories: its picture and tree against goldens at 96 and
// 144 dpi, the frame's parts and close button, expand and collapse, the pane walk, placement
// texts, and the window factories' resource rule.
#include "MainSample.h"
#include "ToolkitFixtures.h"

#include "toolkit/components/DialogComponent.h"
#include "toolkit/components/Panes.h"
#include "toolkit/controls/DialogControls.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/Metrics.h"
#include "plat/test/TempRoot.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <tuple>
#include <vector>

namespace qelan {
namespace {

using test::MainSample;
using test::RunMainModal;

using test::ExpectGoldens;

class ToolkitMainDialog : public test::MainDialogTest {
protected:
    // A screen of `width` x `height` at `dpi` with a task bar of 40 pixels at the bottom.
    static void UseScreen(int dpi, int width, int height)
    {
        test::UseScreen(plat::RECT { 0, 0, width, height }, plat::RECT { 0, 0, width, height - 40 }, dpi);
    }
    static plat::RECT WindowRect(MainDialog& d) { return test::WindowRect(d.m_hWnd); }
};

TEST_F(ToolkitMainDialog, CollapsedAndExpandedMatchGoldensAt96And144Dpi)
{
    for (int dpi : { 96, 144 }) {
        UseScreen(dpi, dpi == 96 ? 1280 : 1920, dpi == 96 ? 1024 : 1440);
        ASSERT_EQ(GetMetrics().scrollHeight, 0) << "the screen fits the dialog";
        MainSample sample(true);
        MainDialog& d = sample.Dialog();
        int result = RunMainModal(d, [&] {
            test::PumpModal();
            ASSERT_TRUE(d.IsInitialised());
            EXPECT_FALSE(d.IsScrolled());
            EXPECT_FALSE(d.IsExpanded());
            ExpectGoldens(d.m_hWnd, m_root.tmp().string(), "main_collapsed_" + std::to_string(dpi));
            d.SetExpanded(true);
            test::PumpModal();
            ExpectGoldens(d.m_hWnd, m_root.tmp().string(), "main_expanded_" + std::to_string(dpi));
        });
        EXPECT_EQ(result, 1) << "left open: ended by the harness with IDCANCEL";
        EXPECT_EQ(sample.commands, std::vector<std::string> { "startUpdateThread" });
    }
}

TEST_F(ToolkitMainDialog, ExpandButtonGrowsByTheTableRowsAndCollapseGivesThemBack)
{
    MainSample sample;
    MainDialog& d = sample.Dialog();
    RunMainModal(d, [&] {
        test::PumpModal();
        plat::RECT before = WindowRect(d);
        auto* southWest = d.Pane(4)->GetLayoutManager();
        int collapsed = southWest->GetPreferredHeight();
        // The rows of tiles come and go with the tables (53 each and a gap of 4 at 96 dpi); the
        // right column (three rows under the north-east pane) decides the window's height.
        ASSERT_TRUE(plat::ui::ClickControl(d.Pane(4)->GetPaneControl()->m_hWnd, 33 * 256 + 2));
        test::PumpModal();
        EXPECT_TRUE(d.IsExpanded());
        EXPECT_TRUE(sample.dialog->GetExpandCollapseButton(4)->GetValue());
        EXPECT_EQ(southWest->GetPreferredHeight() - collapsed, 2 * 53 + 4);
        plat::RECT expanded = WindowRect(d);
        int leftGrowth = 2 * 53 + 4, rightGrowth = 3 * 53 + 2 * 4;
        EXPECT_GT(rightGrowth - leftGrowth, 179 + 3 - 207) << "the right column is the taller one";
        EXPECT_EQ(expanded.bottom - expanded.top, before.bottom - before.top + rightGrowth);
        EXPECT_EQ(expanded.top, before.top);
        for (IToggleTile* tile : sample.tiles)
            EXPECT_TRUE(dynamic_cast<Component*>(tile)->IsVisible());
        ASSERT_TRUE(plat::ui::ClickControl(d.Pane(5)->GetPaneControl()->m_hWnd, 34 * 256 + 2));
        test::PumpModal();
        EXPECT_FALSE(d.IsExpanded());
        plat::RECT after = WindowRect(d);
        EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
        EXPECT_FALSE(dynamic_cast<Component*>(sample.tiles[1])->IsVisible()); // a south-west tile
    });
}

// In card mode the cards give up their pictures while the table is open and take them back when it
// closes; the tiles then start under the shorter or taller cards.
TEST_F(ToolkitMainDialog, CardModeCardsDropTheirPicturesWhileTheTableIsOpen)
{
    MainSample sample;
    MainDialog& d = sample.Dialog();
    RunMainModal(d, [&] {
        test::PumpModal();
        auto* southWest = d.Pane(4)->GetLayoutManager();
        southWest->SetCardMode(true);
        auto cardsShow = [&](bool pictures, int height) {
            for (IPresetCard* c : sample.cards) {
                auto* card = dynamic_cast<PresetCardComponent*>(c);
                ASSERT_NE(card, nullptr);
                if (card->GetParent() != d.Pane(4))
                    continue; // the south-east card follows its own table
                EXPECT_EQ(card->GetControl()->IsImageAreaVisible(), pictures) << card->GetId();
                plat::RECT r = *card->GetRect();
                EXPECT_EQ(r.bottom - r.top, height) << card->GetId();
            }
        };
        int collapsed = southWest->GetPreferredHeight();
        ASSERT_TRUE(plat::ui::ClickControl(d.Pane(4)->GetPaneControl()->m_hWnd, 33 * 256 + 2));
        test::PumpModal();
        ASSERT_TRUE(d.IsExpanded());
        cardsShow(false, 69);
        // The shorter cards lift the grid by 167 - 69 while two rows of tiles come in.
        EXPECT_EQ(southWest->GetPreferredHeight() - collapsed, 2 * 53 + 4 - (167 - 69));
        plat::RECT tile = *dynamic_cast<Component*>(sample.tiles[1])->GetRect();
        plat::RECT card = *dynamic_cast<Component*>(sample.cards[0])->GetRect();
        EXPECT_GT(tile.top, card.bottom) << "the tiles start under the cards";
        ASSERT_TRUE(plat::ui::ClickControl(d.Pane(5)->GetPaneControl()->m_hWnd, 34 * 256 + 2));
        test::PumpModal();
        ASSERT_FALSE(d.IsExpanded());
        cardsShow(true, 167);
        EXPECT_EQ(southWest->GetPreferredHeight(), collapsed);
    });
}

TEST_F(ToolkitMainDialog, CloseButtonAsksCancelWhichMayVeto)
{
    MainSample sample;
    MainDialog& d = sample.Dialog();
    sample.cancelCallback.answer = 1;
    int result = RunMainModal(d, [&] {
        test::PumpModal();
        plat::POINT close = PartCentre(d, MainWindow::kClose);
        plat::LPARAM at = plat::MAKELPARAM(close.x, close.y);
        ASSERT_EQ(plat::SendMessageW(d.m_hWnd, plat::WM_NCHITTEST, 0, at), plat::HTCLOSE);
        // Injected non-client releases carry no hit code: the messages go as the system sends them.
        plat::SendMessageW(d.m_hWnd, plat::WM_NCLBUTTONDOWN, plat::HTCLOSE, at);
        EXPECT_EQ(d.CloseButtonState(), 3);
        plat::SendMessageW(d.m_hWnd, plat::WM_NCLBUTTONUP, plat::HTCAPTION, at); // released off it
        EXPECT_EQ(sample.cancelCallback.calls, 0);
        EXPECT_EQ(d.CloseButtonState(), 2);
        plat::SendMessageW(d.m_hWnd, plat::WM_NCLBUTTONDOWN, plat::HTCLOSE, at);
        plat::SendMessageW(d.m_hWnd, plat::WM_NCLBUTTONUP, plat::HTCLOSE, at);
        test::PumpModal();
        EXPECT_EQ(sample.cancelCallback.calls, 1);
        EXPECT_FALSE(d.IsEnding()) << "the veto keeps the dialog";
        sample.cancelCallback.answer = 0;
        plat::SendMessageW(d.m_hWnd, plat::WM_NCLBUTTONDOWN, plat::HTCLOSE, at);
        plat::SendMessageW(d.m_hWnd, plat::WM_NCLBUTTONUP, plat::HTCLOSE, at);
        test::PumpModal();
    });
    EXPECT_EQ(sample.cancelCallback.calls, 2);
    EXPECT_EQ(result, 1);
}

TEST_F(ToolkitMainDialog, LeftBorderDragStopsAtTheMinimumWidthWithTheRightEdgeFixed)
{
    MainSample sample;
    MainDialog& d = sample.Dialog();
    RunMainModal(d, [&] {
        test::PumpModal();
        plat::RECT before = WindowRect(d);
        int minimum = d.MinimumDragWidth();
        EXPECT_EQ(minimum, d.Layout().GetMinWidth());
        plat::POINT edge { before.left + 1, (before.top + before.bottom) / 2 };
        plat::SetCursorPos(edge.x, edge.y);
        plat::SendMessageW(d.m_hWnd, plat::WM_NCLBUTTONDOWN, plat::HTLEFT, plat::MAKELPARAM(edge.x, edge.y));
        EXPECT_EQ(d.EdgeDrag(), MainWindow::kLeftEdge);
        // Dragged far to the right, past the minimum: released there.
        plat::POINT far { before.right - 50, edge.y };
        plat::SetCursorPos(far.x, far.y);
        plat::SendMessageW(d.m_hWnd, plat::WM_NCLBUTTONUP, plat::HTLEFT, plat::MAKELPARAM(far.x, far.y));
        EXPECT_EQ(d.EdgeDrag(), MainWindow::kNoEdge);
        plat::RECT after = WindowRect(d);
        EXPECT_EQ(after.right, before.right);
        EXPECT_EQ(after.right - after.left, minimum);
        EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
    });
}

TEST_F(ToolkitMainDialog, CloseFromAnotherThreadIsTheCancelRequest)
{
    MainSample sample;
    MainDialog& d = sample.Dialog();
    sample.cancelCallback.answer = 0;
    std::thread closer([&] { sample.dialog->Close(); }); // waits until the dialog exists
    int result = RunMainModal(d, [&] {
        for (int i = 0; i < 50 && sample.cancelCallback.calls == 0; ++i) {
            test::PumpModal();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    closer.join();
    EXPECT_EQ(sample.cancelCallback.calls, 1);
    EXPECT_EQ(result, 1);
}

// The presentation layer sends WM_USER with a command string from its own thread: the command
// runs on the dialog's thread while the sender waits, so the sender's string may go right after.
TEST_F(ToolkitMainDialog, CommandSentFromAnotherThreadRunsOnTheDialogsThread)
{
    MainSample sample;
    MainDialog& d = sample.Dialog();
    std::vector<std::string> commands;
    std::vector<std::thread::id> threads;
    d.SetCommandHandler([&](const std::string& command) {
        commands.push_back(command);
        threads.push_back(std::this_thread::get_id());
    });
    std::atomic<plat::HWND> window { nullptr };
    std::atomic<int> answered { 0 };
    std::thread sender([&] {
        while (!window.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        for (const char* text : { "startUpdateThread", "showStatus" }) {
            std::string command = text;
            plat::SendMessageW(window.load(), plat::WM_USER, reinterpret_cast<plat::WPARAM>(command.c_str()), 0);
            command.assign(command.size(), 'x'); // the dialog is done with it
            ++answered;
        }
    });
    RunMainModal(d, [&] {
        test::PumpModal();
        commands.clear(); // the dialog's own start command
        threads.clear();
        window = d.m_hWnd;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (answered.load() < 2 && std::chrono::steady_clock::now() < until) {
            test::PumpModal();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    sender.join();
    EXPECT_EQ(commands, (std::vector<std::string> { "startUpdateThread", "showStatus" }));
    for (std::thread::id id : threads)
        EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(ToolkitMainDialog, SmallWorkAreaTakesTheScrolledSize)
{
    UseScreen(96, 1024, 640); // a work area of 1024 x 600
    int v = GetMetrics().scrollHeight;
    ASSERT_GT(v, 0);
    MainSample sample;
    MainDialog& d = sample.Dialog();
    RunMainModal(d, [&] {
        test::PumpModal();
        EXPECT_TRUE(d.IsScrolled());
        ASSERT_NE(d.Pane(13), nullptr) << "the button bar sits in a scroll container";
        plat::RECT w = WindowRect(d);
        EXPECT_EQ(w.bottom - w.top, d.Layout().NonClientHeight() + v + 21 + 35);
        EXPECT_LE(w.bottom, 600);
        EXPECT_EQ(w.left, (1024 - (w.right - w.left)) / 2);
    });
}

TEST_F(ToolkitMainDialog, TabWalksFromTheButtonBarToTheHeaderAndTheCards)
{
    MainSample sample;
    MainDialog& d = sample.Dialog();
    std::vector<int> focused;
    RunMainModal(d, [&] {
        test::PumpModal();
        focused.push_back(plat::GetDlgCtrlID(plat::GetFocus()));
        for (int i = 0; i < 4; ++i) {
            plat::ui::PressKey(plat::VK_TAB);
            test::PumpModal();
            focused.push_back(plat::GetDlgCtrlID(plat::GetFocus()));
        }
    });
    // OK, Cancel, the header's right-most item (Help), then the south-west cards: the
    // north-west region offers nothing to Tab (its notes take no focus, its tile is reached by
    // the arrows only).
    EXPECT_EQ(focused, (std::vector<int> { 1, 2, 61, 70 * 256 + 1, 71 * 256 + 1 }));
}

TEST_F(ToolkitMainDialog, HitTestsOfTheFrameParts)
{
    MainSample sample;
    MainDialog& d = sample.Dialog();
    RunMainModal(d, [&] {
        test::PumpModal();
        struct Row {
            int part;
            plat::LRESULT hit;
        } rows[] = { { MainWindow::kLogo, plat::HTSYSMENU },
                     { MainWindow::kDrag, plat::HTCAPTION },
                     { MainWindow::kClose, plat::HTCLOSE },
                     { MainWindow::kClientPart, plat::HTCLIENT } };
        for (Row r : rows) {
            plat::POINT p = PartCentre(d, r.part);
            EXPECT_EQ(plat::SendMessageW(d.m_hWnd, plat::WM_NCHITTEST, 0, plat::MAKELPARAM(p.x, p.y)), r.hit)
                << r.part;
        }
        d.SetCancelEnabled(false); // a close button that cannot close moves the window
        plat::POINT p = PartCentre(d, MainWindow::kClose);
        EXPECT_EQ(plat::SendMessageW(d.m_hWnd, plat::WM_NCHITTEST, 0, plat::MAKELPARAM(p.x, p.y)), plat::HTCAPTION);
    });
}

TEST_F(ToolkitMainDialog, OkRunsBeforeOkThenOkEachMayStopIt)
{
    struct Row {
        int beforeOk, ok;
        int result; // of ShowModal; 1: still open when the script ended (the harness cancels)
        int okCalls;
    } rows[] = { { 0, 0, 0, 1 }, { 1, 0, 0, 1 }, { 2, 0, 1, 0 }, { 0, 3, 1, 1 } };
    for (Row r : rows) {
        MainSample sample;
        sample.beforeOkCallback.answer = r.beforeOk;
        sample.okCallback.answer = r.ok;
        MainDialog& d = sample.Dialog();
        std::wstring placement;
        int result = RunMainModal(d, [&] {
            test::PumpModal();
            placement = d.GetPlacement();
            ASSERT_TRUE(plat::ui::ClickControl(d.Pane(6)->GetPaneControl()->m_hWnd, plat::IDOK));
            test::PumpModal();
        });
        EXPECT_EQ(result, r.result) << r.beforeOk << " " << r.ok;
        EXPECT_EQ(sample.okCallback.calls, r.okCalls) << r.beforeOk << " " << r.ok;
        if (r.result == 0) {
            EXPECT_EQ(d.GetPlacement(), placement) << "the placement is kept when the dialog ends";
        }
    }
}

TEST(ToolkitMainLayout, PaneWalkOrder)
{
    MainDriverDialogLayoutManager layout;
    // From pane, direction -> next pane, direction afterwards.
    struct Row {
        int pane, direction, next, after;
    } rows[] = {
        { 1, kTab, 2, kTab },          { 1, kShiftTab, 6, kShiftTab }, { 2, kTab, 4, kTab },
        { 4, kTab, 5, kTab },          { 5, kTab, 4, kLeaveTab },      { 4, kLeaveTab, 3, kLeaveTab },
        { 3, kLeaveTab, 6, kLeaveTab }, { 3, kShiftTab, 4, kLeaveShiftTab }, { 4, kLeaveShiftTab, 5, kLeaveShiftTab },
        { 6, kTab, 1, kTab },          { 6, kShiftTab, 3, kShiftTab }, { 4, kRight, 5, kRight },
        { 5, kLeft, 4, kLeft },        { 2, kDown, 2, kDown },         { 9, kTab, 0, kTab },
        { 2, 8, 2, 8 },
    };
    for (Row r : rows) {
        int direction = r.direction;
        EXPECT_EQ(layout.GetNextPane(r.pane, &direction), r.next) << r.pane << "/" << r.direction;
        EXPECT_EQ(direction, r.after) << r.pane << "/" << r.direction;
    }
}

TEST(ToolkitMainLayout, PlacementTexts)
{
    plat::RECT r { 0, 0, 0, 0 };
    ASSERT_TRUE(ParsePlacement(L"_:t:10_l:-20_b:300_r:400", r));
    EXPECT_EQ(r.left, -20);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.right, 400);
    EXPECT_EQ(r.bottom, 300);
    EXPECT_EQ(FormatPlacement(r), L"_:t:10_l:-20_b:300_r:400");
    ASSERT_TRUE(ParsePlacement(L"_:r:400__b:300_l:-20_t:10_t:99", r)) << "any order; empty parts and repeats ignored";
    EXPECT_EQ(r.top, 10);
    const wchar_t* bad[] = {
        L"t:10_l:20_b:300_r:400",      // no leading "_:"
        L"_:t:10_l:20_b:300",          // a key missing
        L"_:t:10_l:20_b:300_r:4:00",   // an extra colon
        L"_:t:10_l:20_b:300_r:400px",  // characters after the number
        L"_:t:300_l:20_b:10_r:400",    // top below bottom
        L"_:t:10_l:400_b:300_r:400",   // no width
        L"_:t:10_l:20_b:300_r:",       // an empty value
        L"_:t:10_l:20_b:99999999999_r:400", // out of range
    };
    for (const wchar_t* text : bad)
        EXPECT_FALSE(ParsePlacement(text, r)) << std::string(text, text + std::wcslen(text)).c_str();
}

TEST_F(ToolkitMainDialog, PlacementRoundTripsAndBadTextsCentre)
{
    MainSample sample;
    MainDialog& d = sample.Dialog();
    RunMainModal(d, [&] {
        test::PumpModal();
        plat::RECT centred = WindowRect(d);
        int w = centred.right - centred.left, h = centred.bottom - centred.top;
        EXPECT_EQ(centred.left, (1280 - w) / 2);
        EXPECT_EQ(centred.top, (984 - h) / 2);
        std::wstring moved = FormatPlacement(plat::RECT { 30, 40, 30 + w, 40 + h });
        EXPECT_TRUE(d.RestorePlacement(moved));
        EXPECT_EQ(d.GetPlacement(), moved);
        EXPECT_TRUE(d.RestorePlacement(d.GetPlacement()));
        EXPECT_EQ(WindowRect(d).left, 30);
        std::wstring bad[] = {
            L"_:t:40_l:30_b:" + std::to_wstring(40 + h),                                      // missing key
            L"_:t:40_l:30_b:" + std::to_wstring(40 + h) + L"_r:" + std::to_wstring(30 + w) + L":1", // extra colon
            FormatPlacement(plat::RECT { -3000, 40, -3000 + w, 40 + h }),                      // off the screen
            FormatPlacement(plat::RECT { 30, 980 - h / 2, 30 + w, 980 + h / 2 }),              // over the task bar
        };
        for (const std::wstring& text : bad) {
            EXPECT_TRUE(d.RestorePlacement(moved));
            EXPECT_FALSE(d.RestorePlacement(text));
            plat::RECT now = WindowRect(d);
            EXPECT_EQ(now.left, centred.left);
            EXPECT_EQ(now.top, centred.top);
        }
    });
}

// A saved placement inside the screen with an edge in the task bar, the bar on each side: the
// work area binds only placements within the primary screen's full-screen client area, which
// a bottom or right bar lies outside of; a top or left bar refuses the placement (centred in the
// work area, beside the bar).
TEST_F(ToolkitMainDialog, SavedPlacementWithAnEdgeInTheTaskBar)
{
    struct Row {
        const char* bar;
        plat::RECT work;
        plat::POINT at; // the placement's top-left corner, for the dialog's size (-1: from the right or bottom)
        int edge;       // the coordinate of the edge in the bar: right (right bar) or bottom (bottom bar)
        bool restored;
    } rows[] = {
        { "bottom, inside the work area", { 0, 0, 1600, 1160 }, { 30, 40 }, 0, true },
        { "bottom, bottom edge in the bar", { 0, 0, 1600, 1160 }, { 30, -1 }, 1175, true },
        { "right, right edge in the bar", { 0, 0, 1560, 1200 }, { -1, 30 }, 1580, true },
        { "top, top edge in the bar", { 0, 40, 1600, 1200 }, { 30, 20 }, 0, false },
        { "left, left edge in the bar", { 40, 0, 1600, 1200 }, { 20, 30 }, 0, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bar);
        plat::ui::ScreenConfig screen;
        screen.monitors[0].rect = plat::RECT { 0, 0, 1600, 1200 };
        screen.monitors[0].work = row.work;
        plat::ui::ConfigureScreen(screen);
        MainSample sample;
        MainDialog& d = sample.Dialog();
        RunMainModal(d, [&] {
            test::PumpModal();
            const plat::RECT first = WindowRect(d);
            const int w = first.right - first.left, h = first.bottom - first.top;
            const int left = row.at.x >= 0 ? row.at.x : row.edge - w, top = row.at.y >= 0 ? row.at.y : row.edge - h;
            const plat::RECT saved { left, top, left + w, top + h };
            ASSERT_TRUE(saved.left >= 0 && saved.top >= 0 && saved.right <= 1600 && saved.bottom <= 1200);
            EXPECT_EQ(d.RestorePlacement(FormatPlacement(saved)), row.restored);
            const plat::RECT now = WindowRect(d);
            if (row.restored) {
                EXPECT_EQ(now, saved);
            } else {
                const int workWidth = row.work.right - row.work.left, workHeight = row.work.bottom - row.work.top;
                EXPECT_EQ(now.left, row.work.left + std::max(0, (workWidth - w) / 2));
                EXPECT_EQ(now.top, row.work.top + std::max(0, (workHeight - h) / 2));
            }
        });
    }
}

// The error and warning dialogs of the factories run modally: they show their texts, a button
// runs its callback and ends the dialog unless the callback refuses.
TEST_F(ToolkitMainDialog, ErrorAndWarningDialogsRunModallyAndEndByTheirButtons)
{
    struct Case {
        bool error;
        int button;          // the one that ends the dialog
        const char* texts[3]; // in the tree
    };
    const Case cases[] = {
        { true, 1, { "The printer is offline.", "\"Retry\"", "\"Cancel\"" } },
        { true, 0, { "The printer is offline.", "\"Retry\"", "\"Cancel\"" } },
        { false, 0, { "Low ink.", "\"OK\"", "\"Warning\"" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.error ? "error, button " : "warning, button ") + std::to_string(c.button));
        test::ActionCallback first, second;
        IErrorDialog* error = nullptr;
        IWarningDialog* warning = nullptr;
        if (c.error)
            error = CreateErrorDialog(L"Error", L"The printer is offline.", plat::RECT {}, L"Retry", &first, L"Cancel",
                                      &second, nullptr);
        else
            warning = CreateWarningDialog(L"Warning", L"Low ink.", plat::RECT {}, L"OK", &first, nullptr);
        auto* dialog = error ? dynamic_cast<SettingsDialog*>(error) : dynamic_cast<SettingsDialog*>(warning);
        ASSERT_NE(dialog, nullptr);
        // The message: an alert area with id 42, the message icon 3022 and a plain item.
        auto* message = dynamic_cast<AlertAreaDialogComponent*>(
            test::ChildWithId(dynamic_cast<PaneComponent*>(dialog->GetPane(7)), 42));
        ASSERT_NE(message, nullptr);
        ItemList shown { message->GetValue() };
        EXPECT_EQ(shown[0].id, 42);
        EXPECT_EQ(shown[0].values, (std::vector<std::uint16_t> { 3022 }));
        EXPECT_EQ(shown[0].text, c.texts[0] == std::string("Low ink.") ? L"Low ink." : L"The printer is offline.");
        EXPECT_EQ(std::make_tuple(shown[0].selected, shown[0].action, shown[0].enabled, shown[0].shown),
            std::make_tuple(false, false, true, true));
        test::ActionCallback& ending = c.button == 0 ? first : second;
        test::RunModal(*dialog, [&] {
            test::PumpModal();
            std::string tree = plat::ui::DumpTree(dialog->m_hWnd);
            for (const char* text : c.texts)
                EXPECT_NE(tree.find(text), std::string::npos) << text << "\n" << tree;
            plat::HWND bar = dialog->ButtonPane()->GetPaneControl()->m_hWnd;
            int id = dynamic_cast<Component*>(dialog->GetButton(c.button))->GetControlId();
            ending.answer = 1;
            ASSERT_TRUE(plat::ui::ClickControl(bar, id));
            test::PumpModal();
            EXPECT_EQ(ending.calls, 1);
            EXPECT_FALSE(dialog->IsEnding()) << "the refusing callback keeps it open";
            ending.answer = 0;
            ASSERT_TRUE(plat::ui::ClickControl(bar, id));
            test::PumpModal();
            EXPECT_TRUE(dialog->IsEnding());
        });
        EXPECT_EQ(ending.calls, 2);
        EXPECT_EQ((c.button == 0 ? second : first).calls, 0);
        if (error)
            DestroyErrorDialog(error);
        else
            DestroyWarningDialog(warning);
    }
}

TEST_F(ToolkitMainDialog, MainDialogAndTopLevelDialogsReleaseTheThreadsResources)
{
    {
        MainSample sample;
        EXPECT_TRUE(CGraphicalResourceManager::HasInstance());
        ISettingsDialog* settings = CreateStackedSettingsDialog(0, 3100, L"Paper", plat::RECT {}, plat::RECT {}, sample.dialog);
        ASSERT_NE(settings, nullptr);
        DestroySettingsDialog(settings);
        EXPECT_TRUE(CGraphicalResourceManager::HasInstance()) << "a secondary dialog shares the manager";
        test::ActionCallback first, second;
        IErrorDialog* error = CreateErrorDialog(L"Error", L"The printer is offline.", plat::RECT {}, L"Retry", &first,
                                                L"Cancel", &second, sample.dialog);
        auto* settingsError = dynamic_cast<SettingsDialog*>(error);
        ASSERT_NE(settingsError, nullptr);
        EXPECT_NE(settingsError->GetButton(0), nullptr);
        EXPECT_NE(settingsError->GetButton(1), nullptr);
        auto& south = *settingsError->ButtonPane()->GetLayoutManager();
        EXPECT_EQ(south.Items().count(97), 1u);
        EXPECT_EQ(south.Items().count(98), 1u);
        DestroyErrorDialog(error);
        IWarningDialog* warning = CreateWarningDialog(L"Warning", L"Low ink.", plat::RECT {}, L"OK", &first, nullptr);
        auto* settingsWarning = dynamic_cast<SettingsDialog*>(warning);
        ASSERT_NE(settingsWarning, nullptr);
        EXPECT_EQ(settingsWarning->ButtonPane()->GetLayoutManager()->Items().count(96), 1u);
        EXPECT_EQ(settingsWarning->GetButton(1), nullptr);
        DestroyWarningDialog(warning);
        EXPECT_TRUE(CGraphicalResourceManager::HasInstance());
    }
    EXPECT_FALSE(CGraphicalResourceManager::HasInstance()) << "DestroyMainDialog releases the manager";
    ISettingsDialog* top = CreateTopLevelStackedSettingsDialog(0, 3100, L"Paper", 3100, L"Paper", plat::RECT {},
                                                               plat::RECT {}, nullptr);
    EXPECT_TRUE(CGraphicalResourceManager::HasInstance());
    DestroyTopLevelSettingsDialog(top);
    EXPECT_FALSE(CGraphicalResourceManager::HasInstance());
    InitializeGraphicalResources(nullptr);
    EXPECT_TRUE(CGraphicalResourceManager::HasInstance());
    ReleaseGraphicalResources();
    EXPECT_FALSE(CGraphicalResourceManager::HasInstance());
    DestroyMainDialog(nullptr);
    DestroySettingsDialog(nullptr);
}

} // namespace
} // namespace qelan

namespace qelan {
namespace {

// The expand-collapse button ends the tables' tab group: Tab there leaves the tables for the
// north-east region and the button bar, so the walk comes round to OK again instead of going back
// and forth between the two tables.
TEST_F(ToolkitMainDialog, TabLeavesTheTablesAtTheExpandButtonAndComesRound)
{
    auto walk = [&](bool shift) {
        MainSample sample;
        MainDialog& d = sample.Dialog();
        std::vector<int> focused;
        RunMainModal(d, [&] {
            test::PumpModal();
            focused.push_back(plat::GetDlgCtrlID(plat::GetFocus()));
            for (int i = 0; i < 10; ++i) {
                if (shift)
                    plat::ui::Key(plat::VK_SHIFT, true);
                plat::ui::PressKey(plat::VK_TAB);
                test::PumpModal();
                if (shift)
                    plat::ui::Key(plat::VK_SHIFT, false);
                focused.push_back(plat::GetDlgCtrlID(plat::GetFocus()));
            }
        });
        return focused;
    };
    const int ok = 1, cancel = 2, help = 61, expand = 33 * 256 + 2;
    const int cards[] = { 70 * 256 + 1, 71 * 256 + 1, 72 * 256 + 1, 73 * 256 + 1, 90 * 256 + 1 };
    EXPECT_EQ(walk(false),
        (std::vector<int> { ok, cancel, help, cards[0], cards[1], cards[2], cards[3], cards[4], expand, ok, cancel }));
    // Shift+Tab from the button bar enters the tables at that same button, from the far end.
    EXPECT_EQ(walk(true)[1], expand);
}

} // namespace
} // namespace qelan
