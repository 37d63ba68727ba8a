#pragma once
// What the native controls share: their state behind window extra bytes 0, the font, the
// colours their parent chooses, painting through WM_PAINT or a given DC, notifications.
#include "WindowSystem.h"

#include "plat/Controls.h"

#include <algorithm>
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
// An icon static's image becomes `module`'s icon `id`, loaded for the control's size.
void SetStaticIconResource(HWND h, HINSTANCE module, WORD id);
std::wstring WindowText(HWND h);
void NotifyParent(HWND control, WORD code);
// The background brush the parent picks with WM_CTLCOLOR*, the DC's colours set.
HBRUSH ControlColors(HWND control, HDC dc, UINT message);
void PaintWith(HWND window, WPARAM givenDc, const std::function<void(HDC)>& paint);
// WM_SETFONT, WM_GETFONT, WM_SETTEXT (repaint), then default processing.
LRESULT CommonControlMessage(HWND h, ControlState& st, UINT message, WPARAM wParam, LPARAM lParam);
// Asks `owner` to draw item `item` of `control` (WM_DRAWITEM, ODA_DRAWENTIRE).
void SendDrawItem(HWND owner, HWND control, UINT type, UINT item, UINT state, HDC dc, RECT rect, ULONG_PTR data = 0);
// Shared by the controls with scroll bars and arrows (MoreControls.cpp).
struct ScrollModel {
    int min { 0 };
    int max { 100 };
    UINT page { 0 };
    int pos { 0 };
    int track { 0 };
    int MaxPos() const { return std::max(min, max - std::max<int>(static_cast<int>(page) - 1, 0)); }
    void Clamp() { pos = std::clamp(pos, min, MaxPos()); }
    void Set(const SCROLLINFO& info)
    {
        if (info.fMask & SIF_RANGE) {
            min = info.nMin;
            max = std::max(info.nMin, info.nMax);
        }
        if (info.fMask & SIF_PAGE)
            page = std::min<UINT>(info.nPage, static_cast<UINT>(max - min + 1));
        if (info.fMask & SIF_POS)
            pos = info.nPos;
        Clamp();
    }
    void Get(SCROLLINFO& info) const
    {
        if (info.fMask & SIF_RANGE) {
            info.nMin = min;
            info.nMax = max;
        }
        if (info.fMask & SIF_PAGE)
            info.nPage = page;
        if (info.fMask & SIF_POS)
            info.nPos = pos;
        if (info.fMask & SIF_TRACKPOS)
            info.nTrackPos = track;
    }
    // Thumb extent along a track of `length` pixels between the arrows.
    std::pair<int, int> Thumb(int length) const
    {
        int span = max - min + 1;
        int size = page ? std::max(8, MulDiv(length, static_cast<int>(page), span)) : std::max(8, length / 8);
        size = std::min(size, length);
        int range = MaxPos() - min;
        int start = range > 0 ? MulDiv(length - size, pos - min, range) : 0;
        return { start, size };
    }
};
int ScaledScroll();
DWORD StyleOf(HWND h);
int TextHeight(HFONT font);
void DrawArrow(HDC dc, RECT r, bool up, bool horizontal);
void PaintScroll(HDC dc, RECT r, const ScrollModel& m, bool vertical, bool enabled);
WORD ScrollHit(RECT r, const ScrollModel& m, bool vertical, POINT p);
int ApplyScroll(ScrollModel& m, WORD code, int line);
// Classes of the other control files.
void RegisterMoreClasses();
void RegisterListViewClasses();

} // namespace plat::win
