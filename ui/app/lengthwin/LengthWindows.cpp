#include "lengthwin/LengthWindows.h"

#include "lengthwin/CutSizePresenter.h"
#include "lengthwin/PositioningWindowPresenter.h"
#include "resources/UiConstants.h"
#include "windows/ComposedWindowTable.h"

void RegisterLengthWindows(ComposedWindowTable& table)
{
    table.Register(ui_const::kCutSize, &CutSizePresenter::Open);
    table.Register(ui_const::kPositioning, &PositioningWindowPresenter::Open);
}
