// The arrow-key walk of a table of position buttons.
#include "ToolkitFixtures.h"
#include "ToolkitTestSupport.h"

#include "toolkit/components/TableComponents.h"
#include "toolkit/factory/ComponentFactory.h"
#include "toolkit/components/Panes.h"
#include "toolkit/controls/ButtonControls.h"
#include "toolkit/controls/TableControls.h"
#include "toolkit/windows/Navigation.h"
#include "toolkit/windows/SettingsDialog.h"

#include "plat/UiDriver.h"

#include "SampleDialog.h"

#include <memory>
#include <tuple>

using namespace qelan;
using namespace qelan::test;

namespace {

class ToolkitTableButtons : public ToolkitTest {};

// A button placed outside the grid is never reached with the arrows; an arrow pressed on it
// ends (answering false) also when its line of the grid holds no button.
TEST_F(ToolkitTableButtons, ArrowFromAButtonOutsideTheGridEnds)
{
    auto grid = std::make_unique<TableButtonsComponent>(nullptr, nullptr, 1, nullptr, 3100, 2, 2);
    ActionCallback pressed;
    ASSERT_NE(CreateTableBitmapButton(grid.get(), 10, 1, 0, Item(0, 3100, L""), &pressed), nullptr);
    auto* outside = CreateTableBitmapButton(grid.get(), 11, 0, 5, Item(0, 3100, L""), &pressed);
    ASSERT_NE(outside, nullptr);
    INavigate* from = grid->ButtonAt(0, 5);
    for (int direction : { kRight, kLeft }) // row 0 of the grid is empty
        EXPECT_FALSE(grid->TakeFocus(from, direction)) << direction;
    EXPECT_FALSE(grid->TakeFocus(grid->ButtonAt(1, 0), kRight)) << "alone in its row, it refuses without a window";
}

// A position button reports its click as every push button does: itself as the source, the
// table's rectangle 105 pixels lower, its own rectangle, its window on the screen, the dialog.
TEST_F(ToolkitTableButtons, ClickReportsTheButtonAndItsRectangles)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    StackedSettingsDialog dialog(0, 0, L"Legend", 3100, L"Legend", plat::RECT {}, plat::RECT {}, nullptr, true);
    auto* grid =
        dynamic_cast<TableButtonsComponent*>(CreateTableButtonsComponent(dialog.GetPane(7), 101, 1, 3100, 1, 1));
    ASSERT_NE(grid, nullptr);
    ActionCallback pressed;
    IPushButton* button = CreateTableBitmapButton(grid, 10, 0, 0, Item(0, 3100, L""), &pressed);
    ASSERT_NE(button, nullptr);
    RunModal(dialog, [&] {
        PumpModal();
        auto* component = grid->ButtonAt(0, 0);
        plat::HWND window = component->Button()->m_hWnd;
        plat::RECT screen {};
        plat::GetWindowRect(window, &screen);
        plat::ui::Click(plat::POINT { (screen.left + screen.right) / 2, (screen.top + screen.bottom) / 2 });
        PumpModal();
        ASSERT_EQ(pressed.calls, 1);
        EXPECT_EQ(pressed.lastWidget, static_cast<IStatefulWidget<ItemList>*>(button));
        EXPECT_EQ(pressed.lastDialog, static_cast<IDialog*>(static_cast<ISettingsDialog*>(&dialog)));
        const RECT table = *grid->GetRect(), own = *component->GetRect();
        EXPECT_EQ(std::make_tuple(pressed.lastEvent.parentArea.left, pressed.lastEvent.parentArea.top),
                  std::make_tuple(table.left, table.top + 105));
        EXPECT_EQ(std::make_tuple(pressed.lastEvent.componentRect.left, pressed.lastEvent.componentRect.top),
                  std::make_tuple(own.left, own.top));
        EXPECT_EQ(std::make_tuple(pressed.lastEvent.controlRect.left, pressed.lastEvent.controlRect.bottom),
                  std::make_tuple(screen.left, screen.bottom));
        dialog.OnCancelRequest();
    });
}

} // namespace

namespace {

class ToolkitTableBackground : public qelan::test::ToolkitTest { };

// Without a picture the background paints nothing and measures 0 x 0; a picture of any size is
// drawn at the rectangle's top left, exactly ScaleX(150) x ScaleY(150).
TEST_F(ToolkitTableBackground, PictureIsDrawnAt150By150OrNotAtAll)
{
    using namespace qelan;
    for (int dpi : { 96, 144 }) {
        test::UseScreenDpi(dpi);
        const int side = dpi == 96 ? 150 : 225;
        CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
        test::BitmapHost host(300, 300);
        TableButtonsBackgroundControl background(&host, nullptr);
        background.SetRect(RECT { 20, 30, 290, 290 });
        const Gp::ARGB blank = host.At(0, 0);
        background.Draw();
        EXPECT_EQ(background.GetPictureWidth(), 0);
        EXPECT_EQ(background.GetPictureHeight(), 0);
        EXPECT_FALSE(host.Painted(0, 0, 300, 300, blank)) << "nothing painted without a picture";
        background.SetImage(3100);
        ASSERT_TRUE(background.HasPicture());
        EXPECT_EQ(background.GetPictureWidth(), side);
        EXPECT_EQ(background.GetPictureHeight(), side);
        background.Draw();
        // The painted pixels fill the square at the top left, and nothing beside or below it.
        int l = 300, t = 300, r = -1, b = -1;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 300; ++x)
                if (host.At(x, y) != blank)
                    l = std::min(l, x), t = std::min(t, y), r = std::max(r, x + 1), b = std::max(b, y + 1);
        EXPECT_EQ(std::make_tuple(l, t, r, b), std::make_tuple(20, 30, 20 + side, 30 + side)) << dpi << " dpi";
    }
    test::UseScreenDpi(96);
}

} // namespace
