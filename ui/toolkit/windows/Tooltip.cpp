#include "toolkit/windows/Tooltip.h"

#include "toolkit/controls/Control.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/GraphicalResourceManager.h"

#include "plat/Controls.h"

#include <algorithm>

namespace qelan {

namespace {

constexpr plat::UINT kLinesFormat = 0x14;  // DT_VCENTER | DT_WORDBREAK
constexpr plat::UINT kSingleFormat = 0x34; // DT_VCENTER | DT_WORDBREAK | DT_SINGLELINE
const wchar_t* const kTooltipClass = L"QelanTooltip";

plat::COLORREF ColourOf(unsigned element)
{
    plat::Gdiplus::ARGB c = CGraphicalResourceManager::GetInstance()->GetGdiplusColor(element, 1, 2);
    return static_cast<plat::COLORREF>(((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16));
}

void RegisterTooltipClass()
{
    plat::WNDCLASSW wc {};
    wc.lpfnWndProc = plat::DefWindowProcW;
    wc.lpszClassName = kTooltipClass;
    plat::RegisterClassW(&wc); // a second registration fails harmlessly
}

} // namespace

BEGIN_MESSAGE_MAP(Tooltip, plat::mfc::CWnd)
ON_MESSAGE(plat::WM_TIMER, OnTimerMsg)
ON_MESSAGE(plat::WM_PAINT, OnPaintMsg)
ON_MESSAGE(plat::WM_ERASEBKGND, OnEraseMsg)
END_MESSAGE_MAP()

Tooltip::Tooltip(std::wstring text, plat::POINT anchor, plat::mfc::CWnd* owner)
    : m_owner(owner)
    , m_text(std::move(text))
    , m_anchor(anchor)
{
    m_textColour = ColourOf(87);
    m_backgroundColour = ColourOf(0x8000002Fu);
    m_font.reset(CGraphicalResourceManager::GetInstance()->GetFont(87, 1, 2));
}

Tooltip::~Tooltip()
{
    if (m_hWnd && plat::IsWindow(m_hWnd))
        DestroyWindow();
    if (m_gdiFont)
        plat::DeleteObject(m_gdiFont);
}

RECT Tooltip::MeasureText(plat::HDC dc, RECT start)
{
    if (m_text.find(L'\n') == std::wstring::npos) {
        m_drawFormat = kSingleFormat;
        RECT r = start;
        plat::DrawTextW(dc, m_text.c_str(), -1, &r, plat::DT_CALCRECT | plat::DT_SINGLELINE | plat::DT_WORDBREAK | plat::DT_VCENTER);
        return r;
    }
    m_drawFormat = kLinesFormat;
    RECT widest { 0, 0, 0, 0 };
    std::size_t from = 0;
    while (from <= m_text.size()) {
        std::size_t end = m_text.find(L'\n', from);
        std::wstring line = m_text.substr(from, end == std::wstring::npos ? std::wstring::npos : end - from);
        RECT r { start.left, start.top, start.left, start.top };
        plat::DrawTextW(dc, line.c_str(), -1, &r, plat::DT_CALCRECT | plat::DT_SINGLELINE | m_drawFormat);
        if (r.right - r.left > widest.right - widest.left)
            widest = r;
        if (end == std::wstring::npos)
            break;
        from = end + 1;
    }
    return widest;
}

int Tooltip::Create()
{
    RegisterTooltipClass();
    if (!CreateEx(plat::WS_EX_TOOLWINDOW | plat::WS_EX_TOPMOST, kTooltipClass, L"", plat::WS_POPUP | plat::WS_BORDER,
                  RECT { 0, 0, 10, 10 }, m_owner, 0))
        return 0;
    plat::HDC dc = plat::GetDC(m_hWnd);
    if (m_gdiFont)
        plat::DeleteObject(m_gdiFont);
    m_gdiFont = NativeFontOn(m_font.get(), dc);
    plat::HGDIOBJ old = m_gdiFont ? plat::SelectObject(dc, m_gdiFont) : nullptr;
    RECT r = MeasureText(dc, RECT { 0, 0, 0, 0 });
    int width = r.right - r.left;
    RECT sized { 0, 0, width, 0 };
    plat::DrawTextW(dc, m_text.c_str(), -1, &sized, static_cast<plat::UINT>(m_drawFormat) | plat::DT_CALCRECT);
    int height = sized.bottom - sized.top;
    if (old)
        plat::SelectObject(dc, old);
    plat::ReleaseDC(m_hWnd, dc);
    // Borders come on top of the text's extent.
    RECT frame { 0, 0, width + 6, height };
    plat::AdjustWindowRectEx(&frame, plat::WS_POPUP | plat::WS_BORDER, 0, plat::WS_EX_TOOLWINDOW | plat::WS_EX_TOPMOST);
    int w = frame.right - frame.left, h = frame.bottom - frame.top;
    int left = m_anchor.x + 3, top = m_anchor.y + m_verticalOffset + 3;
    // Inside the work area of the anchor's monitor: moved left at the right edge, above the
    // anchor at the bottom edge, never before the area's left or top.
    plat::MONITORINFO info;
    if (plat::GetMonitorInfoW(plat::MonitorFromPoint(m_anchor, plat::MONITOR_DEFAULTTONEAREST), &info)) {
        const RECT& work = info.rcWork;
        if (left + w > work.right)
            left = work.right - w;
        if (top + h > work.bottom)
            top = m_anchor.y - 3 - h;
        left = std::max<int>(left, work.left);
        top = std::max<int>(top, work.top);
    }
    bool placed = SetWindowPos(nullptr, left, top, w, h, plat::SWP_NOZORDER | plat::SWP_NOACTIVATE);
    SetTimer(m_timerId, kTooltipDelayMs);
    return placed ? 1 : 0;
}

plat::LRESULT Tooltip::OnTimerMsg(plat::WPARAM w, plat::LPARAM l)
{
    if (w != m_timerId)
        return DefWindowProc(plat::WM_TIMER, w, l);
    ShowWindow(plat::SW_SHOWNOACTIVATE);
    KillTimer(m_timerId);
    return 0;
}

bool Tooltip::PreTranslateMessage(plat::MSG* message)
{
    bool result = CWnd::PreTranslateMessage(message);
    if (message->message == plat::WM_KEYDOWN && m_hWnd) {
        KillTimer(m_timerId);
        ShowWindow(plat::SW_HIDE);
        if (plat::HWND focus = plat::GetFocus()) {
            plat::SetFocus(focus);
            plat::PostMessageW(focus, plat::WM_KEYDOWN, message->wParam, 0);
        }
    }
    return result;
}

plat::LRESULT Tooltip::OnEraseMsg(plat::WPARAM, plat::LPARAM) { return 1; }

plat::LRESULT Tooltip::OnPaintMsg(plat::WPARAM, plat::LPARAM)
{
    plat::PAINTSTRUCT ps;
    plat::HDC dc = plat::BeginPaint(m_hWnd, &ps);
    RECT client {};
    GetClientRect(&client);
    FillSolid(dc, client, m_backgroundColour);
    plat::SetTextColor(dc, m_textColour);
    plat::SetBkMode(dc, plat::TRANSPARENT);
    plat::HGDIOBJ old = m_gdiFont ? plat::SelectObject(dc, m_gdiFont) : nullptr;
    client.left += 2;
    client.right -= 1;
    plat::DrawTextW(dc, m_text.c_str(), -1, &client, static_cast<plat::UINT>(m_drawFormat));
    if (old)
        plat::SelectObject(dc, old);
    plat::EndPaint(m_hWnd, &ps);
    return 0;
}

// Information window.

namespace {

constexpr int kInfoMargin = 26, kInfoTop = 10, kInfoLine = 13;

} // namespace

BEGIN_MESSAGE_MAP(InfoWindow, plat::mfc::CWnd)
ON_MESSAGE(plat::WM_PAINT, OnPaintMsg)
ON_MESSAGE(plat::WM_ERASEBKGND, OnEraseMsg)
END_MESSAGE_MAP()

InfoWindow::InfoWindow(std::wstring text, plat::POINT position, plat::mfc::CWnd* parent)
    : m_parent(parent)
    , m_text(std::move(text))
    , m_position(position)
{
    auto* skin = CGraphicalResourceManager::GetInstance();
    m_background = skin->GetColor(0x80000030u, 1, 2);
    m_textColour = skin->GetGdiplusColor(88, 1, 2);
    m_font.reset(skin->GetFont(88, 1, 2));
    m_icon.reset(skin->GetImage(3040, 1, 1, 2));
}

InfoWindow::~InfoWindow()
{
    if (m_hWnd && plat::IsWindow(m_hWnd))
        DestroyWindow();
}

int InfoWindow::MeasureHeight()
{
    plat::HDC dc = plat::GetDC(m_hWnd);
    if (!dc)
        return 0;
    plat::Gdiplus::Graphics* g = CreateGraphics(dc);
    auto lines = WrapFormattedText(m_text, g, m_font.get(), kInfoWidth - 2 * kInfoMargin);
    DeleteGraphics(g);
    plat::ReleaseDC(m_hWnd, dc);
    return static_cast<int>(lines.size()) * kInfoLine + 2 * kInfoTop;
}

void InfoWindow::Place(int height)
{
    RECT p { 0, 0, 0, 0 };
    if (m_parent && m_parent->m_hWnd)
        plat::GetWindowRect(m_parent->m_hWnd, &p);
    m_placedAtPoint = p.right >= m_position.x + kInfoWidth && p.bottom >= m_position.y + height;
    if (m_placedAtPoint)
        m_origin = m_position;
    else
        m_origin = plat::POINT { m_position.x + ScaleX(16) + 2 + 6 - kInfoWidth, m_position.y + ScaleY(16) + 2 + 6 - height };
}

int InfoWindow::Show()
{
    RegisterTooltipClass();
    if (!CreateEx(plat::WS_EX_LAYERED | plat::WS_EX_TOOLWINDOW, kTooltipClass, L"", plat::WS_POPUP | plat::WS_BORDER,
                  RECT { 0, 0, kInfoWidth, 10 }, m_parent, 0))
        return 0;
    plat::SetLayeredWindowAttributes(m_hWnd, 0xFFFFFF, 242, plat::LWA_ALPHA | plat::LWA_COLORKEY);
    int height = MeasureHeight();
    Place(height);
    SetWindowPos(nullptr, m_origin.x, m_origin.y, kInfoWidth, height, plat::SWP_SHOWWINDOW | plat::SWP_NOZORDER);
    return 1;
}

plat::LRESULT InfoWindow::OnPaintMsg(plat::WPARAM, plat::LPARAM)
{
    plat::PAINTSTRUCT ps;
    plat::HDC dc = plat::BeginPaint(m_hWnd, &ps);
    RECT client {};
    GetClientRect(&client);
    FillSolid(dc, client, m_background);
    int w = client.right, h = client.bottom;
    plat::Gdiplus::Graphics* g = CreateGraphics(dc);
    if (m_icon) {
        int x = m_placedAtPoint ? 1 : w - ScaleX(16) - 7, y = m_placedAtPoint ? 5 : h - ScaleY(16) - 3;
        g->DrawImage(m_icon.get(), plat::Gdiplus::Rect(x, y, ScaleX(16), ScaleY(16)));
    }
    RECT text { kInfoMargin, kInfoTop, w - kInfoMargin, h - kInfoTop };
    auto lines = WrapFormattedText(m_text, g, m_font.get(), text.right - text.left);
    std::size_t room = static_cast<std::size_t>(std::max<int>(0, (text.bottom - text.top) / kInfoLine));
    plat::Gdiplus::SolidBrush brush2 { plat::Gdiplus::Color(m_textColour) };
    for (std::size_t i = 0; i < lines.size() && i < room && m_font; ++i)
        g->DrawString(lines[i].text.c_str(), static_cast<plat::INT>(lines[i].text.size()), m_font.get(),
                      plat::Gdiplus::PointF(plat::Gdiplus::REAL(text.left), plat::Gdiplus::REAL(text.top + static_cast<int>(i) * kInfoLine)),
                      &brush2);
    DeleteGraphics(g);
    plat::EndPaint(m_hWnd, &ps);
    return 0;
}

} // namespace qelan
