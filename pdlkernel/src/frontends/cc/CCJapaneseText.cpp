/*
 * Draws a two-byte Japanese character by rendering its outline glyph to a bitmap and filling the
 * ink as quadrilaterals in user space, so slant and rotation come from the cell matrix. The pixel
 * size follows the device scale, and the font is opened and sized on demand before the code is
 * mapped to Unicode and then to a glyph. The loaded font and its size are kept between characters,
 * and a failed load is remembered and not retried.
 */
#include "frontends/cc/CCJapaneseText.h"

#include "frontends/fonts/FontMemory.h"
#include "frontends/fonts/GlyphRuns.h"

#include <iconv.h>

#include <algorithm>
#include <cmath>
#include <vector>

CCJapaneseText::~CCJapaneseText()
{
    m_font.destroy();
    m_font.release();
}

uint32_t CCJapaneseText::unicodeOf(uint8_t row, uint8_t cell)
{
    // The high bit is ORed in below, so without this check 0xA4 would pass for 0x24, and 0x0E
    // would become 0x8E, which introduces half-width katakana in EUC-JP.
    if (row < 0x21 || row > 0x7E || cell < 0x21 || cell > 0x7E)
        return 0;
    // JIS X 0208 is the two-byte part of EUC-JP with the high bits set.
    iconv_t cd = iconv_open("UTF-32LE", "EUC-JP");
    if (cd == iconv_t(-1))
        return 0;
    char in[2] = { char(row | 0x80), char(cell | 0x80) };
    unsigned char out[8] = {};
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t inLeft = sizeof in, outLeft = sizeof out;
    const size_t n = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    // Exactly one four-byte code must come out with both input bytes used: row 0x24, cell 0x22
    // gives 0x3042.
    if (n == size_t(-1) || inLeft != 0 || outLeft != 4)
        return 0;
    return uint32_t(out[0]) | uint32_t(out[1]) << 8 | uint32_t(out[2]) << 16 | uint32_t(out[3]) << 24;
}

uint32_t CCJapaneseText::open(int32_t pixels)
{
    if (m_failed)
        return OutlineFont::kFailed;
    if (!m_font.get()) {
        m_font.create();
        if (m_font.init(m_automate, fontmemory::allocate, fontmemory::reallocate, fontmemory::free) != 0
            || m_font.open(m_fontFile.c_str()) != 0) {
            m_font.destroy();
            m_font.release();
            m_failed = true;
            return OutlineFont::kFailed | fontabort::flag();
        }
        // draw() asks for at least 1, so 0 forces setSize for the first character. A refused size
        // leaves m_pixels unchanged and is tried again next time.
        m_pixels = 0;
    }
    if (pixels != m_pixels) {
        if (m_font.setSize(pixels, 72, 72, 0, 0, 0) != 0)
            return OutlineFont::kFailed;
        m_pixels = pixels;
    }
    return 0;
}

uint32_t CCJapaneseText::draw(Vurn& layer, uint8_t row, uint8_t cell, const float (&matrix)[4])
{
    // The em's two sides in user units, and as many glyph pixels as the longer one covers on
    // the device.
    const FloatPoint ex { 32 * matrix[0], 32 * matrix[1] }, ey { 32 * matrix[2], 32 * matrix[3] };
    const FloatPoint dx = layer.physicalLinear(ex), dy = layer.physicalLinear(ey);
    const float side = std::max(std::hypot(dx.x, dx.y), std::hypot(dy.x, dy.y));
    // Tested before rounding, since lround of a NaN or an infinity has no usable result.
    if (!std::isfinite(side) || side > float(kMaxPixels))
        return 0x40000;
    const int32_t pixels = int32_t(std::lround(side));
    if (pixels < 1)
        return 0;
    if (const uint32_t r = open(pixels))
        return r;
    const uint32_t code = unicodeOf(row, cell);
    uint32_t index = code > 0 && code <= 0xFFFF ? m_font.charIndex(uint16_t(code)) : 0;
    if (index == 0)
        index = m_font.charIndex(0xFF0A); // the full-width asterisk
    if (index == 0)
        index = m_font.charIndex('*');
    int32_t box[4] = { 0, 0, 0, 0 }; // x0, x1, y0, y1 about the origin, y up
    if (const uint32_t r = m_font.glyphBox(index, 0, 0, box))
        return r;
    const int32_t width = box[1] - box[0], height = box[3] - box[2];
    if (width <= 0 || height <= 0)
        return 0;
    // A glyph's box can be larger than its em, so the bitmap's size is bounded separately.
    if (width > kMaxPixels || height > kMaxPixels)
        return 0x40000;
    const int32_t rowBytes = (width + 7) / 8;
    std::vector<uint8_t> glyph(size_t(rowBytes) * size_t(height));
    if (m_font.renderGlyph(index, height, 0, 0, 0, 0, glyph.data()) != 0)
        return OutlineFont::kFailed;
    const FloatPoint start = layer.userPoint();
    // At 50 pixels per em, a glyph pixel 25 to the right of the origin lies at u = 0.5, half of
    // ex.
    const float unit = 1.0f / float(pixels);
    // A glyph pixel (x right, y down from the box's top) in user units.
    auto user = [&](int32_t x, int32_t y) {
        const float u = float(box[0] + x) * unit, v = float(box[3] - y) * unit;
        return FloatPoint { start.x + u * ex.x + v * ey.x, start.y + u * ex.y + v * ey.y };
    };
    // Answers are ORed without an early return, so polygon mode is always left and the current
    // point put back even after an error.
    uint32_t r = layer.enterPolygonMode();
    glyphruns::forEachRectangle(glyph.data(), rowBytes, width, height, [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        r |= layer.moveTo(user(x0, y0)) | layer.lineTo(user(x1, y0)) | layer.lineTo(user(x1, y1))
            | layer.lineTo(user(x0, y1)) | layer.closeSubpolygon();
    });
    r |= layer.exitPolygonMode() | layer.fillPolygon() | layer.runDeferred();
    return r | layer.moveTo(start);
}
