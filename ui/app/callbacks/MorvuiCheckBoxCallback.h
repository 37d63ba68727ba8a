#pragma once
// A check box of a setting window: writes its state into the creator's flag and gives the box
// its narration text.
#include "toolkit/components/Widget.h"

class ResourceManager;

class MorvuiCheckBoxCallback : public qelan::ItemsChangedCallback {
public:
    MorvuiCheckBoxCallback(bool* checkState, ResourceManager* resources);
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ChangeEvent<qelan::ItemList>* event) override;

protected:
    bool* m_checkState { nullptr };
    ResourceManager* m_resources { nullptr };
};
