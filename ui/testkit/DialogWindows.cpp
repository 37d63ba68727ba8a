/*
 * Fills the presenter's composed-window table and the shared openers with the registrations of
 * five window folders, behind a once flag, so a concurrent caller returns only after the first has
 * finished.
 */
#include "DialogWindows.h"

#include <mutex>

#include "accounting/AccountingWindows.h"
#include "devicewin/DeviceWindows.h"
#include "layoutwin/LayoutWindows.h"
#include "lengthwin/LengthWindows.h"
#include "presenter/MorvuiPresenter.h"
#include "stampwin/StampWindows.h"
#include "windows/ComposedWindowTable.h"
#include "windows/WindowOpeners.h"

namespace ui_test {

void RegisterDialogWindows()
{
    static std::once_flag once;
    // If a registration throws, call_once leaves the flag unset and the next call runs the list
    // again.
    std::call_once(once, [] {
        ComposedWindowTable& table = MorvuiPresenter::ComposedWindows();
        WindowOpeners& openers = WindowOpeners::Instance();
        RegisterLengthWindows(table, openers);
        RegisterLayoutWindows(table);
        RegisterDeviceWindows(table, openers);
        RegisterStampWindows(table, openers);
        RegisterAccountingWindows(openers);
    });
}

} // namespace ui_test
