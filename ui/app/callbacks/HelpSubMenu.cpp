#include "callbacks/HelpSubMenu.h"

#include "callbacks/SubMenuCallbacks.h"
#include "resources/ResourceManager.h"
#include "view/MorvuiDialog.h"

namespace {

struct MenuEntry {
    int id;
    const wchar_t* key;
};

constexpr MenuEntry kEntries[] = {
    { kHelpMenuOnlineHelp, L"text.menu.onlinehelp" },
    { kHelpMenuVideos, L"text.howto.video.link" },
    { kHelpMenuSupport, L"text.menu.support" },
    { kHelpMenuAbout, L"text.menu.about" },
};

} // namespace

HelpSubMenu::HelpSubMenu(ResourceManager* resources, Model* model, MorvuiDialog* dialog)
    : m_model(model)
    , m_dialog(dialog)
    , m_resources(resources)
{
    for (const MenuEntry& entry : kEntries)
        m_entries.emplace_back(entry.id, 0, resources ? resources->Text(entry.key) : std::wstring());
    m_callback = std::make_unique<MorvuiHelpSubMenuCallback>(m_model, m_dialog, m_entries, m_anchor);
}

HelpSubMenu::~HelpSubMenu() = default;

void HelpSubMenu::SetAnchor(const qelan::ActionEvent& anchor)
{
    m_anchor = anchor;
    m_callback->SetAnchor(anchor);
}

void HelpSubMenu::Open() { m_dialog->OpenSubMenuList(m_entries, m_callback.get(), m_anchor); }
