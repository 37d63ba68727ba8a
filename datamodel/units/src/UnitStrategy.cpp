/*
 * Each strategy picks the stored size for its unit, except DelvoStrategy, which derives its size
 * from microns.
 */
#include "units/UnitStrategy.h"

#include "units/StandardFormat.h"

FormatSize MicronStrategy::SizeOf(const StandardFormat& format) const { return format.GetSizeInMicrons(); }

FormatSize Inch_100_Strategy::SizeOf(const StandardFormat& format) const
{
    return format.GetSizeInHundredthInches();
}

FormatSize PointStrategy::SizeOf(const StandardFormat& format) const { return format.GetSizeInPoints(); }

FormatSize DelvoStrategy::SizeOf(const StandardFormat& format) const
{
    const FormatSize& microns = format.GetSizeInMicrons();
    // One unit is 100 microns, so 210000 becomes 2100.
    return { microns.width / 100.0, microns.length / 100.0 };
}
