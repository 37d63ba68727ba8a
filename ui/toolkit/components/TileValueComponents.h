#pragma once
// The value components of a container tile: a check box over a two- or three-item list, and a
// combo box (an edit with a drop-down arrow whose list the owning dialog opens). Every change
// the user proposes goes to the callback first; the component applies it only when accepted.
#include "toolkit/components/ContainerTile.h"

#include <functional>

namespace qelan {

class CheckBoxControl;
class StringEditControl;
class BitmapButtonControl;

class ICheckBox : public IStatefulWidget<ItemList> { };
class IComboBox : public IStatefulWidget<ItemList> { };

// Hands the last item of a picked list to one function.
class DropDownListValueSelectionCallback : public ItemsChangedCallback {
public:
    explicit DropDownListValueSelectionCallback(std::function<void(const Item&)> select)
        : m_select(std::move(select))
    {
    }
    int Execute(IStatefulWidget<ItemList>* widget, ChangeEvent<ItemList>* event) override;

private:
    std::function<void(const Item&)> m_select;
};

class CheckBoxComponent : public ICheckBox, public Component {
public:
    CheckBoxComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                      const ItemList& items, ItemsChangedCallback* callback);
    ItemList GetValue() override { return m_items; }
    void SetValue(ItemList items) override;
    void SyncCheckMark();
    std::wstring GetLabelText() const;

    void Create(plat::HWND parentWindow, const RECT& area) override;
    void SetRect(const RECT& rect) override;
    RECT GetParentRect() override { return GrandparentRect(this); }
    void OnControlRedrawn() override;
    void OnClick(plat::POINT point) override;
    CheckBoxControl* GetControl() const { return m_control; }

protected:
    void OnEnabledChanged() override;
    void OnToggled();

private:
    CheckBoxControl* m_control { nullptr };
    ItemList m_items;
    ItemsChangedCallback* m_callback { nullptr };
};

class ComboBoxComponent : public IComboBox, public Component {
public:
    ComboBoxComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                      const ItemList& items, ItemsChangedCallback* callback);
    ~ComboBoxComponent() override;
    ItemList GetValue() override { return m_items; }
    void SetValue(ItemList items) override;

    void Create(plat::HWND parentWindow, const RECT& area) override;
    void SetRect(const RECT& rect) override;
    RECT GetParentRect() override { return GrandparentRect(this); }
    void OnClick(plat::POINT point) override;
    void OnDoubleClick(plat::POINT point) override;
    bool TakeFocus(INavigate* from, int direction) override;

    // The last selected item over the default entry.
    Item GetCurrentItem() const;
    void SelectItem(const Item& item);
    void StepSelection(int direction);
    void OnDropDownButton();
    bool OnTextCommitted(const std::wstring& text, int reason);

    StringEditControl* GetEdit() const { return m_edit; }
    BitmapButtonControl* GetButton() const { return m_button; }
    const RECT& EditRect() const { return m_editRect; }
    const RECT& ButtonRect() const { return m_buttonRect; }

private:
    void SelectAllText();

    StringEditControl* m_edit { nullptr };
    RECT m_editRect { 0, 0, 0, 0 };
    BitmapButtonControl* m_button { nullptr };
    Item m_buttonItem { 0, 194, L"" };
    RECT m_buttonRect { 0, 0, 0, 0 };
    ItemList m_items;
    ItemsChangedCallback* m_callback { nullptr };
    DropDownListValueSelectionCallback* m_selection { nullptr };
};

} // namespace qelan
