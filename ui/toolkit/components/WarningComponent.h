#pragma once
// A warning bubble inside a pane, anchored at a point: a title line with a dismiss button and a
// message under it. The plain setters belong to the window's thread; PostValue, PostRefresh,
// Hide, SetVisibleSilently, the room and the WhenCreated forms may be called from any thread:
// they hand the change to the window's thread (at once when called there), which applies it
// once the controls exist.
#include "toolkit/components/Component.h"

#include <mutex>

namespace qelan {

class StaticTextControl;
class BitmapButtonControl;
class WarningTitleControl;

class IWarningComponent : public IStatefulWidget<ItemList> {
public:
    virtual void PostValue(ItemList items) = 0;
    virtual void SetVisibleSilently(bool visible) = 0;
    virtual void Refresh() = 0;
    virtual void PostRefresh() = 0;
    // Any thread: hidden on the window's thread (there, SetVisible(false) does the same).
    virtual void Hide() = 0;
    virtual void SetAnchor(plat::POINT anchor) = 0;
    virtual void SetAnchorWhenCreated(plat::POINT anchor) = 0;
    virtual void SetAnchorOffsetX(int offset) = 0;
    virtual void SetAnchorOffsetXWhenCreated(int offset) = 0;
    virtual void SetAnchorOffsetY(int offset) = 0;
    virtual void SetAnchorOffsetYWhenCreated(int offset) = 0;
    // The room the bubble may take from the top-left corner of its rectangle (0: all of it); the
    // bubble is laid out again at once, on the window's thread (from another thread through a
    // posted message), and narrows and wraps its message to stay inside.
    virtual void SetAreaWidth(int width) = 0;
    virtual void SetAreaHeight(int height) = 0;
};

class WarningComponent : public IWarningComponent, public Component {
public:
    WarningComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                     const ItemList& items, ItemsActionCallback* callback);
    ~WarningComponent() override;

    ItemList GetValue() override;
    void SetValue(ItemList items) override;
    void PostValue(ItemList items) override;
    void SetVisibleSilently(bool visible) override;
    void Refresh() override;
    void PostRefresh() override;
    void Hide() override;
    void SetAnchor(plat::POINT anchor) override;
    void SetAnchorWhenCreated(plat::POINT anchor) override;
    void SetAnchorOffsetX(int offset) override;
    void SetAnchorOffsetXWhenCreated(int offset) override;
    void SetAnchorOffsetY(int offset) override;
    void SetAnchorOffsetYWhenCreated(int offset) override;
    void SetAreaWidth(int width) override;
    void SetAreaHeight(int height) override;

    void SetRect(const RECT& rect) override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    bool IsFocusable() override { return false; }
    void OnDismissClicked();

    StaticTextControl* Title() const;
    StaticTextControl* Message() const { return m_message; }
    BitmapButtonControl* DismissButton() const { return m_button; }

private:
    // On the window's thread: `store` under the lock, then the layout.
    template<typename F>
    void StoreAndLayOut(F store);
    // Stores a room and lays the bubble out, on the window's thread.
    void SetArea(int WarningComponent::*room, int value);

    WarningTitleControl* m_title { nullptr };
    StaticTextControl* m_message { nullptr };
    BitmapButtonControl* m_button { nullptr };
    ItemList m_items;
    ItemsActionCallback* m_callback { nullptr };
    plat::POINT m_anchor { 0, 0 };
    int m_offsetX { 0 };
    int m_offsetY { 0 };
    int m_areaWidth { 0 };
    int m_areaHeight { 0 };
    std::mutex m_lock; // the items, the anchor, its offsets and the room
};

} // namespace qelan
