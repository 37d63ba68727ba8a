#pragma once
// The layout family as the user interface and the converter see it.
#include "device/Preset.h"
#include "presets/LayoutPreset.h"
#include "dm/CEnumerations.h"
#include "settings/Cut.h"
#include "settings/DiscreteSetting.h"
#include "settings/LayoutGeometrySettings.h"
#include "settings/NumericSetting.h"

namespace vexa {

// The preset setting reaches the members through LayoutPresetMembers; the getters here return
// the settings with their own interfaces.
class ILayoutSettings : public LayoutPresetMembers {
public:
    using E = dm::CEnumerations;

    virtual const IRotation* getRotation() const = 0;
    virtual IRotation* getRotation() = 0;
    virtual const INumericSetting<float>* getScaleX() const = 0;
    virtual INumericSetting<float>* getScaleX() = 0;
    virtual const IEnhancedNumericSetting<float>* getScaleY() const = 0;
    virtual IEnhancedNumericSetting<float>* getScaleY() = 0;
    virtual const IDiscreteSetting<E::ALIGNMENT_ENUM>* getExplicitAlignment() const = 0;
    virtual IDiscreteSetting<E::ALIGNMENT_ENUM>* getExplicitAlignment() = 0;
    virtual const IDiscreteSetting<bool>* getAlignmentEnabled() const = 0;
    virtual IDiscreteSetting<bool>* getAlignmentEnabled() = 0;
    virtual const ICut* getCut() const = 0;
    virtual ICut* getCut() = 0;
    virtual const IEnhancedNumericSetting<int>* getLeadingEdge() const = 0;
    virtual IEnhancedNumericSetting<int>* getLeadingEdge() = 0;
    virtual IDiscreteSetting<bool>* getLeadingEdgeEnabled() = 0;
    virtual const IDiscreteSetting<bool>* getLeadingEdgeEnabled() const = 0;
    virtual const IEnhancedNumericSetting<int>* getTrailingEdge() const = 0;
    virtual IEnhancedNumericSetting<int>* getTrailingEdge() = 0;
    virtual const IDiscreteSetting<bool>* getTrailingEdgeEnabled() const = 0;
    virtual IDiscreteSetting<bool>* getTrailingEdgeEnabled() = 0;
    virtual const IEnhancedNumericSetting<int>* getHorizontalShift() const = 0;
    virtual IEnhancedNumericSetting<int>* getHorizontalShift() = 0;
    virtual const IDiscreteSetting<bool>* getShiftEnabled() const = 0;
    virtual IDiscreteSetting<bool>* getShiftEnabled() = 0;
    virtual const IEnhancedNumericSetting<int>* getVerticalShift() const = 0;
    virtual IEnhancedNumericSetting<int>* getVerticalShift() = 0;
    virtual const IDiscreteSetting<E::SCALE_STRATEGY_ENUM>* getScaleStrategy() const = 0;
    virtual IDiscreteSetting<E::SCALE_STRATEGY_ENUM>* getScaleStrategy() = 0;
    virtual const IPresetSetting<E::LAYOUT_PRESET_ENUM>* getLayoutPreset() const = 0;
    virtual IPresetSetting<E::LAYOUT_PRESET_ENUM>* getLayoutPreset() = 0;
    virtual const IDiscreteSetting<bool>* getExtra180rotation() const = 0;
    virtual IDiscreteSetting<bool>* getExtra180rotation() = 0;
    virtual const IDiscreteSetting<E::AUTOMATIC_ROTATION_BEHAVIOR_ENUM>* getAutomaticRotationBehavior() const = 0;
    virtual IDiscreteSetting<E::AUTOMATIC_ROTATION_BEHAVIOR_ENUM>* getAutomaticRotationBehavior() = 0;
    virtual void resetToDefaults() = 0;
    virtual ~ILayoutSettings() = default;
};

} // namespace vexa
