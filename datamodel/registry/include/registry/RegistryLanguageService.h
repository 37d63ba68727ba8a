#pragma once
// The interface language, the one-byte value "Language".
#include "registry/RegistryService.h"

class RegistryLanguageService : public RegistryService {
public:
    RegistryLanguageService(const wchar_t* printerName, plat::HANDLE printer);

    // Shared data only.
    void SetLanguage(std::int32_t language);
};
