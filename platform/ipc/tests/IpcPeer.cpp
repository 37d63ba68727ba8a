// The other process of the cross-process tests. The first argument names the role; the exit
// code tells the test what happened (kExit* below, or the wait result as documented).
#include "plat/FileMapping.h"
#include "plat/Sync.h"
#include "plat/Text.h"
#include "plat/Window.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace plat;

namespace {

// Exit codes for wait results.
int FromWait(DWORD r)
{
    if (r == WAIT_OBJECT_0)
        return 0;
    if (r == static_cast<DWORD>(WAIT_TIMEOUT))
        return 1;
    if (r == WAIT_ABANDONED)
        return 2;
    // Anything else, such as WAIT_FAILED, becomes 3, so a wait that broke is not mistaken for a
    // timeout.
    return 3;
}

std::wstring W(const char* s)
{
    return FromUtf8(s);
}

DWORD Ms(const char* s)
{
    return static_cast<DWORD>(std::strtoul(s, nullptr, 10));
}

// The rendering side: waits for the processor's semaphore, finds its window, posts the job.
int Render(const std::wstring& id, unsigned pages, DWORD waitMs)
{
    // Creates rather than opens, so either side may start first; on an existing name the counts
    // are ignored. Starting at 0, the semaphore lets the wait below through only after the other
    // side has released it.
    UniqueHandle ready(CreateSemaphoreW(0, 1, (L"Global\\DocProcessor" + id).c_str()));
    if (!ready)
        return 10;
    if (WaitForSingleObject(ready.get(), waitMs) != WAIT_OBJECT_0)
        return 11;
    // Looked up once, without a retry, so the processor has to create its window before it
    // releases the semaphore; otherwise this returns 12.
    HWND window = FindWindowW(L"DocProcClass", (L"DocumentProcessor" + id).c_str());
    if (!window)
        return 12;
    const WPARAM job = 7;
    if (!PostMessageW(window, WM_USER + 1, job, 0))
        return 13;
    // Pages are numbered from 1 in lParam: 3 pages post 1, 2, 3, and 0 pages post nothing between
    // the first and the last message. Posting only queues, so a result of 0 does not mean that the
    // messages were handled.
    for (unsigned page = 1; page <= pages; ++page)
        if (!PostMessageW(window, WM_USER + 2, job, static_cast<LPARAM>(page)))
            return 14;
    if (!PostMessageW(window, WM_USER + 3, job, 16))
        return 15;
    return 0;
}

// Writes the current folder and then every argument, each with its closing NUL, so an empty
// argument survives as a lone NUL. Folder "/w" with arguments "a" and "" gives "/w\0a\0\0".
int WriteArgs(const char* file, int argc, char** argv)
{
    FILE* f = std::fopen(file, "wb");
    if (!f)
        return 10;
    char cwd[4096];
    if (!::getcwd(cwd, sizeof cwd))
        return 11;
    std::fwrite(cwd, 1, std::strlen(cwd) + 1, f);
    for (int i = 0; i < argc; ++i)
        std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, f);
    std::fclose(f);
    return 0;
}

} // namespace

