#include "accountingwin/AccountingPresenter.h"

#include <exception>

#include "accounting/AccountingExceptions.h"
#include "accounting/IAccountingConfig.h"
#include "accounting/JobAccounting.h"
#include "core/UiLog.h"
#include "toolkit/factory/WindowFactory.h"
#include "presenter/MorvuiPresenter.h"
#include "resources/ResourceManager.h"
#include "view/DialogActions.h"

// ---- callbacks ----

AccountingOKAction::AccountingOKAction(vexa::IAccountingConfig* config, int language, bool completionRequired,
    AccountingPresenter* presenter, MorvuiPresenter* opener)
    : m_config(config)
    , m_language(language)
    , m_completionRequired(completionRequired)
    , m_presenter(presenter)
    , m_opener(opener)
{
}

int AccountingOKAction::Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent* event)
{
    UiLog::Write(UiLog::kTrace, L"AccountingOKAction", L"Executing event");
    // Whether or not completion is asked for, a job whose accounting could not be read stays.
    if (m_presenter->IsUnreadable())
        return 2;
    if (m_presenter->IsReadyForOK()) {
        m_presenter->ClearLastEntryRejected();
        return 0;
    }
    if (!m_completionRequired)
        return m_presenter->TakeLastEntryRejected() ? 2 : 0;
    if (!m_opener)
        return 2;
    m_opener->OpenAccountingWindow(event);
    if (!m_presenter->IsReadyForOK())
        return 2;
    m_presenter->ClearLastEntryRejected();
    return 0;
}

AccountingEditBoxCallback::AccountingEditBoxCallback(AccountingPresenter* presenter, std::wstring name)
    : m_presenter(presenter), m_name(std::move(name))
{
}

int AccountingEditBoxCallback::Execute(qelan::IStatefulWidget<std::wstring>*, qelan::ChangeEvent<std::wstring>* event)
{
    if (!event || (event->reason != 2 && event->reason != 3))
        return 0;
    UiLog::Write(UiLog::kTrace, L"AccountingEditBoxCallback", L"Executing event");
    if (event->newValue.size() > kMaximumLength)
        return 2;
    m_lastText = event->newValue;
    m_presenter->ApplyFieldValue(m_name, m_lastText);
    // Enter keeps the text handed to the configuration on screen, as leaving the box does.
    return 0;
}

AccountingComboBoxCallback::AccountingComboBoxCallback(
    AccountingPresenter* presenter, std::wstring name, qelan::ItemList entries)
    : m_entries(std::move(entries)), m_name(std::move(name)), m_presenter(presenter)
{
}

qelan::ItemList AccountingComboBoxCallback::Entries(const std::vector<std::wstring>& values)
{
    qelan::ItemList entries;
    entries.emplace_back(0, 0, L"", true, false, true);
    int id = 1;
    for (const std::wstring& text : values)
        entries.emplace_back(id++, 0, text, true, false, true);
    return entries;
}

void AccountingComboBoxCallback::ReplaceEntries(qelan::ItemList entries)
{
    m_entries = std::move(entries);
    m_remembered = -1;
}

int AccountingComboBoxCallback::Execute(
    qelan::IStatefulWidget<qelan::ItemList>*, qelan::ChangeEvent<qelan::ItemList>* event)
{
    UiLog::Write(UiLog::kTrace, L"AccountingComboBoxCallback", L"Executing event");
    if (event && !event->newValue.empty()) {
        const qelan::Item& chosen = event->newValue.front();
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            if (m_entries[i] == chosen)
                m_remembered = static_cast<int>(i);
    }
    if (m_remembered < 0) {
        UiLog::Write(UiLog::kAbsorbed, L"AccountingComboCallback",
            L"Could not retrieve selected value. Behaviour beyond this point is undefined!");
        return 2;
    }
    m_presenter->ApplyFieldValue(m_name, m_entries[static_cast<std::size_t>(m_remembered)].text);
    return 0;
}

// ---- presenter ----

AccountingPresenter::AccountingPresenter(vexa::IAccountingConfig* config, bool jobMode, bool completionRequired,
    const std::wstring& title, int language, MorvuiPresenter* opener, qelan::IDialog* parent)
    : m_config(config)
    , m_okAction(config, language, completionRequired, this, opener)
    , m_view(std::make_unique<AccountingDialog>(parent, title, &m_okAction, language))
    , m_jobMode(jobMode)
    , m_language(language)
    , m_parent(parent)
{
}

AccountingPresenter::~AccountingPresenter()
{
    m_view.reset();
    m_listCallbacks.clear();
    m_editCallbacks.clear();
}

std::wstring AccountingPresenter::Text(const wchar_t* key) const
{
    ResourceManager* texts = ResourceManager::GetInstance(m_language);
    return texts ? texts->Text(key) : std::wstring();
}

int AccountingPresenter::Run(bool inJob)
{
    Build();
    int result = 1;
    if (m_guard.BeginRun())
        result = m_view->RunModal(inJob);
    else
        UiLog::Write(UiLog::kTrace, L"AccountingPresenter", L"Closed before it was shown");
    m_guard.EndRun();
    // A close request that came while the window ended counts as a cancel of the job.
    if (m_guard.IsCloseRequested() && result == 0)
        result = 1;
    return result;
}

