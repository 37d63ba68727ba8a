/*
 * Encodes stream data as text or compressed bytes on its way to the output. Filters form a chain:
 * attach gives each a sink that hands bytes to the next filter or writes them to the output
 * stream, encrypted if the file is. They share one lent work area, a filter using what its next
 * filter left free, so the filter nearest the file has to be attached first. After attach come the
 * write calls, then one finish. A finish flushes only its own filter, so a chain is finished from
 * the head towards the file.
 */
#include "generator/pdf/PDFFilter.h"

#include "codec/CodecHolder.h"
#include "generator/pdf/PDFCrossReferenceTable.h"
#include "generator/writers/ReadOnlyBuf.h"

#include <algorithm>
#include <ostream>

#include <cstdio>
#include <cstring>
#include <istream>

namespace qzpdf {

namespace {
// The index is the filter kind, so the order has to agree with the switches in makeEncoder and
// PDFCompressorFilter::attach.
const char* const kFilterNames[] = { "ASCIIHexDecode", "ASCII85Decode", "LZWDecode", "RunLengthDecode",
    "CCITTFaxDecode", "DCTDecode", "FlateDecode" };

// An output stream whose bytes go to a filter's sink (the codecs write to standard streams).
class SinkBuf : public std::streambuf {
public:
    // Only a reference to the sink is kept, so the filter owning it has to outlive this buffer.
    explicit SinkBuf(const PDFFilter::Sink& sink) : m_sink(sink) { }
    // Holds the sink's own result codes, which a stream's good or bad state cannot carry; users of
    // the buffer look here before they judge the codec's answer.
    uint32_t status { 0 };

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        status |= m_sink(reinterpret_cast<const uint8_t*>(s), static_cast<uint32_t>(n));
        // Reporting 0 bytes taken makes the ostream set its bad bit, so a codec that checks its
        // stream can stop early.
        return status ? 0 : n;
    }
    // No put area is ever set, so a single character written by a codec lands here and costs one
    // sink call.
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

// Codecs answer 1 for success, while 1 is an error among the stream codes, so a raw codec result
// must not be returned or joined with a status unmapped.
uint32_t mapCodec(int r)
{
    switch (r) {
    case 1:
        return 0;
    case 2:
        return 16;
    case 3:
        return 4;
    case 4:
        return 32;
    default:
        return 1;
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

const char* nameOfKind(int kind) { return kind >= 0 && kind < 7 ? kFilterNames[kind] : ""; }

// Works piecewise: the result for one piece is the start value for the next, and the first start
// value is 1. From 1, the single byte 97 gives a = 98 and b = 98, so 0x00620062.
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
    case 0:
        return std::unique_ptr<PDFFilter>(new (std::nothrow) PDFASCIIHexEncodeFilter());
    case 1:
        return std::unique_ptr<PDFFilter>(new (std::nothrow) PDFASCII85EncodeFilter());
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
        return std::unique_ptr<PDFFilter>(new (std::nothrow) PDFCompressorFilter(kind));
    default:
        return nullptr;
    }
}

// The kind is checked first so that a null encoder can only mean a failed allocation.
uint32_t PDFFilter::makeEncoder(int kind, Chain& chain)
{
    if (kind < 0 || kind > 6)
        return 1;
    auto filter = makeEncoder(kind);
    if (!filter)
        return 32;
    try {
        // When push_back throws, the chain is as before and the local pointer still owns the
        // encoder and frees it.
        chain.push_back(std::move(filter));
    } catch (const std::bad_alloc&) {
        return 32;
    }
    return 0;
}

uint32_t PDFFilter::attach(PDFFilter* next, std::ostream* out, uint8_t* areaStart, uint8_t* areaEnd,
    PDFCrossReferenceTable* file, const qz::CompressorParams*, const JpegEncodeSettings*, uint32_t, const char*)
{
    m_sink = nullptr;
    // A null put area marks a filter that cannot collect; collect answers 16 then. The compressor
    // filter works without one, since it keeps partial rows in its own buffer.
    m_area = m_areaEnd = m_put = m_putPosition = nullptr;
    if (next) {
        // Only the filter next to the file encrypts. What this filter emits, the next one takes
        // and turns into its output at once: its put area is empty again, where this filter's
        // working area begins.
        m_sink = [next](const uint8_t* d, uint32_t n) {
            const uint32_t r = next->write(d, n);
            // Converting at once matters because this filter goes on making text at the place
            // where the next one collects; bytes left waiting there would be overwritten.
            return r ? r : next->convert();
        };
        if (!next->m_putPosition || next->m_putPosition >= next->m_areaEnd)
            return 0; // the next filter has no area (yet): nothing collects here
        m_area = next->m_putPosition;
        m_areaEnd = next->m_areaEnd;
    } else {
        // An empty area is refused here also because the sink below cuts its data into pieces of
        // the area's size, and a size of 0 would never advance.
        if (!out || !out->good() || !areaStart || areaEnd <= areaStart)
            return 16;
        m_sink = [out, areaStart, areaEnd, file](const uint8_t* d, uint32_t n) -> uint32_t {
            const auto room = static_cast<uint32_t>(areaEnd - areaStart);
            // With an area of 1000 bytes, 2500 bytes leave in pieces of 1000, 1000 and 500, so
            // that each piece fits the area when it is encrypted there.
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
        m_area = areaStart;
        m_areaEnd = areaEnd;
    }
    // Of a 100-byte working area the hexadecimal filter reserves 51 bytes and collects 49, which
    // become 98 digits; the base-85 filter reserves 25 and collects 75.
    const auto room = static_cast<uint32_t>(m_areaEnd - m_area);
    m_put = m_putPosition = m_area + std::min(reserveFor(room), room);
    return 0;
}

uint32_t PDFFilter::collect(const uint8_t* data, uint32_t n)
{
    if (!m_put)
        return 16;
    while (n > 0) {
        if (m_putPosition == m_areaEnd) {
            if (const uint32_t r = convert())
                return r;
            continue;
        }
        const uint32_t k = std::min(n, static_cast<uint32_t>(m_areaEnd - m_putPosition));
        // Source and target may be the same memory: the filter before this one makes its text
        // exactly where this put area begins. Hence memmove and not memcpy.
        std::memmove(m_putPosition, data, k);
        m_putPosition += k;
        data += k;
        n -= k;
    }
    return 0;
}

// With 51 bytes reserved, byte i is read at 51 + i and its digits go to 2i and 2i + 1, so the last
// one (i = 48) is read at 99 and written to 96 and 97. Running forwards is what makes this work in
// place.
uint32_t PDFASCIIHexEncodeFilter::convert()
{
    // Two digits a byte, made from the working area's start on: the reserve of half the area
    // keeps the text behind the bytes not yet read.
    static const char digits[] = "0123456789ABCDEF";
    const uint32_t count = putCount();
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t b = m_put[i];
        m_area[2 * i] = static_cast<uint8_t>(digits[b >> 4]);
        m_area[2 * i + 1] = static_cast<uint8_t>(digits[b & 15]);
    }
    m_putPosition = m_put;
    return count ? emit(m_area, 2 * count) : 0;
}

uint32_t PDFASCIIHexEncodeFilter::finish()
{
    const uint32_t r = convert();
    // The end marker goes out even when no data came, and also after a failed convert, whose code
    // is kept by the |.
    return r | emit(reinterpret_cast<const uint8_t*>(">"), 1);
}

namespace {
// Reads the group as one big-endian number and takes the digits from the last to the first. "Man "
// is 1298230816 and gives "9jqo^". Five digits are enough because 85 to the fifth power exceeds 2
// to the 32nd.
void base85(const uint8_t group[4], char out[5])
{
    uint32_t v = uint32_t(group[0]) << 24 | uint32_t(group[1]) << 16 | uint32_t(group[2]) << 8 | group[3];
    for (int k = 4; k >= 0; --k) {
        out[k] = static_cast<char>('!' + v % 85);
        v /= 85;
    }
}
} // namespace

uint32_t PDFASCII85EncodeFilter::convert()
{
    // Whole groups become "z" or five digits, made from the working area's start on (the
    // reserve of a quarter of the area keeps the text behind the bytes not yet read); the bytes
    // of a group not complete yet stay for the next bytes.
    const uint32_t count = putCount();
    uint8_t* text = m_area;
    for (uint32_t i = 0; i < count; ++i) {
        // The byte is copied out before any text is written, and m_fill may start at 1 to 3 from
        // an earlier call, so groups run on across calls.
        m_group[m_fill++] = m_put[i];
        if (m_fill < 4)
            continue;
        m_fill = 0;
        if (std::memcmp(m_group, "\0\0\0\0", 4) == 0) {
            *text++ = 'z';
        } else {
            char digits[5];
            base85(m_group, digits);
            std::memcpy(text, digits, 5);
            text += 5;
        }
    }
    m_putPosition = m_put;
    const auto n = static_cast<uint32_t>(text - m_area);
    return n ? emit(m_area, n) : 0;
}

uint32_t PDFASCII85EncodeFilter::finish()
{
    // More than a group left: the whole groups first. The last group of k bytes (1 to 4) is
    // filled with zeros and gives its first k + 1 digits, also for four zero bytes (no "z").
    uint32_t r = 0;
    // With 3 bytes in the group and 2 in the put area, convert emits one group and leaves 1 byte.
    // A total of exactly 4 is not converted, so it ends as a last group with all five digits.
    if (m_fill + putCount() > 4)
        r = convert();
    const uint32_t count = putCount();
    for (uint32_t i = 0; i < count; ++i)
        m_group[m_fill++] = m_put[i];
    m_putPosition = m_put;
    if (m_fill > 0) {
        std::memset(m_group + m_fill, 0, 4 - m_fill);
        char digits[5];
        base85(m_group, digits);
        // Six bytes in all end as one whole group and 2 left bytes, which give three digits before
        // the end marker.
        r |= emit(reinterpret_cast<const uint8_t*>(digits), m_fill + 1);
        m_fill = 0;
    }
    return r | emit(reinterpret_cast<const uint8_t*>("~>"), 2);
}

// The JPEG holder's answers as stream codes.
static uint32_t mapJpeg(uint32_t r)
{
    switch (r) {
    case kJpegOk:
        return 0;
    case kJpegStreamFailed:
        return 16;
    case kJpegAllLinesTaken:
        return 4;
    case 4:
        return 2;
    case kJpegNoMemory:
        return 32;
    default:
        return 1;
    }
}

PDFCompressorFilter::PDFCompressorFilter(int kind) : m_kind(kind) { }

PDFCompressorFilter::~PDFCompressorFilter() = default;

// Sets up the sink first, as the JPEG stream and the zlib header below already need it. The caller
// has to keep the lent area until finish.
uint32_t PDFCompressorFilter::attach(PDFFilter* next, std::ostream* out, uint8_t* areaStart, uint8_t* areaEnd,
    PDFCrossReferenceTable* file, const qz::CompressorParams* params, const JpegEncodeSettings* jpeg,
    uint32_t bitsPerRow, const char* lineEnd)
{
    m_adler = 0;
    m_zlibTrailer = false;
    if (const uint32_t r = PDFFilter::attach(next, out, areaStart, areaEnd, file, params, jpeg, bitsPerRow, lineEnd))
        return r;
    m_putPosition = m_put; // the put area stays empty: rows collect in the row buffer
    // Rounds bits up to bytes: 1728 bits make 216, 1729 make 217. Without a row length a row is
    // one byte, so any amount of data is whole rows.
    m_rowLength = bitsPerRow ? (bitsPerRow + 7) / 8 : 1;
    m_row.reset();
    m_rowFill = 0;
    m_work.reset();
    const qz::LineGeometry geometry { bitsPerRow ? bitsPerRow : 8, 0 };
    const qz::CompressorParams none {};
    const qz::CompressorParams& p = params ? *params : none;
    m_codec.reset(new (std::nothrow) qz::CodecHolder());
    if (!m_codec)
        return 32;
    // Two steps: the codec is created and tells how much memory it needs, then gets a block owned
    // by this filter. That block has to live as long as the codec uses it.
    auto withWork = [&](int type) -> uint32_t {
        uint32_t size = 0;
        const int r = m_codec->createWithWorkMemory(type, &p, &geometry, size);
        if (r != 1)
            return mapCodec(r);
        m_work.reset(new (std::nothrow) uint8_t[std::max<uint32_t>(size, 1)]);
        if (!m_work)
            return 32;
        return mapCodec(m_codec->setWorkMemory(m_work.get(), size));
    };
    switch (m_kind) {
    case 2:
        return withWork(qz::kCompressionLZW);
    case 3:
        return mapCodec(m_codec->createOwnBuffers(qz::kCompressionPackBits, &p, &geometry));
    case 4:
        // G4 is chosen without parameters or when the first word is -1; any other value selects
        // G3.
        if (params && static_cast<int32_t>(p.word[0]) != -1)
            return withWork(qz::kCompressionG3);
        return mapCodec(m_codec->createOwnBuffers(qz::kCompressionG4, &p, &geometry));
    case 5: {
        if (!jpeg)
            return 128;
        // The holder writes to the filter's sink through a stream of its own; its working memory
        // is the filter's.
        m_jpeg.reset(new (std::nothrow) JpegEncoder());
        m_jpegBuffer.reset(new (std::nothrow) SinkBuf(m_sink));
        if (m_jpegBuffer)
            m_jpegStream.reset(new (std::nothrow) std::ostream(m_jpegBuffer.get()));
        if (!m_jpeg || !m_jpegStream)
            return 32;
        JpegEncodeSettings settings = *jpeg;
        // A stride of 0 stands for tightly packed rows and becomes the row length, capped to what
        // a signed 32-bit value holds.
        if (settings.lineStride == 0)
            settings.lineStride = static_cast<int32_t>(std::min<uint32_t>(m_rowLength, 0x7FFFFFFF));
        uint32_t needed = 0;
        if (const uint32_t r = m_jpeg->open(settings, m_jpegStream.get(), needed))
            return mapJpeg(r);
        m_work.reset(new (std::nothrow) uint8_t[std::max<uint32_t>(needed, 1)]);
        if (!m_work)
            return 32;
        return mapJpeg(m_jpeg->start(m_work.get(), needed));
    }
    case 6: {
        if (!params)
            return 128;
        m_adler = 1;
        m_zlibTrailer = true;
        const uint32_t windowBits = p.word[2] >> 16;
        // The zlib CMF byte: method 8 in the low half, window bits less 8 in the high half. A
        // window of 15 gives 240 - 120 = 0x78.
        const uint8_t cmf = static_cast<uint8_t>(windowBits * 16 - 120);
        // FLG makes the two header bytes, read as one big-endian number, a multiple of 31. For
        // 0x78 that is 30876 = 996 * 31, so FLG is 0x9C. It stays within 129 to 159, which keeps
        // the preset-dictionary bit clear.
        const uint8_t flg = static_cast<uint8_t>(((cmf * 256 + 128) / 31 * 31 + 31) % 256);
        const uint8_t header[2] = { cmf, flg };
        // The header has to reach the sink before the codec can produce any data.
        if (const uint32_t r = emit(header, 2))
            return r;
        return withWork(qz::kCompressionDeflate);
    }
    default:
        return 1;
    }
}

uint32_t PDFCompressorFilter::compressRows(const uint8_t* data, uint32_t rows)
{
    if (rows == 0)
        return 0;
    if (m_kind == 5) {
        if (!m_jpeg)
            return 128;
        uint32_t written = 0;
        // A sink failure outranks the encoder's answer, as it is the cause. kJpegAllLinesTaken
        // counts as success here, though mapJpeg would turn it into 4.
        const uint32_t r = m_jpeg->writeLines(data, rows, written);
        if (const uint32_t sink = static_cast<SinkBuf*>(m_jpegBuffer.get())->status)
            return sink;
        return r == kJpegAllLinesTaken ? 0 : mapJpeg(r);
    }
    // The codec reads the rows where they are.
    ReadOnlyBuf rowBytes(data, size_t(rows) * m_rowLength);
    std::istream in(&rowBytes);
    // The streams last for this call only; what the codec carries from row to row lives in the
    // codec and its work memory.
    SinkBuf buffer(m_sink);
    std::ostream out(&buffer);
    const int r = m_codec->compress(&in, &out, rows);
    if (buffer.status)
        return buffer.status;
    return mapCodec(r);
}

uint32_t PDFCompressorFilter::write(const uint8_t* data, uint32_t n)
{
    // The checksum covers the data before compression, taken here once for each byte, whether it
    // goes straight to the codec or waits in the row buffer.
    if (m_zlibTrailer)
        m_adler = adler32Update(m_adler, data, n);
    // With rows of 10 bytes, 4 waiting and 25 arriving, 6 complete the waiting row, one row is
    // compressed from the caller's memory and 9 bytes wait for the next call.
    if (m_rowFill > 0) {
        const uint32_t missing = m_rowLength - m_rowFill;
        if (n < missing) {
            std::memcpy(m_row.get() + m_rowFill, data, n);
            m_rowFill += n;
            return 0;
        }
        std::memcpy(m_row.get() + m_rowFill, data, missing);
        data += missing;
        n -= missing;
        m_rowFill = 0;
        if (const uint32_t r = compressRows(m_row.get(), 1))
            return r;
    }
    const uint32_t rows = n / m_rowLength;
    if (const uint32_t r = compressRows(data, rows))
        return r;
    const uint32_t rest = n - rows * m_rowLength;
    if (rest == 0)
        return 0;
    if (!m_row) {
        m_row.reset(new (std::nothrow) uint8_t[m_rowLength]);
        if (!m_row)
            return 32;
    }
    std::memcpy(m_row.get(), data + size_t(rows) * m_rowLength, rest);
    m_rowFill = rest;
    return 0;
}

uint32_t PDFCompressorFilter::finish()
{
    // A second call must not write the end marker or checksum again.
    if (m_finished)
        return 0;
    m_finished = true;
    uint32_t r = 0;
    if (m_kind == 5) {
        if (m_jpeg) {
            uint32_t written = 0;
            r = mapJpeg(m_jpeg->finish(written));
            if (const uint32_t sink = static_cast<SinkBuf*>(m_jpegBuffer.get())->status)
                r = sink;
        }
        // The encoder goes before the stream it writes to, and the stream before its buffer.
        m_jpeg.reset();
        m_jpegStream.reset();
        m_jpegBuffer.reset();
    } else if (m_codec && !m_codec->empty()) {
        SinkBuf buffer(m_sink);
        std::ostream out(&buffer);
        const int f = m_codec->finish(&out);
        r = buffer.status ? buffer.status : mapCodec(f);
        m_codec.reset();
    }
    // Freed only now, after the codec or JPEG encoder that worked in it is gone.
    m_work.reset();
    if (m_zlibTrailer) {
        // zlib wants the Adler-32 with its high byte first, after the last compressed data, so the
        // codec had to be flushed above.
        const uint8_t trailer[4] = { static_cast<uint8_t>(m_adler >> 24), static_cast<uint8_t>(m_adler >> 16),
            static_cast<uint8_t>(m_adler >> 8), static_cast<uint8_t>(m_adler) };
        r |= emit(trailer, 4);
    } else if (m_kind == 3) {
        // 128 is the end-of-data mark of the RunLength format.
        const uint8_t end = 0x80;
        r |= emit(&end, 1);
    }
    // Bytes of an unfinished row leave unencoded; writers hand over whole rows.
    if (m_rowFill > 0)
        r |= emit(m_row.get(), m_rowFill);
    m_rowFill = 0;
    return r;
}

} // namespace qzpdf
