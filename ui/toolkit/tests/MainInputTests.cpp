// The main dialog driven by injected pointer moves and keys: hover lights the roll-over frames
// and opens the owner's tooltip, the caption drags the window, the arrows walk pane to pane.
#include "MainSample.h"
#include "ToolkitTestSupport.h"

#include "components/Panes.h"
#include "controls/DialogControls.h"
#include "windows/Tooltip.h"

namespace qelan {
namespace {

using test::MainSample;
using test::RunMainModal;

class ToolkitMainInput : public test::ToolkitTest {
protected:
    static plat::RECT WindowRect(plat::HWND h)
    {
        plat::RECT r { 0, 0, 0, 0 };
        plat::GetWindowRect(h, &r);
        return r;
    }
    // The centre of control `id` inside pane `pane` of the dialog, on the screen.
    static plat::POINT Centre(MainDialog& d, int pane, int id)
    {
        plat::POINT p { 0, 0 };
        EXPECT_TRUE(plat::ui::ControlCentre(d.Pane(pane)->GetPaneControl()->m_hWnd, id, p)) << pane << "/" << id;
        return p;
    }
    // Moves the pointer there and lets it rest long enough for a hover.
    static void RestAt(plat::POINT p)
    {
        plat::ui::MouseMove(p);
        test::PumpModal();
        plat::ui::AdvanceClock(1);
        test::PumpModal();
    }
    static Component* ComponentOf(IWidget* widget) { return dynamic_cast<Component*>(widget); }
};

TEST_F(ToolkitMainInput, HoverLightsTheRowsFrameAndOpensTheNamedComponentsTooltip)
{
    MainSample sample;
    MainDialog& d = sample.Dialog();
    RunMainModal(d, [&] {
        test::PumpModal();
        d.SetExpanded(true); // the tiles of the lower tables show
        test::PumpModal();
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
        RestAt(Centre(d, 4, card->GetId() * 256 + 6));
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

        // A named push button: its tooltip opens at the pointer, shows after half a second, and
        // the dialog stops repainting its frame while it is open.
        Component* help = nullptr;
        for (Component* c : d.Pane(1)->Children())
            if (c->GetId() == 61)
                help = c;
        ASSERT_NE(help, nullptr);
        help->SetName(L"Opens the help");
        plat::POINT at = Centre(d, 1, 61);
        RestAt(at);
        EXPECT_FALSE(frameOf(69)->IsHot()) << "leaving the tile put its frame out";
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
        RestAt(Centre(d, 4, card->GetId() * 256 + 6));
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

TEST_F(ToolkitMainInput, ArrowsWalkThroughTheCardsAndOnToTheNextPane)
{
    MainSample sample;
    MainDialog& d = sample.Dialog();
    std::vector<int> focused;
    RunMainModal(d, [&] {
        test::PumpModal();
        plat::SetFocus(plat::GetDlgItem(d.Pane(4)->GetPaneControl()->m_hWnd, 70 * 256 + 6));
        focused.push_back(plat::GetDlgCtrlID(plat::GetFocus()));
        for (int key : { plat::VK_RIGHT, plat::VK_RIGHT, plat::VK_RIGHT, plat::VK_RIGHT, plat::VK_RIGHT, plat::VK_LEFT,
                         plat::VK_LEFT, plat::VK_DOWN, plat::VK_DOWN, plat::VK_UP, plat::VK_UP }) {
            plat::ui::PressKey(key);
            test::PumpModal();
            focused.push_back(plat::GetDlgCtrlID(plat::GetFocus()));
        }
        d.SetExpanded(true);
        test::PumpModal();
        plat::SetFocus(plat::GetDlgItem(d.Pane(4)->GetPaneControl()->m_hWnd, 71 * 256 + 6));
        focused.push_back(-1);
        for (int key : { plat::VK_DOWN, plat::VK_DOWN, plat::VK_RIGHT, plat::VK_DOWN, plat::VK_DOWN, plat::VK_UP,
                         plat::VK_UP, plat::VK_UP }) {
            plat::ui::PressKey(key);
            test::PumpModal();
            focused.push_back(plat::GetDlgCtrlID(plat::GetFocus()));
        }
    });
    auto card = [](int id) { return id * 256 + 6; };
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

} // namespace
} // namespace qelan
