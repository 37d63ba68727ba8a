/*
 * Turns lines into PackBits packets: each line is read into one buffer, packed into a second and
 * written out before the next is read. The buffers are sized once at initialization, which must
 * come first because the line buffer's size is the length coded.
 */
#include "codec/PackBitsCompressor.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace qz {

int PackBitsCompressor::initOwnBuffers(const CompressorParams& params, const LineGeometry& geometry)
{
    m_params = params;
    m_geometry = geometry;
    const size_t n = geometry.dataBytes();
    try {
        m_line.assign(n, 0);
        m_coded.assign(n + (n + 127) / 128 + 1, 0);
    } catch (const std::bad_alloc&) {
        return kCodecNoMemory;
    }
    return kCodecOk;
}

size_t PackBitsCompressor::packLine(const uint8_t* line, size_t n, uint8_t* out)
{
    size_t i = 0;
    size_t o = 0;
    while (n - i >= 2) {
        if (line[i] == line[i + 1]) {
            size_t run = 2;
            while (i + run < n && run < 128 && line[i + run] == line[i])
                ++run;
            // Runs of 2 to 128 give headers 255 down to 129; a run of 3 is stored as 254 and the
            // byte.
            out[o++] = static_cast<uint8_t>(257 - run);
            out[o++] = line[i];
            i += run;
            continue;
        }
        // Literal: ends before three equal bytes starting at its second byte or later, within
        // 130 bytes of its start; two or three bytes left form the packet.
        size_t end;
        if (n - i <= 3) {
            end = n;
        } else {
            // A literal holds at most 128 bytes, so the last useful stop is offset 127, whose
            // three equal bytes reach offset 129.
            const size_t limit = std::min(n, i + 130);
            end = limit;
            for (size_t j = i + 1; j + 2 < limit; ++j) {
                if (line[j] == line[j + 1] && line[j] == line[j + 2]) {
                    end = j;
                    break;
                }
            }
        }
        const size_t length = std::min<size_t>(end - i, 128);
        out[o++] = static_cast<uint8_t>(length - 1);
        std::memcpy(out + o, line + i, length);
        o += length;
        i += length;
    }
    // A single last byte becomes a literal of length one, header 0.
    if (i < n) {
        out[o++] = 0;
        out[o++] = line[i];
    }
    return o;
}

int PackBitsCompressor::compressLines(std::istream& in, std::ostream& out, uint32_t count)
{
    for (uint32_t l = 0; l < count; ++l) {
        // A failure ends the call at once; lines already written stay in the output.
        if (!readLine(in, m_line.data()))
            return kCodecInputFailed;
        const size_t coded = packLine(m_line.data(), m_line.size(), m_coded.data());
        if (!writeBytes(out, m_coded.data(), coded))
            return kCodecOutputFailed;
    }
    return kCodecOk;
}

} // namespace qz
