// A whole A0 HP-GL/2 page (a drawing: figures of a few millimetres, mostly white paper) through
// the kernel and the stand-in host (qelpdlrender, a process of its own): 100,000 figures made by
// the build (`qelhpglgen --cad`: polylines, circles, edge rectangles, pens 1 to 8 of 0.13 to
// 1.0 mm, and with --kernel PE polylines and filled rectangles behind a PJL job header),
// rasterized in 256-line strips and written as a group 4 TIFF at 300 and 600 dpi. The page in
// the commands hp2xx reads is rendered by ours and by `hp2xx -t -m pbm`, pair by pair, and the
// ratio of their CPU times (user + system, the child and what it waited for) reported.
// Counters: pages/s, the split of our time (interpret, rasterize, encode) and the peak resident
// memory of the rendering process. QEL_BENCH_PAIRS sets the number of pairs (3).
// ThreadsSpeedup: the kernel page as a group 4 TIFF at 600 and 1200 dpi with its strips on one
// thread and on QEL_BENCH_THREADS (4), the host's default heap (the page in partial frames), in
// the script form (form 0) and the file form (1): the better wall time of two runs each, their
// ratio and peak memory; the two pages must be the same bytes, with the page's ink. Run it pinned
// to as many cores (`taskset -c 0-3`).
#include "ChildRun.h"
#include "PageCheck.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Workspace : benchsupport::BenchFolder {
    const fs::path full { QEL_CAD_KERNEL_PAGE }, subset { QEL_CAD_PAGE };
    Workspace() : BenchFolder("qelpk-page-bench") { }
};

Workspace& workspace()
{
    static Workspace w;
    return w;
}

using benchsupport::Run;
using benchsupport::run;

// The share of ink on each page at 300 and 600 dpi, as the pages were measured: on a one-bit
// page every default pen prints black (no pen is screened); the band is 10 % of it either way.
struct InkAt {
    double at300, at600;
};
constexpr InkAt kKernelPageInk { 0.5418, 0.5341 }, kSubsetPageInk { 0.5959, 0.5885 };

void pageInk(benchmark::State& state, int dpi, const fs::path& page, InkAt expected)
{
    // At 1200 dpi the 600 dpi share (the same pens and screens).
    const double ink = dpi == 300 ? expected.at300 : expected.at600;
    benchsupport::pageInBand(state, std::to_string(dpi), page.string(), ink * 0.9, ink * 1.1);
}

struct Split {
    double total { 0 }, rasterize { 0 }, encode { 0 };
};

// Renders through qelpdlrender; the host's trace gives the split of its time. The section is A0
// with the sheet's 1189 mm along the paper, where the plot's x runs, so the whole drawing is on
// the sheet.
Run ours(const fs::path& input, int dpi, Split& split, bool hp2, int threads = 1, const std::string& page = "",
    bool defaultHeap = false)
{
    Workspace& w = workspace();
    const fs::path script = w.dir / "script.txt", trace = w.dir / "trace.txt";
    std::ofstream(script) << "timing\nthreads " << threads << "\nstrip 256\n"
                          << (defaultHeap ? "" : "heap 268435456\n") << "output "
                          << (w.dir
                                 / (!page.empty() ? page
                                         : hp2    ? "ours.tif"
                                                  : "page.tif"))
                                 .string()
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
    else
        pageInk(state, dpi, workspace().dir / "page.tif", kKernelPageInk);
    state.counters["pages_per_s"] = last.seconds > 0 ? 1.0 / last.seconds : 0;
    state.counters["interpret_s"] = split.total - split.rasterize - split.encode;
    state.counters["rasterize_s"] = split.rasterize;
    state.counters["encode_s"] = split.encode;
    state.counters["peak_rss_MB"] = last.maxRssMb;
    state.counters["tiff_MB"] = double(fs::file_size(workspace().dir / "page.tif")) / 1048576.0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : (v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2);
}

