// Page analysis of the RIP's HP-GL/2 engine on A0 pages (841 x 1189 mm): 100,000 vectors as
// PA/PD polylines, the same vectors as encoded polylines, and 1,000 filled and hatched
// polygons. Pages per second, bytes per second and the peak resident set after each.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "engine/QuorbHP2.h"
#include "quorb/io/Streams.h"
#include "support/HP2Packed.h"

namespace {

constexpr std::int32_t kLength = 47560; // 1189 mm in plotter units
constexpr std::int32_t kWidth = 33640; // 841 mm

struct Lcg {
    std::uint32_t state { 12345 };
    std::int32_t next(std::int32_t range)
    {
        state = state * 1103515245u + 12345u;
        return static_cast<std::int32_t>((state >> 8) % static_cast<std::uint32_t>(range));
    }
};

std::string Head() { return "IN;PS" + std::to_string(kLength) + "," + std::to_string(kWidth) + ";SP1;PW0.35;"; }

// 10,000 polylines of 10 vectors each.
std::string Polylines(bool encoded)
{
    Lcg lcg;
    std::string page = Head();
    for (int line = 0; line < 10000; ++line) {
        std::int32_t x = 500 + lcg.next(kLength - 1000), y = 500 + lcg.next(kWidth - 1000);
        if (encoded) {
            page += "PE<=" + packed({ x, y });
        } else {
            page += "PU" + std::to_string(x) + "," + std::to_string(y) + ";PD";
        }
        for (int v = 0; v < 10; ++v) {
            std::int32_t dx = lcg.next(401) - 200, dy = lcg.next(401) - 200;
            if (x + dx < 0 || x + dx > kLength)
                dx = -dx;
            if (y + dy < 0 || y + dy > kWidth)
                dy = -dy;
            x += dx, y += dy;
            if (encoded)
                page += packed({ dx, dy });
            else
                page += (v ? "," : "") + std::to_string(x) + "," + std::to_string(y);
        }
        page += ";";
    }
    return page;
}

// 1,000 polygons of 8 vertices, filled solid and hatched in turn, then edged.
std::string Polygons()
{
    Lcg lcg;
    std::string page = Head();
    for (int p = 0; p < 1000; ++p) {
        const std::int32_t x = 2000 + lcg.next(kLength - 4000), y = 2000 + lcg.next(kWidth - 4000);
        page += p % 2 ? "FT3,40,45;" : "FT1;";
        page += "PA" + std::to_string(x) + "," + std::to_string(y) + ";PM0;PD";
        for (int v = 0; v < 8; ++v)
            page += (v ? "," : "") + std::to_string(x + lcg.next(1500)) + "," + std::to_string(y + lcg.next(1500));
        page += ";PM2;FP;EP;";
    }
    return page;
}

double PeakResidentMb()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void Analyse(benchmark::State& state, const std::string& page)
{
    const std::filesystem::path file = std::filesystem::temp_directory_path()
        / ("qel_hp2bench_" + std::to_string(getpid()) + ".hpgl");
    std::ofstream(file, std::ios::binary) << page;
    std::uint32_t last = 0;
    for (auto _ : state) {
        auto* stream = new quorb::io::BufferedInputFileStream(file.c_str(), 4096);
        rip::PageAnalysisResult result;
        {
            rip::QuorbHP2 engine(rip::EngineSettings {}, *stream, result);
            do
                last = engine.Run();
            while (last == 0);
        }
        stream->release();
        benchmark::DoNotOptimize(result);
    }
    std::filesystem::remove(file);
    if (last != 1)
        state.SkipWithError("analysis failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(page.size()));
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["page_MB"] = static_cast<double>(page.size()) / 1e6;
    state.counters["peak_RSS_MB"] = PeakResidentMb();
}

void BM_PolylinesPaPd(benchmark::State& state) { Analyse(state, Polylines(false)); }
void BM_PolylinesEncoded(benchmark::State& state) { Analyse(state, Polylines(true)); }
void BM_FilledHatchedPolygons(benchmark::State& state) { Analyse(state, Polygons()); }

BENCHMARK(BM_PolylinesPaPd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolylinesEncoded)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilledHatchedPolygons)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
