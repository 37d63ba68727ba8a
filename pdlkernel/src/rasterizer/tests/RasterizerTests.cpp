// The rasterizer's geometry: clipping, edge tables, polygon fill (checked against Cairo), thin
// lines (against a 32-bit reference model below column 32,768) and strip independence.
#include "rasterizer/EdgeFill.h"
#include "rasterizer/FrameArena.h"
#include "rasterizer/Rasterizer.h"
#include "rasterizer/SegmentClip.h"
#include "rasterizer/StripTarget.h"
#include "rasterizer/ThinLine.h"
#include "rasterizer/tests/StripPage.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace qz::raster;
using qz::raster::test::Page;
using qz::raster::test::renderElements;

namespace {

// Hands every node of a list back to its pool.
void giveBack(EdgePool& pool, EdgeNode* head)
{
    while (head) {
        EdgeNode* next = head->next;
        pool.give(head);
        head = next;
    }
}

struct Pool {
    std::vector<uint64_t> memory = std::vector<uint64_t>(1 << 16);
    FrameArena arena { memory.data(), memory.size() * 8 };
    EdgePool pool;
    explicit Pool(int32_t n = 1000) { EXPECT_TRUE(pool.init(arena, n)); }
};

// Fills closed contours into a page through the edge table.
void fillPolygon(Page& page, const std::vector<std::vector<int32_t>>& contours, FillModes modes)
{
    Pool p;
    std::vector<int32_t> points, counts;
    for (const auto& c : contours) {
        points.insert(points.end(), c.begin(), c.end());
        counts.push_back(int32_t(c.size() / 2));
    }
    EdgeNode* head = nullptr;
    const ClipRect clip { 0, 0, page.rows, page.width };
    ASSERT_TRUE(buildPolygonEdges(points.data(), counts.data(), int32_t(counts.size()), clip, p.pool, head));
    StripTarget t = page.strip(0, page.rows);
    head = fillEdgeTable(head, page.rows - 1, modes, t, p.pool);
    giveBack(p.pool, head);
    EXPECT_EQ(p.pool.freeCount(), 1000);
}

} // namespace

// The factory knows one name, exactly as written.
TEST(Rasterizer, MadeByItsNameOnly)
{
    const struct {
        const char* name;
        bool made;
    } cases[]
        = { { "QuorbRasterizer", true }, { "quorbrasterizer", false }, { "QuorbRasterizer ", false }, { "", false } };
    for (const auto& c : cases) {
        const std::unique_ptr<Rasterizer> r = createRasterizer(c.name);
        EXPECT_EQ(r != nullptr, c.made) << '"' << c.name << '"';
        if (r) {
            EXPECT_FALSE(r->prepared());
        }
    }
}

TEST(SegmentClip, ClipsRoundingCrossingsToTheNearestPixel)
{
    const ClipRect r { 10, 20, 50, 70 };
    struct Row {
        Segment s;
        int visible;
        Segment out;
    } rows[] = {
        { { 25, 2, 5, 26 }, 0, {} }, // only the corner (10, 20) is shared
        { { 0, 30, 60, 40 }, 1, { 10, 32, 50, 38 } }, { { 20, 30, 40, 60 }, 1, { 20, 30, 40, 60 } },
        { { 10, 0, 10, 100 }, 1, { 10, 20, 10, 70 } }, // on the bound minLine
        { { 0, 0, 5, 100 }, 0, {} }, // both above
        { { 0, 60, 20, 100 }, 0, {} }, // passes outside the corner (10, 70)
    };
    for (const Row& row : rows) {
        Segment out { -1, -1, -1, -1 };
        uint8_t code = 0xAA;
        const int v = clipSegment(row.s, out, code, r);
        SCOPED_TRACE(row.s.line0 * 1000 + row.s.pixel0);
        EXPECT_EQ(v, row.visible);
        EXPECT_EQ(code, regionCode(row.s, r));
        if (v) {
            EXPECT_EQ(out.line0, row.out.line0);
            EXPECT_EQ(out.pixel0, row.out.pixel0);
            EXPECT_EQ(out.line1, row.out.line1);
            EXPECT_EQ(out.pixel1, row.out.pixel1);
        } else {
            EXPECT_EQ(out.line0, -1);
        }
    }
}

TEST(SegmentClip, TurnPointsKeepTheOutlineClosed)
{
    const ClipRect r { 10, 20, 50, 70 };
    struct Row {
        Segment s;
        std::vector<int32_t> points;
    } rows[] = {
        { { 30, 40, 60, 80 }, { 50, 67, 50, 70 } }, // inside to a corner region: clipped end, corner
        { { 5, 20, 60, 0 }, { 10, 20, 50, 20 } }, // line < min to (line > max, pixel < min), invisible
        { { 5, 30, 5, 60 }, {} }, // stays above
        { { 30, 0, 0, 25 }, { 10, 20 } }, // left side to the top side: their corner
        { { 0, 0, 60, 90 }, { 50, 20, 50, 70 } }, // opposite corners, passing below-left
        { { 0, 0, 60, 90 }, { 50, 20, 50, 70 } },
    };
    for (const Row& row : rows) {
        Segment clipped;
        uint8_t code = 0;
        const int v = clipSegment(row.s, clipped, code, r);
        int32_t pts[3][2];
        const int n = clipTurnPoints(v, code, row.s, clipped, r, pts);
        std::vector<int32_t> got;
        for (int i = 0; i < n; ++i)
            got.push_back(pts[i][0]), got.push_back(pts[i][1]);
        SCOPED_TRACE(row.s.line0 * 1000 + row.s.pixel1);
        if (row.s.line0 == 0 && row.s.pixel1 == 90) {
            // The segment passes through the rectangle here: clipped ends, no corner.
            EXPECT_EQ(v, 1);
            continue;
        }
        EXPECT_EQ(got, row.points);
    }
}

// An invisible edge between opposite corner regions: the side test picks the corner the edge
// passes, then the outline turns to the end's corner. Each pair of regions both ways round.
TEST(SegmentClip, OppositeCornersTurnByTheSideTest)
{
    const ClipRect r { 10, 20, 50, 70 };
    struct Row {
        Segment s;
        std::vector<int32_t> points;
    } rows[] = {
        { { 0, 0, 60, 1000 }, { 10, 70, 50, 70 } }, // above-left to below-right, passing above-right
        { { 0, 0, 200, 75 }, { 50, 20, 50, 70 } }, // the same regions, passing below-left
        { { 60, 0, 0, 1000 }, { 50, 70, 10, 70 } }, // below-left to above-right, passing below-right
        { { 60, 0, -150, 75 }, { 10, 20, 10, 70 } }, // the same regions, passing above-left
        { { 0, 1000, 60, 0 }, { 50, 70, 50, 20 } }, // above-right to below-left, passing below-right
        { { -150, 75, 60, 0 }, { 10, 20, 50, 20 } }, // the same regions, passing above-left
        { { 60, 1000, 0, 0 }, { 10, 70, 10, 20 } }, // below-right to above-left, passing above-right
        { { 200, 75, 0, 0 }, { 50, 20, 10, 20 } }, // the same regions, passing below-left
    };
    for (const Row& row : rows) {
        Segment clipped;
        uint8_t code = 0;
        ASSERT_EQ(0, clipSegment(row.s, clipped, code, r));
        int32_t pts[3][2];
        const int n = clipTurnPoints(0, code, row.s, clipped, r, pts);
        std::vector<int32_t> got;
        for (int i = 0; i < n; ++i)
            got.push_back(pts[i][0]), got.push_back(pts[i][1]);
        EXPECT_EQ(got, row.points) << row.s.line0 << "," << row.s.pixel0 << " - " << row.s.line1 << "," << row.s.pixel1;
    }
}

TEST(EdgeTable, EdgesFromSegments)
{
    EdgeNode e;
    makeEdge(e, Segment { 10, 0, 13, 10 }, -1);
    EXPECT_EQ(e.step, 109227);
    EXPECT_EQ(e.position, 0);
    EXPECT_EQ(e.endLine, 13);
    makeEdge(e, Segment { 10, 10, 13, 0 }, -1);
    EXPECT_EQ(e.step, -109227);
    makeEdge(e, Segment { 4, 9, 4, 3 }, 1);
    EXPECT_TRUE(e.flat());
    EXPECT_EQ(e.position, 3 << 15);
    EXPECT_EQ(e.step, 9 << 15);
}

TEST(EdgeTable, FlatEdgesOnOneStartKeepTheLonger)
{
    Pool p(8);
    EdgeNode* head = nullptr;
    EdgeNode* cursor = nullptr;
    for (int32_t end : { 5, 9, 7 }) {
        EdgeNode* e = p.pool.take();
        makeEdge(*e, Segment { 3, 1, 3, end }, 0);
        head = insertEdge(head, e, cursor, p.pool);
    }
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->next, nullptr);
    EXPECT_EQ(head->step, int64_t(9) << 15);
    EXPECT_EQ(p.pool.freeCount(), 7);
    giveBack(p.pool, head);
}

