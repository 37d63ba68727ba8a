#pragma once
// Tables in dialogs: the table row (a multi-column list with a label), a grid of bitmap buttons
// over a picture, the bitmap button itself and the empty margin row.
#include "toolkit/components/ListComponents.h"

#include <map>
#include <utility>

namespace qelan {

class TableControl;
class TableButtonsBackgroundControl;

class TableDialogComponent : public DialogComponent, public IMultiColumnListComponent {
public:
    TableDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                         MultipleItem header, int columns, RowList rows, std::wstring label, RowsChangedCallback* callback);
    RowList GetValue() override { return m_rows; }
    void SetValue(RowList rows) override;
    void SetSelection(std::vector<int> rows) override { m_selection = std::move(rows); }
    void SetRect(const RECT& rect) override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    int GetPreferredValueWidth() override { return 80; }
    int GetPreferredHeight() override;
    void DestroyControls() override;
    void OnStateChanged(int) override { }
    void ApplyColours();
    TableControl* Table() const { return m_table; }
    int Columns() const { return m_columns; }

protected:
    void OnEnabledChanged() override;
    void OnSelection(RowList& rows);

private:
    MultipleItem m_header;
    RowList m_rows;
    RowsChangedCallback* m_callback { nullptr };
    TableControl* m_table { nullptr };
    std::vector<int> m_selection;
    int m_columns { 1 };
    bool m_active { true };
};

class BitmapButtonComponent : public PushButtonComponent {
public:
    using PushButtonComponent::PushButtonComponent;
    void SetImageKind(int kind);
    int GetImageKind() const { return m_imageKind; }
    void Create(plat::HWND parentWindow, const RECT& area) override;
    RECT GetParentRect() override;
    PushButtonControl* Button() const { return m_button; }

private:
    int m_imageKind { 5 };
};

class ITableButtonsComponent : public virtual IDialogComponent {
public:
    virtual void SetImage(int imageId) = 0;
};

class TableButtonsComponent : public ITableButtonsComponent, public DialogComponent {
public:
    TableButtonsComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent, int imageId,
                          std::uint16_t rows, std::uint16_t columns);
    void SetImage(int imageId) override;
    void SetRect(const RECT& rect) override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    int GetPreferredValueWidth() override;
    int GetPreferredHeight() override;
    void OnStateChanged(int) override { }
    bool TakeFocus(INavigate* from, int direction) override;
    bool AddButton(BitmapButtonComponent* button, std::uint16_t row, std::uint16_t column);
    TableButtonsBackgroundControl* Background() const { return m_background; }
    BitmapButtonComponent* ButtonAt(std::uint16_t row, std::uint16_t column) const;

private:
    void PlaceButtons(const RECT& r);
    // The first cell, rows before columns, that holds a button; false when none does.
    bool FindFirstButtonCell(std::uint16_t& row, std::uint16_t& column) const;
    // From (row, column) one cell at a time in the direction (2-5), round at the grid's ends, to
    // the next cell that holds a button (at worst the starting one), which (row, column) then
    // names; null when a whole line of cells holds none (a button placed outside the grid).
    BitmapButtonComponent* StepToButton(int& row, int& column, int direction) const;

    int m_imageId { 0 };
    TableButtonsBackgroundControl* m_background { nullptr };
    std::uint16_t m_rows { 0 }, m_columns { 0 };
    int m_buttonWidth { 0 }, m_buttonHeight { 0 };
    std::map<std::pair<std::uint16_t, std::uint16_t>, BitmapButtonComponent*> m_buttons;
};

class MarginDialogComponent : public DialogComponent {
public:
    MarginDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent, int gapKind);
    int GetPreferredValueWidth() override { return 50; }
    int GetPreferredHeight() override;
    void OnStateChanged(int) override { }

private:
    int m_gapKind { 0 };
};

} // namespace qelan
