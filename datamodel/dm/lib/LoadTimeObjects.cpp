// The process-wide objects of the data-model library, built in this order before the first
// export runs, and destroyed in the reverse order when the library is unloaded (each is a
// function-local static of its owner, so the order of first use here is the order of
// construction). Not built while the library's static data is still being initialised: some
// tables are filled from other translation units' constants. The constant translation tables
// (back channel, stored values, template and user-name keys) are compile-time tables; the
// settings-document lock is the device library's function-local mutex, made on first use.
#include "LoadTimeObjects.h"

#include "device/DynamicDeviceConfigState.h"
#include "device/XmlManagerLock.h"
#include "dmtables/DevModeValueMaps.h"
#include "foundation/LogClient.h"
#include "presets/FamilyPresetSetting.h"
#include "presets/FinishingPreset.h"
#include "presets/ImagePreset.h"
#include "presets/JobPreset.h"
#include "presets/LayoutPreset.h"
#include "presets/MediaPreset.h"
#include "units/FormatService.h"
#include "units/PaperSizeAlgorithm.h"

// The data-model library's module id.
QEL_LOG_CLIENT_MODULE_ID(16)

namespace {

struct LoadTimeObjects {
    LoadTimeObjects()
    {
        vexa::BackchannelDeviceConfigState::instance();
        DevModeMediaSizeMap();
        DevModeImagePresetMap();
        DevModeMediaDepositMap();
        DevModePrintContentMap();
        MotorQualityMap();
        DevModeResolutionMap();
        DevModeRotationMap();
        // The stored custom presets of every family are read through the families' readers.
        vexa::installPresetFamilies();
        vexa::FinishingPreset::pool();
        vexa::ImagePreset::pool();
        vexa::JobPreset::pool();
        vexa::LayoutPreset::pool();
        vexa::GetLogger();
        vexa::MediaPreset::pool();
        PaperSizeAlgorithm::Instance();
        vexa::RegistryDeviceConfigState::instance();
        vexa::XmlDeviceConfigState::instance();
        FormatService::GetFormat(3);
    }
};

} // namespace

void EnsureLoadTimeObjects()
{
    static const LoadTimeObjects objects;
}