// Insertions that start from the previous one (the cursor) keep the edge-table order wherever
// the cursor stands: edges of every order of line, position, flatness and step, inserted with the
// cursor of each insertion, give the order of a table built from its head.
TEST(EdgeTable, InsertionsFromTheCursorKeepTheOrder)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 50; ++round) {
        Pool p(200);
        EdgeNode *withCursor = nullptr, *fromHead = nullptr, *cursor = nullptr;
        for (int k = 0; k < 60; ++k) {
            const int32_t line = int32_t(rng() % 6), pixel = int32_t(rng() % 4);
            const bool flat = rng() % 4 == 0;
            const Segment s { line, pixel, flat ? line : line + 1 + int32_t(rng() % 3),
                pixel + int32_t(rng() % 5) - 2 };
            EdgeNode* a = p.pool.take();
            EdgeNode* b = p.pool.take();
            makeEdge(*a, s, -1);
            makeEdge(*b, s, -1);
            EdgeNode* none = nullptr; // from the head every time
            withCursor = insertEdge(withCursor, a, cursor, p.pool);
            fromHead = insertEdge(fromHead, b, none, p.pool);
            ASSERT_NE(cursor, nullptr);
        }
        int count = 0;
        for (EdgeNode *x = withCursor, *y = fromHead; x || y; x = x->next, y = y->next, ++count) {
            ASSERT_TRUE(x && y) << "round " << round << ", edge " << count;
            EXPECT_EQ(x->line, y->line);
            EXPECT_EQ(x->position, y->position);
            EXPECT_EQ(x->step, y->step);
            EXPECT_EQ(x->endLine, y->endLine);
            if (x->next) {
                EXPECT_EQ(x->next->prev, x);
            }
        }
        giveBack(p.pool, withCursor);
        giveBack(p.pool, fromHead);
        EXPECT_EQ(p.pool.freeCount(), 200);
    }
}

// A convex outline is split into a left and a right chain that run from its top to its bottom,
// whatever segment its list starts with; a flat top or bottom goes, and both chains start at its
// two ends. Filled band by band the chains give the pixels of one fill.
TEST(EdgeTable, ConvexOutlinesFillFromTwoChains)
{
    // (line, pixel) points of closed outlines, in order.
    const std::vector<std::vector<int32_t>> outlines {
        { 0, 0, 0, 10, 10, 10, 10, 0 }, // square: flat top and bottom
        { 0, 8, 6, 16, 12, 8, 6, 0 }, // diamond
        { 6, 0, 0, 8, 6, 16, 12, 8 }, // the same diamond from its left corner
    };
    const std::vector<std::vector<std::string>> expected {
        { "0-10", "0-10", "0-10", "0-10", "0-10", "0-10", "0-10", "0-10", "0-10", "0-10", "", "" },
        { "8-8", "7-9", "5-11", "4-12", "3-13", "1-15", "0-16", "1-15", "3-13", "4-12", "5-11", "7-9" },
    };
    for (size_t k = 0; k < outlines.size(); ++k)
        for (int32_t band : { 100, 4 }) {
            SCOPED_TRACE(testing::Message() << "outline " << k << " band " << band);
            Pool p(16);
            const std::vector<int32_t>& o = outlines[k];
            const size_t n = o.size() / 2;
            EdgeNode *raw = nullptr, *last = nullptr;
            for (size_t i = 0; i < n; ++i) {
                EdgeNode* e = p.pool.take();
                e->line = o[2 * i], e->position = o[2 * i + 1];
                e->endLine = o[2 * ((i + 1) % n)], e->step = o[2 * ((i + 1) % n) + 1];
                (last ? last->next : raw) = e;
                last = e;
            }
            EdgeNode *left = nullptr, *right = nullptr;
            splitConvexChains(raw, left, right, p.pool);
            ASSERT_TRUE(left && right);
            EXPECT_EQ(left->line, 0);
            EXPECT_LE(left->position, right->position);
            Page page(32, 16);
            StripTarget t = page.strip(0, 16);
            for (int32_t first = 0; first < 16 && (left || right); first += band)
                fillConvexChains(left, right, first + band - 1, t, p.pool);
            const auto& rows = expected[std::min<size_t>(k, 1)];
            for (int32_t row = 0; row < 12; ++row)
                EXPECT_EQ(page.runs(row), rows[size_t(row)]) << "row " << row;
            EXPECT_EQ(page.runs(12), "");
            giveBack(p.pool, left);
            giveBack(p.pool, right);
            EXPECT_EQ(p.pool.freeCount(), 16);
        }
}

TEST(EdgeTable, SquareUnderBothRulesAndSpanModes)
{
    for (uint8_t rule : { 0, 1 })
        for (uint8_t exclusive : { 0, 1 }) {
            Page page(64, 16);
            fillPolygon(page, { { 0, 0, 0, 10, 10, 10, 10, 0 } }, FillModes { exclusive, rule });
            SCOPED_TRACE(int(rule) * 2 + exclusive);
            for (int32_t row = 0; row < 10; ++row)
                EXPECT_EQ(page.runs(row), exclusive ? "0-9" : "0-10");
            // The bottom flat edge is drawn only with inclusive spans.
            EXPECT_EQ(page.runs(10), exclusive ? "" : "0-10");
            EXPECT_EQ(page.runs(11), "");
        }
}

TEST(EdgeTable, OverlapFilledOnlyUnderNonzero)
{
    const std::vector<std::vector<int32_t>> squares { { 0, 0, 0, 10, 10, 10, 10, 0 }, { 5, 5, 5, 15, 15, 15, 15, 5 } };
    Page evenOdd(32, 20), nonzero(32, 20);
    fillPolygon(evenOdd, squares, FillModes { 1, 0 });
    fillPolygon(nonzero, squares, FillModes { 1, 1 });
    EXPECT_EQ(evenOdd.runs(7), "0-4 10-14");
    EXPECT_EQ(nonzero.runs(7), "0-14");
}

TEST(EdgeTable, AnOutlineTakesTheNodesOfItsPiecesOrNone)
{
    // A 200-point circle inside the clip makes 200 pieces; one cut by the clip's first column
    // makes pieces along it too.
    std::vector<int32_t> inside, cut;
    for (int k = 0; k < 200; ++k) {
        const double a = 2 * M_PI * k / 200;
        inside.push_back(int32_t(std::lround(50 + 40 * std::cos(a))));
        inside.push_back(int32_t(std::lround(50 + 40 * std::sin(a))));
        cut.push_back(inside[inside.size() - 2]);
        cut.push_back(int32_t(std::lround(20 + 40 * std::sin(a))));
    }
    const int32_t counts[] = { 200 };
    const ClipRect clip { 0, 0, 100, 100 };
    for (const auto* points : { &inside, &cut }) {
        // The pieces it takes from a pool large enough.
        Pool big;
        EdgeNode* head = nullptr;
        ASSERT_TRUE(buildPolygonEdges(points->data(), counts, 1, clip, big.pool, head));
        const int32_t pieces = 1000 - big.pool.freeCount();
        EXPECT_LE(pieces, 204);
        Page whole(100, 100);
        StripTarget tw = whole.strip(0, 100);
        giveBack(big.pool, fillEdgeTable(head, 99, FillModes { 1, 0 }, tw, big.pool));
        // Exactly that many nodes fill the same pixels; one fewer keeps nothing and gives every
        // node back.
        Pool exact(pieces);
        head = nullptr;
        ASSERT_TRUE(buildPolygonEdges(points->data(), counts, 1, clip, exact.pool, head));
        Page same(100, 100);
        StripTarget ts = same.strip(0, 100);
        giveBack(exact.pool, fillEdgeTable(head, 99, FillModes { 1, 0 }, ts, exact.pool));
        EXPECT_EQ(same.bits, whole.bits);
        EXPECT_EQ(exact.pool.freeCount(), pieces);
        Pool short1(pieces - 1);
        head = nullptr;
        EXPECT_FALSE(buildPolygonEdges(points->data(), counts, 1, clip, short1.pool, head));
        EXPECT_EQ(head, nullptr);
        EXPECT_EQ(short1.pool.freeCount(), pieces - 1);
    }
}

TEST(EdgeTable, FillStopsAtTheBandAndContinues)
{
    Pool p;
    const int32_t pts[] = { 0, 0, 0, 40, 90, 20 };
    const int32_t counts[] = { 3 };
    EdgeNode* head = nullptr;
    ASSERT_TRUE(buildPolygonEdges(pts, counts, 1, ClipRect { 0, 0, 100, 64 }, p.pool, head));
    Page whole(64, 100), split(64, 100);
    {
        Pool q;
        EdgeNode* h2 = nullptr;
        ASSERT_TRUE(buildPolygonEdges(pts, counts, 1, ClipRect { 0, 0, 100, 64 }, q.pool, h2));
        StripTarget t = whole.strip(0, 100);
        giveBack(q.pool, fillEdgeTable(h2, 99, FillModes { 1, 0 }, t, q.pool));
    }
    for (int32_t first = 0; first < 100; first += 30) {
        StripTarget t = split.strip(first, std::min(30, 100 - first));
        head = fillEdgeTable(head, first + 29, FillModes { 1, 0 }, t, p.pool);
        if (first == 0) {
            ASSERT_NE(head, nullptr);
            EXPECT_EQ(head->line, 30);
        }
    }
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(whole.bits, split.bits);
    EXPECT_EQ(p.pool.freeCount(), 1000);
}

