// The factories of the data-model object. No exception leaves them: a failure is logged and
// answered with null.
#include "LoadTimeObjects.h"
#include "foundation/LogClient.h"
#include "model/DataModel.h"
#include "plat/WinTypes.h"

namespace {

void LogFailure() { LogClient::Log(vexa::GetLogger(), L"DataModel", L"The DataModel cannot be created.", 1); }

} // namespace

extern "C" QEL_EXPORT vexa::IDataModel* GetClass(const wchar_t* printerName)
{
    try {
        EnsureLoadTimeObjects();
        if (!printerName) {
            LogFailure();
            return nullptr;
        }
        return new vexa::DataModel(printerName);
    } catch (...) {
        LogFailure();
        return nullptr;
    }
}

extern "C" QEL_EXPORT vexa::IDataModel* GetClassFromHandle(plat::HANDLE printerHandle)
{
    try {
        EnsureLoadTimeObjects();
        return new vexa::DataModel(printerHandle);
    } catch (...) {
        LogFailure();
        return nullptr;
    }
}
