#include "toolkit/components/DialogComponent.h"

#include "toolkit/components/ButtonEvent.h"
#include "toolkit/controls/ButtonControls.h"
#include "toolkit/controls/DialogControls.h"
#include "toolkit/controls/StaticControls.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/Metrics.h"
#include "toolkit/windows/SettingsDialog.h"

#include "plat/mfc/AfxWnd.h"

#include <algorithm>

namespace qelan {

namespace {

plat::mfc::CWnd* Wnd(plat::HWND window) { return plat::mfc::CWnd::FromHandle(window); }

// Entry 0 stands for checked, 1 for unchecked: checked unless the last selected entry is 1.
bool CountsAsChecked(const ItemList& items)
{
    int last = -1;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].selected)
            last = static_cast<int>(i);
    return last != 1;
}

} // namespace

// Base row.

DialogComponent::DialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent)
    : Component(buffer, navigation, id, parent, nullptr)
{
    m_controlId = id * 256 + 2;
}

DialogComponent::~DialogComponent() = default;

void DialogComponent::SetState(int state)
{
    if (state == 6) {
        OnStateChanged(1);
        return;
    }
    m_rowState = state;
    if (m_labelControl)
        m_labelControl->SetState(state);
    OnStateChanged(state);
}

void DialogComponent::SetIcon(int imageId)
{
    m_iconId = imageId;
    if (m_labelControl)
        m_labelControl->SetIcon(imageId);
}

void DialogComponent::SetLabel(const std::wstring& text, bool indented)
{
    m_label = text;
    m_indented = indented;
    if (m_labelControl)
        m_labelControl->SetLabelText(text, indented);
}

void DialogComponent::SetVerticalCentering(bool on)
{
    m_verticalCentering = on;
    if (m_labelControl)
        m_labelControl->SetVerticalCentering(on);
}

void DialogComponent::SetInfoText(const std::wstring& text)
{
    m_infoText = text;
    if (m_labelControl)
        m_labelControl->SetInfoText(text);
}

void DialogComponent::SetIconLowered(bool on)
{
    m_iconLowered = on;
    if (m_labelControl)
        m_labelControl->SetIconLowered(on);
}

int DialogComponent::GetLabelWidth() { return m_labelControl ? m_labelControl->GetLabelWidth() : -1; }
void DialogComponent::SetLabelColumnWidth(int width)
{
    if (m_labelControl)
        m_labelControl->SetLabelColumnWidth(width);
}
void DialogComponent::SetValueColumnWidth(int width)
{
    if (m_labelControl)
        m_labelControl->SetValueColumnWidth(width);
}
int DialogComponent::GetTotalWidth() { return m_labelControl ? m_labelControl->GetTotalWidth() : -1; }
int DialogComponent::GetValueColumnLeft() { return m_labelControl ? m_labelControl->GetValueColumnLeft() : 0; }
int DialogComponent::GetValueColumnWidth() { return m_labelControl ? m_labelControl->GetValueColumnWidth() : 0; }

int DialogComponent::GetPreferredHeight()
{
    if (!m_visible)
        return 0;
    return GetMetrics().thumbHeight + 2 * 1 + 4 + 4;
}

void DialogComponent::DestroyControls()
{
    delete m_labelControl; // leaves the control list itself
    m_labelControl = nullptr;
}

void DialogComponent::SetRect(const RECT& rect)
{
    Component::SetRect(rect);
    if (m_labelControl)
        m_labelControl->SetRect(rect);
}

void DialogComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    m_labelControl = new DialogControl(m_buffer, this);
    m_labelControl->SetInfoText(m_infoText);
    if (m_labelControl->Create(L"", area, Wnd(parentWindow), static_cast<plat::UINT>(m_id * 256 + 1))) {
        m_labelControl->SetState(m_rowState);
        m_labelControl->SetIcon(m_iconId);
        m_labelControl->SetLabelText(m_label, m_indented);
        m_labelControl->SetIconLowered(m_iconLowered);
        m_labelControl->SetVerticalCentering(m_verticalCentering);
    } else {
        DestroyControls();
    }
}

