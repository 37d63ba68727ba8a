#pragma once
// Integer device rectangles with inclusive corners, float rectangles and points, and the
// rounding the analysis uses to go from one to the other.
#include <cstdint>

namespace rip {

struct FloatPoint {
    float x { 0.0f };
    float y { 0.0f };
};

struct FloatRect {
    float x0 { 0.0f };
    float y0 { 0.0f };
    float x1 { 0.0f };
    float y1 { 0.0f };
};

struct IntRect {
    static constexpr std::int32_t kEmptyLow = 1073741824; // 2^30
    std::int32_t x0 { kEmptyLow };
    std::int32_t y0 { kEmptyLow };
    std::int32_t x1 { -kEmptyLow };
    std::int32_t y1 { -kEmptyLow };

    static constexpr IntRect empty() { return {}; }
    constexpr bool isEmpty() const
    {
        return x0 == kEmptyLow && y0 == kEmptyLow && x1 == -kEmptyLow && y1 == -kEmptyLow;
    }
    void makeEmpty() { *this = IntRect {}; }
    void extend(std::int32_t x, std::int32_t y)
    {
        if (x < x0)
            x0 = x;
        if (y < y0)
            y0 = y;
        if (x > x1)
            x1 = x;
        if (y > y1)
            y1 = y;
    }
    // Intersection with r; without overlap the rectangle becomes empty and the answer is false.
    bool clip(const IntRect& r)
    {
        if (x0 <= r.x1 && y1 >= r.y0 && r.x0 <= x1 && r.y1 >= y0) {
            if (r.x0 > x0)
                x0 = r.x0;
            if (r.y0 > y0)
                y0 = r.y0;
            if (r.x1 < x1)
                x1 = r.x1;
            if (r.y1 < y1)
                y1 = r.y1;
            return true;
        }
        makeEmpty();
        return false;
    }
    friend constexpr bool operator==(const IntRect&, const IntRect&) = default;
};

// Nearest integer, halves away from zero. Values beyond the signed 32-bit range (and NaN, as 0)
// are brought to kCoordLimit first, which keeps every sum with a pen overhang inside 32 bits.
inline constexpr std::int32_t kCoordLimit = 2147483647 - 131072;
std::int32_t RoundCoord(float v);
IntRect RoundRect(const FloatRect& r);

} // namespace rip
