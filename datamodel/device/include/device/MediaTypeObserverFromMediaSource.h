#pragma once
// Sets the media type to the type of the medium loaded on a newly chosen media source.
#include "settings/DependencyHandler.h"
#include "settings/MediaSettings.h"
#include "settings/SettingChangeNotifier.h"

namespace vexa {

class MediaTypeObserverFromMediaSource : public Observer<MediaType, dm::CEnumerations::MEDIA_SOURCE_ENUM> {
public:
    // None of the three is owned.
    MediaTypeObserverFromMediaSource(
        MediaType* target, IPrinterConfig* printerConfig, DependencyHandler* dependencyHandler)
        : Observer(target, printerConfig, dependencyHandler)
    {
    }

    // Marks "mediaSource"; when the device configuration has a feeder for the source whose
    // medium's type differs from the media type's value, marks "mediaType" and sets it (which
    // throws vexa::InvalidValue when the media type does not allow it). A source without a
    // feeder changes nothing more.
    void onValueChanged(dm::CEnumerations::MEDIA_SOURCE_ENUM source) override;
};

} // namespace vexa
