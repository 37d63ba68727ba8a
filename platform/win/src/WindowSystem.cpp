// Windows as a tree over the message windows' table: creation and destruction, z-order,
// geometry through WM_NCCALCSIZE and WM_WINDOWPOSCHANGING/CHANGED, messages sent within and
// across threads, invalidation and painting, timers, and window data.
#include "WindowSystem.h"

#include "plat/ProcessWide.h"
#include "plat/Controls.h"
#include "plat/Errors.h"
#include "plat/UiDriver.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>

namespace plat::win {

namespace {

std::atomic<bool> g_virtualClock { false };
std::atomic<Backend*> g_backend { nullptr };
std::atomic<std::uint64_t> g_virtualNow { 0 };

std::mutex g_threadsMutex;
std::vector<std::weak_ptr<ThreadState>>& AllThreads()
{
    static auto* v = plat::Kept(new std::vector<std::weak_ptr<ThreadState>>);
    return *v;
}

constexpr UINT kForever = 0xFFFFFFFF;
constexpr int kDefaultX = 100;
constexpr int kDefaultY = 80;
constexpr int kDefaultWidth = 480;
constexpr int kDefaultHeight = 360;

} // namespace

void SetBackend(Backend* backend)
{
    g_backend = backend;
}

bool HasBackend()
{
    return g_backend.load() != nullptr;
}

void NotifyBackendChanged(HWND window)
{
    Backend* b = g_backend;
    if (!b)
        return;
    RECT r;
    bool visible, popup;
    std::wstring title;
    {
        std::lock_guard lock(Sys().mutex);
        auto w = FindLocked(window);
        if (!w || w->parent)
            return;
        r = ScreenRectLocked(*w);
        visible = (w->style & WS_VISIBLE) != 0;
        popup = (w->exStyle & (WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE)) != 0;
        title = w->text;
    }
    b->Changed(window, r, visible, popup, title);
    if (visible)
        PresentToBackend(window);
}

void NotifyBackendActivated(HWND window)
{
    if (Backend* b = g_backend)
        b->Activated(window);
}

void PresentToBackend(HWND window)
{
    Backend* b = g_backend;
    if (!b)
        return;
    std::shared_ptr<gfx::Surface> surface;
    HWND root;
    {
        std::lock_guard lock(Sys().mutex);
        auto w = FindLocked(window);
        if (!w)
            return;
        root = RootLocked(*w);
        auto r = FindLocked(root);
        if (!r || !(r->style & WS_VISIBLE))
            return;
        surface = r->surface;
    }
    if (surface)
        b->Present(root, *surface);
}

System& Sys()
{
    static auto* s = plat::Kept(new System);
    return *s;
}

std::shared_ptr<Wnd> FindLocked(HWND window)
{
    auto& s = Sys();
    auto it = s.windows.find(window);
    return it == s.windows.end() ? nullptr : it->second;
}

std::shared_ptr<Wnd> Find(HWND window)
{
    std::lock_guard lock(Sys().mutex);
    return FindLocked(window);
}

std::uint64_t Now()
{
    if (g_virtualClock)
        return g_virtualNow;
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool ClockIsVirtual() { return g_virtualClock; }

void WakeAllThreads()
{
    std::lock_guard lock(g_threadsMutex);
    for (auto& weak : AllThreads())
        if (auto t = weak.lock())
            t->Wake();
}

std::shared_ptr<ThreadState> CurrentThread()
{
    struct Holder {
        std::shared_ptr<ThreadState> state;
        ~Holder()
        {
            if (!state)
                return;
            // The thread's windows go with it, children before parents; senders waiting on
            // them are answered 0.
            std::vector<HWND> mine;
            {
                std::lock_guard lock(Sys().mutex);
                for (HWND h : Sys().topLevels)
                    if (auto w = FindLocked(h); w && w->thread == state)
                        mine.push_back(h);
            }
            for (HWND h : mine)
                if (IsWindow(h))
                    DestroyWindow(h);
            detail::SetThreadHook(nullptr);
            std::deque<std::shared_ptr<SentMessage>> left;
            {
                std::lock_guard lock(state->mutex);
                state->ended = true;
                left.swap(state->inbox);
            }
            for (auto& m : left) {
                {
                    std::lock_guard lock(m->sender->mutex);
                    m->done = true;
                }
                m->sender->Wake();
            }
        }
    };
    // The message windows' per-thread queue first: made before, it goes after this holder, so
    // the windows this holder destroys at thread end still have their procedures.
    detail::IsOwnWindow(nullptr);
    thread_local Holder holder;
    if (!holder.state) {
        holder.state = std::make_shared<ThreadState>();
        detail::SetThreadHook(holder.state.get());
        std::lock_guard lock(g_threadsMutex);
        auto& all = AllThreads();
        std::erase_if(all, [](const auto& w) { return w.expired(); });
        all.push_back(holder.state);
    }
    return holder.state;
}

ThreadState::ThreadState()
    : id(static_cast<DWORD>(::gettid())) // made on its own thread, by CurrentThread; GetCurrentThreadId's id
{
    wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0)
        throw std::bad_alloc();
}

ThreadState::~ThreadState()
{
    if (wakeFd >= 0)
        ::close(wakeFd);
}

void ThreadState::Wake() const noexcept
{
    std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wakeFd, &one, sizeof one);
}

void ThreadState::ServeSent() noexcept
{
    std::uint64_t count = 0;
    [[maybe_unused]] auto n = ::read(wakeFd, &count, sizeof count);
    for (;;) {
        std::shared_ptr<SentMessage> m;
        {
            std::lock_guard lock(mutex);
            if (inbox.empty())
                return;
            m = inbox.front();
            inbox.pop_front();
        }
        LRESULT result = 0;
        if (detail::IsOwnWindow(m->window)) {
            ++sendDepth;
            result = Call(m->window, m->message, m->wParam, m->lParam);
            --sendDepth;
        }
        {
            std::lock_guard lock(m->sender->mutex);
            m->result = result;
            m->done = true;
        }
        m->sender->Wake();
    }
}

int ThreadState::SleepLimitMs() const noexcept
{
    if (g_virtualClock)
        return -1;
    std::lock_guard lock(Sys().mutex);
    if (timers.empty())
        return -1;
    std::uint64_t now = Now();
    std::uint64_t next = UINT64_MAX;
    for (const auto& t : timers)
        next = std::min(next, t.due);
    return next <= now ? 0 : static_cast<int>(std::min<std::uint64_t>(next - now, 60000));
}

