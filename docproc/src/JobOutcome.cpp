#include "docproc/JobOutcome.h"

#include <mutex>

#include "plat/CommandLine.h"
#include "plat/Errors.h"

namespace docproc {

namespace {

struct OutcomeRecord {
    std::mutex mutex;
    JobOutcome outcome;
};

OutcomeRecord& Record()
{
    static OutcomeRecord record;
    return record;
}

void Note(JobEnding ending, const std::string& reason)
{
    OutcomeRecord& record = Record();
    std::lock_guard lock(record.mutex);
    if (record.outcome.ending == JobEnding::Failed || record.outcome.ending == JobEnding::Aborted)
        return;
    record.outcome = JobOutcome { ending, reason };
}

} // namespace

void NoteDelivered()
{
    OutcomeRecord& record = Record();
    std::lock_guard lock(record.mutex);
    if (record.outcome.ending == JobEnding::Open)
        record.outcome.ending = JobEnding::Delivered;
}

void NoteFailure(const std::string& reason) { Note(JobEnding::Failed, reason); }

void NoteAborted(const std::string& reason) { Note(JobEnding::Aborted, reason); }

JobOutcome CurrentJobOutcome()
{
    OutcomeRecord& record = Record();
    std::lock_guard lock(record.mutex);
    return record.outcome;
}

void ResetJobOutcome()
{
    OutcomeRecord& record = Record();
    std::lock_guard lock(record.mutex);
    record.outcome = {};
}

int ExitCodeOf(const JobOutcome& outcome)
{
    switch (outcome.ending) {
    case JobEnding::Delivered:
        return 0;
    case JobEnding::Aborted:
        return 2;
    default:
        return 1;
    }
}

std::string SpoolerErrorWords(plat::DWORD error)
{
    switch (static_cast<plat::LONG>(error)) {
    case plat::ERROR_DISK_FULL:
        return "no space left on device";
    case plat::ERROR_WRITE_FAULT:
        return "the write failed";
    default:
        return plat::ErrorText(static_cast<plat::LONG>(error));
    }
}

} // namespace docproc