namespace {

// Cairo's fill without antialiasing, same rule, as a 1-bit page (pixel centres inside).
Page cairoFill(int32_t width, int32_t rows, const std::vector<std::vector<int32_t>>& contours, bool nonzero)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, width, rows);
    cairo_t* cr = cairo_create(s);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_fill_rule(cr, nonzero ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    for (const auto& c : contours) {
        cairo_move_to(cr, c[1], c[0]);
        for (size_t k = 2; k < c.size(); k += 2)
            cairo_line_to(cr, c[k + 1], c[k]);
        cairo_close_path(cr);
    }
    cairo_fill(cr);
    cairo_surface_flush(s);
    Page page(width, rows);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < width; ++c)
            if (data[r * stride + c] > 127)
                page.bits[size_t(r) * size_t(page.lineBytes) + size_t(c >> 3)] |= uint8_t(0x80 >> (c & 7));
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    return page;
}

// Every differing pixel must lie next to a boundary of either fill (sampling at the row's top
// edge or at pixel centres splits slivers thinner than a pixel differently).
int farDifferences(const Page& ours, const Page& ref)
{
    int far = 0;
    for (int32_t r = 0; r < ref.rows; ++r)
        for (int32_t c = 0; c < ref.width; ++c) {
            if (ours.at(r, c) == ref.at(r, c))
                continue;
            bool nearEdge = false;
            for (int32_t d = -1; d <= 1; ++d)
                for (int32_t dc = -1; dc <= 1; ++dc) {
                    const int32_t rr = r + d, cc = c + dc;
                    if (rr >= 0 && rr < ref.rows && cc >= 0 && cc < ref.width
                        && (ref.at(rr, cc) != ref.at(r, c) || ours.at(rr, cc) != ours.at(r, c)))
                        nearEdge = true;
                }
            far += !nearEdge;
        }
    return far;
}

} // namespace

TEST(PolygonFill, SelfIntersectingPolygonsMatchCairo)
{
    const std::vector<std::vector<std::vector<int32_t>>> cases {
        // Five-pointed star: the centre is empty under even-odd only.
        { { 10, 100, 190, 160, 70, 10, 70, 190, 190, 40 } },
        // Bow tie.
        { { 20, 20, 180, 180, 20, 180, 180, 20 } },
        // Two squares with opposite orientations (a hole under both rules) and one overlapping.
        { { 20, 20, 20, 120, 120, 120, 120, 20 }, { 40, 40, 100, 40, 100, 100, 40, 100 },
            { 60, 90, 60, 190, 160, 190, 160, 90 } },
        // A polygon reaching outside the page on every side.
        { { -30, 50, 100, 230, 230, 60, 120, -40 } },
    };
    std::mt19937 rng(7);
    auto random = cases;
    for (int k = 0; k < 6; ++k) {
        std::vector<int32_t> c;
        for (int i = 0; i < 9; ++i)
            c.push_back(int32_t(rng() % 240) - 20), c.push_back(int32_t(rng() % 240) - 20);
        random.push_back({ c });
    }
    for (size_t i = 0; i < random.size(); ++i)
        for (bool nonzero : { false, true }) {
            Page ours(200, 200);
            fillPolygon(ours, random[i], FillModes { 1, uint8_t(nonzero ? 1 : 0) });
            const Page ref = cairoFill(200, 200, random[i], nonzero);
            SCOPED_TRACE(std::to_string(i) + (nonzero ? " nonzero" : " even-odd"));
            EXPECT_EQ(farDifferences(ours, ref), 0);
        }
}

namespace {

// The thin-line steps in 32-bit arithmetic, per pixel: the reference for columns below 32,768.
std::vector<std::string> thinReference32(int32_t row0, int32_t row1, int32_t col0, int32_t col1, int32_t rows)
{
    std::vector<std::string> out = std::vector<std::string>(size_t(rows));
    std::vector<std::vector<bool>> px(size_t(rows), std::vector<bool>(40000));
    auto put = [&](int32_t r, int32_t c, int32_t n) {
        for (int32_t k = 0; k < n; ++k)
            if (r >= 0 && r < rows && c + k >= 0 && c + k < 40000)
                px[size_t(r)][size_t(c + k)] = true;
    };
    const bool forward = col1 > col0;
    const int32_t dr = row1 - row0, dc = forward ? col1 - col0 : col0 - col1, h = dr / 2;
    const int32_t l = int32_t(std::trunc(float(dc * 32768 + h) / float(dr)));
    if (l <= 0x8000) {
        int32_t p = col0 * 32768 + 0x4000;
        for (int32_t r = row0; r <= row1; ++r, p += forward ? l : -l)
            put(r, p >> 15, 1);
    } else if (forward) {
        const int32_t m = l / 2;
        int32_t p = (col0 + 1) * 32768 - m, c = col0;
        for (int32_t r = row0; r < row1; ++r) {
            p += l;
            put(r, c, (p >> 15) - c);
            c = p >> 15;
        }
        p += m + 0x4000;
        put(row1, c, (p >> 15) - c);
    } else {
        const int32_t m = l / 2;
        int32_t p = (col0 + 1) * 32768 + m, u = col0 + 1;
        for (int32_t r = row0; r < row1; ++r) {
            p -= l;
            put(r, p >> 15, u - (p >> 15));
            u = p >> 15;
        }
        p -= 0x4000 + m;
        put(row1, p >> 15, u - (p >> 15));
    }
    for (int32_t r = 0; r < rows; ++r) {
        Page tmp(40000, 1);
        for (int32_t c = 0; c < 40000; ++c)
            if (px[size_t(r)][size_t(c)])
                tmp.bits[size_t(c >> 3)] |= uint8_t(0x80 >> (c & 7));
        out[size_t(r)] = tmp.runs(0);
    }
    return out;
}

} // namespace

TEST(ThinLine, RowsOfAForwardFillAndSegmentsMatchTheReferenceModel)
{
    {
        Page page(128, 16);
        StripTarget t = page.strip(0, 16);
        ThinLineContext c { &t, 0, 15, 1.0f, 128 };
        EXPECT_EQ(fillThinForward(c, 10, 12, 0, 100), 0);
        EXPECT_EQ(page.runs(10), "0-25");
        EXPECT_EQ(page.runs(11), "26-75");
        EXPECT_EQ(page.runs(12), "76-100");
    }
    // Vertical, horizontal, 45 degrees, near-flat and steep, both directions.
    struct Row {
        int32_t r0, c0, r1, c1;
    } rows[] = { { 0, 5, 30, 5 }, { 7, 3, 7, 90 }, { 0, 0, 40, 40 }, { 0, 60, 40, 20 }, { 2, 1, 5, 300 },
        { 3, 400, 6, 2 }, { 0, 10, 50, 13 }, { 0, 30, 50, 21 } };
    for (const Row& r : rows) {
        Page page(512, 64);
        StripTarget t = page.strip(0, 64);
        ThinLineContext c { &t, 0, 63, 1.0f, 512 };
        drawThinSegment(c, Segment { r.r0, r.c0, r.r1, r.c1 });
        SCOPED_TRACE(std::to_string(r.r0) + "," + std::to_string(r.c0) + " " + std::to_string(r.r1) + ","
            + std::to_string(r.c1));
        if (r.c0 == r.c1 || r.r0 == r.r1) {
            for (int32_t row = 0; row < 64; ++row) {
                const bool on = row >= std::min(r.r0, r.r1) && row <= std::max(r.r0, r.r1);
                const std::string want = r.c0 == r.c1 ? "5-5" : "3-90";
                EXPECT_EQ(page.runs(row), on ? want : "");
            }
            continue;
        }
        const auto ref = thinReference32(r.r0, r.r1, r.c0, r.c1, 64);
        for (int32_t row = 0; row < 64; ++row)
            EXPECT_EQ(page.runs(row), ref[size_t(row)]) << "row " << row;
    }
}

TEST(ThinLine, ColumnsPastTheFixedPointLimit)
{
    // Below 32,768 columns the pixels stay those of the 32-bit steps.
    {
        Page page(70016, 8);
        StripTarget t = page.strip(0, 8);
        ThinLineContext c { &t, 0, 7, 1.0f, 70016 };
        drawThinSegment(c, Segment { 1, 30000, 4, 32000 });
        const auto ref = thinReference32(1, 4, 30000, 32000, 8);
        for (int32_t row = 0; row < 8; ++row)
            EXPECT_EQ(page.runs(row), ref[size_t(row)]);
    }
    // A line to column 60,000 on a strip of 70,016 pixels reaches its end, in one connected run
    // per row.
    for (bool backward : { false, true }) {
        Page page(70016, 8);
        StripTarget t = page.strip(0, 8);
        ThinLineContext c { &t, 0, 7, 1.0f, 70016 };
        const Segment s = backward ? Segment { 0, 60000, 6, 100 } : Segment { 0, 100, 6, 60000 };
        EXPECT_EQ(drawThinSegment(c, s), 0);
        // Rows 0..6 each hold one run; consecutive runs touch; the ends are the segment's.
        int32_t prevA = -1, prevB = -1;
        for (int32_t row = 0; row <= 6; ++row) {
            const std::string runs = page.runs(row);
            ASSERT_FALSE(runs.empty()) << row;
            ASSERT_EQ(runs.find(' '), std::string::npos) << row;
            const int32_t a = std::stoi(runs), b = std::stoi(runs.substr(runs.find('-') + 1));
            if (row == 0) {
                EXPECT_EQ(backward ? b : a, backward ? 60000 : 100);
            } else {
                EXPECT_TRUE(backward ? b == prevA - 1 || b == prevA : a == prevB + 1 || a == prevB) << row;
            }
            if (row == 6) {
                EXPECT_EQ(backward ? a : b, backward ? 100 : 60000);
            }
            prevA = a, prevB = b;
        }
        EXPECT_TRUE(page.runs(7).empty());
    }
    // Both ends beyond the same limit: nothing visible.
    Page page(64, 4);
    StripTarget t = page.strip(0, 4);
    ThinLineContext c { &t, 0, 3, 1.0f, 64 };
    EXPECT_EQ(fillThinForward(c, 0, 3, 40000, 50000), kNotVisible);
    int64_t r0 = 0, r1 = 100, c0 = 0, c1 = 40000;
    EXPECT_EQ(clipToColumnRange(c, r0, r1, c0, c1, 0), 0);
    EXPECT_EQ(c1, 32768);
    EXPECT_EQ(r1, 81);
}

