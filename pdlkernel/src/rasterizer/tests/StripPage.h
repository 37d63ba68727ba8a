#pragma once
// Test pages of the rasterizer: a 1-bit page whose strips are targets of any height.
#include "rasterizer/Rasterizer.h"
#include "rasterizer/StripTarget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qz::raster::test {

// A 1-bit page of `rows` x `width` with its target over rows [first, first + count).
struct Page {
    int32_t width, rows, lineBytes;
    std::vector<uint8_t> bits;
    Page(int32_t w, int32_t r)
        : width(w)
        , rows(r)
        , lineBytes((w + 31) / 32 * 4)
        , bits(size_t(lineBytes) * size_t(r))
    {
    }
    StripTarget strip(int32_t first, int32_t count)
    {
        StripTarget t;
        StripTarget::Geometry g;
        g.width = width, g.lineBytes = lineBytes, g.firstRow = first, g.rows = count;
        g.planes[0] = bits.data() + size_t(first) * size_t(lineBytes);
        EXPECT_TRUE(t.attach(g));
        return t;
    }
    bool at(int32_t row, int32_t col) const
    {
        return (bits[size_t(row) * size_t(lineBytes) + size_t(col >> 3)] >> (7 - (col & 7))) & 1;
    }
    // Row as a string of runs "a-b a-b".
    std::string runs(int32_t row) const
    {
        std::string s;
        for (int32_t c = 0; c < width; ++c) {
            if (!at(row, c))
                continue;
            int32_t e = c;
            while (e + 1 < width && at(row, e + 1))
                ++e;
            s += (s.empty() ? "" : " ") + std::to_string(c) + "-" + std::to_string(e);
            c = e;
        }
        return s;
    }
    long inked() const
    {
        long n = 0;
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < width; ++c)
                n += at(r, c);
        return n;
    }
};

// Renders the target's rows of a prepared frame's elements one by one, as the kernel does: 0, or
// 2 when an element found too few edge nodes.
inline int renderElements(Rasterizer& r, const RasterElement* elements, int32_t count, StripTarget& target)
{
    int result = 0;
    for (int32_t i = 0; i < count; ++i)
        result |= r.renderElement(i, elements[i], target);
    return result;
}

} // namespace qz::raster::test
