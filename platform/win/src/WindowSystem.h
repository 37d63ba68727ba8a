#pragma once
// The window system's state: window records, UI threads, the clock. One lock guards the
// records; window procedures are never called while it is held.
#include "plat/Errors.h"
#include "plat/GdiSurface.h"
#include "plat/Text.h"
#include "plat/WinUser.h"
#include "plat/WindowExtension.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace plat::win {

struct ThreadState;

// A message sent from one thread to a window of another.
struct SentMessage {
    HWND window { nullptr };
    UINT message { 0 };
    WPARAM wParam { 0 };
    LPARAM lParam { 0 };
    LRESULT result { 0 };
    bool done { false };
    std::shared_ptr<ThreadState> sender;
};

struct Timer {
    HWND window { nullptr };
    UINT_PTR id { 0 };
    UINT elapse { 0 };
    TIMERPROC proc { nullptr };
    std::uint64_t due { 0 };
    bool hover { false }; // WM_MOUSEHOVER of TrackMouseEvent
};

struct ThreadState : detail::ThreadHook {
    ThreadState();
    ~ThreadState() override;

    void ServeSent() noexcept override;
    bool Synthesize(MSG& message, HWND window, UINT filterMin, UINT filterMax, bool remove) noexcept override;
    int WakeFd() const noexcept override { return wakeFd; }
    int SleepLimitMs() const noexcept override;
    void Wake() const noexcept;

    int wakeFd { -1 };
    DWORD id { 0 }; // the owning thread's id, as GetCurrentThreadId gives it
    std::mutex mutex; // inbox
    std::deque<std::shared_ptr<SentMessage>> inbox;
    bool ended { false };
    int sendDepth { 0 };          // messages from other threads being served
    std::vector<Timer> timers;    // under the system lock
    HWND focus { nullptr };       // under the system lock
    HWND capture { nullptr };
    HWND active { nullptr };
    HWND tracking { nullptr };    // TrackMouseEvent TME_LEAVE
    // The thread's one caret (CreateCaret): its window, hide count (shown at 0), place and size.
    HWND caretOwner { nullptr }; // under the system lock
    int caretHidden { 0 };
    POINT caretPos { 0, 0 };
    SIZE caretSize { 0, 0 };
    DWORD lastMessageTime { 0 };
    // Under the system lock: at paintCleanEpoch nothing was left to paint; paintStack is the walk
    // for paint stopped at the window it found, valid while the epoch is paintStackEpoch (nothing
    // before that window in the walk can have come to need paint meanwhile).
    mutable std::uint64_t paintCleanEpoch { 0 };
    mutable std::uint64_t paintStackEpoch { 0 };
    mutable std::vector<HWND> paintStack;
};

struct Wnd {
    HWND handle { nullptr };
    std::shared_ptr<ThreadState> thread;
    std::wstring className;
    WNDCLASSW cls {};
    HWND parent { nullptr }; // WS_CHILD windows
    HWND owner { nullptr };  // top-level windows
    std::vector<HWND> children; // z-order, top first
    DWORD style { 0 };
    DWORD exStyle { 0 };
    RECT rect {};   // window rectangle, in the parent's client coordinates (screen for top-level)
    RECT client {}; // client rectangle, in window coordinates
    std::wstring text;
    LONG_PTR id { 0 };
    LONG_PTR userData { 0 };
    std::vector<std::uint8_t> extra; // cbWndExtra
    std::map<std::wstring, HANDLE> props;
    HINSTANCE instance { nullptr };
    RECT update {}; // client coordinates; empty when valid
    bool erase { false };
    bool frameDirty { false };
    bool destroying { false };
    bool created { false };
    // Modal state.
    bool modalEnded { false };
    INT_PTR modalResult { 0 };
    // Layered window.
    COLORREF layerKey { 0 };
    BYTE layerAlpha { 255 };
    DWORD layerFlags { 0 };
    bool layerSet { false }; // SetLayeredWindowAttributes ran since the window became layered
    // The window's own scroll bars' values (SB_HORZ, SB_VERT), kept for its owner.
    std::shared_ptr<void> scroll[2];
    // Pixels of a top-level window.
    std::shared_ptr<gfx::Surface> surface;
};

struct System {
    std::mutex mutex;
    std::map<HWND, std::shared_ptr<Wnd>> windows;
    std::vector<HWND> topLevels; // z-order, top first
    HWND foreground { nullptr };
    POINT cursor { 0, 0 };
    BYTE keys[256] {};
    std::map<ULONG_PTR, HBRUSH> classBrushes; // replaced backgrounds, by class atom index
    // Grows with every change that can make a window need painting (an invalidated area, a dirty
    // frame, a window shown, created or moved in the tree): a thread that found nothing to paint
    // at this value need not walk the windows again until it changes.
    std::uint64_t paintEpoch { 1 };
};

System& Sys();
// Lock held: something may need painting now.
inline void PaintMayBeDueLocked() { ++Sys().paintEpoch; }

