#pragma once
// Process-wide state of the registry operations: the write-test result of each printer and
// the last print server connected to.
#include <chrono>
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

    // A write test whose spooler did not answer (its print server silent, gone or broken): its
    // status, kept for one call time-out, so that a burst of writes waits for it once. Empty
    // when none is kept, or it is older.
    std::optional<plat::LONG> RecentNoAnswer(const std::wstring& printer) const;
    void StoreNoAnswer(const std::wstring& printer, plat::LONG status);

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
    std::map<std::wstring, std::pair<plat::LONG, std::chrono::steady_clock::time_point>> m_noAnswers;
    std::wstring m_machineName;
    plat::LONG m_connectStatus { 0 };
    plat::HKEY m_remoteKey { nullptr };
    bool m_connected { false };
};
