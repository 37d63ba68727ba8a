#pragma once
// The accounting values of a print job: one row per field of the printer's accounting
// configuration. A value goes to the configuration when the user leaves an edit box or picks a
// list entry; the configuration accepts or refuses it, and the rows that depend on a field wait
// (disabled) until that field holds an accepted value.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "accountingwin/AccountingDialog.h"
#include "accountingwin/WindowCloseGuard.h"
#include "toolkit/components/Widget.h"

namespace vexa {
class IAccountingConfig;
class IField;
} // namespace vexa

namespace qelan {
class IDialog;
}

class AccountingPresenter;
class MorvuiPresenter;

class AccountingOKAction final : public qelan::ItemsActionCallback {
public:
    AccountingOKAction(vexa::IAccountingConfig* config, int language, bool completionRequired,
        AccountingPresenter* presenter, MorvuiPresenter* opener);
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ActionEvent* event) override;

private:
    vexa::IAccountingConfig* m_config { nullptr };
    int m_language { 0 };
    bool m_completionRequired { false };
    AccountingPresenter* m_presenter { nullptr };
    MorvuiPresenter* m_opener { nullptr };
};

class AccountingEditBoxCallback final : public qelan::TextChangedCallback {
public:
    static constexpr std::size_t kMaximumLength = 255;
    AccountingEditBoxCallback(AccountingPresenter* presenter, std::wstring name);
    // Kind 2 (focus left) and 3 (Enter) hand the text to the configuration.
    int Execute(qelan::IStatefulWidget<std::wstring>* source, qelan::ChangeEvent<std::wstring>* event) override;

private:
    std::wstring m_lastText;
    AccountingPresenter* m_presenter { nullptr };
    std::wstring m_name;
};

class AccountingComboBoxCallback final : public qelan::ItemsChangedCallback {
public:
    AccountingComboBoxCallback(AccountingPresenter* presenter, std::wstring name, qelan::ItemList entries);
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ChangeEvent<qelan::ItemList>* event) override;
    void ReplaceEntries(qelan::ItemList entries);

    // The entries the callback matches a selection against: position 0 empty, then the values.
    static qelan::ItemList Entries(const std::vector<std::wstring>& values);

private:
    qelan::ItemList m_entries;
    std::wstring m_name;
    AccountingPresenter* m_presenter { nullptr };
    int m_remembered { -1 };
};

class AccountingPresenter {
public:
    // Field status codes handed to the rows.
    enum Status {
        Accepted = 0,
        ReadOnly = 1,
        MandatoryMissing = 3,
        MandatoryInvalid = 4,
        OptionalInvalid = 5,
        Waiting = 6,
        Mandatory = 7
    };

    AccountingPresenter(vexa::IAccountingConfig* config, bool jobMode, bool completionRequired,
        const std::wstring& title, int language, MorvuiPresenter* opener, qelan::IDialog* parent);
    ~AccountingPresenter();
    AccountingPresenter(const AccountingPresenter&) = delete;
    AccountingPresenter& operator=(const AccountingPresenter&) = delete;

    // 0 OK, 1 cancel, 3 other end or no window.
    int RunFromWindow();
    // As RunFromWindow as a top-level window; OK stores the values in the printer's registry.
    int RunInJob();
    // From another thread: ends a running window as a cancel, or the coming run before it shows.
    void Stop();
    void CommitValues();
    void RevertValues();
    bool IsComplete() const;
    bool IsReadyForOK() const;
    // The printer validates jobs but its accounting could not be read: nothing can be accepted.
    bool IsUnreadable() const;
    void ApplyFieldValue(const std::wstring& name, const std::wstring& text);

    bool TakeLastEntryRejected();
    void ClearLastEntryRejected() { m_lastEntryRejected = false; }
    bool IsLastEntryRejected() const { return m_lastEntryRejected; }
    AccountingDialog& GetView() { return *m_view; }
    // Builds the rows without running the window (the run does it first).
    void Build();

private:
    void BuildFields();
    void CreateFieldWidget(vexa::IField* field);
    void RefreshField(vexa::IField* field);
    void ApplyValue(vexa::IField* field, const std::wstring& text);
    void PropagateToDependents(vexa::IField* field, bool ok);
    void BlockDependent(vexa::IField* field, const std::wstring& parentCaption);
    void RefreshEnumList(vexa::IField* field);
    void ShowOnDeviceField(vexa::IField* field);
    void ShowClearTypeField(vexa::IField* field);
    void ShowConfigurationError();
    std::wstring Text(const wchar_t* key) const;
    int Run(bool inJob);

    vexa::IAccountingConfig* m_config { nullptr };
    AccountingOKAction m_okAction;
    std::unique_ptr<AccountingDialog> m_view;
    std::map<std::wstring, std::unique_ptr<AccountingComboBoxCallback>> m_listCallbacks;
    std::vector<std::unique_ptr<AccountingEditBoxCallback>> m_editCallbacks;
    bool m_jobMode { false };
    bool m_lastEntryRejected { false };
    int m_language { 0 };
    // The window the accounting window opens from (null in a job): its notices are centred on it.
    qelan::IDialog* m_parent { nullptr };
    bool m_built { false };
    WindowCloseGuard m_guard;
};
