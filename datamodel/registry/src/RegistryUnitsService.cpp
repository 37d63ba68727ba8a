#include "registry/RegistryUnitsService.h"

RegistryUnitsService::RegistryUnitsService(const wchar_t* printerName, plat::HANDLE printer)
    : RegistryService(printerName, printer, L"Units")
{
}

std::int32_t RegistryUnitsService::GetUnits() { return ReadByteAsInt(); }

std::int32_t RegistryUnitsService::GetSharedUnits() { return ReadSharedByteAsInt(); }

void RegistryUnitsService::SetSharedUnits(std::int32_t units) { WriteSharedFlag(units); }
