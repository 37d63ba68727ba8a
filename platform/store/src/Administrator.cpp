/*
 * Decides whether the process acts as administrator: an in-process override wins, then an
 * environment variable that can only deny, then root or ownership of the platform root folder.
 */
#include "plat/Administrator.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "plat/Root.h"

namespace plat {

namespace {

// -1: no override; 0 or 1: the override.
std::atomic<int> g_override { -1 };

} // namespace

bool IsAdministrator()
{
    if (int value = g_override.load(); value >= 0)
        return value == 1;
    // Only the exact text 0 denies; any other value grants nothing and falls through to the
    // ownership check.
    if (const char* env = std::getenv("QEL_PLATFORM_ADMIN"); env && std::strcmp(env, "0") == 0)
        return false;
    struct stat info {};
    if (::stat(PlatformRoot().c_str(), &info) != 0)
        return false;
    uid_t user = ::geteuid();
    return user == 0 || info.st_uid == user;
}

void SetAdministratorOverride(std::optional<bool> administrator)
{
    g_override.store(administrator ? (*administrator ? 1 : 0) : -1);
}

} // namespace plat
