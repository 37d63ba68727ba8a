/*
 * Builds the localized texts of the cancellation warning and shows them in a modal dialog, holding
 * the calling thread until the dialog ends.
 */
#include "gateway/PrintCancelledWarning.h"

#include <memory>

#include "toolkit/factory/WindowFactory.h"
#include "resources/ResourceManager.h"
#include "settings/IPrinterConfig.h"
#include "uimodel/SettingStrategy.h"
#include "view/DialogActions.h"

PrintCancelledTexts BuildPrintCancelledTexts(int language, vexa::IPrinterConfig* printerConfig)
{
    ResourceManager::Lease resources(language);
    // Without a configuration the model is empty and the title is looked up under the bare key
    // prefix; a model text of X gives the key text.printerModel.X.
    const std::wstring model
        = printerConfig ? EnumerationText(L"PRINTER_MODEL_ENUM", printerConfig->GetPrinterModel()) : std::wstring();
    PrintCancelledTexts texts;
    texts.message = resources.Text(L"text.general.preview.printCancelled") + L"<BR/>"
        + resources.Text(L"text.general.preview.noDataWillBeSent");
    texts.title = resources.Text((L"text.printerModel." + model).c_str()) + L" - "
        + resources.Text(L"text.general.title.warning");
    return texts;
}

void ShowPrintCancelledWarning(int language, vexa::IPrinterConfig* printerConfig)
{
    const PrintCancelledTexts texts = BuildPrintCancelledTexts(language, printerConfig);
    // The calling thread's skin, in the system's contrast scheme.
    qelan::PrepareThreadGraphics(nullptr);
    std::wstring ok;
    {
        ResourceManager::Lease resources(language);
        ok = resources.Text(L"text.general.ok");
    }
    // The dialog receives a pointer to this action, so it is declared first and outlives the
    // dialog, which is released through its factory's own destroy function.
    DriverOKAction action;
    std::unique_ptr<qelan::IWarningDialog, void (*)(qelan::IWarningDialog*)> dialog(
        qelan::CreateWarningDialog(texts.title, texts.message, plat::RECT {}, ok, &action, nullptr),
        &qelan::DestroyWarningDialog);
    if (dialog)
        dialog->ShowModal();
}
