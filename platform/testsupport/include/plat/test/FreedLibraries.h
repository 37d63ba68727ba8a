#pragma once
// While one of these lives, FreeLibrary notes the file name of every module it frees, in the
// order it frees them, in every module of the process (a library's own copy of the loader too).
#include <string>
#include <vector>

namespace plat::test {

class FreedLibraries {
public:
    FreedLibraries();
    ~FreedLibraries();
    FreedLibraries(const FreedLibraries&) = delete;
    FreedLibraries& operator=(const FreedLibraries&) = delete;

    // The modules freed so far, oldest first; with `only`, just those of these names.
    std::vector<std::wstring> names(const std::vector<std::wstring>& only = {}) const;
    void clear();
};

} // namespace plat::test
