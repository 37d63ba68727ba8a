/*
 * Checks the unit conversions, number parsing, number formatting, text hash and quality table
 * against fixed expected values. Most tests loop over a table of rows and print the failing input,
 * so a new case is usually one more row. The tests share only the NaN and infinity constants and
 * can run in any order. The hash test also compares its results with Boost, computed at run time.
 */
#include "units/ConversionService.h"

#include "plat/Text.h"

#include <boost/container_hash/hash.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace ConversionService;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The pairs of positive and negative inputs fix the direction of rounding: 25 um is 2.5 hundredths
// and gives 3, where rounding half to even would give 2, and -25 gives -3.
TEST(ConversionService, IntegerResultsRoundHalfAwayFromZero)
{
    struct Row {
        const char* what;
        // The conversions take different parameter types, so each call is wrapped in a lambda that
        // the loop can run in the same way.
        std::function<int()> convert;
        int expected;
    } rows[] = {
        { "5 um in 1/100 mm", [] { return MicronToHundredthMillimeter(5); }, 1 },
        { "4 um in 1/100 mm", [] { return MicronToHundredthMillimeter(4); }, 0 },
        { "-4 um in 1/100 mm", [] { return MicronToHundredthMillimeter(-4); }, 0 },
        { "-5 um in 1/100 mm", [] { return MicronToHundredthMillimeter(-5); }, -1 },
        { "-6 um in 1/100 mm", [] { return MicronToHundredthMillimeter(-6); }, -1 },
        { "15 um in 1/100 mm", [] { return MicronToHundredthMillimeter(15); }, 2 },
        { "25 um in 1/100 mm", [] { return MicronToHundredthMillimeter(25); }, 3 },
        { "-25 um in 1/100 mm", [] { return MicronToHundredthMillimeter(-25); }, -3 },
        { "499 um in mm", [] { return MicronToMillimeter(499); }, 0 },
        { "500 um in mm", [] { return MicronToMillimeter(500); }, 1 },
        { "-500 um in mm", [] { return MicronToMillimeter(-500); }, -1 },
        { "2500 um in mm", [] { return MicronToMillimeter(2500); }, 3 },
        { "-2500 um in mm", [] { return MicronToMillimeter(-2500); }, -3 },
        { "2501 um in mm", [] { return MicronToMillimeter(2501); }, 3 },
        { "8.5 in in um", [] { return InchToMicron(8.5); }, 215900 },
        { "84546 in in um", [] { return InchToMicron(84546.0); }, 2147468400 },
        { "-84546 in in um", [] { return InchToMicron(-84546.0); }, -2147468400 },
        { "25400 um in pt", [] { return MicronToPoint(25400); }, 72 },
        { "841000 um in pt", [] { return MicronToPoint(841000); }, 2384 },
        { "450000 um in pt", [] { return MicronToPoint(450000); }, 1276 },
        { "4294967295u um in pt", [] { return MicronToPoint(4294967295u); }, 12174710 },
        { "72 pt in um", [] { return PointToMicron(72); }, 25400 },
        { "1 pt in um", [] { return PointToMicron(1); }, 353 },
        { "-1 pt in um", [] { return PointToMicron(-1); }, -353 },
        { "297 mm in pt", [] { return MillimeterToPoint(297.0); }, 842 },
        { "210 mm in um", [] { return MillimeterToMicron(210); }, 210000 },
        { "-3 mm in um", [] { return MillimeterToMicron(-3); }, -3000 },
        { "2970 1/100 mm in um", [] { return HundredthMillimeterToMicron(2970); }, 29700 },
    };
    // The largest whole inch count that fits an int is 84546, giving 2147468400 um. The unsigned
    // row must be read as 4294967295 and not as -1, which would round to 0 points.
    for (const Row& row : rows)
        EXPECT_EQ(row.convert(), row.expected) << row.what;
}

