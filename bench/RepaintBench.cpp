// Repainting an 800 x 600 window whose WM_PAINT draws 200 text runs and 50 images, through
// the window system (invalidate, WM_ERASEBKGND, WM_PAINT into the window's surface), with GDI
// and with GDI+.
#include "plat/GdiPlus.h"
#include "plat/UiDriver.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

using namespace plat;

namespace {

struct Scene {
    HBITMAP images[50] {};
    Gdiplus::Bitmap* plusImages[50] {};
    HFONT font { nullptr };
    bool plus { false };
};
// The window procedure has no parameter for the scene and finds it here, so it must be set before
// the window is created and can receive WM_PAINT.
Scene* g_scene = nullptr;

LRESULT Proc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return DefWindowProcW(h, message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (g_scene->plus) {
        // The graphics object lives only within this branch, so it is gone before EndPaint gives
        // up the device context it draws on.
        Gdiplus::Graphics g(dc);
        // Font and brush are made anew in each paint, whereas the GDI branch uses a font made once
        // in Repaint, so the GDI+ time includes their creation.
        Gdiplus::Font font(L"Tahoma", 11, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
        Gdiplus::SolidBrush brush(Gdiplus::Color(255, 20, 20, 20));
        for (int i = 0; i < 200; ++i) {
            std::wstring run = L"Media size A" + std::to_wstring(i % 5) + L" sheet " + std::to_wstring(i);
            g.DrawString(run.c_str(), -1, &font, Gdiplus::PointF { float(10 + (i % 4) * 190), float(10 + (i / 4) * 11) }, &brush);
        }
        for (int i = 0; i < 50; ++i)
            g.DrawImage(g_scene->plusImages[i], (i % 10) * 78 + 10, 560 - (i / 10) * 34);
    } else {
        HGDIOBJ old = SelectObject(dc, g_scene->font);
        SetBkMode(dc, TRANSPARENT);
        for (int i = 0; i < 200; ++i) {
            std::wstring run = L"Media size A" + std::to_wstring(i % 5) + L" sheet " + std::to_wstring(i);
            // Four columns 190 apart and 50 rows 11 apart, the same grid as in the GDI+ branch.
            // Run 199 gets the rectangle from (580, 549) to (770, 560), still inside the window.
            RECT r { 10 + (i % 4) * 190, 10 + (i / 4) * 11, 200 + (i % 4) * 190, 21 + (i / 4) * 11 };
            DrawTextW(dc, run.c_str(), -1, &r, DT_SINGLELINE | DT_NOPREFIX);
        }
        HDC mem = CreateCompatibleDC(dc);
        for (int i = 0; i < 50; ++i) {
            HGDIOBJ prev = SelectObject(mem, g_scene->images[i]);
            BitBlt(dc, (i % 10) * 78 + 10, 560 - (i / 10) * 34, 32, 32, mem, 0, 0, SRCCOPY);
            // Takes the image out of the memory context again, since a bitmap still selected into
            // a context cannot be deleted later.
            SelectObject(mem, prev);
        }
        DeleteDC(mem);
        SelectObject(dc, old);
    }
    EndPaint(h, &ps);
    return 0;
}

void Repaint(benchmark::State& state, bool plus)
{
    auto root = std::filesystem::temp_directory_path() / ("qel-bench-ui-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    ::setenv("QEL_PLATFORM_ROOT", root.c_str(), 1);
    Scene scene;
    scene.plus = plus;
    g_scene = &scene;
    for (int i = 0; i < 50; ++i) {
        scene.images[i] = CreateCompatibleBitmap(nullptr, 32, 32);
        scene.plusImages[i] = new Gdiplus::Bitmap(32, 32);
        // The product wraps at 32 bits and the shift clears its top byte, so the alpha stays 0xFF:
        // pixel 1 becomes 0xFF9E3779.
        for (int p = 0; p < 32 * 32; ++p)
            scene.plusImages[i]->Pixels()[static_cast<std::size_t>(p)] = 0xFF000000u | static_cast<unsigned>(p * 2654435761u >> 8);
    }
    LOGFONTW lf {};
    // A negative height asks for a character height of 11 pixels, not a cell height, matching the
    // 11 pixel font of the GDI+ branch.
    lf.lfHeight = -11;
    scene.font = CreateFontIndirectW(&lf);
    WNDCLASSW wc {};
    wc.lpfnWndProc = Proc;
    wc.hbrBackground = reinterpret_cast<void*>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = L"RepaintBench";
    RegisterClassW(&wc);
    HWND h = CreateWindowExW(0, L"RepaintBench", L"", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr,
                             nullptr);
    // Gets the messages from creating the window, including its first paint, out of the way before
    // timing starts.
    ui::PumpUntilIdle();
    for (auto _ : state) {
        // Asking for an erase makes the background part of each repaint. UpdateWindow then sends
        // WM_PAINT directly, so the painting is finished within the iteration.
        InvalidateRect(h, nullptr, TRUE_);
        UpdateWindow(h);
    }
    // The window goes first: its class cannot be unregistered while it exists, and its procedure
    // uses the images and font deleted below.
    DestroyWindow(h);
    UnregisterClassW(L"RepaintBench", nullptr);
    for (int i = 0; i < 50; ++i) {
        DeleteObject(scene.images[i]);
        delete scene.plusImages[i];
    }
    DeleteObject(scene.font);
    std::filesystem::remove_all(root);
}

void BM_RepaintGdi(benchmark::State& state) { Repaint(state, false); }
void BM_RepaintGdiPlus(benchmark::State& state) { Repaint(state, true); }
BENCHMARK(BM_RepaintGdi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintGdiPlus)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