std::shared_ptr<Wnd> Find(HWND window); // takes the lock
std::shared_ptr<Wnd> FindLocked(HWND window);
std::shared_ptr<ThreadState> CurrentThread();
// Calls the window procedure of `window` on this thread.
LRESULT Call(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Geometry helpers (lock held).
POINT ClientOriginOnScreenLocked(const Wnd& w);
POINT WindowOriginOnScreenLocked(const Wnd& w);
RECT ScreenRectLocked(const Wnd& w); // the window rectangle in screen coordinates
bool VisibleLocked(const Wnd& w); // the window and its ancestors
bool EnabledLocked(const Wnd& w);
HWND RootLocked(const Wnd& w);
void InvalidateLocked(Wnd& w, const RECT* clientRect, bool erase);

// Frame of the default non-client area.
struct Frame {
    int border { 0 };
    int caption { 0 };
};
Frame DefaultFrame(DWORD style, DWORD exStyle);

// Clock.
std::uint64_t Now();
bool ClockIsVirtual();
void WakeAllThreads();

// Key messages carry the character the keyboard layout gives for the key above the 32 bits
// of lParam that Windows defines (bits 32-52, bit 53 marks it present); TranslateMessage
// takes it from there.
inline constexpr int kLayoutCharShift = 32;
inline constexpr LPARAM kLayoutCharPresent = LPARAM { 1 } << 53;
inline LPARAM WithLayoutChar(LPARAM lParam, char32_t character)
{
    if (!character || character > 0x10FFFF)
        return lParam;
    return lParam | kLayoutCharPresent | (static_cast<LPARAM>(character) << kLayoutCharShift);
}
inline bool LayoutChar(LPARAM lParam, char32_t& character)
{
    if (!(lParam & kLayoutCharPresent))
        return false;
    character = static_cast<char32_t>((lParam >> kLayoutCharShift) & 0x1FFFFF);
    return true;
}

// Focus and activation (Input.cpp).
void ForgetWindowInput(ThreadState& t, HWND window);
// The next press pairs with none before it (a single click of the driver).
void ForgetLastPress();
void ActivateOnShow(HWND window);
// Another window takes the activation from one that is going away or hidden.
void ActivateNext(HWND leaving);

// System menus (Menus.cpp).
bool SystemCloseEnabled(HWND window);
void ForgetSystemMenu(HWND window);

// Scaled metrics (Screen.cpp).
int ScaleForDpi(int value96);
COLORREF SysColor(int index);

// The system classes (Controls.cpp): registered on first use.
void RegisterSystemClasses();

// Where top-level windows are shown besides their surfaces (the X11 backend); null: nowhere.
class Backend {
public:
    virtual ~Backend() = default;
    virtual void Changed(HWND window, RECT screen, bool visible, bool popup, const std::wstring& title) = 0;
    virtual void Destroyed(HWND window) = 0;
    virtual void Present(HWND window, const gfx::Surface& surface) = 0;
    // `window` (top-level) became the foreground window: its keyboard input comes from there.
    virtual void Activated(HWND window) = 0;
};
void SetBackend(Backend* backend);
// Whether windows are shown somewhere a person can see them (false: headless).
bool HasBackend();
// The X11 backend when QEL_UI_BACKEND=x11 (X11Backend.cpp).
void InstallBackendFromEnvironment();
// Installs it once, before the first window or the first question about the screen (whose size
// and work area come from the display).
void EnsureBackendInstalled();
// Tells the backend about a top-level window's place, visibility and pixels.
void NotifyBackendChanged(HWND window);
void PresentToBackend(HWND window);
void NotifyBackendActivated(HWND window);

} // namespace plat::win

namespace plat::win {
inline void SetError(LONG code) { SetLastError(static_cast<DWORD>(code)); }
} // namespace plat::win

namespace plat::win {
// The message box window (MessageBox.cpp): runs modally and answers the button pressed, 0 when
// it could not be made. Its window carries kMessageBoxProp.
int RunMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);
inline constexpr const wchar_t* kMessageBoxProp = L"QelMessageBox";
} // namespace plat::win

namespace plat::ui {
// The modal loop of `window` goes on with the driver script running on this thread, or with
// the lines a script left for the next modal window, until the script ends or the window's
// modal run has ended.
void ContinueScriptInModalLoop(HWND window, ModalFilter filter = nullptr, void* context = nullptr);
// The modal loop of `window` has ended (each ContinueScriptInModalLoop is paired with it).
void ModalLoopEnded(HWND window);
// Forgets the lines a script left for the next modal window.
void DropPendingScript();
// Whether a driver script will go on in the next modal window of this thread: one is running
// here with lines left, or a script left lines for the next modal window.
bool ScriptHasLinesLeft();
// Headless, a modal window that nobody can answer ends the run: a message box once the script
// (if any) has no lines left for it, any window once the script of the run (QEL_UI_SCRIPT) has
// ended with it open. Writes what is open to stderr and exits with 2.
void EndRunIfNobodyAnswers(HWND window);
// Writes the message to stderr and ends the process with exit code 2.
[[noreturn]] void EndRun(const std::string& message);
} // namespace plat::ui
