#pragma once
#include "codec/Compressor.h"

namespace qz {

// LZW with TIFF/PDF code assignment: 9-12 bit codes, most significant bit first, one continuous
// code stream over all lines of a strip. Work memory: the line, the output buffer, the hash table.
class LZWCompressor : public Compressor {
public:
    int finish(std::ostream* out) override;
    int compressLines(std::istream& in, std::ostream& out, uint32_t count) override;
    uint32_t workMemorySize(const CompressorParams& params, const LineGeometry& geometry) override;
    int start() override;
    int checkParams(const CompressorParams& params, const LineGeometry& geometry) override;

    static constexpr int kHashSize = 5003;

private:
    uint32_t predictor() const { return m_params.word[0]; }
    uint32_t components() const { return m_params.word[1]; }
    uint32_t bitsPerComponent() const { return m_params.word[2]; }
    uint32_t earlyChange() const { return m_params.word[3]; }
    uint32_t outputSize() const { return m_params.word[4]; }

    bool putCode(std::ostream& out, uint32_t code);
    bool flushOutput(std::ostream& out);
    void clearTable();
    void growIfNeeded();

    uint8_t* m_line { nullptr };
    uint8_t* m_out { nullptr };
    int32_t* m_keys { nullptr };
    uint16_t* m_codes { nullptr };
    uint32_t m_outFill { 0 };
    uint32_t m_acc { 0 };
    uint32_t m_accBits { 0 };
    uint32_t m_width { 9 };
    uint32_t m_nextCode { 258 };
    int32_t m_prefix { -1 }; // -1: the next byte starts with Clear
    bool m_started { false };
};

} // namespace qz
