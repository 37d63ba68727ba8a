#include "generator/QZ_Image.h"

#include "image/Mirroror.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>

namespace {

using Field = AttributeTable::Field;

Field ranged(const char* name, int32_t type, QZ_Attribute value, std::function<bool(const QZ_Attribute&)> accepts = {})
{
    return Field(name, type, std::move(value), std::move(accepts));
}

uint8_t clampByte(double v)
{
    if (v <= 0)
        return 0;
    if (v >= 255)
        return 255;
    return static_cast<uint8_t>(v); // cut toward zero
}

void ycbcrToRgb(uint8_t y, uint8_t cb, uint8_t cr, uint8_t* out)
{
    out[0] = clampByte(y + 1.402 * (cr - 128));
    out[1] = clampByte(y - 0.34414 * (cb - 128) - 0.71414 * (cr - 128));
    out[2] = clampByte(y + 1.772 * (cb - 128));
}

// The palette table every image refers to, and the lock that makes its copies whole.
std::mutex& paletteLock()
{
    static std::mutex lock;
    return lock;
}

QZ_Palette& processPalette()
{
    static QZ_Palette table;
    return table;
}

} // namespace

void QZ_Palette::setCount(uint32_t n, const uint8_t* source, uint32_t bytes)
{
    count = std::min(n, 256u);
    if (source)
        std::memcpy(entries, source, std::min<size_t>(bytes, sizeof entries));
}

void QZ_Palette::setEntry(uint32_t index, uint8_t red, uint8_t green, uint8_t blue)
{
    if (index >= 256)
        return;
    entries[index][0] = red;
    entries[index][1] = green;
    entries[index][2] = blue;
}

QZ_Palette QZ_Image::getPalette() const
{
    std::lock_guard<std::mutex> hold(paletteLock());
    return *m_palette;
}

void QZ_Image::setPalette(const QZ_Palette& palette)
{
    std::lock_guard<std::mutex> hold(paletteLock());
    *m_palette = palette;
}

QZ_Image::QZ_Image() : m_palette(&processPalette())
{
    AttributeTable& a = m_attributes;
    a.add(ranged("ColorMode", QZ_TYPE_INT, QZ_Attribute("ColorMode", int32_t(-1)),
        [](const QZ_Attribute& v) { return v.getInt() >= -1 && v.getInt() <= 5; }));
    a.add(ranged("Width", QZ_TYPE_UINT, QZ_Attribute("Width", uint32_t(0))));
    a.add(ranged("Length", QZ_TYPE_UINT, QZ_Attribute("Length", uint32_t(0))));
    a.add(ranged("Depth", QZ_TYPE_UCHAR, QZ_Attribute("Depth", uint8_t(0))));
    for (const char* name : { "XOrigin", "YOrigin", "XResolution", "YResolution" })
        a.add(ranged(name, QZ_TYPE_DOUBLE, QZ_Attribute(name, 0.0)));
    a.add(ranged("StripLength", QZ_TYPE_UINT, QZ_Attribute("StripLength", uint32_t(0))));
    a.add(ranged("Interleaving", QZ_TYPE_INT, QZ_Attribute("Interleaving", int32_t(-1))));
    a.add(ranged("RowPitch", QZ_TYPE_UINT, QZ_Attribute("RowPitch", uint32_t(0))));
    Field input = ranged("InputBufferLength", QZ_TYPE_UINT, QZ_Attribute("InputBufferLength", uint32_t(0)));
    input.readable = false;
    a.add(std::move(input));
    a.add(ranged("Compression", QZ_TYPE_INT, QZ_Attribute("Compression", int32_t(0))));
    a.add(ranged("CCITTK", QZ_TYPE_INT, QZ_Attribute("CCITTK", int32_t(1)),
        [](const QZ_Attribute& v) { return v.getInt() == 1 || v.getInt() == 2; }));
    a.add(ranged("LZWPredictor", QZ_TYPE_BOOLEAN, QZ_Attribute("LZWPredictor", QZ_FALSE)));
    a.add(ranged("FlateLevel", QZ_TYPE_UCHAR, QZ_Attribute("FlateLevel", uint8_t(6)),
        [](const QZ_Attribute& v) { return v.getUChar() >= 1 && v.getUChar() <= 9; }));
    a.add(ranged("JPEGQuality", QZ_TYPE_UCHAR, QZ_Attribute("JPEGQuality", uint8_t(75)),
        [](const QZ_Attribute& v) { return v.getUChar() >= 5 && v.getUChar() <= 95; }));
    a.add(ranged("JPEGProgressive", QZ_TYPE_BOOLEAN, QZ_Attribute("JPEGProgressive", QZ_FALSE)));
    a.add(ranged("XMirroring", QZ_TYPE_BOOLEAN, QZ_Attribute("XMirroring", QZ_FALSE)));
    a.add(ranged("BlackIsOne", QZ_TYPE_BOOLEAN, QZ_Attribute("BlackIsOne", QZ_TRUE)));
}

