/*
 * Tracks one analysis from pending through running to completed or failed, with every access to
 * the state under one mutex. Waiters block on a gate that opens with the first outcome and stays
 * open.
 */
#include "redaz/AnalysisControl.h"

#include <boost/chrono.hpp>

namespace rip {

using namespace quorb::processing::analysis;

bool AnalysisControl::WaitOne(std::uint32_t timeoutMs)
{
    boost::unique_lock<boost::mutex> lock(m_stateLock);
    if (m_state != state_pending && m_state != state_running)
        return true;
    if (timeoutMs == quorb::threading::kInfinite) {
        m_gate.wait(lock, [this] { return m_gateOpen; });
        return true;
    }
    // A fixed steady-clock deadline keeps early wake-ups from lengthening the wait; a timeout of 0
    // amounts to a poll.
    const auto deadline = boost::chrono::steady_clock::now() + boost::chrono::milliseconds(timeoutMs);
    return m_gate.wait_until(lock, deadline, [this] { return m_gateOpen; });
}

std::int32_t AnalysisControl::State()
{
    boost::lock_guard<boost::mutex> lock(m_stateLock);
    return m_state;
}

std::int32_t AnalysisControl::ErrorCode()
{
    boost::lock_guard<boost::mutex> lock(m_stateLock);
    return m_errorCode;
}

const char* AnalysisControl::ErrorMessage()
{
    boost::lock_guard<boost::mutex> lock(m_stateLock);
    return m_errorText.c_str();
}

void AnalysisControl::SetRunning()
{
    boost::lock_guard<boost::mutex> lock(m_stateLock);
    m_state = state_running;
}

void AnalysisControl::Complete(bool succeeded)
{
    boost::lock_guard<boost::mutex> lock(m_stateLock);
    // The first outcome stands: a later call changes neither the state nor the error.
    if (m_gateOpen)
        return;
    if (succeeded) {
        m_state = state_completed;
    } else {
        m_state = state_failed;
        m_errorCode = 1;
        m_errorText = "An error occured";
    }
    // Set under the waiters' mutex, so none can miss the signal between testing the gate and
    // sleeping.
    m_gateOpen = true;
    m_gate.notify_all();
}

} // namespace rip
