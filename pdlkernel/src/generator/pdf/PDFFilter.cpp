#include "generator/pdf/PDFFilter.h"

#include "codec/CodecHolder.h"
#include "generator/pdf/PDFCrossReferenceTable.h"

#include <algorithm>
#include <ostream>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <sstream>

#include <jpeglib.h>

namespace qzpdf {

namespace {
const char* const kFilterNames[] = { "ASCIIHexDecode", "ASCII85Decode", "LZWDecode", "RunLengthDecode",
    "CCITTFaxDecode", "DCTDecode", "FlateDecode" };

// An output stream whose bytes go to a filter's sink (the codecs write to standard streams).
class SinkBuf : public std::streambuf {
public:
    explicit SinkBuf(const PDFFilter::Sink& sink) : m_sink(sink) { }
    uint32_t status { 0 };

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        status |= m_sink(reinterpret_cast<const uint8_t*>(s), static_cast<uint32_t>(n));
        return status ? 0 : n;
    }
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const uint8_t b = static_cast<uint8_t>(c);
        status |= m_sink(&b, 1);
        return status ? traits_type::eof() : c;
    }

private:
    const PDFFilter::Sink& m_sink;
};

uint32_t mapCodec(int r)
{
    switch (r) {
    case 1: return 0;
    case 2: return 16;
    case 3: return 4;
    case 4: return 32;
    default: return 1;
    }
}
} // namespace

int PDFFilter::kindOfName(const std::string& name)
{
    for (int k = 0; k < 7; ++k)
        if (name == kFilterNames[k])
            return k;
    return 7;
}

const char* nameOfKind(int kind)
{
    return kind >= 0 && kind < 7 ? kFilterNames[kind] : "";
}

