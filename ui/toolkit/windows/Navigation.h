#pragma once
// Keyboard navigation: the interface of every focusable element and the window's manager at
// the top of the chain, which hands moves to the window's layout.
#include "toolkit/graphics/Drawable.h"

#include "plat/WinUser.h"

#include <functional>

namespace qelan {

class INavigateLayout;

// Direction codes: 0 Tab, 1 Shift+Tab, 2 Down, 3 Up, 4 Left, 5 Right; 6 and 7 continue a walk
// that leaves a tab group.
enum Direction { kTab = 0, kShiftTab = 1, kDown = 2, kUp = 3, kLeft = 4, kRight = 5, kLeaveTab = 6, kLeaveShiftTab = 7 };

// The candidate that belongs to `direction`; `other` for codes outside 0-7.
inline int PickByDirection(int direction, int left, int right, int up, int down, int tab, int shiftTab, int leaveTab,
                           int leaveShiftTab, int other)
{
    switch (direction) {
    case kLeft: return left;
    case kRight: return right;
    case kUp: return up;
    case kDown: return down;
    case kTab: return tab;
    case kShiftTab: return shiftTab;
    case kLeaveTab: return leaveTab;
    case kLeaveShiftTab: return leaveShiftTab;
    default: return other;
    }
}

class INavigate {
public:
    virtual void Navigate(INavigate* from, int direction) = 0;
    virtual bool TakeFocus(INavigate* from, int direction) = 0;
    virtual bool IsFocusable() = 0;
    virtual void SetKeyboardMode(bool on) = 0;
    virtual bool IsKeyboardMode() = 0;
    // No element of the toolkit answers true.
    virtual bool QueryNavigationFlag() { return false; }
    // True for an element at which Tab and Shift+Tab leave the enclosing tab group.
    virtual bool IsTabGroupEnd() { return false; }
    // The same operations by their other names.
    void MoveFocus(INavigate* from, int direction) { Navigate(from, direction); }
    bool IsNavigable() { return IsFocusable(); }
    void SetFocusCuesVisible(bool visible) { SetKeyboardMode(visible); }
    bool AreFocusCuesVisible() { return IsKeyboardMode(); }

protected:
    ~INavigate() = default;
};

class CNavigationManager final : public INavigate {
public:
    explicit CNavigationManager(plat::HWND window)
        : m_window(window)
    {
    }
    ~CNavigationManager() = default;

    void Navigate(INavigate* from, int direction) override;
    // Called after an element took the focus: scrolls it into view when the window can.
    bool TakeFocus(INavigate* target, int direction) override;
    bool IsFocusable() override { return false; }
    void SetKeyboardMode(bool on) override;
    bool IsKeyboardMode() override { return m_keyboardMode; }

    void SetNavigateLayout(INavigateLayout* layout);
    INavigateLayout* GetNavigateLayout() const { return m_layout; }
    void SetScrollIntoView(std::function<bool(IDraw*)> scroll);
    void FocusInitial();
    void SetWindow(plat::HWND window) { m_window = window; }

private:
    plat::HWND m_window { nullptr };
    INavigateLayout* m_layout { nullptr };
    bool m_keyboardMode { false };
    std::function<bool(IDraw*)> m_scrollIntoView;
    bool m_hasScrollIntoView { false };
};

} // namespace qelan
