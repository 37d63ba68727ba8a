#pragma once
// Rows that show a list of items: the list box (selection reports, deletion on request) and
// its menu form.
#include "toolkit/components/DialogComponent.h"

namespace qelan {

class ListBoxControl;

using ItemDeleteCallback = ICallback<ItemList, ChangeEvent<Item>>;

class IListBoxComponent : public virtual IDialogComponent, public IStatefulWidget<ItemList> {
};

// Dialog item id of the list box a pop-up list window provides.
inline constexpr int kPopupListId = 3000;

class ListBoxComponent : public DialogComponent, public IListBoxComponent {
public:
    ListBoxComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent, int kind,
                     ItemsChangedCallback* selection, ItemDeleteCallback* deleteCallback, ItemList items);
    ItemList GetValue() override { return m_items; }
    // After Create the control is filled again from the new items.
    void SetValue(ItemList items) override;
    void SetRect(const RECT& rect) override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    int GetPreferredValueWidth() override;
    int GetTotalWidth() override;
    int GetPreferredHeight() override;
    void OnStateChanged(int) override { }
    ListBoxControl* List() const { return m_list; }
    int ItemHeight() const { return m_itemHeight; }

protected:
    virtual ListBoxControl* MakeControl();
    void OnSelection(ItemList chosen);
    bool OnDeleteRequest(const Item& item, int row);

    ListBoxControl* m_list { nullptr };
    ItemsChangedCallback* m_selection { nullptr };
    ItemDeleteCallback* m_delete { nullptr };
    ItemList m_items;
    int m_itemHeight { 0 };
    float m_visibleRows { 5.5f };
};

class MenuListComponent : public ListBoxComponent {
public:
    MenuListComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                      ItemsChangedCallback* selection, ItemList items);

protected:
    ListBoxControl* MakeControl() override;
};

} // namespace qelan

namespace qelan {

// The list inside a drop-down pop-up: flat single-line rows, eleven visible.
class DropDownListComponent : public ListBoxComponent {
public:
    DropDownListComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                          ItemsChangedCallback* selection, ItemList items);

protected:
    ListBoxControl* MakeControl() override;
};

} // namespace qelan

namespace qelan {

class MultiColumnListControl;

using RowList = std::vector<MultipleItem>;
using RowsChangedCallback = ICallback<RowList, ChangeEvent<RowList>>;

class IMultiColumnListComponent : public IStatefulWidget<RowList> {
public:
    virtual void SetSelection(std::vector<int> rows) = 0;
};

class MultiColumnListComponent : public DialogComponent, public IMultiColumnListComponent {
public:
    MultiColumnListComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                             MultipleItem header, int columns, RowList rows, RowsChangedCallback* callback,
                             int noHeader);
    RowList GetValue() override { return m_rows; }
    void SetValue(RowList rows) override;
    void SetSelection(std::vector<int> rows) override { m_selection = std::move(rows); }
    void SetRect(const RECT& rect) override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    int GetPreferredValueWidth() override;
    int GetPreferredHeight() override;
    void DestroyControls() override;
    void OnStateChanged(int) override { }
    MultiColumnListControl* List() const { return m_list; }
    // Column widths in per cent of the list's width, kept for the control made later.
    void SetColumnWidthPercentages(std::vector<int> percentages);

protected:
    void OnSelection(RowList& selected);

    MultipleItem m_header;
    RowList m_rows;
    RowsChangedCallback* m_callback { nullptr };
    MultiColumnListControl* m_list { nullptr };
    std::vector<int> m_selection;
    int m_columns { 1 };
    int m_noHeader { 0 };
    std::vector<int> m_percentages;
};

} // namespace qelan
