/*
 * Merges raster bands into the destination described by the merge context, with separate classes
 * for grey, RGB and 1-bit destinations. update() turns the context's transparency mode and ROP
 * code into a line operation and must run again after either changes, because mergeBand() uses the
 * operation chosen last. mergeBand() has the subclass check the band and record its layout, cuts
 * the band to the paint and destination rectangles, then lets mergeLines() send the remaining
 * lines through applyLine(). Layout, overlap and counts pass between these steps in members, so a
 * merger handles one band at a time.
 */
#include "image/RasterMerger.h"

#include "framework/IRasterBuffer.h"
#include "image/BitWords.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

using bitwords::fromPixelMask;
using bitwords::load;
using bitwords::store;

// A missing context or a transparency mode outside 0 to 5 leaves the former operation in force.
// Codes 8 and 10 need no ink variant: keeping the darker value already ignores white, and 10
// changes nothing.
void RasterMerger::update()
{
    if (!m_context)
        return;
    const int tm = m_context->transparencyMode;
    const int code = m_context->ropCode & 0xFF;
    if (tm < 0 || tm > 5)
        return;
    const bool white = tm == TransparentWhite;
    if (code == 8)
        m_lineOperation = LineOperation::Darken;
    else if (code == 10)
        m_lineOperation = LineOperation::Nothing;
    else if (code == 12)
        m_lineOperation = white ? LineOperation::CopyInk : LineOperation::Copy;
    else
        m_lineOperation = white ? LineOperation::RopInk : LineOperation::Rop;
}

void RasterMerger::applyLine(const uint8_t* s, uint8_t* d)
{
    switch (m_lineOperation) {
    case LineOperation::Nothing: break;
    case LineOperation::Copy: copyLine(s, d); break;
    case LineOperation::Darken: darkenLine(s, d); break;
    case LineOperation::Rop: ropLine(s, d); break;
    case LineOperation::CopyInk: copyInkLine(s, d); break;
    case LineOperation::RopInk: ropInkLine(s, d); break;
    }
}

int RasterMerger::intersect(const MergeRect& a, const MergeRect& b, MergeRect& out)
{
    if (a.top < b.bottom && b.top < a.bottom && a.left < b.right && b.left < a.right) {
        out = { std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
            std::min(a.right, b.right) };
        return 1;
    }
    out = {};
    return 0;
}

// attachBand() has to come first because it fills m_bandRect through readBand(), and the overlap
// must be final before mergeLines() takes its sizes from it.
int RasterMerger::mergeBand(IRasterBuffer& band)
{
    if (!m_context || attachBand(band) != 1)
        return 0;
    if (!intersect(m_bandRect, m_context->rurorRect, m_overlap))
        return 1;
    // A paint rectangle reversed by a clip apart from the destination must not lead outside it.
    if (!intersect(m_overlap, m_context->destRect, m_overlap))
        return 1;
    return mergeLines();
}

bool RasterMerger::readBand(IRasterBuffer& band, int planes, int bits)
{
    band.GetPosition(&m_bandX, &m_bandY);
    m_bandFormat = band.GetFormatCode();
    m_bandLines = band.GetLines();
    m_bandPixels = band.GetPixelsPerLine();
    m_bandBytesPerLine = band.GetBytesPerLine();
    m_bandPlanes = static_cast<uint8_t>(planes);
    m_bandBits = static_cast<uint8_t>(bits);
    uint8_t* data = band.GetData();
    if (m_bandLines <= 0 || m_bandPixels <= 0 || m_bandBytesPerLine <= 0 || !data)
        return false;
    // All planes start at the band's data here. BilevelRasterMerger::attachBand() moves the
    // pointers apart for planar bands and leaves them equal where one bilevel plane feeds three
    // destination planes.
    for (auto& p : m_bandPlane)
        p = data;
    m_bandLineStep = m_bandLineBytes = m_bandBytesPerLine;
    m_bandRect = { m_bandY, m_bandX, m_bandY + m_bandLines, m_bandX + m_bandPixels };
    return true;
}

