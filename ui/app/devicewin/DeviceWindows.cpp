#include "devicewin/DeviceWindows.h"

#include "devicewin/InkDetailsPresenter.h"
#include "devicewin/QualityWindowPresenter.h"
#include "resources/UiConstants.h"
#include "windows/ComposedWindowTable.h"

void RegisterDeviceWindows(ComposedWindowTable& table)
{
    table.Register(ui_const::kQuality, &QualityWindowPresenter::Open);
    table.Register(ui_const::kInkDetails, &InkDetailsPresenter::Open);
}
