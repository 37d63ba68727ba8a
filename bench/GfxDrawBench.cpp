// Many small drawing calls on a large target: a 1600 x 1200 DIB section in a memory DC (GDI)
// and a 1600 x 1200 GDI+ bitmap (the toolkit's double buffer), each round 100 fills, 100
// lines, 100 short texts and 20 small blits/images; then presenting a 200 x 100 part of the
// GDI+ bitmap on a DC. Time per round: it should follow what is drawn, not the target's size
// (the `size` argument doubles the target's sides).
#include "plat/GdiPlus.h"
#include "plat/GdiSurface.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace plat;

namespace {

constexpr int kOps = 100;

BITMAPINFO Header(int width, int height)
{
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

void BM_GdiDibSection(benchmark::State& state)
{
    const int width = 1600 * static_cast<int>(state.range(0)), height = 1200 * static_cast<int>(state.range(0));
    BITMAPINFO info = Header(width, height);
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldBitmap = SelectObject(dc, dib);
    HBRUSH brush = CreateSolidBrush(RGB(30, 120, 200));
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(200, 40, 40));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    SetBkMode(dc, TRANSPARENT);
    const std::wstring text = L"Media size A4";
    for (auto _ : state) {
        for (int i = 0; i < kOps; ++i) {
            const int x = (i * 37) % (width - 60), y = (i * 53) % (height - 30);
            RECT r { x, y, x + 24, y + 12 };
            FillRect(dc, &r, brush);
            MoveToEx(dc, x, y + 20, nullptr);
            LineTo(dc, x + 40, y + 24);
            ExtTextOutW(dc, x, y, 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
            if (i % 5 == 0)
                BitBlt(dc, x + 30, y, 16, 16, dc, x, y, SRCCOPY); // within the one bitmap
        }
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBitmap);
    DeleteObject(pen);
    DeleteObject(brush);
    DeleteDC(dc);
    DeleteObject(dib);
    state.SetItemsProcessed(state.iterations() * (3 * kOps + kOps / 5));
}

void BM_GdiPlusBitmap(benchmark::State& state)
{
    const int width = 1600 * static_cast<int>(state.range(0)), height = 1200 * static_cast<int>(state.range(0));
    Gdiplus::Bitmap target(width, height);
    Gdiplus::Bitmap icon(16, 16);
    for (std::size_t p = 0; p < icon.Pixels().size(); ++p)
        icon.Pixels()[p] = (p % 3 ? 0x80000000u : 0xFF000000u) | static_cast<unsigned>(p * 2654435761u >> 8);
    Gdiplus::Graphics g(static_cast<Gdiplus::Image*>(&target));
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    Gdiplus::SolidBrush brush(Gdiplus::Color(255, 30, 120, 200));
    Gdiplus::SolidBrush ink(Gdiplus::Color(255, 20, 20, 20));
    Gdiplus::Pen pen(Gdiplus::Color(255, 200, 40, 40), 1);
    Gdiplus::Font font(L"Tahoma", 11, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    const std::wstring text = L"Media size A4";
    for (auto _ : state) {
        for (int i = 0; i < kOps; ++i) {
            const int x = (i * 37) % (width - 60), y = (i * 53) % (height - 30);
            g.FillRectangle(&brush, x, y, 24, 12);
            g.DrawLine(&pen, x, y + 20, x + 40, y + 24);
            g.DrawString(text.c_str(), -1, &font, Gdiplus::PointF { float(x), float(y) }, &ink);
            if (i % 5 == 0)
                g.DrawImage(&icon, x + 30, y);
        }
    }
    state.SetItemsProcessed(state.iterations() * (3 * kOps + kOps / 5));
}

// The toolkit's present: a part of its double buffer onto a window's DC.
void BM_GdiPlusPresentPart(benchmark::State& state)
{
    const int width = 1600 * static_cast<int>(state.range(0)), height = 1200 * static_cast<int>(state.range(0));
    Gdiplus::Bitmap buffer(width, height);
    auto surface = std::make_shared<gfx::Surface>(width, height);
    HDC dc = gfx::CreateSurfaceDC(surface, POINT {}, RECT { 0, 0, width, height });
    for (auto _ : state) {
        Gdiplus::Graphics g(dc);
        g.DrawImage(&buffer, Gdiplus::Rect(300, 200, 200, 100), 300, 200, 200, 100, Gdiplus::UnitPixel);
    }
    DeleteDC(dc);
}

BENCHMARK(BM_GdiDibSection)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GdiPlusBitmap)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GdiPlusPresentPart)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
