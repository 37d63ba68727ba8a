/*
 * Connects windows to C++ objects and routes their messages. WndProc is the entry for every window
 * with an object; the virtual WindowProc, OnWndMsg and DefWindowProc are the steps a class can
 * replace, and DispatchToMap looks for a handler in the message maps. The macros build those maps
 * as static tables, one per class, each linked to its base class's table. Commands, notifications
 * and colour requests sent to a parent can be offered to the child as messages shifted by
 * WM_REFLECT_BASE.
 */
#pragma once
// Windows as objects: message maps, default processing through the window's original
// procedure, notifications reflected to the control that sent them, subclassing.
#include "plat/Controls.h"
#include "plat/mfc/AfxGdi.h"

#include <string>
#include <utility>

namespace plat::mfc {

class CCmdTarget;
class CWnd;

// One entry of a message map: the message (WM_COMMAND/WM_NOTIFY with code and id range) and
// a thunk that calls the handler; true when the handler took the message.
struct MessageMapEntry {
    // Zero, together with a null call, marks the end of a table.
    UINT message;
    // The notification code for WM_COMMAND and WM_NOTIFY entries; the macros leave it 0 for plain
    // messages.
    UINT code;
    // First and last id of the range an entry covers: equal for one control, 0 to 0xFFFF for
    // reflected entries, where the sender is the object itself.
    UINT id;
    UINT lastId;
    // A plain function pointer, so tables need no allocation and can be static const.
    bool (*call)(CCmdTarget* target, WPARAM wParam, LPARAM lParam, LRESULT& result);
};
// The base is a function rather than a pointer to a map, so a table can name its base's table
// without depending on which one was initialised first.
struct MessageMap {
    const MessageMap* (*base)();
    const MessageMapEntry* entries;
};

// Messages a parent's WM_COMMAND/WM_NOTIFY/WM_DRAWITEM/WM_CTLCOLOR* turn into at the child.
inline constexpr UINT WM_REFLECT_BASE = 0xBC00;

// Root of the map chain. Thunks receive their target as this type and cast it down to the class
// that owns the table.
class CCmdTarget : public CObject {
public:
    // The static form names one given class's table and serves as the link to the base.
    static const MessageMap* GetThisMessageMap();
    // The virtual form answers the table of the object's real class, which is where a search has
    // to start for derived handlers to win.
    virtual const MessageMap* GetMessageMap() const { return GetThisMessageMap(); }
    // Runs the first matching entry of this object's maps, derived classes first.
    bool DispatchToMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
};

// Leaves the access at protected, so whatever follows it in a class is protected until the next
// access label.
#define DECLARE_MESSAGE_MAP()                                                                                          \
protected:                                                                                                             \
    static const ::plat::mfc::MessageMap* GetThisMessageMap();                                                         \
    const ::plat::mfc::MessageMap* GetMessageMap() const override;

// Opens the table and leaves its braces open for the entries up to END_MESSAGE_MAP. The alias
// ThisClass is what the thunks cast to, so the entry macros work only between these two. baseClass
// must have a message map itself, because END_MESSAGE_MAP takes the address of its
// GetThisMessageMap.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                                         \
    const ::plat::mfc::MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); }                     \
    const ::plat::mfc::MessageMap* theClass::GetThisMessageMap()                                                       \
    {                                                                                                                  \
        using ThisClass [[maybe_unused]] = theClass;                                                                   \
        using TheBaseClass = baseClass;                                                                                \
        static const ::plat::mfc::MessageMapEntry entries[] = {
// The empty entry is the only end mark, as the table carries no length. Both statics are built on
// the first call and last for the rest of the program, so the returned pointer stays valid.
#define END_MESSAGE_MAP()                                                                                              \
    { 0, 0, 0, 0, nullptr }                                                                                            \
    }                                                                                                                  \
    ;                                                                                                                  \
    static const ::plat::mfc::MessageMap map { &TheBaseClass::GetThisMessageMap, entries };                          \
    return &map;                                                                                                       \
    }

