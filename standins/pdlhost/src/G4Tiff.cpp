#include "G4Tiff.h"

#include "codec/CcittCompressor.h"
#include "codec/CcittLine.h"
#include "codec/Compressor.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <sstream>
#include <streambuf>
#include <vector>

namespace pdlhost {

namespace {
// The line block as an input stream without a copy.
struct MemoryBuffer : std::streambuf {
    MemoryBuffer(const uint8_t* data, size_t size)
    {
        char* p = reinterpret_cast<char*>(const_cast<uint8_t*>(data));
        setg(p, p, p + size);
    }
};
// Lines of `rowBytes` each `stride` bytes apart, read as one run of rows (no copy of them).
struct LinesBuffer : std::streambuf {
    LinesBuffer(const uint8_t* data, size_t rowBytes, size_t stride, int32_t lines)
        : m_data(reinterpret_cast<char*>(const_cast<uint8_t*>(data)))
        , m_rowBytes(rowBytes)
        , m_stride(stride)
        , m_lines(lines)
    {
        if (m_lines > 0 && m_rowBytes > 0)
            setg(m_data, m_data, m_data + m_rowBytes);
    }
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        if (m_rowBytes == 0 || ++m_line >= m_lines)
            return traits_type::eof();
        char* line = m_data + size_t(m_line) * m_stride;
        setg(line, line, line + m_rowBytes);
        return traits_type::to_int_type(*gptr());
    }

private:
    char* m_data;
    size_t m_rowBytes, m_stride;
    int32_t m_lines, m_line { 0 };
};
// Coded bytes go straight to the file.
struct FileBuffer : std::streambuf {
    explicit FileBuffer(std::FILE* f)
        : file(f)
    {
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        const size_t w = std::fwrite(s, 1, size_t(n), file);
        written += w;
        return std::streamsize(w);
    }
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char ch = char(c);
        return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
    }
    std::FILE* file;
    uint64_t written { 0 };
};
void le16(std::vector<uint8_t>& out, uint32_t v) { out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8)); }
void le32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
} // namespace

namespace {
// Coded bytes into a vector.
struct VectorBuffer : std::streambuf {
    explicit VectorBuffer(std::vector<uint8_t>& v) : out(v) { }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        out.insert(out.end(), s, s + n);
        return n;
    }
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            out.push_back(uint8_t(c));
        return traits_type::not_eof(c);
    }
    std::vector<uint8_t>& out;
};
// The codec's group 4 coder started below a given line, its partial last byte handed out.
class LinesCoder : public qz::CCITTG4Compressor {
public:
    bool start(const uint8_t* above, uint32_t width, uint32_t trailingBytes)
    {
        if (initOwnBuffers(qz::CompressorParams {}, { width, trailingBytes }) != qz::kCodecOk)
            return false;
        if (above)
            qz::ccitt::lineChanges(above, width, m_ref);
        return true;
    }
    void rest(uint32_t& bits, uint32_t& count) const
    {
        count = m_bits.count;
        bits = count ? uint32_t(m_bits.acc & ((uint64_t(1) << count) - 1)) : 0;
    }
};
} // namespace

bool codeG4Lines(
    const uint8_t* above, const uint8_t* data, int32_t count, int32_t lineBytes, int32_t width, G4Lines& out)
{
    out.bytes.clear();
    out.bits = out.bitCount = 0;
    out.lines = 0;
    LinesCoder coder;
    const size_t rowBytes = (size_t(width) + 7) / 8;
    if (width <= 0 || count < 0 || size_t(lineBytes) < rowBytes
        || !coder.start(above, uint32_t(width), uint32_t(size_t(lineBytes) - rowBytes)))
        return false;
    // Each line's bytes past the width are passed over as it is read.
    MemoryBuffer in(data, size_t(lineBytes) * size_t(count));
    std::istream input(&in);
    VectorBuffer bytes(out.bytes);
    std::ostream output(&bytes);
    if (coder.compressLines(input, output, uint32_t(count)) != qz::kCodecOk)
        return false;
    coder.rest(out.bits, out.bitCount);
    out.lines = count;
    return true;
}

G4Tiff::G4Tiff() = default;
G4Tiff::~G4Tiff() { close(); }

bool G4Tiff::put(const void* data, size_t size)
{
    m_ok = m_ok && std::fwrite(data, 1, size, m_file) == size;
    return m_ok;
}

