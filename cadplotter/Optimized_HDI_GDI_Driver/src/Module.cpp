#include "Module.h"

#include <cwchar>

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
