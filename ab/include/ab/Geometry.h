#pragma once
// Small value types of the layout engine. Lengths are points (1/72 inch).
#include <cstdint>

namespace ab {

// Four margins, always in the order top, bottom, left, right.
struct Margins {
    double top { 0.0 };
    double bottom { 0.0 };
    double left { 0.0 };
    double right { 0.0 };
};

// The same in whole points.
struct WholeMargins {
    std::int32_t top { 0 };
    std::int32_t bottom { 0 };
    std::int32_t left { 0 };
    std::int32_t right { 0 };
};

// A width and a height (or the length along the medium).
struct SizeD {
    double width { 0.0 };
    double height { 0.0 };
};

inline bool operator==(const Margins& a, const Margins& b)
{
    return a.top == b.top && a.bottom == b.bottom && a.left == b.left && a.right == b.right;
}

inline bool operator==(const SizeD& a, const SizeD& b) { return a.width == b.width && a.height == b.height; }

inline Margins ToMargins(const WholeMargins& m) { return { double(m.top), double(m.bottom), double(m.left), double(m.right) }; }

} // namespace ab
