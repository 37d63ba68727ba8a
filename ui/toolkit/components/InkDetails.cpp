#include "components/InkDetails.h"

#include "graphics/Dpi.h"

#include "plat/mfc/AfxWnd.h"

namespace qelan {

InkDetailsComponent::InkDetailsComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                         Component* parent, const InkLevels& inks, std::vector<InkDetailsEntry> entries,
                                         bool symbolicBlack, std::array<std::wstring, 4> names)
    : DialogComponent(buffer, navigation, id, parent)
    , m_inks(inks)
    , m_entries(std::move(entries))
    , m_symbolicBlack(symbolicBlack)
    , m_names(std::move(names))
{
    SetIconLowered(true);
}

void InkDetailsComponent::SetRect(const RECT& rect)
{
    DialogComponent::SetRect(rect);
    if (m_control)
        m_control->SetRect(
            RECT { rect.left + GetValueColumnLeft(), rect.top + 4, rect.right - ScaleX(8), rect.bottom - 4 });
}

void InkDetailsComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    DialogComponent::Create(parentWindow, area);
    if (m_control)
        return;
    m_control = new InkDetailsBackgroundControl(m_buffer, this, m_inks, m_entries, m_symbolicBlack, m_names);
    m_control->CreateAt(area, plat::mfc::CWnd::FromHandle(parentWindow), static_cast<plat::UINT>(GetControlId()));
}

int InkDetailsComponent::GetPreferredValueWidth() { return m_control ? m_control->MeasureTextWidth() : 0; }

int InkDetailsComponent::GetTotalWidth() { return m_control ? m_control->MeasureTextWidth() : 0; }

int InkDetailsComponent::GetPreferredHeight() { return m_control ? m_control->GetContentHeight() : 0; }

} // namespace qelan
