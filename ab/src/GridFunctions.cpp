/*
 * Plain calculations on a 3 by 3 grid and on four-sided margins, with no shared state. Cells run
 * from 1 at the top left to 9 at the bottom right, row by row. AddGridMargins() chains the
 * helpers: it spreads free space around a cell, turns the result and divides it by a scale. An
 * angle other than 90, 180 or 270 leaves a cell or margins as they are.
 */
#include "ab/GridFunctions.h"

#include <cmath>

namespace ab {

// Turns the grid counterclockwise: at 90, cell 1 (top left) becomes 7 (bottom left) and 3 becomes
// 1. RotateMargins() turns the other way, so the two tables are not interchangeable.
std::int32_t RotateGridCell(std::int32_t cell, std::int32_t angle)
{
    static constexpr std::int32_t k90[] = { 7, 4, 1, 8, 5, 2, 9, 6, 3 };
    static constexpr std::int32_t k180[] = { 9, 8, 7, 6, 5, 4, 3, 2, 1 };
    static constexpr std::int32_t k270[] = { 3, 6, 9, 2, 5, 8, 1, 4, 7 };
    if (cell < 1 || cell > 9)
        return cell;
    switch (angle) {
    case 90: return k90[cell - 1];
    case 180: return k180[cell - 1];
    case 270: return k270[cell - 1];
    default: return cell;
    }
}

Margins GridSlack(double w, double h, std::int32_t cell)
{
    if (cell < 1 || cell > 9)
        return {};
    // For w 100, h 40 and cell 6, row is 1 and column is 2: top and bottom get 20 each, left gets
    // 100 and right 0.
    const std::int32_t row = (cell - 1) / 3;
    const std::int32_t column = (cell - 1) % 3;
    Margins m;
    m.top = row == 0 ? 0.0 : row == 1 ? h / 2 : h;
    m.bottom = row == 0 ? h : row == 1 ? h / 2 : 0.0;
    m.left = column == 0 ? 0.0 : column == 1 ? w / 2 : w;
    m.right = column == 0 ? w : column == 1 ? w / 2 : 0.0;
    return m;
}

Margins RotateMargins(const Margins& m, std::int32_t angle)
{
    // The braces fill top, bottom, left, right in that order; at 90 the old left becomes the top
    // and the old top the right.
    switch (angle) {
    case 90: return { m.left, m.right, m.bottom, m.top };
    case 180: return { m.bottom, m.top, m.right, m.left };
    case 270: return { m.right, m.left, m.top, m.bottom };
    default: return m;
    }
}

Margins DivideMargins(const Margins& m, double divisor)
{
    return { m.top / divisor, m.bottom / divisor, m.left / divisor, m.right / divisor };
}

Margins GridMargins(const WholeMargins& base, double freeWidth, double freeHeight, double divisor, std::int32_t angle,
    std::int32_t cell)
{
    Margins m = ToMargins(base);
    return AddGridMargins(m, freeWidth, freeHeight, divisor, angle, cell);
}

Margins& AddGridMargins(Margins& m, double freeWidth, double freeHeight, double divisor, std::int32_t angle,
    std::int32_t cell)
{
    // The slack is turned before it is divided. With freeWidth 100, freeHeight 0, cell 1, angle 90
    // and divisor 2, the slack lies at the right, moves to the bottom and adds 50 there.
    const Margins add = DivideMargins(RotateMargins(GridSlack(freeWidth, freeHeight, cell), angle), divisor);
    m.top += add.top;
    m.bottom += add.bottom;
    m.left += add.left;
    m.right += add.right;
    return m;
}

SizeD PrintableSize(const SizeD& media, const Margins& device, bool use)
{
    if (!use)
        return media;
    return { media.width - (device.left + device.right), media.height - (device.top + device.bottom) };
}

Margins SnapMargins(const Margins& m, double p)
{
    struct Pixels {
        double whole;
        double rest;
    };
    auto split = [p](double margin) {
        const double v = margin * p;
        const double n = std::trunc(v);
        const double f = v - n;
        // A margin a hair below a whole pixel through rounding counts as that pixel, not as the
        // one before.
        return f >= 0.999999 ? Pixels { n + 1.0, 0.0 } : Pixels { n, f };
    };
    const Pixels top = split(m.top);
    const Pixels bottom = split(m.bottom);
    const Pixels left = split(m.left);
    const Pixels right = split(m.right);
    Margins r;
    r.top = top.whole;
    // Two lost fractions that together make a pixel go to the bottom, so the sum holds: at p 2,
    // margins 1.3 and 1.2 are 2.6 and 2.4 pixels, snapped to 2 and 3, hence 1.0 and 1.5.
    r.bottom = bottom.whole + (top.rest + bottom.rest >= 0.999999 ? 1.0 : 0.0);
    r.left = left.whole;
    r.right = right.whole + (left.rest + right.rest >= 0.999999 ? 1.0 : 0.0);
    return DivideMargins(r, p);
}

} // namespace ab
