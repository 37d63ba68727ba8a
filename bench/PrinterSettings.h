#pragma once
// A printer's data-model object with its printer configuration and the print settings of its
// default DEVMODE, made through the data-model library's exports as a caller makes them.
#include <cstdint>
#include <string>
#include <vector>

#include "ShippedPrinters.h"
#include "devmode/DevMode.h"
#include "model/DataModel.h"
#include "roots/IPrintSettings.h"

namespace bench {

struct PrinterSettings {
    vexa::IDataModel* object { nullptr };
    vexa::IPrinterConfig* config { nullptr };
    vexa::IPrintSettings* settings { nullptr };
};

// False when a step fails; `connect` asks for the printer configuration as the preferences
// entry does (device, accounting, at once).
inline bool OpenPrinterSettings(GetClassFn getClass, ConvertFn convert, const std::wstring& name, bool connect,
    PrinterSettings& printer)
{
    std::vector<std::uint8_t> devMode(devmode::kTotalSize, 0);
    plat::LONG size = static_cast<plat::LONG>(devMode.size());
    if (!convert(name.c_str(), nullptr, reinterpret_cast<plat::DEVMODEW*>(devMode.data()), &size, 4))
        return false;
    printer.object = getClass(name.c_str());
    if (!printer.object)
        return false;
    printer.config = printer.object->CreatePrinterConfig(connect, connect, connect, false);
    printer.settings = printer.object->CreatePrintSettings(reinterpret_cast<const plat::DEVMODEW*>(devMode.data()));
    return printer.config && printer.settings;
}

} // namespace bench
