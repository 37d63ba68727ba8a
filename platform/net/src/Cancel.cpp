/*
 * Turns deadlines into poll timeouts and pairs the cancel flag with an eventfd, so that a thread
 * asleep in poll() is woken by another.
 */
#include "plat/net/Cancel.h"

#include <chrono>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace plat::net {

int Deadline::PollTimeout() const
{
    if (m_at == Clock::time_point::max())
        return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_at - Clock::now()).count();
    if (left <= 0)
        return 0;
    // Makes up for the truncation above: 2.7 ms left counts as 2 and gives 3, so poll() does not
    // end just short of the deadline.
    return left > 0x7fffffff ? 0x7fffffff : static_cast<int>(left) + 1;
}

CancelToken::CancelToken() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) { }

CancelToken::~CancelToken()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CancelToken::Wait(int milliseconds) const noexcept
{
    const auto until
        = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds > 0 ? milliseconds : 0);
    // poll()'s result is not needed: after a signal or a wake-up the flag and the clock are looked
    // at again.
    while (!Cancelled()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= until)
            return false;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
        if (left <= 0)
            return false;
        pollfd fd { m_fd, POLLIN, 0 };
        // Without its descriptor the token is looked at every 10 ms.
        ::poll(
            m_fd >= 0 ? &fd : nullptr, m_fd >= 0 ? 1 : 0, m_fd >= 0 ? static_cast<int>(left) : std::min<int>(10, left));
    }
    return true;
}

void CancelToken::Cancel() noexcept
{
    // The flag goes first, so a thread woken by the descriptor already finds it set.
    m_cancelled.store(true, std::memory_order_release);
    if (m_fd >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(m_fd, &one, sizeof one);
    }
}

} // namespace plat::net
