// Information rows of settings windows: a header with icon and text, a link when it has a
// header callback, an action button under it when it has a button callback.
#include "ToolkitTestSupport.h"

#include "toolkit/components/InfoAreaDialogComponent.h"
#include "toolkit/components/Panes.h"
#include "toolkit/controls/ButtonControls.h"
#include "toolkit/controls/DialogControls.h"
#include "toolkit/controls/TextLinkControls.h"
#include "toolkit/factory/ComponentFactory.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/windows/SettingsDialog.h"

#include "SampleDialog.h"

#include "plat/UiDriver.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>

using namespace qelan;
using namespace qelan::test;

namespace {

class ToolkitInfoArea : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
        dialog = std::make_unique<StackedSettingsDialog>(0, 0, L"Print area", 3100, L"Print area", plat::RECT {},
                                                         plat::RECT {}, nullptr, true);
    }
    void TearDown() override
    {
        dialog.reset();
        UseScreenDpi(96);
        ToolkitTest::TearDown();
    }
    IPane* Content() { return dialog->GetPane(7); }
    static plat::POINT CentreOf(plat::HWND window)
    {
        plat::RECT r;
        plat::GetWindowRect(window, &r);
        return plat::POINT { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
    }

    std::unique_ptr<StackedSettingsDialog> dialog;
    ActionCallback button, link;
};

// The row's height comes from whether it has a button callback; its width is scaled, while an
// alert area asks for 120 pixels at every resolution.
TEST_F(ToolkitInfoArea, SizesFollowTheButtonCallbackAndTheScreen)
{
    for (int dpi : { 96, 144 }) {
        UseScreenDpi(dpi);
        StackedSettingsDialog window(0, 0, L"Sizes", 3100, L"Sizes", plat::RECT {}, plat::RECT {}, nullptr, true);
        IPane* pane = window.GetPane(7);
        auto* plain = dynamic_cast<InfoAreaDialogComponent*>(
            CreateInfoAreaDialogComponent(pane, 101, 1, Item(0, 3100, L"Margins"), nullptr));
        auto* withButton = dynamic_cast<InfoAreaDialogComponent*>(CreateInfoAreaDialogComponent(
            pane, 101, 2, Item(0, 3100, L"Ink"), { Item(0, 0, L"Details") }, &button, nullptr));
        ASSERT_TRUE(plain && withButton);
        EXPECT_EQ(plain->GetPreferredHeight(), ScaleY(45)) << dpi;
        EXPECT_EQ(withButton->GetPreferredHeight(), ScaleY(45) + ScaleY(40)) << "before the button exists";
        EXPECT_EQ(plain->GetPreferredValueWidth(), dpi == 96 ? 120 : 180);
        EXPECT_EQ(plain->GetLabelWidth(), -1) << "no label control";
        EXPECT_FALSE(plain->IsFocusable());
        auto* alert = dynamic_cast<AlertAreaDialogComponent*>(
            CreateAlertAreaDialogComponent(pane, 101, 3, Item(0, 3100, L"Check the margins.")));
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->GetPreferredValueWidth(), 120) << "the alert area's width is not scaled";
    }
}

