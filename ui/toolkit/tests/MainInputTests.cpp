// The main dialog driven by injected pointer moves and keys: hover lights the roll-over frames
// and opens the owner's tooltip, the caption drags the window, the arrows walk pane to pane.
#include "MainSample.h"
#include "GoldenPicture.h"
#include "ToolkitFixtures.h"

#include "toolkit/components/Panes.h"
#include "toolkit/controls/DialogControls.h"
#include "toolkit/controls/RangeControls.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/GraphicalResourceManager.h"
#include "toolkit/graphics/Metrics.h"
#include "toolkit/components/ListComponents.h"
#include "toolkit/controls/ListControls.h"
#include "toolkit/windows/Tooltip.h"

namespace qelan {
namespace {

using test::CentreOf;
using test::MainSample;
using test::RestAt;
using test::RunExpanded;
using test::RunMainModal;
using test::WindowRect;

class ToolkitMainInput : public test::MainDialogTest {
protected:
    // The centre of control `id` inside pane `pane` of the dialog, on the screen.
    static plat::POINT Centre(MainDialog& d, int pane, int id)
    {
        plat::POINT p { 0, 0 };
        EXPECT_TRUE(plat::ui::ControlCentre(d.Pane(pane)->GetPaneControl()->m_hWnd, id, p)) << pane << "/" << id;
        return p;
    }
    static Component* ComponentOf(IWidget* widget) { return dynamic_cast<Component*>(widget); }
    // A pop-up request from inside the shown dialog: its window as the parent area and a control
    // at (x, y) of the window, w x h.
    static ActionEvent PopupRequest(MainDialog& d, int x, int y, int w, int h)
    {
        ActionEvent request;
        request.parentArea = WindowRect(d.m_hWnd);
        const plat::RECT& own = request.parentArea;
        request.controlRect = plat::RECT { own.left + x, own.top + y, own.left + x + w, own.top + y + h };
        return request;
    }
    void ExpectGoldensAt(MainDialog& d, const std::string& name)
    {
        test::ExpectGoldens(d.m_hWnd, m_root.tmp().string(), name);
    }
};

TEST_F(ToolkitMainInput, HoverLightsTheRowsFrameAndOpensTheNamedComponentsTooltip)
{
    MainSample sample;
    MainDialog& d = sample.Dialog();
    RunExpanded(d, [&] { // the tiles of the lower tables show
        auto* southWest = d.Pane(4);
        auto frameOf = [&](int position) {
            for (Component* c : southWest->Children())
                if (auto* r = dynamic_cast<RollOverComponent*>(c); r && r->Position() == position)
                    return r->GetControl();
            return static_cast<RollOverControl*>(nullptr);
        };
        ASSERT_NE(frameOf(68), nullptr);
        // Over the second card (column 2): its column's frame lights, the others stay dark.
        Component* card = ComponentOf(sample.cards[1]);
        RestAt(Centre(d, 4, card->GetId() * 256 + 1));
        EXPECT_TRUE(frameOf(68)->IsHot());
        EXPECT_FALSE(frameOf(67)->IsHot());
        EXPECT_EQ(card->Controls()[0]->GetMouseState(), 0);
        // On to a tile of column 3 (the third tile of the first row): the light moves with it.
        Component* tile = ComponentOf(sample.tiles[3]);
        RestAt(Centre(d, 4, tile->GetControlId()));
        EXPECT_FALSE(frameOf(68)->IsHot());
        EXPECT_TRUE(frameOf(69)->IsHot());
        EXPECT_EQ(card->Controls()[0]->GetMouseState(), 2);
        tile->SetName(L"Paper kinds");
        RestAt(plat::POINT { Centre(d, 4, tile->GetControlId()).x + 5, Centre(d, 4, tile->GetControlId()).y });
        EXPECT_EQ(tile->OpenTooltip(), nullptr) << "a tile never opens its owner's tooltip";
        // The edit of a spinner tile opens its owner's tooltip and closes it when left.
        Component* copies = test::ChildWithId(southWest, 86);
        ASSERT_NE(copies, nullptr);
        copies->SetName(L"Number of copies");
        RestAt(Centre(d, 4, 86 * 256 + 2));
        ASSERT_NE(copies->OpenTooltip(), nullptr);
        EXPECT_EQ(copies->OpenTooltip()->Text(), L"Number of copies");

        // A named push button: its tooltip opens at the pointer, shows after half a second, and
        // the dialog stops repainting its frame while it is open.
        Component* help = test::ChildWithId(d.Pane(1), 61);
        ASSERT_NE(help, nullptr);
        help->SetName(L"Opens the help");
        plat::POINT at = Centre(d, 1, 61);
        RestAt(at);
        EXPECT_FALSE(frameOf(69)->IsHot()) << "leaving the tile put its frame out";
        EXPECT_EQ(copies->OpenTooltip(), nullptr);
        Tooltip* tip = help->OpenTooltip();
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->Text(), L"Opens the help");
        EXPECT_FALSE(d.PaintsFrame());
        EXPECT_FALSE(plat::IsWindowVisible(tip->m_hWnd));
        plat::ui::AdvanceClock(kTooltipDelayMs);
        test::PumpModal();
        EXPECT_TRUE(plat::IsWindowVisible(tip->m_hWnd));
        plat::RECT t = WindowRect(tip->m_hWnd);
        EXPECT_EQ(t.left, at.x + 3);
        EXPECT_EQ(t.top, at.y + 4 + 3);
        EXPECT_EQ(help->Controls()[0]->GetMouseState(), 0);
        // Resting again opens no second tooltip; leaving closes it and gives the frame back.
        RestAt(plat::POINT { at.x + 1, at.y });
        EXPECT_EQ(help->OpenTooltip(), tip);
        RestAt(Centre(d, 4, card->GetId() * 256 + 1));
        EXPECT_EQ(help->OpenTooltip(), nullptr);
        EXPECT_TRUE(d.PaintsFrame());
        EXPECT_EQ(help->Controls()[0]->GetMouseState(), 2);
        // A click closes the tooltip before the callback runs.
        RestAt(at);
        ASSERT_NE(help->OpenTooltip(), nullptr);
        plat::ui::Click(at);
        test::PumpModal();
        EXPECT_EQ(help->OpenTooltip(), nullptr);
        EXPECT_EQ(sample.helpCallback.calls, 1);
    });
}

// The frame behind a column has a window of its own at the bottom of the Z order: the gap between
// card and tiles lights it. Moving on to the column's card keeps it lit on the screen throughout;
// leaving the column puts it out only when its switch-off timer has run; with the keyboard's focus
// cues on, a hover leaves it dark.
TEST_F(ToolkitMainInput, RollOverFrameTakesTheGapsAndGoesOutAfterItsTimer)
{
    MainSample sample;
    MainDialog& d = sample.Dialog();
    RunExpanded(d, [&] {
        RollOverControl* frame = nullptr;
        for (Component* c : d.Pane(4)->Children())
            if (auto* r = dynamic_cast<RollOverComponent*>(c); r && r->Position() == 68)
                frame = r->GetControl();
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(frame->m_hWnd, nullptr);
        auto* card = dynamic_cast<PresetCardComponent*>(sample.cards[1]);
        ASSERT_NE(card, nullptr);
        plat::RECT f = WindowRect(frame->m_hWnd), c = WindowRect(card->GetControl()->m_hWnd);
        plat::POINT gap { (f.left + f.right) / 2, c.bottom + 10 };
        ASSERT_EQ(plat::WindowFromPoint(gap), frame->m_hWnd) << "the frame's window takes the gap";
        ASSERT_EQ(plat::WindowFromPoint(CentreOf(card->GetControl()->m_hWnd)), card->GetControl()->m_hWnd)
            << "the card lies above the frame";
        plat::RECT w = WindowRect(d.m_hWnd);
        std::string png = m_root.tmp().string() + "/frame.png";
        auto shown = [&](plat::POINT p) {
            EXPECT_TRUE(qelan::test::SaveCheckedWindowPng(d.m_hWnd, png));
            return test::PixelOf(png, p.x - w.left, p.y - w.top);
        };
        plat::POINT edge { f.left, gap.y };
        const std::string darkFill = shown(gap), darkEdge = shown(edge);

        RestAt(gap);
        EXPECT_TRUE(frame->IsHot());
        const std::string litFill = shown(gap);
        EXPECT_NE(litFill, darkFill);
        EXPECT_NE(shown(edge), darkEdge) << "the bevel is drawn";

        // On to the card: the frame's leave comes first, yet nothing is drawn dark in between.
        plat::ui::MouseMove(CentreOf(card->GetControl()->m_hWnd));
        test::PumpModal();
        EXPECT_EQ(shown(gap), litFill);
        plat::ui::AdvanceClock(1);
        test::PumpModal();
        EXPECT_TRUE(frame->IsHot());
        plat::ui::AdvanceClock(RollOverControl::kSwitchOffMs);
        test::PumpModal();
        EXPECT_EQ(shown(gap), litFill) << "the timer finds the frame lit again";

        // Out of the column: dark only once the timer has run.
        RestAt(Centre(d, 1, 61));
        EXPECT_FALSE(frame->IsHot());
        EXPECT_EQ(shown(gap), litFill);
        plat::ui::AdvanceClock(RollOverControl::kSwitchOffMs);
        test::PumpModal();
        EXPECT_EQ(shown(gap), darkFill);
        EXPECT_EQ(shown(edge), darkEdge);

        // Keyboard navigation puts the light out: a frame lit under the resting pointer goes dark
        // after the first key, and a paint while the focus cues show never draws it lit.
        RestAt(gap);
        ASSERT_TRUE(frame->IsHot());
        plat::ui::PressKey(plat::VK_TAB);
        test::PumpModal();
        plat::ui::AdvanceClock(RollOverControl::kSwitchOffMs);
        test::PumpModal();
        EXPECT_FALSE(frame->IsHot());
        EXPECT_EQ(shown(gap), darkFill);
        frame->SetHot(true);
        EXPECT_FALSE(frame->IsHot());
        EXPECT_EQ(shown(gap), darkFill);
    });
}

TEST_F(ToolkitMainInput, ArrowsWalkThroughTheCardsAndOnToTheNextPane)
{
    MainSample sample;
    MainDialog& d = sample.Dialog();
    std::vector<int> focused;
    RunMainModal(d, [&] {
        test::PumpModal();
        plat::SetFocus(plat::GetDlgItem(d.Pane(4)->GetPaneControl()->m_hWnd, 70 * 256 + 1));
        focused.push_back(plat::GetDlgCtrlID(plat::GetFocus()));
        for (int key : { plat::VK_RIGHT, plat::VK_RIGHT, plat::VK_RIGHT, plat::VK_RIGHT, plat::VK_RIGHT, plat::VK_LEFT,
                         plat::VK_LEFT, plat::VK_DOWN, plat::VK_DOWN, plat::VK_UP, plat::VK_UP }) {
            plat::ui::PressKey(key);
            test::PumpModal();
            focused.push_back(plat::GetDlgCtrlID(plat::GetFocus()));
        }
        d.SetExpanded(true);
        test::PumpModal();
        plat::SetFocus(plat::GetDlgItem(d.Pane(4)->GetPaneControl()->m_hWnd, 71 * 256 + 1));
        focused.push_back(-1);
        for (int key : { plat::VK_DOWN, plat::VK_DOWN, plat::VK_RIGHT, plat::VK_DOWN, plat::VK_DOWN, plat::VK_UP,
                         plat::VK_UP, plat::VK_UP }) {
            plat::ui::PressKey(key);
            test::PumpModal();
            focused.push_back(plat::GetDlgCtrlID(plat::GetFocus()));
        }
    });
    auto card = [](int id) { return id * 256 + 1; };
    auto tile = [](int id) { return id * 256 + 4; };
    // Collapsed: card to card, from the last card on to the south-east pane and back; Up and
    // Down find nothing beyond the cards and keep the focus.
    std::vector<int> expected { card(70), card(71), card(72), card(73), card(90), card(90), card(73), card(72),
                                card(72), card(72), card(72), card(72) };
    // Expanded: down the second column through its tiles, right to the spinner tile of the third
    // column, and up that column to its card.
    for (int id : { -1, tile(81), tile(85), 86 * 256 + 2, 86 * 256 + 2, 86 * 256 + 2, tile(82), card(72), card(72) })
        expected.push_back(id);
    EXPECT_EQ(focused, expected);
}

TEST_F(ToolkitMainInput, CaptionDragMovesTheWindowWithoutResizingIt)
{
    MainSample sample;
    MainDialog& d = sample.Dialog();
    RunMainModal(d, [&] {
        test::PumpModal();
        plat::RECT before = WindowRect(d.m_hWnd);
        plat::RECT drag = d.GetPartRect(MainWindow::kDrag, before);
        plat::POINT grip { before.left + (drag.left + drag.right) / 2, before.top + (drag.top + drag.bottom) / 2 };
        ASSERT_EQ(plat::SendMessageW(d.m_hWnd, plat::WM_NCHITTEST, 0, plat::MAKELPARAM(grip.x, grip.y)), plat::HTCAPTION);
        plat::ui::MouseButton(grip, plat::ui::Button::Left, true);
        plat::ui::MouseMove(plat::POINT { grip.x - 40, grip.y + 25 });
        plat::ui::MouseMove(plat::POINT { grip.x - 70, grip.y + 30 });
        plat::ui::MouseButton(plat::POINT { grip.x - 70, grip.y + 30 }, plat::ui::Button::Left, false);
        test::PumpModal();
        plat::RECT after = WindowRect(d.m_hWnd);
        EXPECT_EQ(after.left, before.left - 70);
        EXPECT_EQ(after.top, before.top + 30);
        EXPECT_EQ(after.right - after.left, before.right - before.left);
        EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
        EXPECT_EQ(d.GetPlacement(), FormatPlacement(after)) << "the placement text follows the move";
        // A press on the close button drags nothing.
        plat::RECT c = d.GetPartRect(MainWindow::kClose, after);
        plat::POINT close { after.left + (c.left + c.right) / 2, after.top + (c.top + c.bottom) / 2 };
        sample.cancelCallback.answer = 1;
        plat::ui::MouseButton(close, plat::ui::Button::Left, true);
        plat::ui::MouseMove(plat::POINT { close.x - 200, close.y + 200 });
        test::PumpModal();
        EXPECT_EQ(WindowRect(d.m_hWnd).left, after.left);
        EXPECT_EQ(WindowRect(d.m_hWnd).top, after.top);
        plat::ui::MouseButton(plat::POINT { close.x - 200, close.y + 200 }, plat::ui::Button::Left, false);
        test::PumpModal();
    });
}

TEST_F(ToolkitMainInput, SmallWorkAreaScrollsTheTablesUnderFixedHeaderAndButtonBar)
{
    test::UseScreen(plat::RECT { 0, 0, 1024, 640 }, plat::RECT { 0, 0, 1024, 600 });
    const int v = GetMetrics().scrollHeight;
    ASSERT_GT(v, 0);
    MainSample sample;
    MainDialog& d = sample.Dialog();
    std::string before = (m_root.tmp() / "scrolled_top.png").string(), after = (m_root.tmp() / "scrolled_down.png").string();
    RunMainModal(d, [&] {
        test::PumpModal();
        ASSERT_TRUE(d.IsScrolled());
        d.SetExpanded(true); // more rows than the band shows
        test::PumpModal();
        ScrollBarControl* bar = d.Pane(12)->GetScrollBar(true);
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(plat::IsWindowVisible(bar->m_hWnd));
        int limit = d.VerticalScrollLimit();
        ASSERT_GT(limit, 75);
        plat::RECT frame = WindowRect(d.m_hWnd);
        plat::HWND card = plat::GetDlgItem(d.Pane(4)->GetPaneControl()->m_hWnd, 71 * 256 + 1);
        plat::HWND ok = plat::GetDlgItem(d.Pane(6)->GetPaneControl()->m_hWnd, plat::IDOK);
        plat::RECT card0 = WindowRect(card), ok0 = WindowRect(ok);
        EXPECT_LE(ok0.bottom, frame.bottom) << "the button bar shows under the band";
        EXPECT_GT(ok0.top, frame.bottom - 35 - 4);
        ASSERT_TRUE(qelan::test::SaveCheckedWindowPng(d.m_hWnd, before));
        // One wheel notch towards the user scrolls three lines of 25 pixels.
        plat::ui::Wheel(CentreOf(card), -120);
        test::PumpModal();
        EXPECT_EQ(d.VerticalScrollPosition(), 75);
        EXPECT_EQ(WindowRect(card).top, card0.top - 75);
        EXPECT_EQ(WindowRect(ok).top, ok0.top) << "the button bar stays";
        EXPECT_EQ(WindowRect(d.m_hWnd).bottom, frame.bottom) << "the window keeps its size";
        ASSERT_TRUE(qelan::test::SaveCheckedWindowPng(d.m_hWnd, after));
        // Far past the end stops at the limit; back past the start at 0.
        d.ScrollVertical(100000);
        EXPECT_EQ(d.VerticalScrollPosition(), limit);
        EXPECT_EQ(d.ScrollVertical(1), 0);
        d.ScrollVertical(-100000);
        EXPECT_EQ(d.VerticalScrollPosition(), 0);
        EXPECT_EQ(WindowRect(card).top, card0.top);
        // Scrolled down, a click on a card still reaches that card, and collapsing keeps the
        // position within the shorter content.
        d.ScrollVertical(40);
        int calls = sample.cardCallback.calls;
        plat::ui::Click(CentreOf(card));
        test::PumpModal();
        EXPECT_EQ(sample.cardCallback.calls, calls + 1);
        // Keys that move the focus below the band scroll the focused tile into view, and back up.
        d.ScrollVertical(-100000);
        plat::SetFocus(card);
        plat::RECT band = WindowRect(d.Pane(12)->GetPaneControl()->m_hWnd);
        for (int i = 0; i < 2; ++i) {
            plat::ui::PressKey(plat::VK_DOWN);
            test::PumpModal();
        }
        plat::HWND focus = plat::GetFocus();
        EXPECT_EQ(plat::GetDlgCtrlID(focus), 85 * 256 + 4) << "the second row's tile of the column";
        EXPECT_GT(d.VerticalScrollPosition(), 0);
        EXPECT_EQ(WindowRect(focus).bottom, band.bottom) << "its bottom meets the band's";
        for (int i = 0; i < 2; ++i) {
            plat::ui::PressKey(plat::VK_UP);
            test::PumpModal();
        }
        EXPECT_EQ(plat::GetFocus(), card);
        EXPECT_GE(WindowRect(card).top, band.top);
        d.SetExpanded(false);
        test::PumpModal();
        EXPECT_LE(d.VerticalScrollPosition(), d.VerticalScrollLimit());
        EXPECT_LT(d.VerticalScrollLimit(), limit);
    });
    // The band moved: the pictures differ below the header and agree in the caption.
    std::string ae = uitestkit::DifferingPixels(before, after);
    EXPECT_NE(ae, "0");
}

// A work area narrower than the dialog: the window takes the work area's width and the tables
// scroll sideways under the header and the button bar (shifted wheel, limits, a focused element
// brought into view), the border is not dragged, and the picture shows the band at the limit.
TEST_F(ToolkitMainInput, NarrowWorkAreaScrollsTheTablesSideways)
{
    test::UseScreen(plat::RECT { 0, 0, 800, 1000 }, plat::RECT { 0, 0, 800, 960 });
    ASSERT_EQ(GetMetrics().scrollHeight, 0) << "only the width overflows";
    MainSample sample;
    MainDialog& d = sample.Dialog();
    RunMainModal(d, [&] {
        test::PumpModal();
        ASSERT_TRUE(d.IsScrolled());
        const int band = 800 - 2 * 4;
        EXPECT_EQ(d.HorizontalOverflow(), band);
        EXPECT_FALSE(d.CanResize());
        plat::RECT frame = WindowRect(d.m_hWnd);
        EXPECT_EQ(frame.right - frame.left, d.Layout().NonClientWidth() + band);
        EXPECT_GE(frame.left, 0);
        EXPECT_LE(frame.right, 800);
        const int full = d.Layout().GetMinWidth() - d.Layout().NonClientWidth();
        EXPECT_EQ(d.HorizontalScrollLimit(), full - band);
        ASSERT_GT(d.HorizontalScrollLimit(), 75);
        EXPECT_EQ(d.Pane(12)->GetScrollBar(true), nullptr);
        ScrollBarControl* bar = d.Pane(12)->GetScrollBar(false);
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(plat::IsWindowVisible(bar->m_hWnd));
        plat::RECT container = WindowRect(d.Pane(12)->GetPaneControl()->m_hWnd);
        EXPECT_EQ(container.right - container.left, band);
        EXPECT_EQ(WindowRect(bar->m_hWnd).bottom, container.bottom) << "the bar lies along the tables' bottom";

        plat::HWND card = plat::GetDlgItem(d.Pane(5)->GetPaneControl()->m_hWnd, 90 * 256 + 1);
        plat::HWND help = plat::GetDlgItem(d.Pane(1)->GetPaneControl()->m_hWnd, 61);
        plat::HWND ok = plat::GetDlgItem(d.Pane(6)->GetPaneControl()->m_hWnd, plat::IDOK);
        ASSERT_TRUE(card && help && ok);
        plat::RECT card0 = WindowRect(card), help0 = WindowRect(help), ok0 = WindowRect(ok);
        EXPECT_LE(ok0.right, container.right) << "the button bar is as wide as the band";
        EXPECT_LE(help0.right, container.right) << "so is the header";

        // The shifted wheel scrolls three characters of 25 pixels sideways; the plain wheel nothing.
        plat::ui::Wheel(CentreOf(card), -120);
        test::PumpModal();
        EXPECT_EQ(d.HorizontalScrollPosition(), 0);
        plat::ui::Key(plat::VK_SHIFT, true);
        plat::ui::Wheel(CentreOf(card), -120);
        plat::ui::Key(plat::VK_SHIFT, false);
        test::PumpModal();
        EXPECT_EQ(d.HorizontalScrollPosition(), 75);
        EXPECT_EQ(WindowRect(card).left, card0.left - 75);
        EXPECT_EQ(WindowRect(card).top, card0.top);
        EXPECT_EQ(WindowRect(help).left, help0.left) << "the header stays";
        EXPECT_EQ(WindowRect(ok).left, ok0.left) << "the button bar stays";
        EXPECT_EQ(WindowRect(d.m_hWnd).right, frame.right) << "the window keeps its size";

        // Past the end stops at the limit, past the start at 0; a click still reaches the card.
        d.ScrollHorizontal(100000);
        EXPECT_EQ(d.HorizontalScrollPosition(), d.HorizontalScrollLimit());
        EXPECT_EQ(d.ScrollHorizontal(1), 0);
        EXPECT_EQ(WindowRect(d.Pane(5)->GetPaneControl()->m_hWnd).right, container.left + band)
            << "the right table ends at the band's right edge";
        int calls = sample.cardCallback.calls;
        plat::ui::Click(CentreOf(card));
        test::PumpModal();
        EXPECT_EQ(sample.cardCallback.calls, calls + 1);
        ExpectGoldensAt(d, "main_sideways_96");
        d.ScrollHorizontal(-100000);
        EXPECT_EQ(d.HorizontalScrollPosition(), 0);
        EXPECT_EQ(WindowRect(card).left, card0.left);
        // The bar's right arrow scrolls one step of 25 pixels, its left arrow back.
        plat::RECT b = WindowRect(bar->m_hWnd);
        plat::ui::Click(plat::POINT { b.right - 4, (b.top + b.bottom) / 2 });
        test::PumpModal();
        EXPECT_EQ(d.HorizontalScrollPosition(), 25);
        plat::ui::Click(plat::POINT { b.left + 4, (b.top + b.bottom) / 2 });
        test::PumpModal();
        EXPECT_EQ(d.HorizontalScrollPosition(), 0);

        // Expanded, an element beyond the band's right edge is scrolled in when it takes the focus,
        // and the expansion keeps the sideways position.
        d.SetExpanded(true);
        test::PumpModal();
        Component* stacker = nullptr;
        for (Component* c : d.Pane(5)->Children())
            if (c->GetControlId() == 94 * 256 + 4)
                stacker = c;
        ASSERT_NE(stacker, nullptr);
        plat::HWND stackerWindow = plat::GetDlgItem(d.Pane(5)->GetPaneControl()->m_hWnd, 94 * 256 + 4);
        ASSERT_GT(WindowRect(stackerWindow).right, container.left + band);
        EXPECT_TRUE(d.NavigationManager()->TakeFocus(stacker, 0));
        EXPECT_EQ(WindowRect(stackerWindow).right, container.left + band) << "its right edge meets the band's";
        int position = d.HorizontalScrollPosition();
        EXPECT_GT(position, 0);
        d.SetExpanded(false);
        test::PumpModal();
        EXPECT_EQ(d.HorizontalScrollPosition(), position);
        EXPECT_EQ(WindowRect(card).left, card0.left - position);
    });
}

// Both ways at once (a work area lower and narrower than the dialog): each scroll bar moves the
// tables its own way, and at both limits the last tile's corner meets the band's corner, beside
// the other bar.
TEST_F(ToolkitMainInput, SmallAndNarrowWorkAreaScrollsBothWays)
{
    test::UseScreen(plat::RECT { 0, 0, 800, 640 }, plat::RECT { 0, 0, 800, 600 });
    ASSERT_GT(GetMetrics().scrollHeight, 0);
    MainSample sample;
    MainDialog& d = sample.Dialog();
    RunExpanded(d, [&] {
        ASSERT_GT(d.HorizontalOverflow(), 0);
        ScrollBarControl* down = d.Pane(12)->GetScrollBar(true);
        ScrollBarControl* across = d.Pane(12)->GetScrollBar(false);
        ASSERT_TRUE(down && across);
        EXPECT_EQ(WindowRect(across->m_hWnd).bottom - WindowRect(across->m_hWnd).top,
            plat::GetSystemMetrics(plat::SM_CYHSCROLL) + 1)
            << "the sideways bar fills the band the layout keeps for it";
        ASSERT_GT(d.VerticalScrollLimit(), 0);
        ASSERT_GT(d.HorizontalScrollLimit(), 0);
        plat::HWND last = plat::GetDlgItem(d.Pane(5)->GetPaneControl()->m_hWnd, 96 * 256 + 4); // the last tile
        ASSERT_NE(last, nullptr);
        plat::RECT last0 = WindowRect(last);
        EXPECT_EQ(d.ScrollVertical(30), 1);
        EXPECT_EQ(WindowRect(last).top, last0.top - 30);
        EXPECT_EQ(WindowRect(last).left, last0.left);
        EXPECT_EQ(d.ScrollHorizontal(40), 1);
        EXPECT_EQ(WindowRect(last).top, last0.top - 30);
        EXPECT_EQ(WindowRect(last).left, last0.left - 40);
        d.ScrollVertical(100000);
        d.ScrollHorizontal(100000);
        EXPECT_EQ(WindowRect(last).top, last0.top - d.VerticalScrollLimit());
        EXPECT_EQ(WindowRect(last).left, last0.left - d.HorizontalScrollLimit());
        ExpectGoldensAt(d, "main_both_ways_96");
    });
}

// What a combo box hands the dialog: it keeps the pick and asks the dialog to close the pop-up.
class PickAndClose : public ItemsChangedCallback {
public:
    int Execute(IStatefulWidget<ItemList>*, ChangeEvent<ItemList>* event) override
    {
        picks.push_back(event->newValue.empty() ? L"" : event->newValue.front().text);
        dialog->ClosePopup();
        return 0;
    }
    std::vector<std::wstring> picks;
    IDialog* dialog { nullptr };
};

TEST_F(ToolkitMainInput, DropDownPopupOpensUnderItsControlAndAPressOutsideClosesIt)
{
    MainSample sample;
    MainDialog& d = sample.Dialog();
    PickAndClose pick;
    pick.dialog = &d;
    ItemList entries { Item(1, 0, L"Roll 1", true), Item(2, 0, L"Roll 2"), Item(3, 0, L"Sheet") };
    RunMainModal(d, [&] {
        test::PumpModal();
        plat::RECT own = WindowRect(d.m_hWnd);
        ActionEvent request;
        request.controlRect = plat::RECT { own.left + 40, own.top + 120, own.left + 240, own.top + 142 };
        auto list = [&]() -> plat::mfc::CListBox* {
            auto* drop = d.OpenPopup() ? dynamic_cast<ListBoxComponent*>(d.OpenPopup()->List()) : nullptr;
            return drop ? drop->List() : nullptr;
        };
        // The dialog on top: none, then a toolkit window opened over the main dialog.
        EXPECT_EQ(d.GetActiveDialog(), nullptr);
        StackedSettingsDialog child(0, 3021, L"", 3021, L"", plat::RECT {}, plat::RECT {}, &d, true);
        d.SetChildWindow(&child);
        EXPECT_EQ(d.GetActiveDialog(), static_cast<IDialog*>(&child));
        d.SetChildWindow(nullptr);
        // Keys pick the row after the selected one; the pick closes the pop-up.
        static_cast<IDialog&>(d).OpenDropDownList(request, entries, &pick);
        test::PumpModal();
        ASSERT_NE(list(), nullptr);
        EXPECT_EQ(d.GetActiveDialog(), static_cast<IDialog*>(d.OpenPopup())) << "the open pop-up";
        EXPECT_EQ(list()->GetCount(), 3);
        plat::RECT shown = WindowRect(d.OpenPopup()->m_hWnd);
        EXPECT_EQ(shown.top, request.controlRect.bottom);
        EXPECT_EQ(shown.right, request.controlRect.right);
        EXPECT_EQ(plat::GetFocus(), list()->m_hWnd);
        plat::ui::PressKey(plat::VK_DOWN);
        plat::ui::PressKey(plat::VK_RETURN);
        test::PumpModal();
        EXPECT_EQ(d.OpenPopup(), nullptr);
        // A click on a row picks it: the press inside the pop-up is the pop-up's own.
        d.ShowDropDownList(request, entries, &pick);
        test::PumpModal();
        ASSERT_NE(list(), nullptr);
        plat::RECT row {};
        list()->SendMessage(plat::LB_GETITEMRECT, 2, reinterpret_cast<plat::LPARAM>(&row));
        plat::POINT p { (row.left + row.right) / 2, (row.top + row.bottom) / 2 };
        plat::ClientToScreen(list()->m_hWnd, &p);
        plat::ui::MouseMove(p);
        plat::ui::Click(p);
        test::PumpModal();
        EXPECT_EQ(d.OpenPopup(), nullptr);
        // A press on a button of the dialog closes the pop-up and goes no further.
        d.ShowDropDownList(request, entries, &pick);
        test::PumpModal();
        ASSERT_NE(d.OpenPopup(), nullptr);
        ASSERT_TRUE(plat::ui::ClickControl(d.Pane(1)->GetPaneControl()->m_hWnd, 61)); // Help
        test::PumpModal();
        EXPECT_EQ(d.OpenPopup(), nullptr);
        EXPECT_EQ(sample.helpCallback.calls, 0);
        // A non-client press inside the pop-up keeps it; Escape closes it and leaves the dialog.
        d.ShowDropDownList(request, entries, &pick);
        test::PumpModal();
        plat::RECT popup = WindowRect(d.OpenPopup()->m_hWnd);
        EXPECT_FALSE(d.ClosePopup(plat::POINT { popup.left + 2, popup.top + 2 }, true));
        ASSERT_NE(d.OpenPopup(), nullptr);
        // The window's pop-up notifications carry the same arguments (the point packed x low, y
        // high, then the test): a point inside with the test keeps the pop-up.
        auto packed = [](int x, int y) {
            return static_cast<plat::WPARAM>(static_cast<std::uint32_t>(x))
                | (static_cast<plat::WPARAM>(static_cast<std::uint32_t>(y)) << 32);
        };
        for (plat::UINT message : { plat::WM_USER + 16, plat::WM_USER + 80 }) {
            SCOPED_TRACE(message - plat::WM_USER);
            EXPECT_EQ(plat::SendMessageW(d.m_hWnd, message, packed(popup.left + 2, popup.top + 2), 1), 1);
            test::PumpModal();
            EXPECT_NE(d.OpenPopup(), nullptr) << "a point inside the pop-up, tested";
        }
        plat::ui::PressKey(plat::VK_ESCAPE);
        test::PumpModal();
        EXPECT_EQ(d.OpenPopup(), nullptr);
        EXPECT_FALSE(d.IsEnding());
        // A point outside with the test, and a control's press (0, 0), close it.
        for (plat::WPARAM where : { packed(popup.left - 20, popup.top - 20), plat::WPARAM { 0 } }) {
            d.ShowDropDownList(request, entries, &pick);
            test::PumpModal();
            ASSERT_NE(d.OpenPopup(), nullptr);
            plat::SendMessageW(d.m_hWnd, plat::WM_USER + 80, where, where ? 1 : 0);
            test::PumpModal();
            EXPECT_EQ(d.OpenPopup(), nullptr) << where;
        }
    });
    EXPECT_EQ(pick.picks, (std::vector<std::wstring> { L"Roll 2", L"Sheet" }));
}

// A click whose press and release come in the same instant (both waiting before either is
// handled, as from xdotool on X) is a click like a longer one: the list the tile's click opens
// stays open, though the notice of the click's own press reaches the dialog after it opened.
TEST_F(ToolkitMainInput, APressAndReleaseInOneInstantOpenTheTilesList)
{
    MainSample sample;
    MainDialog& d = sample.Dialog();
    PickAndClose pick;
    pick.dialog = &d;
    const ItemList entries { Item(1, 0, L"On", true), Item(2, 0, L"Off") };
    sample.tileCallback.then = [&](ActionEvent* event) {
        if (event)
            d.ShowDropDownList(*event, entries, &pick);
    };
    RunMainModal(d, [&] {
        test::PumpModal();
        plat::HWND preview = plat::ui::FindVisibleControl(d.m_hWnd, 63 * 256 + 4); // the "Preview" tile
        ASSERT_NE(preview, nullptr);
        const plat::POINT at = CentreOf(preview);
        plat::ui::MouseMove(at);
        test::PumpModal();
        const int calls = sample.tileCallback.calls;
        plat::ui::Click(at); // press and release queued together
        test::PumpModal();
        EXPECT_EQ(sample.tileCallback.calls, calls + 1);
        EXPECT_NE(d.OpenPopup(), nullptr) << "the list closed by its own click's press";
        d.ClosePopup();
    });
}

// A header close callback that keeps its pop-up open (non-zero) and counts the requests.
class KeepOpen : public ItemsActionCallback {
public:
    int Execute(IStatefulWidget<ItemList>*, ActionEvent*) override { return ++calls, 1; }
    int calls { 0 };
};

TEST_F(ToolkitMainInput, SettingsListPopupsCarryHeaderInformationAndList)
{
    MainSample sample;
    MainDialog& d = sample.Dialog();
    PickAndClose pick;
    pick.dialog = &d;
    KeepOpen keep;
    ItemList entries { Item(1, 0, L"Plain paper", true), Item(2, 0, L"Tracing paper"), Item(3, 0, L"Film") };
    auto* templateButton = dynamic_cast<TemplateButtonComponent*>(sample.templateButton);
    ASSERT_NE(templateButton, nullptr);
    RunMainModal(d, [&] {
        test::PumpModal();
        const ActionEvent request = PopupRequest(d, 40, 120, 200, 22);
        const IDialogHeaderProperties header(Item(0, 3021, L"Media type"), nullptr, nullptr);

        // A template pop-up: its button shows state 1 until the pop-up goes; the close button
        // of a header without close callback closes the pop-up and leaves the dialog.
        d.OpenTemplatePopup(header, request, sample.templateButton, entries, &pick);
        test::PumpModal();
        ASSERT_NE(d.OpenPopup(), nullptr);
        EXPECT_EQ(d.OpenPopup()->Kind(), 3);
        EXPECT_EQ(templateButton->GetControl()->GetDrawState(), 1);
        d.OpenPopup()->OnCloseButton();
        test::PumpModal();
        EXPECT_EQ(d.OpenPopup(), nullptr);
        EXPECT_EQ(templateButton->GetControl()->GetDrawState(), 5);
        EXPECT_FALSE(d.IsEnding());

        // Kind 0: the information area above the list; its picture.
        d.OpenInfoListPopup(header, request, Item(0, 0, L"Loaded on roll 1"), entries, &pick);
        test::PumpModal();
        ASSERT_NE(d.OpenPopup(), nullptr);
        EXPECT_EQ(d.OpenPopup()->Kind(), 0);
        EXPECT_NE(d.OpenPopup()->InfoArea(), nullptr);
        test::ExpectGoldens(d.OpenPopup()->m_hWnd, m_root.tmp().string(), "settings_list_popup_96");
        // A pick through the list reaches the callback, which closes the pop-up.
        auto* list = dynamic_cast<ListBoxComponent*>(d.OpenPopup()->List());
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->List(), nullptr);
        plat::SetFocus(list->List()->m_hWnd);
        plat::ui::PressKey(plat::VK_DOWN);
        plat::ui::PressKey(plat::VK_RETURN);
        test::PumpModal();
        EXPECT_EQ(d.OpenPopup(), nullptr);

        // A header's own close callback decides: non-zero keeps the pop-up.
        d.OpenListPopup(IDialogHeaderProperties(Item(0, 0, L"Copies"), &keep, nullptr), request, entries, &pick);
        test::PumpModal();
        ASSERT_NE(d.OpenPopup(), nullptr);
        EXPECT_EQ(d.OpenPopup()->Kind(), 1);
        d.OpenPopup()->OnCloseButton();
        test::PumpModal();
        EXPECT_EQ(keep.calls, 1);
        EXPECT_NE(d.OpenPopup(), nullptr);
        d.CloseAnyPopup();
        test::PumpModal();
        EXPECT_EQ(d.OpenPopup(), nullptr);
    });
    EXPECT_EQ(pick.picks, (std::vector<std::wstring> { L"Tracing paper" }));
}

