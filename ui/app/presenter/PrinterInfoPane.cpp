/*
 * Turns a printer configuration into display text and icon keys, and answers clicks on the related
 * links. ComputePrinterInfoTexts gathers host name, state and conditions, has a factory pick a
 * strategy from them, asks that strategy for each value in turn and destroys it before returning.
 * A strategy that does not override an icon method yields the empty string of the base class. The
 * status is finished text from the resource manager, while the icons are handed back as keys that
 * are not resolved here. The click callbacks run separately, reading the model at the time of the
 * click.
 */
#include "presenter/PrinterInfoPane.h"

#include <algorithm>

#include "callbacks/HyperlinkCallback.h"
#include "callbacks/LinkAddress.h"
#include "core/UiLog.h"
#include "device/DynamicDeviceConfig.h"
#include "device/Feeder.h"
#include "device/PrinterStatus.h"
#include "uimodel/Model.h"
#include "plat/WinUser.h"
#include "presenter/MorvuiPresenter.h"
#include "resources/ResourceManager.h"
#include "resources/UiConstants.h"
#include "settings/Exceptions.h"
#include "settings/IPrinterConfig.h"
#include "settings/ModelGroups.h"

// Codes 2, 11 and 12, which the toner and roll icons test for, have no entry here, so they change
// an icon but never add a detail line.
const std::map<std::int32_t, std::wstring> ConditionTextKeys = {
    { 3, L"text.general.waitingformedia" },
    { 4, L"text.general.userintervention" },
    { 5, L"text.general.userintervention" },
    { 6, L"text.general.printerInfo.switchedOff" },
    { 7, L"text.general.printerInfo.warmingUp" },
    { 8, L"text.general.printerInfo.doorOpen" },
    { 9, L"text.general.printerInfo.paperJam" },
    { 10, L"text.general.outoftoner" },
};

const std::map<std::int32_t, std::wstring> StateIconKeys = {
    { 1, L"icon.status.printer.attention" },
    { 2, L"icon.status.printer.ready" },
    { 3, L"icon.status.printer.inactive" },
};

namespace {

// Compares the condition code, the second half of each entry, and ignores the level: { 1, 10 } and
// { 3, 10 } both match code 10. An empty map matches nothing.
bool HasCondition(const PrinterConditions& conditions, std::initializer_list<int> codes)
{
    return std::any_of(conditions.begin(), conditions.end(),
        [&](const auto& entry) { return std::find(codes.begin(), codes.end(), entry.second) != codes.end(); });
}

// Counts the feeders of kind 0, passing over null entries. GetRollIcon uses the count as the
// highest roll number to ask for, so 0 means that no feeder is looked at.
int RollFeederCount(vexa::IPrinterConfig& config)
{
    vexa::IDynamicDeviceConfig* device = config.GetDynamicDeviceConfig();
    if (!device)
        return 0;
    const auto& feeders = device->getFeeders();
    return static_cast<int>(
        std::count_if(feeders.begin(), feeders.end(), [](const auto& f) { return f && f->getKind() == 0; }));
}

// The models that link to the printer's base address never offer the folder link.
bool HasPivtrayLink(Model& model)
{
    vexa::IPrinterConfig* config = model.GetSettings();
    const int printerModel = config ? config->GetPrinterModel() : 0;
    if (vexa::IsCommandProtocolModel(printerModel))
        return false;
    return model.GetPivtrayNaming() != 0;
}

} // namespace

std::wstring PrinterInfoPaneContentStrategy::ComposeStatusText(
    const std::wstring& status, const std::wstring& detail) const
{
    std::wstring text = m_hostName + L": " + status;
    if (!detail.empty())
        text += L"<BR/><BR/>" + detail;
    return text;
}

std::wstring NoHostnameStrategy::GetStatusText(const PrinterConditions&, ResourceManager& resources)
{
    return resources.Text(L"text.general.noPrinterInfo");
}

