#pragma once
// The print password of a job sent to the password-protected box: typed in a masked box,
// checked while typed (length, allowed characters), and kept in the printer's user
// configuration only as the SHA-512 digest of its ISO 8859-1 bytes, in lowercase hexadecimal.
#include <memory>
#include <string>
#include <utility>

#include "accountingwin/JobWindowFrame.h"
#include "accountingwin/WindowCloseGuard.h"
#include "toolkit/components/FieldComponents.h"
#include "toolkit/components/Widget.h"

namespace vexa {
class IPrinterConfig;
}

namespace qelan {
class IDialog;
class IEditBoxDialogComponent;
class IAlertAreaDialogComponent;
} // namespace qelan

class HelpCallback;
class MorvuiPresenter;
class PasswordPrintPresenter;
class ResourceManager;

namespace password_print {
inline constexpr std::size_t kMinimumLength = 4;
// The characters allowed besides a-z, A-Z and 0-9.
inline constexpr wchar_t kSpecials[] = L"!@#$%^&*?-+~/\\,._`'\"=<>[]{}|():;\u00df";
// The allowed characters as the user is shown them.
inline constexpr wchar_t kAllowedText[]
    = L" [a - z] , [A - Z], [0 - 9] !@#$%^&* ? -+~/ \\, ._` ' \" =<>[]{}|():; \u00df ";
bool IsAllowed(wchar_t c);
// SHA-512 over the low byte of every character, as 128 lowercase hexadecimal digits; false
// when the digest cannot be computed.
bool Sha512Hex(const std::wstring& password, std::wstring& digest);
} // namespace password_print

class PasswordPrintOkAction final : public qelan::ItemsActionCallback {
public:
    explicit PasswordPrintOkAction(PasswordPrintPresenter* presenter) : m_presenter(presenter) { }
    // 2 keeps the window open: a password that breaks a rule, or a digest that cannot be stored.
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ActionEvent* event) override;

private:
    PasswordPrintPresenter* m_presenter { nullptr };
};

class PasswordPrintEditBoxCallback final : public qelan::TextChangedCallback {
public:
    explicit PasswordPrintEditBoxCallback(PasswordPrintPresenter* presenter) : m_presenter(presenter) { }
    int Execute(qelan::IStatefulWidget<std::wstring>* source, qelan::ChangeEvent<std::wstring>* event) override;

private:
    std::wstring m_lastText;
    PasswordPrintPresenter* m_presenter { nullptr };
};

// The password-print button of the soft-proof window.
class PasswordPrintAction final : public qelan::ItemsActionCallback {
public:
    explicit PasswordPrintAction(MorvuiPresenter* presenter) : m_presenter(presenter) { }
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ActionEvent* event) override;

private:
    MorvuiPresenter* m_presenter { nullptr };
};

class PasswordPrintDialog {
public:
    static constexpr int kFirstControlId = 1500;

    PasswordPrintDialog(
        qelan::IDialog* parent, const std::wstring& title, qelan::ItemsActionCallback* okAction, int language);
    ~PasswordPrintDialog();
    PasswordPrintDialog(const PasswordPrintDialog&) = delete;
    PasswordPrintDialog& operator=(const PasswordPrintDialog&) = delete;

    void AddPasswordBox(const std::wstring& label, qelan::TextChangedCallback* callback);
    void AddMargin();
    void UpdateWarnings(bool lengthOk, bool charactersOk);
    // 0 OK, 1 cancel, 3 any other end or no window.
    int RunModal(bool inJob);
    void Dispose(unsigned waitMilliseconds);
    void Destroy();
    void DestroyTopLevel();

    qelan::IEditBoxDialogComponent* GetPasswordBox() const { return m_passwordBox; }
    const std::wstring& GetWarningText() const { return m_warning; }
    bool IsOkEnabled() const { return m_okEnabled; }

private:
    std::wstring Text(const wchar_t* key) const;
    void SetOkEnabled(bool enabled);

    qelan::Item m_header;
    qelan::ItemsActionCallback* m_okAction { nullptr };
    std::wstring m_title;
    int m_language { 0 };
    ResourceManager* m_texts { nullptr };
    std::unique_ptr<HelpCallback> m_helpAction;
    std::unique_ptr<JobWindowFrame> m_frame;
    qelan::IEditBoxDialogComponent* m_passwordBox { nullptr };
    std::wstring m_warning;
    bool m_okEnabled { false };
};

class PasswordPrintPresenter {
public:
    PasswordPrintPresenter(vexa::IPrinterConfig* config, const std::wstring& title, qelan::IDialog* parent);
    ~PasswordPrintPresenter();
    PasswordPrintPresenter(const PasswordPrintPresenter&) = delete;
    PasswordPrintPresenter& operator=(const PasswordPrintPresenter&) = delete;

    int RunFromWindow();
    int RunInJob();
    // Stores the digest of the current password; false (nothing stored, logged) when it cannot
    // be computed.
    bool StorePassword();
    void Stop();

    void BuildContent();
    void OnPasswordChanged(const std::wstring& text);
    std::pair<bool, bool> Validate() const;
    bool IsValid() const;
    std::pair<bool, std::wstring> HashPassword(const std::wstring& password) const;

    PasswordPrintDialog& GetView() { return m_view; }
    PasswordPrintOkAction& GetOkAction() { return m_okAction; }
    // A digest computation of the tests' own in place of SHA-512 (null restores it).
    using HashFunction = bool (*)(const std::wstring&, std::wstring&);
    void SetHashFunction(HashFunction hash) { m_hash = hash ? hash : &password_print::Sha512Hex; }

private:
    int Run(bool inJob);

    PasswordPrintOkAction m_okAction;
    PasswordPrintDialog m_view;
    std::unique_ptr<PasswordPrintEditBoxCallback> m_editCallback;
    std::wstring m_password;
    std::wstring m_digest;
    vexa::IPrinterConfig* m_config { nullptr };
    HashFunction m_hash { &password_print::Sha512Hex };
    bool m_built { false };
    WindowCloseGuard m_guard;
};
