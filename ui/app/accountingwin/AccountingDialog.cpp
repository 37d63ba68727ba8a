#include "accountingwin/AccountingDialog.h"

#include "windows/HelpCallback.h"
#include "toolkit/components/DialogComponent.h"
#include "toolkit/components/ComboComponents.h"
#include "toolkit/components/FieldComponents.h"
#include "toolkit/components/MainComponents.h"
#include "toolkit/components/Panes.h"
#include "core/UiLog.h"
#include "toolkit/factory/ComponentFactory.h"
#include "toolkit/factory/WindowFactory.h"
#include "resources/ResourceManager.h"
#include "resources/UiConstants.h"

namespace {

constexpr unsigned kStackPosition = 101;
const wchar_t kSource[] = L"AccountingDialog";

} // namespace

AccountingDialog::AccountingDialog(
    qelan::IDialog* parent, const std::wstring& title, qelan::ItemsActionCallback* okAction, int language)
    : m_header(0, 0, L"The accounting is complete.\nAll necessary fields are correctly filled.", false, false, true)
    , m_okAction(okAction)
    , m_title(title)
    , m_language(language)
    , m_texts(ResourceManager::GetInstance(language))
    , m_helpAction(std::make_unique<HelpCallback>(language, ui_const::kHelpAccounting))
{
    auto icon = [this](const wchar_t* key) { return m_texts ? m_texts->GetIconId(key) : std::uint16_t(0); };
    m_header.values = { icon(L"icon.general.infoHeaderIcon") };
    m_frame = std::make_unique<JobWindowFrame>(parent, title, icon(L"icon.accounting.window"),
        icon(L"icon.application.icon"), m_header, kFirstControlId, m_helpAction.get());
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
    qelan::IPane* pane = m_frame->Content();
    const int id = m_frame->NextId();
    qelan::IEditBoxDialogComponent* box = nullptr;
    if (pane)
        box = kind == 3
            ? qelan::CreatePasswordEditBoxDialogComponent(pane, kStackPosition, id, caption, value, callback)
            : qelan::CreateEditBoxDialogComponent(pane, kStackPosition, id, caption, value, callback, kind);
    if (!box) {
        UiLog::Write(UiLog::kAbsorbed, kSource, L"Could not create ZWK object");
        return;
    }
    m_frame->Advance();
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

void AccountingDialog::AddPasswordBox(const std::wstring& name, const std::wstring& caption, const std::wstring& value,
    qelan::TextChangedCallback* callback)
{
    AddTextRow(name, caption, value, callback, 3);
}

void AccountingDialog::AddComboBox(const std::wstring& name, const std::wstring& caption, const std::wstring& value,
    const std::vector<std::wstring>& values, qelan::ItemsChangedCallback* callback)
{
    qelan::IPane* pane = m_frame->Content();
    qelan::IComboBoxDialogComponent* list = nullptr;
    if (pane)
        list = qelan::CreateComboBoxDialogComponent(pane, kStackPosition, m_frame->NextId(), callback, false, false);
    if (!list) {
        UiLog::Write(UiLog::kAbsorbed, kSource, L"Could not create ZWK object");
        return;
    }
    m_frame->Advance();
    list->SetItems(ListItems(value, values));
    list->SetLabel(caption, false);
    m_components[name] = list;
}

void AccountingDialog::AddMargin()
{
    if (qelan::IPane* pane = m_frame->Content()) {
        qelan::CreateMarginDialogComponent(pane, kStackPosition, m_frame->NextId(), 1);
        m_frame->Advance();
    }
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

void AccountingDialog::SetEnumList(
    const std::wstring& name, const std::wstring& value, const std::vector<std::wstring>& values)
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
    m_frame->SetHeader(m_header);
}

void AccountingDialog::SetHeaderText(const std::wstring& text)
{
    m_header.text = text;
    m_frame->SetHeader(m_header);
}

int AccountingDialog::RunModal(bool inJob)
{
    return m_frame->RunModal(
        m_okAction, Text(L"text.general.ok"), Text(inJob ? L"text.accounting.cancel.print" : L"text.general.cancel"));
}

void AccountingDialog::Dispose(unsigned waitMilliseconds)
{
    UiLog::Write(UiLog::kTrace, kSource, L"Disposing Accounting Dialog");
    if (m_frame->Dialog() && !m_frame->Close(waitMilliseconds))
        UiLog::Write(UiLog::kAbsorbed, kSource, L"The accounting window did not come up: not closed");
}

// The frame destroys the window in the form it was created.
void AccountingDialog::Destroy()
{
    m_components.clear();
    m_frame->Destroy();
}

void AccountingDialog::DestroyTopLevel() { Destroy(); }