// The lambda captures nothing and therefore converts to the entry's function pointer. The
// static_cast relies on the table being used only with objects of ThisClass or classes derived
// from it. The thunk returns true whatever the body does, so a handler cannot decline a message
// through it, and result keeps the caller's value unless the body assigns it.
#define QEL_MSG_THUNK(body)                                                                                            \
    [](::plat::mfc::CCmdTarget* target, ::plat::WPARAM wParam, ::plat::LPARAM lParam, ::plat::LRESULT& result) -> bool { \
        auto* self = static_cast<ThisClass*>(target);                                                                  \
        (void)wParam;                                                                                                  \
        (void)lParam;                                                                                                  \
        (void)result;                                                                                                  \
        body;                                                                                                          \
        return true;                                                                                                   \
    }

// The handler gets both raw parameters and its return value becomes the message's answer.
#define ON_MESSAGE(message, handler) { message, 0, 0, 0, QEL_MSG_THUNK(result = self->handler(wParam, lParam)) },
#define ON_WM_CREATE()                                                                                                 \
    { ::plat::WM_CREATE, 0, 0, 0,                                                                                      \
      QEL_MSG_THUNK(result = self->OnCreate(reinterpret_cast<::plat::CREATESTRUCTW*>(lParam))) },
// OnDestroy returns nothing, so result is left untouched here, as with the other entries whose
// body does not assign it.
#define ON_WM_DESTROY() { ::plat::WM_DESTROY, 0, 0, 0, QEL_MSG_THUNK(self->OnDestroy()) },
#define ON_WM_PAINT() { ::plat::WM_PAINT, 0, 0, 0, QEL_MSG_THUNK(self->OnPaint()) },
// wParam carries the DC, handed on as a CDC wrapper. The handler's nonzero answer tells the system
// that the background is done.
#define ON_WM_ERASEBKGND()                                                                                             \
    { ::plat::WM_ERASEBKGND, 0, 0, 0,                                                                                  \
      QEL_MSG_THUNK(result = self->OnEraseBkgnd(::plat::mfc::CDC::FromHandle(reinterpret_cast<::plat::HDC>(wParam)))) },
// The new client size is packed in lParam, width low and height high: 0x01E00280 arrives as 640 by
// 480.
#define ON_WM_SIZE()                                                                                                   \
    { ::plat::WM_SIZE, 0, 0, 0,                                                                                        \
      QEL_MSG_THUNK(self->OnSize(static_cast<::plat::UINT>(wParam), ::plat::LOWORD(lParam), ::plat::HIWORD(lParam))) },
#define ON_WM_TIMER() { ::plat::WM_TIMER, 0, 0, 0, QEL_MSG_THUNK(self->OnTimer(static_cast<::plat::UINT_PTR>(wParam))) },
// Shared by the mouse entries: wParam holds the key and button flags, lParam the packed position
// in client coordinates.
#define QEL_ON_MOUSE(msg, name)                                                                                        \
    { msg, 0, 0, 0, QEL_MSG_THUNK(self->name(static_cast<::plat::UINT>(wParam), ::plat::mfc::CPoint(lParam))) },
#define ON_WM_LBUTTONDOWN() QEL_ON_MOUSE(::plat::WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() QEL_ON_MOUSE(::plat::WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() QEL_ON_MOUSE(::plat::WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_MOUSEMOVE() QEL_ON_MOUSE(::plat::WM_MOUSEMOVE, OnMouseMove)
// The system sends this once per request made with TrackMouseEvent, so a handler that wants it
// again has to ask again.
#define ON_WM_MOUSELEAVE() { ::plat::WM_MOUSELEAVE, 0, 0, 0, QEL_MSG_THUNK(self->OnMouseLeave()) },
// The argument stands for the window that lost the focus; in ON_WM_KILLFOCUS it is the one that
// gains it.
#define ON_WM_SETFOCUS()                                                                                               \
    { ::plat::WM_SETFOCUS, 0, 0, 0, QEL_MSG_THUNK(self->OnSetFocus(::plat::mfc::CWnd::FromHandle(reinterpret_cast<::plat::HWND>(wParam)))) },
#define ON_WM_KILLFOCUS()                                                                                              \
    { ::plat::WM_KILLFOCUS, 0, 0, 0, QEL_MSG_THUNK(self->OnKillFocus(::plat::mfc::CWnd::FromHandle(reinterpret_cast<::plat::HWND>(wParam)))) },
