#pragma once
// The folders of the platform root that hold named objects and windows, and the lock
// that serialises creating, opening and removing their files across processes.
#include "plat/WinTypes.h"

#include <filesystem>

namespace plat::detail {

// <root>/ipc/<sub>, created with mode 0700 when missing. Refused (ERROR_ACCESS_DENIED) when
// the root or a folder on the way is not ours or others may write it, or `ipc`/`sub` are
// not private folders (never follows a symbolic link there).
bool PrivateIpcDir(const char* sub, std::filesystem::path& dir, LONG& error);

// Exclusive flock on <dir>/.lock, released by the destructor (or by the kernel when the
// process dies). Gives up with ERROR_TIMEOUT after 10 s of contention.
class DirLock {
public:
    DirLock() = default;
    ~DirLock();
    DirLock(const DirLock&) = delete;
    DirLock& operator=(const DirLock&) = delete;

    bool Acquire(const std::filesystem::path& dir, LONG& error);

private:
    int m_fd { -1 };
};

} // namespace plat::detail
