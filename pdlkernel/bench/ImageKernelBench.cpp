// Raster kernels of the image components: merge-engine spans into bilevel and four-plane bands
// (items are pixels: Mpixel/s), and a quarter turn of a 256-line band of an A0 page at 600 dpi
// (19,866 pixels a line, 1 bit each).
#include "MergeContext.h"
#include "RasterRotator.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr int32_t kWidth = 19866;
constexpr int32_t kLines = 256;
constexpr int32_t kBytesPerLine = (kWidth + 31) / 32 * 4;

// Spans of a drawing: many short ones and a few long ones, at every bit phase.
struct Span {
    int32_t x;
    uint32_t count;
};
const std::vector<Span>& spans()
{
    static const std::vector<Span> s = [] {
        std::vector<Span> v;
        std::mt19937 rng(43);
        for (int i = 0; i < 4096; ++i) {
            const uint32_t count = i % 16 == 0 ? 2000 + rng() % 8000 : 1 + rng() % 60;
            v.push_back({ static_cast<int32_t>(rng() % (kWidth - count)), count });
        }
        return v;
    }();
    return s;
}

void mergeSpans(benchmark::State& state, int planes, int rop)
{
    std::vector<std::vector<uint8_t>> band(static_cast<size_t>(planes),
        std::vector<uint8_t>(static_cast<size_t>(kBytesPerLine) * kLines));
    uint8_t* p[4] {};
    for (int k = 0; k < planes; ++k)
        p[k] = band[static_cast<size_t>(k)].data();
    MergeContext c;
    c.setDestination(p, static_cast<uint8_t>(planes), 0, kLines, kWidth, kBytesPerLine, 1,
        static_cast<uint8_t>(planes == 1 ? FormatBilevel : Format4x1));
    c.setRopCode(static_cast<uint8_t>(rop));
    int64_t pixels = 0;
    uint32_t line = 0;
    for (auto _ : state) {
        for (const Span& s : spans()) {
            c.span(line * kBytesPerLine, line, s.x, s.count);
            pixels += s.count;
            line = (line + 1) % kLines;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(pixels);
}

void BM_MergeSpanBilevelCopy(benchmark::State& s) { mergeSpans(s, 1, 12); }
void BM_MergeSpanBilevelXor(benchmark::State& s) { mergeSpans(s, 1, 6); }
void BM_MergeSpanFourPlaneBlack(benchmark::State& s) { mergeSpans(s, 4, 12); }
void BM_MergeSpanFourPlaneOr(benchmark::State& s) { mergeSpans(s, 4, 8); }
BENCHMARK(BM_MergeSpanBilevelCopy);
BENCHMARK(BM_MergeSpanBilevelXor);
BENCHMARK(BM_MergeSpanFourPlaneBlack);
BENCHMARK(BM_MergeSpanFourPlaneOr);

void BM_RotateA0Band(benchmark::State& state)
{
    const int16_t turns = static_cast<int16_t>(state.range(0));
    std::vector<uint8_t> source(static_cast<size_t>(kBytesPerLine) * kLines);
    std::mt19937 rng(150);
    for (auto& b : source)
        b = static_cast<uint8_t>(rng() & rng());
    RotatorSelector sel;
    BitmapRecord rec;
    rec.pixelsPerLine = kWidth;
    rec.lines = kLines;
    rec.bytesPerLine = kBytesPerLine;
    rec.lineAlignment = 32;
    const int32_t size = sel.configure(turns, 2, rec);
    std::vector<uint8_t> spare(static_cast<size_t>(size));
    for (auto _ : state) {
        BitmapRecord r = rec;
        r.data = source.data();
        sel.configure(turns, 2, r);
        benchmark::DoNotOptimize(sel.rotate(r, spare.data()));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kLines);
}
BENCHMARK(BM_RotateA0Band)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
