#pragma once
// The seam through which the window system of the user interface (platform/win) grows the
// message windows of this library: one window table, one HWND numbering, one queue per
// thread. Without an installed extension the message windows behave as before.
#include "plat/Window.h"

#include <string>

namespace plat::detail {

// Process-wide: creation, destruction, showing and default processing of every window.
class WindowExtension {
public:
    virtual ~WindowExtension() = default;
    virtual HWND Create(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style, int x, int y,
                        int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) noexcept = 0;
    virtual BOOL Destroy(HWND window) noexcept = 0;
    virtual BOOL Show(HWND window, int command) noexcept = 0;
    virtual LRESULT DefProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept = 0;
};

// Installed once at start-up (before any window exists); null removes it.
void SetWindowExtension(WindowExtension* extension) noexcept;

// Per thread: what a thread's message wait does besides its posted messages.
class ThreadHook {
public:
    virtual ~ThreadHook() = default;
    // Serves messages sent to this thread's windows from other threads.
    virtual void ServeSent() noexcept = 0;
    // A message made when no posted one matches (WM_PAINT, WM_TIMER); true when made.
    virtual bool Synthesize(MSG& message, HWND window, UINT filterMin, UINT filterMax, bool remove) noexcept = 0;
    // Readable when ServeSent or Synthesize may have something new.
    virtual int WakeFd() const noexcept = 0;
    // Longest sleep before Synthesize must be asked again; -1 without limit.
    virtual int SleepLimitMs() const noexcept = 0;
};

// The calling thread's hook, kept until replaced; null removes it.
void SetThreadHook(ThreadHook* hook) noexcept;

// The table entry of a new window on the calling thread, with the procedure of its class.
// `findable` windows get the files through which FindWindowW and other processes reach them.
HWND AddWindow(const wchar_t* className, const wchar_t* windowName, bool findable) noexcept;
// Drops a window's entry, files and queued messages (no WM_DESTROY).
void RemoveWindow(HWND window) noexcept;
// The window procedure used by DispatchMessageW; SetWindowProc returns the previous one.
WNDPROC GetWindowProc(HWND window) noexcept;
WNDPROC SetWindowProc(HWND window, WNDPROC proc) noexcept;
// The registration of a class (name as registered); false when no such class.
bool GetClassInfo(const wchar_t* className, WNDCLASSW& info, std::wstring& name) noexcept;
// True when `window` is a window of this process that the calling thread owns.
bool IsOwnWindow(HWND window) noexcept;

} // namespace plat::detail
