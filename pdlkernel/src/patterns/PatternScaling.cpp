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

void PatternScaler::scaleScreened(int pixelType, const uint8_t* const* planes, uint16_t width, uint16_t height, float v,
    float h, const ScaleTile* tiles, int tileCount, const uint8_t* const (&thresholds)[4], uint16_t matrixWidth,
    uint16_t matrixHeight)
{
    const uint32_t sw = uint32_t(float(width) * h), sh = uint32_t(float(height) * v);
    if (sw == 0 || sh == 0 || tileCount < 1 || tileCount > 4)
        return;
    DitherMatrixSet matrices;
    for (int m = 0; m < 4; ++m)
        matrices.matrix[m] = qz::scaling::DitherMatrix { matrixWidth, matrixHeight, thresholds[m] };
    m_scalor->setDitherMatrices(matrices);
    const int layout = tileCount == 1 ? 2 : (tileCount == 3 ? 3 : 4);
    const int sources = pixelType == 1 ? 1 : (pixelType == 0 ? 3 : 4);
    const uint32_t rows = tiles[0].height / sh, columns = tiles[0].width / sw;
    bool stopped = false;
    for (uint32_t r = 0; r < rows && !stopped; ++r)
        for (uint32_t c = 0; c < columns && !stopped; ++c) {
            RasterBlock in;
            in.originLine = int32_t(r * sh), in.originPixel = int32_t(c * sw);
            in.verticalFactor = v, in.horizontalFactor = h;
            in.windowLines = height, in.windowPixels = width;
            in.stride = width, in.planeSize = int32_t(width) * height, in.planeLayout = pixelType;
            for (int p = 0; p < sources; ++p)
                in.plane[p] = const_cast<uint8_t*>(planes[p]);
            RasterBlock out;
            out.windowLines = tiles[0].height, out.windowPixels = tiles[0].width;
            out.stride = int32_t(tiles[0].bytesPerRow), out.planeLayout = layout;
            out.planeSize = int32_t(tiles[0].bytesPerRow) * tiles[0].height;
            for (int p = 0; p < tileCount; ++p)
                out.plane[p] = tiles[p].data;
            // Replace: every pixel of the scaled pattern is written, paper as well as ink.
            m_scalor->selectAlgorithm(pixelType, v, h, 1, 3, 1, 0, 0, nullptr, nullptr);
            m_scalor->setFlag(m_flag);
            m_scalor->setInputBuffer(&in);
            m_scalor->setOutputBuffer(&out);
            try {
                m_scalor->forwardParameters(nullptr);
            } catch (const std::exception&) {
                stopped = true; // a block the scaler refuses stops the pattern; what it wrote stays
            }
        }
    // The blocks are this call's: the scalor keeps no pointer to them past it.
    m_scalor->setInputBuffer(nullptr);
    m_scalor->setOutputBuffer(nullptr);
}

} // namespace qz::patterns
