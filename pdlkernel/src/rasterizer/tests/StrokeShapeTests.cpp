// Wide strokes through the rasterizer: every pen, cap and slope against a per-pixel model of the
// stroke's outline, and the same pixels whatever the strip height.
#include "rasterizer/JoinOps.h"
#include "rasterizer/Rasterizer.h"
#include "rasterizer/StripTarget.h"
#include "rasterizer/StrokeOps.h"
#include "rasterizer/tests/StripPage.h"

#include "framework/CBA_Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace qz::raster;
using qz::raster::test::Page;
using qz::raster::test::renderElements;

namespace {

// Renders polylines (one contour each) into `page` in strips of `stripRows` lines.
struct Line {
    std::vector<int32_t> points; // (row, column) pairs
    uint32_t pen;
    uint8_t cap, join;
    float miterLimit = 5.0f;
};
void render(Page& page, const std::vector<Line>& lines, int32_t stripRows)
{
    std::vector<RasterElement> elements(lines.size());
    std::vector<int32_t> counts(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        counts[i] = int32_t(lines[i].points.size() / 2);
        RasterElement& e = elements[i];
        e.kind = RasterElement::kPolyline;
        e.points = lines[i].points.data();
        e.counts = &counts[i];
        e.contours = 1;
        e.pen = lines[i].pen;
        e.cap = lines[i].cap;
        e.join = lines[i].join;
        e.miterLimit = lines[i].miterLimit;
    }
    std::vector<uint64_t> memory(Rasterizer::memoryNeed(int32_t(elements.size()), 64) / 8 + 1);
    Rasterizer r;
    ASSERT_TRUE(r.prepare(memory.data(), memory.size() * 8, elements.data(), int32_t(elements.size()),
        ClipRect { 0, 0, page.rows - 1, page.width - 1 }, 64));
    for (int32_t first = 0; first < page.rows; first += stripRows) {
        StripTarget t = page.strip(first, std::min(stripRows, page.rows - first));
        EXPECT_EQ(renderElements(r, elements.data(), int32_t(elements.size()), t), 0);
    }
}

// The exact outline of a stroke from A to B in units where the pen is a disc of diameter wr
// (columns times wr / wc). A zero-length stroke is a dot whose direction lies in its column.
// `grow` widens (> 0) or narrows (< 0) the outline by that many units, `growEnds` moves its
// ends.
bool insideStroke(double r, double c, const Line& l, double grow, double growEnds)
{
    const double wr = double(l.pen & 0xFFFF), wc = double(l.pen >> 16), sx = wr / wc, h = wr / 2;
    const double ar = l.points[0], ac = l.points[1] * sx, br = l.points[2], bc = l.points[3] * sx;
    const double dr = br - ar, dc = bc - ac, len = std::hypot(dr, dc);
    const double ur = len > 0 ? dr / len : 1, uc = len > 0 ? dc / len : 0;
    const double pr = r - ar, pc = c * sx - ac;
    const double along = pr * ur + pc * uc, across = std::fabs(pc * ur - pr * uc);
    switch (l.cap) {
    case 4: {
        const double t = std::clamp(along, 0.0, len);
        return std::hypot(along - t, across) <= h + grow;
    }
    case 2:
        return across <= h + grow && along >= -h - growEnds && along <= len + h + growEnds;
    case 3: {
        // Sides at 45 degrees: a tip half the pen beyond each end.
        const double g = growEnds * std::sqrt(2.0);
        return across <= h + grow && along >= -h + across - g && along <= len + h - across + g;
    }
    default:
        return across <= h + grow && along >= -growEnds && along <= len + growEnds;
    }
}

std::string name(const Line& l)
{
    std::string s = "pen " + std::to_string(l.pen & 0xFFFF) + "x" + std::to_string(l.pen >> 16) + " cap "
        + std::to_string(int(l.cap)) + " from " + std::to_string(l.points[0]) + "," + std::to_string(l.points[1]);
    return s + " to " + std::to_string(l.points[2]) + "," + std::to_string(l.points[3]);
}

// Pens x caps x directions (dots included), centred on a 256 x 256 page.
std::vector<Line> strokeTable()
{
    struct Direction {
        int32_t dr, dc;
    } directions[] = {
        { 0, 0 }, // a dot
        { 0, 70 }, // in one row
        { 70, 0 }, // in one column
        { 50, 50 }, // 45 degrees
        { 50, -50 }, { 20, 75 }, // shallow
        { 75, -18 }, // steep, backward
        { 90, 1 }, // near-vertical
        { 3, 80 }, // near-horizontal
    };
    std::vector<Line> lines;
    for (uint32_t w : { 5u, 12u, 33u, 64u, 90u })
        for (uint8_t cap : { 1, 2, 3, 4 })
            for (const Direction& d : directions) {
                const int32_t r0 = 128 - d.dr / 2, c0 = 128 - d.dc / 2;
                lines.push_back(Line { { r0, c0, r0 + d.dr, c0 + d.dc }, w | (w << 16), cap, 6 });
            }
    return lines;
}

} // namespace

