#include "callbacks/SubMenuCallbacks.h"

#include "windows/HelpCallback.h"
#include "callbacks/HyperlinkCallback.h"
#include "core/UiLog.h"
#include "toolkit/factory/WindowFactory.h"
#include "uimodel/Model.h"
#include "resources/ResourceManager.h"
#include "resources/UiConstants.h"
#include "view/DialogActions.h"
#include "view/MorvuiDialog.h"
#include "windows/WindowOpeners.h"

namespace {

const wchar_t* const kHelpSource = L"MorvuiHelpSubMenuCallback";
const wchar_t* const kMenuSource = L"MorvuiSubMenuCallback";

// Windows of the menu that this dialog does not have.
void LogMissingWindow(const wchar_t* window)
{
    UiLog::Write(UiLog::kAbsorbed, kMenuSource, std::wstring(L"The ") + window + L" window is not available");
}

} // namespace

qelan::ItemList BuildMenuItems(ResourceManager* resources,
                               std::initializer_list<std::pair<int, const wchar_t*>> idsAndKeys)
{
    qelan::ItemList items;
    for (const auto& [id, key] : idsAndKeys)
        items.emplace_back(id, 0, resources ? resources->Text(key) : std::wstring());
    return items;
}

MorvuiHelpSubMenuCallback::MorvuiHelpSubMenuCallback(Model* model, MorvuiDialog* dialog, const qelan::ItemList&,
                                                     const qelan::ActionEvent& anchor)
    : m_model(model)
    , m_dialog(dialog)
    , m_anchor(anchor)
{
}

int MorvuiHelpSubMenuCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>*,
                                       qelan::ChangeEvent<qelan::ItemList>* event)
{
    UiLog::Write(UiLog::kTrace, kHelpSource, L"Executing event");
    m_dialog->CloseSubMenuList();
    if (event->newValue.empty())
        return 0;
    switch (event->newValue.front().id) {
    case kHelpMenuOnlineHelp:
        HelpCallback(m_model->GetLanguage(), ui_const::kHelpMenu).OpenHelp();
        break;
    case kHelpMenuVideos:
        HyperlinkCallback::Open(kHowToVideosAddress, kHelpSource);
        break;
    case kHelpMenuSupport: {
        HyperlinkCallback downloads(kDriverDownloadsAddress);
        HyperlinkCallback support(kSupportAddress);
        if (WindowOpeners::Support show = WindowOpeners::Instance().support.load())
            show(ResourceManager::GetInstance(m_model->GetLanguage()), &downloads, &support, m_anchor);
        else
            LogMissingWindow(L"support");
        break;
    }
    case kHelpMenuAbout:
        ShowAbout();
        break;
    default:
        UiLog::Write(UiLog::kTrace, kMenuSource, L"Executing event");
        break;
    }
    return 0;
}

std::wstring MorvuiHelpSubMenuCallback::AboutVersion() { return std::wstring(L"2.21.0") + L" Build " + L"2024.2.21.0"; }

std::wstring MorvuiHelpSubMenuCallback::AboutContent(int language)
{
    ResourceManager* resources = ResourceManager::GetInstance(language);
    std::wstring content;
    for (const wchar_t* key : { L"text.general.about.content.part1", L"text.general.about.content.part2",
                                L"text.general.about.content.part3" })
        content += resources->Text(key) + L"\n\n";
    for (const wchar_t* key : { L"text.general.about.content.part5", L"text.general.about.content.part6",
                                L"text.general.about.content.part9", L"text.general.about.content.part10",
                                L"text.general.about.content.part8" })
        content += resources->Text(key) + L"\n";
    content += resources->Text(L"text.general.about.content.part7");
    return content;
}

void MorvuiHelpSubMenuCallback::ShowAbout()
{
    const int language = m_model->GetLanguage();
    const std::wstring content = AboutContent(language);
    const int icon = ResourceManager::GetInstance(language)->GetIconId(L"icon.about.mainImage");
    DriverOKAction ok;
    qelan::IAboutDialog* about = qelan::CreateAboutDialog(icon, content, AboutVersion(), &ok, m_anchor.dialog);
    if (!about)
        return;
    about->ShowModal();
    qelan::DestroyDialog(about);
}