// Picks a role by its name and its argument count together, so a known role with the wrong number
// of arguments falls through to 101, just like an unknown one. In the crashing roles std::abort
// skips the destructors of the UniqueHandle locals, so this code neither releases nor closes
// anything on that way out.
int main(int argc, char** argv)
{
    if (argc < 2)
        return 100;
    std::string role = argv[1];
    if (role == "render" && argc == 5)
        return Render(W(argv[2]), static_cast<unsigned>(std::atoi(argv[3])), Ms(argv[4]));
    if (role == "wait-semaphore" && argc == 4) {
        // Created if absent, so this role may start before anyone else has made the semaphore.
        UniqueHandle s(CreateSemaphoreW(0, 1, W(argv[2]).c_str()));
        return s ? FromWait(WaitForSingleObject(s.get(), Ms(argv[3]))) : 10;
    }
    if (role == "wait-event" && argc == 4) {
        // Opened only: the event must exist before the peer gets here, or the role ends with 10.
        UniqueHandle e(OpenEventW(SYNCHRONIZE, FALSE_, W(argv[2]).c_str()));
        return e ? FromWait(WaitForSingleObject(e.get(), Ms(argv[3]))) : 10;
    }
    if (role == "hold-mutex" && argc == 5) {
        // Takes the mutex, says so, then waits to be killed or crashes when told to, never
        // releasing it.
        UniqueHandle m(CreateMutexW(TRUE_, W(argv[2]).c_str()));
        UniqueHandle ready(OpenEventW(EVENT_MODIFY_STATE, FALSE_, W(argv[3]).c_str()));
        UniqueHandle crash(OpenEventW(SYNCHRONIZE, FALSE_, W(argv[4]).c_str()));
        // SetEvent stands last in the chain, so the ready event is signalled only once the mutex
        // and both events are open.
        if (!m || !ready || !crash || !SetEvent(ready.get()))
            return 10;
        // The 60 s limit keeps a forgotten peer from staying for good; running into it gives 11
        // instead of a crash.
        if (WaitForSingleObject(crash.get(), 60000) == WAIT_OBJECT_0)
            std::abort();
        return 11;
    }
    if (role == "release-and-crash" && argc == 3) {
        HANDLE s = CreateSemaphoreW(0, 1, W(argv[2]).c_str());
        // The release is done before the abort, so the raised count is all the process leaves
        // behind. It is refused, giving 10, if the count already stands at its maximum of 1.
        if (!s || !ReleaseSemaphore(s, 1, nullptr))
            return 10;
        std::abort();
    }
    if (role == "window-and-crash" && argc == 5) {
        // Creates a window, says so, and crashes when told to.
        WNDCLASSW wc {};
        wc.lpszClassName = L"PeerClass";
        UniqueHandle ready(OpenEventW(EVENT_MODIFY_STATE, FALSE_, W(argv[3]).c_str()));
        UniqueHandle go(OpenEventW(SYNCHRONIZE, FALSE_, W(argv[4]).c_str()));
        // The order matters: the class must be registered before the window is created, and the
        // ready event is set only when both have worked.
        if (!RegisterClassW(&wc) || !CreateWindowExW(0, L"PeerClass", W(argv[2]).c_str(), 0, 0, 0, 0, 0, nullptr,
                                                      nullptr, nullptr, nullptr)
            || !ready || !go || !SetEvent(ready.get()))
            return 10;
        if (WaitForSingleObject(go.get(), 20000) != WAIT_OBJECT_0)
            return 11;
        std::abort();
    }
    if (role == "mapping-read" && argc == 4) {
        UniqueHandle h(OpenFileMappingW(FILE_MAP_READ, FALSE_, W(argv[2]).c_str()));
        if (!h)
            return 10;
        UniqueView v(MapViewOfFile(h.get(), FILE_MAP_READ, 0, 0, 4096));
        if (!v)
            return 11;
        // The view is 4096 bytes, which is 2048 UTF-16 units of 2 bytes, so the read limit matches
        // the end of the view.
        return ReadUtf16Field(static_cast<const char16_t*>(v.get()), 2048) == W(argv[3]) ? 0 : 12;
    }
    if (role == "probe" && argc == 5) {
        // 0 when neither the semaphore nor the window can be seen from here.
        HANDLE s = OpenSemaphoreW(SYNCHRONIZE, FALSE_, W(argv[2]).c_str());
        if (s)
            return 10;
        // Only "not found" counts as invisible. Any other error gives 11, so a failed lookup does
        // not pass for an absent semaphore.
        if (GetLastError() != static_cast<DWORD>(ERROR_FILE_NOT_FOUND))
            return 11;
        return FindWindowW(W(argv[3]).c_str(), W(argv[4]).c_str()) ? 12 : 0;
    }
    // argv[2] is the output file, so the recorded arguments start at argv[3]; with none, the file
    // holds just the folder.
    if (role == "write-args" && argc >= 3)
        return WriteArgs(argv[2], argc - 3, argv + 3);
    if (role == "exit" && argc == 3)
        return std::atoi(argv[2]);
    if (role == "sleep" && argc == 3) {
        std::this_thread::sleep_for(std::chrono::milliseconds(Ms(argv[2])));
        return 0;
    }
    if (role == "crash")
        std::abort();
    return 101;
}
