// Bars: a toolbar row of a settings dialog (caption widths, layout, hiding, ids, clicks, the
// tooltip of a shortened caption, its picture against goldens), a toolbar of image buttons in
// a pane of the main dialog (right-aligned, the arrow walk), and navigation buttons.
#include "MainSample.h"
#include "ToolkitFixtures.h"

#include "toolkit/components/Bars.h"
#include "toolkit/components/Panes.h"
#include "toolkit/controls/BarControls.h"
#include "toolkit/controls/DialogControls.h"
#include "toolkit/graphics/DoubleBuffer.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/windows/Navigation.h"
#include "toolkit/windows/Tooltip.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace qelan {
namespace {

using test::ActionCallback;
using test::CentreOf;
using test::PumpModal;
using test::RestAt;

// Bars are made by CreateToolbar and filled by CreateBarPushButton before their windows exist; the
// tests then create the windows, pump messages and check rectangles, focus and callbacks. The pane
// decides the kind of bar: a stack pane gives a dialog row of captioned buttons, a table pane a
// toolbar of image buttons. ButtonOf finds a button by its id and reaches the component class
// behind it, through which the tests get at its control and tooltip. The toolbar strip is drawn
// straight into a bitmap, and navigation buttons are built without a bar.
PushButtonComponent* ButtonOf(IBarComponent* bar, unsigned id)
{
    return dynamic_cast<PushButtonComponent*>(bar->GetButton(id));
}

using ToolkitBars = test::ToolkitTest;

// The bar is filled and the refusals are checked first; layout, hiding, tooltip and click need the
// open dialog and run inside its modal loop; the goldens are compared after it has closed.
TEST_F(ToolkitBars, ToolbarRowLaysOutCaptionButtonsAndShowsTheTooltipOfAShortenedOne)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    auto dialog = std::make_unique<StackedSettingsDialog>(0, 0, L"Templates", 3100, L"Templates", plat::RECT {},
                                                          plat::RECT {}, nullptr, true);
    IPane* content = dialog->GetPane(7);
    IBarComponent* bar = CreateToolbar(content, 101, 5);
    ASSERT_NE(bar, nullptr);
    EXPECT_NE(dynamic_cast<ToolbarDialogComponent*>(bar), nullptr) << "a stack pane takes a toolbar row";
    EXPECT_EQ(CreateToolbar(content, 55, 6), nullptr) << "a stack pane refuses every position but 101";
    // One callback for each button, so the counts tell which of them was clicked.
    ActionCallback clicks[3];
    const wchar_t* captions[] = { L"Cut", L"Import", L"Export all the templates" };
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(CreateBarPushButton(bar, 10 + i, Item(0, 0, captions[i]), &clicks[i]), nullptr);
    ActionCallback other;
    // A taken id gives null and adds nothing: button 11 keeps its first caption and callback.
    EXPECT_EQ(CreateBarPushButton(bar, 11, Item(0, 0, L"Again"), &other), nullptr) << "the id is taken";
    bar->GetButton(12)->SetName(L"Export all the templates");
    bar->GetButton(10)->SetName(L"Cut");
    EXPECT_EQ(CreateBarPushButton(nullptr, 13, Item(0, 0, L"None"), &other), nullptr);

