#pragma once
// The printer configuration of an installed printer, its page-size groups and the media loaded
// into its feeders, as a connected printer would report them.
#include <memory>
#include <string>
#include <vector>

#include "dm/CEnumerations.h"

namespace vexa {
class DynamicDeviceConfig;
class IFeeder;
class PrinterConfig;
} // namespace vexa

namespace modeltest {

// The printer's configuration, not connected.
std::unique_ptr<vexa::PrinterConfig> OpenConfig(const std::wstring& printerName);

// Offers every group of page sizes.
void AdmitEveryPageSizeGroup(vexa::PrinterConfig& config);

struct FeederSpec {
    int kind;   // 0 roll, 1 cut-sheet tray, 2 manual feed
    int source; // the media source that names it
    int format; // FORMAT_ID_ENUM; CUSTOM with width and length
    int widthMicrons { 0 };
    int lengthMicrons { 0 };
    int orientation { 0 };
    int state { 1 };
    int mediaType { dm::CEnumerations::MEDIA_TYPE_ENUM_PLAINPAPER_75G };
    const wchar_t* medium { L"" };   // job-ticket name of the printer's medium
    const wchar_t* sizeName { L"" }; // job-ticket name of the printer's size
};

// Adds a feeder holding the medium.
vexa::IFeeder* AddFeeder(vexa::DynamicDeviceConfig& dynamic, const FeederSpec& loaded);

// Replaces the printer's feeders; margins 0, feed preference as given.
void LoadFeeders(vexa::PrinterConfig& config, const std::vector<FeederSpec>& feeders, int feedPreference = 0);

} // namespace modeltest
