#pragma once
// The ink of a 1-bit glyph (rows most significant bit first) as rectangles: runs of ink that
// repeat on the rows below grow into one rectangle.
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

namespace glyphruns {

// Calls rect(x0, y0, x1, y1) for each rectangle, in glyph pixels (x1 and y1 exclusive).
template <class Rect>
void forEachRectangle(const uint8_t* glyph, int32_t rowBytes, int32_t width, int32_t height, Rect&& rect)
{
    auto ink = [&](int32_t x, int32_t y) {
        return (glyph[size_t(y) * size_t(rowBytes) + size_t(x / 8)] & (0x80 >> (x % 8))) != 0;
    };
    std::map<std::pair<int32_t, int32_t>, int32_t> open; // run -> first row
    for (int32_t y = 0; y <= height; ++y) {
        std::map<std::pair<int32_t, int32_t>, int32_t> next;
        for (int32_t x = 0; y < height && x < width;) {
            if (!ink(x, y)) {
                ++x;
                continue;
            }
            const int32_t x0 = x;
            while (x < width && ink(x, y))
                ++x;
            const std::pair<int32_t, int32_t> run { x0, x };
            const auto found = open.find(run);
            next[run] = found != open.end() ? found->second : y;
        }
        for (const auto& [run, firstRow] : open)
            if (next.find(run) == next.end())
                rect(run.first, firstRow, run.second, y);
        open.swap(next);
    }
}

} // namespace glyphruns