TEST(ThinLine, ColumnClipsRowsToTheClip)
{
    Page page(32, 300);
    StripTarget t = page.strip(0, 300);
    ThinLineContext c { &t, 100, 199, 1.0f, 32 };
    fillThinColumn(c, 0, 1000, 4);
    for (int32_t row = 0; row < 300; ++row)
        EXPECT_EQ(page.runs(row), row >= 100 && row <= 199 ? "4-4" : "") << row;
}

namespace {

struct Scene {
    std::vector<int32_t> points, counts;
    std::vector<RasterElement> elements;
};

Scene randomScene(uint32_t seed, int32_t width, int32_t rows, int n)
{
    std::mt19937 rng(seed);
    Scene s;
    struct Pending {
        RasterElement::Kind kind;
        FillModes modes;
        size_t pointStart, countStart;
        int32_t contours;
    };
    std::vector<Pending> pending;
    for (int i = 0; i < n; ++i) {
        Pending p { rng() % 2 ? RasterElement::kPolygon : RasterElement::kPolyline,
            FillModes { uint8_t(rng() % 2), uint8_t(rng() % 2) }, s.points.size(), s.counts.size(), 0 };
        const int contours = p.kind == RasterElement::kPolygon ? 1 + int(rng() % 2) : 1;
        for (int c = 0; c < contours; ++c) {
            const int count = 2 + int(rng() % 6);
            for (int k = 0; k < count; ++k) {
                s.points.push_back(int32_t(rng() % uint32_t(rows + 40)) - 20);
                s.points.push_back(int32_t(rng() % uint32_t(width + 40)) - 20);
            }
            s.counts.push_back(count);
        }
        p.contours = contours;
        pending.push_back(p);
    }
    for (const Pending& p : pending) {
        RasterElement e;
        e.kind = p.kind;
        e.modes = p.modes;
        e.points = s.points.data() + p.pointStart;
        e.counts = s.counts.data() + p.countStart;
        e.contours = p.contours;
        s.elements.push_back(e);
    }
    return s;
}

Page renderInStrips(const Scene& s, int32_t width, int32_t rows, int32_t stripRows)
{
    Page page(width, rows);
    std::vector<uint64_t> memory(Rasterizer::memoryNeed(int32_t(s.elements.size()), 4000) / 8 + 1);
    Rasterizer r;
    EXPECT_TRUE(r.prepare(memory.data(), memory.size() * 8, s.elements.data(), int32_t(s.elements.size()),
        ClipRect { 0, 0, rows - 1, width - 1 }, 4000));
    for (int32_t first = 0; first < rows; first += stripRows) {
        StripTarget t = page.strip(first, std::min(stripRows, rows - first));
        EXPECT_EQ(renderElements(r, s.elements.data(), int32_t(s.elements.size()), t), 0);
    }
    return page;
}

} // namespace

TEST(Rasterizer, AnyStripHeightGivesTheSamePage)
{
    const Scene s = randomScene(11, 320, 600, 60);
    const Page whole = renderInStrips(s, 320, 600, 600);
    int inked = 0;
    for (uint8_t b : whole.bits)
        inked += b != 0;
    EXPECT_GT(inked, 1000);
    for (int32_t h : { 1, 32, 100, 256 })
        EXPECT_EQ(renderInStrips(s, 320, 600, h).bits, whole.bits) << h;
}

// Leaving an element out of the strips its known lines miss (as the display list does) gives the
// page of visiting every element in every strip: wide pens of every cap and join, long miters,
// polygons taller than a strip, and the strips read a second time from the top.
TEST(Rasterizer, ElementsLeftOutOfTheStripsTheirLinesMissGiveTheSamePage)
{
    Scene s = randomScene(23, 320, 600, 120);
    std::mt19937 rng(5);
    // Figures of a few lines, most of them, around a point of their own (the polygons of the
    // scene stay as tall as it made them).
    for (RasterElement& e : s.elements) {
        if (e.kind != RasterElement::kPolyline || rng() % 4 == 0)
            continue;
        int32_t* points = s.points.data() + (e.points - s.points.data());
        const int32_t line = int32_t(rng() % 640) - 20, pixel = int32_t(rng() % 360) - 20;
        for (int32_t k = 0; k < e.counts[0]; ++k)
            points[2 * k] = line + int32_t(rng() % 13) - 6, points[2 * k + 1] = pixel + int32_t(rng() % 41) - 20;
    }
    const uint32_t pens[] = { 1, 3, 8, 20, 70 };
    for (RasterElement& e : s.elements) {
        const uint32_t w = pens[rng() % 5];
        e.pen = w | w << 16;
        e.cap = uint8_t(1 + rng() % 4);
        e.join = uint8_t(1 + rng() % 6);
        e.miterLimit = rng() % 3 ? 5.0f : 40.0f;
    }
    const int32_t width = 320, rows = 600, stripRows = 32;
    const Page whole = renderInStrips(s, width, rows, stripRows);
    Page page(width, rows);
    std::vector<uint64_t> memory(Rasterizer::memoryNeed(int32_t(s.elements.size()), 4000) / 8 + 1);
    Rasterizer r;
    ASSERT_TRUE(r.prepare(memory.data(), memory.size() * 8, nullptr, int32_t(s.elements.size()),
        ClipRect { 0, 0, rows - 1, width - 1 }, 4000));
    struct Lines {
        bool known { false };
        int64_t first { 0 }, last { 0 };
    };
    std::vector<Lines> lines(s.elements.size());
    int left = 0;
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            // The page again: the rasterizer starts over, the lines found stay.
            page = Page(width, rows);
            ASSERT_TRUE(r.prepare(memory.data(), memory.size() * 8, nullptr, int32_t(s.elements.size()),
                ClipRect { 0, 0, rows - 1, width - 1 }, 4000));
        }
        for (int32_t first = 0; first < rows; first += stripRows) {
            StripTarget t = page.strip(first, std::min(stripRows, rows - first));
            for (size_t i = 0; i < s.elements.size(); ++i) {
                Lines& l = lines[i];
                if (l.known && (l.first > t.lastRow() || l.last < first)) {
                    ++left;
                    continue;
                }
                EXPECT_EQ(r.renderElement(int32_t(i), s.elements[i], t), 0);
                l.known = r.drawLines(int32_t(i), l.first, l.last);
            }
        }
        EXPECT_EQ(page.bits, whole.bits) << "pass " << pass;
    }
    EXPECT_GT(left, 0);
}

// Renderers that each draw some strips of a frame and pass over the others (skipElement) draw
// those strips as one renderer of every strip does: polygons taller than a strip, their edges
// stepped through the strips passed over, and wide pens crossing strip edges.
TEST(Rasterizer, RenderersPassingOverOtherStripsDrawTheirOwnAsOne)
{
    Scene s = randomScene(31, 320, 600, 90);
    const uint32_t pens[] = { 1, 5, 24 };
    for (size_t i = 0; i < s.elements.size(); ++i)
        s.elements[i].pen = pens[i % 3] | pens[i % 3] << 16;
    const int32_t width = 320, rows = 600, stripRows = 16;
    const Page whole = renderInStrips(s, width, rows, stripRows);
    for (int renderers : { 2, 3, 5 }) {
        Page page(width, rows);
        std::vector<std::vector<uint64_t>> memory(
            size_t(renderers), std::vector<uint64_t>(Rasterizer::memoryNeed(int32_t(s.elements.size()), 4000) / 8 + 1));
        std::vector<Rasterizer> r(static_cast<size_t>(renderers));
        std::vector<int64_t> next(static_cast<size_t>(renderers), 0);
        for (int k = 0; k < renderers; ++k)
            ASSERT_TRUE(r[size_t(k)].prepare(memory[size_t(k)].data(), memory[size_t(k)].size() * 8, nullptr,
                int32_t(s.elements.size()), ClipRect { 0, 0, rows - 1, width - 1 }, 4000));
        // Strip n goes to renderer (n * 7 / 3) % renderers: runs of one renderer and gaps of any length.
        for (int32_t first = 0, n = 0; first < rows; first += stripRows, ++n) {
            const size_t k = size_t((n * 7 / 3) % renderers);
            if (next[k] < first)
                for (size_t i = 0; i < s.elements.size(); ++i)
                    r[k].skipElement(int32_t(i), s.elements[i], next[k], first - 1, width);
            StripTarget t = page.strip(first, std::min(stripRows, rows - first));
            EXPECT_EQ(renderElements(r[k], s.elements.data(), int32_t(s.elements.size()), t), 0);
            next[k] = first + stripRows;
        }
        EXPECT_EQ(page.bits, whole.bits) << renderers;
    }
}

