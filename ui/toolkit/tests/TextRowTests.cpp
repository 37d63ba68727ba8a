// Static text rows of a settings window: the narrow style wraps against a narrower column, and
// a text set before the row exists is the one it measures.
#include "ToolkitTestSupport.h"

#include "toolkit/components/DialogComponent.h"
#include "toolkit/components/Panes.h"
#include "toolkit/controls/StaticControls.h"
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

TEST_F(ToolkitTextRows, StaticTextCoversItsRowIndentedAndFollowsTheRowState)
{
    StackedSettingsDialog dialog(0, 0, L"Notes", 3100, L"Notes", plat::RECT {}, plat::RECT {}, nullptr, true);
    IStaticTextDialogComponent* note
        = CreateStaticTextDialogComponent(dialog.GetPane(7), 101, 3, L"Roll paper only.", 2);
    auto* row = dynamic_cast<StaticTextDialogComponent*>(note);
    ASSERT_NE(row, nullptr);
    RunModal(dialog, [&] {
        PumpModal();
        StaticTextControl* text = row->GetTextControl();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(plat::GetDlgCtrlID(text->m_hWnd), 3 * 256 + 1) << "the label control's id";
        EXPECT_EQ(text->GetIndent(), ScaleX(20));
        EXPECT_EQ(text->GetText(), L"Roll paper only.");
        EXPECT_EQ(*text->GetRect(), *row->GetRect()) << "the text covers the whole row";
        note->SetValue(L"Sheets as well.");
        EXPECT_EQ(text->GetText(), L"Sheets as well.");
        EXPECT_EQ(note->GetValue(), L"Sheets as well.");
        // Only state 1 disables.
        struct Row {
            int state;
            bool enabled;
        } states[] = { { 1, false }, { 5, true }, { 1, false }, { 0, true }, { 3, true }, { 4, true }, { 7, true } };
        for (const Row& r : states) {
            row->SetState(r.state);
            EXPECT_EQ(row->IsEnabled(), r.enabled) << r.state;
        }
        dialog.OnCancelRequest();
    });
}

} // namespace
