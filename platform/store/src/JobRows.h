#pragma once
// Spool jobs as rows of the store and files of the spool folder. The row functions run inside
// a Transaction of the caller.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Database.h"
#include "PrinterRows.h"
#include "plat/SpoolJobs.h"

namespace plat::store {

using JobId = std::int64_t;

// Largest job id: ids are DWORDs.
inline constexpr JobId MaxJobId = 0xFFFFFFFFll;
// Longest text of a job (document name, parameters, ...), in UTF-16 units.
inline constexpr std::size_t MaxJobText = 32767;

// What the row says; Incomplete is told apart from Spooling and Printing by the writer's lock
// and process (WriterAlive).
enum class StoredJobState : int { Spooling = 0, Printing = 1, Spooled = 2, Printed = 3, Error = 4 };

struct JobRow {
    JobId id { 0 };
    PrinterId printer { 0 };
    std::wstring printerName; // of the printers table
    std::wstring driverName;
    std::wstring document;
    std::wstring datatype { L"RAW" };
    std::wstring output;
    std::wstring parameters;
    std::wstring notify;
    std::wstring statusText;
    DWORD priority { DEF_PRIORITY };
    StoredJobState state { StoredJobState::Spooling };
    std::int64_t size { 0 };
    DWORD pages { 0 };
    std::int64_t uid { 0 };
    std::wstring user;
    std::wstring machine;
    std::int64_t submitted { 0 };
    std::int64_t finished { 0 };
    std::wstring delivered;
    LONG error { ERROR_SUCCESS };
    std::optional<std::vector<BYTE>> devMode;
    std::int64_t writer { 0 };      // the process that started the job
    std::int64_t writerStart { 0 }; // its start time (ProcessStart)
    DWORD position { 0 };           // 1-based place among the printer's jobs
};

// The data file of a job: "job-<id>.spl" in the spool folder.
std::filesystem::path JobDataPath(JobId id);

std::optional<JobRow> LoadJob(Database& db, JobId id);
// The jobs of one printer, or of every printer, by id.
std::vector<JobRow> LoadJobs(Database& db, std::optional<PrinterId> printer);
// Adds the row (id ignored) and returns its id.
JobId InsertJob(Database& db, const JobRow& row);
// Writes back what can change after the start.
void SaveJob(Database& db, const JobRow& row);
// Deletes the row and the job's data file.
void RemoveJob(Database& db, JobId id);

// Creates a job's data file: new (O_EXCL, never through a symbolic link), mode 0600, read and
// write, with the writer's exclusive lock that tells other processes the job is being written.
// -1 with errno on failure.
int CreateJobDataFile(JobId id);
// Whether some process holds the writer's lock of the job's data file.
bool WriterAtWork(JobId id);
// When a process started, in clock ticks since boot (with its id, it names the process for
// good); -1 when there is no such process.
std::int64_t ProcessStart(std::int64_t pid);
// Whether the job's writer is still at work: its lock is held and its process lives.
bool WriterAlive(const JobRow& row);
// Deletes, with their data, the unfinished jobs (of one printer, or of all) whose writer is gone.
void RemoveDeadJobs(Database& db, std::optional<PrinterId> printer);

// The state as the callers see it, the writer's lock taken into account.
JobState LiveState(const JobRow& row);
// The JOB_STATUS_* bits of a state.
DWORD StatusBits(JobState state);
// Size of the data: the file's while it is written, else the stored one.
std::uint64_t LiveSize(const JobRow& row, JobState state);

// The job as the typed API reports it.
JobInfo MakeJobInfo(const JobRow& row);

// Milliseconds since 1970, UTC.
std::int64_t NowMs();

} // namespace plat::store
