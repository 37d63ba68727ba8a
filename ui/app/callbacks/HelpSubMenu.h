#pragma once
// The help menu of the main dialog: online help, how-to videos, support and about, shown as the
// dialog's sub-menu list at the anchor of the latest opening.
#include "toolkit/components/Widget.h"

#include <memory>

class Model;
class MorvuiDialog;
class MorvuiHelpSubMenuCallback;
class ResourceManager;

class HelpSubMenu {
public:
    HelpSubMenu(ResourceManager* resources, Model* model, MorvuiDialog* dialog);
    ~HelpSubMenu();
    HelpSubMenu(const HelpSubMenu&) = delete;
    HelpSubMenu& operator=(const HelpSubMenu&) = delete;

    void SetAnchor(const qelan::ActionEvent& anchor);
    void Open();

    const qelan::ItemList& GetEntries() const { return m_entries; }
    const qelan::ActionEvent& GetAnchor() const { return m_anchor; }
    MorvuiHelpSubMenuCallback* GetCallback() const { return m_callback.get(); }

private:
    Model* m_model { nullptr };
    MorvuiDialog* m_dialog { nullptr };
    ResourceManager* m_resources { nullptr };
    qelan::ActionEvent m_anchor;
    qelan::ItemList m_entries;
    std::unique_ptr<MorvuiHelpSubMenuCallback> m_callback;
};