    std::string png = (m_root.tmp() / "toolbar_row_96.png").string();
    // Filled while the dialog is open and compared after the loop, when the window no longer
    // exists.
    std::string dump;
    test::RunModal(*dialog, [&] {
        PumpModal();
        // Controls are looked up here and not before the loop, because they come with the dialog's
        // windows.
        auto* cut = dynamic_cast<ToolbarPushButtonControl*>(ButtonOf(bar, 10)->GetControl());
        auto* import = ButtonOf(bar, 11)->GetControl();
        auto* all = dynamic_cast<ToolbarPushButtonControl*>(ButtonOf(bar, 12)->GetControl());
        ASSERT_NE(cut, nullptr);
        ASSERT_NE(all, nullptr);
        // Caption widths are held between 50 and 80 scaled pixels; "Cut" falls below and takes 50,
        // the long caption is cut at 80, and "Import" may lie anywhere between.
        EXPECT_EQ(cut->GetWidth(), ScaleX(50)) << "a short caption takes the least width";
        EXPECT_EQ(all->GetWidth(), ScaleX(80)) << "a long one the most, shortened";
        EXPECT_FALSE(cut->WantsTooltip());
        EXPECT_TRUE(all->WantsTooltip());
        RECT row = *dynamic_cast<Component*>(bar)->GetRect();
        // Side by side from the row's left edge, between the insets.
        RECT a = *cut->GetRect(), b = *import->GetRect(), c = *all->GetRect();
        EXPECT_EQ(a.left, row.left);
        EXPECT_EQ(b.left, a.right);
        EXPECT_EQ(c.left, b.right);
        // Buttons keep 3 pixels free above and 4 below, so a row 30 high would hold buttons 23
        // high.
        EXPECT_EQ(a.top, row.top + 3);
        EXPECT_EQ(a.bottom, row.bottom - 4);
        EXPECT_GE(b.right - b.left, ScaleX(50));
        EXPECT_LE(b.right - b.left, ScaleX(80));
        // Taken before any button is hidden or hovered, so the goldens show all three buttons and
        // no tooltip.
        dump = plat::ui::DumpTree(dialog->m_hWnd);
        ASSERT_TRUE(qelan::test::SaveCheckedWindowPng(dialog->m_hWnd, png));

        // Hiding closes the gap; showing opens it again.
        bar->HideButton(11);
        // `a` and `b` are copies from before the hiding, so they still tell where the neighbours
        // were: the third button moves to where the second began.
        EXPECT_EQ(all->GetRect()->left, a.right);
        EXPECT_FALSE(plat::IsWindowVisible(import->ControlWindow()));
        bar->ShowButton(11);
        EXPECT_EQ(all->GetRect()->left, b.right);
        EXPECT_TRUE(plat::IsWindowVisible(import->ControlWindow()));

        // Only the shortened caption opens its tooltip.
        RestAt(CentreOf(cut->m_hWnd));
        EXPECT_EQ(ButtonOf(bar, 10)->OpenTooltip(), nullptr);
        RestAt(CentreOf(all->m_hWnd));
        ASSERT_NE(ButtonOf(bar, 12)->OpenTooltip(), nullptr);
        EXPECT_EQ(ButtonOf(bar, 12)->OpenTooltip()->Text(), L"Export all the templates");
        plat::ui::Click(CentreOf(all->m_hWnd));
        PumpModal();
        EXPECT_EQ(ButtonOf(bar, 12)->OpenTooltip(), nullptr) << "the click closes it";
        // The click tells the button and its place, as every push button's does.
        ASSERT_EQ(clicks[2].calls, 1);
        const ActionEvent& e = clicks[2].lastEvent;
        EXPECT_EQ(clicks[2].lastWidget, static_cast<IStatefulWidget<ItemList>*>(bar->GetButton(12)));
        RECT parent = *dynamic_cast<Component*>(bar)->GetRect();
        // Only the top moves, by 105; the other three sides of the reported parent area are those
        // of the row.
        parent.top += 105;
        EXPECT_TRUE(SameRect(e.parentArea, parent));
        EXPECT_TRUE(SameRect(e.componentRect, *ButtonOf(bar, 12)->GetRect()));
        // The control's rectangle is reported in screen coordinates, unlike the component's, which
        // is compared with its own GetRect.
        RECT screen {};
        plat::GetWindowRect(all->m_hWnd, &screen);
        EXPECT_TRUE(SameRect(e.controlRect, screen));
        // Ends the modal loop, so RunModal can return.
        dialog->OnCancelRequest();
    });
    EXPECT_EQ(clicks[0].calls, 0);
    EXPECT_EQ(clicks[2].calls, 1);
    // The event carries an IDialog pointer, so the dialog is converted to that base by way of
    // ISettingsDialog before the addresses are compared.
    EXPECT_EQ(clicks[2].lastDialog, static_cast<IDialog*>(static_cast<ISettingsDialog*>(dialog.get())));
    test::ExpectTextGolden(dump, "toolbar_row_96");
    test::ExpectPngGolden(png, "toolbar_row_96");
}

