// qelkpx2bcnet: DoPingIPV6, the back channel's IPv4/IPv6 ping.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "bccom/CallData.h"
#include "plat/Registry.h"
#include "plat/Text.h"
#include "plat/WinTypes.h"
#include "plat/net/Adapters.h"
#include "plat/net/Icmp.h"
#include "plat/net/Socket.h"

namespace {

using namespace plat::net;

// The friendly name (the interface's alias) of the adapters whose index is tried as the zone.
constexpr std::string_view kZoneAdapterName = "Local Area Connection";

constexpr std::array<std::uint8_t, 12> kPayload4 { 'Q', 'e', 'l', 'P', 'i', 'n', 'g', 'D', 'a', 't', 'a', 0 };
constexpr std::array<std::uint8_t, 20> kPayload6 { 'Q', 'e', 'l', 'P', 'i', 'n', 'g', 'D', 'a', 't', 'a', 0 };

struct Call {
    wchar_t* host;
    wchar_t* ipv4Out;
    wchar_t* zoneOut;
    std::int64_t deadlineMs { 0 }; // steady-clock milliseconds; 0: none
    bool isName { false };
};

// The deadline SetPingCallDeadline gave for the next ping of this thread.
thread_local std::int64_t t_nextDeadlineMs = 0;

// A name under the call's deadline goes to the resolver that can be abandoned; the system
// resolver (which cannot) only serves a call without one.
Resolution ResolveHost(const Call& call, const std::string& text)
{
    if (call.deadlineMs <= 0)
        return Resolve(text, false);
    return Resolve(text, false, AF_UNSPEC, Deadline(Clock::time_point(std::chrono::milliseconds(call.deadlineMs))), nullptr);
}

bool EchoLoop(const Address& target, bool v6)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        const EchoResult result
            = v6 ? IcmpEcho(target, kPayload6, { 500, 255 }) : IcmpEcho(target, kPayload4, { 500, 0 });
        if (result == EchoResult::Reply)
            return true;
        if (result == EchoResult::CannotSend)
            return false;
    }
    return false;
}

// Echo of one IPv6 target; `resolved` null: resolve `text` first (a failure counts as 8).
int Echo6(const Call& call, const Address* resolved, const std::string& text)
{
    Resolution own;
    if (!resolved) {
        own = ResolveHost(call, text);
        if (own.error != 0 || own.addresses.empty())
            return 8;
        resolved = &own.addresses.front();
    }
    if (EchoLoop(*resolved, true))
        return 8;
    return call.isName ? 1 : 0;
}

// The adapters named "Local Area Connection" in turn until one answers; the zone is the index of
// the last one tried.
int ZoneSearch(const Call& call, const std::string& host)
{
    const std::vector<unsigned> candidates = plat::net::AdapterIndexesNamed(kZoneAdapterName);
    std::wstring indexText;
    int result = 8;
    for (const unsigned index : candidates) {
        indexText = std::to_wstring(index);
        result = Echo6(call, nullptr, host + "%" + std::to_string(index));
        if (result == 8)
            break;
    }
    if (result != 8)
        return result;
    // The zone field holds 3 characters and its zero: an index that does not fit is not written.
    if (indexText.size() <= 3) {
        std::fill_n(call.zoneOut, 4, L'\0');
        std::copy(indexText.begin(), indexText.end(), call.zoneOut);
    }
    return 8;
}

int Worker(Call& call)
{
    const std::wstring wideHost(call.host);
    const std::string host = plat::ToUtf8(wideHost).substr(0, 260);
    call.isName = Resolve(host, true).error == WSAHOST_NOT_FOUND;
    const Resolution resolution = ResolveHost(call, host);
    if (resolution.error != 0 || resolution.addresses.empty())
        return resolution.error == 0 ? 0 : bccom::PingCodeForResolveError(resolution.error, 0);
    const Address& first = resolution.addresses.front();
    if (first.Family() == AF_INET) {
        const std::wstring text = plat::FromUtf8(first.Text());
        std::fill_n(call.ipv4Out, 16, L'\0');
        std::copy_n(text.begin(), std::min<std::size_t>(text.size(), 15), call.ipv4Out);
        return EchoLoop(first, false) ? 8 : (call.isName ? 1 : 0);
    }
    const auto percent = wideHost.find(L'%');
    const bool hasZone = percent != std::wstring::npos && percent > 0;
    if (call.zoneOut && hasZone) {
        const std::wstring zone = wideHost.substr(percent + 1);
        // Only a zone that fits the 4-character field is handed back.
        if (zone.size() <= 3) {
            std::fill_n(call.zoneOut, 4, L'\0');
            std::copy(zone.begin(), zone.end(), call.zoneOut);
        }
        std::fill_n(call.host + percent, 128 - percent, L'\0');
    }
    if (!call.zoneOut || hasZone) {
        const int result = Echo6(call, &first, host);
        if (result == 8 || !call.zoneOut)
            return result;
    }
    return ZoneSearch(call, plat::ToUtf8(hasZone ? wideHost.substr(0, percent) : wideHost));
}

} // namespace

// Bounds the name resolution of the next DoPingIPV6 on this thread (steady-clock milliseconds).
extern "C" QEL_EXPORT void SetPingCallDeadline(std::int64_t steadyMs)
{
    t_nextDeadlineMs = steadyMs;
}

extern "C" QEL_EXPORT int DoPingIPV6(wchar_t* host, wchar_t* ipv4Out, wchar_t* zoneOut)
{
    const std::int64_t deadlineMs = std::exchange(t_nextDeadlineMs, 0);
    if (!host)
        return 0;
    try {
        Call call { host, ipv4Out, zoneOut, deadlineMs };
        int code = 8;
        std::thread worker([&] {
            try {
                code = Worker(call);
            } catch (...) {
                code = 8;
            }
        });
        worker.join();
        return code;
    } catch (...) {
        return 8;
    }
}
