#include "ClientCore.h"
#include <algorithm>
#include <chrono>
#include <cwchar>
#include <thread>
#include "VrtCore.h"
#include "plat/rpc/Status.h"
#include "vrt/VrtApi.h"

namespace vrt {

using plat::rpc::RpcError;
using plat::rpc::Value;

namespace {

std::int32_t Lost(std::int32_t status) { return MapRpcFailure(status); }

Value Text(const std::u16string& s) { return Value::Text(s); }
Value Len(const std::u16string& s) { return Value::Long(static_cast<std::int32_t>(s.size() + 1)); }

} // namespace

CVrtR3Dll& CVrtR3Dll::GetInstance()
{
    static CVrtR3Dll core;
    return core;
}

CVrtR3Dll::CVrtR3Dll() = default;
CVrtR3Dll::~CVrtR3Dll() = default;

template <typename Call>
std::int32_t CVrtR3Dll::Remote(bool retrying, Call call, bool connect)
{
    for (int attempt = 0;; ++attempt) {
        try {
            return call();
        } catch (const RpcError& e) {
            if (retrying && e.Status() == plat::rpc::RPC_S_SERVER_TOO_BUSY) {
                if (attempt == 5)
                    return 2; // still busy after the last attempt: a failure, not 0
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                continue;
            }
            return connect ? 2 : Lost(e.Status());
        }
    }
}

std::int32_t CVrtR3Dll::TimeoutOf(std::uint32_t connectionId)
{
    std::lock_guard lock(m_timeoutLock);
    for (const auto& t : m_timeouts)
        if (t.connectionId == connectionId)
            return static_cast<std::int32_t>(t.seconds);
    return 0;
}

// The call guard: a connection with a time-out has its calls listed while they run, each watched
// until it returns: a call that outlasts twice the time-out has its connection torn down by the
// response watchdog and reports 11. A call that waits by design is listed but not watched.
template <typename Call>
std::int32_t CVrtR3Dll::Guarded(std::uint32_t connectionId, Call call, bool watched)
{
    std::uint32_t sequence = ++m_callCounter;
    std::int32_t timeout = TimeoutOf(connectionId);
    if (timeout > 0) {
        {
            std::lock_guard lock(m_pendingLock);
            m_pending.Append({ sequence, connectionId });
        }
        if (watched)
            m_response.Add(static_cast<std::int32_t>(sequence), CWatchDog::FromNow(2000 * timeout), 0);
    }
    std::int32_t rc = call();
    m_response.Remove(static_cast<std::int32_t>(sequence));
    if (timeout <= 0 && TimeoutOf(connectionId) <= 0)
        return rc;
    std::lock_guard lock(m_pendingLock);
    if (!m_pending.RemoveIf([&](const PendingCall& p) { return p.sequence == sequence; }))
        return 11;
    return rc;
}

void CVrtR3Dll::ExpireCall(std::uint32_t sequence)
{
    std::lock_guard lock(m_pendingLock);
    auto* n = m_pending.Find([&](const PendingCall& p) { return p.sequence == sequence; });
    if (!n)
        return;
    Disconnect(n->item.connectionId);
    m_pending.Remove(n);
}

std::int32_t CVrtR3Dll::Connect(const wchar_t* host, const wchar_t* client, wchar_t* reply, std::uint32_t* connectionId,
                                std::int32_t timeoutSeconds)
{
    if (!m_initialised) {
        VrtInit();
        m_initialised = true;
    }
    if (!reply || !connectionId || !TextOk(host) || !TextOk(client))
        return 10;
    std::u16string hostText = Wire(host), clientText = Wire(client);
    auto opened = OpenTransport(hostText, clientText, false);
    std::int32_t rc = opened.code;
    std::shared_ptr<ConnectionRecord> c = opened.record;
    std::vector<Value> v;
    if (rc == 0) {
        std::u16string protseq(opened.protseq.begin(), opened.protseq.end());
        std::u16string endpoint(opened.endpoint.begin(), opened.endpoint.end());
        v = { Value::Long(c->transportRow == 0 ? 420 : 421), Len(protseq), Text(protseq), Len(endpoint), Text(endpoint),
              Len(hostText), Text(hostText), Len(clientText), Text(clientText), Value::Long(1024), {},
              Value::Long(static_cast<std::int32_t>(c->connectionId)), Value::Long(timeoutSeconds) };
        v[10].shorts.assign(1024, 0);
        rc = Remote(true, [&] { return c->binding->Call(Describe(Proc::SrvStartConnection), v); }, true);
    } else if (!c && rc == 0) {
        rc = 2;
    }
    bool ok = rc == 0 || rc == -1005;
    if (c && !ok)
        ReleaseConnection(c->connectionId);
    if (ok) {
        {
            std::lock_guard lock(Lock(ConnectionList));
            c->connectionId = static_cast<std::uint32_t>(v[11].l);
        }
        *connectionId = c->connectionId;
        std::size_t n = 0;
        while (n < v[10].shorts.size() && n < 1023 && v[10].shorts[n])
            ++n;
        for (std::size_t i = 0; i < n; ++i)
            reply[i] = static_cast<wchar_t>(v[10].shorts[i]);
        reply[n] = 0;
        if (timeoutSeconds > 0) {
            m_inactivity.Add(static_cast<std::int32_t>(c->connectionId), CWatchDog::FromNow(timeoutSeconds * 1000),
                             timeoutSeconds * 1000);
            std::lock_guard lock(m_timeoutLock);
            m_timeouts.Append({ c->connectionId, static_cast<std::uint32_t>(timeoutSeconds) });
        }
        ++m_connectionCount;
    } else if (m_connectionCount == 0) {
        VrtExit();
        m_initialised = false;
    }
    return rc;
}

std::int32_t CVrtR3Dll::Disconnect(std::uint32_t connectionId)
{
    std::int32_t rc = -1009;
    if (auto c = FindConnection(connectionId)) {
        // Sessions end locally, without a remote call.
        DropSessionsOf(c);
        m_inactivity.Remove(static_cast<std::int32_t>(connectionId));
        rc = Remote(true, [&] {
            std::vector<Value> v { Value::Long(static_cast<std::int32_t>(connectionId)) };
            return c->binding->Call(Describe(Proc::SrvEndConnection), v);
        });
        // The record goes whatever the controller answered (a lost controller answers nothing):
        // the count and the time-out follow it, so the last close still ends the library.
        ReleaseConnection(connectionId);
        --m_connectionCount;
        std::lock_guard lock(m_timeoutLock);
        m_timeouts.RemoveIf([&](const ConnectionTimeout& t) { return t.connectionId == connectionId; });
    }
    if (m_connectionCount == 0) {
        VrtExit();
        m_initialised = false;
    }
    return rc;
}

std::int32_t CVrtR3Dll::KeepAlive(std::uint32_t connectionId)
{
    auto c = FindConnection(connectionId);
    if (!c)
        return -1009;
    // Not watched: it may wait behind a call that waits by design, and a failed keep-alive
    // leaves the connection as it is.
    return Guarded(
        connectionId,
        [&] {
            return Remote(true, [&] {
                std::vector<Value> v { Value::Long(static_cast<std::int32_t>(connectionId)) };
                return c->binding->Call(Describe(Proc::SrvKeepAlive), v);
            });
        },
        false);
}

std::int32_t CVrtR3Dll::StartSession(std::uint32_t connectionId, const wchar_t* user, const wchar_t* password,
                                     std::int32_t value, std::uint32_t* sessionId)
{
    if (!TextOk(user) || !TextOk(password) || !sessionId)
        return 10;
    auto c = FindConnection(connectionId);
    if (!c)
        return -1009;
    std::u16string u = Wire(user), p = Wire(password);
    auto proposal = NextId(SessionIdLock, Global().sessionCounter);
    std::vector<Value> v { Value::Long(static_cast<std::int32_t>(connectionId)), Len(u), Text(u), Len(p), Text(p),
                           Value::Long(value), Value::Long(static_cast<std::int32_t>(proposal)) };
    std::int32_t rc = Guarded(connectionId, [&] {
        return Remote(true, [&] { return c->binding->Call(Describe(Proc::SrvStartSession), v); });
    });
    if (rc != 0)
        return rc;
    auto s = std::make_shared<SessionRecord>();
    s->sessionId = static_cast<std::uint32_t>(v[6].l);
    s->userName = u;
    s->connection = c;
    if (AddSession(s) != 0)
        return 0; // the record is freed; the session stays the server's
    ++c->sessionCount;
    *sessionId = s->sessionId;
    return 0;
}

namespace {

// The id of the connection a session belongs to (the server's id, read under the list's lock).
std::uint32_t ConnectionIdOf(const SessionRecord& s)
{
    std::lock_guard lock(Lock(ConnectionList));
    return s.connection->connectionId;
}

} // namespace

std::int32_t CVrtR3Dll::EndSession(std::uint32_t /*connectionId: the session names its own*/, std::uint32_t sessionId)
{
    auto s = FindSession(sessionId);
    if (!s)
        return 4;
    const std::uint32_t owner = ConnectionIdOf(*s);
    std::int32_t rc = Guarded(owner, [&] {
        return Remote(true, [&] {
            std::vector<Value> v { Value::Long(static_cast<std::int32_t>(owner)),
                Value::Long(static_cast<std::int32_t>(sessionId)) };
            return s->connection->binding->Call(Describe(Proc::SrvEndSession), v);
        });
    });
    if (rc == 0) {
        --s->connection->sessionCount;
        RemoveSession(s);
    }
    return rc;
}

std::int32_t CVrtR3Dll::Transaction(
    Proc procedure, std::uint32_t /*connectionId: the session names its own*/, std::uint32_t sessionId)
{
    auto s = FindSession(sessionId);
    if (!s)
        return 4;
    const std::uint32_t owner = ConnectionIdOf(*s);
    return Guarded(owner, [&] {
        return Remote(true, [&] {
            std::vector<Value> v { Value::Long(static_cast<std::int32_t>(owner)),
                Value::Long(static_cast<std::int32_t>(sessionId)) };
            return s->connection->binding->Call(Describe(procedure), v);
        });
    });
}

std::int32_t CVrtR3Dll::OnSession(
    std::uint32_t sessionId, const std::function<std::int32_t(plat::rpc::Binding&)>& call, bool mayBlock)
{
    auto s = FindSession(sessionId);
    if (!s)
        return 4;
    auto c = s->connection;
    return Guarded(
        c->connectionId, [&] { return Remote(false, [&] { return call(*c->binding); }); }, !mayBlock);
}

std::int32_t CVrtR3Dll::CreateSnapshot(std::uint32_t session, std::int32_t classFirst, std::int32_t classSecond,
                                       std::uint32_t rows, std::uint32_t columns, const std::uint32_t* ids,
                                       std::uint32_t& snapshotId)
{
    auto snap = std::make_shared<CSnapshotParameters>();
    snap->sessionId = session;
    snap->classFirst = classFirst;
    snap->classSecond = classSecond;
    snap->rows = rows;
    snap->columns = columns;
    snap->ids.assign(ids, ids + columns);
    std::size_t cells = static_cast<std::size_t>(rows) * columns;
    snap->values.assign(cells, AttributeValue {});
    snap->statuses.assign(cells, 2);
    std::lock_guard lock(m_snapshotLock);
    snap->snapshotId = m_nextSnapshotId;
    if (m_snapshots.Append(snap) != 0)
        return 2;
    snapshotId = m_nextSnapshotId++;
    return 0;
}

std::shared_ptr<CSnapshotParameters> CVrtR3Dll::FindSnapshot(std::uint32_t snapshotId)
{
    std::lock_guard lock(m_snapshotLock);
    auto* n = m_snapshots.Find([&](const auto& s) { return s->snapshotId == snapshotId; });
    return n ? n->item : nullptr;
}

std::int32_t CVrtR3Dll::DeleteSnapshot(std::uint32_t snapshotId)
{
    std::lock_guard lock(m_snapshotLock);
    m_snapshots.RemoveIf([&](const auto& s) { return s->snapshotId == snapshotId; });
    return 0;
}

std::size_t CVrtR3Dll::SnapshotCount()
{
    std::lock_guard lock(m_snapshotLock);
    return m_snapshots.Count();
}

} // namespace vrt

