// Lifecycle, login and property-table exports.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <thread>
#include "VrtCore.h"
#include "plat/User.h"
#include "plat/rpc/Status.h"
#include "vrt/VrtApi.h"

using namespace vrt;
using plat::rpc::RpcError;
using plat::rpc::Value;

namespace {

constexpr std::int32_t kServiceMinimum = 220;
const std::u16string kServiceUser = u"VirtualUser";

// Numbers at character positions 0, 4, 6 and 11 of the version text with its points cut out;
// a position beyond the text reads 0.
void ParseVersion(const std::u16string& text, ConnectionRecord& c)
{
    std::string narrow;
    for (char16_t u : text)
        narrow.push_back(u == u'.' ? '\0' : u < 256 ? static_cast<char>(u) : '?');
    auto at = [&](std::size_t pos) { return pos < narrow.size() ? std::atoi(narrow.c_str() + pos) : 0; };
    c.serverMajor = at(0);
    c.serverMinor = at(4);
    c.serverThird = at(6);
    c.serverFourth = at(11);
}

std::int32_t Login(std::uint32_t* sessionId, std::uint32_t connectionId, const std::u16string& user,
                   const std::u16string& password)
{
    auto c = FindConnection(connectionId);
    if (!c)
        return 3;
    if (user == kServiceUser && password == ServicePassword() && !c->serviceLoginAllowed)
        return 35;
    auto proposal = NextId(SessionIdLock, Global().sessionCounter);
    std::vector<Value> v;
    std::int32_t rc = 2;
    for (int attempt = 1;; ++attempt) {
        v = { Value::Long(static_cast<std::int32_t>(connectionId)), {}, Value::Long(static_cast<std::int32_t>(proposal)),
              Value::Long(static_cast<std::int32_t>(user.size() + 1)), TextValue(user),
              Value::Long(static_cast<std::int32_t>(password.size() + 1)), TextValue(password) };
        try {
            rc = c->binding->Call(Describe(Proc::SrvLogin), v);
            break;
        } catch (const RpcError& e) {
            if (e.Status() != plat::rpc::RPC_S_SERVER_TOO_BUSY)
                return MapRpcFailure(e.Status());
            if (attempt == 6) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                return 25;
            }
        }
    }
    if (rc != 0)
        return rc;
    auto s = std::make_shared<SessionRecord>();
    s->sessionId = static_cast<std::uint32_t>(v[2].l);
    s->userName = user;
    s->connection = c;
    s->contextHandle = v[1].context;
    if (AddSession(s) != 0)
        return 21;
    ++c->sessionCount;
    *sessionId = s->sessionId;
    return 0;
}

std::int32_t Logout(std::uint32_t sessionId)
{
    auto s = FindSession(sessionId);
    if (!s)
        return 4;
    auto& c = *s->connection;
    bool ex = c.serverMajor > 500 || (c.serverMajor == 500 && c.serverMinor >= 2);
    std::int32_t rc = 0;
    try {
        if (ex) {
            std::vector<Value> v { Value::Long(static_cast<std::int32_t>(sessionId)), {} };
            v[1].context = s->contextHandle;
            rc = c.binding->Call(Describe(Proc::SrvLogoutEx), v);
        } else {
            std::vector<Value> v { Value::Long(static_cast<std::int32_t>(sessionId)) };
            rc = c.binding->Call(Describe(Proc::SrvLogout), v);
        }
    } catch (const RpcError&) {
        rc = 0;
    }
    s->contextHandle.fill(0); // the client side of the handle is gone either way
    --c.sessionCount;
    RemoveSession(s);
    return rc;
}

std::int32_t DeviceInRange(std::uint32_t session, std::int32_t device)
{
    std::int32_t count = 0;
    std::int32_t rc = CountObjects(session, 2, -1, &count);
    if (rc != 0)
        return rc;
    return device < 0 || device >= count ? 5 : 0;
}

std::int32_t ReadOne(std::uint32_t session, int cls, std::vector<std::int32_t> index, std::int32_t count,
                     const std::int32_t* ids, void** values, std::int32_t* statuses, int selector = 1, int objects = 1)
{
    if (!Initialised())
        return 3;
    if (count <= 0 || !ids || !values || !statuses || objects <= 0)
        return 10;
    return GetProperties(session, cls, index, count, ids, objects, selector, values, statuses);
}

