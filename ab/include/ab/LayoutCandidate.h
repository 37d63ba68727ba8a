#pragma once
// One acceptable way of printing the page on one medium, and the choice among them.
#include "ab/Geometry.h"
#include "ab/GrowArray.h"
#include "ab/MediaRange.h"

#include <cstdint>
#include <functional>

namespace ab {

struct LayoutCandidate {
    double waste { -1.0 };
    double clippedArea { -1.0 };
    double mediaLength { -1.0 };
    double lengthDeviation { -1.0 };
    double mediaArea { -1.0 };
    std::int32_t rotation { -1 };
    std::int32_t finalAngle { -1 };
    std::int32_t orientation { -1 };
    MediaRange range {};
    Margins whitespace { -1.0, -1.0, -1.0, -1.0 };
    double scaleX { -1.0 };
    double scaleY { 0.0 };
    Margins minCrops { -1.0, -1.0, -1.0, -1.0 };
    SizeD fittedImageSize { -1.0, -1.0 };
    SizeD outputMediaSize { -1.0, -1.0 };
    Margins extraMargins { -1.0, -1.0, -1.0, -1.0 };
    bool traySheet { false };
    bool synchronised { false };
    std::int32_t rotationMode { -1 };
    std::int32_t corner { -1 };
    std::int32_t keyDistance { -1 };
    std::int32_t gridPosition { -1 };
    bool clipped { false };
};

struct SelectionCriteria {
    std::int32_t fitMode { 0 };
    std::int32_t preference { 0 };
    bool preferRequestedKey { false };
    std::int32_t requestedKey3 { 0 };
    bool rollOverTray { false };
    // The scale of the calculation the candidates belong to (percent).
    double scalePercent { 100.0 };
};

// Relative difference in thousandths (rd) and hundred-thousandths (rd5), truncated;
// 0 when a + b is 0. Negative when a is the smaller.
std::int32_t RelativeDifference(double a, double b);
std::int32_t RelativeDifference5(double a, double b);

using CandidateTest = std::function<bool(const LayoutCandidate& a, const LayoutCandidate& b)>;

// Narrows the list to the candidates equivalent to the best one.
void keepBest(GrowArray<LayoutCandidate>& list, const CandidateTest& better, const CandidateTest& equivalent);

// The winner of a non-empty list by the fixed chain of filters; the list is consumed.
LayoutCandidate selectBestCandidate(const SelectionCriteria& criteria, GrowArray<LayoutCandidate>& candidates,
    bool someClipped, bool catalogRestricted);

} // namespace ab