namespace {

bool InFilter(UINT message, UINT filterMin, UINT filterMax)
{
    return (filterMin == 0 && filterMax == 0) || (message >= filterMin && message <= filterMax);
}

bool WindowMatches(HWND candidate, HWND filter)
{
    if (!filter)
        return true;
    return candidate == filter;
}

// The first window of `t` needing paint, parents before children, top-levels in z-order. While
// nothing has changed since the last call found a window, the walk goes on from that window
// instead of from the top: painting a dialog of thousands of controls walks them once.
HWND FindPaintLocked(const ThreadState& t, HWND filter)
{
    auto& s = Sys();
    if (t.paintCleanEpoch == s.paintEpoch)
        return nullptr;
    std::vector<HWND> local;
    std::vector<HWND>& stack = filter ? local : t.paintStack;
    if (filter || t.paintStackEpoch != s.paintEpoch)
        stack.assign(s.topLevels.rbegin(), s.topLevels.rend());
    while (!stack.empty()) {
        HWND h = stack.back();
        auto w = FindLocked(h);
        if (!w || !(w->style & WS_VISIBLE)) {
            stack.pop_back();
            continue;
        }
        if (w->thread.get() == &t && w->created && (!IsRectEmpty(&w->update) || w->frameDirty)
            && WindowMatches(h, filter)) {
            // Stays on the stack: looked at first by the next call.
            if (!filter)
                t.paintStackEpoch = s.paintEpoch;
            return h;
        }
        stack.pop_back();
        for (auto it = w->children.rbegin(); it != w->children.rend(); ++it)
            stack.push_back(*it);
    }
    if (!filter) {
        t.paintCleanEpoch = s.paintEpoch;
        t.paintStackEpoch = 0;
    }
    return nullptr;
}

} // namespace

bool ThreadState::Synthesize(MSG& message, HWND window, UINT filterMin, UINT filterMax, bool remove) noexcept
{
    try {
        std::unique_lock lock(Sys().mutex);
        if (InFilter(WM_PAINT, filterMin, filterMax)) {
            if (HWND h = FindPaintLocked(*this, window)) {
                message = MSG {};
                message.hwnd = h;
                message.message = WM_PAINT;
                message.time = static_cast<DWORD>(Now());
                return true; // stays until the window is validated
            }
        }
        std::uint64_t now = Now();
        for (auto& t : timers) {
            if (t.due > now || !WindowMatches(t.window, window))
                continue;
            UINT msg = t.hover ? WM_MOUSEHOVER : WM_TIMER;
            if (!InFilter(msg, filterMin, filterMax))
                continue;
            message = MSG {};
            message.hwnd = t.window;
            message.message = msg;
            message.time = static_cast<DWORD>(now);
            if (t.hover) {
                POINT p = Sys().cursor;
                if (auto w = FindLocked(t.window)) {
                    POINT o = ClientOriginOnScreenLocked(*w);
                    p.x -= o.x;
                    p.y -= o.y;
                }
                message.lParam = MAKELPARAM(p.x, p.y);
                if (remove)
                    std::erase_if(timers, [&](const Timer& x) { return x.hover && x.window == message.hwnd; });
                return true;
            }
            message.wParam = t.id;
            message.lParam = reinterpret_cast<LPARAM>(t.proc);
            if (remove)
                t.due = now + std::max<UINT>(t.elapse, 1);
            return true;
        }
    } catch (...) {
    }
    return false;
}

LRESULT Call(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC proc = detail::GetWindowProc(window);
    if (!proc)
        return 0;
    return proc(window, message, wParam, lParam);
}

POINT WindowOriginOnScreenLocked(const Wnd& w)
{
    POINT p { w.rect.left, w.rect.top };
    if (w.parent)
        if (auto parent = FindLocked(w.parent)) {
            POINT o = ClientOriginOnScreenLocked(*parent);
            p.x += o.x;
            p.y += o.y;
        }
    return p;
}

RECT ScreenRectLocked(const Wnd& w)
{
    POINT o = WindowOriginOnScreenLocked(w);
    return RECT { o.x, o.y, o.x + (w.rect.right - w.rect.left), o.y + (w.rect.bottom - w.rect.top) };
}

POINT ClientOriginOnScreenLocked(const Wnd& w)
{
    POINT p = WindowOriginOnScreenLocked(w);
    p.x += w.client.left;
    p.y += w.client.top;
    return p;
}

bool VisibleLocked(const Wnd& w)
{
    if (!(w.style & WS_VISIBLE))
        return false;
    if (!w.parent)
        return true;
    auto parent = FindLocked(w.parent);
    return parent && VisibleLocked(*parent);
}

bool EnabledLocked(const Wnd& w) { return !(w.style & WS_DISABLED); }

HWND RootLocked(const Wnd& w)
{
    const Wnd* cur = &w;
    while (cur->parent) {
        auto p = FindLocked(cur->parent);
        if (!p)
            break;
        cur = p.get();
    }
    return cur->handle;
}

namespace {

// Cuts `r` (in the client coordinates of `w`) to what the client areas of the window's parents
// leave of it; false when nothing is left. A child window its parents clip away entirely, such as
// a row scrolled out of its pane, has nothing to paint.
bool ClipToParentsLocked(const Wnd& w, RECT& r)
{
    int dx = 0, dy = 0; // the client origin of `w` in the client coordinates of `cur`'s parent
    for (const Wnd* cur = &w; cur->parent;) {
        auto p = FindLocked(cur->parent);
        if (!p)
            break;
        dx += cur->rect.left + cur->client.left;
        dy += cur->rect.top + cur->client.top;
        const RECT parent { -dx, -dy, p->client.right - p->client.left - dx, p->client.bottom - p->client.top - dy };
        if (!IntersectRect(&r, &r, &parent))
            return false;
        cur = p.get();
    }
    return !IsRectEmpty(&r);
}

// Whether any of the window, frame included, lies inside its parents' client areas.
bool FrameShownLocked(const Wnd& w)
{
    RECT frame { -w.client.left, -w.client.top, w.rect.right - w.rect.left - w.client.left,
                 w.rect.bottom - w.rect.top - w.client.top };
    return ClipToParentsLocked(w, frame);
}

} // namespace

