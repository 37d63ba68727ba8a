#pragma once
// `qeluihost job PRINTER`: plays the document processor on the user-interface library beside
// the program: the window request, the pages with their thumbnails, then the document's end or
// a close request; prints every close answer and when it came.
#include <string>

struct JobOptions {
    int mode { 1 };
    int pages { 3 };
    // Close request (Signal) in place of DocumentComplete.
    bool signal { false };
    // With signal: the close request waits until this file exists (at most the time-out), so
    // that a test can send it once it has seen the window; empty: at once.
    std::string signalWhen;
    // Pause before each page, milliseconds.
    int pageDelay { 0 };
    // How long to wait for the first answer, seconds.
    int timeout { 60 };
    // The page printed on a sheet of the manual feed; 0 for none.
    int sheetPage { 0 };
    // The page delivered to the folder, its legend in the top left corner; 0 for none.
    int foldPage { 0 };
    // A driver script for the job's windows (QEL_UI_SCRIPT); empty for none.
    std::string script;
};

// 0 done (an answer came); plat::ExitFailed when a step failed or no answer came in time.
int RunJob(const std::wstring& printer, const JobOptions& options);