// Every inked pixel's centre lies inside the outline grown by 1.5 pixels, and every pixel whose
// centre lies 1.5 pixels inside it is inked (the discs, the fixed-point edges and the even pens'
// half-pixel offsets stay within that). The butt and square ends of diagonals may lie a pixel
// further out or in: their start corners come from the pen's disc rows and the butt start is a
// column back.
TEST(StrokeShapes, FollowTheirOutlines)
{
    for (const Line& l : strokeTable()) {
        Page page(256, 256);
        render(page, { l }, 256);
        SCOPED_TRACE(name(l));
        const bool diagonal = l.points[0] != l.points[2] && l.points[1] != l.points[3] && l.cap != 4;
        const double ends = diagonal ? 2.5 : 1.5;
        int stray = 0, missing = 0;
        for (int32_t r = 0; r < page.rows; ++r)
            for (int32_t c = 0; c < page.width; ++c) {
                const bool ink = page.at(r, c);
                stray += ink && !insideStroke(r, c, l, 1.5, ends);
                missing += !ink && insideStroke(r, c, l, -1.5, -ends);
            }
        EXPECT_EQ(stray, 0);
        EXPECT_EQ(missing, 0);
    }
}

// Strips of 1, 7 and 32 lines give the pixels of one strip, for every shape of the table and for
// joined polylines with their caps and joins.
TEST(StrokeShapes, SamePixelsWhateverTheStripHeight)
{
    std::vector<std::vector<Line>> frames;
    for (const Line& l : strokeTable())
        frames.push_back({ l });
    for (uint8_t join : { 1, 2, 3, 4, 5 })
        for (uint8_t cap : { 1, 2, 3, 4 })
            for (uint32_t w : { 9u, 70u }) {
                const uint32_t pen = w | (w << 16);
                frames.push_back({ Line { { 40, 30, 40, 200, 180, 120, 120, 40 }, pen, cap, join },
                    Line { { 200, 60, 230, 230, 150, 230, 200, 60 }, pen, cap, join },
                    // A sharp peak: its miter tip reaches far above the polyline's top.
                    Line { { 200, 60, 100, 80, 200, 100 }, pen, cap, join } });
            }
    // Miters of a high limit: the tips reach strips many pen widths from their joints (above and
    // below them), which the joints' own rows and the bodies' never touch.
    for (uint8_t join : { 1, 2 })
        for (uint32_t w : { 9u, 15u }) {
            const uint32_t pen = w | (w << 16);
            frames.push_back({ Line { { 250, 90, 110, 114, 250, 138 }, pen, 1, join, 40.0f },
                Line { { 5, 141, 145, 165, 5, 189 }, pen, 1, join, 40.0f } });
        }
    for (const auto& frame : frames) {
        Page whole(256, 256);
        render(whole, frame, 256);
        SCOPED_TRACE(name(frame[0]) + " join " + std::to_string(int(frame[0].join)));
        for (int32_t rows : { 1, 7, 32 }) {
            Page strips(256, 256);
            render(strips, frame, rows);
            EXPECT_TRUE(strips.bits == whole.bits) << rows << "-line strips";
        }
    }
}

// A joined polyline draws its bodies with butt ends: caps go on its two free ends only and a
// closed one has none.
TEST(StrokeShapes, JoinedPolylinesCapOnlyTheirFreeEnds)
{
    const uint32_t pen = 0x00140014; // 20 x 20
    const std::vector<int32_t> open { 60, 40, 60, 160, 180, 160 }; // right, then down
    const std::vector<int32_t> closed { 60, 40, 60, 160, 180, 160, 60, 40 };
    struct Row {
        uint8_t cap;
        int32_t row, column; // a pixel of the cap beyond the first free end
    } rows[] = { { 2, 60, 32 }, { 3, 60, 33 }, { 4, 60, 32 } };
    Page buttClosed(256, 256);
    render(buttClosed, { Line { closed, pen, 1, 5 } }, 256);
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.cap));
        Page butt(256, 256), capped(256, 256), shut(256, 256);
        render(butt, { Line { open, pen, 1, 5 } }, 256);
        render(capped, { Line { open, pen, r.cap, 5 } }, 256);
        render(shut, { Line { closed, pen, r.cap, 5 } }, 256);
        EXPECT_TRUE(shut.bits == buttClosed.bits);
        EXPECT_FALSE(butt.at(r.row, r.column));
        EXPECT_TRUE(capped.at(r.row, r.column));
        EXPECT_TRUE(capped.at(188, 160)); // beyond the last free end
        // The beveled joint keeps its bevel: no cap of either segment reaches the outer corner.
        for (const Page* p : { &butt, &capped })
            EXPECT_FALSE(p->at(54, 166));
        int added = 0, lost = 0;
        for (int32_t row = 0; row < 256; ++row)
            for (int32_t c = 0; c < 256; ++c) {
                lost += butt.at(row, c) && !capped.at(row, c);
                // Added pixels lie beyond one of the two free ends.
                added += capped.at(row, c) && !butt.at(row, c) && c >= 41 && row <= 180;
            }
        EXPECT_EQ(lost, 0);
        EXPECT_EQ(added, 0);
    }
}

