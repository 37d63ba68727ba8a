#include "registry/RegistryLanguageService.h"

RegistryLanguageService::RegistryLanguageService(const wchar_t* printerName, plat::HANDLE printer)
    : RegistryService(printerName, printer, L"Language")
{
}

std::int32_t RegistryLanguageService::GetLanguage() { return ReadByteAsInt(); }

std::int32_t RegistryLanguageService::GetSharedLanguage() { return ReadSharedByteAsInt(); }

void RegistryLanguageService::SetLanguage(std::int32_t language) { WriteSharedFlag(language); }
