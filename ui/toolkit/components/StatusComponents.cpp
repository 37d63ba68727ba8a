#include "toolkit/components/StatusComponents.h"

#include "toolkit/controls/StatusControls.h"

#include <algorithm>

namespace qelan {

StatusDialogComponent::StatusDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                             Component* parent, bool linesToControl)
    : DialogComponent(buffer, navigation, id, parent)
    , m_item(Item::Default())
    , m_linesToControl(linesToControl)
{
}

void StatusDialogComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    if (m_status)
        return;
    m_status = MakeControl();
    m_labelControl = m_status;
    if (!m_status->Create(L"", area, plat::mfc::CWnd::FromHandle(parentWindow),
                          static_cast<plat::UINT>(m_id * 256 + 1))) {
        DialogComponent::DestroyControls();
        m_status = nullptr;
        return;
    }
    m_status->SetIcon(m_iconId);
    m_status->SetItems(m_entries);
    if (m_linesToControl)
        m_status->SetMaxItems(m_lineCount);
}

void StatusDialogComponent::StoreEntries(ItemList entries)
{
    m_entries = std::move(entries);
    if (m_status)
        m_status->SetItems(m_entries);
}

void StatusDialogComponent::StoreLineCount(int count)
{
    m_lineCount = std::max(count, 4);
    if (m_status && m_linesToControl)
        m_status->SetMaxItems(m_lineCount);
}

MediaStatusDialogComponent::MediaStatusDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                                       Component* parent)
    : StatusDialogComponent(buffer, navigation, id, parent, true)
{
}

StatusControlBase* MediaStatusDialogComponent::MakeControl() { return new MediaStatusControl(m_buffer, this); }

ConsumableStatusDialogComponent::ConsumableStatusDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation,
                                                                 int id, Component* parent)
    : StatusDialogComponent(buffer, navigation, id, parent, false)
{
}

StatusControlBase* ConsumableStatusDialogComponent::MakeControl()
{
    return new ConsumableStatusControl(m_buffer, this);
}

} // namespace qelan
