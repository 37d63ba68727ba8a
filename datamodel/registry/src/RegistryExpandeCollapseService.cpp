#include "registry/RegistryExpandeCollapseService.h"

RegistryExpandeCollapseService::RegistryExpandeCollapseService(const wchar_t* printerName, plat::HANDLE printer)
    : RegistryService(printerName, printer, L"ExpandCollapse")
{
}

std::int32_t RegistryExpandeCollapseService::GetExpandCollapse() { return ReadByteAsInt(); }

std::int32_t RegistryExpandeCollapseService::GetSharedExpandCollapse() { return ReadSharedByteAsInt(); }

void RegistryExpandeCollapseService::SetExpandCollapse(std::int32_t state) { WriteSharedFlag(state); }
