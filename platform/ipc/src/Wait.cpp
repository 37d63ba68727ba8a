// Waiting on one or several kernel objects.
//
// Each round snapshots the objects' futex words, then looks at the objects under their
// locks, then sleeps until a word changes or the deadline. A change between the look and
// the sleep makes the sleep return at once, so no wake-up is lost. Objects whose state can
// change unseen (a mutex whose owner dies, a child process that ends) are looked at again
// every 10 ms.
#include "HandleTable.h"

#include "plat/Errors.h"
#include "plat/Sync.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace plat::detail {

namespace {

constexpr auto kPollSlice = std::chrono::milliseconds(10);

struct Snapshot {
    std::vector<WakeWord*> words;
    std::vector<std::uint32_t> values;
    bool polled { false };
};

// The words must be read before the objects are looked at: a signal that comes after the look then
// differs from the stored value and ends the sleep. An object without a word adds only its need
// for polling.
Snapshot Take(const std::vector<std::shared_ptr<KernelObject>>& objects)
{
    Snapshot s;
    for (const auto& o : objects) {
        if (WakeWord* w = o->Word()) {
            s.words.push_back(w);
            s.values.push_back(w->load(std::memory_order_acquire));
        }
        s.polled = s.polled || o->NeedsPolling();
    }
    return s;
}

void Sleep(const Snapshot& s, const Deadline& deadline)
{
    // One polled object is enough to cap the whole sleep at a slice.
    Deadline until = s.polled ? deadline.Sooner(kPollSlice) : deadline;
    FutexWaitAny(s.words.data(), s.values.data(), s.words.size(), until);
}

// One round of a wait for any: the lowest signalled index, taken; -1 when none; -2 on failure.
long TryAny(const std::vector<std::shared_ptr<KernelObject>>& objects, bool& abandoned)
{
    // Objects are locked one at a time, and the first ready one is taken and ends the round, so a
    // lock failure further on leaves nothing taken behind.
    for (std::size_t i = 0; i < objects.size(); ++i) {
        auto& o = *objects[i];
        if (!o.Lock())
            return -2;
        // Reset for each object, so the flag describes the one whose index is returned.
        abandoned = false;
        bool ready = o.CheckLocked(abandoned);
        if (ready)
            o.ConsumeLocked();
        o.Unlock();
        if (ready)
            return static_cast<long>(i);
    }
    return -1;
}

// One round of a wait for all: true when every object was signalled and all were taken.
// `abandonedIndex` is the index of an abandoned mutex among them, or -1.
bool TryAll(const std::vector<std::shared_ptr<KernelObject>>& objects, long& abandonedIndex, bool& failed)
{
    // Locks are taken in ascending key order, whatever order the caller gave, so two waits for all
    // over the same objects cannot block each other. Keys (2,1) and (1,7) give the order {1, 0}.
    std::vector<std::size_t> order(objects.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return objects[a]->OrderKey() < objects[b]->OrderKey(); });
    std::size_t locked = 0;
    failed = false;
    for (; locked < order.size(); ++locked) {
        if (!objects[order[locked]]->Lock()) {
            failed = true;
            break;
        }
    }
    std::vector<char> ready(objects.size(), 0);
    std::vector<char> abandoned(objects.size(), 0);
    bool all = !failed;
    // All locks are held here, so no event or count can change between the check and the taking.
    // The loop ends at the first object that is not ready; later ones keep `ready` at 0 and are
    // passed over below.
    for (std::size_t k = 0; all && k < order.size(); ++k) {
        std::size_t i = order[k];
        bool a = false;
        ready[i] = objects[i]->CheckLocked(a);
        abandoned[i] = a;
        all = ready[i] != 0;
    }
    abandonedIndex = -1;
    // Walks by the caller's index, not in lock order, so the lowest abandoned index is reported:
    // with abandoned mutexes at 2 and 4 the wait returns WAIT_ABANDONED_0 + 2.
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (!ready[i])
            continue;
        if (all) {
            objects[i]->ConsumeLocked();
            if (abandoned[i] && abandonedIndex < 0)
                abandonedIndex = static_cast<long>(i);
        } else {
            // A mutex was already taken by CheckLocked and must be given back, or this thread
            // would go on owning it although the wait has not succeeded.
            objects[i]->RollbackLocked(abandoned[i] != 0);
        }
    }
    while (locked > 0)
        objects[order[--locked]]->Unlock();
    return all;
}

