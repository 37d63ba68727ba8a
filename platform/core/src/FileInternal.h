#pragma once
#include <sys/types.h>

#include "plat/File.h"

namespace plat {

// CreateFileW with the permission bits a new file gets (less the umask).
File CreateFileWithMode(const std::filesystem::path& path, DWORD access, DWORD shareMode,
    DWORD disposition, DWORD flagsAndAttributes, mode_t mode);

} // namespace plat
