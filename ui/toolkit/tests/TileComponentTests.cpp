// Container tiles with their children (placement by position code, forwarded clicks, the focus
// walk), the check and combo boxes' proposals with veto, the ink details' measures, and the
// warning bubble fed from another thread; the main sample shows them all (its goldens).
#include "MainSample.h"
#include "SampleDialog.h"
#include "ToolkitFixtures.h"
#include "ToolkitTestSupport.h"

#include "toolkit/components/ListComponents.h"
#include "toolkit/components/Panes.h"
#include "toolkit/controls/ButtonControls.h"
#include "toolkit/controls/DialogControls.h"
#include "toolkit/controls/EditControls.h"
#include "toolkit/controls/InkDetailsControl.h"
#include "toolkit/controls/ListControls.h"
#include "toolkit/controls/StaticControls.h"
#include "toolkit/controls/TileControls.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/windows/SettingsDialog.h"

#include "plat/UiDriver.h"

#include <atomic>
#include <thread>

namespace qelan {
namespace {

using test::MainSample;
using test::ToolkitTest;

// A tile child that records what reaches it and may take the focus.
class Probe : public Component {
public:
    Probe(Component* tile, int id, bool focusable = true)
        : Component(nullptr, nullptr, id, tile, nullptr)
        , m_focusable(focusable)
    {
    }
    void Create(plat::HWND, const RECT&) override { }
    bool TakeFocus(INavigate* from, int direction) override
    {
        offers.push_back(direction);
        froms.push_back(from);
        return m_focusable;
    }
    void OnClick(plat::POINT p) override { clicks.push_back(p); }
    std::vector<int> offers;
    std::vector<INavigate*> froms;
    std::vector<plat::POINT> clicks;

private:
    bool m_focusable;
};

class ToolkitTiles : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    }
    ContainerTileComponent tile { nullptr, nullptr, 40, nullptr, { Item(0, 0, L"Roll") }, nullptr };
};

// Without a control the caption band counts 0: the inner area is the rectangle less 1 a side.
TEST_F(ToolkitTiles, ChildrenTakeTheirPlacesByPositionCode)
{
    const int c = ScaleX(12) + 22; // 34 at 96 dpi
    struct Case {
        const char* name;
        std::vector<int> positions;
        std::map<int, RECT> expected;
    } cases[] = {
        { "icon and two lines",
          { 118, 119, 120 },
          { { 118, { 11, 21, 11 + c, 119 } }, { 119, { 11 + c + 1, 21, 209, 21 + 49 } }, { 120, { 11 + c + 1, 119 - 49, 209, 119 } } } },
        { "a third line splits 30/30/40 and shortens the icon column",
          { 118, 119, 120, 121 },
          { { 118, { 11, 21, 11 + c, 21 + c } },
            { 119, { 11 + c + 1, 21, 209, 21 + 29 } },
            { 120, { 17, 21 + 29, 209, 119 - 27 } },
            { 121, { 17, 119 - 39, 209, 119 } } } },
        { "the whole inner area", { 117 }, { { 117, { 11, 21, 209, 119 } } } },
        { "unknown codes as the whole", { 130 }, { { 130, { 11, 21, 209, 119 } } } },
    };
    for (const Case& k : cases) {
        ContainerTileComponent t(nullptr, nullptr, 40, nullptr, {}, nullptr);
        for (int p : k.positions)
            ASSERT_TRUE(t.AddComponentAt(new Probe(&t, p), p)) << k.name;
        for (int round = 0; round < 3; ++round)
            t.SetRect(RECT { 10, 20, 210, 120 });
        ASSERT_EQ(t.ChildRects().size(), k.expected.size()) << k.name << ": one rectangle per position";
        for (auto& [position, r] : k.expected) {
            const RECT& got = t.ChildRects().at(position);
            EXPECT_TRUE(SameRect(got, r)) << k.name << " " << position << ": " << got.left << "," << got.top << ","
                                          << got.right << "," << got.bottom;
            EXPECT_TRUE(SameRect(*t.ChildAt(position)->GetRect(), r)) << k.name;
        }
    }
}

TEST_F(ToolkitTiles, TheWholeAreaIsForOneChildOnly)
{
    struct Case {
        int first, second;
        bool secondTaken;
    } cases[] = { { 117, 118, false }, { 118, 117, false }, { 118, 119, true }, { 119, 119, true } };
    for (Case k : cases) {
        ContainerTileComponent t(nullptr, nullptr, 40, nullptr, {}, nullptr);
        auto* a = new Probe(&t, 1);
        auto* b = new Probe(&t, 2);
        EXPECT_TRUE(t.AddComponentAt(a, k.first));
        EXPECT_EQ(t.AddComponentAt(b, k.second), k.secondTaken) << k.first << " then " << k.second;
        EXPECT_EQ(t.ChildAt(k.second), k.secondTaken ? b : (k.first == k.second ? a : nullptr));
    }
}

