#include "toolkit/windows/CustomPageSizesDialog.h"

#include "toolkit/components/DialogComponent.h"
#include "toolkit/controls/DialogControls.h"
#include "toolkit/controls/PaneHeaderTab.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/layout/PaneLayouts.h"

#include "plat/mfc/AfxWnd.h"

#include <new>

namespace qelan {

CustomPageSizesPaneComponent::CustomPageSizesPaneComponent(IDoubleBuffer* buffer, CNavigationManager* navigation,
                                                           IDialog* dialog)
    : PaneComponent(buffer, navigation, kPaneId, nullptr, kLayoutCode, dialog)
{
}

void CustomPageSizesPaneComponent::CreatePaneControl(plat::HWND parentWindow, const RECT& area)
{
    if (m_paneControl)
        return;
    m_paneControl = new CustomPageSizesPaneControl(m_buffer, this, m_layout);
    m_layoutOwned = false; // the pane control deletes it
    m_paneControl->Create(m_layoutKind, plat::POINT { area.left, area.top }, plat::mfc::CWnd::FromHandle(parentWindow),
                          GetControlId(), m_dialogStyle);
    m_paneControl->SetTitle(m_title);
}

void CustomPageSizesPaneComponent::PlaceHeaders(const RECT& rect)
{
    const int top = rect.top + 3, bottom = rect.top + 3 + ScaleY(18) - 1;
    int left = rect.left;
    for (auto& [index, header] : Headers()) {
        left += ScaleX(200);
        header->SetRect(RECT { left, top, left + header->GetPreferredWidth(), bottom });
    }
}

CustomPageSizesSecondaryDialog::CustomPageSizesSecondaryDialog(int iconId, const std::wstring& title,
                                                               const std::wstring& okText,
                                                               const std::wstring& cancelText,
                                                               ItemsActionCallback* okCallback,
                                                               ItemsActionCallback* cancelCallback,
                                                               plat::mfc::CWnd* parent)
    : SettingsDialog(0, iconId, title, iconId, title, plat::RECT {}, plat::RECT {}, parent, true)
{
    BuildContent();
    SetButtonBarVisible(true);
    AddButton(0, okCallback, 94);
    SetButtonText(0, okText);
    AddButton(1, cancelCallback, 95);
    SetButtonText(1, cancelText);
}

CustomPageSizesSecondaryDialog::CustomPageSizesSecondaryDialog(int iconId, const std::wstring& title,
                                                               const std::wstring& buttonText,
                                                               ItemsActionCallback* buttonCallback,
                                                               plat::mfc::CWnd* parent)
    : SettingsDialog(0, iconId, title, iconId, title, plat::RECT {}, plat::RECT {}, parent, true)
{
    BuildContent();
    SetButtonBarVisible(true);
    AddButton(1, buttonCallback, 95);
    SetButtonText(1, buttonText);
}

void CustomPageSizesSecondaryDialog::BuildContent()
{
    m_contentPane = new CustomPageSizesPaneComponent(m_graphics->GetDoubleBuffer(), m_navigation.get(),
                                                     static_cast<ISettingsDialog*>(this));
    m_layout = std::make_unique<CustomPageSizesDialogLayoutManager>();
}

void CustomPageSizesSecondaryDialog::SetButtonText(int index, const std::wstring& text)
{
    if (IPushButton* button = GetButton(index))
        button->SetItem(Item(0, 0, text));
}

void CustomPageSizesSecondaryDialog::PopulateContent()
{
    if (m_layout)
        m_layout->RegisterPane(11, m_contentPane);
}

bool CustomPageSizesSecondaryDialog::ExchangeFramePainting(bool on)
{
    bool previous = m_paintsFrame;
    SetFramePainting(on);
    return previous;
}

IPane* CustomPageSizesSecondaryDialog::GetPane(int position)
{
    if (position == 6)
        return m_buttonPane;
    if (position == 11)
        return m_contentPane;
    return nullptr;
}

bool CustomPageSizesSecondaryDialog::PreTranslateMessage(plat::MSG* message)
{
    if (message->message == plat::WM_KEYDOWN
        && (message->wParam == static_cast<WPARAM>(plat::VK_RETURN)
            || message->wParam == static_cast<WPARAM>(plat::VK_ESCAPE)))
        return true;
    return SettingsDialog::PreTranslateMessage(message);
}

int DialogRestoreCallback::Execute(IStatefulWidget<ItemList>*, ActionEvent*)
{
    return m_dialog ? m_dialog->OnAlternateOkRequest() : 0;
}

ISettingsDialog* CreateCustomPageSizesSecondaryDialog(int iconId, const std::wstring& title, const std::wstring& okText,
                                                      const std::wstring& cancelText, ItemsActionCallback* okCallback,
                                                      ItemsActionCallback* cancelCallback, IDialog* parent)
{
    return new (std::nothrow) CustomPageSizesSecondaryDialog(iconId, title, okText, cancelText, okCallback,
                                                             cancelCallback, dynamic_cast<plat::mfc::CWnd*>(parent));
}

ISettingsDialog* CreateCustomPageSizesSecondaryDialog(int iconId, const std::wstring& title,
                                                      const std::wstring& buttonText,
                                                      ItemsActionCallback* buttonCallback, IDialog* parent)
{
    return new (std::nothrow) CustomPageSizesSecondaryDialog(iconId, title, buttonText, buttonCallback,
                                                             dynamic_cast<plat::mfc::CWnd*>(parent));
}

void DestroyCustomPageSizesSecondaryDialog(ISettingsDialog* dialog)
{
    if (auto* window = dynamic_cast<CustomPageSizesSecondaryDialog*>(dialog))
        window->DeleteThis();
}

} // namespace qelan
