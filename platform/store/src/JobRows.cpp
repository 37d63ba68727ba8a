#include "JobRows.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "plat/Text.h"

namespace plat::store {

namespace {

#define QEL_JOB_COLUMNS \
    "j.id, j.printer, p.name, p.driver, j.document, j.datatype, j.output, j.parameters, j.notify, " \
    "j.status_text, j.priority, j.state, j.size, j.pages, j.uid, j.user, j.machine, j.submitted, " \
    "j.finished, j.delivered, j.error, j.devmode, j.writer, j.writer_start, " \
    "(SELECT COUNT(*) FROM jobs k WHERE k.printer = j.printer AND k.id <= j.id) " \
    "FROM jobs j LEFT JOIN printers p ON p.id = j.printer "

// The largest DEVMODE: dmSize and dmDriverExtra are both 16-bit.
constexpr std::size_t MaxDevModeSize = 2 * 0xFFFF;

std::wstring TextColumn(const Statement& st, int column)
{
    std::wstring text = FromUtf8(st.Text(column));
    if (Utf16Length(text) > MaxJobText)
        text.resize(MaxJobText);
    return text;
}

// A row that could not have been written (a store edited by hand) is no job.
std::optional<JobRow> ReadJob(const Statement& st)
{
    JobRow row;
    row.id = st.Int(0);
    row.printer = st.Int(1);
    auto state = st.Int(11);
    std::int64_t priority = st.Int(10), pages = st.Int(13), size = st.Int(12);
    if (row.id <= 0 || row.id > MaxJobId || state < 0 || state > static_cast<int>(StoredJobState::Error)
        || pages < 0 || pages > 0xFFFFFFFFll || size < 0)
        return std::nullopt;
    row.printerName = TextColumn(st, 2);
    row.driverName = TextColumn(st, 3);
    row.document = TextColumn(st, 4);
    row.datatype = TextColumn(st, 5);
    row.output = TextColumn(st, 6);
    row.parameters = TextColumn(st, 7);
    row.notify = TextColumn(st, 8);
    row.statusText = TextColumn(st, 9);
    row.priority = priority >= MIN_PRIORITY && priority <= MAX_PRIORITY ? static_cast<DWORD>(priority) : DEF_PRIORITY;
    row.state = static_cast<StoredJobState>(state);
    row.size = size;
    row.pages = static_cast<DWORD>(pages);
    row.uid = st.Int(14);
    row.user = TextColumn(st, 15);
    row.machine = TextColumn(st, 16);
    row.submitted = st.Int(17);
    row.finished = st.Int(18);
    row.delivered = TextColumn(st, 19);
    row.error = static_cast<LONG>(st.Int(20));
    if (!st.IsNull(21)) {
        auto devMode = st.Blob(21);
        if (!devMode.empty() && devMode.size() <= MaxDevModeSize)
            row.devMode = std::move(devMode);
    }
    row.writer = st.Int(22);
    row.writerStart = st.Int(23);
    row.position = static_cast<DWORD>(st.Int(24));
    return row;
}

} // namespace

std::filesystem::path JobDataPath(JobId id)
{
    char name[32];
    std::snprintf(name, sizeof name, "job-%08lld.spl", static_cast<long long>(id));
    return SpoolFolder() / name;
}

std::optional<JobRow> LoadJob(Database& db, JobId id)
{
    auto st = db.Prepare("SELECT " QEL_JOB_COLUMNS "WHERE j.id = ?1");
    st.Bind(1, id);
    if (!st.Step())
        return std::nullopt;
    return ReadJob(st);
}

std::vector<JobRow> LoadJobs(Database& db, std::optional<PrinterId> printer)
{
    std::vector<JobRow> rows;
    if (printer) {
        auto st = db.Prepare("SELECT " QEL_JOB_COLUMNS "WHERE j.printer = ?1 ORDER BY j.id");
        st.Bind(1, *printer);
        while (st.Step())
            if (auto row = ReadJob(st))
                rows.push_back(std::move(*row));
    } else {
        auto st = db.Prepare("SELECT " QEL_JOB_COLUMNS "ORDER BY j.id");
        while (st.Step())
            if (auto row = ReadJob(st))
                rows.push_back(std::move(*row));
    }
    return rows;
}

JobId InsertJob(Database& db, const JobRow& row)
{
    auto st = db.Prepare(R"sql(
        INSERT INTO jobs(printer, document, datatype, output, parameters, notify, status_text, priority, state,
            size, pages, uid, user, machine, submitted, finished, delivered, error, devmode, writer, writer_start)
        VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20,
            ?21))sql");
    st.Bind(1, row.printer).Bind(2, ToUtf8(row.document)).Bind(3, ToUtf8(row.datatype));
    st.Bind(4, ToUtf8(row.output)).Bind(5, ToUtf8(row.parameters)).Bind(6, ToUtf8(row.notify));
    st.Bind(7, ToUtf8(row.statusText)).Bind(8, static_cast<std::int64_t>(row.priority));
    st.Bind(9, static_cast<std::int64_t>(row.state)).Bind(10, row.size).Bind(11, static_cast<std::int64_t>(row.pages));
    st.Bind(12, row.uid).Bind(13, ToUtf8(row.user)).Bind(14, ToUtf8(row.machine));
    st.Bind(15, row.submitted).Bind(16, row.finished).Bind(17, ToUtf8(row.delivered));
    st.Bind(18, static_cast<std::int64_t>(row.error));
    if (row.devMode)
        st.BindBlob(19, *row.devMode);
    else
        st.BindNull(19);
    st.Bind(20, row.writer).Bind(21, row.writerStart);
    st.Run();
    return db.LastInsertId();
}

