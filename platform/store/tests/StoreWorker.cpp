// A second process for the concurrency test: writes `count` values of its own and rewrites
// one shared value, checking every shared value it reads back.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Payload.h"
#include "plat/Registry.h"

using namespace plat;

int main(int argc, char** argv)
{
    if (argc != 3)
        return 64;
    auto writer = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
    auto count = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
    RegKey key;
    if (LONG status = key.Create(HKEY_CURRENT_USER, L"Stress", KEY_ALL_ACCESS)) {
        std::fprintf(stderr, "worker %u: create: %d\n", writer, status);
        return 2;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        auto payload = test::Payload(writer, i);
        std::wstring own = L"w" + std::to_wstring(writer) + L"-" + std::to_wstring(i);
        if (LONG status = key.SetValue(own, REG_BINARY, payload.data(), payload.size())) {
            std::fprintf(stderr, "worker %u: set %u: %d\n", writer, i, status);
            return 2;
        }
        if (LONG status = key.SetValue(L"shared", REG_BINARY, payload.data(), payload.size())) {
            std::fprintf(stderr, "worker %u: set shared %u: %d\n", writer, i, status);
            return 2;
        }
        std::vector<BYTE> seen;
        DWORD type = 0;
        if (LONG status = key.QueryValue(L"shared", &type, seen)) {
            std::fprintf(stderr, "worker %u: read shared: %d\n", writer, status);
            return 2;
        }
        if (!test::CheckPayload(seen)) {
            std::fprintf(stderr, "worker %u: torn shared value of %zu bytes\n", writer, seen.size());
            return 1;
        }
    }
    return 0;
}
