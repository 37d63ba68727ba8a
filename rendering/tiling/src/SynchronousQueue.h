#pragma once
// A bounded blocking queue: pushes wait while it is full, pops wait while it is empty, up to a
// time-out. Closing it wakes every waiter: pushes are refused from then on and pops answer what
// is left, then false at once.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>

#include "quorb/processing/Analysis.h"

namespace quorb::vortel {

template <class T>
class ITSynchroQueue {
public:
    virtual ~ITSynchroQueue() = default;
    // False when the queue is closed; the element was not taken.
    virtual bool PushBack(const T& element) = 0;
    virtual bool PopBack(T& element, std::uint32_t timeoutMs) = 0;
    virtual bool PushFront(const T& element) = 0;
    virtual bool PopFront(T& element, std::uint32_t timeoutMs) = 0;
    virtual std::uint32_t Size() = 0;
};

template <class T, class List = std::list<T>>
class SynchronousQueue : public ITSynchroQueue<T> {
public:
    explicit SynchronousQueue(std::uint32_t capacity) : m_capacity(capacity) { }

    bool PushBack(const T& element) override { return Push(element, true); }
    bool PushFront(const T& element) override { return Push(element, false); }
    bool PopBack(T& element, std::uint32_t timeoutMs) override { return Pop(element, timeoutMs, true); }
    bool PopFront(T& element, std::uint32_t timeoutMs) override { return Pop(element, timeoutMs, false); }
    std::uint32_t Size() override
    {
        std::lock_guard lock(m_mutex);
        return static_cast<std::uint32_t>(m_list.size());
    }
    void Close()
    {
        {
            std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_notFull.notify_all();
        m_notEmpty.notify_all();
    }

private:
    bool Push(const T& element, bool back)
    {
        std::unique_lock lock(m_mutex);
        m_notFull.wait(lock, [&] { return m_closed || m_list.size() < m_capacity; });
        if (m_closed)
            return false;
        if (back)
            m_list.push_back(element);
        else
            m_list.push_front(element);
        lock.unlock();
        m_notEmpty.notify_one();
        return true;
    }

    bool Pop(T& element, std::uint32_t timeoutMs, bool back)
    {
        std::unique_lock lock(m_mutex);
        const auto ready = [&] { return m_closed || !m_list.empty(); };
        if (timeoutMs == threading::kInfinite)
            m_notEmpty.wait(lock, ready);
        else if (!m_notEmpty.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready))
            return false;
        if (m_list.empty())
            return false;
        if (back) {
            element = m_list.back();
            m_list.pop_back();
        } else {
            element = m_list.front();
            m_list.pop_front();
        }
        lock.unlock();
        m_notFull.notify_one();
        return true;
    }

    const std::uint32_t m_capacity;
    std::mutex m_mutex;
    std::condition_variable m_notFull;
    std::condition_variable m_notEmpty;
    List m_list;
    bool m_closed { false };
};

} // namespace quorb::vortel
