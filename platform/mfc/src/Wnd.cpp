// Window objects: the handle map, the shared window procedure, message maps, reflection,
// subclassing, device contexts.
#include "plat/ProcessWide.h"
#include "plat/UiDriver.h"
#include "plat/mfc/AfxControls.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace plat::mfc {

// Connects window handles to C++ objects and routes messages to their handlers. An object enters
// the permanent map through Attach, and the shared WndProc looks it up there for each message.
// WindowProc offers the message to OnWndMsg, which may reflect it to the child control it concerns
// or search the message maps, and falls back to DefWindowProc. WM_NCDESTROY removes the object
// from the map again. Handles without an object get light per-thread wrappers that receive no
// messages, and the device context classes tie each DC to the lifetime of an object.
const CRuntimeClass CObject::classCObject { "CObject", nullptr };
IMPLEMENT_DYNAMIC(CWnd, CObject)

namespace {

// Guards the permanent map, which all threads share. The temporary maps are per thread and need no
// lock.
std::mutex g_mapMutex;
std::unordered_map<HWND, CWnd*>& Permanent()
{
    static auto* m = plat::Kept(new std::unordered_map<HWND, CWnd*>);
    return *m;
}

// Wrappers for windows without an object of their own; dropped once their window is gone.
std::unordered_map<HWND, std::unique_ptr<CWnd>>& Temporary()
{
    thread_local std::unordered_map<HWND, std::unique_ptr<CWnd>> m;
    return m;
}

// There is no IsWindow for a DC, so these wrappers are dropped by number in CDC::FromHandle.
std::unordered_map<HDC, std::unique_ptr<CDC>>& TemporaryDcs()
{
    thread_local std::unordered_map<HDC, std::unique_ptr<CDC>> m;
    return m;
}

// The null call marks the end of an entry table; DispatchToMap stops at it.
const MessageMapEntry kNoEntries[] = { { 0, 0, 0, 0, nullptr } };

bool Matches(const MessageMapEntry& e, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (e.message != message)
        return false;
    // A reflected notification is the control's own: only its code matters, whatever the
    // control's id (composed ids go beyond 16 bits).
    if (message == WM_COMMAND || message == WM_REFLECT_BASE + WM_COMMAND) {
        // A click on button 12 arrives with 12 in the low word and the code in the high word. An
        // entry takes it when the code is equal and 12 lies within id to lastId, both included.
        UINT id = LOWORD(wParam), code = HIWORD(wParam);
        return e.code == code && (message != WM_COMMAND || (id >= e.id && id <= e.lastId));
    }
    if (message == WM_NOTIFY || message == WM_REFLECT_BASE + WM_NOTIFY) {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        return hdr && e.code == hdr->code && (message != WM_NOTIFY || (hdr->idFrom >= e.id && hdr->idFrom <= e.lastId));
    }
    // Other messages match by number alone.
    return true;
}

} // namespace

struct CreateHookAccess {
    static void Hook(HWND window, void* context)
    {
        auto* wnd = static_cast<CWnd*>(context);
        wnd->AttachForCreate(window);
    }
};

// The end of each chain of maps: no base and no entries.
const MessageMap* CCmdTarget::GetThisMessageMap()
{
    static const MessageMap map { nullptr, kNoEntries };
    return &map;
}

bool CCmdTarget::DispatchToMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // Goes from the object's own class towards the root, so a derived handler comes before the
    // inherited one. A handler that returns false declines, and the search goes on with the next
    // entry.
    for (const MessageMap* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr)
        for (const MessageMapEntry* e = map->entries; e->call; ++e)
            if (Matches(*e, message, wParam, lParam) && e->call(this, wParam, lParam, result))
                return true;
    return false;
}

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

CWnd::~CWnd()
{
    // Only an attached object takes its window with it; a wrapper leaves the window alone.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
        // Copied first, because destroying the window runs WndProc, which detaches the object and
        // clears m_hWnd. By now the derived parts of the object are gone, so their handlers no
        // longer see these last messages.
        HWND h = m_hWnd;
        if (IsWindow(h))
            ::plat::DestroyWindow(h);
        // Takes the map entry away when the window was already gone; after a normal destroy it
        // finds nothing left to do.
        Detach();
    }
    m_hWnd = nullptr;
}

