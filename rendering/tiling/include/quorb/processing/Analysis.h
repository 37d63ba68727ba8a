#pragma once
// What a page analysis hands back and forth: listeners, the page consumer, the request and the
// waitable control. The hint is the caller's 64-bit value, passed back unchanged.
#include <cstdint>

#include "quorb/IObject.h"

namespace quorb::udm {
class IPage;
}

namespace quorb::notification {

class IEventListener : public extends<IObject> { };

class IProgressListener : public extends<IEventListener> {
public:
    virtual void Progress(std::int32_t percent, std::int32_t detail, std::uint64_t hint) = 0;
};

} // namespace quorb::notification

namespace quorb::threading {

// Time-out 0x7fffffff waits without limit; every other value is a limit in milliseconds.
inline constexpr std::uint32_t kInfinite = 0x7fffffff;

class IWaitableObject : public extends<IObject> {
public:
    // True when the awaited processing has ended.
    virtual bool WaitOne(std::uint32_t timeoutMs) = 0;
};

class IWaitableProcessing : public extends<IWaitableObject> {
public:
    virtual std::int32_t Progress() = 0;
    virtual std::int32_t State() = 0;
    virtual bool Abort() = 0;
    virtual bool Suspend() = 0;
    virtual bool Resume() = 0;
};

} // namespace quorb::threading

namespace quorb::processing::analysis {

// Processing states of an analysis control.
enum analysis_state : std::int32_t { state_failed = 0, state_pending = 1, state_running = 2, state_completed = 5 };

class IAnalysisListener : public extends<notification::IProgressListener> {
public:
    virtual void AnalysisStarted(std::uint64_t hint) = 0;
    virtual void AnalysisCompleted(std::uint64_t hint) = 0;
    virtual void AnalysisAborted(std::uint64_t hint) = 0;
    virtual void AnalysisError(std::int32_t code, const char* message, std::int32_t detail, std::uint64_t hint) = 0;
};

class IPageConsumer : public extends<IAnalysisListener> {
public:
    virtual void ConsumePage(udm::IPage* page, std::uint64_t hint) = 0;
};

class IAnalysisRequest : public extends<IObject> {
public:
    virtual bool IsValid() const = 0;
};

class IAnalysisControl : public extends<threading::IWaitableProcessing> {
public:
    virtual std::uint64_t Hint() const = 0;
    virtual std::int32_t ErrorCode() = 0;
    virtual const char* ErrorMessage() = 0;
};

} // namespace quorb::processing::analysis
