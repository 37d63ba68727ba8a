#include "toolkit/components/TileValueComponents.h"

#include "toolkit/controls/ButtonControls.h"
#include "toolkit/controls/EditControls.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/windows/SettingsDialog.h"

#include "plat/mfc/AfxWnd.h"

#include <algorithm>

namespace qelan {

namespace {

bool StrictlyInside(const RECT& r, plat::POINT p) { return p.x > r.left && p.x < r.right && p.y > r.top && p.y < r.bottom; }

plat::mfc::CWnd* WindowOf(plat::HWND h) { return plat::mfc::CWnd::FromHandle(h); }

// The edit message that answers the character under a client point (low word).
constexpr plat::UINT kCharFromPos = 0x00D7;

} // namespace

int DropDownListValueSelectionCallback::Execute(IStatefulWidget<ItemList>*, ChangeEvent<ItemList>* event)
{
    Item picked = event && !event->newValue.empty() ? event->newValue.back() : Item::Default();
    m_select(picked); // an empty function throws std::bad_function_call
    return 0;
}

// Check box.

CheckBoxComponent::CheckBoxComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                                     const ItemList& items, ItemsChangedCallback* callback)
    : Component(buffer, navigation, id, parent, nullptr)
    , m_items(items)
    , m_callback(callback)
{
}

void CheckBoxComponent::SetValue(ItemList items)
{
    m_items = std::move(items);
    SyncCheckMark();
    if (m_control)
        m_control->SetLabel(GetLabelText());
}

void CheckBoxComponent::SyncCheckMark()
{
    if (m_control)
        m_control->SetChecked(IsCheckBoxUnchecked(m_items));
}

std::wstring CheckBoxComponent::GetLabelText() const
{
    for (const Item& item : m_items)
        if (item.selected)
            return item.text;
    return {};
}

void CheckBoxComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    if (m_control)
        return;
    m_control = new CheckBoxControl(m_buffer, this, [this] { OnToggled(); });
    m_control->Create(GetLabelText(), area, WindowOf(parentWindow), static_cast<plat::UINT>(m_id));
    SyncCheckMark();
}

void CheckBoxComponent::SetRect(const RECT& rect)
{
    Component::SetRect(rect);
    if (m_control)
        m_control->SetRect(rect);
}

void CheckBoxComponent::OnControlRedrawn()
{
    if (m_parent)
        m_parent->Draw();
    for (Control* c : m_controls)
        c->Draw();
}

void CheckBoxComponent::OnClick(plat::POINT)
{
    if (!m_control || !m_enabled)
        return;
    m_control->SetChecked(!m_control->IsChecked());
    m_control->OnClicked();
}

void CheckBoxComponent::OnEnabledChanged()
{
    if (m_control)
        m_control->SetEnabled(m_enabled);
}

void CheckBoxComponent::OnToggled()
{
    const bool checked = m_control && m_control->IsChecked();
    ItemList proposal = m_items;
    for (Item& item : proposal)
        item.selected = false;
    std::size_t pick = checked ? 0 : 1;
    if (pick < proposal.size())
        proposal[pick].selected = true;
    ChangeEvent<ItemList> event { m_items, proposal, 0 };
    // Without a callback nobody can refuse: the click stands.
    if (!m_callback || m_callback->Execute(this, &event) == 0)
        SetValue(proposal);
    else if (m_control)
        m_control->SetChecked(!checked);
}

// Combo box.

ComboBoxComponent::ComboBoxComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                                     const ItemList& items, ItemsChangedCallback* callback)
    : Component(buffer, navigation, id, parent, nullptr)
    , m_items(items)
    , m_callback(callback)
    , m_selection(new DropDownListValueSelectionCallback([this](const Item& item) { SelectItem(item); }))
{
}

ComboBoxComponent::~ComboBoxComponent() { delete m_selection; }

Item ComboBoxComponent::GetCurrentItem() const
{
    Item current = Item::Default();
    for (const Item& item : m_items)
        if (item.selected)
            current = item;
    return current;
}

void ComboBoxComponent::SetValue(ItemList items)
{
    m_items = std::move(items);
    if (m_edit)
        m_edit->SetText(GetCurrentItem().text);
}

void ComboBoxComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    m_editRect = area;
    m_buttonRect = area;
    if (!m_edit) {
        m_edit = new StringEditControl(m_buffer, this,
                                       [this](const std::wstring& text, int reason) { return OnTextCommitted(text, reason); },
                                       false, false);
        m_edit->Create(area, WindowOf(parentWindow), static_cast<plat::UINT>(m_id + 1));
        m_edit->SetText(GetCurrentItem().text);
        m_edit->SetEnabled(true); // editable
        m_edit->SetColorKind(9); // the combo-box colours
        m_edit->SetFrameSides(7);
    }
    if (!m_button) {
        m_button = new BitmapButtonControl(m_buffer, this, m_buttonItem, [this] { OnDropDownButton(); });
        m_button->Create(area.top, area.left, WindowOf(parentWindow), static_cast<plat::UINT>(m_id + 2), 0);
        m_button->SetImageKind(9);
        m_button->SetBorderSides(11);
    }
}