DWORD WaitObjects(const std::vector<std::shared_ptr<KernelObject>>& objects, bool waitAll, const Deadline& deadline)
{
    if (objects.size() == 1)
        return objects[0]->WaitOne(deadline);
    for (;;) {
        Snapshot s = Take(objects);
        if (waitAll) {
            long abandonedIndex = -1;
            bool failed = false;
            if (TryAll(objects, abandonedIndex, failed))
                return abandonedIndex >= 0 ? WAIT_ABANDONED_0 + static_cast<DWORD>(abandonedIndex) : WAIT_OBJECT_0;
            if (failed)
                return WAIT_FAILED;
        } else {
            bool abandoned = false;
            long index = TryAny(objects, abandoned);
            if (index == -2)
                return WAIT_FAILED;
            if (index >= 0)
                return (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + static_cast<DWORD>(index);
        }
        // Tested after the look, so a timeout of 0 still takes an object that is already
        // signalled.
        if (deadline.Passed())
            return static_cast<DWORD>(WAIT_TIMEOUT);
        Sleep(s, deadline);
    }
}

} // namespace

DWORD KernelObject::WaitOne(const Deadline& deadline)
{
    for (;;) {
        WakeWord* w = Word();
        // Loaded before the look, as in Take; with a later load, a signal in between would be
        // slept through.
        std::uint32_t value = w ? w->load(std::memory_order_acquire) : 0;
        if (!Lock())
            return WAIT_FAILED;
        bool abandoned = false;
        bool ready = CheckLocked(abandoned);
        if (ready)
            ConsumeLocked();
        Unlock();
        if (ready)
            return abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
        if (deadline.Passed())
            return static_cast<DWORD>(WAIT_TIMEOUT);
        Deadline until = NeedsPolling() ? deadline.Sooner(kPollSlice) : deadline;
        if (w)
            FutexWait(w, value, until);
        else
            FutexWaitAny(nullptr, nullptr, 0, until);
    }
}

} // namespace plat::detail

namespace plat {

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) noexcept
{
    return WaitForMultipleObjects(1, &handle, FALSE_, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) noexcept
{
    using namespace detail;
    try {
        if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
            SetError(ERROR_INVALID_PARAMETER);
            return WAIT_FAILED;
        }
        std::vector<std::shared_ptr<KernelObject>> objects;
        DWORD access = 0;
        for (DWORD i = 0; i < count; ++i) {
            auto object = LookupHandle(handles[i], &access);
            if (!object)
                return WAIT_FAILED;
            if (!object->CanWait()) {
                SetError(ERROR_INVALID_HANDLE);
                return WAIT_FAILED;
            }
            if ((access & SYNCHRONIZE) == 0) {
                SetError(ERROR_ACCESS_DENIED);
                return WAIT_FAILED;
            }
            // The shared pointer keeps the object alive through the wait, even if another thread
            // closes the handle meanwhile.
            objects.push_back(std::move(object));
        }
        // TryAll holds all locks at once, so an object given twice would be locked again by the
        // thread that already holds it. Sorting puts equal keys side by side, where adjacent_find
        // sees them.
        if (waitAll && count > 1) {
            auto keys = std::vector<std::pair<std::uint64_t, std::uint64_t>>();
            for (const auto& o : objects)
                keys.push_back(o->OrderKey());
            std::sort(keys.begin(), keys.end());
            if (std::adjacent_find(keys.begin(), keys.end()) != keys.end()) {
                SetError(ERROR_INVALID_PARAMETER);
                return WAIT_FAILED;
            }
        }
        return WaitObjects(objects, waitAll != 0, Deadline::After(milliseconds));
    } catch (...) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return WAIT_FAILED;
    }
}

} // namespace plat
