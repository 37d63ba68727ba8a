// The pane layout managers: what each range keeps, the button bar's groups and walk, the top
// bar's width sharing, the north-west arrangements, the tab pane, the north-east stack of
// components, the custom page sizes pane and the settings dialog's panes; and the window's
// navigation manager at the top of the focus chain.
#include "ToolkitTestSupport.h"

#include "toolkit/components/Component.h"
#include "toolkit/components/Panes.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/layout/MainLayouts.h"
#include "toolkit/layout/PaneLayouts.h"
#include "toolkit/windows/Navigation.h"

#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace qelan;

namespace {

// A drawable with an id of its own, a preferred width and, when asked, a focus answer.
class Spot : public Drawable, public INavigate {
public:
    Spot(int id, RECT r = RECT { 0, 0, 10, 10 }, int preferred = 0)
        : Drawable(nullptr)
        , m_id(id)
        , m_preferred(preferred)
    {
        SetRect(r);
    }
    int GetId() override { return m_id; }
    int GetPreferredWidth(plat::Gdiplus::Graphics*) override { return m_preferred; }
    void Draw() override { ++draws; }
    void Navigate(INavigate*, int) override { }
    bool TakeFocus(INavigate* from, int direction) override
    {
        offers.emplace_back(from, direction);
        return takes;
    }
    bool IsFocusable() override { return focusable; }
    void SetKeyboardMode(bool on) override { keyboard = on; }
    bool IsKeyboardMode() override { return keyboard; }

    bool takes { false };
    bool focusable { true };
    bool keyboard { false };
    int draws { 0 };
    std::vector<std::pair<INavigate*, int>> offers;

private:
    int m_id;
    int m_preferred;
};

// A component that answers focus offers as told and writes down who was asked.
class Member : public Component {
public:
    Member(int id, std::vector<int>& asked)
        : Component(nullptr, nullptr, id, nullptr, nullptr)
        , m_asked(asked)
    {
    }
    void Create(plat::HWND, const RECT&) override { }
    bool TakeFocus(INavigate*, int) override
    {
        m_asked.push_back(GetId());
        return takes;
    }
    bool takes { false };

private:
    std::vector<int>& m_asked;
};

std::string Text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + ","
        + std::to_string(r.bottom);
}

class ToolkitPaneLayouts : public test::ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        ResetScreenDpi();
        m_window = Plain(0, 0, 700, 400);
        m_container.SetRect(RECT { 0, 0, 0, 0 });
    }
    template<typename Layout>
    void Bind(Layout& layout)
    {
        layout.Bind(m_window, &m_container);
        layout.SetProportionBase(100000); // as the pane's background control does
    }
    plat::HWND m_window { nullptr };
    Drawable m_container { nullptr };
};