TEST_F(ToolkitInfoArea, ButtonAndLinkReportToTheirCallbacksAndStateOneDisablesTheButton)
{
    auto* area = CreateInfoAreaDialogComponent(Content(), 101, 3, Item(0, 3100, L"Paper is low."),
                                               { Item(0, 0, L"Order paper") }, &button, &link);
    ASSERT_NE(area, nullptr);
    auto* row = dynamic_cast<InfoAreaDialogComponent*>(area);
    EXPECT_TRUE(row->IsFocusable()) << "a link takes the keyboard focus";
    area->SetValue({ Item(0, 3100, L"Paper is out.") }); // before the controls exist
    RunModal(*dialog, [&] {
        PumpModal();
        auto* header = dynamic_cast<ClickableInfoHeaderControl*>(row->GetHeader());
        LeftAlignButtonControl* action = row->GetButton();
        ASSERT_TRUE(header && action);
        EXPECT_EQ(plat::GetDlgCtrlID(header->m_hWnd), 3 * 256 + 1);
        EXPECT_EQ(plat::GetDlgCtrlID(action->m_hWnd), 3 * 256 + 4);
        EXPECT_EQ(header->GetHeaderItem().text, L"Paper is out.");
        EXPECT_EQ(area->GetValue().at(0).text, L"Paper is out.");

        // The button sits in the row under the header band, ScaleX(20) from the left.
        const RECT r = *row->GetRect(), b = *action->GetRect();
        EXPECT_EQ(b.left, r.left + 20);
        EXPECT_EQ(std::make_tuple(b.top, b.bottom), std::make_tuple(r.bottom - 40 + 5, r.bottom - 11));
        // The header's window is the whole row, the button inside it; it draws in the band.
        EXPECT_EQ(std::make_tuple(header->GetRect()->top, header->GetRect()->bottom), std::make_tuple(r.top, r.bottom));
        EXPECT_EQ(header->GetHeaderBand().bottom, r.top + 45);

        // Inside a clickable area the focus walks the header, then the button.
        EXPECT_TRUE(row->TakeFocus(nullptr, kTab));
        EXPECT_EQ(plat::GetFocus(), header->m_hWnd);
        EXPECT_TRUE(row->TakeFocus(header, kTab));
        EXPECT_EQ(plat::GetFocus(), action->m_hWnd) << "Tab from the header reaches the button";
        EXPECT_FALSE(row->TakeFocus(action, kTab)) << "after the button the area lets the focus go";

        plat::ui::Click(CentreOf(action->m_hWnd));
        PumpModal();
        ASSERT_EQ(button.calls, 1);
        EXPECT_EQ(link.calls, 0);
        EXPECT_EQ(button.lastWidget, static_cast<IStatefulWidget<ItemList>*>(area));
        EXPECT_EQ(button.lastDialog, static_cast<IDialog*>(static_cast<ISettingsDialog*>(dialog.get())));
        plat::ui::Click(CentreOf(header->m_hWnd));
        PumpModal();
        EXPECT_EQ(link.calls, 1);
        row->OnHeaderClicked();
        EXPECT_EQ(link.calls, 2);

        area->SetState(1);
        EXPECT_FALSE(action->IsEnabledFlag());
        EXPECT_TRUE(header->IsEnabledFlag()) << "the header stays as it is";
        plat::ui::Click(CentreOf(action->m_hWnd));
        PumpModal();
        EXPECT_EQ(button.calls, 1);
        area->SetState(0);
        EXPECT_TRUE(action->IsEnabledFlag());

        std::string png = (m_root.tmp() / "info_area.png").string();
        ASSERT_TRUE(plat::ui::SaveWindowPng(dialog->m_hWnd, png));
        ExpectPngGolden(png, "info_area_96");
        // Its width is its preferred one: a margin, the text held to 86..200, a right spacing;
        // nothing else narrows it.
        struct Width {
            const wchar_t* text;
            int width;
        } widths[] = {
            { L"Order paper", 6 + 86 + 20 },
            { L"Order paper for every roll of the printer before the next job starts", 6 + 200 + 20 },
        };
        for (const Width& w : widths) {
            action->SetItem(Item(0, 0, w.text));
            row->SetRect(r);
            EXPECT_EQ(action->GetRect()->right - action->GetRect()->left, w.width) << w.text;
        }
        // The long text is cut at its 200 pixels, the button no narrower than its width.
        action->Redraw();
        PumpModal();
        ASSERT_TRUE(plat::ui::SaveWindowPng(dialog->m_hWnd, png));
        ExpectPngGolden(png, "info_area_long_button_96");
        dialog->OnCancelRequest();
    });
}

