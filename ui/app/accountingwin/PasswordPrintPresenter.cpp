#include "accountingwin/PasswordPrintPresenter.h"

#include <openssl/evp.h>

#include <memory>
#include <string>
#include <string_view>

#include "windows/HelpCallback.h"
#include "toolkit/components/DialogComponent.h"
#include "toolkit/components/FieldComponents.h"
#include "toolkit/components/MainComponents.h"
#include "toolkit/components/Panes.h"
#include "core/UiLog.h"
#include "device/IUserConfig.h"
#include "toolkit/factory/ComponentFactory.h"
#include "toolkit/factory/WindowFactory.h"
#include "presenter/MorvuiPresenter.h"
#include "resources/ResourceManager.h"
#include "resources/UiConstants.h"
#include "settings/IPrinterConfig.h"

namespace {

constexpr unsigned kStackPosition = 101;
const wchar_t kDialogSource[] = L"PasswordPrintDialog";

int LanguageOf(vexa::IPrinterConfig* config)
{
    vexa::IUserConfig* user = config ? config->GetUserConfig() : nullptr;
    return user ? user->GetLanguage() : 0;
}

} // namespace

// ---- rules and digest ----

bool password_print::IsAllowed(wchar_t c)
{
    if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9'))
        return true;
    return c != 0 && std::wstring_view(kSpecials).find(c) != std::wstring_view::npos;
}

bool password_print::Sha512Hex(const std::wstring& password, std::wstring& digest)
{
    // One byte per character: every allowed character lies below 256.
    std::string bytes;
    bytes.reserve(password.size());
    for (wchar_t c : password)
        bytes.push_back(static_cast<char>(static_cast<unsigned>(c) & 0xFFu));
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned length = 0;
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha512(), nullptr) != 1
        || EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1
        || EVP_DigestFinal_ex(context.get(), out, &length) != 1 || length != 64)
        return false;
    static const wchar_t hex[] = L"0123456789abcdef";
    std::wstring text;
    text.reserve(2 * length);
    for (unsigned i = 0; i < length; ++i) {
        text.push_back(hex[out[i] >> 4]);
        text.push_back(hex[out[i] & 0x0F]);
    }
    digest = std::move(text);
    return true;
}

// ---- callbacks ----

int PasswordPrintOkAction::Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent*)
{
    UiLog::Write(UiLog::kTrace, L"PasswordPrintOkAction", L"Executing event");
    if (!m_presenter->IsValid())
        return 2;
    return m_presenter->StorePassword() ? 0 : 2;
}

int PasswordPrintEditBoxCallback::Execute(
    qelan::IStatefulWidget<std::wstring>*, qelan::ChangeEvent<std::wstring>* event)
{
    if (!event || event->reason != 1)
        return 0;
    UiLog::Write(UiLog::kTrace, L"PasswordPrintEditBoxCallback", L"Executing event");
    m_lastText = event->newValue;
    m_presenter->OnPasswordChanged(m_lastText);
    return 0;
}

int PasswordPrintAction::Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent* event)
{
    UiLog::Write(UiLog::kTrace, L"PasswordPrintAction", L"Executing event");
    return m_presenter->CheckPasswordPrint(event);
}

// ---- view ----

PasswordPrintDialog::PasswordPrintDialog(
    qelan::IDialog* parent, const std::wstring& title, qelan::ItemsActionCallback* okAction, int language)
    : m_header(0, 0, title, false, false, true)
    , m_okAction(okAction)
    , m_title(title)
    , m_language(language)
    , m_texts(ResourceManager::GetInstance(language))
    , m_helpAction(std::make_unique<HelpCallback>(language, ui_const::kHelpPasswordPrint))
{
    auto icon = [this](const wchar_t* key) { return m_texts ? m_texts->GetIconId(key) : std::uint16_t(0); };
    m_header.values = { icon(L"icon.general.infoHeaderIcon") };
    const int windowIcon = icon(L"icon.status.printer.ssl.enabled");
    m_frame = std::make_unique<JobWindowFrame>(
        parent, title, windowIcon, windowIcon, m_header, kFirstControlId, m_helpAction.get());
}

PasswordPrintDialog::~PasswordPrintDialog() { Destroy(); }

std::wstring PasswordPrintDialog::Text(const wchar_t* key) const
{
    return m_texts ? m_texts->Text(key) : std::wstring();
}

void PasswordPrintDialog::AddPasswordBox(const std::wstring& label, qelan::TextChangedCallback* callback)
{
    if (qelan::IPane* pane = m_frame->Content())
        m_passwordBox = qelan::CreatePasswordEditBoxDialogComponent(
            pane, kStackPosition, m_frame->NextId(), label, L"", callback);
    if (!m_passwordBox) {
        UiLog::Write(UiLog::kAbsorbed, kDialogSource, L"Could not create ZWK object");
        return;
    }
    m_frame->Advance();
}

void PasswordPrintDialog::AddMargin()
{
    if (qelan::IPane* pane = m_frame->Content()) {
        qelan::CreateMarginDialogComponent(pane, kStackPosition, m_frame->NextId(), 1);
        m_frame->Advance();
    }
}

