#pragma once
// Page, layout and print-content settings. The print content carries a special value; the print
// content and the quality mode take new allowed values at run time (setAllowedValues).
#include "settings/NumericSetting.h"
#include "settings/SettingCollections.h"

namespace vexa {

QEL_ENUM_SETTING(ExplicitAlignment, ALIGNMENT_ENUM);
QEL_BOOL_SETTING(Extra180rotation);
QEL_BOOL_SETTING(Mirror);
QEL_ENUM_SETTING(PageOrder, PAGEORDER_ENUM);
QEL_ENUM_SETTING(PageOrientation, ORIENTATION_ENUM);
QEL_ENUM_SETTING(PreserveBorder, YES_NO_NA_ENUM);
QEL_ENUM_SETTING(PrintArea, PRINT_AREA_ENUM);
QEL_ENUM_SETTING(QualityMode, PRINT_QUALITY_ENUM);

class PrintContent : public DiscreteSetting<dm::CEnumerations::PRINT_CONTENT_ENUM>, public SpecialValueSetting {
public:
    using Value = dm::CEnumerations::PRINT_CONTENT_ENUM;
    PrintContent(Value initial, Value defaultValue, LtXmlLib20::CSmartPtr<dm::CPRINT_CONTENT_ENUMCol> values,
        int specialValue)
        : DiscreteSetting<Value>(initial, defaultValue, collection_values::First(values),
              collection_values::Last(values)),
          SpecialValueSetting(specialValue)
    {
        values.Reset();
    }
    ~PrintContent() override = default;
};

} // namespace vexa