TEST_F(ToolkitPaneLayouts, EachManagerKeepsOnlyItsOwnIndexes)
{
    Spot spot(1);
    struct Row {
        int code;
        std::vector<int> kept, refused;
    } rows[] = {
        { 12, {}, { 0, 1, 45, 46, 70, 71, 101 } },          // simple: an empty range
        { 13, {}, { 46, 60 } },
        { 1, { 3, 7 }, { 2, 8 } },                          // top bar
        { 99, { 3, 7 }, { 2, 8 } },                         // any other code is a top bar
        { 6, { 88, 93, 98 }, { 87, 99 } },                  // button bar
        { 10, { 32, 33 }, { 31, 34 } },                     // tab pane
        { 11, { 104, 114 }, { 103, 115 } },                 // custom page sizes
        { 7, { 101 }, { 100, 102 } },                       // vertical stack
    };
    for (const Row& r : rows) {
        std::unique_ptr<PaneLayoutManager> layout(CreatePaneLayoutManager(r.code));
        for (int index : r.kept)
            EXPECT_TRUE(layout->RegisterItem(index, &spot)) << "code " << r.code << " index " << index;
        for (int index : r.refused)
            EXPECT_FALSE(layout->RegisterItem(index, &spot)) << "code " << r.code << " index " << index;
    }

    // An item's bounds are read back under exactly its index; an index without one, or with a
    // null drawable, gives an empty rectangle.
    Spot placed(2, RECT { 4, 5, 40, 50 });
    std::unique_ptr<PaneLayoutManager> bar(CreatePaneLayoutManager(1));
    ASSERT_TRUE(bar->RegisterItem(3, &placed));
    ASSERT_TRUE(bar->StoreItem(5, nullptr));
    EXPECT_EQ(Text(bar->GetItemRect(3)), "4,5,40,50");
    EXPECT_EQ(Text(bar->GetItemRect(4)), "0,0,0,0");
    EXPECT_EQ(Text(bar->GetItemRect(5)), "0,0,0,0");
    const int height = bar->GetPreferredHeight();
    bar->FitAvailableHeight(height / 2);
    EXPECT_EQ(bar->GetPreferredHeight(), height) << "a pane's height is not fitted to the space";

    // The north-west region takes the arrangement of its first index and refuses the others.
    NorthWestPaneLayoutManager northWest;
    EXPECT_FALSE(northWest.RegisterItem(16, &spot));
    EXPECT_FALSE(northWest.RegisterItem(10, &spot));
    EXPECT_EQ(northWest.Variant(), 0) << "a refused index fixes nothing";
    EXPECT_TRUE(northWest.RegisterItem(12, &spot));
    EXPECT_FALSE(northWest.RegisterItem(24, &spot));
    EXPECT_FALSE(northWest.RegisterItem(19, &spot));
    EXPECT_FALSE(northWest.RegisterItem(16, &spot));
    EXPECT_TRUE(northWest.RegisterItem(15, &spot));
    EXPECT_EQ(northWest.Variant(), 2);

    // The north-east region keeps components only, in the order they came.
    std::vector<int> asked;
    Member first(1, asked), second(2, asked);
    NorthEastPaneLayoutManager northEast;
    EXPECT_FALSE(northEast.RegisterItem(29, &spot));
    EXPECT_TRUE(northEast.RegisterItem(29, &first));
    EXPECT_TRUE(northEast.RegisterItem(29, &second));
    EXPECT_FALSE(northEast.RegisterItem(28, &first));

    // A vertical stack takes position 101 only, in call order; empty, it is a thumb high.
    VerticalStackPaneLayoutManager stack(ScaleY(25), 0, ScaleX(1));
    EXPECT_FALSE(stack.Insert(100, nullptr));
    EXPECT_FALSE(stack.Insert(102, nullptr));
    EXPECT_TRUE(stack.Rows().empty());
    EXPECT_EQ(stack.GetPreferredHeight(), 25 + plat::GetSystemMetrics(plat::SM_CYVTHUMB));
    EXPECT_EQ(stack.GetPreferredWidth(), 300 + 1);
}

TEST_F(ToolkitPaneLayouts, ButtonBarGroupsTheirButtonsAndCentresThePair)
{
    SouthPaneLayoutManager bar;
    Bind(bar);
    Spot left(1, RECT { 0, 0, 10, 10 }, 60), second(2, RECT { 0, 0, 10, 10 }, 70), third(3, RECT { 0, 0, 10, 10 }, 50);
    Spot pairLeft(4, RECT { 0, 0, 10, 10 }, 86), pairRight(5, RECT { 0, 0, 10, 10 }, 86);
    bar.RegisterItem(88, &left);
    bar.RegisterItem(89, &second);
    bar.RegisterItem(91, &third); // 90 missing: 91 follows 89
    bar.RegisterItem(97, &pairLeft);
    bar.RegisterItem(98, &pairRight);
    bar.Arrange();
    ASSERT_TRUE(bar.ApplyContainerSize(400, 35));
    EXPECT_EQ(Text(*left.GetRect()), "5,6,225,30") << "the left-most button is 220 wide whatever it asks";
    EXPECT_EQ(Text(*second.GetRect()), "233,6,303,30");
    EXPECT_EQ(Text(*third.GetRect()), "311,6,361,30");
    // P = D / (R / 86) = 25000, M = (D - D / (R / 180)) / 2 = 25000, U = P + M + D / (R / 8) = 52000.
    EXPECT_EQ(Text(*pairLeft.GetRect()), "100,6,200,30");
    EXPECT_EQ(Text(*pairRight.GetRect()), "208,6,308,30");
    EXPECT_EQ(bar.GetPreferredWidth(), 400 - 42);

    // Settings-dialog kind 6: fixed widths of 83, gap 4, margins 7 and 4.
    SouthPaneLayoutManager small;
    Bind(small);
    Spot ok(6, RECT { 0, 0, 10, 10 }, 120), cancel(7, RECT { 0, 0, 10, 10 }, 120);
    small.RegisterItem(94, &ok);
    small.RegisterItem(95, &cancel);
    small.ApplyDialogKind(5); // other kinds change nothing
    small.Arrange();
    ASSERT_TRUE(small.ApplyContainerSize(180, 35));
    EXPECT_EQ(Text(*cancel.GetRect()), "52,6,172,30");
    small.ApplyDialogKind(6);
    ASSERT_TRUE(small.ApplyContainerSize(180, 35));
    EXPECT_EQ(Text(*cancel.GetRect()), "93,7,176,31");
    EXPECT_EQ(Text(*ok.GetRect()), "6,7,89,31");
}

