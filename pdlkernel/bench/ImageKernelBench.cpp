// Raster kernels of the image components: merge-engine spans into bilevel and four-plane bands
// and the rows of stroke unions (items are pixels: Mpixel/s), turns of 256- and 2048-line bands of an A0 page at 600
// dpi (19,866 pixels a line, 1 bit each), and area-map scaling of an 8-bit band.
#include "image/MergeContext.h"
#include "image/RasterRotator.h"
#include "scaling/QZ_Scalor.h"
#include "scaling/ScalerAreaMap.h"

#include <benchmark/benchmark.h>

#include <cmath>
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
            c.mergeSpan(c, line * kBytesPerLine, line, s.x, s.count);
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

// The rows a union of a wide stroke hands on when it ends: a span on each of its lines (a disc
// of 4 to 40 pixels across at every bit phase), painted line by line through mergeSpan (0) or in
// one mergeRows call for the union (1). Bilevel black under code 12.
void BM_MergeUnionRows(benchmark::State& state)
{
    const bool rows = state.range(0) == 1;
    std::vector<uint8_t> band(static_cast<size_t>(kBytesPerLine) * kLines);
    uint8_t* p[1] { band.data() };
    MergeContext c;
    c.setDestination(p, 1, 0, kLines, kWidth, kBytesPerLine, 1, FormatBilevel);
    c.setRopCode(12);
    // 2048 unions of 4 to 40 lines, each somewhere on the band.
    struct Union {
        uint32_t firstLine;
        std::vector<MergeSpanRow> rows;
    };
    std::vector<Union> unions;
    std::mt19937 rng(44);
    int64_t perPass = 0;
    for (int i = 0; i < 2048; ++i) {
        const int32_t d = 4 + static_cast<int32_t>(rng() % 37);
        const int32_t cx = d + static_cast<int32_t>(rng() % static_cast<uint32_t>(kWidth - 2 * d));
        Union u { static_cast<uint32_t>(rng() % static_cast<uint32_t>(kLines - d)), {} };
        for (int32_t y = 0; y < d; ++y) {
            const int32_t dy = 2 * y + 1 - d, half = static_cast<int32_t>(std::sqrt(double(d * d - dy * dy)) / 2);
            u.rows.push_back({ cx - half, cx + half });
            perPass += 2 * half + 1;
        }
        unions.push_back(std::move(u));
    }
    for (auto _ : state) {
        for (const Union& u : unions) {
            const uint32_t n = static_cast<uint32_t>(u.rows.size());
            if (rows) {
                c.mergeRows(c, u.firstLine * kBytesPerLine, kBytesPerLine, u.firstLine, n, u.rows.data());
                continue;
            }
            for (uint32_t k = 0; k < n; ++k)
                c.mergeSpan(c, (u.firstLine + k) * kBytesPerLine, u.firstLine + k, static_cast<int32_t>(u.rows[k].c0),
                    static_cast<uint32_t>(u.rows[k].c1 - u.rows[k].c0 + 1));
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(perPass * state.iterations());
}
BENCHMARK(BM_MergeUnionRows)->Arg(0)->Arg(1);

void BM_RotateA0Band(benchmark::State& state)
{
    const int16_t turns = static_cast<int16_t>(state.range(0));
    const int32_t lines = static_cast<int32_t>(state.range(1));
    std::vector<uint8_t> source(static_cast<size_t>(kBytesPerLine) * static_cast<size_t>(lines));
    std::mt19937 rng(150);
    for (auto& b : source)
        b = static_cast<uint8_t>(rng() & rng());
    RotatorSelector sel;
    BitmapRecord rec;
    rec.pixelsPerLine = kWidth;
    rec.lines = lines;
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
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * lines);
}
// Turns of a 256-line band, and of a 2048-line band whose output (5 MB) no longer fits in cache:
// there the walk in 64 x 64 tiles counts.
BENCHMARK(BM_RotateA0Band)->ArgsProduct({ { 1, 2, 3 }, { 256, 2048 } })->Unit(benchmark::kMillisecond);

// Quarter turns of a 256-line 8-bit grey band of an A0 page at 600 dpi (5 MB), tiled like the
// 1-bit turns.
void BM_RotateA0GreyBand(benchmark::State& state)
{
    const int16_t turns = static_cast<int16_t>(state.range(0));
    constexpr int32_t bpl = (kWidth + 3) / 4 * 4;
    std::vector<uint8_t> source(static_cast<size_t>(bpl) * kLines);
    std::mt19937 rng(151);
    for (auto& b : source)
        b = static_cast<uint8_t>(rng());
    RotatorSelector sel;
    BitmapRecord rec;
    rec.pixelsPerLine = kWidth;
    rec.lines = kLines;
    rec.bytesPerLine = bpl;
    rec.lineAlignment = 32;
    const int32_t size = sel.configure(turns, 1, rec);
    std::vector<uint8_t> spare(static_cast<size_t>(size));
    for (auto _ : state) {
        BitmapRecord r = rec;
        r.data = source.data();
        sel.configure(turns, 1, r);
        benchmark::DoNotOptimize(sel.rotate(r, spare.data()));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kLines);
}
BENCHMARK(BM_RotateA0GreyBand)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// Area-map scaling of one 8-bit band of 64 lines of an A0 page at 600 dpi as the image's only
// band (items are input pixels); the factor is given in hundredths: 50 and 200 are fixed ratios,
// 83 and 137 take the general rule; the second argument switches the fixed-ratio groups on (1) or
// off (0).
void BM_AreaMapGreyBand(benchmark::State& state)
{
    const float factor = static_cast<float>(state.range(0)) / 100.0f;
    constexpr int32_t lines = 64, inBpl = (kWidth + 3) / 4 * 4;
    std::vector<uint8_t> source(static_cast<size_t>(inBpl) * lines);
    std::mt19937 rng(45);
    for (auto& b : source)
        b = static_cast<uint8_t>(rng());
    ImageWindow in;
    in.set(0, 0, lines - 1, kWidth - 1, 0, 0);
    std::vector<uint8_t> target;
    for (auto _ : state) {
        ScalerAreaMap scaler;
        scaler.useFixedRatios(state.range(1) != 0);
        scaler.configureFactors(factor, factor);
        int32_t planes = 0, bits = 0, layout = 0, kind = 0, a = 0, b = 0, fe = 0, le = 0;
        scaler.negotiateFormat(1, 8, 1, 11, planes, bits, layout, kind);
        ImageWindow out;
        scaler.mapForward(1, 0, lines - 1, a, b, fe, le);
        int32_t pa = 0, pb = 0;
        scaler.mapForward(0, 0, kWidth - 1, pa, pb, fe, le);
        out.set(a, pa, b, pb, 0, 0);
        const int32_t outBpl = (pb + 1 + 3) / 4 * 4;
        target.resize(static_cast<size_t>(outBpl) * static_cast<size_t>(b + 1));
        int32_t complete = 0;
        benchmark::DoNotOptimize(scaler.scaleBand(5, 0, 0, in, out, source.data(), target.data(), out, complete,
            nullptr, nullptr, inBpl, outBpl));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * lines);
}
BENCHMARK(BM_AreaMapGreyBand)
    ->ArgsProduct({ { 50, 83, 137, 200 }, { 1 } })
    ->Args({ 50, 0 })
    ->Args({ 200, 0 })
    ->Unit(benchmark::kMillisecond);

} // namespace