namespace {

// A joined contour drawn piece by piece, each joint working out both segments' outlines afresh:
// the butt bodies, the joints (a closed contour's at its start too) and the two free ends' caps.
void renderPieces(Page& page, const Line& l)
{
    StripTarget t = page.strip(0, page.rows);
    ThinLineContext c;
    c.target = &t;
    c.clipFirstRow = 0, c.clipLastRow = page.rows - 1;
    c.columnLimit = page.width;
    const std::vector<int32_t>& p = l.points;
    std::vector<std::pair<int32_t, int32_t>> points; // distinct from the one before
    for (size_t k = 0; k + 1 < p.size(); k += 2)
        if (points.empty() || points.back() != std::make_pair(p[k], p[k + 1]))
            points.emplace_back(p[k], p[k + 1]);
    t.beginUnion();
    for (size_t k = 0; k + 1 < points.size(); ++k)
        drawStrokeSegment(
            c, Segment { points[k].first, points[k].second, points[k + 1].first, points[k + 1].second }, l.pen, 1);
    const bool closed = points.size() >= 3 && points.front() == points.back();
    if (closed)
        points.push_back(points[1]);
    for (size_t k = 1; k + 1 < points.size(); ++k)
        drawJoin(c, points[k - 1].first, points[k - 1].second, points[k].first, points[k].second, points[k + 1].first,
            points[k + 1].second, l.pen, l.join, l.miterLimit);
    if (!closed) {
        const size_t n = points.size();
        drawEndCap(c, points[1].first, points[1].second, points[0].first, points[0].second, l.pen, l.cap);
        drawEndCap(
            c, points[n - 2].first, points[n - 2].second, points[n - 1].first, points[n - 1].second, l.pen, l.cap);
    }
    t.endUnion();
}

} // namespace

// A joined contour takes its joints' outlines from the bodies that worked them out (or works each
// out once): the same pixels as every joint working both out afresh, in strips of every height.
// The contours have more diagonals than the bodies keep, repeated points, bodies cut short at the
// page's columns (their outlines are not the segments'), steep and shallow turns, and closed
// contours whose last joint takes the first segment's outline.
TEST(StrokeShapes, JoinedContoursJoinAsTheirPiecesDo)
{
    std::vector<int32_t> zigzag, spiral;
    for (int32_t k = 0; k < 150; ++k)
        zigzag.insert(zigzag.end(), { 20 + (k % 2) * 30 + (k % 7), 10 + k * 3 / 2 + (k % 3) });
    for (int32_t k = 0; k < 200; ++k) {
        const double a = k * 0.31, r = 20 + k * 0.5;
        spiral.insert(spiral.end(), { int32_t(128 + r * std::sin(a)), int32_t(128 + r * std::cos(a)) });
    }
    struct Shape {
        std::vector<int32_t> points;
        std::vector<uint32_t> pens;
    };
    const std::vector<uint32_t> pens { 0x00090009, 0x000C0007 };
    const Shape shapes[] = {
        { zigzag, pens },
        { spiral, pens },
        { { 200, 60, 200, 60, 230, 230, 150, 230, 150, 230, 200, 60, 200, 60 }, pens }, // closed, points repeated
        { { 30, 100, 230, 101, 30, 103, 230, 150, 231, 20, 30, 100 }, pens }, // steep and shallow, closed
        // Bodies cut at the columns' limits, right and left: their outlines are not the segments'.
        { { 89, 146, 112, 73, 53, 40668, 166, 112 }, { 0x00160016 } },
        { { 83, 23, 142, 204, 86, -33895, 162, 195 }, { 0x00110011 } },
    };
    for (const Shape& shape : shapes)
        for (uint8_t join : { 1, 2, 3, 4, 5 })
            for (uint8_t cap : { 1, 3 })
                for (uint32_t pen : shape.pens) {
                    const std::vector<int32_t>& points = shape.points;
                    const Line l { points, pen, cap, join };
                    SCOPED_TRACE(testing::Message() << "from " << points[0] << "," << points[1] << " join " << int(join)
                                                    << " cap " << int(cap) << " pen " << std::hex << pen);
                    Page pieces(256, 256);
                    renderPieces(pieces, l);
                    ASSERT_GT(pieces.inked(), 0);
                    for (int32_t rows : { 1, 7, 256 }) {
                        Page whole(256, 256);
                        render(whole, { l }, rows);
                        EXPECT_TRUE(whole.bits == pieces.bits) << rows << "-line strips";
                    }
                }
}