// Splits lParam into the repeat count and the scan code with its flags: 0x001E0001 gives 1 and
// 0x1E.
#define ON_WM_KEYDOWN()                                                                                                \
    { ::plat::WM_KEYDOWN, 0, 0, 0,                                                                                     \
      QEL_MSG_THUNK(self->OnKeyDown(static_cast<::plat::UINT>(wParam), static_cast<::plat::UINT>(lParam & 0xFFFF),     \
                                    static_cast<::plat::UINT>((lParam >> 16) & 0xFFFF))) },
#define ON_WM_CLOSE() { ::plat::WM_CLOSE, 0, 0, 0, QEL_MSG_THUNK(self->OnClose()) },
// The command is passed on unmasked. The system uses its low four bits itself, so a handler
// compares after & 0xFFF0: 0xF012 then equals SC_MOVE, 0xF010.
#define ON_WM_SYSCOMMAND()                                                                                             \
    { ::plat::WM_SYSCOMMAND, 0, 0, 0, QEL_MSG_THUNK(self->OnSysCommand(static_cast<::plat::UINT>(wParam), lParam)) },
// The position in the high word has 16 bits and counts only for the thumb codes; a bar with a
// larger range has to be asked with GetScrollInfo.
#define ON_WM_HSCROLL()                                                                                                \
    { ::plat::WM_HSCROLL, 0, 0, 0,                                                                                     \
      QEL_MSG_THUNK(self->OnHScroll(::plat::LOWORD(wParam), ::plat::HIWORD(wParam),                                    \
                                    ::plat::mfc::ScrollBarFromHandle(reinterpret_cast<::plat::HWND>(lParam)))) },
#define ON_WM_VSCROLL()                                                                                                \
    { ::plat::WM_VSCROLL, 0, 0, 0,                                                                                     \
      QEL_MSG_THUNK(self->OnVScroll(::plat::LOWORD(wParam), ::plat::HIWORD(wParam),                                    \
                                    ::plat::mfc::ScrollBarFromHandle(reinterpret_cast<::plat::HWND>(lParam)))) },
// With a false first argument lParam really points to a single RECT, so the handler may then touch
// only the first rectangle of the structure.
#define ON_WM_NCCALCSIZE()                                                                                             \
    { ::plat::WM_NCCALCSIZE, 0, 0, 0,                                                                                  \
      QEL_MSG_THUNK(self->OnNcCalcSize(wParam != 0, reinterpret_cast<::plat::NCCALCSIZE_PARAMS*>(lParam))) },
#define ON_WM_NCPAINT() { ::plat::WM_NCPAINT, 0, 0, 0, QEL_MSG_THUNK(self->OnNcPaint()) },
#define ON_WM_NCACTIVATE()                                                                                             \
    { ::plat::WM_NCACTIVATE, 0, 0, 0, QEL_MSG_THUNK(result = self->OnNcActivate(wParam != 0)) },
// Sent before the change, so the handler can still edit the position, size or flags in the
// structure.
#define ON_WM_WINDOWPOSCHANGING()                                                                                      \
    { ::plat::WM_WINDOWPOSCHANGING, 0, 0, 0,                                                                           \
      QEL_MSG_THUNK(self->OnWindowPosChanging(reinterpret_cast<::plat::WINDOWPOS*>(lParam))) },
// Sent after the change. The default processing of this message is what produces WM_SIZE and
// WM_MOVE, so a handler that skips it loses both.
#define ON_WM_WINDOWPOSCHANGED()                                                                                       \
    { ::plat::WM_WINDOWPOSCHANGED, 0, 0, 0,                                                                            \
      QEL_MSG_THUNK(self->OnWindowPosChanged(reinterpret_cast<::plat::WINDOWPOS*>(lParam))) },
// The second argument is 0 when a ShowWindow call caused the message, otherwise a reason code.
#define ON_WM_SHOWWINDOW()                                                                                             \
    { ::plat::WM_SHOWWINDOW, 0, 0, 0, QEL_MSG_THUNK(self->OnShowWindow(wParam != 0, static_cast<::plat::UINT>(lParam))) },
