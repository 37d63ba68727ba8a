#include "image/Mirroror.h"

#include "image/RasterRotator.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

uint8_t* lineAt(uint8_t* data, int32_t bytesPerLine, int32_t y)
{
    return data + static_cast<size_t>(y) * static_cast<size_t>(bytesPerLine);
}

void flipLines(uint8_t* data, int32_t bytesPerLine, int32_t lines, size_t bytes)
{
    for (int32_t i = 0; i < lines / 2; ++i)
        std::swap_ranges(lineAt(data, bytesPerLine, i), lineAt(data, bytesPerLine, i) + bytes,
            lineAt(data, bytesPerLine, lines - 1 - i));
}

// Reverses the order of `count` elements of `size` bytes.
void reverseElements(uint8_t* line, size_t count, size_t size)
{
    if (size == 1) {
        std::reverse(line, line + count);
        return;
    }
    for (size_t j = 0; j < count / 2; ++j)
        std::swap_ranges(line + j * size, line + (j + 1) * size, line + (count - 1 - j) * size);
}

// Whole bytes reversed, each passed through the byte table (column 0 reverses single bits,
// column 2 exchanges two 4-bit pixels).
void reverseBytesThroughTable(uint8_t* line, size_t bytes, int column)
{
    std::reverse(line, line + bytes);
    for (size_t j = 0; j < bytes; ++j)
        line[j] = oneBitByteTable[line[j]][column];
}

// Reverses `count` elements of `bits` bits that start at the first bit of the line; the bits
// after them stay where they are.
void reverseBitElements(uint8_t* line, int64_t count, int bits)
{
    const int64_t total = count * bits;
    std::vector<uint8_t> v(static_cast<size_t>(total));
    for (int64_t i = 0; i < total; ++i)
        v[static_cast<size_t>(i)] = (line[i >> 3] >> (7 - (i & 7))) & 1;
    for (int64_t e = 0; e < count; ++e)
        for (int b = 0; b < bits; ++b) {
            const int64_t to = e * bits + b;
            const uint8_t bit = v[static_cast<size_t>((count - 1 - e) * bits + b)];
            const uint8_t m = static_cast<uint8_t>(0x80u >> (to & 7));
            line[to >> 3] = static_cast<uint8_t>(bit ? line[to >> 3] | m : line[to >> 3] & ~m);
        }
}

int planesOfType(int type)
{
    return type == 0 || type == 3 ? 3 : type == 1 || type == 2 || type == 6 ? 1 : type == 4 || type == 5 ? 4 : 0;
}

// A record whose lines cannot hold the bytes a mirror touches (or of negative size) is not mirrored.
bool unusable(const RasterRecord& r, int64_t bytesPerLine)
{
    return r.lines < 0 || r.pixelsPerLine < 0 || r.bitOffset < 0 || bytesPerLine > r.bytesPerLine;
}

} // namespace

void Mirroror::configure(int32_t bytesPerLine, int32_t pixelType, int32_t pixels, int32_t lines)
{
    m_bytesPerLine = bytesPerLine;
    m_pixels = pixels;
    m_lines = lines;
    m_bytesToProcess = 0;
    m_samples = static_cast<uint8_t>(pixeltype::samplesPerPixel(pixelType));
    m_bitsPerSample = static_cast<uint8_t>(pixeltype::bitsPerSample(pixelType));
}

int MirrorYAxis::mirrorBuffer(uint8_t* data)
{
    if (!data)
        return 2;
    // The bytes the pixels take: with interleaved 1-bit samples the samples are counted before
    // rounding up, or a narrow line would reach into the next one (or past the buffer).
    m_bytesToProcess = (m_bitsPerSample * m_pixels * (m_option == 2 ? m_samples : 1) + 7) / 8;
    flipLines(data, m_bytesPerLine, m_lines, static_cast<size_t>(m_bytesToProcess));
    return 0;
}

int MirrorYAxis::mirrorPlanes(RasterRecord* r)
{
    if (!r)
        return 2;
    const int type = r->pixelType;
    const int64_t bytes
        = pixeltype::oneBit(type) ? (int64_t { r->pixelsPerLine } + r->bitOffset + 7) / 8 : r->pixelsPerLine;
    if (unusable(*r, bytes))
        return 2;
    m_bytesToProcess = int32_t(bytes);
    const int planes = type > 6 ? 0 : planesOfType(type);
    for (int k = 0; k < planes; ++k)
        if (r->planes[k])
            flipLines(r->planes[k], r->bytesPerLine, r->lines, static_cast<size_t>(m_bytesToProcess));
    r->origin[0] = -r->origin[0];
    r->lineOffset = 1 - r->lines - r->lineOffset;
    return 0;
}

