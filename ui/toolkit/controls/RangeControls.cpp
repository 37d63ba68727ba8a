#include "toolkit/controls/RangeControls.h"

#include "toolkit/components/Component.h"
#include "toolkit/controls/EditControls.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/GraphicalResourceManager.h"

#include "plat/Controls.h"

namespace qelan {

namespace {

CGraphicalResourceManager* Skin() { return CGraphicalResourceManager::GetInstance(); }

constexpr plat::UINT kPrintClient = 0x34; // client, children, owned
constexpr plat::UINT kMkLButton = 0x0001;

// A control's scroll notification as its own map sees it (reflected from the parent).
constexpr plat::UINT kReflectedHScroll = plat::mfc::WM_REFLECT_BASE + plat::WM_HSCROLL;
constexpr plat::UINT kReflectedVScroll = plat::mfc::WM_REFLECT_BASE + plat::WM_VSCROLL;

} // namespace

// ---------------------------------------------------------------- tile background

BEGIN_MESSAGE_MAP(SpinnerTileBackgroundControl, BaseStaticControl)
ON_MESSAGE(plat::WM_MOUSEMOVE, OnMouseMoveMsg)
ON_MESSAGE(plat::WM_MOUSEHOVER, OnHoverMsg)
ON_MESSAGE(plat::WM_MOUSELEAVE, OnLeaveMsg)
ON_MESSAGE(plat::WM_LBUTTONDOWN, OnButtonDownMsg)
END_MESSAGE_MAP()

SpinnerTileBackgroundControl::SpinnerTileBackgroundControl(IDoubleBuffer* host, Component* owner, ItemList items)
    : BaseStaticControl(host, owner)
    , m_items(std::move(items))
{
}

bool SpinnerTileBackgroundControl::Create(const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id)
{
    SetRect(rect);
    bool created = CStatic::Create(L"", plat::WS_CHILD | plat::WS_VISIBLE | plat::SS_OWNERDRAW | plat::SS_NOTIFY
                                            | plat::SS_CENTERIMAGE,
                                   rect, parent, id);
    m_rect = RECT { 0, 0, 0, 0 };
    SetRect(rect);
    return created;
}

int SpinnerTileBackgroundControl::GetTitleStripHeight() const { return ScaleY(18); }

void SpinnerTileBackgroundControl::SetItems(ItemList items)
{
    m_items = std::move(items);
    Redraw();
}

void SpinnerTileBackgroundControl::LoadSkin()
{
    m_background = Skin()->GetGdiplusColor(0x80000020u, m_drawState, m_mouseState);
    m_light = Skin()->GetGdiplusColor(65, m_drawState, m_mouseState);
    m_dark = Skin()->GetGdiplusColor(66, m_drawState, m_mouseState);
    m_strip = Skin()->GetGdiplusColor(0x8000000Cu, m_drawState, m_mouseState);
    m_titleColor = Skin()->GetGdiplusColor(67, m_drawState, m_mouseState);
    m_titleFont.reset(Skin()->GetFont(67, m_drawState, m_mouseState));
}

void SpinnerTileBackgroundControl::Draw()
{
    Gp::Graphics* g = BeginDraw();
    if (!g)
        return;
    const RECT& r = m_rect;
    int w = r.right - r.left, h = r.bottom - r.top, strip = GetTitleStripHeight();
    Gp::SolidBrush fill { Gp::Color(m_background) };
    g->FillRectangle(&fill, r.left, r.top, w - 1, h - 1);
    Gp::Pen light { Gp::Color(m_light), 1.0f }, dark { Gp::Color(m_dark), 1.0f };
    g->DrawLine(&light, r.left, r.top, r.right - 1, r.top);
    g->DrawLine(&light, r.left, r.top, r.left, r.bottom - 1);
    g->DrawLine(&dark, r.left, r.bottom - 1, r.right - 1, r.bottom - 1);
    g->DrawLine(&dark, r.right - 1, r.bottom - 1, r.right - 1, r.top);
    Gp::SolidBrush stripFill { Gp::Color(m_strip) };
    g->FillRectangle(&stripFill, r.left + 1, r.top + 1, w - 2, strip);
    if (!m_titleFont)
        return;
    std::wstring title = Title();
    Gp::StringFormat format;
    format.SetAlignment(Gp::StringAlignmentNear);
    format.SetLineAlignment(Gp::StringAlignmentCenter);
    format.SetTrimming(Gp::StringTrimmingEllipsisCharacter);
    Gp::SolidBrush text { Gp::Color(m_titleColor) };
    g->DrawString(title.c_str(), static_cast<plat::INT>(title.size()), m_titleFont.get(),
                  Gp::RectF(static_cast<Gp::REAL>(r.left + 6), static_cast<Gp::REAL>(r.top + 2),
                            static_cast<Gp::REAL>(w - 14), static_cast<Gp::REAL>(strip - 1)),
                  &format, &text);
}

plat::LRESULT SpinnerTileBackgroundControl::OnMouseMoveMsg(plat::WPARAM w, plat::LPARAM l)
{
    TrackHover(m_hWnd);
    return DefWindowProc(plat::WM_MOUSEMOVE, w, l);
}

plat::LRESULT SpinnerTileBackgroundControl::OnHoverMsg(plat::WPARAM, plat::LPARAM l)
{
    if (m_mouseState == 0 || m_mouseState == 3)
        return 0;
    ShowMouseState(0);
    plat::POINT at = PointOf(l);
    plat::ClientToScreen(m_hWnd, &at);
    ShowTooltip(this, at);
    return 0;
}

plat::LRESULT SpinnerTileBackgroundControl::OnLeaveMsg(plat::WPARAM, plat::LPARAM)
{
    if (CursorInside(m_hWnd) || m_mouseState == 2)
        return 0;
    ShowMouseState(2);
    HideTooltip();
    return 0;
}

plat::LRESULT SpinnerTileBackgroundControl::OnButtonDownMsg(plat::WPARAM, plat::LPARAM l)
{
    if (!m_spin || !m_spin->m_hWnd)
        return 0;
    // Both rectangles are in drawing-host coordinates; only points strictly inside count.
    plat::POINT p = PointOf(l);
    int x = m_rect.left + p.x, y = m_rect.top + p.y;
    const RECT& s = *m_spin->GetRect();
    if (x > s.left && x < s.right && y > s.top && y < s.bottom)
        m_spin->SendMessage(plat::WM_LBUTTONDOWN, kMkLButton,
                            plat::MAKELPARAM(static_cast<plat::WORD>(x - s.left), static_cast<plat::WORD>(y - s.top)));
    return 0;
}

// ---------------------------------------------------------------- spin button

BEGIN_MESSAGE_MAP(SpinButtonControl, plat::mfc::CSpinButtonCtrl)
ON_MESSAGE(kReflectedVScroll, OnScrollMsg)
ON_MESSAGE(plat::WM_PAINT, OnPaintMsg)
ON_MESSAGE(plat::WM_ERASEBKGND, OnEraseMsg)
ON_MESSAGE(plat::WM_MOUSEMOVE, OnMouseMoveMsg)
ON_MESSAGE(plat::WM_LBUTTONDOWN, OnButtonDownMsg)
ON_MESSAGE(plat::WM_LBUTTONUP, OnButtonUpMsg)
ON_MESSAGE(plat::WM_MOUSEHOVER, OnHoverMsg)
ON_MESSAGE(plat::WM_MOUSELEAVE, OnLeaveMsg)
END_MESSAGE_MAP()

SpinButtonControl::SpinButtonControl(IDoubleBuffer* host, Component* owner, std::function<void(int)> position)
    : Control(host, owner)
    , m_position(std::move(position))
{
}

SpinButtonControl::~SpinButtonControl()
{
    if (m_hWnd && plat::IsWindow(m_hWnd))
        DestroyWindow();
}

void SpinButtonControl::SetBuddy(IntEditControl* buddy)
{
    m_buddy = buddy;
    if (m_hWnd)
        SendMessage(plat::UDM_SETBUDDY, reinterpret_cast<plat::WPARAM>(buddy ? buddy->m_hWnd : nullptr));
}

void SpinButtonControl::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    if (m_hWnd)
        EnableWindow(enabled);
    m_dirty = 1;
    Redraw();
}