QZ_Image::~QZ_Image() = default;

uint32_t QZ_Image::setLines(uint32_t rows, uint32_t bufferLength, uint8_t* plane0, uint8_t* plane1, uint8_t* plane2,
    uint8_t* plane3)
{
    QZ_Attribute strip("StripLength", rows);
    m_attributes.set(strip);
    QZ_Attribute length("InputBufferLength", bufferLength);
    m_attributes.set(length);
    m_planes = { plane0, plane1, plane2, plane3 };
    m_converted.clear();
    m_validated = false;
    return 0;
}

uint32_t QZ_Image::convertedPitch() const
{
    const uint32_t pitch = m_attributes.getUInt("RowPitch");
    return pitch ? pitch : m_attributes.getUInt("Width");
}

uint32_t QZ_Image::convertYCbCr()
{
    const AttributeTable& a = m_attributes;
    if (!m_planes[0])
        return 0x4000;
    const uint32_t width = a.getUInt("Width");
    const uint32_t rows = a.getUInt("StripLength");
    const int interleaving = a.getInt("Interleaving");
    if (interleaving == 0) {
        // Converted in place: the strip's buffer must hold every pixel.
        if (uint64_t(width) * rows * 3 > a.getUInt("InputBufferLength"))
            return 0x8000;
        uint8_t* p = m_planes[0];
        for (uint64_t i = 0; i < uint64_t(width) * rows; ++i, p += 3)
            ycbcrToRgb(p[0], p[1], p[2], p);
        return 0;
    }
    if (interleaving != 1)
        return 0x40000;
    if (!m_planes[1] || !m_planes[2])
        return 0x4000;
    const uint32_t pitch = convertedPitch();
    const uint32_t length = a.getUInt("InputBufferLength");
    // Every sample read and written must lie inside the strip's buffers.
    if (uint64_t(rows ? rows - 1 : 0) * pitch + width > length)
        return 0x8000;
    try {
        m_converted.assign(size_t(length) * 3, 0);
    } catch (const std::bad_alloc&) {
        return 1;
    }
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < width; ++c) {
            const size_t chroma = size_t(pitch / 2) * (r / 2) + c / 2;
            ycbcrToRgb(m_planes[0][size_t(r) * pitch + c], m_planes[1][chroma], m_planes[2][chroma],
                m_converted.data() + 3 * (size_t(r) * pitch) + 3 * size_t(c));
        }
    m_planes[0] = m_converted.data();
    return 0;
}

uint32_t QZ_Image::validate()
{
    const AttributeTable& a = m_attributes;
    uint32_t bits = 0;
    m_valid = 0;
    const int interleaving = a.getInt("Interleaving");
    const uint32_t width = a.getUInt("Width");
    const uint32_t depth = a.getUInt("Depth");
    const uint32_t pitch = a.getUInt("RowPitch");
    if (interleaving == -1)
        bits |= 0x40000;
    if (width == 0)
        bits |= 0x2000;
    if (depth == 0)
        bits |= 0x1000;
    m_rowSlack = 0;
    if (pitch) {
        const uint64_t row = (uint64_t(width) * depth + 7) / 8;
        if (pitch < row)
            bits |= 0x8000;
        else
            m_rowSlack = static_cast<uint32_t>(pitch - row);
    }
    const int mode = a.getInt("ColorMode");
    switch (mode) {
    case 0:
        m_components = 1, m_bitsPerComponent = depth;
        if (depth != 1)
            bits |= 0x1000;
        break;
    case 1:
        m_components = 1, m_bitsPerComponent = 8;
        if (depth != 8)
            bits |= 0x1000;
        break;
    case 2:
        m_components = 3, m_bitsPerComponent = 8;
        if (depth != 24)
            bits |= 0x1000;
        break;
    case 3:
        m_components = 1, m_bitsPerComponent = depth;
        if (depth != 4 && depth != 8)
            bits |= 0x1000;
        break;
    case 4:
        if (interleaving == 1) {
            m_components = 1, m_bitsPerComponent = 1;
            if (depth != 1)
                bits |= 0x1000;
        } else if (interleaving == 0) {
            m_components = 4, m_bitsPerComponent = 1;
            if (depth != 4)
                bits |= 0x1000;
        }
        break;
    case 5: {
        bits |= convertYCbCr();
        if (bits == 0)
            m_components = 3, m_bitsPerComponent = 8;
        if (!m_planes[1] && !m_planes[2] && depth != 24)
            bits = 0x1000;
        break;
    }
    default: bits |= 0x1000; break;
    }
    if (a.getUInt("StripLength") != 0) {
        if (!m_planes[0])
            bits |= 0x4000;
        if (interleaving == 1) {
            int needed = 0;
            if (mode == 3)
                needed = depth == 2 ? 1 : depth == 3 ? 2 : depth == 4 ? 3 : 0;
            else if (mode == 2 || mode == 4 || mode == 5)
                needed = 2;
            for (int p = 1; p <= needed; ++p)
                if (!m_planes[static_cast<size_t>(p)])
                    bits |= 0x4000;
        }
    }
    m_valid = bits == 0 ? 1 : 0;
    m_bits = bits;
    m_validated = true;
    return bits;
}

