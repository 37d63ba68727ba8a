#pragma once
// libcurl and c-ares, and the TLS and name-service libraries under them, keep process-wide state
// and thread-local data: once loaded they stay, so that a library of ours that links them (the
// back-channel library is loaded and freed per call) can still be freed.
#include <dlfcn.h>

namespace plat::net::detail {

inline void KeepLoaded(const char* library)
{
    if (void* handle = ::dlopen(library, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
        ::dlclose(handle);
}

} // namespace plat::net::detail
