#pragma once
// Libraries that keep process-wide state and thread-local data (libcurl and c-ares with the TLS and
// name-service libraries under them, pango with cairo, fontconfig and GLib's type system): once
// loaded they stay, so that a library of ours that links them can still be freed.
#include <dlfcn.h>

namespace plat {

inline void KeepLoaded(const char* library)
{
    if (void* handle = ::dlopen(library, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
        ::dlclose(handle);
}

// Those of them that are loaded now stay loaded: the loader calls it after each library it loads.
inline void KeepProcessWideLibraries()
{
    for (const char* library : { "libcurl.so.4", "libcares.so.2", "libpangocairo-1.0.so.0", "libpangoft2-1.0.so.0",
             "libpango-1.0.so.0", "libharfbuzz.so.0", "libcairo.so.2", "libpixman-1.so.0", "libfontconfig.so.1",
             "libfreetype.so.6", "libgobject-2.0.so.0", "libglib-2.0.so.0" })
        KeepLoaded(library);
}

} // namespace plat
