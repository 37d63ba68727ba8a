// The display list's bounding box is kept between calls: after every kind of change it equals
// the box of a list that replays the same changes and is asked once.
#include "KernelList.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// A step must depend on nothing but the list it is handed: the first one is applied once to the
// kept list and again to every fresh list, 15 times in all, and has to mean the same change each
// time.
struct Step {
    const char* name;
    std::function<void(IDisplayList&)> apply;
};

// Takes x, y pairs, so six floats make three points. At least one pair is needed because kinds[0]
// is written unconditionally. A failed ASSERT_EQ leaves only this helper; the failure is recorded
// and the calling test goes on.
void polygon(IDisplayList& l, std::vector<float> xy)
{
    std::vector<float[2]> points(xy.size() / 2);
    std::vector<uint8_t> kinds(points.size(), 0);
    for (size_t i = 0; i < points.size(); ++i)
        points[i][0] = xy[2 * i], points[i][1] = xy[2 * i + 1];
    kinds[0] = 1;
    ASSERT_EQ(l.fillPolygon(points.data(), kinds.data(), int32_t(points.size())), 0u);
}

class Lists {
public:
    // The pointer is borrowed: m_lists keeps the list until the fixture goes. The first test holds
    // one such pointer while it makes 14 more lists, so it has to stay good as the vector grows.
    IDisplayList* make()
    {
        m_lists.push_back(m_kernel.another());
        return m_lists.back().get();
    }

private:
    // Declared before m_lists so that it is destroyed after it: the lists go before the kernel
    // they came from.
    dltest::KernelList m_kernel;
    std::vector<dltest::List> m_lists;
};

// Boxes are compared as text so that a mismatch prints all four coordinates.
std::string text(const DlBox& b)
{
    return std::to_string(b.x0) + "," + std::to_string(b.y0) + "," + std::to_string(b.x1) + "," + std::to_string(b.y1);
}

} // namespace

TEST(DisplayListBox, KeptBoxFollowsEveryChange)
{
    // The widest clip used here; its span, 0x3fffffff + 0x40000000 = 0x7fffffff, still fits a
    // signed 32-bit integer.
    const DlBox wide { -0x40000000, -0x40000000, 0x3fffffff, 0x3fffffff };
    // The order matters, as each step works on the state the earlier ones left.
    const Step steps[] = {
        { "box", [](IDisplayList& l) { l.addBox(DlBox { 10, 20, 30, 40 }, 1); } },
        { "polygon", [](IDisplayList& l) { polygon(l, { 100, 5, 120, 50, 90, 45 }); } },
        { "translate", [](IDisplayList& l) { l.translate(5, -7); } },
        { "scale", [](IDisplayList& l) { l.scale(2.0f, 3.0f, 0); } },
        { "polygon after the scale", [](IDisplayList& l) { polygon(l, { -50, 0, -40, 10, -45, 12 }); } },
        { "clip", [](IDisplayList& l) { l.setClip(DlBox { 0, 0, 150, 160 }); } },
        { "box inside the clip", [](IDisplayList& l) { l.addBox(DlBox { 1, 1, 2, 2 }, 1); } },
        { "rotate", [](IDisplayList& l) { l.rotate(1); } },
        { "clip opened", [wide](IDisplayList& l) { l.setClip(wide); } },
        { "transformations reset", [](IDisplayList& l) { l.resetTransformations(); } },
        { "compact", [](IDisplayList& l) { l.compact(); } },
        // As many elements as before the compaction, elsewhere.
        { "box after the compaction", [](IDisplayList& l) { l.addBox(DlBox { 500, 600, 700, 800 }, 1); } },
        { "polygon after the compaction", [](IDisplayList& l) { polygon(l, { 1000, 5, 1001, 6, 999, 7 }); } },
        { "second polygon", [](IDisplayList& l) { polygon(l, { 3, 4, 5, 6, 4, 9 }); } },
    };
    Lists lists;
    IDisplayList* kept = lists.make();
    ASSERT_NE(kept, nullptr);
    // In round n the kept list gets step n alone, having been asked after each earlier step, while
    // a fresh list replays steps 0 to n. At n = 2 that is box, polygon and translate, with no
    // earlier box to go stale.
    for (size_t n = 0; n < std::size(steps); ++n) {
        steps[n].apply(*kept);
        IDisplayList* fresh = lists.make();
        ASSERT_NE(fresh, nullptr);
        for (size_t k = 0; k <= n; ++k)
            steps[k].apply(*fresh);
        const std::string want = text(fresh->boundingBox());
        EXPECT_EQ(text(kept->boundingBox()), want) << steps[n].name;
        // Nothing changed since the last call, so asking must not itself disturb the kept box.
        EXPECT_EQ(text(kept->boundingBox()), want) << steps[n].name << ", asked again";
    }
}

