#pragma once
// The image family as the user interface, the observers and the converter see it.
#include "device/Preset.h"
#include "presets/ImagePreset.h"
#include "dm/CEnumerations.h"
#include "settings/DiscreteSetting.h"
#include "settings/ImageQualitySettings.h"
#include "settings/TextSetting.h"

namespace vexa {

class IImageSettings : public ImagePresetMembers {
public:
    using E = ImagePresetMembers::E;

    virtual const IResolution* getResolution() const = 0;
    virtual IResolution* getResolution() = 0;
    virtual const IDiscreteSetting<E::COLOR_MODE_ENUM>* getColorMode() const = 0;
    virtual const IDiscreteSetting<bool>* getMirror() const = 0;
    virtual IDiscreteSetting<E::COLOR_MODE_ENUM>* getColorMode() = 0;
    virtual IDiscreteSetting<bool>* getMirror() = 0;
    virtual const IDiscreteSetting<E::PRINT_CONTENT_ENUM>* getPrintContent() const = 0;
    virtual IDiscreteSetting<E::PRINT_CONTENT_ENUM>* getPrintContent() = 0;
    virtual const IDiscreteSetting<bool>* getFullRasterMode() const = 0;
    virtual IDiscreteSetting<bool>* getFullRasterMode() = 0;
    virtual const IImagePreset* getImagePreset() const = 0;
    virtual IImagePreset* getImagePreset() = 0;
    virtual const IDiscreteSetting<bool>* getStamp() const = 0;
    virtual IDiscreteSetting<bool>* getStamp() = 0;
    virtual const IDiscreteSetting<E::FONT_NAME_ENUM>* getStampFontName() const = 0;
    virtual IDiscreteSetting<E::FONT_NAME_ENUM>* getStampFontName() = 0;
    virtual const IDiscreteSetting<E::STAMP_FONT_SIZE_ENUM>* getStampFontSize() const = 0;
    virtual IDiscreteSetting<E::STAMP_FONT_SIZE_ENUM>* getStampFontSize() = 0;
    virtual const IDiscreteSetting<E::STAMP_FONT_COLOR_ENUM>* getStampFontColor() const = 0;
    virtual IDiscreteSetting<E::STAMP_FONT_COLOR_ENUM>* getStampFontColor() = 0;
    virtual const IDiscreteSetting<E::STAMP_LOCATION_ENUM>* getStampLocation() const = 0;
    virtual IDiscreteSetting<E::STAMP_LOCATION_ENUM>* getStampLocation() = 0;
    virtual const IDiscreteSetting<E::STAMP_POSITION_ENUM>* getStampPosition() const = 0;
    virtual IDiscreteSetting<E::STAMP_POSITION_ENUM>* getStampPosition() = 0;
    virtual const IDiscreteSetting<E::STAMP_CONTENT_ENUM>* getStampContent() const = 0;
    virtual IDiscreteSetting<E::STAMP_CONTENT_ENUM>* getStampContent() = 0;
    virtual const ISetting<const wchar_t*>* getStampText() const = 0;
    virtual ISetting<const wchar_t*>* getStampText() = 0;
    // The top margin in whole millimetres, at least 5.
    virtual int getStampMargin() = 0;
    virtual const IDiscreteSetting<E::PRINT_QUALITY_ENUM>* getQualityMode() const = 0;
    virtual IDiscreteSetting<E::PRINT_QUALITY_ENUM>* getQualityMode() = 0;
    virtual const IDiscreteSetting<E::COLOR_FEEL_ENUM>* getColorFeel() const = 0;
    virtual IDiscreteSetting<E::COLOR_FEEL_ENUM>* getColorFeel() = 0;
    virtual const IDiscreteSetting<E::RENDERING_INTENT_ENUM>* getRenderingIntent() const = 0;
    virtual IDiscreteSetting<E::RENDERING_INTENT_ENUM>* getRenderingIntent() = 0;
    virtual const IDiscreteSetting<E::RGB_PROFILE_ENUM>* getRgbProfile() const = 0;
    virtual IDiscreteSetting<E::RGB_PROFILE_ENUM>* getRgbProfile() = 0;
    virtual const IDiscreteSetting<bool>* getLineThickening() const = 0;
    virtual IDiscreteSetting<bool>* getLineThickening() = 0;
    virtual const IDiscreteSetting<E::STAMP_BEHAVIOR_ENUM>* getStampBehavior() const = 0;
    virtual IDiscreteSetting<E::STAMP_BEHAVIOR_ENUM>* getStampBehavior() = 0;
    // Stores the current stamp as the printer's stamp (for a user who may change its shared data).
    virtual void saveStampSettings() = 0;
    virtual const IDiscreteSetting<bool>* getUseDefaultMirror() const = 0;
    virtual IDiscreteSetting<bool>* getUseDefaultMirror() = 0;
    virtual void resetToDefaults() = 0;
    virtual ~IImageSettings() = default;
};

} // namespace vexa