void ComboBoxComponent::SetRect(const RECT& rect)
{
    Component::SetRect(rect);
    // The field and its button keep inside the tile's line when it is lower than ScaleY(20).
    const int h = std::max(0, std::min<int>(ScaleY(20), rect.bottom - rect.top)), w = ScaleY(20);
    int top = (rect.top + rect.bottom - h) / 2, bottom = top + h;
    m_buttonRect = RECT { rect.right - w - 5, top, rect.right - 5, bottom };
    m_editRect = RECT { rect.left, top, rect.right - w - 5, bottom };
    if (m_edit)
        m_edit->SetRect(m_editRect);
    if (m_button)
        m_button->SetRect(m_buttonRect);
}

void ComboBoxComponent::SelectAllText()
{
    if (!m_edit || !m_edit->m_hWnd)
        return;
    m_edit->SendMessage(plat::EM_SETSEL, 0, -1);
    m_edit->SendMessage(plat::EM_SCROLLCARET);
}

void ComboBoxComponent::OnClick(plat::POINT point)
{
    if (m_edit && StrictlyInside(m_editRect, point)) {
        plat::SetFocus(m_edit->m_hWnd);
        plat::LPARAM at = static_cast<plat::LPARAM>(((point.y - m_editRect.top) << 16) | ((point.x - m_editRect.left) & 0xFFFF));
        plat::LRESULT position = m_edit->SendMessage(kCharFromPos, 0, at);
        plat::WPARAM character = static_cast<plat::WPARAM>(position & 0xFFFF);
        m_edit->SendMessage(plat::EM_SETSEL, character, static_cast<plat::LPARAM>(character));
        m_edit->SendMessage(plat::EM_SCROLLCARET);
    } else if (m_button && StrictlyInside(m_buttonRect, point)) {
        m_button->OnClicked();
    }
}

void ComboBoxComponent::OnDoubleClick(plat::POINT point)
{
    if (m_edit && StrictlyInside(m_editRect, point)) {
        plat::SetFocus(m_edit->m_hWnd);
        SelectAllText();
    }
}

bool ComboBoxComponent::TakeFocus(INavigate* from, int direction)
{
    bool taken = false;
    if (!from)
        taken = m_edit && m_edit->TakeFocus(nullptr, direction);
    if (m_edit && (direction == kDown || direction == kUp || direction == kLeft || direction == kRight)) {
        StepSelection(direction);
        return true;
    }
    return taken;
}

void ComboBoxComponent::SelectItem(const Item& item)
{
    ItemList proposal = m_items;
    for (Item& entry : proposal)
        entry.selected = entry == item;
    ChangeEvent<ItemList> event { m_items, proposal, 0 };
    if (!m_callback || m_callback->Execute(this, &event) == 0) {
        m_items = proposal;
        if (m_edit)
            m_edit->SetText(item.text);
    }
    if (m_parent)
        m_parent->SetMouseState(2);
    if (IDialog* dialog = GetDialog()) {
        dialog->ClosePopup();
        if (m_edit && m_edit->m_hWnd)
            plat::SetFocus(m_edit->m_hWnd);
        SelectAllText();
    }
}

void ComboBoxComponent::StepSelection(int direction)
{
    if (m_items.size() <= 1)
        return;
    const Item current = GetCurrentItem();
    std::size_t at = m_items.size();
    for (std::size_t i = 0; i < m_items.size() && at == m_items.size(); ++i)
        if (m_items[i] == current)
            at = i;
    if (at == m_items.size())
        return;
    std::size_t target = at;
    if (direction == kUp || direction == kLeft)
        target = at == 0 ? 0 : at - 1;
    else if (at + 1 < m_items.size())
        target = at + 1;
    else
        return;
    SelectItem(m_items[target]);
    SelectAllText();
}

void ComboBoxComponent::OnDropDownButton()
{
    IDialog* dialog = GetDialog();
    if (!dialog)
        return;
    ActionEvent request;
    request.parentArea = m_parent ? *m_parent->GetRect() : RECT { 0, 0, 0, 0 };
    request.componentRect = m_rect;
    RECT edit {}, button {};
    if (m_edit && m_edit->m_hWnd)
        plat::GetWindowRect(m_edit->m_hWnd, &edit);
    if (m_button && m_button->m_hWnd)
        plat::GetWindowRect(m_button->m_hWnd, &button);
    request.controlRect = RECT { edit.left - 1, edit.top - 1, button.right, edit.bottom + 1 };
    request.dialog = dialog;
    dialog->ShowDropDownList(request, m_items, m_selection);
}

bool ComboBoxComponent::OnTextCommitted(const std::wstring& text, int reason)
{
    ItemList proposal = m_items;
    for (Item& item : proposal)
        item.selected = false;
    proposal.push_back(Item(0, 0, text, true));
    ChangeEvent<ItemList> event { m_items, proposal, reason };
    return !m_callback || m_callback->Execute(this, &event) != 2;
}

} // namespace qelan
