#include "gateway/CMorvui.h"

#include <string>

#include "core/MorvuiException.h"
#include "core/UiLog.h"
#include "foundation/ModuleNaming.h"
#include "gateway/UIManager.h"
#include "plat/WinUser.h"
#include "device/IUserConfig.h"
#include "roots/IDocumentSettings.h"
#include "settings/IPrinterConfig.h"

namespace {

const std::wstring kSource = L"Morvui gateway";
constexpr int kEnglishUs = 17;
// The answers of a closed window.
constexpr std::int32_t kSubmit = 0;
constexpr std::int32_t kAbort = 1;
constexpr int kPasswordPrint = 3;

// The accounting window shows the accounting dialog when the processor asked for it in the
// user configuration, and the password dialog for a password-protected document box without a
// stored password. Without a user configuration it has nothing to show; a configuration that
// cannot be read counts as needing a window.
bool NeedsAccountingWindow(vexa::IPrinterConfig* printerConfig)
{
    try {
        vexa::IUserConfig* user = printerConfig ? printerConfig->GetUserConfig() : nullptr;
        if (!user)
            return false;
        return user->GetAccountingWindowFlag() != 0
            || (user->GetDestination() == kPasswordPrint && user->GetPasswordDigest().empty());
    } catch (...) {
        return true;
    }
}

} // namespace

CMorvui::CMorvui() { UiLog::Write(3, kSource, L"Starting session"); }

CMorvui::~CMorvui()
{
    {
        std::lock_guard lock(m_answersMutex);
        for (std::thread& thread : m_answers)
            thread.join();
        m_answers.clear();
    }
    m_channel.reset();
    m_pagesManager.reset();
    UiLog::Write(3, kSource, L"Ending session");
}

void CMorvui::SetModule(plat::HMODULE module) { m_module = module; }

plat::HMODULE CMorvui::GetModule() { return m_module; }

void CMorvui::Release() { delete this; }

void CMorvui::OpenSplash() { UiLog::Write(3, kSource, L"UNDER IMPLEMENTATION - Opening splash screen"); }

void CMorvui::CloseSplash() { UiLog::Write(3, kSource, L"UNDER IMPLEMENTATION - Closing splash screen"); }

std::int32_t CMorvui::OpenDriverUI(vexa::IPrintSettings* printSettings, vexa::IPrinterConfig* printerConfig,
    const wchar_t* caption, std::int32_t mode)
{
    UiLog::Write(3, kSource, L"Opening Driver UI");
    return UIManager::RunDriverUI(printSettings, printerConfig, caption ? caption : L"", mode);
}

void CMorvui::OpenSoftProofUI(std::int32_t mode, vexa::IDocumentSettings* documentSettings,
    vexa::IPrinterConfig* printerConfig, const wchar_t*, ICloseCallback* callback)
{
    UiLog::Write(3, kSource, L"Opening SoftProof UI");
    if (!m_pagesManager) {
        m_pagesManager = std::make_unique<PagesManager>();
        m_pagesManager->SetDocumentId(documentSettings ? documentSettings->GetJobFilePrefix() : nullptr);
    }
    if (!m_channel)
        m_channel = std::make_unique<CommunicationChannel>();
    const bool accounting = mode == morvui_mode::Accounting;
    if (accounting)
        m_channel->accountingRequestGate.Open();
    else
        m_channel->softProofRequestGate.Open();

    // The accounting and soft-proof windows are not part of this library yet. An accounting
    // request that needs neither of its dialogs is answered "submit", as the accounting window
    // answers when it has nothing to show; any request that needs a window is answered "abort",
    // so that no job is submitted unseen. The answer comes on a thread of its own, as a closing
    // window's does.
    std::int32_t answer = kAbort;
    if (accounting && !NeedsAccountingWindow(printerConfig)) {
        UiLog::Write(3, kSource, L"Neither the accounting nor the password window is needed");
        answer = kSubmit;
    } else {
        UiLog::Write(0, kSource,
            accounting ? L"The accounting window cannot be made, the job is aborted"
                       : L"The soft proof window cannot be made, the job is aborted");
    }
    if (!callback)
        return;
    std::lock_guard lock(m_answersMutex);
    m_answers.emplace_back([callback, answer] { callback->OnClosed(answer); });
}

void CMorvui::PageEvent(std::uint32_t pageNumber)
{
    if (!m_pagesManager || !m_channel)
        return;
    m_pagesManager->AddPage(pageNumber);
    m_channel->PushPage(pageNumber);
}

void CMorvui::ThumbnailReady(std::uint32_t pageNumber)
{
    if (!m_pagesManager || !m_channel)
        return;
    const std::optional<std::wstring> uniqueId = m_pagesManager->GetDocumentId();
    if (!uniqueId) {
        UiLog::Write(1, kSource, L"Cannot add thumbnail, invalid UUID supplied");
        return;
    }
    wchar_t path[300] = {};
    if (!BuildTempThumbnailPath(path, std::size(path), uniqueId->c_str(), 1, static_cast<int>(pageNumber))) {
        UiLog::Write(1, kSource, L"Cannot add thumbnail, path creation service failed");
        return;
    }
    UiLog::Write(3, kSource, std::wstring(L"Registering thumbnail for: ") + path);
    m_pagesManager->SetThumbnailPath(pageNumber, path);
    m_channel->PushThumbnail(pageNumber);
}

void CMorvui::SetCurrentPage(std::uint32_t pageNumber)
{
    if (!m_pagesManager)
        m_pagesManager = std::make_unique<PagesManager>();
    m_pagesManager->SetStartPage(static_cast<std::int32_t>(pageNumber));
}

void CMorvui::DocumentComplete()
{
    if (!m_pagesManager || !m_channel)
        return;
    m_pagesManager->SetDocumentComplete();
    m_channel->documentCompleteGate.Open();
}

void CMorvui::Signal()
{
    if (m_channel)
        m_channel->closeRequestGate.Open();
}

std::int32_t CMorvui::ShowMessageBox(std::int32_t kind, const wchar_t* caption, const wchar_t* text,
    std::uint32_t flags)
{
    const wchar_t* shownCaption = caption ? caption : L"";
    const wchar_t* shownText = text ? text : L"";
    if (kind == 0) {
        UIManager::ShowWarningBox(shownCaption, shownText, kEnglishUs);
        return 1;
    }
    const plat::UINT icon = kind == 1 ? plat::MB_ICONERROR : plat::MB_ICONINFORMATION;
    return plat::MessageBoxW(nullptr, shownText, shownCaption, flags | icon);
}
