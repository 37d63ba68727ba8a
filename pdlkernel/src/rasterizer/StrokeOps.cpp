#include "rasterizer/StrokeOps.h"

#include "rasterizer/EdgeFill.h"
#include "rasterizer/JoinOps.h"
#include "rasterizer/StripTarget.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace qz::raster {
namespace {

    constexpr int32_t kInfinite = 0x7FFFFFFF;
    // floor(2.828427126 x sqrt(65535 / 2)).
    constexpr int kMaxRoundSteps = 512;

    // Rows 1..16 are fixed bitmaps; rows 17..64 are chords of a circle of diameter d at the middle of each
    // pixel row, rounded to the parity of d, made symmetric and non-decreasing to the middle.
    constexpr uint8_t kSmallDiscs[16][16] = {
        { 1 },
        { 2, 2 },
        { 1, 3, 1 },
        { 2, 4, 4, 2 },
        { 3, 5, 5, 5, 3 },
        { 4, 6, 6, 6, 6, 4 },
        { 3, 5, 7, 7, 7, 5, 3 },
        { 4, 6, 8, 8, 8, 8, 6, 4 },
        { 3, 7, 7, 9, 9, 9, 7, 7, 3 },
        { 4, 8, 8, 10, 10, 10, 10, 8, 8, 4 },
        { 5, 7, 9, 11, 11, 11, 11, 11, 9, 7, 5 },
        { 4, 8, 10, 10, 12, 12, 12, 12, 10, 10, 8, 4 },
        { 5, 9, 11, 11, 13, 13, 13, 13, 13, 11, 11, 9, 5 },
        { 6, 8, 10, 12, 14, 14, 14, 14, 14, 14, 12, 10, 8, 6 },
        { 5, 9, 11, 13, 13, 15, 15, 15, 15, 15, 13, 13, 11, 9, 5 },
        { 6, 10, 12, 14, 14, 16, 16, 16, 16, 16, 16, 14, 14, 12, 10, 6 },
    };

    struct DiscTable {
        std::array<std::array<uint8_t, 64>, 65> rows {};
        DiscTable()
        {
            for (int d = 1; d <= 64; ++d) {
                auto& row = rows[size_t(d)];
                if (d <= 16) {
                    for (int k = 0; k < d; ++k)
                        row[size_t(k)] = kSmallDiscs[d - 1][k];
                    continue;
                }
                const double r = d / 2.0;
                for (int k = 0; k < (d + 1) / 2; ++k) {
                    const double y = k + 0.5 - r;
                    const double chord = 2 * std::sqrt(std::max(0.0, r * r - y * y));
                    // Nearest value with the parity of d.
                    int w = int(std::lround((chord - (d & 1)) / 2.0)) * 2 + (d & 1);
                    w = std::clamp(w, (d & 1) ? 1 : 2, d);
                    if (k > 0)
                        w = std::max<int>(w, row[size_t(k - 1)]);
                    row[size_t(k)] = uint8_t(w);
                    row[size_t(d - 1 - k)] = uint8_t(w);
                }
                row[size_t(d / 2)] = uint8_t(d);
                row[size_t((d - 1) / 2)] = uint8_t(d);
            }
        }
    };

    const DiscTable& discs()
    {
        static const DiscTable table;
        return table;
    }

    struct InsetPair {
        uint32_t threshold;
        uint8_t inset;
    };
    constexpr uint32_t kAll = 0xFFFFFFFFu;

    // Insets of the small extents, fixed; larger extents are computed.
    struct InsetRow {
        int extent;
        std::array<InsetPair, 20> pairs;
        int count;
    };
    constexpr InsetRow kInsetRows[] = {
        { 2, { { { kAll, 1 } } }, 1 },
        { 3, { { { 32768, 1 }, { kAll, 2 } } }, 2 },
        { 4, { { { 21845, 2 }, { kAll, 3 } } }, 2 },
        { 5, { { { 32768, 3 }, { kAll, 4 } } }, 2 },
        { 6, { { { 32768, 4 }, { kAll, 5 } } }, 2 },
        { 7, { { { 32768, 4 }, { kAll, 6 } } }, 2 },
        { 8, { { { 16384, 5 }, { 32768, 6 }, { kAll, 7 } } }, 3 },
        { 9, { { { 16384, 5 }, { 65536, 7 }, { kAll, 8 } } }, 3 },
        { 10, { { { 16384, 6 }, { 43690, 8 }, { kAll, 9 } } }, 3 },
        { 11, { { { 32768, 7 }, { kAll, 10 } } }, 2 },
        { 12, { { { 10922, 7 }, { 32768, 9 }, { 49152, 10 }, { kAll, 11 } } }, 4 },
        { 13, { { { 16384, 8 }, { 32768, 10 }, { 65536, 11 }, { kAll, 12 } } }, 4 },
        { 14, { { { 16384, 9 }, { 21845, 10 }, { 32768, 11 }, { 49152, 12 }, { kAll, 13 } } }, 5 },
        { 15, { { { 16384, 9 }, { 32768, 11 }, { 65536, 13 }, { kAll, 14 } } }, 4 },
        { 16, { { { 16384, 10 }, { 24576, 12 }, { 32768, 13 }, { 65536, 14 }, { kAll, 15 } } }, 5 },
        { 32,
            { { { 8192, 19 }, { 16384, 22 }, { 21845, 24 }, { 26214, 25 }, { 32768, 26 }, { 39321, 27 }, { 45875, 28 },
                { 58982, 29 }, { 88473, 30 }, { kAll, 31 } } },
            10 },
        { 48,
            { { { 9830, 28 }, { 13107, 31 }, { 16384, 33 }, { 19660, 35 }, { 24576, 37 }, { 27852, 38 },
                { 31129, 39 }, { 36044, 40 }, { 40960, 41 }, { 45875, 42 }, { 55705, 43 }, { 72089, 44 },
                { 91750, 45 }, { 147456, 46 }, { kAll, 47 } } },
            15 },
        { 64,
            { { { 8192, 36 }, { 11468, 40 }, { 14745, 43 }, { 18022, 45 }, { 21299, 47 }, { 22937, 49 },
                { 24576, 50 }, { 27852, 51 }, { 31129, 52 }, { 32768, 53 }, { 36044, 54 }, { 39321, 55 },
                { 42598, 56 }, { 49152, 57 }, { 58982, 58 }, { 68812, 59 }, { 81920, 60 }, { 114688, 61 },
                { 180224, 62 }, { kAll, 63 } } },
            20 },
    };

    // The fixed row of each extent (-1: computed), so that a stroke's setup does not search.
    constexpr std::array<int8_t, 65> kInsetRowOf = [] {
        std::array<int8_t, 65> t {};
        t.fill(-1);
        for (size_t k = 0; k < std::size(kInsetRows); ++k)
            t[size_t(kInsetRows[k].extent)] = int8_t(k);
        return t;
    }();

    // Unlisted extents: the tangent of slope s touches a disc of diameter n about
    // (n - 1) / 2 x (1 + s / sqrt(1 + s^2)) rows below its top; each inset from the value at a
    // slope of 0.25 up to n - 2 gets the two-decimal slope at which it is reached.
    struct ComputedInsets {
        std::array<std::array<InsetPair, 64>, 65> rows {};
        std::array<int, 65> counts {};
        ComputedInsets()
        {
            for (int n = 17; n <= 64; ++n) {
                int count = 0;
                auto& row = rows[size_t(n)];
                const double half = (n - 1) / 2.0;
                auto insetAt = [&](double s) { return int(std::floor(half * (1 + s / std::sqrt(1 + s * s)) + 0.5)); };
                int last = -1;
                for (int hundredths = 25; hundredths <= 550 && count < 62; ++hundredths) {
                    const double s = hundredths / 100.0;
                    const int inset = std::min(insetAt(s), n - 2);
                    if (inset > last) {
                        if (last >= 0)
                            row[size_t(count++)] = InsetPair { uint32_t(std::lround((s - 0.01) * 32768)), uint8_t(last) };
                        last = inset;
                    }
                }
                if (last >= 0 && last < n - 1)
                    row[size_t(count++)] = InsetPair { uint32_t(5.5 * 32768), uint8_t(last) };
                row[size_t(count++)] = InsetPair { kAll, uint8_t(n - 1) };
                counts[size_t(n)] = count;
            }
        }
    };

