#pragma once
// Printer-default switches and the legend position: kept for other components, not interpreted
// by the data model.
#include "settings/SettingCollections.h"

namespace vexa {

QEL_BOOL_SETTING(UsePrinterDefaults);
QEL_BOOL_SETTING(UseDefaultMirror);
QEL_BOOL_SETTING(UseDefaultPackageSize);
QEL_ENUM_SETTING(LegendPosition, LEGEND_POSITION_ENUM);

} // namespace vexa
