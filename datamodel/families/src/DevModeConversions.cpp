/*
 * Translates setting values into the numbers the DEVMODE holds and back, by fixed rules for a few
 * fields and by two-way maps for the rest. Unknown input meets one of three ends, depending on the
 * function: a quiet fallback, a log entry with a fixed result, or a log entry followed by an
 * exception. The functions keep no state between calls, so a caller may use them in any order.
 */
#include "families/DevModeConversions.h"

#include "dmtables/DevModeValueMaps.h"
#include "foundation/LogClient.h"
#include "settings/Exceptions.h"
#include "units/ConversionService.h"

namespace vexa {

namespace {

constexpr const wchar_t* kDataModel = L"Data model";

std::int32_t Forward(const TwoWayIntMap& map, std::int32_t value, std::int32_t fallback)
{
    return map.FindForward(value).value_or(fallback);
}

// An unmapped code gives 0, so the result alone does not tell an unknown code from one that maps
// to 0.
std::int32_t Reverse(const TwoWayIntMap& map, std::int32_t value)
{
    return map.FindReverse(value).value_or(0);
}

// Because this never returns, callers can go on after their check as if the value were valid.
[[noreturn]] void Fail(const wchar_t* message, std::int32_t value)
{
    LogClient::LogWithNumber(GetLogger(), kDataModel, message, value, 1);
    throw ConvertPrintSettingToDevModeFailure();
}

} // namespace

std::int16_t convertColorMode(std::int32_t colorMode) { return colorMode == 0 ? 2 : 1; }

std::int16_t toDmOrientation(std::int32_t orientation) { return orientation == 0 ? 1 : 2; }

bool isFullSize(std::int32_t printArea) { return printArea == 0; }

std::int32_t convertColorFeel(std::int32_t colorFeel)
{
    if (colorFeel < 0 || colorFeel > 8)
        Fail(L"A not supported color feel value as input", colorFeel);
    return colorFeel;
}

std::int32_t convertRenderingIntent(std::int32_t intent)
{
    if (intent < 0 || intent > 6)
        Fail(L"An Insupported rendering intent value as input", intent);
    return intent;
}

std::int32_t convertRgbProfile(std::int32_t profile) { return profile == 1 ? 1 : 2; }

std::int16_t convertResolution(std::int32_t resolution, std::int32_t quality)
{
    const auto& map = DevModeResolutionMap();
    const auto dpi = map.FindForward(resolution);
    if (!dpi)
        Fail(L"An unsupported resolution value as input", resolution);
    // 999 gives way to the quality: with a quality other than 0, the resolution implied by that
    // quality is looked up in the same map. A mapped value of 600 is returned whatever the quality
    // is, and 999 stays when the quality is 0 or the implied resolution is not in the map.
    if (quality != 0 && *dpi == 999) {
        const int implied = DefaultResolutionForQuality(quality);
        return static_cast<std::int16_t>(map.FindForward(implied).value_or(999));
    }
    return static_cast<std::int16_t>(*dpi);
}

std::int32_t ConvertEnumQualityToMotorEnumQuality(std::int32_t quality)
{
    if (const auto code = MotorQualityMap().FindForward(quality))
        return *code;
    LogClient::LogWithNumber(GetLogger(), L"Data Model :: Converter :: ConvertEnumQualityToMotorEnumQuality",
        L"An unsupported quality mode value as input", quality, 1);
    // An unknown quality is logged but does not throw; the caller goes on with 9.
    return 9;
}

std::int32_t mediaSizeToDevMode(std::int32_t formatId) { return Forward(DevModeMediaSizeMap(), formatId, 0); }
// The fallback here is 4, whereas the neighbouring conversions fall back to 0.
std::int32_t imagePresetToDevMode(std::int32_t preset) { return Forward(DevModeImagePresetMap(), preset, 4); }
std::int32_t mediaDepositToDevMode(std::int32_t deposit) { return Forward(DevModeMediaDepositMap(), deposit, 0); }
std::int32_t printContentToDevMode(std::int32_t content) { return Forward(DevModePrintContentMap(), content, 0); }
std::int32_t rotationToDevMode(std::int32_t rotation) { return Forward(DevModeRotationMap(), rotation, 0); }

std::int32_t mediaSizeFromDevMode(std::int32_t code) { return Reverse(DevModeMediaSizeMap(), code); }
std::int32_t imagePresetFromDevMode(std::int32_t code) { return Reverse(DevModeImagePresetMap(), code); }
std::int32_t mediaDepositFromDevMode(std::int32_t code) { return Reverse(DevModeMediaDepositMap(), code); }
std::int32_t printContentFromDevMode(std::int32_t code) { return Reverse(DevModePrintContentMap(), code); }
std::int32_t rotationFromDevMode(std::int32_t code) { return Reverse(DevModeRotationMap(), code); }
// Separates a real rotation code from an unknown one, which rotationFromDevMode would turn into 0
// without notice.
bool isKnownRotationCode(std::int32_t code) { return DevModeRotationMap().ContainsReverse(code); }

std::int32_t convertDpiToResolution(std::int32_t dpi)
{
    const auto resolution = DevModeResolutionMap().FindReverse(dpi);
    if (!resolution)
        Fail(L"An Insupported resolution value as input", dpi);
    return *resolution;
}

std::int32_t ConvertMotorEnumQualityToEnumQuality(std::int32_t code)
{
    if (const auto quality = MotorQualityMap().FindReverse(code))
        return *quality;
    LogClient::LogWithNumber(GetLogger(), L"Data Model :: Converter :: ConvertMotorEnumQualityToEnumQuality",
        L"An unsupported quality mode value as input", 4, 1);
    return 4;
}

std::int32_t convertRgbProfileFromDevMode(std::int32_t value) { return value == 1 ? 1 : 2; }

} // namespace vexa
