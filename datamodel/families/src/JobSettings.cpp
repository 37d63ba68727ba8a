#include "families/JobSettings.h"

#include "device/PivtrayConfig.h"
#include "device/PrinterConfig.h"
#include "families/JobDevMode.h"
#include "plat/User.h"
#include "registry/RegistryService.h"
#include "registry/TaggedRegistryValue.h"
#include "settings/JobLayoutSwitchSettings.h"
#include "settings/JobProofSettings.h"
#include "settings/PagePlacementSettings.h"
#include "settings/PrinterDefaultSettings.h"
#include "settings/SettingsFromDocument.h"

#include "FamilySupport.h"

namespace vexa {

namespace {

using namespace family_support;

constexpr const wchar_t* kFamily = L"JobSettings";

// The given name stored for this printer and user; empty when there is none or it cannot be read.
std::wstring StoredGivenName(const PrinterConfig& config)
{
    try {
        TaggedRegistryValue value(L"UserName");
        ReadTaggedValue(config.GetPrinterName(), config.GetPrinterHandle(), value);
        return value.GetText(L"UserNameValue");
    } catch (const std::exception&) {
        return {};
    }
}

// The user principal name of the calling thread; empty when the user has none.
std::wstring PrincipalName()
{
    wchar_t buffer[260] = {};
    plat::ULONG size = 260;
    if (!plat::GetUserNameExW(plat::NameUserPrincipal, buffer, &size))
        return {};
    return std::wstring(buffer, size);
}

} // namespace

JobSettings::JobSettings(PrinterConfig& config, std::span<const std::byte> devmode)
    : JobSettings(config, readFamilyDevMode<JobSettingsConstructionFailure>(kFamily, devmode))
{
}

JobSettings::JobSettings(PrinterConfig& config, const PlotDevMode& devmode) : m_config(&config) { build(devmode); }

JobSettings::~JobSettings() { detach(); }

void JobSettings::detach() noexcept
{
    if (!m_config)
        return;
    DynamicDeviceConfig* dynamic = m_config->GetDynamicDeviceConfig();
    if (m_settings.contains("destination") && dynamic->getDestinationSetting() == getDestination())
        dynamic->setDestinationSetting(nullptr);
    if (m_settings.contains("pivtraySetting"))
        m_config->GetUserConfig()->GetPivtrayConfig().SetSetting(nullptr);
}

void JobSettings::build(const PlotDevMode& dm)
{
    namespace ds = document_settings;
    const auto document
        = Need<JobSettingsConstructionFailure>(m_config->deviceConfig().fixedDeviceConfig().getPrinterSettings());
    try {
        const auto editable = Need(document->GetEditableSettings());
        const auto workflow = Need(editable->GetWorkflow());
        const auto sorting = Need(editable->GetSorting());

        store("copies", ds::MakeCopies(*document, dm.dmPublic.dmCopies));
        store("collate", ds::MakeCollate(*document, dm.dmPublic.dmCollate != 0));
        store("pageOrder", ds::MakePageOrder(*document, static_cast<E::PAGEORDER_ENUM>(dm.pageOrder)));
        store("ticketGeneration", ds::MakeTicketGeneration(*document, isFlagSet(dm.ticketGeneration)));
        store("usePrinterDefaults", ds::MakeUsePrinterDefaults(*document, isFlagSet(dm.usePrinterDefaults)));
        store("softProofMode", ds::MakeSoftProofMode(*document, static_cast<E::SOFT_PROOF_MODE_ENUM>(dm.softProofMode)));

        const int mode = m_config->GetDestinationMode();
        store("destination",
            ds::MakeDestination(*document, static_cast<E::DESTINATION_ENUM>(dm.destination), mode));
        m_config->GetUserConfig()->SetDestination(static_cast<int>(dm.destination));

        const std::wstring user = PrinterConfig::getUserName();
        // The principal name, or the user name when there is none.
        const std::wstring principal = PrincipalName();
        const std::wstring qualified = principal.empty() ? user : principal;
        store("loggedUser", std::make_unique<LoggedUser>(user.c_str(), user.c_str()));
        store("fullyQualifiedLoggedUser", std::make_unique<LoggedUser>(qualified.c_str(), qualified.c_str()));
        const std::wstring given = StoredGivenName(*m_config);
        store("fullyQualifiedGivenName", std::make_unique<LoggedUser>(given.c_str(), qualified.c_str()));

        PivtrayConfig& pivtray = m_config->GetUserConfig()->GetPivtrayConfig();
        store("pivtraySetting",
            std::make_unique<PivtraySetting>(readTextField(dm.userName), user, pivtray.GetNames()));

        const auto ticketValues = Supported<bool>(Need(workflow->GetTicketGeneration()));
        store("PrioritizeAccounting",
            std::make_unique<PrioritizeAccounting>(isFlagSet(dm.prioritizeAccounting), false, ticketValues));
        store("FolderAssistantSetting",
            ds::MakeFolderAssistant(*document, static_cast<E::YES_NO_NA_ENUM>(dm.folderAssistant)));

        const auto presetElement = Need(sorting->GetJobPresetID());
        const auto presets = Supported<E::JOB_PRESET_ENUM>(presetElement);
        store("jobPreset",
            std::make_unique<JobPresetSetting>(static_cast<E::JOB_PRESET_ENUM>(dm.jobPresetId),
                presetElement->GetDefaultValue(), presets, this, &m_config->GetUserConfig()->jobPresets()));

        applyDestinationMode(getDestination(), mode);
        m_config->GetDynamicDeviceConfig()->setDestinationSetting(getDestination());
        pivtray.SetSetting(lookup<PivtraySetting>("pivtraySetting", L"JobSettings: Pivtray setting cannot be found."));
    } catch (const PrinterInfoFailure&) {
        detach();
        logFailure(L"JobSettings: the logged user cannot be retrieved.");
        throw JobSettingsConstructionFailure();
    } catch (...) {
        detach();
        rethrowBuildFailure<JobSettingsConstructionFailure>(kFamily);
    }
}

void JobSettings::resetToDefaults()
{
    getCopies()->resetToDefault();
    getCollate()->resetToDefault();
    getPageOrder()->resetToDefault();
    getSoftProofMode()->resetToDefault();
    getDestination()->resetToDefault();
    getLoggedUser()->resetToDefault();
    getFullyQualifiedLoggedUser()->resetToDefault();
    getPivtraySetting()->resetToDefault();
    getFolderAssistant()->resetToDefault();
    getUsePrinterDefaults()->resetToDefault();
}

JobSettings::E::SOFT_PROOF_MODE_ENUM JobSettings::getEffectiveSoftProofMode()
{
    return getTicketGeneration()->getComputedValue() ? getSoftProofMode()->getComputedValue()
                                                     : E::SOFT_PROOF_MODE_ENUM_OFF;
}

JobSettings::Tree JobSettings::toTree() const { return valuesToTree(false); }

JobSettings::Tree JobSettings::defaultsToTree() const { return valuesToTree(true); }

JobSettings::Tree JobSettings::valuesToTree(bool defaults) const
{
    const SettingValue value { defaults };
    try {
        Tree tree;
        tv::putValue(tree, L"settings.copies", value(getCopies()));
        tv::putValue(tree, L"settings.collate", value(getCollate()));
        tv::putEnum(tree, L"settings.pageOrder", value(getPageOrder()), &E::PAGEORDER_ENUMToString);
        tv::putEnum(tree, L"settings.softProofMode", value(getSoftProofMode()), &E::SOFT_PROOF_MODE_ENUMToString);
        tv::putEnum(tree, L"settings.destination", value(getDestination()), &E::DESTINATION_ENUMToString);
        tv::putValue(tree, L"settings.usePrinterDefaults", value(getUsePrinterDefaults()));
        return tree;
    } catch (const LtXmlLib20::CLtInvalidValueException&) {
        rethrowTreeFailure(kFamily);
    }
}

void JobSettings::fromTree(const Tree& t)
{
    try {
        IDiscreteSetting<E::DESTINATION_ENUM>* destination = getDestination();
        const std::wstring text = t.get<std::wstring>(L"settings.destination",
            E::DESTINATION_ENUMToString(destination->getComputedValue()));
        try {
            destination->setValue(E::DESTINATION_ENUMFromString(text.c_str()));
        } catch (const LtXmlLib20::CLtInvalidValueException& e) {
            // Destinations stored under an earlier enumeration.
            const std::wstring& message = e.GetMessageW();
            LogClient::Log(GetLogger(), L"DataModel: JobSettings upgrade template done: for the ", message.c_str(), 2);
            if (message.find(L"DIRECT_PRINT") != std::wstring::npos)
                destination->setValue(E::DESTINATION_ENUM_INBOX_PLUS_PRINT);
            else if (message.find(L"PIVTRAY_LOGIN_NAME") != std::wstring::npos)
                destination->setValue(E::DESTINATION_ENUM_INBOX_ONLY);
            else if (message.find(L"PIVTRAY_CUSTOM_NAME") != std::wstring::npos)
                destination->setValue(E::DESTINATION_ENUM_DIRECTPRINT_ONLY);
        }
        getCopies()->setValue(tv::readValue(t, L"settings.copies", getCopies()->getComputedValue()));
        getCollate()->setValue(tv::readValue(t, L"settings.collate", getCollate()->getComputedValue()));
        getPageOrder()->setValue(tv::readEnum(t, L"settings.pageOrder", getPageOrder()->getComputedValue(),
            &E::PAGEORDER_ENUMToString, &E::PAGEORDER_ENUMFromString));
        getSoftProofMode()->setValue(tv::readEnum(t, L"settings.softProofMode",
            getSoftProofMode()->getComputedValue(), &E::SOFT_PROOF_MODE_ENUMToString,
            &E::SOFT_PROOF_MODE_ENUMFromString));
        getUsePrinterDefaults()->setValue(
            tv::readValue(t, L"settings.usePrinterDefaults", getUsePrinterDefaults()->getComputedValue()));
    } catch (...) {
        rethrowLoadFailure(kFamily, L"jobSettings: load of job settings cannot be done.");
    }
}

#define QEL_JOB_GETTER(Name, Interface, Class, Key, Text)                                                   \
    const Interface* JobSettings::Name() const { return const_cast<JobSettings*>(this)->Name(); }         \
    Interface* JobSettings::Name() { return lookup<Class>(Key, Text); }

QEL_JOB_GETTER(getCopies, INumericSetting<int>, Copies, "copies", L"JobSettings: Copies setting cannot be found.")
QEL_JOB_GETTER(getPageOrder, IDiscreteSetting<E::PAGEORDER_ENUM>, PageOrder, "pageOrder",
    L"JobSettings: Page Order setting cannot be found.")
QEL_JOB_GETTER(getCollate, IDiscreteSetting<bool>, Collate, "collate", L"JobSettings: Collate setting cannot be found.")
QEL_JOB_GETTER(getSoftProofMode, IDiscreteSetting<E::SOFT_PROOF_MODE_ENUM>, SoftProofMode, "softProofMode",
    L"JobSettings: SoftProofMode setting cannot be found.")
QEL_JOB_GETTER(getDestination, IDiscreteSetting<E::DESTINATION_ENUM>, Destination, "destination",
    L"JobSettings: Destination setting cannot be found.")
QEL_JOB_GETTER(getLoggedUser, ISetting<const wchar_t*>, LoggedUser, "loggedUser",
    L"JobSettings: Logged User setting cannot be found.")
QEL_JOB_GETTER(getFullyQualifiedLoggedUser, ISetting<const wchar_t*>, LoggedUser, "fullyQualifiedLoggedUser",
    L"JobSettings: Fully Qualified Logged User setting cannot be found.")
QEL_JOB_GETTER(getFullyQualifiedGivenName, ISetting<const wchar_t*>, LoggedUser, "fullyQualifiedGivenName",
    L"JobSettings: Fully Qualified Given User setting cannot be found.")
QEL_JOB_GETTER(getTicketGeneration, IDiscreteSetting<bool>, TicketGeneration, "ticketGeneration",
    L"JobSettings: Ticket Generation setting cannot be found.")
QEL_JOB_GETTER(getUsePrinterDefaults, IDiscreteSetting<bool>, UsePrinterDefaults, "usePrinterDefaults",
    L"JobSettings: Use printer default setting cannot be found.")
QEL_JOB_GETTER(getJobPreset, IPresetSetting<E::JOB_PRESET_ENUM>, JobPresetSetting, "jobPreset",
    L"JobSettings: Job preset setting cannot be found.")
QEL_JOB_GETTER(getPivtraySetting, IDiscreteSetting<std::wstring>, PivtraySetting, "pivtraySetting",
    L"JobSettings: Pivtray setting cannot be found.")
QEL_JOB_GETTER(getPrioritizeAccounting, IDiscreteSetting<bool>, PrioritizeAccounting, "PrioritizeAccounting",
    L"JobSettings: PrioritizeAccounting setting cannot be found.")
QEL_JOB_GETTER(getFolderAssistant, IDiscreteSetting<E::YES_NO_NA_ENUM>, folderAssistant, "FolderAssistantSetting",
    L"JobSettings: FolderAssistant setting cannot be found.")

#undef QEL_JOB_GETTER

} // namespace vexa
