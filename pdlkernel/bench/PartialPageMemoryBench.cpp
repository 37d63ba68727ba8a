// Peak memory of a dense A0 HP-GL/2 drawing rendered by qelpdlrender (a process of its own) with
// the stand-in host's default heap, so that the kernel flushes the page in partial frames, written
// as a group 4 TIFF at 300, 600 and 1200 dpi. Counters: the peak resident memory at each
// resolution, the number of frames of the page, and the ratio of the 1200-dpi peak to the
// 300-dpi one (the host merges the frames band by band, so it stays near 1). The same page on one
// and on four rendering threads: each peak and the ratio of four threads' to one thread's (run it
// on four cores: `taskset -c 4-7`).
#include "ChildRun.h"
#include "PageCheck.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// 100,000 figures over an A0 landscape plot (PS in plotter units): polylines, circles, edged
// rectangles and wedges, pens 1 to 8, widths 0.13 to 1.0 mm.
std::string drawing()
{
    std::minstd_rand r(41);
    auto pick = [&](int lo, int hi) { return lo + int(r() % unsigned(hi - lo + 1)); };
    static const char* const kWidths[] = { "0.13", "0.18", "0.25", "0.35", "0.5", "0.7", "1.0" };
    std::ostringstream s;
    s << "IN;PS47560,33640;NP8;";
    for (int n = 0; n < 100000; ++n) {
        if (n % 400 == 0)
            s << "SP" << pick(1, 8) << ";PW" << kWidths[pick(0, 6)] << ";";
        const int x = pick(1500, 46000), y = pick(1500, 32000);
        s << "PU" << x << "," << y << ";";
        switch (n % 4) {
        case 0:
            s << "PD" << x + pick(-250, 250) << "," << y + pick(-250, 250) << "," << x + pick(-250, 250) << ","
              << y + pick(-250, 250) << ";";
            break;
        case 1:
            s << "CI" << pick(15, 250) << ";";
            break;
        case 2:
            s << "EA" << x + pick(-350, 350) << "," << y + pick(-350, 350) << ";";
            break;
        default:
            s << "EW" << pick(50, 300) << "," << pick(0, 359) << "," << pick(20, 180) << ";";
            break;
        }
    }
    s << "PU;SP0;PG;";
    return s.str();
}

struct Folder {
    fs::path dir;
    Folder()
    {
        char pattern[] = "/tmp/qelpk-partial-memory-XXXXXX";
        dir = mkdtemp(pattern);
        std::ofstream(dir / "page.plt", std::ios::binary) << drawing();
    }
    // QEL_BENCH_KEEP=1 keeps the page and its renderings.
    ~Folder()
    {
        if (!std::getenv("QEL_BENCH_KEEP"))
            fs::remove_all(dir);
    }
};

// The share of ink on the page at 300, 600 and 1200 dpi, as measured (every pen black on the
// monochrome page, on one thread and on four); the band is 10 % of it either way.
constexpr double kInk[3] = { 0.5038, 0.4932, 0.4917 };

struct Peak {
    double mb { 0 };
    int frames { 0 };
    int status { -1 };
};

std::string pageName(int dpi, int threads)
{
    return "page-" + std::to_string(dpi) + (threads > 0 ? "-t" + std::to_string(threads) : std::string()) + ".tif";
}

// One run with the default heap (no "heap" line), on `threads` rendering threads (0: the host's
// default, one per core the process may run on).
Peak render(const fs::path& dir, int dpi, int threads = 0)
{
    const fs::path script = dir / "script.txt", trace = dir / "trace.txt";
    std::ofstream(script) << (threads > 0 ? "threads " + std::to_string(threads) + "\n" : std::string())
                          << "strip 256\noutput " << (dir / pageName(dpi, threads)).string()
                          << "\nsection emulation=5 pens=1 resolution=" << dpi << "\ndata-file "
                          << (dir / "page.plt").string() << "\n";
    const benchsupport::Run run = benchsupport::run(
        std::string(QEL_BIN_DIR) + "/qelpdlrender " + script.string() + " " + trace.string() + " 2>/dev/null");
    Peak p;
    p.mb = run.maxRssMb;
    p.status = run.status;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("schedule", 0) == 0)
            ++p.frames;
    return p;
}

void PartialFramesPeakMemory(benchmark::State& state)
{
    static Folder folder;
    Peak at[3];
    const int dpis[3] = { 300, 600, 1200 };
    for (auto _ : state) {
        for (int k = 0; k < 3; ++k)
            at[k] = render(folder.dir, dpis[k]);
    }
    const double* const ink = kInk;
    for (int k = 0; k < 3; ++k) {
        if (at[k].status != 0)
            state.SkipWithError("qelpdlrender failed");
        else
            benchsupport::pageInBand(state, std::to_string(dpis[k]),
                (folder.dir / ("page-" + std::to_string(dpis[k]) + ".tif")).string(), ink[k] * 0.9, ink[k] * 1.1);
        state.counters["peak_MB_" + std::to_string(dpis[k])] = at[k].mb;
        state.counters["frames_" + std::to_string(dpis[k])] = at[k].frames;
    }
    state.counters["peak_1200_over_300"] = at[0].mb > 0 ? at[2].mb / at[0].mb : 0;
}

BENCHMARK(PartialFramesPeakMemory)->Iterations(1)->Unit(benchmark::kSecond);

void PartialFramesPeakMemoryByThreads(benchmark::State& state)
{
    static Folder folder;
    const int dpis[3] = { 300, 600, 1200 };
    Peak at[3][2];
    for (auto _ : state) {
        for (int k = 0; k < 3; ++k)
            for (int t = 0; t < 2; ++t)
                at[k][t] = render(folder.dir, dpis[k], t == 0 ? 1 : 4);
    }
    const double* const ink = kInk;
    for (int k = 0; k < 3; ++k) {
        const std::string dpi = std::to_string(dpis[k]);
        for (int t = 0; t < 2; ++t) {
            const int threads = t == 0 ? 1 : 4;
            if (at[k][t].status != 0) {
                state.SkipWithError("qelpdlrender failed");
                continue;
            }
            benchsupport::pageInBand(state, dpi + "_t" + std::to_string(threads),
                (folder.dir / pageName(dpis[k], threads)).string(), ink[k] * 0.9, ink[k] * 1.1);
            state.counters["peak_MB_" + dpi + "_t" + std::to_string(threads)] = at[k][t].mb;
        }
        state.counters["t4_over_t1_" + dpi] = at[k][0].mb > 0 ? at[k][1].mb / at[k][0].mb : 0;
    }
}

BENCHMARK(PartialFramesPeakMemoryByThreads)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

QEL_BENCH_MAIN();