    const ComputedInsets& computedInsets()
    {
        static const ComputedInsets table;
        return table;
    }

    int64_t atRow(const OutlinePoint& p, int64_t slope, int64_t row) { return p.column + slope * (row - p.row); }

} // namespace

const uint8_t* discRow(int d) { return discs().rows[size_t(std::clamp(d, 0, 64))].data(); }

const uint8_t* roundPenRow(const ThinLineContext& c, int d)
{
    return c.penRows ? c.penRows[std::clamp(d, 0, 64)] : discRow(d);
}

int discInset(int extent, uint32_t slope)
{
    if (extent < 2)
        return 0;
    extent = std::min(extent, 64);
    if (const int k = kInsetRowOf[size_t(extent)]; k >= 0) {
        const InsetRow& row = kInsetRows[k];
        for (int i = 0; i < row.count; ++i)
            if (row.pairs[size_t(i)].threshold >= slope)
                return row.pairs[size_t(i)].inset;
    }
    const auto& t = computedInsets();
    for (int i = 0; i < t.counts[size_t(extent)]; ++i)
        if (t.rows[size_t(extent)][size_t(i)].threshold >= slope)
            return t.rows[size_t(extent)][size_t(i)].inset;
    return extent - 1;
}

double intersectionRow(float aspectRatio, int64_t pRow, int64_t pColumn, int32_t a, int64_t qRow, int64_t qColumn,
    int32_t b)
{
    const float dc = float(qColumn - pColumn) / aspectRatio;
    return (double(dc) - double(qRow) * b + double(pRow) * a) / (double(a) - double(b));
}

DiagonalSlopes diagonalSlopes(int64_t dr, int64_t dc, float aspectRatio)
{
    DiagonalSlopes s;
    const float q = float(dc) / aspectRatio;
    const int64_t l = int64_t(std::trunc(dc > 0 ? q + 0.5f : q - 0.5f));
    if (l == 0) {
        // Steeper than the column resolution tells apart: a segment in one column.
        s.isotropic = 0, s.device = 0, s.perpendicular = kInfinite, s.deviceShort = kInfinite;
        return s;
    }
    const int64_t g = l > 0 ? (l * 32768 + dr / 2) / dr : (l * 32768 - dr / 2) / dr;
    const int64_t f = -(dr * 32768 + std::llabs(l) / 2) / l;
    s.isotropic = int32_t(std::clamp<int64_t>(g, -kInfinite, kInfinite));
    s.perpendicular = int32_t(std::clamp<int64_t>(f, -kInfinite, kInfinite));
    s.device = int32_t(aspectRatio * float(s.isotropic));
    s.deviceShort = int32_t(aspectRatio * float(s.perpendicular));
    return s;
}

void fillRowSegment(const ThinLineContext& c, int64_t row, int64_t column0, int64_t column1, uint32_t pen)
{
    const int64_t wr = pen & 0xFFFF;
    const int64_t r0 = std::max(row - wr / 2, c.clipFirstRow), r1 = std::min(row - wr / 2 + wr - 1, c.clipLastRow);
    if (r0 > r1)
        return;
    c.merger().mergeRect(r0, r1, std::min(column0, column1), std::max<int64_t>(1, std::llabs(column1 - column0)));
}

void fillColumnSegment(const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column, int32_t columnExtent)
{
    const int64_t r0 = std::max(row0, c.clipFirstRow), r1 = std::min(row1, c.clipLastRow);
    if (r0 > r1)
        return;
    c.merger().mergeRect(r0, r1, column - columnExtent / 2, columnExtent);
}

void squareAlongRow(const ThinLineContext& c, int64_t row, int64_t column0, int64_t column1, uint32_t pen)
{
    const int64_t wc = pen >> 16;
    fillRowSegment(c, row, std::min(column0, column1) - (wc >> 1), std::max(column0, column1) + ((wc + 1) >> 1), pen);
}

void squareAlongColumn(const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column, uint32_t pen)
{
    const int64_t wr = pen & 0xFFFF;
    fillColumnSegment(c, row0 - wr / 2, row1 + (wr - 1) / 2, column, int32_t(pen >> 16));
}

namespace {

bool outlineDiagonalEnds(const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column0, int64_t column1,
    uint32_t pen, bool square, SegmentOutline& o);

// Draws the diagonal from its outline `o` (a scratch record): true when `o` is then the whole
// segment's outline, not one of the piece left by the columns' clipping.
bool diagonal(const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column0, int64_t column1, uint32_t pen,
    bool square, SegmentOutline& o)
{
    ThinLineContext wide = c;
    const int64_t wr = pen & 0xFFFF;
    wide.columnLimit = c.columnLimit + (square ? int64_t(double(wr) * 0.7071067812) : wr / 2);
    const int64_t fromRow = row0, toRow = row1, fromColumn = column0, toColumn = column1;
    if (clipToColumnRange(wide, row0, row1, column0, column1, 0) != 0 || row1 <= row0 || column0 == column1)
        return false;
    // The outline, filled with its switch points on the two cap lines.
    if (!outlineDiagonalEnds(c, row0, row1, column0, column1, pen, square, o))
        return false;
    const bool whole = row0 == fromRow && row1 == toRow && column0 == fromColumn && column1 == toColumn;
    const int64_t u = o.shortSlope;
    const int64_t r1 = o.corners[0].row, r2 = o.corners[2].row + 1;
    const OutlinePoint p1 { r1, o.startCap.column + u * (r1 - o.startCap.row) };
    const OutlinePoint p2 { r2, o.endCap.column + u * (r2 - o.endCap.row) };
    if (o.longSlope >= 0)
        fillOutlineForward(c, o, p1, p2);
    else
        fillOutlineBackward(c, o, p1, p2);
    return whole;
}

} // namespace

void fillDiagonal(const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column0, int64_t column1, uint32_t pen)
{
    SegmentOutline o;
    diagonal(c, row0, row1, column0, column1, pen, false, o);
}

void squareDiagonal(const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column0, int64_t column1,
    uint32_t pen)
{
    SegmentOutline o;
    diagonal(c, row0, row1, column0, column1, pen, true, o);
}

void startCorners(const ThinLineContext& c, int64_t row, int64_t column, const DiagonalSlopes& s, uint32_t pen,
    OutlinePoint& a, OutlinePoint& b)
{
    (void)c;
    const int wr = int(pen & 0xFFFF), wc = int(pen >> 16);
    const int64_t g = s.isotropic, m = s.device;
    if (wr >= 64) {
        const double angle = std::atan(double(g) / 32768) + 1.57079632675;
        const int64_t hr = int64_t(std::cos(angle) * wr) / 2, hc = int64_t(std::sin(angle) * wc) / 2;
        a = { row + hr, (column + hc + 1) << 15 };
        b = { row - hr, (column - hc) << 15 };
        return;
    }
    const int e = discInset(wr, uint32_t(std::llabs(g)));
    const int64_t top = row - wr / 2 + e + 1, bottom = row + wr - 1 - e - wr / 2;
    const uint8_t* disc = discRow(wr);
    const int64_t tw = wr > 0 ? disc[e] : 1, bw = wr > 0 ? disc[wr - 1 - e] : 1;
    if (g <= 0) {
        const bool steep = g < -0x7FFF;
        const int64_t x1 = steep ? m / 2 : m + 0x4000, x2 = steep ? m / 2 + 0x8000 : 0x4000;
        a = { top, ((column + (bw + 1) / 2) << 15) + x1 };
        b = { bottom, ((column - bw / 2) << 15) + x2 };
    } else {
        const bool steep = g > 0x7FFF;
        const int64_t y1 = steep ? m / 2 : 0x4000, y2 = steep ? m / 2 + 0x8000 : m + 0x4000;
        a = { bottom, ((column + (bw - 1) / 2 + 1) << 15) + y1 };
        b = { top, ((column - tw / 2) << 15) + y2 };
    }
}

