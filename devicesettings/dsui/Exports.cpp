// The four C exports of qelkpx2dsui. Each binds the data model and the text
// manager for the call and releases them before it returns; no exception leaves
// an export, and a failed call leaves the caller's page as it was (the rows are
// filled in a copy, written back at the end).
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "device/PrinterConfig.h"
#include "dsui/Bindings.h"
#include "dsui/ConfigTree.h"
#include "dsui/DeviceSettingsPage.h"
#include "dsui/DeviceSettingsUiApp.h"
#include "dsui/EditableSettingsDialog.h"
#include "dsui/ElementTree.h"
#include "dsui/HostNameConnection.h"
#include "foundation/LogClient.h"
#include "foundation/ModuleNaming.h"
#include "kvr/IKVR.h"
#include "plat/Text.h"
#include "plat/UiDriver.h"
#include "plat/WinUser.h"

QEL_LOG_CLIENT_MODULE_ID(27)

using namespace dsui;

namespace {

// Made when the library is loaded, in this order, and kept while it stays loaded.
CDeviceSettingsUiApp g_app;
plat::mfc::ModuleStartup g_startup(g_app);

} // namespace

CDeviceSettingsUiApp& dsui::TheApp() { return g_app; }

namespace {

void LogFailure(const wchar_t* where, const char* what)
{
    std::wstring text(L"Failed: ");
    for (const char* c = what; c && *c; ++c)
        text.push_back(static_cast<unsigned char>(*c) < 0x80 ? static_cast<wchar_t>(*c) : L'?');
    LogClient::Log(vexa::GetLogger(), where, text.c_str(), 1);
}

// The fields the exports write, worked on in a copy of the caller's page.
struct PageCopy {
    explicit PageCopy(DeviceSettingsPage& page)
        : original(page)
        , rows(page.itemRows ? page.itemRows : nullptr, page.itemRows ? page.itemRows + page.itemCount : nullptr)
    {
        // Field by field: the caller's record may end right after itemCount.
        work.printerHandle = page.printerHandle;
        std::char_traits<char16_t>::copy(work.hostName, page.hostName, PageTextUnits);
        work.languageIndex = page.languageIndex;
        work.itemRows = rows.empty() ? nullptr : rows.data();
        work.itemCount = static_cast<std::uint32_t>(rows.size());
    }
    void Commit() const
    {
        std::char_traits<char16_t>::copy(original.hostName, work.hostName, PageTextUnits);
        original.languageIndex = work.languageIndex;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            std::char_traits<char16_t>::copy(original.itemRows[r].elementText, rows[r].elementText, PageTextUnits);
            original.itemRows[r].elementEnabled = rows[r].elementEnabled;
        }
    }

    DeviceSettingsPage& original;
    DeviceSettingsPage work {};
    std::vector<DeviceSettingsItem> rows;
};

void FillRows(DeviceSettingsPage& page, vexa::PrinterConfig& config, kvr::ITextManager& texts)
{
    DeviceSettingsGroup root(config, texts);
    FillTool fill(page);
    fill.visit(root);
    for (const auto& child : root.children())
        child->accept(fill);
}

// The driver script named by QEL_UI_SCRIPT (plat/UiDriver.h) runs on this thread once a dialog
// of the call is up. The library has a window system of its own, so the timer is set here,
// where the dialogs' modal loops take it, not by the host.
class ScriptWhenUp {
public:
    ScriptWhenUp()
    {
        if (const char* name = std::getenv("QEL_UI_SCRIPT"); name && *name) {
            t_ran = false;
            m_timer = plat::SetTimer(nullptr, 0, 20, &Tick);
        }
    }
    ~ScriptWhenUp()
    {
        if (m_timer && !t_ran)
            plat::KillTimer(nullptr, m_timer);
    }
    ScriptWhenUp(const ScriptWhenUp&) = delete;
    ScriptWhenUp& operator=(const ScriptWhenUp&) = delete;

private:
    static void Tick(plat::HWND, plat::UINT, plat::UINT_PTR id, plat::DWORD)
    {
        if (t_ran || !plat::GetActiveWindow())
            return;
        t_ran = true;
        plat::KillTimer(nullptr, id);
        std::string error;
        if (!plat::ui::RunScriptFile(error))
            std::fprintf(stderr, "UI script: %s\n", error.c_str());
    }
    static thread_local bool t_ran;
    plat::UINT_PTR m_timer { 0 };
};