void SpinButtonControl::SetWidgetText(const std::wstring& text)
{
    if (m_hWnd)
        SetWindowText(text);
}

void SpinButtonControl::ApplyVisibility()
{
    if (m_hWnd)
        ShowWindow(m_visible ? plat::SW_SHOW : plat::SW_HIDE);
}

void SpinButtonControl::Draw()
{
    Gp::Graphics* g = BeginDraw();
    if (!g)
        return;
    RECT client { 0, 0, 0, 0 };
    if (m_hWnd)
        GetClientRect(&client);
    CopyWindowImage(g, m_rect.left + client.left, m_rect.top + client.top, kPrintClient);
}

plat::LRESULT SpinButtonControl::OnScrollMsg(plat::WPARAM w, plat::LPARAM)
{
    int code = static_cast<int>(w & 0xFFFF);
    if (code == plat::SB_THUMBPOSITION) {
        if (m_buddy)
            m_buddy->SetSpinning(true);
    } else if (code == plat::SB_ENDSCROLL) {
        if (m_buddy)
            m_buddy->SetSpinning(false);
        m_position(static_cast<short>((w >> 16) & 0xFFFF)); // an empty callable throws
    } else if (m_buddy) {
        m_buddy->SetSpinning(false);
    }
    return 0;
}

