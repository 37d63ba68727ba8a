#pragma once
// The hover help pop-up: a borderless window sized to its text (one line, or one line per line
// feed) that opens a little below its anchor, shows itself after 500 ms and stays inside the
// work area of the anchor's monitor.
#include "plat/mfc/AfxWnd.h"

#include <cstdint>
#include <memory>
#include <string>

namespace plat::Gdiplus {
class Font;
class Bitmap;
}

namespace qelan {

using plat::RECT;

inline constexpr plat::UINT kTooltipDelayMs = 500;

class Tooltip : public plat::mfc::CWnd {
public:
    Tooltip(std::wstring text, plat::POINT anchor, plat::mfc::CWnd* owner);
    ~Tooltip() override;
    // Makes the hidden pop-up, sizes and places it, and starts the show timer; 1 on success.
    int Create();
    // Chooses the draw format and answers the text's extent from `start` (the widest line).
    RECT MeasureText(plat::HDC dc, RECT start);
    void SetVerticalOffset(int offset) { m_verticalOffset = offset; }
    int DrawFormat() const { return m_drawFormat; }
    const std::wstring& Text() const { return m_text; }
    bool PreTranslateMessage(plat::MSG* message) override;

protected:
    plat::LRESULT OnTimerMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnPaintMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnEraseMsg(plat::WPARAM, plat::LPARAM);

private:
    plat::UINT_PTR m_timerId { 1 };
    plat::mfc::CWnd* m_owner { nullptr };
    std::wstring m_text;
    plat::POINT m_anchor;
    plat::COLORREF m_textColour { 0 }, m_backgroundColour { 0 };
    std::unique_ptr<plat::Gdiplus::Font> m_font;
    plat::HFONT m_gdiFont { nullptr };
    int m_drawFormat { 0 };
    int m_verticalOffset { 4 };
    DECLARE_MESSAGE_MAP()
};

// The information panel beside a point: 175 pixels wide, an icon in the corner nearest the point
// and the word-wrapped text; it opens to the upper left when the parent has no room for it.
class InfoWindow : public plat::mfc::CWnd {
public:
    InfoWindow(std::wstring text, plat::POINT position, plat::mfc::CWnd* parent);
    ~InfoWindow() override;
    int Show();
    int MeasureHeight();
    void Place(int height);
    bool PlacedAtPoint() const { return m_placedAtPoint; }
    plat::POINT Origin() const { return m_origin; }

protected:
    plat::LRESULT OnPaintMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnEraseMsg(plat::WPARAM, plat::LPARAM) { return 1; }

private:
    plat::mfc::CWnd* m_parent { nullptr };
    std::wstring m_text;
    plat::POINT m_position;
    plat::COLORREF m_background { 0 };
    std::uint32_t m_textColour { 0 }; // ARGB
    std::unique_ptr<plat::Gdiplus::Font> m_font;
    std::unique_ptr<plat::Gdiplus::Bitmap> m_icon;
    bool m_placedAtPoint { true };
    plat::POINT m_origin { 0, 0 };
    DECLARE_MESSAGE_MAP()
};

inline constexpr int kInfoWidth = 175;

} // namespace qelan
