#include "toolkit/components/InkDetails.h"

#include "toolkit/graphics/Dpi.h"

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

// A stack pane measures its rows before it creates them: until the picture exists, its size follows
// from its bars and entries (the text column is measured once it draws). Answering 0 without the
// picture, the layout made before the rows exist would size the window with no room for the bars.
int InkDetailsComponent::GetPreferredValueWidth() { return m_control ? m_control->MeasureTextWidth() : UnbuiltWidth(); }

int InkDetailsComponent::GetTotalWidth() { return m_control ? m_control->MeasureTextWidth() : UnbuiltWidth(); }

int InkDetailsComponent::GetPreferredHeight()
{
    if (m_control)
        return m_control->GetContentHeight();
    const int rows = static_cast<int>((m_entries.size() + 1) / 2);
    return (ScaleY(5) + ScaleY(40)) * rows + ScaleY(165);
}

int InkDetailsComponent::UnbuiltWidth() const
{
    int bars = 0;
    for (int level : m_inks.levels)
        bars += level != -1 ? 1 : 0;
    const int w = ScaleX(40), s = ScaleX(12) + 12;
    const int barsWidth = 100 + (bars > 4 ? ScaleX(10) + ScaleX(90) : 0) + 2 * w * bars;
    const int entriesWidth = m_entries.empty() ? 0 : 100 + 15 + 2 * (2 * 12 + s + ScaleX(150));
    return barsWidth > entriesWidth ? barsWidth : entriesWidth;
}

} // namespace qelan
