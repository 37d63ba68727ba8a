#pragma once
// The dynamic text row: a small grid of plain and link cells, fixed at construction; a link
// runs its own callback.
#include "toolkit/components/DialogComponent.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qelan {

class Control;

struct DynamicTextElement {
    DynamicTextElement(std::wstring text, bool indent)
        : text(std::move(text))
        , indent(indent)
    {
    }
    DynamicTextElement(std::wstring linkText, ItemsActionCallback* callback, bool indent)
        : linkText(std::move(linkText))
        , callbacks { callback }
        , indent(indent)
    {
    }
    bool IsLink() const { return text.empty(); }

    std::wstring text;
    std::wstring linkText;
    std::vector<ItemsActionCallback*> callbacks; // not owned; only the first runs
    bool indent { false };
};

// Row -> column -> cell. Elements are not owned and outlive the component.
using DynamicTextElements = std::map<std::uint16_t, std::map<std::uint16_t, DynamicTextElement*>>;

class IDynamicTextDialogComponent : public IStatefulWidget<ItemList> {
};

class DynamicTextDialogComponent : public DialogComponent, public IDynamicTextDialogComponent {
public:
    DynamicTextDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                               const DynamicTextElements& elements);
    ~DynamicTextDialogComponent() override;

    void SetMouseState(int) override { }
    void SetRect(const RECT& rect) override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    int GetPreferredValueWidth() override;
    int GetPreferredHeight() override;
    void OnStateChanged(int state) override { SetEnabled(state != 1); }
    ItemList GetValue() override { return {}; }
    void SetValue(ItemList) override { }

    void OnLinkClicked(std::map<std::uint16_t, std::uint16_t> cell);
    unsigned RowCount() const { return m_rows; }
    unsigned ColumnCount() const { return m_columns; }
    Control* CellControl(unsigned row, unsigned column) const;
    // The cell's rectangle after the last layout; null when there is none.
    const RECT* CellRect(unsigned row, unsigned column) const;
    // Column widths for cells of one-line widths `widths` (column -> width) in an area `width` wide.
    static std::vector<unsigned> FitColumns(std::vector<unsigned> widths, unsigned areaWidth, unsigned indent);

private:
    void LayoutCells(const RECT& area);

    DynamicTextElements m_elements;
    std::map<unsigned, std::map<unsigned, Control*>> m_cells;
    std::map<unsigned, std::map<unsigned, std::unique_ptr<RECT>>> m_cellRects;
    unsigned m_columns { 1 };
    unsigned m_rows { 1 };
};

} // namespace qelan
