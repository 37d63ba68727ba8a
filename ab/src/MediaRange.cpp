#include "ab/MediaRange.h"

#include "ab/Codes.h"
#include "ab/SizeList.h"

#include <algorithm>

namespace ab {

MediaRange MediaRange::fromEntry(const MediaEntry& entry, std::int32_t leadingEdge, std::int32_t trailingEdge)
{
    MediaRange r;
    r.width = entry.width;
    r.minLength = entry.minLength;
    r.maxLength = entry.maxLength;
    if (entry.kind == MediaEntry::kSheet) {
        r.minLength -= leadingEdge + trailingEdge;
        r.maxLength -= leadingEdge + trailingEdge;
    }
    r.minLength = std::max(r.minLength, 0);
    r.leadingEdge = leadingEdge;
    r.trailingEdge = trailingEdge;
    r.entry = entry;
    return r;
}

void MediaRange::limitForOrientation(std::int32_t orientation)
{
    if (!isRoll())
        return;
    const std::int32_t w = width - trailingEdge - leadingEdge;
    if (orientation == code::kWide && maxLength > w)
        maxLength = std::max(w, 0);
    else if (orientation == code::kTall && minLength < w)
        minLength = std::max(w, 0);
}

bool MediaRange::allowsOrientation(std::int32_t cutOrientation) const
{
    if (cutOrientation == code::kPiecesWide)
        return minLength <= width;
    if (cutOrientation == code::kPiecesTall)
        return maxLength >= width;
    return false;
}

bool MediaRange::acceptsSheet(std::int32_t a, std::int32_t b) const
{
    return (width == b && minLength <= a && a <= maxLength) || (width == a && minLength <= b && b <= maxLength);
}

bool MediaRange::matchesSheet(std::int32_t a, std::int32_t b, std::int32_t cutOrientation) const
{
    const std::int32_t shorter = std::min(a, b);
    const std::int32_t longer = std::max(a, b);
    auto within = [this](std::int32_t v) { return minLength <= v && v <= maxLength; };
    switch (cutOrientation) {
    case code::kPiecesBoth: return acceptsSheet(a, b);
    case code::kPiecesWide: return width == longer && within(shorter);
    case code::kPiecesTall: return a == b ? width == b && within(a) : width == shorter && within(longer);
    default: return false;
    }
}

std::int32_t MediaRange::orientation() const { return width < maxLength ? code::kTall : code::kWide; }

std::int32_t MediaRange::orientationWithMargins(const Margins& m) const
{
    return width - m.left - m.right >= maxLength - m.top - m.bottom ? code::kWide : code::kTall;
}

void ExpandBySizes(const SizeList& sizes, const MediaRange& range, std::int32_t cutOrientation,
    GrowArray<MediaRange>& output)
{
    for (const SizePair& pair : sizes.Pairs()) {
        const std::int32_t p = pair.first;
        const std::int32_t q = pair.second;
        if (!range.matchesSheet(q, p, cutOrientation))
            continue;
        MediaRange copy = range;
        if (range.isRoll())
            copy.setFixedLength(q == range.width ? p : q);
        output.Append(copy);
    }
}

} // namespace ab
