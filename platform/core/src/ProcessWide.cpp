#include "plat/ProcessWide.h"

#include <atomic>
#include <dlfcn.h>
#include <link.h>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define QEL_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QEL_LEAK_CHECKED 1
#endif
#endif
#ifdef QEL_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace {

struct Objects {
    std::mutex mutex;
    std::map<std::string, void*, std::less<>> byName;
};

} // namespace

// Exported under one name, as the last error is: every module binds to the program's copy when
// the program exports it.
// Each module that links the platform core defines it on purpose, so AddressSanitizer's check
// for one definition of a global is not for it.
#if defined(__clang__)
#define QEL_ONE_NAME_PER_MODULE __attribute__((no_sanitize("address")))
#else
#define QEL_ONE_NAME_PER_MODULE
#endif
extern "C" {
__attribute__((visibility("default"))) QEL_ONE_NAME_PER_MODULE std::atomic<void*> qelplat_process_objects { nullptr };
}

namespace {

// A program that does not export the variable (one that loads our libraries without being ours)
// leaves each module loaded with RTLD_LOCAL bound to its own copy: the first time a module asks,
// it adopts the objects of a module loaded before it, if one has them.
std::atomic<void*>* CopyIn(const char* file)
{
    void* handle = ::dlopen(*file ? file : nullptr, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return nullptr;
    auto* copy = static_cast<std::atomic<void*>*>(::dlsym(handle, "qelplat_process_objects"));
    ::dlclose(handle);
    return copy;
}

// The loader writes a module's name before it links the module in, under the lock that
// dl_iterate_phdr holds. ThreadSanitizer sees neither: it clears the name's characters for the
// callback but not its terminating zero, and reports reading that as a race with the thread that
// loaded the module. The length is found by an uninstrumented loop (volatile, so it is not turned
// back into a call to strlen), and the characters are copied as counted.
__attribute__((no_sanitize("thread"))) std::size_t LoadedNameLength(const char* name)
{
    std::size_t length = 0;
    for (const volatile char* c = name; *c; ++c)
        ++length;
    return length;
}

void* OtherModulesObjects()
{
    std::vector<std::string> files;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) {
            const char* name = info->dlpi_name ? info->dlpi_name : "";
            static_cast<std::vector<std::string>*>(out)->emplace_back(name, LoadedNameLength(name));
            return 0;
        },
        &files);
    for (const auto& file : files) {
        auto* copy = CopyIn(file.c_str());
        if (copy && copy != &qelplat_process_objects)
            if (void* objects = copy->load(std::memory_order_acquire))
                return objects;
    }
    return nullptr;
}

} // namespace

namespace plat::detail {

void KeepForTheProcess([[maybe_unused]] const void* object) noexcept
{
#ifdef QEL_LEAK_CHECKED
    if (object)
        __lsan_ignore_object(object);
#endif
}

void* ProcessWideObject(std::string_view name, void* (*create)())
{
    void* current = qelplat_process_objects.load(std::memory_order_acquire);
    if (!current) {
        void* adopted = OtherModulesObjects();
        auto* fresh = adopted ? nullptr : Kept(new Objects);
        if (qelplat_process_objects.compare_exchange_strong(current, adopted ? adopted : fresh, std::memory_order_acq_rel))
            current = adopted ? adopted : fresh;
        else
            delete fresh;
    }
    auto& objects = *static_cast<Objects*>(current);
    std::lock_guard lock(objects.mutex);
    auto found = objects.byName.find(name);
    if (found == objects.byName.end())
        found = objects.byName.emplace(std::string(name), create()).first;
    return found->second;
}

} // namespace plat::detail