TEST(ConversionService, RealResults)
{
    // MicronToInch rounds to hundredths of an inch: 127 um is 0.005 in and goes up to 0.01, while
    // 126 um falls just short of the half and gives 0.
    EXPECT_EQ(MicronToInch(215900), 8.5);
    EXPECT_EQ(MicronToInch(127), 0.01);
    EXPECT_EQ(MicronToInch(-127), -0.01);
    EXPECT_EQ(MicronToInch(126), 0.0);
    // InchToPoint returns a real type but a whole number of points, again with halves going away
    // from zero.
    EXPECT_EQ(InchToPoint(8.5), 612.0);
    EXPECT_EQ(InchToPoint(0.0625), 5.0); // 4.5 pt
    EXPECT_EQ(InchToPoint(-0.0625), -5.0);
    // The AsReal variants do not round, so 1000 um keeps its fraction of a point.
    EXPECT_DOUBLE_EQ(MicronToPointAsReal(25400), 72.0);
    EXPECT_DOUBLE_EQ(MicronToPointAsReal(1000), 1000 / 25400.0 * 72.0);
    EXPECT_EQ(HundredthMillimeterToMicronAsReal(-15), -150.0);
}

TEST(ConversionService, OutOfRangeOrNonFiniteThrows)
{
    // These inputs are NaN, infinite, or give a result outside the int range. 84547 in would be
    // 2147493800 um, above the int maximum of 2147483647.
    std::function<void()> failing[] = {
        [] { InchToMicron(84547.0); },
        [] { InchToMicron(-84547.0); },
        [] { InchToMicron(kNaN); },
        [] { InchToMicron(kInf); },
        [] { InchToPoint(kInf); },
        [] { InchToPoint(kNaN); },
        [] { MillimeterToPoint(kNaN); },
        [] { MillimeterToPoint(1e12); },
        [] { PointToMicron(std::numeric_limits<int>::max()); },
        [] { PointToMicron(6087356); },
    };
    for (auto& f : failing)
        EXPECT_THROW(f(), InvalidConversion);
    // This is the last point count that fits. One point more adds about 353 um and passes the int
    // maximum, which is why 6087356 stands in the failing list.
    EXPECT_EQ(PointToMicron(6087355), 2147483569);
    EXPECT_STREQ(InvalidConversion().what(), "invalid conversion");
}

TEST(ConversionService, ParseDoubleReadsTheWholeText)
{
    struct Good {
        const wchar_t* text;
        double value;
    } good[] = {
        { L"12.5", 12.5 }, { L"1e3", 1000.0 }, { L"-0.25", -0.25 }, { L"+3", 3.0 }, { L".5", 0.5 },
        { L"5.", 5.0 }, { L"1.5E-3", 0.0015 }, { L"INF", kInf }, { L"-Infinity", -kInf },
    };
    for (const Good& row : good)
        EXPECT_EQ(ParseDouble(row.text), row.value) << plat::ToUtf8(row.text);
    // NaN compares unequal to itself, so these texts cannot go in the table above and are tested
    // with isnan.
    EXPECT_TRUE(std::isnan(ParseDouble(L"nan")));
    EXPECT_TRUE(std::isnan(ParseDouble(L"-NaN(tail)")));

    // Several of these start with a valid number. A parser that stops at the first unusable
    // character, as strtod does, would return 1 for "1e" and 5 for "5-", so the whole text has to
    // be consumed. Blanks on either side, a decimal comma and hexadecimal are refused too.
    const wchar_t* bad[] = { L"1e", L"5-", L"1e+", L"", L" 1", L"1 ", L"1,5", L"+", L"abc", L"infin", L"0x10",
        L"nan(" };
    for (const wchar_t* text : bad)
        EXPECT_THROW(ParseDouble(text), InvalidConversion) << plat::ToUtf8(text);
    EXPECT_THROW(ParseDouble(nullptr), InvalidConversion);
}

