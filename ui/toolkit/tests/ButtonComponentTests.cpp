// Menu-row buttons (caption width, state rule, clicks) and layout buttons.
#include "SampleDialog.h"
#include "ToolkitTestSupport.h"

#include "toolkit/components/AnnotatedComponents.h"
#include "toolkit/components/Bars.h"
#include "toolkit/components/ImageItems.h"
#include "toolkit/components/LayoutButton.h"
#include "toolkit/components/MenuButton.h"
#include "toolkit/components/Panes.h"
#include "toolkit/controls/AnnotatedControls.h"
#include "toolkit/controls/ButtonControls.h"
#include "toolkit/controls/LayoutButtonControls.h"
#include "toolkit/controls/PassiveControls.h"
#include "toolkit/controls/StaticControls.h"
#include "toolkit/controls/TextLinkControls.h"
#include "toolkit/factory/ComponentFactory.h"
#include "toolkit/graphics/DoubleBuffer.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/windows/Navigation.h"
#include "toolkit/windows/SettingsDialog.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <tuple>

namespace qelan {
namespace {

using test::ActionCallback;
using test::PumpModal;

// Adds an offset inside a window to the window's top-left corner in screen coordinates, the form
// the mouse helpers take. For a window whose corner is at (340, 200), the offset (2, 65) gives
// (342, 265). The corner is read at the time of the call, so a point must be computed again after
// the window has moved.
plat::POINT ScreenPoint(plat::HWND h, int x, int y)
{
    plat::RECT r { 0, 0, 0, 0 };
    plat::GetWindowRect(h, &r);
    return plat::POINT { r.left + x, r.top + y };
}

// A north-west table pane in a plain window of its own.
class ToolkitButtonComponents : public test::ToolkitTest {
protected:
    // Builds from the outside in: the graphics and navigation managers take the window's handle,
    // and the pane takes the double buffer and the navigation manager. A failed window assertion
    // returns from here, and the test body is then skipped.
    void SetUp() override
    {
        test::ToolkitTest::SetUp();
        ASSERT_TRUE(window.CreateEx(0, L"ToolkitPlain", L"", plat::WS_POPUP | plat::WS_VISIBLE, RECT { 0, 0, 700, 300 },
                                    nullptr, 0));
        // Must come before the components are built; the picture test also fetches this manager
        // with GetInstance to set its colour mode.
        CGraphicalResourceManager::Create(nullptr);
        graphics = std::make_unique<CGraphicsManager>(window.m_hWnd);
        navigation = std::make_unique<CNavigationManager>(window.m_hWnd);
        pane = std::make_unique<PaneComponent>(graphics->GetDoubleBuffer(), navigation.get(), 17, nullptr, 2, nullptr);
    }
    // Takes things down in the reverse order of SetUp. The pane goes first because it was built
    // with pointers into the two managers, and the window last because both managers were built on
    // its handle.
    void TearDown() override
    {
        pane.reset();
        navigation.reset();
        graphics.reset();
        // The window object is a member and lives on after this method, so its native window is
        // destroyed here rather than left to the destructor.
        window.DestroyWindow();
        test::ToolkitTest::TearDown();
    }
    // Turns the components collected so far into real controls. Tests create and preset their
    // components first, call this once, and only then ask for GetControl. The pane is created with
    // an empty rectangle and arranged before it gets its 700 x 300 area; the pump then handles the
    // messages this has queued.
    void Show()
    {
        pane->CreateAt(window.m_hWnd, RECT { 0, 0, 0, 0 });
        pane->ArrangeChildren();
        pane->SetRect(RECT { 0, 0, 700, 300 });
        PumpModal();
    }

    // The declaration order matters as well: members are destroyed from the last to the first, so
    // the pane would still go before the managers and the window if TearDown did not reach its
    // resets.
    plat::mfc::CWnd window;
    std::unique_ptr<CGraphicsManager> graphics;
    std::unique_ptr<CNavigationManager> navigation;
    std::unique_ptr<PaneComponent> pane;
};

// Presets a menu button, shows it, then drives its state, value and click. Whatever number is set,
// the stored state ends up as 5 (enabled) or 4 (disabled) once there is a control.
TEST_F(ToolkitButtonComponents, MenuButtonFollowsItsCaptionAndKnowsOnlyEnabledOrDisabled)
{
    ActionCallback clicks;
    // Both arguments are required. The factory returns null for a missing callback or pane, and
    // the same ids 21 and 50 can still be used for the real button below.
    EXPECT_EQ(CreateMenuButtonComponent(pane.get(), 21, 50, nullptr), nullptr) << "a null callback";
    EXPECT_EQ(CreateMenuButtonComponent(nullptr, 21, 50, &clicks), nullptr);
    IMenuButton* menu = CreateMenuButtonComponent(pane.get(), 21, 50, &clicks);
    ASSERT_NE(menu, nullptr);
    auto* component = dynamic_cast<MenuButtonComponent*>(menu);
    EXPECT_EQ(menu->GetValue(), (ItemList { Item(0, 0, L"") })) << "the default item";
    menu->SetItemText(L"Print");
    menu->SetState(4); // before the control: stored only
    EXPECT_EQ(component->GetMenuState(), 4);
    // State 4 disables the button once a control exists, but before that the enabled flag is left
    // alone. That is why creation, which goes by the flag, turns the stored 4 into 5.
    EXPECT_TRUE(component->IsEnabled());
    Show();
    auto* control = dynamic_cast<MenuButtonControl*>(component->GetControl());
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetItem().text, L"Print");
    EXPECT_EQ(component->GetMenuState(), 5) << "creation takes the widget's enabled flag";
    EXPECT_EQ(plat::GetDlgCtrlID(control->m_hWnd), 50);
    RECT r = *component->GetRect();
    EXPECT_EQ(r.right - r.left, control->GetWidth()) << "the pane sees the caption's width";
    // 86 scaled units is the width a push button component reports before it has a control.
    // Staying below it shows that the short caption was measured and no default width was used.
    EXPECT_LT(control->GetWidth(), ScaleX(86));

