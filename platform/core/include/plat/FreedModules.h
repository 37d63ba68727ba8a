#pragma once
// The modules FreeLibrary frees, in order, while a test watches (plat/test/FreedLibraries.h): one
// record for the whole process, whichever module's copy of the loader frees them.
#include <mutex>
#include <string>
#include <vector>

namespace plat::detail {

struct FreedModules {
    std::mutex mutex;
    bool watching { false };
    std::vector<std::wstring> names; // the file name of each module freed
};

FreedModules& FreedModuleRecord();

} // namespace plat::detail
