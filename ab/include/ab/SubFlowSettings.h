/*
 * Plain values with defaults: a SubFlowType keeps its own copy of both structs, and a
 * CandidateEvaluator takes its settings from them when it is built.
 */
#pragma once
// What the media calculator hands to a sub-flow: its settings block and the geometry
// worked out for the page.
#include "ab/Geometry.h"
#include "ab/ImageSize.h"
#include "ab/MediaCatalog.h"
#include "ab/MediaKey.h"
#include "ab/SizeList.h"

#include <cstdint>

namespace ab {

struct SubFlowSettings {
    MediaRequest mediaRequest {};
    MediaCatalog catalog;
    SizeList sizeList;
    std::int32_t substitutionOption { 0 };
    std::int32_t scaleType { 0 };
    std::int32_t fitMode { 0 };
    ImageSize imageSize {};
    // Allowance in points, used for the width as well as the length when a range is checked.
    double lengthTolerance { 0.0 };
    double sizeTolerance { 1.0 };
    std::int32_t leadingEdge { 0 };
    std::int32_t trailingEdge { 0 };
    std::int32_t cutType { 0 };
    bool extra180 { false };
    // RotationFor picks from these four: the first pair turns a page to suit the piece, the second
    // pair serves the short-edge and long-edge modes.
    std::int32_t tallPageTurn { 270 };
    std::int32_t widePageTurn { 270 };
    std::int32_t tallPageTurn2 { 270 };
    std::int32_t widePageTurn2 { 90 };
    std::int32_t lengthRangeOption { 40 };
    std::int32_t mediaSourceKind { 0 };
    std::int32_t requestOption { 0 };
    std::int32_t rotationMode { 113 };
    std::int32_t rotationDirectionMode { 0 };
    bool ignoreKey3 { false };
};

struct SubFlowGeometry {
    std::int32_t cutOrientation { 82 };
    Margins tallWhitespace {};
    Margins wideWhitespace {};
    std::int32_t gridPosition { 5 };
    std::int32_t corner { 124 };
    std::int32_t cornerBits { 0 }; // 1 for 120, 2 for 121, 8 for 122, 4 for 123
};

} // namespace ab