// Round pens of 64 lines and more: the stroke of one point is the pen's ellipse, also wider than
// tall, and a round join of such a pen is that ellipse at the joint.
TEST(StrokeShapes, WideRoundPensAreEllipses)
{
    struct Row {
        uint32_t pen;
    } rows[] = { { 0x00400040 }, { 0x00500078 }, { 0x00C800C8 } };
    for (const Row& r : rows) {
        const double wr = double(r.pen & 0xFFFF), wc = double(r.pen >> 16);
        Page page(256, 256);
        render(page, { Line { { 128, 128 }, r.pen, 4, 6 } }, 13);
        SCOPED_TRACE(r.pen);
        int stray = 0, missing = 0;
        for (int32_t row = 0; row < 256; ++row)
            for (int32_t c = 0; c < 256; ++c) {
                const double e = std::hypot((row - 128) / (wr / 2), (c - 128) / (wc / 2));
                stray += page.at(row, c) && e > 1 + 1.5 / (wr / 2);
                missing += !page.at(row, c) && e < 1 - 1.5 / (wr / 2);
            }
        EXPECT_EQ(stray, 0);
        EXPECT_EQ(missing, 0);
    }
    // A round join of a pen of 80 fills the outer corner of a right angle up to the pen's circle.
    Page joined(256, 256), beveled(256, 256);
    render(joined, { Line { { 60, 20, 60, 150, 220, 150 }, 0x00500050, 1, 4 } }, 256);
    render(beveled, { Line { { 60, 20, 60, 150, 220, 150 }, 0x00500050, 1, 5 } }, 256);
    EXPECT_TRUE(joined.at(60 - 25, 150 + 25));
    EXPECT_FALSE(beveled.at(60 - 25, 150 + 25));
    EXPECT_FALSE(joined.at(60 - 32, 150 + 32));
    EXPECT_GT(joined.inked(), beveled.inked());
}

// The bodies of a joined polyline meet their joins without a seam: every pixel whose centre lies
// 1.5 pixels inside a body's sides and half a pixel inside its two joints is inked, for every
// join (a body's butt end and its join meet on the cap line, whose pixels the span rule gives to
// one or the other).
TEST(StrokeShapes, JoinsLeaveNoSeamsAtTheBodies)
{
    const std::vector<std::vector<int32_t>> shapes {
        { 40, 40, 60, 200, 200, 120, 40, 40 }, // a closed triangle
        { 60, 60, 60, 190, 190, 190, 190, 60, 60, 60 }, // a closed square
        { 200, 40, 60, 90, 200, 140, 70, 220, 200, 40 }, // sharp and shallow turns
    };
    for (const auto& points : shapes)
        for (uint8_t join : { 1, 2, 3, 4, 5 })
            for (uint32_t w : { 6u, 15u, 33u, 70u }) {
                const Line l { points, w | (w << 16), 1, join };
                Page page(256, 256);
                render(page, { l }, 32);
                SCOPED_TRACE("join " + std::to_string(int(join)) + " pen " + std::to_string(w) + " from "
                    + std::to_string(points[0]) + "," + std::to_string(points[1]));
                int holes = 0;
                for (int32_t r = 0; r < 256; ++r)
                    for (int32_t c = 0; c < 256; ++c) {
                        if (page.at(r, c))
                            continue;
                        for (size_t k = 0; k + 3 < points.size(); k += 2) {
                            const double dr = points[k + 2] - points[k], dc = points[k + 3] - points[k + 1];
                            const double len = std::hypot(dr, dc), pr = r - points[k], pc = c - points[k + 1];
                            const double along = (pr * dr + pc * dc) / len, across = std::fabs(pc * dr - pr * dc) / len;
                            if (across <= w / 2.0 - 1.5 && along >= 0.5 && along <= len - 0.5) {
                                ++holes;
                                break;
                            }
                        }
                    }
                EXPECT_EQ(holes, 0);
            }
}

// A polyline of one point (or of one point repeated) is the pen's footprint there: a 9 x 9 pen's
// run in its row (butt), square, diamond or disc.
TEST(StrokeShapes, DotsOfEveryLineEnd)
{
    struct Row {
        uint8_t cap;
        std::vector<std::string> runs; // rows 45..55
    } rows[] = {
        { 1, { "", "", "", "", "", "36-44", "", "", "", "", "" } },
        { 2, { "", "36-44", "36-44", "36-44", "36-44", "36-44", "36-44", "36-44", "36-44", "36-44", "" } },
        { 3, { "", "40-40", "39-41", "38-42", "37-43", "36-44", "37-43", "38-42", "39-41", "40-40", "" } },
        { 4, { "", "39-41", "37-43", "37-43", "36-44", "36-44", "36-44", "37-43", "37-43", "39-41", "" } },
    };
    const std::vector<std::vector<int32_t>> dots { { 50, 40 }, { 50, 40, 50, 40, 50, 40 } };
    for (const Row& r : rows)
        for (const auto& points : dots) {
            Page page(64, 64);
            render(page, { Line { points, 0x00090009, r.cap, 1 } }, 3);
            for (int32_t row = 45; row <= 55; ++row)
                EXPECT_EQ(page.runs(row), r.runs[size_t(row - 45)])
                    << "cap " << int(r.cap) << " row " << row << " points " << points.size() / 2;
        }
}

