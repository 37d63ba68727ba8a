/*
 * Paints the two kinds of bar button and the strip behind a toolbar. GetWidth of a button calls
 * LoadSkin itself, because a bar may ask for widths before the first draw and measuring needs the
 * font; the result is kept for later calls. The measured caption also decides whether the toolbar
 * button passes tooltip requests on to its base class. The strip bypasses LoadSkin and fetches its
 * single colour at construction and on a change of style.
 */
#include "toolkit/controls/BarControls.h"

#include "toolkit/components/Component.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/GraphicalResourceManager.h"

#include <algorithm>

namespace qelan {

namespace {

CGraphicalResourceManager* Skin() { return CGraphicalResourceManager::GetInstance(); }

Gp::RectF RectF(int x, int y, int w, int h)
{
    return Gp::RectF(static_cast<Gp::REAL>(x), static_cast<Gp::REAL>(y), static_cast<Gp::REAL>(w), static_cast<Gp::REAL>(h));
}

// Centred both ways, hot-key prefixes shown, shortened with an ellipsis.
void CentredFormat(Gp::StringFormat& format, bool wrap)
{
    format.SetFormatFlags(wrap ? 0 : Gp::StringFormatFlagsNoWrap);
    format.SetAlignment(Gp::StringAlignmentCenter);
    format.SetLineAlignment(Gp::StringAlignmentCenter);
    format.SetHotkeyPrefix(Gp::HotkeyPrefixShow);
    format.SetTrimming(Gp::StringTrimmingEllipsisCharacter);
}

} // namespace

// ---------------------------------------------------------------- navigation button

bool NavigationButtonControl::Create(const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id)
{
    // The window text can only be set once the window exists. It does not affect the picture,
    // since Draw takes the text from m_item.
    bool created = BaseButtonControl::Create(rect, parent, id);
    SetRect(rect);
    if (created)
        SetWindowText(m_item.text);
    return created;
}

void NavigationButtonControl::LoadSkin()
{
    m_background = Skin()->GetGdiplusColor(0x80000018, m_drawState, m_mouseState);
    m_textColor = Skin()->GetGdiplusColor(48, m_drawState, m_mouseState);
    m_border = Skin()->GetGdiplusColor(49, m_drawState, m_mouseState);
    m_font.reset(Skin()->GetFont(48, m_drawState, m_mouseState));
}

// A negative m_width means not measured yet, so 0 is a valid cached answer for an empty text. A
// measured width of 37 gives 39.
int NavigationButtonControl::GetWidth()
{
    if (m_width >= 0)
        return m_width;
    LoadSkin();
    Gp::SizeF size = MeasureText(m_font.get(), m_item.text);
    m_width = size.Width > 0 ? static_cast<int>(size.Width) + 2 : 0;
    return m_width;
}

void NavigationButtonControl::Draw()
{
    Gp::Graphics* g = BeginDraw();
    if (!g)
        return;
    int w = m_rect.right - m_rect.left, h = m_rect.bottom - m_rect.top;
    FillRect(g, m_rect, m_background);
    Gp::StringFormat format;
    CentredFormat(format, true);
    Gp::SolidBrush text { Gp::Color(m_textColor) };
    g->DrawString(m_item.text.c_str(), static_cast<plat::INT>(m_item.text.size()), m_font.get(),
                  RectF(m_rect.left, m_rect.top, w, h), &format, &text);
    Gp::Pen pen(Gp::Color(m_border), 1.0f);
    g->DrawRectangle(&pen, m_rect.left, m_rect.top, w - 1, h - 1);
    DrawFocusFrame(g);
}

// ---------------------------------------------------------------- toolbar button

ToolbarPushButtonControl::~ToolbarPushButtonControl() = default;

void ToolbarPushButtonControl::LoadSkin()
{
    m_background = Skin()->GetGdiplusColor(0x8000002B, m_drawState, m_mouseState);
    m_textColor = Skin()->GetGdiplusColor(83, m_drawState, m_mouseState);
    m_border = Skin()->GetGdiplusColor(82, m_drawState, m_mouseState);
    m_font.reset(Skin()->GetFont(83, m_drawState, m_mouseState));
    // An item without values falls back to image id 0.
    int image = m_item.values.empty() ? 0 : m_item.values.front();
    m_icon.reset(Skin()->GetImage(image, 10, m_drawState, m_mouseState));
}

// At a scale of 1, a caption 16 wide gives 40 and is raised to 50, one of 40 gives 64, and one of
// 60 gives 84 and is held to 80.
int ToolbarPushButtonControl::GetWidth()
{
    if (m_width >= 0)
        return m_width;
    LoadSkin();
    int w = static_cast<int>(MeasureText(m_font.get(), m_item.text).Width);
    // Compares the bare text width, before the padding. Until this has run, m_tooltipWanted keeps
    // its initial true.
    if (w < ScaleX(80))
        m_tooltipWanted = false;
    m_width = std::min(std::max(ScaleX(50), w + 12 + 12), ScaleX(80));
    return m_width;
}

void ToolbarPushButtonControl::ShowTooltip(plat::mfc::CWnd* window, plat::POINT screenPoint)
{
    if (m_tooltipWanted)
        PushButtonControl::ShowTooltip(window, screenPoint);
}

void ToolbarPushButtonControl::Draw()
{
    Gp::Graphics* g = BeginDraw();
    if (!g)
        return;
    const int b = ScaleY(1), s = ScaleY(24), c = ScaleY(13);
    const int l = m_rect.left, t = m_rect.top, r = m_rect.right;
    const int w = m_rect.right - m_rect.left, h = m_rect.bottom - m_rect.top;
    // The frame is made by two fills: the whole rectangle in the border colour, then the inside in
    // the background colour, which leaves an edge of b all round.
    FillRect(g, m_rect, m_border);
    FillRect(g, RECT { l + b, t + b, l + w - b, t + h - b }, m_background);
    // The icon's height comes from a fixed ScaleY(46), while the caption hangs on the real bottom
    // edge, so a taller button only widens the gap between them. At a scale of 1 the icon starts
    // (46 - 2 - 13 - 24) / 2 = 3 below the top.
    if (m_icon)
        g->DrawImage(m_icon.get(), Gp::Rect(l + (r - 2 * b - s - l) / 2, t + (ScaleY(46) - 2 * b - c - s) / 2, s, s));
    Gp::StringFormat format;
    CentredFormat(format, false);
    Gp::SolidBrush text { Gp::Color(m_textColor) };
    g->DrawString(m_item.text.c_str(), static_cast<plat::INT>(m_item.text.size()), m_font.get(),
                  RectF(l + b, t + b + (h - 2 * b) - c, w - 2 * b, c), &format, &text);
    DrawFocusFrame(g);
}

// ---------------------------------------------------------------- toolbar strip

ToolbarBackgroundControl::ToolbarBackgroundControl(IDoubleBuffer* host, Component* owner)
    : BaseStaticControl(host, owner)
{
    // Needed here because LoadSkin is empty for this class; otherwise the strip would keep its
    // initial colour.
    LoadColour();
}

// Fetches the new colour but asks for no redraw, so it appears when the strip is next drawn.
void ToolbarBackgroundControl::SetPaneStyle(bool pane)
{
    m_paneStyle = pane;
    LoadColour();
}

void ToolbarBackgroundControl::LoadColour()
{
    // The state arguments are constants, so the strip's colour does not follow the control's draw
    // or mouse state.
    m_background = Skin()->GetGdiplusColor(m_paneStyle ? 0x80000033u : 0x80000032u, 1, 2);
}

void ToolbarBackgroundControl::Draw()
{
    Gp::Graphics* g = PrepareDraw();
    if (!g)
        return;
    FillRect(g, m_rect, m_background);
}

} // namespace qelan
