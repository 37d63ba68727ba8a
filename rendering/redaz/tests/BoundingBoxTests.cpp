// The bounding box against hand-computed extents: pen overhang, caps, miter tips, the one-pixel
// rule of thin polygons, clips and the report area.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "redaz/hp2/BoundingBox.h"

namespace rip {
namespace {

constexpr std::int32_t k30 = 1073741824;

class Polygons final : public IPolygonSource {
public:
    Polygons(std::initializer_list<std::vector<FloatPoint>> list) : m_list(list) { }
    std::size_t polygonCount() const override { return m_list.size(); }
    std::size_t vertexCount(std::size_t p) const override { return m_list[p].size(); }
    FloatPoint vertex(std::size_t p, std::size_t i) const override { return m_list[p][i]; }

private:
    std::vector<std::vector<FloatPoint>> m_list;
};

std::vector<PathPoint> Path(std::initializer_list<FloatPoint> points)
{
    std::vector<PathPoint> path;
    for (const FloatPoint& p : points)
        path.push_back({ p, static_cast<std::uint8_t>(path.empty() ? 1 : 0) });
    return path;
}

IntRect Box(const BoundingBox& b)
{
    IntRect r;
    b.GetBox(r);
    return r;
}

IntRect Clipped(const BoundingBox& b)
{
    IntRect r;
    b.GetClippedBox(r);
    return r;
}

TEST(BoundingBox, EmptyPageReportsTheSentinel)
{
    BoundingBox b;
    EXPECT_EQ(Box(b), (IntRect { k30, k30, -k30 + 1, -k30 + 1 }));
    EXPECT_TRUE(Clipped(b).isEmpty());
}

TEST(BoundingBox, DotGrowsByThePenOverhangOfTheLineCap)
{
    struct Row {
        std::uint32_t cap;
        std::int32_t margin;
        IntRect box;
    };
    const Row rows[] = {
        { 4, 2, { 8, 18, 13, 23 } }, // round ends: half the pen
        { 1, 2, { 8, 18, 13, 23 } },
        { 2, 3, { 7, 17, 14, 24 } }, // square ends: truncate(5 x 0.7071067812)
    };
    for (const Row& row : rows) {
        BoundingBox b;
        b.SetPenSize(5.0f, 5.0f);
        b.SetLineCap(row.cap);
        b.AddDot({ 10.0f, 20.0f });
        EXPECT_EQ(b.box(), (IntRect { 10, 20, 10, 20 })) << row.cap;
        EXPECT_EQ(b.margins(), (BoundingBox::Margins { row.margin, row.margin, row.margin, row.margin })) << row.cap;
        EXPECT_EQ(Box(b), row.box) << row.cap;
    }
}

TEST(BoundingBox, PenSizeIsSquareRoundedAndLimited)
{
    struct Row {
        float width;
        std::uint16_t pen;
    };
    const Row rows[] = { { 0.3f, 1 }, { 40000.0f, 32766 }, { 2.5f, 3 }, { -5.0f, 1 },
        { std::numeric_limits<float>::quiet_NaN(), 1 }, { 7.49f, 7 } };
    for (const Row& row : rows) {
        BoundingBox b;
        b.SetPenSize(row.width, 99.0f);
        EXPECT_EQ(b.penWidth(), row.pen) << row.width;
        EXPECT_EQ(b.penHeight(), row.pen) << row.width;
    }
}

TEST(BoundingBox, ShortPathsAndCollapsedRuns)
{
    BoundingBox b;
    b.SetPenSize(5.0f, 5.0f);
    const auto one = Path({ { 10.0f, 10.0f } });
    b.AddStroke(one.data(), one.size());
    EXPECT_TRUE(b.box().isEmpty());
    // Two points on one pixel: a dot with the pen's overhang.
    const auto dot = Path({ { 10.2f, 10.0f }, { 9.8f, 10.4f } });
    b.AddStroke(dot.data(), dot.size());
    EXPECT_EQ(Box(b), (IntRect { 8, 8, 13, 13 }));
    // A single start point among runs is skipped; two runs are one stroke box.
    BoundingBox c;
    std::vector<PathPoint> runs = { { { 0, 0 }, 1 }, { { 50, 50 }, 1 }, { { 60, 50 }, 0 }, { { 70, 80 }, 1 },
        { { 75, 90 }, 0 } };
    c.AddStroke(runs.data(), runs.size());
    EXPECT_EQ(Box(c), (IntRect { 50, 50, 76, 91 }));
}

TEST(BoundingBox, ThinPolygonsCountOnePixelThickFromFiveVertices)
{
    BoundingBox five;
    five.AddPolygons(Polygons { { { 3, 7 }, { 9, 7 }, { 5, 7 }, { 3, 7 }, { 9, 7 } } });
    EXPECT_EQ(Box(five), (IntRect { 3, 7, 10, 9 }));
    BoundingBox four;
    four.AddPolygons(Polygons { { { 3, 7 }, { 9, 7 }, { 5, 7 }, { 3, 7 } } });
    EXPECT_EQ(Box(four), (IntRect { 3, 7, 10, 8 }));
    BoundingBox vertical;
    vertical.AddPolygons(Polygons { { { 4, 1 }, { 4, 9 }, { 4, 3 }, { 4, 1 }, { 4, 2 } } });
    EXPECT_EQ(Box(vertical), (IntRect { 4, 1, 6, 10 }));
    // Fills carry no overhang, whatever the pen.
    BoundingBox square;
    square.SetPenSize(9.0f, 9.0f);
    square.AddPolygons(Polygons { { { 0, 0 }, { 10, 0 }, { 10, 10 }, { 0, 10 }, { 0, 0 } } });
    EXPECT_EQ(Box(square), (IntRect { 0, 0, 11, 11 }));
}

TEST(BoundingBox, PolygonBeyondSixteenBitsRestartsWithoutTheOnePixelRule)
{
    BoundingBox b;
    b.AddPolygons(Polygons { { { 3, 7 }, { 9, 7 }, { 5, 7 }, { 3, 7 }, { 9, 7 } },
        { { 100, 100 }, { 40000, 100 }, { 40000, 200 } } });
    EXPECT_EQ(Box(b), (IntRect { 3, 7, 40001, 201 }));
    BoundingBox thin;
    thin.AddPolygons(Polygons { { { 3, 7 }, { 9, 7 }, { 5, 7 }, { 3, 7 }, { 40000, 7 } } });
    EXPECT_EQ(Box(thin), (IntRect { 3, 7, 40001, 8 }));
}

TEST(BoundingBox, StrokesAndDotsStopAtTwoToTheThirtyPolygonsDoNot)
{
    const FloatRect wide { -2.0e9f, -2.0e9f, 2.0e9f, 2.0e9f };
    BoundingBox stroke;
    stroke.SetInputWindow(wide);
    const auto line = Path({ { 0, 0 }, { 1.5e9f, 0 } });
    stroke.AddStroke(line.data(), line.size());
    EXPECT_EQ(Box(stroke), (IntRect { 0, 0, k30 + 1, 1 }));
    BoundingBox dot;
    dot.SetInputWindow(wide);
    dot.AddDot({ 1.5e9f, 7 });
    EXPECT_EQ(Box(dot), (IntRect { k30, 7, k30 + 1, 8 }));
    BoundingBox fill;
    fill.SetInputWindow(wide);
    fill.AddPolygons(Polygons { { { 0, 0 }, { 1.5e9f, 0 }, { 1.5e9f, 5 } } });
    EXPECT_EQ(Box(fill), (IntRect { 0, 0, 1500000001, 6 }));
}

TEST(BoundingBox, MiterTipsOfCorners)
{
    struct Row {
        const char* name;
        std::vector<PathPoint> path;
        std::uint32_t join;
        IntRect box;
    };
    const Row rows[] = {
        // hx = hy = truncate(5 x 5 x 0.5) = 12 beyond the vertex (100, 10): tip (112, 22).
        { "zigzag mitered", Path({ { 0, 0 }, { 100, 10 }, { 0, 20 } }), 1, { -2, -2, 113, 23 } },
        { "zigzag mitered/beveled", Path({ { 0, 0 }, { 100, 10 }, { 0, 20 } }), 2, { -2, -2, 113, 23 } },
        { "zigzag round join", Path({ { 0, 0 }, { 100, 10 }, { 0, 20 } }), 4, { -2, -2, 103, 23 } },
        { "right angle", Path({ { 0, 0 }, { 100, 0 }, { 100, 100 } }), 1, { -2, -2, 103, 103 } },
    };
    for (const Row& row : rows) {
        BoundingBox b;
        b.SetPenSize(5.0f, 5.0f);
        b.SetLineJoin(row.join);
        b.AddStroke(row.path.data(), row.path.size());
        EXPECT_EQ(Box(b), row.box) << row.name;
    }
}

TEST(BoundingBox, ClosedRunGetsTheTipAtItsStart)
{
    // The sharp corner at (0, 0) exists only when the run closes there: tip (-12, 0). The corner
    // at (100, 10) is steeper than 60 degrees and keeps its pen point (100, 15).
    const auto closed = Path({ { 0, 0 }, { 100, 0 }, { 100, 10 }, { 0, 0 } });
    const auto open = Path({ { 0, 0 }, { 100, 0 }, { 100, 10 }, { 0, 1 } });
    BoundingBox b;
    b.SetPenSize(5.0f, 5.0f);
    b.SetLineJoin(1);
    b.AddStroke(closed.data(), closed.size());
    EXPECT_EQ(Box(b), (IntRect { -12, -2, 103, 16 }));
    BoundingBox c;
    c.SetPenSize(5.0f, 5.0f);
    c.SetLineJoin(1);
    c.AddStroke(open.data(), open.size());
    EXPECT_EQ(Box(c).x0, -2);
}

TEST(BoundingBox, ClipsDecideWhatCounts)
{
    BoundingBox outside;
    outside.SetPenSize(5.0f, 5.0f);
    outside.SetLineJoin(1);
    outside.SetInputWindow({ 0, 0, 50, 50 });
    const auto far = Path({ { 100, 100 }, { 200, 110 }, { 100, 120 } });
    outside.AddStroke(far.data(), far.size());
    EXPECT_TRUE(outside.box().isEmpty());
    EXPECT_EQ(outside.margins(), BoundingBox::Margins {});

    BoundingBox disjoint;
    disjoint.SetInputWindow({ 0, 0, 50, 50 });
    disjoint.SetPlotClip({ 100, 100, 200, 200 });
    EXPECT_EQ(disjoint.drawClip(), (IntRect { 0, 0, 0, 0 }));
    disjoint.AddDot({ 5, 5 });
    EXPECT_TRUE(disjoint.box().isEmpty());
    disjoint.AddDot({ 0, 0 });
    EXPECT_EQ(disjoint.box(), (IntRect { 0, 0, 0, 0 }));
    disjoint.ResetPlotClip();
    EXPECT_EQ(disjoint.drawClip(), (IntRect { 0, 0, 50, 50 }));
    disjoint.ResetInputWindow();
    EXPECT_EQ(disjoint.drawClip(), (IntRect { -1073741824, -1073741824, 1073741824, 1073741824 }));

    // A stroke is clipped: its overhang is measured from the clipped centre line.
    BoundingBox clipped;
    clipped.SetPenSize(5.0f, 5.0f);
    clipped.SetInputWindow({ 0, 0, 50, 50 });
    const auto line = Path({ { -100, 10 }, { 100, 10 } });
    clipped.AddStroke(line.data(), line.size());
    EXPECT_EQ(Box(clipped), (IntRect { -2, 8, 53, 13 }));
}

TEST(BoundingBox, ClippedBoxUsesThePageAreaMovedRight)
{
    BoundingBox b;
    b.SetPageArea({ -100, 0, 900, 1000 });
    b.AddDot({ 950, 10 });
    EXPECT_EQ(Clipped(b), (IntRect { 950, 10, 951, 11 }));
    BoundingBox left;
    left.SetPageArea({ -100, 0, 900, 1000 });
    left.AddDot({ -50, 10 });
    EXPECT_TRUE(Clipped(left).isEmpty());
    BoundingBox cut;
    cut.SetPageArea({ 0, 0, 100, 100 });
    cut.AddPolygons(Polygons { { { 50, 50 }, { 500, 50 }, { 500, 500 } } });
    EXPECT_EQ(Clipped(cut), (IntRect { 50, 50, 100, 100 }));
}

TEST(BoundingBox, ResetKeepsMarginsUntilTheNextItem)
{
    BoundingBox b;
    b.SetPenSize(5.0f, 5.0f);
    b.AddDot({ 10, 10 });
    b.ResetBox();
    EXPECT_TRUE(b.box().isEmpty());
    EXPECT_EQ(b.margins(), (BoundingBox::Margins { 2, 2, 2, 2 }));
    b.SetPenSize(1.0f, 1.0f);
    b.AddDot({ 0, 0 });
    EXPECT_EQ(Box(b), (IntRect { 0, 0, 1, 1 }));
}

TEST(BoundingBox, ImageCoversItsScaledRectangle)
{
    BoundingBox b;
    b.SetPenSize(9.0f, 9.0f);
    RasterImageRecord image;
    image.originX = 10;
    image.originY = 20;
    image.scaleX = 2.0f;
    image.scaleY = 1.5f;
    image.startX = 1;
    image.extentX = 3;
    image.extentY = 101;
    b.AddImage(image);
    // x: 10 + ceil(2 x 1) .. 10 + ceil(2 x 4); y: 20 .. 20 + ceil(1.5 x 101)
    EXPECT_EQ(Box(b), (IntRect { 12, 20, 19, 173 }));
}

TEST(BoundingBox, ExtremeValuesStayDefined)
{
    const float values[] = { std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN(), 3.0e38f, -3.0e38f, 2147483648.0f, -2147483648.0f, 1073741900.0f };
    for (float v : values) {
        BoundingBox b;
        b.SetPageArea({ v, v, -v, v });
        b.SetInputWindow({ -v, -v, v, v });
        b.SetPenSize(40000.0f, 0.0f);
        b.SetLineCap(2);
        b.SetLineJoin(1);
        b.SetMiterLimit(v);
        b.AddDot({ v, -v });
        const auto path = Path({ { v, 0 }, { 0, v }, { -v, 3 }, { v, 0 } });
        b.AddStroke(path.data(), path.size());
        b.AddPolygons(Polygons { { { v, v }, { 0, 0 }, { -v, 1 }, { 2, v }, { v, v } } });
        RasterImageRecord image;
        image.originX = INT32_MAX;
        image.originY = INT32_MIN;
        image.scaleX = v;
        image.scaleY = v;
        image.startX = INT32_MAX;
        image.extentX = INT32_MAX;
        image.extentY = INT32_MIN;
        b.AddImage(image);
        IntRect r;
        b.GetBox(r);
        b.GetClippedBox(r);
        SUCCEED();
    }
}

} // namespace
} // namespace rip
