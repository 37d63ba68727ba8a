/*
 * Fills a printer configuration with test data in place of a connected printer. A test opens the
 * configuration first, then changes it through the objects that the configuration hands out: the
 * user configuration for page sizes, the dynamic one for feeders.
 */
#include "modeltest/ModelConfig.h"

#include "device/DynamicDeviceConfig.h"
#include "device/Feeder.h"
#include "device/PrinterConfig.h"
#include "units/PageSizeFiltering.h"

namespace modeltest {

std::unique_ptr<vexa::PrinterConfig> OpenConfig(const std::wstring& printerName)
{
    return std::make_unique<vexa::PrinterConfig>(printerName.c_str(), nullptr, false, false, false);
}

// Groups 0 to 10 inclusive are admitted in a new filter, which is then set as a whole.
void AdmitEveryPageSizeGroup(vexa::PrinterConfig& config)
{
    vexa::PageSizeFiltering filter;
    for (int group = 0; group <= 10; ++group)
        filter.SetAdmitted(group, true);
    config.GetUserConfig()->SetPageSizeFilter(filter);
}

vexa::IFeeder* AddFeeder(vexa::DynamicDeviceConfig& dynamic, const FeederSpec& loaded)
{
    vexa::IFeeder* feeder = dynamic.addFeeder(loaded.kind);
    feeder->setMediaSource(loaded.source);
    feeder->setState(loaded.state);
    feeder->setMediaType(loaded.mediaType);
    feeder->setMediaSize(loaded.format);
    feeder->setMediaSizeWidth(loaded.widthMicrons);
    feeder->setMediaLength(loaded.lengthMicrons);
    feeder->setOrientation(loaded.orientation);
    feeder->setMediaQjtName(loaded.medium);
    feeder->setMediaSizeQjtName(loaded.sizeName);
    return feeder;
}

// Clearing comes first, so only the given feeders remain, added in list order; an empty list
// leaves the printer with none.
void LoadFeeders(vexa::PrinterConfig& config, const std::vector<FeederSpec>& feeders, int feedPreference)
{
    vexa::DynamicDeviceConfig& dynamic = *config.GetDynamicDeviceConfig();
    dynamic.clearFeeders();
    for (const FeederSpec& loaded : feeders)
        AddFeeder(dynamic, loaded);
    dynamic.setMargins(0, 0, 0, 0);
    dynamic.setFeedPreference(feedPreference);
}

} // namespace modeltest
