#pragma once
// The interface language, the one-byte value "Language".
#include "registry/RegistryService.h"

class RegistryLanguageService : public RegistryService {
public:
    RegistryLanguageService(const wchar_t* printerName, plat::HANDLE printer);

    // Per-user first, then shared; raises RegistryOperationFailure.
    std::int32_t GetLanguage();
    std::int32_t GetSharedLanguage();
    // Shared data only.
    void SetLanguage(std::int32_t language);
};
