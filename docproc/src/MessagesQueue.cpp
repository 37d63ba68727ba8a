#include "docproc/MessagesQueue.h"

#include "docproc/JobOutcome.h"
#include "docproc/Logger.h"
#include "plat/Errors.h"
#include "plat/Process.h"
#include "plat/Spooler.h"
#include "plat/Sync.h"
#include "plat/Text.h"

namespace {

constexpr const wchar_t* ClassName = L"DocProcClass";

void LogError(const wchar_t* message)
{
    docproc::GetLogger().LogNumber(docproc::SourceDocProcSpaced, message, plat::GetLastError(), 1);
}

void Log(const wchar_t* message, int level)
{
    docproc::GetLogger().Log(docproc::SourceDocProcSpaced, message, level);
}

plat::LRESULT QueueWindowProc(plat::HWND window, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam)
{
    if (message == job_message::Open || message == job_message::AddPage || message == job_message::Close)
        return 0;
    return plat::DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

std::wstring MessagesQueue::BuildWindowName(const std::wstring& uniqueId)
{
    std::wstring name = L"DocumentProcessor" + uniqueId;
    if (name.size() + 1 > 260)
        return {};
    return name;
}

MessagesQueue::MessagesQueue(std::uint32_t jobId, const std::wstring& uniqueId, const std::wstring& printerName)
    : m_jobId(jobId), m_uniqueId(uniqueId), m_printerName(printerName), m_renderingSide(plat::ParentProcessId())
{
    const std::wstring windowName = BuildWindowName(uniqueId);
    if (windowName.empty()) {
        Log(L"MessagesQueue::MessagesQueue -> Cannot create the window name.", 1);
        return;
    }
    plat::WNDCLASSW windowClass;
    windowClass.style = plat::CS_HREDRAW | plat::CS_VREDRAW;
    windowClass.lpfnWndProc = QueueWindowProc;
    windowClass.lpszClassName = ClassName;
    if (!plat::RegisterClassW(&windowClass)) {
        LogError(L"MessagesQueue::MessagesQueue -> Cannot register the window class: ");
        return;
    }
    m_classRegistered = true;
    m_window = plat::CreateWindowExW(0, ClassName, windowName.c_str(), plat::WS_OVERLAPPEDWINDOW, plat::CW_USEDEFAULT,
        plat::CW_USEDEFAULT, plat::CW_USEDEFAULT, plat::CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    if (!m_window) {
        LogError(L"MessagesQueue::MessagesQueue -> The pointer to the window is null: ");
        return;
    }
    plat::ShowWindow(m_window, plat::SW_HIDE);
    Log(L"MessagesQueue::MessagesQueue -> Message queue has been created. Warn the motor by releasing the shared "
        L"semaphore handle.",
        2);
    m_readySemaphore = plat::UniqueHandle(plat::CreateSemaphoreW(0, 1, (L"Global\\DocProcessor" + uniqueId).c_str()));
    if (!m_readySemaphore.get()) {
        LogError(L"MessagesQueue::MessagesQueue -> Error when opening the semaphore handle: ");
        return;
    }
    if (!plat::ReleaseSemaphore(m_readySemaphore.get(), 1, nullptr))
        LogError(L"MessagesQueue::MessagesQueue -> Error when releasing the semaphore handle: ");
}

MessagesQueue::~MessagesQueue()
{
    DestroyQueueWindow();
    if (m_classRegistered && !plat::UnregisterClassW(ClassName, nullptr))
        LogError(L"MessagesQueue::~MessagesQueue -> Error when unregistring the window class: ");
}

void MessagesQueue::DestroyQueueWindow()
{
    if (m_readySemaphore.get() && !plat::CloseHandle(m_readySemaphore.release()))
        LogError(L"MessagesQueue::MessagesQueue -> Error when closing the semaphore handle: ");
    if (!m_window)
        return;
    if (plat::DestroyWindow(m_window))
        m_window = nullptr;
    else
        LogError(L"MessagesQueue::~MessagesQueue -> Error when destroying the window: ");
}

bool MessagesQueue::RenderingJobAlive() const
{
    if (!m_jobWatchable) {
        plat::HANDLE printer = nullptr;
        if (plat::OpenPrinterW(m_printerName.c_str(), &printer, nullptr) == 1) {
            plat::DWORD needed = 0;
            m_jobWatchable = plat::GetJobW(printer, m_jobId, 1, nullptr, 0, &needed)
                || plat::GetLastError() != static_cast<plat::DWORD>(plat::ERROR_NOT_SUPPORTED);
            plat::ClosePrinter(printer);
        }
    }
    // A shared printer's job cannot be looked at: the rendering side that started this process
    // is watched instead, and its end is the job's.
    if (m_jobWatchable && !*m_jobWatchable)
        return m_renderingSide <= 1 || plat::ParentProcessId() == m_renderingSide;
    const std::optional<plat::JobInfo> job = plat::FindJob(m_jobId);
    return job && job->state != plat::JobState::Incomplete && plat::EqualsNoCase(job->printerName, m_printerName);
}

bool MessagesQueue::GetAMessage(JobMessage& message)
{
    if (!m_window) {
        Log(L"MessagesQueue::GetAMessage -> The pointer to the window is null.", 1);
        return false;
    }
    Log(L"MessagesQueue::GetAMessage -> Get a message.", 2);
    plat::MSG received;
    for (;;) {
        const plat::BOOL result = plat::GetMessageTimeout(&received, m_window, 0, 0, SliceMilliseconds);
        if (result != -1)
            break;
        if (plat::GetLastError() != static_cast<plat::DWORD>(plat::ERROR_TIMEOUT)) {
            LogError(L"MessagesQueue::GetAMessage -> Error when trying to get a message: ");
            return false;
        }
        if (!RenderingJobAlive()) {
            docproc::NoteAborted("the rendering side's spool job was deleted or its writer ended");
            docproc::GetLogger().LogNumber(docproc::SourceDocProcSpaced,
                L"MessagesQueue::GetAMessage -> The rendering side's spool job was deleted or its writer ended; the "
                L"document is aborted. Job identifier: ",
                m_jobId, 1);
            message = JobMessage { JobMessage::Close, m_jobId, job_message::CloseAbort };
            return true;
        }
    }
    message.jobId = static_cast<std::uint32_t>(received.wParam);
    message.parameter = static_cast<std::uint32_t>(received.lParam);
    switch (received.message) {
    case job_message::Open:
        message.type = JobMessage::Open;
        Log(L"MessagesQueue::GetAMessage -> A message to open a document has been received.", 2);
        break;
    case job_message::AddPage:
        message.type = JobMessage::AddPage;
        Log(L"MessagesQueue::GetAMessage -> A message to add a page to the document has been received.", 2);
        break;
    case job_message::Close:
        message.type = JobMessage::Close;
        Log(L"MessagesQueue::GetAMessage -> A message to close the document has been received.", 2);
        break;
    default:
        message.type = JobMessage::Other;
        break;
    }
    return true;
}
