#pragma once
// The tree node of every window element: widget state, a layout rectangle, its controls and
// child components (both owned), and its place in keyboard navigation.
#include "toolkit/components/Widget.h"
#include "toolkit/graphics/Drawable.h"
#include "toolkit/windows/Navigation.h"

#include <functional>
#include <memory>
#include <vector>

namespace plat::mfc {
class CWnd;
}

namespace qelan {

class Control;
class Tooltip;
class IDoubleBuffer;
class CNavigationManager;

class Component : public IDraw, public INavigate, public Widget {
public:
    Component(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent, IDialog* dialog);
    ~Component() override;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // IDraw
    void Draw() override;
    void SetRect(const RECT& rect) override;
    const RECT* GetRect() override { return &m_rect; }
    int GetId() override { return m_id; }
    void SetVisible(bool visible) override { Widget::SetVisible(visible); }
    void SetVisibleFlag(bool visible) override { SetVisibleFlagDeep(visible); }
    bool IsVisible() override { return m_visible; }
    void SetMouseState(int state) override;
    void SetDirty(bool dirty) override;
    bool TakeDirty() override { return m_dirty != 0; }

    // INavigate
    void Navigate(INavigate* from, int direction) override;
    bool TakeFocus(INavigate* from, int direction) override;
    bool IsFocusable() override { return true; }
    void SetKeyboardMode(bool on) override;
    bool IsKeyboardMode() override;

    virtual int GetControlId() { return m_controlId; }
    virtual RECT GetParentRect();
    virtual void SetVisibleFlagDeep(bool visible);
    virtual void ApplyVisibility();
    virtual void OnControlRedrawn() { }
    // A child's control reports the pointer over it or gone; panes hand it to their layout.
    virtual void OnChildHover(Component*) { }
    virtual void OnChildLeave(Component*) { }
    virtual std::wstring GetName() { return m_name; }
    // A click or double click at a point in window coordinates: the container kinds take them
    // from their control, their children from the container; others ignore them.
    virtual void OnContainerClick(plat::POINT) { }
    virtual void OnContainerDoubleClick(plat::POINT) { }
    virtual void OnClick(plat::POINT) { }
    virtual void OnDoubleClick(plat::POINT) { }
    // Creates the controls as children of `parentWindow`; only the area's left and top count.
    virtual void Create(plat::HWND parentWindow, const RECT& area) = 0;

    // Create, then the enabled state and text, then what RunOnWindowThread kept until now.
    void CreateAt(plat::HWND parentWindow, const RECT& area);
    // From any thread: `task` runs on the window's thread (the one that made the component, then
    // the one that created its controls), in the order given: at once when called there; from
    // another thread through that thread's messages, or, before the controls exist, once
    // CreateAt has made them. Never after the component is gone. Every member a task touches
    // is then touched on that thread only.
    void RunOnWindowThread(std::function<void()> task);
    Component* GetParent() const { return m_parent; }
    CNavigationManager* GetNavigationManager() const { return m_navigation; }
    IDoubleBuffer* GetDoubleBuffer() const { return m_buffer; }
    IDialog* GetDialog();
    // Asks the owning dialog, when it is the main dialog, to show the name at the point.
    void ShowInfo(plat::POINT screenPoint);
    // True for a point strictly inside the rectangle (its edges are outside).
    static bool ContainsPoint(plat::POINT point, const RECT& rect)
    {
        return point.x > rect.left && point.x < rect.right && point.y > rect.top && point.y < rect.bottom;
    }
    // Opens the name as a tooltip of `owner` at the screen point; nothing while one is open or
    // without a name. The owning dialog stops repainting its frame on activation changes while
    // the tooltip is open (the pop-up takes no activation, but the frame would flicker).
    void CreateTooltip(plat::mfc::CWnd* owner, plat::POINT screenPoint);
    // Closes the open tooltip and gives the dialog its frame painting back.
    void DestroyTooltip();
    Tooltip* OpenTooltip() const { return m_tooltip.get(); }
    void AddControl(Control* control) { m_controls.push_back(control); }
    void RemoveControl(Control* control);
    void AddChild(Component* child) { m_children.push_back(child); }
    void RemoveChild(Component* child);
    const std::vector<Control*>& Controls() const { return m_controls; }
    const std::vector<Component*>& Children() const { return m_children; }

protected:
    void OnVisibilityChanged() override;
    void OnTextChanged() override;

    IDoubleBuffer* m_buffer { nullptr };
    int m_controlId { 0 };
    int m_id { 0 };
    Component* m_parent { nullptr };
    CNavigationManager* m_navigation { nullptr };
    std::vector<Control*> m_controls;
    std::vector<Component*> m_children;
    int m_state { 5 };
    RECT m_rect { 0, 0, 10, 10 };
    IDialog* m_dialog { nullptr };

public:
    struct Handover; // what RunOnWindowThread keeps; known only to the component's own code

private:
    std::shared_ptr<Handover> m_handover;
    std::unique_ptr<Tooltip> m_tooltip;
    bool m_savedFramePainting { true };
};

} // namespace qelan
