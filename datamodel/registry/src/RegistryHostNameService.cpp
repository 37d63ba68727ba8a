#include "registry/RegistryHostNameService.h"

#include "RegistryNames.h"

using namespace plat;

RegistryHostNameService::RegistryHostNameService(const wchar_t* printerName, HANDLE printer)
    : RegistryOperations(printerName, printer)
{
}

const wchar_t* RegistryHostNameService::GetHostName()
{
    ReadHostName();
    m_lastHostName = m_hostName;
    return m_lastHostName.c_str();
}

void RegistryHostNameService::SetHostName(const wchar_t* hostName)
{
    m_hostName = hostName ? hostName : L"";
    std::vector<BYTE> bytes = registry_detail::Utf16Bytes(m_hostName, true);
    try {
        WriteShared(L"HostName", bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, REG_SZ);
    } catch (const RegistryOperationFailure&) {
    }
}