TEST_F(ToolkitPaneLayouts, ButtonBarWalksItsTableAndFocusesTheDefaultButton)
{
    SouthPaneLayoutManager bar;
    Spot help(1), ok(2), cancel(3), apply(4);
    bar.RegisterItem(88, &help);
    bar.RegisterItem(93, &apply);
    bar.RegisterItem(94, &ok);
    bar.RegisterItem(95, &cancel);
    struct Row {
        int from, direction, next;
    } rows[] = {
        { 1, kTab, 88 }, { 1, kShiftTab, 93 }, { 1, kDown, 88 }, { 88, kTab, 93 }, { 88, kShiftTab, 1 },
        { 88, kRight, 89 }, { 92, kRight, 93 }, { 93, kShiftTab, 88 }, { 93, kLeft, 92 }, { 95, kTab, 1 },
        { 95, kRight, 95 }, { 95, kUp, 95 }, { 96, kRight, 96 }, { 97, kRight, 98 }, { 98, kLeft, 97 },
        { 94, kLeaveTab, 1 }, { 94, kLeaveShiftTab, 1 }, { 99, kTab, 1 }, { 87, kTab, 1 },
    };
    for (Row r : rows)
        EXPECT_EQ(bar.NextIndex(r.from, r.direction), r.next) << r.from << " / " << r.direction;

    // Tab from outside: 88 refuses, then 93 takes it; Tab from the last button leaves the bar.
    apply.takes = true;
    EXPECT_TRUE(bar.Navigate(nullptr, kTab));
    EXPECT_EQ(help.offers.size(), 1u);
    EXPECT_EQ(apply.offers.size(), 1u);
    EXPECT_TRUE(ok.offers.empty());
    EXPECT_FALSE(bar.Navigate(&cancel, kTab));
    // Left from 93 steps over the missing 92..89 to 88, which refuses: the key stays in the bar.
    help.offers.clear();
    EXPECT_TRUE(bar.Navigate(&apply, kLeft));
    EXPECT_EQ(help.offers.size(), 1u);

    // The default button is the first of 93..98: it takes the focus, shows it and is drawn.
    bar.FocusDefaultItem();
    ASSERT_EQ(apply.offers.size(), 2u);
    EXPECT_EQ(apply.offers.back(), std::make_pair(static_cast<INavigate*>(nullptr), static_cast<int>(kTab)));
    EXPECT_TRUE(apply.keyboard);
    EXPECT_EQ(apply.draws, 1);
    EXPECT_FALSE(help.keyboard);
}

TEST_F(ToolkitPaneLayouts, TopBarSharesEightHundredPixelsAndSteps)
{
    struct Row {
        int width3, width4, left3, left4;
    } rows[] = {
        { 500, 500, 595, 195 }, // both wide: each capped at 400
        { 100, 700, 895, 495 }, // threshold 100: both wide, only the wider is capped
        { 100, 200, 895, 695 }, // threshold 266: nothing is wide, nothing is capped
    };
    for (const Row& r : rows) {
        NorthPaneLayoutManager top;
        Bind(top);
        Spot right(1, RECT { 0, 0, r.width3, 10 }), next(2, RECT { 0, 0, r.width4, 10 });
        top.RegisterItem(3, &right);
        top.RegisterItem(4, &next);
        top.Arrange();
        ASSERT_TRUE(top.ApplyContainerSize(1000, 21));
        EXPECT_EQ(Text(*right.GetRect()), std::to_string(r.left3) + ",2,995,18") << r.width3 << "/" << r.width4;
        EXPECT_EQ(Text(*next.GetRect()), std::to_string(r.left4) + ",2," + std::to_string(r.left3) + ",18")
            << r.width3 << "/" << r.width4;
    }
    NorthPaneLayoutManager top;
    Bind(top);
    Spot three(3), five(5), seven(7);
    top.RegisterItem(3, &three);
    top.RegisterItem(5, &five); // 4 missing: 5 sits left of 3
    top.RegisterItem(7, &seven);
    top.Arrange();
    ASSERT_TRUE(top.ApplyContainerSize(1000, 21));
    EXPECT_EQ(Text(*five.GetRect()), "975,2,985,18");
    EXPECT_EQ(Text(*seven.GetRect()), "5,2,225,18");
    struct Step {
        int from, direction, next;
    } steps[] = {
        { 1, kTab, 5 }, { 1, kShiftTab, 5 }, { 3, kLeft, 4 }, { 3, kRight, 3 }, { 4, kRight, 3 }, { 5, kLeft, 6 },
        { 6, kLeft, 7 }, { 7, kLeft, 7 }, { 7, kRight, 6 }, { 4, kTab, 1 }, { 4, kShiftTab, 1 }, { 5, kDown, 5 },
        { 6, kLeaveTab, 1 }, { 2, kTab, 1 },
    };
    for (Step s : steps)
        EXPECT_EQ(top.NextIndex(s.from, s.direction), s.next) << s.from << " / " << s.direction;
}

