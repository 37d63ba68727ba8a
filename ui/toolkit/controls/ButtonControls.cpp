/*
 * Implements owner-drawn buttons on top of the system's button window. Messages and setters change
 * a draw state and a mouse state, mark the control dirty and call Redraw; LoadSkin fetches
 * colours, fonts and images for that pair of states, and Draw paints with them.
 * PushButtonControl::Draw is a fixed sequence whose text box, format and overlay can be replaced
 * by derived classes. Clicks come back from the parent as reflected notifications and, like the
 * Enter key, lead to OnClicked. The Post methods send a message to the control's own window, whose
 * handler makes the change.
 */
#include "toolkit/controls/ButtonControls.h"

#include "toolkit/components/Component.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/GraphicalResourceManager.h"

#include <algorithm>
#include <cmath>

namespace qelan {

namespace {

constexpr plat::UINT kBnDoubleClicked = 5;
constexpr plat::DWORD kBsFlat = 0x8000;
constexpr plat::UINT_PTR kRevertTimer = 0x5152;
constexpr plat::LRESULT kWantKeys = 7; // arrows, tab, all keys
constexpr int kSaveIcon = 3039; // the template button's save icon, a 48 x 48 disk

CGraphicalResourceManager* Skin() { return CGraphicalResourceManager::GetInstance(); }

Gp::RectF ToRectF(const RECT& r)
{
    return Gp::RectF(static_cast<Gp::REAL>(r.left), static_cast<Gp::REAL>(r.top), static_cast<Gp::REAL>(r.right - r.left),
                     static_cast<Gp::REAL>(r.bottom - r.top));
}

} // namespace

// Derived maps are searched before this one, so an entry for the same message in a derived class
// takes the place of the handler here. The last two entries are notifications that the parent
// window reflects back to the button.
BEGIN_MESSAGE_MAP(BaseButtonControl, plat::mfc::CButton)
ON_MESSAGE(plat::WM_PAINT, OnPaintMsg)
ON_MESSAGE(plat::WM_ERASEBKGND, OnEraseMsg)
ON_MESSAGE(plat::WM_MOUSEMOVE, OnMouseMoveMsg)
ON_MESSAGE(plat::WM_LBUTTONDOWN, OnButtonDownMsg)
ON_MESSAGE(plat::WM_RBUTTONDOWN, OnRButtonDownMsg)
ON_MESSAGE(plat::WM_LBUTTONUP, OnButtonUpMsg)
ON_MESSAGE(plat::WM_RBUTTONUP, OnRButtonUpMsg)
ON_MESSAGE(plat::WM_TIMER, OnTimerMsg)
ON_MESSAGE(plat::WM_KEYDOWN, OnKeyDownMsg)
ON_MESSAGE(plat::WM_GETDLGCODE, OnGetDlgCode)
ON_MESSAGE(plat::WM_SETFOCUS, OnFocusMsg)
ON_MESSAGE(plat::WM_KILLFOCUS, OnFocusMsg)
ON_MESSAGE(plat::WM_MOUSEHOVER, OnHoverMsg)
ON_MESSAGE(plat::WM_MOUSELEAVE, OnLeaveMsg)
ON_MESSAGE(kMsgEnable, OnEnableMsg)
ON_MESSAGE(kMsgShow, OnShowMsg)
ON_MESSAGE(kMsgRedraw, OnRedrawMsg)
ON_BN_CLICKED_REFLECT(OnReflectedClick)
ON_CONTROL_REFLECT(kBnDoubleClicked, OnReflectedDoubleClick)
END_MESSAGE_MAP()

BaseButtonControl::BaseButtonControl(std::function<void()> click, IDoubleBuffer* host, Component* owner,
                                     std::function<void(plat::POINT)> rightClick)
    : Control(host, owner)
    , m_timerId(kRevertTimer)
    , m_click(std::move(click))
    , m_rightClick(std::move(rightClick))
{
}

// The derived parts are already gone here, so messages sent while the window is destroyed reach
// base-class handlers only.
BaseButtonControl::~BaseButtonControl()
{
    if (m_hWnd && plat::IsWindow(m_hWnd))
        DestroyWindow();
}

// The window starts without a text; derived classes set theirs afterwards. The parent is
// remembered because ButtonDown posts kMsgPressed to it.
bool BaseButtonControl::Create(const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id)
{
    bool created = CButton::Create(L"",
                                   plat::WS_CHILD | plat::WS_VISIBLE | plat::WS_TABSTOP | kBsFlat
                                       | plat::BS_OWNERDRAW,
                                   rect, parent, id);
    m_parentWindow = parent;
    return created;
}

plat::LRESULT BaseButtonControl::OnPaintMsg(plat::WPARAM w, plat::LPARAM l) { return DefWindowProc(plat::WM_PAINT, w, l); }

// The order of the tests is the priority: flag 4 beats everything, disabling beats flag 3. States
// 0 and 1 form one disabled/enabled pair, 4 and 5 the other, so disabling turns 1 into 0 and 5
// into 4, and enabling turns them back. Other states, 3 included, are treated like the second
// pair.
int BaseButtonControl::RuleState() const
{
    if (m_stateFlag4)
        return 3;
    bool firstLook = m_drawState == 0 || m_drawState == 1;
    if (!m_enabled)
        return firstLook ? 0 : 4;
    if (m_stateFlag3)
        return 3;
    return firstLook ? 1 : 5;
}

// States 0 and 4 are the disabled looks, so they also disable the control; SetEnabled then derives
// the state again and flag 4 can turn it into 3. Other states do not enable a disabled button.
void BaseButtonControl::SetDrawState(int state)
{
    m_drawState = state;
    if (state == 0 || state == 4)
        SetEnabled(false);
    m_dirty = 1;
    Redraw();
}

// Changes the look alone: unlike SetDrawState it leaves m_enabled as it is, even for states 0 and
// 4.
void BaseButtonControl::ShowDrawState(int state)
{
    m_drawState = state;
    m_dirty = 1;
    Redraw();
}

void BaseButtonControl::SetEnabled(bool enabled)
{
    // Read before EnableWindow, so that a focus change caused by disabling cannot hide that this
    // button held the focus.
    plat::HWND focus = plat::GetFocus();
    m_enabled = enabled;
    m_drawState = RuleState();
    bool exists = m_hWnd && plat::IsWindow(m_hWnd);
    if (exists)
        EnableWindow(enabled);
    // Passes the focus on to the right, so the keyboard is not left on a disabled button.
    // m_enabled is already false at this point, so TakeFocus would refuse if the navigation came
    // back here.
    if (!enabled && exists && focus == m_hWnd)
        Navigate(this, kRight);
    m_dirty = 1;
    Redraw();
}

// Without a window the request is dropped, not kept for later. OnEnableMsg carries it out when the
// message is handled.
void BaseButtonControl::PostSetEnabled(bool enabled)
{
    if (m_hWnd && plat::IsWindow(m_hWnd))
        PostMessage(kMsgEnable, enabled ? 1 : 0);
}

void BaseButtonControl::PostSetVisible(bool visible)
{
    if (m_hWnd && plat::IsWindow(m_hWnd))
        PostMessage(kMsgShow, visible ? 1 : 0);
}

void BaseButtonControl::PostRedraw()
{
    if (m_hWnd && plat::IsWindow(m_hWnd))
        PostMessage(kMsgRedraw);
}

void BaseButtonControl::SetStateFlag3(bool on)
{
    m_stateFlag3 = on;
    m_drawState = RuleState();
    m_dirty = 1;
    Redraw();
}

void BaseButtonControl::SetStateFlag4(bool on)
{
    m_stateFlag4 = on;
    m_drawState = RuleState();
    m_dirty = 1;
    Redraw();
}

// The argument is the state to return to, not the one to show now. It is applied after 5000 ms,
// and only if the button is then in draw state 2. A second call before that replaces the saved
// state and restarts the time.
void BaseButtonControl::StartRevertTimer(int state)
{
    m_savedDrawState = state;
    if (m_hWnd && plat::IsWindow(m_hWnd))
        SetTimer(m_timerId, 5000);
}

// An empty text is ignored and the window keeps its previous one.
void BaseButtonControl::SetWidgetText(const std::wstring& text)
{
    if (m_hWnd && plat::IsWindow(m_hWnd) && !text.empty())
        SetWindowText(text);
}

void BaseButtonControl::ApplyVisibility()
{
    if (!m_hWnd || !plat::IsWindow(m_hWnd))
        return;
    ShowInZOrder(m_hWnd, m_visible);
}

// The answer depends on visibility and the enabled flag alone; without a window it is still true,
// but no focus moves.
bool BaseButtonControl::TakeFocus(INavigate*, int)
{
    if (!IsVisible() || !m_enabled)
        return false;
    if (m_hWnd && plat::IsWindow(m_hWnd))
        plat::SetFocus(m_hWnd);
    return true;
}

// Works before the window exists too, since GetDC on a null handle gives the screen's context.
// Adding 1 before rounding down leaves a little room: 37.2 and 37.0 both become 38. An empty text
// or a missing font gives zero sizes, which the GetWidth methods rely on.
Gp::SizeF BaseButtonControl::MeasureText(Gp::Font* font, const std::wstring& text)
{
    if (!font || text.empty())
        return Gp::SizeF {};
    plat::HDC dc = plat::GetDC(m_hWnd);
    Gp::Graphics* graphics = CreateGraphics(dc);
    Gp::RectF box;
    graphics->MeasureString(text.c_str(), static_cast<plat::INT>(text.size()), font, Gp::RectF(0, 0, 0, 0), nullptr,
                            &box);
    // The graphics object draws on the context, so it has to go before the context is released.
    DeleteGraphics(graphics);
    plat::ReleaseDC(m_hWnd, dc);
    return Gp::SizeF { std::floor(box.Width + 1.0f), std::floor(box.Height + 1.0f) };
}

void BaseButtonControl::OnClicked()
{
    HideTooltip();
    m_click(); // an empty callable throws std::bad_function_call
}

// Enter counts as a click. Returning true ends the handling here, so the key is not dispatched
// further.
bool BaseButtonControl::PreTranslateMessage(plat::MSG* message)
{
    if (message->message == plat::WM_KEYDOWN && message->wParam == static_cast<plat::WPARAM>(plat::VK_RETURN)
        && message->hwnd == m_hWnd) {
        OnClicked();
        return true;
    }
    return CWnd::PreTranslateMessage(message);
}

RECT BaseButtonControl::GetFocusRect()
{
    // For a button from 0,0 to 86,24 this gives 1,1 to 84,22. The outer frame runs along 0 and 85
    // horizontally, so the focus frame lies one pixel inside it on each side.
    return RECT { m_rect.left + 1, m_rect.top + 1, m_rect.right - 2, m_rect.bottom - 2 };
}

void BaseButtonControl::DrawFocusFrame(Gp::Graphics* graphics)
{
    // The frame is shown only while the user works with the keyboard. The test of m_hWnd is needed
    // because GetFocus can return null, which would equal the handle of a button without a window.
    if (!graphics || !IsKeyboardMode() || !m_hWnd || plat::GetFocus() != m_hWnd)
        return;
    Gp::Pen pen(Gp::Color(Skin()->GetGdiplusColor(118, m_drawState, m_mouseState)), ScaleXf(2.0f));
    pen.SetDashStyle(Gp::DashStyleDot);
    RECT r = GetFocusRect();
    int i = GetFocusInset();
    graphics->DrawLine(&pen, r.left + i, r.top + i, r.right - i, r.top + i);
    // This line and the right-hand one run one pixel further, so that they meet in the
    // bottom-right corner.
    graphics->DrawLine(&pen, r.left + i, r.bottom - i, r.right - i + 1, r.bottom - i);
    graphics->DrawLine(&pen, r.left + i, r.top + i, r.left + i, r.bottom - i);
    graphics->DrawLine(&pen, r.right - i, r.top + i, r.right - i, r.bottom - i + 1);
}

plat::LRESULT BaseButtonControl::OnMouseMoveMsg(plat::WPARAM w, plat::LPARAM l)
{
    TrackHover(m_hWnd);
    plat::POINT p = PointOf(l);
    // Small movements do not end keyboard mode: from (10,10) to (11,11) the sum is 2 and nothing
    // happens, to (12,11) it is 3 and the mode ends. The last point is updated on every message,
    // so the distance is counted per message and does not add up.
    if (std::abs(p.x - m_lastMove.x) + std::abs(p.y - m_lastMove.y) > 2)
        SetKeyboardMode(false);
    m_lastMove = p;
    return DefWindowProc(plat::WM_MOUSEMOVE, w, l);
}

// The mouse state is 3 while a button is held, 2 after release or leaving, and 0 under a resting
// pointer. The point is stored before the parent is told, so it is current when the posted message
// is handled.
void BaseButtonControl::ButtonDown(plat::LPARAM l)
{
    m_mouseState = 3;
    if (m_parentWindow) {
        m_lastClick = PointOf(l);
        m_parentWindow->PostMessage(kMsgPressed, 0, 0);
    }
    m_dirty = 1;
    Redraw();
}

plat::LRESULT BaseButtonControl::OnButtonDownMsg(plat::WPARAM w, plat::LPARAM l)
{
    ButtonDown(l);
    return DefWindowProc(plat::WM_LBUTTONDOWN, w, l);
}

plat::LRESULT BaseButtonControl::OnRButtonDownMsg(plat::WPARAM w, plat::LPARAM l)
{
    ButtonDown(l);
    return DefWindowProc(plat::WM_RBUTTONDOWN, w, l);
}

// Going back to 2 lets OnHoverMsg act again, since it ignores hover messages in states 0 and 3.
void BaseButtonControl::ButtonUp(plat::LPARAM l)
{
    m_mouseState = 2;
    m_lastClick = PointOf(l);
    m_dirty = 1;
    Redraw();
}

plat::LRESULT BaseButtonControl::OnButtonUpMsg(plat::WPARAM w, plat::LPARAM l)
{
    // Must come before the default handling, which can raise the click notification: a click
    // handler that reads m_lastClick then sees the point of this release.
    ButtonUp(l);
    return DefWindowProc(plat::WM_LBUTTONUP, w, l);
}

plat::LRESULT BaseButtonControl::OnRButtonUpMsg(plat::WPARAM w, plat::LPARAM l)
{
    ButtonUp(l);
    // The callback is optional; the derived buttons here pass none.
    if (m_rightClick)
        m_rightClick(m_lastClick);
    return DefWindowProc(plat::WM_RBUTTONUP, w, l);
}

plat::LRESULT BaseButtonControl::OnTimerMsg(plat::WPARAM w, plat::LPARAM l)
{
    if (w != m_timerId)
        return DefWindowProc(plat::WM_TIMER, w, l);
    // Stopping the timer first makes it fire once. If the state is no longer 2, something else has
    // changed the look in the meantime and the saved state is not applied.
    KillTimer(m_timerId);
    if (m_drawState == 2) {
        m_drawState = m_savedDrawState;
        m_dirty = 1;
        Redraw();
    }
    return 0;
}

plat::LRESULT BaseButtonControl::OnKeyDownMsg(plat::WPARAM w, plat::LPARAM l)
{
    // Set before the focus moves, so that the button receiving it can draw its focus frame. Tab
    // and the arrows are used up here; other keys go to the default handling.
    SetKeyboardMode(true);
    switch (static_cast<int>(w)) {
    case plat::VK_TAB:
        NavigateByTab();
        return 0;
    case plat::VK_LEFT:
        Navigate(this, kLeft);
        return 0;
    case plat::VK_UP:
        Navigate(this, kUp);
        return 0;
    case plat::VK_RIGHT:
        Navigate(this, kRight);
        return 0;
    case plat::VK_DOWN:
        Navigate(this, kDown);
        return 0;
    default:
        return DefWindowProc(plat::WM_KEYDOWN, w, l);
    }
}

plat::LRESULT BaseButtonControl::OnGetDlgCode(plat::WPARAM w, plat::LPARAM l)
{
    // Without these bits a dialog would use Tab and the arrows for its own navigation and they
    // would not reach OnKeyDownMsg.
    return DefWindowProc(plat::WM_GETDLGCODE, w, l) | kWantKeys;
}

plat::LRESULT BaseButtonControl::OnFocusMsg(plat::WPARAM, plat::LPARAM)
{
    // Gaining and losing the focus share this handler: the redraw adds or removes the focus frame,
    // because DrawFocusFrame asks for the current focus.
    Redraw();
    return 0;
}

plat::LRESULT BaseButtonControl::OnHoverMsg(plat::WPARAM, plat::LPARAM l)
{
    OnPointerOver(true);
    // Already hovering, or a mouse button is down: the look stays and no tooltip opens.
    if (m_mouseState == 0 || m_mouseState == 3)
        return 1;
    m_mouseState = 0;
    if (m_owner)
        m_owner->SetMouseState(0);
    m_dirty = 1;
    Redraw();
    plat::POINT at = PointOf(l);
    // The message carries client coordinates, while the tooltip is placed by a point on the
    // screen.
    plat::ClientToScreen(m_hWnd, &at);
    ShowTooltip(this, at);
    return 1;
}

plat::LRESULT BaseButtonControl::OnLeaveMsg(plat::WPARAM, plat::LPARAM)
{
    OnPointerOver(false);
    // Only a hovering button is reset. One that is still pressed keeps its pressed look until the
    // mouse button is released over it.
    if (m_mouseState != 0)
        return 1;
    m_mouseState = 2;
    if (m_owner)
        m_owner->SetMouseState(2);
    m_dirty = 1;
    Redraw();
    HideTooltip();
    return 1;
}

plat::LRESULT BaseButtonControl::OnEnableMsg(plat::WPARAM w, plat::LPARAM)
{
    SetEnabled(w == 1);
    return 1;
}

plat::LRESULT BaseButtonControl::OnShowMsg(plat::WPARAM w, plat::LPARAM)
{
    // Sets the flag and shows or hides the window directly; the value 1 is what PostSetVisible
    // sends for true.
    m_visible = w == 1;
    ShowInZOrder(m_hWnd, m_visible);
    return 1;
}

plat::LRESULT BaseButtonControl::OnRedrawMsg(plat::WPARAM, plat::LPARAM)
{
    Redraw();
    return 1;
}

// Push button.

PushButtonControl::PushButtonControl(IDoubleBuffer* host, Component* owner, const Item& item,
                                     std::function<void()> click)
    : BaseButtonControl(std::move(click), host, owner, nullptr)
    , m_item(item)
{
}

PushButtonControl::~PushButtonControl() = default;

bool PushButtonControl::Create(int top, int left, plat::mfc::CWnd* parent, plat::UINT id, int style)
{
    m_style = style;
    // The style chooses the skin elements that LoadSkin asks for. Styles 1 and 2 differ only in
    // the text element, and unknown styles get the default set.
    switch (style) {
    case 1:
        m_backgroundElement = 0x80000007, m_textElement = 12, m_borderElement = 9;
        break;
    case 2:
        m_backgroundElement = 0x80000007, m_textElement = 81, m_borderElement = 9;
        break;
    case 6:
        m_backgroundElement = 0x80000008, m_textElement = 13, m_borderElement = 10;
        break;
    default:
        m_backgroundElement = 0x80000006, m_textElement = 11, m_borderElement = 8;
        break;
    }
    RECT r { left, top, left + ScaleX(86), top + ScaleX(24) };
    bool created = BaseButtonControl::Create(r, parent, id);
    SetRect(r);
    // Passing the button's own item gives the text to the window that now exists. It comes after
    // SetRect, so the redraw it asks for uses the new rectangle.
    SetItem(m_item);
    return created;
}

int PushButtonControl::GetWidth() { return ScaleX(86); }
int PushButtonControl::GetHeight() { return ScaleX(24); }

void PushButtonControl::SetItem(const Item& item)
{
    // Create passes m_item itself; the address test avoids copying it onto itself.
    if (&item != &m_item)
        m_item = item;
    if (m_hWnd && plat::IsWindow(m_hWnd))
        SetWindowText(m_item.text);
    m_dirty = 1;
    Redraw();
}

// The argument is not used: the text is measured on the control's own graphics, with the font for
// mouse state 0. Without graphics the width is 0 and the lower limit applies. At a scale of 1, 40
// gives 86, 120.4 gives 121 and 250 gives 200.
int PushButtonControl::GetPreferredWidth(Gp::Graphics*)
{
    std::unique_ptr<Gp::Font> font(Skin()->GetFont(m_textElement, m_drawState, 0));
    Gp::Graphics* graphics = Graphics();
    Gp::RectF box;
    if (graphics)
        graphics->MeasureString(m_item.text.c_str(), static_cast<plat::INT>(m_item.text.size()), font.get(),
                                Gp::RectF(0, 0, 0, 0), nullptr, &box);
    int width = static_cast<int>(box.Width + 1.0f);
    return std::clamp(width, ScaleX(86), ScaleX(200));
}

void PushButtonControl::LoadSkin()
{
    m_background = Skin()->GetGdiplusColor(m_backgroundElement, m_drawState, m_mouseState);
    m_textColor = Skin()->GetGdiplusColor(m_textElement, m_drawState, m_mouseState);
    m_border = Skin()->GetGdiplusColor(m_borderElement, m_drawState, m_mouseState);
    m_font.reset(Skin()->GetFont(m_textElement, m_drawState, m_mouseState));
}

void PushButtonControl::ConfigureStringFormat(Gp::StringFormat* format)
{
    format->SetFormatFlags(Gp::StringFormatFlagsNoWrap);
    format->SetAlignment(Gp::StringAlignmentCenter);
    format->SetLineAlignment(Gp::StringAlignmentCenter);
    format->SetHotkeyPrefix(Gp::HotkeyPrefixShow);
    format->SetTrimming(Gp::StringTrimmingEllipsisCharacter);
}

// The order matters: DrawOverText may cover the end of the text, the frame is then drawn over that
// overlay, and the focus frame comes last. The rectangle uses w - 1 and h - 1 so that its right
// and bottom edges stay inside the button.
void PushButtonControl::Draw()
{
    Gp::Graphics* g = BeginDraw();
    if (!g)
        return;
    int w = m_rect.right - m_rect.left, h = m_rect.bottom - m_rect.top;
    FillRect(g, m_rect, m_background);
    Gp::RectF textRect = ToRectF(m_rect);
    AdjustTextRect(&textRect);
    Gp::StringFormat format;
    ConfigureStringFormat(&format);
    Gp::SolidBrush text { Gp::Color(m_textColor) };
    g->DrawString(m_item.text.c_str(), static_cast<plat::INT>(m_item.text.size()), m_font.get(), textRect, &format,
                  &text);
    DrawOverText(g);
    Gp::Pen pen(Gp::Color(m_border), 1.0f);
    g->DrawRectangle(&pen, m_rect.left, m_rect.top, w - 1, h - 1);
    DrawFocusFrame(g);
}

// Left-aligned button.

void LeftAlignButtonControl::ConfigureStringFormat(Gp::StringFormat* format)
{
    PushButtonControl::ConfigureStringFormat(format);
    format->SetAlignment(Gp::StringAlignmentNear);
}

void LeftAlignButtonControl::AdjustTextRect(Gp::RectF* rect)
{
    // Leaves 6 on the left and 20 on the right. GetPreferredWidth adds the same amounts and has to
    // change together with these.
    rect->X += 6;
    rect->Width -= 6 + 20;
}

int LeftAlignButtonControl::GetPreferredWidth(Gp::Graphics* graphics)
{
    // The base class limits the width before the margins are added, so at a scale of 1 the result
    // lies between 112 and 226.
    return 6 + PushButtonControl::GetPreferredWidth(graphics) + 20;
}

// Menu button.

bool MenuButtonControl::Create(int top, int left, plat::mfc::CWnd* parent, plat::UINT id)
{
    RECT r { left, top, left + ScaleX(86), top + ScaleY(16) };
    bool created = BaseButtonControl::Create(r, parent, id);
    SetRect(r);
    return created;
}

void MenuButtonControl::LoadSkin()
{
    m_background = Skin()->GetGdiplusColor(0x80000017, m_drawState, m_mouseState);
    m_textColor = Skin()->GetGdiplusColor(47, m_drawState, m_mouseState);
    m_border = Skin()->GetGdiplusColor(46, m_drawState, m_mouseState);
    m_font.reset(Skin()->GetFont(47, m_drawState, m_mouseState));
}

void MenuButtonControl::ConfigureStringFormat(Gp::StringFormat* format)
{
    format->SetFormatFlags(0);
    format->SetAlignment(Gp::StringAlignmentNear);
    format->SetLineAlignment(Gp::StringAlignmentCenter);
    format->SetHotkeyPrefix(Gp::HotkeyPrefixShow);
    format->SetTrimming(Gp::StringTrimmingEllipsisCharacter);
}

void MenuButtonControl::AdjustTextRect(Gp::RectF* rect)
{
    rect->X += 4;
    rect->Y += 3 - 2;
    rect->Width -= 4 + 4;
    // The height is replaced, not reduced, so the text box does not follow the height of the
    // button.
    rect->Height = static_cast<Gp::REAL>(ScaleY(16));
}

int MenuButtonControl::GetWidth()
{
    if (m_cachedWidth >= 0)
        return m_cachedWidth;
    LoadSkin();
    Gp::SizeF size = MeasureText(m_font.get(), m_item.text);
    int measured = static_cast<int>(size.Width);
    // The two 4s are the margins that AdjustTextRect takes off, and 2 is spare room: a text
    // measured at 37 gives 47. An empty text gives 0, which is cached like any other width, since
    // only a negative value means not measured.
    m_cachedWidth = measured != 0 ? measured + 4 + 4 + 2 : 0;
    return m_cachedWidth;
}

// Bitmap button.

namespace {

struct BitmapColours {
    unsigned background, border;
};

BitmapColours BitmapColoursOf(int style)
{
    switch (style) {
    case 4:
        return { 0x8000003A, 104 };
    case 8:
        // Here the frame uses the same element as the background, unlike the other styles.
        return { 0x8000001F, 0x8000001F };
    case 9:
        return { 0x8000003D, 121 };
    default:
        return { 0x80000039, 103 };
    }
}

} // namespace

BitmapButtonControl::~BitmapButtonControl() = default;

// Changes the colours only and keeps the image kind. To combine a kind with another style, call
// this after SetImageKind, which overwrites the style.
void BitmapButtonControl::SetStyle(int style)
{
    m_bitmapStyle = style;
    m_dirty = 1;
    Redraw();
}

void BitmapButtonControl::LoadSkin()
{
    BitmapColours c = BitmapColoursOf(m_bitmapStyle);
    m_background = Skin()->GetGdiplusColor(c.background, m_drawState, m_mouseState);
    m_border = Skin()->GetGdiplusColor(c.border, m_drawState, m_mouseState);
    int id = m_item.values.empty() ? 0 : m_item.values.front();
    m_image.reset(Skin()->GetImage(id, m_imageKind, m_drawState, m_mouseState));
}

void BitmapButtonControl::SetImageKind(int kind)
{
    // The kind also picks the frame and background colours: 9 the combo box's, 8 the dismiss
    // button's, 4 the toolbar's, any other the plain set.
    m_imageKind = kind;
    m_bitmapStyle = kind;
    m_dirty = 1;
    Redraw();
}

// Until LoadSkin has found an image, both sizes are those of a standard push button, so the answer
// can change once the skin is loaded. Except for the width in style 4, a loaded bitmap gives its
// own pixel size, unscaled.
int BitmapButtonControl::GetWidth()
{
    if (!m_image)
        return ScaleX(86);
    return m_bitmapStyle == 4 ? ScaleX(16) : static_cast<int>(m_image->GetWidth());
}

int BitmapButtonControl::GetHeight() { return m_image ? static_cast<int>(m_image->GetHeight()) : ScaleX(24); }

// Each RECT holds the two end points of a line, not an area. The bits of m_sides are 1 top, 2
// bottom, 4 left and 8 right, so 5 gives the top and left lines.
std::vector<RECT> BitmapButtonControl::BorderLines() const
{
    int x = m_rect.left, y = m_rect.top, r = m_rect.right - 1, b = m_rect.bottom - 1;
    std::vector<RECT> lines;
    if (m_sides & 1)
        lines.push_back({ x, y, r, y });
    if (m_sides & 2)
        lines.push_back({ x, b, r, b });
    if (m_sides & 4)
        lines.push_back({ x, y, x, b });
    if (m_sides & 8)
        lines.push_back({ r, y, r, b });
    return lines;
}

void BitmapButtonControl::Draw()
{
    Gp::Graphics* g = BeginDraw();
    if (!g)
        return;
    FillRect(g, m_rect, m_background);
    // The bitmap is stretched to the whole rectangle, whatever its own size.
    if (m_image)
        g->DrawImage(m_image.get(), ToRectF(m_rect));
    Gp::Pen pen(Gp::Color(m_border), 1.0f);
    for (const RECT& l : BorderLines())
        g->DrawLine(&pen, l.left, l.top, l.right, l.bottom);
    DrawFocusFrame(g);
}

// Radio button and check box.

OptionButtonControl::OptionButtonControl(IDoubleBuffer* host, Component* owner, std::function<void()> click)
    : BaseButtonControl(std::move(click), host, owner, nullptr)
{
}

OptionButtonControl::~OptionButtonControl() = default;

void OptionButtonControl::SetLabel(const std::wstring& label)
{
    m_label = label;
    Redraw();
}

void OptionButtonControl::SetChecked(bool checked)
{
    m_checked = checked;
    // Checked and unchecked looks come in pairs, 0 with 4 when disabled and 1 with 5 when enabled.
    // Checking a control in state 5 gives 1, and clearing it gives 5 again. RuleState keeps to the
    // same pairs, so enabling or disabling does not lose the mark. States 2 and 3 stay as they
    // are.
    if (checked) {
        if (m_drawState == 4)
            m_drawState = 0;
        else if (m_drawState == 5)
            m_drawState = 1;
    } else {
        if (m_drawState == 0)
            m_drawState = 4;
        else if (m_drawState == 1)
            m_drawState = 5;
    }
    m_dirty = 1;
    Redraw();
}

int OptionButtonControl::MeasureTextWidth()
{
    // Lets the width be asked for before the first draw has loaded the font.
    if (!m_font)
        LoadSkin();
    Gp::Graphics* g = Graphics();
    if (!m_font || m_label.empty() || !g)
        return 0;
    Gp::RectF box;
    g->MeasureString(m_label.c_str(), static_cast<plat::INT>(m_label.size()), m_font.get(), Gp::RectF(0, 0, 0, 0),
                     nullptr, &box);
    return static_cast<int>(box.Width + 1.0f);
}

// The mark's side, a gap of 10 and the text: at a scale of 1 a label 50 wide needs 73. Both Draw
// methods place the label by the same sums.
int OptionButtonControl::GetRequiredWidth() { return MeasureTextWidth() + 10 + ScaleX(13); }

// The focus frame surrounds the mark and not the label. For a control from 0,0 to 100,21 and a
// mark of 13, y is 4 and the frame is -1,3 to 13,17.
RECT OptionButtonControl::GetFocusRect()
{
    int s = ScaleX(13);
    int y = (m_rect.top + m_rect.bottom - s) / 2;
    return RECT { m_rect.left - 1, y - 1, m_rect.left + s, y + s };
}

void OptionButtonControl::LoadSkin()
{
    m_textColor = Skin()->GetGdiplusColor(22, m_drawState, m_mouseState);
    m_background = Skin()->GetGdiplusColor(0x8000000D, m_drawState, m_mouseState);
    m_font.reset(Skin()->GetFont(22, m_drawState, m_mouseState));
}

// These entries replace the base handlers, so moving the pointer over a radio button does not end
// keyboard mode, and hovering does not change the owner's mouse state.
BEGIN_MESSAGE_MAP(RadioButtonControl, BaseButtonControl)
ON_MESSAGE(plat::WM_MOUSEMOVE, OnRadioMouseMove)
ON_MESSAGE(plat::WM_MOUSEHOVER, OnRadioHover)
ON_MESSAGE(plat::WM_MOUSELEAVE, OnRadioLeave)
ON_BN_CLICKED_REFLECT(OnRadioClicked)
END_MESSAGE_MAP()

RadioButtonControl::RadioButtonControl(IDoubleBuffer* host, Component* owner, std::function<void()> click)
    : OptionButtonControl(host, owner, std::move(click))
{
    m_background = m_textColor = 0xFF000000;
}

bool RadioButtonControl::Create(const std::wstring& label, const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id)
{
    m_label = label;
    bool created = CButton::Create(L"",
                                   plat::WS_CHILD | plat::WS_VISIBLE | plat::WS_TABSTOP | kBsFlat
                                       | plat::BS_OWNERDRAW,
                                   rect, parent, id);
    SetLabel(label);
    SetRect(rect);
    return created;
}

void RadioButtonControl::OnRadioClicked()
{
    // Checked before the callback runs, so the callback sees the new state. A second click leaves
    // the button checked, and nothing here clears other radio buttons; that is left to the caller.
    SetChecked(true);
    OnClicked();
}

plat::LRESULT RadioButtonControl::OnRadioMouseMove(plat::WPARAM w, plat::LPARAM l)
{
    TrackHover(m_hWnd);
    return DefWindowProc(plat::WM_MOUSEMOVE, w, l);
}

plat::LRESULT RadioButtonControl::OnRadioHover(plat::WPARAM w, plat::LPARAM l)
{
    // The row's tooltip opens; the radio's look does not follow the pointer.
    if (m_mouseState != 0) {
        m_mouseState = 0;
        plat::POINT at = PointOf(l);
        plat::ClientToScreen(m_hWnd, &at);
        ShowTooltip(this, at);
    }
    DefWindowProc(plat::WM_MOUSEHOVER, w, l);
    return 1;
}

plat::LRESULT RadioButtonControl::OnRadioLeave(plat::WPARAM w, plat::LPARAM l)
{
    if (m_mouseState == 0) {
        m_mouseState = 2;
        HideTooltip();
    }
    DefWindowProc(plat::WM_MOUSELEAVE, w, l);
    return 1;
}

void RadioButtonControl::Draw()
{
    Gp::Graphics* g = BeginDraw();
    if (!g)
        return;
    FillRect(g, m_rect, m_background);
    bool active = m_drawState == 1 || m_drawState == 2 || m_drawState == 3 || m_drawState == 5;
    // Four images cover the six draw states: 1 and 0 are checked, active and inactive; 5 and 4 are
    // the same unchecked. A checked button in state 3 thus uses image state 1.
    int imageState = m_checked ? (active ? 1 : 0) : (active ? 5 : 4);
    int s = ScaleX(13);
    int x = m_rect.left + (m_label.empty() ? 10 : 0);
    // Fetched on each draw and not in LoadSkin, because the choice depends on m_checked as well as
    // on the two states.
    std::unique_ptr<Gp::Bitmap> image(Skin()->GetImage(200, 7, imageState, m_mouseState));
    if (image)
        g->DrawImage(image.get(), Gp::Rect(x, (m_rect.top + m_rect.bottom - s) / 2, s, s));
    Gp::StringFormat format;
    format.SetAlignment(Gp::StringAlignmentNear);
    format.SetLineAlignment(Gp::StringAlignmentCenter);
    format.SetHotkeyPrefix(Gp::HotkeyPrefixShow);
    format.SetTrimming(Gp::StringTrimmingEllipsisCharacter);
    Gp::SolidBrush text { Gp::Color(m_textColor) };
    Gp::RectF box(static_cast<Gp::REAL>(m_rect.left + 10 + s), static_cast<Gp::REAL>(m_rect.top),
                  static_cast<Gp::REAL>(m_rect.right - (m_rect.left + 10 + s)),
                  static_cast<Gp::REAL>(m_rect.bottom - m_rect.top));
    // A length of -1 tells GDI+ to read up to the terminating zero.
    g->DrawString(m_label.c_str(), -1, m_font.get(), box, &format, &text);
    DrawFocusFrame(g);
}

BEGIN_MESSAGE_MAP(CheckBoxControl, BaseButtonControl)
ON_BN_CLICKED_REFLECT(OnCheckClicked)
END_MESSAGE_MAP()

CheckBoxControl::CheckBoxControl(IDoubleBuffer* host, Component* owner, std::function<void()> click)
    : OptionButtonControl(host, owner, std::move(click))
{
}

bool CheckBoxControl::Create(const std::wstring& label, const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id)
{
    m_label = label;
    bool created = BaseButtonControl::Create(rect, parent, id);
    SetRect(rect);
    return created;
}

void CheckBoxControl::OnCheckClicked()
{
    // Toggled before the callback runs, so IsChecked already gives the new value there.
    SetChecked(!IsChecked());
    OnClicked();
}

void CheckBoxControl::Draw()
{
    Gp::Graphics* g = BeginDraw();
    if (!g)
        return;
    // States 2 and 3 have no mark of their own and use the enabled one: 1 when checked, 5 when
    // not. A disabled state is moved to the half that fits m_checked, so 4 becomes 0 when checked
    // and 0 becomes 4 when not.
    int imageState = m_drawState;
    if (m_checked) {
        if (imageState == 2 || imageState == 3)
            imageState = 1;
        else if (imageState == 4)
            imageState = 0;
    } else {
        if (imageState == 0)
            imageState = 4;
        else if (imageState == 2 || imageState == 3)
            imageState = 5;
    }
    int s = ScaleX(13);
    std::unique_ptr<Gp::Bitmap> image(Skin()->GetImage(178, 6, imageState, m_mouseState));
    if (image)
        g->DrawImage(image.get(), Gp::Rect(m_rect.left, (m_rect.top + m_rect.bottom - s) / 2, s, s));
    int line = MeasureLineHeight(g, m_font.get());
    if (line > 0) {
        int height = m_rect.bottom - m_rect.top;
        // Only whole lines are shown: a height of 40 with lines of 15 gives 30, and the text box
        // starts 5 below the top. The test above keeps the divisor from being zero.
        int shown = (height / line) * line;
        Gp::StringFormat format;
        format.SetAlignment(Gp::StringAlignmentNear);
        format.SetLineAlignment(Gp::StringAlignmentCenter);
        format.SetHotkeyPrefix(Gp::HotkeyPrefixShow);
        format.SetTrimming(Gp::StringTrimmingEllipsisCharacter);
        Gp::SolidBrush text { Gp::Color(m_textColor) };
        int x0 = m_rect.left + 10 + s;
        Gp::RectF box(static_cast<Gp::REAL>(x0), static_cast<Gp::REAL>(m_rect.top + (height - shown) / 2),
                      static_cast<Gp::REAL>(m_rect.right - x0), static_cast<Gp::REAL>(shown));
        g->DrawString(m_label.c_str(), static_cast<plat::INT>(m_label.size()), m_font.get(), box, &format, &text);
    }
    DrawFocusFrame(g);
}

// Check-box item lists.

int GetCheckBoxState(const ItemList& items)
{
    // The state is the index of the selected entry. With several selected the last one decides, so
    // entries 0 and 2 give 2. No selection, or a selected entry beyond index 2, gives 0.
    int state = 0;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].selected)
            state = i == 1 ? 1 : i == 2 ? 2 : 0;
    return state;
}

