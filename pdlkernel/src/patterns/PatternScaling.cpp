#include "patterns/PatternScaling.h"

#include "scaling/QZ_Scalor.h"
#include "scaling/ScalingAlgorithms.h"

#include <exception>

namespace qz::patterns {

PatternScaler::PatternScaler()
    : m_scalor(std::make_unique<QZ_Scalor>())
{
}

PatternScaler::~PatternScaler() { m_scalor->releaseResources(); }

uint8_t PatternScaler::heldFlag() const { return m_scalor->algorithm() ? m_scalor->algorithm()->maskFlag : 0xFF; }

int32_t PatternScaler::heldAlgorithm() const { return m_scalor->algorithmCode(); }

bool PatternScaler::scaleBilevel(const ScaleTile& source, const ScaleTile& tile, float v, float h)
{
    RasterBlock in;
    in.verticalFactor = v, in.horizontalFactor = h;
    in.windowLines = source.height, in.windowPixels = source.width;
    in.stride = int32_t(source.bytesPerRow), in.planeLayout = 2, in.plane[0] = source.data;
    RasterBlock out;
    out.windowLines = tile.height, out.windowPixels = tile.width;
    out.stride = int32_t(tile.bytesPerRow), out.planeLayout = 2, out.plane[0] = tile.data;
    m_scalor->selectAlgorithm(2, v, h, 2, 3, 1, 0, 0, nullptr, nullptr);
    m_scalor->setFlag(m_flag);
    m_scalor->setInputBuffer(&in);
    m_scalor->setOutputBuffer(&out);
    try {
        m_scalor->forwardParameters(nullptr);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

} // namespace qz::patterns