#define ON_WM_SYSCOLORCHANGE() { ::plat::WM_SYSCOLORCHANGE, 0, 0, 0, QEL_MSG_THUNK(self->OnSysColorChange()) },
// Expands to four entries, because each kind of control asks with its own message; the last
// argument tells them apart in the one shared function. List box and scroll bar colour messages
// are not among them.
#define ON_WM_CTLCOLOR()                                                                                               \
    { ::plat::WM_CTLCOLORSTATIC, 0, 0, 0, QEL_MSG_THUNK(result = self->QelCtlColor(wParam, lParam, 6)) },             \
        { ::plat::WM_CTLCOLORBTN, 0, 0, 0, QEL_MSG_THUNK(result = self->QelCtlColor(wParam, lParam, 3)) },            \
        { ::plat::WM_CTLCOLOREDIT, 0, 0, 0, QEL_MSG_THUNK(result = self->QelCtlColor(wParam, lParam, 1)) },           \
        { ::plat::WM_CTLCOLORDLG, 0, 0, 0, QEL_MSG_THUNK(result = self->QelCtlColor(wParam, lParam, 4)) },
// Code 0 is what a menu choice sends and also the value of BN_CLICKED, so one entry serves a menu
// item and a button with the same id.
#define ON_COMMAND(id, handler) { ::plat::WM_COMMAND, 0, static_cast<::plat::UINT>(id), static_cast<::plat::UINT>(id), QEL_MSG_THUNK(self->handler()) },
// Both code and id are given, so several notifications of one control can go to different
// handlers.
#define ON_CONTROL(code, id, handler)                                                                                  \
    { ::plat::WM_COMMAND, static_cast<::plat::UINT>(code), static_cast<::plat::UINT>(id), static_cast<::plat::UINT>(id), QEL_MSG_THUNK(self->handler()) },
#define ON_BN_CLICKED(id, handler) ON_CONTROL(::plat::BN_CLICKED, id, handler)
#define ON_EN_CHANGE(id, handler) ON_CONTROL(::plat::EN_CHANGE, id, handler)
#define ON_CBN_SELCHANGE(id, handler) ON_CONTROL(::plat::CBN_SELCHANGE, id, handler)
#define ON_LBN_SELCHANGE(id, handler) ON_CONTROL(::plat::LBN_SELCHANGE, id, handler)
// The handler writes its answer through the second pointer. Common control codes are negative,
// hence the cast: NM_CLICK, -2, is stored as 0xFFFFFFFE.
#define ON_NOTIFY(code, id, handler)                                                                                   \
    { ::plat::WM_NOTIFY, static_cast<::plat::UINT>(code), static_cast<::plat::UINT>(id), static_cast<::plat::UINT>(id), \
      QEL_MSG_THUNK(self->handler(reinterpret_cast<::plat::NMHDR*>(lParam), &result)) },
// Reflected: the control handles its own notification; the parent's map never sees it.
// The control's own colours: the handler sets the DC's colours and answers its brush.
#define ON_WM_CTLCOLOR_REFLECT(message, handler)                                                                       \
    { ::plat::mfc::WM_REFLECT_BASE + (message), 0, 0, 0,                                                               \
        QEL_MSG_THUNK(                                                                                                 \
            result = reinterpret_cast<::plat::LRESULT>(self->handler(reinterpret_cast<::plat::HDC>(wParam)))) },
// The table belongs to the control itself, so the entry accepts any id from 0 to 0xFFFF. Its
// message is 0xBC00 + 0x0111 = 0xBD11, which keeps it apart from a WM_COMMAND that the control's
// own children send.
#define ON_CONTROL_REFLECT(code, handler)                                                                              \
    { ::plat::mfc::WM_REFLECT_BASE + ::plat::WM_COMMAND, static_cast<::plat::UINT>(code), 0, 0xFFFF, QEL_MSG_THUNK(self->handler()) },
#define ON_BN_CLICKED_REFLECT(handler) ON_CONTROL_REFLECT(::plat::BN_CLICKED, handler)
#define ON_NOTIFY_REFLECT(code, handler)                                                                               \
    { ::plat::mfc::WM_REFLECT_BASE + ::plat::WM_NOTIFY, static_cast<::plat::UINT>(code), 0, 0xFFFF,                    \
      QEL_MSG_THUNK(self->handler(reinterpret_cast<::plat::NMHDR*>(lParam), &result)) },
// The class needs a DrawItem taking a DRAWITEMSTRUCT pointer, as CButton and CListCtrl have; being
// virtual there, the most derived version runs.
#define ON_WM_DRAWITEM_REFLECT()                                                                                       \
    { ::plat::mfc::WM_REFLECT_BASE + ::plat::WM_DRAWITEM, 0, 0, 0,                                                     \
      QEL_MSG_THUNK(self->DrawItem(reinterpret_cast<::plat::DRAWITEMSTRUCT*>(lParam))) },

