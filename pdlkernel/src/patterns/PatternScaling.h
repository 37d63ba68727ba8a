#pragma once
// One-bit fill patterns through the block scaler, keeping every inked pixel. Kept apart from the
// rasterizer's headers (the scaler has its own threshold-matrix record).
#include <cstdint>
#include <memory>

class QZ_Scalor;

namespace qz::patterns {

struct ScaleTile {
    uint8_t* data { nullptr };
    uint16_t width { 0 };
    uint16_t height { 0 };
    uint32_t bytesPerRow { 0 };
};

class PatternScaler {
public:
    PatternScaler();
    ~PatternScaler();
    PatternScaler(const PatternScaler&) = delete;
    PatternScaler& operator=(const PatternScaler&) = delete;

    // The one-bit `source` scaled by (v, h) into `tile` (pixel type 2, black-pixel conservation).
    // False when the scaler refuses.
    bool scaleBilevel(const ScaleTile& source, const ScaleTile& tile, float v, float h);

    // The scaling flag each tile run hands the scaler after it selects its algorithm (how a span
    // mask is set up again; 0xFF until set).
    void setFlag(uint8_t flag) { m_flag = flag; }
    // The flag the held algorithm carries (0xFF before the first run), and that algorithm's code.
    uint8_t heldFlag() const;
    int32_t heldAlgorithm() const;

private:
    std::unique_ptr<QZ_Scalor> m_scalor;
    uint8_t m_flag { 0xFF };
};

} // namespace qz::patterns
