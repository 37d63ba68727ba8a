#pragma once
// Rows that pick one entry of a list: the combo box (list or editable), the media combo box and
// the sorted combo box. The value is the selected entry as a one-element list, or nothing.
#include "toolkit/components/DialogComponent.h"

namespace qelan {

class ComboBoxBaseControl;

class IComboBoxDialogComponent : public virtual IDialogComponent, public IStatefulWidget<ItemList> {
public:
    virtual void SetItems(ItemList items) = 0;
};

// What the three kinds share; each makes its own control.
class ComboRowComponent : public DialogComponent, public IComboBoxDialogComponent {
public:
    ComboRowComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                      ItemsChangedCallback* callback, bool fitWidth);
    ItemList GetValue() override;
    void SetValue(ItemList value) override;
    void SetItems(ItemList items) override;
    void SetRect(const RECT& rect) override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    int GetPreferredValueWidth() override;
    int GetPreferredHeight() override;
    void DestroyControls() override;
    void OnStateChanged(int state) override;
    ComboBoxBaseControl* Combo() const { return m_combo; }
    const Item& StoredSelection() const { return m_selected; }

protected:
    virtual ComboBoxBaseControl* MakeControl() = 0;
    virtual bool GivesEnabledOnCreate() const { return false; }
    void OnEnabledChanged() override;
    void OnChosen(Item item);

    ItemsChangedCallback* m_callback { nullptr };
    ComboBoxBaseControl* m_combo { nullptr };
    ItemList m_items;
    Item m_selected { Item::Default() };
    bool m_fitWidth { false };
};

class ComboBoxDialogComponent : public ComboRowComponent {
public:
    ComboBoxDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                            ItemsChangedCallback* callback, bool fitWidth, bool editable);

protected:
    ComboBoxBaseControl* MakeControl() override;

private:
    bool m_editable { false };
};

class MediaComboBoxDialogComponent : public ComboRowComponent {
public:
    using ComboRowComponent::ComboRowComponent;

protected:
    ComboBoxBaseControl* MakeControl() override;
    bool GivesEnabledOnCreate() const override { return true; }
};

class ComboBoxSortedDialogComponent : public ComboRowComponent {
public:
    using ComboRowComponent::ComboRowComponent;
    // The sorted list's selection handler: the row's choice rule.
    void OnItemChosen(Item item) { OnChosen(std::move(item)); }

protected:
    ComboBoxBaseControl* MakeControl() override;
};

} // namespace qelan
