#pragma once
// The settings list of one discrete setting: applies the chosen entry's value through the
// presenter, closes the list and releases the entries. Executed at most once.
#include "windows/DiscreteChoice.h"
#include "toolkit/components/Widget.h"

#include <string>
#include <vector>

class DialogHost;
class MorvuiDialog;

class DiscreteSettingChangeCallback : public qelan::ItemsChangedCallback {
public:
    // Takes over the choices.
    DiscreteSettingChangeCallback(std::wstring name, DialogHost* presenter, std::vector<DiscreteChoice*> entries,
        MorvuiDialog* dialog, const qelan::ActionEvent& anchor);
    DiscreteSettingChangeCallback(std::wstring name, DialogHost* presenter, DiscreteChoices entries,
        MorvuiDialog* dialog, const qelan::ActionEvent& anchor);
    ~DiscreteSettingChangeCallback() override;
    DiscreteSettingChangeCallback(const DiscreteSettingChangeCallback&) = delete;
    DiscreteSettingChangeCallback& operator=(const DiscreteSettingChangeCallback&) = delete;

    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ChangeEvent<qelan::ItemList>* event) override;

private:
    void ReleaseEntries();

    std::wstring m_name;
    DialogHost* m_presenter { nullptr };
    MorvuiDialog* m_dialog { nullptr };
    std::vector<DiscreteChoice*> m_entries;
    bool m_ownsEntries { true };
    qelan::ActionEvent m_anchor;
};
