/*
 * Decides how a page is turned on the media. RotationStrategySelector::Create reads the requested
 * rotation, the media deposit, the legend position and the layout, and picks one strategy, testing
 * the folder rules before media saving and productivity. SetRotation stores the chosen turn as the
 * computed value of the IRotation setting, and CheckFoldRotation compares against that value, so
 * it belongs after SetRotation. The folding strategies settle their turn in m_foldRotation while
 * they are constructed.
 */
#include "ab/RotationStrategy.h"

#include "ab/Converters.h"
#include "ab/FormatWidth.h"
#include "ab/PrinterFacts.h"
#include "ab/ScaleStrategy.h"

#include "families/IFinishingSettings.h"
#include "families/ILayoutSettings.h"
#include "families/IMediaSettings.h"
#include "families/IOriginalSettings.h"
#include "roots/IPageSettings.h"
#include "settings/Exceptions.h"
#include "settings/IPrinterConfig.h"
#include "settings/LayoutGeometrySettings.h"
#include "settings/Warning.h"
#include "units/ConversionService.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace ab {

namespace {

using E = dm::CEnumerations;

} // namespace

void RotationStrategy::SetRotation(int rotation, bool extra180)
{
    // The half turn is added before storing, so GetRotationAngle and CheckFoldRotation see the
    // final rotation.
    if (extra180)
        rotation = OppositeRotation(rotation);
    m_rotation->setComputedValue(static_cast<E::ROTATION_ENUM>(rotation));
}

int RotationStrategy::GetRotationAngle() const { return DegreesOfRotation(m_rotation->getComputedValue()); }

void RotationStrategy::CheckFoldRotation(int mediaDeposit, bool foldOption, int legendPosition)
{
    // Cleared before the early return, so a flag left by an earlier page does not survive when the
    // fold check does not apply.
    m_warnings->clearFlags(kFoldRotationNotApplied);
    if (mediaDeposit != E::MEDIA_DEPOSIT_ENUM_FOLDER || !foldOption
        || legendPosition == E::LEGEND_POSITION_ENUM_DONT_CARE)
        return;
    const Rotation legend = FolderLegendRotation(legendPosition);
    // The turn the folder needs is recorded as the secondary rotation even when it equals the
    // computed one; the warning is raised just for a difference.
    m_rotation->setSecondaryRotation(legend);
    if (m_rotation->getComputedValue() != legend)
        m_warnings->setFlags(kFoldRotationNotApplied);
}

int AutoRotationForProductive::GetRotationMode(double width, double height) const
{
    // Testing the longer side means that both orientations of the page fit. With a limit of 900, a
    // 600 by 800 page gives 115 and a 600 by 1000 page gives 114.
    return std::max(width, height) <= m_maxPageWidth ? 115 : 114;
}

// Compares the sides as they lie after the turn: at 90 and 270 degrees width and height change
// places. A page 800 wide and 600 high gives 115 at 0 degrees and 114 at 90. A square page gives
// 115 for each of the four turns, and a rotation that is none of them gives 114.
int RotationModeForTurn(int rotation, double width, double height)
{
    switch (rotation) {
    case E::ROTATION_ENUM_RO_0:
    case E::ROTATION_ENUM_RO_180: return height <= width ? 115 : 114;
    case E::ROTATION_ENUM_RO_90:
    case E::ROTATION_ENUM_RO_270: return width <= height ? 115 : 114;
    default: return 114;
    }
}

int ExplicitRotation::GetRotationMode(double width, double height) const
{
    return RotationModeForTurn(m_rotation->getValue(), width, height);
}

int ExplicitRotation::GetRotationDirection() const { return DirectionOfRotation(m_rotation->getValue()); }

int AutoRotationForFolding::GetRotationMode(double width, double height) const
{
    return RotationModeForTurn(m_foldRotation, width, height);
}

int AutoRotationForFolding::GetRotationDirection() const { return DirectionOfRotation(m_foldRotation); }

