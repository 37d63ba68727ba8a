#pragma once
// The base of every control: one visual element of a component, drawn into the window's back
// buffer with skin resources of its draw state and mouse state, never in WM_PAINT.
#include "toolkit/graphics/DoubleBuffer.h"
#include "toolkit/windows/Navigation.h"
#include "toolkit/windows/TextRun.h"

#include "plat/GdiPlus.h"

#include <string>
#include <vector>

namespace plat::mfc {
class CWnd;
}

namespace qelan {

class Component;

// Private window messages of the controls (posted, answered on the window's thread).
inline constexpr plat::UINT kMsgEnable = plat::WM_USER + 1;
inline constexpr plat::UINT kMsgShow = plat::WM_USER + 2;
inline constexpr plat::UINT kMsgPressed = plat::WM_USER + 16;
inline constexpr plat::UINT kMsgAcknowledge = plat::WM_USER + 48;
inline constexpr plat::UINT kMsgRedraw = plat::WM_USER + 50;

// Lets glyphs overhang the layout box; the platform layer has no name for it.
inline constexpr int kStringFormatNoFitBlackBox = 0x0004;

class Control : public IDraw, public INavigate {
public:
    Control(IDoubleBuffer* host, Component* owner);
    ~Control() override;

    // IDraw
    void SetRect(const RECT& rect) override { m_rect = rect; }
    const RECT* GetRect() override { return &m_rect; }
    int GetId() override { return 42; }
    void SetVisible(bool visible) override;
    void SetVisibleFlag(bool visible) override { m_visible = visible; }
    bool IsVisible() override { return m_visible; }
    bool TakeDirty() override;

    virtual void PostSetVisible(bool visible) { SetVisibleFlag(visible); }
    virtual void Redraw();
    virtual int GetContentWidth() { return 0; }
    // The owner component's tooltip, opened at a screen point for `window` and closed again.
    virtual void ShowTooltip(plat::mfc::CWnd* window, plat::POINT screenPoint);
    virtual void HideTooltip();
    virtual void LoadSkin() = 0;
    virtual void ApplyVisibility() { }
    // The colours, fonts and images of the control's state taken again from the skin.
    void ReloadResources() { LoadSkin(); }
    // The visible flag applied to the window.
    void UpdateWindowVisibility() { ApplyVisibility(); }
    // The row's marks (3 and 4 of the row states); the control is drawn again with them.
    virtual void SetStateFlag3(bool on);
    virtual void SetStateFlag4(bool on);

    // INavigate
    void Navigate(INavigate* from, int direction) override;
    bool TakeFocus(INavigate*, int) override { return IsVisible(); }
    bool IsFocusable() override { return true; }
    void SetKeyboardMode(bool on) override;
    bool IsKeyboardMode() override;

    RECT ToParentCoordinates(const RECT& in);
    Component* Owner() const { return m_owner; }
    IDoubleBuffer* Host() const { return m_host; }
    bool IsEnabledFlag() const { return m_enabled; }
    // The control's window, for those that have one.
    virtual plat::HWND ControlWindow() const { return nullptr; }

protected:
    plat::Gdiplus::Graphics* Graphics();
    // Start of a Draw: reloads the skin when the control is dirty, then the graphics to draw on
    // (null when there are none).
    plat::Gdiplus::Graphics* PrepareDraw();
    // As PrepareDraw, but null (and nothing reloaded) while the control is hidden.
    plat::Gdiplus::Graphics* BeginDraw() { return m_visible ? PrepareDraw() : nullptr; }
    // Fills the whole of `r` with one colour.
    static void FillRect(plat::Gdiplus::Graphics* g, const RECT& r, plat::Gdiplus::ARGB color);
    // Moves the window to `rect` (drawing-host coordinates) inside the parent pane's window;
    // with `zOrder` it also goes there among its siblings.
    void PlaceWindow(const RECT& rect, plat::HWND zOrder = nullptr);
    bool PlaceRect(const RECT& rect); // stores and places; false when unchanged
    // Copies the native window's image (WM_PRINT with `flags`) into `g`, its client area's
    // top-left corner at (x, y); y < 0 centres it vertically in the control rectangle. Answers
    // the client size, or (0, 0) when the window or its DC cannot be had.
    plat::SIZE CopyWindowImage(plat::Gdiplus::Graphics* g, int x, int y, plat::UINT flags);
    // Tab moves on, Shift+Tab back.
    void NavigateByTab();
    // Takes mouse state `state` (0 over, 2 away), hands it to the owner (marked dirty) and
    // draws again.
    void ShowMouseState(int state);

    IDoubleBuffer* m_host { nullptr };
    Component* m_owner { nullptr };
    int m_colorMode { 0 };
    bool m_enabled { true };
    bool m_stateFlag3 { false };
    bool m_stateFlag4 { false };
    bool m_visible { true };
    RECT m_rect { 0, 0, 0, 0 };
};

// Word-wraps formatted text to `maximumWidth`: one run per line, each flagged as a new line.
std::vector<TextRun> WrapFormattedText(const std::wstring& text, plat::Gdiplus::Graphics* graphics,
                                       plat::Gdiplus::Font* font, int maximumWidth);
// The height of one line of `font` ("Lyph").
int MeasureLineHeight(plat::Gdiplus::Graphics* graphics, plat::Gdiplus::Font* font);
bool SameRect(const RECT& a, const RECT& b);
// The signed point packed in a mouse message's lParam.
plat::POINT PointOf(plat::LPARAM l);
// Asks for WM_MOUSEHOVER (after 1 ms) and WM_MOUSELEAVE on `window`.
void TrackHover(plat::HWND window);
// Switches the visual styles of `window` off through the theme module; without the module there
// are none to switch off.
void SwitchVisualStylesOff(plat::HWND window);
// A GDI font of `font` as measured on `dc` (or on `window`'s DC), without antialiasing; null
// without a font.
plat::HFONT NativeFontOn(plat::Gdiplus::Font* font, plat::HDC dc);
plat::HFONT NativeFontOf(plat::Gdiplus::Font* font, plat::HWND window);
// Shows `window` on top of its siblings, or hides it at the bottom, without moving it.
void ShowInZOrder(plat::HWND window, bool visible);
// Whether the cursor lies strictly inside `window`'s screen rectangle (not on its edges).
bool CursorInside(plat::HWND window);
// Fills `r` on `dc` with one GDI colour.
void FillSolid(plat::HDC dc, const RECT& r, plat::COLORREF color);

} // namespace qelan