    // One step of the state rule: the number passed in, whether the button is then enabled, and
    // the state it is drawn with. 0 and 4 disable, the other numbers here enable. So 3 and 6,
    // which are not draw states of this button, both end as 5.
    struct Row {
        int state;
        bool enabled;
        int drawState;
    } rows[] = { { 1, true, 5 }, { 0, false, 4 }, { 5, true, 5 }, { 4, false, 4 }, { 3, true, 5 }, { 6, true, 5 } };
    // The rows run on one button, so each starts from the state the row before it left. Going from
    // 0 to 5, and from 4 to 3, shows that SetState can also enable a disabled menu button.
    for (const Row& row : rows) {
        menu->SetState(row.state);
        EXPECT_EQ(component->IsEnabled(), row.enabled) << row.state;
        EXPECT_EQ(plat::IsWindowEnabled(control->m_hWnd) != 0, row.enabled) << row.state;
        EXPECT_EQ(control->GetDrawState(), row.drawState) << row.state;
        // The component keeps the reduced state, not the number it was given: after SetState(3) it
        // answers 5.
        EXPECT_EQ(component->GetMenuState(), row.drawState) << row.state;
    }

    menu->SetValue({ Item(3, 0, L"Print all") });
    EXPECT_EQ(control->GetItem().text, L"Print all");
    EXPECT_EQ(menu->GetValue().front().id, 3);
    // The list's first item is the button's item, so an empty list has nothing to offer and the
    // item with id 3 has to survive.
    menu->SetValue({});
    EXPECT_EQ(menu->GetValue().front().id, 3) << "an empty list changes nothing";

    ASSERT_TRUE(plat::ui::ClickControl(plat::GetParent(control->m_hWnd), 50));
    PumpModal();
    EXPECT_EQ(clicks.calls, 1);
    // The click names the push button and its caption-wide rectangle.
    EXPECT_EQ(clicks.lastWidget, static_cast<IStatefulWidget<ItemList>*>(static_cast<IPushButton*>(component)));
    EXPECT_EQ(clicks.lastEvent.componentRect, *component->GetRect());
    EXPECT_EQ(clicks.lastEvent.componentRect.right - clicks.lastEvent.componentRect.left, control->GetWidth());
    // This is a copy, so moving its top leaves the pane untouched. The event's parent area is the
    // pane's rectangle with the top alone lowered by 105: {0, 0, 700, 300} would be reported as
    // {0, 105, 700, 300}, which makes it shorter, not shifted.
    RECT parent = *pane->GetRect();
    parent.top += 105;
    EXPECT_EQ(clicks.lastEvent.parentArea, parent);
    EXPECT_EQ(clicks.lastEvent.source, nullptr);
    menu->SetState(0);
    // The result of this click is not checked, unlike that of the first one; what counts is that
    // the counter stays at 1 after the pump.
    plat::ui::ClickControl(plat::GetParent(control->m_hWnd), 50);
    PumpModal();
    EXPECT_EQ(clicks.calls, 1) << "a disabled button reports nothing";
}

// Covers what a push button remembers until its control exists, which states touch the enabled
// flag, and how a change from another thread arrives. Several steps build on the state left by the
// step before, so their order must be kept.
TEST_F(ToolkitButtonComponents, PushButtonStateFocusAndMeasuredWidth)
{
    ActionCallback clicks;
    IPushButton* button = CreatePushButtonComponent(pane.get(), 22, 51, &clicks);
    ASSERT_NE(button, nullptr);
    auto* component = dynamic_cast<PushButtonComponent*>(button);
    ASSERT_NE(component, nullptr);
    button->SetItemText(L"Apply");
    button->SetFocus(); // before the control: taken when it is created
    button->SetState(1); // before the control: drawn by it
    // With no control to measure, the component falls back to a default size of 86 x 24 scaled
    // units. After Show the layout uses the control's own width instead.
    EXPECT_EQ(component->GetWidth(), ScaleX(86));
    EXPECT_EQ(component->GetHeight(), ScaleX(24));
    Show();
    PushButtonControl* control = component->GetControl();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetItem().text, L"Apply");
    EXPECT_EQ(plat::GetFocus(), control->m_hWnd) << "focus asked for before creation";
    EXPECT_TRUE(component->IsKeyboardMode()) << "a button focused at creation shows its focus cues";
    EXPECT_EQ(control->GetStyle(), 0) << "outside a settings window the button keeps the main skin";
    EXPECT_EQ(control->GetDrawState(), 1) << "the state set before the control";
    const RECT r = *component->GetRect();
    EXPECT_EQ(r.right - r.left, control->GetWidth()) << "the layout sees the control's own width";
    EXPECT_EQ(button->GetValue().front().text, L"Apply");

    // Draw states: 0 and 4 also disable the control; other states change its look only.
    struct Row {
        int state;
        bool enabled;
    } rows[] = { { 1, true }, { 0, false }, { 5, false }, { 4, false } };
    // The order of the rows is part of the test. State 5 changes the look and leaves the enabled
    // flag as it is, so it is expected to be disabled here because the row before it set 0; right
    // after state 1 the same call would leave the button enabled. A menu button differs: there, 5
    // enables.
    for (const Row& row : rows) {
        button->SetState(row.state);
        EXPECT_EQ(plat::IsWindowEnabled(control->m_hWnd) != 0, row.enabled) << row.state;
    }
    // The last row left the button disabled. State 5 does not lift that, so it takes the explicit
    // SetEnabled(true) to make the control usable again.
    button->SetState(5);
    component->SetEnabled(true);
    EXPECT_TRUE(plat::IsWindowEnabled(control->m_hWnd));

    // From another thread: flag and control once the window's thread takes the change.
    std::thread([&] { button->SetEnabledAsync(false); }).join();
    // The thread has been joined, so the asynchronous call has already returned; the flag is still
    // true because the change waits for the window's thread to pump its messages.
    EXPECT_TRUE(component->IsEnabled()) << "not on the caller's thread";
    PumpModal();
    EXPECT_FALSE(component->IsEnabled());
    EXPECT_FALSE(plat::IsWindowEnabled(control->m_hWnd));
    plat::ui::ClickControl(plat::GetParent(control->m_hWnd), 51);
    PumpModal();
    EXPECT_EQ(clicks.calls, 0) << "a disabled button reports nothing";
    // The asynchronous call is made from the window's own thread this time, and the test again
    // pumps before it relies on the result.
    button->SetEnabledAsync(true);
    PumpModal();
    ASSERT_TRUE(plat::ui::ClickControl(plat::GetParent(control->m_hWnd), 51));
    PumpModal();
    EXPECT_EQ(clicks.calls, 1);
    // The click names the button and where it is.
    EXPECT_EQ(clicks.lastWidget, static_cast<IStatefulWidget<ItemList>*>(button));
    EXPECT_EQ(clicks.lastEvent.componentRect, *component->GetRect());
    // The event carries two rectangles for the button: componentRect is the layout's rectangle,
    // controlRect is the window's place on the screen. They are checked against different sources
    // and must not be swapped.
    RECT screen {};
    plat::GetWindowRect(control->m_hWnd, &screen);
    EXPECT_EQ(clicks.lastEvent.controlRect, screen);
    RECT parent = *pane->GetRect();
    parent.top += 105;
    EXPECT_EQ(clicks.lastEvent.parentArea, parent);
    EXPECT_EQ(clicks.lastEvent.source, nullptr);
}

