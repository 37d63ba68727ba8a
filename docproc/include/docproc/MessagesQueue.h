#pragma once
// The hidden window through which the rendering side posts the job's messages, and the semaphore
// that tells it the window exists.
#include <cstdint>
#include <optional>
#include <string>

#include "plat/Handle.h"
#include "plat/Window.h"

namespace job_message {
inline constexpr plat::UINT Open = plat::WM_USER + 1;
inline constexpr plat::UINT AddPage = plat::WM_USER + 2;
inline constexpr plat::UINT Close = plat::WM_USER + 3;
inline constexpr std::uint32_t CloseComplete = 16;
inline constexpr std::uint32_t CloseAbort = 32;
inline constexpr std::uint32_t CloseAbortOther = 64;
} // namespace job_message

struct JobMessage {
    enum Type { Open = 0, AddPage = 1, Close = 2, Other = 3 };
    int type { Other };
    std::uint32_t jobId { 0 };
    std::uint32_t parameter { 0 };
};

class IMessagesQueue {
public:
    virtual ~IMessagesQueue() = default;
    virtual bool GetAMessage(JobMessage& message) = 0;
};

class MessagesQueue : public IMessagesQueue {
public:
    // Waits for messages in slices of this length; between them it looks at the rendering side's
    // spool job.
    static constexpr plat::DWORD SliceMilliseconds = 1000;

    // Never throws; a failure leaves no window. printerName names the printer of the rendering
    // side's spool job `jobId`.
    MessagesQueue(std::uint32_t jobId, const std::wstring& uniqueId, const std::wstring& printerName);
    ~MessagesQueue() override;
    MessagesQueue(const MessagesQueue&) = delete;
    MessagesQueue& operator=(const MessagesQueue&) = delete;

    // The next message for the window. When the rendering side's spool job has been deleted or its
    // writer has ended, an abort close message of the job (logged).
    bool GetAMessage(JobMessage& message) override;
    void DestroyQueueWindow();

    plat::HWND Window() const { return m_window; }

    // "DocumentProcessor" followed by the unique id; empty when it does not fit in 260 characters.
    static std::wstring BuildWindowName(const std::wstring& uniqueId);

private:
    bool RenderingJobAlive() const;

    plat::HWND m_window { nullptr };
    std::uint32_t m_jobId;
    std::wstring m_uniqueId;
    std::wstring m_printerName;
    // A print server's jobs are not served: the rendering side's job there cannot be watched.
    mutable std::optional<bool> m_jobWatchable;
    // The process that started this one (the rendering side); 1 or 0 when none is known.
    plat::DWORD m_renderingSide { 0 };
    bool m_classRegistered { false };
    // Kept open while the window lives, so the rendering side finds the semaphore released.
    plat::UniqueHandle m_readySemaphore;
};
