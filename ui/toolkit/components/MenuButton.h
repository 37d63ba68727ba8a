#pragma once
// A push button of a menu row: its width follows its caption and its state only
// tells enabled (draw state 5) from disabled (4).
#include "toolkit/components/DialogComponent.h"

namespace qelan {

class MenuButtonControl;

class IMenuButton : public IStatefulWidget<ItemList> {
public:
    // Any state but 0 and 4 enables the button.
    virtual void SetState(int state) = 0;
    virtual void SetItemText(const std::wstring& text) = 0;
    virtual ~IMenuButton() = default;
};

class MenuButtonComponent : public PushButtonComponent, public IMenuButton {
public:
    // The callback is told of every click; it must not be null.
    MenuButtonComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                        const Item& item, ItemsActionCallback* callback);
    ItemList GetValue() override { return PushButtonComponent::GetValue(); }
    void SetValue(ItemList items) override { PushButtonComponent::SetValue(std::move(items)); }
    void SetState(int state) override;
    void SetItemText(const std::wstring& text) override { PushButtonComponent::SetItemText(text); }
    void Create(plat::HWND parentWindow, const RECT& area) override;
    int GetMenuState() const { return m_menuState; }

protected:
    void OnEnabledChanged() override;

private:
    int m_menuState { 5 };
};

} // namespace qelan