TEST_F(ToolkitTiles, ClicksReachTheChildStrictlyUnderThePoint)
{
    auto* icon = new Probe(&tile, 1);
    auto* line = new Probe(&tile, 2);
    tile.AddComponentAt(icon, 118);
    tile.AddComponentAt(line, 119);
    tile.SetRect(RECT { 10, 20, 210, 120 });
    const int c = ScaleX(12) + 22;
    // Points in the tile control's client coordinates (the tile's corner is 10, 20).
    tile.OnContainerClick(plat::POINT { 5, 30 });      // inside the icon column
    tile.OnContainerClick(plat::POINT { c + 1, 30 });  // on the icon column's right edge
    tile.OnContainerClick(plat::POINT { c + 3, 10 });  // inside the first line
    tile.OnContainerClick(plat::POINT { 150, 80 });    // below the first line: nobody
    ASSERT_EQ(icon->clicks.size(), 1u);
    EXPECT_EQ(icon->clicks[0].x, 15);
    EXPECT_EQ(icon->clicks[0].y, 50);
    ASSERT_EQ(line->clicks.size(), 1u);
    EXPECT_EQ(line->clicks[0].x, 10 + c + 3);
}

TEST_F(ToolkitTiles, FocusWalksTheLinesAndLeavesAtTheEnds)
{
    Probe* at[4] {};
    int positions[] = { 118, 119, 120, 121 };
    for (int i = 0; i < 4; ++i) {
        at[i] = new Probe(&tile, i, positions[i] != 118);
        tile.AddComponentAt(at[i], positions[i]);
    }
    struct Case {
        int from; // position, 0: none
        int direction;
        bool answer;
        int offered; // position offered, 0: none
    } cases[] = {
        { 119, kTab, true, 120 },      { 120, kTab, true, 121 },      { 121, kTab, false, 0 },
        { 119, kShiftTab, false, 0 },  { 120, kShiftTab, true, 119 }, { 121, kShiftTab, true, 120 },
        { 119, kDown, false, 0 },      { 120, kRight, false, 0 },
        { 0, kTab, false, 0 }, // no control: nothing takes it
    };
    for (Case k : cases) {
        for (Probe* p : at)
            p->offers.clear();
        INavigate* from = k.from ? static_cast<INavigate*>(tile.ChildAt(k.from)) : nullptr;
        EXPECT_EQ(tile.TakeFocus(from, k.direction), k.answer) << k.from << " " << k.direction;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(at[i]->offers.size(), positions[i] == k.offered ? 1u : 0u) << k.from << " " << k.direction;
    }
}

// Proposals go to the callback first; a refusal leaves the items as they were.
TEST_F(ToolkitTiles, ComboBoxSelectsStepsAndProposesTypedText)
{
    test::AcceptCallback callback;
    ItemList items { Item(0, 0, L"Plain", true), Item(1, 0, L"Photo"), Item(2, 0, L"Film") };
    ComboBoxComponent combo(nullptr, nullptr, 50, nullptr, items, &callback);
    EXPECT_EQ(combo.GetCurrentItem().text, L"Plain");

    struct Step {
        int direction;
        int answer;
        const wchar_t* current;
        int calls;
    } steps[] = {
        { kUp, 0, L"Plain", 1 },    // the first stays the first (still proposed)
        { kDown, 0, L"Photo", 2 },  { kRight, 0, L"Film", 3 },
        { kDown, 0, L"Film", 3 },   // no next: nothing proposed
        { kLeft, 1, L"Film", 4 },   // refused
    };
    for (Step s : steps) {
        callback.answer = s.answer;
        combo.StepSelection(s.direction);
        EXPECT_EQ(combo.GetCurrentItem().text, s.current) << s.direction;
        EXPECT_EQ(callback.calls, s.calls) << s.direction;
    }
    int selected = 0;
    for (const Item& item : combo.GetValue())
        selected += item.selected;
    EXPECT_EQ(selected, 1);

    callback.answer = 0;
    EXPECT_TRUE(combo.OnTextCommitted(L"Canvas", 3));
    ASSERT_EQ(callback.last.size(), 4u);
    EXPECT_EQ(callback.last.back().text, L"Canvas");
    EXPECT_TRUE(callback.last.back().selected);
    EXPECT_EQ(combo.GetValue().size(), 3u) << "the presenter stores an accepted text";
    callback.answer = 2;
    EXPECT_FALSE(combo.OnTextCommitted(L"Canvas", 1));

    // The pop-up's pick: the last item of the new list.
    DropDownListValueSelectionCallback pick([&](const Item& item) { combo.SelectItem(item); });
    callback.answer = 0;
    ChangeEvent<ItemList> event { items, { Item(1, 0, L"Photo"), Item(0, 0, L"Plain") }, 0 };
    EXPECT_EQ(pick.Execute(nullptr, &event), 0);
    EXPECT_EQ(combo.GetCurrentItem().text, L"Plain");
    DropDownListValueSelectionCallback unbound(nullptr);
    EXPECT_THROW(unbound.Execute(nullptr, &event), std::bad_function_call);
}

