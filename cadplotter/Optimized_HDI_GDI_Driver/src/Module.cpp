#include "Module.h"

#include "plat/VersionInfo.h"

#include <cwchar>

// The version marks the installer compares (SpecialBuild) and the escapes announce.
QEL_VERSION_NOTE("040904b0", "10.2.49.0", "10.2.49.0.100", "14.02.13.1")

namespace qelgdi {

namespace {
const char g_module = 0;
struct StringResource {
    int id;
    const wchar_t* text;
};
constexpr StringResource kStrings[] = { { 601, L"Optimized driver - by Qel." }, { 602, L"Error" } };
} // namespace

const void* ModuleHandle() { return &g_module; }

HT_String LoadStringResource(int id)
{
    wchar_t buffer[4096] {};
    for (const auto& s : kStrings)
        if (s.id == id)
            std::wcsncpy(buffer, s.text, 4095);
    return HT_String(buffer);
}

} // namespace qelgdi