TEST_F(ToolkitButtonComponents, PushButtonWearsTheSkinOfItsSettingsWindowsKind)
{
    // OK and Cancel of a settings window wear the skin of the window's kind (1, 2 and 6 have
    // their own element sets, any other kind the main one).
    for (int kind : { 0, 1, 2, 6, 3 }) {
        // The kind is fixed by the constructor, so each round builds a new dialog.
        StackedSettingsDialog dialog(kind, 0, L"Copies", 0, L"Copies", plat::RECT {}, plat::RECT {}, nullptr, true);
        ActionCallback ok, cancel;
        dialog.SetButtonBarVisible(true);
        dialog.AddButton(0, &ok, 94);
        dialog.AddButton(1, &cancel, 95);
        // No kind in the list is -1. If an assertion inside the lambda fails, it returns from the
        // lambda alone, and the comparisons after RunModal then fail too instead of passing on a
        // stale value.
        int okStyle = -1, cancelStyle = -1;
        // The styles are copied out while the dialog is open, because the lambda is where both
        // buttons are known to have their controls.
        test::RunModal(dialog, [&] {
            PumpModal();
            auto* okButton = dynamic_cast<PushButtonComponent*>(dialog.GetButton(0));
            auto* cancelButton = dynamic_cast<PushButtonComponent*>(dialog.GetButton(1));
            ASSERT_TRUE(okButton && okButton->GetControl() && cancelButton && cancelButton->GetControl());
            okStyle = okButton->GetControl()->GetStyle();
            cancelStyle = cancelButton->GetControl()->GetStyle();
        });
        // The style is the kind's own number, even for 3, which has no element set of its own;
        // falling back to the main set does not change what GetStyle answers.
        EXPECT_EQ(okStyle, kind) << kind;
        EXPECT_EQ(cancelStyle, kind) << kind;
    }
}

// Runs the same create, click and compare sequence over three classes through their common base
// PushButtonComponent, then once more with no callback at all.
TEST_F(ToolkitButtonComponents, EveryPushButtonKindHoldsTheCallbackItIsBuiltWith)
{
    // Built directly (not through a factory): the callback given to the constructor is the one a
    // click reaches, with the button's own interface and the push button's event.
    struct Kind {
        const char* name;
        // Builds a button of this kind that the caller owns. The functions capture the fixture by
        // reference, so they can be called only while its managers and pane exist.
        std::function<PushButtonComponent*(int id, ItemsActionCallback* callback)> make;
    } kinds[] = {
        { "push",
            [&](int id, ItemsActionCallback* callback) {
                return new PushButtonComponent(
                    graphics->GetDoubleBuffer(), navigation.get(), id, pane.get(), Item(0, 0, L"Apply"), callback);
            } },
        { "bitmap",
            [&](int id, ItemsActionCallback* callback) {
                return new BitmapButtonComponent(
                    graphics->GetDoubleBuffer(), navigation.get(), id, pane.get(), Item(0, 0, L"Apply"), callback);
            } },
        { "toolbar",
            [&](int id, ItemsActionCallback* callback) {
                return new ToolbarPushButtonComponent(
                    graphics->GetDoubleBuffer(), navigation.get(), id, pane.get(), Item(0, 0, L"Apply"), callback);
            } },
    };
    // Raised before each use, so the three kinds get 61, 62 and 63. Built this way, a component
    // has one id, which is also the control id that ClickControl looks for; the factories take two
    // separate ids.
    int id = 60;
    for (const Kind& kind : kinds) {
        ActionCallback clicks;
        // Declared after the callback, so the button is deleted first in each round and never
        // outlives the object it reports to.
        std::unique_ptr<PushButtonComponent> button(kind.make(++id, &clicks)); // leaves the pane when deleted
        // The control is created directly in the test window and Show is never called, so the
        // click has to be looked up under the window, not under the pane.
        button->CreateAt(window.m_hWnd, RECT { 0, 0, 0, 0 });
        button->SetRect(RECT { 20, 30, 120, 60 });
        PumpModal();
        ASSERT_NE(button->GetControl(), nullptr) << kind.name;
        ASSERT_TRUE(plat::ui::ClickControl(window.m_hWnd, id)) << kind.name;
        PumpModal();
        EXPECT_EQ(clicks.calls, 1) << kind.name;
        // The cast goes through IPushButton so that the comparison uses the same base pointer the
        // callback is handed; comparing with the plain component pointer could name a different
        // base.
        EXPECT_EQ(clicks.lastWidget, static_cast<IStatefulWidget<ItemList>*>(static_cast<IPushButton*>(button.get())))
            << kind.name;
        EXPECT_EQ(clicks.lastEvent.componentRect, *button->GetRect()) << kind.name;
        // The pane was not given a rectangle through Show in this test. The rule is still the
        // same: whatever rectangle it has, with the top lowered by 105.
        RECT parent = *pane->GetRect();
        parent.top += 105;
        EXPECT_EQ(clicks.lastEvent.parentArea, parent) << kind.name;
        RECT screen {};
        plat::GetWindowRect(button->GetControl()->m_hWnd, &screen);
        EXPECT_EQ(clicks.lastEvent.controlRect, screen) << kind.name;
        EXPECT_EQ(clicks.lastEvent.source, nullptr) << kind.name;
    }

    // Without a callback a click reports nothing and does no harm.
    auto silent = std::make_unique<PushButtonComponent>(
        graphics->GetDoubleBuffer(), navigation.get(), 70, pane.get(), Item(0, 0, L"Apply"), nullptr);
    silent->CreateAt(window.m_hWnd, RECT { 0, 0, 0, 0 });
    PumpModal();
    // There is no counter to read here. The check is that the click is delivered and that the pump
    // after it returns normally.
    EXPECT_TRUE(plat::ui::ClickControl(window.m_hWnd, 70));
    PumpModal();
}