// A toggle proposes the first item when the mark comes on and the second when it goes off; an
// item that is not there leaves none selected, which shows the mark. A refusal puts the mark
// back and keeps the items.
class ToolkitTileCheckBox : public test::HostWindowTest<plat::mfc::CWnd, 300, 60> { };

TEST_F(ToolkitTileCheckBox, ToggleProposesTheFirstOrSecondItem)
{
    struct Case {
        const char* name;
        ItemList items;
        int answer;
        bool markBefore;
        std::vector<bool> proposed; // selected flags of the proposal
        bool markAfter;
        const wchar_t* labelAfter;
    } cases[] = {
        { "two items, on to off", { Item(0, 0, L"On", true), Item(1, 0, L"Off") }, 0, true, { false, true }, false,
            L"Off" },
        { "two items, off to on", { Item(0, 0, L"On"), Item(1, 0, L"Off", true) }, 0, false, { true, false }, true,
            L"On" },
        { "refused", { Item(0, 0, L"On", true), Item(1, 0, L"Off") }, 1, true, { false, true }, true, L"On" },
        { "one item cannot be unchecked", { Item(0, 0, L"Only", true) }, 0, true, { false }, true, L"" },
        { "an empty list shows the mark", {}, 0, true, {}, true, L"" },
        { "a third state is shown checked and never proposed",
            { Item(0, 0, L"On"), Item(1, 0, L"Off"), Item(2, 0, L"Mixed", true) }, 0, true, { false, true, false },
            false, L"Off" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::AcceptCallback callback;
        callback.answer = c.answer;
        CheckBoxComponent box(nullptr, nullptr, 60, nullptr, c.items, &callback);
        box.Create(host.m_hWnd, RECT { 10, 10, 200, 30 });
        box.SetRect(RECT { 10, 10, 200, 30 });
        ASSERT_NE(box.GetControl(), nullptr);
        EXPECT_EQ(plat::GetDlgCtrlID(box.GetControl()->m_hWnd), 60);
        EXPECT_EQ(box.GetControl()->IsChecked(), c.markBefore);
        box.OnClick(plat::POINT { 20, 20 });
        ASSERT_EQ(callback.calls, 1);
        EXPECT_EQ(callback.source, static_cast<IStatefulWidget<ItemList>*>(&box));
        std::vector<bool> proposed;
        for (const Item& item : callback.last)
            proposed.push_back(item.selected);
        EXPECT_EQ(proposed, c.proposed);
        EXPECT_EQ(box.GetControl()->IsChecked(), c.markAfter);
        EXPECT_EQ(box.GetLabelText(), c.labelAfter);
        EXPECT_EQ(box.GetControl()->GetLabel(), c.labelAfter);
        std::vector<bool> kept, before;
        for (const Item& item : box.GetValue())
            kept.push_back(item.selected);
        for (const Item& item : c.items)
            before.push_back(item.selected);
        EXPECT_EQ(kept, c.answer != 0 ? before : c.proposed) << "a refusal keeps the items";
    }
}

// The main sample's first tile holds a combo box ("Plain" of Plain, Photo, Film): an editable
// field in the combo-box colours with the arrow at its right; a click on the arrow opens the
// dialog's list under the field, a pick there is proposed, shown, and leaves the focus in the
// field with its text selected; a click in the field puts the caret under the pointer.
TEST_F(ToolkitTiles, ComboBoxInATileOpensTheListAndTakesThePick)
{
    ToolkitTest::TearDown(); // the sample makes the thread's resources itself
    ToolkitTest::SetUp();
    MainSample sample(true);
    MainDialog& d = sample.Dialog();
    test::RunExpanded(d, [&] {
        auto* combo = dynamic_cast<ComboBoxComponent*>(sample.comboBoxes[0]);
        ASSERT_NE(combo, nullptr);
        StringEditControl* edit = combo->GetEdit();
        BitmapButtonControl* arrow = combo->GetButton();
        ASSERT_TRUE(edit && arrow);
        EXPECT_EQ(plat::GetDlgCtrlID(edit->m_hWnd), combo->GetId() + 1);
        EXPECT_EQ(plat::GetDlgCtrlID(arrow->m_hWnd), combo->GetId() + 2);
        EXPECT_EQ(edit->FrameStyle(), 9);
        EXPECT_EQ(edit->GetDrawState(), 1) << "editable";
        EXPECT_EQ(plat::GetWindowLongW(edit->m_hWnd, plat::GWL_STYLE) & plat::ES_READONLY, 0);
        EXPECT_EQ(edit->GetText(), L"Plain");
        const RECT r = *combo->GetRect();
        const int h = std::min<int>(ScaleY(20), r.bottom - r.top), top = (r.top + r.bottom - h) / 2;
        EXPECT_TRUE(SameRect(combo->ButtonRect(), RECT { r.right - ScaleY(20) - 5, top, r.right - 5, top + h }));
        EXPECT_TRUE(SameRect(combo->EditRect(), RECT { r.left, top, r.right - ScaleY(20) - 5, top + h }));

        RECT field {}, button {};
        plat::GetWindowRect(edit->m_hWnd, &field);
        plat::GetWindowRect(arrow->m_hWnd, &button);
        plat::ui::Click(plat::POINT { (button.left + button.right) / 2, (button.top + button.bottom) / 2 });
        test::PumpModal();
        DropDownPopup* popup = d.OpenPopup();
        ASSERT_NE(popup, nullptr) << "the arrow opens the list";
        auto* list = dynamic_cast<ListBoxComponent*>(popup->List());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->List()->GetCount(), 3);
        RECT shown {};
        plat::GetWindowRect(popup->m_hWnd, &shown);
        EXPECT_EQ(shown.top, field.bottom + 1) << "under the field";
        EXPECT_EQ(shown.right, button.right) << "up to the arrow's right edge";

        const int before = sample.valueCallback.calls;
        RECT row {};
        list->List()->SendMessage(plat::LB_GETITEMRECT, 2, reinterpret_cast<plat::LPARAM>(&row));
        plat::POINT p { (row.left + row.right) / 2, (row.top + row.bottom) / 2 };
        plat::ClientToScreen(list->List()->m_hWnd, &p);
        plat::ui::MouseMove(p);
        plat::ui::Click(p);
        test::PumpModal();
        EXPECT_EQ(d.OpenPopup(), nullptr);
        ASSERT_EQ(sample.valueCallback.calls, before + 1);
        EXPECT_EQ(sample.valueCallback.source, static_cast<IStatefulWidget<ItemList>*>(sample.comboBoxes[0]));
        ASSERT_EQ(sample.valueCallback.last.size(), 3u);
        EXPECT_TRUE(sample.valueCallback.last[2].selected && !sample.valueCallback.last[0].selected);
        EXPECT_EQ(combo->GetCurrentItem().text, L"Film");
        EXPECT_EQ(edit->GetText(), L"Film");
        EXPECT_EQ(plat::GetFocus(), edit->m_hWnd);
        plat::DWORD from = 0, to = 0;
        edit->SendMessage(plat::EM_GETSEL, reinterpret_cast<plat::WPARAM>(&from), reinterpret_cast<plat::LPARAM>(&to));
        EXPECT_EQ(from, 0u);
        EXPECT_EQ(to, 4u) << "the picked text is selected";

        // A click in the field after its first letter puts the caret there; the click is the
        // tile's too, so the focus then goes to the tile.
        plat::LRESULT second = edit->SendMessage(plat::EM_POSFROMCHAR, 1);
        plat::POINT at { plat::GET_X_LPARAM(second), (field.bottom - field.top) / 2 };
        plat::ClientToScreen(edit->m_hWnd, &at);
        plat::ui::Click(at);
        test::PumpModal();
        edit->SendMessage(plat::EM_GETSEL, reinterpret_cast<plat::WPARAM>(&from), reinterpret_cast<plat::LPARAM>(&to));
        EXPECT_EQ(from, 1u);
        EXPECT_EQ(to, 1u);
        EXPECT_EQ(plat::GetFocus(), dynamic_cast<ContainerTileComponent*>(sample.containers[0])->GetControl()->m_hWnd);

        // A double click there selects the whole text: the first click places the caret, the
        // second reaches the tile as its double click.
        plat::ui::DoubleClick(at);
        test::PumpModal();
        edit->SendMessage(plat::EM_GETSEL, reinterpret_cast<plat::WPARAM>(&from), reinterpret_cast<plat::LPARAM>(&to));
        EXPECT_EQ(from, 0u);
        EXPECT_EQ(to, 4u);
        EXPECT_EQ(plat::GetFocus(), edit->m_hWnd);
    });
}

