/*
 * Judges one layout candidate at a time: it turns the page for the piece, checks the range's size,
 * fits the image, checks the corner and places the result, then measures waste and clipping. Each
 * stage fills fields of the candidate that later stages read, so the order in evaluate is fixed. A
 * rejected candidate may be left partly filled. The free functions at the top turn angles, corners
 * and margins in step with each other, in quarter turns.
 */
#include "ab/CandidateEvaluator.h"

#include "ab/Codes.h"
#include "ab/DeviceAlignment.h"
#include "ab/GridFunctions.h"
#include "ab/ImageFit.h"
#include "ab/LayoutCandidate.h"
#include "ab/MediaCatalog.h"

#include <cmath>

namespace ab {
namespace {

// The added 4 makes negative angles work: -90 gives -1, then 3 quarter turns. Angles are expected
// in multiples of 90, as the division drops the rest.
int QuarterTurns(std::int32_t by) { return ((by / 90) % 4 + 4) % 4; }

} // namespace

std::int32_t TurnAngle(std::int32_t angle, std::int32_t by) { return ((angle + by) % 360 + 360) % 360; }

// One quarter turn follows the cycle 120, 122, 123, 121 and back to 120. An unknown code becomes
// kNoCorner, but only when there is at least one turn to make.
std::int32_t TurnCorner(std::int32_t corner, std::int32_t by)
{
    for (int i = 0; i < QuarterTurns(by); ++i) {
        switch (corner) {
        case 120: corner = 122; break;
        case 121: corner = 120; break;
        case 122: corner = 123; break;
        case 123: corner = 121; break;
        default: corner = code::kNoCorner; break;
        }
    }
    return corner;
}

// Rotates four bits right by one per quarter turn, the lowest bit coming back as 8. So 1 becomes
// 8, 4, 2 and 1 again, the same cycle that TurnCorner follows for its codes.
std::int32_t TurnCornerBits(std::int32_t bits, std::int32_t by)
{
    for (int i = 0; i < QuarterTurns(by); ++i)
        bits = (bits & 1) ? ((bits >> 1) | 8) : ((bits >> 1) & 7);
    return bits;
}

// A turn of 90 carries the top margin to the left side, 270 carries it to the right, and 180 swaps
// opposite sides.
Margins TurnMargins(const Margins& m, std::int32_t by)
{
    switch (TurnAngle(0, by)) {
    case 90: return { m.right, m.left, m.top, m.bottom };
    case 180: return { m.bottom, m.top, m.right, m.left };
    case 270: return { m.left, m.right, m.bottom, m.top };
    default: return m;
    }
}

CandidateEvaluator::CandidateEvaluator(const SubFlowSettings& settings, const SubFlowGeometry& geometry,
    const MediaCatalog& catalog, const Margins& deviceMargins, bool lengthCheck)
    : m_scaleType(settings.scaleType)
    , m_fitMode(settings.fitMode)
    , m_imageSize(settings.imageSize)
    , m_lengthTolerance(settings.lengthTolerance)
    , m_sizeTolerance(settings.sizeTolerance)
    , m_leadingEdge(settings.leadingEdge)
    , m_trailingEdge(settings.trailingEdge)
    , m_extra180(settings.extra180)
    , m_tallPageTurn(settings.tallPageTurn)
    , m_widePageTurn(settings.widePageTurn)
    , m_tallPageTurn2(settings.tallPageTurn2)
    , m_widePageTurn2(settings.widePageTurn2)
    , m_lengthRangeOption(settings.lengthRangeOption)
    , m_mediaSourceKind(settings.mediaSourceKind)
    , m_requestOption(settings.requestOption)
    , m_geometry(geometry)
    , m_catalog(catalog)
    , m_deviceMargins(deviceMargins)
    , m_lengthCheck(lengthCheck)
{
}

// At 90 or 270 the net sides change places before margins are added, and the whitespace follows
// the turned shape. A net image of 500 by 700 at 90 with no margins needs width 700 and length
// 500, which is wide. Equal sides in the result count as wide.
RequiredMedia CandidateEvaluator::requiredMedia(const ImageSize& image, std::int32_t angle, const Margins& extra) const
{
    const double nw = image.GetScaledNetWidth();
    const double nh = image.GetScaledNetHeight();
    const bool turned = angle == 90 || angle == 270;
    const bool wide = turned ? nw <= nh : nw > nh;
    const Margins& ws = wide ? m_geometry.wideWhitespace : m_geometry.tallWhitespace;
    RequiredMedia req;
    req.width = (turned ? nh : nw) + ws.left + ws.right + extra.left + extra.right;
    req.length = (turned ? nw : nh) + ws.top + ws.bottom + extra.top + extra.bottom;
    req.orientation = req.width >= req.length ? code::kWide : code::kTall;
    return req;
}

// Gives the turn to add for a rotation mode, or 0 when the page already lies as wanted. With
// kMatchPiece, a tall page on a tall piece stays, while on a wide piece it turns by
// m_tallPageTurn.
std::int32_t CandidateEvaluator::RotationFor(std::int32_t mode, std::int32_t required, std::int32_t piece) const
{
    const std::int32_t turn = required == code::kTall ? m_tallPageTurn : m_widePageTurn;
    switch (mode) {
    case code::kTurnOnWidePiece: return piece == code::kTall ? 0 : turn;
    case code::kTurnOnTallPiece: return piece == code::kWide ? 0 : turn;
    case code::kMatchPiece: return required == piece ? 0 : turn;
    case code::kShortEdgeFirst: return required == code::kWide ? m_widePageTurn2 : 0;
    case code::kLongEdgeFirst: return required == code::kTall ? m_tallPageTurn2 : 0;
    default: return -1; // 112 is split into 111 and 110 before it gets here
    }
}

bool CandidateEvaluator::LengthAccepted(LayoutCandidate& c, const RequiredMedia& req) const
{
    const double w = req.width;
    const double l = req.length;
    const double tol = m_lengthTolerance;
    const MediaRange& r = c.range;
    switch (m_fitMode) {
    // The width must agree within the tolerance both ways, and the length must lie in the range
    // widened by it at both ends.
    case code::kFitExact:
        c.lengthDeviation = 0.0;
        return -tol <= r.width - w && r.width - w <= tol && r.maxLength + tol >= l && l >= r.minLength - tol;
    // Nothing is refused here; the squared distance is recorded instead. A range 600 wide with
    // maximum length 842, for a page of 595 by 840 that is not synchronised, gives 25 + 4 = 29.
    case code::kFitNearest: {
        double along = l - r.maxLength;
        if (c.synchronised) {
            if (r.minLength > l)
                along = r.minLength - l;
            else if (c.orientation == code::kTall || r.maxLength >= l)
                along = 0.0;
            else
                along = r.maxLength - l;
        }
        const double across = r.width - w;
        c.lengthDeviation = across * across + along * along;
        return true;
    }
    // The media only has to be large enough, so the range's minimum length plays no part.
    default:
        c.lengthDeviation = 0.0;
        return r.width >= w - tol && r.maxLength + tol >= l;
    }
}

bool CandidateEvaluator::CornerAccepted(LayoutCandidate& c) const
{
    const SizeRuleTable& rules = m_catalog.SizeRules();
    const SizeD piece = c.outputMediaSize;
    std::int32_t answer = 0;
    if (piece.width > piece.height) {
        answer = rules.RuleX(piece.width, m_lengthRangeOption, m_mediaSourceKind, m_requestOption);
    } else if (piece.height > piece.width) {
        answer = rules.RuleY(piece.height, m_lengthRangeOption, m_mediaSourceKind, m_requestOption);
    } else {
        // For a square piece the X rule is asked only when the Y rule gives exactly 0.
        answer = rules.RuleY(piece.height, m_lengthRangeOption, m_mediaSourceKind, m_requestOption);
        if (answer == 0)
            answer = rules.RuleX(piece.width, m_lengthRangeOption, m_mediaSourceKind, m_requestOption);
    }
    // As a bit pattern -1 has every bit set and would match any corner, so it is turned into "no
    // corner" first.
    if (answer == -1)
        answer = 0;
    // When just one of the bits 4 and 8 is set, the two trade places: 5 becomes 9. Both set or
    // both clear stay as they are.
    if (((answer >> 2) & 1) != ((answer >> 3) & 1))
        answer ^= 4 | 8;
    if (m_turnedCornerBits & answer)
        return true;
    // If the corner matches only after a half turn, the candidate is turned to suit. Corner bit 1
    // becomes 4, so an answer of 4 is accepted with 180 added to the rotation.
    if (TurnCornerBits(m_turnedCornerBits, 180) & answer) {
        c.rotation = TurnAngle(c.rotation, 180);
        c.gridPosition = RotateGridCell(c.gridPosition, 180);
        return true;
    }
    return false;
}

bool CandidateEvaluator::evaluate(LayoutCandidate& c)
{
    c.traySheet = c.range.entry.IsSheet();

    // The choice of turn uses the page at its own angle without extra margins; those count only in
    // the second measurement, after the turn.
    const std::int32_t required = requiredMedia(m_imageSize, m_imageSize.GetAngle(), Margins {}).orientation;
    c.rotation = RotationFor(c.rotationMode, required, c.orientation);
    if (c.rotation < 0)
        return false;
    c.finalAngle = TurnAngle(m_imageSize.GetAngle(), c.rotation);

    c.gridPosition = RotateGridCell(m_geometry.gridPosition, c.rotation);
    m_turnedCornerBits = TurnCornerBits(m_geometry.cornerBits, c.rotation);
    m_imageSize.Rotate(c.finalAngle);
    const RequiredMedia req = requiredMedia(m_imageSize, c.finalAngle, c.extraMargins);
    const bool wideImage = m_imageSize.GuardedScaledWidth() >= m_imageSize.GuardedScaledHeight();
    c.whitespace = wideImage ? m_geometry.wideWhitespace : m_geometry.tallWhitespace;

    // A candidate refused for its length leaves m_fitFailed alone, so it is not counted as a
    // failed image fit.
    if (m_lengthCheck && !LengthAccepted(c, req))
        return false;

    ImageFit fit;
    fit.setScaleType(m_scaleType, m_lengthTolerance);
    fit.setDeviceMargins(m_deviceMargins);
    if (!fit.fit(c.range, c.whitespace, c.extraMargins, m_imageSize, c.finalAngle, c.gridPosition,
            m_catalog.UsesDeviceMargins(), m_sizeTolerance)) {
        m_fitFailed = true;
        return false;
    }
    c.scaleX = fit.scaleX();
    c.scaleY = fit.scaleY();
    c.clipped = fit.clipped();
    c.outputMediaSize = fit.outputMediaSize();
    c.minCrops = fit.minCrops();
    c.fittedImageSize = fit.fittedArea();
    c.mediaLength = c.outputMediaSize.height;
    c.mediaArea = c.outputMediaSize.height * c.outputMediaSize.width;

    // Added after the fit because a half turn does not exchange width and height, so the fitted
    // sizes remain valid.
    if (m_extra180) {
        c.rotation = TurnAngle(c.rotation, 180);
        c.gridPosition = RotateGridCell(c.gridPosition, 180);
    }
    if (m_mediaSourceKind != code::kSourcePlain && !CornerAccepted(c)) {
        m_fitFailed = true;
        return false;
    }
    // The extra turn or the corner check may have changed the rotation since the fit. The
    // whitespace is turned by the difference, 0 or 180, so it stays with its side of the page when
    // placed.
    const std::int32_t oldAngle = c.finalAngle;
    c.finalAngle = TurnAngle(m_imageSize.GetAngle(), c.rotation);
    c.whitespace = TurnMargins(c.whitespace, c.finalAngle - oldAngle);

    DeviceAlignment alignment;
    alignment.SetDeviceMargins(m_deviceMargins, m_catalog.UsesDeviceMargins());
    alignment.SetEdges(m_leadingEdge, m_trailingEdge);
    const bool placed = alignment.Place(c.fittedImageSize, c.outputMediaSize, c.whitespace, c.extraMargins, c.minCrops,
        c.gridPosition, c.scaleX, c.finalAngle, c.synchronised ? code::kCutSynchro : code::kCutStandard, c.traySheet, 0.0);
    if (!placed) {
        // Nothing of a refused placement may be measured: the candidate does not fit.
        m_fitFailed = true;
        return false;
    }
    const Margins mm = alignment.GetMediaMargins();
    const Margins clip = alignment.GetImageClip();

    const SizeD piece = c.outputMediaSize;
    const SizeD fitted = c.fittedImageSize;
    // Waste is the area of the margins: side strips over the inner height plus top and bottom
    // strips over the full width, so corners count once. A 600 by 900 piece with margins of 10
    // gives 880 × 20 + 20 × 600 = 29600.
    if (std::fabs(piece.height - fitted.height) < m_lengthTolerance && std::fabs(piece.width - fitted.width) < m_lengthTolerance)
        c.waste = 0.0;
    else
        c.waste = (piece.height - mm.top - mm.bottom) * (mm.left + mm.right) + (mm.top + mm.bottom) * piece.width;
    c.clippedArea = (m_imageSize.GetPageHeight() - clip.top - clip.bottom) * (clip.left + clip.right)
        + m_imageSize.GetPageWidth() * (clip.top + clip.bottom);
    c.corner = TurnCorner(m_geometry.corner, c.rotation);

    // A millionth of the mean side, 0.00075 for 600 by 900. Anything smaller, including a negative
    // remainder, becomes exactly 0, so rounding noise cannot separate otherwise equal candidates.
    const double negligible = (fitted.width + fitted.height) * 0.5 * 0.000001;
    if (negligible > c.waste)
        c.waste = 0.0;
    if (negligible > c.clippedArea)
        c.clippedArea = 0.0;
    // One success clears the failures of earlier candidates evaluated by this object.
    m_fitFailed = false;
    return true;
}

} // namespace ab
