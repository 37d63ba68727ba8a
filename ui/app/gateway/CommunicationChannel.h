#pragma once
// What the gateway, on the document processor's threads, hands to the job's communication
// thread: page and thumbnail events in two queues, each with its own lock and a counter that
// grows after the element is queued, and four gates.
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "gateway/Gate.h"

struct CommunicationChannel {
    void PushPage(std::uint32_t page);
    void PushThumbnail(std::uint32_t page);
    // The oldest queued event, counted down; none when the queue is empty.
    std::optional<std::uint32_t> TakePage();
    std::optional<std::uint32_t> TakeThumbnail();

    std::atomic<std::int32_t> pagesPending { 0 };
    std::atomic<std::int32_t> thumbnailsPending { 0 };
    Gate documentCompleteGate;
    Gate closeRequestGate;
    Gate accountingRequestGate;
    Gate softProofRequestGate;
    std::deque<std::uint32_t> pageQueue;
    std::deque<std::uint32_t> thumbnailQueue;
    std::mutex pageQueueMutex;
    std::mutex thumbnailQueueMutex;
};