TEST_F(ToolkitPaneLayouts, NorthWestArrangementsPlaceTheirItems)
{
    // Preferred width 1 + 3 x 4 + 4 x 144 + 2 x 5 = 599; laid out at exactly that width.
    struct Place {
        int index;
        const char* rect;
    };
    struct Row {
        std::vector<Place> places;
        int height;
    } rows[] = {
        // Three columns, the middle one in three rows: c = (599 - 11) / 3 = 196.
        { { { 11, "5,25,201,199" }, { 12, "201,25,397,63" }, { 13, "201,63,397,159" }, { 14, "201,159,397,199" },
            { 15, "397,25,593,199" } },
          207 },
        // Three columns with a shorter middle one.
        { { { 24, "5,25,149,199" }, { 25, "153,59,297,155" }, { 26, "301,25,593,199" } }, 207 },
        // A picture over a row of three (the status bar starts where the status text ends).
        { { { 18, "0,25,597,182" }, { 20, "5,183,120,206" }, { 21, "120,183,425,206" }, { 22, "425,183,593,206" } },
          207 },
    };
    for (const Row& row : rows) {
        NorthWestPaneLayoutManager layout;
        Bind(layout);
        std::vector<std::unique_ptr<Spot>> spots;
        for (const Place& p : row.places) {
            spots.push_back(std::make_unique<Spot>(p.index));
            ASSERT_TRUE(layout.RegisterItem(p.index, spots.back().get()));
        }
        EXPECT_EQ(layout.GetPreferredWidth(), 599);
        EXPECT_EQ(layout.GetPreferredHeight(), row.height);
        layout.Arrange();
        ASSERT_TRUE(layout.ApplyContainerSize(599, row.height));
        for (std::size_t i = 0; i < row.places.size(); ++i)
            EXPECT_EQ(Text(*spots[i]->GetRect()), row.places[i].rect) << row.places[i].index;
    }
    NorthWestPaneLayoutManager large;
    EXPECT_TRUE(large.ApplySizeVariant(true));
    EXPECT_EQ(large.GetPreferredHeight(), 305);
}

