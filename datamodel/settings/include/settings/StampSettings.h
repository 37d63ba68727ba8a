#pragma once
// The stamp settings of the image family.
#include "settings/SettingCollections.h"
#include "settings/TextSetting.h"

namespace vexa {

QEL_BOOL_SETTING(Stamp);
QEL_ENUM_SETTING(StampBehavior, STAMP_BEHAVIOR_ENUM);
QEL_ENUM_SETTING(StampContent, STAMP_CONTENT_ENUM);
QEL_ENUM_SETTING(StampFontColor, STAMP_FONT_COLOR_ENUM);
QEL_ENUM_SETTING(StampFontName, FONT_NAME_ENUM);
QEL_ENUM_SETTING(StampFontSize, STAMP_FONT_SIZE_ENUM);
QEL_ENUM_SETTING(StampLocation, STAMP_LOCATION_ENUM);
QEL_ENUM_SETTING(StampPosition, STAMP_POSITION_ENUM);

// Any text is allowed, the empty text included; the family passes the empty text as default.
class StampText : public Setting<wchar_t const*> {
public:
    using Setting<wchar_t const*>::Setting;
    ~StampText() override = default;
};

} // namespace vexa
