/*
 * Estimates how much memory an image section's data will take. The JPEG side runs the decoder only
 * as far as its request for work memory; the TIFF side walks the first directory through the
 * caller's read function. tiffFirstImage fills the TiffImage that tiffBandBytes turns into bytes,
 * and no state is kept between calls.
 */
#include "HeapSizing.h"

#include "jfifholder/JfifReaderHolder.h"

#include <algorithm>

namespace pdlhost {

int64_t jpegWorkMemory(const std::string& head)
{
    int64_t most = 0;
    // The reader keeps the row layout it set up: one holder per layout, each asked for the work
    // memory and refusing it.
    for (const bool planar : { false, true }) {
        JfifReaderHolder decoder;
        uint32_t length = uint32_t(std::min<size_t>(head.size(), UINT32_MAX));
        std::string scanTags(0xFFF4, '\0');
        uint32_t scanTagSize = uint32_t(scanTags.size());
        if (decoder.readHeader(reinterpret_cast<const uint8_t*>(head.data()), length,
                reinterpret_cast<uint8_t*>(scanTags.data()), scanTagSize)
            != 0)
            return 0;
        // Stays 0 when a layout asks for no memory, so that layout cannot raise the largest.
        uint32_t work = 0;
        decoder.startDecoding({ 1, 0, 0, 16 }, !planar, [&work](uint32_t size) -> void* {
            work = size;
            return nullptr;
        });
        most = std::max<int64_t>(most, work);
    }
    return most;
}

bool tiffFirstImage(const ReadAt& read, TiffImage& image)
{
    uint8_t head[8];
    if (read(0, head, sizeof head) != sizeof head)
        return false;
    const bool little = head[0] == 'I' && head[1] == 'I';
    if (!little && !(head[0] == 'M' && head[1] == 'M'))
        return false;
    auto u16 = [little](const uint8_t* b) -> uint32_t { return little ? b[0] | b[1] << 8 : b[0] << 8 | b[1]; };
    auto u32
        = [&](const uint8_t* b) -> uint32_t { return little ? u16(b) | u16(b + 2) << 16 : u16(b) << 16 | u16(b + 2); };
    if (u16(head + 2) != 42)
        return false;
    const uint32_t directory = u32(head + 4);
    uint8_t count[2];
    // The header fills bytes 0 to 7, so no directory can begin before 8.
    if (directory < 8 || read(directory, count, sizeof count) != sizeof count)
        return false;
    const uint32_t entries = u16(count);
    TiffImage found;
    for (uint32_t k = 0; k < entries; ++k) {
        uint8_t e[12];
        // Entry 2 of a directory at 8 lies at 8 + 2 + 24 = 34; 64-bit sums keep a directory near 4
        // GB from wrapping.
        if (read(uint64_t(directory) + 2 + 12 * uint64_t(k), e, sizeof e) != sizeof e)
            return false;
        const uint32_t tag = u16(e), type = u16(e + 2);
        // One SHORT or LONG value, held in the entry itself.
        if ((type != 3 && type != 4) || u32(e + 4) != 1)
            continue;
        // A SHORT fills the first two of the four value bytes; read as a LONG, a big-endian 5
        // would come out as 5 << 16.
        const uint32_t value = type == 3 ? u16(e + 8) : u32(e + 8);
        if (tag == 256)
            found.width = value;
        else if (tag == 257)
            found.height = value;
        else if (tag == 258)
            found.bits = std::max<uint32_t>(value, 1);
        else if (tag == 277)
            found.samples = std::max<uint32_t>(value, 1);
    }
    if (found.width == 0 || found.height == 0)
        return false;
    // The caller's image changes only on success.
    image = found;
    return true;
}

int64_t tiffBandBytes(const TiffImage& image, bool screenedAtInterpretation)
{
    const bool bilevel = image.bits == 1 && image.samples == 1;
    // Bits round up to whole bytes: 1001 pixels take 126 bytes as bits, 1001 as bytes.
    const int64_t line = bilevel || screenedAtInterpretation ? (int64_t(image.width) + 7) / 8 : int64_t(image.width);
    return line * image.height;
}

} // namespace pdlhost
