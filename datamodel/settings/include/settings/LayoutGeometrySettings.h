#pragma once
// Layout geometry settings: rotation with its secondary rotation, the two scales, the scale
// strategy, the leading edge, the vertical shift and three layout switches.
#include "settings/NumericSetting.h"
#include "settings/SettingCollections.h"

namespace vexa {

class IRotation : public virtual IDiscreteSetting<dm::CEnumerations::ROTATION_ENUM> {
public:
    virtual dm::CEnumerations::ROTATION_ENUM getSecondaryRotation() const = 0;
    virtual void setSecondaryRotation(dm::CEnumerations::ROTATION_ENUM rotation) = 0;
};

// The secondary rotation is written by the layout decision engine; it is kept apart from the
// template's values, checked against nothing and told to nobody.
class Rotation : public DiscreteSetting<dm::CEnumerations::ROTATION_ENUM>, public IRotation {
public:
    using Value = dm::CEnumerations::ROTATION_ENUM;
    Rotation(Value initial, Value defaultValue, LtXmlLib20::CSmartPtr<dm::CROTATION_ENUMCol> values)
        : DiscreteSetting<Value>(initial, defaultValue, collection_values::First(values),
              collection_values::Last(values))
    {
        values.Reset();
    }
    ~Rotation() override = default;

    Value getSecondaryRotation() const override { return m_secondaryRotation; }
    void setSecondaryRotation(Value rotation) override { m_secondaryRotation = rotation; }

private:
    Value m_secondaryRotation { dm::CEnumerations::ROTATION_ENUM_RO_AUTO };
};

// Horizontal scale in percent.
class ScaleX : public NumericSetting<float> {
public:
    using NumericSetting<float>::NumericSetting;
    ~ScaleX() override = default;
};

// Vertical scale in percent; with the special value -1 the layout family builds it from the
// horizontal scale's stored value and range.
class ScaleY : public EnhancedNumericSetting<float> {
public:
    using EnhancedNumericSetting<float>::EnhancedNumericSetting;
    ~ScaleY() override = default;
};

QEL_ENUM_SETTING(ScaleStrategy, SCALE_STRATEGY_ENUM);

// Leading edge in micrometres.
class LeadingEdge : public EnhancedNumericSetting<int> {
public:
    using EnhancedNumericSetting<int>::EnhancedNumericSetting;
    ~LeadingEdge() override = default;
};

// Vertical shift in micrometres.
class ShiftV : public EnhancedNumericSetting<int> {
public:
    using EnhancedNumericSetting<int>::EnhancedNumericSetting;
    ~ShiftV() override = default;
};

QEL_BOOL_SETTING(LeadingEdgeEnabled);
QEL_BOOL_SETTING(TrailingEdgeEnabled);
QEL_BOOL_SETTING(ShiftEnabled);

} // namespace vexa
