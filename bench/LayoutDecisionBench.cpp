// One layout decision per page: the calculator alone, loaded from the page's choices and the
// printer's media as the module does it (BM_LayoutDecision), and the whole module on pages
// of real settings families and a printer with rolls and a tray (BM_ModuleDecision): strategies,
// set-up, calculation and write-back. A job of 100 mixed pages runs on one calculator or one
// module object; items per second are decisions per second.
#include "ab/ABExceptions.h"
#include "ab/ABModule.h"
#include "ab/Converters.h"
#include "ab/LayoutCalculator.h"
#include "ab/LayoutTables.h"

#include "device/PrinterConfig.h"
#include "families/FinishingSettings.h"
#include "families/ImageSettings.h"
#include "families/LayoutSettings.h"
#include "families/MediaSettings.h"
#include "families/OriginalSettings.h"
#include "foundation/LogClient.h"
#include "modeltest/DevModeHeader.h"
#include "modeltest/ModelConfig.h"
#include "modeltest/ShippedModels.h"
#include "plat/Errors.h"
#include "plat/Store.h"
#include "plat/Text.h"
#include "roots/IPageSettings.h"
#include "settings/Cut.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

QEL_LOG_CLIENT_MODULE_ID(18)

namespace {

// One key serves the rolls, the sheet and the requests in Decide, so the pages differ in the media
// they ask for but not in its key.
constexpr ab::MediaKey kKey { 0, 0, 65 };

// One page as Decide feeds it to the calculator, with sizes in points. scaleType, rotationMode,
// direction and cutKind are passed on unchanged as the calculator's codes; requestKind is the
// benchmark's own and selects which Request call is made.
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

// Each property follows the index with its own period, so the combinations vary while the job is
// the same in every run. Page 9, for example, is 1684 x 2384 at 50 percent with mode 113, cut kind
// 20 and no margin, and asks for the tray. Of the 100 pages, 80 ask for any roll, 10 for the A1
// roll and 10 for the tray.
std::vector<Page> MixedJob()
{
    const ab::SizeD sizes[] = { { 2384, 3370 }, { 1684, 2384 }, { 1191, 1684 }, { 842, 1191 }, { 595, 842 },
        { 612, 792 }, { 2000, 1000 }, { 2592, 1728 } };
    const int modes[] = { 112, 113, 114, 115 };
    std::vector<Page> job;
    for (int i = 0; i < 100; ++i) {
        ab::SizeD s = sizes[i % 8];
        // Pages 1, 4, 7 and so on are turned: page 1 goes from 1684 x 2384 to 2384 x 1684, and
        // page 7, which is wide in the table, becomes 1728 x 2592.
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
    // Only cut kind 20 works with a list of standard sizes. For kind 21 the size list gets nothing
    // from here.
    if (cutKind != 20)
        return;
    for (int id : ab::StandardCutFormats(format))
        calc.AddSize(ab::FormatWidthInWholePoints(id), ab::FormatLengthInWholePoints(id));
}

// Each statement makes its calls before looking at ok, so a refused value does not keep later
// statements from running; calls chained within one statement do stop at the first refusal.
// Calculate runs only when all the checked calls succeeded.
bool Decide(ab::LayoutCalculator& calc, const Page& p)
{
    // 600 dots per inch over 72 points per inch gives about 8.33 dots per point. The 72.0 keeps
    // this a floating-point division; with integers it would be 8.
    bool ok = calc.SetResolution(600 / 72.0);
    ok = calc.SetPageSize(p.width, p.height) && ok;
    // The calculator is reused from page to page, so the previous page's media and sizes have to
    // go before the AddRoll, AddSheet and AddSize calls below, or they would pile up.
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
        // Puts the tray's own size in the list whatever the cut kind. Page 29 has cut kind 21 and
        // asks for the tray, so AddCutSizes added nothing and this is its only size.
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
    // The average number of pages decided in one pass over the job, 100 if none is refused. Items
    // per second counts refused pages too, so the two figures belong together.
    state.counters["decided"] = benchmark::Counter(double(decided) / double(state.iterations()));
}
BENCHMARK(BM_LayoutDecision)->Unit(benchmark::kMillisecond);

using E = dm::CEnumerations;

// A colour printer with rolls of A0, A1 and A3 and an A3 tray.
std::unique_ptr<vexa::PrinterConfig> OpenPrinter()
{
    const modeltest::InstalledPrinter printer = modeltest::InstallModel(L"RCX700");
    if (printer.error != plat::ERROR_SUCCESS)
        return nullptr;
    auto config = modeltest::OpenConfig(printer.name);
    modeltest::AdmitEveryPageSizeGroup(*config);
    constexpr int kPaper = E::MEDIA_TYPE_ENUM_RCX_STANDARD_PAPER;
    // The third roll is A3 here but 36 inch wide in kRolls, so the two benchmarks do not decide
    // for the same set of media.
    const std::vector<modeltest::FeederSpec> feeders {
        { .kind = 0, .source = 1, .format = E::FORMAT_ID_ENUM_A0, .mediaType = kPaper },
        { .kind = 0, .source = 2, .format = E::FORMAT_ID_ENUM_A1, .mediaType = kPaper },
        { .kind = 0, .source = 3, .format = E::FORMAT_ID_ENUM_A3, .mediaType = kPaper },
        { .kind = 1, .source = 8, .format = E::FORMAT_ID_ENUM_A3, .mediaType = kPaper },
    };
    // The feed preference stays the printer's.
    modeltest::LoadFeeders(*config, feeders, config->GetDynamicDeviceConfig()->getFeedPreference());
    return config;
}

// The five families of one page and its results.
class BenchPage : public vexa::IPageSettings {
public:
    BenchPage(vexa::PrinterConfig& config, const PlotDevMode& dm)
        : m_layout(config, dm)
        , m_media(config, dm)
        , m_original(config, dm)
        , m_image(config, dm)
        , m_finishing(config, dm)
    {
    }
    vexa::ILayoutSettings* GetLayoutSettings() override { return &m_layout; }
    // The interface's const getters for the five families return non-const pointers, hence the
    // casts. A caller holding a const page can therefore still change its settings through them.
    vexa::ILayoutSettings* GetLayoutSettings() const override { return const_cast<vexa::LayoutSettings*>(&m_layout); }
    vexa::IMediaSettings* GetMediaSettings() override { return &m_media; }
    vexa::IMediaSettings* GetMediaSettings() const override { return const_cast<vexa::MediaSettings*>(&m_media); }
    vexa::IOriginalSettings* GetOriginalSettings() override { return &m_original; }
    vexa::IOriginalSettings* GetOriginalSettings() const override
    {
        return const_cast<vexa::OriginalSettings*>(&m_original);
    }
    vexa::IImageSettings* GetImageSettings() override { return &m_image; }
    vexa::IImageSettings* GetImageSettings() const override { return const_cast<vexa::ImageSettings*>(&m_image); }
    vexa::IFinishingSettings* GetFinishingSettings() override { return &m_finishing; }
    vexa::IFinishingSettings* GetFinishingSettings() const override
    {
        return const_cast<vexa::FinishingSettings*>(&m_finishing);
    }
    vexa::IWarning* GetWarnings() override { return &m_warnings; }
    const vexa::IWarning* GetWarnings() const override { return &m_warnings; }
    vexa::IBoundingBox* GetBoundingBox() override { return nullptr; }
    const vexa::IBoundingBox* GetBoundingBox() const override { return nullptr; }
    vexa::IClippingInformation* GetClippingInformation() override { return &m_clipping; }
    const vexa::IClippingInformation* GetClippingInformation() const override { return &m_clipping; }
    // Does nothing, so a page keeps what MixedPages set and whatever the module wrote to it in
    // earlier passes.
    void ResetToDefaults() override {}
    vexa::DependencyHandler* GetDependencyHandler() const override { return nullptr; }
    int GetPageValue() const override { return m_value; }
    void SetPageValue(int value) override { m_value = value; }
    bool HasPageOrientation() const override { return m_hasOrientation; }
    void SetHasPageOrientation(bool has) override { m_hasOrientation = has; }
    int GetPageOrientation() const override { return m_orientation; }
    void SetPageOrientation(int orientation) override { m_orientation = orientation; }

    vexa::LayoutSettings m_layout;
    vexa::MediaSettings m_media;
    vexa::OriginalSettings m_original;
    vexa::ImageSettings m_image;
    vexa::FinishingSettings m_finishing;
    vexa::Warning m_warnings;
    vexa::ClippingInformation m_clipping;
    int m_value { 0 };
    bool m_hasOrientation { false };
    int m_orientation { 0 };
};

template <class T, class V>
void SetIfAllowed(vexa::IDiscreteSetting<T>& setting, V value)
{
    // A value outside the allowed list is dropped without notice and the setting keeps what it
    // had, so callers cannot rely on the new value being there afterwards.
    const auto& allowed = setting.getAllowedValues();
    if (std::find(allowed.begin(), allowed.end(), static_cast<T>(value)) != allowed.end())
        setting.setValue(static_cast<T>(value));
}

// 100 pages: A0 to A4, both orientations, automatic and fixed turns, custom scale and scale to
// the media width, standard and custom cuts, any loaded roll, one roll, the tray.
std::vector<std::unique_ptr<BenchPage>> MixedPages(vexa::PrinterConfig& config)
{
    const int formats[] = { E::FORMAT_ID_ENUM_A0, E::FORMAT_ID_ENUM_A1, E::FORMAT_ID_ENUM_A2, E::FORMAT_ID_ENUM_A3,
        E::FORMAT_ID_ENUM_A4 };
    const int rotations[] = { E::ROTATION_ENUM_RO_AUTO, E::ROTATION_ENUM_RO_0, E::ROTATION_ENUM_RO_AUTO,
        E::ROTATION_ENUM_RO_90 };
    std::vector<std::unique_ptr<BenchPage>> pages;
    const PlotDevMode dm = modeltest::HeaderOnlyDevMode(600);
    // As in MixedJob, the index decides everything. Page 19 is A4 landscape turned by 90, scaled
    // to the media width with both scale factors at 50, cut to standard and taken from tray 1.
    // Some periods coincide: the 50 percent pages are exactly the A4 ones, and the pages turned by
    // 90 are exactly those scaled to the media width.
    for (int i = 0; i < 100; ++i) {
        auto page = std::make_unique<BenchPage>(config, dm);
        page->m_original.getPrintArea()->setValue(E::PRINT_AREA_ENUM_FULL_SIZE);
        page->m_original.getPageSize()->setValue(static_cast<E::FORMAT_ID_ENUM>(formats[i % 5]));
        page->m_original.getPageOrientation()->setValue(
            i % 3 == 1 ? E::ORIENTATION_ENUM_LANDSCAPE : E::ORIENTATION_ENUM_PORTRAIT);
        SetIfAllowed(*page->m_original.getPreserveBorder(), E::YES_NO_NA_ENUM_NO);
        vexa::LayoutSettings& layout = page->m_layout;
        layout.getRotation()->setValue(static_cast<E::ROTATION_ENUM>(rotations[i % 4]));
        // The period of 8 is twice that of the rotations, so the automatic pages get both
        // behaviours: indexes 0 and 2 of each eight save media, 4 and 6 are productive.
        layout.getAutomaticRotationBehavior()->setValue(i % 8 < 4 ? E::AUTOMATIC_ROTATION_BEHAVIOR_ENUM_MEDIA_SAVING
                                                                  : E::AUTOMATIC_ROTATION_BEHAVIOR_ENUM_PRODUCTIVE);
        layout.getScaleStrategy()->setValue(
            i % 4 == 3 ? E::SCALE_STRATEGY_ENUM_SCALE_TO_MEDIA_WIDTH : E::SCALE_STRATEGY_ENUM_SCALE_CUSTOM);
        layout.getScaleX()->setValue(i % 5 == 4 ? 50.0f : 100.0f);
        layout.getScaleY()->setValue(i % 5 == 4 ? 50.0f : 100.0f);
        layout.getExplicitAlignment()->setValue(E::ALIGNMENT_ENUM_CENTER);
        layout.getCut()->setValue(i % 6 == 5 ? E::CUT_METHOD_ENUM_CUSTOM : E::CUT_METHOD_ENUM_STANDARD);
        layout.getCut()->getCutLengthSetting()->setValue(1189000);
        vexa::MediaSettings& media = page->m_media;
        // The size named with a fixed source has to agree with what OpenPrinter loads there: A3 in
        // the tray, A1 on the second roll.
        if (i % 10 == 9) {
            media.getMediaSource()->setValue(E::MEDIA_SOURCE_ENUM_TRAY_1);
            media.getMediaSize()->setValue(E::FORMAT_ID_ENUM_A3);
        } else if (i % 10 == 8) {
            media.getMediaSource()->setValue(E::MEDIA_SOURCE_ENUM_ROLL_2);
            media.getMediaSize()->setValue(E::FORMAT_ID_ENUM_A1);
        } else {
            media.getMediaSource()->setValue(E::MEDIA_SOURCE_ENUM_ANY);
            SetIfAllowed(*media.getMediaSize(), E::FORMAT_ID_ENUM_ANY_LOADED);
        }
        media.getMediaType()->setValue(E::MEDIA_TYPE_ENUM_ANY);
        SetIfAllowed(*page->m_finishing.getMediaDeposit(), E::MEDIA_DEPOSIT_ENUM_BACK_OUTPUT);
        pages.push_back(std::move(page));
    }
    return pages;
}

void BM_ModuleDecision(benchmark::State& state, vexa::PrinterConfig* config)
{
    auto pages = MixedPages(*config);
    ab::ABModule module;
    module.SetPrinterConfig(config);
    std::int64_t decided = 0;
    for (auto _ : state) {
        for (auto& page : pages) {
            // A page the module gives up on with an exception is left out of decided and the pass
            // goes on. The time spent on it still counts.
            try {
                module.compute(page.get());
                ++decided;
            } catch (const std::exception&) {
            }
            benchmark::DoNotOptimize(page->m_warnings.hasAny());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pages.size()));
    state.counters["decided"] = benchmark::Counter(double(decided) / double(state.iterations()));
}

} // namespace

int main(int argc, char** argv)
{
    char folder[] = "/tmp/qel-bench-layout-XXXXXX";
    if (!::mkdtemp(folder))
        return 1;
    ::setenv("QEL_PLATFORM_ROOT", folder, 1);
    // Stays 1 unless the benchmarks have run, so a failing store or printer shows in the exit
    // code.
    int status = 1;
    if (plat::InitStore() == plat::ERROR_SUCCESS) {
        // The configuration is passed on as a plain pointer, so it must live until the run is
        // over. This scope ensures that, and also destroys it before the folder is removed.
        if (std::unique_ptr<vexa::PrinterConfig> config = OpenPrinter()) {
            // Registered here and not by macro because it needs the opened printer.
            // BM_LayoutDecision is registered by its macro, yet it too runs only if this point is
            // reached.
            benchmark::RegisterBenchmark("BM_ModuleDecision", BM_ModuleDecision, config.get())
                ->Unit(benchmark::kMillisecond);
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            status = 0;
        }
    }
    std::error_code ignored;
    // The overload with an error code does not throw when the removal fails, so the status is
    // still returned.
    std::filesystem::remove_all(folder, ignored);
    return status;
}
