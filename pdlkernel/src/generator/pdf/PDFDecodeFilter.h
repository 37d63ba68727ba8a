#pragma once
// Stream decoders for reading: ASCIIHex, ASCII85 and Flate. Input is pushed in pieces; decoded
// bytes are read out. Status: 0, 32 allocation, 64 a character outside the alphabet.
// The ASCII decoders decode at once (their output is smaller than their input); Flate keeps its
// input and inflates only as much as is read, so no decoder holds more than a read asks for.
#include <cstdint>
#include <memory>
#include <vector>

struct z_stream_s;

namespace qzpdf {

class PDFDecoderChain;

class PDFDecodeFilter {
public:
    virtual ~PDFDecodeFilter() = default;
    // Decodes the input (or hands it to the inflater) and keeps what it gives for read.
    virtual uint32_t pushInput(const uint8_t* data, uint32_t n) = 0;
    // Up to count decoded bytes; count becomes the number produced.
    virtual uint32_t read(uint8_t* out, uint32_t& count);
    // Nothing more comes out until more input is pushed.
    virtual bool wantsInput() const { return m_taken == m_out.size(); }
    virtual bool ended() const { return false; }
    uint32_t status() const { return m_status; }

    // Kinds 0, 1 and 6; null for the others, which have no decoder.
    static std::unique_ptr<PDFDecodeFilter> makeDecoder(int kind);
    // The decoder factory on a chain: the new decoder takes the data after those made before it.
    // 0 made, 1 a kind without a decoder, 32 when it cannot be allocated (the chain unchanged).
    static uint32_t makeDecoder(int kind, PDFDecoderChain& chain);

protected:
    void produce(uint8_t b) { m_out.push_back(b); }
    std::vector<uint8_t> m_out;
    size_t m_taken { 0 };
    uint32_t m_status { 0 };
};

class PDFASCIIHexDecodeFilter : public PDFDecodeFilter {
public:
    uint32_t pushInput(const uint8_t* data, uint32_t n) override;
    bool ended() const override { return m_ended && wantsInput(); }

private:
    int m_high { -1 };
    bool m_ended { false };
};

class PDFASCII85DecodeFilter : public PDFDecodeFilter {
public:
    uint32_t pushInput(const uint8_t* data, uint32_t n) override;
    bool ended() const override { return m_ended && wantsInput(); }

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
    uint32_t read(uint8_t* out, uint32_t& count) override;
    bool wantsInput() const override { return m_used == m_in.size(); }
    bool ended() const override { return m_ended; }

private:
    z_stream_s* m_stream { nullptr };
    std::vector<uint8_t> m_in;
    size_t m_used { 0 };
    bool m_ended { false };
};

// Decoders in Filter order: data pass the first-named decoder first. Input goes to the first;
// read pulls each decoder's output into the next as far as the count asks.
class PDFDecoderChain {
public:
    void add(std::unique_ptr<PDFDecodeFilter> decoder) { m_decoders.push_back(std::move(decoder)); }
    uint32_t pushInput(const uint8_t* data, uint32_t n);
    uint32_t read(uint8_t* out, uint32_t& count);
    bool empty() const { return m_decoders.empty(); }

private:
    uint32_t pull(size_t i, uint8_t* out, uint32_t& count);

    std::vector<std::unique_ptr<PDFDecodeFilter>> m_decoders;
};

} // namespace qzpdf
