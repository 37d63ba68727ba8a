// The factories of the data-model object. No exception leaves them: a failure (an unknown printer
// or a handle that is not an open printer's included) is logged and answered with null.
#include "LoadTimeObjects.h"
#include "foundation/LogClient.h"
#include "model/DataModel.h"
#include "plat/Spooler.h"
#include "plat/WinTypes.h"

namespace {

void LogFailure() { LogClient::Log(vexa::GetLogger(), L"DataModel", L"The DataModel cannot be created.", 1); }

} // namespace

extern "C" QEL_EXPORT vexa::IDataModel* GetClass(const wchar_t* printerName)
{
    try {
        EnsureLoadTimeObjects();
        // An object only for a printer there is: the name opens it.
        plat::PrinterHandle printer;
        if (!printerName || printer.Open(printerName) != plat::ERROR_SUCCESS) {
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
        if (!plat::GetPrinterInfo(printerHandle)) {
            LogFailure();
            return nullptr;
        }
        return new vexa::DataModel(printerHandle);
    } catch (...) {
        LogFailure();
        return nullptr;
    }
}