// Round pens take the pen table stretched for the frame's pen aspect: a dot of a pen 5 lines high
// and 10 pixels wide has spans of 6, 10, 10, 10, 6 pixels at aspect 2 (3, 5, 5, 5, 3 without it).
TEST(StrokeShapes, RoundPensFollowThePenAspect)
{
    struct Row {
        float aspect;
        std::vector<std::string> runs; // rows 48..52
    } rows[] = {
        { 2.0f, { "37-42", "35-44", "35-44", "35-44", "37-42" } },
        { 1.0f, { "39-41", "38-42", "38-42", "38-42", "39-41" } },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.aspect);
        Page page(64, 64);
        const std::vector<int32_t> points { 50, 40 };
        const int32_t count = 1;
        RasterElement e;
        e.kind = RasterElement::kPolyline;
        e.points = points.data();
        e.counts = &count;
        e.contours = 1;
        e.pen = 5u | (10u << 16);
        e.cap = 4;
        e.join = 4;
        std::vector<uint64_t> memory(Rasterizer::memoryNeed(1, 64) / 8 + 1);
        Rasterizer rasterizer;
        ASSERT_TRUE(rasterizer.prepare(memory.data(), memory.size() * 8, &e, 1, ClipRect { 0, 0, 63, 63 }, 64));
        rasterizer.setPenAspect(r.aspect);
        StripTarget t = page.strip(0, 64);
        EXPECT_EQ(renderElements(rasterizer, &e, 1, t), 0);
        for (int32_t row = 48; row <= 52; ++row)
            EXPECT_EQ(page.runs(row), r.runs[size_t(row - 48)]) << "row " << row;
        EXPECT_EQ(page.runs(47), "");
        EXPECT_EQ(page.runs(53), "");
    }
}

// A dot with a direction: along a row or a column a square dot is the pen's rectangle (rows
// r - wr/2 .. r + (wr - 1)/2, also for an even pen); on a diagonal the square cap of the pen's
// disc corners around the point, and a triangular dot the cap triangle on the start of its
// direction's outline (at 45 degrees its sides lie along the rows and the columns). A butt dot
// along the rows is the pen's run in its row.
TEST(StrokeShapes, DotsWithADirection)
{
    const float d = float(std::sqrt(0.5));
    struct Case {
        uint8_t cap;
        uint32_t pen;
        float dRow, dColumn;
        std::vector<std::pair<int32_t, std::string>> rows; // row, its runs
    } cases[] = {
        { 2, 0x000A000A, 1, 0, { { 44, "" }, { 45, "35-44" }, { 50, "35-44" }, { 54, "35-44" }, { 55, "" } } },
        { 2, 0x000A000A, 0, 1, { { 44, "" }, { 45, "35-44" }, { 50, "35-44" }, { 54, "35-44" }, { 55, "" } } },
        { 2, 0x00090009, d, d,
            { { 42, "" }, { 43, "" }, { 44, "49-50" }, { 49, "44-55" }, { 50, "44-56" }, { 56, "50-50" },
                { 57, "" } } },
        { 3, 0x00090009, d, d, { { 45, "" }, { 46, "47-52" }, { 49, "47-52" }, { 52, "47-52" }, { 53, "" } } },
        { 1, 0x00090009, 1, 0, { { 49, "" }, { 50, "36-44" }, { 51, "" } } },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "cap " << int(k.cap) << " pen " << std::hex << k.pen << " direction "
                                        << k.dRow << ", " << k.dColumn);
        Page page(96, 96);
        const std::vector<int32_t> points { 50, 50 - (k.cap == 1 ? 10 : 0) - (k.pen == 0x000A000A ? 10 : 0) };
        const int32_t count = 1;
        RasterElement e;
        e.kind = RasterElement::kPolyline;
        e.points = points.data();
        e.counts = &count;
        e.contours = 1;
        e.pen = k.pen;
        e.cap = k.cap;
        e.dotDirection[0] = k.dRow, e.dotDirection[1] = k.dColumn;
        std::vector<uint64_t> memory(Rasterizer::memoryNeed(1, 64) / 8 + 1);
        Rasterizer rasterizer;
        ASSERT_TRUE(rasterizer.prepare(memory.data(), memory.size() * 8, &e, 1, ClipRect { 0, 0, 95, 95 }, 64));
        StripTarget t = page.strip(0, 96);
        EXPECT_EQ(renderElements(rasterizer, &e, 1, t), 0);
        for (const auto& [row, runs] : k.rows)
            EXPECT_EQ(page.runs(row), runs) << "row " << row;
    }
}

