#include "callbacks/OptionsSubMenu.h"

#include "callbacks/SubMenuCallbacks.h"
#include "resources/ResourceManager.h"
#include "view/MorvuiDialog.h"

OptionsSubMenu::OptionsSubMenu(ResourceManager* resources, Model* model, MorvuiDialog* dialog, MorvuiPresenter* owner)
    : m_model(model)
    , m_dialog(dialog)
    , m_resources(resources)
    , m_owner(owner)
    , m_entries(BuildMenuItems(resources, {
                                              { kOptionsMenuRegionalSettings, L"text.menu.regionalSettings" },
                                              { kOptionsMenuTemplate, L"text.general.template" },
                                              { kOptionsMenuCustomPageSize, L"text.general.customPageSize" },
                                              { kOptionsMenuAdvancedOptions, L"text.general.advancedOptions" },
                                          }))
{
    m_callback = std::make_unique<MorvuiOptionsSubMenuCallback>(m_model, m_owner, m_dialog, m_entries, m_anchor);
}

OptionsSubMenu::~OptionsSubMenu() = default;

void OptionsSubMenu::SetAnchor(const qelan::ActionEvent& anchor)
{
    m_anchor = anchor;
    m_callback->SetAnchor(anchor);
}

void OptionsSubMenu::Open() { m_dialog->OpenSubMenuList(m_entries, m_callback.get(), m_anchor); }