// ---------------------------------------------------------------- grey 8-bit

int K8RasterMerger::attachBand(IRasterBuffer& band)
{
    if (band.GetFormatCode() != FormatGrey8 || band.GetBitsPerComponent() != 8 || band.GetComponents() != 1)
        return 0;
    return readBand(band, 1, 8) ? 1 : 0;
}

void K8RasterMerger::copyLine(const uint8_t* s, uint8_t* d) { std::memcpy(d, s, static_cast<size_t>(m_pixelCount)); }
void K8RasterMerger::darkenLine(const uint8_t* s, uint8_t* d)
{
    for (int32_t i = 0; i < m_pixelCount; ++i)
        d[i] = std::min(d[i], s[i]);
}
void K8RasterMerger::ropLine(const uint8_t* s, uint8_t* d)
{
    for (int32_t i = 0; i < m_pixelCount; ++i)
        m_context->ropByte(*m_context, d + i, s + i);
}
void K8RasterMerger::copyInkLine(const uint8_t* s, uint8_t* d)
{
    for (int32_t i = 0; i < m_pixelCount; ++i)
        if (s[i] != 255)
            d[i] = s[i];
}
void K8RasterMerger::ropInkLine(const uint8_t* s, uint8_t* d)
{
    for (int32_t i = 0; i < m_pixelCount; ++i)
        if (s[i] != 255)
            m_context->ropByte(*m_context, d + i, s + i);
}

int K8RasterMerger::mergeLines()
{
    m_lineCount = m_overlap.bottom - m_overlap.top;
    m_pixelCount = m_overlap.right - m_overlap.left;
    if (m_lineCount <= 0 || m_pixelCount <= 0)
        return 1;
    const RasterDescriptor& dest = m_context->destination;
    uint8_t* d = dest.planes[0] + static_cast<std::ptrdiff_t>(m_overlap.top - dest.originLine) * dest.bytesPerLine
        + (m_overlap.left - dest.originPixel);
    const uint8_t* s = m_bandPlane[0] + static_cast<std::ptrdiff_t>(m_overlap.top - m_bandY) * m_bandBytesPerLine
        + (m_overlap.left - m_bandX);
    for (int32_t y = 0; y < m_lineCount; ++y, d += dest.bytesPerLine, s += m_bandBytesPerLine)
        applyLine(s, d);
    return 1;
}

// ---------------------------------------------------------------- RGB 24-bit

int RGB24RasterMerger::attachBand(IRasterBuffer& band)
{
    const int format = band.GetFormatCode(), bits = band.GetBitsPerComponent(), comps = band.GetComponents();
    if (format == FormatRGB24 && bits == 8 && comps == 3)
        return readBand(band, 1, 24) ? 1 : 0;
    if (format == FormatGrey8 && bits == 8 && comps == 1)
        return readBand(band, 1, 8) ? 1 : 0;
    return 0;
}

// Hands f a three-byte copy of each source pixel, so the line methods need not know whether the
// band is grey or RGB: grey 90 arrives as 90, 90, 90.
template <class PerPixel>
void RGB24RasterMerger::eachPixel(const uint8_t* s, uint8_t* d, PerPixel f)
{
    const bool grey = m_bandBits == 8;
    for (int32_t i = 0; i < m_pixelCount; ++i, d += 3) {
        uint8_t px[3];
        if (grey) {
            px[0] = px[1] = px[2] = s[i];
        } else {
            std::memcpy(px, s + 3 * i, 3);
        }
        f(px, d);
    }
}

