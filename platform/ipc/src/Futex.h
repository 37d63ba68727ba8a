#pragma once
// Futex waits on 32-bit words, also across processes (words in shared mappings).
#include "Deadline.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace plat::detail {

using WakeWord = std::atomic<std::uint32_t>;
static_assert(sizeof(WakeWord) == 4 && WakeWord::is_always_lock_free);

// Sleeps while *word == expected, until woken or the deadline.
void FutexWait(WakeWord* word, std::uint32_t expected, const Deadline& until);
// Sleeps while every words[i] == expected[i], until one is woken or the deadline.
// Falls back to short sleeps on kernels without futex_waitv.
void FutexWaitAny(WakeWord* const* words, const std::uint32_t* expected, std::size_t count, const Deadline& until);
void FutexWakeAll(WakeWord* word);

// Marks a change of the object behind `word` and wakes everyone waiting on it.
inline void BumpAndWake(WakeWord* word)
{
    word->fetch_add(1, std::memory_order_release);
    FutexWakeAll(word);
}

} // namespace plat::detail
