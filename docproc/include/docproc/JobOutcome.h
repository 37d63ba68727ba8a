#pragma once
// How the job ended, for the process's exit code: the first failure or abort noted is kept,
// later notes change nothing; a delivery counts only while nothing went wrong.
#include <string>

#include "plat/WinTypes.h"

namespace docproc {

enum class JobEnding {
    Open, // nothing was noted: the job was not delivered
    Delivered, // every spool job of the document ended and was delivered
    Failed, // a step failed: nothing, or an error job, reached the queue
    Aborted, // the rendering side, the user or the queue ended the job
};

struct JobOutcome {
    JobEnding ending { JobEnding::Open };
    std::string reason; // in words, empty for a delivery
};

void NoteDelivered();
void NoteFailure(const std::string& reason);
void NoteAborted(const std::string& reason);
JobOutcome CurrentJobOutcome();
void ResetJobOutcome();

// 0 delivered, 2 aborted, 1 anything else.
int ExitCodeOf(const JobOutcome& outcome);

// A spooler error in words: "no space left on device" for a full disk, else the system's text.
std::string SpoolerErrorWords(plat::DWORD error);

} // namespace docproc
