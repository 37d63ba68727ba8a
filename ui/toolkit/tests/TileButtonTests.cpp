// The toggle tile of the main dialog's tables: header strip and value, the information icon of a
// named tile while the pointer is over it, the click on that icon, the highlight after a change
// and the accessible name.
#include "MainSample.h"
#include "ToolkitFixtures.h"

#include "toolkit/components/MainComponents.h"
#include "toolkit/components/Panes.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/windows/MainDialog.h"

namespace qelan {
namespace {

using test::MainSample;
using test::RestAt;

class ToolkitTileButton : public test::ToolkitTest {
protected:
    static plat::POINT ScreenOf(plat::HWND h, int x, int y)
    {
        plat::POINT p { x, y };
        plat::ClientToScreen(h, &p);
        return p;
    }
    // Press, let the dialog see the press, then release: as a person clicks.
    // A click of its own, not the second of a double click.
    static void Click(plat::POINT p)
    {
        plat::ui::AdvanceClock(plat::GetDoubleClickTime() + 1);
        plat::ui::MouseButton(p, plat::ui::Button::Left, true);
        test::PumpModal();
        plat::ui::MouseButton(p, plat::ui::Button::Left, false);
        test::PumpModal();
    }
    std::string Shown(MainDialog& d)
    {
        std::string png = (m_root.tmp() / "main.png").string();
        EXPECT_TRUE(plat::ui::SaveWindowPng(d.m_hWnd, png));
        return png;
    }
};

TEST_F(ToolkitTileButton, InformationIconAndClicks)
{
    MainSample sample;
    MainDialog& d = sample.Dialog();
    test::RunExpanded(d, [&] {
        auto* tile = dynamic_cast<ToggleTileComponent*>(sample.tiles[1]); // "Colour"
        ASSERT_NE(tile, nullptr);
        TileButtonControl* control = tile->GetControl();
        ASSERT_NE(control, nullptr);
        const plat::HWND h = control->m_hWnd;
        plat::RECT client {};
        plat::GetClientRect(h, &client);
        const int i = ScaleOffset(16);
        // The icon's square and a point of it in the dialog's picture.
        const plat::POINT iconAt = ScreenOf(h, client.right - 2 - i / 2, 2 + i / 2);
        plat::RECT dialog {};
        plat::GetWindowRect(d.m_hWnd, &dialog);
        const int px = iconAt.x - dialog.left, py = iconAt.y - dialog.top;

        EXPECT_EQ(control->GetWindowText(), L"Colour\r\nOn"); // the accessible name
        EXPECT_EQ(control->GetAccessibleName(), L"Colour\r\nOn");

        // Without an information text: no icon, and a click in the corner is a plain click.
        CGraphicalResourceManager* skin = CGraphicalResourceManager::GetInstance();
        const std::string hovered = test::Hex(skin->GetColor(0x8000000C, 5, 0)), away = test::Hex(skin->GetColor(0x8000000C, 5, 2));
        RestAt(iconAt);
        EXPECT_EQ(test::PixelOf(Shown(d), px, py), hovered) << "the strip, no icon";
        int calls = sample.tileCallback.calls;
        Click(iconAt);
        test::PumpModal();
        EXPECT_EQ(sample.tileCallback.calls, calls + 1);
        EXPECT_EQ(d.OpenInfoWindow(), nullptr);
        EXPECT_EQ(control->GetAccessibleName(), L"Colour\r\nOff") << "rebuilt with the new value";
        EXPECT_EQ(plat::GetFocus(), h) << "a changed value keeps the focus on the tile";
        EXPECT_TRUE(tile->IsKeyboardMode()) << "with its focus cues";

        // Named: the icon shows while the pointer is over the tile, and a click on it opens the
        // information window instead of the choice.
        tile->SetName(L"Colour or black and white");
        RestAt(ScreenOf(h, client.right / 2, client.bottom / 2));
        RestAt(iconAt);
        control->SetDirty(true);
        control->Redraw();
        EXPECT_NE(test::PixelOf(Shown(d), px, py), hovered) << "the information icon";
        calls = sample.tileCallback.calls;
        Click(iconAt);
        test::PumpModal();
        EXPECT_EQ(sample.tileCallback.calls, calls);
        ASSERT_NE(d.OpenInfoWindow(), nullptr);
        d.CloseAnyPopup();
        test::PumpModal();
        // Elsewhere on the tile the click opens the choice.
        Click(ScreenOf(h, client.right / 2, client.bottom - 4));
        test::PumpModal();
        EXPECT_EQ(sample.tileCallback.calls, calls + 1);
        // The pointer gone, the icon goes too.
        RestAt(plat::POINT { dialog.right + 50, dialog.bottom + 50 });
        control->SetDirty(true);
        control->Redraw();
        EXPECT_EQ(test::PixelOf(Shown(d), px, py), away);

        // A changed value in the highlight state falls back after five seconds.
        tile->SetItem(Item(0, 0, L"On"), 2);
        EXPECT_EQ(control->GetDrawState(), 2);
        plat::ui::AdvanceClock(5000);
        test::PumpModal();
        EXPECT_EQ(control->GetDrawState(), 5);
        d.OnCancelRequest();
    });
}

} // namespace
} // namespace qelan
