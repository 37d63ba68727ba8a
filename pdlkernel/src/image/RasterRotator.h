#pragma once
// Quarter, half and three-quarter turns of rasters, out of place: the rotator writes into a
// spare buffer, points the description at it and hands back the former buffer as next spare.
// Geometry (P pixels, L lines): 1 turn (y, x) -> (P-1-x, y); 2 turns -> (L-1-y, P-1-x);
// 3 turns -> (x, L-1-y).
#include "image/RasterRecord.h"

#include <cstdint>
#include <memory>

class RasterRotator {
public:
    virtual ~RasterRotator() = default;
    virtual uint8_t* rotateBitmap(BitmapRecord& record, uint8_t* spare) = 0;
    virtual uint8_t* rotatePlanes(RasterRecord& record, uint8_t* spare) = 0;
    virtual int32_t bytesPerOutputLine(int32_t pixels, int32_t lines) const = 0;

    int32_t setup(int16_t requested, int32_t pixelType, int32_t currentTurns, int32_t bitOffset,
        int32_t sourceBytesPerLine, int32_t pixels, int32_t lines, int32_t* spareBytes);
    void setLineFormat(int32_t alignmentBits, int32_t sampleLayout);

    int16_t effectiveTurns() const { return m_turns; }

protected:
    explicit RasterRotator(int bits) : m_bits(bits) { }
    // Moves every pixel of one plane to its turned place (the output cleared first).
    void turnPlane(const uint8_t* src, int32_t srcBytesPerLine, int32_t bitOffset, int32_t pixels, int32_t lines,
        uint8_t* dst, int32_t dstBytesPerLine) const;
    int32_t outputBufferSize() const;
    int32_t elementBits() const;

    int m_bits;
    int32_t m_bitOffset { 0 };
    int32_t m_sourceBytesPerLine { 0 };
    int32_t m_pixels { 0 };
    int32_t m_lines { 0 };
    int16_t m_requested { 0 };
    int16_t m_turns { 0 };
    int32_t m_alignment { 8 };
    int32_t m_layout { 0 };
    int16_t m_samples { 1 };
};

class Sw1bRotator final : public RasterRotator {
public:
    Sw1bRotator() : RasterRotator(1) { }
    uint8_t* rotateBitmap(BitmapRecord& record, uint8_t* spare) override;
    uint8_t* rotatePlanes(RasterRecord& record, uint8_t* spare) override;
    int32_t bytesPerOutputLine(int32_t pixels, int32_t lines) const override;
};

class Sw8bRotator final : public RasterRotator {
public:
    Sw8bRotator() : RasterRotator(8) { }
    uint8_t* rotateBitmap(BitmapRecord& record, uint8_t* spare) override;
    uint8_t* rotatePlanes(RasterRecord& record, uint8_t* spare) override;
    int32_t bytesPerOutputLine(int32_t pixels, int32_t lines) const override;
};

// Owns at most one rotator, of the family the pixel type needs.
class RotatorSelector {
public:
    // Code above 3 drops the rotator. Answers the byte size of the turned raster (0 without one).
    int32_t configure(int16_t code, int32_t pixelType, const BitmapRecord& record);
    int32_t configure(int16_t code, const RasterRecord& record);
    uint8_t* rotate(BitmapRecord& record, uint8_t* destination);
    uint8_t* rotate(RasterRecord& record, uint8_t* destination);
    RasterRotator* rotator() const { return m_rotator.get(); }

private:
    void choose(int16_t code, int32_t pixelType);
    std::unique_ptr<RasterRotator> m_rotator;
};

// Byte table shared by the 1-bit rotators and mirrors: column 0 bit reversal, column 1 exchange
// of the 3-bit groups 7-5 and 4-2 (bits 1-0 cleared), column 2 nibble exchange.
extern const uint8_t oneBitByteTable[256][3];
