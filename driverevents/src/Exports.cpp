// The C exports of qelkpx2mui. Each catches everything and answers its fixed result.
#include "DeviceCapabilities.h"
#include "DocumentEvents.h"
#include "Packaging.h"
#include "Preferences.h"
#include "PrinterUpgrade.h"
#include "RegionalSettings.h"
#include "PrinterEvents.h"
#include "driverevents/DriverEvents.h"
#include "foundation/LogClient.h"
#include "plat/WinTypes.h"

QEL_LOG_CLIENT_MODULE_ID(9)

extern "C" QEL_EXPORT int DrvDocumentEvent(plat::HANDLE printer, void* dc, int escape, plat::ULONG /*inSize*/,
    void* in, plat::ULONG /*outSize*/, void* /*out*/)
{
    // No exception may cross the C boundary into the caller. A failure is answered as success, so
    // a lost output name does not cancel printing.
    try {
        return driverevents::DocumentEvent(printer, dc, escape, in);
    } catch (...) {
        return DOCUMENTEVENT_SUCCESS;
    }
}

extern "C" QEL_EXPORT plat::BOOL DrvPrtEvent(const wchar_t* printerName, int event, plat::DWORD /*flags*/,
    plat::LPARAM /*param*/)
{
    try {
        // Other printer events need no work and are simply acknowledged with 1.
        if (event == PRINTER_EVENT_INITIALIZE)
            driverevents::InitializePrinter(printerName);
    } catch (...) {
    }
    return 1;
}

extern "C" QEL_EXPORT plat::DWORD DrvDeviceCapabilitiesEx(plat::HANDLE printer, const wchar_t* /*deviceName*/,
    plat::WORD capability, void* output, const plat::DEVMODEW* devMode)
{
    try {
        return driverevents::DeviceCapabilities(printer, capability, output, devMode);
    } catch (...) {
        // The same value as for an unsupported capability, so the caller cannot tell the two
        // apart.
        return static_cast<plat::DWORD>(GDI_ERROR);
    }
}

extern "C" QEL_EXPORT plat::DWORD DrvSplDeviceCapsEx(plat::HANDLE printer, const wchar_t* /*deviceName*/,
    plat::WORD capability, void* output, plat::DWORD outputSize, const plat::DEVMODEW* devMode)
{
    // outputSize counts wide characters, not bytes, and is passed on unchanged.
    try {
        return driverevents::SpoolerDeviceCapabilities(printer, capability, output, outputSize, devMode);
    } catch (...) {
        return static_cast<plat::DWORD>(GDI_ERROR);
    }
}

extern "C" QEL_EXPORT int ShowRealPreferencies(plat::HANDLE printer, plat::DEVMODEW* devMode, plat::HWND parent,
    plat::CRITICAL_SECTION* section)
{
    try {
        return driverevents::ShowPreferences(printer, devMode, parent, section);
    } catch (...) {
        // An exception is reported as 2; otherwise the result of ShowPreferences is passed
        // through.
        return 2;
    }
}

extern "C" QEL_EXPORT plat::BOOL DrvDriverEvent(plat::DWORD event, plat::DWORD /*level*/, plat::BYTE* info,
    plat::LPARAM /*param*/)
{
    try {
        // The level is not consulted, so info has to be a DRIVER_INFO_3W or null. The result is
        // dropped, and the spooler receives 1 in any case.
        driverevents::DriverEvent(static_cast<int>(event), reinterpret_cast<const plat::DRIVER_INFO_3W*>(info));
    } catch (...) {
    }
    return 1;
}

extern "C" QEL_EXPORT plat::BOOL DrvUpgradePrinter(plat::DWORD level, plat::BYTE* info)
{
    try {
        // Here the level does matter and travels with info, which is passed on as raw bytes.
        driverevents::UpgradePrinter(level, info);
    } catch (...) {
    }
    return 1;
}

extern "C" QEL_EXPORT IRegionalSettingsAPI* createRegionalSettingAPI(plat::HANDLE printer)
{
    try {
        // Nothing here keeps the object, so ownership passes to the caller. Null means that
        // allocation or construction failed.
        return new driverevents::CRegionalSettings(printer);
    } catch (...) {
        return nullptr;
    }
}
