#pragma once
// Spool jobs: documents started on an open printer, written, ended and delivered.
//
// A job's data is a file of the spool folder (plat::PlatformDir("spool")), named after the job id
// alone; its metadata is a row of the store. When the document ends the data go to the output
// file the document named, else to the printer's port when the port is an absolute file path;
// otherwise the job stays in the spool folder, finished. Delivery writes a temporary file beside
// the target and renames it into place, so a target never holds half a job.
//
// The Win32-shaped functions report as the spooler does: FALSE (0 for StartDocPrinterW) with the
// error in plat::GetLastError(), ERROR_INSUFFICIENT_BUFFER with the size needed for a null or too
// small buffer.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plat/Errors.h"
#include "plat/Time.h"
#include "plat/WinTypes.h"

namespace plat {


struct DEVMODEW;

struct DOC_INFO_1W {
    wchar_t* pDocName;
    wchar_t* pOutputFile; // null or empty: the printer's port
    wchar_t* pDatatype;   // null: the driver's default data type; only "RAW" is accepted
};

inline constexpr DWORD JOB_STATUS_PAUSED = 0x00000001;
inline constexpr DWORD JOB_STATUS_ERROR = 0x00000002;
inline constexpr DWORD JOB_STATUS_DELETING = 0x00000004;
inline constexpr DWORD JOB_STATUS_SPOOLING = 0x00000008;
inline constexpr DWORD JOB_STATUS_PRINTING = 0x00000010;
inline constexpr DWORD JOB_STATUS_PRINTED = 0x00000080;
inline constexpr DWORD JOB_STATUS_COMPLETE = 0x00001000;

inline constexpr DWORD JOB_CONTROL_PAUSE = 1;
inline constexpr DWORD JOB_CONTROL_RESUME = 2;
inline constexpr DWORD JOB_CONTROL_CANCEL = 3;
inline constexpr DWORD JOB_CONTROL_RESTART = 4;
inline constexpr DWORD JOB_CONTROL_DELETE = 5;

inline constexpr DWORD MIN_PRIORITY = 1;
inline constexpr DWORD MAX_PRIORITY = 99;
inline constexpr DWORD DEF_PRIORITY = 1;
inline constexpr DWORD JOB_POSITION_UNSPECIFIED = 0;

struct JOB_INFO_1W {
    DWORD JobId;
    wchar_t* pPrinterName;
    wchar_t* pMachineName;
    wchar_t* pUserName;
    wchar_t* pDocument;
    wchar_t* pDatatype;
    wchar_t* pStatus; // null unless a status text was set
    DWORD Status;
    DWORD Priority;
    DWORD Position;
    DWORD TotalPages;
    DWORD PagesPrinted;
    SYSTEMTIME Submitted; // UTC
};

struct JOB_INFO_2W {
    DWORD JobId;
    wchar_t* pPrinterName;
    wchar_t* pMachineName;
    wchar_t* pUserName;
    wchar_t* pDocument;
    wchar_t* pNotifyName;
    wchar_t* pDatatype;
    wchar_t* pPrintProcessor;
    wchar_t* pParameters;
    wchar_t* pDriverName;
    DEVMODEW* pDevMode; // the printer's default DEVMODE when the job started; null without one
    wchar_t* pStatus;
    void* pSecurityDescriptor;
    DWORD Status;
    DWORD Priority;
    DWORD Position;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD TotalPages;
    DWORD Size; // bytes; 0xFFFFFFFF from 4 GiB on
    SYSTEMTIME Submitted; // UTC
    DWORD Time;
    DWORD PagesPrinted;
};

// Starts a document on the printer (level 1): returns the new job's id, or 0 with the error:
// ERROR_INVALID_HANDLE, ERROR_INVALID_LEVEL, ERROR_INVALID_PARAMETER, ERROR_INVALID_DATATYPE for a
// data type other than "RAW", ERROR_INVALID_PRINTER_STATE when the handle has a document already,
// ERROR_ACCESS_DENIED for a handle without PRINTER_ACCESS_USE or an output file in the spool folder.
// A relative output file is taken from the current folder.
DWORD StartDocPrinterW(HANDLE printer, DWORD level, BYTE* docInfo);
// Pages are counted; without a document: ERROR_SPL_NO_STARTDOC.
BOOL StartPagePrinter(HANDLE printer);
BOOL EndPagePrinter(HANDLE printer);
// Appends the bytes to the document and reports them in *written (all of them, or FALSE).
// ERROR_SPL_NO_STARTDOC without a document, ERROR_PRINT_CANCELLED once the job was deleted.
BOOL WritePrinter(HANDLE printer, const void* data, DWORD size, DWORD* written);
// Ends the document and delivers it. FALSE with ERROR_PRINT_CANCELLED when the job was deleted
// meanwhile, or with the error of a failed delivery (the job then keeps its data, in error).
// The handle has no document afterwards in every case.
BOOL EndDocPrinter(HANDLE printer);
// Deletes the handle's document with its data.
BOOL AbortPrinter(HANDLE printer);

// Levels 1 and 2 of a job of the handle's printer; an unknown job: ERROR_INVALID_PARAMETER.
BOOL GetJobW(HANDLE printer, DWORD jobId, DWORD level, BYTE* buffer, DWORD bufferSize, DWORD* needed);
// Level 0 with a command, or level 1 or 2 with a record (and a command or 0). From a record the
// non-null pDocument, pDatatype (only "RAW"), pStatus, and at level 2 pNotifyName and pParameters
// are taken, and Priority (MIN_PRIORITY..MAX_PRIORITY); Position must be 0 or the job's own.
// Commands JOB_CONTROL_CANCEL and JOB_CONTROL_DELETE delete the job with its data; other commands
// give ERROR_NOT_SUPPORTED. Only the job's owner, or an administrator through a handle with
// PRINTER_ACCESS_ADMINISTER, may change a job (else ERROR_ACCESS_DENIED).
BOOL SetJobW(HANDLE printer, DWORD jobId, DWORD level, BYTE* jobInfo, DWORD command);

// Typed forms.

enum class JobState {
    Spooling,   // a writer is adding data
    Printing,   // ended, being delivered
    Spooled,    // ended, kept in the spool folder (no file to deliver it to)
    Printed,    // delivered; the data are at deliveredTo, not in the spool folder
    Error,      // delivery failed; the data stay in the spool folder
    Incomplete, // its writer ended before the document did; deleted at the next look
};

// "spooling", "printing", "spooled", "printed", "error", "incomplete".
const wchar_t* JobStateName(JobState state);

struct JobInfo {
    DWORD id { 0 };
    std::wstring printerName;
    std::wstring document;
    std::wstring datatype;
    std::wstring outputFile; // as given to StartDocPrinterW, made absolute
    std::wstring parameters;
    std::wstring notifyName;
    std::wstring statusText;
    DWORD priority { DEF_PRIORITY };
    JobState state { JobState::Spooling };
    DWORD status { 0 }; // JOB_STATUS_* as GetJobW reports it
    std::uint64_t size { 0 };
    DWORD pages { 0 };
    std::uint32_t ownerUid { 0 };
    std::wstring userName;
    std::wstring machineName;
    std::int64_t submitted { 0 }; // milliseconds since 1970, UTC
    std::int64_t finished { 0 };  // when the document ended; 0 before
    std::wstring deliveredTo;
    LONG error { ERROR_SUCCESS }; // of the failed delivery
    std::uint32_t writer { 0 };   // the process id of the job's writer
    std::filesystem::path dataFile; // the spool file while the job keeps its data, else empty
};

// The folder of the jobs' data files.
std::filesystem::path SpoolFolder();

// Every job of the root, or of one printer, by id. An unfinished job whose writer is gone (its
// process ended without ending or aborting the document) is deleted with its data instead: here,
// and when a process first opens the store. It is never delivered.
std::vector<JobInfo> ListJobs(std::optional<std::wstring_view> printerName = std::nullopt);
std::optional<JobInfo> FindJob(DWORD jobId);
// Deletes a job with its files: the owner or an administrator. ERROR_INVALID_PARAMETER for an
// unknown job.
LONG DeleteJob(DWORD jobId);
// Copies the data of a finished job (spooled, error or incomplete) to a file, the way a job is
// delivered, or to an open descriptor. ERROR_SHARING_VIOLATION while a writer is at work,
// ERROR_FILE_NOT_FOUND when the job has no data here (printed).
LONG ExtractJobData(DWORD jobId, const std::filesystem::path& target);
LONG ExtractJobData(DWORD jobId, int descriptor);

} // namespace plat
