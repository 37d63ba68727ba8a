/*
 * Gathers the registration calls of the dialog window folders in one function. Composed windows go
 * into the table that MorvuiPresenter returns, openers into the shared WindowOpeners instance.
 */
#include "dialogwindows/DialogWindows.h"

#include <mutex>

#include "accountingwin/AccountingWindows.h"
#include "callbacks/OptionsMenuWindows.h"
#include "custompage/CustomPageWindows.h"
#include "devicewin/DeviceWindows.h"
#include "layoutwin/LayoutWindows.h"
#include "lengthwin/LengthWindows.h"
#include "optionswin/OptionsWindows.h"
#include "presenter/MorvuiPresenter.h"
#include "stampwin/StampWindows.h"
#include "windows/ComposedWindowTable.h"
#include "windows/WindowOpeners.h"

void RegisterDialogWindows()
{
    static std::once_flag once;
    // Concurrent callers wait until the first has finished, so none goes on with half the windows
    // registered. If a registration throws, the next call runs them all again.
    std::call_once(once, [] {
        RegisterOptionsWindows(OptionsMenuWindows::Instance());
        RegisterCustomPageWindows();
        ComposedWindowTable& table = MorvuiPresenter::ComposedWindows();
        WindowOpeners& openers = WindowOpeners::Instance();
        RegisterLengthWindows(table, openers);
        RegisterLayoutWindows(table);
        RegisterDeviceWindows(table);
        RegisterStampWindows(table, openers);
        RegisterAccountingWindows(openers);
    });
}
