// Formatted text runs and the constraint layout engine.
#include "ToolkitTestSupport.h"

#include "toolkit/layout/LayoutManager.h"
#include "toolkit/layout/MainLayouts.h"
#include "toolkit/windows/TextRun.h"

using namespace qelan;
using namespace qelan::test;

namespace {

// Checks that formatted text splits into the expected runs, and that the layout managers place
// items at exact pixel positions. The layout tests hand the managers drawables with known starting
// bounds, then compare the rectangles left on them with sums worked out by hand. The rule-based
// tests set side rules and then apply a container size. The table and button bar tests bind,
// register items by index, call Arrange and only then apply a size. The dialog tests go through
// widths, pane positions and the order in which keys walk the panes.
struct RunCase {
    const wchar_t* input;
    // In each expected run the second value is a set of flags: 1 marks bold text and 0x80 marks a
    // run that starts a new line, so 0x81 is a bold run on a new line.
    std::vector<TextRun> runs;
};

TEST(ToolkitText, ParseFormattedText)
{
    // The rows pin the edge cases. A trailing break adds no run, while a leading one leaves an
    // empty run before the text. Tags match in either case. A lone < is dropped but still splits
    // the run, and an unknown tag loses its brackets and keeps its name as text. A backslash keeps
    // the < literal, and characters 2 and 3 come out as < and >.
    const RunCase cases[] = {
        { L"", {} },
        { L"Hello", { { L"Hello", 0 } } },
        { L"a <B>bold</B> b", { { L"a ", 0 }, { L"bold", 1 }, { L" b", 0 } } },
        { L"line1\nline2", { { L"line1", 0 }, { L"line2", 0x80 } } },
        { L"a<BR><BR>b", { { L"a", 0 }, { L"", 0x80 }, { L"b", 0x80 } } },
        { L"<BR>x", { { L"", 0 }, { L"x", 0x80 } } },
        { L"x<BR>", { { L"x", 0 } } },
        { L"2 \\< 3", { { L"2 < 3", 0 } } },
        { L"<b>x", { { L"x", 1 } } },
        { L"a < b", { { L"a ", 0 }, { L" b", 0 } } },
        { L"<B><BR>x", { { L"x", 0x81 } } },
        { L"<B>a<br/>b</B>c", { { L"a", 1 }, { L"b", 0x81 }, { L"c", 0 } } },
        { L"<I>x</I>", { { L"I", 0 }, { L"x", 0 }, { L"/I", 0 } } },
        { L"x</BR>y", { { L"x", 0 }, { L"y", 0 } } },
        { L"\x02q\x03", { { L"<q>", 0 } } },
    };
    for (const RunCase& c : cases)
        EXPECT_EQ(ParseFormattedText(c.input), c.runs) << std::wstring(c.input).size();
}

// A drawable with an id of its own that counts its draws.
class Box : public Drawable {
public:
    // The starting rectangle matters: an edge without a rule is worked out from these bounds, so
    // they supply the width or height that the rules leave open.
    Box(int id, RECT r)
        : Drawable(nullptr)
        , m_id(id)
    {
        SetRect(r);
    }
    int GetId() override { return m_id; }
    void Draw() override { ++draws; }
    int draws { 0 };

private:
    int m_id;
};

bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class ToolkitLayout : public ToolkitTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, then the 400 by 300 window that the layouts bind to.
        ToolkitTest::SetUp();
        m_window = Plain(0, 0, 400, 300);
    }
    plat::HWND m_window { nullptr };
};

