#include "PageImages.h"

#include "plat/Loader.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>

namespace pdlhost {

namespace {

IPageImages* load()
{
    // Beside the module that holds this code (the program, or a library that embeds the host).
    static const char kModule[] = "qelpdlrender_images.so";
    const auto self = plat::ModuleFilePath(plat::ModuleFromAddress(reinterpret_cast<const void*>(&pageImages)));
    const std::filesystem::path path = self ? self->parent_path() / kModule : std::filesystem::path(kModule);
    // Kept for the process: the writers' libraries keep process-wide state.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!module) {
        const char* reason = ::dlerror();
        std::fprintf(stderr, "qelpdlrender: cannot load %s: %s\n", path.c_str(), reason ? reason : "unknown error");
        return nullptr;
    }
    using Entry = IPageImages* (*)();
    const auto entry = reinterpret_cast<Entry>(::dlsym(module, "qelpdlrender_page_images"));
    if (!entry) {
        std::fprintf(stderr, "qelpdlrender: %s has no qelpdlrender_page_images\n", path.c_str());
        return nullptr;
    }
    return entry();
}

} // namespace

IPageImages* pageImages()
{
    static IPageImages* const images = load();
    return images;
}

} // namespace pdlhost
