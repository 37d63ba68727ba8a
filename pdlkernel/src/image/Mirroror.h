#pragma once
// In-place mirrors: along the pixels of each line (X axis, 1-bit or 8-bit samples) or along the
// lines (Y axis, any sample size). Answers: 0 done, 2 null data or description.
#include "image/RasterRecord.h"

#include <cstdint>
#include <memory>

class Mirroror {
public:
    virtual ~Mirroror() = default;
    virtual int mirrorBuffer(uint8_t* data) = 0;
    virtual int mirrorPlanes(RasterRecord* record) = 0;

    void configure(int32_t bytesPerLine, int32_t pixelType, int32_t pixels, int32_t lines);
    void setOption(int32_t option) { m_option = option; }

protected:
    int32_t m_bytesPerLine { 0 };
    int32_t m_pixels { 0 };
    int32_t m_lines { 0 };
    int32_t m_bytesToProcess { 0 };
    uint8_t m_samples { 1 };
    uint8_t m_bitsPerSample { 1 };
    int32_t m_option { 0 };
};

class MirrorYAxis final : public Mirroror {
public:
    int mirrorBuffer(uint8_t* data) override;
    int mirrorPlanes(RasterRecord* record) override;
};

// The mirrors along the pixels of each line.
class MirrorXAxis : public Mirroror {
public:
    ~MirrorXAxis() override = default;
};

class Mirror8bXAxis final : public MirrorXAxis {
public:
    int mirrorBuffer(uint8_t* data) override;
    int mirrorPlanes(RasterRecord* record) override;
};

class Mirror1bXAxis final : public MirrorXAxis {
public:
    int mirrorBuffer(uint8_t* data) override;
    int mirrorPlanes(RasterRecord* record) override;

private:
    uint8_t m_padding { 0 };
    uint8_t m_rest { 8 };
};

// Owns at most one mirror: axis 1 the X mirror of the pixel type's sample size, axis 2 the Y
// mirror, any other axis none. Answers 2 for a null address, 4 without a mirror.
class MirrorSelector {
public:
    void configure(int32_t bytesPerLine, int32_t pixels, int32_t lines, int32_t pixelType, int32_t axis);
    void setOption(int32_t option);
    int processLine(uint8_t* data);
    int processBuffer(RasterRecord* record);

private:
    std::unique_ptr<Mirroror> m_mirror;
    int32_t m_axis { 0 };
    bool m_oneBit { false };
    int32_t m_option { 0 };
};
