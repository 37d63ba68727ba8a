#include "families/JobSettings.h"

#include "device/PivtrayConfig.h"
#include "device/PrinterConfig.h"
#include "families/Converter.h"
#include "families/JobDevMode.h"
#include "registry/RegistryService.h"
#include "registry/TaggedRegistryValue.h"
#include "settings/JobLayoutSwitchSettings.h"
#include "settings/JobProofSettings.h"
#include "settings/PagePlacementSettings.h"
#include "settings/PrinterDefaultSettings.h"
#include "settings/SettingsFromDocument.h"

#include "FamilyRows.h"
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

// A type per row of the family's setting table.
namespace rows {
#define FAMILY_SETTING QEL_FAMILY_ROW_TYPE
#include "JobSettings.inc"
#undef FAMILY_SETTING
} // namespace rows

// A row's DEVMODE field from its setting (`setting` gives it), where the table writes it.
template <class Row>
void WriteDevModeRow(PlotDevMode& dm, const auto& setting)
{
    if constexpr (requires { Row::devmodeWritten; })
        Row::toDevMode(dm, setting()->getComputedValue());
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
    if (m_settings.contains(rows::Destination::key) && dynamic->getDestinationSetting() == getDestination())
        dynamic->setDestinationSetting(nullptr);
    if (m_settings.contains(rows::PivtraySetting::key))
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

#define FAMILY_SETTING(Row, ...) storeFromDevMode<rows::Row>(*document, dm);
#include "JobSettings.inc"
#undef FAMILY_SETTING
        // Any number but 0 collates.
        store<rows::Collate>(ds::MakeCollate(*document, dm.dmPublic.dmCollate != 0));

        const int mode = m_config->GetDestinationMode();
        store<rows::Destination>(
            ds::MakeDestination(*document, static_cast<E::DESTINATION_ENUM>(dm.destination), mode));
        m_config->GetUserConfig()->SetDestination(static_cast<int>(dm.destination));

        const std::wstring user = PrinterConfig::getUserName();
        // The principal name, or the user name when there is none.
        const std::wstring qualified = PrinterConfig::getUserPrincipalName();
        store<rows::LoggedUser>(std::make_unique<LoggedUser>(user.c_str(), user.c_str()));
        store<rows::FullyQualifiedLoggedUser>(std::make_unique<LoggedUser>(qualified.c_str(), qualified.c_str()));
        const std::wstring given = StoredGivenName(*m_config);
        store<rows::FullyQualifiedGivenName>(std::make_unique<LoggedUser>(given.c_str(), qualified.c_str()));

        PivtrayConfig& pivtray = m_config->GetUserConfig()->GetPivtrayConfig();
        store<rows::PivtraySetting>(
            std::make_unique<PivtraySetting>(readTextField(dm.userName), user, pivtray.GetNames()));

        const auto ticketValues = Supported<bool>(Need(workflow->GetTicketGeneration()));
        store<rows::PrioritizeAccounting>(
            std::make_unique<PrioritizeAccounting>(isFlagSet(dm.prioritizeAccounting), false, ticketValues));
        store<rows::FolderAssistant>(
            ds::MakeFolderAssistant(*document, static_cast<E::YES_NO_NA_ENUM>(dm.folderAssistant)));

        const auto presetElement = Need(sorting->GetJobPresetID());
        const auto presets = Supported<E::JOB_PRESET_ENUM>(presetElement);
        store<rows::JobPreset>(std::make_unique<JobPresetSetting>(static_cast<E::JOB_PRESET_ENUM>(dm.jobPresetId),
            presetElement->GetDefaultValue(), presets, this, &m_config->GetUserConfig()->jobPresets()));

        applyDestinationMode(getDestination(), mode);
        m_config->GetDynamicDeviceConfig()->setDestinationSetting(getDestination());
        pivtray.SetSetting(lookup<rows::PivtraySetting>());
    } catch (const PrinterInfoFailure&) {
        detach();
        logFailure(L"JobSettings: the logged user cannot be retrieved.");
        throw JobSettingsConstructionFailure();
    } catch (...) {
        detach();
        rethrowBuildFailure<JobSettingsConstructionFailure>(kFamily);
    }
}

void JobSettings::resetToDefaults() {
#define FAMILY_SETTING QEL_FAMILY_ROW_RESET
#include "JobSettings.inc"
#undef FAMILY_SETTING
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
#define FAMILY_SETTING(Row, ...) writeSettingRow<rows::Row>(tree, value);
#include "JobSettings.inc"
#undef FAMILY_SETTING
        return tree;
    } catch (const LtXmlLib20::CLtInvalidValueException&) {
        rethrowTreeFailure(kFamily);
    }
}

void JobSettings::fromTree(const Tree& t)
{
    try {
        IDiscreteSetting<E::DESTINATION_ENUM>* destination = getDestination();
        const std::wstring text = t.get<std::wstring>(
            rows::Destination::path, E::DESTINATION_ENUMToString(destination->getComputedValue()));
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
#define FAMILY_SETTING(Row, ...) loadRow<rows::Row>(t);
#include "JobSettings.inc"
#undef FAMILY_SETTING
    } catch (...) {
        rethrowLoadFailure(kFamily, L"jobSettings: load of job settings cannot be done.");
    }
}

#define FAMILY_SETTING(...) QEL_FAMILY_ROW_GETTERS(JobSettings, __VA_ARGS__)
#include "JobSettings.inc"
#undef FAMILY_SETTING

void writeJobFields(const IJobSettings& job, PlotDevMode& dm)
{
#define FAMILY_SETTING(Row, Getter, ...) WriteDevModeRow<rows::Row>(dm, [&] { return job.Getter(); });
#include "JobSettings.inc"
#undef FAMILY_SETTING
    dm.dmPublic.dmCollate = job.getCollate()->getComputedValue() ? 1 : 0;
    dm.destination = static_cast<plat::DWORD>(job.getDestination()->getComputedValue());
    writeTextField(dm.userName, job.getPivtraySetting()->getComputedValue());
    dm.jobPresetId = static_cast<plat::DWORD>(job.getJobPreset()->getComputedValue());
    dm.prioritizeAccounting = toFlag(job.getPrioritizeAccounting()->getComputedValue());
    dm.folderAssistant = static_cast<plat::DWORD>(job.getFolderAssistant()->getComputedValue());
}

} // namespace vexa
