// A0 pages of 100,000 mixed vector elements (thin lines, polylines, small and large polygons
// under both fill rules) rendered into 256-line 1-bit strips: time per strip and per page.
#include "rasterizer/Rasterizer.h"
#include "rasterizer/StripTarget.h"

#include "PageCheck.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

struct Scene {
    std::vector<int32_t> points, counts;
    std::vector<qz::raster::RasterElement> elements;
};

// A0 is 841 x 1189 mm: lines run along the long side.
Scene makeScene(int dpi, int count)
{
    const int32_t width = int32_t(841 / 25.4 * dpi) / 32 * 32, lines = int32_t(1189 / 25.4 * dpi);
    std::mt19937 rng(1);
    Scene s;
    std::vector<size_t> pointStart, countStart;
    std::vector<int> contours;
    std::vector<uint8_t> kinds;
    for (int i = 0; i < count; ++i) {
        const int kind = int(rng() % 4);
        const int32_t line = int32_t(rng() % uint32_t(lines)), pixel = int32_t(rng() % uint32_t(width));
        const int32_t reach = kind == 3 ? dpi * 4 : dpi / 4;
        pointStart.push_back(s.points.size());
        countStart.push_back(s.counts.size());
        const int n = kind == 0 ? 2 : (kind == 1 ? 6 : 5);
        for (int k = 0; k < n; ++k) {
            s.points.push_back(line + int32_t(rng() % uint32_t(reach)));
            s.points.push_back(pixel + int32_t(rng() % uint32_t(reach)) - reach / 2);
        }
        s.counts.push_back(n);
        contours.push_back(1);
        kinds.push_back(uint8_t(kind));
    }
    for (int i = 0; i < count; ++i) {
        qz::raster::RasterElement e;
        e.kind = kinds[size_t(i)] <= 1 ? qz::raster::RasterElement::kPolyline : qz::raster::RasterElement::kPolygon;
        e.modes.spanEndExclusive = 1;
        e.modes.fillRule = uint8_t(i & 1);
        e.points = s.points.data() + pointStart[size_t(i)];
        e.counts = s.counts.data() + countStart[size_t(i)];
        e.contours = contours[size_t(i)];
        s.elements.push_back(e);
    }
    return s;
}

void BM_A0Page(benchmark::State& state)
{
    const int dpi = int(state.range(0));
    const Scene scene = makeScene(dpi, 100000);
    const int32_t width = int32_t(841 / 25.4 * dpi) / 32 * 32, lines = int32_t(1189 / 25.4 * dpi);
    const int32_t lineBytes = width / 8;
    std::vector<uint8_t> strip(size_t(lineBytes) * 256);
    std::vector<uint64_t> memory(4 << 20);
    int64_t strips = 0;
    // The ink of the first page, counted strip by strip outside the time.
    uint64_t inked = 0;
    bool counting = true;
    for (auto _ : state) {
        qz::raster::Rasterizer r;
        r.prepare(memory.data(), memory.size() * 8, scene.elements.data(), int32_t(scene.elements.size()),
            qz::raster::ClipRect { 0, 0, lines - 1, width - 1 }, 4096);
        for (int32_t first = 0; first < lines; first += 256) {
            qz::raster::StripTarget t;
            qz::raster::StripTarget::Geometry g;
            g.width = width, g.lineBytes = lineBytes, g.firstRow = first, g.rows = std::min(256, lines - first);
            g.planes[0] = strip.data();
            t.attach(g);
            std::fill(strip.begin(), strip.end(), 0);
            for (int32_t i = 0; i < int32_t(scene.elements.size()); ++i)
                r.renderElement(i, scene.elements[i], t);
            benchmark::DoNotOptimize(strip.data());
            ++strips;
            if (counting) {
                state.PauseTiming();
                for (size_t i = 0; i < size_t(lineBytes) * size_t(g.rows); ++i)
                    inked += uint64_t(__builtin_popcount(strip[i]));
                state.ResumeTiming();
            }
        }
        counting = false;
    }
    // The large polygons cover nearly the whole page: the share of paper left white, as measured
    // (0.91 % at 300 dpi, 1.04 % at 600), may differ by 10 % of it either way.
    const double white = dpi == 300 ? 0.0091 : 0.0104;
    benchsupport::inkInBand(
        state, "page", double(inked) / (double(width) * double(lines)), 1 - white * 1.1, 1 - white * 0.9);
    // Seconds per page and per strip (shown with their SI prefix, e.g. "20m" = 20 ms).
    state.counters["s_per_page"] = benchmark::Counter(double(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["s_per_strip"] = benchmark::Counter(double(strips),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_A0Page)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);

} // namespace

QEL_BENCH_MAIN();
