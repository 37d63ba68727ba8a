/*
 * Writes each line as its differences from the line before, kept in m_seed, which initOwnBuffers
 * sets to zeros for the first line. A command holds a count of unchanged bytes and up to eight
 * replacement bytes. Unchanged bytes at the end of a line are not coded, so a repeated line gives
 * no output.
 */
#include "codec/SeedrowCompressor.h"

#include <new>

namespace qz {

int SeedrowCompressor::initOwnBuffers(const CompressorParams& params, const LineGeometry& geometry)
{
    m_params = params;
    m_geometry = geometry;
    const size_t n = geometry.dataBytes();
    try {
        m_seed.assign(n, 0);
        m_line.assign(n, 0);
        // Worst case: every byte changed (9 bytes per 8) plus extra offset bytes.
        m_coded.assign(n + n / 8 + n / 255 + 16, 0);
    } catch (const std::bad_alloc&) {
        return kCodecNoMemory;
    }
    return kCodecOk;
}

int SeedrowCompressor::compressLines(std::istream& in, std::ostream& out, uint32_t count)
{
    if (count != 1)
        return kCodecInvalid;
    if (!readLine(in, m_line.data()))
        return kCodecInputFailed;
    const size_t n = m_line.size();
    size_t o = 0;
    size_t i = 0;
    size_t unchanged = 0;
    while (i < n) {
        if (m_line[i] == m_seed[i]) {
            ++unchanged;
            ++i;
            continue;
        }
        size_t group = 1;
        while (group < 8 && i + group < n && m_line[i + group] != m_seed[i + group])
            ++group;
        const size_t offset = unchanged;
        // The top three bits hold the group length less one, the low five the offset. An offset of
        // 300 writes 31, then 255 and 14; an offset of exactly 31 still needs a 0 byte.
        m_coded[o++] = static_cast<uint8_t>(((group - 1) << 5) | (offset >= 31 ? 31 : offset));
        if (offset >= 31) {
            size_t rest = offset - 31;
            while (rest > 254) {
                m_coded[o++] = 255;
                rest -= 255;
            }
            m_coded[o++] = static_cast<uint8_t>(rest);
        }
        for (size_t k = 0; k < group; ++k)
            m_coded[o++] = m_line[i + k];
        i += group;
        unchanged = 0;
    }
    // The line just coded becomes the seed even if the write then fails; the old seed's buffer
    // takes the next line.
    m_seed.swap(m_line);
    if (!writeBytes(out, m_coded.data(), o))
        return kCodecOutputFailed;
    return kCodecOk;
}

} // namespace qz