// A right-angle joint of a 10 x 10 pen, along row 60 to column 150 and then down: the join is the
// polygon from where the bodies' butt ends meet through the outer corners of the two bodies (rows
// 55 and column 155) to its outer points, spans [left >> 15, right >> 15): the bevel, the miter
// clipped at 1.2 pens (across at the bevel's slope; below where the clip line meets it, the
// vertical body's long edge at column 155 bounds the rows), the full miter and the triangular tip
// half the pen out.
TEST(StrokeShapes, JoinsFromTheBodiesOutlines)
{
    struct Case {
        uint8_t join;
        float limit;
        std::vector<std::string> rows; // 54..60
    } cases[] = {
        { 5, 5.0f, { "", "20-149", "20-150", "20-151", "20-152", "20-153", "20-154" } },
        { 1, 1.2f, { "", "20-150", "20-151", "20-152", "20-154", "20-154", "20-154" } },
        { 1, 4.0f, { "", "20-154", "20-154", "20-154", "20-154", "20-154", "20-154" } },
        { 3, 5.0f, { "", "20-149", "20-153", "20-153", "20-153", "20-153", "20-154" } },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "join " << int(k.join) << " limit " << k.limit);
        Page page(256, 256);
        const std::vector<int32_t> points { 60, 20, 60, 150, 200, 150 };
        const int32_t count = 3;
        RasterElement e;
        e.kind = RasterElement::kPolyline;
        e.points = points.data();
        e.counts = &count;
        e.contours = 1;
        e.pen = 0x000A000A;
        e.cap = 1;
        e.join = k.join;
        e.miterLimit = k.limit;
        std::vector<uint64_t> memory(Rasterizer::memoryNeed(1, 64) / 8 + 1);
        Rasterizer rasterizer;
        ASSERT_TRUE(rasterizer.prepare(memory.data(), memory.size() * 8, &e, 1, ClipRect { 0, 0, 255, 255 }, 64));
        StripTarget t = page.strip(0, 256);
        EXPECT_EQ(renderElements(rasterizer, &e, 1, t), 0);
        for (int32_t row = 54; row <= 60; ++row)
            EXPECT_EQ(page.runs(row), k.rows[size_t(row - 54)]) << "row " << row;
    }
}

// The join members by joint code and slopes: wedges 1 and 2 for codes 1 and 2 by the second
// copy's device slope against the first's, 3 and 4 for code 3 by the second's sign, 5 and 6 for
// code 0 by the first's; triangles by the vertical order of the tip and K1, K2 and the columns.
TEST(StrokeShapes, JoinMembersByCodeAndSlopes)
{
    struct WedgeCase {
        int code;
        int32_t first, second;
        JoinWedgeMember member;
    } wedges[] = {
        { 1, 10, 5, fillJoinWedge1 },
        { 2, 10, -5, fillJoinWedge1 },
        { 2, 5, 10, fillJoinWedge2 },
        { 1, 5, 5, fillJoinWedge2 },
        { 3, 0, 7, fillJoinWedge3 },
        { 3, 0, 0, fillJoinWedge4 },
        { 3, 9, -7, fillJoinWedge4 },
        { 0, 0, 9, fillJoinWedge5 },
        { 0, -3, 9, fillJoinWedge5 },
        { 0, 9, -3, fillJoinWedge6 },
    };
    for (const WedgeCase& k : wedges)
        EXPECT_EQ(joinWedgeMember(k.code, k.first, k.second), k.member)
            << "code " << k.code << " slopes " << k.first << ", " << k.second;

    auto at = [](int64_t row, int64_t column) { return OutlinePoint { row, column << 15 }; };
    struct TriangleCase {
        JoinTriangle t;
        int code;
        int64_t jColumn;
        JoinTriangleMember member;
    } triangles[] = {
        { { at(30, 40), at(40, 70), at(10, 50) }, 2, 40, fillJoinTriangle1 }, // tip above, K2 right
        { { at(30, 70), at(40, 30), at(10, 50) }, 2, 40, fillJoinTriangle2 }, // tip above, K2 left
        { { at(30, 60), at(10, 30), at(40, 50) }, 2, 40, fillJoinTriangle3 }, // K2 above the tip, left
        { { at(30, 30), at(10, 60), at(40, 50) }, 2, 40, fillJoinTriangle4 }, // K2 above the tip, right
        { { at(10, 30), at(40, 40), at(25, 70) }, 2, 40, fillJoinTriangle5 }, // tip right of the joint
        { { at(10, 60), at(40, 50), at(25, 20) }, 2, 40, fillJoinTriangle6 }, // tip left of the joint
        { { at(10, 30), at(40, 50), at(10, 60) }, 0, 90, fillJoinTriangle5 }, // code 0: against K1
        { { at(10, 30), at(40, 70), at(40, 45) }, 3, 10, fillJoinTriangle6 }, // code 3: against K2
    };
    for (const TriangleCase& k : triangles) {
        SCOPED_TRACE(
            testing::Message() << "tip " << k.t.tip.row << "," << (k.t.tip.column >> 15) << " code " << k.code);
        EXPECT_EQ(joinTriangleMember(k.t, k.code, k.jColumn), k.member);
        // Each member fills its triangle: pixels whose centres lie a pixel inside it are inked,
        // those a pixel outside are not.
        Page page(96, 64);
        StripTarget target = page.strip(0, 64);
        ThinLineContext c;
        c.target = &target;
        c.clipFirstRow = 0, c.clipLastRow = 63;
        k.member(c, k.t);
        const OutlinePoint* v[3] = { &k.t.k1, &k.t.k2, &k.t.tip };
        double area = 0;
        for (int i = 0; i < 3; ++i) {
            const OutlinePoint &p = *v[i], &q = *v[(i + 1) % 3];
            area += double(p.column >> 15) * double(q.row) - double(q.column >> 15) * double(p.row);
        }
        int wrong = 0;
        for (int32_t r = 0; r < 64; ++r)
            for (int32_t col = 0; col < 96; ++col) {
                double inside = 1e9;
                for (int i = 0; i < 3; ++i) {
                    const OutlinePoint &p = *v[i], &q = *v[(i + 1) % 3];
                    const double dx = double((q.column - p.column) >> 15), dy = double(q.row - p.row);
                    const double d = ((col + 0.5 - double(p.column >> 15)) * dy - (r - double(p.row)) * dx)
                        / std::hypot(dx, dy) * (area > 0 ? -1 : 1);
                    inside = std::min(inside, d);
                }
                wrong += (inside > 1 && !page.at(r, col)) || (inside < -1 && page.at(r, col));
            }
        EXPECT_EQ(wrong, 0);
    }
}

