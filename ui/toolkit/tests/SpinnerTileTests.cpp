// The spinner tile of the main dialog: resting on its title strip opens the tile's tooltip,
// leaving the tile closes it.
#include "MainSample.h"
#include "ToolkitFixtures.h"

#include "toolkit/components/Panes.h"
#include "toolkit/controls/DialogControls.h"
#include "toolkit/windows/MainDialog.h"
#include "toolkit/windows/Tooltip.h"

namespace qelan {
namespace {

using test::MainSample;
using test::RestAt;

class ToolkitSpinnerTile : public test::ToolkitTest {};

TEST_F(ToolkitSpinnerTile, TitleStripOpensTheTilesTooltip)
{
    MainSample sample;
    MainDialog& d = sample.Dialog();
    test::RunExpanded(d, [&] {
        Component* copies = test::ChildWithId(d.Pane(4), 86);
        ASSERT_NE(copies, nullptr);
        copies->SetName(L"Number of copies");
        plat::HWND background = plat::ui::FindVisibleControl(d.Pane(4)->GetPaneControl()->m_hWnd, 86 * 256 + 1);
        ASSERT_NE(background, nullptr);
        plat::RECT r {};
        plat::GetWindowRect(background, &r);
        RestAt(plat::POINT { r.left + 10, r.top + 5 }); // on the title strip, away from the field
        ASSERT_NE(copies->OpenTooltip(), nullptr);
        EXPECT_EQ(copies->OpenTooltip()->Text(), L"Number of copies");
        plat::RECT dialog {};
        plat::GetWindowRect(d.m_hWnd, &dialog);
        RestAt(plat::POINT { dialog.right + 40, dialog.bottom + 40 });
        EXPECT_EQ(copies->OpenTooltip(), nullptr);
        d.OnCancelRequest();
    });
}

} // namespace
} // namespace qelan
