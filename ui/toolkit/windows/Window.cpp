#include "toolkit/windows/Window.h"

#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/GraphicalResourceManager.h"

#include "plat/Handle.h"
#include "plat/Resources.h"
#include "plat/Sync.h"

namespace qelan {

namespace {

constexpr plat::UINT kDpiChanged = 0x02E0;
constexpr plat::UINT kGetDpiScaledSize = 0x02E4;
constexpr plat::UINT kUser16 = plat::WM_USER + 16;
constexpr plat::UINT kUser80 = plat::WM_USER + 80;

} // namespace

BEGIN_MESSAGE_MAP(Window, plat::mfc::CDialog)
ON_MESSAGE(plat::WM_CREATE, OnCreateMsg)
ON_MESSAGE(plat::WM_NCCALCSIZE, OnNcCalcSizeMsg)
ON_MESSAGE(plat::WM_NCPAINT, OnNcPaintMsg)
ON_MESSAGE(plat::WM_NCACTIVATE, OnNcActivateMsg)
ON_MESSAGE(plat::WM_ERASEBKGND, OnEraseMsg)
ON_MESSAGE(plat::WM_PAINT, OnPaintMsg)
ON_MESSAGE(plat::WM_WINDOWPOSCHANGING, OnPosChangingMsg)
ON_MESSAGE(plat::WM_WINDOWPOSCHANGED, OnPosChangedMsg)
ON_MESSAGE(plat::WM_SETCURSOR, OnSetCursorMsg)
ON_MESSAGE(plat::WM_SYSCOMMAND, OnSysCommandMsg)
ON_MESSAGE(plat::WM_SETFOCUS, OnFocusMsg)
ON_MESSAGE(plat::WM_KILLFOCUS, OnKillFocusMsg)
ON_MESSAGE(plat::WM_SHOWWINDOW, OnShowWindowMsg)
ON_MESSAGE(plat::WM_SYSCOLORCHANGE, OnSysColorChangeMsg)
ON_MESSAGE(plat::WM_DESTROY, OnDestroyMsg)
ON_MESSAGE(kDpiChanged, OnDpiMsg)
ON_MESSAGE(kGetDpiScaledSize, OnDpiMsg)
ON_MESSAGE(kUser16, OnUser16Msg)
ON_MESSAGE(kUser80, OnUser80Msg)
END_MESSAGE_MAP()

Window::Window(int templateId, int iconId, const std::wstring& title, plat::mfc::CWnd* parent)
    : m_iconId(iconId)
    , m_title(title)
{
    m_initSemaphore = plat::CreateSemaphoreW(0, 1, nullptr);
    if (LoadTemplate(templateId, m_template))
        InitModalIndirect(&m_template, parent);
    else
        m_parent = parent; // DoModal then fails softly (-1)
    if (auto* parentWindow = dynamic_cast<Window*>(parent)) {
        m_parentWindow = parentWindow;
        parentWindow->SetChildWindow(this);
    }
}

bool Window::LoadTemplate(int templateId, plat::DialogTemplate& dialogTemplate)
{
    plat::HMODULE own = OwnResourceModule();
    plat::HRSRC resource = own
        ? plat::FindResourceExW(own, plat::RT_DIALOG, plat::MAKEINTRESOURCEW(templateId), plat::LANG_NEUTRAL_DEFAULT)
        : nullptr;
    const void* data = resource ? plat::LockResource(plat::LoadResource(own, resource)) : nullptr;
    return data && plat::ParseDialogTemplate(data, plat::SizeofResource(own, resource), dialogTemplate);
}

Window::~Window()
{
    if (m_parentWindow && m_parentWindow->ChildWindow() == this)
        m_parentWindow->SetChildWindow(nullptr);
    if (m_bigIcon)
        plat::DestroyIcon(m_bigIcon);
    if (m_smallIcon)
        plat::DestroyIcon(m_smallIcon);
    if (m_initSemaphore)
        plat::CloseHandle(m_initSemaphore);
    if (m_background)
        plat::DeleteObject(m_background);
    if (m_hWnd && plat::IsWindow(m_hWnd))
        DestroyWindow();
}

void Window::EnableWindowChain(bool enable)
{
    if (enable) {
        if (m_childWindow)
            m_childWindow->EnableWindowChain(true);
        else
            EnableWindow(true);
        return;
    }
    EnableWindow(false);
    if (m_childWindow)
        m_childWindow->EnableWindowChain(false);
}

void Window::SetClosable(bool closable)
{
    m_closable = closable;
    if (!m_hWnd || !plat::IsWindow(m_hWnd))
        return;
    if (plat::mfc::CMenu* menu = GetSystemMenu(false))
        menu->EnableMenuItem(static_cast<plat::UINT>(plat::SC_CLOSE),
                             plat::MF_BYCOMMAND | (closable ? plat::MF_ENABLED : plat::MF_GRAYED));
    RedrawFrame(kCaptionButtons);
}

void Window::SetFramePainting(bool on)
{
    m_paintsFrame = on;
    if (on)
        RedrawFrame(kAllParts);
}

void Window::Show(bool show)
{
    m_shown = show;
    ShowWindow(show ? plat::SW_SHOW : plat::SW_HIDE);
}

LRESULT Window::CloseFromAnyThread()
{
    plat::WaitForSingleObject(m_initSemaphore, plat::INFINITE);
    return plat::SendMessageW(m_hWnd, plat::WM_CLOSE, 0, 0);
}

bool Window::CloseFromAnyThread(unsigned milliseconds)
{
    if (plat::WaitForSingleObject(m_initSemaphore, milliseconds) != plat::WAIT_OBJECT_0)
        return false;
    plat::PostMessageW(m_hWnd, plat::WM_CLOSE, 0, 0);
    return true;
}

bool Window::OnInitDialog()
{
    CDialog::OnInitDialog();
    plat::ReleaseSemaphore(m_initSemaphore, 1, nullptr);
    SetWindowText(m_title);
    CGraphicalResourceManager* skin = CGraphicalResourceManager::GetInstance();
    plat::HBRUSH brush = plat::CreateSolidBrush(skin->GetColor(0x80000002, 1, 2));
    plat::SetClassLongPtrW(m_hWnd, plat::GCLP_HBRBACKGROUND, reinterpret_cast<plat::LONG_PTR>(brush));
    if (m_background)
        plat::DeleteObject(m_background);
    m_background = brush;
    return true;
}

void Window::CentreOnParent()
{
    plat::RECT own {}, around {};
    plat::GetWindowRect(m_hWnd, &own);
    plat::HWND parent = plat::GetParent(m_hWnd);
    plat::MONITORINFO info;
    if (parent)
        plat::GetWindowRect(parent, &around);
    else if (plat::GetMonitorInfoW(plat::MonitorFromWindow(m_hWnd, plat::MONITOR_DEFAULTTONEAREST), &info))
        around = info.rcWork;
    int w = own.right - own.left, h = own.bottom - own.top;
    // Centred, but inside the work area (an owner near an edge would take it past the edge).
    const plat::POINT at
        = InsideWorkArea((around.left + around.right - w) / 2, (around.top + around.bottom - h) / 2, w, h);
    plat::SetWindowPos(m_hWnd, nullptr, at.x, at.y, 0, 0, plat::SWP_NOSIZE | plat::SWP_NOZORDER | plat::SWP_NOACTIVATE);
}

bool Window::PreTranslateMessage(plat::MSG* message)
{
    if (message->message == plat::WM_KEYDOWN
        && (message->wParam == static_cast<WPARAM>(plat::VK_ESCAPE)
            || message->wParam == static_cast<WPARAM>(plat::VK_RETURN)))
        return true;
    return CDialog::PreTranslateMessage(message);
}

LRESULT Window::OnCreateMsg(WPARAM w, LPARAM l)
{
    LRESULT result = DefWindowProc(plat::WM_CREATE, w, l);
    if (result == -1)
        return -1;
    CGraphicalResourceManager* skin = CGraphicalResourceManager::GetInstance();
    m_smallIcon = skin->GetIcon(m_iconId, 16, 1, 2);
    m_bigIcon = skin->GetIcon(m_iconId, 32, 1, 2);
    if (m_smallIcon)
        SendMessage(plat::WM_SETICON, 0, reinterpret_cast<LPARAM>(m_smallIcon));
    if (m_bigIcon)
        SendMessage(plat::WM_SETICON, 1, reinterpret_cast<LPARAM>(m_bigIcon));
    return 0;
}

LRESULT Window::OnNcCalcSizeMsg(WPARAM w, LPARAM l)
{
    plat::RECT* r = w ? &reinterpret_cast<plat::NCCALCSIZE_PARAMS*>(l)->rgrc[0] : reinterpret_cast<plat::RECT*>(l);
    if (r) {
        r->left += m_borderWidth;
        r->right -= m_borderWidth;
        r->bottom -= m_borderWidth;
        r->top += m_borderWidth + m_captionHeight;
    }
    return 0;
}

LRESULT Window::OnNcPaintMsg(WPARAM, LPARAM)
{
    RedrawFrame(kAllParts);
    return 0;
}

LRESULT Window::OnNcActivateMsg(WPARAM w, LPARAM l)
{
    if (plat::IsIconic(m_hWnd))
        return DefWindowProc(plat::WM_NCACTIVATE, w, l);
    m_active = w == 1;
    if (m_paintsFrame)
        RedrawFrame(kAllParts);
    return plat::TRUE_;
}

LRESULT Window::OnPaintMsg(WPARAM w, LPARAM l)
{
    DefWindowProc(plat::WM_PAINT, w, l);
    RurorContent();
    return 0;
}

LRESULT Window::OnPosChangingMsg(WPARAM w, LPARAM l)
{
    auto* pos = reinterpret_cast<plat::WINDOWPOS*>(l);
    if (pos && !m_shown)
        pos->flags &= ~plat::SWP_SHOWWINDOW;
    return DefWindowProc(plat::WM_WINDOWPOSCHANGING, w, l);
}

LRESULT Window::OnPosChangedMsg(WPARAM w, LPARAM l)
{
    LRESULT result = DefWindowProc(plat::WM_WINDOWPOSCHANGED, w, l);
    auto* pos = reinterpret_cast<plat::WINDOWPOS*>(l);
    if (!pos)
        return result;
    plat::RECT r { pos->x + m_borderWidth, pos->y + m_borderWidth + m_captionHeight, pos->x + pos->cx - m_borderWidth,
                   pos->y + pos->cy - m_borderWidth };
    if (r.right - r.left == m_lastClientRect.right - m_lastClientRect.left
        && r.bottom - r.top == m_lastClientRect.bottom - m_lastClientRect.top)
        return result;
    m_lastClientRect = r;
    OnClientResizing(r);
    RedrawFrame(kAllParts);
    OnClientResized(r);
    return result;
}

LRESULT Window::OnSetCursorMsg(WPARAM w, LPARAM l)
{
    LRESULT result = DefWindowProc(plat::WM_SETCURSOR, w, l);
    int hit = static_cast<short>(l & 0xFFFF);
    if (hit >= 10 && hit <= 17)
        RedrawFrame(kAllParts);
    return result;
}

LRESULT Window::OnSysCommandMsg(WPARAM w, LPARAM l)
{
    if (w == plat::SC_CLOSE) {
        if (m_closable)
            OnCancelRequest();
        return 0;
    }
    LRESULT result = DefWindowProc(plat::WM_SYSCOMMAND, w, l);
    RedrawFrame(kAllParts);
    return result;
}

LRESULT Window::OnFocusMsg(WPARAM w, LPARAM l)
{
    LRESULT result = DefWindowProc(plat::WM_SETFOCUS, w, l);
    RedrawFrame(kAllParts);
    return result;
}

LRESULT Window::OnKillFocusMsg(WPARAM w, LPARAM l)
{
    LRESULT result = DefWindowProc(plat::WM_KILLFOCUS, w, l);
    RedrawFrame(kAllParts);
    return result;
}

LRESULT Window::OnShowWindowMsg(WPARAM w, LPARAM l)
{
    if (w == 1 && m_firstShowPending && m_foregroundOnFirstShow) {
        m_firstShowPending = false;
        // The foreground lock is lifted for the moment of the switch, and an Alt press and
        // release make this process the last one to receive input, so that the window system
        // lets the window come to the front. An unreadable lock is left as it is.
        constexpr plat::UINT kSettingFlags = plat::SPIF_SENDCHANGE | plat::SPIF_UPDATEINIFILE;
        plat::DWORD lockTimeout = 0;
        const bool lockRead = plat::SystemParametersInfoW(plat::SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &lockTimeout, 0) != 0;
        if (lockRead)
            plat::SystemParametersInfoW(plat::SPI_SETFOREGROUNDLOCKTIMEOUT, 0, nullptr, kSettingFlags);
        plat::AllowSetForegroundWindow(plat::ASFW_ANY);
        plat::BYTE keys[256] {};
        if (plat::GetKeyboardState(keys) && (keys[plat::VK_MENU] & 0x80) == 0) {
            plat::keybd_event(static_cast<plat::BYTE>(plat::VK_MENU), 0, plat::KEYEVENTF_EXTENDEDKEY, 0);
            plat::keybd_event(
                static_cast<plat::BYTE>(plat::VK_MENU), 0, plat::KEYEVENTF_EXTENDEDKEY | plat::KEYEVENTF_KEYUP, 0);
        }
        plat::SetForegroundWindow(m_hWnd);
        if (lockRead)
            plat::SystemParametersInfoW(plat::SPI_SETFOREGROUNDLOCKTIMEOUT, 0,
                reinterpret_cast<void*>(static_cast<std::uintptr_t>(lockTimeout)), kSettingFlags);
    }
    return DefWindowProc(plat::WM_SHOWWINDOW, w, l);
}

LRESULT Window::OnSysColorChangeMsg(WPARAM, LPARAM)
{
    plat::HIGHCONTRASTW contrast;
    plat::SystemParametersInfoW(plat::SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0);
    CGraphicalResourceManager::GetInstance()->SetColorMode((contrast.dwFlags & plat::HCF_HIGHCONTRASTON) ? 2 : 1);
    RedrawFrame(kAllParts);
    RurorContent();
    return 0;
}

LRESULT Window::OnDestroyMsg(WPARAM w, LPARAM l)
{
    if (m_parentWindow) {
        m_parentWindow->SetChildWindow(nullptr);
        m_parentWindow->EnableWindowChain(true);
    }
    return DefWindowProc(plat::WM_DESTROY, w, l);
}

} // namespace qelan
