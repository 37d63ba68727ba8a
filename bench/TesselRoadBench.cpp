// Page analysis through the tessel road as the document processor runs it: AnalysePage of the
// tessel manager on one page whose settings come from the real data model, the tiling engine's
// tessel facade and the RIP plug-in with a trivial scripted engine. Each page makes the RIP
// document, starts and joins its worker and delivers the page into the bounding box; items per
// second are pages per second. The program runs as qelkpx2dp in build/bench/tesselroad/, beside
// its packaging folder (built with the tests, whose scripted plug-in it uses).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "TesselRoadSupport.h"
#include "plat/Errors.h"
#include "plat/Store.h"
#include "plat/test/TempRoot.h"

namespace {

namespace fs = std::filesystem;

void BM_AnalysePage(benchmark::State& state)
{
    plat::test::TempRoot root;
    if (plat::InitStore() != plat::ERROR_SUCCESS) {
        state.SkipWithError("no platform store");
        return;
    }
    const fs::path data = root.tmp() / "job data";
    tesselroad::Job job(data);
    const fs::path page = data / "page.hpgl";
    std::ofstream(page) << "size = 14032,19866\nink = 120,60,1320,660\n";
    job.Document().SetPage(1, page);
    tesselroad::Manager manager = tesselroad::LoadManager();
    if (!manager.object) {
        state.SkipWithError(manager.failure.value_or("no tessel manager").c_str());
        return;
    }
    for (auto _ : state)
        manager.object->AnalysePage(&job.Document(), 1);
    state.SetItemsProcessed(state.iterations());
    tesselroad::UnloadManager(manager);
}
BENCHMARK(BM_AnalysePage)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