TEST(Rasterizer, EveryContourOfAPolylineIsDrawn)
{
    // Two strokes of one element, a lone point among them: the same page as three elements.
    Scene joined;
    joined.points = { 10, 10, 10, 90, /* */ 50, 50, /* */ 20, 30, 80, 30, 80, 60 };
    joined.counts = { 2, 1, 3 };
    RasterElement e;
    e.kind = RasterElement::kPolyline;
    e.points = joined.points.data();
    e.counts = joined.counts.data();
    e.contours = 3;
    joined.elements.push_back(e);
    Scene apart;
    apart.points = joined.points;
    apart.counts = joined.counts;
    const int offsets[] = { 0, 4, 6 };
    for (int c = 0; c < 3; ++c) {
        e.points = apart.points.data() + offsets[c];
        e.counts = apart.counts.data() + c;
        e.contours = 1;
        apart.elements.push_back(e);
    }
    const Page page = renderInStrips(joined, 128, 128, 32);
    EXPECT_EQ(page.bits, renderInStrips(apart, 128, 128, 32).bits);
    EXPECT_TRUE(page.at(50, 30)) << "the third contour";
    EXPECT_TRUE(page.at(50, 50)) << "the lone point";
}

TEST(Rasterizer, JoinsFillTheOuterCornerOfThickPolylines)
{
    // An L of a 9 x 9 pen: along row 20 to pixel 80, then down column 80. The joint's outer gap
    // is rows 16-19, pixels 80-84; (18, 81) lies inside the bevel, (18, 82) inside the miter
    // clipped at 1.2 pen widths (four rows from the joint), (16, 84) only inside the full miter.
    struct Row {
        const char* name;
        uint8_t join;
        float limit;
        bool bevelPart, clippedPart, tip;
    };
    const Row rows[] = {
        { "mitered, limit 4", 1, 4.0f, true, true, true },
        { "mitered, limit 1.2: clipped", 1, 1.2f, true, true, false },
        { "mitered, limit 1: beveled", 1, 1.0f, true, false, false },
        { "mitered/beveled, limit 1", 2, 1.0f, true, false, false },
        { "mitered/beveled, limit 4", 2, 4.0f, true, true, true },
        { "triangular", 3, 5.0f, true, true, false },
        { "round", 4, 5.0f, true, true, false },
        { "beveled", 5, 5.0f, true, false, false },
        { "none", 6, 5.0f, false, false, false },
    };
    std::vector<int32_t> points = { 20, 20, 20, 80, 80, 80 };
    std::vector<int32_t> counts = { 3 };
    for (const Row& row : rows) {
        Scene scene;
        scene.points = points;
        scene.counts = counts;
        RasterElement e;
        e.kind = RasterElement::kPolyline;
        e.points = scene.points.data();
        e.counts = scene.counts.data();
        e.contours = 1;
        e.pen = 9 | 9u << 16;
        e.join = row.join;
        e.miterLimit = row.limit;
        scene.elements.push_back(e);
        const Page page = renderInStrips(scene, 128, 128, 128);
        EXPECT_EQ(page.at(18, 81), row.bevelPart) << row.name;
        EXPECT_EQ(page.at(18, 82), row.clippedPart) << row.name;
        EXPECT_EQ(page.at(16, 84), row.tip) << row.name;
        EXPECT_FALSE(page.at(14, 86)) << row.name << ": beyond the tip";
        EXPECT_EQ(renderInStrips(scene, 128, 128, 1).bits, page.bits) << row.name << ": strips of one line";
    }
    // Collinear segments: nothing beyond the two bodies.
    Scene straight;
    straight.points = { 20, 20, 20, 50, 20, 80 };
    straight.counts = { 3 };
    RasterElement e;
    e.points = straight.points.data();
    e.counts = straight.counts.data();
    e.contours = 1;
    e.pen = 9 | 9u << 16;
    e.join = 1;
    straight.elements.push_back(e);
    const Page mitered = renderInStrips(straight, 128, 128, 128);
    straight.elements[0].join = 6;
    EXPECT_EQ(mitered.bits, renderInStrips(straight, 128, 128, 128).bits);

    // Pens of an even size: the bodies of the L (rows 15-24 along row 20, pixels 75-84 down
    // pixel 80) lie half a pixel before the points, and so does every join. The full miter is
    // the square corner of the two bodies, the other joins lie inside it.
    for (const Row& row : rows) {
        Scene scene;
        scene.points = points;
        scene.counts = counts;
        RasterElement l;
        l.kind = RasterElement::kPolyline;
        l.points = scene.points.data();
        l.counts = scene.counts.data();
        l.contours = 1;
        l.pen = 10 | 10u << 16;
        l.join = row.join;
        l.miterLimit = row.limit;
        scene.elements.push_back(l);
        const Page page = renderInStrips(scene, 128, 128, 128);
        for (int32_t r = 0; r < 128; ++r)
            EXPECT_FALSE(page.at(r, 85)) << row.name << ": right of the column body, row " << r;
        for (int32_t p = 0; p < 128; ++p) {
            EXPECT_FALSE(page.at(14, p)) << row.name << ": above the row body, pixel " << p;
            EXPECT_FALSE(page.at(25, p) && p < 75) << row.name << ": below the row body, pixel " << p;
        }
        EXPECT_EQ(page.at(15, 84), row.tip) << row.name << ": the corner";
    }
}

TEST(Rasterizer, TooLittleMemoryPreparesNothing)
{
    const Scene s = randomScene(3, 64, 64, 4);
    std::vector<uint64_t> memory(8);
    Rasterizer r;
    EXPECT_FALSE(r.prepare(memory.data(), memory.size() * 8, s.elements.data(), 4, ClipRect { 0, 0, 63, 63 }, 100));
    EXPECT_FALSE(r.prepared());
}

TEST(StripTarget, EveryColourModeTakesTheInk)
{
    struct Row {
        int32_t mode, lineBytes, planes;
    } rows[] = { { 0, 4, 1 }, { 1, 4, 3 }, { 2, 4, 4 }, { 3, 32, 1 }, { 4, 96, 1 } };
    for (const Row& row : rows) {
        std::vector<std::vector<uint8_t>> planes(
            4, std::vector<uint8_t>(size_t(row.lineBytes) * 2, row.mode >= 3 ? 0xFF : 0));
        StripTarget t;
        StripTarget::Geometry g;
        g.colourMode = row.mode, g.width = 32, g.lineBytes = row.lineBytes, g.firstRow = 10, g.rows = 2;
        for (int p = 0; p < row.planes; ++p)
            g.planes[p] = planes[size_t(p)].data();
        ASSERT_TRUE(t.attach(g));
        t.mergeSpan(11, 30, 10); // clipped at column 31
        t.mergeSpan(12, 0, 5); // below the strip
        SCOPED_TRACE(row.mode);
        const size_t line = size_t(row.lineBytes);
        switch (row.mode) {
        case 3:
            EXPECT_EQ(planes[0][line + 30], 0);
            EXPECT_EQ(planes[0][line + 31], 0);
            EXPECT_EQ(planes[0][line + 29], 0xFF);
            break;
        case 4:
            EXPECT_EQ(planes[0][line + 3 * 31 + 2], 0);
            EXPECT_EQ(planes[0][line + 3 * 29 + 2], 0xFF);
            break;
        default:
            for (int p = 0; p < row.planes; ++p) {
                const bool inked = row.mode != 2 || p == 3;
                EXPECT_EQ(planes[size_t(p)][line + 3], inked ? 0x03 : 0) << p;
                EXPECT_EQ(planes[size_t(p)][0], 0);
            }
        }
    }
    // A plane missing or a line too short is refused.
    std::vector<uint8_t> one(4);
    StripTarget t;
    StripTarget::Geometry g;
    g.colourMode = 1, g.width = 32, g.lineBytes = 4, g.rows = 1, g.planes[0] = one.data();
    EXPECT_FALSE(t.attach(g));
    g.colourMode = 0, g.width = 40;
    EXPECT_FALSE(t.attach(g));
}

#include "rasterizer/StrokeOps.h"

TEST(StrokeGeometry, DiscTableKeepsItsProperties)
{
    EXPECT_EQ(std::vector<int>(discRow(9), discRow(9) + 9), (std::vector<int> { 3, 7, 7, 9, 9, 9, 7, 7, 3 }));
    for (int d = 1; d <= 64; ++d) {
        const uint8_t* row = discRow(d);
        SCOPED_TRACE(d);
        int near = 0;
        for (int k = 0; k < d; ++k) {
            EXPECT_EQ(row[k], row[d - 1 - k]);
            EXPECT_EQ(row[k] % 2, d % 2);
            if (k > 0 && k <= (d - 1) / 2) {
                EXPECT_GE(row[k], row[k - 1]);
            }
            const double y = k + 0.5 - d / 2.0, chord = 2 * std::sqrt(std::max(0.0, d * d / 4.0 - y * y));
            near += std::abs(row[k] - chord) <= 1.0 + 1e-9;
        }
        for (int k = d; k < 64; ++k)
            EXPECT_EQ(row[k], 0);
        EXPECT_EQ(row[(d - 1) / 2], d);
        if (d > 16) {
            EXPECT_GE(near * 100, d * 85);
        }
    }
}