// Block scaling of a 1-bit image through the rasterizer's selector into a 256-line A0 band at
// 600 dpi: args are the factor in thousandths, the merge mode, the source bit offset (0: table
// path, 3: stepping path) and the method (1 subsampling-duplication, 2 black pixel
// conservation). Items are target pixels.
void BM_BlockScaleBilevel(benchmark::State& state)
{
    const float factor = static_cast<float>(state.range(0)) / 1000.0f;
    const auto mode = static_cast<uint8_t>(state.range(1));
    const int32_t shift = static_cast<int32_t>(state.range(2));
    const int method = static_cast<int>(state.range(3));
    const int32_t sourcePixels = static_cast<int32_t>(kWidth / factor) - 16;
    const int32_t sourceLines = static_cast<int32_t>(kLines / factor);
    const int32_t sourceStride = (sourcePixels + 8 + 31) / 32 * 4;
    std::vector<uint8_t> source(static_cast<size_t>(sourceStride) * sourceLines);
    std::mt19937 rng(5);
    for (auto& b : source)
        b = static_cast<uint8_t>(rng());
    std::vector<uint8_t> band(static_cast<size_t>(kBytesPerLine) * kLines);
    RasterBlock in;
    in.windowPixels = sourcePixels;
    in.windowLines = sourceLines;
    in.stride = sourceStride;
    in.bitOffset = shift;
    in.horizontalFactor = factor;
    in.planeLayout = 2;
    in.plane[0] = source.data();
    RasterBlock out;
    out.windowPixels = kWidth;
    out.windowLines = kLines;
    out.stride = kBytesPerLine;
    out.planeLayout = 2;
    out.plane[0] = band.data();
    QZ_Scalor scalor;
    scalor.selectAlgorithm(2, factor, factor, method, 3, mode, 6, 0, nullptr, nullptr);
    for (auto _ : state) {
        scalor.setInputBuffer(&in);
        scalor.setOutputBuffer(&out);
        scalor.forwardParameters(nullptr);
        benchmark::DoNotOptimize(band.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t { kWidth } * kLines);
}
BENCHMARK(BM_BlockScaleBilevel)
    ->ArgsProduct({ { 500, 750, 1000, 2000, 3000, 700 }, { 1, 0 }, { 0, 3 }, { 1 } })
    ->ArgsProduct({ { 500, 750, 333 }, { 1, 0 }, { 0, 3 }, { 2 } })
    ->Unit(benchmark::kMillisecond);

// An 8-bit grey image screened against a 16 x 16 threshold matrix into the same band; args are
// the factor in thousandths and the merge mode (1 replace, 2 transparent key).
void BM_BlockScaleGrey(benchmark::State& state)
{
    const float factor = static_cast<float>(state.range(0)) / 1000.0f;
    const auto mode = static_cast<uint8_t>(state.range(1));
    const int32_t sourcePixels = static_cast<int32_t>(kWidth / factor) - 16;
    const int32_t sourceLines = static_cast<int32_t>(kLines / factor);
    std::vector<uint8_t> source(static_cast<size_t>(sourcePixels) * sourceLines);
    std::mt19937 rng(6);
    for (auto& b : source)
        b = static_cast<uint8_t>(rng());
    std::vector<uint8_t> thresholds(256);
    for (size_t i = 0; i < thresholds.size(); ++i)
        thresholds[i] = static_cast<uint8_t>((i * 167) % 256);
    DitherMatrixSet matrices;
    for (auto& m : matrices.matrix)
        m = { 16, 16, thresholds.data() };
    std::vector<uint8_t> band(static_cast<size_t>(kBytesPerLine) * kLines);
    RasterBlock in;
    in.windowPixels = sourcePixels;
    in.windowLines = sourceLines;
    in.stride = sourcePixels;
    in.planeLayout = 1;
    in.plane[0] = source.data();
    RasterBlock out;
    out.windowPixels = kWidth;
    out.windowLines = kLines;
    out.stride = kBytesPerLine;
    out.planeLayout = 2;
    out.plane[0] = band.data();
    QZ_Scalor scalor;
    scalor.setDitherMatrices(matrices);
    scalor.selectAlgorithm(1, factor, factor, 1, 3, mode, 0, 0, nullptr, nullptr);
    for (auto _ : state) {
        scalor.setInputBuffer(&in);
        scalor.setOutputBuffer(&out);
        scalor.forwardParameters(nullptr);
        benchmark::DoNotOptimize(band.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t { kWidth } * kLines);
}
BENCHMARK(BM_BlockScaleGrey)->ArgsProduct({ { 500, 1000, 2000 }, { 1, 2 } })->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
