/*
 * Hands one applied change to the contradiction check and reports back to the presenter only once
 * that check has returned.
 */
#include "presenter/DependentChangeHandler.h"

DependentChangeHandler::DependentChangeHandler(SettingStrategy* changed, PresetModel* preset,
    MorvuiPresenter* presenter, MorvuiDialog* dialog, Model* model, Changes changes, int language)
    : m_changed(changed), m_preset(preset), m_presenter(presenter),
      m_check(changed, preset, presenter, dialog, model, std::move(changes), language)
{
}

void DependentChangeHandler::Process(Anchor anchor)
{
    // An empty anchor is replaced by a default event, because Run needs a value.
    m_check.Run(anchor ? *anchor : qelan::ActionEvent {});
    m_presenter->OnChangesApplied();
}