// Reads value and parent back before any control exists. The value is a string and the parent a
// pointer, so both getters together show that neither argument was lost on the way to the base
// classes.
TEST_F(ToolkitButtonComponents, ImageAndStaticTextTakeTheirValueBeforeTheirPane)
{
    // (…, id, value, parent[, style]): the value comes before the pane the component joins.
    auto image = std::make_unique<ImageComponent>(
        graphics->GetDoubleBuffer(), navigation.get(), 80, std::wstring(L"/nonexistent/b.png"), pane.get());
    auto text = std::make_unique<StaticTextComponent>(
        graphics->GetDoubleBuffer(), navigation.get(), 81, std::wstring(L"Ready"), pane.get(), 2);
    EXPECT_EQ(image->GetValue(), L"/nonexistent/b.png");
    EXPECT_EQ(image->GetParent(), pane.get());
    EXPECT_EQ(text->GetValue(), L"Ready");
    EXPECT_EQ(text->GetParent(), pane.get());
    // Creating the control is what carries the stored text into a window; the window is then asked
    // for its text directly, not through the component.
    text->CreateAt(window.m_hWnd, RECT { 0, 0, 0, 0 });
    ASSERT_NE(text->GetControl(), nullptr);
    wchar_t shown[40] = {};
    plat::GetWindowTextW(text->GetControl()->m_hWnd, shown, 40);
    EXPECT_EQ(std::wstring(shown), L"Ready");
}

// Needs no fixture: the placement functions work on plain rectangles, and the two controls are
// built without graphics or navigation and never get a window.
TEST(LayoutButtonGeometry, ImageLinesOverlaysAndHalves)
{
    // A 200 x 100 image: at most 130 wide, then at most the available height tall.
    struct ImageRow {
        // For the first row, the 200 x 100 image is cut to 130 wide and so 65 tall. Its right edge
        // stays 5 inside the button, at 295, which puts the left at 165. Centred, the top is (120
        // - 65) / 2 = 27 in whole numbers and the bottom 92.
        RECT button;
        // Moves the image up or down only: 3 puts it 5 below the top edge, 5 puts it 5 above the
        // bottom edge (120 - 5 = 115), and the other codes centre it. The horizontal place does
        // not change.
        int alignment;
        // In a button 50 tall, 50 - 2 * 5 = 40 is available, less than the 65 that the width limit
        // gives. The height then decides, the image becomes 80 x 40, and its left edge moves to
        // 295 - 80 = 215.
        RECT drawn;
    } images[] = {
        { RECT { 0, 0, 300, 120 }, 4, RECT { 165, 27, 295, 92 } }, // 130 x 65, centred
        { RECT { 0, 0, 300, 120 }, 3, RECT { 165, 5, 295, 70 } },
        { RECT { 0, 0, 300, 120 }, 5, RECT { 165, 50, 295, 115 } },
        { RECT { 0, 0, 300, 50 }, 4, RECT { 215, 5, 295, 45 } }, // available height 40: 80 x 40
        { RECT { 10, 20, 310, 70 }, 7, RECT { 225, 25, 305, 65 } },
        { RECT { 0, 0, 300, 120 }, 7, RECT { 165, 27, 295, 92 } }, // any other code centres
        { RECT { 0, 0, 300, 120 }, 0, RECT { 165, 27, 295, 92 } },
    };
    for (const ImageRow& r : images)
        EXPECT_EQ(LayoutButtonControl::ImageBox(r.button, 200, 100, r.alignment), r.drawn) << r.alignment;

    struct LinesRow {
        // Lines are 16 tall and the area is 100. Two lines make 32, so the centred block starts at
        // (100 - 32) / 2 = 34. Nine lines would need 144; six fit, 96 tall, from 2 to 98. No lines
        // give an empty box at the middle, 50.
        int lines, alignment;
        // At the bottom, the block starts at 100 - 32 - 1 = 67 and its lines end at 99, while the
        // rectangle itself still reaches to 100.
        RECT placed;
    } lines[] = {
        { 2, 4, RECT { 5, 34, 95, 66 } }, // centred block of two
        { 9, 4, RECT { 5, 2, 95, 98 } }, // more than fit: as many as fit
        { 2, 5, RECT { 5, 67, 95, 100 } }, // the last line ends one pixel above the bottom
        { 2, 3, RECT { 5, 0, 95, 100 } }, // at the top: the area itself
        { 0, 4, RECT { 5, 50, 95, 50 } },
        { 2, 7, RECT { 5, 0, 95, 100 } }, // any other code: at the top
        { 2, 0, RECT { 5, 0, 95, 100 } },
    };
    for (const LinesRow& r : lines)
        EXPECT_EQ(LayoutButtonControl::PlaceLines(RECT { 5, 0, 95, 100 }, r.lines, 16, r.alignment), r.placed)
            << r.lines << " " << r.alignment;

    LayoutButtonControl card(
        nullptr, nullptr, [] {}, nullptr);
    card.SetRect(RECT { 0, 0, 300, 120 });
    struct OverlayRow {
        // The four places stand in a row, 24 wide and 36 apart: left = 5 + 36 * (position - 3), so
        // place 5 starts at 77. Positions outside 3 to 6, such as 1 and 9, fall back to the first
        // place.
        int position, left;
    } overlays[] = { { 3, 5 }, { 4, 41 }, { 5, 77 }, { 6, 113 }, { 1, 5 }, { 9, 5 } };
    for (const OverlayRow& r : overlays)
        EXPECT_EQ(card.OverlayRect(r.position), (RECT { r.left, 87, r.left + 24, 111 })) << r.position;

    DualLayoutButtonControl dual(nullptr, nullptr, [] {});
    dual.SetRect(RECT { 40, 10, 141, 60 }); // W = 101: the halves meet at x = 50
    struct HitRow {
        // Points are relative to the card's own corner: (0, 0) hits the left half although the
        // card lies at (40, 10).
        plat::POINT p;
        // 2 is the left half, 3 the right half, 1 anywhere outside. Right and bottom edges are
        // exclusive: with W = 101 and a height of 50, x = 101 and y = 50 are already outside.
        int part;
    } hits[] = { { { 0, 0 }, 2 },    { { 49, 49 }, 2 }, { { 50, 0 }, 3 }, { { 100, 20 }, 3 },
                 { { 101, 20 }, 1 }, { { 20, 50 }, 1 }, { { -1, 5 }, 1 } };
    for (const HitRow& r : hits)
        EXPECT_EQ(dual.HitTest(r.p), r.part) << r.p.x << "," << r.p.y;
    // 0 is distinct from 1: it means that no pointer has been seen yet, not that the pointer is
    // outside the halves.
    EXPECT_EQ(dual.HotPart(), 0) << "never entered";
    EXPECT_EQ(dual.GetHitArea(), 2) << "no click yet: the last click point is (0, 0), in the left half";
    // An icon number of 0 is kept as an entry for its place, not treated as a removal.
    card.SetIcons({ { 4, 3100 }, { 5, 0 } });
    EXPECT_EQ(card.Overlays(), (std::map<int, int> { { 4, 3100 }, { 5, 0 } }));

    // A part is filled over its whole rectangle and framed inside it.
    Gp::Bitmap surface(40, 30);
    Gp::Graphics g(&surface);
    g.Clear(Gp::Color(0xFFFFFFFFu));
    Gp::SolidBrush red { Gp::Color(0xFFFF0000u) };
    Gp::Pen blue { Gp::Color(0xFF0000FFu), 1.0f };
    dual.FillPart(&g, RECT { 2, 2, 12, 12 }, &red);
    dual.FramePart(&g, RECT { 20, 0, 30, 20 }, &blue);
    // With no brush nothing is painted; the pixel (5, 25) inside this rectangle is checked below
    // to be still white.
    dual.FillPart(&g, RECT { 0, 20, 10, 30 }, nullptr);
    // Reads one pixel without its alpha byte, so it can be compared with a plain RGB number.
    auto at = [&](int x, int y) {
        Gp::Color c;
        surface.GetPixel(x, y, &c);
        return c.GetValue() & 0xFFFFFFu;
    };
    // The fill covers 2 to 11 in both directions; 12, the rectangle's right and bottom, is left
    // out.
    EXPECT_EQ(std::make_tuple(at(2, 2), at(11, 11), at(12, 12)), std::make_tuple(0xFF0000u, 0xFF0000u, 0xFFFFFFu));
    // The frame's last column is 29 and its last row 19, one less than the rectangle's right and
    // bottom, so neighbouring parts do not draw over each other. The middle (25, 10) stays white
    // because the frame does not fill.
    EXPECT_EQ(std::make_tuple(at(20, 5), at(29, 5), at(30, 5), at(25, 19), at(25, 10)),
        std::make_tuple(0x0000FFu, 0x0000FFu, 0xFFFFFFu, 0x0000FFu, 0xFFFFFFu));
    EXPECT_EQ(at(5, 25), 0xFFFFFFu);
}