int Mirror8bXAxis::mirrorBuffer(uint8_t* data)
{
    if (!data)
        return 2;
    const bool grouped = m_option == 2 && m_samples > 1;
    m_bytesToProcess = m_pixels * (m_option == 2 ? m_samples : 1);
    for (int32_t y = 0; y < m_lines; ++y)
        reverseElements(lineAt(data, m_bytesPerLine, y), static_cast<size_t>(m_pixels), grouped ? m_samples : 1);
    return 0;
}

int Mirror8bXAxis::mirrorPlanes(RasterRecord* r)
{
    if (!r || unusable(*r, r->pixelsPerLine))
        return 2;
    m_bytesToProcess = r->pixelsPerLine;
    const int type = r->pixelType;
    const int planes = type == 0 ? 3 : type == 1 ? 1 : type == 5 ? 4 : 0;
    // Each plane holds one sample per pixel: its bytes are reversed one by one.
    for (int k = 0; k < planes; ++k)
        if (r->planes[k])
            for (int32_t y = 0; y < r->lines; ++y)
                reverseElements(lineAt(r->planes[k], r->bytesPerLine, y), static_cast<size_t>(m_bytesToProcess), 1);
    r->origin[1] = -r->origin[1];
    r->pixelOffset = 1 - r->pixelOffset - r->pixelsPerLine;
    return 0;
}

int Mirror1bXAxis::mirrorBuffer(uint8_t* data)
{
    if (!data)
        return 2;
    const int group = m_option == 2 ? m_samples : 1;
    const int64_t n = static_cast<int64_t>(m_pixels) * group;
    const int64_t bytes = (n + 7) / 8;
    m_bytesToProcess = static_cast<int32_t>(bytes);
    m_padding = static_cast<uint8_t>(8 * bytes - n);
    m_rest = static_cast<uint8_t>(8 - m_padding);
    for (int32_t y = 0; y < m_lines; ++y) {
        uint8_t* line = lineAt(data, m_bytesPerLine, y);
        if (m_padding == 0 && group == 1)
            reverseBytesThroughTable(line, static_cast<size_t>(bytes), 0);
        else if (m_padding == 0 && group == 4)
            reverseBytesThroughTable(line, static_cast<size_t>(bytes), 2);
        else
            reverseBitElements(line, m_pixels, group);
    }
    return 0;
}

int Mirror1bXAxis::mirrorPlanes(RasterRecord* r)
{
    if (!r || unusable(*r, (int64_t { r->pixelsPerLine } + r->bitOffset + 7) / 8))
        return 2;
    const int32_t bytes = (r->pixelsPerLine + r->bitOffset + 7) / 8;
    m_bytesToProcess = bytes;
    const int type = r->pixelType;
    const int planes = type == 2 || type == 6 ? 1 : type == 3 ? 3 : type == 4 ? 4 : 0;
    for (int k = 0; k < planes; ++k)
        if (r->planes[k])
            for (int32_t y = 0; y < r->lines; ++y)
                reverseBytesThroughTable(lineAt(r->planes[k], r->bytesPerLine, y), static_cast<size_t>(bytes), 0);
    r->origin[1] = -r->origin[1];
    const int32_t old = r->bitOffset;
    r->pixelOffset = 1 - r->pixelsPerLine - r->pixelOffset;
    r->bitOffset = 8 * bytes - r->pixelsPerLine - old;
    return 0;
}

void MirrorSelector::configure(int32_t bytesPerLine, int32_t pixels, int32_t lines, int32_t pixelType, int32_t axis)
{
    if (axis != 1 && axis != 2) {
        m_mirror.reset();
        m_axis = axis;
        return;
    }
    if (!pixeltype::known(pixelType))
        return; // a pixel type the mirrors do not know changes nothing
    const bool oneBit = pixeltype::oneBit(pixelType);
    if (axis == 1) {
        if (!m_mirror || m_axis != 1 || m_oneBit != oneBit) {
            if (oneBit)
                m_mirror = std::make_unique<Mirror1bXAxis>();
            else
                m_mirror = std::make_unique<Mirror8bXAxis>();
        }
    } else if (!m_mirror || m_axis != 2) {
        m_mirror = std::make_unique<MirrorYAxis>();
    }
    m_axis = axis;
    m_oneBit = oneBit;
    if (m_mirror) {
        m_mirror->configure(bytesPerLine, pixelType, pixels, lines);
        m_mirror->setOption(m_option);
    }
}

void MirrorSelector::setOption(int32_t option)
{
    m_option = option;
    if (m_mirror)
        m_mirror->setOption(option);
}

int MirrorSelector::processLine(uint8_t* data)
{
    if (!data)
        return 2;
    return m_mirror ? m_mirror->mirrorBuffer(data) : 4;
}

int MirrorSelector::processBuffer(RasterRecord* record)
{
    if (!record)
        return 2;
    return m_mirror ? m_mirror->mirrorPlanes(record) : 4;
}
