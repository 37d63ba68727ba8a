#include <algorithm>
#include <array>
#include <chrono>
#include <cwctype>
#include "bccom/CallData.h"
#include "bccom/LoggingManager.h"
#include "bccom/Tables.h"
#include "plat/Loader.h"
#include "plat/Text.h"
#include "plat/net/Icmp.h"

namespace bccom {
namespace {

constexpr const char* kFn = "BackchannelPingThread";
constexpr const wchar_t* kPrefix = L"    |--> _Th_2.0-BackchannelPingThread::";

// One log line of this file: the text behind the file's prefix, at level 2 or 4.
#define LOG(text) BC_LOG(2, kFn) << (std::wstring(kPrefix) + (text))
#define LOG4(text) BC_LOG(4, kFn) << (std::wstring(kPrefix) + (text))

using DoPingIPV6Function = int (*)(wchar_t* host, wchar_t* ipv4Out, wchar_t* zoneOut);
using SetPingCallDeadlineFunction = void (*)(std::int64_t steadyMs);


template <std::size_t N>
void CopyField(char16_t (&to)[N], const char16_t* from, std::size_t fromCapacity, std::size_t limit)
{
    const std::wstring text = plat::ReadUtf16Field(from, fromCapacity).substr(0, limit);
    std::fill(std::begin(to), std::end(to), u'\0');
    plat::CopyToUtf16Field(text, to, N);
}

// The IPv4 echo through the platform, used when the ping library cannot be loaded.
plat::DWORD DownlevelPing(BackchannelThreadData& data)
{
    LOG(L"Invoking DoPingIPV6 FAILED - Running downlevel PING");
    const std::string host = plat::ToUtf8(plat::ReadUtf16Field(data.host, 128)).substr(0, 259);
    // A resolver that hangs ends with the call's time-out (or its cancel).
    plat::net::Resolution resolution = plat::net::Resolve(host, IsIPv4Address(data.host) == 1, AF_INET,
        plat::net::Deadline::After(std::chrono::milliseconds(data.timeoutMs)), &data.cancel);
    if (resolution.error != 0 || resolution.addresses.empty()) {
        LOG(L"hostname is not listed in the DNS table: fake hostname apparently");
        const int error = resolution.error != 0 ? resolution.error : 11004; // no IPv4 address: no data
        return static_cast<plat::DWORD>(DownlevelPingCodeForResolveError(error));
    }
    static constexpr std::array<std::uint8_t, 12> payload { 'Q', 'e', 'l', 'P', 'i', 'n', 'g', 'D', 'a', 't', 'a', 0 };
    for (int attempt = 0; attempt < 4; ++attempt) {
        const auto answer = plat::net::IcmpEcho(resolution.addresses.front(), payload, { 500, 0 }, nullptr);
        if (answer == plat::net::EchoResult::CannotSend) {
            LOG(L"Failed to entry point IcmpCreateFile - assuming PING successful(!)");
            return 8;
        }
        if (answer == plat::net::EchoResult::Reply) {
            LOG(L"TERMINATION and CLEANING");
            return 8;
        }
    }
    LOG(L"received ZERO pong data - PING FAILED(!)");
    LOG(L"TERMINATION and CLEANING");
    return 1;
}

} // namespace

plat::DWORD BackchannelPingThread(void* parameter)
{
    LOG(FormatThreadId(L"ENTERING THREAD "));
    auto* data = static_cast<BackchannelThreadData*>(parameter);
    if (!data)
        return 11;
    if (data->host[0] == 0) {
        LOG(L"no hostname provided!");
        return 0;
    }
    BackchannelRequest* request = data->request;
    std::wstring path = plat::ReadUtf16Field(request->moduleDir, 260);
    if (!path.empty() && path.back() != L'/')
        path += L'/';
    path += plat::ReadUtf16Field(request->pingDllName, 260);
    plat::HMODULE library = path.size() <= 259 ? plat::LoadLibraryExW(path.c_str(), 0) : nullptr;
    if (!library)
        return DownlevelPing(*data);
    LOG(L"Loading .NET library succeeded.");
    auto doPing = reinterpret_cast<DoPingIPV6Function>(plat::GetProcAddress(library, "DoPingIPV6"));
    if (!doPing) {
        plat::FreeLibrary(library);
        LOG(L"TERMINATION and CLEANING");
        return 8;
    }
    LOG(L"Invoking DoPingIPV6");
    std::fill(std::begin(request->ipv6Zone), std::end(request->ipv6Zone), u'\0');
    std::fill(std::begin(request->ipv4Address), std::end(request->ipv4Address), u'\0');
    std::wstring upper = plat::ReadUtf16Field(data->host, 128);
    for (wchar_t& c : upper)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    if (upper.size() >= 2 && upper.front() == L'[' && upper.find(L']') == upper.size() - 1) {
        upper = upper.substr(1, upper.size() - 2);
        std::fill(std::begin(data->host), std::end(data->host), u'\0');
        plat::CopyToUtf16Field(upper, data->host, 128);
    }
    const bool wantZone = upper.starts_with(L"FE80:");

    wchar_t host[128] = {};
    wchar_t ipv4[16] = {};
    wchar_t zone[4] = {};
    const std::wstring hostText = plat::ReadUtf16Field(data->host, 128);
    std::copy_n(hostText.begin(), std::min<std::size_t>(hostText.size(), 127), host);
    // A ping library that can bound its name resolution gets the call's deadline.
    if (auto setDeadline = reinterpret_cast<SetPingCallDeadlineFunction>(plat::GetProcAddress(library, "SetPingCallDeadline")))
        setDeadline(data->handlerDeadlineMs);
    const int code = doPing(host, ipv4, wantZone ? zone : nullptr);
    host[127] = ipv4[15] = zone[3] = 0;
    // Only a changed host (the zone rule) goes back; the zone and address only when they fit.
    if (std::wstring(host) != hostText) {
        std::fill(std::begin(data->host), std::end(data->host), u'\0');
        plat::CopyToUtf16Field(host, data->host, 128);
    }
    plat::CopyToUtf16Field(ipv4, request->ipv4Address, 16);
    if (wantZone)
        plat::CopyToUtf16Field(zone, request->ipv6Zone, 4);
    CopyField(data->ipv4Text, request->ipv4Address, 16, 38);
    if (wantZone)
        CopyField(data->zoneText, request->ipv6Zone, 4, 38);
    LOG(L"DoPingIPV6 returned IPv6ID:" + (wantZone && zone[0] ? std::wstring(zone) : std::wstring(L"None")));
    plat::FreeLibrary(library);
    LOG(L"TERMINATION and CLEANING");
    return static_cast<plat::DWORD>(code);
}

} // namespace bccom
