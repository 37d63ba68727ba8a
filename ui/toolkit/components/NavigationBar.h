#pragma once
// A row of up to four page-navigation buttons (first, previous, next, last).
// The bar has no control of its own: its buttons are children of the bar's
// pane, which does not lay them out; the bar places them, 16 x 16 pixels each,
// along its top left corner.
#include "toolkit/components/Bars.h"

#include <map>

namespace qelan {

class INavigationBar : public IStatefulWidget<ItemList> {
public:
    // Kinds without a button are ignored.
    virtual void SetButtonEnabled(bool enabled, int kind) = 0;
    // Any thread: stores the flag and posts the change to the button's window.
    virtual void SetButtonEnabledAsync(bool enabled, int kind) = 0;
    virtual ~INavigationBar() = default;
};

class NavigationBarComponent : public INavigationBar, public Component {
public:
    // One button for each kind 0-3 with a callback (other keys are ignored); a
    // button's id is id * 256 + kind + 1.
    NavigationBarComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                           const std::map<int, ItemsActionCallback*>& callbacks);
    ~NavigationBarComponent() override;
    ItemList GetValue() override { return {}; }
    void SetValue(ItemList) override { }
    void SetButtonEnabled(bool enabled, int kind) override;
    void SetButtonEnabledAsync(bool enabled, int kind) override;
    void SetRect(const RECT& rect) override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    NavigationButtonComponent* Button(int kind) const;
    // Destroys the buttons (they leave the pane); for a bar the pane refused.
    void DiscardButtons();
    // Where each present button goes in the rectangle: a button follows its
    // predecessor's rectangle, or the whole rectangle when the predecessor is
    // missing.
    std::map<int, RECT> ButtonRects(const RECT& r) const;

private:
    std::map<int, NavigationButtonComponent*> m_buttons; // owned by the pane
};

} // namespace qelan