int AccountingPresenter::RunFromWindow()
{
    const int result = Run(false);
    m_view->Destroy();
    return result;
}

int AccountingPresenter::RunInJob()
{
    const int result = Run(true);
    if (result == 0 && m_config)
        m_config->StoreValues();
    m_view->DestroyTopLevel();
    return result;
}

void AccountingPresenter::Stop()
{
    UiLog::Write(UiLog::kTrace, L"Accounting Presenter", L"Stopping Accounting Presenter");
    m_guard.RequestClose([this](unsigned wait) { m_view->Dispose(wait); });
}

void AccountingPresenter::CommitValues()
{
    if (m_config)
        m_config->CommitValues();
}

void AccountingPresenter::RevertValues()
{
    if (m_config)
        m_config->RestoreValues();
}

bool AccountingPresenter::IsComplete() const { return !m_config || !m_config->IsAlwaysRequiredFieldEmpty(); }

bool AccountingPresenter::IsReadyForOK() const
{
    return !m_config
        || !(m_config->IsAccountingRequired() && (IsUnreadable() || m_config->IsAlwaysRequiredFieldEmpty()));
}

bool AccountingPresenter::IsUnreadable() const
{
    return vexa::JobAccountingOf(m_config) == vexa::JobAccounting::Unreadable;
}

bool AccountingPresenter::TakeLastEntryRejected()
{
    const bool rejected = m_lastEntryRejected;
    m_lastEntryRejected = false;
    return rejected;
}

void AccountingPresenter::Build()
{
    if (m_built)
        return;
    m_built = true;
    BuildFields();
    if (IsUnreadable()) {
        UiLog::Write(UiLog::kAbsorbed, L"AccountingPresenter",
            L"The accounting of the printer could not be read: the job cannot be accounted");
        // The text names the printer's host, which the window does not know: the gap closes.
        std::wstring text
            = ResourceManager::FormatText(Text(L"text.general.error.cannotRetrieveAccountingConfiguration"), { L"" });
        for (std::size_t gap; (gap = text.find(L"  ")) != std::wstring::npos;)
            text.erase(gap, 1);
        m_view->SetHeaderText(text);
        return;
    }
    m_view->SetCompletionText(IsComplete());
}

void AccountingPresenter::BuildFields()
{
    if (m_config) {
        try {
            const std::vector<const wchar_t*> names = m_config->GetFieldIds();
            for (const wchar_t* name : names)
                CreateFieldWidget(m_config->GetField(name));
            const std::vector<const wchar_t*> roots = m_config->GetTopLevelFieldIds();
            for (const wchar_t* name : roots)
                RefreshField(m_config->GetField(name));
        } catch (const vexa::FieldNotFound&) {
            ShowConfigurationError();
        }
    }
    m_view->AddMargin();
}

void AccountingPresenter::CreateFieldWidget(vexa::IField* field)
{
    const std::wstring name = field->GetId();
    const int type = field->GetType();
    if (type == vexa::IField::TypeText || type == vexa::IField::TypeTextArea || type == vexa::IField::TypePassword) {
        m_editCallbacks.push_back(std::make_unique<AccountingEditBoxCallback>(this, name));
        auto* callback = m_editCallbacks.back().get();
        if (type == vexa::IField::TypeText)
            m_view->AddEditBox(name, field->GetCaption(), field->GetCurrentValue(), callback);
        else if (type == vexa::IField::TypeTextArea)
            m_view->AddTextArea(name, field->GetCaption(), field->GetCurrentValue(), callback);
        else
            m_view->AddPasswordBox(name, field->GetCaption(), field->GetCurrentValue(), callback);
    } else if (type == vexa::IField::TypeEnum) {
        const std::vector<std::wstring> values = field->GetEnumValues();
        auto callback
            = std::make_unique<AccountingComboBoxCallback>(this, name, AccountingComboBoxCallback::Entries(values));
        auto* raw = callback.get();
        m_listCallbacks[name] = std::move(callback);
        m_view->AddComboBox(name, field->GetCaption(), field->GetCurrentValue(), values, raw);
    } else {
        UiLog::Write(UiLog::kAbsorbed, L"AccountingPresenter", L"Unsupported field type - field not created.");
    }
}

void AccountingPresenter::RefreshField(vexa::IField* field)
{
    const std::wstring value = field->GetCurrentValue();
    bool ok = false;
    if (field->GetRequired() == vexa::IField::RequiredOnDevice) {
        ShowOnDeviceField(field);
    } else if (field->HasClear() && !m_jobMode) {
        ShowClearTypeField(field);
    } else {
        int status = Accepted;
        if (field->GetRequired() == vexa::IField::RequiredAlways)
            status = m_jobMode && value.empty() ? MandatoryMissing : Mandatory;
        m_view->SetFieldStatus(field->GetId(), status);
        RefreshEnumList(field);
        m_view->SetEditText(field->GetId(), value);
        ok = !value.empty();
    }
    PropagateToDependents(field, ok);
}

