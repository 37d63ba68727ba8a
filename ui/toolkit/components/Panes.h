#pragma once
// Panes: container components with a layout manager and a background control. Tabs, headers,
// scroll bars and toolbars of the main dialog's panes are not built.
#include "components/Component.h"

#include <memory>
#include <string>

namespace qelan {

class PaneControl;
class PaneLayoutManager;
class VerticalStackPaneLayoutManager;
class DialogComponent;

class IPane : public IStatefulWidget<ItemList> {
public:
    virtual void SetTitle(const std::wstring& title) = 0;
    virtual bool SetExpanded(bool expanded) = 0;
    virtual void SetLayoutOption(bool option) = 0;
    ~IPane() override = default;
};

class PaneComponent : public Component, public IPane {
public:
    PaneComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent, int layoutKind,
                  IDialog* dialog);
    ~PaneComponent() override;

    // IPane
    ItemList GetValue() override { return {}; }
    void SetValue(ItemList) override { }
    void SetTitle(const std::wstring& title) override;
    bool SetExpanded(bool expanded) override;
    void SetLayoutOption(bool option) override;

    virtual void CreatePaneControl(plat::HWND parentWindow, const RECT& area);
    virtual bool AddComponent(Component* component, int position);
    virtual void Redraw();

    void Create(plat::HWND parentWindow, const RECT& area) override;
    void SetRect(const RECT& rect) override;
    void Navigate(INavigate* from, int direction) override;
    bool TakeFocus(INavigate* from, int direction) override;

    void ArrangeChildren();
    PaneLayoutManager* GetLayoutManager() const { return m_layout; }
    PaneControl* GetPaneControl() const { return m_paneControl; }
    int GetLayoutKind() const { return m_layoutKind; }
    int GetDialogStyle() const { return m_dialogStyle; }
    void SetDialogStyle(int style) { m_dialogStyle = style; }
    const std::vector<Component*>& PlacedChildren() const { return m_placed; }

protected:
    PaneControl* m_paneControl { nullptr };
    int m_layoutKind { 0 };
    PaneLayoutManager* m_layout { nullptr }; // owned here until the pane control takes it
    bool m_layoutOwned { true };
    std::vector<Component*> m_placed;
    std::wstring m_title;
    int m_dialogStyle { 0 };
};

class StackPaneComponent : public PaneComponent {
public:
    StackPaneComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent, int layoutKind,
                       IDialog* dialog);
    bool AddComponent(DialogComponent* component, int position);
    using PaneComponent::AddComponent;
    VerticalStackPaneLayoutManager* Stack() const { return m_stack; }

private:
    VerticalStackPaneLayoutManager* m_stack { nullptr };
};

} // namespace qelan
