#include "colour/windowsCMM.h"

#include "colour/DirectConversions.h"
#include "plat/Colour.h"

using plat::colour::PixelFormat;
using plat::colour::Quality;
using plat::colour::Transform;

namespace {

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
    // A device link's multi-profile transform takes the intent code unchanged, as an ICC intent.
    transform() = openTransform(inputProfile, outputProfile, intent, qualityOf(quality), 260, true);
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