// An exchange failure other than 2, including the default 0, is reported as unreachable. The
// reason takes the place of the status, and the general text becomes the detail below it.
std::wstring PrinterStatusNotAvailableStrategy::GetStatusText(const PrinterConditions&, ResourceManager& resources)
{
    const wchar_t* key = m_exchangeFailure == 2 ? L"text.general.noPrinterInfoStatus.unreadable"
                                                : L"text.general.noPrinterInfoStatus.unreachable";
    return ComposeStatusText(resources.Text(key), resources.Text(L"text.general.noPrinterInfo"));
}

std::wstring PrinterStatusAvailableStrategy::GetStatusText(
    const PrinterConditions& conditions, ResourceManager& resources)
{
    const std::wstring key = L"text.general.printerstatus." + std::to_wstring(m_printerState);
    std::wstring detail;
    // Only state 1 gets a detail. Levels are tried in the order 3, 2, 0, level 1 is not consulted,
    // and the first level present decides even if its code has no text. With { 3, 11 } and { 2, 9
    // }, level 3 is found, 11 has no entry, and the loop ends with an empty detail, so the paper
    // jam of level 2 is not shown.
    if (m_printerState == 1)
        for (int level : { 3, 2, 0 }) {
            auto found = conditions.find(level);
            if (found == conditions.end())
                continue;
            if (auto key = ConditionTextKeys.find(found->second); key != ConditionTextKeys.end())
                detail = resources.Text(key->second.c_str());
            break;
        }
    return ComposeStatusText(resources.Text(key.c_str()), detail);
}

std::wstring PrinterStatusAvailableStrategy::GetTonerIcon(const PrinterConditions& conditions, ResourceManager&)
{
    return HasCondition(conditions, { 2, 10, 12 }) ? L"icon.status.toner.empty" : L"icon.status.toner.ready";
}

// Condition 11 settles the matter before any feeder is asked. Otherwise one roll in state 2 or 3
// is enough for the empty icon, and a printer without roll feeders gets the ready icon.
std::wstring PrinterStatusAvailableStrategy::GetRollIcon(vexa::IPrinterConfig& config, ResourceManager&)
{
    if (const vexa::IPrinterStatus* status = config.GetPrinterStatus())
        if (HasCondition(status->getStatusEntries(), { 11 }))
            return L"icon.status.roll.empty";
    const int rolls = RollFeederCount(config);
    for (int number = 1; number <= rolls; ++number) {
        // The try block sits inside the loop so that a number missing from the collection skips
        // just that roll and the remaining ones are still checked.
        try {
            vexa::IFeeder* feeder = config.GetFeeder(number);
            if (feeder && (feeder->getState() == 3 || feeder->getState() == 2))
                return L"icon.status.roll.empty";
        } catch (const vexa::ObjectNotFoundInCollection&) {
        }
    }
    return L"icon.status.roll.ready";
}

std::wstring PrinterStatusAvailableStrategy::GetStateIcon(ResourceManager&)
{
    const auto key = StateIconKeys.find(m_printerState);
    return key == StateIconKeys.end() ? std::wstring() : key->second;
}

std::wstring PrinterStatusAvailableStrategy::GetSecurityIcon(vexa::IPrinterConfig& config)
{
    const vexa::IPrinterStatus* status = config.GetPrinterStatus();
    // Without a status, -1 matches neither test below, so no icon is shown rather than a wrong
    // "disabled" one.
    const int security = status ? status->getSslState() : -1;
    if (security == 0)
        return L"icon.status.printer.ssl.enabled";
    if (security == 1)
        return L"icon.status.printer.ssl.disabled";
    return L"";
}

