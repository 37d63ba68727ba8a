#pragma once
// The media family as the user interface, the observers, the preset and the converter see it.
#include "device/Preset.h"
#include "dm/CEnumerations.h"
#include "presets/MediaPreset.h"
#include "settings/MediaSettings.h"

namespace vexa {

class IMediaSettings : public MediaPresetMembers {
public:
    using E = MediaPresetMembers::E;

    virtual const IDiscreteSetting<E::FORMAT_ID_ENUM>* getMediaSize() const = 0;
    IDiscreteSetting<E::FORMAT_ID_ENUM>* getMediaSize() override = 0;
    virtual const IDynamicMediaSize* getDynamicMediaSize() const = 0;
    IDynamicMediaSize* getDynamicMediaSize() override = 0;
    virtual const IMediaType* getMediaType() const = 0;
    IMediaType* getMediaType() override = 0;
    virtual const IDynamicMediaType* getDynamicMediaType() const = 0;
    IDynamicMediaType* getDynamicMediaType() override = 0;
    virtual const IDiscreteSetting<E::MEDIA_SOURCE_ENUM>* getMediaSource() const = 0;
    IDiscreteSetting<E::MEDIA_SOURCE_ENUM>* getMediaSource() override = 0;
    virtual const IPresetSetting<E::MEDIA_PRESET_ENUM>* getMediaPreset() const = 0;
    virtual IPresetSetting<E::MEDIA_PRESET_ENUM>* getMediaPreset() = 0;
    virtual void resetToDefaults() = 0;
    virtual ~IMediaSettings() = default;
};

} // namespace vexa
