#pragma once
// The accounting window: a header saying whether the accounting is complete, one row per
// accounting field (edit box, text area, masked box or list), OK and cancel (or cancel print).
// Rows are kept by field name; every name-keyed operation does nothing for a name without row.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "accountingwin/JobWindowFrame.h"
#include "toolkit/components/FieldComponents.h"
#include "toolkit/components/Widget.h"

namespace qelan {
class IDialog;
class IDialogComponent;
class IAlertAreaDialogComponent;
} // namespace qelan

class HelpCallback;
class ResourceManager;

class AccountingDialog {
public:
    static constexpr int kFirstControlId = 1300;

    // With a parent the window is its child; without, a top-level window brought to the front.
    AccountingDialog(
        qelan::IDialog* parent, const std::wstring& title, qelan::ItemsActionCallback* okAction, int language);
    ~AccountingDialog();
    AccountingDialog(const AccountingDialog&) = delete;
    AccountingDialog& operator=(const AccountingDialog&) = delete;

    void AddEditBox(const std::wstring& name, const std::wstring& caption, const std::wstring& value,
        qelan::TextChangedCallback* callback);
    void AddTextArea(const std::wstring& name, const std::wstring& caption, const std::wstring& value,
        qelan::TextChangedCallback* callback);
    void AddPasswordBox(const std::wstring& name, const std::wstring& caption, const std::wstring& value,
        qelan::TextChangedCallback* callback);
    void AddComboBox(const std::wstring& name, const std::wstring& caption, const std::wstring& value,
        const std::vector<std::wstring>& values, qelan::ItemsChangedCallback* callback);
    void AddMargin();

    void SetEditText(const std::wstring& name, const std::wstring& text);
    void ClearValue(const std::wstring& name);
    void SetFieldMessage(const std::wstring& name, const std::wstring& text);
    void SetEnumList(const std::wstring& name, const std::wstring& value, const std::vector<std::wstring>& values);
    void SetFieldStatus(const std::wstring& name, int code);
    void SetCompletionText(bool complete);
    // A header of its own in place of the completion text.
    void SetHeaderText(const std::wstring& text);

    // 0 OK, 1 cancel, 3 any other end or no window.
    int RunModal(bool inJob);
    // From another thread: closes the window as a cancel, waiting at most `waitMilliseconds`
    // for it to come up.
    void Dispose(unsigned waitMilliseconds);
    void Destroy();
    void DestroyTopLevel();

    qelan::IDialogComponent* GetComponent(const std::wstring& name) const;
    const std::wstring& GetHeaderText() const { return m_header.text; }
    int GetStatus(const std::wstring& name) const;
    // The list entries a list row shows (the view's form: the value's entry selected).
    static qelan::ItemList ListItems(const std::wstring& value, const std::vector<std::wstring>& values);

private:
    void AddTextRow(const std::wstring& name, const std::wstring& caption, const std::wstring& value,
        qelan::TextChangedCallback* callback, int kind);
    std::wstring Text(const wchar_t* key) const;

    qelan::Item m_header;
    qelan::ItemsActionCallback* m_okAction { nullptr };
    std::wstring m_title;
    std::map<std::wstring, qelan::IDialogComponent*> m_components;
    std::map<std::wstring, int> m_status;
    int m_language { 0 };
    ResourceManager* m_texts { nullptr };
    std::unique_ptr<HelpCallback> m_helpAction;
    std::unique_ptr<JobWindowFrame> m_frame;
};