void RGB24RasterMerger::copyLine(const uint8_t* s, uint8_t* d)
{
    eachPixel(s, d, [](const uint8_t* p, uint8_t* q) { std::memcpy(q, p, 3); });
}
void RGB24RasterMerger::darkenLine(const uint8_t* s, uint8_t* d)
{
    eachPixel(s, d, [](const uint8_t* p, uint8_t* q) {
        for (int k = 0; k < 3; ++k)
            q[k] = std::min(q[k], p[k]);
    });
}
void RGB24RasterMerger::ropLine(const uint8_t* s, uint8_t* d)
{
    eachPixel(s, d, [this](const uint8_t* p, uint8_t* q) { m_context->ropPixel(*m_context, q, p); });
}
static bool whitePixel(const uint8_t* p) { return p[0] == 255 && p[1] == 255 && p[2] == 255; }
void RGB24RasterMerger::copyInkLine(const uint8_t* s, uint8_t* d)
{
    eachPixel(s, d, [](const uint8_t* p, uint8_t* q) {
        if (!whitePixel(p))
            std::memcpy(q, p, 3);
    });
}
void RGB24RasterMerger::ropInkLine(const uint8_t* s, uint8_t* d)
{
    eachPixel(s, d, [this](const uint8_t* p, uint8_t* q) {
        if (!whitePixel(p))
            m_context->ropPixel(*m_context, q, p);
    });
}

int RGB24RasterMerger::mergeLines()
{
    m_lineCount = m_overlap.bottom - m_overlap.top;
    m_pixelCount = m_overlap.right - m_overlap.left;
    if (m_lineCount <= 0 || m_pixelCount <= 0)
        return 1;
    const RasterDescriptor& dest = m_context->destination;
    // Grey bands step one byte per pixel and RGB bands three, so an overlap 10 pixels into the
    // band starts 10 or 30 bytes into its line.
    const int bandBytes = m_bandBits / 8;
    uint8_t* d = dest.planes[0] + static_cast<std::ptrdiff_t>(m_overlap.top - dest.originLine) * dest.bytesPerLine
        + static_cast<std::ptrdiff_t>(m_overlap.left - dest.originPixel) * 3;
    const uint8_t* s = m_bandPlane[0] + static_cast<std::ptrdiff_t>(m_overlap.top - m_bandY) * m_bandBytesPerLine
        + static_cast<std::ptrdiff_t>(m_overlap.left - m_bandX) * bandBytes;
    for (int32_t y = 0; y < m_lineCount; ++y, d += dest.bytesPerLine, s += m_bandBytesPerLine)
        applyLine(s, d);
    return 1;
}

// ---------------------------------------------------------------- 1-bit

int BilevelRasterMerger::attachBand(IRasterBuffer& band)
{
    // Besides a band in the destination's own format, a bilevel band is taken for three or four
    // planes. For three it is merged into each plane; for four it goes to plane 3, and
    // m_bwIntoCmyk makes mergeLines() clear planes 0 to 2 as needed.
    const int destFormat = m_context->destination.format;
    const int format = band.GetFormatCode(), planes = band.GetComponents();
    if (!(format == destFormat || (format == FormatBilevel && (destFormat == Format3x1 || destFormat == Format4x1))))
        return 0;
    if (band.GetBitsPerComponent() != 1)
        return 0;
    const int expectPlanes = format == Format3x1 ? 3 : format == Format4x1 ? 4 : 1;
    if (planes != expectPlanes || !readBand(band, planes, 1))
        return 0;
    m_bwIntoCmyk = false;
    if (format == Format3x1 || format == Format4x1) {
        // bytesPerLine spans all planes. With 4 planes, 400 bytes per line and 10 lines, part is
        // 100: for org 2, plane 2 starts at byte 200 and steps 400; for org 3 it starts at byte
        // 2000 and steps 100.
        const int32_t part = m_bandBytesPerLine / planes;
        const int org = band.GetOrganisation();
        if (org != 2 && org != 3)
            return 0;
        for (int k = 0; k < planes; ++k)
            m_bandPlane[k] += org == 2 ? static_cast<std::ptrdiff_t>(k) * part
                                       : static_cast<std::ptrdiff_t>(k) * part * m_bandLines;
        m_bandLineBytes = part;
        // Whole planes one after another: a plane's lines follow each other at its own length.
        m_bandLineStep = org == 2 ? m_bandBytesPerLine : part;
    } else if (destFormat == Format3x1) {
        m_bandFormat = Format3x1;
        m_bandPlanes = 3;
    } else if (destFormat == Format4x1) {
        m_bwIntoCmyk = true;
    }
    if (m_bandX != m_lastBandX)
        m_shiftBufferValid = false;
    m_lastBandX = m_bandX;
    return 1;
}

