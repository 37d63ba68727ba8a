#pragma once
// Level bitmaps of a synthetic square cell for pattern tests and benchmarks: bitmap k holds the
// first k x step pixels of the given order (pixel i at row i / side, column i % side).
#include "patterns/PatternPreparation.h"

#include <cstdint>
#include <vector>

struct SyntheticCell {
    int side;
    std::vector<int> order;
    std::vector<std::vector<uint8_t>> rows;
    std::vector<qz::raster::LevelBitmap> levels;

    SyntheticCell(int side_, std::vector<int> order_, int step)
        : side(side_)
        , order(std::move(order_))
    {
        const int count = int(order.size()) / step + 1, rowBytes = (side + 7) / 8;
        rows.resize(size_t(count));
        for (int k = 0; k < count; ++k) {
            rows[size_t(k)].assign(size_t(rowBytes * side), 0);
            for (int i = 0; i < k * step; ++i) {
                const int p = order[size_t(i)];
                rows[size_t(k)][size_t(p / side * rowBytes + p % side / 8)] |= uint8_t(0x80 >> (p % side % 8));
            }
            levels.push_back(qz::raster::LevelBitmap { uint16_t(side), uint16_t(side), uint16_t(rowBytes),
                int16_t(k ? k : -1), rows[size_t(k)].data() });
        }
    }
    qz::patterns::FrameSetup setup(int mode, float v = 1, float h = 1) const
    {
        qz::patterns::FrameSetup s;
        s.colourMode = mode;
        s.factors = { v, h };
        for (auto& l : s.levels)
            l = levels.data();
        s.levelCount = int32_t(levels.size());
        return s;
    }
};
