#include "toolkit/components/TableComponents.h"

#include <algorithm>

#include "toolkit/controls/ButtonControls.h"
#include "toolkit/controls/TableControls.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/GraphicalResourceManager.h"

#include <new>

namespace qelan {

// ---------------------------------------------------------------- table row

TableDialogComponent::TableDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                           Component* parent, MultipleItem header, int columns, RowList rows,
                                           std::wstring label, RowsChangedCallback* callback)
    : DialogComponent(buffer, navigation, id, parent)
    , m_header(std::move(header))
    , m_rows(std::move(rows))
    , m_callback(callback)
{
    m_columns = !m_header.texts.empty() ? static_cast<int>(m_header.texts.size()) : columns == 0 ? 1 : columns;
    SetLabel(label, false);
}

void TableDialogComponent::ApplyColours()
{
    if (!m_table)
        return;
    auto* skin = CGraphicalResourceManager::GetInstance();
    int kind = m_active ? 1 : 0;
    plat::COLORREF selected = skin->GetColor(m_active ? 0x8000002Cu : 0x80000036u, kind, 2);
    m_table->SetColours(skin->GetColor(0x80000036u, kind, 2), skin->GetColor(84, kind, 2), selected, selected);
    m_table->SetActive(m_active);
}

void TableDialogComponent::OnEnabledChanged()
{
    m_active = IsEnabled();
    ApplyColours();
}

void TableDialogComponent::SetValue(RowList rows)
{
    m_rows = std::move(rows);
    if (!m_table)
        return;
    ApplyColours();
    m_table->SetRows(m_rows);
}

void TableDialogComponent::SetRect(const RECT& area)
{
    DialogComponent::SetRect(area);
    if (m_table)
        m_table->SetRect(RECT { area.left + GetValueColumnLeft() - 1, area.top + 4 - 1, area.right - ScaleX(8) + 1,
                                area.bottom - 4 + 1 });
}

void TableDialogComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    DialogComponent::Create(parentWindow, area);
    if (m_table)
        return;
    m_table = new (std::nothrow) TableControl(m_buffer, this, area, m_header, m_columns, m_rows,
                                              [this](RowList& rows) { OnSelection(rows); }, false);
    if (!m_table)
        return;
    ApplyColours();
    RECT r { area.left + ScaleX(14) - 1, area.top + 4 - 1, area.left + ScaleX(14) + GetPreferredValueWidth() - 1,
             area.bottom - 4 + 1 };
    m_table->Create(r, plat::mfc::CWnd::FromHandle(parentWindow), static_cast<plat::UINT>(GetControlId()));
    m_table->SetSelection(m_selection);
    auto* skin = CGraphicalResourceManager::GetInstance();
    m_table->SetColours(skin->GetColor(0x80000036u, 1, 2), skin->GetColor(84, m_active ? 1 : 0, 2),
                        skin->GetColor(m_active ? 0x8000002Cu : 0x80000036u, m_active ? 1 : 0, 2),
                        skin->GetColor(m_active ? 0x8000002Cu : 0x80000036u, m_active ? 1 : 0, 2));
    m_table->SetBorderColour(skin->GetColor(100, 1, 2));
}

int TableDialogComponent::GetPreferredHeight() { return (5 - 2) * ScaleY(24) + 4 + 4; }

void TableDialogComponent::DestroyControls()
{
    delete m_table;
    m_table = nullptr;
}

void TableDialogComponent::OnSelection(RowList& rows)
{
    if (!m_callback)
        return;
    ChangeEvent<RowList> event { {}, rows };
    m_callback->Execute(this, &event);
}

// ---------------------------------------------------------------- bitmap button

void BitmapButtonComponent::SetImageKind(int kind)
{
    m_imageKind = kind;
    if (auto* bitmap = dynamic_cast<BitmapButtonControl*>(m_button))
        bitmap->SetImageKind(kind);
}

void BitmapButtonComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    if (m_button)
        return;
    auto* button = new (std::nothrow) BitmapButtonControl(m_buffer, this, m_item, [this] { OnClicked(); });
    m_button = button;
    if (!button)
        return;
    button->Create(area.top, area.left, plat::mfc::CWnd::FromHandle(parentWindow), static_cast<plat::UINT>(GetControlId()), 0);
    button->SetImageKind(m_imageKind);
    button->SetDrawState(m_state);
}

RECT BitmapButtonComponent::GetParentRect()
{
    if (!m_parent || !m_parent->GetParent())
        return RECT { 0, 0, 0, 0 };
    return *m_parent->GetParent()->GetRect();
}

// ---------------------------------------------------------------- table of buttons

TableButtonsComponent::TableButtonsComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                             Component* parent, int imageId, std::uint16_t rows, std::uint16_t columns)
    : DialogComponent(buffer, navigation, id, parent)
    , m_imageId(imageId)
    , m_rows(rows)
    , m_columns(columns)
{
    SetIconLowered(true);
}

void TableButtonsComponent::SetImage(int imageId)
{
    m_imageId = imageId;
    if (m_background)
        m_background->SetImage(imageId);
}

bool TableButtonsComponent::AddButton(BitmapButtonComponent* button, std::uint16_t row, std::uint16_t column)
{
    return m_buttons.emplace(std::make_pair(row, column), button).second;
}

