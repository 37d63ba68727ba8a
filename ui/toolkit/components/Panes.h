#pragma once
// Panes: container components with a layout manager, a background control, header tabs and tab
// pages. Scroll bars and toolbars of the main dialog's panes are not built.
#include "toolkit/components/Component.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace qelan {

class PaneControl;
class PaneLayoutManager;
class VerticalStackPaneLayoutManager;
class DialogComponent;
class PaneHeaderTabControl;
class IBarComponent;
class ToolbarFactoryTool;
class ScrollBarControl;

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
    // A toolbar of the kind that fits this pane, at the tool's position; null when refused.
    virtual IBarComponent* CreateToolbar(const ToolbarFactoryTool& tool);

    void Create(plat::HWND parentWindow, const RECT& area) override;
    void SetRect(const RECT& rect) override;
    void OnChildHover(Component* child) override;
    void OnChildLeave(Component* child) override;
    void Navigate(INavigate* from, int direction) override;
    bool TakeFocus(INavigate* from, int direction) override;

    // Tab pages: child panes under 0, 1, 2 ...; the selected one is visible.
    short AddTab(const std::wstring& title);
    IPane* GetTab(int index);
    void SetSelectedTabIndex(int index) { m_selectedTab = static_cast<short>(index); }
    int GetSelectedTabIndex() const { return m_selectedTab; }
    void SelectTab(int index);
    void SetTabIcon(int index, int imageId);
    void ClearTabIcon(int index);
    int GetHeaderCount() const { return static_cast<int>(m_headers.size()); }
    PaneHeaderTabControl* GetHeader(int index) const;

    void ArrangeChildren();
    PaneLayoutManager* GetLayoutManager() const { return m_layout; }
    PaneControl* GetPaneControl() const { return m_paneControl; }
    // The scrolling container pane gets a scroll bar for each callback set before Create:
    // the vertical one along its right edge, the horizontal one along its bottom.
    void SetScrollCallbacks(std::function<void(int)> vertical, std::function<void(int)> horizontal);
    void SetVerticalScrollCallback(std::function<void(int)> vertical) { m_verticalScroll = std::move(vertical); }
    void SetHorizontalScrollCallback(std::function<void(int)> horizontal)
    {
        m_horizontalScroll = std::move(horizontal);
    }
    // The height the horizontal bar takes at the bottom; negative: the system's bar height.
    void SetHorizontalScrollBarHeight(int height) { m_horizontalBarHeight = height; }
    // The bits set in, or cleared from, the pane control's border flags; it is drawn again.
    void SetControlFlags(int bits);
    void ClearControlFlags(int bits);
    ScrollBarControl* GetScrollBar(bool vertical) const { return vertical ? m_verticalBar : m_horizontalBar; }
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
    ScrollBarControl* m_verticalBar { nullptr }; // owned through the control list
    // Whether the vertical bar is shown when the pane is placed: a stack pane's only while its
    // rows do not fit.
    bool m_verticalBarWanted { true };

    // Places the header tabs on the header row of `rect`.
    virtual void PlaceHeaders(const RECT& rect);
    const std::map<short, PaneHeaderTabControl*>& Headers() const { return m_headers; }

private:
    void CreateHeaders(plat::HWND parentWindow, const RECT& area);
    bool MoveAmongHeaders(INavigate* from, int direction);
    std::map<short, std::wstring> m_tabTitles;
    std::map<short, int> m_tabIcons;
    std::map<short, PaneHeaderTabControl*> m_headers; // owned through the control list
    std::function<void(int)> m_verticalScroll, m_horizontalScroll;
    ScrollBarControl* m_horizontalBar { nullptr }; // owned through the control list
    int m_horizontalBarHeight { -1 };
    std::map<short, PaneComponent*> m_tabPanes;       // owned through the child list
    short m_selectedTab { -1 };
    short m_tabCount { 0 };
};

class StackPaneComponent : public PaneComponent {
public:
    StackPaneComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent, int layoutKind,
                       IDialog* dialog);
    bool AddComponent(DialogComponent* component, int position);
    using PaneComponent::AddComponent;
    IBarComponent* CreateToolbar(const ToolbarFactoryTool& tool) override;
    VerticalStackPaneLayoutManager* Stack() const { return m_stack; }

private:
    // Rows taller than the pane: a scroll bar at its right edge while they do not fit.
    void OnRowsScrolled(int offset, int visible, int total);

    VerticalStackPaneLayoutManager* m_stack { nullptr };
};

} // namespace qelan