// Follows one toolbar through alignment, hiding, the posted forms, the arrow walk and a click.
TEST_F(ToolkitBars, ToolbarInAPaneSitsRightAlignedAndTheArrowsWalkItsButtons)
{
    // A north-west table pane of its own, holding only the toolbar at the right of its lower band.
    test::TablePane table;
    ASSERT_TRUE(table.Created());
    IBarComponent* bar = CreateToolbar(table.pane.get(), 22, 30);
    ASSERT_NE(bar, nullptr);
    auto* toolbar = dynamic_cast<ToolbarComponent*>(bar);
    ASSERT_NE(toolbar, nullptr);
    EXPECT_TRUE(toolbar->IsRightAligned());
    // A second bar at position 21, made only to show that alignment depends on the position: 22 is
    // right-aligned, 21 is not.
    EXPECT_FALSE(dynamic_cast<ToolbarComponent*>(CreateToolbar(table.pane.get(), 21, 31))->IsRightAligned());
    ActionCallback clicks;
    // Added out of order on purpose: the layout and the arrow walk must follow the ids, not the
    // order of creation.
    for (int id : { 40, 42, 41 })
        ASSERT_NE(CreateBarPushButton(bar, id, Item(0, 0, L""), &clicks), nullptr);
    table.pane->CreateAt(table.window.m_hWnd, RECT { 0, 0, 0, 0 });
    table.pane->ArrangeChildren();
    // The pane starts with an empty rectangle, so the buttons' places mean something only after
    // this size and the pump.
    table.pane->SetRect(RECT { 0, 0, 700, 300 });
    PumpModal();

    RECT area = *toolbar->GetRect();
    // Three buttons of 86 take 258 pixels at 96 dpi. The bar must be wider, or left and right
    // alignment would look the same.
    ASSERT_GT(area.right - area.left, 3 * ScaleX(86));
    RECT r40 = *ButtonOf(bar, 40)->GetRect(), r41 = *ButtonOf(bar, 41)->GetRect(), r42 = *ButtonOf(bar, 42)->GetRect();
    EXPECT_EQ(r42.right, area.right) << "the highest id is rightmost";
    EXPECT_EQ(r41.right, r42.left);
    EXPECT_EQ(r40.right, r41.left);
    EXPECT_EQ(r40.top, area.top + 3);
    auto* bitmap = dynamic_cast<BitmapButtonControl*>(ButtonOf(bar, 40)->GetControl());
    ASSERT_NE(bitmap, nullptr) << "a toolbar in a pane holds image buttons";
    bar->HideButton(41);
    EXPECT_EQ(ButtonOf(bar, 40)->GetRect()->right, r42.left) << "the gap closes towards the right edge";
    bar->ShowButton(41);
    EXPECT_EQ(ButtonOf(bar, 40)->GetRect()->right, r41.left);
    // The posted forms only flag the button and lay the bar out; the repaint comes by message.
    bar->PostHideButton(41);
    // Checked before the pump, since the flag and the layout must change within the call itself.
    EXPECT_FALSE(ButtonOf(bar, 41)->IsVisible());
    EXPECT_EQ(ButtonOf(bar, 40)->GetRect()->right, r42.left);
    PumpModal();
    bar->PostShowButton(41);
    EXPECT_TRUE(ButtonOf(bar, 41)->IsVisible());
    EXPECT_TRUE(SameRect(*ButtonOf(bar, 41)->GetRect(), r41));
    EXPECT_EQ(ButtonOf(bar, 40)->GetRect()->right, r41.left);
    PumpModal();

    plat::HWND parent = plat::GetParent(bitmap->m_hWnd);
    // The buttons' ids are also their control ids, which lets focus be set and read by id.
    plat::SetFocus(plat::GetDlgItem(parent, 40));
    // The starting focus is the first entry, so eight keys give nine entries.
    std::vector<int> focused { plat::GetDlgCtrlID(plat::GetFocus()) };
    for (int key : { plat::VK_RIGHT, plat::VK_RIGHT, plat::VK_RIGHT, plat::VK_UP, plat::VK_DOWN, plat::VK_LEFT,
                     plat::VK_LEFT, plat::VK_LEFT }) {
        plat::ui::PressKey(key);
        // Each key is handled in full before the focus is read, or the list would lag behind the
        // keys.
        PumpModal();
        focused.push_back(plat::GetDlgCtrlID(plat::GetFocus()));
    }
    // Right walks on and wraps from the last to the first; Up and Down stay; Left stops at the
    // first.
    EXPECT_EQ(focused, (std::vector<int> { 40, 41, 42, 40, 40, 40, 40, 40, 40 }));
    // TakeFocus gets the button that has the focus and the key's direction; false means the bar
    // has no further stop that way and focus should go elsewhere.
    auto* first = static_cast<INavigate*>(ButtonOf(bar, 40));
    EXPECT_FALSE(toolbar->TakeFocus(first, kTab)) << "Tab leaves the bar";
    EXPECT_FALSE(toolbar->TakeFocus(first, kShiftTab));
    EXPECT_TRUE(toolbar->TakeFocus(nullptr, kTab)) << "entering takes the first button";
    ASSERT_TRUE(plat::ui::ClickControl(parent, 42));
    PumpModal();
    // All three buttons share this callback, so a single call also shows that the arrow keys
    // clicked nothing.
    EXPECT_EQ(clicks.calls, 1);
}