plat::LRESULT SpinButtonControl::OnMouseMoveMsg(plat::WPARAM w, plat::LPARAM l)
{
    TrackHover(m_hWnd);
    SetKeyboardMode(false);
    return DefWindowProc(plat::WM_MOUSEMOVE, w, l);
}

plat::LRESULT SpinButtonControl::OnHoverMsg(plat::WPARAM, plat::LPARAM)
{
    m_hover = true;
    if (m_owner) {
        m_owner->SetMouseState(m_mouseState);
        m_owner->SetDirty(true);
    }
    return 0;
}

plat::LRESULT SpinButtonControl::OnLeaveMsg(plat::WPARAM, plat::LPARAM)
{
    m_hover = false;
    return 0;
}

plat::LRESULT SpinButtonControl::OnButtonDownMsg(plat::WPARAM w, plat::LPARAM l)
{
    // The buddy shows no caret once it has lost the focus.
    return DefWindowProc(plat::WM_LBUTTONDOWN, w, l);
}

plat::LRESULT SpinButtonControl::OnButtonUpMsg(plat::WPARAM w, plat::LPARAM l)
{
    SendMessage(plat::UDM_SETBUDDY, 0);
    plat::LRESULT r = DefWindowProc(plat::WM_LBUTTONUP, w, l);
    SendMessage(plat::UDM_SETBUDDY, reinterpret_cast<plat::WPARAM>(m_buddy ? m_buddy->m_hWnd : nullptr));
    m_mouseState = 2;
    if (m_owner) {
        m_owner->SetMouseState(2);
        m_owner->SetDirty(true);
    }
    plat::SetFocus(m_hWnd); // an editable buddy commits on losing the focus
    m_dirty = 1;
    Redraw();
    return r;
}

// ---------------------------------------------------------------- slider

BEGIN_MESSAGE_MAP(SliderControl, plat::mfc::CSliderCtrl)
ON_MESSAGE(plat::WM_ERASEBKGND, OnEraseMsg)
ON_MESSAGE(plat::WM_PAINT, OnPaintMsg)
ON_MESSAGE(kReflectedHScroll, OnScrollMsg)
ON_MESSAGE(plat::WM_KEYDOWN, OnKeyDownMsg)
ON_MESSAGE(plat::WM_GETDLGCODE, OnGetDlgCodeMsg)
ON_MESSAGE(plat::WM_SETFOCUS, OnFocusMsg)
ON_MESSAGE(plat::WM_KILLFOCUS, OnFocusMsg)
END_MESSAGE_MAP()

