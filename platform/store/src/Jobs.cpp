#include "plat/SpoolJobs.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

#include "Delivery.h"
#include "InfoLayout.h"
#include "JobRows.h"
#include "PrinterHandles.h"
#include "plat/Administrator.h"
#include "plat/Root.h"
#include "plat/Text.h"
#include "plat/User.h"
#include "plat/ProcessWide.h"

namespace plat {

using store::Database;
using store::Guarded;
using store::JobId;
using store::JobRow;
using store::Layout;
using store::Report;
using store::StoredJobState;
using store::Transaction;

namespace {

// A document for a printer of a print server: kept here until it ends, then sent whole.
struct RemoteDocument {
    std::wstring name;
    std::wstring datatype;
    std::vector<std::uint8_t> data;
    DWORD pages { 0 };
};

// The largest document sent to a print server.
constexpr std::size_t MaxRemoteDocumentBytes = 64u * 1024 * 1024;

struct RemoteDocumentTable {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, RemoteDocument> documents;
};

RemoteDocumentTable& RemoteDocuments()
{
    return ProcessWide<RemoteDocumentTable>("plat.store.remote-documents");
}

// Runs f on the remote document of the handle: ERROR_SPL_NO_STARTDOC when it has none.
template <class F>
LONG WithRemoteDocument(HANDLE printer, F&& f)
{
    auto& table = RemoteDocuments();
    std::lock_guard lock(table.mutex);
    auto it = table.documents.find(reinterpret_cast<std::uintptr_t>(printer));
    if (it == table.documents.end())
        return ERROR_SPL_NO_STARTDOC;
    return f(it->second);
}

std::optional<RemoteDocument> TakeRemoteDocument(HANDLE printer)
{
    auto& table = RemoteDocuments();
    std::lock_guard lock(table.mutex);
    auto it = table.documents.find(reinterpret_cast<std::uintptr_t>(printer));
    if (it == table.documents.end())
        return std::nullopt;
    RemoteDocument document = std::move(it->second);
    table.documents.erase(it);
    return document;
}

LONG SendRemoteDocument(const store::PrinterHandleData& handle, RemoteDocument document)
{
    remote::Message reply;
    return store::RemotePrinterCall(handle, remote::Op::PrintJob, { document.name, document.datatype }, reply, 0, 0,
        std::move(document.data));
}

// The document a printer handle is writing. The data file stays open, with the writer's lock,
// until the document has ended and been delivered.
struct OpenDocument {
    ~OpenDocument()
    {
        if (fd >= 0)
            ::close(fd);
    }