void DialogComponent::OnControlRedrawn()
{
    for (qelan::Control* c : m_controls)
        c->Draw();
}

void DialogComponent::ApplyStateFlags(int state, bool disableOnSix)
{
    m_enabled = true;
    OnEnabledChanged();
    m_flag3 = m_flag4 = false;
    if (state == 1 || (disableOnSix && state == 6)) {
        m_enabled = false;
        OnEnabledChanged();
    } else if (state == 3) {
        m_flag3 = true;
    } else if (state == 4) {
        m_flag4 = true;
    }
}

void DialogComponent::PassMarksTo(Control* control)
{
    if (!control)
        return;
    control->SetStateFlag3(m_flag3);
    control->SetStateFlag4(m_flag4);
}

// Radio button row.

RadioButtonDialogComponent::RadioButtonDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                                       Component* parent, ItemsChangedCallback* callback)
    : DialogComponent(buffer, navigation, id, parent)
    , m_callback(callback)
    , m_selected(Item::Default())
{
}

ItemList RadioButtonDialogComponent::GetValue()
{
    if (m_radio)
        return (m_radio->IsChecked() && !m_items.empty()) ? ItemList { m_items.front() } : ItemList {};
    return m_selected == Item::Default() ? ItemList {} : ItemList { m_selected };
}

void RadioButtonDialogComponent::SetValue(ItemList value)
{
    m_selected = value.empty() ? Item::Default() : value.front();
    if (m_radio)
        m_radio->SetChecked(!value.empty());
}

void RadioButtonDialogComponent::SetItems(ItemList items)
{
    m_items = std::move(items);
    m_selected = (!m_items.empty() && m_items.front().selected) ? m_items.front() : Item::Default();
    if (m_radio)
        m_radio->SetChecked(!(m_selected == Item::Default()));
}

int RadioButtonDialogComponent::GetPreferredHeight() { return 8 + 8 + ScaleX(13); }

int RadioButtonDialogComponent::GetPreferredValueWidth()
{
    if (!m_radio)
        return ScaleX(160);
    return std::max(ScaleX(160), m_radio->MeasureTextWidth() + 10 + ScaleX(13));
}

void RadioButtonDialogComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    DialogComponent::Create(parentWindow, area);
    if (m_radio)
        return;
    m_radio = new RadioButtonControl(m_buffer, this, [this] { OnClicked(); });
    int left = area.left + ScaleX(14);
    RECT r { left, area.top + 8, left + GetPreferredValueWidth(), area.bottom - 8 };
    m_radio->Create(m_items.empty() ? std::wstring() : m_items.front().text, r, Wnd(parentWindow),
                    static_cast<plat::UINT>(GetControlId()));
    m_radio->SetChecked(!(m_selected == Item::Default()));
    PassMarksTo(m_radio);
}

void RadioButtonDialogComponent::SetRect(const RECT& rect)
{
    DialogComponent::SetRect(rect);
    if (m_radio)
        m_radio->SetRect(RECT { rect.left + GetValueColumnLeft(), rect.top + 8, rect.right - ScaleX(8), rect.bottom - 8 });
}

void RadioButtonDialogComponent::OnClicked()
{
    bool checked = m_radio->IsChecked();
    ChangeEvent<ItemList> event;
    event.newValue = (checked && !m_items.empty()) ? ItemList { m_items.front() } : ItemList {};
    event.oldValue = m_selected == Item::Default() ? ItemList {} : ItemList { m_selected };
    int answer = m_callback->Execute(static_cast<IRadioButtonDialogComponent*>(this), &event);
    if (answer != 0)
        m_radio->SetChecked(!checked);
    else if (!checked)
        m_selected = Item::Default();
    else if (!m_items.empty())
        m_selected = m_items.front();
    Navigate(this, kTab);
    m_radio->TakeFocus(this, kTab);
}

void RadioButtonDialogComponent::OnEnabledChanged()
{
    if (m_radio)
        m_radio->SetEnabled(m_enabled);
}

