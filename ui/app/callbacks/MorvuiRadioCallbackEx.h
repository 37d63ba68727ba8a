#pragma once
// The callback of a radio-button group: keeps the buttons exclusive, narrates their state and
// writes the chosen entry's value into the window's target.
#include "windows/DiscreteChoice.h"
#include "toolkit/components/Widget.h"

#include <vector>

class ResourceManager;

class MorvuiRadioCallbackEx : public qelan::ItemsChangedCallback {
public:
    // target and entries are the window's; the buttons are added once the window made them.
    MorvuiRadioCallbackEx(int* target, std::vector<DiscreteChoice*>* entries, ResourceManager* resources);
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ChangeEvent<qelan::ItemList>* event) override;

    // The buttons in the order of the entries.
    std::vector<qelan::IStatefulWidget<qelan::ItemList>*>& Radios() { return m_radios; }

protected:
    int* m_target { nullptr };
    std::vector<DiscreteChoice*>* m_entries { nullptr };
    std::vector<qelan::IStatefulWidget<qelan::ItemList>*> m_radios;
    ResourceManager* m_resources { nullptr };
};