// The second argument is ignored: a fold rotation is stored exactly as passed, without the extra
// half turn that RotationStrategy::SetRotation can add.
void AutoRotationForFolding::SetRotation(int rotation, bool)
{
    m_rotation->setComputedValue(static_cast<E::ROTATION_ENUM>(rotation));
}

AutoRotationForFoldingBasedOnLegendPosition::AutoRotationForFoldingBasedOnLegendPosition(vexa::IRotation* rotation,
    int legendPosition, vexa::IWarning* warnings)
    : AutoRotationForFolding(rotation, warnings)
{
    m_foldRotation = LegendRotation(legendPosition);
}

AutoRotationForFoldVarnfoldType::AutoRotationForFoldVarnfoldType(vexa::IRotation* rotation, int legendPosition,
    vexa::IWarning* warnings)
    : AutoRotationForFolding(rotation, warnings)
{
    m_foldRotation = FolderLegendRotation(legendPosition);
}

// Derives the fold rotation from the drawing method, the size of the scaled page and the limits of
// the printer. It also writes the page value, so constructing this strategy changes the page
// settings. For a method other than DIN, AFNOR or ERICSSON it returns at once, leaving the page
// value and the base class's m_foldRotation as they were.
AutoRotationForFoldingBasedOnDrawingMethod::AutoRotationForFoldingBasedOnDrawingMethod(vexa::IRotation* rotation,
    vexa::IPrinterConfig& config, int foldMethod, const ScaleStrategy& scale, int mediaSize, vexa::IPageSettings& page)
    : AutoRotationForFolding(rotation, page.GetWarnings())
{
    if (foldMethod != E::DRAWING_METHOD_ENUM_DIN && foldMethod != E::DRAWING_METHOD_ENUM_AFNOR
        && foldMethod != E::DRAWING_METHOD_ENUM_ERICSSON)
        return;
    // 1 is the starting value; the wide AFNOR case below replaces it with 2.
    page.SetPageValue(1);
    const double width = scale.GetScaleFactor() * scale.GetImageWidth();
    const bool narrow = isNarrowFormat(mediaSize);
    const bool wide = isWideFormat(mediaSize);
    try {
        // Converts microns to points, the unit of the page width: 25400 microns are one inch, or
        // 72 points. A minimum cut of 210000 gives about 595.3, so under DIN a page 500 points
        // wide, neither narrow nor over the limit, stays at 0 and one 842 wide turns to 270.
        const double shortestCut = config.GetMinCutLength() / 25400.0 * 72.0;
        // PrintSystemLength gives 0 when there is no print system configuration; a page of
        // positive height then counts as over the limit.
        const double limit = std::round(ConversionService::InchToPoint(PrintSystemLength(config)));
        const double height = scale.GetPageHeight();
        switch (foldMethod) {
        case E::DRAWING_METHOD_ENUM_AFNOR:
            // A page counts as wide by its media format, or by its scaled width provided it is not
            // wider than it is high. This test precedes the narrow one, so it wins if both hold.
            if (wide || (isWideWidth(width) && width <= scale.GetScaleFactor() * scale.GetImageHeight())) {
                page.SetPageValue(2);
                m_foldRotation = E::ROTATION_ENUM_RO_180;
            } else if (narrow) {
                m_foldRotation = E::ROTATION_ENUM_RO_0;
            } else {
                m_foldRotation = width < shortestCut ? E::ROTATION_ENUM_RO_0 : E::ROTATION_ENUM_RO_270;
            }
            break;
        case E::DRAWING_METHOD_ENUM_DIN:
            if (height > limit || narrow)
                m_foldRotation = E::ROTATION_ENUM_RO_0;
            else
                m_foldRotation = width < shortestCut ? E::ROTATION_ENUM_RO_0 : E::ROTATION_ENUM_RO_270;
            break;
        default: // ERICSSON
            // Height is tested before the narrow format, so a narrow page over the limit gets 180
            // here, while DIN gives it 0.
            if (height > limit)
                m_foldRotation = E::ROTATION_ENUM_RO_180;
            else if (narrow)
                m_foldRotation = E::ROTATION_ENUM_RO_0;
            else
                m_foldRotation = shortestCut <= width ? E::ROTATION_ENUM_RO_90 : E::ROTATION_ENUM_RO_0;
            break;
        }
    } catch (const ConversionService::InvalidConversion&) {
        // Without a usable conversion the limits cannot be compared, so the page stays unturned.
        m_foldRotation = E::ROTATION_ENUM_RO_0;
    }
}