void PasswordPrintDialog::SetOkEnabled(bool enabled)
{
    // Without a password box only cancel can end the window.
    m_okEnabled = enabled && m_passwordBox;
    if (qelan::ISettingsDialog* dialog = m_frame->Dialog())
        if (qelan::IPushButton* ok = dialog->GetButton(0))
            ok->SetEnabled(m_okEnabled);
}

void PasswordPrintDialog::UpdateWarnings(bool lengthOk, bool charactersOk)
{
    const std::wstring warning1 = ResourceManager::FormatText(Text(L"text.general.password.warning1"), { L"4" });
    const std::wstring warning2 = Text(L"text.general.password.warning2") + password_print::kAllowedText;
    m_warning.clear();
    if (lengthOk && charactersOk) {
        if (m_passwordBox) {
            m_passwordBox->SetName(L"");
            m_passwordBox->HideTooltip();
        }
        SetOkEnabled(true);
        return;
    }
    if (!lengthOk)
        m_warning += warning1 + (charactersOk ? L"" : L"\n");
    if (!charactersOk)
        m_warning += warning2 + (lengthOk ? L"" : L"\n");
    if (m_passwordBox) {
        m_passwordBox->SetName(m_warning);
        m_passwordBox->ShowTooltip();
    }
    SetOkEnabled(false);
}

int PasswordPrintDialog::RunModal(bool inJob)
{
    return m_frame->RunModal(m_okAction, Text(L"text.general.ok"),
        Text(inJob ? L"text.accounting.cancel.print" : L"text.general.cancel"), m_okEnabled);
}

void PasswordPrintDialog::Dispose(unsigned waitMilliseconds)
{
    UiLog::Write(UiLog::kTrace, kDialogSource, L"Disposing PasswordPrintDialog");
    if (m_frame->Dialog() && !m_frame->Close(waitMilliseconds))
        UiLog::Write(UiLog::kAbsorbed, kDialogSource, L"The password window did not come up: not closed");
}

// The frame destroys the window in the form it was created.
void PasswordPrintDialog::Destroy()
{
    m_passwordBox = nullptr;
    m_frame->Destroy();
}

void PasswordPrintDialog::DestroyTopLevel() { Destroy(); }

// ---- presenter ----

PasswordPrintPresenter::PasswordPrintPresenter(
    vexa::IPrinterConfig* config, const std::wstring& title, qelan::IDialog* parent)
    : m_okAction(this), m_view(parent, title, &m_okAction, LanguageOf(config)), m_config(config)
{
}

PasswordPrintPresenter::~PasswordPrintPresenter()
{
    m_view.Destroy();
    m_editCallback.reset();
}

void PasswordPrintPresenter::BuildContent()
{
    if (m_built)
        return;
    m_built = true;
    m_editCallback = std::make_unique<PasswordPrintEditBoxCallback>(this);
    ResourceManager* texts = ResourceManager::GetInstance(LanguageOf(m_config));
    m_view.AddPasswordBox(texts ? texts->Text(L"text.general.password") : std::wstring(), m_editCallback.get());
    for (int i = 0; i < 4; ++i)
        m_view.AddMargin();
}

int PasswordPrintPresenter::Run(bool inJob)
{
    BuildContent();
    int result = 1;
    if (m_guard.BeginRun())
        result = m_view.RunModal(inJob);
    m_guard.EndRun();
    if (m_guard.IsCloseRequested() && result == 0)
        result = 1;
    return result;
}

int PasswordPrintPresenter::RunFromWindow()
{
    const int result = Run(false);
    m_view.Destroy();
    return result;
}

int PasswordPrintPresenter::RunInJob()
{
    const int result = Run(true);
    m_view.DestroyTopLevel();
    return result;
}

void PasswordPrintPresenter::Stop()
{
    UiLog::Write(UiLog::kTrace, L"PasswordPrintPresenter", L"Stopping PasswordPrintPresenter");
    m_guard.RequestClose([this](unsigned wait) { m_view.Dispose(wait); });
}

void PasswordPrintPresenter::OnPasswordChanged(const std::wstring& text)
{
    m_password = text;
    const auto [lengthOk, charactersOk] = Validate();
    m_view.UpdateWarnings(lengthOk, charactersOk);
}

std::pair<bool, bool> PasswordPrintPresenter::Validate() const
{
    bool charactersOk = true;
    for (wchar_t c : m_password)
        charactersOk = charactersOk && password_print::IsAllowed(c);
    return { m_password.size() >= password_print::kMinimumLength, charactersOk };
}

bool PasswordPrintPresenter::IsValid() const
{
    const auto [lengthOk, charactersOk] = Validate();
    return lengthOk && charactersOk;
}

std::pair<bool, std::wstring> PasswordPrintPresenter::HashPassword(const std::wstring& password) const
{
    std::wstring digest;
    const bool ok = m_hash(password, digest) && digest.size() == 128;
    return { ok, ok ? digest : std::wstring() };
}

bool PasswordPrintPresenter::StorePassword()
{
    auto [ok, text] = HashPassword(m_password);
    vexa::IUserConfig* user = m_config ? m_config->GetUserConfig() : nullptr;
    if (!ok || !user) {
        // Never an earlier or an empty digest: the job would go on under a password nobody chose.
        UiLog::Write(
            UiLog::kAbsorbed, L"PasswordPrintPresenter", L"The password digest could not be computed: nothing stored");
        return false;
    }
    m_digest = std::move(text);
    user->SetPasswordDigest(m_digest);
    return true;
}
