#include "VrtCore.h"
#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include "plat/Registry.h"
#include "plat/rpc/Status.h"

namespace vrt {

int LockPool::Request()
{
    std::lock_guard lock(m_guard);
    for (std::size_t i = 0; i < m_used.size(); ++i) {
        if (!m_used[i]) {
            m_used[i] = true;
            return static_cast<int>(i);
        }
    }
    return -1;
}

void LockPool::Release(int slot)
{
    if (slot < 0 || slot > 9)
        return;
    std::lock_guard lock(m_guard);
    m_used[static_cast<std::size_t>(slot)] = false;
}

State& Global()
{
    static State state;
    return state;
}

bool Initialised() { return Global().slots[ConnectionList] >= 0; }

std::mutex& Lock(Slot slot)
{
    int s = Global().slots[slot];
    return Global().pool.At(s < 0 ? 0 : s);
}

std::uint32_t NextId(Slot counterLock, std::uint32_t& counter)
{
    std::lock_guard lock(Lock(counterLock));
    return counter++;
}

std::shared_ptr<ConnectionRecord> FindConnection(std::uint32_t id)
{
    std::lock_guard lock(Lock(ConnectionList));
    auto* n = Global().connections.Find([&](const auto& c) { return c->connectionId == id; });
    return n ? n->item : nullptr;
}

std::shared_ptr<SessionRecord> FindSession(std::uint32_t id)
{
    std::lock_guard lock(Lock(SessionList));
    auto* n = Global().sessions.Find([&](const auto& s) { return s->sessionId == id; });
    return n ? n->item : nullptr;
}

void ReleaseConnection(std::uint32_t id)
{
    std::shared_ptr<ConnectionRecord> gone;
    {
        std::lock_guard lock(Lock(ConnectionList));
        auto& list = Global().connections;
        auto* n = list.Find([&](const auto& c) { return c->connectionId == id; });
        if (!n)
            return;
        gone = list.Remove(n);
    }
    // The binding goes with the last reference (a call in progress on another thread keeps it).
}

std::int32_t AddSession(const std::shared_ptr<SessionRecord>& s)
{
    std::lock_guard lock(Lock(SessionList));
    return Global().sessions.Append(s) == 0 ? 0 : 21;
}

void RemoveSession(const std::shared_ptr<SessionRecord>& s)
{
    {
        std::lock_guard lock(Lock(SessionList));
        Global().sessions.RemoveIf([&](const auto& x) { return x == s; });
    }
    DropResultSets(s->sessionId);
}

void DropSessionsOf(const std::shared_ptr<ConnectionRecord>& c)
{
    std::vector<std::shared_ptr<SessionRecord>> gone;
    {
        std::lock_guard lock(Lock(SessionList));
        auto& sessions = Global().sessions;
        while (auto* n = sessions.Find([&](const auto& s) { return s->connection == c; })) {
            gone.push_back(sessions.Remove(n));
            --c->sessionCount;
        }
    }
    for (const auto& s : gone)
        DropResultSets(s->sessionId);
}

std::int32_t MapRpcFailure(std::int32_t status)
{
    using namespace plat::rpc;
    return status == RPC_S_NOT_LISTENING || status == RPC_S_SERVER_UNAVAILABLE || status == RPC_S_CALL_FAILED_DNE ? 11 : 2;
}

namespace {
using plat::BYTE;
using plat::DWORD;
using plat::HKEY;
using plat::LONG;
constexpr const wchar_t* kSettingsKey = L"SOFTWARE\\qPrint\\VRT";
} // namespace

std::u16string ServicePassword()
{
    wchar_t buffer[128] {};
    DWORD size = sizeof buffer, type = 0;
    HKEY key = nullptr;
    if (plat::RegOpenKeyExW(plat::HKEY_LOCAL_MACHINE, kSettingsKey, 0, plat::KEY_READ, &key) == 0) {
        LONG rc = plat::RegQueryValueExW(key, L"ServicePassword", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
        plat::RegCloseKey(key);
        if (rc == 0 && type == plat::REG_SZ) {
            buffer[127] = 0;
            return Wire(buffer);
        }
    }
    return u"GorbanMeltiqx"; // the shipped setting
}

std::chrono::milliseconds CallTimeout()
{
    DWORD value = 0, size = sizeof value, type = 0;
    HKEY key = nullptr;
    if (plat::RegOpenKeyExW(plat::HKEY_LOCAL_MACHINE, kSettingsKey, 0, plat::KEY_READ, &key) == 0) {
        LONG rc = plat::RegQueryValueExW(key, L"CallTimeout", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
        plat::RegCloseKey(key);
        if (rc == 0 && type == plat::REG_DWORD && value >= 100 && value <= 600000)
            return std::chrono::milliseconds(value);
    }
    return std::chrono::milliseconds(10000);
}

bool TextOk(const wchar_t* text) { return text && std::wcslen(text) < 128; }

std::u16string Wire(const wchar_t* text)
{
    std::u16string out;
    for (; text && *text; ++text)
        out.push_back(static_cast<std::uint32_t>(*text) < 0x10000 ? static_cast<char16_t>(*text) : u'?');
    return out;
}

plat::rpc::Value TextValue(const std::u16string& text) { return plat::rpc::Value::Text(text); }

void CopyText(const plat::rpc::Value& v, wchar_t* out)
{
    std::size_t n = 0;
    while (n < v.shorts.size() && n < 127 && v.shorts[n])
        ++n;
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<wchar_t>(v.shorts[i]);
    out[n] = 0;
}

} // namespace vrt
