/*
 * Rebuilds one row of 3-byte pixels per decodeBuffer call from a compressed row and the row before
 * it, the seed. Commands skip pixels, which are copied from the seed, then repeat one pixel or
 * read several. put stores a pixel both in the output and in m_work, so the seed turns into the
 * new row from left to right while it is still read from m_index onward. start and setOutput come
 * before the first row. With m_rows at 0 the seed reads as zeros, whatever the memory holds.
 */
#include "codec/RGBDeltaRowDecompressor.h"

#include <algorithm>
#include <cstring>

namespace qz {

namespace {

// Two's complement in five bits: 0x0F is 15, 0x10 is -16 and 0x1F is -1.
int32_t signed5(uint32_t v) { return (v & 0x10) ? static_cast<int32_t>(v) - 32 : static_cast<int32_t>(v); }

uint8_t clamp(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// Reads bytes of one row, reporting a cut-off instead of reading past it.
struct RowReader {
    const uint8_t* data;
    uint32_t length;
    uint32_t at { 0 };
    bool take(uint8_t& b)
    {
        if (at >= length)
            return false;
        b = data[at++];
        return true;
    }
    // Extension bytes added to value; a byte of 255 means another follows.
    bool extend(uint32_t& value)
    {
        uint8_t b;
        do {
            if (!take(b))
                return false;
            value += b;
        } while (b == 255);
        return true;
    }
};

} // namespace

uint32_t RGBDeltaRowDecompressor::getWorkSize()
{
    const uint64_t size = 3 * uint64_t(width());
    // Saturates instead of wrapping: a width of 0x55555556 needs 0x100000002 bytes, which would
    // wrap to 2.
    return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
}

uint32_t RGBDeltaRowDecompressor::start()
{
    if (!m_work)
        return kNoMemory;
    m_rows = 0;
    return kOk;
}

uint32_t RGBDeltaRowDecompressor::setOutput(uint8_t* buffer, uint32_t length)
{
    if (!buffer || (width() && length < 3 * uint64_t(width())))
        return kBadArgument;
    m_output = buffer;
    m_outputLength = length;
    m_written = 0;
    m_rowsInOutput = 0;
    return kOk;
}

void RGBDeltaRowDecompressor::put(const uint8_t* pixel)
{
    // No bounds are tested here; callers compare their counts with width() - m_index first. The
    // planes lie width() bytes apart in m_work: at width 10, pixel 4 goes to 4, 14 and 24.
    uint8_t* out = m_output + m_written;
    for (uint32_t k = 0; k < 3; ++k) {
        out[k] = pixel[k];
        m_work[k * width() + m_index] = pixel[k];
    }
    m_written += 3;
    ++m_index;
}

uint32_t RGBDeltaRowDecompressor::decodeBuffer(
    const uint8_t* data, uint32_t length, uint32_t& consumed, uint32_t& produced)
{
    consumed = 0;
    produced = 0;
    if (!m_work || !m_output)
        return kBadArgument;
    const uint32_t rowStart = m_written;
    m_index = 0;
    uint8_t cached[3] = { 255, 255, 255 };
    // Null input counts as an empty row: the loop finds no command and the row is copied from the
    // seed.
    RowReader in { data ? data : reinterpret_cast<const uint8_t*>(""), data ? length : 0 };
    uint32_t result = kOk;

    // One encoded pixel against the seed at the current index; false when cut off.
    auto readPixel = [&](uint8_t* px) {
        uint8_t f, b, c;
        if (!in.take(f) || !in.take(b))
            return false;
        // Top bit set: two bytes hold three signed 5-bit differences, the last one doubled. 0x84
        // 0x21 adds 1, 1 and 2 to the seed pixel.
        if (f & 0x80) {
            const int32_t d0 = signed5((f >> 2) & 0x1F);
            const int32_t d1 = signed5(((f & 0x03) << 3) | (b >> 5));
            const int32_t d2 = signed5(b & 0x1F) * 2;
            px[0] = clamp(seed(0, m_index) + d0);
            px[1] = clamp(seed(1, m_index) + d1);
            px[2] = clamp(seed(2, m_index) + d2);
            return true;
        }
        if (!in.take(c))
            return false;
        // Top bit clear: the other 23 bits hold two full components and the upper seven bits of
        // the third. Its lowest bit is px[1]'s when all three agree in their upper seven bits,
        // else a copy of its own top bit. 0x64 0x64 0xE4 gives 200, 201, 201.
        px[0] = static_cast<uint8_t>(((f & 0x7F) << 1) | (b >> 7));
        px[1] = static_cast<uint8_t>(((b & 0x7F) << 1) | (c >> 7));
        const bool equalUpper = (px[0] >> 1) == (px[1] >> 1) && (px[1] >> 1) == (c & 0x7F);
        const uint8_t last = equalUpper ? (px[1] & 1) : ((c >> 6) & 1);
        px[2] = static_cast<uint8_t>(((c & 0x7F) << 1) | last);
        return true;
    };
    auto sourcePixel = [&](uint32_t source, uint8_t* px) {
        switch (source) {
        case 1: // west: the pixel before in this row
            for (uint32_t k = 0; k < 3; ++k)
                px[k] = m_index > 0 ? m_output[m_written - 3 + k] : 255;
            break;
        case 2: { // northeast: the seed row one pixel on (the last pixel takes its own)
            // Still the old row's pixel, as put has not reached m_index + 1 yet.
            const uint32_t x = std::min(m_index + 1, width() - 1);
            for (uint32_t k = 0; k < 3; ++k)
                px[k] = seed(k, x);
            break;
        }
        default:
            std::memcpy(px, cached, 3);
            break;
        }
    };

    uint8_t command;
    // Input that ends between two commands is no error, and bytes left after a full row are
    // ignored.
    while (m_index < width() && in.take(command)) {
        const bool run = command & 0x80;
        const uint32_t source = (command >> 5) & 3;
        uint32_t offset = (command >> 3) & 3;
        uint32_t count = command & 7;
        // 3 is the escape value and counts itself: extension bytes 255 and 4 make 3 + 255 + 4 =
        // 262.
        if (offset == 3 && !in.extend(offset)) {
            result = kFormatError;
            break;
        }
        if (offset > width() - m_index) {
            result = kFormatError;
            break;
        }
        // Skipped pixels go through put as well: the output needs them, and in the first row this
        // sets the work memory to the zeros seed returns.
        for (uint32_t i = 0; i < offset; ++i) {
            const uint8_t px[3] = { seed(0, m_index), seed(1, m_index), seed(2, m_index) };
            put(px);
        }
        uint8_t px[3];
        if (run) {
            if (source == 0) {
                if (!readPixel(px)) {
                    result = kFormatError;
                    break;
                }
                std::memcpy(cached, px, 3);
            } else {
                sourcePixel(source, px);
            }
            // The count's extension bytes follow the pixel in the input, so the pixel has to be
            // read first.
            if (count == 7 && !in.extend(count)) {
                result = kFormatError;
                break;
            }
            const uint32_t n = count + 2;
            if (n > width() - m_index) {
                result = kFormatError;
                break;
            }
            for (uint32_t i = 0; i < n; ++i)
                put(px);
            continue;
        }
        // Literal: count + 1 pixels; with count 7 in batches (8 first, then an extension byte's
        // worth, again while that byte is 255).
        uint32_t batch = count == 7 ? 8 : count + 1;
        bool firstPixel = true;
        bool more = true;
        while (more) {
            if (batch > width() - m_index) {
                result = kFormatError;
                break;
            }
            for (uint32_t i = 0; i < batch; ++i) {
                // Just the first pixel can come from a source; later ones are coded and leave
                // cached alone.
                if (firstPixel && source != 0) {
                    sourcePixel(source, px);
                } else {
                    if (!readPixel(px)) {
                        result = kFormatError;
                        break;
                    }
                    if (firstPixel)
                        std::memcpy(cached, px, 3);
                }
                firstPixel = false;
                put(px);
            }
            if (result != kOk || count != 7)
                break;
            uint8_t extension;
            if (!in.take(extension)) {
                result = kFormatError;
                break;
            }
            // An extension byte of 255 sends 255 pixels round the loop and asks for another byte;
            // 0 ends the literal with no more pixels.
            batch = extension;
            more = true;
            if (extension != 255) {
                // The last batch: read it and stop.
                if (batch > width() - m_index) {
                    result = kFormatError;
                    break;
                }
                for (uint32_t i = 0; i < batch; ++i) {
                    if (!readPixel(px)) {
                        result = kFormatError;
                        break;
                    }
                    put(px);
                }
                more = false;
            }
        }
        if (result != kOk)
            break;
    }
    // Taken before the fill below: at width 5, a row whose commands end after 3 pixels reports 9
    // bytes, though 15 are written.
    produced = m_written - rowStart;
    // The rest of the row comes from the seed row.
    while (m_index < width()) {
        const uint8_t px[3] = { seed(0, m_index), seed(1, m_index), seed(2, m_index) };
        put(px);
    }
    consumed = length;
    ++m_rows;
    ++m_rowsInOutput;
    if (result == kOk && m_rowsInOutput == m_outputLength / 3 / width()) {
        m_written = 0;
        m_rowsInOutput = 0;
        return kOutputFull;
    }
    // A malformed row that fills the buffer rewinds it too, but the caller gets the error and not
    // kOutputFull.
    if (m_rowsInOutput == m_outputLength / 3 / width()) {
        m_written = 0;
        m_rowsInOutput = 0;
    }
    return result;
}

uint32_t RGBDeltaRowDecompressor::finish(uint32_t& produced)
{
    produced = 0;
    m_rows = 0;
    return kOk;
}

} // namespace qz
