#include "toolkit/components/InfoAreaDialogComponent.h"

#include "toolkit/controls/ButtonControls.h"
#include "toolkit/controls/TextLinkControls.h"
#include "toolkit/graphics/Dpi.h"

#include "plat/mfc/AfxWnd.h"

#include <new>

namespace qelan {

InfoAreaDialogComponent::InfoAreaDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                                 Component* parent, const Item& header, ItemList buttonItems,
                                                 ItemsActionCallback* buttonCallback,
                                                 ItemsActionCallback* headerCallback)
    : DialogComponent(buffer, navigation, id, parent)
    , m_header(header)
    , m_buttonItems(std::move(buttonItems))
    , m_buttonCallback(buttonCallback)
    , m_headerCallback(headerCallback)
{
}

InfoAreaDialogComponent::InfoAreaDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                                 Component* parent, const Item& header,
                                                 ItemsActionCallback* headerCallback)
    : InfoAreaDialogComponent(buffer, navigation, id, parent, header, {}, nullptr, headerCallback)
{
}

void InfoAreaDialogComponent::SetValue(ItemList items)
{
    if (!items.empty())
        SetItem(items.front());
}

void InfoAreaDialogComponent::SetItem(const Item& item)
{
    m_header = item;
    if (m_headerControl) {
        m_headerControl->SetHeaderItem(m_header);
        m_headerAsControl->Redraw();
    }
}

void InfoAreaDialogComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    auto* parent = plat::mfc::CWnd::FromHandle(parentWindow);
    if (!m_headerControl) {
        if (m_headerCallback) {
            auto* header = new (std::nothrow)
                ClickableInfoHeaderControl(m_buffer, this, m_header, [this] { OnHeaderClicked(); });
            m_headerControl = header;
            m_headerAsControl = header;
        } else {
            auto* header = new (std::nothrow) StaticInfoHeaderControl(m_buffer, this, m_header);
            m_headerControl = header;
            m_headerAsControl = header;
        }
        if (m_headerControl)
            m_headerControl->Create(area, parent, static_cast<plat::UINT>(m_id * 256 + 1));
    }
    // A button callback without button items has nothing to show: no button.
    if (m_buttonCallback && !m_button && !m_buttonItems.empty()) {
        m_button = new (std::nothrow)
            LeftAlignButtonControl(m_buffer, this, m_buttonItems.front(), [this] { Fire(m_buttonCallback); });
        if (m_button)
            m_button->Create(area.top, area.left, parent, static_cast<plat::UINT>(m_id * 256 + 4), 2);
    }
}

void InfoAreaDialogComponent::SetRect(const RECT& rect)
{
    Component::SetRect(rect);
    // The header's window is the whole row; with a button it draws in the band above the button
    // row, and the button lies inside it.
    if (m_headerControl) {
        RECT band = m_button ? RECT { rect.left, rect.top, rect.right, rect.top + ScaleY(45) } : rect;
        m_headerControl->SetHeaderBand(band);
        m_headerControl->SetHeaderRect(rect);
    }
    if (!m_button)
        return;
    int left = rect.left + ScaleX(20);
    m_button->SetRect(RECT { left, rect.bottom - ScaleY(40) + ScaleY(5), left + m_button->GetPreferredWidth(nullptr),
                             rect.bottom - ScaleY(11) });
}

int InfoAreaDialogComponent::GetPreferredValueWidth() { return ScaleX(120); }

int InfoAreaDialogComponent::GetPreferredHeight() { return ScaleY(45) + (m_buttonCallback ? ScaleY(40) : 0); }

void InfoAreaDialogComponent::OnStateChanged(int state) { SetEnabled(state != 1); }

void InfoAreaDialogComponent::OnEnabledChanged()
{
    if (m_button)
        m_button->SetEnabled(m_enabled);
}

void InfoAreaDialogComponent::Fire(ItemsActionCallback* callback)
{
    if (!callback)
        return;
    ActionEvent event;
    event.dialog = GetDialog();
    callback->Execute(static_cast<IInfoAreaDialogComponent*>(this), &event);
}

} // namespace qelan