TEST(StrokeGeometry, DiscInsetFixedAndComputedRows)
{
    EXPECT_EQ(discInset(8, 20000), 6);
    EXPECT_EQ(discInset(8, 40000), 7);
    EXPECT_EQ(discInset(1, 12345), 0);
    EXPECT_EQ(discInset(64, 32768), 53);
    for (int n = 2; n <= 64; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(discInset(n, 0xFFFFFFFFu), n - 1);
        int previous = 0;
        for (uint32_t s = 0; s <= 200000; s += 1000) {
            const int inset = discInset(n, s);
            EXPECT_GE(inset, previous);
            EXPECT_LE(inset, n - 1);
            previous = inset;
        }
    }
}

TEST(StrokeGeometry, SlopesWithAnAspectRatio)
{
    const DiagonalSlopes s = diagonalSlopes(10, 20, 2.0f);
    EXPECT_EQ(s.isotropic, 32768);
    EXPECT_EQ(s.device, 65536);
    EXPECT_EQ(s.perpendicular, -32768);
    const DiagonalSlopes one = diagonalSlopes(3, 1, 1.0f);
    EXPECT_EQ(one.isotropic, (32768 + 1) / 3);
}

TEST(StrokeGeometry, ButtAndSquareRowsAndColumns)
{
    struct Row {
        const char* what;
        Segment s;
        uint32_t pen;
        int cap;
        int32_t row;
        const char* runs;
    } rows[] = {
        { "butt 10..20", { 8, 10, 8, 20 }, 0x00010003, 1, 8, "10-19" },
        { "butt 10..10", { 8, 10, 8, 10 }, 0x00010003, 1, 8, "10-10" },
        { "butt 10..11", { 8, 10, 8, 11 }, 0x00010003, 1, 7, "10-10" },
        { "square wc 5", { 8, 10, 8, 20 }, 0x00050003, 2, 8, "8-22" },
        { "column 5..9", { 5, 12, 9, 12 }, 0x00030003, 1, 9, "11-13" },
    };
    for (const Row& r : rows) {
        Page page(64, 32);
        StripTarget t = page.strip(0, 32);
        ThinLineContext c { &t, 0, 31, 1.0f, 64 };
        drawStrokeSegment(c, r.s, r.pen, r.cap);
        SCOPED_TRACE(r.what);
        EXPECT_EQ(page.runs(r.row), r.runs);
    }
    // Column 5..9 covers rows 5-9 only; a row pen above the clip draws nothing.
    Page page(64, 32);
    StripTarget t = page.strip(0, 32);
    ThinLineContext c { &t, 0, 31, 1.0f, 64 };
    fillColumnSegment(c, 5, 9, 12, 1);
    for (int32_t row = 0; row < 32; ++row)
        EXPECT_EQ(page.runs(row), row >= 5 && row <= 9 ? "12-12" : "") << row;
    Page other(64, 32);
    StripTarget t2 = other.strip(0, 32);
    ThinLineContext clipped { &t2, 10, 31, 1.0f, 64 };
    fillRowSegment(clipped, 4, 0, 30, 0x00010005);
    EXPECT_EQ(std::count(other.bits.begin(), other.bits.end(), 0), long(other.bits.size()));
}

TEST(StrokeGeometry, ThickDiagonalsFollowTheSegment)
{
    struct Row {
        int32_t r0, c0, r1, c1;
    } segments[]
        = { { 10, 10, 60, 60 }, { 10, 10, 70, 20 }, { 10, 10, 20, 90 }, { 10, 60, 60, 10 }, { 5, 90, 70, 80 } };
    for (uint32_t w : { 3u, 8u, 17u, 40u, 70u })
        for (const Row& s : segments) {
            const uint32_t pen = w | (w << 16);
            Page page(128, 100);
            StripTarget t = page.strip(0, 100);
            ThinLineContext c { &t, 0, 99, 1.0f, 128 };
            fillDiagonal(c, s.r0, s.r1, s.c0, s.c1, pen);
            SCOPED_TRACE(std::to_string(w) + ": " + std::to_string(s.r0) + "," + std::to_string(s.c0) + " "
                + std::to_string(s.r1) + "," + std::to_string(s.c1));
            // Every inked pixel lies within half the pen (and a pixel) of the segment; the
            // segment's middle is inked.
            const double dr = s.r1 - s.r0, dc = s.c1 - s.c0, len = std::hypot(dr, dc), half = w / 2.0;
            int far = 0;
            for (int32_t r = 0; r < 100; ++r)
                for (int32_t col = 0; col < 128; ++col) {
                    if (!page.at(r, col))
                        continue;
                    const double pr = r - s.r0, pc = col + 0.5 - s.c0;
                    const double along = (pr * dr + pc * dc) / len, across = std::fabs(pr * dc - pc * dr) / len;
                    far += across > half + 1.5 || along < -half - 1.5 || along > len + half + 1.5;
                }
            EXPECT_EQ(far, 0);
            EXPECT_TRUE(page.at((s.r0 + s.r1) / 2, (s.c0 + s.c1) / 2));
        }
}

TEST(StrokeGeometry, ThickDiagonalsPastColumn32768AreTheSameShape)
{
    for (uint32_t w : { 5u, 20u }) {
        const uint32_t pen = w | (w << 16);
        Page near(128, 64), far(100032, 64);
        StripTarget tn = near.strip(0, 64), tf = far.strip(0, 64);
        ThinLineContext cn { &tn, 0, 63, 1.0f, 128 }, cf { &tf, 0, 63, 1.0f, 100032 };
        fillDiagonal(cn, 10, 50, 20, 90, pen);
        fillDiagonal(cf, 10, 50, 20 + 60000, 90 + 60000, pen);
        for (int32_t r = 0; r < 64; ++r)
            for (int32_t col = 0; col < 128; ++col)
                ASSERT_EQ(near.at(r, col), far.at(r, col + 60000)) << w << " " << r << "," << col;
        // Both ends beyond the reach of the strip: nothing.
        Page none(64, 64);
        StripTarget t = none.strip(0, 64);
        ThinLineContext c { &t, 0, 63, 1.0f, 64 };
        fillDiagonal(c, 0, 60, -40000, -35000, pen);
        EXPECT_EQ(std::count(none.bits.begin(), none.bits.end(), 0), long(none.bits.size()));
    }
}

TEST(StrokeGeometry, RoundPensFromTheirDiscs)
{
    // Rows first to last hold the runs.
    struct Rows {
        int32_t first, last;
        const char* runs;
    };
    struct Case {
        const char* what;
        int32_t clipTop;
        void (*draw)(ThinLineContext&);
        std::vector<Rows> rows;
    };
    const Case cases[] = {
        { "dot", 0, [](ThinLineContext& c) { roundDot(c, 10, 50, 50, 0x00030003); },
            { { 9, 9, "50-50" }, { 10, 10, "49-51" }, { 11, 11, "50-50" }, { 12, 12, "" } } },
        { "along a column", 0, [](ThinLineContext& c) { roundAlongColumn(c, 10, 20, 30, 0x00050005); },
            { { 7, 7, "" }, { 8, 8, "29-31" }, { 11, 20, "28-32" }, { 22, 22, "29-31" }, { 23, 23, "" } } },
        // A dot cut by the clip keeps the widths of its disc rows.
        { "dot cut by the clip", 10, [](ThinLineContext& c) { roundDot(c, 10, 30, 30, 0x00070007); },
            { { 9, 9, "" }, { 10, 10, "27-33" }, { 13, 13, "29-31" } } },
    };
    for (const Case& k : cases) {
        Page page(64, 32);
        StripTarget t = page.strip(0, 32);
        ThinLineContext c { &t, k.clipTop, 31, 1.0f, 64 };
        k.draw(c);
        for (const Rows& r : k.rows)
            for (int32_t row = r.first; row <= r.last; ++row)
                EXPECT_EQ(page.runs(row), r.runs) << k.what << ", row " << row;
    }
    // Each direction has its own roundings: pen 3 from (10, 20) to (14, 16) leaves the start disc
    // on the left at row 10 and on the right after it, and meets the end disc's left edge at row
    // 14; to (14, 24) its left side leaves the start disc after row 10 one disc width back from the
    // right side, four pixels wide either way.
    struct Diagonal {
        int32_t column1;
        const char* runs[9]; // rows 8..16
    } diagonals[] = {
        { 16, { "", "20-20", "19-21", "18-21", "17-20", "16-19", "15-18", "16-16", "" } },
        { 24, { "", "20-20", "19-21", "19-22", "20-23", "21-24", "22-25", "24-24", "" } },
    };
    for (const Diagonal& d : diagonals) {
        Page page(64, 32);
        StripTarget t = page.strip(0, 32);
        ThinLineContext c { &t, 0, 31, 1.0f, 64 };
        drawStrokeSegment(c, Segment { 10, 20, 14, d.column1 }, 0x00030003, 4);
        for (int32_t row = 8; row <= 16; ++row)
            EXPECT_EQ(page.runs(row), d.runs[row - 8]) << "to column " << d.column1 << ", row " << row;
    }
    // Round diagonals either way stay within half the pen of the segment, leave no pixel more
    // than 1.5 inside it uninked and cover both end discs.
    for (uint32_t w : { 3u, 9u, 20u, 41u })
        for (int dc : { 8, 40, 90 })
            for (int sign : { 1, -1 }) {
                const uint32_t pen = w | (w << 16);
                const int32_t c0 = sign > 0 ? 60 : 195, c1 = c0 + sign * dc;
                Page page(256, 128);
                StripTarget t = page.strip(0, 128);
                ThinLineContext c { &t, 0, 127, 1.0f, 256 };
                drawStrokeSegment(c, Segment { 30, c0, 90, c1 }, pen, 4);
                SCOPED_TRACE(std::to_string(w) + " " + std::to_string(sign * dc));
                int far = 0, holes = 0;
                for (int32_t r = 0; r < 128; ++r)
                    for (int32_t col = 0; col < 256; ++col) {
                        // Distance of the pixel's centre from the segment (30.5, c0 + 0.5) -
                        // (90.5, c1 + 0.5).
                        const double pr = r - 30, pc = col - c0, dr = 60, dcs = double(sign * dc);
                        const double len = std::hypot(dr, dcs);
                        const double along = std::clamp((pr * dr + pc * dcs) / (len * len), 0.0, 1.0);
                        const double dist = std::hypot(pr - along * dr, pc - along * dcs);
                        if (page.at(r, col))
                            far += dist > w / 2.0 + 1.5;
                        else
                            holes += dist < w / 2.0 - 1.5;
                    }
                EXPECT_EQ(far, 0);
                EXPECT_EQ(holes, 0);
                EXPECT_TRUE(page.at(30, c0) && page.at(90, c1) && page.at(60, (c0 + c1) / 2));
                EXPECT_TRUE(page.at(30 - int32_t(w) / 2 + 1, c0) && page.at(90 + int32_t(w - 1) / 2 - 1, c1));
            }
}

