/*
 * Classifies a format by its width in points: 2160 and more is wide, 648 and less is narrow, and a
 * format whose lookup throws FormatServiceException is neither, so both tests can answer false.
 */
#include "ab/FormatWidth.h"

#include "units/FormatService.h"

namespace ab {

double formatWidthInPoints(int formatId) { return FormatService::GetFormat(formatId).GetSize(PointStrategy()).width; }

bool isWideWidth(double points) { return points >= 2160.0; }

bool isNarrowWidth(double points) { return 648.0 >= points; }

bool isWideFormat(int formatId)
{
    try {
        return isWideWidth(formatWidthInPoints(formatId));
    } catch (const FormatServiceException&) {
        return false;
    }
}

bool isNarrowFormat(int formatId)
{
    try {
        return isNarrowWidth(formatWidthInPoints(formatId));
    } catch (const FormatServiceException&) {
        return false;
    }
}

} // namespace ab
