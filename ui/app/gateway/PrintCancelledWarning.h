#pragma once
// The modal warning that printing from the preview was cancelled and nothing is sent to the
// printer, shown on the calling thread.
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

// Shows the warning modally on the calling thread (the job's communication thread) and returns
// when the user has closed it. An unknown printer model throws the enumeration's error.
void ShowPrintCancelledWarning(int language, vexa::IPrinterConfig* printerConfig);