// Declared only, since the class is defined in AfxControls.h, which includes this header.
class CScrollBar;
// The scroll bar (or trackbar, up-down) that sent WM_HSCROLL/WM_VSCROLL: its own object when
// it has one of that class, else a wrapper; null for a window's own bars.
CScrollBar* ScrollBarFromHandle(HWND window);

class CMenu : public CObject {
public:
    CMenu() = default;
    ~CMenu() override
    {
        // Ownership starts out false, so a menu that merely passes through m_hMenu survives the
        // object.
        if (m_owned && m_hMenu)
            ::plat::DestroyMenu(m_hMenu);
    }
    HMENU m_hMenu { nullptr };
    // A wrapper of a menu that belongs to someone else (the system menu); lives with the thread.
    static CMenu* FromHandle(HMENU menu);
    // The handle is cleared before the menu is destroyed, so neither a second call nor the
    // destructor can use it again. Without a menu the answer is false.
    bool DestroyMenu() { return m_hMenu && ::plat::DestroyMenu(std::exchange(m_hMenu, nullptr)) != 0; }
    UINT EnableMenuItem(UINT item, UINT flags)
    {
        // Returns the item's previous state; for an item that does not exist the system's -1
        // becomes 0xFFFFFFFF.
        return static_cast<UINT>(::plat::EnableMenuItem(m_hMenu, item, flags));
    }

private:
    bool m_owned { false };
};

// A window's C++ side. The object holds the handle, and the thin calls below pass it on without
// checking it, so they expect a live window. Classes change behaviour through map entries or by
// overriding the virtual steps; CDialog, for one, replaces DefWindowProc, OnCommand and
// PreTranslateMessage.
class CWnd : public CCmdTarget {
    DECLARE_DYNAMIC(CWnd)
public:
    CWnd() = default;
    ~CWnd() override;
    // Copying is ruled out because two objects would then claim the same window handle.
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd { nullptr };
    HWND GetSafeHwnd() const { return this ? m_hWnd : nullptr; }
    operator HWND() const { return m_hWnd; }

    // The object of a window: its own when attached, else a wrapper that lives as long as the
    // window does.
    static CWnd* FromHandle(HWND window);
    static CWnd* FromHandlePermanent(HWND window);
    bool Attach(HWND window);
    HWND Detach();

