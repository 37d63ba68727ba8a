#pragma once
// What the native controls share: their state behind window extra bytes 0, the font, the
// colours their parent chooses, painting through WM_PAINT or a given DC, notifications.
#include "WindowSystem.h"

#include <functional>
#include <string>

namespace plat::win {

struct ControlState {
    virtual ~ControlState() = default;
    HFONT font { nullptr };
};

// The control's state, made at WM_NCCREATE and freed at WM_NCDESTROY (null then).
template <class T> T* State(HWND h, UINT message)
{
    if (message == WM_NCCREATE) {
        auto* st = new T;
        SetWindowLongPtrW(h, 0, reinterpret_cast<LONG_PTR>(static_cast<ControlState*>(st)));
        return st;
    }
    auto* base = reinterpret_cast<ControlState*>(GetWindowLongPtrW(h, 0));
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(h, 0, 0);
        delete base;
        return nullptr;
    }
    return static_cast<T*>(base);
}

HFONT DefaultControlFont();
std::wstring WindowText(HWND h);
void NotifyParent(HWND control, WORD code);
// The background brush the parent picks with WM_CTLCOLOR*, the DC's colours set.
HBRUSH ControlColors(HWND control, HDC dc, UINT message);
void PaintWith(HWND window, WPARAM givenDc, const std::function<void(HDC)>& paint);
// WM_SETFONT, WM_GETFONT, WM_SETTEXT (repaint), then default processing.
LRESULT CommonControlMessage(HWND h, ControlState& st, UINT message, WPARAM wParam, LPARAM lParam);
// Asks `owner` to draw item `item` of `control` (WM_DRAWITEM, ODA_DRAWENTIRE).
void SendDrawItem(HWND owner, HWND control, UINT type, UINT item, UINT state, HDC dc, RECT rect, ULONG_PTR data = 0);
// Classes of the other control files.
void RegisterMoreClasses();

} // namespace plat::win