BitmapButtonComponent* TableButtonsComponent::ButtonAt(std::uint16_t row, std::uint16_t column) const
{
    auto found = m_buttons.find({ row, column });
    return found == m_buttons.end() ? nullptr : found->second;
}

void TableButtonsComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    DialogComponent::Create(parentWindow, area);
    if (!m_background) {
        m_background = new (std::nothrow) TableButtonsBackgroundControl(m_buffer, this);
        if (m_background) {
            m_background->Create(area, plat::mfc::CWnd::FromHandle(parentWindow), static_cast<plat::UINT>(GetControlId()));
            m_background->SetImage(m_imageId);
        }
    }
    for (auto& [cell, button] : m_buttons) {
        button->CreateAt(parentWindow, area);
        if (m_buttonWidth == 0 && m_buttonHeight == 0) {
            m_buttonWidth = ScaleX(32);
            m_buttonHeight = ScaleY(32);
        }
    }
}

void TableButtonsComponent::SetRect(const RECT& area)
{
    DialogComponent::SetRect(area);
    RECT r = area;
    if (m_background) {
        r.left += GetValueColumnLeft();
        r.right -= ScaleX(8);
        r.top += 4;
        r.bottom -= 4;
        m_background->SetRect(r);
        r.right = r.left + m_background->GetPictureWidth();
    }
    PlaceButtons(r);
}

void TableButtonsComponent::PlaceButtons(const RECT& r)
{
    for (auto& [cell, button] : m_buttons) {
        int top = r.top + ScaleY(15) + (m_buttonHeight + 1) * cell.first;
        auto span = static_cast<std::uint32_t>(r.left + r.right - 1 - (m_buttonWidth + 1) * m_columns);
        int x0 = static_cast<int>(span / 2) + 1;
        int left = x0 + (m_buttonWidth + 1) * cell.second;
        button->SetRect(RECT { left, top, left + m_buttonWidth, top + m_buttonHeight });
    }
}

int TableButtonsComponent::GetPreferredValueWidth()
{
    return ScaleX(8) + (m_background ? m_background->GetPictureWidth() : 0);
}

int TableButtonsComponent::GetPreferredHeight()
{
    // At least as high as the grid PlaceButtons makes (ScaleY(15) down, one-pixel gaps), so that
    // the buttons of one or two rows stay inside the row.
    const int spaced = m_rows * m_buttonHeight + (m_rows - 1) * ScaleY(15) + 4 + 4;
    const int grid = m_rows == 0 ? 0 : ScaleY(15) + m_rows * (m_buttonHeight + 1) - 1 + 4 + 4;
    // And as high as the background picture with its margins, which would otherwise run under
    // whatever follows the row (the window's footer, for the last row).
    const int picture = m_background ? m_background->GetPictureHeight() + 4 + 4 : 0;
    return std::max({ spaced, grid, picture });
}

bool TableButtonsComponent::TakeFocus(INavigate* from, int direction)
{
    if (!from) {
        std::uint16_t row = 0, column = 0;
        return FindFirstButtonCell(row, column) && ButtonAt(row, column)->TakeFocus(nullptr, direction);
    }
    if (direction < kDown || direction > kRight || m_rows == 0 || m_columns == 0)
        return false; // Tab and Shift+Tab leave the table
    auto at = std::find_if(m_buttons.begin(), m_buttons.end(),
                           [&](const auto& entry) { return static_cast<INavigate*>(entry.second) == from; });
    if (at == m_buttons.end())
        return false;
    int row = at->first.first, column = at->first.second;
    // Each button is offered once at most, so the walk ends when all of them refuse.
    for (std::size_t tried = 0; tried < m_buttons.size(); ++tried) {
        BitmapButtonComponent* next = StepToButton(row, column, direction);
        if (!next)
            return false;
        if (next->TakeFocus(nullptr, direction))
            return true;
        if (static_cast<INavigate*>(next) == from)
            return false;
    }
    return false;
}

bool TableButtonsComponent::FindFirstButtonCell(std::uint16_t& row, std::uint16_t& column) const
{
    for (std::uint16_t r = 0; r < m_rows; ++r)
        for (std::uint16_t c = 0; c < m_columns; ++c)
            if (ButtonAt(r, c)) {
                row = r;
                column = c;
                return true;
            }
    return false;
}

BitmapButtonComponent* TableButtonsComponent::StepToButton(int& row, int& column, int direction) const
{
    if (m_rows == 0 || m_columns == 0)
        return nullptr;
    const int line = direction == kDown || direction == kUp ? m_rows : m_columns;
    for (int empty = 0; empty < line; ++empty) {
        switch (direction) {
        case kDown: row = (row + 1) % m_rows; break;
        case kUp: row = (row + m_rows - 1) % m_rows; break;
        case kRight: column = (column + 1) % m_columns; break;
        default: column = (column + m_columns - 1) % m_columns; break;
        }
        if (BitmapButtonComponent* next = ButtonAt(static_cast<std::uint16_t>(row), static_cast<std::uint16_t>(column)))
            return next;
    }
    return nullptr;
}

// ---------------------------------------------------------------- margin

MarginDialogComponent::MarginDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                             Component* parent, int gapKind)
    : DialogComponent(buffer, navigation, id, parent)
    , m_gapKind(gapKind)
{
}

int MarginDialogComponent::GetPreferredHeight()
{
    if (!m_visible)
        return 0;
    return m_gapKind == 1 ? 7 : 11;
}

} // namespace qelan
