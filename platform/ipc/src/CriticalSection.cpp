#include "plat/CriticalSection.h"

namespace plat {

void InitializeCriticalSection(CRITICAL_SECTION* section) noexcept
{
    if (!section)
        return;
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    // A recursive mutex refuses an unlock by a thread that does not hold it.
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&section->mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
    section->RecursionCount = 0;
}

void DeleteCriticalSection(CRITICAL_SECTION* section) noexcept
{
    if (section)
        pthread_mutex_destroy(&section->mutex);
}

void EnterCriticalSection(CRITICAL_SECTION* section) noexcept
{
    if (section && pthread_mutex_lock(&section->mutex) == 0)
        ++section->RecursionCount;
}

BOOL TryEnterCriticalSection(CRITICAL_SECTION* section) noexcept
{
    if (!section || pthread_mutex_trylock(&section->mutex) != 0)
        return 0;
    ++section->RecursionCount;
    return 1;
}

void LeaveCriticalSection(CRITICAL_SECTION* section) noexcept
{
    // The try succeeds only for the owner, or on a free section (count 0): only then is the
    // count ours to read and change.
    if (!section || pthread_mutex_trylock(&section->mutex) != 0)
        return;
    pthread_mutex_unlock(&section->mutex);
    if (section->RecursionCount == 0)
        return;
    --section->RecursionCount;
    pthread_mutex_unlock(&section->mutex);
}

} // namespace plat
