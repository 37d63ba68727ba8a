#pragma once
// The expand/collapse state of the panels, the one-byte value "ExpandCollapse".
#include "registry/RegistryService.h"

class RegistryExpandeCollapseService : public RegistryService {
public:
    RegistryExpandeCollapseService(const wchar_t* printerName, plat::HANDLE printer);

    // Shared data only.
    void SetExpandCollapse(std::int32_t state);
};