void SaveJob(Database& db, const JobRow& row)
{
    auto st = db.Prepare(R"sql(
        UPDATE jobs SET document = ?2, datatype = ?3, parameters = ?4, notify = ?5, status_text = ?6,
            priority = ?7, state = ?8, size = ?9, pages = ?10, finished = ?11, delivered = ?12, error = ?13
        WHERE id = ?1)sql");
    st.Bind(1, row.id).Bind(2, ToUtf8(row.document)).Bind(3, ToUtf8(row.datatype));
    st.Bind(4, ToUtf8(row.parameters)).Bind(5, ToUtf8(row.notify)).Bind(6, ToUtf8(row.statusText));
    st.Bind(7, static_cast<std::int64_t>(row.priority)).Bind(8, static_cast<std::int64_t>(row.state));
    st.Bind(9, row.size).Bind(10, static_cast<std::int64_t>(row.pages)).Bind(11, row.finished);
    st.Bind(12, ToUtf8(row.delivered)).Bind(13, static_cast<std::int64_t>(row.error));
    st.Run();
}

void RemoveJob(Database& db, JobId id)
{
    db.Prepare("DELETE FROM jobs WHERE id = ?1").Bind(1, id).Run();
    if (::unlink(JobDataPath(id).c_str()) != 0 && errno != ENOENT)
        throw StoreError(ErrorFromErrno(errno), "spool: cannot remove the data of job " + std::to_string(id));
}

void DeletePrinterJobs(Database& db, PrinterId printer)
{
    std::vector<JobId> ids;
    {
        auto st = db.Prepare("SELECT id FROM jobs WHERE printer = ?1");
        st.Bind(1, printer);
        while (st.Step())
            ids.push_back(st.Int(0));
    }
    for (JobId id : ids)
        RemoveJob(db, id);
}

int CreateJobDataFile(JobId id)
{
    auto path = JobDataPath(id);
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                int err = errno;
                ::close(fd);
                ::unlink(path.c_str());
                errno = err;
                return -1;
            }
            return fd;
        }
        // No job of this store has the id yet: a file of that name was left by an earlier store.
        if (errno != EEXIST || attempt > 0 || ::unlink(path.c_str()) != 0)
            return -1;
    }
    return -1;
}

