#include "toolkit/components/DynamicText.h"

#include "toolkit/controls/StaticControls.h"
#include "toolkit/controls/TextLinkControls.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/layout/PaneLayouts.h"

#include "plat/mfc/AfxWnd.h"

#include <algorithm>

namespace qelan {

DynamicTextDialogComponent::DynamicTextDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                                       Component* parent, const DynamicTextElements& elements)
    : DialogComponent(buffer, navigation, id, parent)
    , m_elements(elements)
{
    unsigned rows = 0, columns = 0;
    for (auto& [row, cells] : m_elements) {
        rows = std::max<unsigned>(rows, row + 1u);
        for (auto& cell : cells)
            columns = std::max<unsigned>(columns, cell.first + 1u);
    }
    m_rows = std::max(rows, 1u);
    m_columns = std::max(columns, 1u);
}

DynamicTextDialogComponent::~DynamicTextDialogComponent() = default;

Control* DynamicTextDialogComponent::CellControl(unsigned row, unsigned column) const
{
    auto r = m_cells.find(row);
    if (r == m_cells.end())
        return nullptr;
    auto c = r->second.find(column);
    return c == r->second.end() ? nullptr : c->second;
}

const RECT* DynamicTextDialogComponent::CellRect(unsigned row, unsigned column) const
{
    auto r = m_cellRects.find(row);
    if (r == m_cellRects.end())
        return nullptr;
    auto c = r->second.find(column);
    return c == r->second.end() ? nullptr : c->second.get();
}

void DynamicTextDialogComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    DialogComponent::Create(parentWindow, area);
    if (!m_cells.empty())
        return;
    auto* parent = plat::mfc::CWnd::FromHandle(parentWindow);
    unsigned n = 1;
    for (auto& [row, cells] : m_elements)
        for (auto& [column, element] : cells) {
            auto windowId = static_cast<plat::UINT>(m_id * 256 + static_cast<int>(n) + 1);
            ++n;
            if (!element)
                continue;
            if (!element->IsLink()) {
                auto* control = new StaticTextControl(m_buffer, this, element->text, 0, element->indent);
                if (control->Create(area, parent, windowId)) {
                    control->SetText(element->text);
                    m_cells[row][column] = control;
                }
            } else {
                LinkPayload key { { row, column } };
                auto* control = new ClickableTextControl(
                    m_buffer, this, element->linkText, key, [] { },
                    [this](LinkPayload cell) { OnLinkClicked(std::move(cell)); }, true, false, element->indent);
                if (control->Create(parent, area, windowId)) {
                    control->SetText(element->linkText);
                    m_cells[row][column] = control;
                }
            }
        }
}

std::vector<unsigned> DynamicTextDialogComponent::FitColumns(std::vector<unsigned> widths, unsigned areaWidth,
                                                             unsigned indent)
{
    // Unsigned on purpose: an area narrower than the indent leaves a huge width; nothing shrinks.
    unsigned total = 0;
    for (unsigned w : widths)
        total += w;
    unsigned share = widths.empty() ? 0 : total / static_cast<unsigned>(widths.size());
    return ShareWidths(std::move(widths), areaWidth - indent, std::max(share, 1u));
}

void DynamicTextDialogComponent::LayoutCells(const RECT& area)
{
    std::vector<unsigned> widths(m_columns, 0);
    for (auto& [row, cells] : m_cells)
        for (auto& [column, control] : cells)
            widths[column] = std::max(widths[column], static_cast<unsigned>(std::max(0, control->GetContentWidth())));
    widths = FitColumns(std::move(widths), static_cast<unsigned>(area.right - area.left),
                        static_cast<unsigned>(ScaleX(20)));
    int x = area.left + ScaleX(20);
    int rowHeight = ScaleY(16);
    for (unsigned c = 0; c < m_columns; ++c) {
        int w = static_cast<int>(widths[c]);
        for (unsigned r = 0; r < m_rows; ++r) {
            auto& cell = m_cellRects[r][c];
            if (!cell)
                cell = std::make_unique<RECT>();
            *cell = RECT { x, area.top + static_cast<int>(r) * rowHeight, x + w,
                           area.top + static_cast<int>(r + 1) * rowHeight };
        }
        x += w;
    }
}

void DynamicTextDialogComponent::SetRect(const RECT& rect)
{
    if (SameRect(rect, *GetRect()))
        return;
    LayoutCells(rect);
    DialogComponent::SetRect(rect);
    for (auto& [row, cells] : m_cells)
        for (auto& [column, control] : cells)
            if (const RECT* cell = CellRect(row, column))
                control->SetRect(*cell);
}

int DynamicTextDialogComponent::GetPreferredValueWidth() { return ScaleX(350); }

int DynamicTextDialogComponent::GetPreferredHeight() { return static_cast<int>(m_rows) * ScaleY(16) + 1; }

void DynamicTextDialogComponent::OnLinkClicked(std::map<std::uint16_t, std::uint16_t> cell)
{
    if (cell.empty())
        return;
    auto [row, column] = *cell.begin();
    auto r = m_elements.find(row);
    if (r == m_elements.end())
        return;
    auto c = r->second.find(column);
    if (c == r->second.end() || !c->second || c->second->callbacks.empty() || !c->second->callbacks.front())
        return;
    ActionEvent event;
    event.dialog = GetDialog();
    c->second->callbacks.front()->Execute(static_cast<IDynamicTextDialogComponent*>(this), &event);
}

} // namespace qelan
