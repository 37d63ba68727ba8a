#pragma once
// Conversions between setting values and the numbers kept in the driver's DEVMODE. The
// two-way maps are those of dmtables/DevModeValueMaps.h; here they get their defaults, their
// log lines and their failures.
#include <cstdint>

#include "dm/CEnumerations.h"

namespace vexa {

// Setting values to DEVMODE values.
std::int16_t convertColorMode(std::int32_t colorMode);       // 0 -> 2 (colour), else 1
std::int16_t toDmOrientation(std::int32_t orientation);      // 0 -> 1 (portrait), else 2
bool isFullSize(std::int32_t printArea);                     // FULL_SIZE (0)
std::int32_t convertColorFeel(std::int32_t colorFeel);       // 0..8; else logged, ConvertPrintSettingToDevModeFailure
std::int32_t convertRenderingIntent(std::int32_t intent);    // 0..6; else logged, ConvertPrintSettingToDevModeFailure
std::int32_t convertRgbProfile(std::int32_t profile);        // 1 -> 1, else 2
// Dots per inch of a RES_ENUM value; for automatic resolution (999) with a quality other than 0,
// the resolution that quality prints at. An unknown resolution is logged and throws
// ConvertPrintSettingToDevModeFailure.
std::int16_t convertResolution(std::int32_t resolution, std::int32_t quality);
// PRINT_QUALITY_ENUM to the printer's quality code; unknown: logged, 9.
std::int32_t ConvertEnumQualityToMotorEnumQuality(std::int32_t quality);

// Forward lookups with each map's default.
std::int32_t mediaSizeToDevMode(std::int32_t formatId);     // default 0
std::int32_t imagePresetToDevMode(std::int32_t preset);     // default 4
std::int32_t mediaDepositToDevMode(std::int32_t deposit);   // default 0
std::int32_t printContentToDevMode(std::int32_t content);   // default 0
std::int32_t rotationToDevMode(std::int32_t rotation);      // default 0

// DEVMODE values to setting values (0 when a map lacks the number).
std::int32_t mediaSizeFromDevMode(std::int32_t code);
std::int32_t imagePresetFromDevMode(std::int32_t code);
std::int32_t mediaDepositFromDevMode(std::int32_t code);
std::int32_t printContentFromDevMode(std::int32_t code);
std::int32_t rotationFromDevMode(std::int32_t code);
bool isKnownRotationCode(std::int32_t code);
// Dots per inch to RES_ENUM; unknown: logged, ConvertPrintSettingToDevModeFailure.
std::int32_t convertDpiToResolution(std::int32_t dpi);
// Printer quality code to PRINT_QUALITY_ENUM; unknown: logged, PRODUCTION (4).
std::int32_t ConvertMotorEnumQualityToEnumQuality(std::int32_t code);
std::int32_t convertRgbProfileFromDevMode(std::int32_t value); // 1 -> ADOBE_RGB (1), else SRGB (2)

} // namespace vexa
