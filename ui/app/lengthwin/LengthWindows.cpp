#include "lengthwin/LengthWindows.h"

#include "lengthwin/ColorManagementPresenter.h"
#include "lengthwin/CutSizePresenter.h"
#include "lengthwin/LegendPositionWindow.h"
#include "lengthwin/PositioningWindowPresenter.h"
#include "presenter/MorvuiPresenter.h"
#include "resources/UiConstants.h"
#include "windows/ComposedWindowTable.h"
#include "windows/WindowOpeners.h"

void RegisterLengthWindows(ComposedWindowTable& table, WindowOpeners& openers)
{
    table.Register(ui_const::kCutSize, &CutSizePresenter::Open);
    table.Register(ui_const::kPositioning, &PositioningWindowPresenter::Open);
    table.Register(ui_const::kColorMode, [](MorvuiPresenter& presenter, ResourceManager* resources, Anchor anchor) {
        ColorManagementPresenter window(resources, presenter.GetModel(), &presenter, anchor, 1);
        return window.ApplyResult(window.Show());
    });
    openers.legendPosition = [](MorvuiPresenter* presenter, Model* model, const std::wstring& title, int value,
                                 const qelan::ActionEvent& anchor, int language) {
        LegendPositionWindow window(presenter, model, title, value, anchor, language);
        window.Run();
    };
}
