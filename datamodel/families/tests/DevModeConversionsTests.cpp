// Conversions between setting values and DEVMODE numbers.
#include <gtest/gtest.h>

#include "families/DevModeConversions.h"
#include "settings/Exceptions.h"

using namespace vexa;

TEST(DevModeConversions, ResolutionWithAndWithoutQuality)
{
    struct Row {
        int resolution;
        int quality;
        int dpi;
    };
    const Row rows[] = {
        { 0, 0, 999 },  // automatic, no quality
        { 0, 26, 400 }, // automatic: the quality's resolution
        { 0, 3, 600 },
        { 0, 1, 300 },
        { 4, 26, 600 }, // a set resolution ignores the quality
        { 1, 0, 200 },
        { 2, 0, 300 },
        { 3, 0, 400 },
    };
    for (const Row& r : rows)
        EXPECT_EQ(convertResolution(r.resolution, r.quality), r.dpi) << r.resolution << "/" << r.quality;
    EXPECT_THROW(convertResolution(5, 0), ConvertPrintSettingToDevModeFailure);
    EXPECT_THROW(convertResolution(-1, 0), ConvertPrintSettingToDevModeFailure);
}

TEST(DevModeConversions, DpiBackToResolution)
{
    EXPECT_EQ(convertDpiToResolution(999), 0);
    EXPECT_EQ(convertDpiToResolution(600), 4);
    EXPECT_THROW(convertDpiToResolution(720), ConvertPrintSettingToDevModeFailure);
}

TEST(DevModeConversions, QualityBothWaysWithFallbacks)
{
    EXPECT_EQ(ConvertEnumQualityToMotorEnumQuality(1), 36);
    EXPECT_EQ(ConvertEnumQualityToMotorEnumQuality(4), 9);
    EXPECT_EQ(ConvertEnumQualityToMotorEnumQuality(34), 37);
    EXPECT_EQ(ConvertEnumQualityToMotorEnumQuality(99), 9);
    EXPECT_EQ(ConvertMotorEnumQualityToEnumQuality(36), 1);
    EXPECT_EQ(ConvertMotorEnumQualityToEnumQuality(6), 1);
    EXPECT_EQ(ConvertMotorEnumQualityToEnumQuality(27), 0);
    EXPECT_EQ(ConvertMotorEnumQualityToEnumQuality(1), 4);
    EXPECT_EQ(ConvertMotorEnumQualityToEnumQuality(-7), 4);
}

TEST(DevModeConversions, MapsAnswerTheirDefaults)
{
    EXPECT_EQ(imagePresetToDevMode(35), 4);
    EXPECT_EQ(imagePresetToDevMode(0), 4);
    EXPECT_EQ(mediaSizeToDevMode(50), 0);
    EXPECT_EQ(mediaSizeToDevMode(8), 39);
    EXPECT_EQ(mediaDepositToDevMode(10), 0);
    EXPECT_EQ(printContentToDevMode(9), 0);
    EXPECT_EQ(rotationToDevMode(9), 9999);
    for (int code : { -1, 7, 10, 9998, 100000 }) {
        EXPECT_EQ(rotationFromDevMode(code), 0) << code;
        EXPECT_FALSE(isKnownRotationCode(code)) << code;
    }
    EXPECT_EQ(mediaSizeFromDevMode(1000), 0);
    EXPECT_EQ(imagePresetFromDevMode(41), 0);
}

TEST(DevModeConversions, RotationSurvivesTheDevMode)
{
    for (int rotation = 0; rotation <= 9; ++rotation) {
        const int code = rotationToDevMode(rotation);
        EXPECT_TRUE(isKnownRotationCode(code));
        EXPECT_EQ(rotationFromDevMode(code), rotation);
    }
}

TEST(DevModeConversions, ColourValues)
{
    EXPECT_EQ(convertColorMode(0), 2);
    EXPECT_EQ(convertColorMode(1), 1);
    EXPECT_EQ(convertColorMode(2), 1);
    EXPECT_EQ(toDmOrientation(0), 1);
    EXPECT_EQ(toDmOrientation(1), 2);
    EXPECT_TRUE(isFullSize(0));
    EXPECT_FALSE(isFullSize(1));
    EXPECT_EQ(convertColorFeel(8), 8);
    EXPECT_THROW(convertColorFeel(9), ConvertPrintSettingToDevModeFailure);
    EXPECT_THROW(convertColorFeel(-1), ConvertPrintSettingToDevModeFailure);
    EXPECT_EQ(convertRenderingIntent(6), 6);
    EXPECT_THROW(convertRenderingIntent(7), ConvertPrintSettingToDevModeFailure);
    EXPECT_EQ(convertRgbProfile(1), 1);
    EXPECT_EQ(convertRgbProfile(0), 2);
    EXPECT_EQ(convertRgbProfileFromDevMode(1), 1);
    EXPECT_EQ(convertRgbProfileFromDevMode(7), 2);
}