void Hp2xxSubsetRatio(benchmark::State& state)
{
    const int dpi = int(state.range(0));
    Workspace& w = workspace();
    const char* pairsText = std::getenv("QEL_BENCH_PAIRS");
    const int pairs = std::max(1, pairsText ? std::atoi(pairsText) : 3);
    Split split;
    Run mine, theirs;
    std::vector<double> ourCpu, theirCpu, ratios;
    for (auto _ : state) {
        for (int k = 0; k < pairs; ++k) {
            mine = ours(w.subset, dpi, split, true);
            theirs = run("cd " + w.dir.string() + " && hp2xx -q -t -m pbm -d " + std::to_string(dpi)
                + " -f theirs.pbm " + w.subset.string() + " >/dev/null 2>&1");
            if (mine.status != 0 || theirs.status != 0)
                break;
            ourCpu.push_back(mine.cpuSeconds);
            theirCpu.push_back(theirs.cpuSeconds);
            ratios.push_back(mine.cpuSeconds > 0 ? theirs.cpuSeconds / mine.cpuSeconds : 0);
            std::printf("  %d dpi pair %d: ours %.3f s, hp2xx %.3f s CPU, hp2xx/ours %.2f\n", dpi, k + 1,
                mine.cpuSeconds, theirs.cpuSeconds, ratios.back());
        }
        state.SetIterationTime(median(ourCpu));
    }
    if (mine.status != 0 || theirs.status != 0)
        state.SkipWithError("a renderer failed");
    else
        pageInk(state, dpi, w.dir / "ours.tif", kSubsetPageInk);
    state.counters["ours_cpu_s"] = median(ourCpu);
    state.counters["hp2xx_cpu_s"] = median(theirCpu);
    state.counters["hp2xx_over_ours"] = median(ratios);
    state.counters["ours_rss_MB"] = mine.maxRssMb;
    state.counters["hp2xx_rss_MB"] = theirs.maxRssMb;
}

std::string fileBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The page through the file form: the host's defaults but the thread count.
Run oursFiles(const fs::path& input, int dpi, int threads, const std::string& page)
{
    Workspace& w = workspace();
    return run(std::string(QEL_BIN_DIR) + "/qelpdlrender --threads " + std::to_string(threads) + " --resolution "
        + std::to_string(dpi) + " --page-size 841x1189 -o " + (w.dir / page).string() + " " + input.string()
        + " 2>/dev/null");
}

void ThreadsSpeedup(benchmark::State& state)
{
    const int dpi = int(state.range(0));
    const bool files = state.range(1) != 0;
    const char* threadsText = std::getenv("QEL_BENCH_THREADS");
    const int threads = std::clamp(threadsText ? std::atoi(threadsText) : 4, 2, 16);
    Workspace& w = workspace();
    Split split;
    Run one, many;
    double oneBest = 0, manyBest = 0;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            one = files ? oursFiles(w.full, dpi, 1, "one.tif") : ours(w.full, dpi, split, false, 1, "one.tif", true);
            many = files ? oursFiles(w.full, dpi, threads, "many.tif")
                         : ours(w.full, dpi, split, false, threads, "many.tif", true);
            if (one.status != 0 || many.status != 0)
                break;
            oneBest = k == 0 ? one.seconds : std::min(oneBest, one.seconds);
            manyBest = k == 0 ? many.seconds : std::min(manyBest, many.seconds);
            std::printf("  %d dpi run %d: 1 thread %.3f s, %d threads %.3f s\n", dpi, k + 1, one.seconds, threads,
                many.seconds);
        }
        state.SetIterationTime(manyBest);
    }
    if (one.status != 0 || many.status != 0) {
        state.SkipWithError("qelpdlrender failed");
        return;
    }
    if (fileBytes(w.dir / "one.tif") != fileBytes(w.dir / "many.tif")) {
        state.SkipWithError("the page on several threads is not the page on one");
        return;
    }
    pageInk(state, dpi, w.dir / "many.tif", kKernelPageInk);
    state.counters["threads"] = threads;
    state.counters["one_thread_s"] = oneBest;
    state.counters["threads_s"] = manyBest;
    state.counters["speedup"] = manyBest > 0 ? oneBest / manyBest : 0;
    state.counters["one_thread_rss_MB"] = one.maxRssMb;
    state.counters["threads_rss_MB"] = many.maxRssMb;
}

BENCHMARK(PageToG4Tiff)->Arg(300)->Arg(600)->UseManualTime()->Iterations(2)->Unit(benchmark::kSecond);
BENCHMARK(Hp2xxSubsetRatio)->Arg(300)->Arg(600)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(ThreadsSpeedup)
    ->ArgNames({ "dpi", "form" })
    ->ArgsProduct({ { 600, 1200 }, { 0, 1 } })
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace

QEL_BENCH_MAIN();
