// A tall TIFF page (1200 x 16000, group 4, written by ImageMagick's convert) turned and mirrored by
// the kernel through qelpdlrender (a process of its own). With a small heap the kernel flushes the
// page in partial frames and turns it through the swap area; with a large one the page is one
// frame. The page written must be tifftopnm's picture as pnmflip turns it, row for row, else the
// benchmark fails. Counters: the wall time of the run, the frames of the page, the page's ink and
// the peak resident memory of the rendering process.
#include "ChildRun.h"
#include "PageCheck.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Workspace : benchsupport::BenchFolder {
    fs::path tiff;
    bool made { false };
    Workspace() : BenchFolder("qelpk-swap-bench")
    {
        tiff = dir / "tall.tif";
        made = benchsupport::run(
                   "convert -size 1200x16000 xc:white -fill black -draw 'rectangle 0,0 399,199' -draw "
                   "'rectangle 0,0 1199,7' -draw 'rectangle 0,0 7,15999' -draw 'circle 800,12000 1000,12000' "
                   "-draw 'rectangle 600,4000 1000,5600' -draw 'line 0,15999 1199,0' -monochrome "
                   "-compress Group4 "
                   + tiff.string() + " 2>/dev/null")
                   .status
            == 0;
    }
};

Workspace& workspace()
{
    static Workspace w;
    return w;
}

std::vector<std::string> pbmRows(const fs::path& file, long& width, long& height)
{
    std::vector<std::string> rows;
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in)
        return rows;
    benchsupport::NetpbmHeader header;
    if (benchsupport::readNetpbmHeader(in, header) && header.kind == '4') {
        width = header.width, height = header.height;
        std::string row(header.rowBytes(), '\0');
        for (long y = 0; y < header.height && std::fread(row.data(), 1, row.size(), in) == row.size(); ++y) {
            if (width % 8)
                row.back() = char(uint8_t(row.back()) & (0xFF << (8 - width % 8)));
            rows.push_back(row);
        }
    }
    std::fclose(in);
    return rows;
}

int frames(const fs::path& trace)
{
    std::ifstream in(trace);
    int n = 0;
    for (std::string line; std::getline(in, line);)
        n += line.find("schedule") != std::string::npos;
    return n;
}

// range(0): rotation (1 90, 2 180, 3 270 degrees), range(1): symmetry (0 none, 1 top-bottom,
// 2 left-right), range(2): 1 for the split page, 0 for one frame.
void TurnedTallTiff(benchmark::State& state)
{
    Workspace& w = workspace();
    if (!w.made) {
        state.SkipWithError("convert could not make the page");
        return;
    }
    const int rotation = int(state.range(0)), symmetry = int(state.range(1));
    const bool split = state.range(2) != 0;
    const fs::path script = w.dir / "script.txt", trace = w.dir / "trace.txt", page = w.dir / "turned-1.pbm";
    std::ofstream(script) << (split ? "heap 6600000\n" : "heap 268435456\n")
                          << "strip 256\ntransform rotation=" << rotation << " symmetry=" << symmetry << "\noutput "
                          << (w.dir / "turned-%d.pbm").string() << "\nsection emulation=tiff\ndata-file "
                          << w.tiff.string() << "\n";
    benchsupport::Run last;
    for (auto _ : state) {
        fs::remove(page);
        last = benchsupport::run(
            std::string(QEL_BIN_DIR) + "/qelpdlrender " + script.string() + " " + trace.string() + " 2>/dev/null");
        state.SetIterationTime(last.seconds);
        if (last.status != 0)
            break;
    }
    if (last.status != 0) {
        state.SkipWithError("qelpdlrender failed");
        return;
    }
    const int n = frames(trace);
    state.counters["frames"] = n;
    if (split ? n < 2 : n != 1) {
        state.SkipWithError(split ? "the page came in one frame: the swap area was not used" : "the page was split");
        return;
    }
    const char* turns[] = { "", "-r270", "-r180", "-r90" };
    const char* mirrors[] = { "", "-tb", "-lr" };
    std::string command = "tifftopnm " + w.tiff.string() + " 2>/dev/null";
    if (symmetry)
        command += std::string(" | pnmflip ") + mirrors[symmetry];
    if (rotation)
        command += std::string(" | pnmflip ") + turns[rotation];
    const fs::path expectedFile = w.dir / "expected.pbm";
    if (benchsupport::run(command + " > " + expectedFile.string()).status != 0) {
        state.SkipWithError("tifftopnm or pnmflip failed");
        return;
    }
    long ew = 0, eh = 0, gw = 0, gh = 0;
    const std::vector<std::string> expected = pbmRows(expectedFile, ew, eh), got = pbmRows(page, gw, gh);
    if (expected.empty() || ew != gw || eh != gh || got != expected) {
        state.SkipWithError("the turned page is not the picture turned");
        return;
    }
    state.counters["seconds"] = last.seconds;
    state.counters["peak_rss_MB"] = last.maxRssMb;
    state.counters["ink"] = benchsupport::pageInk(page.string());
}

} // namespace

BENCHMARK(TurnedTallTiff)
    ->ArgNames({ "rotation", "symmetry", "split" })
    ->Args({ 1, 0, 1 })
    ->Args({ 3, 1, 1 })
    ->Args({ 2, 2, 1 })
    ->Args({ 1, 0, 0 })
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

QEL_BENCH_MAIN();
