// The component base's focus walk over its controls and children, forwards and backwards.
#include "ToolkitTestSupport.h"

#include "toolkit/components/Component.h"
#include "toolkit/components/Panes.h"
#include "toolkit/controls/Control.h"
#include "toolkit/windows/Navigation.h"

#include <string>
#include <vector>

using namespace qelan;

namespace {

class Node : public Component {
public:
    explicit Node(Component* parent)
        : Component(nullptr, nullptr, 1, parent, nullptr)
    {
    }
    void Create(plat::HWND, const RECT&) override { }
};

// A windowless control that records the offers it accepts.
class Spot : public Control {
public:
    Spot(Component* owner, std::string name, std::vector<std::string>& log)
        : Control(nullptr, owner)
        , m_name(std::move(name))
        , m_log(log)
    {
    }
    void Draw() override { }
    void LoadSkin() override { }
    bool TakeFocus(INavigate* from, int direction) override
    {
        if (!Control::TakeFocus(from, direction))
            return false;
        m_log.push_back(m_name);
        return true;
    }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

TEST(ToolkitFocusWalk, ControlsThenChildrenSkippingHiddenOnes)
{
    // root: controls a, b, c; children x (control x1) and y (control y1).
    std::vector<std::string> log;
    Node root(nullptr);
    auto* a = new Spot(&root, "a", log);
    auto* b = new Spot(&root, "b", log);
    auto* c = new Spot(&root, "c", log);
    auto* x = new Node(&root);
    new Spot(x, "x1", log);
    auto* y = new Node(&root);
    new Spot(y, "y1", log);

    struct Row {
        const char* what;
        std::vector<IDraw*> hidden;
        INavigate* from;
        int direction;
        bool taken;
        const char* who;
    } rows[] = {
        { "Tab from outside", {}, nullptr, kTab, true, "a" },
        { "first control hidden", { a }, nullptr, kTab, true, "b" },
        { "all controls hidden: the children", { a, b, c }, nullptr, kTab, true, "x1" },
        { "nothing visible", { a, b, c, x, y }, nullptr, kTab, false, "" },
        { "Tab after a", {}, a, kTab, true, "b" },
        { "Shift+Tab walks forwards", {}, a, kShiftTab, true, "b" },
        { "Up walks backwards", {}, c, kUp, true, "b" },
        { "Left from outside: the last control", {}, nullptr, kLeft, true, "c" },
        { "Left before the first control: the last child", {}, a, kLeft, true, "y1" },
        { "after the last control: no child follows it", {}, c, kTab, false, "" },
        // The later children are offered the focus with `from`, which they do not hold: moving
        // between sibling components is the panes' business.
        { "after child x", {}, x, kTab, false, "" },
        { "direction 8", {}, nullptr, 8, false, "" },
    };
    for (const Row& r : rows) {
        for (IDraw* d : { static_cast<IDraw*>(a), static_cast<IDraw*>(b), static_cast<IDraw*>(c),
                          static_cast<IDraw*>(x), static_cast<IDraw*>(y) })
            d->SetVisibleFlag(true);
        for (IDraw* d : r.hidden)
            d->SetVisibleFlag(false);
        log.clear();
        EXPECT_EQ(root.TakeFocus(r.from, r.direction), r.taken) << r.what;
        EXPECT_EQ(log.empty() ? std::string() : log.back(), r.who) << r.what;
        EXPECT_LE(log.size(), 1u) << r.what << ": one element takes the focus";
    }
}

} // namespace

namespace {

// A pane walks Shift+Tab backwards, and the element that accepts reports itself: the pane tells
// the navigation manager nothing.
TEST(ToolkitFocusWalk, PaneWalksShiftTabBackwardsAndReportsNothing)
{
    std::vector<std::string> log;
    std::vector<IDraw*> reported;
    CNavigationManager navigation(nullptr);
    navigation.SetScrollIntoView([&](IDraw* d) {
        reported.push_back(d);
        return true;
    });
    PaneComponent pane(nullptr, &navigation, 5, nullptr, 1, nullptr);
    auto* p1 = new Spot(&pane, "p1", log);
    auto* p2 = new Spot(&pane, "p2", log);
    auto* x = new Node(&pane);
    new Spot(x, "x1", log);
    auto* y = new Node(&pane);
    new Spot(y, "y1", log);
    Node elsewhere(nullptr);
    auto* outsider = new Spot(&elsewhere, "o", log);

    struct Row {
        const char* what;
        INavigate* from;
        int direction;
        bool taken;
        const char* who;
    } rows[] = {
        { "Shift+Tab from outside: the last control", outsider, kShiftTab, true, "p2" },
        { "Shift+Tab leaving a group: backwards too", p2, kLeaveShiftTab, true, "p1" },
        { "Shift+Tab before the first control: the children, which do not hold p1", p1, kShiftTab, false, "" },
        { "Up before the first control: the last child walks backwards", p1, kUp, true, "y1" },
        { "Tab from outside: nothing", outsider, kTab, false, "" },
        { "Tab after the first control", p1, kTab, true, "p2" },
        { "Tab after p2, the last control: nothing", p2, kTab, false, "" },
        { "Right after child x: offered to y, which does not hold x", x, kRight, false, "" },
        { "Down after the last child", y, kDown, false, "" },
        { "direction 8", outsider, 8, false, "" },
    };
    for (const Row& r : rows) {
        log.clear();
        EXPECT_EQ(pane.TakeFocus(r.from, r.direction), r.taken) << r.what;
        EXPECT_EQ(log.empty() ? std::string() : log.back(), r.who) << r.what;
    }
    EXPECT_TRUE(reported.empty()) << "the pane reported " << reported.size() << " elements";
}

} // namespace
