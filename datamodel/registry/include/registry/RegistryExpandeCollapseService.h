#pragma once
// The expand/collapse state of the panels, the one-byte value "ExpandCollapse".
#include "registry/RegistryService.h"

class RegistryExpandeCollapseService : public RegistryService {
public:
    RegistryExpandeCollapseService(const wchar_t* printerName, plat::HANDLE printer);

    // Per-user first, then shared; raises RegistryOperationFailure.
    std::int32_t GetExpandCollapse();
    std::int32_t GetSharedExpandCollapse();
    // Shared data only.
    void SetExpandCollapse(std::int32_t state);
};
