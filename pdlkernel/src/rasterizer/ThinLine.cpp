#include "rasterizer/ThinLine.h"

#include "rasterizer/StripTarget.h"

#include "framework/CBA_Exception.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace qz::raster {

void ThinLineContext::throwNoMerger() { throw CBA_NullObject(); }

namespace {

    int64_t upperLimit(const ThinLineContext& c) { return std::max<int64_t>(32768, c.columnLimit); }

    bool beyond(int64_t column, int64_t bound) { return bound < 0 ? column < bound : column > bound; }

    // Device slope and isotropic slope of dc columns over dr rows (dc >= 0, dr > 0).
    void slopes(const ThinLineContext& c, int64_t dr, int64_t dc, int64_t& l, int64_t& g)
    {
        const int64_t h = dr / 2;
        l = int64_t(std::trunc(float(dc * 32768 + h) / float(dr)));
        const int64_t iso = int64_t(std::trunc(float(dc) / c.aspectRatio));
        g = int64_t(std::trunc(float(iso * 32768 + h) / float(dr)));
    }

} // namespace

int clipToColumnRange(const ThinLineContext& c, int64_t& row0, int64_t& row1, int64_t& column0, int64_t& column1,
    int64_t rowOffset)
{
    const int64_t hi = upperLimit(c);
    if (column0 < -32768 || column0 > hi) {
        const int64_t bound = column0 < -32768 ? -32768 : hi;
        row0 = int64_t(std::trunc(double(row0)
            - double(row1 - row0) * double(column0 - bound) / double(column1 - column0)));
        column0 = bound;
        if (beyond(column1, bound) || c.clipLastRow < row0 - rowOffset)
            return kNotVisible;
    }
    if (column1 < -32768 || column1 > hi) {
        const int64_t bound = column1 < -32768 ? -32768 : hi;
        if (beyond(column0, bound))
            return kNotVisible;
        row1 = int64_t(std::trunc(double(row1)
            - double(row1 - row0) * double(column1 - bound) / double(column1 - column0)));
        column1 = bound;
    }
    return 0;
}

void fillThinRow(const ThinLineContext& c, int64_t row, int64_t column0, int64_t column1)
{
    const int64_t a = std::min(column0, column1), b = std::max(column0, column1);
    c.merger().mergeSpan(row, a, b - a + 1);
}

void fillThinColumn(const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column)
{
    c.merger().mergeRect(std::max(row0, c.clipFirstRow), std::min(row1, c.clipLastRow), column, 1);
}

int fillThinForward(const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column0, int64_t column1)
{
    if (const int r = clipToColumnRange(c, row0, row1, column0, column1, 0))
        return r;
    if (row1 <= row0) {
        // Clipping left a piece inside one row.
        if (row0 >= c.clipFirstRow && row0 <= c.clipLastRow)
            fillThinRow(c, row0, column0, column1);
        return 0;
    }
    const int64_t dr = row1 - row0, dc = column1 - column0;
    int64_t l = 0, g = 0;
    slopes(c, dr, dc, l, g);
    const int64_t s = std::max(row0, c.clipFirstRow), e = std::min(row1, c.clipLastRow);
    if (s > e)
        return 0;
    StripTarget& t = c.merger();
    if (g <= 0x8000) {
        int64_t p = column0 * 32768 + 0x4000;
        if (s > row0)
            p += (s - row0) * l;
        for (int64_t row = s; row <= e; ++row, p += l)
            t.mergeSpan(row, p >> 15, 1);
        return 0;
    }
    const int64_t m = l / 2;
    int64_t p = (column0 + 1) * 32768 - m;
    int64_t col = column0;
    if (s != row0) {
        p += (s - row0) * l;
        col = p >> 15;
    }
    for (int64_t row = s; row < e; ++row) {
        p += l;
        const int64_t n = p >> 15;
        t.mergeSpan(row, col, n - col);
        col = n;
    }
    p += e == row1 ? m + 0x4000 : l;
    t.mergeSpan(e, col, (p >> 15) - col);
    return 0;
}

int fillThinBackward(const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column0, int64_t column1)
{
    if (const int r = clipToColumnRange(c, row0, row1, column0, column1, 0))
        return r;
    if (row1 <= row0) {
        if (row0 >= c.clipFirstRow && row0 <= c.clipLastRow)
            fillThinRow(c, row0, column0, column1);
        return 0;
    }
    const int64_t dr = row1 - row0, dc = column0 - column1;
    int64_t l = 0, g = 0;
    slopes(c, dr, dc, l, g);
    const int64_t s = std::max(row0, c.clipFirstRow), e = std::min(row1, c.clipLastRow);
    if (s > e)
        return 0;
    StripTarget& t = c.merger();
    if (g <= 0x8000) {
        int64_t p = column0 * 32768 + 0x4000 - (s - row0) * l;
        for (int64_t row = s; row <= e; ++row, p -= l)
            t.mergeSpan(row, p >> 15, 1);
        return 0;
    }
    const int64_t m = l / 2;
    int64_t p = (column0 + 1) * 32768 + m;
    int64_t u = column0 + 1;
    if (s != row0) {
        p -= (s - row0) * l;
        u = p >> 15;
    }
    for (int64_t row = s; row < e; ++row) {
        p -= l;
        const int64_t n = p >> 15;
        t.mergeSpan(row, n, u - n);
        u = n;
    }
    p -= e == row1 ? 0x4000 + m : l;
    const int64_t n = p >> 15;
    t.mergeSpan(e, n, u - n);
    return 0;
}

int drawThinSegment(const ThinLineContext& c, const Segment& seg)
{
    int64_t r0 = seg.line0, c0 = seg.pixel0, r1 = seg.line1, c1 = seg.pixel1;
    if (r1 < r0) {
        std::swap(r0, r1);
        std::swap(c0, c1);
    }
    if (c0 == c1) {
        fillThinColumn(c, r0, r1, c0);
        return 0;
    }
    if (r0 == r1) {
        if (r0 >= c.clipFirstRow && r0 <= c.clipLastRow)
            fillThinRow(c, r0, c0, c1);
        return 0;
    }
    return c0 < c1 ? fillThinForward(c, r0, r1, c0, c1) : fillThinBackward(c, r0, r1, c0, c1);
}

} // namespace qz::raster