namespace {

// A line through a point with a device slope (kInfinite: the line lies in the point's row).
struct EdgeLine {
    OutlinePoint p;
    int64_t slope;
};

// Where the line through p with isotropic slope a meets the one through q with slope b; false
// when they are parallel or meet out of range.
bool meetRow(float rho, const OutlinePoint& p, int32_t a, const OutlinePoint& q, int32_t b, double& row)
{
    if (a == b)
        return false;
    if (a == kInfinite)
        row = double(p.row);
    else if (b == kInfinite)
        row = double(q.row);
    else
        row = intersectionRow(rho, p.row, p.column, a, q.row, q.column, b);
    return std::isfinite(row) && std::fabs(row) < 4e15;
}

// The column of a line at `row` (lines in one row: their point's column).
int64_t lineColumn(const EdgeLine& l, int64_t row)
{
    return l.slope == kInfinite ? l.p.column : atRow(l.p, l.slope, row);
}

// Fills rows first..last (clipped) of the region between the two parallel lines of each of
// `count` pairs: each row spans [left >> 15, right >> 15). A pair of lines in one row bounds the
// rows instead of the columns.
void fillBetweenPairs(const ThinLineContext& c, const EdgeLine (*pairs)[2], int count, int64_t first, int64_t last)
{
    first = std::max(first, c.clipFirstRow);
    last = std::min(last, c.clipLastRow);
    bool bounded = false;
    for (int k = 0; k < count; ++k) {
        if (pairs[k][0].slope == kInfinite) {
            first = std::max(first, std::min(pairs[k][0].p.row, pairs[k][1].p.row));
            last = std::min(last, std::max(pairs[k][0].p.row, pairs[k][1].p.row));
        } else {
            bounded = true;
        }
    }
    if (!bounded)
        return;
    for (int64_t r = first; r <= last; ++r) {
        int64_t left = INT64_MIN, right = INT64_MAX;
        for (int k = 0; k < count; ++k) {
            if (pairs[k][0].slope == kInfinite)
                continue;
            const int64_t x1 = lineColumn(pairs[k][0], r), x2 = lineColumn(pairs[k][1], r);
            left = std::max(left, std::min(x1, x2));
            right = std::min(right, std::max(x1, x2));
        }
        const int64_t x = left >> 15, n = (right >> 15) - x;
        if (n > 0)
            c.merger().mergeSpan(r, x, n);
    }
}

void fillOutline(const ThinLineContext& c, const SegmentOutline& o, const OutlinePoint& p1, const OutlinePoint& p2)
{
    int64_t first = o.corners[0].row, last = o.corners[0].row;
    for (const OutlinePoint& k : o.corners) {
        first = std::min(first, k.row);
        last = std::max(last, k.row);
    }
    if (first > c.clipLastRow || last < c.clipFirstRow)
        return;
    const EdgeLine edgeA { o.corners[0], o.longSlope }, edgeB { o.corners[1], o.longSlope };
    const EdgeLine startCap { p1, o.shortSlope }, endCap { p2, o.shortSlope };
    const EdgeLine pairs[2][2] = { { edgeA, edgeB }, { startCap, endCap } };
    fillBetweenPairs(c, pairs, 2, first, last);
}

// Device slope ρ × an isotropic slope, truncated; infinite stays infinite.
int32_t deviceSlope(float rho, int64_t isotropic)
{
    if (isotropic >= kInfinite || isotropic <= -kInfinite)
        return kInfinite;
    const double d = double(rho) * double(isotropic);
    return std::fabs(d) >= double(kInfinite) ? kInfinite : int32_t(d);
}

// Q15 of n / d rounded half away from zero; infinite when d is 0 or the value is out of range.
int64_t slopeQ15(double n, double d)
{
    if (d == 0)
        return kInfinite;
    const double q = n * 32768 / d;
    if (!std::isfinite(q) || std::fabs(q) >= double(kInfinite))
        return kInfinite;
    return int64_t(q > 0 ? q + 0.5 : q - 0.5);
}

// The isotropic slopes of the two sides of a triangular cap, at 45 degrees either way of the
// direction of a segment of (rowChange, columnChange).
void capSideSlopes(float rho, int64_t rowChange, int64_t columnChange, int64_t& first, int64_t& second)
{
    const double a = double(columnChange), b = double(rho) * double(rowChange);
    if (a == b) {
        first = kInfinite;
        second = 0;
    } else {
        first = slopeQ15(a + b, b - a);
        second = slopeQ15(a - b, a + b);
    }
}

void fillCapTriangle(
    const ThinLineContext& c, int64_t rowChange, int64_t columnChange, const OutlinePoint& k1, const OutlinePoint& k2)
{
    const float rho = c.aspectRatio;
    int64_t first = 0, second = 0;
    capSideSlopes(rho, rowChange, columnChange, first, second);
    const int32_t iso1 = int32_t(first), iso2 = int32_t(second);
    const EdgeLine s1a { k1, deviceSlope(rho, first) }, s1b { k2, deviceSlope(rho, first) };
    const EdgeLine s2a { k1, deviceSlope(rho, second) }, s2b { k2, deviceSlope(rho, second) };
    // The two further vertices: the first-slope side through one base point meets the
    // second-slope side through the other.
    double v1 = 0, v2 = 0;
    if (!meetRow(rho, k1, iso1, k2, iso2, v1) || !meetRow(rho, k2, iso1, k1, iso2, v2))
        return;
    const double top = std::min({ v1, v2, double(k1.row), double(k2.row) });
    const double bottom = std::max({ v1, v2, double(k1.row), double(k2.row) });
    const EdgeLine pairs[2][2] = { { s1a, s1b }, { s2a, s2b } };
    fillBetweenPairs(c, pairs, 2, int64_t(std::ceil(top)), int64_t(std::floor(bottom)));
}

} // namespace

namespace {
bool outlineDiagonalEnds(const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column0, int64_t column1,
    uint32_t pen, bool square, SegmentOutline& o);
}

bool outlineDiagonal(const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column0, int64_t column1,
    uint32_t pen, SegmentOutline& o)
{
    return outlineDiagonalEnds(c, row0, row1, column0, column1, pen, false, o);
}

