/*
 * Converts lengths between inches, millimetres, microns and points, parses and formats real
 * numbers, hashes wide strings and maps a print quality to a resolution. Conversions that round to
 * int go through IRound, which throws InvalidConversion when the value is not finite or does not
 * fit, while integer multiplications wrap. Clamped and rounded texts are both written by
 * FormatDouble, so its classic locale and fixed notation hold for them too.
 */
#include "units/ConversionService.h"

#include "plat/Text.h"

#include <boost/lexical_cast.hpp>

#include <cmath>
#include <cstdint>
#include <locale>
#include <sstream>

namespace ConversionService {
namespace {

// Half-way values round away from zero.
double Round(double v)
{
    // NaN must stop here: it fails both range comparisons in IRound and would reach the cast to
    // int, which is undefined for it.
    if (!std::isfinite(v))
        throw InvalidConversion();
    if (v > -0.5 && v < 0.5)
        return 0.0;
    // An exact half keeps the value farther from zero: 2.5 is 0.5 below its ceiling, so 3 stays,
    // while 2.4 is 0.6 below and drops to 2.
    if (v > 0.0) {
        const double c = std::ceil(v);
        return c - v > 0.5 ? c - 1.0 : c;
    }
    const double c = std::floor(v);
    return v - c > 0.5 ? c + 1.0 : c;
}

int IRound(double v)
{
    // Rounding comes before the range check, so 2147483647.4 still fits and 2147483647.5 throws.
    const double r = Round(v);
    if (r > 2147483647.0 || r < -2147483648.0)
        throw InvalidConversion();
    return static_cast<int>(r);
}

// A 32-bit product that wraps as the unchecked conversions do, without signed overflow.
int WrappingProduct(int x, int factor)
{
    return static_cast<int>(static_cast<std::uint32_t>(x) * static_cast<std::uint32_t>(factor));
}

} // namespace

int InchToMicron(double inches) { return IRound(inches * 25400.0); }

double InchToPoint(double inches) { return Round(inches * 72.0); }

// 2147484 mm is already past the int range and wraps to -2147483296 microns instead of throwing.
int MillimeterToMicron(int millimetres) { return WrappingProduct(millimetres, 1000); }

int MillimeterToPoint(double millimetres) { return IRound(millimetres / 25.4 * 72.0); }

double MicronToPointAsReal(int microns) { return microns / 25400.0 * 72.0; }

int MicronToHundredthMillimeter(int microns) { return IRound(microns / 10.0); }

// Rounds to whole hundredths of an inch first: 210000 / 254 = 826.77 becomes 827 and gives 8.27.
double MicronToInch(int microns) { return Round(microns / 254.0) / 100.0; }

int MicronToMillimeter(int microns) { return IRound(microns / 1000.0); }

int MicronToPoint(int microns) { return IRound(microns / 25400.0 * 72.0); }

int MicronToPoint(unsigned microns) { return IRound(microns / 25400.0 * 72.0); }

int PointToMicron(int points) { return IRound(points / 72.0 * 25400.0); }

int HundredthMillimeterToMicron(int hundredths) { return WrappingProduct(hundredths, 10); }

double HundredthMillimeterToMicronAsReal(int hundredths)
{
    return static_cast<double>(WrappingProduct(hundredths, 10));
}

double ParseDouble(const wchar_t* text)
{
    if (!text)
        throw InvalidConversion();
    try {
        // The whole text must be a number; empty text or trailing characters end in
        // InvalidConversion.
        return boost::lexical_cast<double>(std::wstring(text));
    } catch (const boost::bad_lexical_cast&) {
        throw InvalidConversion();
    }
}

std::wstring FormatDouble(double value, int precision)
{
    std::wostringstream out;
    out.imbue(std::locale::classic());
    out.precision(precision);
    out << std::fixed << value;
    return out.str();
}

std::wstring FormatClamped(double value, double minimum, double maximum, double tolerance, int precision)
{
    if (std::isnan(value))
        return {};
    if (minimum <= value && value <= maximum)
        return FormatDouble(value, precision);
    // A miss within the tolerance prints the limit itself, a larger one gives empty text: with
    // minimum 10 and tolerance 0.5, 9.6 prints 10 and 9.4 nothing.
    if (value < minimum)
        return minimum <= value + tolerance ? FormatDouble(minimum, precision) : std::wstring();
    return maximum >= value - tolerance ? FormatDouble(maximum, precision) : std::wstring();
}

std::wstring FormatRounded(double value, int mode, int decimals)
{
    // With 2 decimals, 2.341 gives 2.35 in mode 1 and 2.34 in mode 2; other modes leave the
    // rounding to the stream.
    const double f = std::pow(10.0, decimals);
    double v = value;
    if (mode == 1)
        v = std::ceil(f * value) / f;
    else if (mode == 2)
        v = std::floor(f * value) / f;
    return FormatDouble(v, decimals);
}

} // namespace ConversionService

int HashWideString(const wchar_t* text)
{
    // The 64-bit hash-combine step applied to each UTF-16 unit from seed 0.
    constexpr std::uint64_t m = 0xC6A4A7935BD1E995ULL;
    std::uint64_t h = 0;
    if (text) {
        for (char16_t unit : plat::ToUtf16(text)) {
            std::uint64_t k = static_cast<std::uint64_t>(unit) * m;
            k ^= k >> 47;
            k *= m;
            h ^= k;
            h *= m;
            h += 0xE6546B64ULL;
        }
    }
    // Only the low 32 bits are kept; null text gives 0, as empty text does.
    return static_cast<int>(static_cast<std::uint32_t>(h));
}

int DefaultResolutionForQuality(int quality)
{
    constexpr int kRes300 = 2;
    constexpr int kRes400 = 3;
    constexpr int kRes600 = 4;
    struct Row {
        int quality;
        int resolution;
    };
    // Print quality -> resolution; a quality not listed gives 300 dpi.
    static constexpr Row kRows[] = {
        { 1, kRes300 }, { 2, kRes300 }, { 4, kRes300 }, { 7, kRes300 }, { 8, kRes300 }, { 9, kRes300 },
        { 12, kRes300 }, { 13, kRes300 }, { 14, kRes300 }, { 15, kRes300 }, { 16, kRes300 }, { 23, kRes300 },
        { 33, kRes300 },
        { 26, kRes400 }, { 27, kRes400 }, { 28, kRes400 }, { 29, kRes400 },
        { 3, kRes600 }, { 5, kRes600 }, { 6, kRes600 }, { 10, kRes600 }, { 11, kRes600 }, { 17, kRes600 },
        { 18, kRes600 }, { 19, kRes600 }, { 20, kRes600 }, { 21, kRes600 }, { 22, kRes600 }, { 24, kRes600 },
        { 25, kRes600 },
    };
    for (const Row& row : kRows) {
        if (row.quality == quality)
            return row.resolution;
    }
    return kRes300;
}
