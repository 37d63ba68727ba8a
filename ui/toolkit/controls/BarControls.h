#pragma once
// The controls of bars: the navigation button (a text button as wide as its symbol), the
// toolbar button (an icon over a one-line caption, 50 to 80 pixels wide, with its owner's
// tooltip when the caption had to be shortened) and the strip behind a toolbar's buttons.
#include "toolkit/controls/ButtonControls.h"
#include "toolkit/controls/StaticControls.h"

#include <memory>

namespace qelan {

class NavigationButtonControl : public PushButtonControl {
public:
    using PushButtonControl::PushButtonControl;
    bool Create(const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id) override;
    void LoadSkin() override;
    // The symbol's measured width plus 2, measured once.
    int GetWidth() override;
    void Draw() override;

private:
    int m_width { -1 };
};

class ToolbarPushButtonControl : public PushButtonControl {
public:
    using PushButtonControl::PushButtonControl;
    ~ToolbarPushButtonControl() override;
    void LoadSkin() override;
    // The caption's width with 12 on each side, held within ScaleX(50)..ScaleX(80); measured once.
    int GetWidth() override;
    void Draw() override;
    // Only a shortened caption shows its owner's tooltip.
    void ShowTooltip(plat::mfc::CWnd* window, plat::POINT screenPoint) override;
    bool WantsTooltip() const { return m_tooltipWanted; }

private:
    std::unique_ptr<Gp::Bitmap> m_icon;
    int m_width { -1 };
    bool m_tooltipWanted { true };
};

class ToolbarBackgroundControl : public BaseStaticControl {
public:
    ToolbarBackgroundControl(IDoubleBuffer* host, Component* owner);
    // The strip of a toolbar in a plain pane takes the pane's colour.
    void SetPaneStyle(bool pane);
    bool IsPaneStyle() const { return m_paneStyle; }
    void SetRect(const RECT& rect) override { PlaceRect(rect); }
    void LoadSkin() override { }
    void Draw() override;

private:
    void LoadColour();
    Gp::ARGB m_background { 0xFF000000 };
    bool m_paneStyle { false };
};

} // namespace qelan
