// The main view of the presenter: the tiles of the UI definition's two tables and the
// information area.
#include "presenter/MorvuiPresenter.h"

#include <functional>

#include "accounting/IAccountingConfig.h"
#include "callbacks/HyperlinkCallback.h"
#include "callbacks/LinkAddress.h"
#include "core/UiLog.h"
#include "device/DynamicDeviceConfig.h"
#include "device/PrinterStatus.h"
#include "uimodel/Model.h"
#include "uimodel/Strategies.h"
#include "presenter/PrinterInfoPane.h"
#include "presenter/TileBuilder.h"
#include "presetui/TemplatePresenter.h"
#include "resources/ResourceManager.h"
#include "resources/UiConstants.h"
#include "settings/IPrinterConfig.h"
#include "view/MorvuiDialog.h"
#include "view/MorvuiTile.h"
#include "settings/ModelGroups.h"

namespace {

// The printer models that show the printer's base address and always offer the link.

std::wstring HostName(Model* model)
{
    // A null at any step of this chain ends as an empty string, so callers test host.empty() and
    // never handle a null pointer.
    vexa::IPrinterConfig* config = model->GetSettings();
    vexa::IDynamicDeviceConfig* device = config ? config->GetDynamicDeviceConfig() : nullptr;
    const wchar_t* host = device ? device->getHostName() : nullptr;
    return host ? host : L"";
}

const vexa::IPrinterStatus* PrinterStatus(Model* model)
{
    // Null without a printer configuration, so both callers test the result before they read a
    // state from it.
    vexa::IPrinterConfig* config = model->GetSettings();
    return config ? config->GetPrinterStatus() : nullptr;
}

int PrinterModel(Model* model)
{
    // Without a configuration the model is 0, which callers pass on to IsCommandProtocolModel like
    // a real one.
    vexa::IPrinterConfig* config = model->GetSettings();
    return config ? config->GetPrinterModel() : 0;
}

} // namespace

void MorvuiPresenter::BuildMainView(Model* model, MorvuiDialog* dialogArea, MorvuiPresenter* presenter)
{
    // Without a UI definition only the tiles are left out; the information area below is still
    // filled. The smart pointer keeps the definition alive while its tables are walked.
    if (LtXmlLib20::CSmartPtr<ui::CUIDefinition> definition = model->GetUIDefinition()) {
        TileBuilder southWest(*presenter, dialogArea, 0);
        if (auto table = definition->GetSouthWestTable())
            for (const auto column : *table->GetColumn())
                southWest.LoadColumn(*column);
        TileBuilder southEast(*presenter, dialogArea, 4);
        if (auto table = definition->GetSouthEastTable())
            for (const auto column : *table->GetColumn())
                southEast.LoadColumn(*column);
    }
    std::wstring texts[5];
    GetPrinterInfoTexts(model, texts[0], texts[1], texts[2], texts[3], texts[4]);
    // A local copy, because it can be cleared below. An empty host then changes everything
    // computed after that point: the callback's host, the link offer and possibly the connected
    // flag.
    std::wstring host = HostName(model);
    const int naming = model->GetPivtrayNaming();
    const wchar_t* linkKey = naming != 0 ? L"text.general.vtq.link" : L"text.general.pivtrayNaming.NOT_APPLICABLE";
    std::wstring status;
    // With a back channel, an empty host gives the nolink text, a host with naming 0 gives the
    // NOT_APPLICABLE text, and a host with any other naming gives the link text.
    if (model->HasBackchannel())
        status = Text(host.empty() ? L"text.general.vtq.nolink" : linkKey);
    else
        status = Text(L"text.general.backChannelNotSupported");
    if (m_mode == 1 && !host.empty()) {
        vexa::IAccountingConfig* accounting = GetAccountingConfig();
        if (accounting && accounting->GetDownloadStatus() == 1) {
            // The message names the host, so it has to be formatted before the host is cleared.
            status = ResourceManager::FormatText(
                Text(L"text.general.error.cannotRetrieveAccountingConfiguration"), { host });
            host.clear();
        }
    }
    // Runs after the accounting test, so the callback receives the empty host when the download
    // status was 1.
    if (m_printerInfoCallback)
        m_printerInfoCallback->SetHostName(host);
    // A host alone is not enough: with naming 0 the link is offered only for command protocol
    // models.
    const bool linkOffered = !host.empty() && (vexa::IsCommandProtocolModel(PrinterModel(model)) || naming != 0);
    const vexa::IPrinterStatus* printerStatus = PrinterStatus(model);
    const int connection = printerStatus ? printerStatus->getConnectionState() : 0;
    // States 1 and 2 count as connected whatever the host. State 0, also used when there is no
    // status object, is decided by the host: a known host means connected, an empty one does not.
    // Any other state, such as 3, is not connected.
    const bool connected = connection == 1 || connection == 2 || (connection == 0 && !host.empty());
    // A null hyperlink callback is how the dialog learns that no link is offered.
    dialogArea->BuildInfoArea(texts[0], texts[1], texts[2], texts[3], texts[4], status,
        linkOffered ? m_hyperlinkCallback.get() : nullptr, m_accountingCallback.get(), m_printerInkInfoCallback.get(),
        IsAccountingDownloadRunning(), connected);
    if (m_mode == 0 && m_templatePresenter)
        m_templatePresenter->Initialize();
    // Looks its tile up by name and returns quietly if there is none, so it has to follow the
    // loading of the columns.
    UpdateDestinationTile();
    VerifyDependencies(ui_const::kEmptySettingName);
    // The handler captures this presenter by pointer, so it must not be called after the presenter
    // is gone.
    std::function<void(const std::string&)> handler = [this](const std::string& command) { OnCommand(command); };
    dialogArea->SetCommandHandler(handler);
}