void InvalidateLocked(Wnd& w, const RECT* clientRect, bool erase)
{
    RECT bounds { 0, 0, w.client.right - w.client.left, w.client.bottom - w.client.top };
    RECT r = bounds;
    if (clientRect && !IntersectRect(&r, clientRect, &bounds))
        return;
    if (IsRectEmpty(&r) || !ClipToParentsLocked(w, r))
        return;
    UnionRect(&w.update, &w.update, &r);
    PaintMayBeDueLocked();
    w.erase = w.erase || erase;
    // Children under the area repaint over what the parent paints.
    for (HWND h : w.children) {
        auto c = FindLocked(h);
        if (!c || !(c->style & WS_VISIBLE))
            continue;
        RECT cr = r;
        OffsetRect(&cr, -(c->rect.left + c->client.left), -(c->rect.top + c->client.top));
        InvalidateLocked(*c, &cr, erase);
    }
    w.thread->Wake();
}

Frame DefaultFrame(DWORD style, DWORD exStyle)
{
    Frame f;
    if (style & WS_THICKFRAME)
        f.border = ScaleForDpi(4);
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        f.border = ScaleForDpi(3);
    else if (style & WS_BORDER)
        f.border = 1;
    if (exStyle & WS_EX_CLIENTEDGE)
        f.border += 2;
    if ((style & WS_CAPTION) == WS_CAPTION)
        f.caption = GetSystemMetrics(SM_CYCAPTION);
    return f;
}

namespace {

// Makes the window's client rectangle from its window rectangle through WM_NCCALCSIZE.
void RecalcClient(HWND h)
{
    RECT rect;
    {
        std::lock_guard lock(Sys().mutex);
        auto w = FindLocked(h);
        if (!w)
            return;
        rect = w->rect;
    }
    NCCALCSIZE_PARAMS params;
    params.rgrc[0] = rect;
    SendMessageW(h, WM_NCCALCSIZE, FALSE_, reinterpret_cast<LPARAM>(&params.rgrc[0]));
    RECT c = params.rgrc[0];
    std::lock_guard lock(Sys().mutex);
    auto w = FindLocked(h);
    if (!w)
        return;
    c.right = std::max(c.right, c.left);
    c.bottom = std::max(c.bottom, c.top);
    w->client = RECT { c.left - rect.left, c.top - rect.top, c.right - rect.left, c.bottom - rect.top };
    if (!w->parent) {
        int width = std::max<LONG>(w->rect.right - w->rect.left, 1), height = std::max<LONG>(w->rect.bottom - w->rect.top, 1);
        if (!w->surface)
            w->surface = std::make_shared<gfx::Surface>(width, height);
        else if (w->surface->Width() != width || w->surface->Height() != height)
            w->surface->Resize(width, height);
    }
}

void Unlink(System& s, Wnd& w)
{
    if (w.parent) {
        if (auto p = FindLocked(w.parent))
            std::erase(p->children, w.handle);
    } else {
        std::erase(s.topLevels, w.handle);
    }
}

// Where a top-level window goes in the z-order: topmost windows stay above the others.
void InsertTopLevelLocked(System& s, const Wnd& w, bool atTop)
{
    std::erase(s.topLevels, w.handle);
    auto isTopmost = [&](HWND h) {
        auto x = FindLocked(h);
        return x && (x->exStyle & WS_EX_TOPMOST);
    };
    auto firstNormal = std::find_if(s.topLevels.begin(), s.topLevels.end(), [&](HWND h) { return !isTopmost(h); });
    if (w.exStyle & WS_EX_TOPMOST)
        s.topLevels.insert(atTop ? s.topLevels.begin() : firstNormal, w.handle);
    else
        s.topLevels.insert(atTop ? firstNormal : s.topLevels.end(), w.handle);
    // Owned windows stay above their owners.
    for (std::size_t i = 0; i < s.topLevels.size(); ++i) {
        auto x = FindLocked(s.topLevels[i]);
        if (!x || !x->owner)
            continue;
        auto ownerPos = std::find(s.topLevels.begin(), s.topLevels.end(), x->owner);
        if (ownerPos != s.topLevels.end() && ownerPos < s.topLevels.begin() + static_cast<long>(i)) {
            HWND moved = s.topLevels[i];
            s.topLevels.erase(s.topLevels.begin() + static_cast<long>(i));
            s.topLevels.insert(std::find(s.topLevels.begin(), s.topLevels.end(), x->owner), moved);
        }
    }
    PaintMayBeDueLocked();
}

// The area a window covers in its root's surface goes to the parent (or the windows below)
// to repaint.
void ExposeLocked(const Wnd& w)
{
    if (w.parent) {
        if (auto p = FindLocked(w.parent)) {
            RECT r = w.rect;
            OffsetRect(&r, 0, 0);
            InvalidateLocked(*p, &r, true);
        }
    }
}

struct PendingHook {
    ui::CreateHook hook { nullptr };
    void* context { nullptr };
};
thread_local PendingHook t_createHook;

class Extension final : public detail::WindowExtension {
public:
    HWND Create(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style, int x, int y,
                int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) noexcept override;
    BOOL Destroy(HWND window) noexcept override;
    BOOL Show(HWND window, int command) noexcept override;
    LRESULT DefProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept override;
};

} // namespace

LRESULT DefaultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept; // DefProc.cpp

void EnsureBackendInstalled()
{
    static std::once_flag backendOnce;
    std::call_once(backendOnce, InstallBackendFromEnvironment);
}