bool G4Tiff::open(const std::string& path)
{
    close();
    m_file = std::fopen(path.c_str(), "wb");
    if (!m_file)
        return false;
    // A page's codes come a strip at a time, in pieces of a few bytes to a strip's worth: written
    // in blocks of 256 KiB rather than the file system's 4 KiB (the buffer outlives the file).
    if (!m_buffer)
        m_buffer.reset(new (std::nothrow) char[kBufferBytes]);
    if (m_buffer)
        std::setvbuf(m_file, m_buffer.get(), _IOFBF, kBufferBytes);
    m_ok = true;
    m_nextLink = 4;
    const uint8_t header[8] = { 'I', 'I', 42, 0, 0, 0, 0, 0 };
    return put(header, sizeof header);
}

bool G4Tiff::beginPage(int32_t width, int32_t lines, int32_t resolution)
{
    if (!m_file || width <= 0 || lines <= 0)
        return false;
    m_coder.reset(qz::Compressor::create(qz::kCompressionG4));
    qz::CompressorParams params;
    if (!m_coder || m_coder->initOwnBuffers(params, { uint32_t(width), 0 }) != qz::kCodecOk)
        return m_ok = false;
    m_width = width, m_lines = lines, m_linesDone = 0, m_resolution = resolution > 0 ? resolution : 300;
    m_coded = false;
    m_carry = m_carryCount = 0;
    std::fseek(m_file, 0, SEEK_END);
    // Strips begin on a word boundary.
    if (std::ftell(m_file) & 1)
        put("", 1);
    m_stripStart = uint64_t(std::ftell(m_file));
    m_stripBytes = 0;
    return m_ok;
}

bool G4Tiff::addLines(const uint8_t* data, int32_t count, int32_t lineBytes)
{
    if (!m_coder || count <= 0)
        return m_ok;
    count = std::min(count, m_lines - m_linesDone);
    const size_t rowBytes = (size_t(m_width) + 7) / 8;
    // Each line's first rowBytes (a strip's lines are padded to 32 pixels); shorter lines are
    // not a page's.
    if (size_t(lineBytes) < rowBytes)
        return m_ok = false;
    LinesBuffer in(data, rowBytes, size_t(lineBytes), count);
    std::istream input(&in);
    FileBuffer out(m_file);
    std::ostream output(&out);
    m_ok = m_ok && m_coder->compressLines(input, output, uint32_t(count)) == qz::kCodecOk;
    m_stripBytes += out.written;
    m_linesDone += count;
    return m_ok;
}

bool G4Tiff::putBits(uint32_t bits, uint32_t count)
{
    uint64_t v = (uint64_t(m_carry) << count) | bits;
    uint32_t n = m_carryCount + count;
    uint8_t bytes[8];
    size_t k = 0;
    while (n >= 8) {
        n -= 8;
        bytes[k++] = uint8_t(v >> n);
    }
    m_carry = uint32_t(v & ((uint64_t(1) << n) - 1));
    m_carryCount = n;
    m_stripBytes += k;
    return put(bytes, k);
}

bool G4Tiff::addCoded(const G4Lines& coded, const uint8_t* last, int32_t lineBytes)
{
    if (!m_coder || coded.lines <= 0 || coded.lines > m_lines - m_linesDone || (!m_coded && m_linesDone > 0))
        return m_ok = false;
    m_coded = true;
    if (m_carryCount == 0) {
        put(coded.bytes.data(), coded.bytes.size());
    } else {
        // Each byte moves right by the bits waiting before it: its low bits start the next one
        // (no byte waits for the one before it).
        const size_t n = coded.bytes.size();
        m_shifted.resize(n);
        const uint32_t c = m_carryCount;
        const uint8_t* in = coded.bytes.data();
        uint8_t* out = m_shifted.data();
        if (n > 0) {
            out[0] = uint8_t((m_carry << (8 - c)) | (uint32_t(in[0]) >> c));
            size_t i = 1;
            // Eight bytes at a time as one most-significant-first word.
            for (; i + 8 <= n; i += 8) {
                uint64_t word = 0;
                std::memcpy(&word, in + i, 8);
                word = (__builtin_bswap64(word) >> c) | (uint64_t(in[i - 1]) << (64 - c));
                word = __builtin_bswap64(word);
                std::memcpy(out + i, &word, 8);
            }
            for (; i < n; ++i)
                out[i] = uint8_t((uint32_t(in[i - 1]) << (8 - c)) | (uint32_t(in[i]) >> c));
            m_carry = in[n - 1] & ((1u << c) - 1);
        }
        put(m_shifted.data(), m_shifted.size());
    }
    m_stripBytes += coded.bytes.size();
    putBits(coded.bits, coded.bitCount);
    m_linesDone += coded.lines;
    m_lastLine.assign(last, last + std::min<size_t>(size_t(lineBytes), (size_t(m_width) + 7) / 8));
    return m_ok;
}