    std::mutex mutex;
    JobId id { 0 };
    int fd { -1 };
    DWORD pages { 0 };
};

struct DocumentTable {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, std::shared_ptr<OpenDocument>> documents;
};

// Keyed by printer handle, so one table for the process as the handles.
DocumentTable& Documents()
{
    return ProcessWide<DocumentTable>("plat.store.documents");
}

std::uintptr_t Key(HANDLE printer) { return reinterpret_cast<std::uintptr_t>(printer); }

std::shared_ptr<OpenDocument> FindDocument(HANDLE printer)
{
    auto& table = Documents();
    std::lock_guard lock(table.mutex);
    auto it = table.documents.find(Key(printer));
    return it == table.documents.end() ? nullptr : it->second;
}

std::shared_ptr<OpenDocument> TakeDocument(HANDLE printer)
{
    auto& table = Documents();
    std::lock_guard lock(table.mutex);
    auto it = table.documents.find(Key(printer));
    if (it == table.documents.end())
        return nullptr;
    auto document = std::move(it->second);
    table.documents.erase(it);
    return document;
}

std::wstring_view View(const wchar_t* text) { return text ? std::wstring_view(text) : std::wstring_view(); }

bool HasControl(std::wstring_view text)
{
    for (wchar_t c : text)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

bool FitsJobText(std::wstring_view text) { return store::Utf16Length(text) <= store::MaxJobText; }

bool IsRaw(std::wstring_view datatype) { return EqualsNoCase(datatype, L"RAW"); }

// A port that is a file path takes the printer's jobs.
bool IsFilePort(std::wstring_view port) { return !port.empty() && port.front() == L'/'; }

std::filesystem::path PathOf(std::wstring_view text) { return std::filesystem::path(ToUtf8(text)); }

// The output file of a document, made absolute; never in the spool folder.
LONG OutputPath(std::wstring_view given, std::wstring& output)
{
    output.clear();
    if (given.empty())
        return ERROR_SUCCESS;
    if (HasControl(given) || store::Utf16Length(given) > PATH_MAX)
        return ERROR_INVALID_NAME;
    std::error_code ec;
    auto path = std::filesystem::absolute(PathOf(given), ec);
    if (ec)
        return ERROR_INVALID_NAME;
    path = path.lexically_normal();
    if (!path.has_filename())
        return ERROR_INVALID_NAME;
    if (LONG status = store::CheckOutsideSpoolFolder(path))
        return status;
    output = FromUtf8(path.string());
    return ERROR_SUCCESS;
}

std::wstring LoginName()
{
    DWORD size = 0;
    GetUserNameW(nullptr, &size);
    if (size > 0) {
        std::wstring name(size, L'\0');
        if (GetUserNameW(name.data(), &size)) {
            name.resize(size - 1);
            return name;
        }
    }
    return std::to_wstring(::geteuid());
}

std::wstring MachineName()
{
    char host[HOST_NAME_MAX + 1] {};
    if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0')
        return L"\\\\localhost";
    return L"\\\\" + FromUtf8(host);
}

SYSTEMTIME ToSystemTime(std::int64_t ms)
{
    SYSTEMTIME result;
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc {};
    if (ms < 0 || !::gmtime_r(&seconds, &utc))
        return result;
    result.wYear = static_cast<WORD>(utc.tm_year + 1900);
    result.wMonth = static_cast<WORD>(utc.tm_mon + 1);
    result.wDayOfWeek = static_cast<WORD>(utc.tm_wday);
    result.wDay = static_cast<WORD>(utc.tm_mday);
    result.wHour = static_cast<WORD>(utc.tm_hour);
    result.wMinute = static_cast<WORD>(utc.tm_min);
    result.wSecond = static_cast<WORD>(utc.tm_sec);
    result.wMilliseconds = static_cast<WORD>(ms % 1000);
    return result;
}

// Whether the job's data file was removed under the writer (the job was deleted).
bool Cancelled(const OpenDocument& document)
{
    struct stat info {};
    return ::fstat(document.fd, &info) != 0 || info.st_nlink == 0;
}

// The owner, or an administrator through a handle that may administer the printer.
bool MayChange(const JobRow& row, const store::PrinterHandleData* handle)
{
    if (row.uid == static_cast<std::int64_t>(::geteuid()))
        return true;
    if (handle && !(handle->access & PRINTER_ACCESS_ADMINISTER))
        return false;
    return IsAdministrator();
}

LONG StartDocument(HANDLE printer, DWORD level, const BYTE* docInfo, DWORD& jobId)
{
    auto handle = store::LookupPrinter(printer);
    if (!handle)
        return ERROR_INVALID_HANDLE;
    if (level != 1)
        return ERROR_INVALID_LEVEL;
    if (!docInfo)
        return ERROR_INVALID_PARAMETER;
    if (!(handle->access & PRINTER_ACCESS_USE))
        return ERROR_ACCESS_DENIED;
    if (FindDocument(printer))
        return ERROR_INVALID_PRINTER_STATE;
    DOC_INFO_1W info;
    std::memcpy(&info, docInfo, sizeof info);
    if (handle->IsRemote()) {
        // The server numbers the job when it gets it; here the document is number 1.
        std::wstring_view datatype = View(info.pDatatype);
        if (!datatype.empty() && !IsRaw(datatype))
            return ERROR_INVALID_DATATYPE;
        if (!FitsJobText(View(info.pDocName)) || (info.pOutputFile && *info.pOutputFile))
            return ERROR_INVALID_PARAMETER;
        auto& table = RemoteDocuments();
        std::lock_guard lock(table.mutex);
        if (!table.documents.emplace(reinterpret_cast<std::uintptr_t>(printer),
                RemoteDocument { std::wstring(View(info.pDocName)), std::wstring(datatype), {}, 0 }).second)
            return ERROR_INVALID_PRINTER_STATE;
        jobId = 1;
        return ERROR_SUCCESS;
    }

    JobRow row;
    row.document = View(info.pDocName);
    if (!FitsJobText(row.document))
        return ERROR_INVALID_PARAMETER;
    std::wstring_view datatype = View(info.pDatatype);
    if (!datatype.empty() && !IsRaw(datatype))
        return ERROR_INVALID_DATATYPE;
    if (LONG status = OutputPath(View(info.pOutputFile), row.output))
        return status;
    row.printer = handle->id;
    row.uid = ::geteuid();
    row.user = LoginName();
    row.notify = row.user;
    row.machine = MachineName();
    row.submitted = store::NowMs();
    row.writer = ::getpid();
    row.writerStart = store::ProcessStart(row.writer);

    int fd = -1;
    LONG status = store::InTransaction(Transaction::Kind::Write, [&](Database& db) -> LONG {
        auto printerRow = store::LoadPrinter(db, handle->id);
        if (!printerRow)
            return ERROR_INVALID_PRINTER_NAME; // removed since it was opened
        if (datatype.empty()) {
            auto driver = store::LoadDriver(db, printerRow->info.driverName, DefaultEnvironment);
            if (driver && !driver->defaultDataType.empty() && !IsRaw(driver->defaultDataType))
                return ERROR_INVALID_DATATYPE;
        }
        row.devMode = printerRow->info.devMode;
        row.id = store::InsertJob(db, row);
        if (row.id <= 0 || row.id > store::MaxJobId)
            return ERROR_NOT_ENOUGH_QUOTA;
        // The file is there, locked, before anybody can see the row.
        fd = store::CreateJobDataFile(row.id);
        return fd < 0 ? ErrorFromErrno(errno) : ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS) {
        if (fd >= 0) {
            ::close(fd);
            ::unlink(store::JobDataPath(row.id).c_str());
        }
        return status;
    }

    auto document = std::make_shared<OpenDocument>();
    document->id = row.id;
    document->fd = fd;
    bool added = false;
    {
        auto& table = Documents();
        std::lock_guard lock(table.mutex);
        added = table.documents.emplace(Key(printer), document).second;
    }
    if (!added) {
        // Another thread of this process started a document on the handle meanwhile.
        store::InTransaction(Transaction::Kind::Ending, [&](Database& db) {
            store::RemoveJob(db, row.id);
            return ERROR_SUCCESS;
        });
        return ERROR_INVALID_PRINTER_STATE;
    }
    jobId = static_cast<DWORD>(row.id);
    return ERROR_SUCCESS;
}

// Records a failed delivery: the job keeps its data, in error.
LONG RecordFailure(JobId id, LONG error)
{
    LONG result = error;
    store::InTransaction(Transaction::Kind::Ending, [&](Database& db) -> LONG {
        auto row = store::LoadJob(db, id);
        if (!row) {
            result = ERROR_PRINT_CANCELLED;
            return ERROR_SUCCESS;
        }
        row->state = StoredJobState::Error;
        row->error = error;
        store::SaveJob(db, *row);
        return ERROR_SUCCESS;
    });
    return result;
}

// Ends a document: the job is finished in the store, then delivered when it has a file to go to.
LONG FinishDocument(OpenDocument& document)
{
    std::lock_guard lock(document.mutex);
    // A file system that runs out of room only when the data reach it says so here: the job's
    // error is then "disk full", as for a failed write.
    if (::fdatasync(document.fd) != 0)
        return RecordFailure(document.id, store::WriteErrorFromErrno(errno));
    struct stat info {};
    if (::fstat(document.fd, &info) != 0)
        return ErrorFromErrno(errno);
    if (info.st_nlink == 0)
        return ERROR_PRINT_CANCELLED;

    std::optional<std::wstring> target;
    LONG status = store::InTransaction(Transaction::Kind::Ending, [&](Database& db) -> LONG {
        auto row = store::LoadJob(db, document.id);
        if (!row)
            return ERROR_PRINT_CANCELLED;
        if (!row->output.empty()) {
            target = row->output;
        } else if (auto printer = store::LoadPrinter(db, row->printer)) {
            if (IsFilePort(printer->info.portName))
                target = printer->info.portName;
        }
        row->size = info.st_size;
        row->pages = document.pages;
        row->finished = store::NowMs();
        row->state = target ? StoredJobState::Printing : StoredJobState::Spooled;
        store::SaveJob(db, *row);
        return ERROR_SUCCESS;
    });
    if (status != ERROR_SUCCESS || !target)
        return status;

    store::Delivery delivery;
    status = delivery.Prepare(PathOf(*target), static_cast<std::uint32_t>(document.id));
    if (status == ERROR_SUCCESS)
        status = delivery.CopyFrom(document.fd);
    if (status == ERROR_SUCCESS) {
        // Only a job that still exists reaches its target.
        status = store::InTransaction(Transaction::Kind::Write, [&](Database& db) -> LONG {
            auto row = store::LoadJob(db, document.id);
            if (!row)
                return ERROR_PRINT_CANCELLED;
            if (LONG published = delivery.Publish())
                return published;
            row->state = StoredJobState::Printed;
            row->delivered = *target;
            row->error = ERROR_SUCCESS;
            store::SaveJob(db, *row);
            // The data are at the target now.
            ::unlink(store::JobDataPath(document.id).c_str());
            return ERROR_SUCCESS;
        });
        if (status == ERROR_SUCCESS || status == ERROR_PRINT_CANCELLED)
            return status;
    }
    return RecordFailure(document.id, status);
}

// A job of the handle's printer, read with its live state.
struct JobView {
    JobRow row;
    JobState state { JobState::Spooling };
    std::uint64_t size { 0 };
};

JobView MakeView(JobRow row)
{
    JobView view;
    view.state = store::LiveState(row);
    view.size = store::LiveSize(row, view.state);
    view.row = std::move(row);
    return view;
}

std::size_t JobRecordSize(DWORD level)
{
    switch (level) {
    case 1: return sizeof(JOB_INFO_1W);
    case 2: return sizeof(JOB_INFO_2W);
    default: return 0;
    }
}

void JobRecord(Layout& layout, const JobView& view, DWORD level, BYTE* buffer, std::size_t at)
{
    constexpr auto None = Layout::None;
    const JobRow& row = view.row;
    std::size_t printerName = layout.String(row.printerName), machine = layout.String(row.machine);
    std::size_t user = layout.String(row.user), document = layout.String(row.document);
    DWORD pagesPrinted = view.state == JobState::Printed ? row.pages : 0;
    if (level == 1) {
        std::size_t datatype = layout.String(row.datatype);
        std::size_t status = row.statusText.empty() ? None : layout.String(row.statusText);
        if (buffer) {
            JOB_INFO_1W record {};
            record.JobId = static_cast<DWORD>(row.id);
            record.pPrinterName = Layout::Text(buffer, printerName);
            record.pMachineName = Layout::Text(buffer, machine);
            record.pUserName = Layout::Text(buffer, user);
            record.pDocument = Layout::Text(buffer, document);
            record.pDatatype = Layout::Text(buffer, datatype);
            record.pStatus = Layout::Text(buffer, status);
            record.Status = store::StatusBits(view.state);
            record.Priority = row.priority;
            record.Position = row.position;
            record.TotalPages = row.pages;
            record.PagesPrinted = pagesPrinted;
            record.Submitted = ToSystemTime(row.submitted);
            store::Put(buffer, at, record);
        }
        return;
    }
    std::size_t notify = layout.String(row.notify), datatype = layout.String(row.datatype);
    std::size_t processor = layout.String(L"winprint"), parameters = layout.String(row.parameters);
    std::size_t driver = layout.String(row.driverName);
    std::size_t devMode = row.devMode ? layout.Bytes(*row.devMode) : None;
    std::size_t status = row.statusText.empty() ? None : layout.String(row.statusText);
    if (buffer) {
        JOB_INFO_2W record {};
        record.JobId = static_cast<DWORD>(row.id);
        record.pPrinterName = Layout::Text(buffer, printerName);
        record.pMachineName = Layout::Text(buffer, machine);
        record.pUserName = Layout::Text(buffer, user);
        record.pDocument = Layout::Text(buffer, document);
        record.pNotifyName = Layout::Text(buffer, notify);
        record.pDatatype = Layout::Text(buffer, datatype);
        record.pPrintProcessor = Layout::Text(buffer, processor);
        record.pParameters = Layout::Text(buffer, parameters);
        record.pDriverName = Layout::Text(buffer, driver);
        record.pDevMode = Layout::DevMode(buffer, devMode);
        record.pStatus = Layout::Text(buffer, status);
        record.pSecurityDescriptor = nullptr;
        record.Status = store::StatusBits(view.state);
        record.Priority = row.priority;
        record.Position = row.position;
        record.TotalPages = row.pages;
        record.Size = view.size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<DWORD>(view.size);
        record.Submitted = ToSystemTime(row.submitted);
        record.PagesPrinted = pagesPrinted;
        store::Put(buffer, at, record);
    }
}

// What a SetJobW record asks to change.
struct JobChanges {
    std::optional<std::wstring> document, datatype, status, notify, parameters;
    DWORD priority { DEF_PRIORITY };
    DWORD position { JOB_POSITION_UNSPECIFIED };
};

LONG TakeText(const wchar_t* text, std::optional<std::wstring>& into)
{
    if (!text)
        return ERROR_SUCCESS;
    std::wstring_view view(text);
    if (!FitsJobText(view))
        return ERROR_INVALID_PARAMETER;
    into = std::wstring(view);
    return ERROR_SUCCESS;
}

LONG ReadChanges(DWORD level, const BYTE* jobInfo, JobChanges& changes)
{
    const wchar_t *document = nullptr, *datatype = nullptr, *status = nullptr, *notify = nullptr,
                  *parameters = nullptr;
    if (level == 1) {
        JOB_INFO_1W info;
        std::memcpy(&info, jobInfo, sizeof info);
        document = info.pDocument;
        datatype = info.pDatatype;
        status = info.pStatus;
        changes.priority = info.Priority;
        changes.position = info.Position;
    } else {
        JOB_INFO_2W info;
        std::memcpy(&info, jobInfo, sizeof info);
        document = info.pDocument;
        datatype = info.pDatatype;
        status = info.pStatus;
        notify = info.pNotifyName;
        parameters = info.pParameters;
        changes.priority = info.Priority;
        changes.position = info.Position;
    }
    const std::pair<const wchar_t*, std::optional<std::wstring>*> texts[] = { { document, &changes.document },
        { datatype, &changes.datatype }, { status, &changes.status }, { notify, &changes.notify },
        { parameters, &changes.parameters } };
    for (auto [text, into] : texts)
        if (LONG result = TakeText(text, *into))
            return result;
    if (changes.datatype && !IsRaw(*changes.datatype))
        return ERROR_INVALID_DATATYPE;
    if (changes.priority < MIN_PRIORITY || changes.priority > MAX_PRIORITY)
        return ERROR_INVALID_PARAMETER;
    return ERROR_SUCCESS;
}

void Apply(const JobChanges& changes, JobRow& row)
{
    if (changes.document)
        row.document = *changes.document;
    if (changes.datatype)
        row.datatype = L"RAW";
    if (changes.status)
        row.statusText = *changes.status;
    if (changes.notify)
        row.notify = *changes.notify;
    if (changes.parameters)
        row.parameters = *changes.parameters;
    row.priority = changes.priority;
}

// A descriptor that closes itself.
struct Descriptor {
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int fd { -1 };
};

// Opens the data of a job that is not being written, for reading.
LONG OpenJobData(DWORD jobId, int& fd)
{
    std::optional<JobRow> row;
    LONG status = store::InTransaction(Transaction::Kind::Read, [&](Database& db) -> LONG {
        row = store::LoadJob(db, jobId);
        return row ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
    });
    if (status != ERROR_SUCCESS)
        return status;
    switch (store::LiveState(*row)) {
    case JobState::Spooling:
    case JobState::Printing: return ERROR_SHARING_VIOLATION;
    case JobState::Printed: return ERROR_FILE_NOT_FOUND;
    default: break;
    }
    fd = ::open(store::JobDataPath(jobId).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    return fd < 0 ? ErrorFromErrno(errno) : ERROR_SUCCESS;
}

} // namespace

void store::EndDocumentOnClose(HANDLE printer) noexcept
{
    Guarded([&]() -> LONG {
        if (auto document = TakeRemoteDocument(printer))
            if (auto handle = store::LookupPrinter(printer))
                return SendRemoteDocument(*handle, std::move(*document));
        if (auto document = TakeDocument(printer))
            return FinishDocument(*document);
        return ERROR_SUCCESS;
    });
}

DWORD StartDocPrinterW(HANDLE printer, DWORD level, BYTE* docInfo)
{
    DWORD jobId = 0;
    LONG status = Guarded([&] { return StartDocument(printer, level, docInfo, jobId); });
    SetLastError(static_cast<DWORD>(status));
    return status == ERROR_SUCCESS ? jobId : 0;
}

BOOL StartPagePrinter(HANDLE printer)
{
    return Report(Guarded([&]() -> LONG {
        auto handle = store::LookupPrinter(printer);
        if (!handle)
            return ERROR_INVALID_HANDLE;
        if (handle->IsRemote())
            return WithRemoteDocument(printer, [](RemoteDocument& remote) {
                ++remote.pages;
                return ERROR_SUCCESS;
            });
        auto document = FindDocument(printer);
        if (!document)
            return ERROR_SPL_NO_STARTDOC;
        std::lock_guard lock(document->mutex);
        if (Cancelled(*document))
            return ERROR_PRINT_CANCELLED;
        ++document->pages;
        return store::InTransaction(Transaction::Kind::Write, [&](Database& db) -> LONG {
            if (auto row = store::LoadJob(db, document->id)) {
                row->pages = document->pages;
                store::SaveJob(db, *row);
            }
            return ERROR_SUCCESS;
        });
    }));
}

BOOL EndPagePrinter(HANDLE printer)
{
    return Report(Guarded([&]() -> LONG {
        auto handle = store::LookupPrinter(printer);
        if (!handle)
            return ERROR_INVALID_HANDLE;
        if (handle->IsRemote())
            return WithRemoteDocument(printer, [](RemoteDocument&) { return ERROR_SUCCESS; });
        return FindDocument(printer) ? ERROR_SUCCESS : ERROR_SPL_NO_STARTDOC;
    }));
}

BOOL WritePrinter(HANDLE printer, const void* data, DWORD size, DWORD* written)
{
    return Report(Guarded([&]() -> LONG {
        if (written)
            *written = 0;
        auto handle = store::LookupPrinter(printer);
        if (!handle)
            return ERROR_INVALID_HANDLE;
        if (handle->IsRemote()) {
            if (!written || (!data && size > 0))
                return ERROR_INVALID_PARAMETER;
            return WithRemoteDocument(printer, [&](RemoteDocument& remote) -> LONG {
                if (remote.data.size() + size > MaxRemoteDocumentBytes)
                    return ERROR_NOT_ENOUGH_MEMORY;
                const auto* bytes = static_cast<const std::uint8_t*>(data);
                remote.data.insert(remote.data.end(), bytes, bytes + size);
                *written = size;
                return ERROR_SUCCESS;
            });
        }
        auto document = FindDocument(printer);
        if (!document)
            return ERROR_SPL_NO_STARTDOC;
        if (!written || (!data && size > 0))
            return ERROR_INVALID_PARAMETER;
        std::lock_guard lock(document->mutex);
        if (Cancelled(*document))
            return ERROR_PRINT_CANCELLED;
        auto bytes = static_cast<const char*>(data);
        DWORD done = 0;
        while (done < size) {
            ssize_t n = ::write(document->fd, bytes + done, size - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                *written = done;
                return n == 0 ? ERROR_WRITE_FAULT : store::WriteErrorFromErrno(errno);
            }
            done += static_cast<DWORD>(n);
        }
        *written = done;
        return ERROR_SUCCESS;
    }));
}

BOOL EndDocPrinter(HANDLE printer)
{
    return Report(Guarded([&]() -> LONG {
        auto handle = store::LookupPrinter(printer);
        if (!handle)
            return ERROR_INVALID_HANDLE;
        if (handle->IsRemote()) {
            auto remote = TakeRemoteDocument(printer);
            return remote ? SendRemoteDocument(*handle, std::move(*remote)) : ERROR_SPL_NO_STARTDOC;
        }
        auto document = TakeDocument(printer);
        if (!document)
            return ERROR_SPL_NO_STARTDOC;
        return FinishDocument(*document);
    }));
}

BOOL AbortPrinter(HANDLE printer)
{
    return Report(Guarded([&]() -> LONG {
        auto handle = store::LookupPrinter(printer);
        if (!handle)
            return ERROR_INVALID_HANDLE;
        if (handle->IsRemote())
            return TakeRemoteDocument(printer) ? ERROR_SUCCESS : ERROR_SPL_NO_STARTDOC;
        auto document = TakeDocument(printer);
        if (!document)
            return ERROR_SPL_NO_STARTDOC;
        std::lock_guard lock(document->mutex);
        // The data go first: on a full disk the blocks they free make room for the deletion.
        if (document->fd >= 0) {
            [[maybe_unused]] const int truncated = ::ftruncate(document->fd, 0);
        }
        return store::InTransaction(Transaction::Kind::Ending, [&](Database& db) {
            store::RemoveJob(db, document->id);
            return ERROR_SUCCESS;
        });
    }));
}

BOOL GetJobW(HANDLE printer, DWORD jobId, DWORD level, BYTE* buffer, DWORD bufferSize, DWORD* needed)
{
    return Report(Guarded([&]() -> LONG {
        if (!needed)
            return ERROR_INVALID_PARAMETER;
        auto handle = store::LookupPrinter(printer);
        if (!handle)
            return ERROR_INVALID_HANDLE;
        // A print server's jobs are not served: not supported, never "no such job".
        if (handle->IsRemote())
            return ERROR_NOT_SUPPORTED;
        std::size_t recordSize = JobRecordSize(level);
        if (recordSize == 0)
            return ERROR_INVALID_LEVEL;
        std::optional<JobRow> row;
        LONG status = store::InTransaction(Transaction::Kind::Read, [&](Database& db) -> LONG {
            row = store::LoadJob(db, jobId);
            return row && row->printer == handle->id ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
        });
        if (status != ERROR_SUCCESS)
            return status;
        std::vector<JobView> items { MakeView(std::move(*row)) };
        return store::FillRecords(items, level, recordSize, JobRecord, buffer, bufferSize, needed);
    }));
}

BOOL SetJobW(HANDLE printer, DWORD jobId, DWORD level, BYTE* jobInfo, DWORD command)
{
    return Report(Guarded([&]() -> LONG {
        auto handle = store::LookupPrinter(printer);
        if (!handle)
            return ERROR_INVALID_HANDLE;
        if (level > 2)
            return ERROR_INVALID_LEVEL;
        if ((level == 0) != (jobInfo == nullptr) || (level == 0 && command == 0))
            return ERROR_INVALID_PARAMETER;
        bool remove = command == JOB_CONTROL_CANCEL || command == JOB_CONTROL_DELETE;
        if (command != 0 && !remove)
            return ERROR_NOT_SUPPORTED;
        JobChanges changes;
        if (level != 0)
            if (LONG status = ReadChanges(level, jobInfo, changes))
                return status;
        return store::InTransaction(
            remove ? Transaction::Kind::Ending : Transaction::Kind::Write, [&](Database& db) -> LONG {
                auto row = store::LoadJob(db, jobId);
                if (!row || row->printer != handle->id)
                    return ERROR_INVALID_PARAMETER;
                if (!MayChange(*row, &*handle))
                    return ERROR_ACCESS_DENIED;
                if (level != 0) {
                    // Moving a job in the queue is not done here.
                    if (changes.position != JOB_POSITION_UNSPECIFIED && changes.position != row->position)
                        return ERROR_NOT_SUPPORTED;
                    Apply(changes, *row);
                    store::SaveJob(db, *row);
                }
                if (remove)
                    store::RemoveJob(db, row->id);
                return ERROR_SUCCESS;
            });
    }));
}

const wchar_t* JobStateName(JobState state)
{
    switch (state) {
    case JobState::Spooling: return L"spooling";
    case JobState::Printing: return L"printing";
    case JobState::Spooled: return L"spooled";
    case JobState::Printed: return L"printed";
    case JobState::Error: return L"error";
    case JobState::Incomplete: return L"incomplete";
    }
    return L"incomplete";
}

std::filesystem::path SpoolFolder() { return PlatformDir("spool"); }

std::vector<JobInfo> ListJobs(std::optional<std::wstring_view> printerName)
{
    std::vector<JobRow> rows;
    Guarded([&] {
        return store::InTransaction(Transaction::Kind::Write, [&](Database& db) -> LONG {
            std::optional<store::PrinterId> printer;
            if (printerName) {
                auto row = store::LoadPrinter(db, *printerName);
                if (!row)
                    return ERROR_SUCCESS;
                printer = row->id;
            }
            store::RemoveDeadJobs(db, printer);
            return ERROR_SUCCESS;
        });
    });
    Guarded([&] {
        return store::InTransaction(Transaction::Kind::Read, [&](Database& db) -> LONG {
            if (!printerName) {
                rows = store::LoadJobs(db, std::nullopt);
            } else if (auto printer = store::LoadPrinter(db, *printerName)) {
                rows = store::LoadJobs(db, printer->id);
            }
            return ERROR_SUCCESS;
        });
    });
    std::vector<JobInfo> jobs;
    Guarded([&] {
        for (const auto& row : rows)
            jobs.push_back(store::MakeJobInfo(row));
        return ERROR_SUCCESS;
    });
    return jobs;
}

std::optional<JobInfo> FindJob(DWORD jobId)
{
    std::optional<JobInfo> job;
    Guarded([&] {
        std::optional<JobRow> row;
        LONG status = store::InTransaction(Transaction::Kind::Read, [&](Database& db) -> LONG {
            row = store::LoadJob(db, jobId);
            return ERROR_SUCCESS;
        });
        if (status == ERROR_SUCCESS && row)
            job = store::MakeJobInfo(*row);
        return status;
    });
    return job;
}

LONG DeleteJob(DWORD jobId)
{
    return store::InTransaction(Transaction::Kind::Ending, [&](Database& db) -> LONG {
        auto row = store::LoadJob(db, jobId);
        if (!row)
            return ERROR_INVALID_PARAMETER;
        if (!MayChange(*row, nullptr))
            return ERROR_ACCESS_DENIED;
        store::RemoveJob(db, row->id);
        return ERROR_SUCCESS;
    });
}

LONG ExtractJobData(DWORD jobId, const std::filesystem::path& target)
{
    return Guarded([&]() -> LONG {
        std::error_code ec;
        auto path = std::filesystem::absolute(target, ec);
        if (ec || target.empty())
            return ERROR_INVALID_NAME;
        Descriptor data;
        if (LONG status = OpenJobData(jobId, data.fd))
            return status;
        store::Delivery delivery;
        LONG status = delivery.Prepare(path.lexically_normal(), jobId);
        if (status == ERROR_SUCCESS)
            status = delivery.CopyFrom(data.fd);
        if (status == ERROR_SUCCESS)
            status = delivery.Publish();
        return status;
    });
}

LONG ExtractJobData(DWORD jobId, int descriptor)
{
    return Guarded([&]() -> LONG {
        Descriptor data;
        if (LONG status = OpenJobData(jobId, data.fd))
            return status;
        std::vector<char> buffer(1 << 20);
        LONG status = ERROR_SUCCESS;
        for (;;) {
            ssize_t n = ::read(data.fd, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                if (n < 0)
                    status = ErrorFromErrno(errno);
                break;
            }
            for (ssize_t done = 0; done < n && status == ERROR_SUCCESS;) {
                ssize_t w = ::write(descriptor, buffer.data() + done, static_cast<std::size_t>(n - done));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w <= 0)
                    status = w == 0 ? ERROR_WRITE_FAULT : ErrorFromErrno(errno);
                else
                    done += w;
            }
            if (status != ERROR_SUCCESS)
                break;
        }
        return status;
    });
}

} // namespace plat