CWnd* CWnd::FromHandlePermanent(HWND window)
{
    std::lock_guard lock(g_mapMutex);
    auto it = Permanent().find(window);
    return it == Permanent().end() ? nullptr : it->second;
}

// Prefers the attached object and otherwise hands out a wrapper owned by this thread's map. Use
// the wrapper at once rather than storing it: a later call frees it once its window is gone.
CWnd* CWnd::FromHandle(HWND window)
{
    if (!window)
        return nullptr;
    if (CWnd* w = FromHandlePermanent(window))
        return w;
    auto& temps = Temporary();
    // Done before the lookup, so that wrappers of dead windows do not pile up.
    std::erase_if(temps, [](const auto& entry) { return !IsWindow(entry.first); });
    auto& slot = temps[window];
    if (!slot) {
        slot = std::make_unique<CWnd>();
        slot->m_hWnd = window; // not in the permanent map: no messages come to it
    }
    return slot.get();
}

bool CWnd::Attach(HWND window)
{
    // An object holds one window at a time; Detach must come before a second Attach.
    if (!window || m_hWnd)
        return false;
    std::lock_guard lock(g_mapMutex);
    m_hWnd = window;
    Permanent()[window] = this;
    return true;
}

HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (h) {
        std::lock_guard lock(g_mapMutex);
        auto it = Permanent().find(h);
        // The entry is erased only if it names this object. A wrapper, or an object whose window
        // was since attached to another, must not remove the other's entry.
        if (it != Permanent().end() && it->second == this)
            Permanent().erase(it);
    }
    m_hWnd = nullptr;
    return h;
}

bool CWnd::AttachForCreate(HWND window)
{
    if (!Attach(window))
        return false;
    // Runs after Attach, so an override can use m_hWnd and create children, as CVSListBox does. It
    // runs before the procedure is replaced, so messages sent to the window meanwhile still go to
    // the old one.
    PreSubclassWindow();
    // The replaced procedure becomes the default for messages that the object does not handle.
    m_superProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::WndProc)));
    return true;
}

bool CWnd::SubclassWindow(HWND window)
{
    if (!window || !IsWindow(window) || !Attach(window))
        return false;
    PreSubclassWindow();
    m_superProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::WndProc)));
    return true;
}

// An id without a control gives a null handle, which SubclassWindow refuses.
bool CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    return parent && SubclassWindow(::plat::GetDlgItem(parent->m_hWnd, static_cast<int>(id)));
}

bool CWnd::CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT& r,
                    CWnd* parent, UINT id, void* param)
{
    static std::once_flag once;
    // The fallback class is registered once, at the first creation, and serves callers that pass
    // no class name.
    std::call_once(once, [] {
        WNDCLASSW wc {};
        wc.lpfnWndProc = ::plat::DefWindowProcW;
        wc.lpszClassName = L"QelWnd";
        RegisterClassW(&wc);
    });
    // The hook attaches the object while the window is being created, so that it takes part in
    // creation messages, which attaching after CreateWindowExW would miss. It is cleared straight
    // afterwards so that it does not apply to later windows.
    ui::SetCreateHook(&CreateHookAccess::Hook, this);
    HWND h = CreateWindowExW(exStyle, className ? className : L"QelWnd", windowName, style, r.left, r.top,
                             r.right - r.left, r.bottom - r.top, parent ? parent->m_hWnd : nullptr,
                             reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, param);
    ui::SetCreateHook(nullptr, nullptr);
    // Success also requires that the hook attached this object to this very window.
    return h != nullptr && m_hWnd == h;
}

bool CWnd::Create(const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id)
{
    // A parent implies WS_CHILD; without one the style is passed unchanged.
    return CreateEx(0, className, windowName, style | (parent ? WS_CHILD : 0), rect, parent, id);
}

bool CWnd::DestroyWindow()
{
    return m_hWnd && ::plat::DestroyWindow(m_hWnd) != 0;
}

