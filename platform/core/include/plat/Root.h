#pragma once
// The platform root: the folder under which all state of the platform layer lives.
#include <filesystem>

namespace plat {

// QEL_PLATFORM_ROOT when set and not empty, else $XDG_DATA_HOME/qelkpx2 (when XDG_DATA_HOME is
// an absolute path), else ~/.local/share/qelkpx2.
// The folder is created (mode 0700) when missing.
std::filesystem::path PlatformRoot();

// The same folder, nothing created.
std::filesystem::path PlatformRootPath();

// A sub-folder of the root, created when missing.
std::filesystem::path PlatformDir(const char* name);

} // namespace plat
