#include "optionswin/OptionsWindows.h"

#include "callbacks/OptionsMenuWindows.h"
#include "callbacks/SubMenuCallbacks.h"
#include "uimodel/Model.h"
#include "optionswin/AdvancedOptionsPresenter.h"
#include "optionswin/RegionalSettingsPresenter.h"
#include "resources/ResourceManager.h"

void RegisterOptionsWindows(OptionsMenuWindows& table)
{
    table.Register(
        kOptionsMenuRegionalSettings, [](Model* model, MorvuiPresenter* presenter, const qelan::ActionEvent& anchor) {
            RegionalSettingsPresenter window(
                ResourceManager::GetInstance(model->GetLanguage()), model, presenter, anchor);
            window.Close(window.ShowModal());
        });
    table.Register(
        kOptionsMenuAdvancedOptions, [](Model* model, MorvuiPresenter* presenter, const qelan::ActionEvent& anchor) {
            AdvancedOptionsPresenter window(
                ResourceManager::GetInstance(model->GetLanguage()), model, presenter, anchor);
            window.Apply(window.ShowModal());
        });
}