void RadioButtonDialogComponent::DestroyControls()
{
    delete m_radio;
    m_radio = nullptr;
}

void RadioButtonDialogComponent::OnStateChanged(int state)
{
    ApplyStateFlags(state, false);
    PassStateTo(m_radio);
}

// Check box row.

CheckBoxDialogComponent::CheckBoxDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                                 Component* parent, ItemsChangedCallback* callback)
    : DialogComponent(buffer, navigation, id, parent)
    , m_callback(callback)
{
}

ItemList CheckBoxDialogComponent::GetValue()
{
    return (!m_items.empty() && CountsAsChecked(m_items)) ? m_items : ItemList {};
}

void CheckBoxDialogComponent::SetValue(ItemList value)
{
    if (m_items.empty())
        m_items = { value.empty() ? Item::Default(0) : value.front(), Item::Default(1), Item::Default(2) };
    m_items = SelectCheckBoxState(m_items, value.empty() ? 1 : 0);
    if (m_check)
        m_check->SetChecked(!value.empty());
}

void CheckBoxDialogComponent::SetItems(ItemList items)
{
    m_items = std::move(items);
    if (m_check)
        m_check->SetChecked(CountsAsChecked(m_items));
}

int CheckBoxDialogComponent::GetPreferredHeight() { return 8 + 8 + ScaleX(13); }

int CheckBoxDialogComponent::CaptionWidth() { return m_check ? m_check->MeasureTextWidth() + 10 + ScaleX(13) : 0; }

int CheckBoxDialogComponent::GetPreferredValueWidth()
{
    if (!m_check)
        return ScaleX(160);
    return std::max(ScaleX(160), CaptionWidth());
}

void CheckBoxDialogComponent::CreateCheck(plat::HWND parentWindow, const RECT& area)
{
    if (m_check)
        return;
    m_check = new CheckBoxControl(m_buffer, this, [this] { OnClicked(); });
    int left = area.left + ScaleX(14);
    RECT r { left, area.top + 8, left + GetPreferredValueWidth(), area.bottom - 8 };
    m_check->Create(
        GetSelectedCheckBoxItem(m_items).text, r, Wnd(parentWindow), static_cast<plat::UINT>(GetControlId()));
    m_check->SetChecked(CountsAsChecked(m_items));
    PassMarksTo(m_check);
}

void CheckBoxDialogComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    DialogComponent::Create(parentWindow, area);
    CreateCheck(parentWindow, area);
}

void CheckBoxDialogComponent::SetRect(const RECT& rect)
{
    DialogComponent::SetRect(rect);
    if (m_check)
        m_check->SetRect(RECT { rect.left + GetValueColumnLeft(), rect.top + 8, rect.right - ScaleX(8), rect.bottom - 8 });
}

void CheckBoxDialogComponent::OnClicked()
{
    if (m_check) {
        bool checked = m_check->IsChecked();
        ItemList next = SelectCheckBoxState(m_items, checked ? 0 : 1);
        ChangeEvent<ItemList> event;
        event.newValue = checked ? ItemList { GetSelectedCheckBoxItem(next) } : ItemList {};
        event.oldValue = (!m_items.empty() && CountsAsChecked(m_items)) ? ItemList { GetSelectedCheckBoxItem(m_items) }
                                                                        : ItemList {};
        int answer = m_callback->Execute(static_cast<ICheckBoxDialogComponent*>(this), &event);
        if (answer != 0)
            m_check->SetChecked(ToggleCheckValue(checked));
        else
            SetValue(event.newValue);
    }
    Navigate(this, kTab);
    if (m_check)
        m_check->TakeFocus(this, kTab);
}

void CheckBoxDialogComponent::OnEnabledChanged()
{
    if (m_check)
        m_check->SetEnabled(m_enabled);
}

void CheckBoxDialogComponent::DestroyControls()
{
    delete m_check;
    m_check = nullptr;
}

