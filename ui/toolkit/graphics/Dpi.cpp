/*
 * Reads the screen DPI on the first query, keeps it in file-level variables and scales the design
 * sizes from it. Each scaling helper goes through GetDpiX or GetDpiY, which call ReadScreenDpi, so
 * a caller needs no set-up. A cap works only if it is set before that first read or followed by
 * ResetScreenDpi. The last two functions fit windows to the work area.
 */
#include "toolkit/graphics/Dpi.h"

#include "plat/DebugOutput.h"
#include "plat/Gdi.h"
#include "plat/WinUser.h"

#include <algorithm>
#include <string>

namespace qelan {
namespace {

// Written by the metrics initialisation on the UI thread before any window exists.
int g_dpiX = 96;
int g_dpiY = 96;
bool g_read = false;
// 0 means no cap.
int g_cap = 0;

} // namespace

void SetMaximumScale(int factor) { g_cap = factor; }

void ReadScreenDpi()
{
    if (g_read)
        return;
    plat::HWND desktop = plat::GetDesktopWindow();
    if (plat::HDC dc = plat::GetDC(desktop)) {
        g_dpiX = plat::GetDeviceCaps(dc, plat::LOGPIXELSX);
        g_dpiY = plat::GetDeviceCaps(dc, plat::LOGPIXELSY);
        plat::ReleaseDC(desktop, dc);
        std::wstring line = L"GetDeviceCaps x y: " + std::to_wstring(g_dpiX) + L" " + std::to_wstring(g_dpiY);
        plat::OutputDebugStringW(line.c_str());
        plat::MONITORINFO info;
        if (plat::GetMonitorInfoW(plat::MonitorFromWindow(desktop, plat::MONITOR_DEFAULTTONEAREST), &info)) {
            line = L"GetMonitorInfo width height: " + std::to_wstring(info.rcMonitor.right - info.rcMonitor.left) + L" "
                + std::to_wstring(info.rcMonitor.bottom - info.rcMonitor.top);
            plat::OutputDebugStringW(line.c_str());
        }
    }
    // Only the horizontal DPI is tested, but both axes are set: with a cap of 2, a 288 dpi screen
    // becomes 192 by 192.
    if (g_cap != 0 && g_dpiX >= g_cap * 96) {
        g_dpiX = g_cap * 96;
        g_dpiY = g_cap * 96;
    }
    // Set even when no device context was available, so the 96 dpi defaults then stay without
    // another attempt.
    g_read = true;
}

void ResetScreenDpi() { g_read = false; }

int GetDpiX()
{
    ReadScreenDpi();
    return g_dpiX;
}

int GetDpiY()
{
    ReadScreenDpi();
    return g_dpiY;
}

int ScaleX(int n)
{
    int dpi = GetDpiX();
    // MulDiv rounds to nearest: 35 at 144 dpi is 52.5 and gives 53.
    return dpi == 96 ? n : plat::MulDiv(n, dpi, 96);
}

int ScaleY(int n)
{
    int dpi = GetDpiY();
    return dpi == 96 ? n : plat::MulDiv(n, dpi, 96);
}

float ScaleFontX(float x)
{
    int dpi = GetDpiX();
    return dpi == 96 ? x : static_cast<float>(dpi) * x / 96.0f;
}

float ScaleYf(float x)
{
    int dpi = GetDpiY();
    return dpi == 96 ? x : static_cast<float>(dpi) * x / 96.0f;
}

// At 192 dpi, 20 becomes 24 + 20 - 12 = 32 instead of 40.
int ScaleXOffset(int n) { return ScaleX(12) + n - 12; }

bool IsVeryHighDpi() { return GetDpiX() > 336; }

int GetMainDialogScrollHeight()
{
    plat::RECT work {};
    if (!plat::SystemParametersInfoW(plat::SPI_GETWORKAREA, 0, &work, 0))
        return 0;
    int h = work.bottom - work.top;
    auto X = ScaleX;
    auto Y = ScaleY;
    // The dialog's full height, 735 at 96 dpi.
    int full = 1 + Y(35) + 3 * Y(4) + 3 * X(4) + Y(4) + 2 * X(4) + 4 * Y(53) + Y(21) + Y(167) + Y(207) + Y(35) + Y(21);
    if (full <= h)
        return 0;
    // Without the four 53-pixel rows and some gaps, 506 at 96 dpi.
    int compact = full - 4 * Y(53) - 3 * X(4) - Y(4) - 1;
    if (compact <= h)
        return 3 * Y(4) + Y(21) + Y(167) + Y(207);
    // The fixed parts take 99 at 96 dpi, so a 500-pixel work area leaves 401. At 506 both branches
    // give 407, so the height does not jump between them.
    return h - 2 * X(4) - Y(35) - Y(21) - Y(35);
}

plat::POINT InsideWorkArea(int x, int y, int w, int h)
{
    plat::RECT target { x, y, x + w, y + h };
    plat::MONITORINFO info;
    if (!plat::GetMonitorInfoW(plat::MonitorFromRect(&target, plat::MONITOR_DEFAULTTONEAREST), &info))
        return plat::POINT { x, y };
    const plat::RECT& work = info.rcWork;
    // The left limit is applied last so that it wins: a 2000-wide window on a work area from 0 to
    // 1920 gets -80 from the min, then 0.
    x = std::max<int>(std::min<int>(x, work.right - w), work.left);
    y = std::max<int>(std::min<int>(y, work.bottom - h), work.top);
    return plat::POINT { x, y };
}

} // namespace qelan