void AccountingPresenter::PropagateToDependents(vexa::IField* field, bool ok)
{
    const std::vector<std::wstring> dependents = field->GetDependentFields();
    for (const std::wstring& name : dependents) {
        vexa::IField* dependent = nullptr;
        try {
            dependent = m_config->GetField(name.c_str());
        } catch (const vexa::FieldNotFound&) {
            ShowConfigurationError();
            continue;
        }
        if (ok) {
            RefreshField(dependent);
            continue;
        }
        if (dependent->GetRequired() == vexa::IField::RequiredAlways)
            m_view->SetFieldStatus(name, m_jobMode ? MandatoryMissing : Mandatory);
        BlockDependent(dependent, field->GetCaption());
    }
}

void AccountingPresenter::BlockDependent(vexa::IField* field, const std::wstring& parentCaption)
{
    m_view->SetFieldStatus(field->GetId(), Waiting);
    if (field->GetType() != vexa::IField::TypePassword)
        m_view->SetFieldMessage(field->GetId(), Text(L"text.accounting.first.define") + L": " + parentCaption);
    PropagateToDependents(field, false);
}

void AccountingPresenter::RefreshEnumList(vexa::IField* field)
{
    if (field->GetMetadataType() != vexa::IField::MetadataEnum)
        return;
    try {
        const std::vector<std::wstring> values = field->GetEnumValues();
        auto it = m_listCallbacks.find(field->GetId());
        if (it != m_listCallbacks.end())
            it->second->ReplaceEntries(AccountingComboBoxCallback::Entries(values));
        m_view->SetEnumList(field->GetId(), field->GetCurrentValue(), values);
    } catch (const vexa::InvalidEnumValues&) {
        ShowConfigurationError();
    }
}

void AccountingPresenter::ShowOnDeviceField(vexa::IField* field)
{
    m_view->SetFieldStatus(field->GetId(), ReadOnly);
    if (field->GetType() != vexa::IField::TypePassword)
        m_view->SetFieldMessage(field->GetId(), Text(L"text.general.accounting.onDeviceFieldTypeMessage"));
}

void AccountingPresenter::ShowClearTypeField(vexa::IField* field)
{
    m_view->SetFieldStatus(field->GetId(), ReadOnly);
    if (field->GetType() != vexa::IField::TypePassword)
        m_view->SetFieldMessage(field->GetId(), Text(L"text.general.accounting.clearFieldTypeMessage"));
}

void AccountingPresenter::ShowConfigurationError()
{
    UiLog::Write(UiLog::kAbsorbed, L"AccountingPresenter", L"The accounting configuration is corrupted");
    const std::wstring message = Text(L"text.warning.accountingConfigCorrupted") + L"<BR/><BR/>"
        + Text(L"text.warning.contactQelTallyHubAdmin");
    DriverOKAction ok;
    qelan::IWarningDialog* warning = qelan::CreateWarningDialog(
        Text(L"text.general.error.communicationError"), message, {}, Text(L"text.general.ok"), &ok, m_parent);
    if (!warning)
        return;
    warning->ShowModal();
    qelan::DestroyWarningDialog(warning);
}

void AccountingPresenter::ApplyFieldValue(const std::wstring& name, const std::wstring& text)
{
    vexa::IField* field = nullptr;
    try {
        field = m_config->GetField(name.c_str());
    } catch (const vexa::FieldNotFound&) {
        ShowConfigurationError();
        return;
    }
    if (text == field->GetCurrentValue())
        return;
    ApplyValue(field, text);
    m_view->SetCompletionText(IsComplete());
}

void AccountingPresenter::ApplyValue(vexa::IField* field, const std::wstring& text)
{
    bool accepted = true;
    try {
        field->SetCurrentValue(text.c_str());
    } catch (const vexa::InvalidCurrentValue&) {
        accepted = false;
    } catch (const vexa::InvalidCurrentValueID&) {
        accepted = false;
    }
    const bool empty = text.empty();
    if (!accepted || empty)
        field->Reset();
    const std::wstring name = field->GetId();
    if (field->GetRequired() == vexa::IField::RequiredAlways) {
        if (empty && m_jobMode) {
            m_view->SetFieldStatus(name, MandatoryMissing);
            m_lastEntryRejected = true;
        } else if (accepted || empty) {
            m_view->SetFieldStatus(name, Mandatory);
            m_lastEntryRejected = false;
        } else {
            m_view->SetFieldStatus(name, MandatoryInvalid);
            m_view->ClearValue(name);
            m_lastEntryRejected = true;
        }
    } else if (accepted) {
        m_view->SetFieldStatus(name, Accepted);
        m_lastEntryRejected = false;
    } else {
        m_view->SetFieldStatus(name, OptionalInvalid);
        m_view->ClearValue(name);
        m_lastEntryRejected = true;
    }
    // An emptied parent holds no value its dependents could follow.
    PropagateToDependents(field, accepted && !empty);
}