void CheckBoxDialogComponent::OnStateChanged(int state)
{
    ApplyStateFlags(state, true);
    PassStateTo(m_check);
}

// Check box with illustration.

void CheckBoxWithIllustrationDialogComponent::SetValue(ItemList value)
{
    m_items = value;
    if (m_check)
        m_check->SetChecked(CountsAsChecked(value));
}

void CheckBoxWithIllustrationDialogComponent::SetIllustration(std::vector<std::uint16_t> imageIds)
{
    m_imageIds = std::move(imageIds);
    if (m_illustration)
        m_illustration->SetImages(m_imageIds);
}

void CheckBoxWithIllustrationDialogComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    DialogComponent::Create(parentWindow, area);
    CreateCheck(parentWindow, area);
    if (m_illustration)
        return;
    m_illustration = new IllustrationControl(m_buffer, this);
    m_illustration->Create(area.top + 1, area.right - 46, Wnd(parentWindow), static_cast<plat::UINT>(GetControlId() + 1));
    m_illustration->SetImages(m_imageIds);
}

void CheckBoxWithIllustrationDialogComponent::SetRect(const RECT& rect)
{
    DialogComponent::SetRect(rect);
    Widget::SetVisible(true);
    // The check box ends where the picture begins.
    const int pictureLeft = rect.right - 2 * ScaleX(8) - ScaleX(142) - 5;
    if (m_check)
        m_check->SetRect(RECT { rect.left + GetValueColumnLeft(), rect.top + 8, pictureLeft, rect.bottom - 8 });
    if (m_illustration)
        m_illustration->SetRect(RECT { pictureLeft, rect.top + 5, rect.right - ScaleX(8), rect.bottom - 5 });
}

int CheckBoxWithIllustrationDialogComponent::GetPreferredHeight()
{
    int tallest = m_illustration ? m_illustration->GetContentHeight() : 0;
    return ScaleX(8) + 5 + std::max(ScaleY(98), tallest);
}

int CheckBoxWithIllustrationDialogComponent::GetPreferredValueWidth()
{
    int caption = m_check ? CaptionWidth() : 0;
    int picture = m_illustration ? m_illustration->GetContentWidth() : 0;
    return std::max(ScaleX(160), caption + picture);
}

void CheckBoxWithIllustrationDialogComponent::DestroyControls()
{
    CheckBoxDialogComponent::DestroyControls();
    delete m_illustration;
    m_illustration = nullptr;
}

void CheckBoxWithIllustrationDialogComponent::OnClicked()
{
    if (!m_check)
        return;
    bool checked = m_check->IsChecked();
    ChangeEvent<ItemList> event;
    event.oldValue = m_items;
    event.newValue = SelectCheckBoxState(m_items, checked ? 0 : 1);
    auto* self = static_cast<ICheckBoxWithIllustrationDialogComponent*>(this);
    int answer = m_callback->Execute(static_cast<IStatefulWidget<ItemList>*>(self), &event);
    if (answer != 0)
        m_check->SetChecked(ToggleCheckValue(checked));
    else
        SetValue(event.newValue);
}

void CheckBoxWithIllustrationDialogComponent::OnEnabledChanged()
{
    CheckBoxDialogComponent::OnEnabledChanged();
    if (m_illustration)
        m_illustration->SetEnabled(m_enabled);
}

// Button row.

ButtonDialogComponent::ButtonDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                             Component* parent, ItemsActionCallback* callback)
    : DialogComponent(buffer, navigation, id, parent)
    , m_callback(callback)
{
}

void ButtonDialogComponent::SetItems(ItemList items)
{
    if (!items.empty())
        m_item = items.front();
}

int ButtonDialogComponent::GetPreferredHeight() { return ScaleX(24) + 8; }
int ButtonDialogComponent::GetPreferredValueWidth() { return 2 * ScaleX(86) + 16; }

void ButtonDialogComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    DialogComponent::Create(parentWindow, area);
    if (m_button)
        return;
    m_button = new PushButtonControl(m_buffer, this, m_item, [this] { OnClicked(); });
    m_button->Create(area.top, area.left, Wnd(parentWindow), static_cast<plat::UINT>(GetControlId()), 0);
    m_button->SetItem(m_item);
    PassMarksTo(m_button);
}

void ButtonDialogComponent::SetRect(const RECT& rect)
{
    DialogComponent::SetRect(rect);
    if (m_button) {
        int x = rect.left + GetValueColumnLeft();
        m_button->SetRect(RECT { x, rect.top + 4, x + GetPreferredValueWidth(), rect.bottom - 4 });
    }
}

void ButtonDialogComponent::OnClicked()
{
    ActionEvent event;
    event.dialog = GetDialog();
    m_callback->Execute(static_cast<IButtonDialogComponent*>(this), &event);
}

void ButtonDialogComponent::OnEnabledChanged()
{
    if (m_button)
        m_button->SetEnabled(m_enabled);
}

void ButtonDialogComponent::DestroyControls()
{
    delete m_button;
    m_button = nullptr;
}

void ButtonDialogComponent::OnStateChanged(int state)
{
    ApplyStateFlags(state, false);
    PassStateTo(m_button);
}

// Static text row.

StaticTextDialogComponent::StaticTextDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                                     Component* parent, const std::wstring& text, int style)
    : DialogComponent(buffer, navigation, id, parent)
    , m_textValue(text)
    , m_style(style)
{
}

void StaticTextDialogComponent::SetValue(std::wstring text)
{
    m_textValue = std::move(text);
    if (m_textControl) {
        m_textControl->SetText(m_textValue);
        m_textControl->Redraw();
    }
}

void StaticTextDialogComponent::SetRect(const RECT& rect)
{
    DialogComponent::SetRect(rect);
    if (m_textControl)
        m_textControl->SetRect(rect);
}

void StaticTextDialogComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    DialogComponent::Create(parentWindow, area);
    if (m_textControl)
        return;
    m_textControl = new StaticTextControl(m_buffer, this, m_textValue, m_style, false);
    if (m_textControl->Create(area, Wnd(parentWindow), static_cast<plat::UINT>(m_id * 256 + 1))) {
        m_textControl->SetIndent(ScaleX(20));
        m_textControl->SetText(m_textValue);
    }
}

int StaticTextDialogComponent::GetPreferredValueWidth() { return m_style == 6 ? ScaleX(168) : ScaleX(350); }

int StaticTextDialogComponent::GetPreferredHeight()
{
    return m_textControl ? m_textControl->GetPreferredHeight(GetPreferredValueWidth()) : ScaleY(16);
}

// Header, group header, alert rows.

void HeaderDialogComponent::SetItems(ItemList items)
{
    if (!items.empty())
        m_item = items.front();
}

int HeaderDialogComponent::GetPreferredValueWidth() { return 2 * ScaleX(86) + 16; }
int HeaderDialogComponent::GetPreferredHeight() { return ScaleX(24) + 16; }

void GroupHeaderDialogComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    auto* header = new GroupHeaderControl(m_buffer, this);
    m_labelControl = header;
    if (header->Create(L"", area, Wnd(parentWindow), static_cast<plat::UINT>(m_id * 256 + 1)))
        header->SetLabelText(m_label, false);
    else
        DestroyControls();
}

int GroupHeaderDialogComponent::GetPreferredHeight() { return m_visible ? ScaleY(20) : 0; }

int AlertDialogComponent::GetPreferredValueWidth() { return 2 * ScaleX(86) + 16; }
int AlertDialogComponent::GetPreferredHeight() { return ScaleX(24) + 24; }

AlertAreaDialogComponent::AlertAreaDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                                   Component* parent, const Item& item)
    : DialogComponent(buffer, navigation, id, parent)
    , m_item(item)
{
}

void AlertAreaDialogComponent::SetValue(Item item)
{
    m_item = std::move(item);
    if (m_alert) {
        ShowItem();
        m_alert->Redraw();
    }
}