namespace {
bool outlineDiagonalEnds(const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column0, int64_t column1,
    uint32_t pen, bool square, SegmentOutline& o)
{
    const DiagonalSlopes sl = diagonalSlopes(row1 - row0, column1 - column0, c.aspectRatio);
    if (sl.perpendicular == kInfinite) {
        outlineSegment(c, Segment { int32_t(row0), int32_t(column0), int32_t(row1), int32_t(column0) }, pen, o);
        return true;
    }
    const int64_t g = sl.isotropic, m = sl.device, u = sl.deviceShort;
    OutlinePoint a, b;
    startCorners(c, row0, column0, sl, pen, a, b);
    OutlinePoint s { row0, column0 * 32768 + (g <= 0 ? 32768 : -32768) }, e { row1, column1 * 32768 };
    if (square) {
        // Square ends: both cap lines move outwards along the segment by half the pen.
        const int64_t along = int64_t(float((b.column >> 15) - column0) / c.aspectRatio);
        const int64_t across = int64_t(c.aspectRatio * float(a.row - row0));
        s = { row0 + along, (column0 + across) << 15 };
        e = { row1 - along, (column1 - across) << 15 };
    }
    double rows[4];
    const OutlinePoint* edges[4] = { &a, &b, &a, &b };
    const OutlinePoint* caps[4] = { &s, &s, &e, &e };
    for (int k = 0; k < 4; ++k)
        if (!meetRow(c.aspectRatio, *edges[k], sl.isotropic, *caps[k], sl.perpendicular, rows[k]))
            return false;
    for (int k = 0; k < 4; ++k) {
        const int64_t r = int64_t(k < 2 ? std::ceil(rows[k]) : std::floor(rows[k]));
        o.corners[k] = { r, atRow(*edges[k], m, r) };
    }
    const OutlinePoint* c0 = &o.corners[0];
    const OutlinePoint *c1 = c0 + 1, *c2 = c0 + 2, *c3 = c0 + 3;
    o.boundary[1] = { c1->row - 1, atRow(s, u, c1->row - 1) };
    o.boundary[2] = { c2->row + 1, atRow(e, u, c2->row + 1) };
    const bool steep = std::llabs(g) > 0x8000;
    o.boundary[0] = steep ? OutlinePoint { c0->row, atRow(s, u, c0->row) } : *c0;
    o.boundary[3] = steep ? OutlinePoint { c3->row, atRow(e, u, c3->row) } : *c3;
    // The two boundaries never cross.
    if (g <= 0 ? o.boundary[1].column < c1->column : o.boundary[1].column > c1->column)
        o.boundary[1] = *c1;
    if (g <= 0 ? o.boundary[2].column > c2->column : o.boundary[2].column < c2->column)
        o.boundary[2] = *c2;
    o.longSlope = sl.device, o.shortSlope = sl.deviceShort;
    o.isotropic = sl.isotropic, o.perpendicular = sl.perpendicular;
    o.startCap = s, o.endCap = e;
    return true;
}
} // namespace

void outlineSegment(const ThinLineContext& c, const Segment& seg, uint32_t pen, SegmentOutline& o)
{
    int64_t r0 = seg.line0, c0 = seg.pixel0, r1 = seg.line1, c1 = seg.pixel1;
    if (r1 < r0 || (r1 == r0 && c1 < c0)) {
        std::swap(r0, r1);
        std::swap(c0, c1);
    }
    const int64_t wr = pen & 0xFFFF, wc = pen >> 16;
    if (r0 != r1 && c0 != c1 && outlineDiagonal(c, r0, r1, c0, c1, pen, o))
        return;
    o = SegmentOutline {};
    int64_t top = r0, bottom = r1, left = c0 << 15, right = c1 << 15;
    if (r0 == r1 && c0 != c1) {
        top = r0 - wr / 2, bottom = r0 - wr / 2 + wr - 1;
        o.longSlope = o.isotropic = kInfinite;
    } else {
        left = (c0 - wc / 2) << 15, right = left + wc * 32768;
        o.shortSlope = o.perpendicular = kInfinite;
    }
    if (r0 == r1 && c0 != c1) {
        // Start cap at the smaller column; corners 0 and 2 on the top row.
        o.corners[0] = { top, left }, o.corners[1] = { bottom, left };
        o.corners[2] = { top, right }, o.corners[3] = { bottom, right };
    } else {
        o.corners[0] = { top, left }, o.corners[1] = { top, right };
        o.corners[2] = { bottom, left }, o.corners[3] = { bottom, right };
    }
    for (int k = 0; k < 4; ++k)
        o.boundary[k] = o.corners[k];
}

void fillOutlineForward(
    const ThinLineContext& c, const SegmentOutline& o, const OutlinePoint& p1, const OutlinePoint& p2)
{
    fillOutline(c, o, p1, p2);
}

void fillOutlineBackward(
    const ThinLineContext& c, const SegmentOutline& o, const OutlinePoint& p1, const OutlinePoint& p2)
{
    fillOutline(c, o, p1, p2);
}

void outlineEndCap(const ThinLineContext& c, int64_t row, int64_t column, const DiagonalSlopes& s,
    const OutlinePoint& a, const OutlinePoint& b, uint32_t pen, SegmentOutline& o, OutlinePoint& p1, OutlinePoint& p2)
{
    const int wr = int(pen & 0xFFFF), wc = int(pen >> 16);
    int64_t hr = 0, hc = 0;
    if (wr >= 64) {
        const double angle = std::atan(double(s.isotropic) / 32768);
        hr = int64_t(std::cos(angle) * wr) / 2;
        hc = int64_t(std::sin(angle) * wc) / 2;
    } else {
        const int e = discInset(wr, uint32_t(std::llabs(int64_t(s.isotropic))));
        const int64_t w = wr > 0 ? discRow(wr)[wr - 1 - e] : 1;
        const int64_t across = int64_t(c.aspectRatio * float(e));
        if (s.device <= 0)
            hr = w / 2, hc = (wc - 1) / 2 - across;
        else
            hr = (w - 1) / 2 + 1, hc = across - (wc - 1) / 2;
    }
    p1 = { row - hr, (column - hc) << 15 };
    p2 = { row + hr, (column + hc) << 15 };
    o = SegmentOutline {};
    o.longSlope = s.device, o.shortSlope = s.deviceShort;
    o.isotropic = s.isotropic, o.perpendicular = s.perpendicular;
    const OutlinePoint* edges[4] = { &a, &b, &a, &b };
    const OutlinePoint* caps[4] = { &p1, &p1, &p2, &p2 };
    for (int k = 0; k < 4; ++k) {
        double r = 0;
        if (!meetRow(c.aspectRatio, *edges[k], s.isotropic, *caps[k], s.perpendicular, r))
            r = double(caps[k]->row);
        const int64_t rr = int64_t(k < 2 ? std::ceil(r) : std::floor(r));
        o.corners[k] = { rr, atRow(*edges[k], s.device, rr) };
        o.boundary[k] = o.corners[k];
    }
}

void fillSquareCapForward(const ThinLineContext& c, int64_t row, int64_t column, const DiagonalSlopes& s,
    const OutlinePoint& a, const OutlinePoint& b, uint32_t pen)
{
    SegmentOutline o;
    OutlinePoint p1, p2;
    outlineEndCap(c, row, column, s, a, b, pen, o, p1, p2);
    fillOutlineForward(c, o, p1, p2);
}

void fillSquareCapBackward(const ThinLineContext& c, int64_t row, int64_t column, const DiagonalSlopes& s,
    const OutlinePoint& a, const OutlinePoint& b, uint32_t pen)
{
    SegmentOutline o;
    OutlinePoint p1, p2;
    outlineEndCap(c, row, column, s, a, b, pen, o, p1, p2);
    fillOutlineBackward(c, o, p1, p2);
}

void fillCapTriangleForward(
    const ThinLineContext& c, int64_t rowChange, int64_t columnChange, const OutlinePoint& k1, const OutlinePoint& k2)
{
    fillCapTriangle(c, rowChange, columnChange, k1, k2);
}

void fillCapTriangleBackward(
    const ThinLineContext& c, int64_t rowChange, int64_t columnChange, const OutlinePoint& k1, const OutlinePoint& k2)
{
    fillCapTriangle(c, rowChange, columnChange, k1, k2);
}