// A sharp turn keeps its full miter while the limit allows it, whether the two segments start
// at the joint (the tip above it) or end there (the tip below): the tip lies beyond the rows of
// both bodies' corners and is drawn, not beveled.
TEST(StrokeShapes, SharpMitersKeepTheirTip)
{
    struct Case {
        std::vector<int32_t> points;
        int32_t tipRow; // a pixel of column 90 only the miter reaches
    } cases[] = {
        { { 200, 40, 60, 90, 200, 140 }, 40 },
        { { 60, 40, 200, 90, 60, 140 }, 220 },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.tipRow);
        Page mitered(256, 256), beveled(256, 256);
        RasterElement e;
        const int32_t count = 3;
        e.kind = RasterElement::kPolyline;
        e.points = k.points.data();
        e.counts = &count;
        e.contours = 1;
        e.pen = 0x000F000F;
        e.cap = 1;
        e.miterLimit = 10.0f;
        for (auto [join, page] : { std::pair { uint8_t(1), &mitered }, std::pair { uint8_t(5), &beveled } }) {
            e.join = join;
            std::vector<uint64_t> memory(Rasterizer::memoryNeed(1, 64) / 8 + 1);
            Rasterizer rasterizer;
            ASSERT_TRUE(rasterizer.prepare(memory.data(), memory.size() * 8, &e, 1, ClipRect { 0, 0, 255, 255 }, 64));
            StripTarget t = page->strip(0, 256);
            EXPECT_EQ(renderElements(rasterizer, &e, 1, t), 0);
        }
        EXPECT_TRUE(mitered.at(k.tipRow, 90));
        EXPECT_FALSE(beveled.at(k.tipRow, 90));
    }
}

// Round strokes of pens of 64 lines and more are filled from their outline's left and right edge
// chains: each line from the left chain's position to the right one's, both rounded to the nearest
// pixel and included, over the lines [top, bottom) of the outline, so a dot of 64 lines covers 64
// lines; strips of any height give the same pixels (the chains stepped over the lines above).
TEST(StrokeShapes, WideRoundStrokesFillFromTheirEdgeChains)
{
    const std::vector<Line> lines { Line { { 128, 128 }, 0x00400040, 4, 4 } };
    Page whole(256, 256);
    render(whole, lines, 256);
    const std::pair<int32_t, std::string> rows[] = { { 95, "" }, { 96, "128-128" }, { 97, "122-134" },
        { 100, "114-142" }, { 128, "96-160" }, { 159, "122-134" }, { 160, "" } };
    for (const auto& [row, runs] : rows)
        EXPECT_EQ(whole.runs(row), runs) << "row " << row;
    const std::vector<Line> stroke { Line { { 20, 20, 200, 60 }, 0x00500078, 4, 4 } };
    Page strokeWhole(256, 256);
    render(strokeWhole, stroke, 256);
    for (int32_t stripRows : { 1, 7, 32 }) {
        Page strips(256, 256), strokeStrips(256, 256);
        render(strips, lines, stripRows);
        render(strokeStrips, stroke, stripRows);
        EXPECT_TRUE(strips.bits == whole.bits) << stripRows << "-line strips";
        EXPECT_TRUE(strokeStrips.bits == strokeWhole.bits) << stripRows << "-line strips";
    }
}

