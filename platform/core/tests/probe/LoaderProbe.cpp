// A library for the loader tests: its exports and a dependency on the C library.
#include <cstdlib>

#include "plat/Errors.h"
#include "plat/Loader.h"
#include "plat/WinTypes.h"

extern "C" QEL_EXPORT int LoaderProbeValue()
{
    return 4711;
}

extern "C" QEL_EXPORT void* LoaderProbeAllocate()
{
    return std::malloc(1);
}

// Sets the calling thread's last error from inside this library's own copy of the platform.
extern "C" QEL_EXPORT void LoaderProbeSetLastError(plat::DWORD code)
{
    plat::SetLastError(code);
}

// Frees a module through this library's own copy of the loader.
extern "C" QEL_EXPORT plat::BOOL LoaderProbeFreeLibrary(plat::HMODULE module) { return plat::FreeLibrary(module); }
