/*
 * Draws the rows, alert text, group headings and pane backgrounds of settings dialogs with GDI+.
 * LoadSkin supplies colours and fonts, small virtual getters supply the geometry, and Draw
 * combines them, so a subclass changes its look by overriding either. The native windows behind
 * the controls carry messages, window text and hit testing. On teardown the dependents (tooltip,
 * info icon, layout binding) go before the window they rely on.
 */
#include "toolkit/controls/DialogControls.h"

#include "toolkit/components/Component.h"
#include "toolkit/components/Panes.h"
#include "toolkit/controls/PaneHeaderTab.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/GraphicalResourceManager.h"
#include "toolkit/layout/PaneLayouts.h"
#include "toolkit/windows/Tooltip.h"

#include <algorithm>
#include <cmath>

namespace qelan {

namespace {

CGraphicalResourceManager* Skin() { return CGraphicalResourceManager::GetInstance(); }

// Copies srcW by srcH pixels from the image's top left corner. Both callers pass a source as large
// as `dest`, so the picture is drawn one to one and a larger image is cropped, not shrunk. The
// bitmap is owned here and fetched again on each call.
void DrawImagePart(Gp::Graphics* g, int id, const Gp::RectF& dest, int srcW, int srcH)
{
    std::unique_ptr<Gp::Bitmap> image(Skin()->GetImage(id, 2, 1, 2));
    if (!image)
        return;
    g->DrawImage(image.get(),
                 Gp::Rect(static_cast<int>(dest.X), static_cast<int>(dest.Y), static_cast<int>(dest.Width),
                          static_cast<int>(dest.Height)),
                 0, 0, srcW, srcH, Gp::UnitPixel);
}

} // namespace

// Info icon.

BEGIN_MESSAGE_MAP(InfoIconControl, plat::mfc::CButton)
ON_MESSAGE(plat::WM_PAINT, OnPaintMsg)
ON_MESSAGE(plat::WM_ERASEBKGND, OnEraseMsg)
ON_MESSAGE(plat::WM_MOUSEMOVE, OnMouseMoveMsg)
ON_MESSAGE(plat::WM_MOUSEHOVER, OnMouseHoverMsg)
ON_MESSAGE(plat::WM_MOUSELEAVE, OnMouseLeaveMsg)
END_MESSAGE_MAP()

InfoIconControl::InfoIconControl(plat::mfc::CWnd* owner, const std::wstring& text)
    : m_owner(owner)
    , m_text(text)
{
}

InfoIconControl::~InfoIconControl()
{
    m_tooltip.reset();
    if (m_hWnd && plat::IsWindow(m_hWnd))
        DestroyWindow();
}

bool InfoIconControl::Create(const RECT& rect)
{
    bool created = CButton::Create(L"", plat::WS_CHILD | plat::WS_VISIBLE | plat::BS_OWNERDRAW, rect, m_owner, 999);
    if (created)
        SetWindowText(m_text);
    return created;
}

plat::LRESULT InfoIconControl::OnMouseMoveMsg(plat::WPARAM w, plat::LPARAM l)
{
    // Hover and leave messages come only on request, and a delivered hover ends its request, so
    // each move asks again. With an empty text nothing is requested.
    if (!m_text.empty()) {
        plat::TRACKMOUSEEVENT track {};
        track.cbSize = sizeof(track);
        track.dwFlags = plat::TME_HOVER | plat::TME_LEAVE;
        track.hwndTrack = m_hWnd;
        track.dwHoverTime = 1;
        plat::TrackMouseEvent(&track);
    }
    return DefWindowProc(plat::WM_MOUSEMOVE, w, l);
}

// Opens the tooltip at the pointer. m_showing stays set until OnMouseLeaveMsg clears it, so
// further hovers neither rebuild nor move the tooltip, even when its Create failed.
plat::LRESULT InfoIconControl::OnMouseHoverMsg(plat::WPARAM, plat::LPARAM l)
{
    if (m_text.empty() || m_showing)
        return 1;
    m_showing = true;
    if (!m_tooltip) {
        RECT r {};
        GetWindowRect(&r);
        // The message packs client coordinates into two 16-bit halves; the casts to short keep
        // negative ones negative (0xFFFE is -2). Adding the window's corner gives screen
        // coordinates, as the button is created without a border style.
        plat::POINT at { r.left + static_cast<short>(l & 0xFFFF), r.top + static_cast<short>((l >> 16) & 0xFFFF) };
        m_tooltip = std::make_unique<Tooltip>(m_text, at, m_owner);
        m_tooltip->SetVerticalOffset(18);
        if (m_tooltip->Create() == 1)
            m_tooltip->ShowWindow(plat::SW_SHOWNOACTIVATE);
    }
    return 1;
}

plat::LRESULT InfoIconControl::OnMouseLeaveMsg(plat::WPARAM, plat::LPARAM)
{
    if (!m_showing)
        return 1;
    m_showing = false;
    if (m_tooltip) {
        if (m_tooltip->m_hWnd)
            m_tooltip->DestroyWindow();
        m_tooltip.reset();
    }
    return 1;
}

void InfoIconControl::MoveTo(const RECT& rect)
{
    if (m_hWnd && plat::IsWindow(m_hWnd))
        plat::SetWindowPos(m_hWnd, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                           plat::SWP_NOZORDER | plat::SWP_NOACTIVATE);
}

// Dialog control.

BEGIN_MESSAGE_MAP(DialogControl, plat::mfc::CStatic)
ON_MESSAGE(plat::WM_PAINT, OnPaintMsg)
ON_MESSAGE(plat::WM_ERASEBKGND, OnEraseMsg)
END_MESSAGE_MAP()

DialogControl::DialogControl(IDoubleBuffer* host, Component* owner)
    : Control(host, owner)
{
}

// The icon's window is a child of this one, so its object destroys it first, before DestroyWindow
// here would take the child along.
DialogControl::~DialogControl()
{
    m_infoIcon.reset();
    if (m_hWnd && plat::IsWindow(m_hWnd))
        DestroyWindow();
}

bool DialogControl::Create(const std::wstring& text, const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id)
{
    LoadSkin();
    m_label = text;
    SetRect(rect);
    bool created = CStatic::Create(L"", plat::WS_CHILD | plat::WS_VISIBLE | plat::SS_OWNERDRAW, rect, parent, id);
    if (created) {
        SetWindowText(m_label);
        // Built from m_infoText, so a text given to SetInfoText before Create is kept. The icon
        // opens at m_infoRect; SetRect skips it while the pointer is null and moves it only from
        // now on.
        m_infoIcon = std::make_unique<InfoIconControl>(this, m_infoText);
        m_infoIcon->Create(m_infoRect);
    }
    return created;
}

// Draw reads m_state for the stripe and marker, while LoadSkin reads m_colorKind for the text
// colour and font. State 1 gives kind 4, state 3 gives kind 3, and every other state, 0 included,
// gives kind 1. The new colour shows only once the skin is loaded again.
void DialogControl::SetState(int state)
{
    m_state = state;
    m_colorKind = state == 1 ? 4 : state == 3 ? 3 : 1;
    m_dirty = 1;
    Redraw();
}

// Draw and GetLabelWidth work from m_label and m_indented, not from the window text. No redraw is
// asked for here, and a column width taken from GetLabelWidth earlier may no longer fit.
void DialogControl::SetLabelText(const std::wstring& text, bool indented)
{
    m_label = text;
    if (m_hWnd && plat::IsWindow(m_hWnd))
        SetWindowText(text);
    m_indented = indented;
}

void DialogControl::SetInfoText(const std::wstring& text)
{
    m_infoText = text;
    if (m_infoIcon)
        m_infoIcon->SetInfoText(text);
}

// The width is rounded up and held to GetMaxLabelWidth. If ScaleX returns its argument unchanged,
// text measured at 41.3 gives 42, or 72 when indented; a text of 200 is held to 24 + 160 = 184,
// and Draw then ends it with an ellipsis.
int DialogControl::GetLabelWidth()
{
    int width = 0;
    Gp::Graphics* g = MeasuringGraphics();
    if (!m_font)
        LoadSkin();
    if (m_font && !m_label.empty() && g) {
        Gp::RectF box;
        g->MeasureString(m_label.c_str(), static_cast<plat::INT>(m_label.size()), m_font.get(), Gp::RectF(0, 0, 0, 0),
                         nullptr, &box);
        width = static_cast<int>(box.Width) + 1;
    }
    if (m_indented)
        width += 30;
    return std::min(width, GetMaxLabelWidth());
}

// Counted from the row's left edge. Unscaled and with the default widths of 30 and 50, the icon
// area is 1 + 24 + 16 = 41 and the label column 30 + 4 + 4 = 38, so the state marker starts at 79
// and the value at 79 + 14 + 10 = 103. GetTotalWidth is then 41 + 72 + 38 + 10 = 161, which leaves
// 8 to the right of the value.
int DialogControl::GetValueColumnLeft() { return GetIconAreaWidth() + GetLabelColumnExtent() + ScaleX(14) + ScaleX(10); }
int DialogControl::GetTotalWidth() { return GetIconAreaWidth() + GetValueColumnExtent() + GetLabelColumnExtent() + ScaleX(10); }
int DialogControl::GetLabelColumnExtent() { return m_labelColumnWidth + ScaleX(4) + ScaleX(4); }
int DialogControl::GetValueColumnExtent() { return m_valueColumnWidth + ScaleX(8) + ScaleX(14); }
int DialogControl::GetIconHeight() { return ScaleX(12) + 12; }
int DialogControl::GetIconWidth() { return ScaleX(12) + 12; }
int DialogControl::GetIconLeft() { return ScaleX(16); }
// Repeats the sums of GetIconWidth and GetIconLeft instead of calling them: an override of those
// leaves the label where it is, and a change to the base formulas has to be made here too.
int DialogControl::GetIconAreaWidth() { return 1 + (ScaleX(12) + 12) + ScaleX(16); }
int DialogControl::GetTextLeftPad() { return ScaleX(4); }
int DialogControl::GetMaxLabelWidth() { return GetIconWidth() + ScaleX(160); }

// Draw paints the marker here and SetRect lays the info icon's window over the same spot, so both
// stay aligned through this one method. The result is in the coordinates of `row`.
Gp::RectF DialogControl::GetStateMarkerRect(const RECT& row)
{
    return Gp::RectF(static_cast<Gp::REAL>(GetIconAreaWidth() + GetLabelColumnExtent() + row.left),
                     static_cast<Gp::REAL>(row.top + ScaleY(9)), static_cast<Gp::REAL>(ScaleX(6)),
                     static_cast<Gp::REAL>(ScaleY(10)));
}

void DialogControl::LoadSkin()
{
    m_background = Skin()->GetGdiplusColor(0x8000000D, 1, m_mouseState);
    m_alternate = Skin()->GetGdiplusColor(0x8000000D, 3, m_mouseState);
    m_textColor = Skin()->GetGdiplusColor(21, m_colorKind, m_mouseState);
    m_font.reset(Skin()->GetFont(21, m_colorKind, m_mouseState));
}

void DialogControl::SetWidgetText(const std::wstring& text)
{
    if (m_hWnd && plat::IsWindow(m_hWnd)) {
        SetWindowText(text);
        Invalidate();
    }
}

void DialogControl::SetRect(const RECT& rect)
{
    if (!PlaceRect(rect))
        return;
    if (!m_infoIcon)
        return;
    // The marker is in the row's coordinates, but a child window is placed from its parent's
    // corner. For a row at left 20, a marker at 99 becomes 79. When only the row moves, the local
    // rect stays equal and the icon travels with its parent.
    Gp::RectF marker = GetStateMarkerRect(rect);
    RECT local { static_cast<int>(std::lround(marker.X)) - rect.left, static_cast<int>(std::lround(marker.Y)) - rect.top,
                 static_cast<int>(std::lround(marker.X + marker.Width)) - rect.left,
                 static_cast<int>(std::lround(marker.Y + marker.Height)) - rect.top };
    if (!SameRect(local, m_infoRect)) {
        m_infoRect = local;
        m_infoIcon->MoveTo(local);
    }
}

void DialogControl::Draw()
{
    if (!m_visible || m_rect.right <= m_rect.left || m_rect.bottom <= m_rect.top)
        return;
    Gp::Graphics* g = PrepareDraw();
    if (!g)
        return;
    const RECT& r = m_rect;
    FillRect(g, r, m_background);
    if (m_state == 4) {
        Gp::SolidBrush stripe { Gp::Color(m_alternate) };
        g->FillRectangle(&stripe, r.left, r.top + 1, r.right - r.left, r.bottom - r.top - 3);
    }
    if (m_iconId)
        DrawImagePart(g, m_iconId,
                      Gp::RectF(static_cast<Gp::REAL>(r.left + GetIconLeft()), static_cast<Gp::REAL>(r.top + GetIconTop()),
                                static_cast<Gp::REAL>(GetIconWidth()), static_cast<Gp::REAL>(GetIconHeight())),
                      GetIconWidth(), GetIconHeight());
    int marker = m_state == 2 ? 136 : (m_state == 3 || m_state == 7) ? 142 : (m_state == 4 || m_state == 5) ? 130 : 0;
    if (marker)
        DrawImagePart(g, marker, GetStateMarkerRect(r), ScaleX(6), ScaleY(10));
    if (m_font && !m_label.empty()) {
        float x = static_cast<float>(GetTextLeftPad() + GetIconAreaWidth() + r.left + (m_indented ? 30 : 0));
        float y = static_cast<float>(GetTextTopPad() + r.top);
        // Centres the text box between the two pads. Top 100, bottom 140, pads of 4 and a label
        // height of 23 give (140 - 4 + 104 - 23) / 2 = 108.5.
        if (m_verticalCentering)
            y = static_cast<float>(r.bottom - GetTextBottomPad() + y - GetLabelHeight()) * 0.5f;
        Gp::StringFormat format;
        SetupLabelFormat(&format);
        Gp::SolidBrush text { Gp::Color(m_textColor) };
        g->DrawString(m_label.c_str(), static_cast<plat::INT>(m_label.size()), m_font.get(),
            Gp::RectF(x, y, static_cast<Gp::REAL>(GetLabelWidth()), static_cast<Gp::REAL>(GetLabelHeight())), &format,
            &text);
    }
}

// Keeps the label on one line: it does not wrap, but ends in an ellipsis when the box is too
// narrow.
void DialogControl::SetupLabelFormat(Gp::StringFormat* format)
{
    if (!format)
        return;
    format->SetFormatFlags(Gp::StringFormatFlagsNoWrap);
    format->SetAlignment(Gp::StringAlignmentNear);
    format->SetLineAlignment(Gp::StringAlignmentCenter);
    format->SetTrimming(Gp::StringTrimmingEllipsisCharacter);
}

int DialogControl::GetLabelHeight() { return ScaleX(23); }

// Alert area.

AlertAreaDialogControl::AlertAreaDialogControl(IDoubleBuffer* host, Component* owner)
    : DialogControl(host, owner)
{
    // Loading now gives GetPreferredWidth and GetPreferredHeight a font before Create has run.
    // Inside a constructor the call reaches this class's LoadSkin, not that of a further subclass.
    LoadSkin();
}

int AlertAreaDialogControl::GetIconHeight() { return ScaleY(24); }
int AlertAreaDialogControl::GetIconWidth() { return ScaleY(24); }
int AlertAreaDialogControl::GetIconTop() { return ScaleY(45); }
int AlertAreaDialogControl::GetIconLeft() { return ScaleX(14); }

void AlertAreaDialogControl::LoadSkin()
{
    m_background = Skin()->GetGdiplusColor(0x80000016, 1, m_mouseState);
    m_alternate = Skin()->GetGdiplusColor(0x80000016, 3, m_mouseState);
    m_textColor = Skin()->GetGdiplusColor(43, m_drawState, m_mouseState);
    m_font.reset(Skin()->GetFont(43, m_drawState, m_mouseState));
}

// Unlike a row, the alert wraps its text, and its stripe follows m_type, not m_state.
void AlertAreaDialogControl::Draw()
{
    Gp::Graphics* g = BeginDraw();
    if (!g)
        return;
    const RECT& r = m_rect;
    int L = r.left, T = r.top, R = r.right, B = r.bottom;
    FillRect(g, r, m_background);
    if (m_type == 4) {
        Gp::SolidBrush second { Gp::Color(m_alternate) };
        g->FillRectangle(&second, L, T + 1, R - L, B - T - 3);
    }
    if (m_iconId) {
        std::unique_ptr<Gp::Bitmap> icon(Skin()->GetImage(m_iconId, 2, 1, 2));
        if (icon)
            g->DrawImage(icon.get(), Gp::Rect(L + ScaleX(14), T + (B - T - ScaleY(24)) / 2, ScaleY(24), ScaleY(24)));
    }
    if (!m_font || m_label.empty())
        return;
    // ScaleX(45) is also the left edge of the text boxes below, so the wrap width and the boxes
    // must change together.
    std::vector<TextRun> lines = WrapFormattedText(m_label, g, m_font.get(), (R - L) - ScaleX(45));
    int f = ScaleY(16), m = ScaleY(10), n = static_cast<int>(lines.size());
    // Lines start at the top pad m, and when they fit, o shifts the block towards the middle.
    // Unscaled, two lines in an area 80 high give (80 - 32 - 10) / 2 - 8 = 11, so the first line
    // starts at 21. If the lines are taller than the area, o stays 0.
    int o = 0;
    if (B - T >= f * n)
        o = (B - T - f * n - m) / 2 - f / 2;
    Gp::StringFormat format(Gp::StringFormatFlagsNoWrap);
    format.SetAlignment(Gp::StringAlignmentNear);
    format.SetLineAlignment(Gp::StringAlignmentNear);
    format.SetHotkeyPrefix(Gp::HotkeyPrefixShow);
    format.SetTrimming(Gp::StringTrimmingEllipsisCharacter);
    Gp::SolidBrush text { Gp::Color(m_textColor) };
    for (int i = 0; i < n && i < 60; ++i) {
        const std::wstring& line = lines[static_cast<std::size_t>(i)].text;
        Gp::RectF box(static_cast<Gp::REAL>(L + ScaleX(45)), static_cast<Gp::REAL>(T + m + o + i * f),
                      static_cast<Gp::REAL>(R - (L + ScaleX(45))), static_cast<Gp::REAL>(f));
        g->DrawString(line.c_str(), static_cast<plat::INT>(line.size()), m_font.get(), box, &format, &text);
    }
}

int AlertAreaDialogControl::GetPreferredWidth()
{
    Gp::Graphics* g = Graphics();
    int width = 0;
    if (m_font && !m_label.empty() && g) {
        Gp::RectF box;
        g->MeasureString(m_label.c_str(), static_cast<plat::INT>(m_label.size()), m_font.get(), Gp::RectF(0, 0, 0, 0),
                         nullptr, &box);
        width = static_cast<int>(box.Width + 1);
    }
    return width + (m_indented ? 30 : 0);
}

// Wraps at a nominal width, not at the current rect: unscaled, 400 - 45 - 8 = 347. Five lines need
// 10 + 80 = 90; three need 58 and are raised to 45 + 24 = 69. Without font, text or graphics the
// answer is 80.
int AlertAreaDialogControl::GetPreferredHeight()
{
    Gp::Graphics* g = Graphics();
    if (!m_font || m_label.empty() || !g)
        return 80;
    int n = static_cast<int>(WrapFormattedText(m_label, g, m_font.get(), ScaleX(400) - ScaleX(45) - 8).size());
    int height = ScaleY(10) + n * ScaleY(16);
    return std::max(height, ScaleY(45) + ScaleY(24));
}

// Group header.

GroupHeaderControl::GroupHeaderControl(IDoubleBuffer* host, Component* owner)
    : DialogControl(host, owner)
{
}

// The 2 and ScaleX(20) are the text's left offset in Draw; both places must change together.
int GroupHeaderControl::GetTotalWidth() { return m_labelColumnWidth + 2 + ScaleX(20); }

void GroupHeaderControl::LoadSkin()
{
    m_background = Skin()->GetGdiplusColor(0x80000025, 1, m_mouseState);
    m_textColor = Skin()->GetGdiplusColor(74, m_drawState, m_mouseState);
    m_font.reset(Skin()->GetFont(74, m_drawState, m_mouseState));
    m_rule = Skin()->GetGdiplusColor(75, 1, m_mouseState);
}

void GroupHeaderControl::Draw()
{
    Gp::Graphics* g = BeginDraw();
    if (!g)
        return;
    const RECT& r = m_rect;
    FillRect(g, r, m_background);
    Gp::Pen pen(Gp::Color(m_rule), 1.0f);
    g->DrawLine(&pen, r.left, r.bottom - 1, r.right, r.bottom - 1);
    if (!m_font || m_label.empty())
        return;
    Gp::RectF measured;
    g->MeasureString(m_label.c_str(), static_cast<plat::INT>(m_label.size()), m_font.get(), Gp::RectF(0, 0, 0, 0),
                     nullptr, &measured);
    Gp::StringFormat format;
    format.SetAlignment(Gp::StringAlignmentNear);
    format.SetLineAlignment(Gp::StringAlignmentCenter);
    format.SetTrimming(Gp::StringTrimmingEllipsisCharacter);
    Gp::SolidBrush text { Gp::Color(m_textColor) };
    g->DrawString(m_label.c_str(), static_cast<plat::INT>(m_label.size()), m_font.get(),
                  Gp::RectF(static_cast<Gp::REAL>(r.left + 2 + ScaleX(20)), static_cast<Gp::REAL>(r.top + 5),
                            static_cast<Gp::REAL>(static_cast<int>(measured.Width + 1)),
                            static_cast<Gp::REAL>(ScaleY(20) - 9)),
                  &format, &text);
}

// Pane control.

BEGIN_MESSAGE_MAP(PaneControl, plat::mfc::CStatic)
ON_MESSAGE(plat::WM_PAINT, OnPaintMsg)
ON_MESSAGE(plat::WM_ERASEBKGND, OnEraseMsg)
ON_MESSAGE(kMsgPressed, OnPressed)
ON_MESSAGE(plat::WM_NCHITTEST, OnHitTest)
END_MESSAGE_MAP()

PaneControl::PaneControl(IDoubleBuffer* host, Component* pane, PaneLayoutManager* layout)
    : Control(host, pane)
    , m_layout(layout)
{
}

void PaneControl::ApplyVisibility()
{
    if (m_hWnd && plat::IsWindow(m_hWnd))
        plat::ShowWindow(m_hWnd, m_visible ? plat::SW_SHOW : plat::SW_HIDE);
}

// The layout is unbound while the pane and the window it was bound to still exist.
PaneControl::~PaneControl()
{
    if (m_layout)
        m_layout->Unbind();
    if (m_hWnd && plat::IsWindow(m_hWnd))
        DestroyWindow();
}

bool PaneControl::Create(int layoutKind, plat::POINT origin, plat::mfc::CWnd* parent, int id, int dialogStyle)
{
    m_layoutKind = layoutKind;
    m_parentWindow = parent;
    m_dialogStyle = dialogStyle;
    struct Borders {
        int flags;
        bool header;
    };
    // Borders are one hex digit each: 0x1 left, 0x10 top, 0x100 right, 0x1000 bottom. Kind 5 is
    // 0x11 with a header, so it has left and top lines only. Kinds outside 1 to 13 take entry 0; a
    // new kind needs a row here and a wider range in the test below.
    static const Borders kinds[] = {
        { 0x1111, true }, { 0x1000, false }, { 0x1100, true }, { 0x1001, true }, { 0x100, false },
        { 0x11, true },   { 0x10, false },   { 0, false },     { 0x100, true },  { 0x1, true },
        { 0x1000, true }, { 0x1111, true },  { 0x1000, false }, { 0x1000, false },
    };
    Borders b = layoutKind >= 1 && layoutKind <= 13 ? kinds[layoutKind] : kinds[0];
    m_borderFlags = b.flags;
    m_header = b.header;
    RECT r { origin.x, origin.y, origin.x + 100, origin.y + 200 };
    SetRect(r);
    bool created = CStatic::Create(L"", plat::WS_CHILD | plat::WS_VISIBLE | plat::SS_OWNERDRAW, r, parent,
                                   static_cast<plat::UINT>(id));
    // Binding needs the window handle, so it waits until the window has been created.
    if (created && m_layout) {
        m_layout->BindAndRefresh(m_hWnd, this);
        m_layout->SetProportionBase(100000);
    }
    return created;
}

// The point is in screen coordinates, as GetWindowRect gives them; the casts to short keep the
// negative values of a monitor left of or above the main one. Null headers and hidden tabs are
// passed over.
plat::LRESULT PaneControl::OnHitTest(plat::WPARAM, plat::LPARAM point)
{
    const plat::POINT screen { static_cast<short>(point & 0xFFFF), static_cast<short>((point >> 16) & 0xFFFF) };
    if (const auto* pane = dynamic_cast<const PaneComponent*>(Owner()))
        for (int index = 0; index < pane->GetHeaderCount(); ++index) {
            const PaneHeaderTabControl* header = pane->GetHeader(index);
            plat::HWND window = header ? header->ControlWindow() : nullptr;
            RECT r {};
            if (window && plat::IsWindowVisible(window) && plat::GetWindowRect(window, &r)
                && plat::PtInRect(&r, screen))
                return plat::HTTRANSPARENT;
        }
    return plat::HTCLIENT;
}

plat::LRESULT PaneControl::OnPressed(plat::WPARAM, plat::LPARAM)
{
    if (m_parentWindow)
        m_parentWindow->PostMessage(kMsgPressed, 0, 0);
    return 1;
}

// Background and border are chosen as a pair by layout kind, and by dialog style for kind 6 alone.
// Create sets both fields, so a skin loaded earlier uses their defaults. The fixed mouse state 2
// keeps this pair the same under the pointer, while the header colours follow m_mouseState.
void PaneControl::LoadSkin()
{
    unsigned background = 0x80000002, border = 4;
    if (m_layoutKind == 1) {
        background = 0x80000009, border = 14;
    } else if (m_layoutKind == 6) {
        if (m_dialogStyle == 1)
            background = 0x80000004, border = 6;
        else if (m_dialogStyle == 6)
            background = 0x80000005, border = 7;
        else
            background = 0x80000003, border = 5;
    }
    m_background = Skin()->GetGdiplusColor(background, m_colorKind, 2);
    m_border = Skin()->GetGdiplusColor(border, m_colorKind, 2);
    m_headerFill = Skin()->GetGdiplusColor(0x80000019, m_colorKind, m_mouseState);
    m_headerLine = Skin()->GetGdiplusColor(51, m_colorKind, m_mouseState);
}

void PaneControl::DrawHeader(Gp::Graphics* g) { DrawHeaderBand(g, m_rect.left, m_rect.left + 7); }

void PaneControl::DrawHeaderBand(Gp::Graphics* g, int stripLeft, int lineX)
{
    int H = ScaleY(18);
    const RECT& r = m_rect;
    Gp::SolidBrush fill { Gp::Color(m_headerFill) };
    g->FillRectangle(&fill, r.left, r.top, r.right - r.left, H + 2);
    Gp::Pen line(Gp::Color(m_headerLine), 1.0f);
    g->DrawLine(&line, r.left, r.top + 3 + H - 1, r.right - 1, r.top + 3 + H - 1);
    Gp::SolidBrush back { Gp::Color(m_background) };
    g->FillRectangle(&back, stripLeft, r.top + 1 + H + 3, r.right - stripLeft, 4);
    g->DrawLine(&line, lineX, r.top + 3, lineX, r.top + 3 + H - 1);
}

void CustomPageSizesPaneControl::DrawHeader(Gp::Graphics* g)
{
    DrawHeaderBand(g, m_rect.left + ScaleX(200), m_rect.left + ScaleX(200) - 1);
}

// Carries the column line on below the header, at the same x as the header's tick: unscaled, from
// 3 + 18 + 2 = 23 down to the last line of the pane.
void CustomPageSizesPaneControl::DrawExtra(Gp::Graphics* g)
{
    Gp::Pen line(Gp::Color(m_headerLine), 1.0f);
    int x = m_rect.left + ScaleX(200) - 1;
    g->DrawLine(&line, x, m_rect.top + 3 + ScaleY(18) + 2, x, m_rect.bottom - 1);
}

void PaneControl::Draw()
{
    Gp::Graphics* g = BeginDraw();
    if (!g)
        return;
    const RECT& r = m_rect;
    FillRect(g, r, m_background);
    if (m_header)
        DrawHeader(g);
    DrawExtra(g);
    // Borders are drawn last, so that the header band and the extra lines cannot cover them.
    Gp::Pen pen(Gp::Color(m_border), ScaleXf(1));
    if (m_borderFlags & 0x1)
        g->DrawLine(&pen, r.left, r.bottom - 1, r.left, r.top);
    if (m_borderFlags & 0x10)
        g->DrawLine(&pen, r.left, r.top, r.right - 1, r.top);
    if (m_borderFlags & 0x100)
        g->DrawLine(&pen, r.right - 1, r.top, r.right - 1, r.bottom - 1);
    if (m_borderFlags & 0x1000)
        g->DrawLine(&pen, r.left, r.bottom - 1, r.right - 1, r.bottom - 1);
}

void PaneControl::SetRect(const RECT& rect)
{
    // The layout hears of a new size only when PlaceRect accepts the rect.
    if (!PlaceRect(rect))
        return;
    if (m_layout)
        m_layout->ApplyContainerSize(rect.right - rect.left, rect.bottom - rect.top);
}

void PaneControl::SetWidgetText(const std::wstring& text)
{
    // An empty text is ignored and the earlier one stays.
    if (text.empty())
        return;
    m_windowText = text;
    if (m_hWnd && plat::IsWindow(m_hWnd))
        SetWindowText(text);
}

} // namespace qelan
