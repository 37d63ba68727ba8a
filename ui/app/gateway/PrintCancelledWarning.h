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

void ShowPrintCancelledWarning(int language, vexa::IPrinterConfig* printerConfig);
