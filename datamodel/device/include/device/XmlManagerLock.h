#pragma once
// A printer's settings document parsed and held under the process-wide printer-settings mutex,
// for one batch of reads by the users outside the device configuration. Calling order: look the
// data file up for the printer (vexa::lookupDriverDataFile), lock it, read, destroy the lock.
#include <memory>
#include <mutex>
#include <string>

#include "settings/XmlManager.h"

namespace vexa {

class XmlManagerLock {
public:
    // Throws XmlManagerConstructionFailure, with the mutex released again.
    explicit XmlManagerLock(const std::wstring& path);
    ~XmlManagerLock();
    XmlManagerLock(const XmlManagerLock&) = delete;
    XmlManagerLock& operator=(const XmlManagerLock&) = delete;

    const XmlManager& manager() const { return *m_manager; }
    // A new reference; it stays valid after the lock is gone.
    LtXmlLib20::CSmartPtr<dm::CPrinterSettings> getPrinterSettings() const { return m_manager->getPrinterSettings(); }

private:
    std::unique_lock<std::mutex> m_lock;
    std::unique_ptr<XmlManager> m_manager;
};

} // namespace vexa
