#pragma once
// Controls over native range windows: the spin button and the spinner tile's body, the
// slider, and the scroll bar. The native windows step and drag; the controls report.
#include "toolkit/components/Widget.h"
#include "toolkit/controls/StaticControls.h"

#include "plat/mfc/AfxControls.h"

#include <functional>
#include <memory>
#include <vector>

namespace qelan {

namespace Gp = plat::Gdiplus;

class IntEditControl;
class SpinButtonControl;

class SpinnerTileBackgroundControl : public BaseStaticControl {
public:
    SpinnerTileBackgroundControl(IDoubleBuffer* host, Component* owner, ItemList items);
    bool Create(const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id) override;
    void SetSpinButton(SpinButtonControl* spin) { m_spin = spin; }
    int GetTitleStripHeight() const;
    ItemList GetItems() const { return m_items; }
    void SetItems(ItemList items);
    std::wstring Title() const { return m_items.empty() ? std::wstring() : m_items.front().text; }
    std::wstring GetAccessibleName() const override { return Title(); }
    Gp::ARGB TitleColor() const { return m_titleColor; }

    void Draw() override;
    void SetRect(const RECT& rect) override { PlaceRect(rect); }
    void LoadSkin() override;

protected:
    plat::LRESULT OnMouseMoveMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnHoverMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnLeaveMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnButtonDownMsg(plat::WPARAM, plat::LPARAM);

private:
    ItemList m_items;
    Gp::ARGB m_background { 0 }, m_light { 0 }, m_dark { 0 }, m_strip { 0 }, m_titleColor { 0 };
    std::unique_ptr<Gp::Font> m_titleFont;
    SpinButtonControl* m_spin { nullptr };
    DECLARE_MESSAGE_MAP()
};

class SpinButtonControl : public plat::mfc::CSpinButtonCtrl, public Control {
public:
    SpinButtonControl(IDoubleBuffer* host, Component* owner, std::function<void(int)> position);
    ~SpinButtonControl() override;
    void SetBuddy(IntEditControl* buddy);
    IntEditControl* Buddy() const { return m_buddy; }
    void SetEnabled(bool enabled);
    bool IsHovered() const { return m_hover; }

    void Draw() override;
    void SetRect(const RECT& rect) override { PlaceRect(rect); }
    void LoadSkin() override { }
    void SetWidgetText(const std::wstring& text) override;
    void ApplyVisibility() override;
    bool TakeFocus(INavigate*, int) override { return false; }
    plat::HWND ControlWindow() const override { return m_hWnd; }

protected:
    plat::LRESULT OnScrollMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnPaintMsg(plat::WPARAM w, plat::LPARAM l) { return DefWindowProc(plat::WM_PAINT, w, l); }
    plat::LRESULT OnEraseMsg(plat::WPARAM, plat::LPARAM) { return 1; }
    plat::LRESULT OnMouseMoveMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnHoverMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnLeaveMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnButtonDownMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnButtonUpMsg(plat::WPARAM, plat::LPARAM);

private:
    IntEditControl* m_buddy { nullptr };
    bool m_hover { false };
    std::function<void(int)> m_position;
    DECLARE_MESSAGE_MAP()
};

class SliderControl : public plat::mfc::CSliderCtrl, public Control {
public:
    SliderControl(IDoubleBuffer* host, Component* owner, std::function<void(int)> position);
    ~SliderControl() override;
    // 86 x 24 pixels at `topLeft`.
    bool Create(const std::wstring& first, const std::wstring& second, plat::POINT topLeft, plat::mfc::CWnd* parent,
                plat::UINT id);
    void SetFirstLabel(const std::wstring& text) { m_first = text; }
    void SetSecondLabel(const std::wstring& text) { m_second = text; }
    const std::wstring& FirstLabel() const { return m_first; }
    const std::wstring& SecondLabel() const { return m_second; }
    // `step` is both the arrow keys' step and the distance of the ticks.
    virtual void SetRange(int minimum, int maximum, int step, int position);
    virtual void DrawOverlay(Gp::Graphics* graphics);
    void SetEnabled(bool enabled);
    void SetStateFlag3(bool on) override;
    void SetStateFlag4(bool on) override;
    int GetDrawState() const { return m_drawState; }

    void Draw() override;
    void SetRect(const RECT& rect) override { PlaceRect(rect); }
    void LoadSkin() override { }
    void ApplyVisibility() override;
    bool TakeFocus(INavigate*, int) override;
    plat::HWND ControlWindow() const override { return m_hWnd; }

protected:
    void Restate();
    plat::LRESULT OnEraseMsg(plat::WPARAM, plat::LPARAM) { return 1; }
    plat::LRESULT OnPaintMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnScrollMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnKeyDownMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnGetDlgCodeMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnFocusMsg(plat::WPARAM, plat::LPARAM);

private:
    std::wstring m_first, m_second;
    int m_drawState { 1 };
    std::function<void(int)> m_position;
    DECLARE_MESSAGE_MAP()
};

class ScrollBarControl : public plat::mfc::CScrollBar, public Control {
public:
    ScrollBarControl(IDoubleBuffer* host, Component* owner, std::function<void(int)> scroll);
    ~ScrollBarControl() override;
    // Position is (top, left); 30 x 100 pixels until the owner places it.
    bool Create(int top, int left, plat::mfc::CWnd* parent, plat::UINT id, bool vertical);
    bool IsVertical() const { return m_vertical; }

    void Draw() override;
    void SetRect(const RECT& rect) override { PlaceRect(rect); }
    void LoadSkin() override { }
    plat::HWND ControlWindow() const override { return m_hWnd; }

protected:
    plat::LRESULT OnScrollMsg(plat::WPARAM, plat::LPARAM);
    plat::LRESULT OnWheelMsg(plat::WPARAM, plat::LPARAM);

private:
    std::function<void(int)> m_scroll;
    bool m_vertical { true };
    DECLARE_MESSAGE_MAP()
};

} // namespace qelan
