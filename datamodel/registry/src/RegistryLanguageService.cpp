#include "registry/RegistryLanguageService.h"

RegistryLanguageService::RegistryLanguageService(const wchar_t* printerName, plat::HANDLE printer)
    : RegistryService(printerName, printer, L"Language")
{
}

void RegistryLanguageService::SetLanguage(std::int32_t language) { WriteSharedFlag(language); }
