#pragma once
// Conversions between the units of lengths, decimal text, and two small helpers.
// Integer results round half-way values away from zero. Every function is pure.
#include <exception>
#include <string>

namespace ConversionService {

class InvalidConversion : public std::exception {
public:
    const char* what() const noexcept override { return "invalid conversion"; }
};

// Conversions marked "throws" raise InvalidConversion for a non-finite value and, for an
// int result, for a rounded value outside the 32-bit range.
int InchToMicron(double inches);              // throws
double InchToPoint(double inches);            // throws
int MillimeterToMicron(int millimetres);      // unchecked 32-bit product
int MillimeterToPoint(double millimetres);    // throws
double MicronToPointAsReal(int microns);
int MicronToHundredthMillimeter(int microns);
double MicronToInch(int microns);             // two decimals
int MicronToMillimeter(int microns);
int MicronToPoint(int microns);
int MicronToPoint(unsigned microns);
int PointToMicron(int points);                // throws
int HundredthMillimeterToMicron(int hundredths); // unchecked 32-bit product
double HundredthMillimeterToMicronAsReal(int hundredths);

// The whole text as a decimal number (classic locale, no blanks); throws InvalidConversion.
double ParseDouble(const wchar_t* text);
// Fixed-point text with exactly `precision` digits after the point.
std::wstring FormatDouble(double value, int precision);
// The text of a value in [minimum, maximum]; a value just outside (within the tolerance)
// snaps to the nearer bound, one further out (or NaN) gives the empty text.
std::wstring FormatClamped(double value, double minimum, double maximum, double tolerance, int precision);
// The value rounded up (mode 1) or down (mode 2) to `decimals` places; other modes do not round.
std::wstring FormatRounded(double value, int mode, int decimals);

} // namespace ConversionService

// A 32-bit value of a text, from its UTF-16 code units; null counts as empty.
int HashWideString(const wchar_t* text);

// The printing resolution (a RES_ENUM value) that a print quality (PRINT_QUALITY_ENUM value) implies.
int DefaultResolutionForQuality(int quality);
