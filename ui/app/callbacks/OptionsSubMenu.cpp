#include "callbacks/OptionsSubMenu.h"

#include "callbacks/SubMenuCallbacks.h"
#include "resources/ResourceManager.h"
#include "view/MorvuiDialog.h"

namespace {

struct MenuEntry {
    int id;
    const wchar_t* key;
};

constexpr MenuEntry kEntries[] = {
    { kOptionsMenuRegionalSettings, L"text.menu.regionalSettings" },
    { kOptionsMenuTemplate, L"text.general.template" },
    { kOptionsMenuCustomPageSize, L"text.general.customPageSize" },
    { kOptionsMenuAdvancedOptions, L"text.general.advancedOptions" },
};

} // namespace

OptionsSubMenu::OptionsSubMenu(ResourceManager* resources, Model* model, MorvuiDialog* dialog, MorvuiPresenter* owner)
    : m_model(model)
    , m_dialog(dialog)
    , m_resources(resources)
    , m_owner(owner)
{
    for (const MenuEntry& entry : kEntries)
        m_entries.emplace_back(entry.id, 0, resources ? resources->Text(entry.key) : std::wstring());
    m_callback = std::make_unique<MorvuiOptionsSubMenuCallback>(m_model, m_owner, m_dialog, m_entries, m_anchor);
}

OptionsSubMenu::~OptionsSubMenu() = default;

void OptionsSubMenu::SetAnchor(const qelan::ActionEvent& anchor)
{
    m_anchor = anchor;
    m_callback->SetAnchor(anchor);
}

void OptionsSubMenu::Open() { m_dialog->OpenSubMenuList(m_entries, m_callback.get(), m_anchor); }
