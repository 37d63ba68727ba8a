#include "accounting/AccountingDialog.h"

#include "callbacks/HelpCallback.h"
#include "components/DialogComponent.h"
#include "components/ComboComponents.h"
#include "components/FieldComponents.h"
#include "components/MainComponents.h"
#include "components/Panes.h"
#include "core/UiLog.h"
#include "driver/DriverActions.h"
#include "factory/ComponentFactory.h"
#include "factory/WindowFactory.h"
#include "resources/ResourceManager.h"

namespace {

constexpr int kContentPane = 7;
constexpr unsigned kStackPosition = 101;
const wchar_t kHelpTopic[] = L"M131757";
const wchar_t kSource[] = L"AccountingDialog";

} // namespace

AccountingDialog::AccountingDialog(qelan::IDialog* parent, const std::wstring& title,
                                   qelan::ItemsActionCallback* okAction, int language)
    : m_header(0, 0, L"The accounting is complete.\nAll necessary fields are correctly filled.", false, false, true)
    , m_okAction(okAction)
    , m_title(title)
    , m_language(language)
    , m_texts(ResourceManager::GetInstance(language))
    , m_helpAction(std::make_unique<HelpCallback>(language, kHelpTopic))
{
    m_header.values = { m_texts ? m_texts->GetIconId(L"icon.general.infoHeaderIcon") : std::uint16_t(0) };
    const int windowIcon = m_texts ? m_texts->GetIconId(L"icon.accounting.window") : 0;
    if (parent) {
        m_dialog = qelan::CreateStackedSettingsDialog(0, windowIcon, title, {}, {}, parent);
    } else {
        const int appIcon = m_texts ? m_texts->GetIconId(L"icon.application.icon") : 0;
        m_dialog = qelan::CreateTopLevelStackedSettingsDialog(0, windowIcon, title, appIcon, title, {}, {}, nullptr);
        m_topLevel = true;
        if (m_dialog)
            m_dialog->RequestForeground();
    }
    if (!m_dialog)
        return;
    m_cancelAction = std::make_unique<DriverCancelAction>();
    m_dialog->SetCaptionButtonVisible(2, false);
    m_dialog->SetCaptionButtonVisible(3, true);
    m_dialog->SetCaptionButtonCallback(3, m_cancelAction.get());
    m_dialog->SetCaptionButtonVisible(1, true);
    m_dialog->SetCaptionButtonCallback(1, m_helpAction.get());
    qelan::IPane* pane = m_dialog->GetPane(kContentPane);
    // The header band of a stacked window: icon and text of the header item.
    m_headerArea = qelan::CreateAlertAreaDialogComponent(pane, kStackPosition, m_nextId, m_header);
    if (m_headerArea)
        ++m_nextId;
    qelan::CreateMarginDialogComponent(pane, kStackPosition, m_nextId++, 0);
}

AccountingDialog::~AccountingDialog() { Destroy(); }

std::wstring AccountingDialog::Text(const wchar_t* key) const { return m_texts ? m_texts->Text(key) : std::wstring(); }

qelan::ItemList AccountingDialog::ListItems(const std::wstring& value, const std::vector<std::wstring>& values)
{
    qelan::ItemList items;
    items.emplace_back(0, 0, L"", value.empty(), false, true);
    int id = 1;
    for (const std::wstring& text : values)
        items.emplace_back(id++, 0, text, !value.empty() && text == value, false, true);
    return items;
}

void AccountingDialog::AddTextRow(const std::wstring& name, const std::wstring& caption, const std::wstring& value,
                                  qelan::TextChangedCallback* callback, int kind)
{
    qelan::IPane* pane = m_dialog ? m_dialog->GetPane(kContentPane) : nullptr;
    qelan::IEditBoxDialogComponent* box = nullptr;
    if (pane)
        box = kind == 3
            ? qelan::CreatePasswordEditBoxDialogComponent(pane, kStackPosition, m_nextId, caption, value, callback)
            : qelan::CreateEditBoxDialogComponent(pane, kStackPosition, m_nextId, caption, value, callback, kind);
    if (!box) {
        UiLog::Write(1, kSource, L"Could not create ZWK object");
        return;
    }
    ++m_nextId;
    m_components[name] = box;
}

void AccountingDialog::AddEditBox(const std::wstring& name, const std::wstring& caption, const std::wstring& value,
                                  qelan::TextChangedCallback* callback)
{
    AddTextRow(name, caption, value, callback, 0);
}

void AccountingDialog::AddTextArea(const std::wstring& name, const std::wstring& caption, const std::wstring& value,
                                   qelan::TextChangedCallback* callback)
{
    AddTextRow(name, caption, value, callback, 1);
}

void AccountingDialog::AddPasswordBox(const std::wstring& name, const std::wstring& caption,
                                      const std::wstring& value, qelan::TextChangedCallback* callback)
{
    AddTextRow(name, caption, value, callback, 3);
}