// Round diagonals far inside the strip's columns and close to its edges are the same shapes: a
// stroke in the middle of a wide page has the pixels of the same stroke on a narrow one, moved.
TEST(StrokeShapes, RoundDiagonalsAlikeAcrossThePage)
{
    struct Case {
        uint32_t pen;
        std::vector<int32_t> points; // on the narrow page
    } cases[] = {
        { 0x00030003, { 20, 10, 90, 40 } },
        { 0x000C000C, { 20, 60, 50, 10 } },
        { 0x00210021, { 30, 30, 100, 200 } },
        { 0x003F003F, { 100, 200, 40, 40 } },
    };
    constexpr int32_t kShift = 600;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pen);
        Page narrow(256, 160), wide(1536, 160);
        std::vector<int32_t> moved = k.points;
        for (size_t i = 1; i < moved.size(); i += 2)
            moved[i] += kShift;
        render(narrow, { Line { k.points, k.pen, 4, 4 } }, 32);
        render(wide, { Line { moved, k.pen, 4, 4 } }, 32);
        ASSERT_GT(narrow.inked(), 0);
        EXPECT_EQ(wide.inked(), narrow.inked());
        for (int32_t r = 0; r < 160; ++r)
            for (int32_t c = 0; c < 256; ++c)
                if (narrow.at(r, c) != wide.at(r, c + kShift)) {
                    ADD_FAILURE() << "row " << r << " column " << c;
                    r = 160;
                    break;
                }
    }
}

// Without a strip to merge into, thin lines, stroke bodies and every join throw the null-object
// exception at their first merge; a join outside the column range draws nothing and throws
// nothing.
TEST(StrokeShapes, AMissingMergeThrowsAtTheFirstMerge)
{
    ThinLineContext c;
    c.clipFirstRow = 0, c.clipLastRow = 63;
    const uint32_t pen = 0x000A000A;
    struct Case {
        const char* what;
        std::function<void()> draw;
        bool merges;
    };
    const Case cases[] = {
        { "thin line", [&] { fillThinForward(c, 0, 20, 0, 10); }, true },
        { "stroke body", [&] { fillDiagonal(c, 0, 20, 0, 10, pen); }, true },
        { "mitered join", [&] { miterJoin(c, 10, 10, 30, 30, 10, 50, pen, 1, 5.0f); }, true },
        { "triangular join", [&] { triangularJoin(c, 10, 10, 30, 30, 10, 50, pen); }, true },
        { "round join", [&] { roundJoin(c, 30, 30, pen); }, true },
        { "join beyond the columns", [&] { miterJoin(c, 10, 100010, 30, 100030, 10, 100050, pen, 1, 5.0f); }, false },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        if (k.merges) {
            EXPECT_THROW(k.draw(), CBA_NullObject);
        } else {
            EXPECT_NO_THROW(k.draw());
        }
    }
}

// The fill routines' shared state holds the fill of the element the band loop draws: a polyline's
// and then a polygon's.
TEST(StrokeShapes, TheFillStateHoldsTheElementsFill)
{
    ElementFill lineFill, areaFill;
    const std::vector<int32_t> line { 10, 10, 10, 40 }, area { 20, 10, 20, 40, 40, 40, 40, 10 };
    const int32_t two = 2, four = 4;
    RasterElement e[2];
    e[0].kind = RasterElement::kPolyline, e[0].points = line.data(), e[0].counts = &two, e[0].contours = 1;
    e[0].fill = &lineFill;
    e[1].kind = RasterElement::kPolygon, e[1].points = area.data(), e[1].counts = &four, e[1].contours = 1;
    e[1].fill = &areaFill;
    std::vector<uint64_t> memory(Rasterizer::memoryNeed(2, 64) / 8 + 1);
    Rasterizer rasterizer;
    EXPECT_EQ(rasterizer.fillState()->fill, nullptr);
    for (int n : { 1, 2 }) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(rasterizer.prepare(memory.data(), memory.size() * 8, e, n, ClipRect { 0, 0, 63, 63 }, 64));
        Page page(64, 64);
        StripTarget t = page.strip(0, 64);
        EXPECT_EQ(renderElements(rasterizer, e, n, t), 0);
        EXPECT_EQ(rasterizer.fillState()->fill, n == 1 ? &lineFill : &areaFill);
    }
}
