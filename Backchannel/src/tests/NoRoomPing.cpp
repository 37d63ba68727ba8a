// A ping library for the tests: the printer always answers. With QEL_TEST_PING_NO_ROOM set, it
// also leaves the process no room for another thread: the limit of the user's processes drops
// to one (the caller runs as a user that limit applies to).
#include <sys/resource.h>

#include <cstdlib>

extern "C" __attribute__((visibility("default"))) int DoPingIPV6(wchar_t*, wchar_t*, wchar_t*)
{
    if (std::getenv("QEL_TEST_PING_NO_ROOM")) {
        const rlimit none { 1, 1 };
        ::setrlimit(RLIMIT_NPROC, &none);
    }
    return 8;
}
