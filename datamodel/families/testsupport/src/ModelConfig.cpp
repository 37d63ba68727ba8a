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

void AdmitEveryPageSizeGroup(vexa::PrinterConfig& config)
{
    vexa::PageSizeFiltering filter;
    for (int group = 0; group <= 10; ++group)
        filter.SetAdmitted(group, true);
    config.GetUserConfig()->SetPageSizeFilter(filter);
}

vexa::IFeeder* AddFeeder(vexa::DynamicDeviceConfig& dynamic, const FeederSpec& spec)
{
    vexa::IFeeder* feeder = dynamic.addFeeder(spec.kind);
    feeder->setMediaSource(spec.source);
    feeder->setState(spec.state);
    feeder->setMediaType(spec.mediaType);
    feeder->setMediaSize(spec.format);
    feeder->setMediaSizeWidth(spec.widthMicrons);
    feeder->setMediaLength(spec.lengthMicrons);
    feeder->setOrientation(spec.orientation);
    feeder->setMediaQjtName(spec.medium);
    feeder->setMediaSizeQjtName(spec.sizeName);
    return feeder;
}

void LoadFeeders(vexa::PrinterConfig& config, const std::vector<FeederSpec>& feeders, int feedPreference)
{
    vexa::DynamicDeviceConfig& dynamic = *config.GetDynamicDeviceConfig();
    dynamic.clearFeeders();
    for (const FeederSpec& spec : feeders)
        AddFeeder(dynamic, spec);
    dynamic.setMargins(0, 0, 0, 0);
    dynamic.setFeedPreference(feedPreference);
}

} // namespace modeltest