// The host name is tested first, so a reported state without a host name still gives
// NoHostnameStrategy. State 0 stands for no reported state and leads to the strategy that explains
// the failure.
PrinterInfoPaneContentStrategy* CreatePrinterInfoPaneContentStrategy(
    const std::wstring& hostName, int printerState, int exchangeFailure)
{
    if (hostName.empty())
        return new NoHostnameStrategy(hostName, printerState);
    if (printerState != 0)
        return new PrinterStatusAvailableStrategy(hostName, printerState);
    return new PrinterStatusNotAvailableStrategy(hostName, 0, exchangeFailure);
}

void DestroyPrinterInfoPaneContentStrategy(PrinterInfoPaneContentStrategy* strategy) { delete strategy; }

std::wstring PrinterHostName(vexa::IPrinterConfig* config)
{
    vexa::IDynamicDeviceConfig* device = config ? config->GetDynamicDeviceConfig() : nullptr;
    const wchar_t* host = device ? device->getHostName() : nullptr;
    // A std::wstring must not be built from a null pointer, so a missing host name is turned into
    // an empty string here.
    return host ? host : L"";
}

PrinterInfoTexts ComputePrinterInfoTexts(vexa::IPrinterConfig* config, ResourceManager& resources)
{
    PrinterInfoTexts texts;
    if (!config)
        return texts;
    const vexa::IPrinterStatus* status = config->GetPrinterStatus();
    static const PrinterConditions none;
    // Without a status the strategy works on an empty map, with state 0 and failure 0. A printer
    // with a known host name is then reported as unreachable.
    const PrinterConditions& conditions = status ? status->getStatusEntries() : none;
    PrinterInfoPaneContentStrategy* strategy = CreatePrinterInfoPaneContentStrategy(
        PrinterHostName(config), status ? status->getPrinterState() : 0, status ? status->getExchangeFailure() : 0);
    try {
        texts.status = strategy->GetStatusText(conditions, resources);
        texts.toner = strategy->GetTonerIcon(conditions, resources);
        texts.roll = strategy->GetRollIcon(*config, resources);
        texts.state = strategy->GetStateIcon(resources);
        texts.security = strategy->GetSecurityIcon(*config);
    } catch (...) {
        // The strategy is a raw pointer owned by this function, so it has to be released on the
        // exception path as well as on the normal one.
        DestroyPrinterInfoPaneContentStrategy(strategy);
        throw;
    }
    DestroyPrinterInfoPaneContentStrategy(strategy);
    return texts;
}

int PrinterInfoCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent*)
{
    UiLog::Write(UiLog::kTrace, L"HyperlinkCallback", L"Executing event - opening printer info");
    std::wstring address;
    // The two branches do not fall back on each other: a model with the folder link but an empty
    // m_address opens nothing, even if the host name is known. Both need m_hostName, which stays
    // empty until SetHostName is called.
    if (m_model && HasPivtrayLink(*m_model)) {
        if (!m_hostName.empty() && !m_address.empty())
            address = m_address;
    } else if (!m_hostName.empty()) {
        // A host that is no host name or IP address gives no address (logged).
        address = BuildCheckedPrinterAddress(m_hostName, false, L"HyperlinkCallback");
    }
    if (!address.empty())
        HyperlinkCallback::Open(address, L"HyperlinkCallback");
    return 0;
}

int PrinterInkInfoCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent* event)
{
    vexa::IPrinterConfig* config = m_model ? m_model->GetSettings() : nullptr;
    vexa::IDynamicDeviceConfig* device = config ? config->GetDynamicDeviceConfig() : nullptr;
    if (!device || !device->isProtocolAutoDetect() || !m_presenter)
        return 0;
    // m_model needs no check of its own here: a non-null device can only have come from a non-null
    // model.
    m_presenter->OpenInkDetailsWindow(ResourceManager::GetInstance(m_model->GetLanguage()), event);
    return 0;
}

int AccountingCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent* event)
{
    UiLog::Write(UiLog::kTrace, L"AccountingCallback", L"Executing event - opening accounting");
    if (m_presenter)
        m_presenter->OpenAccountingWindow(event);
    return 0;
}
