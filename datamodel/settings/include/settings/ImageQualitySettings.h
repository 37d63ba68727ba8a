#pragma once
// Image quality settings: resolution, rendering intent, RGB input profile and line thickening.
#include "settings/NumericSetting.h"
#include "settings/SettingCollections.h"

namespace vexa {

class IResolution : public virtual IDiscreteSetting<dm::CEnumerations::RES_ENUM>,
                    public virtual ISpecialValueSetting {
public:
    // The concrete resolution for a print quality when the resolution is automatic.
    virtual dm::CEnumerations::RES_ENUM getResolutionForQuality(dm::CEnumerations::PRINT_QUALITY_ENUM quality) = 0;
};

class Resolution : public DiscreteSetting<dm::CEnumerations::RES_ENUM>, public IResolution, public SpecialValueSetting {
public:
    using Value = dm::CEnumerations::RES_ENUM;
    Resolution(Value initial, Value defaultValue, LtXmlLib20::CSmartPtr<dm::CRES_ENUMCol> values, int specialValue)
        : DiscreteSetting<Value>(initial, defaultValue, collection_values::First(values),
              collection_values::Last(values)),
          SpecialValueSetting(specialValue)
    {
        values.Reset();
    }
    ~Resolution() override = default;

    // A computed value other than "RES_AUTO" wins; otherwise the quality's resolution, and
    // "RES_AUTO" (logged) when the quality does not apply (0). Never throws.
    Value getResolutionForQuality(dm::CEnumerations::PRINT_QUALITY_ENUM quality) override;
};

QEL_ENUM_SETTING(RenderingIntent, RENDERING_INTENT_ENUM);
QEL_COLLECTION_SETTING(RGBProfile, dm::CEnumerations::RGB_PROFILE_ENUM, dm::CRGB_PROFILE_ENUMCol);
QEL_BOOL_SETTING(LineThickening);

} // namespace vexa