    virtual bool CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style,
                          const RECT& rect, CWnd* parent, UINT id, void* param = nullptr);
    // Derived controls declare shorter versions that fill in the class name and call this one
    // explicitly.
    virtual bool Create(const wchar_t* className, const wchar_t* windowName, DWORD style, const RECT& rect,
                        CWnd* parent, UINT id);
    virtual bool DestroyWindow();
    // Takes over a window made elsewhere (its procedure becomes this object's).
    bool SubclassWindow(HWND window);
    bool SubclassDlgItem(UINT id, CWnd* parent);

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual bool PreTranslateMessage(MSG* message);
    // Empty hook, so an override has no base work to call.
    virtual void PreSubclassWindow() {}
    virtual bool OnCommand(WPARAM wParam, LPARAM lParam);
    virtual bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // A notification from a child goes to the child first (reflection).
    virtual bool OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // The accessible name: the window text unless replaced.
    virtual std::wstring GetAccessibleName() const { return GetWindowText(); }
    // The null default means that no brush was chosen; an override answers a brush that must stay
    // alive while the control paints with it.
    virtual HBRUSH OnCtlColor(CDC*, CWnd*, UINT) { return nullptr; }
    // Called by the entries of ON_WM_CTLCOLOR: wParam is the child's DC, lParam the child window,
    // and the answer goes back as the message result.
    LRESULT QelCtlColor(WPARAM wParam, LPARAM lParam, UINT kind);
    // A WM_CTLCOLOR* message from a child, given to the child's own object (or, for a part of a
    // control such as a combo box's field, to that control's object) as WM_REFLECT_BASE + message:
    // true with the brush it answered; false when no object answers a brush.
    bool ReflectCtlColor(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    // Thin calls on the window.
    bool ShowWindow(int command) { return ::plat::ShowWindow(m_hWnd, command) != 0; }
    bool MoveWindow(int x, int y, int w, int h, bool repaint = true) { return ::plat::MoveWindow(m_hWnd, x, y, w, h, repaint) != 0; }
    // Turns edges into a size: 10, 20, 110, 70 becomes position 10, 20 and size 100 by 50.
    bool MoveWindow(const RECT* r, bool repaint = true) { return MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, repaint); }
    bool SetWindowPos(const CWnd* after, int x, int y, int w, int h, UINT flags)
    {
        // A null window here equals HWND_TOP, so without SWP_NOZORDER in the flags the window also
        // moves to the top of the order.
        return ::plat::SetWindowPos(m_hWnd, after ? after->m_hWnd : nullptr, x, y, w, h, flags) != 0;
    }
    // Client coordinates, so left and top are 0 and right and bottom are the size; GetWindowRect
    // answers in screen coordinates.
    void GetClientRect(RECT* r) const { ::plat::GetClientRect(m_hWnd, r); }
    void GetWindowRect(RECT* r) const { ::plat::GetWindowRect(m_hWnd, r); }
    void ClientToScreen(POINT* p) const { ::plat::ClientToScreen(m_hWnd, p); }
    void ClientToScreen(RECT* r) const;
    void ScreenToClient(POINT* p) const { ::plat::ScreenToClient(m_hWnd, p); }
    void ScreenToClient(RECT* r) const;
    // The null rectangle marks the whole client area. Painting follows later with WM_PAINT, not
    // within this call.
    void Invalidate(bool erase = true) { ::plat::InvalidateRect(m_hWnd, nullptr, erase); }
    void SetWindowText(const std::wstring& text) { ::plat::SetWindowTextW(m_hWnd, text.c_str()); }
    std::wstring GetWindowText() const;
    // True means that the window was disabled before the call, not that the call succeeded.
    bool EnableWindow(bool enable = true) { return ::plat::EnableWindow(m_hWnd, enable) != 0; }
    bool IsWindowEnabled() const { return ::plat::IsWindowEnabled(m_hWnd) != 0; }
    // Also false when the window has its visible style but one of its parents is hidden.
    bool IsWindowVisible() const { return ::plat::IsWindowVisible(m_hWnd) != 0; }
    // Answers the object of the window that had the focus before. It may be a temporary wrapper,
    // so do not keep the pointer beyond that window's life.
    CWnd* SetFocus() { return FromHandle(::plat::SetFocus(m_hWnd)); }
    CWnd* GetParent() const { return FromHandle(::plat::GetParent(m_hWnd)); }
    CWnd* GetDlgItem(int id) const { return FromHandle(::plat::GetDlgItem(m_hWnd, id)); }
    int GetDlgCtrlID() const { return ::plat::GetDlgCtrlID(m_hWnd); }
    // Returns after the window has processed the message, so pointers to locals may be passed, as
    // the control classes do.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const { return ::plat::SendMessageW(m_hWnd, message, wParam, lParam); }
    // Only queues the message, so whatever a parameter points to has to live until it is handled.
    bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const { return ::plat::PostMessageW(m_hWnd, message, wParam, lParam) != 0; }
    // Without a callback the timer arrives as WM_TIMER. Setting an id already in use on this
    // window replaces that timer.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr) { return ::plat::SetTimer(m_hWnd, id, elapse, proc); }
    // A WM_TIMER already in the queue is not removed and can still arrive afterwards.
    bool KillTimer(UINT_PTR id) { return ::plat::KillTimer(m_hWnd, id) != 0; }
    DWORD GetStyle() const { return static_cast<DWORD>(::plat::GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
    bool ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
    // False gives the window's own copy of the menu for changes; true puts the standard menu back.
    CMenu* GetSystemMenu(bool revert) const { return CMenu::FromHandle(::plat::GetSystemMenu(m_hWnd, revert)); }

    // The window procedure of every window with an object.
    static LRESULT WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    // Kept so that messages the object does not handle can still reach the control's own
    // behaviour.
    WNDPROC m_superProc { nullptr }; // the procedure the window had before this object
    DECLARE_MESSAGE_MAP()

private:
    bool AttachForCreate(HWND window);
    // Lets CreateHookAccess reach the private AttachForCreate.
    friend struct CreateHookAccess;
};

} // namespace plat::mfc
