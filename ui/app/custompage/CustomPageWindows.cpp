/*
 * Hands the driver presenter a function that builds the window's presenter on the stack, runs it
 * modally and applies its result before destroying it.
 */
#include "custompage/CustomPageWindows.h"

#include "custompage/CustomPageSizePresenter.h"
#include "driver/DriverModel.h"
#include "driver/DriverPresenter.h"

void RegisterCustomPageWindows()
{
    DriverPresenter::SetCustomPageSizesWindow(
        [](DriverModel* model, DriverPresenter* presenter, const qelan::ActionEvent& anchor) {
            CustomPageSizePresenter window(model, presenter, anchor, true);
            window.ApplyResult(window.ShowModal());
        });
}
