#pragma once
// The hover help pop-up: a borderless window sized to its text (one line, or one line per line
// feed) that opens a little below its anchor, shows itself after 500 ms and stays inside the
// work area of the anchor's monitor.
#include "plat/mfc/AfxWnd.h"

#include <memory>
#include <string>

namespace plat::Gdiplus {
class Font;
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

} // namespace qelan
