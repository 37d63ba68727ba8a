/*
 * Runs a job's accounting or soft-proof dialog on a thread of its own and turns the dialog's
 * result into an open gate. A start call takes m_windowRunning; the new thread builds and runs the
 * dialog, opens closed or abort to match the result, and frees m_windowRunning last. While a
 * dialog runs, its pointer is published under m_published, so page updates and close requests from
 * other threads reach it. A thread that does not end can be handed its own manager and gates,
 * which it then frees itself.
 */
#include "gateway/MorvuiDisplayManager.h"

#include "core/MorvuiException.h"
#include "core/UiLog.h"
#include "device/IUserConfig.h"
#include "resources/ResourceManager.h"
#include "roots/IDocumentSettings.h"
#include "families/IJobSettings.h"
#include "settings/IPrinterConfig.h"

namespace {

const std::wstring kSource = L"MorvuiDisplayManager";
constexpr int kPasswordPrint = 3;
constexpr int kEnglishUs = 17;

vexa::IUserConfig* UserConfig(vexa::IPrinterConfig* printerConfig)
{
    return printerConfig ? printerConfig->GetUserConfig() : nullptr;
}

int Language(vexa::IPrinterConfig* printerConfig)
{
    vexa::IUserConfig* user = UserConfig(printerConfig);
    return user ? user->GetLanguage() : kEnglishUs;
}

// Publishes a dialog for close requests while it runs.
template <class T> class Published {
public:
    Published(std::mutex& mutex, T*& slot, T* value) : m_mutex(mutex), m_slot(slot)
    {
        std::lock_guard lock(m_mutex);
        m_slot = value;
    }
    // Taking the lock waits for a call already using the pointer, so this guard has to end before
    // the dialog it publishes is destroyed.
    ~Published()
    {
        std::lock_guard lock(m_mutex);
        m_slot = nullptr;
    }
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

private:
    std::mutex& m_mutex;
    T*& m_slot;
};

} // namespace

// Logs the exception being handled, whatever it is.
void LogFailure(const wchar_t* source)
{
    try {
        // Rethrows the exception in flight to find its type; outside a catch block there is none
        // and the program would terminate.
        throw;
    } catch (const MorvuiException& error) {
        UiLog::WriteNarrow(UiLog::kAbsorbed, source, error.what());
    } catch (const std::exception& error) {
        UiLog::WriteNarrow(UiLog::kAbsorbed, source, error.what());
    } catch (...) {
        UiLog::Write(UiLog::kAbsorbed, source, L"An unknown failure ended the window");
    }
}

MorvuiDisplayManager::MorvuiDisplayManager(WindowGates& gates, vexa::IPrinterConfig* printerConfig,
    IJobWindows& windows)
    : m_gates(gates), m_printerConfig(printerConfig), m_windows(windows)
{
}

MorvuiDisplayManager::~MorvuiDisplayManager()
{
    // An orphaned thread was detached and is not joinable, so it can destroy the manager without
    // joining itself.
    if (m_thread.joinable())
        m_thread.join();
}

void MorvuiDisplayManager::BeginWindow(int kind)
{
    m_windowKind = kind;
    // The window before has reported; its thread ends at once.
    m_windowRunning.Acquire(std::chrono::hours(1));
    if (m_thread.joinable())
        m_thread.join();
    // Set before the thread is created, so a failed start, which reopens m_windowRunning, also
    // counts as ended in WindowEnded.
    m_started = true;
}

void MorvuiDisplayManager::RunAccountingUI(vexa::IDocumentSettings* documentSettings)
{
    UiLog::Write(UiLog::kTrace, kSource, L"Running the Accounting UI");
    BeginWindow(1);
    try {
        m_thread = std::thread([this, documentSettings] { AccountingThread(documentSettings); });
    } catch (const std::system_error&) {
        UiLog::Write(UiLog::kFailure, kSource, L"Cannot start the accounting window thread");
        // Gives back the gate taken in BeginWindow; without this the next window would wait for a
        // thread that never ran.
        m_windowRunning.Open();
    }
}

