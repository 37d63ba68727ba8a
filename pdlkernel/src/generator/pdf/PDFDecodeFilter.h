#pragma once
// Stream decoders for reading: ASCIIHex, ASCII85 and Flate. Input is pushed in pieces; decoded
// bytes are read out. Status: 0, 32 allocation, 64 a character outside the alphabet.
#include <cstdint>
#include <memory>
#include <vector>

struct z_stream_s;

namespace qzpdf {

class PDFDecodeFilter {
public:
    virtual ~PDFDecodeFilter() = default;
    // Decodes the input (or hands it to the inflater) and keeps what it gives for read.
    virtual uint32_t pushInput(const uint8_t* data, uint32_t n) = 0;
    // Up to count decoded bytes; count becomes the number produced.
    virtual uint32_t read(uint8_t* out, uint32_t& count);
    uint32_t status() const { return m_status; }

    // Kinds 0, 1 and 6; null for the others, which have no decoder.
    static std::unique_ptr<PDFDecodeFilter> makeDecoder(int kind);

protected:
    void produce(uint8_t b) { m_out.push_back(b); }
    std::vector<uint8_t> m_out;
    size_t m_taken { 0 };
    uint32_t m_status { 0 };
};

class PDFASCIIHexDecodeFilter : public PDFDecodeFilter {
public:
    uint32_t pushInput(const uint8_t* data, uint32_t n) override;

private:
    int m_high { -1 };
    bool m_ended { false };
};

class PDFASCII85DecodeFilter : public PDFDecodeFilter {
public:
    uint32_t pushInput(const uint8_t* data, uint32_t n) override;

private:
    void flushGroup();
    uint32_t m_digits[5] {};
    int m_count { 0 };
    bool m_tilde { false }; // "~" at the end of the previous input
    bool m_ended { false };
};

class PDFFlateDecodeFilter : public PDFDecodeFilter {
public:
    ~PDFFlateDecodeFilter() override;
    uint32_t pushInput(const uint8_t* data, uint32_t n) override;

private:
    z_stream_s* m_stream { nullptr };
    bool m_ended { false };
};

// Decoders in Filter order: data pass the first-named decoder first.
class PDFDecoderChain {
public:
    void add(std::unique_ptr<PDFDecodeFilter> decoder) { m_decoders.push_back(std::move(decoder)); }
    uint32_t pushInput(const uint8_t* data, uint32_t n);
    uint32_t read(uint8_t* out, uint32_t& count);
    bool empty() const { return m_decoders.empty(); }

private:
    std::vector<std::unique_ptr<PDFDecodeFilter>> m_decoders;
};

} // namespace qzpdf
