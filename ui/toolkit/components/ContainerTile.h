#pragma once
// A tile whose inside is made of other components placed by position code: 117 the whole inner
// area (alone), 118 the icon column, 119..121 the lines beside and below it. Clicks on the tile
// reach the child under the point; the focus walks the children by position.
#include "toolkit/components/Component.h"
#include "toolkit/controls/TileControls.h"

#include <map>

namespace qelan {

class IContainerTile : public IStatefulWidget<ItemList> { };
class IStaticContent : public IStatefulWidget<ItemList> { };

class ContainerTileComponent : public IContainerTile, public Component, public IContainerClickTarget {
public:
    enum Position { kWhole = 117, kIcon = 118, kFirstLine = 119, kSecondLine = 120, kThirdLine = 121 };

    ContainerTileComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                           const ItemList& items, ItemsActionCallback* callback);
    ~ContainerTileComponent() override;

    ItemList GetValue() override { return m_items; }
    void SetValue(ItemList items) override;
    // False when the place is refused (117 beside any other child, any child beside 117).
    bool AddComponentAt(Component* child, int position);

    void SetRect(const RECT& rect) override;
    void SetMouseState(int state) override;
    void SetDirty(bool dirty) override;
    void OnControlRedrawn() override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    bool TakeFocus(INavigate* from, int direction) override;
    void OnContainerClick(plat::POINT point) override;
    void OnContainerDoubleClick(plat::POINT point) override;
    void OnTileClicked();

    TileBackgroundControl* GetControl() const { return m_control; }
    const std::map<int, RECT>& ChildRects() const { return m_childRects; }
    Component* ChildAt(int position) const;

protected:
    void OnEnabledChanged() override;

private:
    void ForwardClick(plat::POINT point, bool doubleClick);

    TileBackgroundControl* m_control { nullptr };
    ItemList m_items;
    ItemsActionCallback* m_callback { nullptr };
    std::map<int, Component*> m_children;
    std::map<int, RECT> m_childRects;
};

class StaticContentComponent : public IStaticContent, public Component {
public:
    StaticContentComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                           const ItemList& items);
    ItemList GetValue() override { return m_items; }
    void SetValue(ItemList items) override;
    void SetRect(const RECT& rect) override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    // Its window lies in the pane's window beside the tile's: placed against the pane.
    RECT GetParentRect() override;
    bool IsFocusable() override { return false; }
    StaticContentControl* GetControl() const { return m_control; }

protected:
    void OnEnabledChanged() override;

private:
    StaticContentControl* m_control { nullptr };
    ItemList m_items;
};

// The rectangle of a component's grandparent (the pane that holds a tile); zero without one.
RECT GrandparentRect(Component* component);

} // namespace qelan
