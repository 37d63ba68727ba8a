// A library for the loader tests: two exports and a dependency on the C library.
#include <cstdlib>

#include "plat/WinTypes.h"

extern "C" QEL_EXPORT int LoaderProbeValue()
{
    return 4711;
}

extern "C" QEL_EXPORT void* LoaderProbeAllocate()
{
    return std::malloc(1);
}
