#pragma once
// A lock of one process that its owning thread may enter again (recursive), as callers hand it
// between libraries by pointer. Initialize before use and Delete after the last use; leaving a
// section the calling thread does not hold is refused (nothing changes).
#include <pthread.h>

#include "plat/WinTypes.h"

namespace plat {

struct CRITICAL_SECTION {
    pthread_mutex_t mutex;
    // Times the owner has entered and not yet left; read it only on the owning thread.
    LONG RecursionCount;
};

void InitializeCriticalSection(CRITICAL_SECTION* section) noexcept;
void DeleteCriticalSection(CRITICAL_SECTION* section) noexcept;
void EnterCriticalSection(CRITICAL_SECTION* section) noexcept;
// TRUE when the section was free or already held by the calling thread (then entered once more).
BOOL TryEnterCriticalSection(CRITICAL_SECTION* section) noexcept;
void LeaveCriticalSection(CRITICAL_SECTION* section) noexcept;

} // namespace plat