// State 2 counts as unchecked here, like state 0.
bool IsCheckBoxUnchecked(const ItemList& items) { return GetCheckBoxState(items) != 1; }

// Returns the first selected entry, while GetCheckBoxState goes by the last. The two agree as long
// as at most one is selected, which holds for lists made by SelectCheckBoxState.
Item GetSelectedCheckBoxItem(const ItemList& items)
{
    for (const Item& item : items)
        if (item.selected)
            return item;
    return Item::Default();
}

std::wstring GetSelectedCheckBoxText(const ItemList& items)
{
    return items.empty() ? std::wstring() : GetSelectedCheckBoxItem(items).text;
}

// Works on a copy and leaves the argument unchanged. A state outside 0 to 2, or beyond the end of
// the list, selects nothing: state 2 on two entries clears both, and GetCheckBoxState then reads
// 0.
ItemList SelectCheckBoxState(const ItemList& items, int state)
{
    ItemList copy = items;
    for (Item& item : copy)
        item.selected = false;
    if (state >= 0 && state <= 2 && static_cast<std::size_t>(state) < copy.size())
        copy[static_cast<std::size_t>(state)].selected = true;
    return copy;
}

TemplateButtonControl::TemplateButtonControl(IDoubleBuffer* host, Component* owner, const Item& item,
                                             std::function<void()> click, std::function<void()> rename)
    : LeftAlignButtonControl(host, owner, item, std::move(click))
    , m_rename(std::move(rename))
{
}

