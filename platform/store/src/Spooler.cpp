/*
 * Offers the Windows printer functions over two sources: the local store and, for printers of
 * other machines, a print server reached through remote::Call. OpenPrinterW resolves a name once
 * and files the result in a process-wide handle table; later calls copy that entry out, branch on
 * IsRemote, and run a transaction or send a message. Printer and driver facts are read anew at
 * each call rather than kept with the handle. Functions that fill a buffer hand their items to
 * FillRecords with PrinterRecord or DriverRecord. PrinterHandle owns one open handle for C++
 * callers.
 */
#include "plat/Spooler.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "InfoLayout.h"
#include "PrinterHandles.h"
#include "PrinterRows.h"
#include "plat/Administrator.h"
#include "plat/CommandLine.h"
#include "plat/Text.h"
#include "plat/ProcessWide.h"

namespace plat {

using store::Database;
using store::FillRecords;
using store::Guarded;
using store::Layout;
using store::LookupPrinter;
using store::PrinterHandleData;
using store::PrinterId;
using store::Put;
using store::Report;
using store::Transaction;

namespace {

// mutex guards both handles and next. No reference into the map leaves the lock; LookupPrinter
// hands out copies.
struct PrinterHandleTable {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, PrinterHandleData> handles;
    std::uintptr_t next { 0x2000 };
};

// One table for the process: a handle a program opened is valid in the libraries it loads.
PrinterHandleTable& PrinterHandles()
{
    return ProcessWide<PrinterHandleTable>("plat.store.printer-handles");
}

// A new handle of the table for an opened printer, local or of a print server.
HANDLE AddPrinterHandle(PrinterHandleData data)
{
    auto& table = PrinterHandles();
    std::lock_guard lock(table.mutex);
    // Values run 0x2000, 0x2004, 0x2008 and are not given out again after a close, so a stale
    // handle fails the lookup instead of reaching a printer opened later.
    const std::uintptr_t value = table.next;
    table.next += 4;
    table.handles.emplace(value, std::move(data));
    return reinterpret_cast<HANDLE>(value);
}

} // namespace

// Text 0 is the printer's name on its server, so texts[0] of the caller arrives as text 1, as
// RunPrinter reads them. It takes the handle's data and not a HANDLE, which lets OpenPrinterW ask
// the server before a handle exists.
LONG store::RemotePrinterCall(const PrinterHandleData& handle, remote::Op op, std::vector<std::wstring> texts,
    remote::Message& reply, std::uint32_t n0, std::uint32_t n1, std::vector<std::uint8_t> data)
{
    remote::Message request;
    request.op = static_cast<std::uint32_t>(op);
    request.n0 = n0;
    request.n1 = n1;
    request.texts.push_back(ToUtf16(handle.remoteName));
    for (const std::wstring& text : texts)
        request.texts.push_back(ToUtf16(text));
    request.data = std::move(data);
    return remote::Call(handle.remoteHost, request, reply);
}

// Returns a copy, so the lock is free again before the caller starts a transaction or a network
// call, and another thread may close the handle meanwhile.
std::optional<PrinterHandleData> store::LookupPrinter(HANDLE printer)
{
    auto& table = PrinterHandles();
    std::lock_guard lock(table.mutex);
    auto it = table.handles.find(reinterpret_cast<std::uintptr_t>(printer));
    if (it == table.handles.end())
        return std::nullopt;
    return it->second;
}

// Turns a status into the BOOL convention. The last error is set on success as well, to
// ERROR_SUCCESS, so an older error does not linger.
BOOL store::Report(LONG status)
{
    SetLastError(static_cast<DWORD>(status));
    return status == ERROR_SUCCESS ? 1 : 0;
}

namespace {

// A null text becomes an empty view, since building a view from a null pointer is undefined.
std::wstring_view View(const wchar_t* text) { return text ? std::wstring_view(text) : std::wstring_view(); }

// Replaces the generic rights by printer rights and keeps the specific ones. 0x80000000 alone
// becomes PRINTER_READ; with PRINTER_ACCESS_ADMINISTER beside it the result holds both.
ACCESS_MASK MapPrinterAccess(ACCESS_MASK access)
{
    constexpr ACCESS_MASK GenericRead = 0x80000000, GenericWrite = 0x40000000, GenericExecute = 0x20000000,
                          GenericAll = 0x10000000;
    // Asking for nothing means plain use, which is also what a call without defaults gets.
    if (access == 0)
        return PRINTER_ACCESS_USE;
    ACCESS_MASK mapped = access & ~(GenericRead | GenericWrite | GenericExecute | GenericAll);
    // Generic write gives no more than read here. Only generic all, or the specific right itself,
    // brings the administer right that CheckDataWrite looks for.
    if (access & (GenericRead | GenericWrite | GenericExecute))
        mapped |= PRINTER_READ;
    if (access & GenericAll)
        mapped |= PRINTER_ALL_ACCESS;
    return mapped;
}

// The printer of a remote handle, as its print server has it.
LONG RemoteHandlePrinter(const PrinterHandleData& handle, PrinterInfo& info)
{
    remote::Message reply;
    if (LONG status = store::RemotePrinterCall(handle, remote::Op::PrinterInfo, {}, reply))
        return status;
    // The texts are taken by position in the order RunPrinter fills them, so the count must match
    // before the first one is indexed. A field added there has to be added here.
    if (reply.texts.size() != 6)
        return ERROR_UNEXP_NET_ERR;
    info.name = FromUtf16(reply.texts[0]);
    info.shareName = FromUtf16(reply.texts[1]);
    info.portName = FromUtf16(reply.texts[2]);
    info.driverName = FromUtf16(reply.texts[3]);
    info.comment = FromUtf16(reply.texts[4]);
    info.location = FromUtf16(reply.texts[5]);
    // The server describes its own printer, which may be local to it; seen from here it is a
    // network printer, so one flag is cleared and the other set.
    info.attributes = (reply.n0 & ~PRINTER_ATTRIBUTE_LOCAL) | PRINTER_ATTRIBUTE_NETWORK;
    // n1 separates a printer without a DEVMODE from one whose DEVMODE arrived empty.
    if (reply.n1)
        info.devMode = std::vector<BYTE>(reply.data.begin(), reply.data.end());
    // The server name as the program wrote it when opening, so that FullName gives back the same
    // prefix.
    info.serverName = handle.server;
    return ERROR_SUCCESS;
}

// The driver of a remote handle's printer, as its print server has it.
LONG RemoteHandleDriver(const PrinterHandleData& handle, std::wstring_view environment, DriverInfo& driver)
{
    remote::Message reply;
    if (LONG status
        = store::RemotePrinterCall(handle, remote::Op::DriverInfo, { std::wstring(environment) }, reply))
        return status;
    // Eight texts in the order RunPrinter sends them. data holds UTF-16 units of two bytes, so an
    // odd size cannot be right.
    if (reply.texts.size() != 8 || reply.data.size() % 2 != 0)
        return ERROR_UNEXP_NET_ERR;
    driver.name = FromUtf16(reply.texts[0]);
    driver.environment = FromUtf16(reply.texts[1]);
    driver.driverPath = FromUtf16(reply.texts[2]);
    driver.dataFile = FromUtf16(reply.texts[3]);
    driver.configFile = FromUtf16(reply.texts[4]);
    driver.helpFile = FromUtf16(reply.texts[5]);
    driver.monitorName = FromUtf16(reply.texts[6]);
    driver.defaultDataType = FromUtf16(reply.texts[7]);
    driver.version = reply.n0;
    driver.dependentFiles.clear();
    std::wstring files = FromUtf16LeBytes(reply.data.data(), reply.data.size());
    // Cuts the list at its zeros. For "a", zero, "b", zero the rounds start at 0 and 2, and start
    // then reaches 4, the size, so the last zero adds no empty name. A last name without a zero is
    // taken as well.
    for (std::size_t start = 0; start < files.size();) {
        const std::size_t end = files.find(L'\0', start);
        driver.dependentFiles.push_back(files.substr(start, end == std::wstring::npos ? end : end - start));
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    return ERROR_SUCCESS;
}

// The printer of a handle, read anew.
LONG LoadHandlePrinter(Database& db, const PrinterHandleData& handle, PrinterInfo& info)
{
    // Looked up by id and not by name. The current name comes with the row, and callers use that
    // one to find the printer's data.
    auto row = store::LoadPrinter(db, handle.id);
    if (!row)
        return ERROR_INVALID_PRINTER_NAME; // removed since it was opened
    info = std::move(row->info);
    info.serverName = handle.server;
    return ERROR_SUCCESS;
}

// serverName already starts with two backslashes: "\\srv" and "Laser" give "\\srv\Laser". A
// printer opened without a server keeps its bare name.
std::wstring FullName(const PrinterInfo& info)
{
    return info.serverName.empty() ? info.name : info.serverName + L"\\" + info.name;
}

// Lays out one printer record of `level` at `at`; writes it when buffer is given.
void PrinterRecord(Layout& layout, const PrinterInfo& info, DWORD level, BYTE* buffer, std::size_t at)
{
    constexpr auto None = Layout::None;
    // In each case the strings are placed whether or not there is a buffer, and only Put depends
    // on it, so a pass that merely measures counts the same bytes as one that writes. A new string
    // must be placed outside the test too.
    std::wstring full = FullName(info);
    switch (level) {
    case 1: {
        // The description joins name, driver and location with commas, as in "Laser,PCL,Room 2",
        // and uses the name without the server.
        std::size_t description = layout.String(info.name + L"," + info.driverName + L"," + info.location);
        std::size_t name = layout.String(full), comment = layout.String(info.comment);
        if (buffer)
            Put(buffer, at,
                PRINTER_INFO_1W { PRINTER_ENUM_ICON8, Layout::Text(buffer, description), Layout::Text(buffer, name),
                    Layout::Text(buffer, comment) });
        break;
    }
    case 2: {
        // None marks a part that is left out, as opposed to an empty string, which still takes
        // room for its end.
        std::size_t server = info.serverName.empty() ? None : layout.String(info.serverName);
        std::size_t name = layout.String(full), share = layout.String(info.shareName);
        std::size_t port = layout.String(info.portName), driver = layout.String(info.driverName);
        std::size_t comment = layout.String(info.comment), location = layout.String(info.location);
        std::size_t devMode = info.devMode ? layout.Bytes(*info.devMode) : None;
        // The store keeps none of these four, so fixed values are given: no separator file, no
        // parameters, the winprint processor and RAW data.
        std::size_t sepFile = layout.String(L""), processor = layout.String(L"winprint");
        std::size_t datatype = layout.String(L"RAW"), parameters = layout.String(L"");
        if (buffer) {
            // The members not assigned below, such as the status and the number of jobs, stay
            // zero.
            PRINTER_INFO_2W record {};
            record.pServerName = Layout::Text(buffer, server);
            record.pPrinterName = Layout::Text(buffer, name);
            record.pShareName = Layout::Text(buffer, share);
            record.pPortName = Layout::Text(buffer, port);
            record.pDriverName = Layout::Text(buffer, driver);
            record.pComment = Layout::Text(buffer, comment);
            record.pLocation = Layout::Text(buffer, location);
            record.pDevMode = Layout::DevMode(buffer, devMode);
            record.pSepFile = Layout::Text(buffer, sepFile);
            record.pPrintProcessor = Layout::Text(buffer, processor);
            record.pDatatype = Layout::Text(buffer, datatype);
            record.pParameters = Layout::Text(buffer, parameters);
            record.pSecurityDescriptor = nullptr;
            record.Attributes = info.attributes;
            record.Priority = 1;
            record.DefaultPriority = 0;
            Put(buffer, at, record);
        }
        break;
    }
    case 4: {
        std::size_t name = layout.String(full);
        std::size_t server = info.serverName.empty() ? None : layout.String(info.serverName);
        if (buffer)
            Put(buffer, at,
                PRINTER_INFO_4W { Layout::Text(buffer, name), Layout::Text(buffer, server), info.attributes });
        break;
    }
    // The two numbers are the device-not-selected and transmission-retry timeouts in milliseconds,
    // fixed at 15 and 45 seconds.
    case 5: {
        std::size_t name = layout.String(full), port = layout.String(info.portName);
        if (buffer)
            Put(buffer, at,
                PRINTER_INFO_5W {
                    Layout::Text(buffer, name), Layout::Text(buffer, port), info.attributes, 15000, 45000 });
        break;
    }
    case 8:
    // Both structures hold a single DEVMODE pointer, so one record serves the two levels. Windows
    // separates global from per-user defaults here; this gives the printer's one DEVMODE for
    // either.
    case 9: {
        std::size_t devMode = info.devMode ? layout.Bytes(*info.devMode) : None;
        if (buffer)
            Put(buffer, at, PRINTER_INFO_8W { Layout::DevMode(buffer, devMode) });
        break;
    }
    }
}

// Doubles as the test for a known level: 0 makes the caller answer ERROR_INVALID_LEVEL. It must
// list the same levels as PrinterRecord, or a record would be sized but never written.
std::size_t PrinterRecordSize(DWORD level)
{
    switch (level) {
    case 1: return sizeof(PRINTER_INFO_1W);
    case 2: return sizeof(PRINTER_INFO_2W);
    case 4: return sizeof(PRINTER_INFO_4W);
    case 5: return sizeof(PRINTER_INFO_5W);
    case 8: return sizeof(PRINTER_INFO_8W);
    case 9: return sizeof(PRINTER_INFO_9W);
    default: return 0;
    }
}

// Each level adds strings to those of the one before, so the levels share their placing and leave
// early. Any level other than 1 and 2 is laid out as 3; callers have ruled out the rest through
// DriverRecordSize.
void DriverRecord(Layout& layout, const DriverInfo& info, DWORD level, BYTE* buffer, std::size_t at)
{
    std::size_t name = layout.String(info.name);
    if (level == 1) {
        if (buffer)
            Put(buffer, at, DRIVER_INFO_1W { Layout::Text(buffer, name) });
        return;
    }
    std::size_t environment = layout.String(info.environment), path = layout.String(info.driverPath);
    std::size_t data = layout.String(info.dataFile), config = layout.String(info.configFile);
    if (level == 2) {
        if (buffer)
            Put(buffer, at,
                DRIVER_INFO_2W { info.version, Layout::Text(buffer, name), Layout::Text(buffer, environment),
                    Layout::Text(buffer, path), Layout::Text(buffer, data), Layout::Text(buffer, config) });
        return;
    }
    std::size_t help = layout.String(info.helpFile), dependent = layout.MultiString(info.dependentFiles);
    std::size_t monitor = layout.String(info.monitorName), datatype = layout.String(info.defaultDataType);
    if (buffer)
        Put(buffer, at,
            DRIVER_INFO_3W { info.version, Layout::Text(buffer, name), Layout::Text(buffer, environment),
                Layout::Text(buffer, path), Layout::Text(buffer, data), Layout::Text(buffer, config),
                Layout::Text(buffer, help), Layout::Text(buffer, dependent), Layout::Text(buffer, monitor),
                Layout::Text(buffer, datatype) });
}

// 0 stands for an unknown level, as in PrinterRecordSize.
std::size_t DriverRecordSize(DWORD level)
{
    switch (level) {
    case 1: return sizeof(DRIVER_INFO_1W);
    case 2: return sizeof(DRIVER_INFO_2W);
    case 3: return sizeof(DRIVER_INFO_3W);
    default: return 0;
    }
}

// The key of a printer's data: "PrinterDriverData" and what follows it in an Ex key name.
LONG DataKeyNames(const std::wstring& printerName, std::optional<std::wstring_view> keyName,
    std::vector<std::wstring>& names)
{
    // Without a key name, as in the functions that are not Ex, the printer's base data key is the
    // answer.
    names = store::PrinterKeyNames(printerName);
    if (!keyName)
        return ERROR_SUCCESS;
    std::vector<std::wstring> below;
    // A malformed key name is a bad argument to the printer functions, so the registry's path
    // error is translated; the other errors pass through.
    if (LONG status = store::SplitKeyPath(*keyName, below))
        return status == ERROR_BAD_PATHNAME ? ERROR_INVALID_PARAMETER : status;
    // The first name must be "PrinterDriverData" in any case of letters. An empty key name splits
    // into no names and is refused too, which also makes begin() + 1 below valid.
    if (below.empty() || store::FoldName(below.front()) != store::FoldName(L"PrinterDriverData"))
        return ERROR_INVALID_PARAMETER;
    // The first name is dropped because the base key stands for it: "PrinterDriverData\Fonts" adds
    // only "Fonts".
    names.insert(names.end(), below.begin() + 1, below.end());
    return ERROR_SUCCESS;
}

// Serves both the plain and the Ex function; keyName without a value marks the plain one. The
// value is first brought whole into memory, from either source, and then one set of size rules
// applies.
LONG GetData(HANDLE printer, std::optional<std::wstring_view> keyName, const wchar_t* valueName, DWORD* type,
    BYTE* data, DWORD size, DWORD* needed)
{
    if (!needed || !valueName)
        return ERROR_INVALID_PARAMETER;
    auto handle = LookupPrinter(printer);
    if (!handle)
        return ERROR_INVALID_HANDLE;
    if (LONG status = store::CheckValueName(valueName))
        return status;
    store::StoredValue value;
    LONG status = ERROR_SUCCESS;
    if (handle->IsRemote()) {
        remote::Message reply;
        // n1 tells the server which function to call. An empty text alone would not do, since it
        // could also be an empty Ex key name, which is an error.
        status = store::RemotePrinterCall(*handle, remote::Op::PrinterGetData,
            { keyName ? std::wstring(*keyName) : std::wstring(), valueName }, reply, 0, keyName ? 1 : 0);
        value.type = reply.n0;
        value.data = std::move(reply.data);
    } else status = store::InTransaction(Transaction::Kind::Read, [&](Database& db) -> LONG {
        PrinterInfo info;
        if (LONG s = LoadHandlePrinter(db, *handle, info))
            return s;
        std::vector<std::wstring> names;
        if (LONG s = DataKeyNames(info.name, keyName, names))
            return s;
        // A missing root, key or value all end in ERROR_FILE_NOT_FOUND, because Walk accepts NoKey
        // and finds nothing below it.
        auto key = store::Walk(db, store::FindRoot(db, store::Hive::LocalMachine), names);
        auto found = key ? store::GetValue(db, *key, valueName) : std::nullopt;
        if (!found)
            return ERROR_FILE_NOT_FOUND;
        // Moved out of the lambda, so that the caller's buffer is filled after the transaction has
        // ended.
        value = std::move(*found);
        return ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS)
        return status;
    auto valueSize = static_cast<DWORD>(value.data.size());
    *needed = valueSize;
    // Size and type are set before the buffer is judged, so a failed first call tells the caller
    // what to allocate.
    if (type)
        *type = value.type;
    // A 10-byte value with a buffer of 4, or with none, sets needed to 10 and copies nothing. A
    // value without bytes succeeds even with a null buffer.
    if (valueSize > 0 && (!data || size < valueSize))
        return ERROR_MORE_DATA;
    if (valueSize > 0)
        std::memcpy(data, value.data.data(), valueSize);
    return ERROR_SUCCESS;
}

// Two conditions: the handle was opened with the administer right, and the process counts as
// administrator now. The first is fixed at opening, the second is asked at each write.
LONG CheckDataWrite(const PrinterHandleData& handle)
{
    if (!(handle.access & PRINTER_ACCESS_ADMINISTER) || !IsAdministrator())
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

LONG SetData(HANDLE printer, std::optional<std::wstring_view> keyName, const wchar_t* valueName, DWORD type,
    const BYTE* data, DWORD size)
{
    // A null pointer is accepted only with size 0, which stores an empty value. The limit is
    // tested before anything is copied or sent.
    if (!valueName || (!data && size > 0) || size > store::MaxValueSize)
        return ERROR_INVALID_PARAMETER;
    auto handle = LookupPrinter(printer);
    if (!handle)
        return ERROR_INVALID_HANDLE;
    if (handle->IsRemote()) {
        // The server decides who may write its printers' data.
        remote::Message reply;
        return store::RemotePrinterCall(*handle, remote::Op::PrinterSetData,
            { keyName ? std::wstring(*keyName) : std::wstring(), valueName }, reply, type, keyName ? 1 : 0,
            std::vector<std::uint8_t>(data, data + size));
    }
    // Local printers only; the remote branch has returned by now.
    if (LONG status = CheckDataWrite(*handle))
        return status;
    if (LONG status = store::CheckValueName(valueName))
        return status;
    std::span<const std::uint8_t> bytes(data, size);
    return store::InTransaction(Transaction::Kind::Write, [&](Database& db) -> LONG {
        PrinterInfo info;
        if (LONG s = LoadHandlePrinter(db, *handle, info))
            return s;
        std::vector<std::wstring> names;
        if (LONG s = DataKeyNames(info.name, keyName, names))
            return s;
        bool created = false;
        // The root and the missing keys on the way are made in the same transaction as the value,
        // so a failure does not leave an empty path behind.
        store::KeyId key = store::WalkCreate(db, store::EnsureRoot(db, store::Hive::LocalMachine), names, created);
        store::PutValue(db, key, valueName, type, bytes);
        return ERROR_SUCCESS;
    });
}

// The same order of checks as SetData: arguments, handle, remote branch, rights, name.
LONG DeleteData(HANDLE printer, std::optional<std::wstring_view> keyName, const wchar_t* valueName)
{
    if (!valueName)
        return ERROR_INVALID_PARAMETER;
    auto handle = LookupPrinter(printer);
    if (!handle)
        return ERROR_INVALID_HANDLE;
    if (handle->IsRemote()) {
        remote::Message reply;
        return store::RemotePrinterCall(*handle, remote::Op::PrinterDeleteData,
            { keyName ? std::wstring(*keyName) : std::wstring(), valueName }, reply, 0, keyName ? 1 : 0);
    }
    if (LONG status = CheckDataWrite(*handle))
        return status;
    if (LONG status = store::CheckValueName(valueName))
        return status;
    return store::InTransaction(Transaction::Kind::Write, [&](Database& db) -> LONG {
        PrinterInfo info;
        if (LONG s = LoadHandlePrinter(db, *handle, info))
            return s;
        std::vector<std::wstring> names;
        if (LONG s = DataKeyNames(info.name, keyName, names))
            return s;
        // Walk rather than WalkCreate, so deleting a value that does not exist adds no keys. A
        // missing key and a missing value give the same status.
        auto key = store::Walk(db, store::FindRoot(db, store::Hive::LocalMachine), names);
        if (!key || !store::RemoveValue(db, *key, valueName))
            return ERROR_FILE_NOT_FOUND;
        return ERROR_SUCCESS;
    });
}

} // namespace

// Accepts "Laser" and "\\srv\Laser". The printer must exist, here or on its server, before a
// handle is given out; on failure the caller's handle stays null.
BOOL OpenPrinterW(const wchar_t* printerName, HANDLE* printer, const PRINTER_DEFAULTSW* defaults)
{
    if (!printer)
        return Report(ERROR_INVALID_PARAMETER);
    *printer = nullptr;
    return Report(Guarded([&]() -> LONG {
        std::wstring_view name = View(printerName);
        std::wstring server;
        // For "\\srv\Laser" rest is "srv\Laser" and slash is 3, so server becomes "\\srv" and name
        // "Laser".
        if (name.size() >= 2 && name[0] == L'\\' && name[1] == L'\\') {
            std::wstring_view rest = name.substr(2);
            std::size_t slash = rest.find(L'\\');
            // A server without a printer, as in "\\srv", and an empty server name, as in
            // "\\\Laser", are not printer names.
            if (slash == std::wstring_view::npos || slash == 0)
                return ERROR_INVALID_PRINTER_NAME;
            server = L"\\\\" + std::wstring(rest.substr(0, slash));
            // Empty when the server named is this machine. The name then goes on to the local path
            // below, but server is kept, so the printer is reported under the prefix it was opened
            // with.
            const std::wstring host = remote::RemoteHost(rest.substr(0, slash));
            name = rest.substr(slash + 1);
            if (!host.empty()) {
                // A printer of another machine: its print server must know it.
                if (!IsValidPrinterName(name))
                    return ERROR_INVALID_PRINTER_NAME;
                // A remote handle holds host and name and gets no store id; the local database is
                // not asked.
                PrinterHandleData data;
                data.access = MapPrinterAccess(defaults ? defaults->DesiredAccess : 0);
                data.server = std::move(server);
                data.remoteHost = host;
                data.remoteName = std::wstring(name);
                remote::Message reply;
                LONG status = store::RemotePrinterCall(data, remote::Op::PrinterOpen, {}, reply);
                // To a program an unreachable server looks like an unknown printer. Time up and
                // other transport errors keep their own status.
                if (status == ERROR_BAD_NETPATH)
                    status = ERROR_INVALID_PRINTER_NAME;
                if (status != ERROR_SUCCESS)
                    return status;
                *printer = AddPrinterHandle(std::move(data));
                return ERROR_SUCCESS;
            }
        }
        if (!IsValidPrinterName(name))
            return ERROR_INVALID_PRINTER_NAME;
        PrinterHandleData data;
        data.access = MapPrinterAccess(defaults ? defaults->DesiredAccess : 0);
        data.server = std::move(server);
        LONG status = store::InTransaction(Transaction::Kind::Read, [&](Database& db) -> LONG {
            auto row = store::LoadPrinter(db, name);
            if (!row)
                return ERROR_INVALID_PRINTER_NAME;
            // Only the id is kept. The rest of the row is loaded again by LoadHandlePrinter when
            // it is needed.
            data.id = row->id;
            return ERROR_SUCCESS;
        });
        if (status != ERROR_SUCCESS)
            return status;
        *printer = AddPrinterHandle(std::move(data));
        return ERROR_SUCCESS;
    }));
}

BOOL ClosePrinter(HANDLE printer)
{
    return Report(Guarded([&]() -> LONG {
        // Stands before the erase, while the handle can still be looked up, and before the lock,
        // because the mutex is not recursive and a lookup under it would block for ever.
        store::EndDocumentOnClose(printer);
        auto& table = PrinterHandles();
        std::lock_guard lock(table.mutex);
        // erase gives the number of entries removed, so an unknown handle or a second close gives
        // 0 and ERROR_INVALID_HANDLE.
        return table.handles.erase(reinterpret_cast<std::uintptr_t>(printer)) == 1 ? ERROR_SUCCESS
                                                                                   : ERROR_INVALID_HANDLE;
    }));
}

BOOL GetPrinterW(HANDLE printer, DWORD level, BYTE* buffer, DWORD bufferSize, DWORD* needed)
{
    return Report(Guarded([&]() -> LONG {
        if (!needed)
            return ERROR_INVALID_PARAMETER;
        auto handle = LookupPrinter(printer);
        if (!handle)
            return ERROR_INVALID_HANDLE;
        // The level is checked before the printer is loaded, so a wrong one costs neither a
        // transaction nor a network call.
        std::size_t recordSize = PrinterRecordSize(level);
        if (recordSize == 0)
            return ERROR_INVALID_LEVEL;
        // A list of one, because FillRecords takes the same shape here as for the enumerations.
        std::vector<PrinterInfo> items(1);
        LONG status = handle->IsRemote() ? RemoteHandlePrinter(*handle, items.front())
                                         : store::InTransaction(Transaction::Kind::Read,
                                             [&](Database& db) { return LoadHandlePrinter(db, *handle, items.front()); });
        if (status != ERROR_SUCCESS)
            return status;
        return FillRecords(items, level, recordSize, PrinterRecord, buffer, bufferSize, needed);
    }));
}

BOOL GetPrinterDriverW(HANDLE printer, const wchar_t* environment, DWORD level, BYTE* buffer, DWORD bufferSize,
    DWORD* needed)
{
    return Report(Guarded([&]() -> LONG {
        if (!needed)
            return ERROR_INVALID_PARAMETER;
        auto handle = LookupPrinter(printer);
        if (!handle)
            return ERROR_INVALID_HANDLE;
        std::size_t recordSize = DriverRecordSize(level);
        if (recordSize == 0)
            return ERROR_INVALID_LEVEL;
        // Null and empty both mean the default environment.
        std::wstring_view env = environment && *environment ? std::wstring_view(environment) : DefaultEnvironment;
        std::vector<DriverInfo> items;
        if (handle->IsRemote()) {
            items.emplace_back();
            if (LONG status = RemoteHandleDriver(*handle, env, items.front()))
                return status;
            return FillRecords(items, level, recordSize, DriverRecord, buffer, bufferSize, needed);
        }
        LONG status = store::InTransaction(Transaction::Kind::Read, [&](Database& db) -> LONG {
            PrinterInfo info;
            if (LONG s = LoadHandlePrinter(db, *handle, info))
                return s;
            // The driver is found through the name on the printer's row, in the same transaction,
            // so the two match even if the printer is given another driver at that moment.
            auto driver = store::LoadDriver(db, info.driverName, env);
            if (!driver)
                return ERROR_UNKNOWN_PRINTER_DRIVER;
            items.push_back(std::move(*driver));
            return ERROR_SUCCESS;
        });
        if (status != ERROR_SUCCESS)
            return status;
        return FillRecords(items, level, recordSize, DriverRecord, buffer, bufferSize, needed);
    }));
}

BOOL EnumPrinterDriversW(const wchar_t* serverName, const wchar_t* environment, DWORD level, BYTE* buffer,
    DWORD bufferSize, DWORD* needed, DWORD* returned)
{
    return Report(Guarded([&]() -> LONG {
        if (!needed || !returned)
            return ERROR_INVALID_PARAMETER;
        *returned = 0;
        // Only this machine's drivers are listed. A remote driver is reached through a printer
        // handle instead.
        if (!store::IsThisMachine(View(serverName)))
            return ERROR_INVALID_NAME;
        std::size_t recordSize = DriverRecordSize(level);
        if (recordSize == 0)
            return ERROR_INVALID_LEVEL;
        // Without a value all environments are listed, which "all" asks for in any case of
        // letters. Null or empty text keeps the default.
        std::optional<std::wstring_view> env = DefaultEnvironment;
        if (environment && *environment)
            env = EqualsNoCase(environment, L"all") ? std::nullopt : std::optional<std::wstring_view>(environment);
        std::vector<DriverInfo> items;
        LONG status = store::InTransaction(Transaction::Kind::Read, [&](Database& db) -> LONG {
            items = store::LoadDrivers(db, env);
            return ERROR_SUCCESS;
        });
        if (status != ERROR_SUCCESS)
            return status;
        status = FillRecords(items, level, recordSize, DriverRecord, buffer, bufferSize, needed);
        // The count stays 0 when the buffer was too small, so a caller never walks over records
        // that were not written.
        if (status == ERROR_SUCCESS)
            *returned = static_cast<DWORD>(items.size());
        return status;
    }));
}

DWORD GetPrinterDataW(HANDLE printer, const wchar_t* valueName, DWORD* type, BYTE* data, DWORD size, DWORD* needed)
{
    // The printer data functions return their status directly instead of setting the last error,
    // so there is no Report here.
    return static_cast<DWORD>(
        Guarded([&] { return GetData(printer, std::nullopt, valueName, type, data, size, needed); }));
}

DWORD SetPrinterDataW(HANDLE printer, const wchar_t* valueName, DWORD type, const BYTE* data, DWORD size)
{
    return static_cast<DWORD>(Guarded([&] { return SetData(printer, std::nullopt, valueName, type, data, size); }));
}

DWORD DeletePrinterDataW(HANDLE printer, const wchar_t* valueName)
{
    return static_cast<DWORD>(Guarded([&] { return DeleteData(printer, std::nullopt, valueName); }));
}

DWORD GetPrinterDataExW(HANDLE printer, const wchar_t* keyName, const wchar_t* valueName, DWORD* type, BYTE* data,
    DWORD size, DWORD* needed)
{
    // Must be refused here: once keyName is turned into a view, GetData could not tell a null key
    // from a given one.
    if (!keyName)
        return ERROR_INVALID_PARAMETER;
    return static_cast<DWORD>(
        Guarded([&] { return GetData(printer, std::wstring_view(keyName), valueName, type, data, size, needed); }));
}

DWORD SetPrinterDataExW(HANDLE printer, const wchar_t* keyName, const wchar_t* valueName, DWORD type,
    const BYTE* data, DWORD size)
{
    if (!keyName)
        return ERROR_INVALID_PARAMETER;
    return static_cast<DWORD>(
        Guarded([&] { return SetData(printer, std::wstring_view(keyName), valueName, type, data, size); }));
}

DWORD DeletePrinterDataExW(HANDLE printer, const wchar_t* keyName, const wchar_t* valueName)
{
    if (!keyName)
        return ERROR_INVALID_PARAMETER;
    return static_cast<DWORD>(Guarded([&] { return DeleteData(printer, std::wstring_view(keyName), valueName); }));
}

// GetPrinterW without the buffer handling. The status is dropped and Report is not called, so an
// empty result is all a caller learns of a failure.
std::optional<PrinterInfo> GetPrinterInfo(HANDLE printer)
{
    std::optional<PrinterInfo> result;
    Guarded([&]() -> LONG {
        auto handle = LookupPrinter(printer);
        if (!handle)
            return ERROR_INVALID_HANDLE;
        PrinterInfo info;
        LONG status = handle->IsRemote() ? RemoteHandlePrinter(*handle, info)
                                         : store::InTransaction(Transaction::Kind::Read,
                                             [&](Database& db) { return LoadHandlePrinter(db, *handle, info); });
        if (status == ERROR_SUCCESS)
            result = std::move(info);
        return status;
    });
    return result;
}

// Empty both when a step fails and when the printer has no driver for the environment. Unlike
// GetPrinterDriverW it does not replace an empty environment by the default; RunPrinter does that
// itself.
std::optional<DriverInfo> GetPrinterDriverInfo(HANDLE printer, std::wstring_view environment)
{
    std::optional<DriverInfo> result;
    Guarded([&]() -> LONG {
        auto handle = LookupPrinter(printer);
        if (!handle)
            return ERROR_INVALID_HANDLE;
        if (handle->IsRemote()) {
            DriverInfo driver;
            LONG status = RemoteHandleDriver(*handle, environment, driver);
            if (status == ERROR_SUCCESS)
                result = std::move(driver);
            return status;
        }
        return store::InTransaction(Transaction::Kind::Read, [&](Database& db) -> LONG {
            PrinterInfo info;
            if (LONG s = LoadHandlePrinter(db, *handle, info))
                return s;
            result = store::LoadDriver(db, info.driverName, environment);
            return ERROR_SUCCESS;
        });
    });
    return result;
}

PrinterHandle::~PrinterHandle() { Close(); }

// The source is set to null so that only one of the two objects closes the handle.
PrinterHandle::PrinterHandle(PrinterHandle&& other) noexcept : m_printer(other.m_printer) { other.m_printer = nullptr; }

PrinterHandle& PrinterHandle::operator=(PrinterHandle&& other) noexcept
{
    // Without this test a self-assignment would close the handle and then keep its stale value.
    if (this != &other) {
        Close();
        m_printer = other.m_printer;
        other.m_printer = nullptr;
    }
    return *this;
}

// Drops the handle held before, even if the new open then fails, so after an error the object is
// empty.
LONG PrinterHandle::Open(std::wstring_view name, ACCESS_MASK access)
{
    Close();
    try {
        // A view need not end in a zero, and OpenPrinterW reads up to one, hence the copy. It may
        // throw, which is why it stands inside the try.
        std::wstring text(name);
        PRINTER_DEFAULTSW defaults;
        defaults.DesiredAccess = access;
        if (!OpenPrinterW(text.c_str(), &m_printer, &defaults))
            return static_cast<LONG>(GetLastError());
        return ERROR_SUCCESS;
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

// Tries to open the printer and describes the failure; an empty string means that it opened. The
// handle is closed again on return, so a later open can still fail.
std::string PrinterNotOpenedMessage(std::wstring_view name)
{
    PrinterHandle printer;
    const LONG error = printer.Open(name);
    if (error == ERROR_SUCCESS)
        return {};
    const std::string shown = "\"" + ToUtf8(name) + "\"";
    // An unknown name gets a hint at the command that lists the printers. An unreachable print
    // server ends here as well, since OpenPrinterW gives it the same status.
    if (error == ERROR_INVALID_PRINTER_NAME)
        return "no printer named " + shown + " (qelplat printer list names the printers)";
    return "cannot open printer " + shown + ": " + ErrorText(error);
}

// May be called any number of times: the null set at the end makes the next call, or the
// destructor, do nothing. The result of ClosePrinter is not passed on.
void PrinterHandle::Close()
{
    if (m_printer)
        ClosePrinter(m_printer);
    m_printer = nullptr;
}

} // namespace plat
