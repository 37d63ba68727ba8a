#pragma once
// The handle of one document analysis: waited on by the caller, completed by the worker.
#include <cstdint>
#include <string>

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include "quorb/processing/Analysis.h"

namespace rip {

class AnalysisControl : public quorb::extends<quorb::processing::analysis::IAnalysisControl> {
public:
    explicit AnalysisControl(std::uint64_t hint) : m_hint(hint) { }

    bool WaitOne(std::uint32_t timeoutMs) override;
    std::int32_t Progress() override { return 0; }
    std::int32_t State() override;
    bool Abort() override { return false; }
    bool Suspend() override { return false; }
    bool Resume() override { return false; }
    std::uint64_t Hint() const override { return m_hint; }
    std::int32_t ErrorCode() override;
    const char* ErrorMessage() override;

    void SetRunning();
    // Called once: completed, or failed with error 1; opens the gate for every waiter.
    void Complete(bool succeeded);

private:
    boost::mutex m_stateLock;
    boost::condition_variable m_gate;
    bool m_gateOpen { false };
    std::int32_t m_state { quorb::processing::analysis::state_pending };
    std::int32_t m_errorCode { 0 };
    std::string m_errorText { "No error" };
    const std::uint64_t m_hint;
};

} // namespace rip
