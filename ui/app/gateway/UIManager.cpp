/*
 * Runs the driver dialog and the plain warning box on the calling thread and returns when they
 * end. Both put a UiScriptRunner around the modal call, whose timer starts the script named by the
 * environment once a window is active.
 */
#include "gateway/UIManager.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/MorvuiException.h"
#include "core/UiLog.h"
#include "dialogwindows/DialogWindows.h"
#include "driver/DriverModel.h"
#include "driver/DriverPresenter.h"
#include "toolkit/graphics/Metrics.h"
#include "plat/UiDriver.h"
#include "plat/WinUser.h"
#include "view/MorvuiWarningDialog.h"

namespace {

// A driver script named by QEL_UI_SCRIPT (plat/UiDriver.h) runs on the dialog's thread once the
// dialog is up, so that a test or a person without a screen drives the real dialog.
thread_local bool t_scriptRan = false;

void RunScriptWhenUp(plat::HWND, plat::UINT, plat::UINT_PTR id, plat::DWORD)
{
    // Ticks that come before a window is active do nothing, and the timer tries again 20 ms later.
    if (t_scriptRan || !plat::GetActiveWindow())
        return;
    // Set before the script runs, so a tick delivered while it handles messages cannot start it
    // twice.
    t_scriptRan = true;
    plat::KillTimer(nullptr, id);
    std::string error;
    if (!plat::ui::RunScriptFile(error)) {
        UiLog::WriteNarrow(UiLog::kFailure, L"UIManager", error.c_str());
        std::fprintf(stderr, "UI script: %s\n", error.c_str());
    }
}

} // namespace

UiScriptRunner::UiScriptRunner()
{
    if (std::getenv("QEL_UI_SCRIPT")) {
        t_scriptRan = false;
        m_timer = plat::SetTimer(nullptr, 0, 20, &RunScriptWhenUp);
    }
}

UiScriptRunner::~UiScriptRunner()
{
    // Once the script has run, the callback has already killed the timer; this covers a dialog
    // that closed before that.
    if (m_timer && !t_scriptRan)
        plat::KillTimer(nullptr, m_timer);
}

std::int32_t UIManager::RunDriverUI(vexa::IPrintSettings* printSettings, vexa::IPrinterConfig* printerConfig,
    const std::wstring& caption, std::int32_t mode)
{
    UiLog::Write(UiLog::kTrace, L"UIManager", L"Running the Driver UI");
    // Stays 3 unless Run returns a result, so missing settings and a MorvuiException both end as
    // 3.
    std::int32_t result = 3;
    try {
        if (!printSettings || !printerConfig)
            throw MorvuiException("No print settings or printer configuration for the driver dialog");
        RegisterDialogWindows();
        auto model = std::make_unique<DriverModel>(printSettings, printerConfig, mode);
        auto presenter = std::make_unique<DriverPresenter>(model.get(), caption);
        {
            UiScriptRunner script;
            result = presenter->Run();
        }
        // The presenter was given a plain pointer to the model, so it goes first.
        presenter.reset();
        model.reset();
    } catch (const MorvuiException& error) {
        UiLog::WriteNarrow(UiLog::kAbsorbed, L"UIManager (deep trace driver mode)", error.what());
        result = 3;
    }
    return result;
}

void UIManager::ShowWarningBox(const std::wstring& caption, const std::wstring& text, int language)
{
    qelan::InitializeMetrics(4);
    MorvuiWarningDialog box(caption.c_str(), text.c_str(), language);
    // A notice before a dialog is the first window the script answers.
    UiScriptRunner script;
    box.Show();
}