// A header's text keeps its line breaks ("<BR/>", "<BR>" in any case, a line feed) and its band
// stays 45 pixels high: a long line wraps inside it, and a text of more lines than it holds is cut,
// its last shown line ending in an ellipsis. A clickable header's window, the area that takes the
// clicks, covers the lines as drawn.
TEST_F(ToolkitInfoArea, HeaderTextKeepsItsLinesInsideItsBand)
{
    struct Row {
        int id;
        const wchar_t* text;
        bool button, clickable;
    } rows[] = {
        { 1, L"The printer keeps a margin of 5 mm.", false, false },
        { 2, L"Choose what is printed.\nThe inked area leaves white out.", false, false },
        { 3, L"plotter-7: Attention<BR/><BR/>The paper roll is nearly empty.", false, false },
        { 4,
            L"The legend is placed on the top of the folded packet. Choose the corner of the drawing that holds "
            L"it.",
            false, false },
        { 5, L"Ink is low.<br>Order ink<BR>before the next job.", true, false },
        { 6, L"Attention", false, true },
        { 7, L"Attention<BR/>Paper", false, true },
        { 8, L"Attention<br>Paper", false, true },
        { 9, L"Attention<Br/>Paper", false, true },
        { 10, L"Attention\nPaper", false, true },
        { 11, L"Ink<BR/><BR/>Paper<BR/>Roll", false, true },
        { 12, L"Ink\n\nPaper\u2026", false, true },
        { 13,
            L"plotter-7: Attention<BR/><BR/>The paper roll is nearly empty: load a new roll before the next drawing "
            L"is sent.",
            false, false },
        { 14,
            L"The legend is placed on the top of the folded packet, in the corner of the drawing chosen below, at "
            L"the size of the title block, with the date, the sheet number and the name of the drawing.<BR/>Choose "
            L"the corner.",
            false, false },
    };
    std::map<int, InfoAreaDialogComponent*> made;
    for (const Row& row : rows) {
        ActionCallback* onHeader = row.clickable ? &link : nullptr;
        auto* area = row.button
            ? CreateInfoAreaDialogComponent(
                Content(), 101, row.id, Item(0, 3100, row.text), { Item(0, 0, L"Details") }, &button, onHeader)
            : CreateInfoAreaDialogComponent(Content(), 101, row.id, Item(0, 3100, row.text), onHeader);
        made[row.id] = dynamic_cast<InfoAreaDialogComponent*>(area);
        ASSERT_NE(made[row.id], nullptr);
    }
    RunModal(*dialog, [&] {
        PumpModal();
        for (const Row& row : rows) {
            InfoAreaDialogComponent* area = made[row.id];
            const RECT r = *area->GetRect();
            const RECT band = area->GetHeader()->GetHeaderBand();
            EXPECT_EQ(r.bottom - r.top, 45 + (row.button ? 40 : 0)) << row.id;
            EXPECT_EQ(r.bottom - r.top, area->GetPreferredHeight()) << row.id;
            EXPECT_EQ(std::make_tuple(band.top, band.bottom), std::make_tuple(r.top, r.top + 45)) << row.id;
        }
        // The clickable headers' windows, as wide as the longest line and as high as the lines.
        auto hitBox = [&](int id) {
            plat::RECT w {};
            plat::GetWindowRect(dynamic_cast<ClickableInfoHeaderControl*>(made[id]->GetHeader())->m_hWnd, &w);
            return std::make_pair(w.right - w.left, w.bottom - w.top);
        };
        const auto [oneWidth, oneLine] = hitBox(6);
        ASSERT_GT(oneLine, 0);
        for (int id : { 7, 8, 9, 10 }) {
            EXPECT_EQ(hitBox(id), hitBox(10)) << id << ": the same two lines as with a line feed";
            EXPECT_EQ(hitBox(id).first, oneWidth) << id << ": \"Paper\" is the shorter line";
            EXPECT_GE(hitBox(id).second, 2 * oneLine - 2) << id;
        }
        // Four lines where three fit: three are shown, the third ending in the ellipsis and so as
        // wide as "Paper" with it.
        EXPECT_GT(hitBox(12).second, hitBox(10).second);
        EXPECT_EQ(hitBox(11), hitBox(12)) << "three lines shown, the last ending in the ellipsis";
        std::string png = (m_root.tmp() / "info_area_lines.png").string();
        ASSERT_TRUE(plat::ui::SaveWindowPng(dialog->m_hWnd, png));
        ExpectPngGolden(png, "info_area_lines_96");
        dialog->OnCancelRequest();
    });
}

// The alert area has no label control: its item reaches the alert control only through its own
// value (also when set before Create), the row's label operations leave the control alone, state 1
// disables the area, and a second Create adds nothing.
TEST_F(ToolkitInfoArea, AlertAreaShowsOnlyItsItemAndStateOneDisablesIt)
{
    IAlertAreaDialogComponent* area = CreateAlertAreaDialogComponent(Content(), 101, 5, Item(0, 3100, L"Old"));
    ASSERT_NE(area, nullptr);
    auto* alert = dynamic_cast<AlertAreaDialogComponent*>(area);
    ASSERT_NE(alert, nullptr);
    area->SetValue(Item(0, 3022, L"Check the margins."));
    EXPECT_EQ(area->GetValue().text, L"Check the margins.");
    RunModal(*dialog, [&] {
        PumpModal();
        AlertAreaDialogControl* control = alert->GetControl();
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(plat::GetDlgCtrlID(control->m_hWnd), 5 * 256 + 1);
        EXPECT_EQ(control->GetLabelText(), L"Check the margins.");
        area->SetIcon(3100);
        area->SetLabel(L"Label", false);
        EXPECT_EQ(control->GetLabelText(), L"Check the margins.") << "no label control to reach";
        EXPECT_EQ(alert->GetLabelWidth(), -1);
        alert->Create(dialog->m_hWnd, *alert->GetRect());
        EXPECT_EQ(alert->GetControl(), control) << "made once";

        const struct {
            int state;
            bool enabled;
        } rows[] = { { 1, false }, { 0, true }, { 6, false }, { 3, true } };
        for (const auto& row : rows) {
            area->SetState(row.state);
            EXPECT_EQ(area->IsEnabled(), row.enabled) << row.state;
        }
        area->SetValue(Item(0, 0, L"No icon"));
        EXPECT_EQ(control->GetLabelText(), L"No icon");
        dialog->OnCancelRequest();
    });
}

} // namespace
