#include "plat/test/FreedLibraries.h"

#include <algorithm>
#include <mutex>

#include "plat/FreedModules.h"

namespace plat::test {

FreedLibraries::FreedLibraries()
{
    auto& record = detail::FreedModuleRecord();
    std::lock_guard<std::mutex> guard(record.mutex);
    record.names.clear();
    record.watching = true;
}

FreedLibraries::~FreedLibraries()
{
    auto& record = detail::FreedModuleRecord();
    std::lock_guard<std::mutex> guard(record.mutex);
    record.watching = false;
    record.names.clear();
}

std::vector<std::wstring> FreedLibraries::names(const std::vector<std::wstring>& only) const
{
    auto& record = detail::FreedModuleRecord();
    std::lock_guard<std::mutex> guard(record.mutex);
    std::vector<std::wstring> names;
    for (const std::wstring& name : record.names)
        if (only.empty() || std::find(only.begin(), only.end(), name) != only.end())
            names.push_back(name);
    return names;
}

void FreedLibraries::clear()
{
    auto& record = detail::FreedModuleRecord();
    std::lock_guard<std::mutex> guard(record.mutex);
    record.names.clear();
}

} // namespace plat::test
