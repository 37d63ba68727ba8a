/*
 * Holds the inputs of one media calculation and its outcome in a single stateful object. The
 * setters take the request, catalog, tables and turn options first, calculate() then works on an
 * image size, and the result getters read fields of the one chosen LayoutCandidate. Because
 * settings, candidate list and choice are shared members, an instance serves one calculation at a
 * time, and isValid() tells a real choice from leftover defaults.
 */
#pragma once
// Decides on which medium, in which turn and at which scale the page's image is
// printed: it runs one sub-flow for the request, collects its candidates and keeps
// the best one.
#include "ab/CutTable.h"
#include "ab/Geometry.h"
#include "ab/GrowArray.h"
#include "ab/LayoutCandidate.h"
#include "ab/SubFlowSettings.h"

#include <cstdint>
#include <memory>

namespace ab {

// A forward declaration is enough for MakeSubFlow's return type, but code that destroys the
// returned unique_ptr needs the full definition.
class SubFlowType;

class MediaCalculator {
public:
    MediaCalculator();

    bool setWhitespace(const Margins& whitespace, bool whitespaceFromDevice, bool whitespaceFixed,
        std::int32_t leadingEdge, std::int32_t trailingEdge, std::int32_t alignmentCode);
    bool setFitParameters(double tolerance, std::int32_t cutKind, std::int32_t fitMode, std::int32_t scaleType,
        std::int32_t substitutionOption, bool keyFlag);
    bool setMediaRequest(const MediaRequest* request, std::int32_t mediaSourceKind, std::int32_t requestOption,
        std::int32_t cutType, std::int32_t preference);
    // MediaCatalog::ApplyLengthRanges is not const, so it cannot run through this pointer;
    // applying the ranges takes a copy.
    bool setCatalog(const MediaCatalog* catalog);
    bool setSizeList(const SizeList* sizeList);
    bool setCutTable(const CutTable* cutTable);
    bool setRollOverTray(bool value);
    bool setRotationMode(std::int32_t mode, bool extra180);
    bool setRotationDirectionMode(std::int32_t mode);
    bool setTallPageTurn(std::int32_t code);
    bool setWidePageTurn(std::int32_t code);
    bool setTallPageTurn2(std::int32_t code);
    bool setWidePageTurn2(std::int32_t code);
    bool setSizeTolerance(double tolerance);
    bool setCornerRequest(std::int32_t code);
    // The scale of the page (percent) that the candidate selection measures against;
    // it belongs to this engine alone.
    void setSelectionScale(double scalePercent) { m_selectionScalePercent = scalePercent; }

    // True when a medium was chosen; false leaves the reset values.
    bool calculate(const ImageSize& imageSize);
    void reset();

    // False also while nothing is chosen, so it means a roll only when isValid() is true.
    bool isTraySelected() const { return m_chosen.traySheet; }
    std::int32_t getFinalAngle() const { return m_chosen.finalAngle; }
    // Gives scaleX alone; scaleY has to be read through getChosen(). A default candidate yields
    // -1.0 here.
    double getScale() const { return m_chosen.scaleX; }
    std::int32_t getGridPosition() const { return m_chosen.gridPosition; }
    Margins getWhitespace() const { return m_chosen.whitespace; }
    Margins getMinCrops() const { return m_chosen.minCrops; }
    Margins getExtraMargins() const { return m_chosen.extraMargins; }
    SizeD getFittedImageSize() const { return m_chosen.fittedImageSize; }
    SizeD getOutputMediaSize() const { return m_chosen.outputMediaSize; }

    // Read-only views for diagnosis.
    bool isValid() const { return m_valid; }
    const LayoutCandidate& getChosen() const { return m_chosen; }
    // A reference to the live member, not a snapshot: copy the list to keep it past a later
    // calculation.
    const GrowArray<LayoutCandidate>& getCandidates() const { return m_candidates; }
    const SubFlowSettings& getSettings() const { return m_settings; }
    std::int32_t getCriteriaFitMode() const { return m_criteriaFitMode; }

private:
    std::int32_t ChooseCorner(const ImageSize& image) const;
    std::unique_ptr<SubFlowType> MakeSubFlow(const SubFlowGeometry& geometry) const;

    std::int32_t m_cutKind { 0 };
    Margins m_whitespace {};
    bool m_whitespaceFixed { false };
    std::int32_t m_alignmentCode { 0 };
    bool m_whitespaceFromDevice { false };
    std::int32_t m_effectiveCutType { 0 };
    SubFlowSettings m_settings;
    // This field and the next four mirror the SelectionCriteria fields, with the same defaults.
    std::int32_t m_criteriaFitMode { 0 };
    std::int32_t m_preference { 0 };
    bool m_preferRequestedKey { false };
    std::int32_t m_requestedKey3 { 0 };
    bool m_rollOverTray { false };
    // Tells a missing corner request from a request with code 0, which is also the default of
    // m_cornerRequest.
    bool m_cornerRequested { false };
    std::int32_t m_cornerRequest { 0 };
    CutTable m_cutTable;
    bool m_hasCutTable { false };
    GrowArray<LayoutCandidate> m_candidates;
    LayoutCandidate m_chosen;
    bool m_valid { false };
    // In percent, so half size is 50.0, not 0.5.
    double m_selectionScalePercent { 100.0 };
};

} // namespace ab
