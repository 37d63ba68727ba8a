#pragma once
// Printers and drivers as rows of the store. Every function runs inside a Transaction.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "Database.h"
#include "RegistryTree.h"
#include "plat/Spooler.h"

namespace plat::store {

using PrinterId = std::int64_t;

struct PrinterRow {
    PrinterId id { 0 };
    PrinterInfo info;
};

std::optional<PrinterRow> LoadPrinter(Database& db, PrinterId id);
std::optional<PrinterRow> LoadPrinter(Database& db, std::wstring_view name);
std::vector<PrinterRow> LoadPrinters(Database& db);

// environment nullopt: every environment.
std::vector<DriverInfo> LoadDrivers(Database& db, std::optional<std::wstring_view> environment);
std::optional<DriverInfo> LoadDriver(Database& db, std::wstring_view name, std::wstring_view environment);

// The names of the key that holds the printer's data, below HKEY_LOCAL_MACHINE.
std::vector<std::wstring> PrinterKeyNames(const std::wstring& printerName);

} // namespace plat::store