TEST_F(ToolkitPaneLayouts, NorthWestStepsFollowItsArrangement)
{
    struct Step {
        int from, direction, next;
    };
    struct Row {
        std::vector<int> registered;
        std::vector<Step> steps;
    } rows[] = {
        { { 11, 12, 13, 14, 15 },
          { { 1, kTab, 11 },       { 11, kTab, 14 },   { 14, kTab, 13 },   { 13, kTab, 12 },  { 12, kTab, 15 },
            { 15, kTab, 1 },       { 1, kShiftTab, 15 }, { 15, kShiftTab, 12 }, { 12, kShiftTab, 14 },
            { 14, kShiftTab, 11 }, { 11, kShiftTab, 1 }, { 12, kDown, 13 }, { 13, kDown, 14 }, { 14, kDown, 14 },
            { 15, kDown, 15 },     { 11, kDown, 11 },  { 14, kUp, 13 },    { 13, kUp, 12 },   { 12, kUp, 12 },
            { 15, kLeft, 12 },     { 13, kLeft, 11 },  { 1, kRight, 11 },  { 11, kRight, 12 }, { 13, kRight, 15 },
            { 12, kLeaveTab, 1 },  { 1, 8, 11 },       { 13, 8, 13 } } },
        // With only the outer columns the walk skips the middle one.
        { { 11, 15 },
          { { 11, kTab, 15 }, { 15, kShiftTab, 11 }, { 11, kRight, 15 }, { 12, kShiftTab, 11 }, { 15, kLeft, 11 },
            { 13, kDown, 1 }, { 14, kUp, 1 } } },
        { { 18, 20, 21, 22 },
          { { 1, kTab, 20 },     { 1, kUp, 20 },    { 1, kLeaveTab, 1 }, { 18, kTab, 20 }, { 18, kShiftTab, 1 },
            { 18, kRight, 19 },  { 19, kLeft, 18 }, { 20, kTab, 21 },    { 20, kShiftTab, 19 },
            { 21, kShiftTab, 20 }, { 22, kTab, 1 }, { 22, kLeft, 22 },   { 21, kDown, 21 } } },
        { { 24, 25, 26 },
          { { 1, kTab, 24 }, { 1, kLeaveShiftTab, 1 }, { 24, kLeft, 24 }, { 25, kLeft, 24 }, { 26, kLeft, 25 },
            { 24, kRight, 25 }, { 26, kRight, 26 }, { 25, kTab, 1 }, { 25, kShiftTab, 1 }, { 25, kDown, 25 } } },
    };
    for (const Row& row : rows) {
        NorthWestPaneLayoutManager layout;
        Spot spot(1);
        for (int index : row.registered)
            ASSERT_TRUE(layout.RegisterItem(index, &spot));
        for (Step s : row.steps)
            EXPECT_EQ(layout.NextIndex(s.from, s.direction), s.next)
                << "variant " << layout.Variant() << ": " << s.from << " / " << s.direction;
    }
}

TEST_F(ToolkitPaneLayouts, TabPaneAndTheStackOfComponentsOnTheRight)
{
    NorthEastPaneTabLayoutManager tabs;
    Bind(tabs);
    Spot header(1), content(2);
    tabs.RegisterItem(32, &header);
    tabs.RegisterItem(33, &content);
    tabs.Arrange();
    ASSERT_TRUE(tabs.ApplyContainerSize(303, 179));
    EXPECT_EQ(Text(*header.GetRect()), "0,0,298,45");
    EXPECT_EQ(Text(*content.GetRect()), "0,49,303,174");
    EXPECT_EQ(tabs.GetPreferredWidth(), 4 + 10 + 288);
    struct Step {
        bool headerFocusable, contentFocusable;
        int from, direction, next;
    } steps[] = {
        { true, true, 1, kTab, 32 },     { false, true, 1, kTab, 33 },   { false, false, 1, kTab, 1 },
        { true, true, 1, kUp, 1 },       { true, true, 1, kLeft, 1 },    { true, true, 32, kDown, 33 },
        { true, false, 32, kDown, 1 },   { true, true, 32, kUp, 29 },    { true, true, 32, kRight, 32 },
        { true, true, 32, kTab, 1 },     { true, true, 33, kUp, 32 },    { false, true, 33, kUp, 1 },
        { true, true, 33, kLeft, 33 },   { true, true, 33, kShiftTab, 1 }, { true, true, 30, kDown, 1 },
    };
    for (Step s : steps) {
        header.focusable = s.headerFocusable;
        content.focusable = s.contentFocusable;
        EXPECT_EQ(tabs.NextIndex(s.from, s.direction), s.next) << s.from << " / " << s.direction;
    }

    // The components on the right lie on top of each other under the 25-pixel strip; the walk
    // goes along them in the order they came.
    std::vector<int> asked;
    Member a(1, asked), b(2, asked), c(3, asked);
    NorthEastPaneLayoutManager right;
    Bind(right);
    for (Member* m : { &a, &b, &c })
        right.RegisterItem(29, m);
    right.Arrange();
    ASSERT_TRUE(right.ApplyContainerSize(303, 179));
    EXPECT_EQ(Text(*b.GetRect()), "1,25,303,179");
    struct Walk {
        Member* from;
        int direction;
        std::vector<int> asked;
        bool taken;
    } walks[] = {
        { nullptr, kTab, { 1, 2, 3 }, false }, { &a, kTab, { 2, 3 }, false }, { &c, kShiftTab, { 2, 1 }, false },
        { &b, kUp, { 2 }, false },             { &b, kLeft, { 1 }, false },   { &c, kRight, {}, false },
        { &b, 9, { 1 }, false },
    };
    for (const Walk& w : walks) {
        asked.clear();
        EXPECT_EQ(right.Navigate(w.from, w.direction), w.taken) << w.direction;
        EXPECT_EQ(asked, w.asked) << (w.from ? w.from->GetId() : 0) << " / " << w.direction;
    }
    b.takes = true;
    asked.clear();
    EXPECT_TRUE(right.Navigate(nullptr, kTab));
    EXPECT_EQ(asked, (std::vector<int> { 1, 2 }));
    Member stranger(4, asked);
    asked.clear();
    EXPECT_FALSE(right.Navigate(&stranger, kTab)) << "a component the pane does not hold asks nobody";
    EXPECT_TRUE(asked.empty());
}

