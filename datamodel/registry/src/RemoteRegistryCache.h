#pragma once
// Process-wide state of the registry operations: the write-test result of each printer and
// the last print server connected to.
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "plat/Registry.h"

class RemoteRegistryCache {
public:
    static RemoteRegistryCache& Instance();

    std::optional<bool> ProbeResult(const std::wstring& printer) const;
    void StoreProbeResult(const std::wstring& printer, bool result);

    // Opens `path` in HKEY_LOCAL_MACHINE of `machine`. The connection is made once per
    // machine while it stays the last one asked for, and its status is kept even when it
    // failed. Returns the connection status; `openStatus` is the status of the open.
    plat::LONG OpenRemoteKey(const std::wstring& machine, const std::wstring& path, plat::REGSAM access,
        plat::RegKey& key, plat::LONG& openStatus);

    ~RemoteRegistryCache();
    RemoteRegistryCache(const RemoteRegistryCache&) = delete;
    RemoteRegistryCache& operator=(const RemoteRegistryCache&) = delete;

private:
    RemoteRegistryCache();
    void Connect(const std::wstring& machine);

    mutable std::mutex m_mutex;
    std::map<std::wstring, bool> m_probeResults;
    std::wstring m_machineName;
    plat::LONG m_connectStatus { 0 };
    plat::HKEY m_remoteKey { nullptr };
    bool m_connected { false };
};
