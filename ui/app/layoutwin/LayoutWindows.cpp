/*
 * Scaling is registered as a function that opens its window directly, folding as a factory: the
 * lambda builds a fresh callback for each dialog and hands it over as a raw pointer.
 */
#include "layoutwin/LayoutWindows.h"

#include "layoutwin/FoldingPresenterCallback.h"
#include "layoutwin/ScalingWindowPresenter.h"
#include "resources/UiConstants.h"
#include "windows/ComposedWindowTable.h"

void RegisterLayoutWindows(ComposedWindowTable& table)
{
    table.Register(ui_const::kScaling, &ScalingWindowPresenter::Open);
    table.RegisterTileCallback(ui_const::kFolding,
        [](MorvuiDialog* dialog, Model* model, MorvuiPresenter* presenter) -> qelan::ItemsActionCallback* {
            return new FoldingPresenterCallback(dialog, model, presenter);
        });
}