TEST_F(ToolkitLayout, EdgesFollowContainerAndBases)
{
    Drawable container(nullptr);
    // The container is 301 by 200, the same size as is applied below. The odd width makes half of
    // it 150.5, so the rounding of a proportional edge shows.
    container.SetRect(RECT { 10, 20, 311, 220 });
    COXLayoutManager layout(m_window, &container);
    layout.SetProportionBase(100000);
    Box a(1, RECT { 0, 5, 30, 25 }), b(2, RECT { 0, 0, 50, 40 });
    using L = COXLayoutManager;
    // With a null base a rule refers to the container, and edges are solved in its coordinates
    // before its origin is added: 301 - 5 = 296 here. On the next line the edge opposite to left
    // is the container's right, so 301 - 105 = 196.
    ASSERT_TRUE(layout.SetSideRule(&a, L::Right, L::SameEdge, -5, nullptr));
    ASSERT_TRUE(layout.SetSideRule(&a, L::Left, L::OppositeEdge, -105, nullptr));
    ASSERT_TRUE(layout.SetSideRule(&b, L::Right, L::Proportional, 50000, nullptr));
    ASSERT_TRUE(layout.SetSideRule(&b, L::Top, L::OppositeEdge, 3, &a)); // below a
    EXPECT_FALSE(layout.SetSideRule(nullptr, L::Top, L::SameEdge, 0, nullptr));
    ASSERT_TRUE(layout.ApplyContainerSize(301, 200));
    // a: only horizontal rules, its vertical edges come from its bounds; all moved by (10, 20).
    EXPECT_TRUE(Same(*a.GetRect(), RECT { 10 + 196, 20 + 5, 10 + 296, 20 + 25 }));
    // b: right at (301*50000+50000)/100000 = 151, width kept; top 3 below a's bottom (25).
    EXPECT_TRUE(Same(*b.GetRect(), RECT { 10 + 101, 20 + 28, 10 + 151, 20 + 68 }));
    EXPECT_EQ(a.draws, 1);
    // The vertical edges of a are reused, not read again from its moved bounds.
    ASSERT_TRUE(layout.ApplyContainerSize(301, 200));
    // 25 is the container's top 20 plus the original 5; reading the moved bounds again would give
    // 45.
    EXPECT_EQ(a.GetRect()->top, 25);
    // a is a base of b: it cannot go; b goes once, and the layout still solves without it.
    EXPECT_FALSE(layout.RemoveLayoutItem(&a));
    EXPECT_TRUE(layout.RemoveLayoutItem(&b));
    EXPECT_FALSE(layout.RemoveLayoutItem(&b));
    EXPECT_FALSE(layout.RemoveLayoutItem(nullptr));
    // After removal b must keep the place it had, even though the new width of 320 moves a's right
    // edge to 320 - 5 = 315.
    const RECT removed = *b.GetRect();
    ASSERT_TRUE(layout.ApplyContainerSize(320, 200));
    EXPECT_EQ(a.GetRect()->right, 10 + 315);
    EXPECT_TRUE(Same(*b.GetRect(), removed));
}

TEST_F(ToolkitLayout, CyclesAndSizesOutOfRangeMoveNothing)
{
    COXLayoutManager layout(m_window, nullptr);
    Box a(1, RECT { 0, 0, 10, 10 }), b(2, RECT { 0, 0, 10, 10 });
    using L = COXLayoutManager;
    // Each top hangs on the other's bottom, so neither can be solved first. The apply must fail
    // before it moves or draws an item.
    layout.SetSideRule(&a, L::Top, L::OppositeEdge, 0, &b);
    layout.SetSideRule(&b, L::Top, L::OppositeEdge, 0, &a);
    EXPECT_FALSE(layout.ApplyContainerSize(100, 100));
    EXPECT_TRUE(Same(*a.GetRect(), RECT { 0, 0, 10, 10 }));
    EXPECT_EQ(a.draws, 0);
    // The cycle is still in place, so success here shows that a width of 0 is accepted without
    // solving the rules.
    EXPECT_TRUE(layout.ApplyContainerSize(0, 100));
    EXPECT_FALSE(layout.ApplyContainerSize(40000, 100));
    // A wide container with a fine proportion does not overflow.
    COXLayoutManager wide(m_window, nullptr);
    wide.SetProportionBase(100000);
    Box c(3, RECT { 0, 0, 10, 10 });
    wide.SetSideRule(&c, L::Right, L::Proportional, 99999, nullptr);
    ASSERT_TRUE(wide.ApplyContainerSize(30000, 10)); // 30000 * 99999 exceeds 32 bits
    // The exact edge is 29999.7. Adding half the base gives 2,999,970,000 + 50,000, and dividing
    // by 100,000 yields 30000.
    EXPECT_EQ(c.GetRect()->right, 30000);
    // A new rule on one side keeps the others.
    COXLayoutManager keep(m_window, nullptr);
    Box d(4, RECT { 0, 0, 10, 10 });
    keep.SetSideRule(&d, L::Left, L::SameEdge, 7, nullptr);
    keep.SetSideRule(&d, L::Right, L::SameEdge, -7, nullptr);
    ASSERT_TRUE(keep.ApplyContainerSize(100, 50));
    EXPECT_TRUE(Same(*d.GetRect(), RECT { 7, 0, 93, 10 }));
    // Binding again forgets every item.
    keep.Bind(m_window, nullptr);
    // The new bounds differ from what the old rules would give (7 and 93), so a rule that survived
    // the second Bind would show.
    d.SetRect(RECT { 1, 1, 2, 2 });
    EXPECT_TRUE(keep.ApplyContainerSize(100, 50));
    EXPECT_TRUE(Same(*d.GetRect(), RECT { 1, 1, 2, 2 }));
}

} // namespace

