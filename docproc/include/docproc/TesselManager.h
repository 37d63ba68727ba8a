#pragma once
// The inked-area analysis of a page, through the tessel manager library.
#include <cstdint>

#include "plat/Loader.h"

class IDocument;

namespace tesselmng {
class ITesselManager;
}

class TesselManager {
public:
    // docproc::ConstructionFailure "Tessel component construction failed".
    TesselManager();
    ~TesselManager();
    TesselManager(const TesselManager&) = delete;
    TesselManager& operator=(const TesselManager&) = delete;

    // docproc::InvalidOperation "Page analysis failure." when the analysis fails.
    void Run(IDocument* document, std::uint32_t pageNumber);

private:
    tesselmng::ITesselManager* m_tesselManager { nullptr };
    plat::HMODULE m_module { nullptr };
};