HWND Extension::Create(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style, int x, int y,
                       int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) noexcept
{
    try {
        RegisterSystemClasses();
        EnsureBackendInstalled();
        auto thread = CurrentThread();
        WNDCLASSW cls {};
        std::wstring clsName;
        if (!detail::GetClassInfo(className, cls, clsName)) {
            SetError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        bool child = (style & WS_CHILD) != 0;
        if (child) {
            auto p = Find(parent);
            if (!p) {
                SetError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
        }
        HWND h = detail::AddWindow(className, windowName, !child);
        if (!h && !child)
            h = detail::AddWindow(className, windowName, false); // no platform root: not findable
        if (!h)
            return nullptr;

        auto w = std::make_shared<Wnd>();
        w->handle = h;
        w->thread = thread;
        w->className = clsName;
        w->cls = cls;
        w->style = style & ~WS_VISIBLE;
        w->exStyle = exStyle;
        w->text = windowName ? windowName : L"";
        w->instance = instance;
        w->extra.assign(static_cast<std::size_t>(std::clamp(cls.cbWndExtra, 0, 4096)), 0);
        if (child) {
            w->parent = parent;
            w->id = reinterpret_cast<LONG_PTR>(menu);
        } else if (parent) {
            std::lock_guard lock(Sys().mutex);
            if (auto p = FindLocked(parent))
                w->owner = RootLocked(*p);
        }
        if (x == CW_USEDEFAULT) {
            x = child ? 0 : kDefaultX;
            y = child ? 0 : kDefaultY;
        }
        if (width == CW_USEDEFAULT) {
            width = child ? 0 : kDefaultWidth;
            height = child ? 0 : kDefaultHeight;
        }
        w->rect = RECT { x, y, x + std::max(width, 0), y + std::max(height, 0) };
        {
            std::lock_guard lock(Sys().mutex);
            auto& s = Sys();
            s.windows[h] = w;
            if (child)
                FindLocked(parent)->children.push_back(h);
            else
                InsertTopLevelLocked(s, *w, true);
            PaintMayBeDueLocked();
        }

        if (t_createHook.hook) {
            auto hook = std::exchange(t_createHook, PendingHook {});
            hook.hook(h, hook.context);
        }
        CREATESTRUCTW cs;
        cs.lpCreateParams = param;
        cs.hInstance = instance;
        cs.hMenu = menu;
        cs.hwndParent = parent;
        cs.x = x;
        cs.y = y;
        cs.cx = width;
        cs.cy = height;
        cs.style = static_cast<LONG>(style);
        cs.lpszName = windowName;
        cs.lpszClass = className;
        cs.dwExStyle = exStyle;
        auto fail = [&]() -> HWND {
            DestroyWindow(h);
            SetError(ERROR_INVALID_PARAMETER);
            return nullptr;
        };
        if (!SendMessageW(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)))
            return fail();
        RecalcClient(h);
        {
            std::lock_guard lock(Sys().mutex);
            w->created = true;
            PaintMayBeDueLocked();
        }
        if (SendMessageW(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1)
            return fail();
        if (!IsWindow(h))
            return nullptr;
        RECT c;
        GetClientRect(h, &c);
        SendMessageW(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
        SendMessageW(h, WM_MOVE, 0, MAKELPARAM(x, y));
        if (child && !(exStyle & 0x4 /* WS_EX_NOPARENTNOTIFY */))
            SendMessageW(parent, WM_PARENTNOTIFY, WM_CREATE | (static_cast<WPARAM>(w->id & 0xFFFF) << 16),
                         reinterpret_cast<LPARAM>(h));
        if (style & WS_VISIBLE)
            ShowWindow(h, child ? SW_SHOWNA : SW_SHOW);
        SetError(ERROR_SUCCESS);
        return h;
    } catch (...) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

namespace {

// WM_DESTROY parents first, then WM_NCDESTROY children first.
void SendDestroy(HWND h)
{
    Call(h, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    if (auto w = Find(h))
        children = w->children;
    for (HWND c : children)
        if (Find(c))
            SendDestroy(c);
}

void Forget(HWND h)
{
    std::vector<HWND> children;
    if (auto w = Find(h))
        children = w->children;
    for (HWND c : children)
        Forget(c);
    Call(h, WM_NCDESTROY, 0, 0);
    std::shared_ptr<Wnd> w;
    {
        std::lock_guard lock(Sys().mutex);
        auto& s = Sys();
        w = FindLocked(h);
        if (!w)
            return;
        Unlink(s, *w);
        std::erase_if(w->thread->timers, [&](const Timer& t) { return t.window == h; });
        ForgetWindowInput(*w->thread, h);
        if (s.foreground == h)
            s.foreground = nullptr;
        s.windows.erase(h);
    }
    detail::RemoveWindow(h);
    ForgetSystemMenu(h);
    if (!w->parent)
        if (Backend* b = g_backend)
            b->Destroyed(h);
}

} // namespace

BOOL Extension::Destroy(HWND h) noexcept
{
    try {
        std::shared_ptr<Wnd> w = Find(h);
        if (!w) {
            // A message window of plat/Window.h made before the extension came.
            if (detail::IsOwnWindow(h)) {
                Call(h, WM_DESTROY, 0, 0);
                detail::RemoveWindow(h);
                return TRUE_;
            }
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE_;
        }
        if (w->thread != CurrentThread()) {
            SetError(ERROR_ACCESS_DENIED);
            return FALSE_;
        }
        {
            std::lock_guard lock(Sys().mutex);
            if (w->destroying) {
                SetError(ERROR_INVALID_WINDOW_HANDLE);
                return FALSE_;
            }
            w->destroying = true;
        }
        // Owned windows go first.
        std::vector<HWND> owned;
        {
            std::lock_guard lock(Sys().mutex);
            for (auto& [handle, x] : Sys().windows)
                if (x->owner == h)
                    owned.push_back(handle);
        }
        for (HWND o : owned)
            if (Find(o))
                DestroyWindow(o);
        if (w->style & WS_VISIBLE)
            SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (!w->parent)
            ActivateNext(h);
        if (w->parent && !(w->exStyle & 0x4))
            SendMessageW(w->parent, WM_PARENTNOTIFY, WM_DESTROY | (static_cast<WPARAM>(w->id & 0xFFFF) << 16),
                         reinterpret_cast<LPARAM>(h));
        SendDestroy(h);
        Forget(h);
        return TRUE_;
    } catch (...) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE_;
    }
}

BOOL Extension::Show(HWND h, int command) noexcept
{
    auto w = Find(h);
    if (!w)
        return FALSE_;
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    bool show = command != SW_HIDE;
    if (show == wasVisible)
        return wasVisible ? TRUE_ : FALSE_;
    SendMessageW(h, WM_SHOWWINDOW, show ? TRUE_ : FALSE_, 0);
    UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
    bool activate = show && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE && !(w->style & WS_CHILD)
        && !(w->exStyle & WS_EX_NOACTIVATE);
    if (!activate)
        flags |= SWP_NOACTIVATE;
    SetWindowPos(h, nullptr, 0, 0, 0, 0, flags);
    return wasVisible ? TRUE_ : FALSE_;
}

LRESULT Extension::DefProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    return DefaultProc(window, message, wParam, lParam);
}

detail::WindowExtension& TheExtension()
{
    static auto* e = plat::Kept(new Extension);
    return *e;
}

} // namespace plat::win

namespace plat {

using namespace win;
using win::kForever;

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    DWORD_PTR result = 0;
    SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, kForever, &result);
    return static_cast<LRESULT>(result);
}

LRESULT SendMessageTimeoutW(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT, UINT milliseconds,
                            DWORD_PTR* result) noexcept
{
    try {
        if (result)
            *result = 0;
        auto w = Find(window);
        if (!w) {
            if (detail::IsOwnWindow(window)) {
                LRESULT r = Call(window, message, wParam, lParam);
                if (result)
                    *result = static_cast<DWORD_PTR>(r);
                return 1;
            }
            SetError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        auto me = CurrentThread();
        if (w->thread == me) {
            LRESULT r = Call(window, message, wParam, lParam);
            if (result)
                *result = static_cast<DWORD_PTR>(r);
            return 1;
        }
        auto m = std::make_shared<SentMessage>();
        m->window = window;
        m->message = message;
        m->wParam = wParam;
        m->lParam = lParam;
        m->sender = me;
        {
            std::lock_guard lock(w->thread->mutex);
            if (w->thread->ended) {
                SetError(ERROR_INVALID_WINDOW_HANDLE);
                return 0;
            }
            w->thread->inbox.push_back(m);
        }
        w->thread->Wake();
        auto start = std::chrono::steady_clock::now();
        for (;;) {
            // Messages sent to this thread meanwhile are served: mutual sends never deadlock.
            me->ServeSent();
            {
                std::lock_guard lock(me->mutex);
                if (m->done) {
                    if (result)
                        *result = static_cast<DWORD_PTR>(m->result);
                    return 1;
                }
            }
            int wait = -1;
            if (milliseconds != kForever) {
                auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                                 .count();
                if (spent >= milliseconds) {
                    // Withdrawn if not yet taken; answered into nothing otherwise.
                    std::lock_guard lock(w->thread->mutex);
                    std::erase(w->thread->inbox, m);
                    SetError(ERROR_TIMEOUT);
                    return 0;
                }
                wait = static_cast<int>(milliseconds - spent);
            }
            pollfd p { me->wakeFd, POLLIN, 0 };
            ::poll(&p, 1, wait);
        }
    } catch (...) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    return proc ? proc(window, message, wParam, lParam) : 0;
}

DWORD GetWindowThreadProcessId(HWND window, DWORD* processId) noexcept
{
    auto w = Find(window);
    if (!w)
        return 0;
    if (processId)
        *processId = static_cast<DWORD>(::getpid());
    return w->thread ? w->thread->id : 0;
}

HWND GetParent(HWND window) noexcept
{
    std::lock_guard lock(Sys().mutex);
    auto w = FindLocked(window);
    if (!w)
        return nullptr;
    return w->parent ? w->parent : w->owner;
}

HWND GetAncestor(HWND window, UINT flags) noexcept
{
    std::lock_guard lock(Sys().mutex);
    auto w = FindLocked(window);
    if (!w)
        return nullptr;
    switch (flags) {
    case GA_PARENT:
        return w->parent;
    case GA_ROOT:
        return RootLocked(*w);
    case GA_ROOTOWNER: {
        auto r = FindLocked(RootLocked(*w));
        while (r && r->owner)
            r = FindLocked(r->owner);
        return r ? r->handle : nullptr;
    }
    default:
        return nullptr;
    }
}

HWND GetWindow(HWND window, UINT command) noexcept
{
    std::lock_guard lock(Sys().mutex);
    auto w = FindLocked(window);
    if (!w)
        return nullptr;
    if (command == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front();
    if (command == GW_OWNER)
        return w->owner;
    const std::vector<HWND>* siblings = &Sys().topLevels;
    std::shared_ptr<Wnd> p;
    if (w->parent) {
        p = FindLocked(w->parent);
        if (!p)
            return nullptr;
        siblings = &p->children;
    }
    auto it = std::find(siblings->begin(), siblings->end(), window);
    switch (command) {
    case GW_HWNDFIRST:
        return siblings->front();
    case GW_HWNDLAST:
        return siblings->back();
    case GW_HWNDNEXT:
        return it == siblings->end() || it + 1 == siblings->end() ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return it == siblings->begin() || it == siblings->end() ? nullptr : *(it - 1);
    default:
        return nullptr;
    }
}

HWND GetTopWindow(HWND window) noexcept
{
    if (!window) {
        std::lock_guard lock(Sys().mutex);
        return Sys().topLevels.empty() ? nullptr : Sys().topLevels.front();
    }
    return GetWindow(window, GW_CHILD);
}

BOOL IsChild(HWND parent, HWND window) noexcept
{
    std::lock_guard lock(Sys().mutex);
    auto w = FindLocked(window);
    while (w && w->parent) {
        if (w->parent == parent)
            return TRUE_;
        w = FindLocked(w->parent);
    }
    return FALSE_;
}

HWND GetDlgItem(HWND dialog, int id) noexcept
{
    std::lock_guard lock(Sys().mutex);
    auto d = FindLocked(dialog);
    if (!d)
        return nullptr;
    for (HWND h : d->children)
        if (auto c = FindLocked(h); c && static_cast<int>(c->id) == id)
            return h;
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
}

int GetDlgCtrlID(HWND window) noexcept
{
    std::lock_guard lock(Sys().mutex);
    auto w = FindLocked(window);
    return w && w->parent ? static_cast<int>(w->id) : 0;
}

HWND GetDesktopWindow() noexcept
{
    return nullptr;
}

BOOL SetWindowTextW(HWND window, const wchar_t* text) noexcept
{
    if (!Find(window))
        return FALSE_;
    return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : L"")) ? TRUE_ : FALSE_;
}

int GetWindowTextW(HWND window, wchar_t* buffer, int capacity) noexcept
{
    if (!buffer || capacity <= 0)
        return 0;
    buffer[0] = 0;
    if (!Find(window))
        return 0;
    return static_cast<int>(SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(capacity), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND window) noexcept
{
    return Find(window) ? static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    HWND item = GetDlgItem(dialog, id);
    return item ? SendMessageW(item, message, wParam, lParam) : 0;
}

BOOL SetDlgItemTextW(HWND dialog, int id, const wchar_t* text) noexcept
{
    return SetWindowTextW(GetDlgItem(dialog, id), text);
}

UINT GetDlgItemTextW(HWND dialog, int id, wchar_t* buffer, int capacity) noexcept
{
    return static_cast<UINT>(GetWindowTextW(GetDlgItem(dialog, id), buffer, capacity));
}

int GetClassNameW(HWND window, wchar_t* buffer, int capacity) noexcept
{
    auto w = Find(window);
    if (!w || !buffer || capacity <= 0)
        return 0;
    int n = std::min<int>(static_cast<int>(w->className.size()), capacity - 1);
    std::wmemcpy(buffer, w->className.data(), static_cast<std::size_t>(n));
    buffer[n] = 0;
    return n;
}

LONG_PTR GetWindowLongPtrW(HWND window, int index) noexcept
{
    std::lock_guard lock(Sys().mutex);
    auto w = FindLocked(window);
    if (!w) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWL_STYLE:
        return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(w->exStyle);
    case GWLP_ID:
        return w->id;
    case GWLP_USERDATA:
        return w->userData;
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(detail::GetWindowProc(window));
    default:
        if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
            LONG_PTR v = 0;
            std::memcpy(&v, w->extra.data() + index, sizeof v);
            return v;
        }
        SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
}

LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value) noexcept
{
    if (index == GWLP_WNDPROC)
        return reinterpret_cast<LONG_PTR>(detail::SetWindowProc(window, reinterpret_cast<WNDPROC>(value)));
    std::lock_guard lock(Sys().mutex);
    auto w = FindLocked(window);
    if (!w) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWL_STYLE:
        PaintMayBeDueLocked();
        return static_cast<LONG_PTR>(std::exchange(w->style, static_cast<DWORD>(value)));
    case GWL_EXSTYLE: {
        const DWORD before = std::exchange(w->exStyle, static_cast<DWORD>(value));
        if ((before & WS_EX_LAYERED) && !(w->exStyle & WS_EX_LAYERED)) {
            // A window that stops being layered forgets its layering.
            w->layerKey = 0;
            w->layerAlpha = 255;
            w->layerFlags = 0;
            w->layerSet = false;
        }
        return static_cast<LONG_PTR>(before);
    }
    case GWLP_ID:
        return std::exchange(w->id, value);
    case GWLP_USERDATA:
        return std::exchange(w->userData, value);
    case GWLP_HWNDPARENT:
        if (w->parent)
            return 0;
        return reinterpret_cast<LONG_PTR>(std::exchange(w->owner, reinterpret_cast<HWND>(value)));
    default:
        break;
    }
    {
        if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
            LONG_PTR old = 0;
            std::memcpy(&old, w->extra.data() + index, sizeof old);
            std::memcpy(w->extra.data() + index, &value, sizeof value);
            return old;
        }
        SetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
}