TEST_F(ToolkitPaneLayouts, CustomPageSizesPaneCentresTheLabelOnTheTallItem)
{
    std::unique_ptr<PaneLayoutManager> layout(CreatePaneLayoutManager(11));
    Bind(*layout);
    struct Place {
        int index;
        const char* rect;
    } places[] = {
        { 104, "8,49,138,66" },    { 105, "8,66,138,91" },    { 106, "8,99,58,169" },   { 107, "68,125,198,150" },
        { 108, "68,142,198,167" }, { 109, "8,185,188,202" }, { 110, "8,202,188,227" }, { 111, "88,235,188,260" },
        { 112, "200,25,695,78" },  { 113, "200,78,695,299" },
    };
    std::vector<std::unique_ptr<Spot>> spots;
    for (const Place& p : places) {
        spots.push_back(std::make_unique<Spot>(p.index));
        ASSERT_TRUE(layout->RegisterItem(p.index, spots.back().get()));
    }
    Spot notPlaced(114, RECT { 1, 2, 3, 4 });
    ASSERT_TRUE(layout->RegisterItem(114, &notPlaced));
    EXPECT_EQ(layout->GetPreferredWidth(), 696);
    EXPECT_EQ(layout->GetPreferredHeight(), 300);
    layout->Arrange();
    ASSERT_TRUE(layout->ApplyContainerSize(696, 300));
    for (std::size_t i = 0; i < std::size(places); ++i)
        EXPECT_EQ(Text(*spots[i]->GetRect()), places[i].rect) << places[i].index;
    EXPECT_EQ(Text(*notPlaced.GetRect()), "1,2,3,4");
}

TEST_F(ToolkitPaneLayouts, SettingsDialogTiesItsPanesToTheClientArea)
{
    PaneComponent bar(nullptr, nullptr, 6, nullptr, 6, nullptr), content(nullptr, nullptr, 7, nullptr, 7, nullptr);
    Spot cancel(1);
    ASSERT_TRUE(bar.GetLayoutManager()->RegisterItem(95, &cancel));
    struct Row {
        bool withBar;
        const char* content;
        const char* bar;
    } rows[] = { { false, "0,0,300,200", "" }, { true, "0,0,300,165", "0,165,300,200" } };
    for (const Row& r : rows) {
        SettingsDialogLayoutManager layout(0);
        if (r.withBar)
            layout.RegisterPane(6, &bar);
        layout.RegisterPane(7, &content);
        layout.Initialize(m_window, &m_container);
        RECT client { 0, 0, 0, 0 };
        plat::GetClientRect(m_window, &client);
        EXPECT_EQ(client.right * 1000 + client.bottom, 10 * 1000 + 10) << "the window starts 10 x 10 inside";
        ASSERT_TRUE(layout.ApplyContainerSize(300, 200));
        EXPECT_EQ(Text(*content.GetRect()), r.content) << r.withBar;
        if (r.withBar) {
            EXPECT_EQ(Text(*bar.GetRect()), r.bar);
        }
        // A content pane without rows and a bar whose button refuses: the walk goes round once
        // and ends.
        cancel.offers.clear();
        EXPECT_FALSE(layout.Navigate(nullptr, kTab));
        EXPECT_FALSE(layout.Navigate(&content, kShiftTab));
        EXPECT_EQ(cancel.offers.size(), r.withBar ? 2u : 0u);
    }
    // The button takes it from Tab out of the content pane.
    SettingsDialogLayoutManager layout(0);
    layout.RegisterPane(6, &bar);
    layout.RegisterPane(7, &content);
    cancel.takes = true;
    cancel.offers.clear();
    EXPECT_TRUE(layout.Navigate(&content, kTab));
    ASSERT_EQ(cancel.offers.size(), 1u);
    EXPECT_EQ(cancel.offers[0].second, kTab);
}

