#pragma once
// A warning bubble inside a pane, anchored at a point: a title line with a dismiss button and a
// message under it. The plain setters belong to the window's thread; the Post/WhenCreated forms
// may be called from any thread: they wait until the controls exist, store copies under a lock
// and leave layout and drawing to the window's thread through posted messages.
#include "toolkit/components/Component.h"

#include "plat/Handle.h"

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
    virtual void SetAnchor(plat::POINT anchor) = 0;
    virtual void SetAnchorWhenCreated(plat::POINT anchor) = 0;
    virtual void SetAnchorOffsetX(int offset) = 0;
    virtual void SetAnchorOffsetXWhenCreated(int offset) = 0;
    virtual void SetAnchorOffsetY(int offset) = 0;
    virtual void SetAnchorOffsetYWhenCreated(int offset) = 0;
};

class WarningComponent : public IWarningComponent, public Component {
public:
    WarningComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                     const ItemList& items, ItemsActionCallback* callback);
    ~WarningComponent() override;

    ItemList GetValue() override;
    void SetValue(ItemList items) override;
    void PostValue(ItemList items) override;
    void SetVisibleSilently(bool visible) override { SetVisibleFlagDeep(visible); }
    void Refresh() override;
    void PostRefresh() override;
    void SetAnchor(plat::POINT anchor) override;
    void SetAnchorWhenCreated(plat::POINT anchor) override;
    void SetAnchorOffsetX(int offset) override;
    void SetAnchorOffsetXWhenCreated(int offset) override;
    void SetAnchorOffsetY(int offset) override;
    void SetAnchorOffsetYWhenCreated(int offset) override;

    void SetRect(const RECT& rect) override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    bool IsFocusable() override { return false; }
    void OnDismissClicked();

    StaticTextControl* Title() const;
    StaticTextControl* Message() const { return m_message; }
    BitmapButtonControl* DismissButton() const { return m_button; }

private:
    // Runs `store` under the lock once the controls exist, then has the window's thread lay the
    // bubble out again.
    template<typename F>
    void WhenCreated(F store);
    // On the window's thread: `store` under the lock, then the layout.
    template<typename F>
    void StoreAndLayOut(F store);
    void PostRelayout();

    WarningTitleControl* m_title { nullptr };
    StaticTextControl* m_message { nullptr };
    BitmapButtonControl* m_button { nullptr };
    ItemList m_items;
    ItemsActionCallback* m_callback { nullptr };
    plat::POINT m_anchor { 0, 0 };
    int m_offsetX { 0 };
    int m_offsetY { 0 };
    std::mutex m_lock; // the items, the anchor and its offsets
    plat::HANDLE m_created { nullptr };
};

} // namespace qelan
