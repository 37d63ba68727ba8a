#pragma once
// Pixel surfaces under device contexts, for the window system and its tests: a window's DC
// draws into the surface of its top-level window, shifted to the window and clipped to it.
#include "plat/Gdi.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat::gfx {

// 32-bit pixels, premultiplied ARGB in native order (0xAARRGGBB), rows top-down.
class Surface {
public:
    Surface(int width, int height);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Stride() const { return m_width * 4; }
    std::uint32_t* Pixels() { return m_pixels.data(); }
    const std::uint32_t* Pixels() const { return m_pixels.data(); }
    std::uint32_t Pixel(int x, int y) const;
    // New size; the pixels that still fit are kept, new ones are `fill`.
    void Resize(int width, int height, std::uint32_t fill = 0xFFFFFFFF);

private:
    int m_width;
    int m_height;
    std::vector<std::uint32_t> m_pixels;
};

// A DC drawing into `surface`: logical (0,0) at `origin`, nothing outside `clip` (surface
// coordinates). Released with DeleteDC.
HDC CreateSurfaceDC(std::shared_ptr<Surface> surface, POINT origin, RECT clip) noexcept;
// Where a DC draws: its surface, the surface position of logical (0, 0) and the clip
// (surface coordinates); false for an unknown DC.
bool DcTarget(HDC dc, std::shared_ptr<Surface>& surface, POINT& origin, RECT& clip) noexcept;
// The surface a memory DC draws into (its selected bitmap) or a surface DC's.
std::shared_ptr<Surface> SurfaceOf(HDC dc) noexcept;
std::shared_ptr<Surface> SurfaceOfBitmap(HBITMAP bitmap) noexcept;
// A bitmap over an existing surface.
HBITMAP CreateBitmapOnSurface(std::shared_ptr<Surface> surface) noexcept;

// Writes an 8-bit RGBA PNG (un-premultiplied); false on failure.
bool SavePng(const Surface& surface, const std::string& path);

// Dots per inch of the screen DCs (LOGPIXELSX/Y) and of the default GUI font's size.
void SetScreenDpi(int dpi) noexcept;
int ScreenDpi() noexcept;
// The screen size that HORZRES/VERTRES report.
void SetScreenSize(int width, int height) noexcept;

} // namespace plat::gfx