// Presets two cards, then checks texts, icons and clicks. The counters grow through the whole
// test, so a click added or removed in the middle changes the expected numbers after it.
TEST_F(ToolkitButtonComponents, LayoutButtonsKeepTheirFaceAndReportLeftRightAndHalfClicks)
{
    ActionCallback left, right, first, second;
    ILayoutButton* card = CreateLayoutButtonComponent(pane.get(), 21, 60, &left, &right);
    ILayoutButton* dual = CreateDualLayoutButtonComponent(pane.get(), 22, 61, &first, &second);
    ASSERT_NE(card, nullptr);
    ASSERT_NE(dual, nullptr);
    EXPECT_EQ(CreateLayoutButtonComponent(nullptr, 21, 62, &left, &right), nullptr);

    card->SetTitle(L"Portrait");
    card->SetImage(3100, 5);
    // The 3 given here is not what places the lines: the check after Show finds them at the
    // bottom, following the 5 given to SetImage.
    card->SetDescription(L"Old", 3);
    // A list of one item replaces the title and keeps the description, hence "Old" in the answer.
    // With a second item, as in the next SetValue, the description is replaced too.
    card->SetValue({ Item(0, 0, L"Landscape") });
    EXPECT_EQ(card->GetValue(), (ItemList { Item(0, 0, L"Landscape"), Item(0, 0, L"Old") })) << "one item: the title";
    card->SetValue({ Item(0, 0, L"Landscape"), Item(0, 0, L"Pages side by side on a wide sheet of paper"), Item() });
    card->SetIcon(5, 12);
    // Setting a place again replaces its icon, so place 5 ends with 13 and the 12 is gone.
    card->SetIcon(5, 13);
    card->SetIcon(3, 3100);
    // The dual card has no item list: it drops what it is given and answers with an empty list.
    dual->SetValue({ Item(0, 0, L"ignored") });
    EXPECT_TRUE(dual->GetValue().empty());
    const ItemList face = card->GetValue();
    card->Reserved();
    dual->Reserved();
    EXPECT_EQ(card->GetValue(), face) << "the reserved operation changes nothing";
    EXPECT_TRUE(dual->GetValue().empty());
    Show();

    auto* cardComponent = dynamic_cast<LayoutButtonComponent*>(card);
    LayoutButtonControl* control = cardComponent->GetControl();
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->Overlays(), (std::map<int, int> { { 3, 3100 }, { 5, 13 } })) << "one icon per place";
    wchar_t text[80] = {};
    plat::GetWindowTextW(control->m_hWnd, text, 80);
    // The window text follows whichever text was set most recently, title or description. SetValue
    // set the description after the title, so the description shows until SetTitle is called
    // again.
    EXPECT_EQ(std::wstring(text), L"Pages side by side on a wide sheet of paper") << "the text set last";
    card->SetTitle(L"Landscape");
    plat::GetWindowTextW(control->m_hWnd, text, 80);
    EXPECT_EQ(std::wstring(text), L"Landscape");

    // The description's alignment came from the image's (5): its lines end one pixel above the
    // description area.
    {
        Gp::Bitmap surface(400, 200);
        Gp::Graphics g(&surface);
        // Moves the control directly, not through its component. The left and right click checks
        // below therefore read two separate rectangles, the component's and the control's.
        control->SetRect(RECT { 10, 10, 330, 140 });
        control->LoadSkin();
        RECT r = *control->GetRect();
        auto placed = control->PlaceDescription(&g, RECT { 0, 0, 0, 0 });
        // Guards the call to back(), which must not be made on an empty list.
        ASSERT_FALSE(placed.empty());
        // With the bottom at 140 and no scaling, the last line ends at 140 - 5 - 38 - 1 = 96.
        EXPECT_EQ(placed.back().box.bottom, r.bottom - 5 - ScaleY(38) - 1);
    }

    plat::HWND host = plat::GetParent(control->m_hWnd);
    ASSERT_TRUE(plat::ui::ClickControl(host, 60));
    // Kept for a second right click on the card further down; the card must not move in between.
    plat::POINT centre;
    ASSERT_TRUE(plat::ui::ControlCentre(host, 60, centre));
    plat::ui::Click(centre, plat::ui::Button::Right);
    PumpModal();
    EXPECT_EQ(left.calls, 1);
    EXPECT_EQ(right.calls, 1);
    // Left: the layout rectangle under a parent moved down by 105; right: the control's own.
    RECT parent = *pane->GetRect();
    parent.top += 105;
    RECT screen {};
    plat::GetWindowRect(control->m_hWnd, &screen);
    EXPECT_EQ(left.lastWidget, static_cast<IStatefulWidget<ItemList>*>(card));
    // A left click reports the pane's rectangle lowered by 105, as the push buttons do, and a
    // right click reports the same area; the two differ in componentRect.
    EXPECT_EQ(left.lastEvent.parentArea, parent);
    EXPECT_EQ(left.lastEvent.componentRect, *cardComponent->GetRect());
    EXPECT_EQ(left.lastEvent.controlRect, screen);
    EXPECT_EQ(right.lastWidget, static_cast<IStatefulWidget<ItemList>*>(card));
    EXPECT_EQ(right.lastEvent.parentArea, parent);
    EXPECT_EQ(right.lastEvent.componentRect, *control->GetRect());
    EXPECT_EQ(right.lastEvent.controlRect, screen);

    auto* dualControl
        = dynamic_cast<DualLayoutButtonControl*>(dynamic_cast<LayoutButtonComponent*>(dual)->GetControl());
    ASSERT_NE(dualControl, nullptr);
    RECT d = *dualControl->GetRect();
    int w = d.right - d.left, h = d.bottom - d.top;
    // Two pixels inside the left edge, at half height, is well within the left half. The pump is
    // needed before HotPart, which changes only when the move message has been handled.
    plat::ui::MouseMove(ScreenPoint(dualControl->m_hWnd, 2, h / 2));
    PumpModal();
    EXPECT_EQ(dualControl->HotPart(), 2);
    plat::ui::Click(ScreenPoint(dualControl->m_hWnd, 2, h / 2));
    PumpModal();
    plat::ui::MouseMove(ScreenPoint(dualControl->m_hWnd, w - 2, h / 2));
    PumpModal();
    EXPECT_EQ(dualControl->HotPart(), 3);
    plat::ui::Click(ScreenPoint(dualControl->m_hWnd, w - 2, h / 2));
    // The dividing column itself belongs to the right half, so this click is the second one
    // reported to that callback.
    plat::ui::Click(ScreenPoint(dualControl->m_hWnd, w / 2, h / 2));
    // This one goes to the single card, whose right callback is the one counted here; it brings
    // that count from 1 to 2.
    plat::ui::Click(centre, plat::ui::Button::Right);
    PumpModal();
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 2) << "x = W / 2 is the right half";
    EXPECT_EQ(right.calls, 2);
    // The dual card's event has no parent area; a right click on it reports nothing.
    plat::GetWindowRect(dualControl->m_hWnd, &screen);
    EXPECT_EQ(second.lastWidget, static_cast<IStatefulWidget<ItemList>*>(dual));
    EXPECT_EQ(second.lastEvent.parentArea, (RECT { 0, 0, 0, 0 }));
    EXPECT_EQ(second.lastEvent.componentRect, *dynamic_cast<LayoutButtonComponent*>(dual)->GetRect());
    EXPECT_EQ(second.lastEvent.controlRect, screen);
    // Right clicks on the dual card reach no callback, but they still move the remembered click
    // point. The second one leaves it in the right half, which decides what Enter does next.
    plat::ui::Click(ScreenPoint(dualControl->m_hWnd, 2, h / 2), plat::ui::Button::Right);
    plat::ui::Click(ScreenPoint(dualControl->m_hWnd, w - 2, h / 2), plat::ui::Button::Right);
    PumpModal();
    EXPECT_EQ(std::make_tuple(first.calls, second.calls, right.calls), std::make_tuple(1, 2, 2));
    // Enter takes the half of the last mouse button event: the right one after the right clicks,
    // the left one after a click there.
    plat::SetFocus(dualControl->m_hWnd);
    plat::ui::PressKey(plat::VK_RETURN);
    PumpModal();
    EXPECT_EQ(std::make_tuple(first.calls, second.calls), std::make_tuple(1, 3));
    // This click counts once itself (first goes from 1 to 2) and moves the remembered point to the
    // left half, so the Enter below raises first to 3 while second stays at 3.
    plat::ui::Click(ScreenPoint(dualControl->m_hWnd, 2, h / 2));
    PumpModal();
    EXPECT_EQ(first.calls, 2) << "the pointer still chooses";
    plat::SetFocus(dualControl->m_hWnd);
    plat::ui::PressKey(plat::VK_RETURN);
    PumpModal();
    EXPECT_EQ(std::make_tuple(first.calls, second.calls), std::make_tuple(3, 3));
}