LONG GetWindowLongW(HWND window, int index) noexcept
{
    return static_cast<LONG>(GetWindowLongPtrW(window, index));
}

ULONG_PTR SetClassLongPtrW(HWND window, int index, LONG_PTR value) noexcept
{
    // The class's value for every window of the class in this process.
    std::lock_guard lock(Sys().mutex);
    auto w = FindLocked(window);
    if (!w)
        return 0;
    void* WNDCLASSW::*field = index == GCLP_HBRBACKGROUND ? &WNDCLASSW::hbrBackground
        : index == GCLP_HCURSOR                        ? &WNDCLASSW::hCursor
                                                       : nullptr;
    if (!field)
        return 0;
    auto old = reinterpret_cast<ULONG_PTR>(w->cls.*field);
    std::wstring name = w->className;
    for (auto& [h, x] : Sys().windows)
        if (EqualsNoCase(x->className, name))
            x->cls.*field = reinterpret_cast<void*>(value);
    return old;
}

BOOL SetPropW(HWND window, const wchar_t* name, HANDLE data) noexcept
{
    try {
        std::lock_guard lock(Sys().mutex);
        auto w = FindLocked(window);
        if (!w || !name)
            return FALSE_;
        w->props[FoldCase(name)] = data;
        return TRUE_;
    } catch (...) {
        return FALSE_;
    }
}