std::int32_t WriteOne(std::uint32_t session, int cls, std::vector<std::int32_t> index, std::int32_t count,
                      const std::int32_t* ids, void** values, std::int32_t* statuses, int objects = 1)
{
    if (!Initialised())
        return 3;
    if (count <= 0 || !ids || !values || !statuses || objects <= 0)
        return 10;
    return SetProperties(session, cls, index, count, ids, objects, values, statuses);
}

std::int32_t Count(std::uint32_t session, int cls, int index, std::int32_t* count)
{
    if (!Initialised())
        return 3;
    return CountObjects(session, cls, index, count);
}

// One property of a feed through the caller's variable or buffer; its own status is the answer.
std::int32_t FeedValue(std::uint32_t session, std::int32_t feed, std::int32_t property, void* value)
{
    if (!Initialised())
        return 3;
    if (!value)
        return 10;
    std::int32_t status = 2;
    std::int32_t rc = GetProperties(session, 0, { feed }, 1, &property, 1, 1, &value, &status);
    if (rc != 0 && rc != 26)
        return rc;
    return status;
}

} // namespace

std::int32_t VrtInit()
{
    return Guard([] {
        auto& g = Global();
        if (g.state == 80)
            return 6;
        setenv("DBG_STDERR", "off", 1);
        bool failed = false;
        for (auto& slot : g.slots) {
            slot = g.pool.Request();
            failed |= slot < 0;
        }
        if (failed) {
            for (auto& slot : g.slots) {
                g.pool.Release(slot);
                slot = -1;
            }
            return 2;
        }
        g.state = 80;
        BuildDeviceUnitTable();
        return 0;
    });
}

std::int32_t VrtExit()
{
    return Guard([] {
        auto& g = Global();
        g.state = 81;
        for (auto& slot : g.slots) {
            g.pool.Release(slot);
            slot = -1;
        }
        return 0;
    });
}

std::int32_t VrtConnect(std::uint32_t* connectionId, const wchar_t* host, const wchar_t* clientName, std::intptr_t reserved)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 44;
        if (!connectionId || !TextOk(host) || !TextOk(clientName) || reserved != 0)
            return 10;
        auto client = Wire(clientName);
        auto opened = OpenTransport(Wire(host), client);
        if (opened.code != 0)
            return opened.code;
        auto c = opened.record;
        c->clientName = client;
        char computer[16] = "UNKNOWN";
        plat::DWORD size = sizeof computer;
        if (!plat::GetComputerNameA(computer, &size))
            std::snprintf(computer, sizeof computer, "UNKNOWN");
        std::u16string name(computer, computer + std::strlen(computer));
        std::u16string protseq(opened.protseq.begin(), opened.protseq.end());
        std::u16string endpoint(opened.endpoint.begin(), opened.endpoint.end());
        std::u16string version = u"999.1.2006.081"; // library version 1170.1.2006.081, first group cut to 999
        auto len = [](const std::u16string& s) { return Value::Long(static_cast<std::int32_t>(s.size() + 1)); };
        std::vector<Value> v { Value::Long(static_cast<std::int32_t>(c->connectionId)), len(name), TextValue(name),
                               len(client), TextValue(client), len(protseq), TextValue(protseq), len(endpoint),
                               TextValue(endpoint), Value::Long(c->transportRow == 0 ? 420 : 421), len(version),
                               TextValue(version) };
        std::int32_t rc;
        try {
            rc = c->binding->Call(Describe(Proc::SrvConnect), v);
        } catch (const RpcError&) {
            rc = 7;
        }
        if (rc != 0) {
            ReleaseConnection(c->connectionId);
            return rc;
        }
        // The server's id replaces the proposal.
        {
            std::lock_guard lock(Lock(ConnectionList));
            c->connectionId = static_cast<std::uint32_t>(v[0].l);
        }
        *connectionId = c->connectionId;
        std::vector<Value> info { Value::Long(v[0].l), Value::Long(20403), Value::Long(128), {} };
        try {
            if (c->binding->Call(Describe(Proc::SrvConnIdInfoStr), info) == 0) {
                std::u16string text;
                for (auto u : info[3].shorts) {
                    if (!u)
                        break;
                    text.push_back(static_cast<char16_t>(u));
                }
                ParseVersion(text, *c);
            }
        } catch (const RpcError&) {
            // version fields stay 0: the service login below is then refused
        }
        c->serviceLoginAllowed = c->serverMajor >= kServiceMinimum ? 1 : 0;
        Global().legacyServer = c->serverMajor <= kServiceMinimum ? 1 : 0;
        std::uint32_t service = 0;
        if (Login(&service, c->connectionId, kServiceUser, ServicePassword()) != 0) {
            ReleaseConnection(c->connectionId);
            return 7;
        }
        return 0;
    });
}