thread_local bool ScriptWhenUp::t_ran = false;

template <typename Body> void Guarded(const wchar_t* where, Body body) noexcept
{
    try {
        body();
    } catch (const std::exception& failure) {
        LogFailure(where, failure.what());
    } catch (...) {
        LogFailure(where, "unknown exception");
    }
}

} // namespace

extern "C" QEL_EXPORT void GetDeviceSettingsTitle(plat::HANDLE printerHandle, wchar_t* buffer, int bufferLength)
{
    if (!buffer || bufferLength < 1)
        return;
    Guarded(L"GetDeviceSettingsTitle", [&] {
        DataModelBinding model(printerHandle, false, true);
        if (!model.printerConfig())
            return;
        vexa::IUserConfig* user = model.printerConfig()->GetUserConfig();
        TextManagerBinding texts(user ? user->GetLanguage() : 0);
        if (!texts.textManager())
            return;
        const wchar_t* title = texts.textManager()->GetText(L"text.deviceSettings");
        if (!title)
            return;
        const std::wstring_view text(title);
        const std::size_t count = std::min(text.size(), static_cast<std::size_t>(bufferLength - 1));
        std::char_traits<wchar_t>::copy(buffer, text.data(), count);
        buffer[count] = 0;
    });
}

extern "C" QEL_EXPORT void OnInitDlg(DeviceSettingsPage** pagePointer)
{
    if (!pagePointer || !*pagePointer)
        return;
    Guarded(L"OnInitDlg", [&] {
        PageCopy page(**pagePointer);
        DataModelBinding model(page.work.printerHandle, true, true);
        vexa::PrinterConfig* config = model.printerConfig();
        if (!config)
            return;
        vexa::IUserConfig* user = config->GetUserConfig();
        const int language = user ? user->GetLanguage() : 0;
        TextManagerBinding texts(language);
        if (!texts.textManager())
            return;
        page.work.languageIndex = language;
        CopyPageText(config->GetDynamicDeviceConfig()->getHostName(), page.work.hostName);
        FillRows(page.work, *config, *texts.textManager());
        page.Commit();
    });
}

extern "C" QEL_EXPORT void OnConnectDlg(DeviceSettingsPage** pagePointer)
{
    if (!pagePointer || !*pagePointer)
        return;
    Guarded(L"OnConnectDlg", [&] {
        PageCopy page(**pagePointer);
        TextManagerBinding texts(page.work.languageIndex);
        if (!texts.textManager())
            return;
        const std::wstring host = plat::ReadUtf16Field(page.work.hostName, PageTextUnits);
        HostNameConnection connection(page.work.printerHandle, host, *texts.textManager());
        ScriptWhenUp script;
        connection.Run();
        DataModelBinding* model = connection.binding();
        if (!model || !model->printerConfig() || connection.errorCode() != 0)
            return;
        vexa::PrinterConfig& config = *model->printerConfig();
        CopyPageText(config.GetDynamicDeviceConfig()->getHostName(), page.work.hostName);
        FillRows(page.work, config, *texts.textManager());
        page.Commit();
    });
}

extern "C" QEL_EXPORT void OnConfigureDlg(DeviceSettingsPage** pagePointer)
{
    if (!pagePointer || !*pagePointer)
        return;
    Guarded(L"OnConfigureDlg", [&] {
        PageCopy page(**pagePointer);
        TextManagerBinding texts(page.work.languageIndex);
        if (!texts.textManager())
            return;
        DataModelBinding model(page.work.printerHandle, true, true);
        vexa::PrinterConfig* config = model.printerConfig();
        if (!config)
            return;
        wchar_t help[260] {};
        GetHelpFilePath(module_id::DeviceSettingsUi, texts.textManager()->GetLanguage(), help, 260);
        {
            ConfigContext context(*texts.textManager(), *config, help);
            context.BuildConfigTree();
            plat::mfc::CResourceScope resources(LibraryModule());
            EditableDeviceSettings::Dialog dialog(context.tree());
            ScriptWhenUp script;
            if (dialog.DoModal() == 1)
                context.WriteBackAndStore();
        }
        FillRows(page.work, *config, *texts.textManager());
        page.Commit();
    });
}