HANDLE GetPropW(HWND window, const wchar_t* name) noexcept
{
    try {
        std::lock_guard lock(Sys().mutex);
        auto w = FindLocked(window);
        if (!w || !name)
            return nullptr;
        auto it = w->props.find(FoldCase(name));
        return it == w->props.end() ? nullptr : it->second;
    } catch (...) {
        return nullptr;
    }
}

HANDLE RemovePropW(HWND window, const wchar_t* name) noexcept
{
    try {
        std::lock_guard lock(Sys().mutex);
        auto w = FindLocked(window);
        if (!w || !name)
            return nullptr;
        auto it = w->props.find(FoldCase(name));
        if (it == w->props.end())
            return nullptr;
        HANDLE h = it->second;
        w->props.erase(it);
        return h;
    } catch (...) {
        return nullptr;
    }
}

BOOL GetWindowRect(HWND window, RECT* rect) noexcept
{
    std::lock_guard lock(Sys().mutex);
    auto w = FindLocked(window);
    if (!w || !rect)
        return FALSE_;
    *rect = ScreenRectLocked(*w);
    return TRUE_;
}

BOOL GetClientRect(HWND window, RECT* rect) noexcept
{
    std::lock_guard lock(Sys().mutex);
    auto w = FindLocked(window);
    if (!w || !rect)
        return FALSE_;
    *rect = RECT { 0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top };
    return TRUE_;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) noexcept
{
    return SetWindowPos(window, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : SWP_NOREDRAW));
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) noexcept
{
    try {
        auto w = Find(window);
        if (!w)
            return FALSE_;
        WINDOWPOS pos;
        pos.hwnd = window;
        pos.hwndInsertAfter = insertAfter;
        pos.flags = flags;
        {
            std::lock_guard lock(Sys().mutex);
            pos.x = (flags & SWP_NOMOVE) ? w->rect.left : x;
            pos.y = (flags & SWP_NOMOVE) ? w->rect.top : y;
            pos.cx = (flags & SWP_NOSIZE) ? w->rect.right - w->rect.left : std::max(width, 0);
            pos.cy = (flags & SWP_NOSIZE) ? w->rect.bottom - w->rect.top : std::max(height, 0);
        }
        SendMessageW(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
        bool sized = false;
        bool shown = false;
        {
            std::lock_guard lock(Sys().mutex);
            if (!FindLocked(window))
                return FALSE_;
            auto& s = Sys();
            if (w->style & WS_VISIBLE)
                ExposeLocked(*w);
            RECT before = w->rect;
            if (!(pos.flags & SWP_NOMOVE) || !(pos.flags & SWP_NOSIZE))
                w->rect = RECT { pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy };
            sized = (before.right - before.left) != (w->rect.right - w->rect.left)
                || (before.bottom - before.top) != (w->rect.bottom - w->rect.top) || (pos.flags & SWP_FRAMECHANGED);
            if (!(pos.flags & SWP_NOZORDER)) {
                if (w->parent) {
                    auto p = FindLocked(w->parent);
                    std::erase(p->children, window);
                    if (pos.hwndInsertAfter == HWND_BOTTOM)
                        p->children.push_back(window);
                    else if (pos.hwndInsertAfter == HWND_TOP || pos.hwndInsertAfter == HWND_TOPMOST
                             || pos.hwndInsertAfter == HWND_NOTOPMOST)
                        p->children.insert(p->children.begin(), window);
                    else {
                        auto it = std::find(p->children.begin(), p->children.end(), pos.hwndInsertAfter);
                        p->children.insert(it == p->children.end() ? it : it + 1, window);
                    }
                } else {
                    if (pos.hwndInsertAfter == HWND_TOPMOST)
                        w->exStyle |= WS_EX_TOPMOST;
                    else if (pos.hwndInsertAfter == HWND_NOTOPMOST)
                        w->exStyle &= ~WS_EX_TOPMOST;
                    InsertTopLevelLocked(s, *w, pos.hwndInsertAfter != HWND_BOTTOM);
                }
            }
            if (pos.flags & SWP_SHOWWINDOW) {
                shown = !(w->style & WS_VISIBLE);
                w->style |= WS_VISIBLE;
            } else if (pos.flags & SWP_HIDEWINDOW) {
                w->style &= ~WS_VISIBLE;
            }
            PaintMayBeDueLocked();
        }
        if (sized)
            RecalcClient(window);
        {
            std::lock_guard lock(Sys().mutex);
            if (w->style & WS_VISIBLE && !(pos.flags & SWP_NOREDRAW)) {
                w->frameDirty = w->frameDirty || FrameShownLocked(*w);
                PaintMayBeDueLocked();
                InvalidateLocked(*w, nullptr, true);
                ExposeLocked(*w);
            }
        }
        SendMessageW(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
        if (shown && !(pos.flags & SWP_NOACTIVATE))
            ActivateOnShow(window);
        if ((pos.flags & SWP_HIDEWINDOW) && !w->parent)
            ActivateNext(window);
        if (!w->parent)
            NotifyBackendChanged(window);
        return TRUE_;
    } catch (...) {
        return FALSE_;
    }
}

BOOL ClientToScreen(HWND window, POINT* point) noexcept
{
    std::lock_guard lock(Sys().mutex);
    auto w = FindLocked(window);
    if (!w || !point)
        return FALSE_;
    POINT o = ClientOriginOnScreenLocked(*w);
    point->x += o.x;
    point->y += o.y;
    return TRUE_;
}

BOOL ScreenToClient(HWND window, POINT* point) noexcept
{
    std::lock_guard lock(Sys().mutex);
    auto w = FindLocked(window);
    if (!w || !point)
        return FALSE_;
    POINT o = ClientOriginOnScreenLocked(*w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE_;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) noexcept
{
    POINT a { 0, 0 }, b { 0, 0 };
    if (from)
        ClientToScreen(from, &a);
    if (to)
        ClientToScreen(to, &b);
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return static_cast<int>((dx & 0xFFFF) | ((dy & 0xFFFF) << 16));
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL, DWORD exStyle) noexcept
{
    if (!rect)
        return FALSE_;
    Frame f = DefaultFrame(style, exStyle);
    rect->left -= f.border;
    rect->right += f.border;
    rect->top -= f.border + f.caption;
    rect->bottom += f.border;
    return TRUE_;
}

BOOL IsWindowVisible(HWND window) noexcept
{
    std::lock_guard lock(Sys().mutex);
    auto w = FindLocked(window);
    return w && VisibleLocked(*w) ? TRUE_ : FALSE_;
}

BOOL IsWindowEnabled(HWND window) noexcept
{
    std::lock_guard lock(Sys().mutex);
    auto w = FindLocked(window);
    return w && EnabledLocked(*w) ? TRUE_ : FALSE_;
}

BOOL EnableWindow(HWND window, BOOL enable) noexcept
{
    bool wasDisabled;
    {
        std::lock_guard lock(Sys().mutex);
        auto w = FindLocked(window);
        if (!w)
            return FALSE_;
        wasDisabled = (w->style & WS_DISABLED) != 0;
        if (wasDisabled == !enable)
            return wasDisabled ? TRUE_ : FALSE_;
        if (enable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
        InvalidateLocked(*w, nullptr, true);
    }
    if (!enable) {
        // A disabled window keeps neither focus nor capture.
        HWND focus = GetFocus();
        if (focus && (focus == window || IsChild(window, focus)))
            SetFocus(nullptr);
        if (GetCapture() == window)
            ReleaseCapture();
    }
    SendMessageW(window, WM_ENABLE, enable ? TRUE_ : FALSE_, 0);
    return wasDisabled ? TRUE_ : FALSE_;
}

BOOL IsIconic(HWND) noexcept { return FALSE_; }

BOOL SetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags) noexcept
{
    std::lock_guard lock(Sys().mutex);
    auto w = FindLocked(window);
    if (!w || !(w->exStyle & WS_EX_LAYERED))
        return FALSE_;
    w->layerKey = key;
    w->layerAlpha = alpha;
    w->layerFlags = flags;
    w->layerSet = true;
    InvalidateLocked(*w, nullptr, false);
    return TRUE_;
}

BOOL GetLayeredWindowAttributes(HWND window, COLORREF* key, BYTE* alpha, DWORD* flags) noexcept
{
    std::lock_guard lock(Sys().mutex);
    auto w = FindLocked(window);
    if (!w) {
        SetError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE_;
    }
    if (!(w->exStyle & WS_EX_LAYERED) || !w->layerSet) {
        SetError(ERROR_INVALID_PARAMETER);
        return FALSE_;
    }
    if (key)
        *key = w->layerKey;
    if (alpha)
        *alpha = w->layerAlpha;
    if (flags)
        *flags = w->layerFlags;
    return TRUE_;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) noexcept
{
    std::lock_guard lock(Sys().mutex);
    if (!window) {
        for (auto& [h, w] : Sys().windows)
            if (!w->parent)
                InvalidateLocked(*w, nullptr, true);
        return TRUE_;
    }
    auto w = FindLocked(window);
    if (!w)
        return FALSE_;
    InvalidateLocked(*w, rect, erase != 0);
    return TRUE_;
}

BOOL ValidateRect(HWND window, const RECT* rect) noexcept
{
    std::lock_guard lock(Sys().mutex);
    auto w = FindLocked(window);
    if (!w)
        return FALSE_;
    // Rectangular bookkeeping: validating a part that covers the whole update clears it.
    if (!rect) {
        w->update = RECT {};
        w->erase = false;
        return TRUE_;
    }
    RECT inter {};
    if (IntersectRect(&inter, rect, &w->update) && EqualRect(&inter, &w->update)) {
        w->update = RECT {};
        w->erase = false;
    }
    return TRUE_;
}

BOOL UpdateWindow(HWND window) noexcept
{
    auto w = Find(window);
    if (!w)
        return FALSE_;
    // Paints the window and its children now, without the queue.
    std::vector<HWND> order { window };
    {
        std::lock_guard lock(Sys().mutex);
        for (std::size_t i = 0; i < order.size(); ++i)
            if (auto x = FindLocked(order[i]))
                for (auto it = x->children.rbegin(); it != x->children.rend(); ++it)
                    order.push_back(*it);
    }
    for (HWND h : order) {
        bool needs = false;
        {
            std::lock_guard lock(Sys().mutex);
            auto x = FindLocked(h);
            needs = x && VisibleLocked(*x) && (!IsRectEmpty(&x->update) || x->frameDirty);
        }
        if (needs)
            SendMessageW(h, WM_PAINT, 0, 0);
    }
    return TRUE_;
}

BOOL RedrawWindow(HWND window, const RECT* rect, HRGN, UINT flags) noexcept
{
    if (flags & RDW_INVALIDATE) {
        InvalidateRect(window, rect, (flags & RDW_ERASE) ? TRUE_ : FALSE_);
        if (flags & RDW_FRAME) {
            std::lock_guard lock(Sys().mutex);
            if (auto w = FindLocked(window)) {
                w->frameDirty = true;
                PaintMayBeDueLocked();
            }
        }
    }
    if (flags & RDW_VALIDATE)
        ValidateRect(window, rect);
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW))
        UpdateWindow(window);
    return TRUE_;
}

namespace {

// A DC on the root's surface at the window's client (or window) origin, clipped to what of
// the window its ancestors show.
HDC MakeWindowDc(HWND window, bool whole, const RECT* clipClient)
{
    std::lock_guard lock(Sys().mutex);
    auto w = FindLocked(window);
    if (!w)
        return nullptr;
    auto root = FindLocked(RootLocked(*w));
    if (!root || !root->surface)
        return nullptr;
    POINT rootOrigin { root->rect.left, root->rect.top };
    POINT origin = whole ? WindowOriginOnScreenLocked(*w) : ClientOriginOnScreenLocked(*w);
    origin.x -= rootOrigin.x;
    origin.y -= rootOrigin.y;
    RECT clip;
    if (whole)
        clip = RECT { origin.x, origin.y, origin.x + (w->rect.right - w->rect.left), origin.y + (w->rect.bottom - w->rect.top) };
    else
        clip = RECT { origin.x, origin.y, origin.x + (w->client.right - w->client.left),
                      origin.y + (w->client.bottom - w->client.top) };
    if (clipClient) {
        RECT c = *clipClient;
        OffsetRect(&c, origin.x, origin.y);
        IntersectRect(&clip, &clip, &c);
    }
    for (auto p = w->parent ? FindLocked(w->parent) : nullptr; p; p = p->parent ? FindLocked(p->parent) : nullptr) {
        POINT po = ClientOriginOnScreenLocked(*p);
        RECT pc { po.x - rootOrigin.x, po.y - rootOrigin.y, 0, 0 };
        pc.right = pc.left + (p->client.right - p->client.left);
        pc.bottom = pc.top + (p->client.bottom - p->client.top);
        IntersectRect(&clip, &clip, &pc);
    }
    return gfx::CreateSurfaceDC(root->surface, origin, clip);
}

} // namespace

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) noexcept
{
    if (!paint)
        return nullptr;
    RECT update;
    bool erase, frame;
    {
        std::lock_guard lock(Sys().mutex);
        auto w = FindLocked(window);
        if (!w)
            return nullptr;
        update = w->update;
        erase = w->erase;
        frame = w->frameDirty;
        w->update = RECT {};
        w->erase = false;
        w->frameDirty = false;
    }
    if (frame)
        SendMessageW(window, WM_NCPAINT, 1, 0);
    HDC dc = MakeWindowDc(window, false, &update);
    paint->hdc = dc;
    paint->rcPaint = update;
    paint->fErase = TRUE_;
    if (erase && dc)
        paint->fErase = SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE_ : TRUE_;
    return dc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) noexcept
{
    if (paint && paint->hdc)
        DeleteDC(paint->hdc);
    PresentToBackend(window);
    return TRUE_;
}

