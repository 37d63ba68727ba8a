#include "plat/Root.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace plat {

namespace {

std::filesystem::path HomeDir()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/tmp";
}

void MakePrivateDirs(const std::filesystem::path& dir)
{
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec))
        return;
    std::filesystem::create_directories(dir, ec);
    ::chmod(dir.c_str(), 0700);
}

} // namespace

std::filesystem::path PlatformRootPath()
{
    if (const char* env = std::getenv("QEL_PLATFORM_ROOT"); env && *env)
        return env;
    // The user's data folder: XDG_DATA_HOME when it is an absolute path, as the base directory
    // rules take it.
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
        return std::filesystem::path(data) / "qelkpx2";
    return HomeDir() / ".local" / "share" / "qelkpx2";
}

std::filesystem::path PlatformRoot()
{
    std::filesystem::path root = PlatformRootPath();
    MakePrivateDirs(root);
    return root;
}

std::string RootNotAFolderMessage()
{
    const std::filesystem::path root = PlatformRootPath();
    std::error_code ec;
    // The root, or the first folder above it that is there: a file on the way means no root
    // can be made there.
    for (std::filesystem::path at = root; !at.empty(); at = at.parent_path()) {
        const std::filesystem::file_status status = std::filesystem::status(at, ec);
        if (std::filesystem::is_directory(status))
            return {};
        if (std::filesystem::exists(status)) {
            const std::string what
                = std::filesystem::is_regular_file(status) ? " is a file, not a folder" : " is not a folder";
            return at == root
                ? "the platform root " + root.string() + what + " (QEL_PLATFORM_ROOT names the folder to use)"
                : "the platform root " + root.string() + " cannot be made: " + at.string() + what
                    + " (QEL_PLATFORM_ROOT or XDG_DATA_HOME names the folder to use)";
        }
        if (at == at.parent_path())
            break;
    }
    return {};
}

std::string MissingRootMessage()
{
    const std::filesystem::path root = PlatformRootPath();
    std::error_code ec;
    if (std::filesystem::is_directory(root, ec))
        return {};
    if (std::string problem = RootNotAFolderMessage(); !problem.empty())
        return problem;
    return "the platform root " + root.string() + " does not exist (qelplat init makes it)";
}

std::string UnwritableRootMessage()
{
    const std::filesystem::path root = PlatformRootPath();
    if (::access(root.c_str(), W_OK) == 0)
        return {};
    const int error = errno;
    if (error == EROFS)
        return "the platform root " + root.string() + " is on a read-only file system";
    if (error == EACCES)
        return "the platform root " + root.string() + " cannot be written (no write permission)";
    return "the platform root " + root.string() + " cannot be written (" + std::strerror(error) + ")";
}

std::string FullRootMessage(std::uintmax_t needed)
{
    const std::filesystem::path root = PlatformRootPath();
    struct statvfs room { };
    if (::statvfs(root.c_str(), &room) != 0)
        return {};
    const std::uintmax_t free = static_cast<std::uintmax_t>(room.f_bavail) * room.f_frsize;
    if (free >= needed)
        return {};
    return "no space left on the platform root " + root.string() + " (" + std::to_string(free / 1024) + " KB free)";
}

std::filesystem::path PlatformDir(const char* name)
{
    auto dir = PlatformRoot() / name;
    MakePrivateDirs(dir);
    return dir;
}

} // namespace plat
