// A theme module for the tests: it records the calls that switch a window's visual styles.
#include "plat/Window.h"

#include <mutex>
#include <string>

namespace {

std::mutex g_lock;
plat::HWND g_window = nullptr;
std::wstring g_app, g_ids;
int g_calls = 0;

} // namespace

extern "C" __attribute__((visibility("default"))) long SetWindowTheme(
    plat::HWND window, const wchar_t* app, const wchar_t* ids)
{
    std::lock_guard lock(g_lock);
    g_window = window;
    g_app = app ? app : L"(null)";
    g_ids = ids ? ids : L"(null)";
    ++g_calls;
    return 0;
}

// The number of calls so far, and the arguments of the last one (strings of up to 15 characters).
extern "C" __attribute__((visibility("default"))) int ThemeCalls(plat::HWND* window, wchar_t* app, wchar_t* ids)
{
    std::lock_guard lock(g_lock);
    if (window)
        *window = g_window;
    if (app)
        app[g_app.copy(app, 15)] = 0;
    if (ids)
        ids[g_ids.copy(ids, 15)] = 0;
    return g_calls;
}
