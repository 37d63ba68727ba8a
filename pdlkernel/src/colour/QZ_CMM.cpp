/*
 * Gives modules derived from QZ_CMM their shared checks of rasters: the layouts accepted and the
 * room needed.
 */
#include "colour/QZ_CMM.h"

#include "colour/DirectConversions.h"

#include <algorithm>

bool QZ_CMM::acceptsRaster(PtrOf<IRasterBuffer> raster)
{
    const int mode = raster->GetFormatCode();
    return raster->GetBitsPerComponent() == 8 && (mode == ModeRgb || mode == ModeCmy || mode == ModeCmyk);
}

bool QZ_CMM::fits(IRasterBuffer& s, IRasterBuffer& d)
{
    const int pixels = s.GetPixelsPerLine(), lines = s.GetLines();
    // Signs are checked before the uint64_t products below, where a negative count would turn huge
    // and could wrap them.
    if (pixels < 0 || lines < 0 || s.GetBytesPerLine() < 0 || d.GetBytesPerLine() < 0 || d.GetLines() < lines
        || d.GetPixelsPerLine() < pixels)
        return false;
    // Both areas must hold the lines they are asked for.
    return uint64_t(lines) * uint64_t(s.GetBytesPerLine()) <= uint64_t(std::max(s.GetLength(), 0))
        && uint64_t(lines) * uint64_t(d.GetBytesPerLine()) <= uint64_t(std::max(d.GetLength(), 0));
}