void triangleEndCap(const ThinLineContext& c, const Segment& seg, const SegmentOutline& o, int64_t endRow,
    int64_t endColumn, uint32_t pen)
{
    int64_t r0 = seg.line0, c0 = seg.pixel0, r1 = seg.line1, c1 = seg.pixel1;
    if (r1 < r0 || (r1 == r0 && c1 < c0)) {
        std::swap(r0, r1);
        std::swap(c0, c1);
    }
    if (c0 == c1 || o.longSlope == 0) {
        triangleAlongColumn(c, endRow, endRow, endColumn, pen);
        return;
    }
    if (r0 == r1 || o.longSlope == kInfinite) {
        triangleAlongRow(c, endRow, endColumn, endColumn, pen);
        return;
    }
    const int64_t margin = int64_t(pen & 0xFFFF) / 2;
    if (endColumn < -32768 - margin || endColumn > std::max<int64_t>(c.columnLimit, 32768) + margin)
        return;
    // The start-side pair when the end is the segment's first point.
    const bool atStart = endRow == r0 && endColumn == c0;
    const OutlinePoint& k1 = atStart ? o.boundary[0] : o.boundary[3];
    const OutlinePoint& k2 = atStart ? o.boundary[1] : o.boundary[2];
    if (o.longSlope > 0)
        fillCapTriangleForward(c, r1 - r0, c1 - c0, k1, k2);
    else
        fillCapTriangleBackward(c, r1 - r0, c1 - c0, k1, k2);
}

void roundDot(const ThinLineContext& c, int64_t row, int64_t column0, int64_t column1, uint32_t pen)
{
    const int wr = std::clamp(int(pen & 0xFFFF), 1, 64);
    const uint8_t* disc = roundPenRow(c, wr);
    const int64_t top = row - wr / 2;
    StripTarget::StrokeSpans spans(c.merger());
    // The disc's rows inside the context's and the target's clip.
    const int64_t first = std::max({ top, c.clipFirstRow, spans.firstRow() });
    const int64_t last = std::min({ top + wr - 1, c.clipLastRow, spans.lastRow() });
    const int64_t left = std::min(column0, column1), length = std::llabs(column1 - column0);
    for (int64_t r = first; r <= last; ++r) {
        const int k = int(r - top);
        const int64_t a = left - disc[k] / 2, n = length + disc[k];
        if (n > 0)
            spans.mergeRowSpan(r, a, a + n);
    }
}

void roundAlongColumn(const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column, uint32_t pen)
{
    const int wr = std::clamp(int(pen & 0xFFFF), 1, 64);
    const int64_t wc = pen >> 16;
    const uint8_t* disc = roundPenRow(c, wr);
    StripTarget::StrokeSpans spans(c.merger());
    const int64_t first = std::max(c.clipFirstRow, spans.firstRow()), last = std::min(c.clipLastRow, spans.lastRow());
    auto chord = [&](int64_t r, int k) {
        if (r >= first && r <= last && disc[k] > 0)
            spans.mergeRowSpan(r, column - disc[k] / 2, column - disc[k] / 2 + disc[k]);
    };
    for (int k = 0; k <= wr / 2; ++k)
        chord(row0 - wr / 2 + k, k);
    const int64_t r0 = std::max(row0 + 1, c.clipFirstRow), r1 = std::min(row1, c.clipLastRow);
    if (r0 <= r1)
        spans.mergeRect(r0, r1, column - wc / 2, wc);
    for (int k = wr / 2 + 1; k < wr; ++k)
        chord(row1 + k - wr / 2, k);
}

namespace {

// n / d (d > 0) truncated towards zero, in 32 bits where both fit (the slopes of the strokes of a
// page nearly always do), which divides several times faster. The round diagonals below convert
// their slopes to integers by truncation, as std::trunc would, without its rounding sequence (the
// values lie far inside the integers' range).
int64_t quotient(int64_t n, int64_t d)
{
    if (n >= INT32_MIN && n <= INT32_MAX && d <= INT32_MAX)
        return int32_t(n) / int32_t(d);
    return n / d;
}

// A stroke's spans, gathered by the strip's union or painted at once, the one or the other for the
// whole stroke.
template <bool Gathering, bool Inside>
struct RowSpans {
    StripTarget::StrokeSpans& spans;
    int64_t firstRow() const { return spans.firstRow(); }
    int64_t lastRow() const { return spans.lastRow(); }
    void mergeRowSpan(int64_t row, int64_t a, int64_t b) { spans.mergeRowSpanAs<Gathering, Inside>(row, a, b); }
};

} // namespace

namespace {

    template <class Target>
    void roundForward(const ThinLineContext& c, Target& t, int64_t row0, int64_t row1, int64_t column0,
        int64_t column1, uint32_t pen)
    {
        const int wr = std::clamp(int(pen & 0xFFFF), 1, 63);
        const uint8_t* disc = roundPenRow(c, wr);
        // Rows of the disc: every use below lies in 0 .. wr - 1 (the inset e does, and each band
        // keeps its rows inside the disc it reads).
        auto w = [&](int64_t k) { return int64_t(disc[k]); };
        const int64_t dr = row1 - row0, dc = column1 - column0;
        const int64_t t0 = row0 - wr / 2, t1 = row1 - wr / 2;
        const int64_t s = int64_t(float(dc * 32768 + dr / 2) / float(dr));
        const int64_t iso = quotient(int64_t(float(dc) / c.aspectRatio) * 32768 + dr / 2, dr);
        const int64_t e = discInset(wr, uint32_t(std::clamp<int64_t>(iso, 0, 0xFFFFFFFFll)));
        const int64_t r0 = t0 + wr - 1 - e, r1 = t0 + e, u = t1 + wr - 1 - e, v = t1 + e;
        const int64_t right0 = ((column0 + (w(r0 - t0) - 1) / 2 + 1) << 15) + (s > 0x7FFF ? s / 2 : 0x4000);
        auto R = [&](int64_t r) { return right0 + s * (r - r0); };
        // L at row r1 + 1: parallel to R, the start disc's width back from it, when the left side
        // leaves the disc before the right side reaches the end disc; else from the disc's edge.
        int64_t left0 = 0;
        if (r1 < u) {
            const int64_t w0 = w(r0 - t0);
            const int64_t j = (w0 - w0 / 2 + w(r1 - t0) / 2) * 32768;
            left0 = R(r1 + 1) - j - (s <= 0x8000 || w0 < 2 ? 0x8000 : 0)
                - s * (r1 - r0 + (s > 0x8000 || r1 == r0 ? 1 : 0)) + 0x8000;
        } else {
            left0 = ((column0 - w(r1 - t0) / 2) << 15) + (s < 0x8000 ? 0x4000 : s / 2 + 0x8000);
        }
        auto L = [&](int64_t r) { return left0 + s * (r - (r1 + 1)); };
        auto startLeft = [&](int64_t r) { return column0 - w(r - t0) / 2; };
        auto endRight = [&](int64_t r) { return column1 + (w(r - t1) - 1) / 2 + 1; };
        // Rows inside the context's and the target's clip only: the spans need no row check.
        const int64_t first = std::max({ t0, c.clipFirstRow, t.firstRow() });
        const int64_t last = std::min({ t1 + wr - 1, c.clipLastRow, t.lastRow() });
        auto span = [&](int64_t r, int64_t a, int64_t b) { // columns [a, b)
            if (b > a)
                t.mergeRowSpan(r, a, b);
        };
        // The rows in bands of one shape each, so that no row decides its shape: above r0 the
        // start disc; from r0 to v the left side is the start disc up to r1, then the outline L,
        // and the right side the outline R before u, then the end disc; below both the end disc.
        int64_t r = first;
        for (const int64_t end = std::min(last, r0 - 1); r <= end; ++r) {
            const int64_t a = startLeft(r);
            span(r, a, a + w(r - t0));
        }
        const int64_t middle = std::min(last, v);
        for (const int64_t end = std::min({ middle, r1, u - 1 }); r <= end; ++r)
            span(r, startLeft(r), R(r) >> 15);
        for (const int64_t end = std::min(middle, r1); r <= end; ++r)
            span(r, startLeft(r), endRight(r));
        for (const int64_t end = std::min(middle, u - 1); r <= end; ++r)
            span(r, L(r) >> 15, R(r) >> 15);
        for (; r <= middle; ++r)
            span(r, L(r) >> 15, endRight(r));
        for (; r <= last; ++r) {
            const int64_t a = column1 - w(r - t1) / 2;
            span(r, a, a + w(r - t1));
        }
    }

