#include "MTICMM.h"

#include "plat/Colour.h"

using plat::colour::PixelFormat;
using plat::colour::Quality;
using plat::colour::Transform;

struct MTICMM::State {
    Transform transform;
};

MTICMM::MTICMM() : m_state(std::make_unique<State>()) { }
MTICMM::~MTICMM() = default;

int MTICMM::createTransform(const std::string& inputProfile, const std::string& outputProfile, int intent, uint8_t)
{
    m_state->transform = openTransform(inputProfile, outputProfile, intent, Quality::Normal, 256);
    return m_state->transform ? 1 : 0;
}

int MTICMM::translate(PtrOf<IRasterBuffer> source, PtrOf<IRasterBuffer> destination)
{
    const Transform& t = m_state->transform;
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
