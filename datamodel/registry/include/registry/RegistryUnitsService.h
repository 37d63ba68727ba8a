#pragma once
// The user's units choice, the one-byte value "Units".
#include "registry/RegistryService.h"

class RegistryUnitsService : public RegistryService {
public:
    RegistryUnitsService(const wchar_t* printerName, plat::HANDLE printer);

    // Per-user first, then shared; raises RegistryOperationFailure.
    std::int32_t GetUnits();
    std::int32_t GetSharedUnits();
    void SetSharedUnits(std::int32_t units);
};
