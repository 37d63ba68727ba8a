// The screen the window system pretends to have: monitors, DPI, metrics, system colours and
// the settings SystemParametersInfoW reads and writes.
#include "WindowSystem.h"

#include "plat/UiDriver.h"

#include <algorithm>

namespace plat::win {

namespace {

constexpr COLORREF kStandardColors[kSysColorCount] = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
    RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
    RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(0, 120, 215),
    RGB(240, 240, 240),
};

constexpr COLORREF kHighContrastColors[kSysColorCount] = {
    RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(128, 0, 128),   RGB(0, 128, 0),     RGB(0, 0, 0),
    RGB(0, 0, 0),       RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(128, 128, 128), RGB(0, 128, 0),     RGB(0, 0, 0),       RGB(26, 235, 255),  RGB(0, 0, 0),
    RGB(0, 0, 0),       RGB(128, 128, 128), RGB(63, 242, 63),   RGB(255, 255, 255), RGB(255, 255, 255),
    RGB(192, 192, 192), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(0, 0, 0),
    RGB(0, 0, 0),       RGB(255, 255, 0),   RGB(128, 0, 128),   RGB(0, 128, 0),     RGB(128, 0, 128),
    RGB(0, 0, 0),
};

struct ScreenState {
    std::mutex mutex;
    ui::ScreenConfig config;
    HBRUSH brushes[kSysColorCount] {};
    std::vector<HBRUSH> retired; // handed out before a change; kept valid
};

ScreenState& State()
{
    static auto* s = [] {
        auto* st = new ScreenState;
        gfx::SetScreenDpi(96);
        return st;
    }();
    return *s;
}

COLORREF ColorLocked(const ScreenState& s, int index)
{
    if (index < 0 || index >= kSysColorCount)
        return 0;
    if (s.config.colorsSet && s.config.colors[index])
        return s.config.colors[index];
    return s.config.highContrast ? kHighContrastColors[index] : kStandardColors[index];
}

UINT PrimaryDpi(const ui::ScreenConfig& c)
{
    return c.monitors.empty() ? 96 : c.monitors.front().dpi;
}

int MonitorIndex(HMONITOR m) { return static_cast<int>(reinterpret_cast<std::uintptr_t>(m)) - 1; }
HMONITOR MonitorHandle(int index) { return reinterpret_cast<HMONITOR>(static_cast<std::uintptr_t>(index + 1)); }

} // namespace

int ScaleForDpi(int value96)
{
    UINT dpi;
    {
        std::lock_guard lock(State().mutex);
        dpi = PrimaryDpi(State().config);
    }
    return MulDiv(value96, static_cast<int>(dpi), 96);
}

COLORREF SysColor(int index)
{
    std::lock_guard lock(State().mutex);
    return ColorLocked(State(), index);
}

} // namespace plat::win

namespace plat::ui {

using namespace win;

void ConfigureScreen(const ScreenConfig& config)
{
    bool colorsChanged;
    {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        colorsChanged = s.config.highContrast != config.highContrast || s.config.colorsSet != config.colorsSet
            || !std::equal(std::begin(s.config.colors), std::end(s.config.colors), std::begin(config.colors));
        s.config = config;
        if (s.config.monitors.empty())
            s.config.monitors.push_back(Monitor {});
        for (auto& b : s.brushes)
            if (b) {
                s.retired.push_back(b);
                b = nullptr;
            }
        const Monitor& primary = s.config.monitors.front();
        gfx::SetScreenDpi(static_cast<int>(primary.dpi));
        gfx::SetScreenSize(primary.rect.right - primary.rect.left, primary.rect.bottom - primary.rect.top);
    }
    std::vector<HWND> tops;
    {
        std::lock_guard lock(Sys().mutex);
        tops = Sys().topLevels;
    }
    for (HWND h : tops)
        PostMessageW(h, colorsChanged ? WM_SYSCOLORCHANGE : WM_SETTINGCHANGE, 0, 0);
}

ScreenConfig CurrentScreen()
{
    std::lock_guard lock(State().mutex);
    return State().config;
}

} // namespace plat::ui

