#include "ab/MediaCalculator.h"

#include "ab/CandidateEvaluator.h"
#include "ab/Codes.h"
#include "ab/EngineErrors.h"
#include "ab/SubFlowType.h"

#include <new>

namespace ab {
namespace {

bool NonNegative(const Margins& m) { return m.top >= 0.0 && m.bottom >= 0.0 && m.left >= 0.0 && m.right >= 0.0; }

std::int32_t TurnOfTallCode(std::int32_t c) { return c == code::kTallTurn90 ? 90 : 270; }

std::int32_t TurnOfWideCode(std::int32_t c) { return c == code::kWideTurn90 ? 90 : 270; }

std::int32_t CornerBits(std::int32_t corner)
{
    switch (corner) {
    case 120: return 1;
    case 121: return 2;
    case 122: return 8;
    case 123: return 4;
    default: return 0;
    }
}

} // namespace

MediaCalculator::MediaCalculator()
{
    reset();
    m_settings.rotationMode = code::kMatchPiece;
    m_settings.extra180 = false;
    m_settings.sizeTolerance = 1.0;
    m_settings.tallPageTurn = 270;
    m_settings.widePageTurn = 270;
    m_settings.tallPageTurn2 = 270;
    m_settings.widePageTurn2 = 90;
    m_settings.lengthRangeOption = code::kRangeOptionPlain;
    m_rollOverTray = false;
}

void MediaCalculator::reset()
{
    m_valid = false;
    LayoutCandidate& c = m_chosen;
    c.waste = c.clippedArea = c.lengthDeviation = c.mediaArea = c.scaleX = -1.0;
    c.rotation = c.finalAngle = c.orientation = -1;
    c.whitespace = c.minCrops = c.extraMargins = Margins { -1.0, -1.0, -1.0, -1.0 };
    c.fittedImageSize = c.outputMediaSize = SizeD { -1.0, -1.0 };
    c.traySheet = false;
    c.range = MediaRange {};
    m_whitespaceFixed = false;
    m_cornerRequested = false;
}

bool MediaCalculator::setWhitespace(const Margins& whitespace, bool whitespaceFromDevice, bool whitespaceFixed,
    std::int32_t leadingEdge, std::int32_t trailingEdge, std::int32_t alignmentCode)
{
    if (!NonNegative(whitespace) || leadingEdge < 0 || trailingEdge < 0
        || !code::InBand(alignmentCode, code::kAlignmentFirst, code::kAlignmentDefault))
        return false;
    m_whitespace = whitespace;
    m_whitespaceFromDevice = whitespaceFromDevice;
    m_whitespaceFixed = whitespaceFixed;
    m_settings.leadingEdge = leadingEdge;
    m_settings.trailingEdge = trailingEdge;
    m_alignmentCode = alignmentCode;
    return true;
}

bool MediaCalculator::setFitParameters(double tolerance, std::int32_t cutKind, std::int32_t fitMode,
    std::int32_t scaleType, std::int32_t substitutionOption, bool keyFlag)
{
    if (!(tolerance >= 0.0) || !code::InBand(cutKind, code::kCutStandard, code::kCutSynchro)
        || !code::InBand(fitMode, code::kFitExact, code::kFitNearest)
        || !code::InBand(scaleType, code::kScaleMustFit, code::kScaleToMediumNoEnlarge)
        || !code::InBand(substitutionOption, code::kNeverSubstitute, code::kMaySubstitute))
        return false;
    m_cutKind = cutKind;
    m_settings.fitMode = fitMode;
    m_criteriaFitMode = fitMode;
    m_settings.scaleType = scaleType;
    m_settings.substitutionOption = substitutionOption;
    m_settings.ignoreKey3 = keyFlag;
    m_preferRequestedKey = keyFlag;
    m_settings.lengthTolerance = tolerance * (1.0 + 0.000001);
    return true;
}

bool MediaCalculator::setMediaRequest(const MediaRequest* request, std::int32_t mediaSourceKind,
    std::int32_t requestOption, std::int32_t cutType, std::int32_t preference)
{
    if (!request || !code::InBand(mediaSourceKind, code::kSourcePlain, code::kSourceRuled)
        || !code::InBand(cutType, code::kCutTypeBoth, code::kCutTypeManualFeed)
        || !code::InBand(preference, code::kLeastWaste, code::kShortestMedium))
        return false;
    m_settings.mediaRequest = *request;
    m_requestedKey3 = request->key.key3;
    m_settings.mediaSourceKind = mediaSourceKind;
    m_settings.requestOption = requestOption;
    m_settings.cutType = cutType;
    m_effectiveCutType = mediaSourceKind == code::kSourceRuled ? code::kCutTypeManualFeed : cutType;
    m_preference = preference;
    return true;
}

bool MediaCalculator::setCatalog(const MediaCatalog* catalog)
{
    if (!catalog || catalog->HasNoUsableEntry())
        return false;
    m_settings.catalog = *catalog;
    return true;
}

bool MediaCalculator::setSizeList(const SizeList* sizeList)
{
    if (!sizeList)
        return false;
    m_settings.sizeList = *sizeList;
    return true;
}

bool MediaCalculator::setCutTable(const CutTable* cutTable)
{
    if (!cutTable) {
        m_hasCutTable = false;
        return true;
    }
    m_cutTable = *cutTable;
    m_hasCutTable = true;
    return true;
}

bool MediaCalculator::setRollOverTray(bool value)
{
    m_rollOverTray = value;
    return true;
}

bool MediaCalculator::setRotationMode(std::int32_t mode, bool extra180)
{
    if (!code::InBand(mode, code::kTurnOnWidePiece, code::kLongEdgeFirst))
        return false;
    m_settings.rotationMode = mode;
    m_settings.extra180 = extra180;
    return true;
}

bool MediaCalculator::setRotationDirectionMode(std::int32_t mode)
{
    m_settings.rotationDirectionMode = mode;
    return true;
}

bool MediaCalculator::setTallPageTurn(std::int32_t c)
{
    m_settings.tallPageTurn = TurnOfTallCode(c);
    return true;
}

bool MediaCalculator::setWidePageTurn(std::int32_t c)
{
    m_settings.widePageTurn = TurnOfWideCode(c);
    return true;
}

bool MediaCalculator::setTallPageTurn2(std::int32_t c)
{
    m_settings.tallPageTurn2 = TurnOfTallCode(c);
    return true;
}

bool MediaCalculator::setWidePageTurn2(std::int32_t c)
{
    m_settings.widePageTurn2 = TurnOfWideCode(c);
    return true;
}

bool MediaCalculator::setSizeTolerance(double tolerance)
{
    if (!(tolerance >= 0.0))
        return false;
    m_settings.sizeTolerance = tolerance;
    return true;
}

bool MediaCalculator::setCornerRequest(std::int32_t c)
{
    if (!code::InBand(c, code::kCornerRequestFirst, code::kCornerRequestClear))
        return false;
    if (c == code::kCornerRequestClear) {
        m_cornerRequest = code::kNoCorner;
        m_cornerRequested = false;
    } else {
        m_cornerRequest = code::kCornerFirst + (c - code::kCornerRequestFirst);
        m_cornerRequested = true;
    }
    return true;
}

std::int32_t MediaCalculator::ChooseCorner(const ImageSize& image) const
{
    if (!m_hasCutTable)
        throw Refusal {};
    const SizeD size { image.GetWidth(), image.GetHeight() };
    const std::int32_t option = m_settings.requestOption;
    const std::int32_t mode = m_settings.rotationDirectionMode;
    if (size.width >= size.height) {
        const std::int32_t corner = m_cutTable.LandscapeCorner(size, option);
        if (corner == code::kNoCorner && mode == code::kRotateTallPage)
            return m_cutTable.PortraitCorner(size, option);
        return corner;
    }
    const std::int32_t corner = m_cutTable.PortraitCorner(size, option);
    if (corner == code::kNoCorner && mode == code::kRotateWidePage)
        return m_cutTable.LandscapeCorner(size, option);
    return corner;
}

std::unique_ptr<SubFlowType> MediaCalculator::MakeSubFlow(const SubFlowGeometry& geometry) const
{
    const std::int32_t kind = m_settings.mediaRequest.kind;
    const bool synchro = m_cutKind == code::kCutSynchro;
    switch (kind) {
    case MediaRequest::kAnyRoll:
        if (synchro)
            return std::make_unique<SyncroAutoSubFlow>(geometry, m_settings);
        return std::make_unique<StandardAutoSubFlow>(geometry, m_settings);
    case MediaRequest::kRoll:
        if (synchro)
            return std::make_unique<SyncroRollSubFlow>(geometry, m_settings);
        return std::make_unique<StandardRollSubFlow>(geometry, m_settings);
    case MediaRequest::kSheet:
        return std::make_unique<StandardSizeSubFlow>(geometry, m_settings);
    default:
        throw Refusal {};
    }
}

bool MediaCalculator::calculate(const ImageSize& image)
{
    m_valid = true;
    try {
        const std::int32_t orientation
            = image.GuardedScaledWidth() >= image.GuardedScaledHeight() ? code::kWide : code::kTall;

        SubFlowGeometry geometry;
        switch (m_effectiveCutType) {
        case code::kCutTypeBoth: geometry.cutOrientation = code::kPiecesBoth; break;
        case code::kCutTypeWide: geometry.cutOrientation = code::kPiecesWide; break;
        case code::kCutTypeManualFeed: geometry.cutOrientation = code::kPiecesTall; break;
        default: throw Refusal {};
        }

        const std::int32_t kind = m_settings.mediaSourceKind;
        if (kind == code::kSourcePlain)
            m_settings.catalog.RestoreEntries();
        else if (!m_settings.catalog.ApplyLengthRanges(kind, m_settings.requestOption))
            throw Refusal {};

        std::int32_t corner = code::kNoCorner;
        if (kind != code::kSourcePlain) {
            if (m_cornerRequested) {
                corner = m_cornerRequest;
                m_cornerRequested = false;
            } else {
                corner = ChooseCorner(image);
            }
        }

        if (kind != code::kSourcePlain && m_alignmentCode == code::kAlignmentDefault) {
            switch (corner) {
            case 120: geometry.gridPosition = 1; break;
            case 121: geometry.gridPosition = 3; break;
            case 122: geometry.gridPosition = 7; break;
            case 123: geometry.gridPosition = 9; break;
            default: throw Refusal {};
            }
        } else {
            geometry.gridPosition = m_alignmentCode == code::kAlignmentDefault ? 5 : m_alignmentCode - 9;
        }

        if (m_whitespaceFromDevice) {
            geometry.tallWhitespace = geometry.wideWhitespace = m_settings.catalog.GetDeviceMargins();
        } else {
            const Margins& w = m_whitespace;
            const std::int32_t turn = orientation == code::kWide ? m_settings.widePageTurn : m_settings.tallPageTurn;
            const Margins turned = m_whitespaceFixed ? w : TurnMargins(w, turn);
            geometry.wideWhitespace = orientation == code::kWide ? w : turned;
            geometry.tallWhitespace = orientation == code::kWide ? turned : w;
        }
        geometry.corner = corner;
        geometry.cornerBits = CornerBits(corner);
        m_settings.imageSize = image;

        std::unique_ptr<SubFlowType> flow;
        try {
            flow = MakeSubFlow(geometry);
        } catch (const std::bad_alloc&) {
            m_valid = false;
            return false;
        }

        std::int32_t result = flow->run();
        if (result != 2 && m_settings.fitMode == code::kFitStrict) {
            m_settings.fitMode = code::kFitNearest;
            flow->setFitMode(code::kFitNearest);
            m_criteriaFitMode = code::kFitNearest;
            result = flow->run();
        }
        if (result != 2)
            throw Refusal {};

        m_candidates.Clear();
        GrowArray<LayoutCandidate> candidates = flow->takeCandidates();
        bool someClipped = false;
        for (LayoutCandidate& c : candidates) {
            c.keyDistance = m_requestedKey3 - c.range.entry.key.key3;
            someClipped = someClipped || c.clipped;
            m_candidates.Append(c);
        }
        SelectionCriteria criteria;
        criteria.fitMode = m_criteriaFitMode;
        criteria.preference = m_preference;
        criteria.preferRequestedKey = m_preferRequestedKey;
        criteria.requestedKey3 = m_requestedKey3;
        criteria.rollOverTray = m_rollOverTray;
        criteria.scalePercent = m_selectionScalePercent;
        m_chosen = selectBestCandidate(criteria, candidates, someClipped, kind != code::kSourcePlain);
        m_valid = true;
        return true;
    } catch (...) {
        m_valid = false;
        reset();
        return false;
    }
}

} // namespace ab