std::int32_t VrtDisconnect(std::uint32_t connectionId)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        auto c = FindConnection(connectionId);
        if (!c)
            return 3;
        while (c->sessionCount > 0) {
            std::shared_ptr<SessionRecord> next;
            {
                std::lock_guard lock(Lock(SessionList));
                if (auto* n = Global().sessions.Find([&](const auto& s) { return s->connection == c; }))
                    next = n->item;
            }
            if (!next)
                break;
            Logout(next->sessionId);
        }
        std::int32_t rc = 0;
        try {
            std::vector<Value> v { Value::Long(static_cast<std::int32_t>(connectionId)) };
            rc = c->binding->Call(Describe(Proc::SrvDisconnect), v);
        } catch (const RpcError&) {
            rc = 0;
        }
        ReleaseConnection(connectionId);
        return rc;
    });
}

std::int32_t VrtLogin(std::uint32_t* sessionId, std::uint32_t connectionId, const wchar_t* userName, const wchar_t* password)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        if (!sessionId || !TextOk(userName) || !TextOk(password))
            return 10;
        return Login(sessionId, connectionId, Wire(userName), Wire(password));
    });
}

std::int32_t VrtLogout(std::uint32_t sessionId)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        return Logout(sessionId);
    });
}

std::int32_t VrtFeedCount(std::uint32_t session, std::int32_t* count)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        return CountObjects(session, 0, -1, count);
    });
}

std::int32_t VrtGetDeviceCount(std::uint32_t session, std::int32_t* count)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        return CountObjects(session, 2, -1, count);
    });
}

std::int32_t VrtGetDeviceTypeInfo(std::uint32_t session, std::int32_t deviceType, std::int32_t* count,
                                  std::int32_t* deviceIndexes)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        return GetCodeList(session, 8, deviceType, count, deviceIndexes, nullptr);
    });
}

std::int32_t VrtGetFeedInfo(std::uint32_t session, std::int32_t feed, std::int32_t count, const std::int32_t* ids,
                            void** values, std::int32_t* statuses)
{
    return Guard([&] { return ReadOne(session, 0, { feed }, count, ids, values, statuses); });
}

std::int32_t VrtGetDeviceInfo(std::uint32_t session, std::int32_t device, std::int32_t count, const std::int32_t* ids,
                              void** values, std::int32_t* statuses)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        if (count <= 0 || !ids || !values || !statuses)
            return 10;
        if (std::int32_t rc = DeviceInRange(session, device); rc != 0)
            return rc;
        return ReadOne(session, 2, { device }, count, ids, values, statuses);
    });
}

std::int32_t VrtGetLangInfo(std::uint32_t session, std::int32_t language, std::int32_t count, const std::int32_t* ids,
                            void** values, std::int32_t* statuses)
{
    return Guard([&] { return ReadOne(session, 3, { language }, count, ids, values, statuses); });
}

std::int32_t VrtGetJobDefInfo(std::uint32_t session, std::int32_t jobDefinition, std::int32_t count,
                              const std::int32_t* ids, void** values, std::int32_t* statuses)
{
    return Guard([&] { return ReadOne(session, 5, { jobDefinition }, count, ids, values, statuses); });
}

std::int32_t VrtGetSetting(std::uint32_t session, std::int32_t count, const std::int32_t* ids, void** values,
                           std::int32_t* statuses)
{
    return Guard([&] { return ReadOne(session, 6, {}, count, ids, values, statuses); });
}

namespace {
std::int32_t DeviceList(int cls, std::uint32_t session, std::int32_t device, std::int32_t* count, std::int32_t* codes,
                        std::int32_t* second)
{
    if (!Initialised())
        return 3;
    if (!count || *count <= 0 || !codes || (cls == 9 && !second))
        return 10;
    if (std::int32_t rc = DeviceInRange(session, device); rc != 0)
        return rc;
    return GetCodeList(session, cls, device, count, codes, second);
}
} // namespace

