#pragma once
// The printer's unique identifier ("UniqueID", REG_SZ) and its capability flag
// ("CustomDeviceCapabilityType_5048", one byte 0x01) in the printer's shared data.
#include <string>

#include "registry/RegistryOperations.h"

class RegistryInstallService {
public:
    // Room for the identifier, in bytes: 200 UTF-16 units.
    static constexpr plat::DWORD UniqueIdBufferSize = 400;

    RegistryInstallService(const wchar_t* printerName, plat::HANDLE printer);
    virtual ~RegistryInstallService();

    // The identifier up to its first zero. Raises RegistryOperationFailure when it is missing,
    // empty or longer than the buffer.
    std::wstring GetUniqueID();
    // Stored with its terminator; a text of 200 units or more as its first 199 units without
    // terminator. Reports nothing.
    void SetUniqueID(const wchar_t* text);
    void SetCustomDeviceCapabilityFlag();

private:
    RegistryOperations m_operations;
};