std::int64_t ProcessStart(std::int64_t pid)
{
    if (pid <= 0 || pid > INT32_MAX)
        return -1;
    std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "re");
    if (!file)
        return -1;
    char text[1024];
    std::size_t length = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[length] = '\0';
    // The command name in parentheses may hold anything; the fields follow its last ')'.
    const char* field = std::strrchr(text, ')');
    if (!field)
        return -1;
    // Field 22, the start time, is the 20th after the name.
    for (int i = 0; i < 20 && field; ++i)
        field = std::strchr(field + 1, ' ');
    if (!field)
        return -1;
    char* end = nullptr;
    long long start = std::strtoll(field + 1, &end, 10);
    return end == field + 1 || start < 0 ? -1 : start;
}

bool WriterAlive(const JobRow& row)
{
    if (!WriterAtWork(row.id))
        return false;
    // A row of an older store names no writer: the lock alone tells.
    return row.writer == 0 || ProcessStart(row.writer) == row.writerStart;
}

void RemoveDeadJobs(Database& db, std::optional<PrinterId> printer)
{
    for (const JobRow& row : LoadJobs(db, printer))
        if ((row.state == StoredJobState::Spooling || row.state == StoredJobState::Printing) && !WriterAlive(row))
            RemoveJob(db, row.id);
}

bool WriterAtWork(JobId id)
{
    int fd = ::open(JobDataPath(id).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    bool busy = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return busy;
}

JobState LiveState(const JobRow& row)
{
    switch (row.state) {
    case StoredJobState::Spooling: return WriterAlive(row) ? JobState::Spooling : JobState::Incomplete;
    case StoredJobState::Printing: return WriterAlive(row) ? JobState::Printing : JobState::Incomplete;
    case StoredJobState::Spooled: return JobState::Spooled;
    case StoredJobState::Printed: return JobState::Printed;
    case StoredJobState::Error: return JobState::Error;
    }
    return JobState::Incomplete;
}

DWORD StatusBits(JobState state)
{
    switch (state) {
    case JobState::Spooling: return JOB_STATUS_SPOOLING;
    case JobState::Printing: return JOB_STATUS_PRINTING;
    case JobState::Spooled: return 0;
    case JobState::Printed: return JOB_STATUS_PRINTED;
    case JobState::Error:
    case JobState::Incomplete: return JOB_STATUS_ERROR;
    }
    return JOB_STATUS_ERROR;
}

std::uint64_t LiveSize(const JobRow& row, JobState state)
{
    if (state == JobState::Spooling || state == JobState::Incomplete) {
        struct stat info {};
        if (::lstat(JobDataPath(row.id).c_str(), &info) == 0 && S_ISREG(info.st_mode))
            return static_cast<std::uint64_t>(info.st_size);
        return 0;
    }
    return static_cast<std::uint64_t>(row.size);
}

JobInfo MakeJobInfo(const JobRow& row)
{
    JobInfo info;
    info.id = static_cast<DWORD>(row.id);
    info.printerName = row.printerName;
    info.document = row.document;
    info.datatype = row.datatype;
    info.outputFile = row.output;
    info.parameters = row.parameters;
    info.notifyName = row.notify;
    info.statusText = row.statusText;
    info.priority = row.priority;
    info.state = LiveState(row);
    info.status = StatusBits(info.state);
    info.size = LiveSize(row, info.state);
    info.pages = row.pages;
    info.ownerUid = static_cast<std::uint32_t>(row.uid);
    info.userName = row.user;
    info.machineName = row.machine;
    info.submitted = row.submitted;
    info.finished = row.finished;
    info.deliveredTo = row.delivered;
    info.error = row.error;
    info.writer = static_cast<std::uint32_t>(row.writer);
    if (info.state != JobState::Printed)
        info.dataFile = JobDataPath(row.id);
    return info;
}

std::int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace plat::store
