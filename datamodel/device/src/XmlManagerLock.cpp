/*
 * Serialises access to a settings document: a process-wide mutex is taken before the XmlManager is
 * built.
 */
#include "device/XmlManagerLock.h"

namespace vexa {

namespace {

std::mutex& PrinterSettingsMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

XmlManagerLock::XmlManagerLock(const std::wstring& path) : m_lock(PrinterSettingsMutex())
{
    m_manager = std::make_unique<XmlManager>(XmlManager::DataFile { path });
}

XmlManagerLock::~XmlManagerLock()
{
    // Destroys the manager while m_lock still holds the mutex; members are released only after
    // this body.
    m_manager.reset();
}

} // namespace vexa
