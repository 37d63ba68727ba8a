#pragma once
// The client core: connections, sessions and transactions of the newer exports, with keep-alive
// calls for connections opened with a time-out, and the call guard.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include "WatchDog.h"
#include "vrt/VrtRpcInterface.h"

namespace vrt {

class CVrtR3Dll {
public:
    static CVrtR3Dll& GetInstance();
    ~CVrtR3Dll();

    std::int32_t Connect(const wchar_t* host, const wchar_t* client, wchar_t* reply, std::uint32_t* connectionId,
                         std::int32_t timeoutSeconds);
    std::int32_t Disconnect(std::uint32_t connectionId);
    std::int32_t KeepAlive(std::uint32_t connectionId);
    std::int32_t StartSession(std::uint32_t connectionId, const wchar_t* user, const wchar_t* password, std::int32_t value,
                              std::uint32_t* sessionId);
    std::int32_t EndSession(std::uint32_t connectionId, std::uint32_t sessionId);
    std::int32_t Transaction(Proc procedure, std::uint32_t connectionId, std::uint32_t sessionId);
    // The response watchdog's expiry: the call's connection is torn down; the call reports 11.
    void ExpireCall(std::uint32_t sequence);

    std::int32_t ConnectionCount() const { return m_connectionCount.load(); }
    std::size_t KeepAliveEntries() { return m_inactivity.Count(); }

private:
    CVrtR3Dll();
    // Retrying (1723: 200 ms and again, five more times at most; still busy: 2) or single.
    template <typename Call>
    std::int32_t Remote(bool retrying, Call call, bool connect = false);
    template <typename Call>
    std::int32_t Guarded(std::uint32_t connectionId, Call call);
    std::int32_t TimeoutOf(std::uint32_t connectionId);

    struct PendingCall {
        std::uint32_t sequence, connectionId;
    };
    struct ConnectionTimeout {
        std::uint32_t connectionId, seconds;
    };
    std::mutex m_pendingLock; // process-local: it guards this process's list
    VrtList<PendingCall> m_pending;
    std::mutex m_timeoutLock;
    VrtList<ConnectionTimeout> m_timeouts;
    std::atomic<bool> m_initialised { false };
    std::atomic<std::uint32_t> m_callCounter { 0 };
    std::atomic<std::int32_t> m_connectionCount { 0 };
    CConnectionsInactivityWatchDog m_inactivity { *this };
    CServerResponseWatchDog m_response { *this };
};

} // namespace vrt