HDC GetDC(HWND window) noexcept
{
    if (!window) {
        static auto screen = std::make_shared<gfx::Surface>(1, 1);
        return gfx::CreateSurfaceDC(screen, POINT {}, RECT { 0, 0, 1, 1 });
    }
    return MakeWindowDc(window, false, nullptr);
}

HDC GetWindowDC(HWND window) noexcept
{
    return MakeWindowDc(window, true, nullptr);
}

int ReleaseDC(HWND window, HDC dc) noexcept
{
    int r = DeleteDC(dc) ? 1 : 0;
    if (window)
        PresentToBackend(window);
    return r;
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) noexcept
{
    try {
        auto me = CurrentThread();
        std::lock_guard lock(Sys().mutex);
        ThreadState* t = me.get();
        if (window) {
            auto w = FindLocked(window);
            if (!w) {
                SetError(ERROR_INVALID_WINDOW_HANDLE);
                return 0;
            }
            t = w->thread.get();
        } else {
            // A thread timer gets a fresh id.
            static UINT_PTR next = 0x7F00;
            id = ++next;
        }
        elapse = std::clamp<UINT>(elapse, 10, 0x7FFFFFFF);
        std::erase_if(t->timers, [&](const Timer& x) { return !x.hover && x.window == window && x.id == id; });
        Timer timer;
        timer.window = window;
        timer.id = id;
        timer.elapse = elapse;
        timer.proc = proc;
        timer.due = Now() + elapse;
        t->timers.push_back(timer);
        t->Wake();
        return window ? (id ? id : 1) : id;
    } catch (...) {
        return 0;
    }
}

BOOL KillTimer(HWND window, UINT_PTR id) noexcept
{
    auto me = CurrentThread();
    std::lock_guard lock(Sys().mutex);
    ThreadState* t = me.get();
    if (window) {
        auto w = FindLocked(window);
        if (!w)
            return FALSE_;
        t = w->thread.get();
    }
    auto n = std::erase_if(t->timers, [&](const Timer& x) { return !x.hover && x.window == window && x.id == id; });
    return n ? TRUE_ : FALSE_;
}

} // namespace plat

namespace plat::ui {

void UseVirtualClock(std::uint64_t startMs)
{
    win::g_virtualNow = startMs;
    win::g_virtualClock = true;
    win::WakeAllThreads();
}

void SetCreateHook(CreateHook hook, void* context)
{
    win::t_createHook = win::PendingHook { hook, context };
}

void UseRealClock()
{
    win::g_virtualClock = false;
    win::WakeAllThreads();
}

void AdvanceClock(std::uint64_t milliseconds)
{
    win::g_virtualNow += milliseconds;
    win::WakeAllThreads();
}

} // namespace plat::ui
