#include "codec/CcittCompressor.h"

#include "codec/CcittLine.h"
#include "codec/CcittTables.h"
#include "codec/RunList.h"

#include <algorithm>
#include <cstring>
#include <istream>
#include <new>
#include <ostream>

namespace qz {

using namespace ccitt;

void CcittCompressorBase::storeWord()
{
    m_bits.count -= 32;
    const uint32_t word = __builtin_bswap32(static_cast<uint32_t>(m_bits.acc >> m_bits.count));
    std::memcpy(m_bytes + m_filled, &word, 4);
    m_filled += 4;
}

void CcittCompressorBase::drainBytes()
{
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
// below 32 on entry and after each word). The coded bytes have room for the worst line.
class CcittCompressorBase::LineBits {
public:
    explicit LineBits(CcittCompressorBase& coder)
        : m_coder(coder)
        , m_acc(coder.m_bits.acc)
        , m_count(coder.m_bits.count)
        , m_filled(coder.m_filled)
        , m_bytes(coder.m_bytes)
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
};

void CcittCompressorBase::code1D(const uint8_t* line)
{
    if (width() == 0)
        return;
    LineBits bits(*this);
    RunScanner scanner;
    scanner.start(line, width());
    uint32_t left = width();
    uint32_t run = scanner.firstWhiteRun(); // 0 when the line starts black
    bool black = false;
    for (;;) {
        bits.run(run, black);
        left -= run;
        if (left == 0)
            break;
        run = scanner.nextRun();
        if (run == 0) // the scanner ran dry: cannot happen while pixels are left
            break;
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
        : m_coder(coder), m_acc(coder.m_bits.acc), m_count(coder.m_bits.count), m_out(coder.m_bytes + coder.m_filled)
    {
        if (m_count > 0)
            flush();
    }
    ~StreamBits()
    {
        m_coder.m_bits.acc = m_acc;
        m_coder.m_bits.count = m_count;
        m_coder.m_filled = static_cast<size_t>(m_out - m_coder.m_bytes);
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
    // The coded bytes have room for the worst line (layoutSize).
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
    const bool written = writeBytes(out, m_bytes, m_filled);
    m_filled = 0;
    if (!written)
        m_bits = saved;
    return written;
}

namespace {

// Bytes of the coded line, the codes of the line before it (a group 3 start's EOL and tag bit)
// and after it (fill bits of an alignment unit up to 255 and the EOL) included. A one-dimensional
// line costs at most 8 bits a pixel (a run of one white pixel takes 6, of one black pixel 3, a
// longer run fewer a pixel; the leading white run of 0 takes 8) and 12 bits a 2560 pixels of
// extended make-up codes. A two-dimensional line has at most width changes (and a sentinel
// reached), each taking a vertical code (7 bits) or half a horizontal one (3 bits and two runs of
// at most 25, past the make-up codes of 2560 pixels); a pass passes two changes of the reference
// line; its whole-byte stores reach 8 bytes further.
uint64_t codedLineRoom(uint32_t width, bool twoDimensional)
{
    const uint64_t w = width;
    const uint64_t oneDimensional = w + 12 * (w / 2560 + 2) / 8;
    const uint64_t lineBits = 32 * (w + 2) + 4 * (w / 2 + 2) + 12 * (w / 2560 + 2) + 64;
    return (twoDimensional ? std::max(oneDimensional, lineBits / 8 + 16) : oneDimensional) + 128;
}

uint64_t align8(uint64_t n) { return (n + 7) & ~uint64_t(7); }

} // namespace

uint32_t CcittCompressorBase::layoutSize(uint32_t width, bool twoDimensional)
{
    uint64_t size = 8 + align8((uint64_t(width) + 7) / 8) + align8(codedLineRoom(width, twoDimensional));
    if (twoDimensional)
        size += 2 * changesRoom(width) * sizeof(uint32_t);
    return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
}

void CcittCompressorBase::layOut(uint8_t* memory, bool twoDimensional)
{
    const uint64_t lineBytes = align8(m_geometry.dataBytes());
    uint8_t* at = memory + ((8 - reinterpret_cast<uintptr_t>(memory) % 8) % 8);
    m_line = at;
    at += lineBytes;
    m_bytes = at;
    at += align8(codedLineRoom(width(), twoDimensional));
    if (twoDimensional) {
        m_ref = reinterpret_cast<uint32_t*>(at);
        m_cur = m_ref + changesRoom(width());
    } else {
        m_ref = m_cur = nullptr;
    }
    m_filled = 0;
    m_bits = {};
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
    return layoutSize(geometry.bitsPerLine, false);
}

int CCITTRLECompressor::start()
{
    if (!m_work)
        return kCodecNoMemory;
    layOut(m_work, false);
    return kCodecOk;
}

int CCITTRLECompressor::compressLines(std::istream& in, std::ostream& out, uint32_t count)
{
    if (!m_line)
        return kCodecWrongState;
    for (uint32_t l = 0; l < count; ++l) {
        if (!readLine(in, m_line))
            return kCodecInputFailed;
        const BitState saved = m_bits;
        code1D(m_line);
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
    if (!m_line)
        return kCodecWrongState;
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
    return layoutSize(geometry.bitsPerLine, params.word[0] >= 2);
}

int CCITTG3Compressor::start()
{
    if (!m_work)
        return kCodecNoMemory;
    layOut(m_work, k() >= 2);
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
        if (!readLine(in, m_line))
            return kCodecInputFailed;
        const BitState saved = m_bits;
        if (!m_headerWritten)
            putEol();
        if (k() >= 2) {
            const bool oneDimensional = m_lineIndex % k() == 0;
            putBits(oneDimensional ? 1 : 0, 1);
            lineChanges(m_line, width(), m_cur); // the next line's reference
            if (oneDimensional)
                code1D(m_line);
            else
                code2D(m_ref, m_cur);
        } else {
            code1D(m_line);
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
        std::swap(m_ref, m_cur);
        ++m_lineIndex;
    }
    return kCodecOk;
}

int CCITTG3Compressor::finish(std::ostream* out)
{
    if (!out)
        return kCodecInvalid;
    if (!m_started)
        return kCodecWrongState;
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
    m_memory.reset(new (std::nothrow) uint8_t[layoutSize(geometry.bitsPerLine, true)]);
    if (!m_memory)
        return kCodecNoMemory;
    layOut(m_memory.get(), true);
    for (int i = 0; i < 6; ++i)
        m_ref[i] = geometry.bitsPerLine; // imaginary white line
    m_ready = true;
    return kCodecOk;
}

int CCITTG4Compressor::compressLines(std::istream& in, std::ostream& out, uint32_t count)
{
    if (!m_ready)
        return kCodecWrongState;
    bool shortRead = false;
    for (uint32_t l = 0; l < count; ++l) {
        if (!readLine(in, m_line)) {
            shortRead = true; // the remaining lines of the call are still tried
            in.clear();
            continue;
        }
        const BitState saved = m_bits;
        lineChanges(m_line, width(), m_cur);
        code2D(m_ref, m_cur);
        if (!flushLine(out, saved))
            return kCodecOutputFailed;
        std::swap(m_ref, m_cur);
    }
    return shortRead ? kCodecInputFailed : kCodecOk;
}

int CCITTG4Compressor::finish(std::ostream* out)
{
    if (!out)
        return kCodecInvalid;
    if (!m_ready)
        return kCodecWrongState;
    putEol();
    putEol();
    return flushAll(*out) ? kCodecOk : kCodecOutputFailed;
}

} // namespace qz