LRESULT CWnd::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* wnd = FromHandlePermanent(window);
    if (!wnd)
        return ::plat::DefWindowProcW(window, message, wParam, lParam);
    LRESULT r = wnd->WindowProc(message, wParam, lParam);
    // WM_NCDESTROY is the last message of a window, so the object is released after its handlers
    // have seen it. The handle is compared because a handler may have detached the object itself.
    if (message == WM_NCDESTROY && wnd->m_hWnd == window) {
        wnd->m_superProc = nullptr;
        wnd->Detach();
    }
    return r;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT r = 0;
    if (!OnWndMsg(message, wParam, lParam, &r))
        r = DefWindowProc(message, wParam, lParam);
    return r;
}

// Returns whether the message was handled and writes the result only then. Where a child control
// is concerned, the order between it and this window depends on the message.
bool CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    LRESULT r = 0;
    bool handled = false;
    switch (message) {
    case WM_GETOBJECT:
        // Here wParam carries the address of a wstring to fill; 1 reports that it was filled.
        // Other WM_GETOBJECT requests go to the map.
        if (lParam == ui::kAccessibleNameQuery && wParam) {
            *reinterpret_cast<std::wstring*>(wParam) = GetAccessibleName();
            r = 1;
            handled = true;
        } else {
            handled = DispatchToMap(message, wParam, lParam, r);
        }
        break;
    case WM_COMMAND:
        handled = OnCommand(wParam, lParam);
        break;
    case WM_NOTIFY:
        handled = OnNotify(wParam, lParam, &r);
        break;
    case WM_MEASUREITEM: {
        // An owner-drawn child measures its own items (reflection by the control id).
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        // The structure holds no window handle, so the child is found by its control id.
        HWND childWindow = item ? ::plat::GetDlgItem(m_hWnd, static_cast<int>(item->CtlID)) : nullptr;
        if (CWnd* child = childWindow ? FromHandlePermanent(childWindow) : nullptr; child && child != this)
            handled = child->OnChildNotify(message, wParam, lParam, &r);
        if (!handled)
            handled = DispatchToMap(message, wParam, lParam, r);
        break;
    }
    case WM_VKEYTOITEM:
        // A list box's key question goes to the list first (reflection).
        if (CWnd* child = lParam ? FromHandlePermanent(reinterpret_cast<HWND>(lParam)) : nullptr;
            child && child != this)
            handled = child->OnChildNotify(message, wParam, lParam, &r);
        if (!handled)
            handled = DispatchToMap(message, wParam, lParam, r);
        break;
    // The window's own scroll bars send lParam 0 and go straight to its map.
    case WM_HSCROLL:
    case WM_VSCROLL:
        // A control's scroll notification goes to the control first (reflection).
        if (CWnd* child = lParam ? FromHandlePermanent(reinterpret_cast<HWND>(lParam)) : nullptr; child && child != this)
            handled = child->OnChildNotify(message, wParam, lParam, &r);
        if (!handled)
            handled = DispatchToMap(message, wParam, lParam, r);
        break;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        // The window's own colour handler first; without one the child picks its colours.
        handled = DispatchToMap(message, wParam, lParam, r);
        if (!handled)
            handled = ReflectCtlColor(message, wParam, lParam, &r);
        break;
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        // If the item's window has no attached object, or that object declines, this window's map
        // gets the message.
        if (CWnd* child = item ? FromHandlePermanent(item->hwndItem) : nullptr)
            handled = child->OnChildNotify(message, wParam, lParam, &r);
        if (!handled)
            handled = DispatchToMap(message, wParam, lParam, r);
        break;
    }
    default:
        handled = DispatchToMap(message, wParam, lParam, r);
        break;
    }
    if (handled && result)
        *result = r;
    return handled;
}

bool CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    LRESULT r = 0;
    // Menu and accelerator commands carry no control handle and are not reflected.
    if (lParam)
        if (CWnd* child = FromHandlePermanent(reinterpret_cast<HWND>(lParam)); child && child != this)
            if (child->OnChildNotify(WM_COMMAND, wParam, lParam, &r))
                return true;
    return DispatchToMap(WM_COMMAND, wParam, lParam, r);
}

