#include "roots/DocumentSettings.h"

#include <climits>

#include "device/DevModeFile.h"
#include "device/DeviceExceptions.h"
#include "device/PrinterConfig.h"
#include "families/JobSettings.h"
#include "foundation/LogClient.h"
#include "registry/DriverVersionService.h"
#include "registry/RegistryOperationFailure.h"
#include "registry/RegistryService.h"
#include "registry/RegistryTimestampedList.h"

namespace vexa {

namespace {

// Page numbers beyond an int name no page: -1, which names no file.
int PageKey(unsigned pageNumber)
{
    return pageNumber > static_cast<unsigned>(INT_MAX) ? -1 : static_cast<int>(pageNumber);
}

} // namespace

DocumentSettings::DocumentSettings(PrinterConfig& config, const wchar_t* jobFilePrefix, const wchar_t* dataFolder,
    const wchar_t* documentText)
    : m_jobFilePrefix(jobFilePrefix ? jobFilePrefix : L"")
    , m_dataFolder(dataFolder ? dataFolder : L"")
    , m_documentText(documentText ? documentText : L"")
    , m_config(&config)
{
    DevModeFile file(m_jobFilePrefix.c_str(), m_dataFolder.c_str(), 1);
    m_devModePath = file.path();
    m_devMode = file.takeDevMode();
    try {
        const auto fixed = config.deviceConfig().fixedDeviceConfig().getPrinterSettings()->GetFixedSettings();
        m_qjtMajorTicketVersion = fixed->GetQJTMajorTicketVersion();
        m_qjtMinorTicketVersion = fixed->GetQJTMinorTicketVersion();
        m_qjtMediaSizeSubKeywordEncoding = static_cast<int>(fixed->GetQJTMediaSizeSubKeywordEncoding());
        m_qjtUserNameConvention = static_cast<int>(fixed->GetQJTUserNameConvention());
        m_bottomMargin = config.GetBottomMargin();
        m_driverVersion = DriverVersionService(config.GetPrinterName(), config.GetPrinterHandle()).getDriverVersion();

        boost::shared_ptr<JobSettings> job(new JobSettings(config, std::span<const std::byte>(m_devMode)));
        GetCollection().add("jobSettings", job);
        m_pages.emplace(1, std::make_unique<PageSettings>(*this, config, 1));
        if (m_pages.count(1) == 0)
            throw PageSettingsConstructionFailure();
        // Owned by the base once wired, so its observers go before the families.
        SetDependencyHandler(std::make_unique<DependencyHandler>(*this, config));
        GetDependencyHandler()->UpdateAll();
    } catch (const NullObjectInCollection&) {
        m_pages.clear();
        LogClient::Log(GetLogger(), L"DataModel", L"DocumentSettings: Construction of a Group Settings failed.", 2);
        throw DocumentSettingsConstructionFailure();
    } catch (const ConstructionFailure&) {
        m_pages.clear();
        LogClient::LogWithNumber(GetLogger(), L"DataModel", L"DocumentSettings: Construction of a Page Setting failed:",
            1, 2);
        throw;
    }
}

DocumentSettings::~DocumentSettings()
{
    for (auto& page : m_pages)
        page.second.reset();
    m_pages.clear();
}

PageSettings* DocumentSettings::GetPageSettings(unsigned pageNumber)
{
    const int page = PageKey(pageNumber);
    const auto found = m_pages.find(page);
    if (found != m_pages.end())
        return found->second.get();
    std::unique_ptr<PageSettings> built;
    try {
        built = std::make_unique<PageSettings>(*this, *m_config, page);
    } catch (const ConversionFileToDevModeFailure&) {
        throw PageSettingsConstructionFailure();
    } catch (const ConversionFailure&) {
        throw PageSettingsConstructionFailure();
    }
    PageSettings* result = built.get();
    m_pages.emplace(page, std::move(built));
    return result;
}

PageSettings* DocumentSettings::FindPageSettings(unsigned pageNumber)
{
    const auto found = m_pages.find(PageKey(pageNumber));
    if (found == m_pages.end()) {
        LogClient::LogWithNumber(GetLogger(), L"DataModel", L"DocumentSettings: Page settings not found of page:",
            static_cast<int>(pageNumber), 2);
        throw ObjectNotFoundInCollection();
    }
    return found->second.get();
}

IJobSettings* DocumentSettings::GetJobSettings()
{
    return DriverSettings::GetJobSettings();
}

void DocumentSettings::SetDocumentText(const wchar_t* text)
{
    m_documentText = text ? text : L"";
}

int DocumentSettings::GetPivtrayNaming()
{
    return static_cast<int>(m_config->GetPivtrayNaming());
}

DependencyHandler* DocumentSettings::GetDependencyHandler() const
{
    return DriverSettings::GetDependencyHandler();
}

void DocumentSettings::RefreshPivtrayName()
{
    try {
        const std::wstring name = GetJobSettings()->getPivtraySetting()->getComputedValue();
        RegistryTimestampedList history(m_config->GetPrinterName(), m_config->GetPrinterHandle(), L"Pivtray");
        history.MoveToNewest(name);
    } catch (const RegistryOperationFailure&) {
    } catch (const CollectionException&) {
    }
}

void DocumentSettings::StorePivtraySetting()
{
    try {
        const std::wstring name = GetJobSettings()->getPivtraySetting()->getComputedValue();
        RegistryService(m_config->GetPrinterName(), m_config->GetPrinterHandle(), L"Pivtray")
            .WriteLocalString(name.c_str());
    } catch (const RegistryOperationFailure&) {
    } catch (const CollectionException&) {
    }
}

} // namespace vexa
