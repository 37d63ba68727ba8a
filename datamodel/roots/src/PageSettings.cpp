#include "roots/PageSettings.h"

#include "device/DevModeFile.h"
#include "device/PrinterConfig.h"
#include "families/FinishingSettings.h"
#include "families/IJobSettings.h"
#include "families/ImageSettings.h"
#include "families/LayoutSettings.h"
#include "families/MediaSettings.h"
#include "families/OriginalSettings.h"
#include "foundation/LogClient.h"
#include "roots/DocumentSettings.h"

namespace vexa {

namespace {

template <class Family, class... Args>
void AddFamily(MapCollection& collection, const char* key, Args&&... args)
{
    boost::shared_ptr<Family> family(new Family(std::forward<Args>(args)...));
    collection.add(key, family);
}

} // namespace

PageSettings::PageSettings(DocumentSettings& document, PrinterConfig& config, int pageNumber)
    : m_document(&document)
    , m_pageNumber(pageNumber)
{
    DevModeFile file(document.GetJobFilePrefix(), document.GetDataFolder().c_str(), pageNumber);
    m_devModePath = file.path();
    m_devMode = file.takeDevMode();
    const std::span<const std::byte> devmode(m_devMode);
    try {
        MapCollection& families = GetCollection();
        AddFamily<LayoutSettings>(families, "layoutSettings", config, devmode);
        AddFamily<MediaSettings>(families, "mediaSettings", config, devmode);
        AddFamily<OriginalSettings>(families, "originalSettings", config, devmode);
        AddFamily<ImageSettings>(families, "imageSettings", config, devmode);
        AddFamily<FinishingSettings>(families, "finishingSettings", config, devmode);
        // Owned by the base once wired, so its observers go before the families.
        SetDependencyHandler(std::make_unique<DependencyHandler>(*this, config));
        GetDependencyHandler()->UpdateAll();
    } catch (const NullObjectInCollection&) {
        LogClient::Log(GetLogger(), L"DataModel", L"PageSettings: Construction of a group settings failed.", 2);
        throw PageSettingsConstructionFailure();
    } catch (const ConstructionFailure&) {
        LogClient::Log(GetLogger(), L"DataModel", L"PageSettings: Construction of a group settings failed.", 2);
        throw PageSettingsConstructionFailure();
    }
}

PageSettings::~PageSettings() = default;

ILayoutSettings* PageSettings::GetLayoutSettings()
{
    return DriverSettings::GetLayoutSettings();
}

ILayoutSettings* PageSettings::GetLayoutSettings() const
{
    return DriverSettings::GetLayoutSettings();
}

IMediaSettings* PageSettings::GetMediaSettings()
{
    return DriverSettings::GetMediaSettings();
}

IMediaSettings* PageSettings::GetMediaSettings() const
{
    return DriverSettings::GetMediaSettings();
}

IOriginalSettings* PageSettings::GetOriginalSettings()
{
    return DriverSettings::GetOriginalSettings();
}

IOriginalSettings* PageSettings::GetOriginalSettings() const
{
    return DriverSettings::GetOriginalSettings();
}

IImageSettings* PageSettings::GetImageSettings()
{
    return DriverSettings::GetImageSettings();
}

IImageSettings* PageSettings::GetImageSettings() const
{
    return DriverSettings::GetImageSettings();
}

IFinishingSettings* PageSettings::GetFinishingSettings()
{
    return DriverSettings::GetFinishingSettings();
}

IFinishingSettings* PageSettings::GetFinishingSettings() const
{
    return DriverSettings::GetFinishingSettings();
}

void PageSettings::ResetToDefaults()
{
    m_document->GetJobSettings()->resetToDefaults();
    GetLayoutSettings()->resetToDefaults();
    GetMediaSettings()->resetToDefaults();
    GetOriginalSettings()->resetToDefaults();
    GetImageSettings()->resetToDefaults();
    GetFinishingSettings()->resetToDefaults();
}

DependencyHandler* PageSettings::GetDependencyHandler() const
{
    return DriverSettings::GetDependencyHandler();
}

} // namespace vexa
