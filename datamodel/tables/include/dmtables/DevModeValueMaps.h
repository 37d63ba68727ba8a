#pragma once
// The seven maps between settings-schema enumeration values (forward keys) and the
// numbers kept in the driver's DEVMODE (reverse keys). Built once, on first use;
// read-only afterwards.
#include "dmtables/TwoWayIntMap.h"

// FORMAT_ID_ENUM -> DEVMODE format number (the paper number's index less 258).
const vexa::TwoWayIntMap& DevModeMediaSizeMap();
// IMAGE_PRESET_ENUM -> image preset number.
const vexa::TwoWayIntMap& DevModeImagePresetMap();
// MEDIA_DEPOSIT_ENUM -> media deposit number.
const vexa::TwoWayIntMap& DevModeMediaDepositMap();
// PRINT_CONTENT_ENUM -> print content number.
const vexa::TwoWayIntMap& DevModePrintContentMap();
// PRINT_QUALITY_ENUM -> the printer's ("motor") quality mode.
const vexa::TwoWayIntMap& MotorQualityMap();
// RES_ENUM -> dots per inch (999 for automatic).
const vexa::TwoWayIntMap& DevModeResolutionMap();
// ROTATION_ENUM -> rotation number.
const vexa::TwoWayIntMap& DevModeRotationMap();
