#pragma once
// The printer handles of this process, and what the spooler's parts tell each other about them.
#include <optional>
#include <string>

#include "Database.h"
#include "PrinterRows.h"
#include "plat/RemoteStore.h"
#include "plat/Spooler.h"

namespace plat::store {

struct PrinterHandleData {
    PrinterId id { 0 };
    ACCESS_MASK access { 0 };
    std::wstring server; // "\\host" when opened as "\\host\printer"
    // A printer of another machine's print server: the server's host and the printer's name
    // there (id is 0).
    std::wstring remoteHost;
    std::wstring remoteName;
    bool IsRemote() const { return !remoteHost.empty(); }
};

// A call about a remote printer to its print server: texts are the printer's name, then `texts`.
LONG RemotePrinterCall(const PrinterHandleData& handle, remote::Op op, std::vector<std::wstring> texts,
    remote::Message& reply, std::uint32_t n0 = 0, std::uint32_t n1 = 0, std::vector<std::uint8_t> data = {});

std::optional<PrinterHandleData> LookupPrinter(HANDLE printer);

// For the BOOL functions: the status becomes the last error.
BOOL Report(LONG status);

// ClosePrinter ends a document the handle still has, as EndDocPrinter does.
void EndDocumentOnClose(HANDLE printer) noexcept;

// Deletes the jobs of a printer with their files, inside the caller's transaction.
void DeletePrinterJobs(Database& db, PrinterId printer);

} // namespace plat::store
