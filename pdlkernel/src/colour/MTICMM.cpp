#include "colour/MTICMM.h"

#include "plat/Colour.h"

using plat::colour::PixelFormat;
using plat::colour::Quality;
using plat::colour::Transform;

int MTICMM::createTransform(const std::string& inputProfile, const std::string& outputProfile, int intent, uint8_t)
{
    transform() = openTransform(inputProfile, outputProfile, intent, Quality::Normal, 256);
    return transform() ? 1 : 0;
}

int MTICMM::translate(PtrOf<IRasterBuffer> source, PtrOf<IRasterBuffer> destination)
{
    const Transform& t = transform();
    if (!t)
        return 0;
    // Bitmaps are described by their component counts, which must be those of the profiles.
    const PixelFormat from = t.inputFormat(), to = t.outputFormat();
    if (uint32_t(source->GetComponents()) != plat::colour::bytesPerPixel(from)
        || uint32_t(destination->GetComponents()) != plat::colour::bytesPerPixel(to)
        || source->GetBitsPerComponent() != 8 || destination->GetBitsPerComponent() != 8)
        return 0;
    return run(t, from, *source, to, *destination);
}
