/*
 * Holds a 32-bit image in memory and puts it on a device context: Create sizes the buffer and
 * fills both headers, SetPixel writes into that buffer, and Draw copies the image out. Until
 * Create has run there is no buffer, and both SetPixel and Draw return without effect.
 */
#include "toolkit/graphics/BitmapEx.h"

#include <algorithm>
#include <cstring>

namespace qelan {

void CBitmapEx::Create(int width, int height)
{
    m_buffer.reset();
    width = std::max(width, 0);
    height = std::max(height, 0);
    m_bytesPerPixel = 4;
    m_bytesPerLine = width * 4;
    m_imageSize = m_bytesPerLine * height;
    m_fileHeader = BitmapFileHeader {};
    // 54 is the 14-byte file header plus the 40-byte info header: a 10 x 5 bitmap has 40-byte
    // lines, 200 bytes of pixels and a size of 254.
    m_fileHeader.size = static_cast<std::uint32_t>(m_imageSize) + 54;
    plat::BITMAPINFOHEADER& h = m_info.bmiHeader;
    h = plat::BITMAPINFOHEADER {};
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = 32;
    h.biCompression = plat::BI_RGB;
    m_buffer.reset(new std::uint8_t[static_cast<std::size_t>(m_imageSize)]);
}

void CBitmapEx::SetPixel(int x, int y, plat::COLORREF colour)
{
    int width = m_info.bmiHeader.biWidth, height = m_info.bmiHeader.biHeight;
    // A 0 x 0 bitmap still has a non-null buffer, and clamp needs an upper bound of at least 0, so
    // empty sizes leave here.
    if (!m_buffer || width == 0 || height == 0)
        return;
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    std::uint32_t c = colour;
    std::uint32_t word = ((c << 16) & 0xFFFFFFu) | ((c >> 16) & 0xFFu) | (c & 0xFF00u);
    // Row 0 is last in memory: with height 5 and 40-byte lines, pixel (2, 0) lies at 4 * 40 + 8 =
    // 168.
    std::size_t at = static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(m_bytesPerLine)
        + static_cast<std::size_t>(x) * 4;
    std::memcpy(m_buffer.get() + at, &word, 4); // little-endian: B, G, R, 0
}

void CBitmapEx::Draw(plat::HDC dc, int x, int y)
{
    if (!m_buffer)
        return;
    int width = m_info.bmiHeader.biWidth, height = m_info.bmiHeader.biHeight;
    if (m_bitmap) {
        plat::HDC memory = plat::CreateCompatibleDC(dc);
        plat::HGDIOBJ old = plat::SelectObject(memory, m_bitmap);
        plat::BitBlt(dc, x, y, width, height, memory, 0, 0, plat::SRCCOPY);
        plat::SelectObject(memory, old);
        plat::DeleteDC(memory);
        return;
    }
    plat::SetDIBitsToDevice(dc, x, y, static_cast<plat::DWORD>(width), static_cast<plat::DWORD>(height), 0, 0, 0,
                            static_cast<plat::UINT>(height), m_buffer.get(), &m_info, plat::DIB_RGB_COLORS);
}

} // namespace qelan