    // The mirror case of roundForward (column0 > column1, s < 0) with its own roundings: the left
    // side leaves the start disc at r0 as the line L, the right side leaves it after r1 as the line
    // R, and the end disc takes the right side from v.
    template <class Target>
    void roundBackward(
        const ThinLineContext& c, Target& t, int64_t row0, int64_t row1, int64_t column0, int64_t column1, uint32_t pen)
    {
        const int wr = std::clamp(int(pen & 0xFFFF), 1, 63);
        const uint8_t* disc = roundPenRow(c, wr);
        auto w = [&](int64_t k) { return int64_t(disc[k]); };
        const int64_t dr = row1 - row0, dc = column1 - column0;
        const int64_t t0 = row0 - wr / 2, t1 = row1 - wr / 2;
        const int64_t s = int64_t(float(dc * 32768 + dr / 2) / float(dr));
        const int64_t iso = quotient(-(int64_t(float(dc) / c.aspectRatio) * 32768 + dr / 2), dr);
        const int64_t e = discInset(wr, uint32_t(std::clamp<int64_t>(iso, 0, 0xFFFFFFFFll)));
        const int64_t r0 = t0 + wr - 1 - e, r1 = t0 + e, u = t1 + wr - 1 - e, v = t1 + e;
        const bool steep = s < -0x7FFF;
        const int64_t left0 = ((column0 - w(r0 - t0) / 2) << 15) + (steep ? s / 2 + 0x8000 : 0x4000);
        auto L = [&](int64_t r) { return left0 + s * (r - r0); };
        // R at row r1 + 1.
        int64_t right1 = 0;
        if (r1 < u) {
            const int64_t w0 = w(r0 - t0);
            const int64_t j = (w0 - w0 / 2 + w(r1 - t0) / 2) * 32768;
            right1 = L(r1 + 1) + j - (steep && w0 > 1 ? 0x8000 : 0) - s * (r1 - r0 + (steep || r1 == r0 ? 1 : 0));
        } else {
            right1 = ((column0 + (w(r1 - t0) - 1) / 2 + 1) << 15) + (steep ? s / 2 + 0x8000 : 0x4000);
        }
        auto R = [&](int64_t r) { return right1 + s * (r - (r1 + 1)); };
        auto startRight = [&](int64_t r) { return column0 + (w(r - t0) - 1) / 2 + 1; };
        auto endLeft = [&](int64_t r) { return column1 - w(r - t1) / 2; };
        // Rows inside the context's and the target's clip only: the spans need no row check.
        const int64_t first = std::max({ t0, c.clipFirstRow, t.firstRow() });
        const int64_t last = std::min({ t1 + wr - 1, c.clipLastRow, t.lastRow() });
        auto span = [&](int64_t r, int64_t a, int64_t b) { // columns [a, b)
            if (b > a)
                t.mergeRowSpan(r, a, b);
        };
        int64_t r = first;
        for (const int64_t end = std::min(last, r0 - 1); r <= end; ++r) {
            const int64_t a = column0 - w(r - t0) / 2;
            span(r, a, a + w(r - t0));
        }
        const int64_t middle = std::min(last, v);
        for (const int64_t end = std::min({ middle, r1, u - 1 }); r <= end; ++r)
            span(r, L(r) >> 15, startRight(r));
        for (const int64_t end = std::min(middle, r1); r <= end; ++r)
            span(r, endLeft(r), startRight(r));
        for (const int64_t end = std::min(middle, u - 1); r <= end; ++r)
            span(r, L(r) >> 15, R(r) >> 15);
        for (; r <= middle; ++r)
            span(r, endLeft(r), R(r) >> 15);
        for (; r <= last; ++r) {
            const int64_t a = column1 - w(r - t1) / 2;
            span(r, a, a + w(r - t1));
        }
    }

} // namespace

void roundDiagonal(const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column0, int64_t column1, uint32_t pen)
{
    // The rows of both discs and the body between miss the strip: nothing to set up (clipping
    // the columns only moves the ends inwards).
    const int64_t wr = std::clamp(int64_t(pen & 0xFFFF), int64_t(1), int64_t(63));
    if (row0 - wr / 2 > c.clipLastRow || row1 - wr / 2 + wr - 1 < c.clipFirstRow)
        return;
    // Columns past the range are moved in along the segment (most segments lie inside it).
    const int64_t limit = c.columnLimit + int64_t(pen & 0xFFFF) / 2, hi = std::max<int64_t>(32768, limit);
    if (column0 < -32768 || column0 > hi || column1 < -32768 || column1 > hi) {
        ThinLineContext wide = c;
        wide.columnLimit = limit;
        if (clipToColumnRange(wide, row0, row1, column0, column1, 0) != 0)
            return;
    }
    if (row1 <= row0 || column0 == column1)
        return;
    StripTarget::StrokeSpans spans(c.merger());
    auto draw = [&](auto t) {
        if (column0 < column1)
            roundForward(c, t, row0, row1, column0, column1, pen);
        else
            roundBackward(c, t, row0, row1, column0, column1, pen);
    };
    // Every span of the stroke lies within a disc row's width (at most 255) of its two columns: a
    // stroke that far inside the clip's columns needs no column clipping.
    if (!spans.gathering())
        draw(RowSpans<false, false> { spans });
    else if (spans.insideColumns(std::min(column0, column1) - 256, std::max(column0, column1) + 256))
        draw(RowSpans<true, true> { spans });
    else
        draw(RowSpans<true, false> { spans });
}

void triangleAlongRow(const ThinLineContext& c, int64_t row, int64_t column0, int64_t column1, uint32_t pen)
{
    const int64_t wr = pen & 0xFFFF, wc = pen >> 16;
    const int64_t a = std::min(column0, column1), b = std::max(column0, column1), length = b - a;
    const int64_t x = int64_t(c.aspectRatio * 32768.0f);
    auto put = [&](int64_t r, int64_t left, int64_t right) {
        const int64_t first = left >> 15, n = (right >> 15) - first;
        if (r >= c.clipFirstRow && r <= c.clipLastRow && n > 0)
            c.merger().mergeSpan(r, first, n);
    };
    const int64_t top = row - wr / 2;
    for (int64_t r = top; r < row; ++r) {
        const int64_t k = r - top;
        put(r, (a << 15) - k * x, ((b + (wr % 2 == 0 ? 1 : 0)) << 15) + k * x);
    }
    const int64_t left = a - wc / 2;
    for (int64_t r = row; r <= row + (wr - 1) / 2; ++r) {
        const int64_t k = r - row;
        put(r, (left << 15) + k * x, ((left + wc + length) << 15) - k * x);
    }
}

void triangleAlongColumn(const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column, uint32_t pen)
{
    const int64_t wr = pen & 0xFFFF, wc = pen >> 16;
    const int64_t x = int64_t(c.aspectRatio * 32768.0f);
    const int64_t g = wc % 2 ? 1 : 2, m = std::max<int64_t>(g, int64_t(c.aspectRatio * float(g)));
    const int64_t o = int64_t((float(column - wc / 2) + float(wc - 1) * 0.5f) * 32768.0f);
    auto inClip = [&](int64_t r) { return r >= c.clipFirstRow && r <= c.clipLastRow; };
    auto put = [&](int64_t r, int64_t left, int64_t right) {
        const int64_t first = left >> 15, n = (right >> 15) - first + 1;
        if (inClip(r) && n > 0)
            c.merger().mergeSpan(r, first, n);
    };
    const int64_t tip = row0 - wr / 2;
    if (inClip(tip))
        c.merger().mergeSpan(tip, column - m / 2, m);
    for (int64_t r = tip + 1; r < row0; ++r)
        put(r, o - (r - tip) * x, o + (r - tip) * x);
    const int64_t r0 = std::max(row0, c.clipFirstRow), r1 = std::min(row1, c.clipLastRow);
    if (r0 <= r1)
        c.merger().mergeRect(r0, r1, column - wc / 2, wc);
    const int64_t fullLeft = (column - wc / 2) << 15, fullRight = (column - wc / 2 + wc - 1) << 15;
    for (int64_t j = 1; j <= (wr - 1) / 2; ++j)
        put(row1 + j, fullLeft + j * x, fullRight - j * x);
}

