#include "registry/RegistryService.h"

#include "RegistryNames.h"

using namespace plat;
using registry_detail::Utf16Bytes;

RegistryService::RegistryService(const wchar_t* printerName, HANDLE printer, const wchar_t* valueName)
    : m_valueName(valueName ? valueName : L"")
    , m_operations(printerName, printer)
{
}

RegistryService::~RegistryService() = default;

bool RegistryService::CanWriteSharedData()
{
    // A printer that cannot be opened for the test (its print server gone) cannot be written now.
    try {
        return m_operations.CanWriteSharedData();
    } catch (const RegistryOperationFailure&) {
        return false;
    }
}

std::uint8_t RegistryService::ReadByte()
{
    BYTE value = 0;
    DWORD size = 1;
    ReadBuffer(&value, &size);
    return value;
}

std::uint8_t RegistryService::ReadSharedByte()
{
    BYTE value = 0;
    DWORD size = 1;
    ReadSharedBuffer(&value, &size);
    return value;
}

std::int32_t RegistryService::ReadByteAsInt() { return ReadByte(); }

std::int32_t RegistryService::ReadSharedByteAsInt() { return ReadSharedByte(); }

void RegistryService::ReadBuffer(BYTE* buffer, DWORD* size)
{
    if (!size)
        throw RegistryOperationFailure();
    const DWORD capacity = *size;
    try {
        m_operations.ReadLocal(m_valueName.c_str(), buffer, size, nullptr);
    } catch (const RegistryOperationFailure&) {
        *size = capacity;
        m_operations.ReadShared(m_valueName.c_str(), buffer, size);
    }
}

void RegistryService::ReadSharedBuffer(BYTE* buffer, DWORD* size)
{
    if (!size)
        throw RegistryOperationFailure();
    m_operations.ReadShared(m_valueName.c_str(), buffer, size);
}

void RegistryService::WriteFlag(std::int32_t value)
{
    const BYTE flag = static_cast<BYTE>(value & 0xFF);
    m_operations.WriteLocal(m_valueName.c_str(), &flag, 1, REG_BINARY);
    WriteSharedFlag(value);
}

void RegistryService::WriteSharedFlag(std::int32_t value)
{
    const BYTE flag = static_cast<BYTE>(value & 0xFF);
    try {
        m_operations.WriteShared(m_valueName.c_str(), &flag, 1, nullptr, REG_BINARY);
    } catch (const RegistryOperationFailure&) {
    }
}

bool RegistryService::WriteLocalString(const wchar_t* text)
{
    std::vector<BYTE> bytes = Utf16Bytes(text ? text : L"", true);
    return m_operations.WriteLocal(m_valueName.c_str(), bytes.data(), static_cast<DWORD>(bytes.size()), REG_SZ);
}

void RegistryService::WriteSharedString(const wchar_t* text)
{
    std::vector<BYTE> bytes = Utf16Bytes(text ? text : L"", true);
    try {
        m_operations.WriteShared(m_valueName.c_str(), bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, REG_SZ);
    } catch (const RegistryOperationFailure&) {
    }
}
