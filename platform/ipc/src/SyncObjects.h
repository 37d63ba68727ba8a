/*
 * Adapts a block in shared memory to the Lock, CheckLocked, ConsumeLocked, Unlock sequence that
 * the wait code runs on a kernel object. The base class forwards locking, the futex word and the
 * order key to the region; the derived classes decide when an object is signalled and what a
 * successful wait takes from it.
 */
#pragma once
// Events, semaphores and mutexes over a SharedRegion.
#include "SharedRegion.h"

namespace plat::detail {

class RegionObject : public KernelObject {
public:
    explicit RegionObject(std::shared_ptr<SharedRegion> region) : m_region(std::move(region)) {}

    bool Lock() override { return m_region->LockState(); }
    void Unlock() override { m_region->UnlockState(); }
    WakeWord* Word() override { return &m_region->Block().seq; }
    bool NeedsPolling() const override { return false; }
    std::pair<std::uint64_t, std::uint64_t> OrderKey() const override { return m_region->Key(); }

    SharedRegion& Region() const { return *m_region; }
    SharedBlock& Block() const { return m_region->Block(); }

protected:
    std::shared_ptr<SharedRegion> m_region;
};

class EventObject final : public RegionObject {
public:
    using RegionObject::RegionObject;
    ObjectKind Kind() const override { return ObjectKind::Event; }
    bool CheckLocked(bool&) override { return Block().signaled != 0; }
    void ConsumeLocked() override
    {
        // An auto-reset event is used up by the wait that consumes it; a manual-reset one keeps
        // letting waits through.
        if (!Block().manualReset)
            Block().signaled = 0;
    }
};

class SemaphoreObject final : public RegionObject {
public:
    using RegionObject::RegionObject;
    ObjectKind Kind() const override { return ObjectKind::Semaphore; }
    bool CheckLocked(bool&) override { return Block().count > 0; }
    // Cannot go below zero: the lock has been held since CheckLocked saw a count above 0.
    void ConsumeLocked() override { --Block().count; }
};

class MutexObject final : public RegionObject {
public:
    using RegionObject::RegionObject;
    ObjectKind Kind() const override { return ObjectKind::Mutex; }
    // ReleaseMutex bumps the word; an owner that dies does not, so waits look every 10 ms.
    bool NeedsPolling() const override { return true; }
    bool CheckLocked(bool& abandoned) override;
    void ConsumeLocked() override;
    void RollbackLocked(bool abandoned) override;
};

} // namespace plat::detail