namespace plat {

using namespace win;

UINT GetDoubleClickTime() noexcept { return 500; }

int GetSystemMetrics(int index) noexcept
{
    EnsureBackendInstalled();
    ui::ScreenConfig c = ui::CurrentScreen();
    const ui::Monitor& m = c.monitors.front();
    auto scale = [&](int v) { return MulDiv(v, static_cast<int>(m.dpi), 96); };
    RECT virt = m.rect;
    for (const auto& x : c.monitors)
        UnionRect(&virt, &virt, &x.rect);
    switch (index) {
    case SM_CXSCREEN:
        return m.rect.right - m.rect.left;
    case SM_CYSCREEN:
        return m.rect.bottom - m.rect.top;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return scale(17);
    case SM_CYCAPTION:
        return scale(23);
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return scale(3);
    case SM_CXICON:
    case SM_CYICON:
        return scale(32);
    case SM_CYMENU:
        return scale(20);
    case SM_CXFRAME:
    case SM_CYFRAME:
        return scale(4);
    case SM_CXMINTRACK:
        return scale(136);
    case SM_CYMINTRACK:
        return scale(39);
    case SM_CXEDGE:
    case SM_CYEDGE:
        return scale(2);
    case SM_CXSMICON:
    case SM_CYSMICON:
        return scale(16);
    case SM_CXDRAG:
    case SM_CYDRAG:
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return scale(4);
    case SM_CXMENUCHECK:
        return scale(15);
    case SM_XVIRTUALSCREEN:
        return virt.left;
    case SM_YVIRTUALSCREEN:
        return virt.top;
    case SM_CXVIRTUALSCREEN:
        return virt.right - virt.left;
    case SM_CYVIRTUALSCREEN:
        return virt.bottom - virt.top;
    case SM_CMONITORS:
        return static_cast<int>(c.monitors.size());
    case SM_CXFULLSCREEN: // the client area of a maximised window on the primary monitor
        return m.work.right - m.work.left;
    case SM_CYFULLSCREEN:
        return m.work.bottom - m.work.top - scale(23);
    case SM_CXPADDEDBORDER:
        return scale(4);
    default:
        return 0;
    }
}

DWORD GetSysColor(int index) noexcept
{
    return SysColor(index);
}

HBRUSH GetSysColorBrush(int index) noexcept
{
    if (index < 0 || index >= kSysColorCount)
        return nullptr;
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (!s.brushes[index])
        s.brushes[index] = CreateSolidBrush(ColorLocked(s, index));
    return s.brushes[index];
}

BOOL SystemParametersInfoW(UINT action, UINT uiParam, void* pvParam, UINT) noexcept
{
    EnsureBackendInstalled();
    auto& s = State();
    std::lock_guard lock(s.mutex);
    switch (action) {
    case SPI_GETWORKAREA:
        if (!pvParam)
            return FALSE_;
        *static_cast<RECT*>(pvParam) = s.config.monitors.front().work;
        return TRUE_;
    case SPI_GETHIGHCONTRAST: {
        auto* hc = static_cast<HIGHCONTRASTW*>(pvParam);
        if (!hc || hc->cbSize != sizeof(HIGHCONTRASTW))
            return FALSE_;
        hc->dwFlags = s.config.highContrast ? HCF_HIGHCONTRASTON : 0;
        hc->lpszDefaultScheme = nullptr;
        return TRUE_;
    }
    case SPI_GETWHEELSCROLLLINES:
    case SPI_GETWHEELSCROLLCHARS: // one setting serves both directions
        if (!pvParam)
            return FALSE_;
        *static_cast<UINT*>(pvParam) = s.config.wheelScrollLines;
        return TRUE_;
    case SPI_GETMOUSEHOVERTIME:
        if (!pvParam)
            return FALSE_;
        *static_cast<UINT*>(pvParam) = s.config.hoverTimeMs;
        return TRUE_;
    case SPI_GETFOREGROUNDLOCKTIMEOUT:
        if (!pvParam)
            return FALSE_;
        *static_cast<DWORD*>(pvParam) = s.config.foregroundLockTimeout;
        return TRUE_;
    case SPI_SETFOREGROUNDLOCKTIMEOUT:
        // The value travels in pvParam itself.
        s.config.foregroundLockTimeout = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(pvParam));
        (void)uiParam;
        return TRUE_;
    default:
        return FALSE_;
    }
}

