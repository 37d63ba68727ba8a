// Formatted text runs and the constraint layout engine.
#include "ToolkitTestSupport.h"

#include "layout/LayoutManager.h"
#include "windows/TextRun.h"

using namespace qelan;
using namespace qelan::test;

namespace {

struct RunCase {
    const wchar_t* input;
    std::vector<TextRun> runs;
};

TEST(ToolkitText, ParseFormattedText)
{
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
        ToolkitTest::SetUp();
        m_window = Plain(0, 0, 400, 300);
    }
    plat::HWND m_window { nullptr };
};

TEST_F(ToolkitLayout, EdgesFollowContainerAndBases)
{
    Drawable container(nullptr);
    container.SetRect(RECT { 10, 20, 311, 220 });
    COXLayoutManager layout(m_window, &container);
    layout.SetProportionBase(100000);
    Box a(1, RECT { 0, 5, 30, 25 }), b(2, RECT { 0, 0, 50, 40 });
    using L = COXLayoutManager;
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
    EXPECT_EQ(a.GetRect()->top, 25);
    // a is a base of b: it cannot go.
    EXPECT_FALSE(layout.RemoveLayoutItem(&a));
    EXPECT_TRUE(layout.RemoveLayoutItem(&b));
    EXPECT_FALSE(layout.RemoveLayoutItem(&b));
}

TEST_F(ToolkitLayout, CyclesAndSizesOutOfRangeMoveNothing)
{
    COXLayoutManager layout(m_window, nullptr);
    Box a(1, RECT { 0, 0, 10, 10 }), b(2, RECT { 0, 0, 10, 10 });
    using L = COXLayoutManager;
    layout.SetSideRule(&a, L::Top, L::OppositeEdge, 0, &b);
    layout.SetSideRule(&b, L::Top, L::OppositeEdge, 0, &a);
    EXPECT_FALSE(layout.ApplyContainerSize(100, 100));
    EXPECT_TRUE(Same(*a.GetRect(), RECT { 0, 0, 10, 10 }));
    EXPECT_EQ(a.draws, 0);
    EXPECT_TRUE(layout.ApplyContainerSize(0, 100));
    EXPECT_FALSE(layout.ApplyContainerSize(40000, 100));
    // A wide container with a fine proportion does not overflow.
    COXLayoutManager wide(m_window, nullptr);
    wide.SetProportionBase(100000);
    Box c(3, RECT { 0, 0, 10, 10 });
    wide.SetSideRule(&c, L::Right, L::Proportional, 99999, nullptr);
    ASSERT_TRUE(wide.ApplyContainerSize(30000, 10)); // 30000 * 99999 exceeds 32 bits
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
    d.SetRect(RECT { 1, 1, 2, 2 });
    EXPECT_TRUE(keep.ApplyContainerSize(100, 50));
    EXPECT_TRUE(Same(*d.GetRect(), RECT { 1, 1, 2, 2 }));
}

} // namespace
