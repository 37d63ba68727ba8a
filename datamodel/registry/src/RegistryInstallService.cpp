#include "registry/RegistryInstallService.h"

#include <algorithm>
#include <cstring>

#include "plat/Text.h"

using namespace plat;

RegistryInstallService::RegistryInstallService(const wchar_t* printerName, HANDLE printer)
    : m_operations(printerName, printer)
{
}

RegistryInstallService::~RegistryInstallService() = default;

std::wstring RegistryInstallService::GetUniqueID()
{
    BYTE buffer[UniqueIdBufferSize] = {};
    DWORD size = sizeof buffer;
    m_operations.ReadShared(L"UniqueID", buffer, &size);
    // Bounded by the buffer: a longer stored value is a failed read, never a cut or overrun.
    if (size == 0 || size > sizeof buffer)
        throw RegistryOperationFailure();
    return FromUtf16LeBytes(buffer, size);
}

void RegistryInstallService::SetUniqueID(const wchar_t* text)
{
    std::u16string units = ToUtf16(text ? text : L"");
    constexpr std::size_t Capacity = UniqueIdBufferSize / sizeof(char16_t);
    std::size_t count = units.size() + 1;
    if (count > Capacity)
        count = Capacity - 1;
    char16_t buffer[Capacity] = {};
    std::copy_n(units.data(), std::min(count, units.size()), buffer);
    BYTE bytes[UniqueIdBufferSize] = {};
    for (std::size_t i = 0; i < count; ++i) {
        bytes[2 * i] = static_cast<BYTE>(buffer[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<BYTE>(buffer[i] >> 8);
    }
    try {
        m_operations.WriteShared(L"UniqueID", bytes, static_cast<DWORD>(2 * count), nullptr, REG_SZ);
    } catch (const RegistryOperationFailure&) {
    }
}

void RegistryInstallService::SetCustomDeviceCapabilityFlag()
{
    const BYTE flag = 0x01;
    try {
        m_operations.WriteShared(L"CustomDeviceCapabilityType_5048", &flag, 1, nullptr, REG_BINARY);
    } catch (const RegistryOperationFailure&) {
    }
}
