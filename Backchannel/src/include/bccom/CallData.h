#pragma once
// What the threads of one back-channel call share.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include "bccom/BackchannelRecords.h"
#include "plat/Handle.h"
#include "plat/WinTypes.h"
#include "plat/net/Cancel.h"

namespace bccom {

class BackchannelInterface;
class CHTTPBackchannel;

struct BackchannelThreadData {
    char16_t host[128] {};
    BackchannelRequest* request { nullptr };
    BackchannelResult* result { nullptr };
    std::mutex* ConnectionCS { nullptr };
    BackchannelInterface** handlerHolder { nullptr };
    CHTTPBackchannel** httpHolder { nullptr };
    char16_t ipv4Text[128] {};
    char16_t zoneText[128] {};

    // Private to this call: its interruption event, the token its workers' sockets wait on, the
    // watchdog's verdict that the worker must end with 6, and its own media-catalog retrievals.
    plat::HANDLE interruption { nullptr };
    plat::net::CancelToken cancel;
    std::atomic<bool> workerCancelled { false };
    std::atomic<int> catalogRetrievals { 0 };
    std::string certificatePath; // empty: no certificate file for this host
    int timeoutMs { 45000 };
    // The handlers' own deadline (steady-clock milliseconds): a moment after the caller's wait
    // ends, so the caller's time-out always comes first and the interruption ends the worker;
    // this deadline only bounds a worker nothing interrupts.
    std::int64_t handlerDeadlineMs { 0 };
};

struct WatchDogsNeededInfo {
    plat::HANDLE worker { nullptr };
    std::int32_t type { 0 };
    BackchannelInterface** handlerHolder { nullptr };
    CHTTPBackchannel** httpHolder { nullptr };
    std::mutex* ConnectionCS { nullptr };
    BackchannelThreadData* data { nullptr };
};

plat::DWORD BackchannelMonitorThread(void* parameter);
plat::DWORD BackchannelPingThread(void* parameter);
plat::DWORD BackchannelConnectionThread(void* parameter);
plat::DWORD BackchannelHTTPThread(void* parameter);
plat::DWORD WatchDogThread(void* parameter);

// The entry and RemoteDelete behind the library's exports.
std::int32_t BackchannelConnectionImpl(char16_t* host, BackchannelRequest* request, BackchannelResult* result);
void RemoteDeleteImpl(BackchannelResult* result);

// Allocates a result text block (size bytes, zeroed); tests replace it to see a failure.
using TextAllocator = void* (*)(std::size_t size);
void SetTextAllocator(TextAllocator allocator); // null: calloc
void* AllocateText(std::size_t size);

// Ping result for a failed resolution (Windows Sockets code): the table shared by the
// fall-back ping and the ping library; `otherCode` is what an unlisted error gives.
constexpr int PingCodeForResolveError(int wsa, int otherCode)
{
    switch (wsa) {
    case 11001: return 0;
    case 11002: return 12;
    case 10024: case 10048: case 10055: case 10067: case 10106: case 8: return 13;
    case 10050: case 10051: case 10052: case 10053: case 10065: case 10091: return 14;
    case 10061: case 10064: case 10101: return 1;
    default: return otherCode;
    }
}

// The fall-back ping's exit code for a failed name resolution: also 12 for no recovery and no
// data, every unlisted error counting as answered (8).
constexpr int DownlevelPingCodeForResolveError(int wsa)
{
    return wsa == 11003 || wsa == 11004 ? 12 : PingCodeForResolveError(wsa, 8);
}

std::wstring FormatThreadId(const wchar_t* prefix);

} // namespace bccom
