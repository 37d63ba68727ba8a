// The toolkit's main dialog (the full test sample: 24 tiles, cards, ink details, alert, button
// bar) on the headless window system: building and first painting it, and repainting after one
// tile changes.
#include "MainSample.h"

#include "toolkit/graphics/DoubleBuffer.h"
#include "toolkit/graphics/GraphicalResourceManager.h"

#include "plat/UiDriver.h"

#include <benchmark/benchmark.h>

namespace {

using qelan::test::MainSample;

void Prepare()
{
    static bool done = false;
    if (done)
        return;
    qelan::SetOwnResourcePack((std::filesystem::path(QEL_SOURCE_DIR).wstring() + L"/data/ui/qelkpx2ui.so.res").c_str());
    plat::ui::UseVirtualClock(1000);
    done = true;
}

// Construction through the factories, initialisation (panes created and laid out) and the first
// full paint, until the window system is idle; then the dialog is ended and destroyed.
void BM_BuildAndFirstPaint(benchmark::State& state)
{
    Prepare();
    for (auto _ : state) {
        MainSample sample(true);
        qelan::MainDialog& d = sample.Dialog();
        qelan::test::RunMainModal(d, [] { qelan::test::PumpModal(); });
    }
}
BENCHMARK(BM_BuildAndFirstPaint)->Unit(benchmark::kMillisecond);

// One toggle tile shows another value (its own redraw and present), until idle.
void BM_RepaintAfterOneTileChange(benchmark::State& state)
{
    Prepare();
    MainSample sample(true);
    qelan::MainDialog& d = sample.Dialog();
    qelan::test::RunMainModal(d, [&] {
        qelan::test::PumpModal();
        qelan::IToggleTile* tile = sample.tiles[1]; // the first tile of the south-west table
        bool on = true;
        int before = d.GraphicsManager()->PresentCount();
        for (auto _ : state) {
            on = !on;
            tile->SetItem(qelan::Item(1, 0, on ? L"On" : L"Off"), 5);
            qelan::test::PumpModal();
        }
        state.counters["presents"] = benchmark::Counter(d.GraphicsManager()->PresentCount() - before,
                                                        benchmark::Counter::kAvgIterations);
    });
}
BENCHMARK(BM_RepaintAfterOneTileChange)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
