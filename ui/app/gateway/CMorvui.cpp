/*
 * Runs the windows of one print job for the document processor. OpenSoftProofUI makes the page
 * list, the channel and the communication manager as needed; the manager's thread then polls the
 * channel, to which PageEvent, ThumbnailReady, DocumentComplete and Signal post. Those four do
 * nothing until the channel exists, whereas SetCurrentPage may come earlier and makes the page
 * list itself. The manager borrows channel and page list as raw pointers, so both must outlive its
 * thread, which dictates the destructor's order.
 */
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

} // namespace

CMorvui::CMorvui(JobThreadOptions options) : m_options(std::move(options))
{
    UiLog::Write(UiLog::kTrace, kSource, L"Starting session");
}

CMorvui::~CMorvui()
{
    // Stop can block: with the default five-second timeout it waits up to 5 * 3 + 0.5 = 15.5
    // seconds for the thread, then up to 15 more for a callback under way. From inside a close
    // callback it returns false at once, since the thread cannot wait for itself.
    if (m_manager && !m_manager->Stop()) {
        // A window that does not close keeps its thread, and that thread the job's state.
        std::unique_ptr<CommunicationChannel> channel = std::move(m_channel);
        std::unique_ptr<PagesManager> pages = std::move(m_pagesManager);
        // After Abandon returns true the detached thread deletes the manager, perhaps already, so
        // the unique_ptr may only let go of it. On false the thread has finished and the reset
        // below frees it.
        MorvuiCommuncationManager* manager = m_manager.get();
        if (manager->Abandon(std::move(channel), std::move(pages)))
            (void)m_manager.release();
    }
    m_manager.reset();
    {
        std::lock_guard lock(m_answersMutex);
        for (std::thread& thread : m_answers)
            thread.join();
        m_answers.clear();
    }
    // Freed after the manager, whose thread reads them; already null if they were handed over
    // above.
    m_channel.reset();
    m_pagesManager.reset();
    UiLog::Write(UiLog::kTrace, kSource, L"Ending session");
}

void CMorvui::SetModule(plat::HMODULE module) { m_module = module; }

plat::HMODULE CMorvui::GetModule() { return m_module; }

void CMorvui::Release() { delete this; }

void CMorvui::OpenSplash() { UiLog::Write(UiLog::kTrace, kSource, L"UNDER IMPLEMENTATION - Opening splash screen"); }

void CMorvui::CloseSplash() { UiLog::Write(UiLog::kTrace, kSource, L"UNDER IMPLEMENTATION - Closing splash screen"); }

std::int32_t CMorvui::OpenDriverUI(vexa::IPrintSettings* printSettings, vexa::IPrinterConfig* printerConfig,
    const wchar_t* caption, std::int32_t mode)
{
    UiLog::Write(UiLog::kTrace, kSource, L"Opening Driver UI");
    return UIManager::RunDriverUI(printSettings, printerConfig, caption ? caption : L"", mode);
}

void CMorvui::OpenSoftProofUI(std::int32_t mode, vexa::IDocumentSettings* documentSettings,
    vexa::IPrinterConfig* printerConfig, const wchar_t* printerName, ICloseCallback* callback)
{
    UiLog::Write(UiLog::kTrace, kSource, L"Opening SoftProof UI");
    if (!m_pagesManager)
        m_pagesManager = std::make_unique<PagesManager>();
    // The id names the job's thumbnails: a manager that an early start page made has none yet,
    // and without it every thumbnail of the job would be refused.
    if (!m_pagesManager->GetDocumentId())
        m_pagesManager->SetDocumentId(documentSettings ? documentSettings->GetJobFilePrefix() : nullptr);
    if (!m_channel)
        m_channel = std::make_unique<CommunicationChannel>();
    // The gate is opened before a manager is made, because the manager's thread starts in its
    // constructor. An existing manager finds the gate on a later pass.
    const bool accounting = mode == morvui_mode::Accounting;
    if (accounting)
        m_channel->accountingRequestGate.Open();
    else
        m_channel->softProofRequestGate.Open();

    if (!m_manager) {
        m_manager = std::make_unique<MorvuiCommuncationManager>(accounting ? callback : nullptr,
            accounting ? nullptr : callback, m_channel.get(), m_pagesManager.get(), printerConfig, documentSettings,
            mode, printerName ? printerName : L"", m_options);
        return;
    }
    if (accounting) {
        m_manager->SetAccountingCallback(callback);
        return;
    }
    // The swap under the manager's lock settles the race with an ending thread: either the new
    // callback is in place before the result is reported, or false comes back and it is answered
    // below.
    ICloseCallback* previous = nullptr;
    if (m_manager->SetSoftProofCallback(callback, &previous)) {
        // The earlier open is answered (aborted, no outcome) as the new one takes over: its
        // caller waits for an answer that would otherwise never come.
        if (previous && previous != callback) {
            UiLog::Write(
                UiLog::kAbsorbed, kSource, L"A later soft proof request takes over; the earlier one is aborted");
            try {
                previous->OnClosed(3);
            } catch (...) {
                UiLog::Write(UiLog::kAbsorbed, kSource, L"The earlier soft proof request's callback failed");
            }
        }
        return;
    }
    if (!callback)
        return;
    // The job's thread has ended: the new callback hears its result at once.
    const std::int32_t result = m_manager->GetResult();
    std::lock_guard lock(m_answersMutex);
    // Answered on its own thread, so that OnClosed does not run inside the caller's open call.
    m_answers.emplace_back([callback, result] {
        try { // the thread's boundary
            callback->OnClosed(result);
        } catch (...) {
            UiLog::Write(UiLog::kAbsorbed, kSource, L"A soft proof request's callback failed");
        }
    });
}

void CMorvui::PageEvent(std::uint32_t pageNumber)
{
    if (!m_pagesManager || !m_channel)
        return;
    // The page is listed before its event is queued, so it is there when the thread reacts. In a
    // soft-proof job with start page 3, events 1 and 2 are taken without effect and 3 opens the
    // window.
    m_pagesManager->AddPage(pageNumber);
    m_channel->PushPage(pageNumber);
}

void CMorvui::ThumbnailReady(std::uint32_t pageNumber)
{
    if (!m_pagesManager || !m_channel)
        return;
    const std::optional<std::wstring> uniqueId = m_pagesManager->GetDocumentId();
    if (!uniqueId) {
        UiLog::Write(UiLog::kAbsorbed, kSource, L"Cannot add thumbnail, invalid UUID supplied");
        return;
    }
    wchar_t path[300] = {};
    // The naming service refuses an empty id: a shared "_n" path would mix the jobs' thumbnails.
    if (!BuildTempThumbnailPath(path, std::size(path), uniqueId->c_str(), static_cast<int>(uniqueId->size()),
            static_cast<int>(pageNumber))) {
        UiLog::Write(UiLog::kAbsorbed, kSource, L"Cannot add thumbnail, path creation service failed");
        return;
    }
    UiLog::Write(UiLog::kTrace, kSource, std::wstring(L"Registering thumbnail for: ") + path);
    // The event carries only the page number, so the path must be in the page list before the
    // event goes out.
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

// The gate stays open until the communication thread has acted on it, so a request made before a
// window is built is not lost.
void CMorvui::Signal()
{
    if (m_channel)
        m_channel->closeRequestGate.Open();
}

// Kind 0 ignores the flags and reports 1 in every case; kind 1 takes the error icon, other values
// the information icon. Flags 4 with kind 1, for example, reach MessageBoxW as 0x14.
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