std::int32_t VrtGetDeviceErrors(std::uint32_t session, std::int32_t device, std::int32_t* count, std::int32_t* codes,
                                std::int32_t* secondValues)
{
    return Guard([&] { return DeviceList(9, session, device, count, codes, secondValues); });
}

std::int32_t VrtGetDeviceWarnings(std::uint32_t session, std::int32_t device, std::int32_t* count, std::int32_t* codes)
{
    return Guard([&] { return DeviceList(10, session, device, count, codes, nullptr); });
}

std::int32_t VrtGetDeviceWaitings(std::uint32_t session, std::int32_t device, std::int32_t* count, std::int32_t* codes)
{
    return Guard([&] { return DeviceList(11, session, device, count, codes, nullptr); });
}

namespace {

template <typename F>
std::int32_t OnConnection(std::uint32_t id, F call)
{
    auto c = FindConnection(id);
    if (!c)
        return 3;
    try {
        return call(*c);
    } catch (const RpcError& e) {
        return MapRpcFailure(e.Status());
    }
}

template <typename F>
std::int32_t OnSessionRecord(std::uint32_t id, F call)
{
    auto s = FindSession(id);
    if (!s)
        return 4;
    try {
        return call(*s);
    } catch (const RpcError& e) {
        return MapRpcFailure(e.Status());
    }
}

} // namespace

namespace {

// One integer or text property of a connection or session (by its id), asked of the controller.
std::int32_t RemoteInfoInt(plat::rpc::Binding& binding, Proc proc, std::uint32_t id, std::int32_t property,
    std::int32_t* value)
{
    std::vector<Value> v { Value::Long(static_cast<std::int32_t>(id)), Value::Long(property), {} };
    const std::int32_t rc = binding.Call(Describe(proc), v);
    if (rc == 0)
        *value = v[2].l;
    return rc;
}

std::int32_t RemoteInfoStr(plat::rpc::Binding& binding, Proc proc, std::uint32_t id, std::int32_t property,
    wchar_t* value)
{
    std::vector<Value> v { Value::Long(static_cast<std::int32_t>(id)), Value::Long(property), Value::Long(128), {} };
    const std::int32_t rc = binding.Call(Describe(proc), v);
    if (rc == 0)
        CopyText(v[3], value);
    return rc;
}

} // namespace

std::int32_t VrtConnIdInfoInt(std::uint32_t connectionId, std::int32_t property, std::int32_t* value)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        if (!value)
            return 10;
        return OnConnection(connectionId, [&](ConnectionRecord& c) {
            if (property == 10400) {
                *value = c.binding->IsServerListening() == 0 ? 80 : 81;
                return 0;
            }
            return RemoteInfoInt(*c.binding, Proc::SrvConnIdInfoInt, connectionId, property, value);
        });
    });
}

std::int32_t VrtConnIdInfoStr(std::uint32_t connectionId, std::int32_t property, wchar_t* value)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        if (!value)
            return 10;
        return OnConnection(connectionId, [&](ConnectionRecord& c) {
            if (property == 20404) {
                std::wcscpy(value, L"1170.1.2006.081");
                return 0;
            }
            return RemoteInfoStr(*c.binding, Proc::SrvConnIdInfoStr, connectionId, property, value);
        });
    });
}

std::int32_t VrtSessIdInfoInt(std::uint32_t session, std::int32_t property, std::int32_t* value)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        if (!value)
            return 10;
        return OnSessionRecord(session, [&](SessionRecord& s) {
            if (property == 441) {
                *value = static_cast<std::int32_t>(s.connection->connectionId);
                return 0;
            }
            if (property == 9100) {
                *value = 9110;
                return 0;
            }
            return RemoteInfoInt(*s.connection->binding, Proc::SrvSessIdInfoInt, session, property, value);
        });
    });
}

std::int32_t VrtSessIdInfoStr(std::uint32_t session, std::int32_t property, wchar_t* value)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        if (!value)
            return 10;
        return OnSessionRecord(session, [&](SessionRecord& s) {
            return RemoteInfoStr(*s.connection->binding, Proc::SrvSessIdInfoStr, session, property, value);
        });
    });
}

