#pragma once
// Translations between the data model's enumerations and micrometre lengths and the
// engine's codes and point lengths. None keeps state; every failure is reported as
// ab::InvalidMatchException.
#include "dm/CEnumerations.h"
#include "units/FormatService.h"
#include "units/FormatSize.h"

#include <exception>
#include <vector>

namespace vexa {
class ICustomPageSize;
class IUserDefinedPageSize;
} // namespace vexa

// Which side of a size the paper-format look-ups compare.
class SideStrategy : public FormatSizeMeasure {
public:
    virtual double Side(const FormatSize& size) const = 0;
    double Measure(const FormatSize& size) const override { return Side(size); }

protected:
    ~SideStrategy() = default;
};

class WidthStrategy final : public SideStrategy {
public:
    double Side(const FormatSize& size) const override { return size.width; }
};

class LengthStrategy final : public SideStrategy {
public:
    double Side(const FormatSize& size) const override { return size.length; }
};

namespace ab {

class InvalidMatchException : public std::exception {
public:
    InvalidMatchException() = default;
    InvalidMatchException(const InvalidMatchException&) = default;
    const char* what() const noexcept override { return "Invalid match requested."; }
};

using Rotation = dm::CEnumerations::ROTATION_ENUM;

// Codes.
Rotation RotationOfDegrees(int degrees);
int DegreesOfRotation(int rotation);
// RO_0..RO_270 -> the calculator's rotation modes 150..153.
int DirectionOfRotation(int rotation);
// ALIGNMENT (0..8) -> the calculator's positions 10..18.
int PositionOfAlignment(int alignment);
// RES_200dpi..RES_600dpi -> dots per inch.
int DpiOfResolution(int resolution);

// Table look-ups.
Rotation OppositeRotation(int rotation);
Rotation FolderLegendRotation(int legendPosition);
Rotation LegendRotation(int legendPosition);

// Paper formats (ids of the paper-format service).
int FormatWidthInWholePoints(int formatId);
int FormatLengthInWholePoints(int formatId);
// Exchanged for LANDSCAPE (1).
FormatSize FormatSizeInMicrons(int formatId, int orientation);
FormatSize FormatSizeInPoints(int formatId, int orientation);
// The first format, by id, exactly that wide in points.
int FormatOfWidth(double points);
// Every format as wide as that one, by id.
std::vector<int> FormatsOfWidth(double points);
// The micrometre length of the first format exactly that long in points; otherwise the
// whole points converted (ConversionService::InvalidConversion beyond the int range).
int CutLengthOfLength(double points);

// Custom and user-defined page sizes (micrometres), exchanged for LANDSCAPE.
FormatSize CustomSizeInSourceUnits(const vexa::ICustomPageSize& size, int orientation);
FormatSize CustomSizeInSourceUnits(const vexa::IUserDefinedPageSize& size, int orientation);
FormatSize CustomSizeInPoints(const vexa::ICustomPageSize& size, int orientation);
FormatSize CustomSizeInPoints(const vexa::IUserDefinedPageSize& size, int orientation);

} // namespace ab
