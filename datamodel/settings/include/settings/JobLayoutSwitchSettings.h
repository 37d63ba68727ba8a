#pragma once
// Job, colour and layout switch settings: plain template instances under names of their own.
#include <vector>

#include "settings/NumericSetting.h"
#include "settings/SettingCollections.h"

namespace vexa {

QEL_BOOL_SETTING(AlignmentEnabled);
QEL_BOOL_SETTING(ApplyMarginsInApplication);
QEL_ENUM_SETTING(AutomaticRotationBehavior, AUTOMATIC_ROTATION_BEHAVIOR_ENUM);
QEL_BOOL_SETTING(Collate);
QEL_ENUM_SETTING(ColorFeel, COLOR_FEEL_ENUM);
QEL_ENUM_SETTING(ColorMode, COLOR_MODE_ENUM);

class Copies : public NumericSetting<int> {
public:
    using NumericSetting<int>::NumericSetting;
    ~Copies() override = default;
};

// The allowed destinations are computed by the job family and handed over as a list.
class Destination : public DiscreteSetting<dm::CEnumerations::DESTINATION_ENUM> {
public:
    using Value = dm::CEnumerations::DESTINATION_ENUM;
    Destination(Value initial, Value defaultValue, std::vector<Value> values)
        : DiscreteSetting<Value>(initial, defaultValue, values.cbegin(), values.cend())
    {
    }
    ~Destination() override = default;
};

// Horizontal shift in micrometres.
class ShiftH : public EnhancedNumericSetting<int> {
public:
    using EnhancedNumericSetting<int>::EnhancedNumericSetting;
    ~ShiftH() override = default;
};

} // namespace vexa