using vrt::Core;
using vrt::CVrtR3Dll;

std::int32_t VrtStartConnection(const wchar_t* host, const wchar_t* clientName, wchar_t* reply, std::uint32_t* connectionId,
                                std::int32_t timeoutSeconds)
{
    return vrt::Guard([&] { return CVrtR3Dll::GetInstance().Connect(host, clientName, reply, connectionId, timeoutSeconds); });
}

std::int32_t VrtConnection(const wchar_t* clientName, wchar_t* reply, std::uint32_t* connectionId, std::int32_t timeoutSeconds)
{
    return VrtStartConnection(L"localhost", clientName, reply, connectionId, timeoutSeconds);
}

std::int32_t VrtEndConnection(std::uint32_t connectionId)
{
    return vrt::Guard([&] { return CVrtR3Dll::GetInstance().Disconnect(connectionId); });
}

std::int32_t VrtDisconnection(std::uint32_t connectionId) { return VrtEndConnection(connectionId); }

std::int32_t VrtStartSession(std::uint32_t connectionId, const wchar_t* userName, const wchar_t* password,
                             std::int32_t value, std::uint32_t* sessionId)
{
    return Core([&](CVrtR3Dll& core) { return core.StartSession(connectionId, userName, password, value, sessionId); });
}

std::int32_t VrtEndSession(std::uint32_t connectionId, std::uint32_t sessionId)
{
    return Core([&](CVrtR3Dll& core) { return core.EndSession(connectionId, sessionId); });
}

std::int32_t VrtStartTransaction(std::uint32_t connectionId, std::uint32_t sessionId)
{
    return Core([&](CVrtR3Dll& core) { return core.Transaction(vrt::Proc::SrvStartTransaction, connectionId, sessionId); });
}

std::int32_t VrtEndTransaction(std::uint32_t connectionId, std::uint32_t sessionId)
{
    return Core([&](CVrtR3Dll& core) { return core.Transaction(vrt::Proc::SrvEndTransaction, connectionId, sessionId); });
}

std::int32_t VrtCancelTransaction(std::uint32_t connectionId, std::uint32_t sessionId)
{
    return Core([&](CVrtR3Dll& core) { return core.Transaction(vrt::Proc::SrvCancelTransaction, connectionId, sessionId); });
}

std::int32_t VrtCheckTransaction(std::uint32_t connectionId, std::uint32_t sessionId)
{
    return Core([&](CVrtR3Dll& core) { return core.Transaction(vrt::Proc::SrvCheckTransaction, connectionId, sessionId); });
}