#include "toolkit/components/Panes.h"
#include "toolkit/layout/PaneLayouts.h"
#include "toolkit/windows/Navigation.h"

namespace {

class Button : public Box {
public:
    Button(int id, int width)
        : Box(id, RECT { 0, 0, 10, 10 })
        , m_width(width)
    {
    }
    // The bar has to take a button's width from here, since the starting bounds are 10 wide
    // whatever width is asked for.
    int GetPreferredWidth(plat::Gdiplus::Graphics*) override { return m_width; }

private:
    int m_width;
};

// A south-west table with tiles in two columns only: the second card ends at the pane's right
// edge less 6, the first at the proportional point of a two-column table; the tiles take their
// card's columns; collapsed, the tiles hide and the height is the grid top + 5.
TEST_F(ToolkitLayout, TwoColumnSettingsTable)
{
    Drawable container(nullptr);
    container.SetRect(RECT { 0, 0, 606, 400 });
    SouthWestPaneLayoutManager table;
    table.Bind(m_window, &container);
    table.SetProportionBase(100000);
    Box card1(62, RECT { 0, 0, 10, 10 }), card2(63, RECT { 0, 0, 10, 10 }), tile1(46, RECT { 0, 0, 10, 10 }),
        tile2(47, RECT { 0, 0, 10, 10 });
    ASSERT_TRUE(table.RegisterItem(62, &card1));
    ASSERT_TRUE(table.RegisterItem(63, &card2));
    ASSERT_TRUE(table.RegisterItem(46, &tile1));
    ASSERT_TRUE(table.RegisterItem(47, &tile2));
    EXPECT_EQ(table.ColumnCount(), 2);
    // Two columns of 144, a border of 1, a gap of 4 and a margin of 5 on each side: 303.
    const int preferred = 2 * 144 + 1 + 4 + 2 * 5;
    EXPECT_EQ(table.GetPreferredWidth(), preferred);
    table.Arrange();
    ASSERT_TRUE(table.ApplyContainerSize(606, 400));
    const int split = static_cast<int>((5 + 144) * 100000LL / preferred * 606 / 100000); // the proportional point
    EXPECT_EQ(card1.GetRect()->left, 5);
    // The integer division gives 49174 parts of 100,000, and 606 times that is 297.99, cut to 297.
    // Rounding to the nearest pixel gives 298, hence the tolerance of 1.
    EXPECT_NEAR(card1.GetRect()->right, split, 1);
    EXPECT_EQ(card2.GetRect()->left, card1.GetRect()->right + 4);
    EXPECT_EQ(card2.GetRect()->right, 606 - 1 - 5);
    // The sum is 200, so the tiles run from 200 to 253, and the preferred height is 258 open and
    // 205 collapsed.
    const int gridTop = 167 + 21 + 3 * 4;
    EXPECT_TRUE(Same(*tile1.GetRect(), RECT { card1.GetRect()->left, gridTop, card1.GetRect()->right, gridTop + 53 }));
    EXPECT_TRUE(Same(*tile2.GetRect(), RECT { card2.GetRect()->left, gridTop, card2.GetRect()->right, gridTop + 53 }));
    EXPECT_EQ(table.GetPreferredHeight(), gridTop + 4 + 1 + 53);
    table.SetCollapsed(true);
    EXPECT_FALSE(tile1.IsVisible());
    EXPECT_FALSE(tile2.IsVisible());
    // The collapsed height is read with no new Arrange or apply after SetCollapsed.
    EXPECT_EQ(table.GetPreferredHeight(), gridTop + 5);
    EXPECT_EQ(table.NextIndex(65, kTab), 1) << "Tab from the last card leaves the table";
}

TEST_F(ToolkitLayout, ButtonBarPlacesFromTheRightAndHoldsCentredWidths)
{
    Drawable container(nullptr);
    container.SetRect(RECT { 0, 0, 400, 35 });
    {
        SouthPaneLayoutManager bar;
        bar.Bind(m_window, &container);
        bar.SetProportionBase(100000);
        Button ok(1, 86), cancel(2, 86), help(3, 90);
        // Places follow the index, not the order of registration: 95 is right-most, and each lower
        // index ends 8 pixels left of its neighbour.
        ASSERT_TRUE(bar.RegisterItem(93, &help));
        ASSERT_TRUE(bar.RegisterItem(94, &ok));
        ASSERT_TRUE(bar.RegisterItem(95, &cancel));
        EXPECT_FALSE(bar.RegisterItem(99, &ok));
        bar.Arrange();
        ASSERT_TRUE(bar.ApplyContainerSize(400, 35));
        EXPECT_TRUE(Same(*cancel.GetRect(), RECT { 400 - 8 - 86, 6, 400 - 8, 30 }));
        EXPECT_TRUE(Same(*ok.GetRect(), RECT { 306 - 8 - 86, 6, 306 - 8, 30 }));
        EXPECT_TRUE(Same(*help.GetRect(), RECT { 212 - 8 - 90, 6, 212 - 8, 30 }));
        EXPECT_EQ(bar.NextIndex(95, kTab), 1);
        EXPECT_EQ(bar.NextIndex(93, kShiftTab), 88);
        // The sum is 196 and covers only the buttons at 94 and 95; the 90 wide button at 93 is
        // registered but not counted.
        EXPECT_EQ(bar.GetPreferredWidth(), 86 + 8 + 86 + 8 + 8);
    }
    // A centred button of width 0 or wider than the bar's reference width (400) must not
    // divide by zero: the width is held within 1..400, so a wide one spans the bar.
    struct Row {
        int width;
        RECT expected;
    } rows[] = { { 0, RECT { 200, 6, 201, 30 } }, { 5000, RECT { 0, 6, 400, 30 } }, { 400, RECT { 0, 6, 400, 30 } } };
    for (const Row& r : rows) {
        SouthPaneLayoutManager bar;
        bar.Bind(m_window, &container);
        bar.SetProportionBase(100000);
        Button single(7, r.width);
        bar.RegisterItem(96, &single);
        bar.Arrange();
        ASSERT_TRUE(bar.ApplyContainerSize(400, 35)) << r.width;
        EXPECT_TRUE(Same(*single.GetRect(), r.expected)) << r.width << ": " << single.GetRect()->left << ".."
                                                          << single.GetRect()->right;
        // The preferred width stays 358 for all three button widths.
        EXPECT_EQ(bar.GetPreferredWidth(), 400 - 42);
        SouthPaneLayoutManager pair;
        pair.Bind(m_window, &container);
        pair.SetProportionBase(100000);
        Button left(8, r.width), right(9, r.width);
        pair.RegisterItem(97, &left);
        pair.RegisterItem(98, &right);
        pair.Arrange();
        EXPECT_TRUE(pair.ApplyContainerSize(400, 35)) << r.width;
    }
}

TEST_F(ToolkitLayout, SettingsDialogWidthSteps)
{
    struct Row {
        // For kind 0 the needed width goes up to the next hundred, held within 400 to 600: 450
        // gives 500, 700 gives 600 and 100 gives 400. For kind 7 a minimum of 250 wins over the
        // 220 that the same kind gives without one.
        int kind, minimum, needed, width;
    } rows[] = { { 0, 0, 450, 500 }, { 0, 0, 520, 600 }, { 0, 0, 700, 600 }, { 0, 0, 100, 400 },
                 { 1, 0, 450, 500 }, { 4, 0, 50, 100 },  { 4, 0, 900, 500 }, { 6, 0, 900, 180 },
                 { 7, 250, 100, 250 }, { 7, 0, 300, 220 }, { 9, 0, 10, 400 } };
    for (const Row& r : rows) {
        SettingsDialogLayoutManager layout(r.kind);
        layout.SetMinimumWidth(r.minimum);
        layout.SetNonClientSize(r.needed, 0); // no panes: the needed width is the non-client part
        EXPECT_EQ(layout.GetDialogWidth(), r.width) << "kind " << r.kind << " needed " << r.needed;
    }
}

TEST_F(ToolkitLayout, DualPaneSplitsAndWalksItsPanes)
{
    EXPECT_EQ(DualPaneSettingsDialogLayoutManager::SplitOffset(), 50000);
    Drawable container(nullptr);
    PaneComponent bar(nullptr, nullptr, 6, nullptr, 2, nullptr), left(nullptr, nullptr, 8, nullptr, 1, nullptr),
        right(nullptr, nullptr, 9, nullptr, 1, nullptr);
    DualPaneSettingsDialogLayoutManager layout;
    layout.RegisterPane(6, &bar);
    layout.RegisterPane(8, &left);
    layout.RegisterPane(9, &right);
    // The panes are registered before Initialize, which resizes the 400 by 300 window to a client
    // area of 700 by 400 and places them, so the edges can be read at once.
    layout.Initialize(m_window, &container);
    RECT client;
    plat::GetClientRect(m_window, &client);
    EXPECT_EQ(client.right, 700);
    EXPECT_EQ(client.bottom, 400);
    EXPECT_EQ(left.GetRect()->right, 350);
    // The split at half of 700 ends the left pane at 350, and the right pane starts after a gap of
    // 2.
    EXPECT_EQ(right.GetRect()->left, 352);
    EXPECT_EQ(right.GetRect()->right, 700);
    EXPECT_EQ(bar.GetRect()->bottom, 400);
    EXPECT_EQ(left.GetRect()->bottom, bar.GetRect()->top);

    // From, Tab, Shift+Tab, Right, another direction.
    const int next[][5] = { { 6, 8, 9, 6, 6 }, { 8, 9, 6, 9, 8 }, { 9, 6, 8, 9, 9 }, { 7, 6, 6, 6, 6 } };
    for (const auto& row : next) {
        EXPECT_EQ(DualPaneSettingsDialogLayoutManager::NextPaneIndex(row[0], kTab), row[1]) << row[0];
        EXPECT_EQ(DualPaneSettingsDialogLayoutManager::NextPaneIndex(row[0], kShiftTab), row[2]) << row[0];
        EXPECT_EQ(DualPaneSettingsDialogLayoutManager::NextPaneIndex(row[0], kRight), row[3]) << row[0];
        EXPECT_EQ(DualPaneSettingsDialogLayoutManager::NextPaneIndex(row[0], kDown), row[4]) << row[0];
    }

    CustomPageSizesDialogLayoutManager custom;
    EXPECT_EQ(custom.GetDialogWidth(), 700);
    // With just two panes, 6 and 11, Tab and Shift+Tab lead to the same one, so one column serves
    // both.
    const int customNext[][3] = { { 6, 11, 6 }, { 11, 6, 11 }, { 7, 6, 6 } }; // from, Tab, Down
    for (const auto& row : customNext) {
        EXPECT_EQ(custom.NextPaneIndex(row[0], kTab), row[1]);
        EXPECT_EQ(custom.NextPaneIndex(row[0], kShiftTab), row[1]);
        EXPECT_EQ(custom.NextPaneIndex(row[0], kDown), row[2]);
    }
}

} // namespace
