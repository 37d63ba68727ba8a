#include "device/PivtrayConfig.h"

#include <algorithm>

#include "plat/User.h"

namespace vexa {

std::wstring GetWindowsUserName()
{
    wchar_t buffer[260] = {};
    plat::DWORD size = 260;
    if (!plat::GetUserNameW(buffer, &size))
        throw PrinterInfoFailure();
    return buffer;
}

PivtrayConfig::PivtrayConfig(const wchar_t* printerName, plat::HANDLE printerHandle)
    : m_store(std::make_unique<RegistryNameListService>(L"Pivtray", printerName, printerHandle))
{
    m_userName = GetWindowsUserName();
    LoadNames();
}

void PivtrayConfig::LoadNames()
{
    m_names.assign(1, m_userName);
    if (!m_store)
        return;
    try {
        for (const std::wstring& name : m_store->ReadNames())
            m_names.push_back(name);
    } catch (const RegistryOperationFailure&) {
        m_names.assign(1, m_userName);
    }
}

void PivtrayConfig::AddName(const std::wstring& name)
{
    if (std::find(m_names.begin(), m_names.end(), name) != m_names.end())
        return;
    if (m_names.size() >= MaximumNames) {
        const std::wstring oldest = m_store->RemoveOldest();
        if (!oldest.empty())
            std::erase(m_names, oldest);
    }
    m_store->StoreName(name);
    m_names.push_back(name);
    if (m_setting) {
        // The allowed values follow the history; a value that left it gives way to the user.
        try {
            m_setting->setAllowedValues(m_names, m_userName);
        } catch (const InvalidValue&) {
        }
    }
}

} // namespace vexa