bool CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (!hdr)
        return false;
    // The sender is found by handle, not by id. If the control takes the notification, its result
    // goes straight to the caller.
    if (CWnd* child = FromHandlePermanent(hdr->hwndFrom); child && child != this)
        if (child->OnChildNotify(WM_NOTIFY, wParam, lParam, result))
            return true;
    LRESULT r = 0;
    bool handled = DispatchToMap(WM_NOTIFY, wParam, lParam, r);
    if (handled && result)
        *result = r;
    return handled;
}

// Adding WM_REFLECT_BASE keeps a control's handlers for its own notifications apart from those for
// the same messages sent by its children.
bool CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    LRESULT r = 0;
    bool handled = DispatchToMap(WM_REFLECT_BASE + message, wParam, lParam, r);
    if (handled && result)
        *result = r;
    return handled;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Calls the procedure that subclassing replaced, which keeps the built-in behaviour of a
    // standard control. With no such procedure the system default answers.
    if (m_superProc)
        return CallWindowProcW(m_superProc, m_hWnd, message, wParam, lParam);
    return ::plat::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

bool CWnd::PreTranslateMessage(MSG*)
{
    return false;
}

// A brush from OnCtlColor wins. Without one, kind is turned back into its message, the control may
// choose, and the default comes last. Kind 1 gives WM_CTLCOLOREDIT, 6 and anything from 7 up give
// WM_CTLCOLORSTATIC.
LRESULT CWnd::QelCtlColor(WPARAM wParam, LPARAM lParam, UINT kind)
{
    HBRUSH b = OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)), FromHandle(reinterpret_cast<HWND>(lParam)), kind);
    if (!b) {
        static constexpr UINT kMessages[] = { 0, WM_CTLCOLOREDIT, WM_CTLCOLORLISTBOX, WM_CTLCOLORBTN, WM_CTLCOLORDLG, 0, WM_CTLCOLORSTATIC };
        const UINT message = kind < 7 ? kMessages[kind] : WM_CTLCOLORSTATIC;
        LRESULT reflected = 0;
        // The dialog's own colour message concerns no child control, so it is not reflected.
        if (message != WM_CTLCOLORDLG && ReflectCtlColor(message, wParam, lParam, &reflected))
            return reflected;
        return DefWindowProc(message, wParam, lParam);
    }
    return reinterpret_cast<LRESULT>(b);
}

bool CWnd::ReflectCtlColor(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const HWND from = reinterpret_cast<HWND>(lParam);
    if (!from || from == m_hWnd)
        return false;
    // A window without an object of its own is a part of its parent control (a combo box's
    // field): that control answers, also when it is this window.
    CWnd* child = FromHandlePermanent(from);
    if (!child)
        if (HWND owner = ::plat::GetParent(from))
            child = owner == m_hWnd ? this : FromHandlePermanent(owner);
    if (!child)
        return false;
    LRESULT brush = 0;
    // A null brush counts as no answer, so the caller goes on to its default.
    if (!child->OnChildNotify(message, wParam, lParam, &brush) || !brush)
        return false;
    if (result)
        *result = brush;
    return true;
}

std::wstring CWnd::GetWindowText() const
{
    int n = GetWindowTextLengthW(m_hWnd);
    // One character more than the length, for the terminator. The text is then cut to the count
    // really copied: for "hello" the buffer holds 6 and ends at 5.
    std::wstring s(static_cast<std::size_t>(n) + 1, L'\0');
    int got = GetWindowTextW(m_hWnd, s.data(), n + 1);
    s.resize(static_cast<std::size_t>(std::max(got, 0)));
    return s;
}

void CWnd::ClientToScreen(RECT* r) const
{
    // The two corners are converted on their own through the POINT overload, then put back
    // together.
    POINT a { r->left, r->top }, b { r->right, r->bottom };
    ClientToScreen(&a);
    ClientToScreen(&b);
    *r = RECT { a.x, a.y, b.x, b.y };
}

void CWnd::ScreenToClient(RECT* r) const
{
    POINT a { r->left, r->top }, b { r->right, r->bottom };
    ScreenToClient(&a);
    ScreenToClient(&b);
    *r = RECT { a.x, a.y, b.x, b.y };
}