void MorvuiPresenter::GetPrinterInfoTexts(Model* model, std::wstring& text1, std::wstring& text2, std::wstring& text3,
    std::wstring& text4, std::wstring& text5)
{
    ResourceManager* resources = ResourceManager::GetInstance(model->GetLanguage());
    // All five texts come from one computation and are moved out in the order status, toner, roll,
    // state, security; BuildMainView relies on that order for texts[0] to texts[4].
    PrinterInfoTexts texts = ComputePrinterInfoTexts(model->GetSettings(), *resources);
    text1 = std::move(texts.status);
    text2 = std::move(texts.toner);
    text3 = std::move(texts.roll);
    text4 = std::move(texts.state);
    text5 = std::move(texts.security);
}

std::wstring MorvuiPresenter::BuildPrinterLink() const
{
    std::wstring host = HostName(m_model);
    std::wstring folder = m_model->GetPivtrayName();
    // The text held by the name strategy takes precedence over the name from the model, which
    // serves only when there is no strategy of this type.
    if (auto* pivtray = dynamic_cast<PivtrayNameStrategy*>(m_model->GetStrategy(ui_const::kPivtrayName)))
        folder = pivtray->GetText();
    const vexa::IPrinterStatus* status = PrinterStatus(m_model);
    // Without a printer status the link is built as not secure.
    const bool secure = status && status->getSslState() == 0;
    // A host that is no host name or IP address gives no link (logged).
    if (host.empty())
        return host;
    // These models get the bare printer address; the folder is used only for the others.
    if (vexa::IsCommandProtocolModel(PrinterModel(m_model)))
        return BuildCheckedPrinterAddress(host, secure, kPresenterShortSource);
    return BuildCheckedPrinterLink(host, folder, secure, kPresenterShortSource);
}

void MorvuiPresenter::UpdatePrinterLink()
{
    if (m_hyperlinkCallback)
        m_hyperlinkCallback->SetLink(BuildPrinterLink());
}

void MorvuiPresenter::UpdateDestinationTile()
{
    auto* destination = dynamic_cast<DocBoxDestinationStrategy*>(m_model->GetStrategy(ui_const::kDocBoxDestination));
    MorvuiTile* tile = FindTile(ui_const::kDocBoxDestination);
    // The cast also yields null when the model has no such strategy, so this one test covers a
    // missing setting, a missing tile and a setting that does not apply.
    if (!destination || !tile || !m_model->IsSettingApplicable(destination))
        return;
    const int state = m_model->GetDeviceState();
    if (state == 0 || state == 3 || state == 1) {
        // Testing the current state makes repeated calls harmless: the lock is set only on the
        // step from enabled to disabled. In state 1 the second check box is switched on again
        // after the tile as a whole was disabled, so it has to come last.
        if (tile->IsEnabled()) {
            tile->SetEnableLock(true);
            tile->SetEnabled(false);
            if (state == 1)
                tile->SetSecondCheckBoxEnabled(true);
        }
        return;
    }
    // With exactly one supported value there is nothing to choose, so the tile is disabled. It is
    // enabled again here once the list has another size and the device state no longer blocks it.
    if (destination->GetSupportedValues().size() == 1) {
        if (tile->IsEnabled())
            tile->SetEnabled(false);
    } else if (!tile->IsEnabled()) {
        tile->SetEnabled(true);
    }
}

bool MorvuiPresenter::HasFoldingValues() const
{
    auto* folding = dynamic_cast<DiscreteSettingStrategy*>(m_model->GetStrategy(ui_const::kFolding));
    // A missing folding setting counts as no here, whereas HasFoldingChoice answers yes in that
    // case.
    return folding && folding->GetSupportedValues().size() >= 2;
}

bool MorvuiPresenter::IsStampingAvailable() const
{
    auto* stamp = dynamic_cast<DiscreteSettingStrategy*>(m_model->GetStrategy(ui_const::kStampingStamp));
    auto* behavior = dynamic_cast<DiscreteSettingStrategy*>(m_model->GetStrategy(ui_const::kStampBehavior));
    // Two or more stamps are required, and then either the user configuration flag or a stamp
    // behavior other than 0.
    return stamp && stamp->GetSupportedValues().size() >= 2 && behavior
        && (GetUserConfigValue() || behavior->GetValue() != 0);
}
