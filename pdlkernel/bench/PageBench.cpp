// A whole A0 HP-GL/2 page (a drawing: figures of a few millimetres, mostly white paper) through the kernel and the stand-in host (qelpdlrender, a process of
// its own): 100,000 primitives from a fixed seed (polylines, PE polylines, circles, rectangles,
// wide pens) behind a PJL prologue, rasterized in 256-line strips and written as a group 4 TIFF
// at 300 and 600 dpi. The same run renders a variant in the commands hp2xx reads (PU/PD/PA, CI,
// EA, SP, PW) with ours and with `hp2xx -t -m pbm` and reports the time ratio. Counters: pages/s,
// the split of our time (interpret, rasterize, encode) and the peak resident memory of the
// rendering process.
#include "ChildRun.h"
#include "HP2Packed.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kPrimitives = 100000;
// A0 in plotter units (0.025 mm): x along the sheet's 1189 mm, y across its 841 mm.
constexpr int kLength = 47560, kWidth = 33640;

std::string generate(bool hp2xxSubset)
{
    std::mt19937 random(20261217);
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    std::ostringstream s;
    if (!hp2xxSubset)
        s << "\x1b%-12345X@PJL JOB NAME=\"bench\"\n@PJL SET RESOLUTION=600\n@PJL ENTER LANGUAGE=HPGL2\n\x1b" "E\x1b%0B";
    s << "IN;SP1;PW0.35;";
    for (int i = 0; i < kPrimitives; ++i) {
        const int x = any(2000, kLength - 2000), y = any(2000, kWidth - 2000);
        const int kind = any(0, hp2xxSubset ? 4 : 6);
        if (i % 500 == 0)
            s << "SP" << any(1, 8) << ";PW" << (any(0, 3) == 0 ? any(10, 30) / 10.0 : 0.35) << ";";
        switch (kind) {
        case 0:
        case 1: {
            s << "PU" << x << "," << y << ";PD";
            const int points = any(2, 6);
            for (int k = 0; k < points; ++k)
                s << (k ? "," : "") << x + any(-300, 300) << "," << y + any(-300, 300);
            s << ";";
            break;
        }
        case 2:
            s << "PU" << x << "," << y << ";CI" << any(20, 300) << ";";
            break;
        case 3:
        case 4:
            s << "PU" << x << "," << y << ";EA" << x + any(-400, 400) << "," << y + any(-400, 400) << ";";
            break;
        case 5:
            s << "PU" << x << "," << y << ";RA" << x + any(-100, 100) << "," << y + any(-100, 100) << ";";
            break;
        default: {
            std::string pe = "PE<=" + packed({ x, y });
            const int points = any(2, 8);
            for (int k = 0; k < points; ++k) {
                const int dx = any(-150, 150), dy = any(-150, 150);
                pe += packed({ dx, dy });
            }
            s << pe << ";";
            break;
        }
        }
    }
    s << "PU;SP0;PG;";
    if (!hp2xxSubset)
        s << "\x1b%-12345X@PJL EOJ\n";
    return s.str();
}

struct Workspace {
    fs::path dir;
    fs::path full, subset;
    Workspace()
    {
        char pattern[] = "/tmp/qelpk-page-bench-XXXXXX";
        dir = mkdtemp(pattern);
        full = dir / "page.plt";
        subset = dir / "subset.hpgl";
        std::ofstream(full, std::ios::binary) << generate(false);
        std::ofstream(subset, std::ios::binary) << generate(true);
    }
    // QEL_BENCH_KEEP=1 keeps the pages and their renderings for a look.
    ~Workspace()
    {
        if (!std::getenv("QEL_BENCH_KEEP"))
            fs::remove_all(dir);
    }
};

Workspace& workspace()
{
    static Workspace w;
    return w;
}

using benchsupport::Run;
using benchsupport::run;

struct Split {
    double total { 0 }, rasterize { 0 }, encode { 0 };
};

// Renders through qelpdlrender; the host's trace gives the split of its time.
Run ours(const fs::path& input, int dpi, Split& split, bool hp2)
{
    Workspace& w = workspace();
    const fs::path script = w.dir / "script.txt", trace = w.dir / "trace.txt";
    std::ofstream(script) << "timing\nstrip 256\nheap 268435456\noutput " << (w.dir / (hp2 ? "ours.tif" : "page.tif")).string()
                          << "\nsection emulation=5 pens=1 width=841 length=1189 resolution=" << dpi << "\ndata-file "
                          << input.string() << "\n";
    const Run r = run(std::string(QEL_BIN_DIR) + "/qelpdlrender " + script.string() + " " + trace.string() + " 2>/dev/null");
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("seconds", 0) == 0)
            std::sscanf(line.c_str(), "seconds total=%lf rasterize=%lf encode=%lf", &split.total, &split.rasterize, &split.encode);
    return r;
}

void PageToG4Tiff(benchmark::State& state)
{
    const int dpi = int(state.range(0));
    Split split;
    Run last;
    for (auto _ : state) {
        last = ours(workspace().full, dpi, split, false);
        state.SetIterationTime(last.seconds);
    }
    if (last.status != 0)
        state.SkipWithError("qelpdlrender failed");
    state.counters["pages_per_s"] = last.seconds > 0 ? 1.0 / last.seconds : 0;
    state.counters["interpret_s"] = split.total - split.rasterize - split.encode;
    state.counters["rasterize_s"] = split.rasterize;
    state.counters["encode_s"] = split.encode;
    state.counters["peak_rss_MB"] = last.maxRssMb;
    state.counters["tiff_MB"] = double(fs::file_size(workspace().dir / "page.tif")) / 1048576.0;
}

void Hp2xxSubsetRatio(benchmark::State& state)
{
    const int dpi = int(state.range(0));
    Workspace& w = workspace();
    Split split;
    Run mine, theirs;
    for (auto _ : state) {
        mine = ours(w.subset, dpi, split, true);
        theirs = run("cd " + w.dir.string() + " && hp2xx -q -t -m pbm -d " + std::to_string(dpi) + " -f theirs.pbm "
            + w.subset.string() + " >/dev/null 2>&1");
        state.SetIterationTime(mine.seconds);
    }
    if (mine.status != 0 || theirs.status != 0)
        state.SkipWithError("a renderer failed");
    state.counters["ours_s"] = mine.seconds;
    state.counters["hp2xx_s"] = theirs.seconds;
    state.counters["times_faster"] = mine.seconds > 0 ? theirs.seconds / mine.seconds : 0;
    state.counters["ours_rss_MB"] = mine.maxRssMb;
    state.counters["hp2xx_rss_MB"] = theirs.maxRssMb;
}

BENCHMARK(PageToG4Tiff)->Arg(300)->Arg(600)->UseManualTime()->Iterations(2)->Unit(benchmark::kSecond);
BENCHMARK(Hp2xxSubsetRatio)->Arg(300)->Arg(600)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
