#pragma once
// One medium as a usable range of piece lengths, made from a catalog entry.
#include "ab/Geometry.h"
#include "ab/GrowArray.h"
#include "ab/MediaKey.h"

#include <cstdint>

namespace ab {

class SizeList;

struct MediaRange {
    std::int32_t width { -1 };
    std::int32_t minLength { -1 };
    std::int32_t maxLength { -1 };
    std::int32_t leadingEdge { -1 };
    std::int32_t trailingEdge { -1 };
    MediaEntry entry {};

    // A sheet loses the two edges from its length; a negative minimum becomes 0.
    static MediaRange fromEntry(const MediaEntry& entry, std::int32_t leadingEdge, std::int32_t trailingEdge);
    // Rolls only: 88 keeps pieces not longer than the width, 89 not shorter.
    void limitForOrientation(std::int32_t orientation);
    bool allowsOrientation(std::int32_t cutOrientation) const;
    bool acceptsSheet(std::int32_t a, std::int32_t b) const;
    bool matchesSheet(std::int32_t a, std::int32_t b, std::int32_t cutOrientation) const;
    std::int32_t orientation() const;
    std::int32_t orientationWithMargins(const Margins& m) const;
    void setFixedLength(std::int32_t n) { minLength = maxLength = n; }
    bool isRoll() const { return entry.kind == MediaEntry::kRoll; }
};

// One copy of the range per stored size pair that it matches, cut to that size's
// length when the range is a roll.
void ExpandBySizes(const SizeList& sizes, const MediaRange& range, std::int32_t cutOrientation,
    GrowArray<MediaRange>& output);

} // namespace ab
