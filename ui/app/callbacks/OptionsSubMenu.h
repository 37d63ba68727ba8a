#pragma once
// The options menu of the driver dialog: regional settings, template, custom page size and
// advanced options, shown as the dialog's sub-menu list at the anchor of the latest opening.
#include "toolkit/components/Widget.h"

#include <memory>

class Model;
class MorvuiDialog;
class MorvuiOptionsSubMenuCallback;
class MorvuiPresenter;
class ResourceManager;

class OptionsSubMenu {
public:
    OptionsSubMenu(ResourceManager* resources, Model* model, MorvuiDialog* dialog, MorvuiPresenter* owner);
    ~OptionsSubMenu();
    OptionsSubMenu(const OptionsSubMenu&) = delete;
    OptionsSubMenu& operator=(const OptionsSubMenu&) = delete;

    void SetAnchor(const qelan::ActionEvent& anchor);
    void Open();

    const qelan::ItemList& GetEntries() const { return m_entries; }
    const qelan::ActionEvent& GetAnchor() const { return m_anchor; }
    MorvuiOptionsSubMenuCallback* GetCallback() const { return m_callback.get(); }

private:
    Model* m_model { nullptr };
    MorvuiDialog* m_dialog { nullptr };
    ResourceManager* m_resources { nullptr };
    qelan::ActionEvent m_anchor;
    MorvuiPresenter* m_owner { nullptr };
    qelan::ItemList m_entries;
    std::unique_ptr<MorvuiOptionsSubMenuCallback> m_callback;
};