// The toolbar strip paints the bar colour, and the pane colour once switched to pane style.
TEST_F(ToolkitBars, ToolbarStripTakesThePaneColourInPaneStyle)
{
    CGraphicalResourceManager* skin = CGraphicalResourceManager::Create(nullptr);
    skin->SetColorMode(1);
    const Gp::ARGB bar = skin->GetGdiplusColor(0x80000032u, 1, 2), pane = skin->GetGdiplusColor(0x80000033u, 1, 2);
    // With equal colours the checks below would pass whatever the strip painted.
    ASSERT_NE(bar, pane);
    test::BitmapHost host(100, 30);
    ToolbarBackgroundControl strip(&host, nullptr);
    strip.SetRect(RECT { 0, 0, 100, 30 });
    // The second false shows that the style can be switched back, not only on.
    for (bool paneStyle : { false, true, false }) {
        strip.SetPaneStyle(paneStyle);
        strip.Draw();
        EXPECT_EQ(host.At(50, 15), paneStyle ? pane : bar) << "pane style " << paneStyle;
        // The last pixel of the 100 by 30 strip, so the fill must reach the far corner.
        EXPECT_EQ(host.At(99, 29), paneStyle ? pane : bar) << "pane style " << paneStyle;
    }
}

// Each button is checked for symbol and width as it is made; the clicks follow once all exist.
TEST_F(ToolkitBars, NavigationButtonsShowTheirSymbolAndReportClicks)
{
    plat::mfc::CWnd window; // a window of the toolkit's kind reflects the buttons' clicks to them
    ASSERT_TRUE(window.CreateEx(0, L"ToolkitPlain", L"", plat::WS_POPUP | plat::WS_VISIBLE, RECT { 20, 20, 320, 80 },
                                nullptr, 0));
    plat::HWND host = window.m_hWnd;
    CGraphicalResourceManager::Create(nullptr);
    ActionCallback clicks;
    // Kinds 0 to 3 have a symbol; 7 is a kind without one, which gives an empty text and a width
    // of 0.
    struct Row {
        int kind;
        const wchar_t* symbol;
    } rows[] = { { 0, L"|<" }, { 1, L"<" }, { 2, L">" }, { 3, L">|" }, { 7, L"" } };
    int x = 0;
    std::vector<std::unique_ptr<NavigationButtonComponent>> buttons;
    for (const Row& r : rows) {
        // The kind also sets the control id, 90 to 93 and 97, by which the buttons are clicked
        // later.
        auto button = std::make_unique<NavigationButtonComponent>(nullptr, nullptr, 90 + r.kind, nullptr, &clicks, r.kind);
        button->CreateAt(host, RECT { x, 10, x + 40, 34 });
        button->SetValue({ Item(5, 0, L"page 5") });
        ASSERT_NE(button->GetControl(), nullptr);
        EXPECT_EQ(button->GetControl()->GetItem().text, r.symbol) << r.kind << ": the value never shows";
        // The test owns the font it gets and frees it at the end of each round.
        std::unique_ptr<plat::Gdiplus::Font> font(CGraphicalResourceManager::GetInstance()->GetFont(48, 5, 2));
        int measured = static_cast<int>(button->GetControl()->MeasureText(font.get(), r.symbol).Width);
        // The measured width loses its fraction before 2 is added: 11.6 would give 13.
        EXPECT_EQ(button->GetControl()->GetWidth(), *r.symbol ? measured + 2 : 0) << r.kind;
        EXPECT_EQ(button->GetValue().size(), 1u);
        // Kept beyond the round, because the clicks below need every button alive.
        buttons.push_back(std::move(button));
        x += 50;
    }
    PumpModal();
    for (const Row& r : rows)
        ASSERT_TRUE(plat::ui::ClickControl(host, 90 + r.kind));
    PumpModal();
    EXPECT_EQ(clicks.calls, 5) << "an empty symbol still reports clicks";
    buttons[1]->SetEnabled(false);
    EXPECT_FALSE(plat::IsWindowEnabled(buttons[1]->GetControl()->m_hWnd));
    // The buttons go before the window that holds their controls is destroyed.
    buttons.clear();
    window.DestroyWindow();
}

} // namespace
} // namespace qelan
