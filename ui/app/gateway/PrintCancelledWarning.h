#pragma once
// The modal warning that printing from the preview was cancelled and nothing is sent to the
// printer, shown on the calling thread.
#include <chrono>
#include <string>

namespace vexa {
class IPrinterConfig;
}

// Title and message as shown: "<model text> - <warning title>", "<cancelled><BR/><no data>".
struct PrintCancelledTexts {
    std::wstring title;
    std::wstring message;
};
PrintCancelledTexts BuildPrintCancelledTexts(int language, vexa::IPrinterConfig* printerConfig);

// The job waits for the warning before its windows close (the processor holds the printer while
// it waits), so a warning nobody answers closes itself after `closeAfter`: a job whose rendering
// side died ends without a person.
constexpr std::chrono::seconds kPrintCancelledWarningTime { 20 };
void ShowPrintCancelledWarning(int language, vexa::IPrinterConfig* printerConfig,
    std::chrono::milliseconds closeAfter = kPrintCancelledWarningTime);