SliderControl::SliderControl(IDoubleBuffer* host, Component* owner, std::function<void(int)> position)
    : Control(host, owner)
    , m_position(std::move(position))
{
}

SliderControl::~SliderControl()
{
    if (m_hWnd && plat::IsWindow(m_hWnd))
        DestroyWindow();
}

bool SliderControl::Create(const std::wstring& first, const std::wstring& second, plat::POINT topLeft,
                           plat::mfc::CWnd* parent, plat::UINT id)
{
    RECT r { topLeft.x, topLeft.y, topLeft.x + 86, topLeft.y + 24 };
    SetRect(r);
    bool created = CSliderCtrl::Create(plat::WS_CHILD | plat::WS_VISIBLE, r, parent, id);
    m_rect = RECT { 0, 0, 0, 0 };
    SetRect(r);
    m_first = first;
    m_second = second;
    return created;
}

void SliderControl::SetRange(int minimum, int maximum, int step, int position)
{
    if (!m_hWnd)
        return;
    CSliderCtrl::SetRange(minimum, maximum, false);
    SetTicFreq(step);
    SetLineSize(step);
    SendMessage(plat::TBM_SETPOS, 1, position);
}

void SliderControl::Restate()
{
    m_drawState = m_stateFlag4 ? 3 : !m_enabled ? 4 : m_stateFlag3 ? 3 : 1;
    m_dirty = 1;
    Redraw();
}

void SliderControl::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (m_hWnd)
        EnableWindow(enabled);
    Restate();
}

void SliderControl::ApplyVisibility()
{
    if (m_hWnd)
        ShowWindow(m_visible ? plat::SW_SHOW : plat::SW_HIDE);
}

void SliderControl::SetStateFlag3(bool on)
{
    if (on == m_stateFlag3)
        return;
    m_stateFlag3 = on;
    Restate();
}

void SliderControl::SetStateFlag4(bool on)
{
    if (on == m_stateFlag4)
        return;
    m_stateFlag4 = on;
    Restate();
}

bool SliderControl::TakeFocus(INavigate*, int)
{
    if (!IsVisible() || !m_enabled)
        return false;
    if (m_hWnd)
        plat::SetFocus(m_hWnd);
    return true;
}

void SliderControl::Draw()
{
    TakeDirty(); // nothing of the skin is cached
    Gp::Graphics* g = Graphics();
    if (!g)
        return;
    RECT client { 0, 0, 0, 0 };
    if (m_hWnd)
        GetClientRect(&client);
    plat::SIZE size = CopyWindowImage(g, m_rect.left + client.left, m_rect.top + client.top, kPrintClient);
    if (size.cx == 0 && size.cy == 0)
        return;
    DrawOverlay(g);
}

void SliderControl::DrawOverlay(Gp::Graphics* g)
{
    if (!IsKeyboardMode() || !m_hWnd || plat::GetFocus() != m_hWnd)
        return;
    Gp::Pen pen { Gp::Color(Skin()->GetGdiplusColor(118, m_drawState, m_mouseState)), 1.0f };
    g->DrawRectangle(&pen, m_rect.left + 1, m_rect.top + 1, m_rect.right - m_rect.left - 2, m_rect.bottom - m_rect.top - 2);
}

plat::LRESULT SliderControl::OnPaintMsg(plat::WPARAM w, plat::LPARAM l)
{
    plat::LRESULT r = DefWindowProc(plat::WM_PAINT, w, l);
    Draw();
    return r;
}

plat::LRESULT SliderControl::OnScrollMsg(plat::WPARAM, plat::LPARAM)
{
    m_position(GetPos()); // every notification, each step of a drag too
    return 0;
}

