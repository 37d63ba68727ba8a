#include "graphics/Dpi.h"

#include "plat/DebugOutput.h"
#include "plat/Gdi.h"
#include "plat/WinUser.h"

#include <mutex>
#include <string>

namespace qelan {
namespace {

struct DpiState {
    std::once_flag once;
    int maximumFactor { 0 };
    int x { 96 };
    int y { 96 };
};

DpiState& State()
{
    static DpiState state;
    return state;
}

const DpiState& Read()
{
    DpiState& s = State();
    std::call_once(s.once, [&s] {
        plat::HWND desktop = plat::GetDesktopWindow();
        plat::HDC dc = plat::GetDC(desktop);
        if (dc) {
            s.x = plat::GetDeviceCaps(dc, plat::LOGPIXELSX);
            s.y = plat::GetDeviceCaps(dc, plat::LOGPIXELSY);
            plat::ReleaseDC(desktop, dc);
        }
        if (s.x <= 0)
            s.x = 96;
        if (s.y <= 0)
            s.y = 96;
        std::wstring line = L"GetDeviceCaps x y: " + std::to_wstring(s.x) + L" " + std::to_wstring(s.y) + L"\n";
        plat::OutputDebugStringW(line.c_str());
        plat::MONITORINFO info;
        if (plat::GetMonitorInfoW(plat::MonitorFromWindow(desktop, plat::MONITOR_DEFAULTTOPRIMARY), &info)) {
            line = L"GetMonitorInfo width height: " + std::to_wstring(info.rcMonitor.right - info.rcMonitor.left) + L" "
                + std::to_wstring(info.rcMonitor.bottom - info.rcMonitor.top) + L"\n";
            plat::OutputDebugStringW(line.c_str());
        }
        if (s.maximumFactor > 0 && s.x >= s.maximumFactor * 96) {
            s.x = s.maximumFactor * 96;
            s.y = s.maximumFactor * 96;
        }
    });
    return s;
}

} // namespace

int DpiX() { return Read().x; }
int DpiY() { return Read().y; }

int ScaleX(int n)
{
    int dpi = DpiX();
    return dpi == 96 ? n : plat::MulDiv(n, dpi, 96);
}

int ScaleY(int n)
{
    int dpi = DpiY();
    return dpi == 96 ? n : plat::MulDiv(n, dpi, 96);
}

float ScaleFontX(float n) { return n * static_cast<float>(DpiX()) / 96.0f; }

int ScaleXOffset(int n) { return ScaleX(12) + n - 12; }

void SetMaximumScale(int factor) { State().maximumFactor = factor; }

} // namespace qelan
