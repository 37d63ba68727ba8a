/*
 * Writes an image as a Sun raster file: a 32-byte header, a colour map for grey images, then the
 * lines. beginImage writes the header from the height known at that time, and writeLines fits each
 * strip to the file's line length. endImage compares the final height with the one in the header
 * and, if they differ, runs beginImage again to overwrite the header in place.
 */
#include "generator/writers/PDLG_SunRasterWriters.h"

#include "generator/QZ_Image.h"

#include <algorithm>
#include <ostream>
#include <utility>

namespace {

// Shifting fixes the byte order whatever the host: 0x59A66A95 is stored as 59 A6 6A 95.
void putBig32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

} // namespace

uint32_t PDLG_SunRasterImageWriter::beginImage(QZ_Image& image, const QZ_CompressionSettings&)
{
    const AttributeTable& a = image.attributes();
    const int mode = a.getInt("ColorMode");
    uint32_t depth = a.getUInt("Depth");
    bool map = false;
    switch (mode) {
    case 0: break;
    case 1: map = true; break;
    case 2:
    case 5: depth = 24; break;
    default: return 64;
    }
    if (!output)
        return 256;
    std::ostream& stream = output->stream();
    const int64_t d = logicalPosition(*output);
    // A position other than 0 means data are already out. Waiting bytes are flushed first, since
    // after the seek they would land on the header.
    if (d != 0) {
        if (output->flush())
            return 256;
        stream.seekp(0);
        if (!stream.good())
            return 256;
    }
    const uint32_t width = a.getUInt("Width");
    m_headerHeight = a.getUInt("Length");
    uint8_t header[32];
    putBig32(header, 0x59A66A95u);
    putBig32(header + 4, width);
    putBig32(header + 8, m_headerHeight);
    putBig32(header + 12, depth);
    putBig32(header + 16, m_headerHeight * lineLength(width, depth));
    putBig32(header + 20, 1);
    putBig32(header + 24, map ? 1 : 0);
    putBig32(header + 28, map ? 768 : 0);
    if (const uint32_t r = output->write(header, sizeof header))
        return r;
    if (map) {
        uint8_t colours[768];
        // The map holds all reds, then all greens, then all blues, each a ramp from 0 to 255. Byte
        // 300 is green entry 44, so every index maps to its own grey.
        for (int i = 0; i < 768; ++i)
            colours[i] = static_cast<uint8_t>(i % 256);
        if (const uint32_t r = output->write(colours, sizeof colours))
            return r;
    }
    // The rewritten header must reach the stream before the position returns to the end of the
    // data.
    if (d != 0) {
        if (output->flush())
            return 256;
        stream.seekp(d);
        if (!stream.good())
            return 256;
    }
    return 0;
}

uint32_t PDLG_SunRasterImageWriter::writeLines(QZ_Image& image, const QZ_CompressionSettings&)
{
    const AttributeTable& a = image.attributes();
    const int mode = a.getInt("ColorMode");
    const bool rgb = mode == 2 || mode == 5;
    if ((rgb && a.getInt("Interleaving") != 0) || (!rgb && mode != 0 && mode != 1))
        return 0x80000000u;
    uint8_t* plane = image.getPlane(0);
    if (!plane)
        return 1;
    if (!output)
        return 256;
    const uint32_t lines = a.getUInt("StripLength");
    const uint32_t total = a.getUInt("InputBufferLength");
    const uint32_t width = a.getUInt("Width");
    // The source stride is derived from the strip: 3040 bytes in 10 lines give 304. Zero lines
    // give 0 and avoid the division.
    const uint32_t s = lines ? total / lines : 0;
    const uint32_t L = lineLength(width, rgb ? 24 : a.getUInt("Depth"));
    if (rgb) {
        // Red and blue are swapped because the file stores blue first. This happens in the
        // caller's buffer, so writing the same strip twice would swap them back.
        const uint32_t pixels = std::min(width, s / 3);
        for (uint32_t y = 0; y < lines; ++y) {
            uint8_t* line = plane + size_t(y) * s;
            for (uint32_t x = 0; x < pixels; ++x)
                std::swap(line[3 * x], line[3 * x + 2]);
        }
    }
    if (s == L)
        return output->write(plane, total);
    // Lines are cut or padded with zero bytes to the file's line length, so that the data always
    // match the header's length.
    static const uint8_t zeros[64] = {};
    // With a stride of 304 and a file line of 300, 4 bytes are dropped; with 298, 2 zero bytes are
    // added.
    const uint32_t n = std::min(s, L);
    for (uint32_t y = 0; y < lines; ++y) {
        if (const uint32_t r = output->write(plane + size_t(y) * s, n))
            return r;
        for (uint32_t left = L - n; left > 0;) {
            const uint32_t k = std::min<uint32_t>(left, sizeof zeros);
            if (const uint32_t r = output->write(zeros, k))
                return r;
            left -= k;
        }
    }
    return 0;
}

uint32_t PDLG_SunRasterImageWriter::endImage(QZ_Image& image, const QZ_CompressionSettings& settings)
{
    if (image.attributes().getUInt("Length") == m_headerHeight)
        return 0;
    return beginImage(image, settings);
}
