#include "codec/CcittCompressor.h"

#include "codec/CcittLine.h"
#include "codec/CcittTables.h"

#include <cstring>
#include <istream>
#include <new>
#include <ostream>

namespace qz {

using namespace ccitt;

void CcittCompressorBase::storeWord()
{
    m_bits.count -= 32;
    if (m_filled + 4 > m_bytes.size())
        m_bytes.resize(m_bytes.size() * 2 + 64);
    const uint32_t word = __builtin_bswap32(static_cast<uint32_t>(m_bits.acc >> m_bits.count));
    std::memcpy(m_bytes.data() + m_filled, &word, 4);
    m_filled += 4;
}

void CcittCompressorBase::drainBytes()
{
    if (m_filled + 4 > m_bytes.size())
        m_bytes.resize(m_bytes.size() * 2 + 64);
    while (m_bits.count >= 8) {
        m_bits.count -= 8;
        m_bytes[m_filled++] = static_cast<uint8_t>(m_bits.acc >> m_bits.count);
    }
}

void CcittCompressorBase::padToByte()
{
    if (const uint32_t partial = m_bits.count & 7)
        putBits(0, 8 - partial);
}

// The bit state and the output position of a line's codes, kept in registers while the line
// is coded and handed back at the end; a word goes out once 32 bits are pending (count is
// below 32 on entry and after each word).
class CcittCompressorBase::LineBits {
public:
    explicit LineBits(CcittCompressorBase& coder)
        : m_coder(coder)
        , m_acc(coder.m_bits.acc)
        , m_count(coder.m_bits.count)
        , m_filled(coder.m_filled)
        , m_bytes(coder.m_bytes.data())
        , m_size(coder.m_bytes.size())
    {
    }
    ~LineBits()
    {
        m_coder.m_bits.acc = m_acc;
        m_coder.m_bits.count = m_count;
        m_coder.m_filled = m_filled;
    }
    void put(uint32_t bits, uint32_t length)
    {
        m_acc = (m_acc << length) | bits;
        m_count += length;
        if (m_count < 32)
            return;
        m_count -= 32;
        if (m_filled + 4 > m_size) [[unlikely]] {
            m_coder.m_bytes.resize(m_size * 2 + 64);
            m_bytes = m_coder.m_bytes.data();
            m_size = m_coder.m_bytes.size();
        }
        const uint32_t word = __builtin_bswap32(static_cast<uint32_t>(m_acc >> m_count));
        std::memcpy(m_bytes + m_filled, &word, 4);
        m_filled += 4;
    }
    void run(uint32_t length, bool black)
    {
        while (length >= kCodedRuns) {
            put(kExtendedMakeup[12].bits, kExtendedMakeup[12].length);
            length -= 2560;
        }
        const RunCode c = (black ? kBlackRunCodes : kWhiteRunCodes)[length];
        put(c.bits, c.length);
    }

private:
    CcittCompressorBase& m_coder;
    uint64_t m_acc;
    uint32_t m_count;
    size_t m_filled;
    uint8_t* m_bytes;
    size_t m_size;
};

void CcittCompressorBase::code1D(const uint32_t* cur)
{
    LineBits bits(*this);
    uint32_t pos = 0;
    bool black = false;
    for (size_t i = 0; pos < width(); ++i) {
        const uint32_t end = cur[i];
        bits.run(end - pos, black);
        pos = end;
        black = !black;
    }
}

// The bit output of code2D: after each code the whole bytes pending go out as one unaligned
// 8-byte store (the pointer moves on by the whole bytes only), so no branch waits for the bit
// count. At most 7 bits stay pending between codes; a code adds at most 56. The stores reach
// up to 8 bytes past the last whole byte.
class CcittCompressorBase::StreamBits {
public:
    explicit StreamBits(CcittCompressorBase& coder)
        : m_coder(coder)
        , m_acc(coder.m_bits.acc)
        , m_count(coder.m_bits.count)
        , m_out(coder.m_bytes.data() + coder.m_filled)
    {
        if (m_count > 0)
            flush();
    }
    ~StreamBits()
    {
        m_coder.m_bits.acc = m_acc;
        m_coder.m_bits.count = m_count;
        m_coder.m_filled = static_cast<size_t>(m_out - m_coder.m_bytes.data());
    }
    // Appends length bits (no bits set above length); the pending count stays at most 63.
    void put(uint64_t bits, uint32_t length)
    {
        m_acc = (m_acc << length) | bits;
        m_count += length;
    }
    // Stores the whole pending bytes; at least one bit is pending.
    void flush()
    {
        const uint64_t word = __builtin_bswap64(m_acc << (64 - m_count));
        std::memcpy(m_out, &word, 8);
        m_out += m_count >> 3;
        m_count &= 7;
    }
    // The code of a run: below kCodedRuns one table entry (at most 25 bits, not stored yet);
    // longer runs store their make-up codes of 2560 first.
    RunCode run(uint32_t length, bool black)
    {
        if (length >= kCodedRuns) [[unlikely]] {
            do {
                put(kExtendedMakeup[12].bits, kExtendedMakeup[12].length);
                flush();
                length -= 2560;
            } while (length >= kCodedRuns);
        }
        return (black ? kBlackRunCodes : kWhiteRunCodes)[length];
    }

private:
    CcittCompressorBase& m_coder;
    uint64_t m_acc;
    uint32_t m_count;
    uint8_t* m_out;
};

void CcittCompressorBase::code2D(const uint32_t* ref, const uint32_t* cur)
{
    // Room for the line's codes made first: a line has at most width changes (and a sentinel
    // reached), each taking a vertical code (7 bits) or half a horizontal one (3 bits and two
    // runs of at most 25, past the make-up codes of 2560 pixels, width / 2560 of them at most
    // along the line); a pass passes two changes of the reference line. The stores of the
    // output reach 8 bytes further.
    const uint64_t roomBits
        = 32 * (uint64_t(width()) + 2) + 4 * (uint64_t(width()) / 2 + 2) + 12 * (uint64_t(width()) / 2560 + 2) + 64;
    if (const size_t need = m_filled + size_t(roomBits / 8) + 16; m_bytes.size() < need)
        m_bytes.resize(need);
    StreamBits bits(*this);
    const int64_t w = width();
    int64_t a0 = -1;
    size_t black = 0; // 1 while a0 is on a black run
    // Both lines' changes rise and a0 only moves on. a: a1, the first change on the current
    // line after a0; each mode moves a0 to a known change of it (or before a1 when passing).
    // ib: b1, the first change on the reference line after a0 towards the opposite colour
    // (even indices turn white to black, odd ones black to white), found again after each
    // mode from where it was. While a0 < w it is at most the second sentinel; the lookups
    // after a mode reach four further, at most the sixth.
    const uint32_t* a = cur;
    size_t ib = 0;
    while (a0 < w) {
        const int64_t a1 = a[0];
        const int64_t b1 = ref[ib], b2 = ref[ib + 1];
        const uint64_t offset = static_cast<uint64_t>(a1 - b1 + 3);
        // Vertical with a1 - b1 in -1 .. 3 and b2 after a1, nearly all vertical codes: the next
        // b1 is b2 (a change before b1 lies at least two before it).
        if (bool(b2 > a1) & bool(offset - 2 <= 4)) {
            const Code c = kVertical[offset];
            bits.put(c.bits, c.length);
            a0 = a1;
            ++a;
            ++ib;
            black ^= 1;
            // Often more such codes follow: up to eight stored at once (at most 63 bits pending).
            // b2 > a1 keeps a1 before the sentinels.
            for (int more = 0; more < 7; ++more) {
                const int64_t n1 = a[0], nb2 = ref[ib + 1];
                const uint64_t next = static_cast<uint64_t>(n1 - static_cast<int64_t>(ref[ib]) + 3);
                if (!(bool(nb2 > n1) & bool(next - 2 <= 4)))
                    break;
                const Code d = kVertical[next];
                bits.put(d.bits, d.length);
                a0 = n1;
                ++a;
                ++ib;
                black ^= 1;
            }
            bits.flush();
        } else if (b2 < a1) {
            bits.put(kPass.bits, kPass.length);
            bits.flush();
            a0 = b2;
            ib += 2;
        } else if (offset <= 6) {
            // Vertical, b1 three or two after a1 (a change before b1 may lie after a1) or b2 on
            // a1 (the next b1 comes after it).
            const Code c = kVertical[offset];
            bits.put(c.bits, c.length);
            bits.flush();
            a0 = a1;
            ++a;
            black ^= 1;
            if (a0 >= w)
                break;
            ib = ib == 0 ? 1 : ib - 1;
            while (static_cast<int64_t>(ref[ib]) <= a0)
                ib += 2;
        } else {
            const int64_t a2 = a[1];
            // The mode code and both runs (at most 53 bits) stored at once.
            bits.put(kHorizontal.bits, kHorizontal.length);
            const RunCode first = bits.run(static_cast<uint32_t>(a1 - (a0 < 0 ? 0 : a0)), black != 0);
            bits.put(first.bits, first.length);
            const RunCode second = bits.run(static_cast<uint32_t>(a2 - a1), black == 0);
            bits.put(second.bits, second.length);
            bits.flush();
            a0 = a2;
            a += 2;
            // The colour stays: b1 moves on by pairs, mostly by none or one.
            const bool past0 = static_cast<int64_t>(ref[ib]) <= a2, past1 = static_cast<int64_t>(ref[ib + 2]) <= a2;
            const bool past2 = static_cast<int64_t>(ref[ib + 4]) <= a2;
            ib += 2 * (size_t(past0) + size_t(past1));
            if (past2) [[unlikely]] {
                if (a0 >= w)
                    break;
                while (static_cast<int64_t>(ref[ib]) <= a0)
                    ib += 2;
            }
        }
    }
}

bool CcittCompressorBase::flushLine(std::ostream& out, const BitState& saved)
{
    drainBytes();
    const bool written = writeBytes(out, m_bytes.data(), m_filled);
    m_filled = 0;
    if (!written)
        m_bits = saved;
    return written;
}

bool CcittCompressorBase::prepareLineBuffers()
{
    try {
        m_line.assign(m_geometry.dataBytes(), 0);
        m_bytes.assign(m_geometry.bitsPerLine / 4 + 64, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_filled = 0;
    m_bits = {};
    return true;
}

bool CcittCompressorBase::flushAll(std::ostream& out)
{
    padToByte();
    drainBytes();
    const BitState saved = m_bits;
    return flushLine(out, saved);
}

// ---- modified Huffman (RLE)

int CCITTRLECompressor::checkParams(const CompressorParams&, const LineGeometry& geometry)
{
    return geometry.bitsPerLine < 715827850u && uint64_t(geometry.dataBytes()) + geometry.trailingBytes <= 0xFFFFFFFFu;
}

uint32_t CCITTRLECompressor::workMemorySize(const CompressorParams&, const LineGeometry& geometry)
{
    // One input line and one worst-case coded line (at most 20 bits per pixel, all short runs).
    const uint64_t size = uint64_t(geometry.dataBytes()) * 2 + uint64_t(geometry.bitsPerLine) * 20 / 8 + 16;
    return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
}

int CCITTRLECompressor::start()
{
    return prepareLineBuffers() ? kCodecOk : kCodecNoMemory;
}

int CCITTRLECompressor::compressLines(std::istream& in, std::ostream& out, uint32_t count)
{
    for (uint32_t l = 0; l < count; ++l) {
        if (!readLine(in, m_line.data()))
            return kCodecInputFailed;
        const BitState saved = m_bits;
        lineChanges(m_line.data(), width(), m_cur);
        code1D(m_cur.data());
        padToByte();
        if (!flushLine(out, saved))
            return kCodecOutputFailed;
    }
    return kCodecOk;
}

int CCITTRLECompressor::finish(std::ostream* out)
{
    if (!out)
        return kCodecInvalid;
    return flushAll(*out) ? kCodecOk : kCodecOutputFailed;
}

// ---- group 3

int CCITTG3Compressor::checkParams(const CompressorParams& params, const LineGeometry& geometry)
{
    const uint32_t unit = params.word[1] & 0xFF;
    return uint64_t(geometry.bitsPerLine) + unit <= 715827857u
        && uint64_t(geometry.dataBytes()) + geometry.trailingBytes <= 0xFFFFFFFFu;
}

uint32_t CCITTG3Compressor::workMemorySize(const CompressorParams& params, const LineGeometry& geometry)
{
    uint64_t size = uint64_t(geometry.dataBytes()) * 2 + uint64_t(geometry.bitsPerLine) * 20 / 8 + 64;
    if (params.word[0] >= 2)
        size += (uint64_t(geometry.bitsPerLine) + 2) * 2 * sizeof(uint32_t);
    return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
}

int CCITTG3Compressor::start()
{
    if (!prepareLineBuffers())
        return kCodecNoMemory;
    m_headerWritten = false;
    m_lineIndex = 0;
    m_started = true;
    return kCodecOk;
}

int CCITTG3Compressor::compressLines(std::istream& in, std::ostream& out, uint32_t count)
{
    if (!m_started)
        return kCodecWrongState;
    for (uint32_t l = 0; l < count; ++l) {
        if (!readLine(in, m_line.data()))
            return kCodecInputFailed;
        const BitState saved = m_bits;
        if (!m_headerWritten)
            putEol();
        lineChanges(m_line.data(), width(), m_cur);
        if (k() >= 2) {
            const bool oneDimensional = m_lineIndex % k() == 0;
            putBits(oneDimensional ? 1 : 0, 1);
            if (oneDimensional)
                code1D(m_cur.data());
            else
                code2D(m_ref.data(), m_cur.data());
        } else {
            code1D(m_cur.data());
        }
        if (const uint32_t unit = alignment()) {
            // Bits since the last whole byte written before this line (the collected bytes are
            // written after each line).
            const uint64_t n = pendingBits();
            uint32_t z = unit - static_cast<uint32_t>((n + 12) % unit);
            while (z > 0) {
                const uint32_t step = z > 8 ? 8 : z;
                putBits(0, step);
                z -= step;
            }
        }
        putEol();
        if (!flushLine(out, saved))
            return kCodecOutputFailed;
        m_headerWritten = true;
        m_ref.swap(m_cur);
        ++m_lineIndex;
    }
    return kCodecOk;
}

int CCITTG3Compressor::finish(std::ostream* out)
{
    if (!out)
        return kCodecInvalid;
    if (!m_headerWritten)
        putEol();
    if (k() >= 2) {
        putBits(1, 1);
        for (int i = 0; i < 5; ++i) {
            putEol();
            putBits(1, 1);
        }
    } else {
        for (int i = 0; i < 5; ++i)
            putEol();
    }
    return flushAll(*out) ? kCodecOk : kCodecOutputFailed;
}

// ---- group 4

int CCITTG4Compressor::initOwnBuffers(const CompressorParams& params, const LineGeometry& geometry)
{
    if (geometry.bitsPerLine > 858993454u)
        return kCodecInvalid;
    m_params = params;
    m_geometry = geometry;
    try {
        m_ref.assign(6, geometry.bitsPerLine); // imaginary white line
    } catch (const std::bad_alloc&) {
        return kCodecNoMemory;
    }
    if (!prepareLineBuffers())
        return kCodecNoMemory;
    m_ready = true;
    return kCodecOk;
}

int CCITTG4Compressor::compressLines(std::istream& in, std::ostream& out, uint32_t count)
{
    if (!m_ready)
        return kCodecWrongState;
    bool shortRead = false;
    for (uint32_t l = 0; l < count; ++l) {
        if (!readLine(in, m_line.data())) {
            shortRead = true; // the remaining lines of the call are still tried
            in.clear();
            continue;
        }
        const BitState saved = m_bits;
        lineChanges(m_line.data(), width(), m_cur);
        code2D(m_ref.data(), m_cur.data());
        if (!flushLine(out, saved))
            return kCodecOutputFailed;
        m_ref.swap(m_cur);
    }
    return shortRead ? kCodecInputFailed : kCodecOk;
}

int CCITTG4Compressor::finish(std::ostream* out)
{
    if (!out)
        return kCodecInvalid;
    putEol();
    putEol();
    return flushAll(*out) ? kCodecOk : kCodecOutputFailed;
}

} // namespace qz