plat::LRESULT SliderControl::OnKeyDownMsg(plat::WPARAM w, plat::LPARAM l)
{
    SetKeyboardMode(true);
    switch (static_cast<int>(w)) {
    case plat::VK_TAB:
        NavigateByTab();
        return 0;
    case plat::VK_UP:
        Navigate(this, kUp);
        return 0;
    case plat::VK_DOWN:
        Navigate(this, kDown);
        return 0;
    default:
        return DefWindowProc(plat::WM_KEYDOWN, w, l);
    }
}

plat::LRESULT SliderControl::OnGetDlgCodeMsg(plat::WPARAM w, plat::LPARAM l)
{
    return DefWindowProc(plat::WM_GETDLGCODE, w, l) | plat::DLGC_WANTARROWS | plat::DLGC_WANTTAB;
}

plat::LRESULT SliderControl::OnFocusMsg(plat::WPARAM, plat::LPARAM)
{
    Redraw();
    return 0;
}

// ---------------------------------------------------------------- scroll bar

BEGIN_MESSAGE_MAP(ScrollBarControl, plat::mfc::CScrollBar)
ON_MESSAGE(kReflectedVScroll, OnScrollMsg)
ON_MESSAGE(kReflectedHScroll, OnScrollMsg)
ON_MESSAGE(plat::WM_MOUSEWHEEL, OnWheelMsg)
END_MESSAGE_MAP()

ScrollBarControl::ScrollBarControl(IDoubleBuffer* host, Component* owner, std::function<void(int)> scroll)
    : Control(host, owner)
    , m_scroll(std::move(scroll))
{
}

ScrollBarControl::~ScrollBarControl()
{
    if (m_hWnd && plat::IsWindow(m_hWnd))
        DestroyWindow();
}

bool ScrollBarControl::Create(int top, int left, plat::mfc::CWnd* parent, plat::UINT id, bool vertical)
{
    RECT r { left, top, left + 30, top + 100 };
    bool created = CScrollBar::Create(plat::WS_CHILD | (vertical ? plat::SBS_VERT : plat::SBS_HORZ), r, parent, id);
    SetRect(r);
    m_vertical = vertical;
    return created;
}

void ScrollBarControl::Draw()
{
    // Drawn again where it is shown; whether it is shown is its owner's decision.
    if (m_hWnd && plat::IsWindowVisible(m_hWnd))
        plat::InvalidateRect(m_hWnd, nullptr, false);
}

plat::LRESULT ScrollBarControl::OnScrollMsg(plat::WPARAM w, plat::LPARAM)
{
    plat::SCROLLINFO info {};
    info.cbSize = sizeof info;
    GetScrollInfo(&info, plat::SIF_ALL);
    int line = ScaleX(25);
    int amount = 0;
    switch (static_cast<int>(w & 0xFFFF)) {
    case plat::SB_LINEUP:
        amount = -line;
        break;
    case plat::SB_LINEDOWN:
        amount = line;
        break;
    case plat::SB_PAGEUP:
        amount = -static_cast<int>(info.nPage);
        break;
    case plat::SB_PAGEDOWN:
        amount = static_cast<int>(info.nPage);
        break;
    case plat::SB_THUMBPOSITION:
    case plat::SB_THUMBTRACK:
        amount = info.nTrackPos - info.nPos;
        break;
    default:
        return 0; // top, bottom and the end of a scroll report nothing
    }
    m_scroll(amount);
    return 0;
}

plat::LRESULT ScrollBarControl::OnWheelMsg(plat::WPARAM w, plat::LPARAM)
{
    plat::UINT count = 1;
    if (!plat::SystemParametersInfoW(m_vertical ? plat::SPI_GETWHEELSCROLLLINES : plat::SPI_GETWHEELSCROLLCHARS, 0,
                                     &count, 0))
        count = 1;
    auto delta = static_cast<short>((w >> 16) & 0xFFFF);
    int amount = static_cast<int>(count) * ScaleX(25);
    m_scroll(delta < 0 ? amount : -amount); // one message is one notch, whatever its size
    return 0;
}

} // namespace qelan