QZ_CompressionSettings QZ_Image::compressionSettings() const
{
    QZ_CompressionSettings c;
    c.compression = m_attributes.getInt("Compression");
    c.ccittK = m_attributes.getInt("CCITTK");
    c.lzwPredictor = m_attributes.getBool("LZWPredictor");
    c.components = m_components;
    c.bitsPerComponent = m_bitsPerComponent;
    c.flateLevel = static_cast<uint8_t>(m_attributes.getInt("FlateLevel"));
    c.jpegQuality = static_cast<uint8_t>(m_attributes.getInt("JPEGQuality"));
    c.jpegProgressive = m_attributes.getBool("JPEGProgressive");
    return c;
}

int QZ_Image::isValid()
{
    if (!m_validated)
        validate();
    return m_valid;
}

namespace {

// How the rows of a strip are laid out for mirroring: the mirror's option and pixel kind, the
// planes holding the pixels (plane 3 of four ink planes may be absent), and the distance from one
// row of a plane to the next.
struct MirrorLayout {
    bool supported { false };
    int32_t option { 0 };
    int32_t kind { 0 };
    int planes { 1 };
    bool optionalFourth { false };
    uint64_t stride { 0 };
};

} // namespace

uint32_t QZ_Image::mirrorLines()
{
    if (!m_mirror) {
        m_mirror.reset(new (std::nothrow) MirrorSelector());
        if (!m_mirror)
            return 1;
    }
    if (!isValid())
        return 0xff000;
    const AttributeTable& a = m_attributes;
    const uint64_t width = a.getUInt("Width");
    const uint64_t rows = a.getUInt("StripLength");
    const int mode = a.getInt("ColorMode");
    const uint32_t depth = a.getUInt("Depth");
    // Each plane row holds its own pixel bytes followed by the row slack, as the writers read it.
    MirrorLayout l;
    if (a.getInt("Interleaving") == 0) {
        l.option = 2;
        l.supported = mode == 0 || mode == 1 || mode == 2 || mode == 5;
        l.kind = mode == 0 ? 2 : mode == 1 ? 1 : 0;
        l.stride = (width * depth + 7) / 8 + m_rowSlack;
    } else if (mode == 0 || mode == 1) {
        l.supported = true;
        l.kind = mode == 0 ? 2 : 1;
        l.stride = (width * depth + 7) / 8 + m_rowSlack;
    } else if (mode == 2) {
        l.supported = true;
        l.kind = 1;
        l.planes = 3;
        l.stride = width + m_rowSlack;
    } else if (mode == 5) {
        // Validation has turned the Y, Cb and Cr planes into one plane of RGB pixels.
        l.supported = true;
        l.option = 2;
        l.kind = 0;
        l.stride = 3 * uint64_t(convertedPitch());
    } else if (mode == 4 && depth == 1) {
        l.supported = true;
        l.kind = 2;
        l.planes = 3;
        l.optionalFourth = true;
        l.stride = (width + 7) / 8 + m_rowSlack;
    }
    if (!l.supported)
        return 0xff000;
    for (int k = 0; k < l.planes; ++k)
        if (!m_planes[static_cast<size_t>(k)] && rows > 0)
            return 0xff000; // checked before any plane changes
    constexpr uint64_t kMax = 0x7fffffff;
    if (width > kMax || rows > kMax || l.stride > kMax)
        return 0xff000;
    if (rows == 0)
        return 0;
    m_mirror->setOption(l.option);
    m_mirror->configure(static_cast<int32_t>(l.stride), static_cast<int32_t>(width), static_cast<int32_t>(rows),
        l.kind, 1);
    const int planes = l.optionalFourth && m_planes[3] ? 4 : l.planes;
    for (int k = 0; k < planes; ++k)
        if (m_mirror->processLine(m_planes[static_cast<size_t>(k)]) != 0)
            return 0xff000;
    return 0;
}