uint32_t adler32Update(uint32_t adler, const uint8_t* data, size_t n)
{
    uint32_t a = adler & 0xFFFF, b = adler >> 16;
    for (size_t i = 0; i < n; ++i) {
        a = (a + data[i]) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

std::unique_ptr<PDFFilter> PDFFilter::makeEncoder(int kind)
{
    switch (kind) {
    case 0: return std::unique_ptr<PDFFilter>(new (std::nothrow) PDFASCIIHexEncodeFilter());
    case 1: return std::unique_ptr<PDFFilter>(new (std::nothrow) PDFASCII85EncodeFilter());
    case 2:
    case 3:
    case 4:
    case 5:
    case 6: return std::unique_ptr<PDFFilter>(new (std::nothrow) PDFCompressorFilter(kind));
    default: return nullptr;
    }
}

uint32_t PDFFilter::attach(PDFFilter* next, std::ostream* out, uint8_t* areaStart, uint8_t* areaEnd,
    PDFCrossReferenceTable* file, const qz::CompressorParams*, const PDFJpegSettings*, uint32_t)
{
    m_sink = nullptr;
    if (next) {
        // Only the filter next to the file encrypts.
        m_sink = [next](const uint8_t* d, uint32_t n) { return next->write(d, n); };
        return 0;
    }
    if (!out || !out->good() || !areaStart || areaEnd <= areaStart)
        return 16;
    m_sink = [out, areaStart, areaEnd, file](const uint8_t* d, uint32_t n) -> uint32_t {
        const auto room = static_cast<uint32_t>(areaEnd - areaStart);
        for (uint32_t done = 0; done < n;) {
            const uint32_t k = std::min(room, n - done);
            const uint8_t* bytes = d + done;
            if (file && file->isEncrypting()) {
                file->encryptBytes(areaStart, bytes, k);
                bytes = areaStart;
            }
            out->write(reinterpret_cast<const char*>(bytes), k);
            if (file)
                file->addLentOutput(k);
            done += k;
        }
        return out->good() ? 0 : kPdfOutput;
    };
    return 0;
}

uint32_t PDFASCIIHexEncodeFilter::write(const uint8_t* data, uint32_t n)
{
    static const char digits[] = "0123456789ABCDEF";
    uint32_t r = 0;
    char text[512];
    while (n > 0 && r == 0) {
        const uint32_t take = std::min<uint32_t>(n, sizeof text / 2);
        for (uint32_t i = 0; i < take; ++i) {
            text[2 * i] = digits[data[i] >> 4];
            text[2 * i + 1] = digits[data[i] & 15];
        }
        r = emit(reinterpret_cast<uint8_t*>(text), 2 * take);
        data += take;
        n -= take;
    }
    return r;
}

uint32_t PDFASCIIHexEncodeFilter::finish()
{
    return emit(reinterpret_cast<const uint8_t*>(">"), 1);
}

namespace {
void base85(const uint8_t group[4], char out[5])
{
    uint32_t v = uint32_t(group[0]) << 24 | uint32_t(group[1]) << 16 | uint32_t(group[2]) << 8 | group[3];
    for (int k = 4; k >= 0; --k) {
        out[k] = static_cast<char>('!' + v % 85);
        v /= 85;
    }
}
} // namespace

uint32_t PDFASCII85EncodeFilter::write(const uint8_t* data, uint32_t n)
{
    std::string text;
    text.reserve(n / 4 * 5 + 5);
    for (uint32_t i = 0; i < n; ++i) {
        m_group[m_fill++] = data[i];
        if (m_fill < 4)
            continue;
        m_fill = 0;
        if (std::memcmp(m_group, "\0\0\0\0", 4) == 0) {
            text += 'z';
        } else {
            char digits[5];
            base85(m_group, digits);
            text.append(digits, 5);
        }
    }
    return text.empty() ? 0 : emit(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
}

uint32_t PDFASCII85EncodeFilter::finish()
{
    uint32_t r = 0;
    if (m_fill > 0) {
        std::memset(m_group + m_fill, 0, 4 - m_fill);
        char digits[5];
        base85(m_group, digits);
        r = emit(reinterpret_cast<const uint8_t*>(digits), m_fill + 1);
        m_fill = 0;
    }
    return r | emit(reinterpret_cast<const uint8_t*>("~>"), 2);
}

// libjpeg compression for DCT-encoded image data. The libjpeg calls sit in functions without
// C++ objects that have destructors, since its errors return by longjmp.
class JpegEncoder {
public:
    ~JpegEncoder()
    {
        if (m_created)
            jpeg_destroy_compress(&m_cinfo);
    }
    uint32_t start(const PDFJpegSettings& s, const PDFFilter::Sink* sink);
    uint32_t writeRows(const uint8_t* rows, uint32_t count, uint32_t stride);
    uint32_t finish();

private:
    struct Destination {
        jpeg_destination_mgr mgr;
        JpegEncoder* self;
        JOCTET buffer[4096];
    };
    struct Error {
        jpeg_error_mgr mgr;
        jmp_buf jump;
    };
    static void errorExit(j_common_ptr cinfo) { longjmp(reinterpret_cast<Error*>(cinfo->err)->jump, 1); }
    static void initDestination(j_compress_ptr cinfo)
    {
        auto* d = reinterpret_cast<Destination*>(cinfo->dest);
        d->mgr.next_output_byte = d->buffer;
        d->mgr.free_in_buffer = sizeof d->buffer;
    }
    static boolean emptyBuffer(j_compress_ptr cinfo)
    {
        auto* d = reinterpret_cast<Destination*>(cinfo->dest);
        d->self->m_status |= (*d->self->m_sink)(d->buffer, sizeof d->buffer);
        initDestination(cinfo);
        return TRUE;
    }
    static void termDestination(j_compress_ptr cinfo)
    {
        auto* d = reinterpret_cast<Destination*>(cinfo->dest);
        const uint32_t n = static_cast<uint32_t>(sizeof d->buffer - d->mgr.free_in_buffer);
        if (n)
            d->self->m_status |= (*d->self->m_sink)(d->buffer, n);
    }

    jpeg_compress_struct m_cinfo {};
    Error m_error {};
    Destination m_destination {};
    const PDFFilter::Sink* m_sink { nullptr };
    uint32_t m_status { 0 };
    uint32_t m_rowsLeft { 0 };
    bool m_created { false };
};

uint32_t JpegEncoder::start(const PDFJpegSettings& s, const PDFFilter::Sink* sink)
{
    if (s.width == 0 || s.height == 0 || (s.components != 1 && s.components != 3 && s.components != 4))
        return 1;
    m_sink = sink;
    m_cinfo.err = jpeg_std_error(&m_error.mgr);
    m_error.mgr.error_exit = &JpegEncoder::errorExit;
    if (setjmp(m_error.jump))
        return 1;
    jpeg_create_compress(&m_cinfo);
    m_created = true;
    m_destination.self = this;
    m_destination.mgr.init_destination = &JpegEncoder::initDestination;
    m_destination.mgr.empty_output_buffer = &JpegEncoder::emptyBuffer;
    m_destination.mgr.term_destination = &JpegEncoder::termDestination;
    m_cinfo.dest = &m_destination.mgr;
    m_cinfo.image_width = s.width;
    m_cinfo.image_height = s.height;
    m_cinfo.input_components = s.components;
    m_cinfo.in_color_space = s.components == 1 ? JCS_GRAYSCALE : s.components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&m_cinfo);
    jpeg_set_quality(&m_cinfo, s.quality, TRUE);
    if (s.progressive)
        jpeg_simple_progression(&m_cinfo);
    m_cinfo.density_unit = 1;
    m_cinfo.X_density = s.xDensity;
    m_cinfo.Y_density = s.yDensity;
    if (s.components == 4)
        m_cinfo.write_JFIF_header = FALSE;
    jpeg_start_compress(&m_cinfo, TRUE);
    m_rowsLeft = s.height;
    return m_status;
}

uint32_t JpegEncoder::writeRows(const uint8_t* rows, uint32_t count, uint32_t stride)
{
    if (setjmp(m_error.jump))
        return 1;
    for (uint32_t k = 0; k < count && m_rowsLeft > 0; ++k, --m_rowsLeft) {
        JSAMPROW row = const_cast<JSAMPROW>(rows + size_t(k) * stride);
        jpeg_write_scanlines(&m_cinfo, &row, 1);
    }
    return m_status;
}

uint32_t JpegEncoder::finish()
{
    if (setjmp(m_error.jump))
        return 1;
    if (m_rowsLeft > 0)
        return 4; // fewer rows than announced
    jpeg_finish_compress(&m_cinfo);
    return m_status;
}

PDFCompressorFilter::PDFCompressorFilter(int kind) : m_kind(kind) { }

PDFCompressorFilter::~PDFCompressorFilter() = default;

uint32_t PDFCompressorFilter::attach(PDFFilter* next, std::ostream* out, uint8_t* areaStart, uint8_t* areaEnd,
    PDFCrossReferenceTable* file, const qz::CompressorParams* params, const PDFJpegSettings* jpeg, uint32_t bitsPerRow)
{
    m_adler = 0;
    m_zlibTrailer = false;
    if (const uint32_t r = PDFFilter::attach(next, out, areaStart, areaEnd, file, params, jpeg, bitsPerRow))
        return r;
    m_rowLength = bitsPerRow ? (bitsPerRow + 7) / 8 : 1;
    m_row.clear();
    m_work.clear();
    const qz::LineGeometry geometry { bitsPerRow ? bitsPerRow : 8, 0 };
    const qz::CompressorParams none {};
    const qz::CompressorParams& p = params ? *params : none;
    m_codec.reset(new (std::nothrow) qz::CodecHolder());
    if (!m_codec)
        return 32;
    auto withWork = [&](int type) -> uint32_t {
        uint32_t size = 0;
        const int r = m_codec->createWithWorkMemory(type, &p, &geometry, size);
        if (r != 1)
            return mapCodec(r);
        m_work.resize(size);
        return mapCodec(m_codec->setWorkMemory(m_work.data(), size));
    };
    switch (m_kind) {
    case 2: return withWork(qz::kCompressionLZW);
    case 3: return mapCodec(m_codec->createOwnBuffers(qz::kCompressionPackBits, &p, &geometry));
    case 4:
        if (params && static_cast<int32_t>(p.word[0]) != -1)
            return withWork(qz::kCompressionG3);
        return mapCodec(m_codec->createOwnBuffers(qz::kCompressionG4, &p, &geometry));
    case 5: {
        if (!jpeg)
            return 128;
        m_jpeg.reset(new (std::nothrow) JpegEncoder());
        if (!m_jpeg)
            return 32;
        return m_jpeg->start(*jpeg, &m_sink);
    }
    case 6: {
        if (!params)
            return 128;
        m_adler = 1;
        m_zlibTrailer = true;
        const uint32_t windowBits = p.word[2] >> 16;
        const uint8_t cmf = static_cast<uint8_t>(windowBits * 16 - 120);
        const uint8_t flg = static_cast<uint8_t>(((cmf * 256 + 128) / 31 * 31 + 31) % 256);
        const uint8_t header[2] = { cmf, flg };
        if (const uint32_t r = emit(header, 2))
            return r;
        return withWork(qz::kCompressionDeflate);
    }
    default: return 1;
    }
}

uint32_t PDFCompressorFilter::compressRows(const uint8_t* data, uint32_t rows)
{
    if (rows == 0)
        return 0;
    if (m_kind == 5)
        return m_jpeg ? m_jpeg->writeRows(data, rows, m_rowLength) : 128;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size_t(rows) * m_rowLength));
    SinkBuf buffer(m_sink);
    std::ostream out(&buffer);
    const int r = m_codec->compress(&in, &out, rows);
    if (buffer.status)
        return buffer.status;
    return mapCodec(r);
}

