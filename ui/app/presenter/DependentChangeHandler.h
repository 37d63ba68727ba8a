#pragma once
// The consequences of one applied change: the settings the data model changed with it are
// checked for contradictions (the user may restore the previous values), their tiles and preset
// cards are refreshed, and the presenter is told that the change is committed.
#include <map>
#include <string>

#include "presenter/MorvuiPresenter.h"
#include "windows/ContradictionCheck.h"

class PresetModel;

class DependentChangeHandler {
public:
    using Changes = std::map<SettingStrategy*, int>;

    // One of `changed` (the strategy of the changed setting) and `preset` (a predefined preset
    // that was applied) is set.
    DependentChangeHandler(SettingStrategy* changed, PresetModel* preset, MorvuiPresenter* presenter,
        MorvuiDialog* dialog, Model* model, Changes changes, int language);
    DependentChangeHandler(const DependentChangeHandler&) = delete;
    DependentChangeHandler& operator=(const DependentChangeHandler&) = delete;

    // Runs the check at the anchor (placing its confirmation window there), then tells the
    // presenter that the change and its dependants are committed.
    void Process(Anchor anchor);
    // The changed setting or one of its dependants has the name.
    bool Concerns(const std::wstring& name) const { return m_check.Concerns(name); }
    SettingStrategy* GetChangedSetting() const { return m_changed; }
    PresetModel* GetPreset() const { return m_preset; }

private:
    SettingStrategy* m_changed { nullptr };
    PresetModel* m_preset { nullptr };
    MorvuiPresenter* m_presenter { nullptr };
    ContradictionCheck m_check;
};