// The box of path points: each point rounded, transformed, a box of the matrix's span wide,
// clipped, and left out when nothing of it is left.
TEST(DisplayListBox, PointsBoxedOneByOne)
{
    const DlBox wide { -0x40000000, -0x40000000, 0x3fffffff, 0x3fffffff };
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        std::vector<float> points;
        std::function<void(IDisplayList&)> transform;
        DlBox clip;
        DlBox want;
    };
    // The quarter turn takes (x, y) to (y, -x): (10, 20) becomes (20, -10) and (30, 5) becomes (5,
    // -30). When doubled, x = 30 lands on 60 and covers 60 to 61, hence the far edge of 61.
    const Case cases[] = {
        { "untransformed, rounded to the nearest pixel", { 10.4f, 20.6f, 30, 5, 12, 7 }, [](IDisplayList&) { }, wide,
            { 10, 5, 30, 21 } },
        { "quarter turn", { 10, 20, 30, 5 }, [](IDisplayList& l) { l.rotate(1); }, wide, { 5, -30, 20, -10 } },
        { "mirrored and moved", { 10, 20, 30, 5 },
            [](IDisplayList& l) {
                l.mirror(63);
                l.translate(100, 0);
            },
            wide, { 70, 5, 90, 20 } },
        { "doubled: two pixels a point", { 10, 20, 30, 5 }, [](IDisplayList& l) { l.scale(2.0f, 2.0f, 0); }, wide,
            { 20, 10, 61, 41 } },
        // Under half the size an odd coordinate's box is empty: that point adds nothing.
        { "halved: odd points boxed empty", { 10, 10, 21, 21 }, [](IDisplayList& l) { l.scale(0.5f, 0.5f, 0); }, wide,
            { 5, 5, 5, 5 } },
        { "clip drops a point", { 10, 10, 50, 50, 200, 20 }, [](IDisplayList&) { }, { 0, 0, 100, 100 },
            { 10, 10, 50, 50 } },
        { "clip cuts after a turn", { 10, 20, 30, 5, 60, 70 }, [](IDisplayList& l) { l.rotate(1); }, { 0, -40, 100, 0 },
            { 5, -30, 20, -10 } },
        { "clip holding every point", { 10, 10, 50, 50 }, [](IDisplayList&) { }, { 10, 10, 50, 50 }, { 10, 10, 50, 50 } },
        { "a point at infinity", { 10, 10, inf, 5 }, [](IDisplayList&) { }, wide, { 10, 5, 1000000000, 10 } },
    };
    Lists lists;
    for (const Case& c : cases) {
        IDisplayList* l = lists.make();
        ASSERT_NE(l, nullptr);
        c.transform(*l);
        polygon(*l, c.points);
        // Set after the polygon is stored, yet points outside it must still drop out, so the clip
        // counts when the box is asked. It is in transformed coordinates: after the turn (60, 70)
        // is (70, -60), outside -40 to 0.
        l->setClip(c.clip);
        EXPECT_EQ(text(l->boundingBox()), text(c.want)) << c.name;
    }
}

// A polygon keeps every point up to 65535 (the last one, far off, widens the box); beyond that
// it is refused whole and the list is left as it was.
TEST(DisplayListBox, PolygonKeepsEveryPointOrIsRefused)
{
    struct Case {
        int32_t count;
        uint32_t answer;
        DlBox want;
    };
    // Asked of an untouched list rather than written out. The null check stands in for ASSERT_NE,
    // which cannot be used in a function returning a value.
    const DlBox empty = [] {
        Lists lists;
        IDisplayList* l = lists.make();
        return l ? l->boundingBox() : DlBox {};
    }();
    const Case cases[] = {
        { 1024, 0, { 0, 0, 5000, 10 } },
        { 1025, 0, { 0, 0, 5000, 10 } },
        { 3000, 0, { 0, 0, 5000, 10 } },
        { 65535, 0, { 0, 0, 5000, 10 } },
        { 65536, 0x40000, empty },
        { 100000, 0x40000, empty },
    };
    for (const Case& c : cases) {
        Lists lists;
        IDisplayList* l = lists.make();
        ASSERT_NE(l, nullptr);
        std::vector<float[2]> points(size_t(c.count));
        std::vector<uint8_t> kinds(points.size(), 0);
        kinds[0] = 1;
        // These points stay within x 0 to 7 and y 0 to 10, so only the last point can bring x1 to
        // 5000; were it lost, the box would end at 7.
        for (size_t i = 0; i < points.size(); ++i)
            points[i][0] = float(i % 8), points[i][1] = float(i % 11);
        points.back()[0] = 5000, points.back()[1] = 0;
        // EXPECT rather than ASSERT, so the box is still checked when the answer is wrong.
        EXPECT_EQ(l->fillPolygon(points.data(), kinds.data(), c.count), c.answer) << c.count << " points";
        EXPECT_EQ(text(l->boundingBox()), text(c.want)) << c.count << " points";
    }
}
