/*
 * Finds the media on which a job can be laid out, one sub-flow for each way of requesting media:
 * automatic, by roll or by sheet size, with standard or synchronised cuts. Each run method settles
 * the request, substituting a larger width or size where needed, turns the matching catalog
 * entries into ranges and passes them to evaluateRanges. That builds candidates, lets the
 * sub-flow's prepareCandidate complete them and collects the accepted ones in m_candidates. A
 * request that cannot be met can end in a thrown Refusal, so callers must handle that besides the
 * returned result.
 */
#include "ab/SubFlowType.h"

#include "ab/CandidateEvaluator.h"
#include "ab/Codes.h"
#include "ab/EngineErrors.h"
#include "ab/GridFunctions.h"

#include <algorithm>

namespace ab {

// The request is kept a second time because substitution overwrites the one in m_settings;
// StandardRollSubFlow still needs the width first asked for.
SubFlowType::SubFlowType(const SubFlowGeometry& geometry, const SubFlowSettings& settings)
    : m_geometry(geometry)
    , m_settings(settings)
    , m_givenRequest(settings.mediaRequest)
{
}

// Clears the margins and the substitution mark but not m_candidates, so accepted candidates
// accumulate over repeated runs.
void SubFlowType::resetOutput()
{
    m_extraMarginsA = {};
    m_extraMarginsB = {};
    m_substituted = false;
}

GrowArray<MediaEntry> SubFlowType::filterEntries() const
{
    // Filters by media key, not by width or size; the run methods narrow the result themselves.
    return m_settings.catalog.FilterEntries(m_settings.mediaRequest.key, m_settings.ignoreKey3);
}

MediaRange SubFlowType::rangeOf(const MediaEntry& entry) const
{
    return MediaRange::fromEntry(entry, m_settings.leadingEdge, m_settings.trailingEdge);
}

// Spreads the surplus width according to the grid position and makes the wider roll the current
// request. For 841 requested and 914 found, the slack to place is 73. Both margin sets are equal,
// so it does not matter which one prepareCandidate uses.
void SubFlowType::substituteRoll(std::int32_t substituteWidth, std::int32_t requestedWidth)
{
    m_extraMarginsA = GridSlack(substituteWidth - requestedWidth, 0.0, m_geometry.gridPosition);
    m_extraMarginsB = m_extraMarginsA;
    // Copied out first, because SetRoll changes the request that the key is read from.
    const MediaKey key = m_settings.mediaRequest.key;
    if (!m_settings.mediaRequest.SetRoll(substituteWidth, key))
        throw Refusal {};
}

// Returns 2 when at least one candidate was accepted, 1 when none was but the evaluator reported a
// failed fit, and 0 otherwise, which includes an empty list of ranges.
std::int32_t SubFlowType::evaluateRanges(const GrowArray<MediaRange>& ranges, bool lengthCheck)
{
    const MediaCatalog& catalog = m_settings.catalog;
    CandidateEvaluator evaluator(m_settings, m_geometry, catalog, catalog.GetDeviceMargins(), lengthCheck);
    const std::int32_t mode = m_settings.rotationMode;
    // Media saving has no fixed turn, so each range is tried with both rotation modes and may
    // yield two candidates.
    const int passes = mode == code::kMediaSaving ? 2 : 1;
    std::int32_t result = 0;
    for (const MediaRange& range : ranges) {
        for (int pass = 0; pass < passes; ++pass) {
            LayoutCandidate candidate;
            candidate.rotationMode = mode != code::kMediaSaving ? mode
                : pass == 0                                     ? code::kTurnOnTallPiece
                                                                : code::kTurnOnWidePiece;
            candidate.range = range;
            // Orientation and margins must be in place before the evaluator sees the candidate.
            prepareCandidate(candidate, range);
            if (evaluator.evaluate(candidate)) {
                m_candidates.Append(candidate);
                result = 2;
            } else if (result == 0) {
                // Just a result of 0 may change here, so a later rejection cannot undo an earlier
                // success or fit failure.
                result = evaluator.fitFailed() ? 1 : 0;
            }
        }
    }
    return result;
}

// --- standard cut ---------------------------------------------------------------

std::int32_t StandardAutoSubFlow::run()
{
    resetOutput();
    GrowArray<MediaRange> ranges;
    // No particular width was requested, so each entry is expanded by the standard sizes and no
    // substitution takes place.
    for (const MediaEntry& entry : filterEntries())
        ExpandBySizes(m_settings.sizeList, rangeOf(entry), m_geometry.cutOrientation, ranges);
    return evaluateRanges(ranges, true);
}

void StandardAutoSubFlow::prepareCandidate(LayoutCandidate& c, const MediaRange& range) const
{
    c.orientation = range.orientation();
    c.extraMargins = m_extraMarginsA;
    c.synchronised = false;
}

std::int32_t StandardRollSubFlow::run()
{
    restoreRequest();
    const MediaCatalog& catalog = m_settings.catalog;
    const MediaKey key = m_settings.mediaRequest.key;
    const std::int32_t requested = m_settings.mediaRequest.rollWidth;
    if (catalog.HasWidth(requested, key, m_settings.ignoreKey3)) {
        // The width is in the catalog, so margins left by an earlier substitution must go.
        resetOutput();
    } else if (m_settings.substitutionOption != code::kNeverSubstitute) {
        // If substitution is forbidden this step is skipped; the request then matches no roll
        // below and ends in Refusal.
        const std::int32_t wider = catalog.NextWiderWidth(requested, key, m_settings.ignoreKey3);
        m_substituted = true;
        substituteRoll(wider, requested);
    }

    GrowArray<MediaEntry> rolls;
    for (const MediaEntry& entry : filterEntries()) {
        // Compared with the current request, which after a substitution holds the wider roll.
        if (entry.width == m_settings.mediaRequest.rollWidth)
            rolls.Append(entry);
    }
    if (rolls.Empty())
        throw Refusal {};

    GrowArray<MediaRange> ranges;
    if (!m_substituted) {
        for (const MediaEntry& entry : rolls)
            ExpandBySizes(m_settings.sizeList, rangeOf(entry), m_geometry.cutOrientation, ranges);
    } else {
        // Piece lengths are those of the standard sizes of the width asked for.
        MediaEntry reference;
        // A made-up roll of the original width, from length 1 up to the catalog maximum. Expanding
        // it gives the standard lengths that belong to the requested width; expanding the wider
        // roll would give those of another size.
        reference.width = m_givenRequest.rollWidth;
        reference.minLength = 1;
        reference.maxLength = catalog.GetMaxLength();
        reference.key = m_givenRequest.key;
        reference.kind = MediaEntry::kRoll;
        reference.usable = true;
        GrowArray<MediaRange> standard;
        ExpandBySizes(m_settings.sizeList, rangeOf(reference), m_geometry.cutOrientation, standard);
        for (const MediaEntry& entry : rolls) {
            const MediaRange range = rangeOf(entry);
            for (const MediaRange& s : standard) {
                // A standard length longer than this medium can deliver is skipped.
                if (s.maxLength > range.maxLength)
                    continue;
                // Copied because the same range is used again for the next standard length.
                MediaRange copy = range;
                if (entry.IsRoll())
                    copy.setFixedLength(s.maxLength);
                ranges.Append(copy);
            }
        }
    }
    return evaluateRanges(ranges, true);
}

void StandardRollSubFlow::prepareCandidate(LayoutCandidate& c, const MediaRange& range) const
{
    // On a substitute roll the media is wider than the piece, so the extra margins enter into the
    // choice of orientation.
    c.orientation = m_substituted ? range.orientationWithMargins(m_extraMarginsA) : range.orientation();
    c.extraMargins = m_extraMarginsA;
    c.synchronised = false;
}

std::int32_t StandardSizeSubFlow::run()
{
    restoreRequest();
    const std::int32_t w = m_settings.mediaRequest.sheetWidth;
    const std::int32_t l = m_settings.mediaRequest.sheetLength;
    // Sizes outside the standard list are refused before any substitution is considered; Holds
    // accepts the sheet either way round.
    if (!m_settings.sizeList.Holds(w, l))
        throw Refusal {};

    const SizeRuleTable& rules = m_settings.catalog.SizeRules();
    // Size rules restrict grouped sources alone, and there it is enough that one of the two sides
    // is covered.
    bool allowed = true;
    if (m_settings.mediaSourceKind == code::kSourceGrouped) {
        allowed = rules.Covers(w, m_settings.requestOption, m_settings.lengthRangeOption)
            || rules.Covers(l, m_settings.requestOption, m_settings.lengthRangeOption);
    }
    const GrowArray<MediaEntry> entries = filterEntries();
    const std::int32_t co = m_geometry.cutOrientation;
    const bool present = std::any_of(
        entries.begin(), entries.end(), [&](const MediaEntry& e) { return rangeOf(e).matchesSheet(w, l, co); });
    if (!(present && allowed)) {
        if (m_settings.substitutionOption == code::kNeverSubstitute)
            throw Refusal {};
        // Replaces the requested sheet, which is why the sizes are read again below instead of
        // reusing w and l.
        substituteSheet(entries, w, l);
    } else {
        resetOutput();
    }

    const std::int32_t sw = m_settings.mediaRequest.sheetWidth;
    const std::int32_t sl = m_settings.mediaRequest.sheetLength;
    GrowArray<MediaRange> ranges;
    for (const MediaEntry& entry : entries) {
        MediaRange range = rangeOf(entry);
        if (!range.matchesSheet(sw, sl, co))
            continue;
        // A roll supplies one side and the cut the other: for a 420 by 594 sheet, a roll 420 wide
        // is cut at 594 and a roll 594 wide at 420.
        if (range.isRoll())
            range.setFixedLength(range.width == sw ? sl : sw);
        ranges.Append(range);
    }
    return evaluateRanges(ranges, false);
}

// Picks the nearest standard size that is large enough and that some entry can carry, measured by
// the sum of the squared surpluses of both sides. Throws Refusal when there is none.
void StandardSizeSubFlow::substituteSheet(const GrowArray<MediaEntry>& entries, std::int32_t w, std::int32_t l)
{
    const SizeRuleTable& rules = m_settings.catalog.SizeRules();
    const SizePair* best = nullptr;
    double bestDistance = 0.0;
    for (const SizePair& pair : m_settings.sizeList.Pairs()) {
        const std::int32_t p0 = pair.first;
        const std::int32_t p1 = pair.second;
        if (!((p1 >= w && p0 >= l) || (p1 >= l && p0 >= w)))
            continue;
        // Chooses which sides to compare. For 210 by 297 requested and a pair with first 420 and
        // second 297, the surpluses are 87 and 123, and the distance is 7569 + 15129 = 22698.
        const bool acrossFirst = p1 < p0 && p1 >= w;
        const double a = acrossFirst ? p1 - w : p1 - l;
        const double b = acrossFirst ? p0 - l : p0 - w;
        const double distance = a * a + b * b;
        // A large enough size is of use just when loaded media accepts it and, for grouped
        // sources, the rules cover the width of that media.
        const bool carried = std::any_of(entries.begin(), entries.end(), [&](const MediaEntry& e) {
            const MediaRange range = rangeOf(e);
            return range.acceptsSheet(p1, p0)
                && (m_settings.mediaSourceKind != code::kSourceGrouped
                    || rules.Covers(range.width, m_settings.requestOption, m_settings.lengthRangeOption));
        });
        // The strict comparison keeps the earlier pair of the list when two are equally near.
        if (carried && (!best || distance < bestDistance)) {
            best = &pair;
            bestDistance = distance;
        }
    }
    if (!best)
        throw Refusal {};

    const std::int32_t p0 = best->first;
    const std::int32_t p1 = best->second;
    double longSide = 0.0;
    double shortSide = 0.0;
    // A square has no long side, so the surpluses follow the order of the pair. Otherwise long is
    // compared with long: 210 by 297 on 420 by 297 leaves 123 on the long side and 87 on the short
    // one.
    if (w == l) {
        longSide = p1 - w;
        shortSide = p0 - w;
    } else {
        longSide = std::max(p0, p1) - std::max(w, l);
        shortSide = std::min(p0, p1) - std::min(w, l);
    }
    m_substituted = true;
    // The two sets hold the same surplus with the sides exchanged; prepareCandidate takes A for
    // tall media and B for the other orientation.
    m_extraMarginsB = GridSlack(longSide, shortSide, m_geometry.gridPosition);
    m_extraMarginsA = GridSlack(shortSide, longSide, m_geometry.gridPosition);
    const MediaKey key = m_settings.mediaRequest.key;
    if (!m_settings.mediaRequest.SetSheet(p1, p0, key))
        throw Refusal {};
}

void StandardSizeSubFlow::prepareCandidate(LayoutCandidate& c, const MediaRange& range) const
{
    c.orientation = range.orientation();
    c.extraMargins = c.orientation == code::kTall ? m_extraMarginsA : m_extraMarginsB;
    c.synchronised = false;
}

// --- synchronised cut ---------------------------------------------------------------

GrowArray<MediaRange> SynchronisedRanges(const GrowArray<MediaEntry>& entries, std::int32_t co, bool rollFlow,
    std::int32_t leadingEdge, std::int32_t trailingEdge)
{
    // Builds one range for each orientation in which an entry can be used, limited to that
    // orientation. With a cut orientation that is not one of the three known ones the result is
    // empty.
    GrowArray<MediaRange> out;
    for (const MediaEntry& entry : entries) {
        const MediaRange range = MediaRange::fromEntry(entry, leadingEdge, trailingEdge);
        auto add = [&](std::int32_t orientation) {
            // Each orientation gets its own copy, since limiting the range for tall pieces must
            // not affect the one for wide pieces.
            MediaRange copy = range;
            copy.limitForOrientation(orientation);
            out.Append(copy);
        };
        const bool tallPieces = range.allowsOrientation(code::kPiecesTall);
        const bool widePieces = range.allowsOrientation(code::kPiecesWide);
        switch (co) {
        case code::kPiecesWide:
            if (widePieces)
                add(code::kWide);
            break;
        case code::kPiecesTall:
            if (tallPieces)
                add(code::kTall);
            break;
        case code::kPiecesBoth:
            // A roll can be cut either way, so both orientations are offered. Other entries
            // outside the roll flow yield a single range, tall when both are possible.
            if (rollFlow || range.isRoll()) {
                if (tallPieces)
                    add(code::kTall);
                if (widePieces)
                    add(code::kWide);
            } else if (tallPieces) {
                add(code::kTall);
            } else if (widePieces) {
                add(code::kWide);
            }
            break;
        default:
            break;
        }
    }
    return out;
}

namespace {

GrowArray<MediaRange> UsableRanges(const GrowArray<MediaRange>& ranges, const SubFlowSettings& settings)
{
    GrowArray<MediaRange> out;
    const SizeRuleTable& rules = settings.catalog.SizeRules();
    for (const MediaRange& range : ranges) {
        // Grouped sources need a size rule that covers the width; for other sources a positive
        // maximum length is enough.
        const bool usable = settings.mediaSourceKind == code::kSourceGrouped
            ? rules.Covers(range.width, settings.requestOption, settings.lengthRangeOption)
            : range.maxLength > 0;
        if (usable)
            out.Append(range);
    }
    return out;
}

} // namespace

std::int32_t SyncroAutoSubFlow::run()
{
    // Restoring the request and resetting the output come first, so that a substitution from an
    // earlier run does not influence this one.
    restoreRequest();
    resetOutput();
    const GrowArray<MediaRange> all = SynchronisedRanges(filterEntries(), m_geometry.cutOrientation, false,
        m_settings.leadingEdge, m_settings.trailingEdge);
    return evaluateRanges(UsableRanges(all, m_settings), true);
}

void SyncroAutoSubFlow::prepareCandidate(LayoutCandidate& c, const MediaRange& range) const
{
    c.orientation = range.orientation();
    c.extraMargins = m_extraMarginsB;
    c.synchronised = true;
}

std::int32_t SyncroRollSubFlow::run()
{
    restoreRequest();
    const MediaCatalog& catalog = m_settings.catalog;
    const MediaKey key = m_settings.mediaRequest.key;
    const std::int32_t requested = m_settings.mediaRequest.rollWidth;
    if (catalog.HasWidth(requested, key, m_settings.ignoreKey3)) {
        resetOutput();
    } else if (m_settings.substitutionOption != code::kNeverSubstitute) {
        const std::int32_t wider = catalog.NextWiderWidth(requested, key, m_settings.ignoreKey3);
        // Must run before the entries are fetched, because the fetch reads the roll width back
        // from the request.
        substituteRoll(wider, requested);
    }
    const GrowArray<MediaEntry> rolls
        = catalog.EntriesOfWidth(m_settings.mediaRequest.rollWidth, key, m_settings.ignoreKey3);
    const GrowArray<MediaRange> all = SynchronisedRanges(
        rolls, m_geometry.cutOrientation, true, m_settings.leadingEdge, m_settings.trailingEdge);
    // Unlike StandardRollSubFlow, an empty list of rolls does not throw here; evaluateRanges then
    // returns 0.
    return evaluateRanges(UsableRanges(all, m_settings), true);
}

void SyncroRollSubFlow::prepareCandidate(LayoutCandidate& c, const MediaRange& range) const
{
    c.orientation = range.orientation();
    // After a substitution these margins carry the surplus width; substituteRoll gives A and B the
    // same value.
    c.extraMargins = m_extraMarginsB;
    c.synchronised = true;
}

} // namespace ab