void AccountingDialog::AddComboBox(const std::wstring& name, const std::wstring& caption, const std::wstring& value,
                                   const std::vector<std::wstring>& values, qelan::ItemsChangedCallback* callback)
{
    qelan::IPane* pane = m_dialog ? m_dialog->GetPane(kContentPane) : nullptr;
    qelan::IComboBoxDialogComponent* list = nullptr;
    if (pane)
        list = qelan::CreateComboBoxDialogComponent(pane, kStackPosition, m_nextId, callback, false, false);
    if (!list) {
        UiLog::Write(1, kSource, L"Could not create ZWK object");
        return;
    }
    ++m_nextId;
    list->SetItems(ListItems(value, values));
    list->SetLabel(caption, false);
    m_components[name] = list;
}

void AccountingDialog::AddMargin()
{
    if (qelan::IPane* pane = m_dialog ? m_dialog->GetPane(kContentPane) : nullptr)
        qelan::CreateMarginDialogComponent(pane, kStackPosition, m_nextId++, 1);
}

qelan::IDialogComponent* AccountingDialog::GetComponent(const std::wstring& name) const
{
    auto it = m_components.find(name);
    return it == m_components.end() ? nullptr : it->second;
}

int AccountingDialog::GetStatus(const std::wstring& name) const
{
    auto it = m_status.find(name);
    return it == m_status.end() ? -1 : it->second;
}

void AccountingDialog::SetEditText(const std::wstring& name, const std::wstring& text)
{
    if (auto* box = dynamic_cast<qelan::IEditBoxDialogComponent*>(GetComponent(name)))
        box->SetValue(text);
}

void AccountingDialog::ClearValue(const std::wstring& name)
{
    qelan::IDialogComponent* component = GetComponent(name);
    if (auto* box = dynamic_cast<qelan::IEditBoxDialogComponent*>(component))
        box->SetValue(L"");
    else if (auto* list = dynamic_cast<qelan::IComboBoxDialogComponent*>(component))
        list->SetValue({ qelan::Item(0, 0, L"", false) });
}

void AccountingDialog::SetFieldMessage(const std::wstring& name, const std::wstring& text)
{
    qelan::IDialogComponent* component = GetComponent(name);
    if (auto* box = dynamic_cast<qelan::IEditBoxDialogComponent*>(component)) {
        box->SetValue(text);
    } else if (auto* list = dynamic_cast<qelan::IComboBoxDialogComponent*>(component)) {
        list->SetItems({ qelan::Item(0, 0, text, true) });
        list->SetValue({ qelan::Item(0, 0, text, true) });
    }
}

void AccountingDialog::SetEnumList(const std::wstring& name, const std::wstring& value,
                                   const std::vector<std::wstring>& values)
{
    if (auto* list = dynamic_cast<qelan::IComboBoxDialogComponent*>(GetComponent(name)))
        list->SetItems(ListItems(value, values));
}

void AccountingDialog::SetFieldStatus(const std::wstring& name, int code)
{
    qelan::IDialogComponent* component = GetComponent(name);
    if (!component)
        return;
    m_status[name] = code;
    component->SetState(code);
    if (code == 2 || code == 3 || code == 7) {
        component->SetInfoText(Text(L"text.general.accounting.tooltip.mandatory"));
    } else if (code == 4 || code == 5) {
        component->SetInfoText(Text(L"text.general.accounting.tooltip.invalid") + L"\n"
                               + Text(L"text.general.accounting.tooltip.contactAdmin") + L"\n"
                               + Text(L"text.general.accounting.tooltip.checkCAPS"));
    }
}

void AccountingDialog::SetCompletionText(bool complete)
{
    m_header.text = Text(complete ? L"text.accounting.complete.descr" : L"text.accounting.incomplete");
    if (m_headerArea)
        m_headerArea->SetValue({ m_header });
}

int AccountingDialog::RunModal(bool inJob)
{
    if (!m_dialog)
        return 3;
    m_dialog->SetButtonBarVisible(true);
    m_dialog->AddButton(0, m_okAction, 94);
    m_dialog->AddButton(1, m_cancelAction.get(), 95);
    if (qelan::IPushButton* ok = m_dialog->GetButton(0))
        ok->SetItem(qelan::Item(0, 0, Text(L"text.general.ok")));
    if (qelan::IPushButton* cancel = m_dialog->GetButton(1))
        cancel->SetItem(qelan::Item(0, 0, Text(inJob ? L"text.accounting.cancel.print" : L"text.general.cancel")));
    const int result = m_dialog->ShowModal();
    return result == 0 || result == 1 ? result : 3;
}

void AccountingDialog::Dispose(unsigned waitMilliseconds)
{
    UiLog::Write(3, kSource, L"Disposing Accounting Dialog");
    if (m_dialog && !m_dialog->CloseWithin(waitMilliseconds))
        UiLog::Write(1, kSource, L"The accounting window did not come up: not closed");
}

void AccountingDialog::Destroy()
{
    if (m_topLevel) {
        DestroyTopLevel();
        return;
    }
    m_components.clear();
    m_headerArea = nullptr;
    qelan::DestroySettingsDialog(m_dialog);
    m_dialog = nullptr;
}

void AccountingDialog::DestroyTopLevel()
{
    m_components.clear();
    m_headerArea = nullptr;
    qelan::DestroyTopLevelSettingsDialog(m_dialog);
    m_dialog = nullptr;
    m_topLevel = false;
}
