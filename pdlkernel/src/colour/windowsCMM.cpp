#include "colour/windowsCMM.h"

#include "colour/DirectConversions.h"
#include "plat/Colour.h"

using plat::colour::Intent;
using plat::colour::PixelFormat;
using plat::colour::Profile;
using plat::colour::Quality;
using plat::colour::Transform;

namespace {

// The longest profile path the module opens.
constexpr size_t kMaxPath = 260;

// The intent of a profile pair: 1 saturation, 2 relative colorimetric, 3 absolute colorimetric,
// anything else perceptual.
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

// The two profiles (or one device link) opened and the transform made; empty on any failure or
// when a path is too long. A device link's multi-profile transform takes the intent code
// unchanged, as an ICC intent (0 perceptual, 1 relative, 2 saturation, 3 absolute).
Transform openTransform(const std::string& inputProfile, const std::string& outputProfile, int intent, Quality quality)
{
    if (inputProfile.size() > kMaxPath || outputProfile.size() > kMaxPath)
        return {};
    if (outputProfile == kDeviceLinkProfile)
        return Transform::deviceLink(Profile::open(inputProfile),
            intent >= 0 && intent <= 3 ? static_cast<Intent>(intent) : intentOf(intent), quality);
    return Transform::create(Profile::open(inputProfile), Profile::open(outputProfile), intentOf(intent), quality);
}

Quality qualityOf(uint8_t flags)
{
    switch (flags) {
    case 1:
        return Quality::Proof;
    case 3:
        return Quality::Best;
    default:
        return Quality::Normal;
    }
}

PixelFormat formatOf(int mode)
{
    switch (mode) {
    case ModeRgb:
        return PixelFormat::Rgb8;
    case ModeCmyk:
        return PixelFormat::Cmyk8;
    case ModeLab:
        return PixelFormat::Lab8;
    default:
        return PixelFormat::None;
    }
}

} // namespace

int windowsCMM::createTransform(
    const std::string& inputProfile, const std::string& outputProfile, int intent, uint8_t quality)
{
    transform() = openTransform(inputProfile, outputProfile, intent, qualityOf(quality));
    return transform() ? 1 : 0;
}

int windowsCMM::translate(PtrOf<IRasterBuffer> source, PtrOf<IRasterBuffer> destination)
{
    if (!transform())
        return 0;
    const PixelFormat from = formatOf(source->GetFormatCode()), to = formatOf(destination->GetFormatCode());
    if (from == PixelFormat::None || to == PixelFormat::None || source->GetBitsPerComponent() != 8
        || destination->GetBitsPerComponent() != 8)
        return 0;
    return run(transform(), from, *source, to, *destination);
}
