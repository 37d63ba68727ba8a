#include "plat/ProcessWide.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace {

struct Objects {
    std::mutex mutex;
    std::map<std::string, void*, std::less<>> byName;
};

} // namespace

// Exported under one name, as the last error is: every module binds to the program's copy.
extern "C" {
__attribute__((visibility("default"))) std::atomic<void*> qelplat_process_objects { nullptr };
}

namespace plat::detail {

void* ProcessWideObject(std::string_view name, void* (*create)())
{
    void* current = qelplat_process_objects.load(std::memory_order_acquire);
    if (!current) {
        auto* fresh = new Objects;
        if (qelplat_process_objects.compare_exchange_strong(current, fresh, std::memory_order_acq_rel))
            current = fresh;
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
