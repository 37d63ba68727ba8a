#pragma once
// All-or-nothing chains of setting changes.
//
// A setter stores its new value and then runs its observers, which may set further settings.
// When anything in that chain throws (an observer's setter refusing a value with
// vexa::InvalidValue, say), every setting changed since the failing setter began is put back as
// it was, newest first, before the exception leaves the setter. Each change records how to undo
// itself while a scope is open on the thread; outside a scope recording does nothing.
#include <cstddef>
#include <functional>

namespace vexa {

class ChangeScope {
public:
    ChangeScope() noexcept;
    // Not committed: undoes every change recorded since construction, newest first.
    ~ChangeScope();
    ChangeScope(const ChangeScope&) = delete;
    ChangeScope& operator=(const ChangeScope&) = delete;

    void commit() noexcept { m_committed = true; }

    // Records the undo of a change about to be made; call it before the change is stored.
    static void record(std::function<void()> undo);
    // True while a scope is open on this thread.
    static bool active() noexcept;

private:
    std::size_t m_mark { 0 };
    bool m_committed { false };
};

} // namespace vexa
