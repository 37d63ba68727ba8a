/*
 * Turns a download that may arrive in several blocks into a stored fill pattern, one byte at a
 * time. `data` starts the download on the currently selected pattern, then routes each byte to
 * `header` or `pixel` according to `m_state`. The last header byte sizes the cell storage, so no
 * pixel is written before it. A rejected header empties the pattern, yet its remaining bytes are
 * still counted, so the download ends where it was announced to end.
 */
#include "frontends/hp2/RtlPattern.h"

#include "frontends/hp2/HP2Graphics.h"

#include <algorithm>

RtlPatterns::RtlPatterns(HP2Graphics& graphics)
    : m_graphics(graphics)
{
}

void RtlPatterns::remove(int control)
{
    if (control == 0 || control == 1) {
        for (Pattern& p : m_patterns)
            p = Pattern();
    } else if (control == 2) {
        deletePattern(m_current);
    }
}

void RtlPatterns::deletePattern(int number)
{
    // The double modulo keeps the index in range for negative numbers: -1 % 32 is -1, then +32
    // gives slot 31.
    Pattern& p = m_patterns[((number % kPatterns) + kPatterns) % kPatterns];
    if (p.width > 0 && p.height > 0)
        p = Pattern();
}

void RtlPatterns::resetDownload()
{
    m_state = 0;
    m_announced = m_consumed = m_headerBytes = 0;
    m_pixels = 0;
    m_rgbHeld = 0;
    m_allColour = true;
}

void RtlPatterns::refuse()
{
    m_patterns[m_current] = Pattern();
    m_state = 1;
}

void RtlPatterns::header(uint8_t byte)
{
    Pattern& p = m_patterns[m_current];
    const size_t at = m_headerBytes++;
    // Read before byte 0 is stored, but used only at the end of the header, when the format is
    // known.
    const bool extended = p.format >= 20;
    switch (at) {
    case 0:
        p.format = byte;
        if (byte == 0 || byte == 20)
            p.kind = 1;
        else if (byte == 1 || byte == 21 || byte == 22)
            p.kind = 0;
        else
            return refuse();
        m_graphics.rtlPatternOption(168, byte == 0 || byte == 20 ? 0 : 1, byte);
        return;
    case 2:
        p.bits = byte;
        if ((byte == 8 && (p.format == 0 || p.format == 20)) || (p.format == 22 && byte != 24))
            return refuse();
        return;
    case 4:
    case 6:
    case 8:
        m_field = byte;
        return;
    case 5:
    case 7: {
        // A side of 0 or above 64 refuses the pattern; a quarter turn exchanges the sides.
        const int side = m_field << 8 | byte;
        ((at == 5) != (m_orientation % 2 == 1) ? p.height : p.width) = side;
        if (side == 0 || side > kMaxSide)
            return refuse();
        break;
    }
    case 9:
        p.resolution = m_field << 8 | byte;
        if (p.resolution == 600 && (p.format == 20 || p.format == 21))
            return refuse();
        break;
    default:
        break; // bytes 1 and 3, and 10 and 11 of the extended formats, are skipped
    }
    if (m_headerBytes == (extended ? 12u : 8u)) {
        const size_t cells = size_t(p.width) * size_t(p.height);
        p.indices.assign(p.bits == 24 ? 0 : cells, 0);
        p.colours.assign(p.bits == 24 ? 3 * cells : 0, 0);
        m_pixels = 0;
        m_rgbHeld = 0;
        m_state = 3;
    }
}

void RtlPatterns::pixel(uint8_t byte)
{
    Pattern& p = m_patterns[m_current];
    const size_t cells = size_t(p.width) * size_t(p.height);
    // Without this stop, surplus bytes would index past the cell vectors.
    if (m_pixels >= cells)
        return; // bytes beyond the pixels have no effect
    if (p.bits == 24) {
        // Three bytes a pixel, in every format that takes 24 bits (its cells hold colours).
        m_rgb[m_rgbHeld++] = byte;
        if (m_rgbHeld < 3)
            return;
        m_rgbHeld = 0;
        std::copy(m_rgb, m_rgb + 3, p.colours.begin() + ptrdiff_t(3 * cell(p, m_pixels)));
        if (m_rgb[0] == m_rgb[1] && m_rgb[1] == m_rgb[2])
            m_allColour = false;
        ++m_pixels;
    } else if (p.bits == 1 || p.format == 0 || p.format == 20) {
        for (int bit = 7; bit >= 0 && m_pixels < cells; --bit, ++m_pixels)
            p.indices[cell(p, m_pixels)] = uint8_t((byte >> bit) & 1);
    } else {
        p.indices[cell(p, m_pixels++)] = byte;
    }
    // A download that ends early leaves `complete` false.
    if (m_pixels == cells)
        p.complete = true;
}

size_t RtlPatterns::cell(const Pattern& p, size_t n) const
{
    // Pixels come row by row as sent; turned, a sent row becomes a stored column.
    const size_t w = size_t(p.width), h = size_t(p.height);
    const size_t sentWidth = m_orientation % 2 ? h : w;
    const size_t r = n / sentWidth, c = n % sentWidth;
    switch (m_orientation) {
    case 1:
        // For a stored 16 x 8 pattern, pixel 0 goes to cell 112 (bottom left), pixel 1 to 96 above
        // it, and pixel 8, starting the next sent row, to 113.
        return (h - 1 - c) * w + r;
    case 2:
        return (h - 1 - r) * w + (w - 1 - c);
    case 3:
        return c * w + (w - 1 - r);
    default:
        return r * w + c;
    }
}

void RtlPatterns::finish()
{
    const Pattern& p = m_patterns[m_current];
    // One pixel with equal components is enough to suppress this option.
    if (m_state == 3 && p.bits == 24 && m_allColour)
        m_graphics.rtlPatternOption(151, 1, 0);
    resetDownload();
}

void RtlPatterns::data(const uint8_t* bytes, size_t size, size_t announced)
{
    if (m_state == 0) {
        // The old pattern is lost here, even if the new header is then refused.
        m_patterns[m_current] = Pattern();
        m_announced = announced;
        m_consumed = m_headerBytes = 0;
        m_allColour = true;
        m_state = 2;
    }
    for (size_t i = 0; i < size && m_consumed < m_announced; ++i, ++m_consumed) {
        if (m_state == 2)
            header(bytes[i]);
        else if (m_state == 3)
            pixel(bytes[i]);
    }
    // An announced size of 0 ends at once, leaving the pattern empty.
    if (m_consumed >= m_announced)
        finish();
}