namespace {
bool ModifyLong(HWND h, int index, DWORD remove, DWORD add, UINT flags)
{
    auto style = static_cast<DWORD>(GetWindowLongPtrW(h, index));
    // Removal comes first, so a bit named in both ends up set: style 5, remove 4, add 6 gives 1 |
    // 6 = 7.
    DWORD next = (style & ~remove) | add;
    // False means that nothing changed; the window is then not touched.
    if (next == style)
        return false;
    SetWindowLongPtrW(h, index, static_cast<LONG_PTR>(next));
    // The zero position and size are ignored because of the added flags, so the caller's flags,
    // such as SWP_FRAMECHANGED, act without moving the window.
    if (flags)
        ::plat::SetWindowPos(h, nullptr, 0, 0, 0, 0, flags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}
} // namespace

bool CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags)
{
    return ModifyLong(m_hWnd, GWL_EXSTYLE, remove, add, flags);
}

// Offers a message to the objects from its window up to its top-level window.
bool WalkPreTranslate(MSG* message)
{
    for (HWND h = message->hwnd; h; h = GetAncestor(h, GA_PARENT)) {
        // A key typed in a list box's edit field is offered to the field, then the list box, then
        // the dialog. The first to return true ends the walk.
        if (CWnd* w = CWnd::FromHandlePermanent(h); w && w->PreTranslateMessage(message))
            return true;
        // Stops at the first window that is not a child, so a popup's messages are not offered to
        // its owner.
        if (!(GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD))
            break;
    }
    return false;
}

CMenu* CMenu::FromHandle(HMENU menu)
{
    if (!menu)
        return nullptr;
    // One wrapper per menu handle and thread, kept until the thread ends.
    thread_local std::unordered_map<HMENU, std::unique_ptr<CMenu>> wrappers;
    auto& slot = wrappers[menu];
    if (!slot) {
        slot = std::make_unique<CMenu>();
        slot->m_hMenu = menu; // not owned
    }
    return slot.get();
}

// ---------------------------------------------------------------- GDI classes

CDC::~CDC()
{
    if (m_owned)
        DeleteDC();
}

CDC* CDC::FromHandle(HDC dc)
{
    if (!dc)
        return nullptr;
    auto& temps = TemporaryDcs();
    // Past 64 entries all wrappers of the thread go at once, so a pointer from an earlier call may
    // end here. Use the result while handling the current message.
    if (temps.size() > 64)
        temps.clear(); // wrappers of DCs long released
    auto& slot = temps[dc];
    if (!slot) {
        slot = std::make_unique<CDC>();
        slot->m_hDC = dc;
    }
    return slot.get();
}

// The handle is cleared as it is deleted, so a second call returns false and the destructor has
// nothing more to delete.
bool CDC::DeleteDC()
{
    if (!m_hDC)
        return false;
    ::plat::DeleteDC(std::exchange(m_hDC, nullptr));
    m_owned = false;
    return true;
}

CPaintDC::CPaintDC(CWnd* wnd)
    : m_hWnd(wnd->m_hWnd)
{
    // BeginPaint and EndPaint must come in pairs with the same window and structure, so both are
    // kept in the object.
    m_hDC = BeginPaint(m_hWnd, &m_ps);
}

CPaintDC::~CPaintDC()
{
    EndPaint(m_hWnd, &m_ps);
    // EndPaint has already given the DC back; clearing the handle keeps the base destructor, which
    // runs next, from touching it.
    m_hDC = nullptr;
}

CClientDC::CClientDC(CWnd* wnd)
    : m_hWnd(wnd ? wnd->m_hWnd : nullptr)
{
    // With no window given, GetDC returns a DC for the whole screen.
    m_hDC = ::plat::GetDC(m_hWnd);
}

CClientDC::~CClientDC()
{
    ::plat::ReleaseDC(m_hWnd, std::exchange(m_hDC, nullptr));
}