namespace {

// The hexagon of a triangular-capped diagonal: between its long edges, and between the parallel
// cap sides through boundary points 0 and 3 and through 1 and 2; its tips are where the sides of
// each end meet.
void triangleDiagonal(
    const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column0, int64_t column1, uint32_t pen)
{
    ThinLineContext wide = c;
    wide.columnLimit = c.columnLimit + int64_t(pen & 0xFFFF) / 2;
    if (clipToColumnRange(wide, row0, row1, column0, column1, 0) != 0 || row1 <= row0 || column0 == column1)
        return;
    SegmentOutline o;
    if (!outlineDiagonal(c, row0, row1, column0, column1, pen, o))
        return;
    if (o.perpendicular == kInfinite) { // steeper than the aspect ratio tells apart
        triangleAlongColumn(c, row0, row1, column0, pen);
        return;
    }
    const float rho = c.aspectRatio;
    int64_t first = 0, second = 0;
    capSideSlopes(rho, row1 - row0, column1 - column0, first, second);
    const int64_t d1 = deviceSlope(rho, first), d2 = deviceSlope(rho, second);
    const OutlinePoint* b = o.boundary;
    double startTip = 0, endTip = 0;
    if (!meetRow(rho, b[0], int32_t(first), b[1], int32_t(second), startTip)
        || !meetRow(rho, b[3], int32_t(first), b[2], int32_t(second), endTip))
        return;
    int64_t top = int64_t(std::ceil(startTip)), bottom = int64_t(std::floor(endTip));
    for (const OutlinePoint& k : o.corners) {
        top = std::min(top, k.row);
        bottom = std::max(bottom, k.row);
    }
    const EdgeLine pairs[3][2] = {
        { { o.corners[0], o.longSlope }, { o.corners[1], o.longSlope } },
        { { b[0], d1 }, { b[3], d1 } },
        { { b[1], d2 }, { b[2], d2 } },
    };
    fillBetweenPairs(c, pairs, 3, top, bottom);
}

} // namespace

void triangleForward(
    const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column0, int64_t column1, uint32_t pen)
{
    triangleDiagonal(c, row0, row1, column0, column1, pen);
}

void triangleBackward(
    const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column0, int64_t column1, uint32_t pen)
{
    triangleDiagonal(c, row0, row1, column0, column1, pen);
}

void roundSegment(const ThinLineContext& c, int64_t row0, int64_t column0, int64_t row1, int64_t column1,
    uint32_t pen)
{
    const int64_t wr = std::max<int64_t>(pen & 0xFFFF, 1), wc = std::max<int64_t>(pen >> 16, 1);
    if (row1 < row0 || (row1 == row0 && column1 < column0)) {
        std::swap(row0, row1);
        std::swap(column0, column1);
    }
    const int64_t reach = wr / 2 + 1;
    if (row0 - reach > c.clipLastRow || row1 + reach < c.clipFirstRow)
        return;
    constexpr double kPi = 3.1415926535, kHalfPi = 1.57079632675;
    const int steps = std::clamp(int(std::floor(2.828427126 * std::sqrt(double(wr) / 2))), 1, kMaxRoundSteps);
    double a = kHalfPi;
    if (row0 == row1)
        a = column1 < column0 ? 0 : kPi;
    else if (column0 != column1) {
        const double dr = double(row1 - row0), dc = double(column1 - column0);
        a = std::asin(double(wr) * dc / std::sqrt(dr * dr * double(wc * wc) + dc * dc * double(wr * wr))) + kHalfPi;
    }
    // Two half outlines of steps + 1 points each.
    double outline[2 * (kMaxRoundSteps + 1)][2];
    int n = 0;
    auto point = [&](int64_t row, int64_t column, double theta) {
        outline[n][0] = double(row + int64_t(std::cos(theta) * double(wr)) / 2);
        outline[n][1] = double(column + int64_t(std::sin(theta) * double(wc)) / 2);
        ++n;
    };
    const double step = kPi / steps;
    for (int k = 0; k <= steps; ++k)
        point(row0, column0, a + k * step);
    for (int k = 0; k <= steps; ++k)
        point(row1, column1, a - kPi + k * step);
    if (!c.pool || c.pool->freeCount() < n) {
        fillConvex(c, outline, n);
        return;
    }
    // The outline's sides as raw segments, split into its left and right chains and filled from
    // the first row of the strip to its last; what is left of the chains goes back.
    EdgeNode *raw = nullptr, *last = nullptr;
    for (int k = 0; k < n; ++k) {
        EdgeNode* e = c.pool->take();
        const double* p = outline[k];
        const double* q = outline[(k + 1) % n];
        e->line = int32_t(p[0]), e->position = int64_t(p[1]), e->endLine = int32_t(q[0]), e->step = int64_t(q[1]);
        e->next = nullptr;
        (last ? last->next : raw) = e;
        last = e;
    }
    EdgeNode *left = nullptr, *right = nullptr;
    splitConvexChains(raw, left, right, *c.pool);
    // Rows above the strip are stepped over without drawing.
    auto skipTo = [&](EdgeNode*& chain, int64_t line) {
        while (chain && chain->line < line) {
            if (chain->endLine <= line) {
                EdgeNode* next = chain->next;
                c.pool->give(chain);
                chain = next;
                if (chain)
                    chain->prev = nullptr;
                continue;
            }
            chain->position += chain->step * (line - chain->line);
            chain->line = int32_t(line);
        }
    };
    skipTo(left, c.clipFirstRow);
    skipTo(right, c.clipFirstRow);
    fillConvexChains(left, right, c.clipLastRow, c.merger(), *c.pool);
    freeEdgeList(left, *c.pool);
    freeEdgeList(right, *c.pool);
}

void drawEndCap(const ThinLineContext& c, int64_t fromRow, int64_t fromColumn, int64_t endRow, int64_t endColumn,
    uint32_t pen, int cap)
{
    const int64_t wr = pen & 0xFFFF, wc = pen >> 16;
    if (cap == 4) {
        if (wr < 64)
            roundDot(c, endRow, endColumn, endColumn, pen);
        else
            roundSegment(c, endRow, endColumn, endRow, endColumn, pen);
        return;
    }
    if (cap != 2 && cap != 3)
        return;
    if (fromRow == endRow && fromColumn == endColumn) {
        drawStrokeSegment(c, Segment { int32_t(endRow), int32_t(endColumn), int32_t(endRow), int32_t(endColumn) },
            pen, cap);
        return;
    }
    if (fromColumn == endColumn) {
        if (cap == 2)
            fillColumnSegment(c, endRow - wr / 2, endRow + (wr - 1) / 2, endColumn, int32_t(wc));
        else
            triangleAlongColumn(c, endRow, endRow, endColumn, pen);
        return;
    }
    if (fromRow == endRow) {
        if (cap == 2)
            fillRowSegment(c, endRow, endColumn - wc / 2, endColumn + ((wc + 1) >> 1), pen);
        else
            triangleAlongRow(c, endRow, endColumn, endColumn, pen);
        return;
    }
    const int64_t margin = cap == 2 ? int64_t(double(wr) * 0.7071067812) : wr / 2;
    if (endColumn < -32768 - margin || endColumn > std::max<int64_t>(c.columnLimit, 32768) + margin)
        return;
    const Segment seg { int32_t(fromRow), int32_t(fromColumn), int32_t(endRow), int32_t(endColumn) };
    SegmentOutline o;
    outlineSegment(c, seg, pen, o);
    if (cap == 3) {
        triangleEndCap(c, seg, o, endRow, endColumn, pen);
        return;
    }
    // Square: the cap outline around the end between the body's long edges.
    const DiagonalSlopes sl { o.isotropic, o.perpendicular, o.longSlope, o.shortSlope };
    if (o.longSlope > 0)
        fillSquareCapForward(c, endRow, endColumn, sl, o.corners[0], o.corners[1], pen);
    else
        fillSquareCapBackward(c, endRow, endColumn, sl, o.corners[0], o.corners[1], pen);
}

