#include "gateway/PrintCancelledWarning.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "toolkit/factory/WindowFactory.h"
#include "resources/ResourceManager.h"
#include "settings/IPrinterConfig.h"
#include "uimodel/SettingStrategy.h"
#include "view/DialogActions.h"

PrintCancelledTexts BuildPrintCancelledTexts(int language, vexa::IPrinterConfig* printerConfig)
{
    ResourceManager::Lease resources(language);
    const std::wstring model
        = printerConfig ? EnumerationText(L"PRINTER_MODEL_ENUM", printerConfig->GetPrinterModel()) : std::wstring();
    PrintCancelledTexts texts;
    texts.message = resources.Text(L"text.general.preview.printCancelled") + L"<BR/>"
        + resources.Text(L"text.general.preview.noDataWillBeSent");
    texts.title = resources.Text((L"text.printerModel." + model).c_str()) + L" - "
        + resources.Text(L"text.general.title.warning");
    return texts;
}

void ShowPrintCancelledWarning(int language, vexa::IPrinterConfig* printerConfig, std::chrono::milliseconds closeAfter)
{
    const PrintCancelledTexts texts = BuildPrintCancelledTexts(language, printerConfig);
    std::wstring ok;
    {
        ResourceManager::Lease resources(language);
        ok = resources.Text(L"text.general.ok");
    }
    // The window thread's skin, in the system's contrast scheme.
    qelan::InitializeGraphicalResources(nullptr);
    DriverOKAction action;
    std::unique_ptr<qelan::IWarningDialog, void (*)(qelan::IWarningDialog*)> dialog(
        qelan::CreateWarningDialog(texts.title, texts.message, plat::RECT {}, ok, &action, nullptr),
        &qelan::DestroyWarningDialog);
    if (!dialog)
        return;
    // Closes the box from another thread when nobody has answered it in time: WM_CLOSE posted
    // once the window is up, so this thread never waits on the box's own.
    auto* box = dynamic_cast<qelan::ISettingsDialog*>(dialog.get());
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;
    std::thread closer([&] {
        std::unique_lock lock(mutex);
        if (answered.wait_for(lock, closeAfter, [&] { return done; }) || !box)
            return;
        while (!done) {
            lock.unlock();
            const bool posted = box->CloseWithin(100);
            lock.lock();
            if (posted)
                break;
        }
    });
    dialog->ShowModal();
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    answered.notify_one();
    closer.join();
}