TEST_F(ToolkitTiles, InkDetailsMeasureTheirEntries)
{
    struct Case {
        std::size_t entries;
        int height;
    } cases[] = { { 0, 165 }, { 1, 210 }, { 2, 210 }, { 3, 255 }, { 4, 255 } };
    for (Case k : cases) {
        InkDetailsBackgroundControl control(nullptr, nullptr, InkLevels {}, std::vector<InkDetailsEntry>(k.entries),
                                            false, {});
        EXPECT_EQ(control.GetContentHeight(), k.height) << k.entries;
        // Before any paint the last bar is -1: the entry columns decide.
        EXPECT_EQ(control.MeasureTextWidth(), 100 + 15 + 2 * (100 + 2 * 12 + 24)) << k.entries;
    }
}

// The bars in their order and fills, seen in the pixels: two blacks frame the row, one black
// stands between yellow and magenta; a symbolic black shows a fixed level; more than four bars
// move the next paint's row ScaleX(10) to the right. The first bar lies at x 100 of the window and
// the separator runs from 85 to 2 × (x0 + 3 bar widths), wherever the control's rectangle lies.
TEST_F(ToolkitTiles, InkDetailsPaintTheirBarsInOrder)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    constexpr Gp::ARGB white = 0xFFFFFFFF, black = 0xFF000000, blackLight = 0xFFC8C8C8, cyan = 0xFF00A2F3,
                       magenta = 0xFFED008D, magentaLight = 0xFFFEBEFE, yellow = 0xFFFFF203;
    struct Bar {
        Gp::ARGB near, far; // the fill inside the bar's lower left and upper right corners
    };
    struct Case {
        const char* what;
        InkLevels inks;
        bool symbolic;
        std::vector<Bar> bars;
    };
    auto levels = [](std::array<int, 5> v, int lowAt = -1, int errorAt = -1) {
        InkLevels inks;
        inks.levels = v;
        if (lowAt >= 0)
            inks.low[static_cast<std::size_t>(lowAt)] = true;
        if (errorAt >= 0)
            inks.error[static_cast<std::size_t>(errorAt)] = true;
        return inks;
    };
    const Case cases[] = {
        { "two blacks", levels({ 50, 60, 50, 50, 50 }, 3), false,
            { { black, white }, { cyan, white }, { yellow, white }, { magenta, magentaLight }, { black, white } } },
        { "one black", levels({ 50, -1, 50, 50, 50 }), false,
            { { cyan, white }, { yellow, white }, { black, white }, { magenta, white } } },
        { "symbolic black at 3%", levels({ 3, -1, -1, -1, -1 }), true, { { black, blackLight } } },
        { "symbolic black in error", levels({ 50, -1, -1, -1, -1 }, -1, 0), true, { { blackLight, blackLight } } },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        test::BitmapHost host(560, 300);
        InkDetailsBackgroundControl control(&host, nullptr, k.inks, {}, k.symbolic, { L"K", L"C", L"M", L"Y" });
        control.SetRect(RECT { 40, 10, 560, 300 });
        for (int paint = 0; paint < 2; ++paint) {
            control.Draw();
            const int x0 = 100 + (paint == 1 && k.bars.size() > 4 ? ScaleX(10) : 0);
            for (std::size_t i = 0; i < k.bars.size(); ++i) {
                const int x = x0 + static_cast<int>(i) * 2 * ScaleX(40);
                EXPECT_EQ(host.At(x + 5, ScaleY(25) + ScaleY(100) - 5), k.bars[i].near)
                    << "bar " << i << ", paint " << paint;
                EXPECT_EQ(host.At(x + ScaleX(40) - 5, ScaleY(25) + 10), k.bars[i].far)
                    << "bar " << i << ", paint " << paint;
            }
        }
        // The second paint's separator (after that paint's bars).
        const int lineY = 2 * ScaleY(25) + ScaleY(100) + ScaleX(10), x0 = 100 + (k.bars.size() > 4 ? ScaleX(10) : 0);
        const int lineEnd = 2 * (x0 + 3 * ScaleX(40)) + (k.bars.size() > 4 ? ScaleX(40) : 0);
        EXPECT_EQ(host.At(x0 - 15, lineY), 0xFFA3B7C0u);
        EXPECT_EQ(host.At(lineEnd - 1, lineY), 0xFFA3B7C0u);
        EXPECT_NE(host.At(x0 - 16, lineY), 0xFFA3B7C0u);
        EXPECT_NE(host.At(lineEnd + 1, lineY), 0xFFA3B7C0u);
        const int lastBar = static_cast<int>(k.bars.size()) - 1;
        EXPECT_EQ(control.MeasureTextWidth(),
            std::max(100 + (lastBar > 3 ? ScaleX(100) : 0) + lastBar * 2 * ScaleX(40), 100 + 15 + 2 * (100 + 24 + 24)));
    }
}