HMONITOR MonitorFromPoint(POINT point, DWORD flags) noexcept
{
    EnsureBackendInstalled();
    ui::ScreenConfig c = ui::CurrentScreen();
    int best = -1;
    long bestDistance = -1;
    for (std::size_t i = 0; i < c.monitors.size(); ++i) {
        const RECT& r = c.monitors[i].rect;
        if (PtInRect(&r, point))
            return MonitorHandle(static_cast<int>(i));
        long dx = point.x < r.left ? r.left - point.x : point.x >= r.right ? point.x - r.right + 1 : 0;
        long dy = point.y < r.top ? r.top - point.y : point.y >= r.bottom ? point.y - r.bottom + 1 : 0;
        long d = dx * dx + dy * dy;
        if (bestDistance < 0 || d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    if (flags == MONITOR_DEFAULTTONULL)
        return nullptr;
    return MonitorHandle(flags == MONITOR_DEFAULTTONEAREST && best >= 0 ? best : 0);
}

HMONITOR MonitorFromRect(const RECT* rect, DWORD flags) noexcept
{
    EnsureBackendInstalled();
    if (!rect)
        return nullptr;
    ui::ScreenConfig c = ui::CurrentScreen();
    int best = -1;
    long bestArea = 0;
    for (std::size_t i = 0; i < c.monitors.size(); ++i) {
        RECT inter;
        if (IntersectRect(&inter, rect, &c.monitors[i].rect)) {
            long area = static_cast<long>(inter.right - inter.left) * (inter.bottom - inter.top);
            if (area > bestArea) {
                bestArea = area;
                best = static_cast<int>(i);
            }
        }
    }
    if (best >= 0)
        return MonitorHandle(best);
    return MonitorFromPoint(POINT { (rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2 }, flags);
}

HMONITOR MonitorFromWindow(HWND window, DWORD flags) noexcept
{
    RECT r;
    if (!GetWindowRect(window, &r))
        return flags == MONITOR_DEFAULTTONULL ? nullptr : MonitorHandle(0);
    return MonitorFromRect(&r, flags);
}

BOOL GetMonitorInfoW(HMONITOR monitor, MONITORINFO* info) noexcept
{
    EnsureBackendInstalled();
    ui::ScreenConfig c = ui::CurrentScreen();
    int i = MonitorIndex(monitor);
    if (!info || info->cbSize < sizeof(MONITORINFO) || i < 0 || i >= static_cast<int>(c.monitors.size()))
        return FALSE_;
    info->rcMonitor = c.monitors[static_cast<std::size_t>(i)].rect;
    info->rcWork = c.monitors[static_cast<std::size_t>(i)].work;
    info->dwFlags = i == 0 ? MONITORINFOF_PRIMARY : 0;
    return TRUE_;
}

UINT GetDpiForWindow(HWND window) noexcept
{
    EnsureBackendInstalled();
    ui::ScreenConfig c = ui::CurrentScreen();
    int i = MonitorIndex(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY));
    if (i < 0 || i >= static_cast<int>(c.monitors.size()))
        return 96;
    return c.monitors[static_cast<std::size_t>(i)].dpi;
}

} // namespace plat