// Compares a fixed scene with a stored text dump and a stored picture, so sizes, texts, icons and
// the pointer's place here are tied to those stored results.
TEST_F(ToolkitButtonComponents, LayoutButtonPicture)
{
    // Set before the cards are created, so the whole scene is built and drawn in the same colour
    // mode.
    CGraphicalResourceManager::GetInstance()->SetColorMode(1);
    ActionCallback left, right, first, second;
    ILayoutButton* card = CreateLayoutButtonComponent(pane.get(), 21, 60, &left, &right);
    ILayoutButton* dual = CreateDualLayoutButtonComponent(pane.get(), 22, 61, &first, &second);
    card->SetTitle(L"Landscape");
    card->SetImage(3100, 4);
    card->SetDescription(L"<B>Landscape</B> pages side by side on one wide sheet of paper, turned for binding", 4);
    card->SetIcon(3, 3100);
    card->SetIcon(6, 3100);
    dual->SetDescription(L"Left or right", 3);
    Show();
    LayoutButtonControl* control = dynamic_cast<LayoutButtonComponent*>(card)->GetControl();
    LayoutButtonControl* dualControl = dynamic_cast<LayoutButtonComponent*>(dual)->GetControl();
    plat::HWND host = plat::GetParent(control->m_hWnd);
    // Fixed rectangles replace what the layout chose and put the two cards side by side with a gap
    // of 10.
    control->SetRect(RECT { 10, 10, 330, 140 });
    dualControl->SetRect(RECT { 340, 10, 560, 140 });
    // The dual card is now 220 wide, so its halves meet at 110 and x = 200 lies in the right one.
    // The picture is meant to show that half highlighted, which the assertion below makes sure of
    // before anything is drawn.
    plat::ui::MouseMove(ScreenPoint(dualControl->m_hWnd, 200, 60));
    PumpModal();
    ASSERT_EQ(static_cast<DualLayoutButtonControl*>(dualControl)->HotPart(), 3);
    {
        // Bold markup costs no characters: what is drawn is the text once, in order.
        Gp::Bitmap surface(400, 200);
        Gp::Graphics g(&surface);
        std::wstring joined;
        // Wrapping drops the space at each line break, so one space is put back between lines. A
        // lost, repeated or reordered word would show up in the joined text.
        for (const auto& line : control->PlaceDescription(&g, RECT { 200, 40, 320, 110 }))
            joined += (joined.empty() ? L"" : L" ") + line.text;
        EXPECT_EQ(joined, L"Landscape pages side by side on one wide sheet of paper, turned for binding");
    }
    // The order matters: the buffer gets the pane's size, then the pane is redrawn into it, and
    // the pump finishes the drawing before the buffer is saved.
    graphics->GetDoubleBuffer()->Resize(pane.get());
    pane->Redraw();
    PumpModal();

    std::string png = (m_root.tmp() / "layout_buttons_96.png").string();
    std::string dump = plat::ui::DumpTree(host);
    graphics->GetDoubleBuffer()->SaveToPng(std::wstring(png.begin(), png.end()));
    test::ExpectTextGolden(dump, "layout_buttons_96");
    test::ExpectPngGolden(png, "layout_buttons_96");
}

