/*
 * Works out how far a page must be turned and what size it has afterwards without its margins. The
 * angle comes from a fixed mode, from the page's shape or from a cut table, and an optional half
 * turn is added last. Results are stored only once everything has succeeded, so a refused call
 * leaves the earlier ones in place.
 */
#include "ab/CorrectedSize.h"

#include "ab/Codes.h"
#include "ab/CutTable.h"
#include "ab/EngineErrors.h"

#include <cmath>

namespace ab {

// The result of Compute is not passed on here, while a Refusal for an unknown mode does leave the
// constructor.
CorrectedSize::CorrectedSize(const SizeD& pageSize, const WholeMargins& margins, std::int32_t rotationMode,
    bool extra180, std::int32_t tallPageDirection, std::int32_t widePageDirection, const CutTable* cutTable,
    std::int32_t mediaSourceKind, std::int32_t mediaRequestOption)
{
    Compute(pageSize, margins, rotationMode, extra180, tallPageDirection, widePageDirection, cutTable,
        mediaSourceKind, mediaRequestOption);
}

bool CorrectedSize::Compute(const SizeD& pageSize, const WholeMargins& margins, std::int32_t rotationMode,
    bool extra180, std::int32_t tallPageDirection, std::int32_t widePageDirection, const CutTable* cutTable,
    std::int32_t mediaSourceKind, std::int32_t mediaRequestOption)
{
    const bool valid = pageSize.width > 0.0 && pageSize.height > 0.0 && std::isfinite(pageSize.width)
        && std::isfinite(pageSize.height) && margins.top >= 0 && margins.bottom >= 0 && margins.left >= 0
        && margins.right >= 0;
    if (rotationMode == code::kRotateByCutTable && mediaSourceKind != code::kSourcePlain && !cutTable)
        return false;
    if (!valid)
        return false;

    // Widening the first margin makes the sum a double, so two large integers cannot overflow.
    const double netWidth = pageSize.width - (double(margins.left) + margins.right);
    const double netHeight = pageSize.height - (double(margins.top) + margins.bottom);
    const bool wider = pageSize.width > pageSize.height;
    const bool taller = pageSize.height > pageSize.width;
    const std::int32_t tallTurn = tallPageDirection == code::kTallTurn90 ? 90 : 270;
    const std::int32_t wideTurn = widePageDirection == code::kWideTurn90 ? 90 : 270;

    std::int32_t angle = 0;
    switch (rotationMode) {
    case code::kRotate0: angle = 0; break;
    case code::kRotate90: angle = 90; break;
    case code::kRotate180: angle = 180; break;
    case code::kRotate270: angle = 270; break;
    case code::kRotateWidePage: angle = wider ? wideTurn : 0; break;
    case code::kRotateTallPage: angle = taller ? tallTurn : 0; break;
    case code::kRotateByCutTable:
        // With a plain source the table may be missing, and the angle then stays 0.
        if (cutTable) {
            const SizeD net { netWidth, netHeight };
            // A square page is neither wider nor taller, so it asks for the portrait corner and,
            // if there is none, takes the wide-page turn.
            const std::int32_t decision = wider ? cutTable->LandscapeCorner(net, mediaRequestOption)
                                                : cutTable->PortraitCorner(net, mediaRequestOption);
            if (decision == code::kNoCorner)
                angle = taller ? tallTurn : wideTurn;
        }
        break;
    default:
        throw Refusal {};
    }
    if (extra180)
        angle = (angle + 180) % 360;

    m_pageWidth = pageSize.width;
    m_pageHeight = pageSize.height;
    m_angle = angle;
    // A quarter turn swaps the net sides: a 600 by 800 page with margins of 10 all round is 580 by
    // 780, and 780 by 580 at 90 degrees.
    const bool turned = angle == 90 || angle == 270;
    m_width = turned ? netHeight : netWidth;
    m_height = turned ? netWidth : netHeight;
    m_margins = margins;
    return true;
}

} // namespace ab