// Reads, combines and writes back whole 32-bit words; f may change just the pixels marked in m and
// must return the rest as they were. A span inside one word gets both masks at once. Destination
// lines have to extend to the end of the last word touched.
template <class PerWord>
void BilevelRasterMerger::eachWord(const uint8_t* s, uint8_t* d, PerWord f)
{
    for (int32_t w = 0; w < m_destinationWords; ++w) {
        uint32_t m = 0xFFFFFFFFu;
        if (w == 0)
            m &= m_firstMask;
        if (w == m_destinationWords - 1)
            m &= m_lastMask;
        const uint32_t dw = load(d + 4 * w);
        store(d + 4 * w, f(dw, load(s + 4 * w), m));
    }
}

void BilevelRasterMerger::copyLine(const uint8_t* s, uint8_t* d)
{
    eachWord(s, d, [](uint32_t dw, uint32_t sw, uint32_t m) { return (sw & m) | (dw & ~m); });
}
// With 1 as ink, darkening is an OR: source ink is added and paper changes nothing, so
// copyInkLine() can share this method.
void BilevelRasterMerger::darkenLine(const uint8_t* s, uint8_t* d)
{
    eachWord(s, d, [](uint32_t dw, uint32_t sw, uint32_t m) { return dw | (sw & m); });
}
void BilevelRasterMerger::copyInkLine(const uint8_t* s, uint8_t* d) { darkenLine(s, d); }
void BilevelRasterMerger::ropLine(const uint8_t* s, uint8_t* d)
{
    eachWord(s, d, [this](uint32_t dw, uint32_t sw, uint32_t m) {
        uint32_t t = dw;
        m_context->ropWord(*m_context, &t, &sw);
        return (t & m) | (dw & ~m);
    });
}
// The ROP result is taken where both the mask and the source bit are 1, so a source word of 0
// leaves the destination unchanged whatever the ROP yields.
void BilevelRasterMerger::ropInkLine(const uint8_t* s, uint8_t* d)
{
    eachWord(s, d, [this](uint32_t dw, uint32_t sw, uint32_t m) {
        uint32_t t = dw;
        m_context->ropWord(*m_context, &t, &sw);
        const uint32_t g = m & sw;
        return (t & g) | (dw & ~g);
    });
}
void BilevelRasterMerger::clearSpan(uint8_t* d)
{
    eachWord(d, d, [](uint32_t dw, uint32_t, uint32_t m) { return dw & ~m; });
}
void BilevelRasterMerger::clearUnderInk(const uint8_t* s, uint8_t* d)
{
    eachWord(s, d, [](uint32_t dw, uint32_t sw, uint32_t m) { return dw & ~(sw & m); });
}

// Puts the source bits that fall on the destination words into the shift buffer; bits before
// the line's start or past its bytes read as 0.
void BilevelRasterMerger::alignSource(const uint8_t* line, int32_t bytes, int64_t firstBit)
{
    auto byteAt = [&](int64_t i) -> uint64_t { return i >= 0 && i < bytes ? line[i] : 0; };
    for (int32_t w = 0; w < m_destinationWords; ++w) {
        const int64_t bit = firstBit + 32 * static_cast<int64_t>(w);
        // Rounds down for bits before the line as well, where plain division would round towards
        // zero: bit -5 gives byte -1 and shift 3, so the word opens with five zero bits followed
        // by the line's first 27 bits.
        const int64_t b = bit >= 0 ? bit / 8 : -((-bit + 7) / 8);
        const int s = static_cast<int>(bit - 8 * b);
        uint64_t v = 0;
        // A word starting at shift s can reach into a fifth byte, so 40 bits are gathered;
        // shifting left by s and right by 8 leaves the wanted 32 in the low half.
        for (int i = 0; i < 5; ++i)
            v = (v << 8) | byteAt(b + i);
        const uint32_t word = static_cast<uint32_t>((v << s) >> 8);
        // Stored high byte first on any host, so that the leftmost pixels come first in memory, as
        // in a raster line.
        uint8_t out[4] = { static_cast<uint8_t>(word >> 24), static_cast<uint8_t>(word >> 16),
            static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word) };
        std::memcpy(&m_shiftBuffer[static_cast<size_t>(w)], out, 4);
    }
}

