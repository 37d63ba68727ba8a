// Black pixel conservation on a bilevel block as wide as an A0 sheet at 600 dpi (19,866 pixels,
// 128 source lines), reduced in both directions at 0.5 (the table path) and 0.37 (the bit path),
// merge mode 0 (OR), 1 (replace) and 2 (paint), one plane onto one plane and four planes onto
// four. The source is a drawing-like mix of runs and dots. Before the times count, the run's
// target is checked to hold ink where the source has some (a reduction that lost or never wrote
// its lines fails). Items per second are source pixels per second.
#include "BenchMain.h"
#include "scaling/QZ_Scalor.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kPixels = 19866; // A0 short side (841 mm) at 600 dpi
constexpr int kLines = 128;

struct Block {
    int lines, pixels, stride, planes;
    std::vector<uint8_t> data[4];
    Block(int l, int p, int pl) : lines(l), pixels(p), stride((p + 7) / 8 + 1), planes(pl)
    {
        for (int k = 0; k < pl; ++k)
            data[k].assign(static_cast<size_t>(stride) * static_cast<size_t>(l), 0);
    }
    RasterBlock raster(int layout)
    {
        RasterBlock r;
        r.windowLines = lines;
        r.windowPixels = pixels;
        r.stride = stride;
        r.planeLayout = layout;
        for (int k = 0; k < planes; ++k)
            r.plane[k] = data[k].data();
        return r;
    }
};

// Horizontal runs of 1 to 40 pixels and single dots, about 15 % ink.
void draw(Block& b)
{
    std::mt19937 rng(49);
    for (int p = 0; p < b.planes; ++p)
        for (int y = 0; y < b.lines; ++y) {
            uint8_t* line = b.data[p].data() + static_cast<size_t>(y) * static_cast<size_t>(b.stride);
            for (int x = 0; x < b.pixels;) {
                const int gap = static_cast<int>(rng() % 120);
                const int run = 1 + static_cast<int>(rng() % 40);
                x += gap;
                for (int k = 0; k < run && x < b.pixels; ++k, ++x)
                    line[x / 8] = static_cast<uint8_t>(line[x / 8] | (0x80u >> (x % 8)));
            }
        }
}

bool anyInk(const Block& b)
{
    for (int p = 0; p < b.planes; ++p)
        for (uint8_t v : b.data[p])
            if (v != 0)
                return true;
    return false;
}

void reduce(benchmark::State& state, float factor, int mode, int planes)
{
    const int layout = planes == 4 ? 4 : 2;
    Block source(kLines, kPixels, planes);
    draw(source);
    Block target(kLines, kPixels, planes);
    QZ_Scalor scalor;
    RasterBlock in = source.raster(layout);
    in.horizontalFactor = factor;
    in.verticalFactor = factor;
    RasterBlock out = target.raster(layout);
    scalor.selectAlgorithm(layout, factor, factor, 2, 3, static_cast<uint8_t>(mode), 0, 0, nullptr, nullptr);
    if (scalor.algorithmCode() != QZ_Scalor::BlackPixel) {
        state.SkipWithError("the selector did not choose black pixel conservation");
        return;
    }
    scalor.setInputBuffer(&in);
    scalor.setOutputBuffer(&out);
    scalor.forwardParameters(nullptr);
    if (!anyInk(target)) {
        state.SkipWithError("the reduced block holds no ink");
        return;
    }
    for (auto _ : state) {
        scalor.forwardParameters(nullptr);
        benchmark::DoNotOptimize(target.data[0].data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * int64_t { kLines } * kPixels);
}

void registerAll()
{
    for (float factor : { 0.5f, 0.37f })
        for (int mode : { 0, 1, 2 })
            for (int planes : { 1, 4 }) {
                const std::string name = std::string("BM_BlackPixelReduce/") + (factor == 0.5f ? "0.5" : "0.37")
                    + "/mode:" + std::to_string(mode) + "/planes:" + std::to_string(planes);
                benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) {
                    reduce(s, factor, mode, planes);
                })->Unit(benchmark::kMillisecond);
            }
}

} // namespace

int main(int argc, char** argv)
{
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const int status = benchsupport::runBenchmarks();
    benchmark::Shutdown();
    return status;
}
