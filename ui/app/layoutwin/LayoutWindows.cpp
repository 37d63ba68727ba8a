#include "layoutwin/LayoutWindows.h"

#include "layoutwin/FoldingPresenterCallback.h"
#include "layoutwin/ScalingWindowPresenter.h"
#include "resources/UiConstants.h"
#include "windows/ComposedWindowTable.h"

void RegisterLayoutWindows(ComposedWindowTable& table)
{
    table.Register(ui_const::kScaling, &ScalingWindowPresenter::Open);
    // The folding window takes no texts of its own.
    table.Register(ui_const::kFolding, [](MorvuiPresenter& presenter, ResourceManager*, Anchor anchor) {
        return FoldingPresenterCallback::OpenFoldingWindow(presenter, anchor);
    });
    table.RegisterTileCallback(ui_const::kFolding,
        [](MorvuiDialog* dialog, Model* model, MorvuiPresenter* presenter) -> qelan::ItemsActionCallback* {
            return new FoldingPresenterCallback(dialog, model, presenter);
        });
}
