#include "registry/RegistryExpandeCollapseService.h"

RegistryExpandeCollapseService::RegistryExpandeCollapseService(const wchar_t* printerName, plat::HANDLE printer)
    : RegistryService(printerName, printer, L"ExpandCollapse")
{
}

void RegistryExpandeCollapseService::SetExpandCollapse(std::int32_t state) { WriteSharedFlag(state); }
