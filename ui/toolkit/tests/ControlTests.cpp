// Controls without windows: the button draw-state rule, check-box item lists, the row label's
// column geometry, empty callbacks.
#include "ToolkitTestSupport.h"

#include "toolkit/controls/ButtonControls.h"
#include "toolkit/controls/DialogControls.h"
#include "toolkit/graphics/GraphicalResourceManager.h"

#include <functional>
#include <iterator>
#include <tuple>

using namespace qelan;
using namespace qelan::test;

namespace {

// Drives the button, check-box and row-label controls through their setters and getters alone,
// with null for the first two constructor arguments and no window, so every result is a plain
// value read back from the object. Rules with many cases are tables, and each row gets a fresh
// control so that nothing carries over from the row before. The item-list helpers are free
// functions and are checked on literal lists.
class ToolkitControls : public ToolkitTest {};

TEST_F(ToolkitControls, ButtonDrawStateRule)
{
    // Without flags, disabling turns look 1 into 0 and looks 2, 3 and 5 into 4, while enabling
    // leaves 1 and 5 alone. Flag 4 gives 3 whether enabled or not; flag 3 gives 3 when enabled and
    // 4 when disabled, so a disabled start of 1 ends at 4 instead of 0.
    struct Row {
        int start;
        bool flag3, flag4, enabled;
        int state;
    } rows[] = {
        { 1, false, false, false, 0 }, { 1, false, false, true, 1 }, { 2, false, false, false, 4 },
        { 3, false, false, false, 4 }, { 5, false, false, false, 4 }, { 5, false, false, true, 5 },
        { 1, false, true, false, 3 },  { 5, false, true, true, 3 },   { 1, true, false, true, 3 },
        { 1, true, false, false, 4 },  { 5, true, false, false, 4 }, // marked first: the second look
    };
    for (const Row& r : rows) {
        PushButtonControl button(nullptr, nullptr, Item::Default(), [] {});
        button.SetDrawState(r.start);
        button.SetStateFlag3(r.flag3);
        button.SetStateFlag4(r.flag4);
        // Called last, because the expected look is worked out from the start look and both flags.
        button.SetEnabled(r.enabled);
        EXPECT_EQ(button.GetDrawState(), r.state) << r.start << r.flag3 << r.flag4 << r.enabled;
    }
    PushButtonControl button(nullptr, nullptr, Item::Default(), [] {});
    button.SetDrawState(4); // disables
    EXPECT_FALSE(button.IsEnabledFlag());
    button.SetDrawState(5); // a new look, still disabled
    EXPECT_FALSE(button.IsEnabledFlag());

    // A null callback makes an empty std::function. Construction succeeds and only the call in
    // OnClicked throws.
    PushButtonControl empty(nullptr, nullptr, Item::Default(), nullptr);
    EXPECT_THROW(empty.OnClicked(), std::bad_function_call);
}

// The template button's save strip: offered with renaming, not while renaming, and shown on the
// selected entry (draw state 1) or under the pointer (mouse state 0 or 3).
TEST_F(ToolkitControls, TemplateButtonStripShowsOnTheSelectedOrPointedEntry)
{
    // Fixes the colour mode before the LoadSkin calls below, so the rows do not depend on a mode
    // set earlier.
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    struct Row {
        bool renaming, editing;
        int drawState, mouseState;
        bool strip;
    } rows[] = {
        { true, false, 5, 2, false }, { true, false, 1, 2, true },  { true, false, 5, 0, true },
        { true, false, 5, 3, true },  { false, false, 1, 0, false }, { true, true, 1, 0, false },
    };
    for (const Row& r : rows) {
        TemplateButtonControl button(nullptr, nullptr, Item(0, 0, L"Mine"), [] {}, [] {});
        button.SetRenameEnabled(r.renaming);
        button.SetEditing(r.editing);
        button.SetDrawState(r.drawState);
        button.SetMouseState(r.mouseState);
        // Runs after the four setters, so that the skin is loaded for the row's final state.
        button.LoadSkin();
        EXPECT_EQ(button.ShowsStrip(), r.strip) << r.renaming << r.editing << r.drawState << r.mouseState;
    }
    TemplateButtonControl unnamed(nullptr, nullptr, Item(0, 0, L"Mine"), [] {}, nullptr);
    unnamed.SetRenameEnabled(true);
    unnamed.SetDrawState(1);
    unnamed.LoadSkin();
    EXPECT_FALSE(unnamed.ShowsStrip()) << "no rename function, no strip";
}

// The look joins two flags: enabled gives 5 unchecked and 1 checked, disabled gives 4 unchecked
// and 0 checked. Changing one flag keeps the other's part, so unchecking the disabled box goes
// from 0 to 4, not to 5.
TEST_F(ToolkitControls, CheckedFlagKeepsTheLook)
{
    CheckBoxControl box(nullptr, nullptr, [] {});
    EXPECT_EQ(box.GetDrawState(), 5);
    box.SetChecked(true);
    EXPECT_EQ(box.GetDrawState(), 1);
    box.SetEnabled(false);
    EXPECT_EQ(box.GetDrawState(), 0);
    box.SetChecked(false);
    EXPECT_EQ(box.GetDrawState(), 4);
    box.SetDrawState(2);
    box.SetChecked(true); // the highlight stays
    EXPECT_EQ(box.GetDrawState(), 2);
}

TEST_F(ToolkitControls, CheckBoxItemLists)
{
    // One number feeds id, value and text: entry(4, true) has id 4, values { 4 } and text "e4".
    auto entry = [](int id, bool selected) { return Item(id, static_cast<std::uint16_t>(id), L"e" + std::to_wstring(id), selected); };
    // The last selected entry decides. Both this list and the next have two selected entries, yet
    // they give 2 and 1, so the result is not a count.
    EXPECT_EQ(GetCheckBoxState({ entry(0, true), entry(1, false), entry(2, true) }), 2);
    EXPECT_EQ(GetCheckBoxState({ entry(0, true), entry(1, true), entry(2, false) }), 1);
    // An empty list also gives 0, so 0 alone does not prove that an entry is selected.
    EXPECT_EQ(GetCheckBoxState({}), 0);
    EXPECT_FALSE(IsCheckBoxUnchecked({ entry(0, false), entry(1, true) }));
    // State 3 clears every selection, even though the list has an entry at index 3.
    ItemList none = SelectCheckBoxState({ entry(0, true), entry(1, false), entry(2, false), entry(3, false) }, 3);
    for (const Item& item : none)
        EXPECT_FALSE(item.selected);
    EXPECT_EQ(GetSelectedCheckBoxText({ entry(0, false), entry(1, false) }), L"");
    EXPECT_EQ(GetSelectedCheckBoxText({ entry(0, false), entry(1, true) }), L"e1");
    // Items compare without their selected and shown flags.
    Item a = entry(4, true), b = entry(4, false);
    b.shown = false;
    EXPECT_TRUE(a == b);
    b.action = true;
    EXPECT_FALSE(a == b);
    // Every other field counts.
    const std::function<void(Item&)> changes[] = {
        [](Item& i) { i.id = 5; },
        [](Item& i) { i.values.push_back(4); },
        [](Item& i) { i.values = { 5 }; },
        [](Item& i) { i.values.clear(); },
        [](Item& i) { i.text = L"E4"; },
        [](Item& i) { i.enabled = false; },
    };
    for (std::size_t k = 0; k < std::size(changes); ++k) {
        // A new copy each time, so that exactly one field differs from a; values { 4, 4 } and an
        // empty list both count as different from { 4 }.
        Item changed = entry(4, true);
        changes[k](changed);
        EXPECT_FALSE(a == changed) << k;
    }
    // The default entry and the constructor's.
    EXPECT_EQ(Item::Default(), Item(0, 0, L"", false, false, true));
    const Item made(7, 3, L"x");
    EXPECT_EQ(std::make_tuple(made.values, made.selected, made.action, made.enabled, made.shown),
        std::make_tuple(std::vector<std::uint16_t> { 3 }, false, false, true, true));
}

TEST_F(ToolkitControls, RowLabelColumnsAt96Dpi)
{
    DialogControl label(nullptr, nullptr);
    EXPECT_EQ(label.GetIconAreaWidth(), 41);
    EXPECT_EQ(label.GetValueColumnLeft(), 103);
    EXPECT_EQ(label.GetTotalWidth(), 161);
    // The marker's X is the rectangle's left edge plus the icon area plus 38, here 10 + 41 + 38 =
    // 89. Its Y of 29 lies 9 below the top edge at 20.
    Gp::RectF marker = label.GetStateMarkerRect(RECT { 10, 20, 300, 50 });
    EXPECT_FLOAT_EQ(marker.X, 10 + 41 + 38);
    EXPECT_FLOAT_EQ(marker.Y, 29);
    EXPECT_EQ(label.GetLabelHeight(), 23);
    // The label's format: near, vertically centred, one line ending in an ellipsis.
    Gp::StringFormat format;
    label.SetupLabelFormat(&format);
    EXPECT_EQ(std::make_tuple(
                  format.GetAlignment(), format.GetLineAlignment(), format.GetTrimming(), format.GetFormatFlags()),
        std::make_tuple(Gp::StringAlignmentNear, Gp::StringAlignmentCenter, Gp::StringTrimmingEllipsisCharacter,
            static_cast<plat::INT>(Gp::StringFormatFlagsNoWrap)));
    // A null format has to be accepted without a crash.
    label.SetupLabelFormat(nullptr);
}

} // namespace
