#pragma once
// Stream encoders: ASCIIHex, ASCII85, and one filter driving a codec of the compressor family
// (LZW, PackBits run length, CCITT G3/G4, deflate in the zlib format) or a JPEG encoder.
#include "codec/Compressor.h"
#include "generator/writers/JpegStreamWriter.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace qz {
class CodecHolder;
}

namespace qzpdf {

class PDFCrossReferenceTable;

// The PDF name of a filter kind (0 to 6); the empty text for another kind.
const char* nameOfKind(int kind);

// Results: 0 ok, 1 unknown kind, 2/4 codec input or memory, 16 output failed, 32 allocation.
class PDFFilter {
public:
    using Sink = std::function<uint32_t(const uint8_t*, uint32_t)>;
    virtual ~PDFFilter() = default;
    // Connects the filter to what it writes into. With a next filter the output goes to it;
    // otherwise the filter is next to the file: it writes to `out` through the work area
    // [areaStart, areaEnd) that `file`, the file writer, lends it (takeBuffer): the bytes are
    // encrypted in that area while the file is encrypted, and counted as the file's. 16 without
    // a next filter when the stream is missing or failed or the area empty.
    // A filter's working area is the lent area, or for a filter with a next filter the part of it
    // from the next filter's put position on; its put area, where written bytes collect, lies
    // behind reserveFor(working area bytes) bytes kept for the text an encoder makes of them.
    // lineEnd is the file writer's line-end text (no encoder writes line breaks).
    virtual uint32_t attach(PDFFilter* next, std::ostream* out, uint8_t* areaStart, uint8_t* areaEnd,
        PDFCrossReferenceTable* file, const qz::CompressorParams* params, const JpegEncodeSettings* jpeg,
        uint32_t bitsPerRow, const char* lineEnd = nullptr);
    // Bytes kept free in front of the put area of a working area of roomBytes.
    virtual uint32_t reserveFor(uint32_t) const { return 0; }
    virtual uint32_t write(const uint8_t* data, uint32_t n) { return emit(data, n); }
    // Flushes and writes the end marker; called once when the stream ends.
    virtual uint32_t finish() { return 0; }

    // A new encoder of the kind; null for kinds without one.
    static std::unique_ptr<PDFFilter> makeEncoder(int kind);
    // The encoder factory on a chain (its back is the head, where data enter; each filter writes
    // into the one before it): the new encoder becomes the head and the old head its next filter.
    // 0 made, 1 a kind without an encoder, 32 when it cannot be allocated (the chain unchanged).
    using Chain = std::vector<std::unique_ptr<PDFFilter>>;
    static uint32_t makeEncoder(int kind, Chain& chain);
    // The kind of a filter name: 0 ASCIIHexDecode, 1 ASCII85Decode, 2 LZWDecode, 3 RunLengthDecode,
    // 4 CCITTFaxDecode, 5 DCTDecode, 6 FlateDecode; 7 for any other name.
    static int kindOfName(const std::string& name);

protected:
    uint32_t emit(const uint8_t* data, uint32_t n) { return m_sink ? m_sink(data, n) : 16; }
    // Collects bytes in the put area, converting (convert) each time it is full.
    uint32_t collect(const uint8_t* data, uint32_t n);
    // Turns what the put area holds into output and emits it; the put area is then empty.
    virtual uint32_t convert() { return 0; }
    uint32_t putCount() const { return static_cast<uint32_t>(m_putPosition - m_put); }

    Sink m_sink;
    uint8_t* m_area { nullptr }; // working area [m_area, m_areaEnd)
    uint8_t* m_areaEnd { nullptr };
    uint8_t* m_put { nullptr }; // put area [m_put, m_areaEnd), m_putPosition the next free byte
    uint8_t* m_putPosition { nullptr };
};

class PDFASCIIHexEncodeFilter : public PDFFilter {
public:
    uint32_t reserveFor(uint32_t roomBytes) const override { return (roomBytes + 1) / 2 + 1; }
    uint32_t write(const uint8_t* data, uint32_t n) override { return collect(data, n); }
    uint32_t finish() override;

protected:
    uint32_t convert() override;
};

class PDFASCII85EncodeFilter : public PDFFilter {
public:
    uint32_t reserveFor(uint32_t roomBytes) const override { return roomBytes / 4; }
    uint32_t write(const uint8_t* data, uint32_t n) override { return collect(data, n); }
    uint32_t finish() override;

protected:
    uint32_t convert() override;

private:
    // The bytes of a group not complete yet, kept out of the area (the filter before this one
    // makes its text there).
    uint8_t m_group[4] {};
    uint32_t m_fill { 0 };
};

class PDFCompressorFilter : public PDFFilter {
public:
    explicit PDFCompressorFilter(int kind);
    ~PDFCompressorFilter() override;
    uint32_t attach(PDFFilter* next, std::ostream* out, uint8_t* areaStart, uint8_t* areaEnd,
        PDFCrossReferenceTable* file, const qz::CompressorParams* params, const JpegEncodeSettings* jpeg,
        uint32_t bitsPerRow, const char* lineEnd = nullptr) override;
    // Whole rows go to the codec; a partial row waits for the rest.
    uint32_t write(const uint8_t* data, uint32_t n) override;
    uint32_t finish() override;

private:
    uint32_t compressRows(const uint8_t* data, uint32_t rows);

    int m_kind;
    uint32_t m_rowLength { 1 };
    // The row buffer (a row length, made at the first partial row) and the bytes it holds.
    std::unique_ptr<uint8_t[]> m_row;
    uint32_t m_rowFill { 0 };
    // The codec's or the JPEG encoder's work memory.
    std::unique_ptr<uint8_t[]> m_work;
    std::unique_ptr<qz::CodecHolder> m_codec;
    // DCT: the JPEG holder and the stream it writes to, on the filter's sink.
    std::unique_ptr<JpegEncoder> m_jpeg;
    std::unique_ptr<std::streambuf> m_jpegBuffer;
    std::unique_ptr<std::ostream> m_jpegStream;
    // The running Adler-32 of the data, while a zlib trailer is due (a flag of its own: the
    // checksum of real data can be 0).
    uint32_t m_adler { 0 };
    bool m_zlibTrailer { false };
    bool m_finished { false };
};

// Adler-32 as zlib computes it.
uint32_t adler32Update(uint32_t adler, const uint8_t* data, size_t n);

} // namespace qzpdf