void AlertAreaDialogComponent::ShowItem()
{
    m_alert->SetIcon(m_item.values.empty() ? 0 : m_item.values.front());
    m_alert->SetLabelText(m_item.text, false);
}

void AlertAreaDialogComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    if (m_alert)
        return;
    m_alert = new (std::nothrow) AlertAreaDialogControl(m_buffer, this);
    if (!m_alert)
        return;
    if (m_alert->Create(L"", area, Wnd(parentWindow), static_cast<plat::UINT>(m_id * 256 + 1)))
        ShowItem();
}

void AlertAreaDialogComponent::SetRect(const RECT& rect)
{
    Component::SetRect(rect);
    if (m_alert)
        m_alert->SetRect(rect);
}

int AlertAreaDialogComponent::GetPreferredHeight() { return m_alert ? m_alert->GetPreferredHeight() : 120; }

// Push button in a pane.

PushButtonComponent::PushButtonComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
    Component* parent, const Item& item, ItemsActionCallback* callback)
    : Component(buffer, navigation, id, parent, nullptr), m_item(item), m_callback(callback)
{
}

void PushButtonComponent::OnClicked()
{
    if (!m_callback)
        return;
    ActionEvent event = ButtonClickEvent(*this, *GetRect(), m_button ? m_button->m_hWnd : nullptr);
    m_callback->Execute(static_cast<IPushButton*>(this), &event);
}

void PushButtonComponent::SetValue(ItemList items)
{
    if (!items.empty())
        SetItem(items.front());
}

void PushButtonComponent::SetItem(const Item& item)
{
    m_item = item;
    if (m_button)
        m_button->SetItem(item);
}

void PushButtonComponent::SetItemText(const std::wstring& text)
{
    m_item.text = text;
    if (m_button)
        m_button->SetItem(m_item);
}

void PushButtonComponent::SetState(int state)
{
    m_state = state;
    if (m_button)
        m_button->SetDrawState(state);
}

void PushButtonComponent::SetEnabledAsync(bool enabled)
{
    RunOnWindowThread([this, enabled] { SetEnabled(enabled); });
}

void PushButtonComponent::SetFocus()
{
    m_focusOnCreate = true;
    if (m_button && m_button->m_hWnd)
        m_button->SetFocus();
}

void PushButtonComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    // The skin follows the kind of the settings window the button sits in.
    if (auto* settings = dynamic_cast<SettingsDialog*>(GetDialog()))
        m_buttonType = settings->GetKind();
    if (m_button)
        return;
    m_button = new PushButtonControl(m_buffer, this, m_item, [this] { OnClicked(); });
    m_button->Create(area.top, area.left, Wnd(parentWindow), static_cast<plat::UINT>(GetControlId()), m_buttonType);
    m_button->SetDrawState(m_state);
    if (m_focusOnCreate && m_button->m_hWnd) {
        m_button->SetFocus();
        SetKeyboardMode(true);
    }
}

const RECT* PushButtonComponent::GetRect()
{
    m_measured = m_rect;
    if (m_button)
        m_measured.right = m_measured.left + m_button->GetWidth();
    return &m_measured;
}

int PushButtonComponent::GetWidth() { return m_button ? m_button->GetWidth() : ScaleX(86); }

int PushButtonComponent::GetHeight() { return m_button ? m_button->GetHeight() : ScaleX(24); }

void PushButtonComponent::Redraw()
{
    if (m_button)
        m_button->Redraw();
}

void PushButtonComponent::PostRedraw()
{
    if (m_button)
        m_button->PostRedraw();
}

void PushButtonComponent::SetRect(const RECT& rect)
{
    Component::SetRect(rect);
    if (m_button)
        m_button->SetRect(rect);
}

int PushButtonComponent::GetPreferredWidth(plat::Gdiplus::Graphics* graphics)
{
    return m_button ? m_button->GetPreferredWidth(graphics) : ScaleX(86);
}

void PushButtonComponent::OnEnabledChanged()
{
    if (m_button)
        m_button->SetEnabled(m_enabled);
}

} // namespace qelan
