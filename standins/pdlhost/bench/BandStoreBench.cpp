// The band store's cost of a page in three partial frames, as the host keeps and reads its
// strips: the first frame keeps every strip, the second reads each back and keeps it again, the
// last reads each back and drops it. Each page has 24 strips of a 1200-dpi A0 page (256 lines of
// 7024 bytes): of a dense drawing (ink over the left two thirds of each line, the right third
// paper), of paper only, or of random bytes (kept whole); on one thread and on four at once (each
// thread a store and page of its own). Bytes are the strips' planes kept and read back.
#include "BandStore.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int32_t kLines = 256, kLineBytes = 7024, kStrips = 24;

std::vector<uint8_t> strip(int kind)
{
    std::vector<uint8_t> s(size_t(kLines) * kLineBytes, 0);
    std::mt19937 random { uint32_t(7 + kind) };
    const int32_t inked = kind == 2 ? kLineBytes : kind == 1 ? 0 : kLineBytes * 2 / 3;
    for (int32_t l = 0; l < kLines; ++l) {
        uint8_t* line = s.data() + size_t(l) * kLineBytes;
        for (int32_t x = 0; x < inked; ++x) {
            // A drawing's bytes: strokes, paper between them and solid fills.
            const uint32_t r = random();
            line[x] = kind == 2 ? uint8_t(r) : (r & 3) == 0 ? 0 : (r & 3) == 1 ? 0xFF : uint8_t(r >> 8);
        }
    }
    return s;
}

void PageInThreeFrames(benchmark::State& state)
{
    const std::vector<uint8_t> put = strip(int(state.range(0)));
    std::vector<uint8_t> back(put.size());
    const uint8_t* from[1] = { put.data() };
    uint8_t* into[1] = { back.data() };
    for (auto _ : state) {
        pdlhost::BandStore store;
        bool ok = store.open();
        for (int32_t s = 0; s < kStrips; ++s)
            ok = ok && store.put(s * kLines, from, 1, kLines, kLineBytes);
        for (int32_t s = 0; s < kStrips; ++s)
            ok = ok && store.load(s * kLines, into, 1, kLines, kLineBytes)
                && store.put(s * kLines, from, 1, kLines, kLineBytes);
        for (int32_t s = 0; s < kStrips; ++s) {
            ok = ok && store.load(s * kLines, into, 1, kLines, kLineBytes);
            store.drop(s * kLines);
        }
        if (!ok)
            state.SkipWithError("band store failed");
        benchmark::DoNotOptimize(back.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(put.size()) * kStrips * 4);
}

} // namespace

// 0: a dense drawing, 1: paper, 2: random bytes.
BENCHMARK(PageInThreeFrames)->Arg(0)->Arg(1)->Arg(2)->Threads(1)->Threads(4)->UseRealTime();

BENCHMARK_MAIN();
