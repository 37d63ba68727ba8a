// One layout decision as the layout decision module makes it per page: the calculator
// loaded from the page's choices and the printer's media, the calculation, the results.
// A job of 100 mixed pages runs on one calculator; items per second are decisions per
// second.
#include "ab/LayoutCalculator.h"
#include "ab/LayoutTables.h"
#include "ab/Converters.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr ab::MediaKey kKey { 0, 0, 65 };

struct Page {
    double width;
    double height;
    int scaleType;
    double percent;
    int rotationMode;
    int direction;
    int cutKind;
    int requestKind; // 0 any roll, 1 the A1 roll, 2 the A3 tray sheet
    double margin;
};

// Roll formats A0, A1, 36 inch and an A3 tray, as a wide-format printer holds them.
constexpr int kRolls[] = { 3, 4, 22 };
constexpr int kTray = 6;

std::vector<Page> MixedJob()
{
    const ab::SizeD sizes[] = { { 2384, 3370 }, { 1684, 2384 }, { 1191, 1684 }, { 842, 1191 }, { 595, 842 },
        { 612, 792 }, { 2000, 1000 }, { 2592, 1728 } };
    const int modes[] = { 112, 113, 114, 115 };
    std::vector<Page> job;
    for (int i = 0; i < 100; ++i) {
        ab::SizeD s = sizes[i % 8];
        if (i % 3 == 1)
            s = { s.height, s.width };
        Page p { s.width, s.height, i % 4 == 3 ? 32 : 31, i % 5 == 4 ? 50.0 : 100.0, modes[i % 4], 150,
            i % 6 == 5 ? 21 : 20, i % 10 == 9 ? 2 : (i % 10 == 8 ? 1 : 0), i % 7 == 6 ? 18.0 : 0.0 };
        job.push_back(p);
    }
    return job;
}

void AddCutSizes(ab::LayoutCalculator& calc, int cutKind, int format)
{
    if (cutKind != 20)
        return;
    for (int id : ab::StandardCutFormats(format))
        calc.AddSize(ab::FormatWidthInWholePoints(id), ab::FormatLengthInWholePoints(id));
}

bool Decide(ab::LayoutCalculator& calc, const Page& p)
{
    bool ok = calc.SetResolution(600 / 72.0);
    ok = calc.SetPageSize(p.width, p.height) && ok;
    ok = calc.ResetMediaCatalog() && calc.ResetSizeList() && ok;
    ok = calc.SetDeviceMargins(0, 0, 0, 0, true) && calc.SetImageMargins(0, 0, 0, 0) && calc.SetEdges(0, 0) && ok;
    ok = calc.SetTallPageDirection(130) && calc.SetWidePageDirection(132) && calc.SetRollOverTray(false) && ok;
    ok = calc.SetLengthRange(283, 14173) && ok;
    for (int format : kRolls) {
        ok = calc.AddRoll(ab::FormatWidthInWholePoints(format), kKey) && ok;
        AddCutSizes(calc, p.cutKind, format);
    }
    ok = calc.AddSheet(ab::FormatWidthInWholePoints(kTray), ab::FormatLengthInWholePoints(kTray), kKey) && ok;
    AddCutSizes(calc, p.cutKind, kTray);
    if (p.requestKind == 2) {
        calc.AddSize(ab::FormatWidthInWholePoints(kTray), ab::FormatLengthInWholePoints(kTray));
        ok = calc.RequestSheet(842, 1191, kKey, 50, 1, 85, 95) && ok;
    } else if (p.requestKind == 1) {
        ok = calc.RequestRoll(1684, kKey, 50, 1, 85, 95) && ok;
    } else {
        ok = calc.RequestAnyRoll(kKey, 50, 1, 85, 95) && ok;
    }
    ok = calc.SetFitParameters(7.2, p.cutKind, 72, 61, true, p.scaleType) && ok;
    ok = calc.SetCandidateRotation(p.rotationMode, false) && ok;
    ok = calc.SetScalingAndRotation(p.percent, p.direction, false) && ok;
    ok = calc.SetWhitespace(p.margin, p.margin, p.margin, p.margin, false, p.margin > 0, 14) && ok;
    return ok && calc.Calculate();
}

void BM_LayoutDecision(benchmark::State& state)
{
    const std::vector<Page> job = MixedJob();
    ab::LayoutCalculator calc;
    std::int64_t decided = 0;
    for (auto _ : state) {
        for (const Page& p : job) {
            const bool ok = Decide(calc, p);
            decided += ok;
            benchmark::DoNotOptimize(ok);
            benchmark::DoNotOptimize(calc.GetMediaSizeWithEdges());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(job.size()));
    state.counters["decided"] = benchmark::Counter(double(decided) / double(state.iterations()));
}
BENCHMARK(BM_LayoutDecision)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
