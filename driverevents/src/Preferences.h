#pragma once
// The printing-preferences entry: the data model and the UI gateway borrowed for one call, the
// error notice before the dialog, the write-back on OK.
#include <cstdint>
#include <string>

#include "plat/CriticalSection.h"
#include "plat/Spooler.h"
#include "plat/Window.h"

class IMorvui;

namespace vexa {
class IPrinterConfig;
}

namespace driverevents {

// What the error notice reads of the printer configuration.
struct NoticeFacts {
    std::wstring hostName;
    std::int32_t printerStatus { 0 };   // connection state of the last connection
    std::int32_t accountingState { 0 }; // 1: the latest accounting download failed
    std::int32_t language { 0 };
    std::wstring modelName;
    // Why the last connection failed: 2 when the printer answered, but its answer could not be
    // read (the printer information pane names that; the printer did respond).
    std::int32_t exchangeFailure { 0 };
};

NoticeFacts ReadNoticeFacts(vexa::IPrinterConfig& config);

// Shows at most one message through the gateway, with texts of qelkpx2kvr beside this library;
// answers the error code shown (0: none). Never throws.
std::int32_t ShowErrorNotice(const NoticeFacts& facts, IMorvui& gateway);

// 1 when the dialog was closed with OK and the DEVMODE written back, else 2. The caller's
// section (may be null) is left once, just before the dialog, and only when the dialog can open
// (or the configuration failed to build).
int ShowPreferences(plat::HANDLE printer, plat::DEVMODEW* devMode, plat::HWND parent,
    plat::CRITICAL_SECTION* section);

} // namespace driverevents
