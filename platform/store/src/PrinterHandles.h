#pragma once
// The printer handles of this process, and what the spooler's parts tell each other about them.
#include <optional>
#include <string>

#include "Database.h"
#include "PrinterRows.h"
#include "plat/Spooler.h"

namespace plat::store {

struct PrinterHandleData {
    PrinterId id { 0 };
    ACCESS_MASK access { 0 };
    std::wstring server; // "\\host" when opened as "\\host\printer"
};

std::optional<PrinterHandleData> LookupPrinter(HANDLE printer);

// For the BOOL functions: the status becomes the last error.
BOOL Report(LONG status);

// ClosePrinter ends a document the handle still has, as EndDocPrinter does.
void EndDocumentOnClose(HANDLE printer) noexcept;

// Deletes the jobs of a printer with their files, inside the caller's transaction.
void DeletePrinterJobs(Database& db, PrinterId printer);

} // namespace plat::store
