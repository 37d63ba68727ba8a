#include "RemoteRegistryCache.h"

#include "plat/RemoteStore.h"

#include <chrono>
#include <string>

#include "foundation/LogClient.h"

RemoteRegistryCache& RemoteRegistryCache::Instance()
{
    static RemoteRegistryCache cache;
    return cache;
}

RemoteRegistryCache::RemoteRegistryCache()
{
    // Touch the registry's handle table first, so that it is destroyed after this cache,
    // whose destructor still closes a key.
    plat::RegCloseKey(nullptr);
}

RemoteRegistryCache::~RemoteRegistryCache()
{
    if (m_remoteKey)
        plat::RegCloseKey(m_remoteKey);
    m_remoteKey = nullptr;
}

std::optional<bool> RemoteRegistryCache::ProbeResult(const std::wstring& printer) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_probeResults.find(printer);
    if (it == m_probeResults.end())
        return std::nullopt;
    return it->second;
}

void RemoteRegistryCache::StoreProbeResult(const std::wstring& printer, bool result)
{
    std::lock_guard lock(m_mutex);
    m_probeResults.emplace(printer, result);
}

std::optional<plat::LONG> RemoteRegistryCache::RecentNoAnswer(const std::wstring& printer) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_noAnswers.find(printer);
    if (it == m_noAnswers.end() || std::chrono::steady_clock::now() - it->second.second >= plat::remote::CallTimeout())
        return std::nullopt;
    return it->second.first;
}

void RemoteRegistryCache::StoreNoAnswer(const std::wstring& printer, plat::LONG status)
{
    std::lock_guard lock(m_mutex);
    m_noAnswers[printer] = { status, std::chrono::steady_clock::now() };
}

void RemoteRegistryCache::Connect(const std::wstring& machine)
{
    if (m_connected && machine == m_machineName)
        return;
    if (m_remoteKey)
        plat::RegCloseKey(m_remoteKey);
    m_remoteKey = nullptr;

    auto start = std::chrono::steady_clock::now();
    plat::HKEY key = nullptr;
    plat::LONG status = plat::RegConnectRegistryW(machine.c_str(), plat::HKEY_LOCAL_MACHINE, &key);
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);

    LogClient::LogWithNumber(vexa::GetLogger(), L"Registry", L"RegConnectRegistry time=",
        static_cast<int>(elapsed.count()), 2);
    std::wstring line = L"RegConnectRegistry to " + machine + L" with status: " + std::to_wstring(status);
    LogClient::Log(vexa::GetLogger(), L"Registry", line.c_str(), 2);

    m_remoteKey = key;
    m_machineName = machine;
    m_connectStatus = status;
    m_connected = true;
}

plat::LONG RemoteRegistryCache::OpenRemoteKey(const std::wstring& machine, const std::wstring& path,
    plat::REGSAM access, plat::RegKey& key, plat::LONG& openStatus)
{
    std::lock_guard lock(m_mutex);
    Connect(machine);
    openStatus = plat::ERROR_INVALID_HANDLE;
    if (m_connectStatus != plat::ERROR_SUCCESS)
        return m_connectStatus;
    openStatus = key.Open(m_remoteKey, path, access);
    return m_connectStatus;
}
