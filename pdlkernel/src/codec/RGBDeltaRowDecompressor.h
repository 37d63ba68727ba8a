#pragma once
// 24-bit colour delta-row (replacement) rows, one compressed row per call, against a seed row.
#include <cstddef>
#include <cstdint>
#include "codec/Decompressor.h"

namespace qz {

class RGBDeltaRowDecompressor : public Decompressor {
public:
    RGBDeltaRowDecompressor() : Decompressor(kRGBDeltaRow) { }

    // Rows of the row size in pixels (configure); the work memory holds the seed row (3 x width
    // bytes): component 0 of every pixel, then 1, then 2.
    uint32_t getWorkSize() override;
    // Nothing to lay out: the seed row is the work memory.
    uint32_t start() override;
    // Any parameters; a row of no pixels is refused.
    uint32_t acceptParameters(const LZWParams*) override { return m_rowSize != 0; }
    // 32 for a null buffer or one shorter than a row.
    uint32_t setOutput(uint8_t* buffer, uint32_t length) override;
    // One compressed row: 0, 8 when the output buffer is full (the next row starts at its start),
    // 4 for a malformed row (the row is completed from the seed row as far as it can be).
    uint32_t decodeBuffer(const uint8_t* data, uint32_t length, uint32_t& consumed, uint32_t& produced) override;
    // Forgets the seed row and the row count.
    uint32_t finish(uint32_t& produced) override;

private:
    uint32_t width() const { return m_rowSize; }
    uint8_t seed(uint32_t component, uint32_t x) const { return m_rows ? m_work[component * width() + x] : 0; }
    void put(const uint8_t* pixel);

    uint32_t m_written { 0 }; // bytes in the output buffer
    uint32_t m_rows { 0 }; // rows decoded since finish
    uint32_t m_rowsInOutput { 0 };
    uint32_t m_index { 0 }; // pixel in the row
};

} // namespace qz
