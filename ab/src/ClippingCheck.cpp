/*
 * Places an image on a medium by a nine-cell alignment plus a shift, and flags each edge where it
 * sticks out by more than the tolerance.
 */
#include "ab/ClippingCheck.h"

namespace ab {

ClippingFlags ComputeClipping(double mediaWidth, double mediaHeight, double tolerance, double imageWidth,
    double imageHeight, double shiftX, double shiftY, int alignment)
{
    ClippingFlags flags;
    if (alignment < 0 || alignment > 8)
        return flags;
    // Cells count row by row from the top left: 5 gives row 1 and column 2, the middle of the
    // right side.
    const int row = alignment / 3;
    const int column = alignment % 3;

    double y0 = shiftY;
    double y1 = shiftY + imageHeight;
    if (row == 1) {
        const double c = mediaHeight * 0.5 + shiftY;
        y0 = c - imageHeight * 0.5;
        y1 = c + imageHeight * 0.5;
    } else if (row == 2) {
        y0 = mediaHeight + shiftY - imageHeight;
        y1 = mediaHeight + shiftY;
    }
    double x0 = shiftX;
    double x1 = shiftX + imageWidth;
    if (column == 1) {
        const double c = mediaWidth * 0.5 + shiftX;
        x0 = c - imageWidth * 0.5;
        x1 = c + imageWidth * 0.5;
    } else if (column == 2) {
        x0 = mediaWidth + shiftX - imageWidth;
        x1 = mediaWidth + shiftX;
    }

    // A centred image overshoots on both sides, so each side gets half the tolerance. For width
    // 103 on 100 with tolerance 2, each side sticks out 1.5, which exceeds 1 but not 2.
    const double across = column == 1 && imageWidth - tolerance > mediaWidth ? tolerance * 0.5 : tolerance;
    const double along = row == 1 && imageHeight - tolerance > mediaHeight ? tolerance * 0.5 : tolerance;
    flags.left = x0 < -across;
    flags.right = x1 > mediaWidth + across;
    flags.top = y0 < -along;
    flags.bottom = y1 > mediaHeight + along;
    return flags;
}

} // namespace ab