// The main sample's tiles: a click on a check box proposes the other item; a refusal puts the
// mark back. The tile lies over its children's windows, so every click is also the tile's: it
// runs the tile's callback and leaves the focus on the tile.
TEST_F(ToolkitTiles, CheckBoxInATileProposesAndMayBeRefused)
{
    ToolkitTest::TearDown(); // the sample makes the thread's resources itself
    ToolkitTest::SetUp();
    MainSample sample(true);
    MainDialog& d = sample.Dialog();
    test::RunExpanded(d, [&] {
        auto* box = dynamic_cast<CheckBoxComponent*>(sample.checkBoxes[1]); // "Manual", unchecked
        ASSERT_NE(box, nullptr);
        plat::HWND pane = d.Pane(4)->GetPaneControl()->m_hWnd;
        EXPECT_FALSE(box->GetControl()->IsChecked());
        ASSERT_TRUE(plat::ui::ClickControl(pane, 112));
        test::PumpModal();
        EXPECT_EQ(sample.valueCallback.calls, 1);
        EXPECT_TRUE(box->GetControl()->IsChecked());
        EXPECT_EQ(box->GetLabelText(), L"Auto");
        EXPECT_TRUE(box->GetValue()[0].selected);

        sample.valueCallback.answer = 1;
        ASSERT_TRUE(plat::ui::ClickControl(pane, 112));
        test::PumpModal();
        EXPECT_EQ(sample.valueCallback.calls, 2);
        EXPECT_FALSE(sample.valueCallback.last[0].selected) << "the proposal: unchecked";
        EXPECT_TRUE(box->GetControl()->IsChecked()) << "refused: the mark comes back";
        EXPECT_EQ(box->GetLabelText(), L"Auto");

        auto* tile = dynamic_cast<ContainerTileComponent*>(sample.containers[1]);
        plat::RECT r {};
        plat::GetWindowRect(tile->GetControl()->m_hWnd, &r);
        plat::ui::Click(plat::POINT { r.left + 20, r.top + 5 }); // the caption band
        test::PumpModal();
        EXPECT_EQ(sample.containerCallback.calls, 3);
        EXPECT_EQ(sample.containerCallback.lastEvent.source, nullptr);
        EXPECT_EQ(plat::GetFocus(), tile->GetControl()->m_hWnd);
    });
}