// Every pop-up of the main dialog is the thin-bordered list window, whose one list box (item
// 3000) is the list's own control: each row has the list's height, the keys reach it, its visual
// styles are off, and a selection far down the list shows when the pop-up opens. Closing destroys
// the window.
TEST_F(ToolkitMainInput, PopupListIsTheListBoxOfTheThinBorderedWindow)
{
    MainSample sample;
    MainDialog& d = sample.Dialog();
    PickAndClose pick;
    pick.dialog = &d;
    ItemList entries;
    for (int i = 0; i < 12; ++i)
        entries.push_back(Item(i + 1, 0, L"Entry " + std::to_wstring(i + 1), i == 10));
    const Item info(0, 0, L"Loaded on roll 1");
    const struct {
        int kind;
        int rowHeight;
    } kinds[] = { { 0, ScaleY(35) }, { 1, ScaleY(35) }, { 2, ScaleY(45) }, { 3, ScaleY(45) }, { 4, ScaleY(29) },
        { 7, ScaleY(18) } };
    // Held here, the theme module beside the tests records the list's call.
    plat::HMODULE theme = plat::LoadLibraryExW(L"UxTheme.DLL", plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(theme, nullptr);
    auto themeCalls
        = reinterpret_cast<int (*)(plat::HWND*, wchar_t*, wchar_t*)>(plat::GetProcAddress(theme, "ThemeCalls"));
    ASSERT_NE(themeCalls, nullptr);
    constexpr plat::DWORD kListStyle = plat::WS_CHILD | plat::WS_VISIBLE | plat::WS_VSCROLL | plat::WS_TABSTOP
        | plat::LBS_NOTIFY | plat::LBS_OWNERDRAWVARIABLE | plat::LBS_HASSTRINGS | plat::LBS_WANTKEYBOARDINPUT;
    RunMainModal(d, [&] {
        test::PumpModal();
        const ActionEvent request = PopupRequest(d, 40, 120, 200, 22);
        for (const auto& k : kinds) {
            SCOPED_TRACE(k.kind);
            if (k.kind == 7)
                d.OpenDropDownList(request, entries, &pick);
            else
                d.OpenSettingsListPopup(k.kind, IDialogHeaderProperties(Item(0, 0, L"Entries"), nullptr, nullptr),
                    request, k.kind == 0 ? &info : nullptr, entries, &pick, nullptr, nullptr);
            test::PumpModal();
            ASSERT_NE(d.OpenPopup(), nullptr);
            const plat::HWND popup = d.OpenPopup()->m_hWnd;
            auto* component = dynamic_cast<ListBoxComponent*>(d.OpenPopup()->List());
            ASSERT_TRUE(component && component->List());
            ListBoxControl& list = *component->List();
            EXPECT_EQ(plat::GetDlgItem(popup, kPopupListId), list.m_hWnd);
            EXPECT_EQ(plat::GetParent(list.m_hWnd), popup);
            const auto style = static_cast<plat::DWORD>(plat::GetWindowLongPtrW(popup, plat::GWL_STYLE));
            EXPECT_EQ(style & (plat::WS_POPUP | plat::WS_CAPTION), plat::WS_POPUP | plat::WS_BORDER);
            EXPECT_EQ(static_cast<plat::DWORD>(plat::GetWindowLongPtrW(list.m_hWnd, plat::GWL_STYLE)), kListStyle);
            EXPECT_EQ(plat::GetFocus(), list.m_hWnd);
            plat::HWND themed = nullptr;
            wchar_t app[16] {}, ids[16] {};
            themeCalls(&themed, app, ids);
            EXPECT_EQ(themed, list.m_hWnd);
            EXPECT_EQ(std::wstring(app) + L"|" + ids, L" | ");
            ASSERT_EQ(list.RowCount(), 12);
            for (int row = 0; row < 12; ++row)
                EXPECT_EQ(list.SendMessage(plat::LB_GETITEMHEIGHT, static_cast<plat::WPARAM>(row)), k.rowHeight) << row;
            // The selected row is shown whole.
            EXPECT_EQ(list.GetCurSel(), 10);
            plat::RECT client {}, selected {};
            plat::GetClientRect(list.m_hWnd, &client);
            list.SendMessage(plat::LB_GETITEMRECT, 10, reinterpret_cast<plat::LPARAM>(&selected));
            EXPECT_GE(selected.top, client.top);
            EXPECT_LE(selected.bottom, client.bottom);
            // The scroll bar's line up moves the rows by one.
            const auto top = static_cast<int>(list.SendMessage(plat::LB_GETTOPINDEX));
            list.SendMessage(plat::WM_VSCROLL, plat::SB_LINEUP);
            EXPECT_EQ(list.SendMessage(plat::LB_GETTOPINDEX), std::max(0, top - 1));
            d.CloseAnyPopup();
            test::PumpModal();
            EXPECT_EQ(d.OpenPopup(), nullptr);
            EXPECT_FALSE(plat::IsWindow(popup));
        }
    });
    EXPECT_TRUE(pick.picks.empty());
    plat::FreeLibrary(theme);
}

// A pop-up sized to its entries shows each of them whole: every row's text, as the row draws it,
// fits the row's text rectangle, in the menu (whose width follows the entries) and in a list
// whose widest entry needs more than the list's first step. The options menu's entries.
TEST_F(ToolkitMainInput, PopupsSizedToTheirEntriesShowEachEntryWhole)
{
    MainSample sample;
    MainDialog& d = sample.Dialog();
    PickAndClose pick;
    pick.dialog = &d;
    const struct {
        int kind;
        ItemList entries;
        const char* golden;
    } rows[] = {
        { 4,
            { Item(1, 0, L"Regional settings"), Item(2, 0, L"Template"), Item(3, 0, L"Custom page sizes"),
                Item(4, 0, L"Advanced options") },
            "options_menu_popup_96" },
        { 1, { Item(1, 0, L"Plain paper"), Item(2, 0, L"Tracing paper for the architects' drafts of the new hall") },
            nullptr },
    };
    std::unique_ptr<Gp::Font> font(CGraphicalResourceManager::GetInstance()->GetFont(42, 1, 0));
    RunMainModal(d, [&] {
        test::PumpModal();
        const ActionEvent request = PopupRequest(d, 40, 20, 86, 16);
        for (const auto& row : rows) {
            SCOPED_TRACE(row.kind);
            d.OpenSettingsListPopup(row.kind, IDialogHeaderProperties(Item(0, 0, L"Options"), nullptr, nullptr),
                request, nullptr, row.entries, &pick, nullptr, nullptr);
            test::PumpModal();
            ASSERT_NE(d.OpenPopup(), nullptr);
            auto* list = dynamic_cast<ListBoxComponent*>(d.OpenPopup()->List());
            ASSERT_TRUE(list && list->List() && list->List()->m_hWnd);
            ListBoxControl& control = *list->List();
            plat::RECT client {};
            plat::GetClientRect(control.m_hWnd, &client);
            const RECT rowRect { 0, 0, client.right, control.ItemHeight() };
            RECT cell = control.GetTextRect(rowRect, control.GetIconRect(rowRect));
            plat::InflateRect(&cell, -2, -2);
            plat::HDC dc = plat::GetDC(control.m_hWnd);
            plat::HFONT native = NativeFontOn(font.get(), dc);
            plat::HGDIOBJ previous = plat::SelectObject(dc, native);
            for (const Item& entry : row.entries) {
                const std::wstring drawn = entry.text + L" ";
                RECT line { 0, 0, 0, 0 };
                plat::DrawTextW(dc, drawn.c_str(), -1, &line, plat::DT_CALCRECT | plat::DT_SINGLELINE);
                EXPECT_LE(line.right - line.left, cell.right - cell.left)
                    << std::string(entry.text.begin(), entry.text.end());
            }
            plat::SelectObject(dc, previous);
            plat::DeleteObject(native);
            plat::ReleaseDC(control.m_hWnd, dc);
            if (row.golden)
                test::ExpectGoldens(d.OpenPopup()->m_hWnd, m_root.tmp().string(), row.golden);
            d.CloseAnyPopup();
            test::PumpModal();
        }
    });
}

// A granted delete that leaves five rows or fewer in a settings list pop-up makes the pop-up
// shorter: by half a row when five are left (the half row shown beyond five goes), by a whole row
// below that.
TEST_F(ToolkitMainInput, SettingsListPopupShrinksWithItsDeletedRows)
{
    MainSample sample;
    MainDialog& d = sample.Dialog();
    PickAndClose pick;
    pick.dialog = &d;
    ItemList entries;
    for (int i = 0; i < 6; ++i)
        entries.push_back(Item(i + 1, 0, L"Template " + std::to_wstring(i + 1), false, true));
    std::vector<int> heights;
    RunMainModal(d, [&] {
        test::PumpModal();
        const ActionEvent request = PopupRequest(d, 40, 120, 200, 22);
        d.OpenSettingsListPopup(1, IDialogHeaderProperties(Item(0, 0, L"Templates"), nullptr, nullptr), request,
            nullptr, entries, &pick, nullptr, nullptr);
        test::PumpModal();
        ASSERT_NE(d.OpenPopup(), nullptr);
        auto* list = dynamic_cast<ListBoxComponent*>(d.OpenPopup()->List());
        ASSERT_TRUE(list && list->List());
        heights.push_back(WindowRect(d.OpenPopup()->m_hWnd).bottom - WindowRect(d.OpenPopup()->m_hWnd).top);
        for (int left : { 5, 4 }) {
            plat::RECT r {};
            list->List()->SendMessage(plat::LB_GETITEMRECT, 0, reinterpret_cast<plat::LPARAM>(&r));
            RECT b = ListBoxControl::DeleteButtonRect(r);
            plat::POINT p { (b.left + b.right) / 2, (b.top + b.bottom) / 2 };
            plat::ClientToScreen(list->List()->m_hWnd, &p);
            plat::ui::MouseMove(plat::POINT { p.x - 60, p.y });
            test::PumpModal();
            plat::ui::AdvanceClock(1000);
            test::PumpModal();
            ASSERT_TRUE(list->List()->DeleteButtonShown());
            plat::ui::Click(p);
            test::PumpModal();
            ASSERT_EQ(list->GetValue().size(), static_cast<std::size_t>(left));
            heights.push_back(WindowRect(d.OpenPopup()->m_hWnd).bottom - WindowRect(d.OpenPopup()->m_hWnd).top);
        }
        d.ClosePopup();
    });
    const int row = ScaleY(35);
    ASSERT_EQ(heights.size(), 3u);
    EXPECT_EQ(heights[0] - heights[1], row / 2) << "five left";
    EXPECT_EQ(heights[1] - heights[2], row) << "four left";
}

} // namespace
} // namespace qelan