bool G4Tiff::endPage()
{
    if (!m_coder)
        return false;
    if (m_coded) {
        // Lines the page did not receive are white; then the end of the codes.
        if (m_linesDone < m_lines) {
            const size_t rowBytes = (size_t(m_width) + 7) / 8;
            std::vector<uint8_t> blank(rowBytes * size_t(m_lines - m_linesDone), 0);
            G4Lines rest;
            m_lastLine.resize(rowBytes, 0);
            if (!codeG4Lines(m_lastLine.data(), blank.data(), m_lines - m_linesDone, int32_t(rowBytes), m_width, rest)
                || !addCoded(rest, blank.data(), int32_t(rowBytes)))
                m_ok = false;
        }
        putBits(0x001, 12);
        putBits(0x001, 12);
        if (m_carryCount)
            putBits(0, 8 - m_carryCount);
        m_coded = false;
        m_carry = m_carryCount = 0;
    } else {
        // Lines the page did not receive are white.
        std::vector<uint8_t> blank((size_t(m_width) + 7) / 8, 0);
        while (m_ok && m_linesDone < m_lines)
            addLines(blank.data(), 1, int32_t(blank.size()));
        FileBuffer out(m_file);
        std::ostream output(&out);
        m_ok = m_ok && m_coder->finish(&output) == qz::kCodecOk;
        m_stripBytes += out.written;
    }
    m_coder.reset();
    // The directory, then the resolution values it points at.
    if (std::ftell(m_file) & 1)
        put("", 1);
    const uint64_t directory = uint64_t(std::ftell(m_file));
    struct Entry {
        uint16_t tag, type;
        uint32_t count, value;
    };
    const int kEntries = 14;
    const uint32_t rationals = uint32_t(directory + 2 + 12 * kEntries + 4);
    const Entry entries[kEntries] = {
        { 256, 4, 1, uint32_t(m_width) },
        { 257, 4, 1, uint32_t(m_lines) },
        { 258, 3, 1, 1 },
        { 259, 3, 1, 4 }, // group 4
        { 262, 3, 1, 0 }, // white is zero
        { 266, 3, 1, 1 }, // most significant bit first
        { 273, 4, 1, uint32_t(m_stripStart) },
        { 277, 3, 1, 1 },
        { 278, 4, 1, uint32_t(m_lines) },
        { 279, 4, 1, uint32_t(m_stripBytes) },
        { 282, 5, 1, rationals },
        { 283, 5, 1, rationals + 8 },
        { 293, 4, 1, 0 }, // T6 options
        { 296, 3, 1, 2 }, // inch
    };
    std::vector<uint8_t> d;
    le16(d, kEntries);
    for (const Entry& e : entries)
        le16(d, e.tag), le16(d, e.type), le32(d, e.count), le32(d, e.value);
    le32(d, 0); // no next directory yet
    le32(d, uint32_t(m_resolution)), le32(d, 1);
    le32(d, uint32_t(m_resolution)), le32(d, 1);
    put(d.data(), d.size());
    // The previous link points at this directory; the next page links from its last word.
    const uint64_t end = uint64_t(std::ftell(m_file));
    std::fseek(m_file, long(m_nextLink), SEEK_SET);
    uint8_t link[4];
    for (int i = 0; i < 4; ++i)
        link[i] = uint8_t(directory >> (8 * i));
    put(link, 4);
    std::fseek(m_file, long(end), SEEK_SET);
    m_nextLink = directory + 2 + 12 * kEntries;
    return m_ok;
}

bool G4Tiff::close()
{
    if (!m_file)
        return true;
    const bool ok = m_ok && std::fclose(m_file) == 0;
    m_file = nullptr;
    m_coder.reset();
    return ok;
}

} // namespace pdlhost