// A click on a tile's free area tells the callback the tile's place (its pane, itself, its window
// on the screen, its dialog) and leaves the focus on the tile with the focus cues on.
TEST_F(ToolkitTiles, TileClickReportsItsPlaceAndKeepsTheFocus)
{
    ToolkitTest::TearDown(); // the sample makes the thread's resources itself
    ToolkitTest::SetUp();
    MainSample sample(true);
    MainDialog& d = sample.Dialog();
    test::RunExpanded(d, [&] {
        auto* tile = dynamic_cast<ContainerTileComponent*>(sample.containers[2]);
        ASSERT_TRUE(tile && tile->GetControl());
        EXPECT_EQ(plat::GetDlgCtrlID(tile->GetControl()->m_hWnd), tile->GetId() * 256 + 1);
        tile->SetKeyboardMode(false);
        plat::RECT r {};
        plat::GetWindowRect(tile->GetControl()->m_hWnd, &r);
        const int before = sample.containerCallback.calls;
        plat::ui::Click(plat::POINT { r.left + 20, r.top + 5 }); // the caption band
        test::PumpModal();
        ASSERT_EQ(sample.containerCallback.calls, before + 1);
        const ActionEvent& e = sample.containerCallback.lastEvent;
        EXPECT_EQ(sample.containerCallback.lastWidget, static_cast<IStatefulWidget<ItemList>*>(sample.containers[2]));
        EXPECT_TRUE(SameRect(e.parentArea, *tile->GetParent()->GetRect()));
        EXPECT_TRUE(SameRect(e.componentRect, *tile->GetRect()));
        EXPECT_TRUE(SameRect(e.controlRect, r));
        EXPECT_EQ(e.dialog, tile->GetDialog());
        EXPECT_EQ(plat::GetFocus(), tile->GetControl()->m_hWnd);
        EXPECT_TRUE(tile->IsKeyboardMode()) << "focus cues shown";
    });
}

