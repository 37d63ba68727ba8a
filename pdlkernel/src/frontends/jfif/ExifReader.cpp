#include "frontends/jfif/ExifReader.h"

#include <cmath>

#include <algorithm>
#include <cstring>

void ExifReader::begin(uint32_t length)
{
    *this = ExifReader();
    m_bytesLeft = length;
    m_tiffLength = length >= 6 ? length - 6 : 0;
}

uint32_t ExifReader::read32(const uint8_t* p) const
{
    return m_littleEndian ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                          : uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
}

uint16_t ExifReader::read16(const uint8_t* p) const
{
    return static_cast<uint16_t>(m_littleEndian ? p[0] | p[1] << 8 : p[1] | p[0] << 8);
}

int32_t ExifReader::feed(const uint8_t* data, uint32_t count)
{
    switch (m_step) {
    case Step::Signature: return signature(data, count);
    case Step::Header: return header(data, count);
    case Step::Directory: return directory(data, count);
    case Step::Deferred: return deferred(data, count);
    }
    return -1;
}

int32_t ExifReader::signature(const uint8_t* data, uint32_t count)
{
    if (count < 6)
        return 0;
    if (std::memcmp(data, "Exif\0\0", 6) != 0)
        return -1;
    m_step = Step::Header;
    return 6;
}

int32_t ExifReader::header(const uint8_t* data, uint32_t count)
{
    if (count < 4)
        return 0;
    if (std::memcmp(data, "II*\0", 4) == 0)
        m_littleEndian = 1;
    else if (std::memcmp(data, "MM\0*", 4) == 0)
        m_littleEndian = 0;
    else
        return -1;
    m_position = 4;
    m_step = Step::Directory;
    return 4;
}

// The bytes at hand start at TIFF offset m_position (4: the IFD0 offset field).
int32_t ExifReader::directory(const uint8_t* data, uint32_t count)
{
    if (count < 4)
        return 0;
    const uint64_t offset = read32(data);
    if (offset < 8 || offset + 2 > m_tiffLength)
        return -1;
    const uint64_t at = offset - m_position;
    if (at + 2 > count)
        return 0;
    const uint64_t entries = read16(data + at);
    const uint64_t end = at + 2 + 12 * entries;
    if (offset + 2 + 12 * entries > m_tiffLength)
        return -1;
    if (end > count)
        return 0;
    for (uint64_t i = 0; i < entries; ++i) {
        const uint8_t* e = data + at + 2 + 12 * i;
        const uint16_t tag = read16(e);
        if (tag == 282 || tag == 283) {
            if (m_deferredCount < kMaxDeferred)
                m_deferred[m_deferredCount++] = Deferred { read32(e + 8), tag == 282 ? 0 : 1 };
        } else if (tag == 296) {
            const uint16_t value = read16(e + 8);
            m_unitCode = (value == 2 || value == 3) ? static_cast<uint8_t>(value - 1) : 0;
            m_hasUnit = true;
        }
    }
    m_directoryDone = 1;
    m_step = Step::Deferred;
    return deferred(data, count);
}

// Every rational that lies inside the segment is waited for, so the result does not depend on
// how the data were cut into blocks; one that points outside the segment is left out.
int32_t ExifReader::deferred(const uint8_t* data, uint32_t count)
{
    if (m_deferredCount == 0)
        return -1;
    for (; m_nextDeferred < m_deferredCount; ++m_nextDeferred) {
        const Deferred& d = m_deferred[m_nextDeferred];
        if (d.offset < m_position || uint64_t(d.offset) + 8 > m_tiffLength)
            continue;
        const uint64_t at = uint64_t(d.offset) - m_position;
        if (at + 8 > count)
            return 0;
        const uint32_t numerator = read32(data + at), denominator = read32(data + at + 4);
        if (denominator == 0)
            continue;
        const float value = float(numerator) / float(denominator);
        if (d.axis == 0)
            m_resolutionX = value, m_hasX = true;
        else
            m_resolutionY = value, m_hasY = true;
    }
    m_position += count;
    return static_cast<int32_t>(count);
}

namespace {
// A density in whole dots per inch: a value in inches is truncated (2999/10 is 299), one in
// centimetres converted to inches first and taken to the nearest (118.11 per centimetre is 300 per
// inch). Held within 1..65535.
uint16_t wholeDpi(float value, bool centimetres)
{
    const double dpi = centimetres ? std::round(double(value) * 2.54) : std::floor(double(value));
    return static_cast<uint16_t>(std::clamp(dpi, 1.0, 65535.0));
}
} // namespace

bool ExifReader::apply(JpegDensity& density) const
{
    if (!m_directoryDone)
        return false;
    // ResolutionUnit 1 (no absolute unit) or an unknown one makes the values an aspect ratio, and
    // a value of 0 (or 0/0, which gives none) says nothing: the header's density stays.
    if (m_hasUnit && m_unitCode == 0)
        return false;
    const bool x = m_hasX && m_resolutionX >= 1.0f, y = m_hasY && m_resolutionY >= 1.0f;
    if (!x && !y)
        return false;
    // Like TIFF, EXIF counts in inches when ResolutionUnit is absent. The density is kept in
    // dots per inch; an axis the segment leaves out keeps the header's, in inches too.
    const bool centimetres = m_hasUnit && m_unitCode == 2;
    if (density.unit == 2) {
        density.x = wholeDpi(float(density.x), true);
        density.y = wholeDpi(float(density.y), true);
    } else if (density.unit != 1) {
        density.x = density.y = 72;
    }
    density.unit = 1;
    if (x)
        density.x = wholeDpi(m_resolutionX, centimetres);
    if (y)
        density.y = wholeDpi(m_resolutionY, centimetres);
    return true;
}

bool exifDensityOfSegment(const uint8_t* body, uint32_t length, const uint32_t* pieces, int pieceCount,
    JpegDensity& density)
{
    ExifReader reader;
    reader.begin(length);
    uint32_t start = 0, end = 0;
    int piece = 0;
    auto grow = [&] {
        if (end >= length)
            return false;
        const uint32_t step = pieceCount > 0 ? std::max<uint32_t>(pieces[piece++ % pieceCount], 1) : length;
        end = static_cast<uint32_t>(std::min<uint64_t>(uint64_t(end) + step, length));
        return true;
    };
    grow();
    while (reader.bytesLeft() > 0 && !reader.done()) {
        const uint32_t atHand = std::min(reader.bytesLeft(), end - start);
        const int32_t r = atHand ? reader.feed(body + start, atHand) : 0;
        if (r < 0)
            return false;
        if (r == 0) {
            if (!grow())
                break;
            continue;
        }
        start += static_cast<uint32_t>(r);
        reader.consume(static_cast<uint32_t>(r));
        if (start == end && !reader.done() && !grow())
            break;
    }
    return reader.apply(density);
}

void exifFuzzEntry(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 0xFFFF)
        return;
    const uint32_t pieces[2] = { uint32_t(data[0] & 0x3F) + 1, uint32_t(data[0] >> 6) + 1 };
    JpegDensity density;
    exifDensityOfSegment(data + 1, static_cast<uint32_t>(size - 1), pieces, 2, density);
}
