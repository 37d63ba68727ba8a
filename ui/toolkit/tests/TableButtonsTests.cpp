// The arrow-key walk of a table of position buttons.
#include "ToolkitTestSupport.h"

#include "components/TableComponents.h"
#include "factory/ComponentFactory.h"
#include "windows/Navigation.h"

#include "SampleDialog.h"

#include <memory>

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

} // namespace
