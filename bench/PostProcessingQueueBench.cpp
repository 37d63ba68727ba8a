// Tiles per second through the post-processing manager's queue of 50: a RIP thread hands one
// page of tiles to the manager, the benchmark thread pulls them as the bitmap renderer does.
#include <benchmark/benchmark.h>

#include <thread>

#include "../rendering/tiling/tests/TestRip.h"
#include "PostProcessingManager.h"

namespace {

class NullClient : public quorb::extends<quorb::processing::rendering::ITileConsumer> {
public:
    void ConsumeTile(quorb::image::ITile* tile) override { tile->release(); }
    void RenderingStarted(std::uint64_t) override { }
    void RenderingCompleted(std::uint64_t) override { }
    void RenderingAborted(std::uint64_t) override { }
    void RenderingError(std::int32_t, const char*, const char*, std::uint64_t) override { }
    void Progress(std::int32_t, std::int32_t, std::uint64_t) override { }
};

// args: tile width, tile height, tiles per page. One tile is made and handed on again and
// again, so the figure is the hand-over alone.
void BM_PostProcessingQueue(benchmark::State& state)
{
    const auto width = static_cast<std::uint32_t>(state.range(0));
    const auto height = static_cast<std::uint32_t>(state.range(1));
    const auto tiles = static_cast<int>(state.range(2));
    testrip::TileSource source({ width, height * 2, width, height, 300 });
    quorb::image::ITile* tile = source.Next();
    NullClient client;
    for (auto _ : state) {
        auto* manager = new (true) PostProcessingManager(&client, nullptr);
        std::thread rip([&] {
            for (int i = 0; i < tiles; ++i) {
                tile->duplicate();
                manager->ConsumeTile(tile);
            }
            manager->RenderingCompleted(0);
        });
        int pulled = 0;
        while (quorb::image::ITile* next = manager->NextTile()) {
            next->release();
            ++pulled;
        }
        rip.join();
        manager->release();
        if (pulled != tiles)
            state.SkipWithError("tiles lost");
    }
    tile->release();
    state.SetItemsProcessed(state.iterations() * tiles);
}

} // namespace

BENCHMARK(BM_PostProcessingQueue)->Args({ 256, 256, 1000 })->Args({ 7200, 1024, 100 })->UseRealTime();

BENCHMARK_MAIN();
