#include "colour/QZ_CMM.h"

#include "colour/DirectConversions.h"
#include "plat/Colour.h"

#include <algorithm>

using plat::colour::PixelFormat;
using plat::colour::Transform;

QZ_CMM::QZ_CMM() : m_transform(std::make_unique<Transform>()) { }
QZ_CMM::~QZ_CMM() = default;

bool QZ_CMM::acceptsRaster(PtrOf<IRasterBuffer> raster)
{
    const int mode = raster->GetFormatCode();
    return raster->GetBitsPerComponent() == 8 && (mode == ModeRgb || mode == ModeCmy || mode == ModeCmyk);
}

bool QZ_CMM::fits(IRasterBuffer& s, IRasterBuffer& d)
{
    const int pixels = s.GetPixelsPerLine(), lines = s.GetLines();
    if (pixels < 0 || lines < 0 || s.GetBytesPerLine() < 0 || d.GetBytesPerLine() < 0 || d.GetLines() < lines
        || d.GetPixelsPerLine() < pixels)
        return false;
    // Both areas must hold the lines they are asked for.
    return uint64_t(lines) * uint64_t(s.GetBytesPerLine()) <= uint64_t(std::max(s.GetLength(), 0))
        && uint64_t(lines) * uint64_t(d.GetBytesPerLine()) <= uint64_t(std::max(d.GetLength(), 0));
}

int QZ_CMM::run(
    const Transform& t, PixelFormat sourceFormat, IRasterBuffer& s, PixelFormat destinationFormat, IRasterBuffer& d)
{
    const int pixels = s.GetPixelsPerLine(), lines = s.GetLines();
    if (!fits(s, d))
        return 0;
    if (lines == 0 || pixels == 0)
        return 1;
    return t.translate(sourceFormat, s.GetData(), uint32_t(pixels), uint32_t(lines),
               uint32_t(s.GetBytesPerLine()), destinationFormat, d.GetData(),
               uint32_t(d.GetBytesPerLine()))
        ? 1
        : 0;
}