std::int32_t Vrt_TestClientReady(std::uint32_t session)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        return OnSessionRecord(session, [&](SessionRecord& s) {
            std::vector<Value> v { Value::Long(static_cast<std::int32_t>(session)) };
            return s.connection->binding->Call(Describe(Proc::SrvTestClientReady), v);
        });
    });
}

std::int32_t VrtPenCount(std::uint32_t session, std::int32_t* count)
{
    return Guard([&] { return Count(session, 4, -1, count); });
}

std::int32_t VrtScannerTemplateCount(std::uint32_t session, std::int32_t* count)
{
    return Guard([&] { return Count(session, 12, -1, count); });
}

std::int32_t VrtNetworkCount(std::uint32_t session, std::int32_t networkKind, std::int32_t* count)
{
    return Guard([&] { return Count(session, 1, networkKind, count); });
}

std::int32_t VrtGetDeviceList(std::uint32_t session, std::int32_t* count, std::int32_t* codes)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        return GetCodeList(session, 7, 0, count, codes, nullptr);
    });
}

std::int32_t VrtGetFeedDefault(std::uint32_t session, std::int32_t feed, std::int32_t count, const std::int32_t* ids,
                               void** values, std::int32_t* statuses)
{
    return Guard([&] { return ReadOne(session, 0, { feed }, count, ids, values, statuses, 0); });
}

std::int32_t VrtGetLangDefault(std::uint32_t session, std::int32_t language, std::int32_t count, const std::int32_t* ids,
                               void** values, std::int32_t* statuses)
{
    return Guard([&] { return ReadOne(session, 3, { language }, count, ids, values, statuses, 0); });
}

std::int32_t VrtGetPenInfo(std::uint32_t session, std::int32_t firstPen, std::int32_t lastPen, std::int32_t count,
                           const std::int32_t* ids, void** values, std::int32_t* statuses)
{
    return Guard([&] {
        return ReadOne(session, 4, { firstPen, lastPen }, count, ids, values, statuses, 1, lastPen - firstPen + 1);
    });
}

std::int32_t VrtGetPenDefault(std::uint32_t session, std::int32_t firstPen, std::int32_t lastPen, std::int32_t count,
                              const std::int32_t* ids, void** values, std::int32_t* statuses)
{
    return Guard([&] {
        return ReadOne(session, 4, { firstPen, lastPen }, count, ids, values, statuses, 0, lastPen - firstPen + 1);
    });
}

std::int32_t VrtGetScannerTemplate(std::uint32_t session, std::int32_t templateNumber, std::int32_t count,
                                   const std::int32_t* ids, void** values, std::int32_t* statuses)
{
    return Guard([&] { return ReadOne(session, 12, { templateNumber }, count, ids, values, statuses); });
}

std::int32_t VrtGetSettingDefault(std::uint32_t session, std::int32_t count, const std::int32_t* ids, void** values,
                                  std::int32_t* statuses)
{
    return Guard([&] { return ReadOne(session, 6, {}, count, ids, values, statuses, 0); });
}

std::int32_t VrtGetDeviceDefault(std::uint32_t session, std::int32_t device, std::int32_t count, const std::int32_t* ids,
                                 void** values, std::int32_t* statuses)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        if (count <= 0 || !ids || !values || !statuses)
            return 10;
        if (std::int32_t rc = DeviceInRange(session, device); rc != 0)
            return rc;
        return ReadOne(session, 2, { device }, count, ids, values, statuses, 0);
    });
}

std::int32_t VrtGetJobDefDefault(std::uint32_t session, std::int32_t jobDefinition, std::int32_t count,
                                 const std::int32_t* ids, void** values, std::int32_t* statuses)
{
    return Guard([&] { return ReadOne(session, 5, { jobDefinition }, count, ids, values, statuses, 0); });
}

std::int32_t VrtGetNetworkSetting(std::uint32_t session, std::int32_t networkKind, std::int32_t object, std::int32_t count,
                                  const std::int32_t* ids, void** values, std::int32_t* statuses)
{
    return Guard([&] { return ReadOne(session, 1, { networkKind, object }, count, ids, values, statuses); });
}

std::int32_t VrtGetNetworkDefault(std::uint32_t session, std::int32_t networkKind, std::int32_t object, std::int32_t count,
                                  const std::int32_t* ids, void** values, std::int32_t* statuses)
{
    return Guard([&] { return ReadOne(session, 1, { networkKind, object }, count, ids, values, statuses, 0); });
}

