#include "devicewin/DeviceWindows.h"

#include <utility>

#include "devicewin/InkDetailsPresenter.h"
#include "devicewin/PrintAreaWindow.h"
#include "devicewin/QualityWindowPresenter.h"
#include "resources/UiConstants.h"
#include "windows/ComposedWindowTable.h"
#include "windows/WindowOpeners.h"

void RegisterDeviceWindows(ComposedWindowTable& table, WindowOpeners& openers)
{
    table.Register(ui_const::kQuality, &QualityWindowPresenter::Open);
    table.Register(ui_const::kInkDetails, &InkDetailsPresenter::Open);
    openers.printArea = [](PrintAreaRequest request, const qelan::ActionEvent& anchor) {
        PrintAreaWindow window(request.title, std::move(request.printAreas), request.printArea,
            std::move(request.margins), request.margin, std::move(request.preserveContents), request.preserveContent,
            request.topMargin, anchor, request.language, request.printAreaEnabled);
        PrintAreaChoice choice;
        choice.result = window.Run();
        choice.printArea = window.GetPrintArea();
        choice.margins = window.GetMargins();
        choice.preserveContent = window.GetPreserveContent();
        return choice;
    };
}