// Follows three buttons: one built from an item, one from a list of picture items, and one with no
// callback. The checks before and after Show separate what is kept until the control exists from
// what is dropped.
TEST_F(ToolkitButtonComponents, AnnotatedButtonStartsWithItsFirstItemAndReportsWhereItIs)
{
    ActionCallback pressed;
    RectangleItem red(RECT { 0, 0, 99, 49 }, 0xFFC00000, 0xFFC00000, 0);
    IAnnotatedComposedImageButton* setup = CreateAnnotatedComposedImageButtonComponent(
        pane.get(), 21, 80, Item(7, 3100, L"setup"), L"Page setup", &pressed);
    IAnnotatedComposedImageButton* proof = CreateAnnotatedComposedImageButtonComponent(
        pane.get(), 22, 81, std::vector<IImageItem*> {}, L"Proof", &pressed);
    // This factory accepts a null callback, while those for menu buttons and clickable texts
    // return null for it.
    IAnnotatedComposedImageButton* silent
        = CreateAnnotatedComposedImageButtonComponent(pane.get(), 20, 82, Item(0, 3100, L""), L"Nobody", nullptr);
    ASSERT_TRUE(setup && proof && silent);

    // Before any SetItem: the item of construction, or an item without values.
    EXPECT_EQ(setup->GetValue(), (ItemList { Item(7, 3100, L"setup") }));
    ASSERT_EQ(proof->GetValue().size(), 1u);
    // Built from a list of picture items, the button has no item of its own to report, so it
    // answers with one item of id 0 that carries no values.
    EXPECT_EQ(proof->GetValue()[0].id, 0);
    EXPECT_TRUE(proof->GetValue()[0].values.empty());
    setup->SetItem(Item(8, 3101, L"")); // before the control: dropped
    // SetValue is dropped before the control exists just like SetItem, so the item of construction
    // is still the answer.
    setup->SetValue({ Item(9, 3101, L"") });
    EXPECT_EQ(setup->GetValue(), (ItemList { Item(7, 3100, L"setup") }));
    // Calls through the picture interface reach the button's versions.
    auto* asPicture = dynamic_cast<IAnnotatedComposedImage*>(proof);
    ASSERT_NE(asPicture, nullptr);
    asPicture->SetAnnotation(L"Soft proof");
    // Unlike an item, the annotation and the picture items are kept until the control is made;
    // both are found in it after Show.
    asPicture->SetImageItems({ &red });
    Show();

    auto* setupComponent = dynamic_cast<AnnotatedComposedImageButtonComponent*>(setup);
    auto* proofComponent = dynamic_cast<AnnotatedComposedImageButtonComponent*>(proof);
    AnnotatedComposedImageButtonControl* setupButton = setupComponent->Button();
    AnnotatedComposedImageButtonControl* proofButton = proofComponent->Button();
    ASSERT_TRUE(setupButton && proofButton);
    EXPECT_EQ(proofComponent->Static(), nullptr) << "the picture kind's own control is never made";
    EXPECT_EQ(setupButton->Picture().ids, (std::vector<std::uint16_t> { 3100 })) << "the constructor's item";
    EXPECT_EQ(proofButton->Picture().items, (std::vector<IImageItem*> { &red }));
    wchar_t text[40] = {};
    plat::GetWindowTextW(proofButton->m_hWnd, text, 40);
    EXPECT_EQ(std::wstring(text), L"Soft proof");
    // Now that there is a control the item is taken: the button reports id 3, and its picture is
    // drawn from resource 3101.
    asPicture->SetItem(Item(3, 3101, L""));
    EXPECT_EQ(proof->GetValue().at(0).id, 3);
    EXPECT_EQ(proofButton->Picture().ids, (std::vector<std::uint16_t> { 3101 }));

    // The click tells where the button is: the parent's rectangle as it is, no source.
    plat::HWND host = plat::GetParent(setupButton->m_hWnd);
    ASSERT_TRUE(plat::ui::ClickControl(host, 80));
    PumpModal();
    ASSERT_EQ(pressed.calls, 1);
    RECT screen {};
    plat::GetWindowRect(setupButton->m_hWnd, &screen);
    EXPECT_EQ(pressed.lastWidget, static_cast<IStatefulWidget<ItemList>*>(setup));
    // No 105 is added here, unlike for push buttons and layout buttons.
    EXPECT_EQ(pressed.lastEvent.parentArea, *pane->GetRect());
    EXPECT_EQ(pressed.lastEvent.componentRect, *setupComponent->GetRect());
    EXPECT_EQ(pressed.lastEvent.controlRect, screen);
    EXPECT_EQ(pressed.lastEvent.source, nullptr);
    // Pressed with nobody to tell: nothing happens.
    ASSERT_TRUE(plat::ui::ClickControl(host, 82));
    PumpModal();
    EXPECT_EQ(pressed.calls, 1);
}