TemplateButtonControl::~TemplateButtonControl() = default;

void TemplateButtonControl::SetRenameEnabled(bool enabled)
{
    if (m_renameEnabled == enabled)
        return;
    m_renameEnabled = enabled;
    Redraw();
}

void TemplateButtonControl::SetBlank(bool blank)
{
    m_blank = blank;
    Redraw();
}

void TemplateButtonControl::Draw()
{
    // A blank button paints only its fill and frames: no text and no strip. The early returns of
    // both paths leave the item itself untouched, so the text is back when blank is switched off.
    if (!m_blank) {
        LeftAlignButtonControl::Draw();
        return;
    }
    Gp::Graphics* g = BeginDraw();
    if (!g)
        return;
    FillRect(g, m_rect, m_background);
    Gp::Pen pen(Gp::Color(m_border), 1.0f);
    g->DrawRectangle(&pen, m_rect.left, m_rect.top, m_rect.right - m_rect.left - 1, m_rect.bottom - m_rect.top - 1);
    DrawFocusFrame(g);
}

void TemplateButtonControl::SetEditing(bool editing)
{
    if (m_editing == editing)
        return;
    m_editing = editing;
    m_dirty = 1;
    Redraw();
}

void TemplateButtonControl::LoadSkin()
{
    LeftAlignButtonControl::LoadSkin();
    // The hover colour of an enabled fill, whatever the button's own states.
    m_stripColor = Skin()->GetGdiplusColor(0x80000006, 5, 0);
    // Loaded once, with fixed states, and kept: a change of the button's state reloads the colours
    // but not the icon. A failed load is tried again next time, and until then ShowsStrip keeps
    // the strip hidden.
    if (!m_icon)
        m_icon.reset(Skin()->GetImage(kSaveIcon, 2, 1, 2));
}

