/*
 * Collects the settings of a layout and computes it in one run. The setters check their input and
 * store it here, pass it to the helper objects, or both; Calculate() then goes from the corrected
 * size through the image size and the media choice to the placement on the device. The placement
 * getters read what that run left in m_mediaCalculator. The catalog and the tables are held by
 * pointers that the Reset methods replace, and such a pointer is null after a failed allocation,
 * which is why methods test it before use.
 */
#include "ab/LayoutCalculator.h"

#include "ab/Codes.h"
#include "ab/EngineErrors.h"

#include <cmath>
#include <exception>
#include <new>

namespace ab {
namespace {

bool Finite(double v) { return std::isfinite(v); }

// Runs a filling operation; running out of memory refuses it.
template <typename F>
bool Guarded(F&& operation)
{
    // Only bad_alloc becomes false; another exception passes through to the caller.
    try {
        return operation();
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace

LayoutCalculator::LayoutCalculator()
    : m_mediaCatalog(std::make_unique<MediaCatalog>())
    , m_sizeList(std::make_unique<SizeList>())
    , m_cutTable(std::make_unique<CutTable>())
    , m_sizeRuleStaging(std::make_unique<SizeRuleTable>())
    , m_lengthRangeStaging(std::make_unique<LengthRangeTable>())
{
    // The directions are kept here and in m_mediaCalculator; handing over the defaults makes both
    // copies agree before a setter is called.
    m_mediaCalculator.setWidePageTurn(m_widePageDirection);
    m_mediaCalculator.setTallPageTurn(m_tallPageDirection);
    m_mediaCalculator.setWidePageTurn2(m_widePageDirection2);
    m_mediaCalculator.setTallPageTurn2(m_tallPageDirection2);
}

bool LayoutCalculator::SetScalingAndRotation(double scalePercent, std::int32_t rotationMode, bool extra180)
{
    // A percentage, with 100 as full size. The negated comparison also refuses NaN, and since the
    // tests come first, a refused call changes nothing.
    if (!(scalePercent >= 1.0) || !Finite(scalePercent)
        || !code::InBand(rotationMode, code::kRotate0, code::kRotateByCutTable))
        return false;
    m_scalePercent = scalePercent;
    m_mediaCalculator.setSelectionScale(scalePercent);
    m_extra180 = extra180;
    m_rotationMode = rotationMode;
    m_mediaCalculator.setRotationDirectionMode(rotationMode);
    return true;
}

bool LayoutCalculator::SetPageSize(double width, double height)
{
    if (!(width > 0.0) || !(height > 0.0) || !Finite(width) || !Finite(height))
        return false;
    m_pageSize = { width, height };
    return true;
}

bool LayoutCalculator::SetWhitespace(double top, double bottom, double left, double right, bool whitespaceFromDevice,
    bool whitespaceFixed, std::int32_t position)
{
    // Zero is a valid margin. All four sides and the position are checked before anything is
    // stored, so the whitespace is never half updated.
    for (double m : { top, bottom, left, right }) {
        if (!(m >= 0.0) || !Finite(m))
            return false;
    }
    if (!code::InBand(position, code::kAlignmentFirst, code::kAlignmentDefault))
        return false;
    m_whitespace = { top, bottom, left, right };
    m_whitespaceFromDevice = whitespaceFromDevice;
    m_whitespaceFixed = whitespaceFixed;
    m_alignmentPosition = position;
    return true;
}

bool LayoutCalculator::SetImageMargins(std::int32_t top, std::int32_t bottom, std::int32_t left, std::int32_t right)
{
    if (top < 0 || bottom < 0 || left < 0 || right < 0)
        return false;
    m_imageMargins = { top, bottom, left, right };
    return true;
}

// The edges are needed in two places: m_deviceAlignment gets them for the placement, while the
// copies here serve the whitespace step of Calculate() and GetMediaSizeWithEdges().
bool LayoutCalculator::SetEdges(std::int32_t leading, std::int32_t trailing)
{
    m_leadingEdge = leading;
    m_trailingEdge = trailing;
    return m_deviceAlignment.SetEdges(leading, trailing);
}

// The catalog and the alignment each get the margins. A catalog made by ResetMediaCatalog() has
// not received them, so they have to be set again after a reset.
bool LayoutCalculator::SetDeviceMargins(double top, double bottom, double left, double right, bool use)
{
    const Margins margins { top, bottom, left, right };
    if (!m_mediaCatalog || !m_mediaCatalog->SetDeviceMargins(margins, use))
        return false;
    return m_deviceAlignment.SetDeviceMargins(margins, use);
}

bool LayoutCalculator::SetLengthRange(std::int32_t shortest, std::int32_t longest)
{
    return m_mediaCatalog && m_mediaCatalog->SetLengthRange(shortest, longest);
}

bool LayoutCalculator::SetTallPageDirection(std::int32_t c)
{
    if (c != code::kTallTurn90 && c != code::kTallTurn270)
        return false;
    // Calculate() computes the corrected size from this member, while the media choice uses the
    // calculator's copy, so both have to change together.
    m_tallPageDirection = c;
    return m_mediaCalculator.setTallPageTurn(c);
}

bool LayoutCalculator::SetWidePageDirection(std::int32_t c)
{
    if (c != code::kWideTurn90 && c != code::kWideTurn270)
        return false;
    m_widePageDirection = c;
    return m_mediaCalculator.setWidePageTurn(c);
}

bool LayoutCalculator::SetResolution(double pixelsPerPoint)
{
    // A refused value clears the resolution to 0 instead of keeping the previous one.
    if (!(pixelsPerPoint >= 0.0) || !Finite(pixelsPerPoint)) {
        m_devicePixelsPerPoint = 0.0;
        return false;
    }
    m_devicePixelsPerPoint = pixelsPerPoint;
    return true;
}

bool LayoutCalculator::SetFitParameters(double lengthTolerance, std::int32_t cutKind, std::int32_t fitMode,
    std::int32_t substitutionOption, bool keyFlag, std::int32_t scaleType)
{
    // The calculator takes scaleType before substitutionOption and keyFlag, unlike this method.
    // Mixing up the integers would still compile.
    const bool accepted
        = m_mediaCalculator.setFitParameters(lengthTolerance, cutKind, fitMode, scaleType, substitutionOption, keyFlag);
    // Kept for the placement step of Calculate() whether or not the parameters were accepted; the
    // cut table's tolerance changes only on acceptance.
    m_cutKind = cutKind;
    if (accepted && m_cutTable)
        m_cutTable->SetTolerance(lengthTolerance);
    return accepted;
}

bool LayoutCalculator::SetCandidateRotation(std::int32_t mode, bool option)
{
    return m_mediaCalculator.setRotationMode(mode, option);
}

bool LayoutCalculator::SetRollOverTray(bool value)
{
    // Only remembered here; Calculate() passes it on.
    m_rollOverTray = value;
    return true;
}

// The callers fill m_mediaRequest while evaluating the first argument, so the request is complete
// when its address is passed on. If filling it was refused, source kind and option keep their
// earlier values.
bool LayoutCalculator::Request(bool accepted, std::int32_t mediaSourceKind, std::int32_t requestOption,
    std::int32_t cutType, std::int32_t preference)
{
    if (!accepted)
        return false;
    m_mediaSourceKind = mediaSourceKind;
    m_mediaRequestOption = requestOption;
    return m_mediaCalculator.setMediaRequest(&m_mediaRequest, mediaSourceKind, requestOption, cutType, preference);
}

bool LayoutCalculator::RequestAnyRoll(const MediaKey& key, std::int32_t mediaSourceKind, std::int32_t requestOption,
    std::int32_t cutType, std::int32_t preference)
{
    return Request(m_mediaRequest.SetAnyRoll(key), mediaSourceKind, requestOption, cutType, preference);
}

bool LayoutCalculator::RequestRoll(std::int32_t width, const MediaKey& key, std::int32_t mediaSourceKind,
    std::int32_t requestOption, std::int32_t cutType, std::int32_t preference)
{
    return Request(m_mediaRequest.SetRoll(width, key), mediaSourceKind, requestOption, cutType, preference);
}

bool LayoutCalculator::RequestSheet(std::int32_t width, std::int32_t length, const MediaKey& key,
    std::int32_t mediaSourceKind, std::int32_t requestOption, std::int32_t cutType, std::int32_t preference)
{
    return Request(m_mediaRequest.SetSheet(width, length, key), mediaSourceKind, requestOption, cutType, preference);
}

bool LayoutCalculator::AddRoll(std::int32_t width, const MediaKey& key)
{
    return Guarded([&] { return m_mediaCatalog && m_mediaCatalog->AddRoll(width, key); });
}

bool LayoutCalculator::AddSheet(std::int32_t width, std::int32_t length, const MediaKey& key)
{
    return Guarded([&] { return m_mediaCatalog && m_mediaCatalog->AddSheet(width, length, key); });
}

bool LayoutCalculator::AddSize(std::int32_t width, std::int32_t length)
{
    return Guarded([&] { return m_sizeList && m_sizeList->AddSize(width, length); });
}

// The old catalog is freed first. If the new one cannot be made, the pointer stays null, additions
// return false and Calculate() ends with "Device not set". A new catalog has none of the rolls,
// sheets, device margins or length limits given before. Staged ranges and rules survive, but reach
// it only when AddSizeRule() or an accepted range addition hands over the next copy.
bool LayoutCalculator::ResetMediaCatalog()
{
    m_mediaCatalog.reset();
    return Guarded([&] {
        m_mediaCatalog = std::make_unique<MediaCatalog>();
        return true;
    });
}

// After a failed allocation the list stays null and Calculate() ends with "Sizes not set".
bool LayoutCalculator::ResetSizeList()
{
    m_sizeList.reset();
    return Guarded([&] {
        m_sizeList = std::make_unique<SizeList>();
        return true;
    });
}

bool LayoutCalculator::SetTallPageDirection2(std::int32_t c)
{
    if (c != code::kTallTurn90 && c != code::kTallTurn270)
        return false;
    // Passed to the calculator only; the corrected size in Calculate() is computed with the first
    // pair of directions.
    m_tallPageDirection2 = c;
    return m_mediaCalculator.setTallPageTurn2(c);
}

bool LayoutCalculator::SetWidePageDirection2(std::int32_t c)
{
    if (c != code::kWideTurn90 && c != code::kWideTurn270)
        return false;
    m_widePageDirection2 = c;
    return m_mediaCalculator.setWidePageTurn2(c);
}

bool LayoutCalculator::SetCutTolerance(double tolerance)
{
    if (!m_cutTable)
        return false;
    // Replaces the tolerance that SetFitParameters() gave the same table; the later call wins.
    // ResetCutTable() discards it along with the table.
    m_cutTable->SetTolerance(tolerance);
    return true;
}

// Changes the staged table alone. The catalog gets the value with the copy made by the next
// AddSizeRule(), so the tolerance belongs before the rules.
bool LayoutCalculator::SetRuleTolerance(std::int32_t tolerance)
{
    if (!m_sizeRuleStaging)
        return false;
    m_sizeRuleStaging->SetTolerance(tolerance);
    return true;
}

bool LayoutCalculator::SetSizeTolerance(double tolerance)
{
    // The truncation to whole points is only defined within the int range.
    if (!m_sizeRuleStaging || !(tolerance >= 0.0) || !(tolerance < 2147483648.0))
        return false;
    // The staged rules get whole points and the calculator the exact value: 2.9 becomes 2 here and
    // stays 2.9 below.
    m_sizeRuleStaging->SetTolerance(static_cast<std::int32_t>(tolerance));
    return m_mediaCalculator.setSizeTolerance(tolerance);
}

bool LayoutCalculator::SetCornerRequest(std::int32_t c) { return m_mediaCalculator.setCornerRequest(c); }

bool LayoutCalculator::AddLengthRange(std::int32_t low, std::int32_t high, std::int32_t limit)
{
    return Guarded([&] {
        if (!m_lengthRangeStaging || !m_mediaCatalog || !m_lengthRangeStaging->AddRange(low, high, limit))
            return false;
        // The catalog gets a full copy after each accepted range, so it does not depend on the
        // staged table, which ResetLengthRanges() may free. A refused range leaves the catalog as
        // it was.
        m_mediaCatalog->SetLengthRanges(LengthRangeTable(*m_lengthRangeStaging));
        return true;
    });
}

bool LayoutCalculator::AddKeyedLengthRange(std::int32_t key, std::int32_t low, std::int32_t high, std::int32_t limit)
{
    return Guarded([&] {
        if (!m_lengthRangeStaging || !m_mediaCatalog || !m_lengthRangeStaging->AddKeyedRange(key, low, high, limit))
            return false;
        // Plain and keyed ranges share one staged table, so this copy carries the plain ones too.
        m_mediaCatalog->SetLengthRanges(LengthRangeTable(*m_lengthRangeStaging));
        return true;
    });
}

bool LayoutCalculator::AddSizeRule(
    std::int32_t key, std::int32_t valueY, std::int32_t valueX, std::int32_t group, std::int32_t option)
{
    return Guarded([&] {
        if (!m_sizeRuleStaging || !m_mediaCatalog)
            return false;
        // The result is kept rather than acted on at once: the copy goes to the catalog even when
        // the rule is refused, which also delivers a tolerance changed since the last copy.
        const bool added = m_sizeRuleStaging->AddRule(key, valueY, valueX, group, option);
        m_mediaCatalog->SetSizeRules(SizeRuleTable(*m_sizeRuleStaging));
        return added;
    });
}

bool LayoutCalculator::AddCutEntry(std::int32_t width, std::int32_t length, std::int32_t portraitCorner,
    std::int32_t landscapeCorner, std::int32_t key, std::int32_t group, std::int32_t option)
{
    return Guarded([&] {
        return m_cutTable && m_cutTable->AddCutEntry(width, length, portraitCorner, landscapeCorner, key, group, option);
    });
}

bool LayoutCalculator::AddOrientedSheet(std::int32_t a, std::int32_t b, std::int32_t orientation, const MediaKey& key)
{
    return Guarded([&] { return m_mediaCatalog && m_mediaCatalog->AddOrientedSheet(a, b, orientation, key); });
}

bool LayoutCalculator::ResetCutTable()
{
    m_cutTable.reset();
    return Guarded([&] {
        m_cutTable = std::make_unique<CutTable>();
        return true;
    });
}

// Empties the staged table only. The catalog keeps the copy it has until the next AddSizeRule(),
// which replaces it with a table holding just the newly staged rules.
bool LayoutCalculator::ResetSizeRules()
{
    m_sizeRuleStaging.reset();
    return Guarded([&] {
        m_sizeRuleStaging = std::make_unique<SizeRuleTable>();
        return true;
    });
}

// As with the size rules, the catalog goes on using its copy until the next accepted range
// replaces it.
bool LayoutCalculator::ResetLengthRanges()
{
    m_lengthRangeStaging.reset();
    return Guarded([&] {
        m_lengthRangeStaging = std::make_unique<LengthRangeTable>();
        return true;
    });
}

bool LayoutCalculator::Calculate()
{
    // Each step names its failure before it runs, so that whatever it throws ends the
    // flow with its reason.
    const char* step = "Sizes not set";
    // Captures step by reference, so the exception carries the text current at the time of the
    // check.
    auto check = [&step](bool ok) {
        if (!ok)
            throw StepFailure { step };
    };
    try {
        // The list and the catalog are handed over on every run, because a reset puts a new object
        // at another address.
        check(m_sizeList && m_mediaCalculator.setSizeList(m_sizeList.get()));
        step = "Device not set";
        check(m_mediaCatalog && m_mediaCalculator.setCatalog(m_mediaCatalog.get()));
        step = "Set RollOverTray Failed";
        check(m_mediaCalculator.setRollOverTray(m_rollOverTray));
        step = "Cut table not set";
        // Not checked like the steps around it: a null cut table is passed on as null, here and to
        // the corrected size below.
        m_mediaCalculator.setCutTable(m_cutTable.get());
        step = "Whitespace not set";
        check(m_mediaCalculator.setWhitespace(
            m_whitespace, m_whitespaceFromDevice, m_whitespaceFixed, m_leadingEdge, m_trailingEdge, m_alignmentPosition));
        step = "Corrected Size not set";
        check(m_correctedSize.Compute(m_pageSize, m_imageMargins, m_rotationMode, m_extra180, m_tallPageDirection,
            m_widePageDirection, m_cutTable.get(), m_mediaSourceKind, m_mediaRequestOption));
        step = "Image Size Failed";
        check(m_imageSize.Compute(m_correctedSize, m_scalePercent));
        step = "Calc Media Failed";
        // Passes a temporary copy, so turning the image during the media choice cannot alter
        // m_imageSize.
        check(m_mediaCalculator.calculate(ImageSize(m_imageSize)));
        step = "Align to Device failed";
        // Read only after calculate() has succeeded, since the placement is built entirely from
        // this candidate.
        const LayoutCandidate& chosen = m_mediaCalculator.getChosen();
        check(m_deviceAlignment.Place(chosen.fittedImageSize, chosen.outputMediaSize, chosen.whitespace,
            chosen.extraMargins, chosen.minCrops, chosen.gridPosition, chosen.scaleX, chosen.finalAngle, m_cutKind,
            chosen.traySheet, m_devicePixelsPerPoint));
        m_failureReason = "";
        return true;
    } catch (const StepFailure& failure) {
        // The reason may come from deeper down, such as "Min Crops not set"; other exceptions
        // carry no reason of this kind, so the current step's name is used.
        m_failureReason = failure.reason;
    } catch (...) {
        m_failureReason = step;
    }
    // The same mark that ComputeScaledNetSize() returns for bad input. A successful run leaves the
    // member alone.
    m_scaledNetSize = { -1.0, -1.0 };
    return false;
}

bool LayoutCalculator::IsTraySelected() const { return m_mediaCalculator.isTraySelected(); }

SizeD LayoutCalculator::GetMediaSizeWithEdges() const
{
    const SizeD size = m_mediaCalculator.getOutputMediaSize();
    // Both edges lengthen the medium and leave its width: 100 by 200 with edges 5 and 10 gives 100
    // by 215.
    return { size.width, size.height + m_leadingEdge + m_trailingEdge };
}

std::int32_t LayoutCalculator::GetPlacementAngle() const { return m_mediaCalculator.getFinalAngle(); }

double LayoutCalculator::GetPlacementScale() const { return m_mediaCalculator.getScale(); }

// Works from its arguments alone, without a prior Calculate(). Here scale is a factor, not a
// percentage, and refused input leaves the stored size unchanged.
SizeD LayoutCalculator::ComputeScaledNetSize(double width, double height, double scale, std::int32_t angle,
    double top, double bottom, double left, double right)
{
    if (!(width > 0.0) || !(height > 0.0) || !(scale >= 0.0) || !(top >= 0.0) || !(bottom >= 0.0)
        || !(left >= 0.0) || !(right >= 0.0) || (angle != 0 && angle != 90 && angle != 180 && angle != 270))
        return { -1.0, -1.0 };
    const double w = (width - (left + right)) * scale;
    const double h = (height - (top + bottom)) * scale;
    // For 100 by 200 with margins of 10 all round and scale 0.5, w is 40 and h is 90, so angle 90
    // gives 90 by 40.
    m_scaledNetSize = angle == 90 || angle == 270 ? SizeD { h, w } : SizeD { w, h };
    return m_scaledNetSize;
}

} // namespace ab