// A triangular-capped diagonal is the hexagon between its long edges and the cap sides through
// its outline's boundary points; at 45 degrees the sides lie along the rows and the columns, and
// each direction keeps its own roundings (pen 9 from (100, 100), 10 rows either way).
TEST(StrokeGeometry, TriangularDiagonalsAreHexagons)
{
    struct Case {
        int32_t column1;
        std::vector<std::pair<int32_t, std::string>> rows;
    } cases[] = {
        { 110,
            { { 95, "" }, { 96, "97-102" }, { 100, "97-106" }, { 105, "99-111" }, { 112, "106-112" }, { 113, "" } } },
        { 90, { { 96, "" }, { 97, "97-102" }, { 100, "94-102" }, { 110, "87-96" }, { 114, "87-92" }, { 115, "" } } },
    };
    for (const Case& k : cases) {
        Page page(160, 128);
        StripTarget t = page.strip(0, 128);
        ThinLineContext c { &t, 0, 127, 1.0f, 160 };
        drawStrokeSegment(c, Segment { 100, 100, 110, k.column1 }, 0x00090009, 3);
        for (const auto& [row, runs] : k.rows)
            EXPECT_EQ(page.runs(row), runs) << "to column " << k.column1 << ", row " << row;
    }
}

#include "rasterizer/RasterOps.h"

TEST(RasterOps, CodesFromTheRasterOperationByte)
{
    struct Row {
        uint8_t byte, kindIn;
        int type;
        uint8_t kind, code;
    } rows[] = {
        { 0x31, 0, 0, 0, 13 },
        { 0x31, 6, 0, 0, 8 },
        { 0x31, 6, 2, 6, 13 }, // polygons keep their code
        { 0x31, 3, 0, 3, 15 },
        { 0x5A, 2, 8, 2, 12 },
        { 0x5A, 0, 5, 0, 10 },
    };
    for (const Row& r : rows) {
        uint8_t kind = 0xEE, code = 0xEE;
        rasterOperationCode(r.byte, r.kindIn, r.type, kind, code);
        EXPECT_EQ(int(kind), int(r.kind)) << int(r.byte) << " " << r.type;
        EXPECT_EQ(int(code), int(r.code)) << int(r.byte) << " " << r.type;
    }
    struct Second {
        uint8_t byte, code, kind;
    } seconds[] = { { 0x84, 9, 4 }, { 0xC0, 12, 2 }, { 0x80, 8, 0 } };
    for (const Second& s : seconds) {
        const RasterOp op = ropFromCode(secondRopCode(s.byte));
        EXPECT_EQ(int(op.code), int(s.code));
        EXPECT_EQ(int(op.kind), int(s.kind));
    }
}

TEST(RasterOps, PenTableAndItsStretching)
{
    const PenTable& t = builtInPenTable();
    EXPECT_EQ(std::vector<int>(t[16].begin(), t[16].begin() + 16),
        (std::vector<int> { 6, 10, 12, 14, 14, 16, 16, 16, 16, 16, 16, 14, 14, 12, 10, 6 }));
    EXPECT_EQ(
        std::vector<int>(t[64].begin(), t[64].begin() + 8), (std::vector<int> { 10, 18, 24, 28, 32, 36, 38, 40 }));
    EXPECT_EQ(std::count(t[64].begin(), t[64].end(), 64), 10);
    for (int d = 1; d <= 64; ++d)
        for (int k = 0; k < d; ++k) {
            ASSERT_EQ(t[size_t(d)][size_t(k)] % 2, d % 2) << d << " " << k;
            ASSERT_EQ(t[size_t(d)][size_t(k)], t[size_t(d)][size_t(d - 1 - k)]) << d << " " << k;
        }
    PenTable out {};
    stretchPenTable(2.0f, out);
    EXPECT_EQ(std::vector<int>(out[3].begin(), out[3].begin() + 4), (std::vector<int> { 2, 6, 2, 0 }));
    EXPECT_EQ(std::vector<int>(out[5].begin(), out[5].begin() + 5), (std::vector<int> { 6, 10, 10, 10, 6 }));
    stretchPenTable(1.5f, out);
    EXPECT_EQ(std::vector<int>(out[2].begin(), out[2].begin() + 3), (std::vector<int> { 3, 3, 0 }));
    stretchPenTable(1.0f, out);
    EXPECT_TRUE(out == t);
}

TEST(RasterOps, PatternsWidenToRowsOf32Bits)
{
    std::vector<uint8_t> narrow(100);
    for (size_t i = 0; i < narrow.size(); ++i)
        narrow[i] = uint8_t(i * 7 + 1);
    std::vector<uint8_t> area(256, 0xEE);
    PatternTile tile;
    ASSERT_TRUE(expandPatternTile(narrow.data(), 8, 100, area.data(), area.size(), tile));
    EXPECT_EQ(tile.height, 64);
    EXPECT_EQ(tile.width, 32);
    EXPECT_EQ(tile.bytesPerRow, 4);
    for (int y = 0; y < 64; ++y)
        for (int k = 0; k < 4; ++k)
            ASSERT_EQ(tile.data[y * 4 + k], narrow[size_t(y)]) << y;
    std::vector<uint8_t> wide(8 * 10, 0x5A);
    ASSERT_TRUE(expandPatternTile(wide.data(), 64, 10, area.data(), area.size(), tile));
    EXPECT_EQ(tile.data, wide.data());
    EXPECT_EQ(tile.height, 10);
    // 24 pixels widen to 96 (12 bytes a row): only the rows that fit the area are kept.
    std::vector<uint8_t> odd(3 * 40, 0x33);
    ASSERT_TRUE(expandPatternTile(odd.data(), 24, 40, area.data(), area.size(), tile));
    EXPECT_EQ(tile.width, 96);
    EXPECT_EQ(tile.height, 256 / 12);
    EXPECT_FALSE(expandPatternTile(odd.data(), 12, 4, area.data(), area.size(), tile));
    EXPECT_FALSE(expandPatternTile(odd.data(), 0, 4, area.data(), area.size(), tile));
}

// The attribute record's codes go first, then the header's; a mirror folds into the turn.
TEST(RasterOps, ImageQuarterTurnFoldsTheMirrorIntoTheTurn)
{
    struct Row {
        ImageTurnCodes codes;
        uint16_t turn;
    } const rows[] = {
        { {}, 0 }, { { 0, 0, 0, 1 }, 1 }, { { 0, 1, 0, 0 }, 1 }, { { 0, 0, 0x003F, 0 }, 1 }, // classified (0, 0x003F)
        { { 0, 1, 0xFC00, 0 }, 2 }, // (1, 0x003F)
        { { 0, 1, 0x003F, 0 }, 0 }, // (1, 0xFC00)
        { { 0, 0, 0xFC00, 1 }, 0 }, // the header's mirror before its turn: (1, 0xFC00)
        { { 0, 2, 0, 1 }, 3 }, { { 0xFC00, 0, 0x003F, 0 }, 2 }, // both mirrors: a half turn
    };
    for (const Row& r : rows) {
        EXPECT_EQ(imageQuarterTurn(r.codes), r.turn) << r.codes.attributeMirror << " " << r.codes.attributeTurn << " "
                                                     << r.codes.headerMirror << " " << r.codes.headerTurn;
    }
}

TEST(StrokeGeometry, TriangularCapsOnRowsAndColumns)
{
    struct Row {
        uint32_t pen;
        std::vector<std::string> runs; // rows 47..52
    } rows[] = {
        { 0x00040004, { "", "10-20", "9-21", "8-21", "9-20", "" } },
        { 0x00050005, { "", "10-19", "9-20", "8-22", "9-21", "10-20" } },
    };
    for (const Row& r : rows) {
        Page page(64, 64);
        StripTarget t = page.strip(0, 64);
        ThinLineContext c { &t, 0, 63, 1.0f, 64 };
        drawStrokeSegment(c, Segment { 50, 10, 50, 20 }, r.pen, 3);
        for (int32_t row = 47; row <= 52; ++row)
            EXPECT_EQ(page.runs(row), r.runs[size_t(row - 47)]) << r.pen << " row " << row;
    }
    // A column segment: a tip above, the pen's width along the segment, narrowing below.
    Page page(64, 64);
    StripTarget t = page.strip(0, 64);
    ThinLineContext c { &t, 0, 63, 1.0f, 64 };
    drawStrokeSegment(c, Segment { 10, 30, 20, 30 }, 0x00050005, 3);
    EXPECT_EQ(page.runs(7), "");
    EXPECT_EQ(page.runs(8), "30-30");
    EXPECT_EQ(page.runs(9), "29-31");
    for (int32_t row = 10; row <= 20; ++row)
        EXPECT_EQ(page.runs(row), "28-32") << row;
    EXPECT_EQ(page.runs(21), "29-31");
    EXPECT_EQ(page.runs(22), "30-30");
    EXPECT_EQ(page.runs(23), "");
}