// Returns an object made with new, which the caller has to delete, or nullptr when memory runs
// out, a value has no match or a needed object is not found. Callers must test for nullptr.
RotationStrategy* RotationStrategySelector::Create(vexa::IRotation* rotation, vexa::IPrinterConfig& config,
    vexa::IPageSettings& page, const ScaleStrategy& scale)
{
    try {
        const int r = rotation->getValue();
        vexa::IFinishingSettings& finishing = *page.GetFinishingSettings();
        const int deposit = finishing.getMediaDeposit()->getValue();
        const int legend = page.GetOriginalSettings()->getLegendPosition()->getValue();
        const bool folder = deposit == E::MEDIA_DEPOSIT_ENUM_FOLDER;
        const bool legendGiven = legend != E::LEGEND_POSITION_ENUM_DONT_CARE;
        // Set for each requested rotation, not just the automatic one, so the member also
        // describes pages with an explicit turn.
        m_foldByLegend = folder && ConnectOption1(config) && legendGiven;
        vexa::IWarning* warnings = page.GetWarnings();

        switch (r) {
        case E::ROTATION_ENUM_RO_AUTO: {
            // Tested before m_foldByLegend: when both printer flags are on, LegendRotation decides
            // the turn and not FolderLegendRotation.
            if (folder && DeviceFlag(config) && legendGiven)
                return new AutoRotationForFoldingBasedOnLegendPosition(rotation, legend, warnings);
            if (m_foldByLegend)
                return new AutoRotationForFoldVarnfoldType(rotation, legend, warnings);
            vexa::IFoldDetails* fold = finishing.getFoldDetails();
            // Reached when no legend rule applied. Fold details may be null, and a method of
            // NOT_APPLICABLE falls through to the layout rules just like a missing folder.
            if (folder && fold && fold->getFoldMethod().getValue() != E::DRAWING_METHOD_ENUM_NOT_APPLICABLE)
                return new AutoRotationForFoldingBasedOnDrawingMethod(rotation, config,
                    fold->getFoldMethod().getValue(), scale, page.GetMediaSettings()->getMediaSize()->getValue(),
                    page);
            vexa::ILayoutSettings& layout = *page.GetLayoutSettings();
            // Comes before the rotation behaviour, so a page scaled to the media width is not
            // turned even when media saving is chosen.
            if (layout.getScaleStrategy()->getValue() == E::SCALE_STRATEGY_ENUM_SCALE_TO_MEDIA_WIDTH)
                return new NoRotation(rotation, warnings);
            if (layout.getAutomaticRotationBehavior()->getValue()
                == E::AUTOMATIC_ROTATION_BEHAVIOR_ENUM_MEDIA_SAVING)
                return new AutoRotationForMediaSaving(rotation, warnings);
            return new AutoRotationForProductive(rotation, warnings, config.GetMaxPageWidth());
        }
        case E::ROTATION_ENUM_RO_SHORT_EDGE_FIRST: return new ShortEdgeFirstRotation(rotation, warnings);
        case E::ROTATION_ENUM_RO_LONG_EDGE_FIRST: return new LongEdgeFirstRotation(rotation, warnings);
        default: return new ExplicitRotation(rotation, warnings);
        }
    } catch (const std::bad_alloc&) {
    } catch (const InvalidMatchException&) {
    } catch (const vexa::ObjectNotFoundInCollection&) {
    }
    return nullptr;
}

} // namespace ab