void drawStrokeSegment(const ThinLineContext& c, const Segment& seg, uint32_t pen, int cap)
{
    int64_t r0 = seg.line0, c0 = seg.pixel0, r1 = seg.line1, c1 = seg.pixel1;
    if (r1 < r0) {
        std::swap(r0, r1);
        std::swap(c0, c1);
    }
    // A segment whose rows, with the pen's extents and a cap's around them, miss the strip's:
    // nothing of it is filled, and its outline need not be worked out.
    const int64_t reach = int64_t(pen & 0xFFFF) + int64_t(pen >> 16) + 2;
    if (r1 + reach < c.clipFirstRow || r0 - reach > c.clipLastRow)
        return;
    const bool square = cap == 2;
    if (cap == 4 && (pen & 0xFFFF) >= 64) {
        roundSegment(c, r0, c0, r1, c1, pen);
        return;
    }
    if (cap == 4) {
        if (r0 == r1)
            roundDot(c, r0, c0, c1, pen);
        else if (c0 == c1)
            roundAlongColumn(c, r0, r1, c0, pen);
        else
            roundDiagonal(c, r0, r1, c0, c1, pen);
        return;
    }
    if (cap == 3) {
        if (c0 == c1)
            triangleAlongColumn(c, r0, r1, c0, pen);
        else if (r0 == r1)
            triangleAlongRow(c, r0, c0, c1, pen);
        else if (c0 < c1)
            triangleForward(c, r0, r1, c0, c1, pen);
        else
            triangleBackward(c, r0, r1, c0, c1, pen);
        return;
    }
    if (c0 == c1) {
        if (square)
            squareAlongColumn(c, r0, r1, c0, pen);
        else
            fillColumnSegment(c, r0, r1, c0, int32_t(pen >> 16));
    } else if (r0 == r1) {
        if (square)
            squareAlongRow(c, r0, c0, c1, pen);
        else
            fillRowSegment(c, r0, c0, c1, pen);
    } else if (square) {
        squareDiagonal(c, r0, r1, c0, c1, pen);
    } else {
        fillDiagonal(c, r0, r1, c0, c1, pen);
    }
}

void drawButtSegment(const ThinLineContext& c, const Segment& seg, uint32_t pen, SegmentOutlineOnce& outline)
{
    outline.segment = seg, outline.ready = false;
    int64_t r0 = seg.line0, c0 = seg.pixel0, r1 = seg.line1, c1 = seg.pixel1;
    if (r1 < r0) {
        std::swap(r0, r1);
        std::swap(c0, c1);
    }
    const int64_t reach = int64_t(pen & 0xFFFF) + int64_t(pen >> 16) + 2;
    if (r1 + reach < c.clipFirstRow || r0 - reach > c.clipLastRow)
        return;
    if (c0 == c1)
        fillColumnSegment(c, r0, r1, c0, int32_t(pen >> 16));
    else if (r0 == r1)
        fillRowSegment(c, r0, c0, c1, pen);
    else // both ends in the order outlineSegment takes them: the diagonal's outline is its
        outline.ready = diagonal(c, r0, r1, c0, c1, pen, false, outline.record());
}

const SegmentOutline& SegmentOutlineOnce::get(const ThinLineContext& c, uint32_t pen)
{
    if (!ready) {
        outlineSegment(c, segment, pen, record());
        ready = true;
    }
    return m_outline;
}

bool drawDirectedDot(
    const ThinLineContext& c, int64_t row, int64_t column, float dRow, float dColumn, uint32_t pen, int cap)
{
    if ((cap != 0 && cap != 1 && cap != 2 && cap != 3) || !(dRow != 0 || dColumn != 0))
        return false;
    const int64_t wr = int64_t(pen & 0xFFFF), wc = int64_t(pen >> 16);
    // The direction as a Q15 slope (column change per row), rows growing; kInfinite: the direction
    // lies in one row.
    if (dRow < 0)
        dRow = -dRow, dColumn = -dColumn;
    int64_t slope = kInfinite;
    if (const double q = double(dColumn) / double(dRow) * 32768;
        dRow != 0 && std::isfinite(q) && std::fabs(q) < double(kInfinite))
        slope = std::llround(q);
    // Slopes of the direction segment from (row, column) to (row + 0x8000, column + slope).
    DiagonalSlopes sl;
    if (slope == 0) {
        sl.perpendicular = sl.deviceShort = kInfinite;
    } else if (slope == kInfinite) {
        sl.isotropic = sl.device = kInfinite;
    } else {
        sl = diagonalSlopes(0x8000, slope, c.aspectRatio);
        if (sl.isotropic == 0)
            slope = 0; // steeper than the aspect ratio tells apart
    }
    if (cap == 2) {
        if (slope == kInfinite)
            fillRowSegment(c, row, column - wc / 2, column + (wc + 1) / 2, pen);
        else if (slope == 0)
            fillColumnSegment(c, row - wr / 2, row + (wr - 1) / 2, column, int32_t(wc));
        else {
            OutlinePoint a, b;
            startCorners(c, row, column, sl, pen, a, b);
            if (sl.isotropic >= 1)
                fillSquareCapForward(c, row, column, sl, a, b, pen);
            else
                fillSquareCapBackward(c, row, column, sl, a, b, pen);
        }
        return true;
    }
    if (cap == 3) {
        const Segment direction { int32_t(row), int32_t(column), int32_t(row + (slope == kInfinite ? 0 : 0x8000)),
            int32_t(column
                + (slope == kInfinite ? 0x8000
                        : slope == 0  ? 0
                                      : slope)) };
        SegmentOutline o;
        if (slope != 0 && slope != kInfinite) {
            if (!outlineDiagonal(c, row, row + 0x8000, column, column + slope, pen, o))
                return true;
        } else {
            outlineSegment(c, direction, pen, o);
        }
        triangleEndCap(c, direction, o, row, column, pen);
        return true;
    }
    // Butt: the pen's cross-section as a thin line.
    if (slope == 0) {
        if (row >= c.clipFirstRow && row <= c.clipLastRow)
            fillThinRow(c, row, column - wc / 2, column - wc / 2 + wc - 1);
        return true;
    }
    if (slope == kInfinite) {
        fillThinColumn(c, row - wr / 2, row - wr / 2 + wr - 1, column);
        return true;
    }
    const double angle = std::atan(double(sl.perpendicular) / 32768);
    const int64_t v = int64_t(std::trunc(std::cos(angle) * double(wr))) / 2;
    const int64_t w = int64_t(c.aspectRatio * float(int64_t(std::trunc(std::sin(angle) * double(wr))) / 2));
    const int64_t r0 = row - v, r1 = row + v;
    if (r1 < c.clipFirstRow || r0 > c.clipLastRow)
        return true;
    // From the top row (column - w) to the bottom one (column + w).
    const int64_t c0 = column - w, c1 = column + w;
    if (r0 == r1)
        fillThinRow(c, r0, c0, c1);
    else if (c0 == c1)
        fillThinColumn(c, r0, r1, c0);
    else if (c0 < c1)
        fillThinForward(c, r0, r1, c0, c1);
    else
        fillThinBackward(c, r0, r1, c0, c1);
    return true;
}

} // namespace qz::raster
