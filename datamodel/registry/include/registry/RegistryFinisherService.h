#pragma once
// The finishing abilities of the printer's device configuration, each stored in the per-user
// key and in the printer's shared data (REG_BINARY: one byte, "BeltNumbers" four bytes).
// Getters read as RegistryFeederService does and raise RegistryOperationFailure.
#include <cstdint>

#include "registry/RegistryOperations.h"

class RegistryFinisherService {
public:
    RegistryFinisherService(const wchar_t* printerName, plat::HANDLE printer);
    virtual ~RegistryFinisherService();

    std::int32_t GetTDTAvailability();
    void SetTDTAvailability(std::int32_t value);
    std::int32_t GetFolderAvailability();
    void SetFolderAvailability(std::int32_t value);
    std::int32_t GetFolderType();
    void SetFolderType(std::int32_t value);
    std::int32_t GetCDTAvailability();
    void SetCDTAvailability(std::int32_t value);
    std::int32_t GetDoubleDeckerAvailability();
    void SetDoubleDeckerAvailability(std::int32_t value);
    std::int32_t GetBeltNumbers();
    void SetBeltNumbers(std::int32_t value);
    std::int32_t GetReinforceAvailability();
    void SetReinforceAvailability(std::int32_t value);
    std::int32_t GetPunchingAvailability();
    void SetPunchingAvailability(std::int32_t value);

protected:
    RegistryOperations m_operations;

private:
    std::int32_t GetByte(const wchar_t* valueName);
    void SetByte(const wchar_t* valueName, std::int32_t value);
};
