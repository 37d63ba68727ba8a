#pragma once
// A minimal 32-bit device-independent bitmap: pixels set one by one, bottom-up rows, drawn
// with SetDIBitsToDevice.
#include "plat/Gdi.h"

#include <cstdint>
#include <memory>

namespace qelan {

#pragma pack(push, 1)
struct BitmapFileHeader {
    std::uint16_t type { 19778 }; // "BM"
    std::uint32_t size { 54 };
    std::uint16_t reserved1 { 0 };
    std::uint16_t reserved2 { 0 };
    std::uint32_t offBits { 54 };
};
#pragma pack(pop)
static_assert(sizeof(BitmapFileHeader) == 14);

class CBitmapEx {
public:
    CBitmapEx() = default;
    virtual ~CBitmapEx() = default;
    CBitmapEx(const CBitmapEx&) = delete;
    CBitmapEx& operator=(const CBitmapEx&) = delete;

    // Negative sizes count as 0; the new buffer is not cleared.
    void Create(int width, int height);
    // Clamped into the bitmap; COLORREF 0x00BBGGRR stored as 0x00RRGGBB.
    void SetPixel(int x, int y, plat::COLORREF colour);
    void Draw(plat::HDC dc, int x, int y);
    // Paints at the origin.
    void OnRuror(plat::HDC dc) { Draw(dc, 0, 0); }

    const BitmapFileHeader& FileHeader() const { return m_fileHeader; }
    const plat::BITMAPINFOHEADER& InfoHeader() const { return m_info.bmiHeader; }
    const std::uint8_t* Bits() const { return m_buffer.get(); }
    int ImageSize() const { return m_imageSize; }

private:
    BitmapFileHeader m_fileHeader;
    plat::BITMAPINFO m_info {};
    int m_bytesPerLine { 0 };
    int m_bytesPerPixel { 4 };
    int m_imageSize { 0 };
    std::unique_ptr<std::uint8_t[]> m_buffer;
    plat::HBITMAP m_bitmap { nullptr };
};

} // namespace qelan