void MorvuiDisplayManager::RunSoftProofUI(vexa::IDocumentSettings* documentSettings, const std::wstring& printerName,
    bool secondMode, PagesManager* pages)
{
    UiLog::Write(UiLog::kTrace, kSource, L"Running the Soft Proof UI in separate thread");
    BeginWindow(2);
    try {
        // The name is copied because the caller's string may be gone when the thread reads it;
        // documentSettings and pages are plain pointers and must outlive the thread.
        m_thread = std::thread([this, documentSettings, printerName, secondMode, pages] {
            SoftProofThread(documentSettings, printerName, secondMode, pages);
        });
    } catch (const std::system_error&) {
        UiLog::Write(UiLog::kFailure, kSource, L"Cannot start the soft proof window thread");
        m_windowRunning.Open();
    }
}

void MorvuiDisplayManager::AccountingThread(vexa::IDocumentSettings* documentSettings)
{
    UiLog::Write(UiLog::kTrace, kSource, L"Running the Accounting UI in separate thread");
    int result = 0;
    try {
        const int language = Language(m_printerConfig);
        std::wstring caption;
        std::wstring passwordText;
        {
            ResourceManager::Lease resources(language);
            caption = resources.Text(L"text.general.accounting");
            passwordText = resources.Text(L"text.docBoxDestination.PASSWORD_PRINT");
        }
        const wchar_t* name = documentSettings ? documentSettings->GetDocumentText() : nullptr;
        caption += L" - ";
        caption += name ? name : L"";
        bool ticket = false;
        if (vexa::IJobSettings* job = documentSettings ? documentSettings->GetJobSettings() : nullptr)
            if (const auto* setting = job->getTicketGeneration())
                ticket = setting->getComputedValue();

        std::unique_ptr<IJobDialog> accounting
            = m_windows.MakeAccountingDialog(m_printerConfig, caption, language, ticket);
        vexa::IUserConfig* user = UserConfig(m_printerConfig);
        // A dialog that is not shown counts as accepted. With the flag at 0 and a destination
        // other than 3, no dialog runs, result stays 0 and closed is opened.
        if (user && user->GetAccountingWindowFlag() != 0 && accounting) {
            Published published(m_published, m_accountingDialog, accounting.get());
            result = accounting->Run();
        }
        std::unique_ptr<IJobDialog> password = m_windows.MakePasswordDialog(m_printerConfig, passwordText);
        if (result == 0 && user && user->GetDestination() == kPasswordPrint && user->GetPasswordDigest().empty()
            && password) {
            Published published(m_published, m_passwordDialog, password.get());
            result = password->Run();
        }
    } catch (...) {
        // The thread's boundary: every failure (the data model's too) is logged and ends the
        // window with the failure result; a window that failed never asks for submission.
        LogFailure(L"MorvuiDisplayManager (deep trace driver mode)");
        // A non-zero result already aborts the job and is kept; a 0 left from before the failure
        // would submit it, so it becomes 1.
        if (result == 0) {
            result = 1;
            UiLog::Write(UiLog::kAbsorbed, kSource, L"The accounting window failed, the job is aborted");
        }
    }
    if (result == 0)
        m_gates.closed.Open();
    else
        m_gates.abort.Open();
    EndWindowThread();
}

