#include "registry/RegistryNameListService.h"

#include "RegistryNames.h"

using namespace plat;

RegistryNameListService::RegistryNameListService(const wchar_t* subkeyName, const wchar_t* printerName, HANDLE printer)
    : RegistryTimestampedList(printerName, printer, subkeyName)
    , m_subkey(subkeyName ? subkeyName : L"")
    , m_writer(printerName, printer)
{
}

bool RegistryNameListService::StoreName(const std::wstring& name)
{
    if (m_subkey.empty())
        return false;
    try {
        RegKey key = m_writer.CreateLocalSubkey(m_subkey.c_str());
        if (!key)
            return false;
        static const BYTE none = 0;
        const std::vector<BYTE> bytes = registry_detail::Utf16Bytes(name, false);
        if (RegSetValueExW(key.get(), TimeStampName().c_str(), 0, REG_SZ, bytes.empty() ? &none : bytes.data(),
                static_cast<DWORD>(bytes.size()))
            != ERROR_SUCCESS)
            return false;
        RegFlushKey(key.get());
        return true;
    } catch (const RegistryOperationFailure&) {
        return false;
    }
}
