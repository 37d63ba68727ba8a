/*
 * Lists, shows, extracts and deletes the jobs of the print store. Show, extract and delete turn
 * their argument into a number with JobId and pass it to LoadJob, which opens the existing store
 * and throws when the job is not there. List opens the store itself and can be narrowed to one
 * printer. Malformed arguments are refused before the store is opened, and failures travel as
 * exceptions, so a normal return is ExitOk.
 */
#include <cstdio>
#include <string>
#include <utility>
#include <ctime>
#include <unistd.h>

#include "Commands.h"
#include "plat/Spooler.h"
#include "plat/Store.h"

namespace qelplat {

using namespace plat;

namespace {

DWORD JobId(const std::string& text)
{
    // Digits only, because stoull would also take a sign or leading blanks. The limit of ten keeps
    // the number well within its range, so it cannot throw.
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        throw UsageError("not a job id: " + text);
    unsigned long long id = std::stoull(text);
    // Ten digits can still exceed 32 bits: 4294967295 passes, 4294967296 would be cut to 0 by the
    // cast. Leading zeros are accepted, so 0007 is job 7.
    if (id == 0 || id > 0xFFFFFFFFull)
        throw UsageError("not a job id: " + text);
    return static_cast<DWORD>(id);
}

// Job texts come from the programs that printed: no control character reaches the terminal.
std::string Printable(const std::wstring& text)
{
    std::wstring shown = text;
    // Tabs and line breaks are replaced too, which keeps each job of the tab-separated list on one
    // line with its columns in place.
    for (auto& c : shown)
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
            c = L'?';
    return Narrow(shown);
}

std::string Time(std::int64_t ms)
{
    // Zero or a negative time prints as "-", as does one that gmtime_r cannot represent.
    if (ms <= 0)
        return "-";
    // Milliseconds are cut, not rounded: 1500 becomes second 1, printed as 1970-01-01 00:00:01
    // UTC.
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc {};
    if (!::gmtime_r(&seconds, &utc))
        return "-";
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc);
    return text;
}

// The store is opened before the search, so a missing store is not mistaken for a missing job.
JobInfo LoadJob(DWORD id)
{
    OpenExistingStore();
    auto job = FindJob(id);
    if (!job)
        throw Failure("job " + std::to_string(id) + ": no such job");
    return *job;
}

// A job's status bits in words, the number in brackets.
std::string JobStatusWords(DWORD status)
{
    static constexpr std::pair<DWORD, const char*> kBits[] = {
        { JOB_STATUS_PAUSED, "paused" },
        { JOB_STATUS_ERROR, "error" },
        { JOB_STATUS_DELETING, "deleting" },
        { JOB_STATUS_SPOOLING, "spooling" },
        { JOB_STATUS_PRINTING, "printing" },
        { JOB_STATUS_PRINTED, "printed" },
        { JOB_STATUS_COMPLETE, "complete" },
    };
    std::string words;
    // Collects the bits that have a word, so that whatever remains shows up as "others". The words
    // follow the order of the table. A status of 0 gives "none (0x00000000)".
    DWORD named = 0;
    for (const auto& [bit, text] : kBits)
        if (status & bit) {
            words += (words.empty() ? "" : ", ") + std::string(text);
            named |= bit;
        }
    if (status & ~named)
        words += (words.empty() ? "" : ", ") + std::string("others");
    char number[16];
    std::snprintf(number, sizeof number, "0x%08x", status);
    return (words.empty() ? std::string("none") : words) + " (" + number + ")";
}

} // namespace

int RunJobList(const Args& args)
{
    if (args.positional.size() > 1)
        throw UsageError("job list takes at most a printer name");
    OpenExistingStore();
    std::optional<std::wstring> printer;
    if (!args.positional.empty()) {
        printer = Wide(args.positional[0]);
        // An unknown printer is an error; otherwise it would look like a printer with an empty
        // queue.
        if (!FindPrinter(*printer))
            throw Failure("printer " + args.positional[0] + ": " + ErrorText(ERROR_INVALID_PRINTER_NAME));
    }
    auto jobs = printer ? ListJobs(std::wstring_view(*printer)) : ListJobs();
    for (const auto& job : jobs)
        std::printf("%u\t%s\t%s\t%llu\t%s\n", job.id, Printable(job.printerName).c_str(),
            Narrow(JobStateName(job.state)).c_str(), static_cast<unsigned long long>(job.size),
            Printable(job.document).c_str());
    return ExitOk;
}

