#pragma once
// The client core: connections, sessions and transactions of the newer exports, with keep-alive
// calls for connections opened with a time-out, and the call guard.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "VrtCore.h"
#include "WatchDog.h"
#include "plat/rpc/Binding.h"
#include "vrt/VrtApi.h"
#include "vrt/VrtRpcInterface.h"

namespace vrt {

// A read of instances' attributes held in memory: rows x columns values with their statuses.
class CSnapshotParameters {
public:
    virtual ~CSnapshotParameters() = default;
    std::uint32_t sessionId { 0 };
    std::int32_t classFirst { 0 }, classSecond { 0 };
    std::uint32_t rows { 0 }, columns { 0 };
    std::vector<std::uint32_t> ids;
    std::vector<AttributeValue> values; // cleared records
    std::vector<std::int32_t> statuses;
    std::uint32_t snapshotId { 0 };
    std::uint32_t cursor { 0 };
};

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
    // One remote call on a session's binding under the call guard and the single-call rule;
    // unknown session 4.
    // `mayBlock`: a call that waits by design (the event wait) is not watched for expiry.
    std::int32_t OnSession(
        std::uint32_t sessionId, const std::function<std::int32_t(plat::rpc::Binding&)>& call, bool mayBlock = false);
    // The snapshot registry.
    std::int32_t CreateSnapshot(std::uint32_t session, std::int32_t classFirst, std::int32_t classSecond, std::uint32_t rows,
                                std::uint32_t columns, const std::uint32_t* ids, std::uint32_t& snapshotId);
    std::shared_ptr<CSnapshotParameters> FindSnapshot(std::uint32_t snapshotId);
    std::int32_t DeleteSnapshot(std::uint32_t snapshotId);
    std::size_t SnapshotCount();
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
    std::int32_t Guarded(std::uint32_t connectionId, Call call, bool watched = true);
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
    std::mutex m_snapshotLock; // process-local: it guards this process's list
    std::uint32_t m_nextSnapshotId { 0 };
    VrtList<std::shared_ptr<CSnapshotParameters>> m_snapshots;
    std::atomic<bool> m_initialised { false };
    std::atomic<std::uint32_t> m_callCounter { 0 };
    std::atomic<std::int32_t> m_connectionCount { 0 };
    CConnectionsInactivityWatchDog m_inactivity { *this };
    CServerResponseWatchDog m_response { *this };
};

// The client-core exports other than connect answer -1009 while the library is not initialised.
template <typename F>
std::int32_t Core(F body) noexcept
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return -1009;
        return body(CVrtR3Dll::GetInstance());
    });
}

} // namespace vrt