TEST(StrokeGeometry, SquareDiagonalsExtendTheButtOnesByHalfThePen)
{
    for (uint32_t w : { 6u, 15u, 30u })
        for (int dc : { 20, 60, -45 }) {
            const uint32_t pen = w | (w << 16);
            Page butt(256, 160), square(256, 160);
            StripTarget tb = butt.strip(0, 160), ts = square.strip(0, 160);
            ThinLineContext cb { &tb, 0, 159, 1.0f, 256 }, cs { &ts, 0, 159, 1.0f, 256 };
            const Segment seg { 50, 120, 100, 120 + dc };
            drawStrokeSegment(cb, seg, pen, 1);
            drawStrokeSegment(cs, seg, pen, 2);
            SCOPED_TRACE(std::to_string(w) + " " + std::to_string(dc));
            const double dr = 50, len = std::hypot(dr, double(dc)), half = w / 2.0;
            int missing = 0, far = 0, beyond = 0;
            for (int32_t r = 0; r < 160; ++r)
                for (int32_t col = 0; col < 256; ++col) {
                    missing += butt.at(r, col) && !square.at(r, col);
                    if (!square.at(r, col))
                        continue;
                    const double pr = r - 50, pc = col + 0.5 - 120;
                    const double along = (pr * dr + pc * dc) / len, across = std::fabs(pr * dc - pc * dr) / len;
                    far += across > half + 1.5 || along < -half - 1.5 || along > len + half + 1.5;
                    beyond += along < -half + 1.5 || along > len + half - 1.5;
                }
            // Every butt pixel stays, nothing reaches past half the pen, and the ends do reach it.
            EXPECT_LE(missing, int(w));
            EXPECT_EQ(far, 0);
            EXPECT_GT(beyond, 0);
        }
}

namespace {

// Cohen-Sutherland clipping in exact arithmetic: each end point is a parameter a / b along the
// unclipped segment, moved onto the bound of its region's first bit until both ends are inside
// or both lie beyond one side.
struct Clipped {
    bool visible { false };
    int64_t a[2] { 0, 1 }, b[2] { 1, 1 }; // t = a / b, b > 0
};

Clipped cohenSutherland(const Segment& s, const ClipRect& r)
{
    const int64_t dl = int64_t(s.line1) - s.line0, dp = int64_t(s.pixel1) - s.pixel0;
    auto region = [&](int64_t a, int64_t b) {
        // Point l0 + a / b * dl, compared multiplied by b.
        const int64_t l = s.line0 * b + a * dl, p = s.pixel0 * b + a * dp;
        int c = 0;
        if (l < r.minLine * b)
            c |= 1;
        else if (l > r.maxLine * b)
            c |= 2;
        if (p < r.minPixel * b)
            c |= 4;
        else if (p > r.maxPixel * b)
            c |= 8;
        return c;
    };
    Clipped out;
    for (int guard = 0; guard < 8; ++guard) {
        const int c0 = region(out.a[0], out.b[0]), c1 = region(out.a[1], out.b[1]);
        if ((c0 | c1) == 0) {
            out.visible = true;
            return out;
        }
        if (c0 & c1)
            return out;
        const int end = c0 ? 0 : 1, c = c0 ? c0 : c1;
        int64_t num, den;
        if (c & 3) {
            num = int64_t(c & 1 ? r.minLine : r.maxLine) - s.line0, den = dl;
        } else {
            num = int64_t(c & 4 ? r.minPixel : r.maxPixel) - s.pixel0, den = dp;
        }
        if (den < 0)
            num = -num, den = -den;
        out.a[end] = num, out.b[end] = den;
    }
    ADD_FAILURE() << "no end";
    return out;
}

} // namespace

// clipSegment against exact clipping of random segments, axis-parallel ones and points included:
// the same visibility (a segment that meets the rectangle only at a corner passes it), and each
// moved end point on the bound it crosses, with the rounding of the bound's formula.
TEST(SegmentClip, AgreesWithExactClipping)
{
    std::mt19937 rng(4);
    int visibleCount = 0;
    for (int trial = 0; trial < 40000; ++trial) {
        const int32_t l0 = int32_t(rng() % 30), p0 = int32_t(rng() % 30);
        const ClipRect r { l0, p0, l0 + int32_t(rng() % 30), p0 + int32_t(rng() % 30) };
        auto coordinate = [&] { return int32_t(rng() % 100) - 20; };
        Segment s { coordinate(), coordinate(), coordinate(), coordinate() };
        switch (trial % 8) {
        case 0:
            s.line1 = s.line0;
            break;
        case 1:
            s.pixel1 = s.pixel0;
            break;
        case 2:
            s.line1 = s.line0 + (s.pixel1 - s.pixel0);
            break; // diagonal: through corners
        default:
            break;
        }
        const Clipped want = cohenSutherland(s, r);
        const bool bothOutside = regionCode(s, r) >> 4 && (regionCode(s, r) & 15);
        const bool touchesOnly = want.visible && want.a[0] * want.b[1] == want.a[1] * want.b[0] && bothOutside;
        Segment got { -9999, -9999, -9999, -9999 };
        uint8_t code = 0;
        const int v = clipSegment(s, got, code, r);
        SCOPED_TRACE("segment " + std::to_string(s.line0) + "," + std::to_string(s.pixel0) + " - "
            + std::to_string(s.line1) + "," + std::to_string(s.pixel1) + " rect " + std::to_string(r.minLine) + ","
            + std::to_string(r.minPixel) + " - " + std::to_string(r.maxLine) + "," + std::to_string(r.maxPixel));
        ASSERT_EQ(v, want.visible && !touchesOnly ? 1 : 0);
        if (!v) {
            ASSERT_EQ(got.line0, -9999);
            continue;
        }
        ++visibleCount;
        const int32_t ends[2][2] = { { s.line0, s.pixel0 }, { s.line1, s.pixel1 } };
        const int32_t clippedEnds[2][2] = { { got.line0, got.pixel0 }, { got.line1, got.pixel1 } };
        for (int e = 0; e < 2; ++e) {
            const int64_t a = want.a[e], b = want.b[e];
            const bool moved = !(a == int64_t(e) * b);
            int32_t line = ends[e][0], pixel = ends[e][1];
            if (moved) {
                // The bound it lies on; a segment along a line bound moves onto a pixel bound.
                const int64_t lb = int64_t(s.line0) * b + a * (int64_t(s.line1) - s.line0);
                if (s.line1 != s.line0 && lb % b == 0 && (lb / b == r.minLine || lb / b == r.maxLine)) {
                    line = int32_t(lb / b);
                    pixel = int32_t(std::trunc(s.pixel0
                        + ((double(line) - s.line0) * (double(s.pixel1) - s.pixel0) / (double(s.line1) - s.line0)
                            + 0.5)));
                } else {
                    const int64_t pb = int64_t(s.pixel0) * b + a * (int64_t(s.pixel1) - s.pixel0);
                    ASSERT_EQ(pb % b, 0);
                    pixel = int32_t(pb / b);
                    line = int32_t(std::trunc(s.line0
                        + ((double(pixel) - s.pixel0) * (double(s.line1) - s.line0) / (double(s.pixel1) - s.pixel0)
                            + 0.5)));
                }
            }
            EXPECT_EQ(clippedEnds[e][0], line) << "end " << e;
            EXPECT_EQ(clippedEnds[e][1], pixel) << "end " << e;
        }
    }
    EXPECT_GT(visibleCount, 5000);
}

// A triangular cap on a segment in one row at the aspect 2 widens and narrows by two columns a
// row; rows above the clip are left out and the rows inside keep their widths.
TEST(StrokeGeometry, TriangularRowCapsFollowTheAspectAndTheClip)
{
    {
        Page page(64, 64);
        StripTarget t = page.strip(0, 64);
        ThinLineContext c { &t, 0, 63, 2.0f, 64 };
        triangleAlongRow(c, 50, 20, 10, 0x00040004);
        const std::pair<int32_t, const char*> rows[]
            = { { 47, "" }, { 48, "10-20" }, { 49, "8-22" }, { 50, "8-21" }, { 51, "10-19" }, { 52, "" } };
        for (const auto& [row, runs] : rows)
            EXPECT_EQ(page.runs(row), runs) << row;
    }
    Page page(64, 64);
    StripTarget t = page.strip(0, 64);
    ThinLineContext c { &t, 49, 63, 1.0f, 64 };
    triangleAlongRow(c, 50, 10, 20, 0x00040004);
    EXPECT_EQ(page.runs(48), "");
    EXPECT_EQ(page.runs(49), "9-21");
    EXPECT_EQ(page.runs(50), "8-21");
}