int RunJobShow(const Args& args)
{
    if (args.positional.size() != 1)
        throw UsageError("job show needs one job id");
    JobInfo job = LoadJob(JobId(args.positional[0]));
    std::printf("Id: %u\n", job.id);
    std::printf("Printer: %s\n", Printable(job.printerName).c_str());
    std::printf("Document: %s\n", Printable(job.document).c_str());
    std::printf("Data type: %s\n", Printable(job.datatype).c_str());
    std::printf("Output file: %s\n", Printable(job.outputFile).c_str());
    std::printf("Parameters: %s\n", Printable(job.parameters).c_str());
    std::printf("State: %s\n", Narrow(JobStateName(job.state)).c_str());
    std::printf("Status: %s\n", JobStatusWords(job.status).c_str());
    if (!job.statusText.empty())
        std::printf("Status text: %s\n", Printable(job.statusText).c_str());
    std::printf("Size: %llu\n", static_cast<unsigned long long>(job.size));
    std::printf("Pages: %u\n", job.pages);
    std::printf("Priority: %u\n", job.priority);
    std::printf("User: %s (uid %u)\n", Printable(job.userName).c_str(), job.ownerUid);
    std::printf("Notify: %s\n", Printable(job.notifyName).c_str());
    std::printf("Machine: %s\n", Printable(job.machineName).c_str());
    // The writer, status text, delivery and error lines appear only when they apply; the other
    // lines are printed even when their text is empty.
    if (job.writer != 0)
        std::printf("Writer: process %u\n", job.writer);
    std::printf("Submitted: %s\n", Time(job.submitted).c_str());
    std::printf("Finished: %s\n", Time(job.finished).c_str());
    if (!job.deliveredTo.empty())
        std::printf("Delivered to: %s\n", Printable(job.deliveredTo).c_str());
    if (job.state == JobState::Error)
        std::printf("Error: %s\n", ErrorText(job.error).c_str());
    std::printf("Data file: %s\n", job.dataFile.empty() ? "none" : job.dataFile.c_str());
    return ExitOk;
}

int RunJobExtract(const Args& args)
{
    if (args.positional.size() != 2)
        throw UsageError("job extract needs a job id and a file (- for standard output)");
    DWORD id = JobId(args.positional[0]);
    const std::string& file = args.positional[1];
    if (file.empty())
        throw UsageError("empty file name");
    JobInfo job = LoadJob(id);
    // The state is checked before extraction so that the message can say where the data went.
    if (job.state == JobState::Printed)
        throw Failure("job " + std::to_string(id) + ": its data were delivered to " + Printable(job.deliveredTo));
    // "-" writes straight to the standard output descriptor; a file of that name can be reached as
    // "./-".
    LONG status = file == "-" ? ExtractJobData(id, STDOUT_FILENO) : ExtractJobData(id, std::filesystem::path(file));
    // Caught ahead of Check, which would give only the general text for this code.
    if (status == ERROR_SHARING_VIOLATION)
        throw Failure("job " + std::to_string(id) + ": the job is being written");
    Check(status, "job " + std::to_string(id) + " to " + file);
    if (file == "-" && std::fflush(stdout) != 0)
        throw Failure("standard output: cannot be written");
    return ExitOk;
}

int RunJobDelete(const Args& args)
{
    if (args.positional.size() != 1)
        throw UsageError("job delete needs one job id");
    DWORD id = JobId(args.positional[0]);
    // The returned job is not needed; the call is made for its exceptions, which report a missing
    // store or job before anything is deleted.
    LoadJob(id);
    Check(DeleteJob(id), "job " + std::to_string(id));
    return ExitOk;
}

} // namespace qelplat
