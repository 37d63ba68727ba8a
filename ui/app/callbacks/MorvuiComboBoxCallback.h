#pragma once
// A combo box of a setting window: remembers the picked choice and tells the window.
#include "windows/DiscreteChoice.h"
#include "toolkit/components/Widget.h"

#include <vector>

class HandlingPresenter;
class ResourceManager;

class MorvuiComboBoxCallback : public qelan::ItemsChangedCallback {
public:
    // The choices stay the creator's.
    MorvuiComboBoxCallback(std::vector<DiscreteChoice*> entries, ResourceManager* resources,
                           HandlingPresenter* listener);
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ChangeEvent<qelan::ItemList>* event) override;

    // The last choice picked; null until one matched.
    DiscreteChoice* GetSelected() const { return m_selected; }
    // Replaces the choices (they stay the creator's) and forgets the picked one.
    void SetEntries(std::vector<DiscreteChoice*> entries)
    {
        m_entries = std::move(entries);
        m_selected = nullptr;
    }
    void SetSelected(DiscreteChoice* choice) { m_selected = choice; }

protected:
    std::vector<DiscreteChoice*> m_entries;
    DiscreteChoice* m_selected { nullptr };
    HandlingPresenter* m_listener { nullptr };
    ResourceManager* m_resources { nullptr };
};

class ResolutionComboBoxCallback : public MorvuiComboBoxCallback {
public:
    using MorvuiComboBoxCallback::MorvuiComboBoxCallback;
};