bool TemplateButtonControl::ShowsStrip() const
{
    // In draw state 1 the strip stays visible without the pointer; in other states it appears
    // while the mouse state is not 2. The icon test also protects DrawOverText, which uses m_icon
    // without a check.
    return OffersRename() && m_icon && (m_drawState == 1 || m_mouseState != 2);
}

void TemplateButtonControl::AdjustTextRect(Gp::RectF* rect)
{
    // The text margin M on both sides; narrower by the icon while the strip may show.
    const int margin = ScaleX(3);
    rect->X += static_cast<Gp::REAL>(margin);
    rect->Width -= static_cast<Gp::REAL>(2 * margin);
    // At a scale of 1, a button 200 wide has 194 for its text, and 176 while this applies.
    if (OffersRename() && m_mouseState != 2)
        rect->Width -= static_cast<Gp::REAL>(ScaleX(18));
}

void TemplateButtonControl::ConfigureStringFormat(Gp::StringFormat* format)
{
    LeftAlignButtonControl::ConfigureStringFormat(format);
    // SetFormatFlags replaces the whole set, so the flags chosen by the base class are read back
    // and kept.
    format->SetFormatFlags(format->GetFormatFlags() | Gp::StringFormatFlagsNoWrap | kStringFormatNoFitBlackBox);
}

