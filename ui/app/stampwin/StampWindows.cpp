#include "stampwin/StampWindows.h"

#include "resources/UiConstants.h"
#include "stampwin/StampingWindowPresenter.h"
#include "windows/ComposedWindowTable.h"

void RegisterStampWindows(ComposedWindowTable& table)
{
    table.Register(ui_const::kStamping, &StampingWindowPresenter::Open);
}