int BilevelRasterMerger::mergeLines()
{
    m_lineCount = m_overlap.bottom - m_overlap.top;
    m_pixelCount = m_overlap.right - m_overlap.left;
    if (m_lineCount <= 0 || m_pixelCount <= 0)
        return 1;
    const RasterDescriptor& dest = m_context->destination;
    const int64_t src = m_overlap.left - m_bandX, dst = m_overlap.left - dest.originPixel;
    m_sourceWords = static_cast<int32_t>((src + m_pixelCount + 31) / 32 - src / 32);
    // With dst 40 and 30 pixels the span ends at 70, so the count is 101 / 32 - 40 / 32 = 3 - 1 =
    // 2 words; the first mask starts at pixel 8 of its word and the last keeps pixels 0 to 5.
    m_destinationWords = static_cast<int32_t>((dst + m_pixelCount + 31) / 32 - dst / 32);
    const int end = static_cast<int>((dst + m_pixelCount) % 32);
    m_firstMask = fromPixelMask.m[dst % 32];
    // A remainder of 0 means the span fills its last word, so the whole word is kept.
    m_lastMask = end == 0 ? 0xFFFFFFFFu : ~fromPixelMask.m[end];
    m_shift = static_cast<int32_t>(dst % 32 - src % 32);
    // Every line goes through the shift buffer, whose reads stay inside the band's line; a band
    // needing more words than the buffer holds re-sizes it.
    if (!m_shiftBufferValid || m_shiftBuffer.size() < static_cast<size_t>(m_destinationWords)) {
        m_shiftBuffer.assign(static_cast<size_t>(m_destinationWords), 0);
        m_shiftBufferValid = true;
    }
    const uint8_t* aligned = reinterpret_cast<const uint8_t*>(m_shiftBuffer.data());
    const std::ptrdiff_t destStart = static_cast<std::ptrdiff_t>(m_overlap.top - dest.originLine) * dest.bytesPerLine
        + static_cast<std::ptrdiff_t>(dst / 32) * 4;
    // Reading starts dst % 32 bits before the first source pixel, which puts that pixel under its
    // destination bit. The start may be negative, and alignSource() then supplies zeros that the
    // first mask hides.
    const int64_t firstBit = src - dst % 32;
    for (int32_t y = 0; y < m_lineCount; ++y) {
        const std::ptrdiff_t srcLine = static_cast<std::ptrdiff_t>(m_overlap.top - m_bandY + y) * m_bandLineStep;
        const std::ptrdiff_t dstLine = destStart + static_cast<std::ptrdiff_t>(y) * dest.bytesPerLine;
        if (m_bwIntoCmyk) {
            alignSource(m_bandPlane[0] + srcLine, m_bandLineBytes, firstBit);
            applyLine(aligned, dest.planes[3] + dstLine);
            // The colour goes where the black goes: under the whole span when the band replaces
            // the page, only under the band's ink when its paper leaves the page as it was.
            const bool underInk = m_lineOperation == LineOperation::Darken || m_lineOperation == LineOperation::CopyInk
                || m_lineOperation == LineOperation::RopInk;
            for (int k = 0; k < 3; ++k)
                if (underInk)
                    clearUnderInk(aligned, dest.planes[k] + dstLine);
                else if (m_lineOperation != LineOperation::Nothing)
                    clearSpan(dest.planes[k] + dstLine);
            continue;
        }
        for (int k = 0; k < m_bandPlanes; ++k) {
            alignSource(m_bandPlane[k] + srcLine, m_bandLineBytes, firstBit);
            applyLine(aligned, dest.planes[k] + dstLine);
        }
    }
    return 1;
}
