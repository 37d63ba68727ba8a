#pragma once
// 24-bit colour delta-row (replacement) rows, one compressed row per call, against a seed row.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qz {

class RGBDeltaRowDecompressor {
public:
    enum Result : uint32_t { kOk = 0, kFormatError = 4, kOutputFull = 8, kNoMemory = 16, kBadArgument = 32 };

    // Row of width pixels; the work memory holds the seed row (3 x width bytes).
    uint32_t configure(uint32_t width, uint32_t& workSize);
    uint32_t setWorkMemory(uint8_t* memory, uint32_t size);
    uint32_t setOutput(uint8_t* buffer, uint32_t length);
    // One compressed row: 0, 8 when the output buffer is full (the next row starts at its start),
    // 4 for a malformed row (the row is completed from the seed row as far as it can be).
    uint32_t decodeBuffer(const uint8_t* data, uint32_t length, uint32_t& consumed, uint32_t& produced);
    // Forgets the seed row and the row count.
    uint32_t finish(uint32_t& produced);

private:
    uint8_t seed(uint32_t component, uint32_t x) const { return m_rows ? m_seed[component * m_width + x] : 0; }
    void put(const uint8_t* pixel);

    uint32_t m_width { 0 };
    uint8_t* m_seed { nullptr };
    uint8_t* m_output { nullptr };
    uint32_t m_outputLength { 0 };
    uint32_t m_written { 0 };     // bytes in the output buffer
    uint32_t m_rows { 0 };        // rows decoded since finish
    uint32_t m_rowsInOutput { 0 };
    uint32_t m_index { 0 };       // pixel in the row
};

} // namespace qz
