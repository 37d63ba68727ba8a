#include "colour/QZ_CMM.h"

#include "colour/DirectConversions.h"
#include "plat/Colour.h"

#include <algorithm>

using plat::colour::Intent;
using plat::colour::PixelFormat;
using plat::colour::Profile;
using plat::colour::Quality;
using plat::colour::Transform;

namespace {

Intent intentOf(int code)
{
    switch (code) {
    case 1:
        return Intent::Saturation;
    case 2:
        return Intent::RelativeColorimetric;
    case 3:
        return Intent::AbsoluteColorimetric;
    default:
        return Intent::Perceptual;
    }
}

} // namespace

QZ_CMM::QZ_CMM() : m_transform(std::make_unique<Transform>()) { }
QZ_CMM::~QZ_CMM() = default;

bool QZ_CMM::acceptsRaster(PtrOf<IRasterBuffer> raster)
{
    const int mode = raster->GetFormatCode();
    return raster->GetBitsPerComponent() == 8 && (mode == ModeRgb || mode == ModeCmy || mode == ModeCmyk);
}

Transform QZ_CMM::openTransform(const std::string& inputProfile, const std::string& outputProfile, int intent,
    Quality quality, size_t maxPath, bool linkIntentAsIcc)
{
    if (inputProfile.size() > maxPath || outputProfile.size() > maxPath)
        return {};
    if (outputProfile == kDeviceLinkProfile)
        return Transform::deviceLink(Profile::open(inputProfile),
            linkIntentAsIcc && intent >= 0 && intent <= 3 ? static_cast<Intent>(intent) : intentOf(intent), quality);
    return Transform::create(Profile::open(inputProfile), Profile::open(outputProfile), intentOf(intent), quality);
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
