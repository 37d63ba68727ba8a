/*
 * Connects the device windows to the code that opens them: two static Open functions go into the
 * table of composed windows, and the main dialog receives a function that runs the print-area
 * window modally and hands back what was chosen.
 */
#include "devicewin/DeviceWindows.h"

#include <utility>

#include "devicewin/InkDetailsPresenter.h"
#include "devicewin/PrintAreaWindow.h"
#include "devicewin/QualityWindowPresenter.h"
#include "resources/UiConstants.h"
#include "view/MorvuiDialog.h"
#include "windows/ComposedWindowTable.h"

void RegisterDeviceWindows(ComposedWindowTable& table)
{
    table.Register(ui_const::kQuality, &QualityWindowPresenter::Open);
    table.Register(ui_const::kInkDetails, &InkDetailsPresenter::Open);
    MorvuiDialog::SetPrintAreaRunner(
        [](const std::wstring& title, const std::map<int, std::wstring>& printAreas, int printArea,
            const std::map<int, std::wstring>& margins, int margin, const std::map<int, std::wstring>& preserveContents,
            int preserveContent, int topMargin, const qelan::ActionEvent& anchor, int language, bool applicable,
            int& chosenPrintArea, int& chosenMargins, int& chosenPreserveContent) {
            PrintAreaWindow window(title, printAreas, printArea, margins, margin, preserveContents, preserveContent,
                topMargin, anchor, language, applicable);
            const int result = window.Run();
            // Copied out whatever Run returned, because the window ends with this function. A
            // caller tells a confirmed choice from a cancelled one by the result alone.
            chosenPrintArea = window.GetPrintArea();
            chosenMargins = window.GetMargins();
            chosenPreserveContent = window.GetPreserveContent();
            return result;
        });
}
