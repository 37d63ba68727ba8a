/*
 * Translates between the enumerations, format ids and units of the settings and the plain numbers
 * used for layout. Values without a counterpart generally end in InvalidMatchException, into which
 * errors of the format and conversion services are turned, so callers have one failure to handle.
 * Sizes are looked up or converted first and swapped for landscape last.
 */
#include "ab/Converters.h"

#include "ab/LayoutTables.h"

#include "units/ConversionService.h"
#include "settings/CustomPageSize.h"
#include "units/UserDefinedPageSize.h"

#include <cmath>
#include <map>

namespace ab {
namespace {

using E = dm::CEnumerations;

// A key missing from the table is reported as a failed match; no default rotation is returned.
Rotation Lookup(const std::map<int, int>& table, int key)
{
    const auto it = table.find(key);
    if (it == table.end())
        throw InvalidMatchException();
    return static_cast<Rotation>(it->second);
}

const StandardFormat& Format(int formatId)
{
    try {
        return FormatService::GetFormat(formatId);
    } catch (const InvalidFormatID&) {
        throw InvalidMatchException();
    }
}

// Only landscape swaps the two sides; any other orientation value leaves the size as it is.
FormatSize Oriented(FormatSize size, int orientation)
{
    if (orientation == E::ORIENTATION_ENUM_LANDSCAPE)
        return { size.length, size.width };
    return size;
}

// A double truncated to an int; InvalidConversion when that is impossible.
int Truncated(double value)
{
    // The cast drops the fraction, so the lower bound lies one below the smallest int:
    // -2147483648.5 still becomes -2147483648. NaN and infinities are refused because casting them
    // is undefined.
    if (!std::isfinite(value) || value <= -2147483649.0 || value >= 2147483648.0)
        throw ConversionService::InvalidConversion();
    return static_cast<int>(value);
}

// Fractions of a micron are dropped before the conversion, since it is fed whole microns. Both a
// value too large for an int and a refusal by the service leave as InvalidMatchException.
FormatSize PointsOf(double widthMicrons, double lengthMicrons, int orientation)
{
    try {
        const double w = ConversionService::MicronToPoint(Truncated(widthMicrons));
        const double l = ConversionService::MicronToPoint(Truncated(lengthMicrons));
        return Oriented({ w, l }, orientation);
    } catch (const ConversionService::InvalidConversion&) {
        throw InvalidMatchException();
    }
}

} // namespace

// Accepts just the four listed angles; 360 or -90 is not reduced to an equivalent turn but throws.
Rotation RotationOfDegrees(int degrees)
{
    switch (degrees) {
    case 0: return E::ROTATION_ENUM_RO_0;
    case 90: return E::ROTATION_ENUM_RO_90;
    case 180: return E::ROTATION_ENUM_RO_180;
    case 270: return E::ROTATION_ENUM_RO_270;
    default: throw InvalidMatchException();
    }
}

int DegreesOfRotation(int rotation)
{
    switch (rotation) {
    case E::ROTATION_ENUM_RO_0: return 0;
    case E::ROTATION_ENUM_RO_90: return 90;
    case E::ROTATION_ENUM_RO_180: return 180;
    case E::ROTATION_ENUM_RO_270: return 270;
    default: throw InvalidMatchException();
    }
}

int DirectionOfRotation(int rotation)
{
    switch (rotation) {
    case E::ROTATION_ENUM_RO_0: return 150;
    case E::ROTATION_ENUM_RO_90: return 151;
    case E::ROTATION_ENUM_RO_180: return 152;
    case E::ROTATION_ENUM_RO_270: return 153;
    default: throw InvalidMatchException();
    }
}

// Checks only the two ends of the range, so it relies on the alignment values between them being
// consecutive.
int PositionOfAlignment(int alignment)
{
    if (alignment < E::ALIGNMENT_ENUM_TOP_LEFT || alignment > E::ALIGNMENT_ENUM_BOTTOM_RIGHT)
        throw InvalidMatchException();
    return alignment + 10;
}

int DpiOfResolution(int resolution)
{
    switch (resolution) {
    case E::RES_ENUM_RES_200dpi: return 200;
    case E::RES_ENUM_RES_300dpi: return 300;
    case E::RES_ENUM_RES_400dpi: return 400;
    case E::RES_ENUM_RES_600dpi: return 600;
    default: throw InvalidMatchException();
    }
}

Rotation OppositeRotation(int rotation) { return Lookup(Rotate180Map(), rotation); }

Rotation FolderLegendRotation(int legendPosition) { return Lookup(FolderLegendRotationMap(), legendPosition); }

Rotation LegendRotation(int legendPosition) { return Lookup(LegendRotationMap(), legendPosition); }

// The cast cuts the fraction instead of rounding, so 595.9 points would give 595.
int FormatWidthInWholePoints(int formatId) { return static_cast<int>(Format(formatId).GetSize(PointStrategy()).width); }

int FormatLengthInWholePoints(int formatId)
{
    return static_cast<int>(Format(formatId).GetSize(PointStrategy()).length);
}

FormatSize FormatSizeInMicrons(int formatId, int orientation)
{
    return Oriented(Format(formatId).GetSize(MicronStrategy()), orientation);
}

FormatSize FormatSizeInPoints(int formatId, int orientation)
{
    return Oriented(Format(formatId).GetSize(PointStrategy()), orientation);
}

int FormatOfWidth(double points)
{
    try {
        return FormatService::GetFormatByMeasure(points, PointStrategy(), WidthStrategy()).GetId();
    } catch (const FormatServiceException&) {
        throw InvalidMatchException();
    }
}

// Goes through one matching format first, because the service finds formats of the same width from
// a format, not from a measure. If nothing matches the width, it throws and does not return an
// empty list.
std::vector<int> FormatsOfWidth(double points)
{
    try {
        const StandardFormat& found = FormatService::GetFormatByMeasure(points, PointStrategy(), WidthStrategy());
        std::vector<int> ids;
        for (const StandardFormat* f : FormatService::GetFormatsWithSameMeasure(found, PointStrategy(), WidthStrategy()))
            ids.push_back(f->GetId());
        return ids;
    } catch (const FormatServiceException&) {
        throw InvalidMatchException();
    }
}

// Takes points but returns microns. A length that belongs to a known format yields that format's
// own micron length, which avoids the loss of going through points; any other length is converted
// directly.
int CutLengthOfLength(double points)
{
    try {
        const StandardFormat& f = FormatService::GetFormatByMeasure(points, PointStrategy(), LengthStrategy());
        return static_cast<int>(f.GetSize(MicronStrategy()).length);
    } catch (const FormatServiceException&) {
        // Runs inside the handler, so an InvalidConversion raised here is not translated and
        // reaches the caller as it is.
        return ConversionService::PointToMicron(Truncated(points));
    }
}

// Does no conversion, unlike CustomSizeInPoints, which treats the same getters as microns; only
// the orientation is applied.
FormatSize CustomSizeInSourceUnits(const vexa::ICustomPageSize& size, int orientation)
{
    return Oriented({ size.GetWidth(), size.GetLength() }, orientation);
}

FormatSize CustomSizeInSourceUnits(const vexa::IUserDefinedPageSize& size, int orientation)
{
    return Oriented({ size.GetWidth(), size.GetLength() }, orientation);
}

FormatSize CustomSizeInPoints(const vexa::ICustomPageSize& size, int orientation)
{
    return PointsOf(size.GetWidth(), size.GetLength(), orientation);
}

FormatSize CustomSizeInPoints(const vexa::IUserDefinedPageSize& size, int orientation)
{
    return PointsOf(size.GetWidth(), size.GetLength(), orientation);
}

} // namespace ab
