#include "generator/pdf/PDFDecodeFilter.h"

#include <cstring>
#include <new>
#include <zlib.h>

namespace qzpdf {

namespace {
bool isWhite(uint8_t c) { return c == 9 || c == 10 || c == 12 || c == 13 || c == 32 || c == 0; }

int hexValue(uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

std::unique_ptr<PDFDecodeFilter> PDFDecodeFilter::makeDecoder(int kind)
{
    switch (kind) {
    case 0:
        return std::unique_ptr<PDFDecodeFilter>(new (std::nothrow) PDFASCIIHexDecodeFilter());
    case 1:
        return std::unique_ptr<PDFDecodeFilter>(new (std::nothrow) PDFASCII85DecodeFilter());
    case 6:
        return std::unique_ptr<PDFDecodeFilter>(new (std::nothrow) PDFFlateDecodeFilter());
    default:
        return nullptr;
    }
}

uint32_t PDFDecodeFilter::makeDecoder(int kind, PDFDecoderChain& chain)
{
    if (kind != 0 && kind != 1 && kind != 6)
        return 1;
    auto decoder = makeDecoder(kind);
    if (!decoder)
        return 32;
    try {
        chain.add(std::move(decoder));
    } catch (const std::bad_alloc&) {
        return 32;
    }
    return 0;
}

uint32_t PDFDecodeFilter::read(uint8_t* out, uint32_t& count)
{
    const size_t n = std::min<size_t>(count, m_out.size() - m_taken);
    if (n > 0)
        std::memcpy(out, m_out.data() + m_taken, n);
    m_taken += n;
    if (m_taken == m_out.size()) {
        m_out.clear();
        m_taken = 0;
    }
    count = static_cast<uint32_t>(n);
    return m_status;
}

uint32_t PDFASCIIHexDecodeFilter::pushInput(const uint8_t* data, uint32_t n)
{
    for (uint32_t i = 0; i < n && !m_ended; ++i) {
        const uint8_t c = data[i];
        if (isWhite(c))
            continue;
        if (c == '>') {
            if (m_high >= 0)
                produce(static_cast<uint8_t>(m_high << 4));
            m_high = -1;
            m_ended = true;
            break;
        }
        const int v = hexValue(c);
        if (v < 0) {
            m_status = 64;
            continue;
        }
        if (m_high < 0) {
            m_high = v;
        } else {
            produce(static_cast<uint8_t>(m_high << 4 | v));
            m_high = -1;
        }
    }
    return m_status;
}

void PDFASCII85DecodeFilter::flushGroup()
{
    // A last group of k digits (2 to 4) gives k - 1 bytes, as if filled up with "u".
    if (m_count == 0)
        return;
    const int k = m_count;
    for (int i = k; i < 5; ++i)
        m_digits[i] = 84;
    uint64_t v = 0;
    for (const uint32_t d : m_digits)
        v = v * 85 + d;
    if (v > 0xFFFFFFFFu)
        m_status = 64;
    const int bytes = k == 5 ? 4 : k - 1;
    for (int b = 0; b < bytes; ++b)
        produce(static_cast<uint8_t>(v >> (24 - 8 * b)));
    m_count = 0;
}

uint32_t PDFASCII85DecodeFilter::pushInput(const uint8_t* data, uint32_t n)
{
    for (uint32_t i = 0; i < n && !m_ended; ++i) {
        const uint8_t c = data[i];
        if (m_tilde) {
            m_tilde = false;
            if (c == '>') {
                flushGroup();
                m_ended = true;
                break;
            }
            m_status = 64;
        }
        if (isWhite(c))
            continue;
        if (c == '~') {
            m_tilde = true;
            continue;
        }
        if (c == 'z' && m_count == 0) {
            for (int b = 0; b < 4; ++b)
                produce(0);
            continue;
        }
        if (c < '!' || c > 'u') {
            m_status = 64;
            continue;
        }
        m_digits[m_count++] = c - '!';
        if (m_count == 5)
            flushGroup();
    }
    return m_status;
}

PDFFlateDecodeFilter::~PDFFlateDecodeFilter()
{
    if (m_stream) {
        inflateEnd(m_stream);
        delete m_stream;
    }
}

uint32_t PDFFlateDecodeFilter::pushInput(const uint8_t* data, uint32_t n)
{
    if (!m_stream) {
        m_stream = new (std::nothrow) z_stream();
        if (!m_stream || inflateInit(m_stream) != Z_OK) {
            delete m_stream;
            m_stream = nullptr;
            m_ended = true;
            return m_status = 32;
        }
    }
    if (m_ended)
        return m_status;
    if (m_used == m_in.size()) {
        m_in.clear();
        m_used = 0;
    }
    m_in.insert(m_in.end(), data, data + n);
    return m_status;
}

uint32_t PDFFlateDecodeFilter::read(uint8_t* out, uint32_t& count)
{
    uint32_t produced = 0;
    while (m_stream && !m_ended && produced < count && m_used < m_in.size()) {
        m_stream->next_in = m_in.data() + m_used;
        m_stream->avail_in = static_cast<uInt>(m_in.size() - m_used);
        m_stream->next_out = out + produced;
        m_stream->avail_out = count - produced;
        const int r = inflate(m_stream, Z_NO_FLUSH);
        m_used = m_in.size() - m_stream->avail_in;
        produced = count - m_stream->avail_out;
        if (r == Z_STREAM_END) {
            m_ended = true;
        } else if (r != Z_OK && r != Z_BUF_ERROR) {
            m_ended = true;
            m_status = 64;
        } else if (r == Z_BUF_ERROR) {
            break;
        }
    }
    count = produced;
    return m_status;
}

uint32_t PDFDecoderChain::pushInput(const uint8_t* data, uint32_t n)
{
    return m_decoders.empty() ? 0 : m_decoders[0]->pushInput(data, n);
}

uint32_t PDFDecoderChain::pull(size_t i, uint8_t* out, uint32_t& count)
{
    PDFDecodeFilter& d = *m_decoders[i];
    uint32_t got = 0, r = 0;
    while (got < count) {
        uint32_t n = count - got;
        r |= d.read(out + got, n);
        got += n;
        if (n > 0)
            continue;
        if (i == 0 || d.ended() || !d.wantsInput())
            break;
        uint8_t piece[1024];
        uint32_t m = sizeof piece;
        r |= pull(i - 1, piece, m);
        if (m == 0)
            break;
        r |= d.pushInput(piece, m);
    }
    count = got;
    return r;
}

uint32_t PDFDecoderChain::read(uint8_t* out, uint32_t& count)
{
    if (m_decoders.empty()) {
        count = 0;
        return 0;
    }
    return pull(m_decoders.size() - 1, out, count);
}

} // namespace qzpdf
