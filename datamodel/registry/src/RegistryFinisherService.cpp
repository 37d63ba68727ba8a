#include "registry/RegistryFinisherService.h"

#include "PerUserFirst.h"

using namespace plat;
using namespace registry_detail;

RegistryFinisherService::RegistryFinisherService(const wchar_t* printerName, HANDLE printer)
    : m_operations(printerName, printer)
{
}

RegistryFinisherService::~RegistryFinisherService() = default;

std::int32_t RegistryFinisherService::GetByte(const wchar_t* valueName)
{
    return ReadPerUserFirst(m_operations, [&](bool shared) -> std::int32_t {
        BYTE value = 0;
        DWORD size = 1;
        m_operations.Read(valueName, &value, &size, shared, nullptr);
        return value;
    });
}

void RegistryFinisherService::SetByte(const wchar_t* valueName, std::int32_t value)
{
    const BYTE byte = static_cast<BYTE>(value & 0xFF);
    WriteQuietly(m_operations, valueName, &byte, 1, false);
    WriteQuietly(m_operations, valueName, &byte, 1, true);
}

std::int32_t RegistryFinisherService::GetTDTAvailability() { return GetByte(L"TDTAvailability"); }
void RegistryFinisherService::SetTDTAvailability(std::int32_t value) { SetByte(L"TDTAvailability", value); }
std::int32_t RegistryFinisherService::GetFolderAvailability() { return GetByte(L"FolderAvailability"); }
void RegistryFinisherService::SetFolderAvailability(std::int32_t value) { SetByte(L"FolderAvailability", value); }
std::int32_t RegistryFinisherService::GetFolderType() { return GetByte(L"FolderVarnfoldType"); }
void RegistryFinisherService::SetFolderType(std::int32_t value) { SetByte(L"FolderVarnfoldType", value); }
std::int32_t RegistryFinisherService::GetCDTAvailability() { return GetByte(L"CDTAvailability"); }
void RegistryFinisherService::SetCDTAvailability(std::int32_t value) { SetByte(L"CDTAvailability", value); }
std::int32_t RegistryFinisherService::GetDoubleDeckerAvailability() { return GetByte(L"DoubleDeckerAvailability"); }
void RegistryFinisherService::SetDoubleDeckerAvailability(std::int32_t value)
{
    SetByte(L"DoubleDeckerAvailability", value);
}
std::int32_t RegistryFinisherService::GetReinforceAvailability() { return GetByte(L"ReinforceAvailability"); }
void RegistryFinisherService::SetReinforceAvailability(std::int32_t value) { SetByte(L"ReinforceAvailability", value); }
std::int32_t RegistryFinisherService::GetPunchingAvailability() { return GetByte(L"PunchingAvailability"); }
void RegistryFinisherService::SetPunchingAvailability(std::int32_t value) { SetByte(L"PunchingAvailability", value); }

std::int32_t RegistryFinisherService::GetBeltNumbers()
{
    return ReadPerUserFirst(m_operations, [&](bool shared) -> std::int32_t {
        BYTE bytes[4] = {};
        DWORD size = sizeof bytes;
        m_operations.Read(L"BeltNumbers", bytes, &size, shared, nullptr);
        auto value = static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8
            | static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
        return static_cast<std::int32_t>(value);
    });
}

void RegistryFinisherService::SetBeltNumbers(std::int32_t value)
{
    auto bits = static_cast<std::uint32_t>(value);
    const BYTE bytes[4] = { static_cast<BYTE>(bits & 0xFF), static_cast<BYTE>((bits >> 8) & 0xFF),
        static_cast<BYTE>((bits >> 16) & 0xFF), static_cast<BYTE>((bits >> 24) & 0xFF) };
    WriteQuietly(m_operations, L"BeltNumbers", bytes, sizeof bytes, false);
    WriteQuietly(m_operations, L"BeltNumbers", bytes, sizeof bytes, true);
}
