// The library's one export: a new tessel manager, or TesselManagerFailure when the engine cannot start.
#include "TesselManager.h"

extern "C" __attribute__((visibility("default"))) tesselmng::ITesselManager* GetClass()
{
    return new tesselmng::TesselManager;
}
