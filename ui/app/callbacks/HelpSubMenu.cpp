#include "callbacks/HelpSubMenu.h"

#include "callbacks/SubMenuCallbacks.h"
#include "resources/ResourceManager.h"
#include "view/MorvuiDialog.h"

HelpSubMenu::HelpSubMenu(ResourceManager* resources, Model* model, MorvuiDialog* dialog)
    : m_model(model)
    , m_dialog(dialog)
    , m_resources(resources)
    , m_entries(BuildMenuItems(resources, {
                                              { kHelpMenuOnlineHelp, L"text.menu.onlinehelp" },
                                              { kHelpMenuVideos, L"text.howto.video.link" },
                                              { kHelpMenuSupport, L"text.menu.support" },
                                              { kHelpMenuAbout, L"text.menu.about" },
                                          }))
{
    m_callback = std::make_unique<MorvuiHelpSubMenuCallback>(m_model, m_dialog, m_entries, m_anchor);
}

HelpSubMenu::~HelpSubMenu() = default;

void HelpSubMenu::SetAnchor(const qelan::ActionEvent& anchor)
{
    m_anchor = anchor;
    m_callback->SetAnchor(anchor);
}

void HelpSubMenu::Open() { m_dialog->OpenSubMenuList(m_entries, m_callback.get(), m_anchor); }