void MorvuiDisplayManager::SoftProofThread(vexa::IDocumentSettings* documentSettings, std::wstring printerName,
    bool secondMode, PagesManager* pages)
{
    UiLog::Write(UiLog::kTrace, L"UIManager", L"Launch of separate (soft proof) thread started");
    int result = 3;
    try {
        std::unique_ptr<ISoftProofWindow> window
            = m_windows.MakeSoftProof(documentSettings, m_printerConfig, m_gates, printerName, pages, secondMode);
        if (!window)
            throw MorvuiException("The soft proof window could not be built");
        {
            Published published(m_published, m_softProofPresenter, window.get());
            result = window->Run();
        }
        window.reset();
    } catch (...) {
        // The thread's boundary: the window ends with the failure result (3), the job aborts.
        LogFailure(L"MorvuiDisplayManager (deep trace soft proof mode)");
        result = 3;
    }
    UiLog::Write(UiLog::kTrace, L"UIManager", L"Separate (soft proof) thread ended");
    // Results other than 0 and 1, such as the failure's 3, open neither gate here; the end of the
    // thread then shows through m_windowRunning.
    if (result == 0)
        m_gates.closed.Open();
    else if (result == 1)
        m_gates.abort.Open();
    EndWindowThread();
}

void MorvuiDisplayManager::ForwardThumbnail(std::uint32_t page)
{
    // Held through the call so the window cannot be destroyed meanwhile; with no window published
    // the notice is dropped.
    std::lock_guard lock(m_published);
    if (m_softProofPresenter)
        m_softProofPresenter->ThumbnailReady(page);
}

void MorvuiDisplayManager::RefreshPages()
{
    std::lock_guard lock(m_published);
    if (m_softProofPresenter)
        m_softProofPresenter->RefreshPages();
}

bool MorvuiDisplayManager::OnCloseRequest()
{
    std::lock_guard lock(m_published);
    switch (m_windowKind) {
    case 1: {
        UiLog::Write(UiLog::kTrace, kSource, L"Close requested of the accounting UI");
        bool told = false;
        // The dialogs run one after the other, so at most one pointer is set; before the first or
        // between the two the answer is false. Close must not wait for Run to return, since
        // withdrawing the pointer needs the lock held here.
        for (IJobDialog* dialog : { m_accountingDialog, m_passwordDialog })
            if (dialog) {
                dialog->Close();
                told = true;
            }
        return told;
    }
    case 2:
        UiLog::Write(UiLog::kTrace, kSource, L"Close requested of the soft proof UI");
        if (!m_softProofPresenter)
            return false;
        UiLog::Write(UiLog::kTrace, kSource, L"Close requested of the soft proof UI2");
        m_softProofPresenter->Close();
        return true;
    default:
        return false;
    }
}

bool MorvuiDisplayManager::WaitForWindow(std::chrono::milliseconds timeout)
{
    if (!m_windowRunning.Acquire(timeout))
        return false;
    if (m_thread.joinable())
        m_thread.join();
    return true;
}

// m_started tells a finished window from the initial state, in which the gate is open too.
bool MorvuiDisplayManager::WindowEnded() const { return m_started && m_windowRunning.IsOpen(); }

void MorvuiDisplayManager::Orphan(std::unique_ptr<MorvuiDisplayManager> display, std::unique_ptr<WindowGates> gates)
{
    if (!display)
        return;
    MorvuiDisplayManager& self = *display;
    std::unique_lock lock(self.m_orphanMutex);
    // EndWindowThread opens the gate under this same lock. Either the thread has yet to get there
    // and will find the pointers stored below, or it has passed that point and can be joined.
    if (!self.m_windowRunning.IsOpen() && self.m_thread.joinable()) {
        self.m_thread.detach();
        self.m_orphanedGates = std::move(gates);
        self.m_orphanedSelf = std::move(display);
        return;
    }
    lock.unlock(); // the thread has ended: joined and freed here
}

void MorvuiDisplayManager::EndWindowThread()
{
    // Declared outside the locked block so that the manager, which contains the mutex, is
    // destroyed after the lock is released. Both stay null when nothing was orphaned.
    std::unique_ptr<MorvuiDisplayManager> self;
    std::unique_ptr<WindowGates> gates;
    {
        std::lock_guard lock(m_orphanMutex);
        m_windowRunning.Open();
        self = std::move(m_orphanedSelf);
        gates = std::move(m_orphanedGates);
    }
    // An orphaned manager and its gates are freed here; nothing of them is touched after.
}
