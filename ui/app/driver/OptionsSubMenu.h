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

// Acts on the chosen entry after the list has closed: the regional settings and advanced options
// windows through the openers their folder registers (OptionsMenuWindows), the template window,
// the driver presenter's custom page sizes window; a window that is missing is logged.
class MorvuiOptionsSubMenuCallback : public qelan::ItemsChangedCallback {
public:
    MorvuiOptionsSubMenuCallback(Model* model, MorvuiPresenter* presenter, MorvuiDialog* dialog,
        const qelan::ItemList& items, const qelan::ActionEvent& anchor);
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ChangeEvent<qelan::ItemList>* event) override;
    void SetAnchor(const qelan::ActionEvent& anchor) { m_anchor = anchor; }
    const qelan::ActionEvent& GetAnchor() const { return m_anchor; }

private:
    Model* m_model { nullptr };
    MorvuiPresenter* m_presenter { nullptr };
    MorvuiDialog* m_dialog { nullptr };
    qelan::ActionEvent m_anchor;
};