CWindowDC::CWindowDC(CWnd* wnd)
    : m_hWnd(wnd ? wnd->m_hWnd : nullptr)
{
    // Covers the whole window, including its frame and caption, unlike CClientDC.
    m_hDC = ::plat::GetWindowDC(m_hWnd);
}

CWindowDC::~CWindowDC()
{
    ::plat::ReleaseDC(m_hWnd, std::exchange(m_hDC, nullptr));
}

// ---------------------------------------------------------------- controls

BEGIN_MESSAGE_MAP(CBitmapButton, CButton)
ON_WM_DRAWITEM_REFLECT()
END_MESSAGE_MAP()

void CBitmapButton::DrawItem(DRAWITEMSTRUCT* item)
{
    // The pushed picture is used while the button is down, if there is one; otherwise the normal
    // one serves both states.
    HBITMAP b = (item->itemState & ODS_SELECTED) && m_pushed ? m_pushed : m_normal;
    if (!b)
        return;
    HDC mem = CreateCompatibleDC(item->hDC);
    // The previous object is kept so that it can be selected back before the memory DC is deleted,
    // which leaves the bitmap free for the next drawing.
    HGDIOBJ old = ::plat::SelectObject(mem, b);
    BITMAP bm {};
    ::plat::GetObjectW(b, sizeof bm, &bm);
    ::plat::BitBlt(item->hDC, item->rcItem.left, item->rcItem.top, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
    ::plat::SelectObject(mem, old);
    ::plat::DeleteDC(mem);
}

CScrollBar* ScrollBarFromHandle(HWND window)
{
    if (!window)
        return nullptr;
    // An attached object of another class fails the cast and gets a CScrollBar wrapper like a
    // window without an object. CWnd::FromHandle would not do, since its wrappers are plain CWnd
    // objects.
    if (auto* attached = dynamic_cast<CScrollBar*>(CWnd::FromHandlePermanent(window)))
        return attached;
    thread_local std::unordered_map<HWND, std::unique_ptr<CScrollBar>> wrappers;
    std::erase_if(wrappers, [](const auto& entry) { return !IsWindow(entry.first); });
    auto& slot = wrappers[window];
    if (!slot) {
        slot = std::make_unique<CScrollBar>();
        slot->m_hWnd = window;
    }
    return slot.get();
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() const
{
    // The list view creates its header itself, so the handle is asked for at each call; a list
    // without one gives null.
    HWND header = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    if (!header)
        return nullptr;
    if (auto* attached = dynamic_cast<CHeaderCtrl*>(FromHandlePermanent(header)))
        return attached;
    // Works as in ScrollBarFromHandle: typed wrappers per thread, dropped once their window is
    // gone.
    thread_local std::unordered_map<HWND, std::unique_ptr<CHeaderCtrl>> wrappers;
    std::erase_if(wrappers, [](const auto& entry) { return !IsWindow(entry.first); });
    auto& slot = wrappers[header];
    if (!slot) {
        slot = std::make_unique<CHeaderCtrl>();
        slot->m_hWnd = header;
    }
    return slot.get();
}

// -1 tells the list box to handle the key in its usual way.
int CListBox::VKeyToItem(UINT, UINT) { return -1; }

bool CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message != WM_VKEYTOITEM)
        return CWnd::OnChildNotify(message, wParam, lParam, result);
    // The map may take the reflected message; otherwise the list answers through VKeyToItem.
    if (CWnd::OnChildNotify(message, wParam, lParam, result))
        return true;
    // The low word is the key, the high word the caret position. Any answer counts as handled,
    // even -1, so the parent's own map is not asked about keys of an attached list box.
    const int answer = VKeyToItem(LOWORD(wParam), HIWORD(wParam));
    if (result)
        *result = answer;
    return true;
}

std::wstring CListBox::GetText(int index) const
{
    auto n = SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(index));
    // A wrong index makes the list box report an error below zero, which becomes an empty string.
    if (n < 0)
        return {};
    std::wstring s(static_cast<std::size_t>(n) + 1, L'\0');
    SendMessage(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.data()));
    // Drops the extra place that LB_GETTEXT needed for its terminator.
    s.resize(static_cast<std::size_t>(n));
    return s;
}

} // namespace plat::mfc
