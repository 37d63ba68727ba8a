// Fill patterns: preparing a 64 x 64 colour pattern for each one-bit output (factors 1 and 2),
// and drawing a prepared pattern across a 256-line A0 strip at 600 dpi in each colour mode.
#include "patterns/PatternPreparation.h"
#include "patterns/tests/SyntheticCell.h"
#include "rasterizer/StripTarget.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {

using qz::patterns::FramePatterns;
using qz::patterns::PatternSource;
using qz::raster::StripTarget;

// A 32 x 32 cell of 257 levels: bitmap k holds the first 4k pixels of a shuffled order.
SyntheticCell makeCell()
{
    std::vector<int> order(1024);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(3));
    return SyntheticCell(32, order, 4);
}

std::vector<uint8_t> colourPattern()
{
    std::vector<uint8_t> inks(3 * 64 * 64);
    std::mt19937 rng(9);
    for (auto& v : inks)
        v = uint8_t(rng());
    return inks;
}

void BM_PrepareColourPattern(benchmark::State& state)
{
    static const SyntheticCell cell = makeCell();
    const std::vector<uint8_t> inks = colourPattern();
    FramePatterns patterns;
    for (auto _ : state) {
        patterns.setup(cell.setup(int(state.range(0)), float(state.range(1)), float(state.range(1))));
        benchmark::DoNotOptimize(patterns.view(PatternSource { inks.data(), 64, 64, 3, { 255, 255, 255 } }));
    }
}
BENCHMARK(BM_PrepareColourPattern)->ArgsProduct({ { 0, 1, 2 }, { 1, 2 } })->Unit(benchmark::kMillisecond);

void BM_PatternStrip(benchmark::State& state)
{
    static const SyntheticCell cell = makeCell();
    const int mode = int(state.range(0));
    const std::vector<uint8_t> inks = colourPattern();
    FramePatterns patterns;
    patterns.setup(cell.setup(mode, 1));
    const StripTarget::PatternView* view = patterns.view(PatternSource { inks.data(), 64, 64, 3, { 255, 255, 255 } });
    const int32_t width = int32_t(841 / 25.4 * 600) / 32 * 32, rows = 256;
    const int32_t lineBytes = mode == 3 ? (width + 3) / 4 * 4 : (mode == 4 ? (3 * width + 3) / 4 * 4 : width / 8);
    std::vector<uint8_t> planes[4];
    StripTarget::Geometry g;
    g.colourMode = mode, g.width = width, g.lineBytes = lineBytes, g.rows = rows;
    for (int p = 0; p < 4; ++p) {
        planes[p].assign(size_t(lineBytes) * rows, 0);
        g.planes[p] = planes[p].data();
    }
    StripTarget target;
    target.attach(g);
    for (auto _ : state) {
        target.setPattern(*view);
        target.mergeRect(0, rows - 1, 0, width);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PatternStrip)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
