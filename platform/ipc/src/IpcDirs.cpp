#include "IpcDirs.h"

#include "plat/Errors.h"
#include "plat/Root.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace plat::detail {

namespace {

// A folder we own that nobody else may write; `strict` also refuses reading by others.
bool CheckFolder(const std::filesystem::path& dir, bool strict, LONG& error)
{
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) {
        error = ErrorFromErrno(errno);
        return false;
    }
    const mode_t forbidden = strict ? 077 : 022;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & forbidden) != 0) {
        error = ERROR_ACCESS_DENIED;
        return false;
    }
    return true;
}

bool MakePrivateFolder(const std::filesystem::path& dir, LONG& error)
{
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = ErrorFromErrno(errno);
        return false;
    }
    return CheckFolder(dir, true, error);
}

} // namespace

bool PrivateIpcDir(const char* sub, std::filesystem::path& dir, LONG& error)
{
    std::filesystem::path root;
    try {
        root = PlatformRoot();
    } catch (...) {
        error = ERROR_PATH_NOT_FOUND;
        return false;
    }
    // The root may be reached through a link (a temporary folder often is); it must be ours.
    struct stat st {};
    if (::stat(root.c_str(), &st) != 0) {
        error = ErrorFromErrno(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 022) != 0) {
        error = ERROR_ACCESS_DENIED;
        return false;
    }
    auto ipc = root / "ipc";
    if (!MakePrivateFolder(ipc, error))
        return false;
    dir = ipc / sub;
    return MakePrivateFolder(dir, error);
}

DirLock::~DirLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // drops the flock
}

bool DirLock::Acquire(const std::filesystem::path& dir, LONG& error)
{
    auto path = dir / ".lock";
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_fd < 0) {
        error = ErrorFromErrno(errno);
        return false;
    }
    // Holders keep it for a few system calls; a stopped holder must not hang us for ever.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto pause = std::chrono::microseconds(50);
    while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            error = ErrorFromErrno(errno);
            return false;
        }
        if (std::chrono::steady_clock::now() >= end) {
            error = ERROR_TIMEOUT;
            return false;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace plat::detail