std::int32_t VrtGetFeedInfoInt(std::uint32_t session, std::int32_t feed, std::int32_t property, std::int32_t* value)
{
    return Guard([&]() -> std::int32_t {
        if (value)
            *value = 0;
        return FeedValue(session, feed, property, value);
    });
}

std::int32_t VrtGetFeedInfoStr(std::uint32_t session, std::int32_t feed, std::int32_t property, wchar_t* value)
{
    return Guard([&] { return FeedValue(session, feed, property, value); });
}

std::int32_t VrtGetDeviceInfoInt(std::uint32_t session, std::int32_t unitType, std::int32_t property, void* value)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        return GetDeviceInfoValue(session, unitType, property, value);
    });
}

std::int32_t VrtGetDeviceInfoStr(std::uint32_t session, std::int32_t unitType, std::int32_t property, void* value)
{
    return VrtGetDeviceInfoInt(session, unitType, property, value);
}

using Ids = const std::int32_t*;
using Statuses = std::int32_t*;

std::int32_t VrtSetFeedInfo(std::uint32_t s, std::int32_t feed, std::int32_t n, Ids ids, void** v, Statuses st)
{
    return Guard([&] { return WriteOne(s, 0, { feed }, n, ids, v, st); });
}

std::int32_t VrtSetLangInfo(std::uint32_t s, std::int32_t language, std::int32_t n, Ids ids, void** v, Statuses st)
{
    return Guard([&] { return WriteOne(s, 3, { language }, n, ids, v, st); });
}

std::int32_t VrtSetPenInfo(std::uint32_t s, std::int32_t first, std::int32_t last, std::int32_t n, Ids ids, void** v,
                           Statuses st)
{
    return Guard([&] { return WriteOne(s, 4, { first, last }, n, ids, v, st, last - first + 1); });
}

std::int32_t VrtSetScannerTemplate(std::uint32_t s, std::int32_t t, std::int32_t n, Ids ids, void** v, Statuses st)
{
    return Guard([&] { return WriteOne(s, 12, { t }, n, ids, v, st); });
}

std::int32_t VrtSetSetting(std::uint32_t s, std::int32_t n, Ids ids, void** v, Statuses st)
{
    return Guard([&] { return WriteOne(s, 6, {}, n, ids, v, st); });
}

std::int32_t VrtSetDeviceInfo(std::uint32_t s, std::int32_t device, std::int32_t n, Ids ids, void** v, Statuses st)
{
    return Guard([&]() -> std::int32_t {
        if (!Initialised())
            return 3;
        if (n <= 0 || !ids || !v || !st)
            return 10;
        if (std::int32_t rc = DeviceInRange(s, device); rc != 0)
            return rc;
        return WriteOne(s, 2, { device }, n, ids, v, st);
    });
}

std::int32_t VrtSetJobDefInfo(std::uint32_t s, std::int32_t jobDefinition, std::int32_t n, Ids ids, void** v, Statuses st)
{
    return Guard([&] { return WriteOne(s, 5, { jobDefinition }, n, ids, v, st); });
}

std::int32_t VrtSetNetworkSetting(std::uint32_t s, std::int32_t kind, std::int32_t object, std::int32_t n, Ids ids,
                                  void** v, Statuses st)
{
    return Guard([&] { return WriteOne(s, 1, { kind, object }, n, ids, v, st); });
}

namespace {
std::int32_t NotSupported() { return 22; }
} // namespace

std::int32_t VrtUserCreate() { return NotSupported(); }
std::int32_t VrtUserDelete() { return NotSupported(); }
std::int32_t VrtUserChangePassword() { return NotSupported(); }
std::int32_t VrtUserSetInfoInt() { return NotSupported(); }
std::int32_t VrtUserSetInfoStr() { return NotSupported(); }
std::int32_t VrtJobFileInfoEnumStart() { return NotSupported(); }
std::int32_t VrtJobFileInfoEnumNextElement() { return NotSupported(); }
std::int32_t VrtJobFileInfoEnumEnd() { return NotSupported(); }
std::int32_t VrtAddIntermediateGroup() { return NotSupported(); }
std::int32_t VrtRemoveIntermediateGroup() { return NotSupported(); }
std::int32_t VrtEnumAt() { return NotSupported(); }