TEST(ConversionService, FormattedTexts)
{
    // FormatClamped takes value, minimum, maximum, tolerance and digits. 9.95 lies within 0.1 of
    // the minimum and is pulled up to 10.0, while 9.8 lies further out and gives empty text, as
    // does NaN. In FormatRounded, mode 1 rounds up and mode 2 down, by sign and not by magnitude:
    // -8.21 gives -8.2 and -8.3.
    struct Row {
        std::wstring text;
        const wchar_t* expected;
    } rows[] = {
        { FormatDouble(8.5, 2), L"8.50" },
        { FormatDouble(3.0, 0), L"3" },
        { FormatDouble(-1.25, 1), L"-1.2" },
        { FormatDouble(1234567.0, 1), L"1234567.0" },
        { FormatClamped(9.95, 10, 20, 0.1, 1), L"10.0" },
        { FormatClamped(9.8, 10, 20, 0.1, 1), L"" },
        { FormatClamped(20.05, 10, 20, 0.1, 1), L"20.0" },
        { FormatClamped(20.2, 10, 20, 0.1, 1), L"" },
        { FormatClamped(15.25, 10, 20, 0.1, 2), L"15.25" },
        { FormatClamped(kNaN, 10, 20, 0.1, 1), L"" },
        { FormatRounded(8.21, 1, 1), L"8.3" },
        { FormatRounded(8.29, 2, 1), L"8.2" },
        { FormatRounded(8.2, 0, 2), L"8.20" },
        { FormatRounded(-8.21, 1, 1), L"-8.2" },
        { FormatRounded(-8.21, 2, 1), L"-8.3" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.text, row.expected);
}

// The hash must equal the dependency's hash_range over the UTF-16 units of the text.
TEST(HashWideString, MatchesBoostHashRangeOverUtf16Units)
{
    EXPECT_EQ(HashWideString(L""), 0);
    EXPECT_EQ(HashWideString(nullptr), 0);
    // A fixed value guards the hash itself, independently of which Boost version the loop below is
    // built with.
    EXPECT_EQ(static_cast<unsigned>(HashWideString(L"abc")), 0x15E44A7Bu);
    // The printer symbol lies outside the 16-bit range and takes two UTF-16 units. Where wchar_t
    // has 32 bits it is one wide character, so hashing wide characters directly would give another
    // result.
    const wchar_t* samples[] = { L"abc", L"A0 (841x1189 mm)", L"Gr\u00FC\u00DFe", L"\u65E5\u672C",
        L"\U0001F5A8 printer", L"Banner 1", L"Banner 2" };
    for (const wchar_t* text : samples) {
        const std::u16string units = plat::ToUtf16(text);
        const std::size_t expected = boost::hash_range(units.begin(), units.end());
        // size_t may be wider than the hash, so only the low 32 bits are compared, as unsigned
        // values.
        EXPECT_EQ(static_cast<std::uint32_t>(HashWideString(text)), static_cast<std::uint32_t>(expected))
            << plat::ToUtf8(text);
    }
    EXPECT_NE(HashWideString(L"Banner 1"), HashWideString(L"Banner 2"));
}

TEST(DefaultResolutionForQuality, FollowsTheQualityTable)
{
    constexpr int k300 = 2, k400 = 3, k600 = 4;
    // PRINT_QUALITY_ENUM values 0 to 34 in order.
    const int expected[] = {
        k300, k300, k300, k600, k300, k600, k600, k300, k300, k300, // 0-9
        k600, k600, k300, k300, k300, k300, k300, k600, k600, k600, // 10-19
        k600, k600, k600, k300, k600, k600, k400, k400, k400, k400, // 20-29
        k300, k300, k300, k300, k300,                               // 30-34
    };
    for (int quality = 0; quality < 35; ++quality)
        EXPECT_EQ(DefaultResolutionForQuality(quality), expected[quality]) << quality;
    // Values on either side of the table fall back to the same result as quality 0.
    EXPECT_EQ(DefaultResolutionForQuality(99), k300);
    EXPECT_EQ(DefaultResolutionForQuality(-1), k300);
}

} // namespace
