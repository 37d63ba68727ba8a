/*
 * Picks one layout from a list by elimination: each criterion drops the candidates that lose to
 * the best one, and the next criterion sees only the survivors. A criterion is usually a pair of
 * tests handed to keepBest, one that ranks and one that says what ties with the winner. The order
 * of the passes in selectBestCandidate is therefore their order of priority. The caller's list is
 * itself narrowed along the way.
 */
#include "ab/LayoutCandidate.h"

#include "ab/Codes.h"
#include "ab/EngineErrors.h"

#include <algorithm>
#include <cmath>

namespace ab {
namespace {

// Expresses the difference as a share of the mean, times factor, cut towards zero, so that close
// values compare as equal. With factor 1000, 1001 against 1000 gives 0.9995 and so 0, while 1002
// against 1000 gives 1.998 and so 1.
std::int32_t Relative(double a, double b, double factor)
{
    if (a + b == 0.0)
        return 0;
    const double v = std::trunc(2.0 * (a - b) / (a + b) * factor);
    if (std::isnan(v))
        return 0;
    // Converting a double outside the 32-bit range is undefined behaviour, so the value is clamped
    // first; NaN has already been turned into 0.
    return static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

double FittedArea(const LayoutCandidate& c) { return c.fittedImageSize.width * c.fittedImageSize.height; }

bool LeastClippedBetter(const LayoutCandidate& a, const LayoutCandidate& b)
{
    return RelativeDifference(a.clippedArea, b.clippedArea) < 0;
}

bool LeastClippedEquivalent(const LayoutCandidate& a, const LayoutCandidate& e)
{
    // The areas count only if at least one of the two is clipped; two unclipped candidates tie
    // whatever their areas.
    if (a.clipped || e.clipped)
        return RelativeDifference(a.clippedArea, e.clippedArea) == 0;
    return true;
}

bool LeastDeviationBetter(const LayoutCandidate& a, const LayoutCandidate& b)
{
    // With equal fitted areas the smaller medium wins outright, and the length deviation decides
    // only if the media areas match too.
    if (std::fabs(FittedArea(a) - FittedArea(b)) < 0.0001) {
        if (b.mediaArea > a.mediaArea + 0.0001)
            return true;
        if (a.mediaArea > b.mediaArea + 0.0001)
            return false;
    }
    return RelativeDifference(a.lengthDeviation, b.lengthDeviation) < 0;
}

bool LeastDeviationEquivalent(const LayoutCandidate& a, const LayoutCandidate& e)
{
    return RelativeDifference(a.lengthDeviation, e.lengthDeviation) == 0;
}

bool LeastWasteBetter(const LayoutCandidate& a, const LayoutCandidate& b)
{
    return RelativeDifference(a.waste, b.waste) <= 0;
}

bool LeastWasteEquivalent(const LayoutCandidate& a, const LayoutCandidate& e)
{
    return RelativeDifference(a.waste, e.waste) == 0;
}

bool ShortestBetter(const LayoutCandidate& a, const LayoutCandidate& b)
{
    return RelativeDifference(a.mediaLength, b.mediaLength) <= 0;
}

bool ShortestEquivalent(const LayoutCandidate& a, const LayoutCandidate& e)
{
    return RelativeDifference(a.mediaLength, e.mediaLength) == 0;
}

bool SameTray(const LayoutCandidate& a, const LayoutCandidate& e) { return a.traySheet == e.traySheet; }

bool TrayFirstBetter(const LayoutCandidate& a, const LayoutCandidate& b) { return a.traySheet || !b.traySheet; }

bool RollFirstBetter(const LayoutCandidate& a, const LayoutCandidate& b) { return !a.traySheet || b.traySheet; }

bool UnrotatedSquare(const LayoutCandidate& c)
{
    return RelativeDifference(c.outputMediaSize.height, c.outputMediaSize.width) == 0 && c.rotation == 0;
}

bool UnrotatedSquareBetter(const LayoutCandidate& a, const LayoutCandidate& b)
{
    if (UnrotatedSquare(a))
        return true;
    return !UnrotatedSquare(b);
}

bool SameTurn(const LayoutCandidate& a, const LayoutCandidate& e)
{
    return a.rotation == e.rotation && a.orientation == e.orientation;
}

bool NearestKeyBetter(const LayoutCandidate& a, const LayoutCandidate& b)
{
    // Widened before taking the absolute value, because that of the lowest 32-bit integer does not
    // fit in 32 bits.
    return std::abs(std::int64_t(a.keyDistance)) <= std::abs(std::int64_t(b.keyDistance));
}

// The sign counts here although the ranking ignores it: if 2 stands before -2 in the list, 2 stays
// the winner and -2 is dropped.
bool SameKeyDistance(const LayoutCandidate& a, const LayoutCandidate& e) { return a.keyDistance == e.keyDistance; }

} // namespace

std::int32_t RelativeDifference(double a, double b) { return Relative(a, b, 1000.0); }

std::int32_t RelativeDifference5(double a, double b) { return Relative(a, b, 100000.0); }

// A candidate takes over as best whenever better(best, c) is false, so a test that returns true on
// a tie favours the earlier one and a strict test the later one. The second pass compares each
// element with the winner only and keeps the list order. The equivalence must hold between an
// element and itself, or the list could end up empty.
void keepBest(GrowArray<LayoutCandidate>& list, const CandidateTest& better, const CandidateTest& equivalent)
{
    if (list.Empty())
        return;
    LayoutCandidate best = list[0];
    for (const LayoutCandidate& c : list) {
        if (!better(best, c))
            best = c;
    }
    GrowArray<LayoutCandidate> kept;
    for (const LayoutCandidate& e : list) {
        if (equivalent(best, e))
            kept.Append(e);
    }
    list = std::move(kept);
}

LayoutCandidate selectBestCandidate(const SelectionCriteria& criteria, GrowArray<LayoutCandidate>& list,
    bool someClipped, bool catalogRestricted)
{
    if (list.Empty())
        throw Refusal {};
    if (someClipped)
        keepBest(list, LeastClippedBetter, LeastClippedEquivalent);
    if (criteria.fitMode == code::kFitNearest)
        keepBest(list, LeastDeviationBetter, LeastDeviationEquivalent);
    // A wish, not a condition: if no candidate has the requested key, the list stays as it was.
    if (criteria.preferRequestedKey) {
        GrowArray<LayoutCandidate> requested;
        for (const LayoutCandidate& c : list) {
            if (c.range.entry.key.key3 == criteria.requestedKey3)
                requested.Append(c);
        }
        if (!requested.Empty())
            list = std::move(requested);
    }
    if (list.Count() == 1)
        return list[0];

    if (!catalogRestricted) {
        if (criteria.preference == code::kLeastWaste)
            keepBest(list, LeastWasteBetter, LeastWasteEquivalent);
        else if (criteria.preference == code::kShortestMedium)
            keepBest(list, ShortestBetter, ShortestEquivalent);
    } else {
        // With a restricted catalog the waste pass runs whatever the preference, and images taller
        // than wide then win if there are any.
        keepBest(list, LeastWasteBetter, LeastWasteEquivalent);
        GrowArray<LayoutCandidate> tall;
        for (const LayoutCandidate& c : list) {
            if (c.fittedImageSize.height > c.fittedImageSize.width)
                tall.Append(c);
        }
        if (!tall.Empty())
            list = std::move(tall);
    }

    const double s = criteria.scalePercent / 100.0;
    // Ranks by distance from the wanted scale in steps of a hundred-thousandth, then by shorter
    // medium, then by smaller area. If both hit the scale exactly, both distances are 0 and the
    // length decides.
    auto closestScaleBetter = [s](const LayoutCandidate& a, const LayoutCandidate& b) {
        const std::int32_t r = RelativeDifference5(std::fabs(s - a.scaleY), std::fabs(s - b.scaleY));
        if (r != 0)
            return r < 0;
        const std::int32_t length = RelativeDifference(a.mediaLength, b.mediaLength);
        if (length != 0)
            return length < 0;
        return RelativeDifference(a.mediaArea, b.mediaArea) <= 0;
    };
    auto closestScaleEquivalent = [s](const LayoutCandidate& a, const LayoutCandidate& e) {
        return RelativeDifference5(std::fabs(s - a.scaleY), std::fabs(s - e.scaleY)) == 0
            && RelativeDifference(a.mediaArea, e.mediaArea) == 0
            && RelativeDifference(a.mediaLength, e.mediaLength) == 0;
    };
    keepBest(list, closestScaleBetter, closestScaleEquivalent);
    if (criteria.rollOverTray)
        keepBest(list, RollFirstBetter, SameTray);
    else
        keepBest(list, TrayFirstBetter, SameTray);
    keepBest(list, UnrotatedSquareBetter, SameTurn);
    keepBest(list, NearestKeyBetter, SameKeyDistance);
    // What is left ties on the last pass, so list order settles it. The list cannot be empty,
    // since each pass keeps at least its winner.
    return list[0];
}

} // namespace ab
