/*
 * Wraps the platform's colour transforms in two modules, windowsCMM and MTICMM, which share the
 * opening of profiles and the checked conversion of a raster. createTransform keeps its result in
 * the module's State; translate settles the pixel formats and passes both rasters to run. The
 * modules differ in path limit, in the use of the quality argument and in where the formats come
 * from: the rasters' format codes or the profiles. Both methods return 1 for success and 0 for
 * failure.
 */
#include "ColourModules.h"

#include "DirectConversions.h"
#include "plat/Colour.h"

#include <algorithm>

using plat::colour::Intent;
using plat::colour::PixelFormat;
using plat::colour::Profile;
using plat::colour::Quality;
using plat::colour::Transform;

namespace {

// The component's intent codes: 0 perceptual, 1 saturation, 2 relative, 3 absolute.
Intent intentOf(int code)
{
    switch (code) {
    case 1:
        return Intent::Saturation;
    case 2:
        return Intent::RelativeColorimetric;
    case 3:
        return Intent::AbsoluteColorimetric;
    // Unknown codes count as perceptual too.
    default:
        return Intent::Perceptual;
    }
}

Quality qualityOf(uint8_t flags)
{
    // Compared as a whole number, not bit by bit: 2 gives Normal.
    switch (flags) {
    case 1:
        return Quality::Proof;
    case 3:
        return Quality::Best;
    default:
        return Quality::Normal;
    }
}

// Opens the two profiles (or one device link) and makes the transform; empty on any failure.
Transform open(const std::string& inputProfile, const std::string& outputProfile, int intent, Quality quality,
    size_t maxPath)
{
    if (inputProfile.size() > maxPath || outputProfile.size() > maxPath)
        return {};
    // With this output name the input profile is the whole link, so no second profile is opened.
    if (outputProfile == kDeviceLinkProfile)
        return Transform::deviceLink(Profile::open(inputProfile), intentOf(intent), quality);
    return Transform::create(Profile::open(inputProfile), Profile::open(outputProfile), intentOf(intent), quality);
}

int run(const Transform& t, PixelFormat from, IRasterBuffer& s, PixelFormat to, IRasterBuffer& d)
{
    // The destination may be larger than the source; the source's size is what gets converted.
    const int pixels = s.GetPixelsPerLine(), lines = s.GetLines();
    if (pixels < 0 || lines < 0 || s.GetBytesPerLine() < 0 || d.GetBytesPerLine() < 0 || d.GetLines() < lines
        || d.GetPixelsPerLine() < pixels)
        return 0;
    // Both areas must hold the lines they are asked for.
    if (uint64_t(lines) * uint64_t(s.GetBytesPerLine()) > uint64_t(std::max(s.GetLength(), 0))
        || uint64_t(lines) * uint64_t(d.GetBytesPerLine()) > uint64_t(std::max(d.GetLength(), 0)))
        return 0;
    // Comes after the checks, so an empty raster with negative sizes still fails; otherwise it
    // succeeds without a call to the platform.
    if (lines == 0 || pixels == 0)
        return 1;
    return t.translate(from, s.GetData(), uint32_t(pixels), uint32_t(lines), uint32_t(s.GetBytesPerLine()), to,
               d.GetData(), uint32_t(d.GetBytesPerLine()))
        ? 1
        : 0;
}

} // namespace

bool QZ_CMM::acceptsRaster(PtrOf<IRasterBuffer> raster)
{
    // Lab is refused here although windowsCMM::translate takes it; CMY passes here but not there.
    const int mode = raster->GetFormatCode();
    return raster->GetBitsPerComponent() == 8 && (mode == ModeRgb || mode == ModeCmy || mode == ModeCmyk);
}

struct windowsCMM::State {
    Transform transform;
};

windowsCMM::windowsCMM() : m_state(std::make_unique<State>()) { }
// Defaulted after State's definition, because unique_ptr needs the complete type to delete it.
windowsCMM::~windowsCMM() = default;

int windowsCMM::createTransform(
    const std::string& inputProfile, const std::string& outputProfile, int intent, uint8_t quality)
{
    // A failed call also drops the transform made before, so translate returns 0 until a later
    // call succeeds.
    m_state->transform = open(inputProfile, outputProfile, intent, qualityOf(quality), 260);
    return m_state->transform ? 1 : 0;
}

int windowsCMM::translate(PtrOf<IRasterBuffer> source, PtrOf<IRasterBuffer> destination)
{
    if (!m_state->transform)
        return 0;
    auto format = [](int mode) {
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
    };
    const PixelFormat from = format(source->GetFormatCode()), to = format(destination->GetFormatCode());
    if (from == PixelFormat::None || to == PixelFormat::None || source->GetBitsPerComponent() != 8
        || destination->GetBitsPerComponent() != 8)
        return 0;
    return run(m_state->transform, from, *source, to, *destination);
}

struct MTICMM::State {
    Transform transform;
};

MTICMM::MTICMM() : m_state(std::make_unique<State>()) { }
MTICMM::~MTICMM() = default;

int MTICMM::createTransform(const std::string& inputProfile, const std::string& outputProfile, int intent, uint8_t)
{
    m_state->transform = open(inputProfile, outputProfile, intent, Quality::Normal, 256);
    return m_state->transform ? 1 : 0;
}

int MTICMM::translate(PtrOf<IRasterBuffer> source, PtrOf<IRasterBuffer> destination)
{
    const Transform& t = m_state->transform;
    if (!t)
        return 0;
    // Bitmaps are described by their component counts, which must be those of the profiles.
    const PixelFormat from = t.inputFormat(), to = t.outputFormat();
    // With 8 bits per component a pixel has as many bytes as components, so an RGB side needs 3
    // and a CMYK side 4. The rasters' format codes are not looked at.
    if (uint32_t(source->GetComponents()) != plat::colour::bytesPerPixel(from)
        || uint32_t(destination->GetComponents()) != plat::colour::bytesPerPixel(to)
        || source->GetBitsPerComponent() != 8 || destination->GetBitsPerComponent() != 8)
        return 0;
    return run(t, from, *source, to, *destination);
}
