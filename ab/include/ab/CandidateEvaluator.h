#pragma once
// Decides for one medium and one rotation pass whether and how the image goes on it:
// turn, length check, image fit, corner check, placement and waste.
#include "ab/Geometry.h"
#include "ab/ImageSize.h"
#include "ab/SubFlowSettings.h"

#include <cstdint>

namespace ab {

class MediaCatalog;
struct LayoutCandidate;

struct RequiredMedia {
    double width { 0.0 };
    double length { 0.0 };
    std::int32_t orientation { 0 };
};

// Turning helpers shared with the media calculator.
std::int32_t TurnAngle(std::int32_t angle, std::int32_t by);
std::int32_t TurnCorner(std::int32_t corner, std::int32_t by);
std::int32_t TurnCornerBits(std::int32_t bits, std::int32_t by);
Margins TurnMargins(const Margins& m, std::int32_t by);

class CandidateEvaluator {
public:
    // The catalog must outlive the evaluator.
    CandidateEvaluator(const SubFlowSettings& settings, const SubFlowGeometry& geometry, const MediaCatalog& catalog,
        const Margins& deviceMargins, bool lengthCheck);

    // True when the candidate is accepted, and then fills it. A message of the image
    // fit's result reads passes through.
    bool evaluate(LayoutCandidate& candidate);

    RequiredMedia requiredMedia(const ImageSize& image, std::int32_t angle, const Margins& extraMargins) const;
    bool fitFailed() const { return m_fitFailed; }

private:
    std::int32_t RotationFor(std::int32_t mode, std::int32_t required, std::int32_t piece) const;
    bool LengthAccepted(LayoutCandidate& c, const RequiredMedia& req) const;
    bool CornerAccepted(LayoutCandidate& c) const;

    std::int32_t m_scaleType { 0 };
    std::int32_t m_fitMode { 0 };
    ImageSize m_imageSize;
    double m_lengthTolerance { 0.0 };
    double m_sizeTolerance { 0.0 };
    std::int32_t m_leadingEdge { 0 };
    std::int32_t m_trailingEdge { 0 };
    bool m_extra180 { false };
    std::int32_t m_tallPageTurn { 0 };
    std::int32_t m_widePageTurn { 0 };
    std::int32_t m_tallPageTurn2 { 0 };
    std::int32_t m_widePageTurn2 { 0 };
    std::int32_t m_lengthRangeOption { 0 };
    std::int32_t m_mediaSourceKind { 0 };
    std::int32_t m_requestOption { 0 };
    SubFlowGeometry m_geometry;
    const MediaCatalog& m_catalog;
    Margins m_deviceMargins;
    bool m_lengthCheck { true };
    bool m_fitFailed { false };
    std::int32_t m_turnedCornerBits { 0 };
};

} // namespace ab
