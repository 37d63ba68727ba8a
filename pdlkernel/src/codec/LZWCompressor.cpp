/*
 * Packs lines of bytes into one LZW code stream, collecting codes in a bit accumulator and an
 * output buffer that is flushed as it fills. The caller supplies work memory of the size computed
 * here; start() then divides it up and must succeed before compressLines() or finish(). The
 * pending string, hash table and bit accumulator carry over from line to line and call to call, so
 * a string may run across a line end. finish() writes the last string and the end code.
 */
#include "codec/LZWCompressor.h"

#include "codec/Predictor.h"

#include <cstring>
#include <istream>
#include <ostream>

namespace qz {

namespace {
constexpr uint32_t kClear = 256;
constexpr uint32_t kEndOfInformation = 257;
constexpr uint32_t kFirstFree = 258;
} // namespace

int LZWCompressor::checkParams(const CompressorParams& p, const LineGeometry& g)
{
    const uint32_t predictor = p.word[0];
    const uint32_t components = p.word[1];
    const uint32_t bits = p.word[2];
    // An output buffer of fewer than 10 bytes is refused; components and bits count only for
    // predictor 2.
    if (p.word[3] > 1 || g.dataBytes() == 0 || p.word[4] <= 9)
        return 0;
    if (predictor == 1)
        return 1;
    return predictor == 2 && (bits == 1 || bits == 2 || bits == 4 || bits == 8) && components >= 1 && components <= 4;
}

uint32_t LZWCompressor::workMemorySize(const CompressorParams& p, const LineGeometry& g)
{
    // The tables take 5003 * 4 + 5003 * 2 = 30018 bytes, rounded up to 30024; start() relies on
    // the same figure. The sum is made in 64 bits and capped, so it can't wrap to a small size.
    const uint64_t size = uint64_t(g.dataBytes()) + g.trailingBytes + p.word[4] + 30024;
    return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
}

int LZWCompressor::start()
{
    if (!m_work)
        return kCodecNoMemory;
    // Layout: hash keys, hash codes, line, output buffer.
    m_keys = reinterpret_cast<int32_t*>(m_work);
    m_codes = reinterpret_cast<uint16_t*>(m_work + kHashSize * sizeof(int32_t));
    m_line = m_work + 30024;
    m_out = m_line + m_geometry.dataBytes() + m_geometry.trailingBytes;
    m_outFill = 0;
    m_acc = 0;
    m_accBits = 0;
    clearTable();
    m_prefix = -1;
    m_started = true;
    return kCodecOk;
}

void LZWCompressor::clearTable()
{
    // Real keys are never negative, so -1 marks a free slot.
    for (int i = 0; i < kHashSize; ++i)
        m_keys[i] = -1;
    m_width = 9;
    m_nextCode = kFirstFree;
}

bool LZWCompressor::flushOutput(std::ostream& out)
{
    const bool ok = writeBytes(out, m_out, m_outFill);
    m_outFill = 0;
    return ok;
}

bool LZWCompressor::putCode(std::ostream& out, uint32_t code)
{
    // At most 7 bits wait here between calls, so 12 more always fit. The first Clear, 256 in 9
    // bits, gives the byte 0x80 and leaves one zero bit.
    m_acc = (m_acc << m_width) | code;
    m_accBits += m_width;
    while (m_accBits >= 8) {
        m_accBits -= 8;
        m_out[m_outFill++] = static_cast<uint8_t>(m_acc >> m_accBits);
        // Flushing with fewer than 2 bytes free keeps room for the partial byte finish() adds.
        if (outputSize() - m_outFill < 2 && !flushOutput(out))
            return false;
    }
    m_acc &= (1u << m_accBits) - 1;
    return true;
}

void LZWCompressor::growIfNeeded()
{
    // With early change 1, assigning code 511 makes m_nextCode 512 > 511, and the next code has 10
    // bits; with 0 that happens one entry later.
    if (m_width < 12 && m_nextCode > (1u << m_width) - earlyChange())
        ++m_width;
}

int LZWCompressor::compressLines(std::istream& in, std::ostream& out, uint32_t count)
{
    if (!m_started)
        return kCodecWrongState;
    const uint32_t n = m_geometry.dataBytes();
    // The table holds codes up to 4095 whatever the early change: once code 4095 is assigned
    // the table is cleared (a reader adding one entry more would overflow its table).
    const uint32_t tableLimit = 4095;
    for (uint32_t l = 0; l < count; ++l) {
        if (!readLine(in, m_line))
            return kCodecInputFailed;
        if (predictor() == 2)
            predictorDifference(m_line, m_geometry.bitsPerLine / (components() * bitsPerComponent()), components(),
                bitsPerComponent());
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t c = m_line[i];
            if (m_prefix < 0) {
                if (m_prefix == -1 && !putCode(out, kClear))
                    return kCodecOutputFailed;
                m_prefix = static_cast<int32_t>(c);
                continue;
            }
            // Prefix and byte together identify a string: prefix 258 and byte 65 give 258 * 256 +
            // 65 = 66113.
            const int32_t key = (m_prefix << 8) | static_cast<int32_t>(c);
            int h = static_cast<int>(((c << 4) ^ static_cast<uint32_t>(m_prefix)) % kHashSize);
            const int step = h == 0 ? 1 : kHashSize - h;
            bool found = false;
            // The probing ends because at most 3838 strings (258 to 4095) share 5003 slots, and
            // that prime size lets any step reach every slot. On a miss, h is the free slot for
            // the new string.
            while (m_keys[h] >= 0) {
                if (m_keys[h] == key) {
                    found = true;
                    break;
                }
                h -= step;
                if (h < 0)
                    h += kHashSize;
            }
            if (found) {
                m_prefix = m_codes[h];
                continue;
            }
            if (!putCode(out, static_cast<uint32_t>(m_prefix)))
                return kCodecOutputFailed;
            m_keys[h] = key;
            m_codes[h] = static_cast<uint16_t>(m_nextCode);
            ++m_nextCode;
            if (m_width == 12 && m_nextCode > tableLimit) {
                // Table full: the byte goes out as its own code, then Clear at the full width.
                if (!putCode(out, c) || !putCode(out, kClear))
                    return kCodecOutputFailed;
                // This must follow both codes, as it sets the width back to 9.
                clearTable();
                m_prefix = -2; // the next byte becomes the prefix without another Clear
                continue;
            }
            growIfNeeded();
            m_prefix = static_cast<int32_t>(c);
        }
    }
    return kCodecOk;
}

int LZWCompressor::finish(std::ostream* out)
{
    if (!out)
        return kCodecInvalid;
    if (!m_started)
        return kCodecWrongState;
    if (m_prefix >= 0) {
        if (!putCode(*out, static_cast<uint32_t>(m_prefix)))
            return kCodecOutputFailed;
        // The reader adds a table entry on this code; the end code follows at its width.
        ++m_nextCode;
        growIfNeeded();
    } else if (m_prefix == -1) {
        // Nothing was coded, so the stream is just Clear and the end code. After a full-table
        // Clear (-2) no second one is needed.
        if (!putCode(*out, kClear))
            return kCodecOutputFailed;
    }
    if (!putCode(*out, kEndOfInformation))
        return kCodecOutputFailed;
    if (m_accBits) {
        // The remaining bits move to the top of the byte, zeros below: 101 becomes 10100000.
        m_out[m_outFill++] = static_cast<uint8_t>(m_acc << (8 - m_accBits));
        m_accBits = 0;
        m_acc = 0;
    }
    m_prefix = -1;
    return flushOutput(*out) ? kCodecOk : kCodecOutputFailed;
}

} // namespace qz
