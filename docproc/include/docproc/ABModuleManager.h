#pragma once
// The layout decision module of a logic strategy: bound from its library, configured with the
// printer on the first computed page, run once per page.
#include <cstdint>

#include "plat/Loader.h"

class IDocument;

namespace ab {
class IABModule;
}
namespace vexa {
class IPrinterConfig;
}

class ABModuleManager {
public:
    // docproc::ConstructionFailure when the module cannot be bound.
    ABModuleManager();
    ~ABModuleManager();
    ABModuleManager(const ABModuleManager&) = delete;
    ABModuleManager& operator=(const ABModuleManager&) = delete;

    // True when the page carries a warning after the decisions (bits 1 or 8, or 16 with media
    // size 1). docproc::InvalidOperation on failure.
    bool Run(vexa::IPrinterConfig* printerConfig, IDocument* document, std::uint32_t pageNumber);

private:
    ab::IABModule* m_abModule { nullptr };
    plat::HMODULE m_module { nullptr };
    bool m_configured { false };
};
