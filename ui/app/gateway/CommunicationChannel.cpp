/*
 * Passes page numbers between threads in arrival order through two queues; Push and Take keep each
 * queue and its counter in step under that queue's lock.
 */
#include "gateway/CommunicationChannel.h"

namespace {

void Push(std::mutex& mutex, std::deque<std::uint32_t>& queue, std::atomic<std::int32_t>& pending,
    std::uint32_t page)
{
    std::lock_guard lock(mutex);
    queue.push_back(page);
    // Counted last, since the reader tests the counter without the lock: above zero means the
    // number is already queued.
    ++pending;
}

std::optional<std::uint32_t> Take(std::mutex& mutex, std::deque<std::uint32_t>& queue,
    std::atomic<std::int32_t>& pending)
{
    std::lock_guard lock(mutex);
    // Leaving before the countdown keeps the counter from going negative.
    if (queue.empty())
        return std::nullopt;
    const std::uint32_t page = queue.front();
    queue.pop_front();
    --pending;
    return page;
}

} // namespace

void CommunicationChannel::PushPage(std::uint32_t page) { Push(pageQueueMutex, pageQueue, pagesPending, page); }

void CommunicationChannel::PushThumbnail(std::uint32_t page)
{
    Push(thumbnailQueueMutex, thumbnailQueue, thumbnailsPending, page);
}

std::optional<std::uint32_t> CommunicationChannel::TakePage() { return Take(pageQueueMutex, pageQueue, pagesPending); }

std::optional<std::uint32_t> CommunicationChannel::TakeThumbnail()
{
    return Take(thumbnailQueueMutex, thumbnailQueue, thumbnailsPending);
}
