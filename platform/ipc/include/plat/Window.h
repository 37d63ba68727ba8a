#pragma once
// Hidden message windows. A window is created by a thread, which alone reads its messages;
// another process of the same platform root and user finds it by class and title and posts
// messages to it. Posted messages arrive whole and, from one sender, in the order posted.
// Messages sent from a process of another user are dropped unread.
//
// An HWND is a number that every process of the root can name (HwndFromValue/HwndToValue).
#include "plat/Errors.h"
#include "plat/Handle.h"

#include <cstdint>

namespace plat {

struct HWND__;
using HWND = HWND__*;
using HINSTANCE = void*;
using HMENU = void*;
using ATOM = WORD;
using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

inline HWND HwndFromValue(std::uint32_t value) noexcept
{
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(value));
}
inline std::uint32_t HwndToValue(HWND window) noexcept
{
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window));
}

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008; // a second press soon after the first is a double click
inline constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOW = 5;
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;

// Posted messages a thread's queue holds at most (as Windows' default); a post beyond fails.
inline constexpr std::size_t kMessageQueueLimit = 10000;

struct WNDCLASSW {
    UINT style { 0 };
    WNDPROC lpfnWndProc { nullptr };
    int cbClsExtra { 0 };
    int cbWndExtra { 0 };
    HINSTANCE hInstance { nullptr };
    void* hIcon { nullptr };
    void* hCursor { nullptr };
    void* hbrBackground { nullptr };
    const wchar_t* lpszMenuName { nullptr };
    const wchar_t* lpszClassName { nullptr };
};

struct MSG {
    HWND hwnd { nullptr };
    UINT message { 0 };
    WPARAM wParam { 0 };
    LPARAM lParam { 0 };
    DWORD time { 0 };
};

// Classes belong to the process; names compare without case, at most 256 characters.
ATOM RegisterClassW(const WNDCLASSW* windowClass) noexcept;
// ERROR_CLASS_DOES_NOT_EXIST, or ERROR_CLASS_HAS_WINDOWS while windows of the class exist.
BOOL UnregisterClassW(const wchar_t* className, HINSTANCE instance) noexcept;

// Always hidden; position, size, styles, parent, menu and creation data are accepted and unused.
// Titles are at most 1024 characters.
HWND CreateWindowExW(DWORD exStyle, const wchar_t* className, const wchar_t* windowName, DWORD style,
                     int x, int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* param) noexcept;
// Only the creating thread may destroy a window; the window procedure gets WM_DESTROY first.
// Messages still queued for the window are dropped.
BOOL DestroyWindow(HWND window) noexcept;
// Windows are never shown: returns FALSE (the window was not visible).
BOOL ShowWindow(HWND window, int command) noexcept;
BOOL IsWindow(HWND window) noexcept;

// Finds a live window of the platform root by class and title (null: any), without case.
// The most recently created of several matches is returned.
HWND FindWindowW(const wchar_t* className, const wchar_t* windowName) noexcept;

// Posts to a window of any process of the root. A null window posts to the calling thread.
// Fails with ERROR_INVALID_WINDOW_HANDLE when the window does not exist (any more) and with
// ERROR_NOT_ENOUGH_QUOTA when its queue stays full for 5 seconds.
BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
// WM_QUIT with `exitCode` as wParam, once the calling thread's queue holds nothing else.
void PostQuitMessage(int exitCode) noexcept;

// Blocks until a message for `window` (null: any window of the calling thread, and the
// thread's own messages) in [filterMin, filterMax] (both 0: any) arrives. Returns 1, 0 for
// WM_QUIT, -1 on error (a window that is not one of the calling thread's:
// ERROR_INVALID_WINDOW_HANDLE).
BOOL GetMessageW(MSG* message, HWND window, UINT filterMin, UINT filterMax) noexcept;
// As GetMessageW, waiting at most `milliseconds`: -1 with ERROR_TIMEOUT when none came.
BOOL GetMessageTimeout(MSG* message, HWND window, UINT filterMin, UINT filterMax, DWORD milliseconds) noexcept;
// Does not wait: TRUE when a message was there (removed with PM_REMOVE).
BOOL PeekMessageW(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage) noexcept;
// Calls the window procedure of the message's window (a window of the calling thread).
LRESULT DispatchMessageW(const MSG* message) noexcept;
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;

} // namespace plat