// Texts and anchors set from another thread while the window's thread creates and shows the
// bubble: the other thread's strings are gone by the time the window takes them.
TEST_F(ToolkitTiles, WarningTakesTextsAndAnchorFromAnotherThread)
{
    test::SampleDialog sample;
    StackedSettingsDialog& d = *sample.dialog;
    test::ActionCallback dismissed;
    test::RunModal(d, [&] {
        test::PumpModal();
        auto* warning = new WarningComponent(d.GraphicsManager()->GetDoubleBuffer(), d.NavigationManager(), 15,
                                             d.ContentPane(), { Item(0, 0, L"Old") }, &dismissed);
        std::atomic<bool> posted { false };
        std::thread other([&] {
            {
                std::wstring title = L"Proof differs", message = L"Colours outside the printer's gamut.";
                warning->PostValue({ Item(0, 0, title), Item(1, 0, message) });
                title.assign(40, L'x'); // the caller's memory changes at once
                message.clear();
            }
            warning->SetAnchorWhenCreated(plat::POINT { 40, 60 });
            warning->SetAnchorOffsetXWhenCreated(10);
            warning->PostRefresh();
            posted = true;
        });
        plat::RECT area { 20, 40, 420, 240 };
        plat::HWND pane = d.ContentPane()->GetPaneControl()->m_hWnd;
        warning->CreateAt(pane, area);
        warning->SetRect(area);
        while (!posted)
            test::PumpModal();
        other.join();
        test::PumpModal();
        EXPECT_EQ(warning->Title()->GetText(), L"Proof differs");
        EXPECT_EQ(warning->Message()->GetText(), L"Colours outside the printer's gamut.");
        // Anchor 40 + 10 from the left, 165 fit before the right edge: the bubble starts 20 left of it.
        const RECT& title = *warning->Title()->GetRect();
        EXPECT_EQ(title.left, 20 + 50 - 20);
        EXPECT_EQ(title.right - title.left, ScaleX(180));
        // On the window's thread: the bubble hugs the right edge without an anchor or when the
        // anchor is less than 165 from it, and never starts left of the area's edge plus 20.
        struct Case {
            plat::POINT anchor;
            int left;
        } cases[] = { { { 0, 0 }, 420 - ScaleX(180) - 5 }, { { 300, 0 }, 420 - ScaleX(180) - 5 }, { { 10, 0 }, 40 } };
        warning->SetAnchorOffsetX(0);
        for (Case k : cases) {
            warning->SetAnchor(k.anchor);
            EXPECT_EQ(warning->Title()->GetRect()->left, k.left) << k.anchor.x;
            EXPECT_EQ(warning->Title()->GetRect()->top, 45) << k.anchor.x;
        }
        warning->SetValue({ Item(0, 0, L"Only a title") });
        EXPECT_EQ(warning->Message()->GetText(), L"");
        warning->Refresh();
        EXPECT_TRUE(plat::ui::ClickControl(pane, 15 * 256 + 2));
        test::PumpModal();
        EXPECT_EQ(dismissed.calls, 1);
        EXPECT_EQ(dismissed.lastEvent.source, nullptr);
        EXPECT_TRUE(warning->IsVisible()) << "the bubble does not hide itself";
    });
}

// The room given from the top-left corner of the bubble's rectangle keeps the whole bubble
// inside it: it moves in, narrows and wraps its message taller when the room is narrower than
// the bubble; set from another thread, the window's thread lays it out.
TEST_F(ToolkitTiles, WarningStaysInsideItsRoom)
{
    test::SampleDialog sample;
    StackedSettingsDialog& d = *sample.dialog;
    test::ActionCallback dismissed;
    test::RunModal(d, [&] {
        test::PumpModal();
        auto* warning = new WarningComponent(d.GraphicsManager()->GetDoubleBuffer(), d.NavigationManager(), 15,
            d.ContentPane(), { Item(0, 0, L"Warning"), Item(1, 0, L"The page is clipped here.") }, &dismissed);
        const plat::RECT area { 20, 40, 420, 240 };
        warning->CreateAt(d.ContentPane()->GetPaneControl()->m_hWnd, area);
        warning->SetRect(area);
        const int wide = ScaleX(180);
        const int oneLine = warning->Message()->GetRect()->bottom - warning->Title()->GetRect()->top;
        struct Case {
            const char* what;
            int width, height; // the room; 0: all of the rectangle
            plat::POINT anchor;
            int left, right; // of the title; 0: only inside the room
            bool taller; // the message wraps onto more lines than with the whole rectangle
        } cases[] = {
            { "whole rectangle", 0, 0, { 0, 0 }, 420 - wide - 5, 420 - 5, false },
            { "wide room: hugs its right edge", 250, 0, { 0, 0 }, 20 + 249 - 5 - wide, 20 + 249 - 5, false },
            { "room less than 165 past the anchor", 250, 0, { 100, 0 }, 20 + 249 - 5 - wide, 20 + 249 - 5, false },
            { "anchor fits the room", 300, 0, { 60, 0 }, 20 + 60 - 20, 20 + 60 - 20 + wide, false },
            { "narrow room: narrower bubble", 120, 0, { 0, 0 }, 20 + 5, 20 + 119 - 5, true },
            { "narrow room, anchor left of it", 120, 0, { 5, 0 }, 20 + 5, 20 + 119 - 5, true },
            { "low room, anchor below it", 0, 50, { 0, 180 }, 420 - wide - 5, 420 - 5, false },
            { "negative room: no limit", -40, -3, { 0, 0 }, 420 - wide - 5, 420 - 5, false },
        };
        for (const Case& k : cases) {
            SCOPED_TRACE(k.what);
            warning->SetAnchor(k.anchor);
            warning->SetAreaWidth(k.width);
            warning->SetAreaHeight(k.height);
            const RECT title = *warning->Title()->GetRect(), message = *warning->Message()->GetRect();
            const RECT button = *warning->DismissButton()->GetRect();
            const int roomRight = k.width > 0 ? area.left + k.width - 1 : area.right;
            const int roomBottom = k.height > 0 ? area.top + k.height - 1 : area.bottom;
            EXPECT_EQ(title.left, k.left);
            EXPECT_EQ(title.right, k.right);
            EXPECT_EQ(message.right, title.right);
            EXPECT_GE(title.top, area.top);
            EXPECT_LE(message.bottom, roomBottom);
            EXPECT_LE(button.right, roomRight);
            EXPECT_GE(button.left, title.left);
            EXPECT_EQ(message.bottom - title.top > oneLine, k.taller);
        }
        // From another thread the room only reaches the layout through the window's thread.
        warning->SetAnchor(plat::POINT { 0, 0 });
        std::thread other([&] { warning->SetAreaWidth(200); });
        other.join();
        EXPECT_EQ(warning->Title()->GetRect()->right, 420 - 5) << "not laid out on the caller's thread";
        test::PumpModal();
        EXPECT_EQ(warning->Title()->GetRect()->right, 20 + 199 - 5);
    });
}

