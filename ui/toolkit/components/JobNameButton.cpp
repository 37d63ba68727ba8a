#include "toolkit/components/JobNameButton.h"

#include "toolkit/controls/JobNameControls.h"
#include "toolkit/graphics/Dpi.h"

#include "plat/Controls.h"

#include <new>

namespace qelan {

JobNameButtonComponent::JobNameButtonComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                               Component* parent, JobNameCallback* callback)
    : Component(buffer, navigation, id, parent, nullptr)
    , m_callback(callback)
{
}

void JobNameButtonComponent::SetValue(ItemList items)
{
    if (!items.empty())
        SetJobName(items.front().text);
}

void JobNameButtonComponent::SetJobName(const std::wstring& name)
{
    if (&name != &m_name)
        m_name = name;
    if (m_button)
        m_button->SetJobName(m_name);
    if (m_edit)
        m_edit->SetJobNameText(m_name);
}

void JobNameButtonComponent::SetDrawState(int state)
{
    if (m_button)
        m_button->SetDrawState(state);
}

int JobNameButtonComponent::GetDrawState() { return m_button ? m_button->GetDrawState() : 5; }

void JobNameButtonComponent::SetRect(const RECT& rect)
{
    m_rect = rect;
    bool editing = m_button && m_button->IsEditing();
    if (m_button) {
        RECT b = rect;
        if (editing)
            b.left += ScaleX(220);
        m_button->SetRect(b);
    }
    if (m_edit)
        m_edit->SetRect(RECT { rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1 });
}

void JobNameButtonComponent::ApplyVisibility()
{
    Component::ApplyVisibility();
    if (m_edit)
        m_edit->SetVisible(false); // shown only while editing
}

void JobNameButtonComponent::OnControlRedrawn()
{
    if (m_edit && m_edit->IsVisible())
        m_edit->Draw();
}

void JobNameButtonComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    auto* parent = plat::mfc::CWnd::FromHandle(parentWindow);
    if (!m_button) {
        m_button = new (std::nothrow) JobNameButtonControl(m_buffer, this, [this] { OnButtonClicked(); });
        if (m_button) {
            m_button->CreateAt(m_name, plat::POINT { area.left, area.top }, parent, static_cast<plat::UINT>(m_id * 256 + 2));
            m_button->SetJobName(m_name);
        }
    }
    if (!m_edit) {
        m_edit = new (std::nothrow) JobNameEditControl(
            m_buffer, this, [this](const std::wstring& text, int reason) { return OnEditCommitted(text, reason); });
        if (m_edit) {
            m_edit->Create(area, parent, static_cast<plat::UINT>(m_id * 256 + 3));
            m_edit->SetJobNameText(m_name);
            m_edit->SetVisible(false);
        }
    }
}

void JobNameButtonComponent::OnButtonClicked()
{
    m_savedName = m_name;
    RECT r = m_rect;
    if (m_button) {
        m_button->SetEditing(true);
        m_button->SetRect(RECT { r.right, r.top, r.right, r.bottom });
    }
    if (m_edit) {
        m_edit->SetRect(r);
        m_edit->SetVisible(true);
        plat::SetFocus(m_edit->m_hWnd);
        m_edit->SetSel(0, -1);
        m_edit->SendMessage(plat::EM_SCROLLCARET);
    }
}

bool JobNameButtonComponent::OnEditCommitted(const std::wstring& text, int reason)
{
    ChangeEvent<std::wstring> event { L"", text, reason, nullptr, static_cast<IWidget*>(this) };
    if (reason == kCommitEscape) {
        event.oldValue = m_savedName;
        SetJobName(m_savedName);
    }
    if (m_callback && m_callback->Execute(this, &event) != 0)
        return true; // editing goes on
    if (m_button) {
        m_button->SetRect(m_rect);
        m_button->SetEditing(false);
    }
    if (m_edit)
        m_edit->SetVisible(false);
    return false;
}

void JobNameButtonComponent::OnEnabledChanged()
{
    if (m_button)
        m_button->SetEnabled(IsEnabled());
}

} // namespace qelan
