#include "driver/OptionsSubMenu.h"

#include "callbacks/OptionsMenuWindows.h"
#include "callbacks/SubMenuCallbacks.h"
#include "core/UiLog.h"
#include "driver/DriverPresenter.h"
#include "uimodel/Model.h"
#include "presetui/TemplatePresenter.h"
#include "resources/ResourceManager.h"
#include "view/MorvuiDialog.h"

namespace {

const wchar_t* const kMenuSource = L"MorvuiSubMenuCallback";

// Windows of the options menu that this dialog does not have.
void LogMissingWindow(const wchar_t* window)
{
    UiLog::Write(UiLog::kAbsorbed, kMenuSource, std::wstring(L"The ") + window + L" window is not available");
}

} // namespace

OptionsSubMenu::OptionsSubMenu(ResourceManager* resources, Model* model, MorvuiDialog* dialog, MorvuiPresenter* owner)
    : m_model(model)
    , m_dialog(dialog)
    , m_resources(resources)
    , m_owner(owner)
    , m_entries(BuildMenuItems(resources,
          {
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

MorvuiOptionsSubMenuCallback::MorvuiOptionsSubMenuCallback(Model* model, MorvuiPresenter* presenter,
    MorvuiDialog* dialog, const qelan::ItemList&, const qelan::ActionEvent& anchor)
    : m_model(model), m_presenter(presenter), m_dialog(dialog), m_anchor(anchor)
{
}

int MorvuiOptionsSubMenuCallback::Execute(
    qelan::IStatefulWidget<qelan::ItemList>*, qelan::ChangeEvent<qelan::ItemList>* event)
{
    UiLog::Write(UiLog::kTrace, kMenuSource, L"Executing event");
    m_dialog->CloseSubMenuList();
    if (event->newValue.empty())
        return 0;
    switch (event->newValue.front().id) {
    case kOptionsMenuRegionalSettings:
    case kOptionsMenuAdvancedOptions:
        if (OptionsMenuWindows::Opener open = OptionsMenuWindows::Instance().Find(event->newValue.front().id))
            open(m_model, m_presenter, m_anchor);
        else
            LogMissingWindow(event->newValue.front().id == kOptionsMenuRegionalSettings ? L"regional settings"
                                                                                        : L"advanced options");
        break;
    case kOptionsMenuTemplate: {
        TemplatePresenter templates(m_presenter, m_dialog, m_model, m_model->GetLanguage());
        templates.ShowManageWindow(m_anchor);
        break;
    }
    case kOptionsMenuCustomPageSize:
        if (auto* driver = dynamic_cast<DriverPresenter*>(m_presenter))
            driver->OpenCustomPageSizes(&m_anchor);
        else
            LogMissingWindow(L"custom page sizes");
        break;
    default:
        UiLog::Write(UiLog::kTrace, kMenuSource, L"Executing event");
        break;
    }
    return 0;
}
