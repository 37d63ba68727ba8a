// Fill patterns: a renderer's copy of the display list's tiles of 16 colour patterns (64 x 64,
// as a one-bit set-up writes them) with their views, and drawing a pattern across a 256-line A0
// strip at 600 dpi in each colour mode, by the strip's own routines and, for grey and RGB, as an
// element with a transparent colour does, by the merger's painters.
#include "patterns/PatternPreparation.h"
#include "rasterizer/ElementSource.h"
#include "rasterizer/FrameColour.h"
#include "rasterizer/Rasterizer.h"
#include "rasterizer/StripTarget.h"

#include "displaylist/DisplayListFactory.h"
#include "kernel/QzPdlMemoryManager.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

using qz::patterns::FramePatterns;
using qz::patterns::FrameSetup;
using qz::patterns::PatternSource;
using qz::raster::StripTarget;

constexpr int kPatterns = 16;

std::vector<uint8_t> randomBytes(size_t n, unsigned seed)
{
    std::vector<uint8_t> v(n);
    std::mt19937 rng(seed);
    for (auto& b : v)
        b = uint8_t(rng());
    return v;
}

void BM_TakeListTiles(benchmark::State& state)
{
    const int mode = int(state.range(0));
    std::unique_ptr<QzPdlMemoryManager> core(QzPdlMemoryManager::create(64000000, 100000, false));
    PtrOf<IMemoryManager> mm;
    if (!core || QuorbMemoryManager::CreateInstance(IMemoryManager::iid(), mm, core.get()) != 1) {
        state.SkipWithError("no memory manager");
        return;
    }
    std::unique_ptr<IDisplayList, void (*)(IDisplayList*)> list(
        DisplayListFactory::create(mm, 32768, 100000, ""), &DisplayListFactory::release);
    const std::vector<uint8_t> inks = randomBytes(3 * 64 * 64, 9);
    const uint8_t white[3] { 255, 255, 255 };
    for (int i = 0; i < kPatterns; ++i)
        list->defineBytePattern(inks.data(), 64, 64, 3, white, uint16_t(i));
    DlTile* const lists[5]
        = { list->planeList0(), list->planeList1(), list->planeList2(), list->planeList3(), list->maskList() };
    for (DlTile* tiles : lists)
        for (int i = 0; tiles && i < kPatterns; ++i) {
            tiles[i].width = 64, tiles[i].height = 64;
            std::memset(tiles[i].data, 0x5A, 8 * 64);
        }
    FrameSetup setup;
    setup.colourMode = mode;
    FramePatterns patterns;
    const PatternSource source { inks.data(), 64, 64, 3, { 255, 255, 255 } };
    for (auto _ : state) {
        patterns.setup(setup);
        patterns.takeListTiles(*list);
        for (int i = 0; i < kPatterns; ++i)
            benchmark::DoNotOptimize(patterns.listView(i, source));
    }
}
BENCHMARK(BM_TakeListTiles)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_PatternStrip(benchmark::State& state)
{
    const int mode = int(state.range(0));
    // 64 x 64 tiles of random bits and a mask of three pixels in four, or 64 x 64 colours.
    std::vector<uint8_t> tiles[4], mask(8 * 64, 0xEE);
    StripTarget::PatternView view;
    for (int p = 0; p < 4; ++p) {
        tiles[p] = randomBytes(8 * 64, unsigned(p));
        view.planes[p] = StripTarget::Tile { tiles[p].data(), 64, 64, 8 };
    }
    view.mask = StripTarget::Tile { mask.data(), 64, 64, 8 };
    const std::vector<uint8_t> colours = randomBytes(3 * 64 * 64, 7);
    if (mode == 3 || mode == 4) {
        view.contone = colours.data();
        view.contoneWidth = view.contoneHeight = 64;
        view.contoneChannels = mode == 3 ? 1 : 3;
        view.contoneBytesPerRow = 64 * view.contoneChannels;
    }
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
        target.setPattern(view);
        target.mergeRect(0, rows - 1, 0, width);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PatternStrip)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// A grey or RGB pattern of 64 x 64 colours, a quarter of them transparent, drawn as a
// transparent element's fill: its keyed raster through the merger's skipping copy.
void BM_PatternStripMerged(benchmark::State& state)
{
    const int mode = int(state.range(0));
    const int channels = mode == 3 ? 1 : 3;
    std::vector<uint8_t> mask(8 * 64, 0xEE), colours = randomBytes(size_t(channels) * 64 * 64, 7);
    StripTarget::PatternView view;
    view.mask = StripTarget::Tile { mask.data(), 64, 64, 8 };
    for (size_t k = 0; k < 64 * 64; ++k)
        if (!(mask[k / 8] & (0x80u >> (k % 8))))
            std::memset(colours.data() + k * size_t(channels), 255, size_t(channels));
        else if (colours[k * size_t(channels)] == 255)
            colours[k * size_t(channels)] = 254;
    view.contone = view.contoneKeyed = colours.data();
    view.contoneWidth = view.contoneHeight = 64;
    view.contoneChannels = channels, view.contoneBytesPerRow = 64 * channels;
    const int32_t width = int32_t(841 / 25.4 * 600) / 32 * 32, rows = 256;
    const int32_t lineBytes = (channels * width + 3) / 4 * 4;
    std::vector<uint8_t> plane(size_t(lineBytes) * rows, 0);
    StripTarget::Geometry g;
    g.colourMode = mode, g.width = width, g.lineBytes = lineBytes, g.rows = rows, g.planes[0] = plane.data();
    StripTarget target;
    target.attach(g);
    std::vector<uint64_t> memory(1 << 15);
    qz::raster::Rasterizer r;
    qz::raster::ColourSetup setup { nullptr, mode, 100 };
    r.prepare(
        memory.data(), memory.size() * 8, nullptr, 1, qz::raster::ClipRect { 0, 0, rows, width }, 16, 1.0f, &setup);
    qz::raster::ElementFill fill;
    const int32_t kind = mode == 3 ? qz::raster::kSourceGreyRaster : qz::raster::kSourceRgbRaster;
    std::memcpy(fill.record, &kind, 4);
    fill.prepared = &view, fill.transparencyKind = 2;
    for (auto _ : state) {
        r.colour().apply(target, &fill);
        qz::raster::selectStripElementSource(r, target, &fill);
        target.mergeRect(0, rows - 1, 0, width);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PatternStripMerged)->DenseRange(3, 4)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