void TemplateButtonControl::DrawOverText(Gp::Graphics* g)
{
    if (!ShowsStrip())
        return;
    const int strip = ScaleX(23), margin = ScaleX(3);
    // At a scale of 1 and a right edge of 200, the strip starts at 177 and the icon covers 179 to
    // 197. OnClicked uses the same ScaleX(23) for its hit area, so the two have to change
    // together.
    const int left = m_rect.right - strip, h = m_rect.bottom - m_rect.top;
    FillRect(g, RECT { left, m_rect.top, m_rect.right, m_rect.bottom }, m_stripColor);
    Gp::Pen pen(Gp::Color(m_border), 1.0f);
    g->DrawLine(&pen, left, m_rect.top, left, m_rect.top + h - 1);
    g->DrawImage(m_icon.get(), Gp::RectF(static_cast<Gp::REAL>(m_rect.right - ScaleX(18) - margin),
                                         static_cast<Gp::REAL>(m_rect.top + margin), static_cast<Gp::REAL>(ScaleX(18)),
                                         static_cast<Gp::REAL>(ScaleY(18))));
}

void TemplateButtonControl::OnClicked()
{
    RECT client {};
    if (m_hWnd)
        plat::GetClientRect(m_hWnd, &client);
    // The point of the last mouse button event decides, for a keyboard click too: Enter right
    // after a click on the strip saves again.
    const plat::POINT at = m_lastClick;
    // The stored point is in client coordinates, so it is compared with the client rectangle and
    // not with m_rect. In a client area 200 wide, x from 177 to 200 counts as the strip. Such a
    // click runs m_rename and returns, so the ordinary click callback is not called.
    if (OffersRename() && at.x >= client.right - ScaleX(23) && at.x <= client.right && at.y >= client.top
        && at.y <= client.bottom) {
        m_rename();
        Redraw();
        return;
    }
    LeftAlignButtonControl::OnClicked();
}

bool TemplateButtonControl::PreTranslateMessage(plat::MSG* message)
{
    // Ctrl+S is the button's own key: it saves while the action is offered and is taken either way.
    if (message->hwnd == m_hWnd && message->message == plat::WM_KEYDOWN
        && (message->wParam == 'S' || message->wParam == 's') && (plat::GetKeyState(plat::VK_CONTROL) & 0x8000)) {
        SetKeyboardMode(true);
        if (OffersRename()) {
            m_rename();
            Redraw();
        }
        return true;
    }
    return LeftAlignButtonControl::PreTranslateMessage(message);
}

} // namespace qelan
