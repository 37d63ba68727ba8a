// Static text rows of a settings window: the narrow style wraps against a narrower column, and
// a text set before the row exists is the one it measures.
#include "ToolkitTestSupport.h"

#include "toolkit/components/DialogComponent.h"
#include "toolkit/components/Panes.h"
#include "toolkit/factory/ComponentFactory.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/windows/SettingsDialog.h"

#include "SampleDialog.h"

#include "plat/UiDriver.h"

#include <string>

using namespace qelan;
using namespace qelan::test;

namespace {

class ToolkitTextRows : public ToolkitTest {};

TEST_F(ToolkitTextRows, NarrowStyleWrapsAgainstItsColumnAndEarlyTextsCount)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    StackedSettingsDialog dialog(0, 0, L"Notes", 3100, L"Notes", plat::RECT {}, plat::RECT {}, nullptr, true);
    const std::wstring text = L"The margins of the application are added to the printable area of the medium, "
                              L"so the picture may move towards the middle of the page.";
    IStaticTextDialogComponent* narrow = CreateStaticTextDialogComponent(dialog.GetPane(7), 101, 1, text, 6);
    IStaticTextDialogComponent* wide = CreateStaticTextDialogComponent(dialog.GetPane(7), 101, 2, L"early", 2);
    auto* narrowRow = dynamic_cast<StaticTextDialogComponent*>(narrow);
    auto* wideRow = dynamic_cast<StaticTextDialogComponent*>(wide);
    ASSERT_TRUE(narrowRow && wideRow);
    EXPECT_EQ(narrowRow->GetPreferredValueWidth(), ScaleX(168));
    EXPECT_EQ(wideRow->GetPreferredValueWidth(), ScaleX(350));
    EXPECT_EQ(narrowRow->GetPreferredHeight(), ScaleY(16)) << "before the control exists";
    wide->SetValue(text); // before Create: only stored
    RunModal(dialog, [&] {
        PumpModal();
        EXPECT_EQ(wide->GetValue(), text);
        EXPECT_GT(narrowRow->GetPreferredHeight(), wideRow->GetPreferredHeight())
            << "the same text wraps to more lines in the narrow column";
        EXPECT_GT(wideRow->GetPreferredHeight(), ScaleY(16)) << "the long early text, not the constructor's one line";
        dialog.OnCancelRequest();
    });
}

} // namespace