// A card, a frame and an expand/collapse button as the settings tables see them.
class TablePart : public Spot, public IImageAreaHolder, public IHighlightTarget, public IHotFrame {
public:
    using Spot::Spot;
    void SetImageAreaVisible(bool visible) override { imageArea.push_back(visible); }
    void SetHighlight(int column, const RECT& area) override { highlights.emplace_back(column, Text(area)); }
    void SetHot(bool on) override { hot.push_back(on); }
    std::vector<bool> imageArea, hot;
    std::vector<std::pair<int, std::string>> highlights;
};

TEST_F(ToolkitPaneLayouts, SouthEastTablePlacesItsHeadAndLightsItsFirstColumn)
{
    SouthEastPaneLayoutManager table;
    Bind(table);
    TablePart card(81), upper(82), lower(83), button(84), frame(85);
    Spot t73(73), t74(74), t75(75);
    for (Spot* s : std::initializer_list<Spot*> { &card, &upper, &lower, &button, &frame, &t73, &t74, &t75 })
        ASSERT_TRUE(table.RegisterItem(s->GetId(), s));
    for (Spot* s : std::initializer_list<Spot*> { &card, &t73, &t74, &t75 })
        s->SetVisible(true);
    EXPECT_EQ(table.ColumnCount(), 2);
    EXPECT_EQ(table.GetPreferredWidth(), 2 * 144 + 1 + 4 + 10);
    table.Arrange();
    ASSERT_TRUE(table.ApplyContainerSize(303, 400));
    // t = 4 + 25 + 1 - 1 = 29, grid top = 8 + 167 + 21 + 4 + 25 + 1 - 1 = 225.
    struct Place {
        Spot* spot;
        const char* rect;
    } places[] = {
        { &card, "6,29,150,196" },  { &frame, "4,27,152,337" }, { &upper, "154,29,298,88" },
        { &lower, "154,92,298,195" }, { &button, "8,200,298,221" }, { &t73, "6,225,150,278" },
        { &t74, "154,225,298,278" }, { &t75, "6,282,150,335" },
    };
    for (const Place& p : places)
        EXPECT_EQ(Text(*p.spot->GetRect()), p.rect) << p.spot->GetId();
    EXPECT_EQ(table.CountRows(), 2);
    EXPECT_EQ(table.CountVisibleRows(1), 2);
    EXPECT_EQ(table.CountVisibleRows(2), 0) << "only the first column is counted";
    EXPECT_EQ(table.GetPreferredHeight(), 225 + 5 + 2 * 53 + 4);

    // The first column's members light the frame and tell the button the card's bounds; the
    // second column's do nothing.
    table.HighlightItemRow(&t75, true);
    table.HighlightItemRow(&t74, true);
    table.HighlightItemRow(&t75, false);
    EXPECT_EQ(frame.hot, (std::vector<bool> { true, false }));
    ASSERT_EQ(button.highlights.size(), 2u);
    EXPECT_EQ(button.highlights[0], std::make_pair(1, std::string("6,29,150,196")));
    EXPECT_EQ(button.highlights[1], std::make_pair(0, std::string("0,0,0,0")));
    table.SetNavigationActive(true); // keyboard mode puts the light out
    EXPECT_EQ(frame.hot.back(), false);

    // Card mode: collapsed, the card shows its picture and is 167 high; open, it drops it and the
    // tiles start under a card 69 high.
    table.SetCardMode(true);
    EXPECT_EQ(table.SetCollapsed(false), 127 + 5 + 2 * 53 + 4);
    EXPECT_EQ(card.imageArea, (std::vector<bool> { false }));
    ASSERT_TRUE(table.ApplyContainerSize(303, 400));
    EXPECT_EQ(Text(*t73.GetRect()), "6,127,150,180");
    EXPECT_TRUE(t73.IsVisible());
    EXPECT_EQ(table.SetCollapsed(true), 225 + 5);
    EXPECT_EQ(card.imageArea, (std::vector<bool> { false, true }));
    EXPECT_FALSE(t73.IsVisible());
    EXPECT_FALSE(t74.IsVisible());
    EXPECT_TRUE(card.IsVisible());
    EXPECT_EQ(table.CountVisibleRows(1), 0);
    ASSERT_TRUE(table.ApplyContainerSize(303, 400));
    EXPECT_EQ(Text(*frame.GetRect()), "4,27,152," + std::to_string(225 - 4 + 2 - 25)) << "no visible row";

    struct Step {
        int from, direction, next;
    } steps[] = {
        { 1, kLeft, 83 }, { 1, kLeaveShiftTab, 83 }, { 1, kLeaveTab, 1 }, { 73, kTab, 82 }, { 74, kUp, 83 },
        { 79, kDown, 79 }, { 80, kShiftTab, 84 }, { 83, kLeaveShiftTab, 82 }, { 84, kTab, 73 }, { 85, kTab, 1 },
        { 81, kDown, 73 }, { 82, 9, 82 },
    };
    for (Step s : steps)
        EXPECT_EQ(table.NextIndex(s.from, s.direction), s.next) << s.from << " / " << s.direction;

    // The south-west table never creates the frame of a column without card and tiles.
    std::vector<int> asked;
    SouthWestPaneLayoutManager west;
    Spot c62(62), tile(46);
    Member emptyFrame(70, asked), usedFrame(67, asked);
    west.RegisterItem(62, &c62);
    west.RegisterItem(46, &tile);
    west.RegisterItem(67, &usedFrame);
    west.RegisterItem(70, &emptyFrame);
    emptyFrame.SetVisible(true);
    usedFrame.SetVisible(true);
    EXPECT_TRUE(west.AcceptsItem(&usedFrame));
    EXPECT_TRUE(usedFrame.IsVisible());
    EXPECT_FALSE(west.AcceptsItem(&emptyFrame));
    EXPECT_FALSE(emptyFrame.IsVisible());
}