// Static content: an icon of the first item's first value pushes the text past it; no value or
// the value 0 shows no icon and starts the text 5 pixels in; too narrow, only the background.
TEST_F(ToolkitTiles, StaticContentPlacesItsIconAndText)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    const int s = ScaleX(12) + 12;
    struct Case {
        const char* what;
        Item item;
        int width;
        bool icon, text;
        int textFrom; // where the text begins: bare from the icon or the left edge up to it
    } cases[] = {
        { "icon", Item(0, 3022, L"IIII"), 200, true, true, 5 + s + 5 },
        { "value 0", Item(0, 0, L"IIII"), 200, false, true, 5 },
        { "no values", Item(0, 0, L"IIII"), 200, false, true, 5 },
        { "too narrow", Item(0, 0, L"IIII"), s + 10, false, false, 0 },
    };
    cases[2].item.values.clear();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        test::BitmapHost host(220, 60);
        StaticContentControl content(&host, nullptr, {});
        content.SetRect(RECT { 0, 0, k.width, 60 });
        content.SetItems({ k.item });
        EXPECT_EQ(content.HasIcon(), k.icon);
        const Gp::ARGB background = host.At(k.width / 2, 1);
        EXPECT_EQ(host.Painted(5, 30 - s / 2, s, s, background), k.icon || (k.text && k.textFrom == 5));
        if (k.text) {
            const int bare = k.icon ? 5 + s : 1; // the gap after the icon, or the left margin
            EXPECT_FALSE(host.Painted(bare, 20, k.textFrom - bare, 20, background)) << "nothing left of the text";
            EXPECT_TRUE(host.Painted(k.textFrom, 20, 40, 20, background)) << "the text";
        } else {
            EXPECT_FALSE(host.Painted(1, 1, k.width - 2, 58, background));
        }
    }
}

// A screen reader's name query on the tile's window answers its caption, the first item's text;
// a tile without items has an empty name.
TEST_F(ToolkitTiles, TileWindowIsNamedByItsCaption)
{
    plat::mfc::CWnd parent;
    ASSERT_TRUE(parent.CreateEx(
        0, L"ToolkitPlain", L"", plat::WS_POPUP | plat::WS_VISIBLE, RECT { 0, 0, 300, 200 }, nullptr, 0));
    struct Row {
        ItemList items;
        std::wstring name;
    } rows[] = { { { Item(0, 0, L"Roll 1"), Item(1, 0, L"Roll 2") }, L"Roll 1" }, { {}, L"" } };
    for (const Row& r : rows) {
        ContainerTileComponent t(nullptr, nullptr, 40, nullptr, r.items, nullptr);
        t.Create(parent.m_hWnd, RECT { 10, 10, 160, 80 });
        ASSERT_NE(t.GetControl(), nullptr);
        std::wstring name = L"unset";
        plat::SendMessageW(t.GetControl()->m_hWnd, plat::WM_GETOBJECT, reinterpret_cast<plat::WPARAM>(&name),
            plat::ui::kAccessibleNameQuery);
        EXPECT_EQ(name, r.name);
    }
    parent.DestroyWindow();
}

} // namespace
} // namespace qelan