uint32_t PDFCompressorFilter::write(const uint8_t* data, uint32_t n)
{
    if (m_zlibTrailer)
        m_adler = adler32Update(m_adler, data, n);
    if (!m_row.empty()) {
        const uint32_t missing = m_rowLength - static_cast<uint32_t>(m_row.size());
        if (n < missing) {
            m_row.insert(m_row.end(), data, data + n);
            return 0;
        }
        m_row.insert(m_row.end(), data, data + missing);
        data += missing;
        n -= missing;
        const uint32_t r = compressRows(m_row.data(), 1);
        m_row.clear();
        if (r)
            return r;
    }
    const uint32_t rows = n / m_rowLength;
    if (const uint32_t r = compressRows(data, rows))
        return r;
    m_row.assign(data + size_t(rows) * m_rowLength, data + n);
    return 0;
}

uint32_t PDFCompressorFilter::finish()
{
    if (m_finished)
        return 0;
    m_finished = true;
    uint32_t r = 0;
    if (m_kind == 5) {
        if (m_jpeg)
            r = m_jpeg->finish();
        m_jpeg.reset();
    } else if (m_codec && !m_codec->empty()) {
        SinkBuf buffer(m_sink);
        std::ostream out(&buffer);
        const int f = m_codec->finish(&out);
        r = buffer.status ? buffer.status : mapCodec(f);
        m_codec.reset();
    }
    m_work.clear();
    if (m_zlibTrailer) {
        const uint8_t trailer[4] = { static_cast<uint8_t>(m_adler >> 24), static_cast<uint8_t>(m_adler >> 16),
            static_cast<uint8_t>(m_adler >> 8), static_cast<uint8_t>(m_adler) };
        r |= emit(trailer, 4);
    } else if (m_kind == 3) {
        const uint8_t end = 0x80;
        r |= emit(&end, 1);
    }
    // Bytes of an unfinished row leave unencoded; writers hand over whole rows.
    if (!m_row.empty())
        r |= emit(m_row.data(), static_cast<uint32_t>(m_row.size()));
    return r;
}

} // namespace qzpdf