// The layout side of the navigation manager, recording what reaches it.
class LayoutRecorder : public INavigateLayout {
public:
    bool Navigate(INavigate* current, int direction) override
    {
        moves.emplace_back(current, direction);
        return true;
    }
    void SetNavigationActive(bool active) override { modes.push_back(active); }
    void FocusDefaultItem() override { ++defaults; }
    std::vector<std::pair<INavigate*, int>> moves;
    std::vector<bool> modes;
    int defaults { 0 };
};

TEST(ToolkitNavigationManager, KeyboardModeAndScrollingIntoView)
{
    CNavigationManager manager(nullptr);
    LayoutRecorder layout, other;
    manager.SetKeyboardMode(true); // no layout yet: nothing to tell
    manager.SetKeyboardMode(false);
    manager.SetNavigateLayout(&layout);
    manager.SetNavigateLayout(nullptr); // keeps the layout
    EXPECT_EQ(manager.GetNavigateLayout(), &layout);
    manager.SetKeyboardMode(true);
    manager.SetKeyboardMode(true);
    EXPECT_EQ(layout.modes, (std::vector<bool> { true })) << "a mode that does not change is not passed on";
    manager.SetKeyboardMode(false);
    EXPECT_FALSE(manager.IsKeyboardMode());

    Spot from(5);
    manager.Navigate(&from, kShiftTab);
    EXPECT_TRUE(manager.IsKeyboardMode()) << "a navigation key turns keyboard mode on";
    EXPECT_EQ(layout.modes, (std::vector<bool> { true, false, true }));
    ASSERT_EQ(layout.moves.size(), 1u);
    EXPECT_EQ(layout.moves[0], std::make_pair(static_cast<INavigate*>(&from), static_cast<int>(kShiftTab)));
    manager.FocusInitial();
    EXPECT_EQ(layout.defaults, 1);

    // Without its window's handler the manager scrolls nothing and answers false.
    EXPECT_FALSE(manager.TakeFocus(&from, kTab));
    std::vector<IDraw*> scrolled;
    manager.SetScrollIntoView([&](IDraw* d) {
        scrolled.push_back(d);
        return true;
    });
    EXPECT_TRUE(manager.TakeFocus(&from, kTab));
    ASSERT_EQ(scrolled.size(), 1u);
    EXPECT_EQ(scrolled[0], static_cast<IDraw*>(&from));
    EXPECT_FALSE(manager.TakeFocus(&manager, kTab)) << "something that is not drawn cannot be scrolled to";
    EXPECT_EQ(scrolled.size(), 1u);
    EXPECT_FALSE(manager.IsFocusable());
    EXPECT_FALSE(manager.QueryNavigationFlag());
    EXPECT_FALSE(from.QueryNavigationFlag());

    CNavigationManager bare(nullptr);
    bare.FocusInitial(); // no layout: nothing happens
    bare.Navigate(nullptr, kTab);
    EXPECT_TRUE(bare.IsKeyboardMode());
}

} // namespace
