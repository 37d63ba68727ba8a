#include "toolkit/controls/Control.h"

#include "toolkit/components/Component.h"
#include "toolkit/graphics/GraphicalResourceManager.h"

#include "plat/Loader.h"
#include "plat/WinUser.h"

#include <memory>

namespace qelan {

namespace Gp = plat::Gdiplus;

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

plat::POINT PointOf(plat::LPARAM l)
{
    return plat::POINT { static_cast<short>(l & 0xFFFF), static_cast<short>((l >> 16) & 0xFFFF) };
}

void SwitchVisualStylesOff(plat::HWND window)
{
    if (plat::HMODULE theme = plat::LoadLibraryExW(L"UxTheme.DLL", plat::LOAD_WITH_ALTERED_SEARCH_PATH)) {
        using SetWindowThemeFunction = long (*)(plat::HWND, const wchar_t*, const wchar_t*);
        if (auto setTheme = reinterpret_cast<SetWindowThemeFunction>(plat::GetProcAddress(theme, "SetWindowTheme")))
            setTheme(window, L" ", L" ");
        plat::FreeLibrary(theme);
    }
}

void TrackHover(plat::HWND window)
{
    plat::TRACKMOUSEEVENT track;
    track.dwFlags = plat::TME_HOVER | plat::TME_LEAVE;
    track.hwndTrack = window;
    track.dwHoverTime = 1;
    plat::TrackMouseEvent(&track);
}

plat::HFONT NativeFontOn(Gp::Font* font, plat::HDC dc)
{
    constexpr plat::BYTE kNonAntialiasedQuality = 3;
    if (!font)
        return nullptr;
    plat::LOGFONTW logFont {};
    Gp::Graphics* graphics = CreateGraphics(dc);
    font->GetLogFontW(graphics, &logFont);
    DeleteGraphics(graphics);
    logFont.lfQuality = kNonAntialiasedQuality;
    return plat::CreateFontIndirectW(&logFont);
}

plat::HFONT NativeFontOf(Gp::Font* font, plat::HWND window)
{
    if (!font)
        return nullptr;
    plat::HDC dc = plat::GetDC(window);
    plat::HFONT native = NativeFontOn(font, dc);
    plat::ReleaseDC(window, dc);
    return native;
}

void ShowInZOrder(plat::HWND window, bool visible)
{
    plat::ShowWindow(window, visible ? plat::SW_SHOW : plat::SW_HIDE);
    plat::SetWindowPos(window, visible ? plat::HWND_TOP : plat::HWND_BOTTOM, 0, 0, 0, 0,
                       plat::SWP_NOMOVE | plat::SWP_NOSIZE | plat::SWP_NOACTIVATE);
}

bool CursorInside(plat::HWND window)
{
    plat::POINT cursor {};
    plat::GetCursorPos(&cursor);
    RECT r {};
    plat::GetWindowRect(window, &r);
    return r.left < cursor.x && cursor.x < r.right && r.top < cursor.y && cursor.y < r.bottom;
}

void FillSolid(plat::HDC dc, const RECT& r, plat::COLORREF color)
{
    plat::HBRUSH brush = plat::CreateSolidBrush(color);
    plat::FillRect(dc, &r, brush);
    plat::DeleteObject(brush);
}

Control::Control(IDoubleBuffer* host, Component* owner)
    : m_host(host)
    , m_owner(owner)
{
    if (m_owner)
        m_owner->AddControl(this);
    m_colorMode = CGraphicalResourceManager::GetInstance()->GetColorMode();
}

Control::~Control()
{
    if (m_owner)
        m_owner->RemoveControl(this);
}

void Control::SetVisible(bool visible)
{
    if (visible != m_visible) {
        m_visible = visible;
        ApplyVisibility();
    }
    Redraw();
}

void Control::SetStateFlag3(bool on)
{
    m_stateFlag3 = on;
    m_dirty = 1;
    Redraw();
}

void Control::SetStateFlag4(bool on)
{
    m_stateFlag4 = on;
    m_dirty = 1;
    Redraw();
}

void Control::NavigateByTab()
{
    bool shift = (plat::GetKeyState(plat::VK_SHIFT) & 0x8000) != 0;
    Navigate(this, shift ? kShiftTab : kTab);
}

void Control::ShowTooltip(plat::mfc::CWnd* window, plat::POINT screenPoint)
{
    if (m_owner)
        m_owner->CreateTooltip(window, screenPoint);
}

void Control::HideTooltip()
{
    if (m_owner)
        m_owner->DestroyTooltip();
}

void Control::ShowMouseState(int state)
{
    m_mouseState = state;
    if (m_owner) {
        m_owner->SetMouseState(state);
        m_owner->SetDirty(true);
    }
    m_dirty = 1;
    Redraw();
}

bool Control::TakeDirty()
{
    if (!m_dirty) {
        int mode = CGraphicalResourceManager::GetInstance()->GetColorMode();
        if (mode != m_colorMode) {
            m_dirty = 1;
            m_colorMode = mode;
        }
    }
    bool dirty = m_dirty != 0;
    m_dirty = 0;
    return dirty;
}

void Control::Redraw()
{
    if (m_host && m_host->IsDrawingDeferred())
        return;
    Draw();
    if (m_owner)
        m_owner->OnControlRedrawn();
    if (m_host)
        m_host->Present(this);
}

void Control::Navigate(INavigate*, int direction)
{
    if (m_owner)
        m_owner->Navigate(this, direction);
}

void Control::SetKeyboardMode(bool on)
{
    if (m_owner)
        m_owner->SetKeyboardMode(on);
}

bool Control::IsKeyboardMode() { return m_owner && m_owner->IsKeyboardMode(); }

RECT Control::ToParentCoordinates(const RECT& in)
{
    if (!m_owner)
        return in;
    RECT parent = m_owner->GetParentRect();
    return RECT { in.left - parent.left, in.top - parent.top, in.right - parent.left, in.bottom - parent.top };
}

Gp::Graphics* Control::Graphics() { return m_host ? m_host->GetGraphics(this) : nullptr; }

Gp::Graphics* Control::PrepareDraw()
{
    if (TakeDirty())
        LoadSkin();
    return Graphics();
}

void Control::FillRect(Gp::Graphics* g, const RECT& r, Gp::ARGB color)
{
    Gp::SolidBrush fill { Gp::Color(color) };
    g->FillRectangle(&fill, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void Control::PlaceWindow(const RECT& rect, plat::HWND zOrder)
{
    plat::HWND window = ControlWindow();
    if (!window || !plat::IsWindow(window))
        return;
    RECT r = ToParentCoordinates(rect);
    RECT client { 0, 0, 0, 0 };
    plat::HWND parent = plat::GetParent(window);
    if (parent)
        plat::GetClientRect(parent, &client);
    plat::SetWindowPos(window, zOrder, r.left + client.left, r.top + client.top, r.right - r.left, r.bottom - r.top,
                       (zOrder ? 0u : plat::SWP_NOZORDER) | plat::SWP_NOACTIVATE);
}

bool Control::PlaceRect(const RECT& rect)
{
    if (SameRect(rect, m_rect))
        return false;
    m_rect = rect;
    PlaceWindow(rect);
    return true;
}

plat::SIZE Control::CopyWindowImage(Gp::Graphics* g, int x, int y, plat::UINT flags)
{
    plat::HWND window = ControlWindow();
    if (!g || !window || !plat::IsWindow(window))
        return plat::SIZE { 0, 0 };
    plat::HDC dc = plat::GetDC(window);
    if (!dc)
        return plat::SIZE { 0, 0 };
    RECT client { 0, 0, 0, 0 };
    plat::GetClientRect(window, &client);
    int w = client.right - client.left, h = client.bottom - client.top;
    if (w > 0 && h > 0 && !(m_host && m_host->IsDrawingDeferred())) {
        plat::HDC memory = plat::CreateCompatibleDC(dc);
        plat::HBITMAP bitmap = plat::CreateCompatibleBitmap(dc, w, h);
        plat::HGDIOBJ old = plat::SelectObject(memory, bitmap);
        plat::SendMessageW(window, plat::WM_PRINT, reinterpret_cast<plat::WPARAM>(memory), static_cast<plat::LPARAM>(flags));
        plat::SelectObject(memory, old);
        if (y < 0)
            y = (m_rect.top + m_rect.bottom - h) / 2;
        std::unique_ptr<Gp::Bitmap> image(Gp::Bitmap::FromHBITMAP(bitmap, nullptr));
        if (image)
            g->DrawImage(image.get(), Gp::Rect(x, y, w, h));
        plat::DeleteObject(bitmap);
        plat::DeleteDC(memory);
    }
    plat::ReleaseDC(window, dc);
    return plat::SIZE { w, h };
}

std::vector<TextRun> WrapFormattedText(const std::wstring& text, Gp::Graphics* graphics, Gp::Font* font,
                                       int maximumWidth)
{
    std::vector<TextRun> lines;
    if (!graphics || !font)
        return lines;
    auto fits = [&](const std::wstring& candidate) {
        Gp::RectF box, unbounded;
        plat::GdipMeasureString(graphics, candidate.c_str(), static_cast<plat::INT>(candidate.size()), font,
                                &unbounded, nullptr, &box, nullptr, nullptr);
        return static_cast<int>(box.Width + 1.0f) <= maximumWidth;
    };
    for (const TextRun& run : ParseFormattedText(text)) {
        std::vector<std::wstring> words;
        std::wstring word;
        for (wchar_t c : run.text) {
            if (c == L' ') {
                words.push_back(word);
                word.clear();
            } else {
                word += c;
            }
        }
        words.push_back(word);
        std::wstring accepted, candidate;
        for (std::size_t i = 0; i < words.size();) {
            std::wstring next = candidate + words[i];
            if (fits(next)) {
                accepted = next;
                candidate = next + L" ";
                ++i;
            } else if (!accepted.empty()) {
                lines.push_back(TextRun { accepted, TextRun::kNewLine });
                accepted.clear();
                candidate.clear();
            } else {
                lines.push_back(TextRun { next, TextRun::kNewLine });
                accepted.clear();
                candidate.clear();
                ++i;
            }
        }
        if (!accepted.empty())
            lines.push_back(TextRun { accepted, TextRun::kNewLine });
        else if (run.text.empty())
            lines.push_back(TextRun { L"", TextRun::kNewLine });
    }
    return lines;
}

int MeasureLineHeight(Gp::Graphics* graphics, Gp::Font* font)
{
    if (!graphics || !font)
        return 0;
    Gp::StringFormat format;
    format.SetAlignment(Gp::StringAlignmentNear);
    format.SetLineAlignment(Gp::StringAlignmentNear);
    Gp::RectF box;
    graphics->MeasureString(L"Lyph", 4, font, Gp::RectF(0, 0, 0, 0), &format, &box);
    return static_cast<int>(box.Height);
}

} // namespace qelan