// Records a click for checks made after the callback has returned. It copies the event and asks
// the source for its value during the call, so the value is the one the source had at that moment.
struct EventRecorder : ItemsActionCallback {
    int Execute(IStatefulWidget<ItemList>* source, ActionEvent* e) override
    {
        ++calls;
        event = *e;
        // A click without a source gives an empty list, so Execute can be called with null.
        value = source ? source->GetValue() : ItemList {};
        return 0;
    }
    int calls { 0 };
    ActionEvent event;
    ItemList value;
};

// Checks that values set on the components reach their controls, directly, through a base
// interface and from another thread. The steps share one link and one text, and later checks rely
// on the texts left by earlier ones.
TEST_F(ToolkitButtonComponents, TextAndImageComponentsForwardTheirValues)
{
    EventRecorder clicks;
    EXPECT_EQ(CreateClickableTextComponent(pane.get(), 21, 70, L"More", nullptr), nullptr) << "a null callback";
    IClickableText* link = CreateClickableTextComponent(pane.get(), 21, 70, L"More", &clicks);
    IStaticText* text = CreateStaticTextComponent(pane.get(), 22, 71, L"Ready", 2);
    IImage* image = CreateImageComponent(pane.get(), 20, 72, L"/nonexistent/a.png");
    ASSERT_NE(link, nullptr);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(CreateStaticTextComponent(nullptr, 22, 73, L"x", 0), nullptr);
    link->SetValue({});
    EXPECT_EQ(link->GetValue(), (ItemList { Item(0, 0, L"More") })) << "an empty list keeps the text";
    link->SetValue({ Item(4, 2, L"Details") });
    // The link keeps just the text of the item; its id 4 and image 2 come back as 0.
    EXPECT_EQ(link->GetValue(), (ItemList { Item(0, 0, L"Details") }));
    Show();

    auto* linkControl = dynamic_cast<ClickableTextComponent*>(link)->GetControl();
    auto* textControl = dynamic_cast<StaticTextComponent*>(text)->GetControl();
    ASSERT_NE(linkControl, nullptr);
    ASSERT_NE(textControl, nullptr);
    ASSERT_NE(dynamic_cast<ImageComponent*>(image)->GetControl(), nullptr) << "a missing file still makes the control";
    EXPECT_EQ(image->GetValue(), L"/nonexistent/a.png");
    EXPECT_EQ(linkControl->GetText(), L"Details");
    link->SetText(L"Less");
    EXPECT_EQ(linkControl->GetText(), L"Less");
    // Through the annotation base the text is the clickable text's own.
    BaseAnnotationComponent* annotation = dynamic_cast<BaseAnnotationComponent*>(link);
    ASSERT_NE(annotation, nullptr);
    annotation->SetAnnotation(L"Fewer");
    EXPECT_EQ(annotation->GetAnnotation(), L"Fewer");
    EXPECT_EQ(linkControl->GetText(), L"Fewer") << "the annotation is shown";
    EXPECT_EQ(link->GetValue(), (ItemList { Item(0, 0, L"Fewer") }));
    // Puts the text back to "Less", the value the click near the end is expected to report.
    annotation->SetAnnotation(L"Less");

    text->SetValue(L"Busy");
    wchar_t shown[40] = {};
    plat::GetWindowTextW(textControl->m_hWnd, shown, 40);
    EXPECT_EQ(std::wstring(shown), L"Busy");
    std::thread([&] { text->SetTextAsync(L"Done"); }).join();
    // SetValue above took effect at once, but the asynchronous call changes the component only
    // when the window's thread pumps, so the old text is still there after the join.
    EXPECT_EQ(text->GetValue(), L"Busy") << "not on the caller's thread";
    PumpModal();
    EXPECT_EQ(text->GetValue(), L"Done");
    plat::GetWindowTextW(textControl->m_hWnd, shown, 40);
    EXPECT_EQ(std::wstring(shown), L"Done") << "the posted text arrives on the window's thread";
    // The text already shown posts nothing: a window text changed behind its back stays.
    plat::SetWindowTextW(textControl->m_hWnd, L"Other");
    // "Done" is already the component's text, so this call has nothing to post. Had it posted, the
    // pump would have overwritten "Other", which was written straight to the window.
    std::thread([&] { text->SetTextAsync(L"Done"); }).join();
    PumpModal();
    plat::GetWindowTextW(textControl->m_hWnd, shown, 40);
    EXPECT_EQ(std::wstring(shown), L"Other");

    // A new path reaches the image control, which loads that file.
    std::string file = (m_root.tmp() / "wide.png").string();
    {
        Gp::Bitmap picture(48, 20);
        plat::UINT count = 0, size = 0;
        Gp::GetImageEncodersSize(&count, &size);
        std::vector<Gp::ImageCodecInfo> encoders(count);
        Gp::GetImageEncoders(count, size, encoders.data());
        ASSERT_EQ(picture.Save(std::wstring(file.begin(), file.end()).c_str(), &encoders.at(0).Clsid), Gp::Ok);
    }
    ImageControl* imageControl = dynamic_cast<ImageComponent*>(image)->GetControl();
    // The missing file gave a control without a picture, hence width 0; 48 after the new path can
    // come only from the file just written.
    EXPECT_EQ(imageControl->GetImageWidth(), 0);
    image->SetValue(std::wstring(file.begin(), file.end()));
    PumpModal();
    EXPECT_EQ(image->GetValue(), std::wstring(file.begin(), file.end()));
    EXPECT_EQ(imageControl->GetImageWidth(), 48);

    plat::POINT centre;
    // The point is kept so that the second click, after the link is disabled, lands on the same
    // spot. An unchanged count is then due to the disabled state, not to a missed target.
    ASSERT_TRUE(plat::ui::ControlCentre(plat::GetParent(linkControl->m_hWnd), 70, centre));
    plat::ui::Click(centre);
    PumpModal();
    EXPECT_EQ(clicks.calls, 1);
    EXPECT_EQ(clicks.event.componentRect, (RECT { 0, 0, 0, 0 })) << "the event carries only the dialog";
    EXPECT_EQ(clicks.event.controlRect, (RECT { 0, 0, 0, 0 }));
    EXPECT_EQ(clicks.event.parentArea, (RECT { 0, 0, 0, 0 }));
    EXPECT_EQ(clicks.value, (ItemList { Item(0, 0, L"Less") }));
    link->SetEnabled(false); // reaches the control: a disabled link reports nothing
    EXPECT_FALSE(plat::IsWindowEnabled(linkControl->m_hWnd));
    plat::ui::Click(centre);
    PumpModal();
    EXPECT_EQ(clicks.calls, 1);
}

} // namespace
} // namespace qelan
