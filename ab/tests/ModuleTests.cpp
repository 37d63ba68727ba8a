// The module object: its failures as the callers see them, the set-up's inputs to the
// calculator, the write-back's indicators and clipping, the traces, a second page on the same
// object, and two module objects on two threads.
#include "ModuleTestSupport.h"

#include "ab/ABExceptions.h"
#include "ab/ABModule.h"
#include "ab/Converters.h"
#include "ab/CutStrategy.h"

#include "plat/DebugOutput.h"
#include "plat/Text.h"
#include "settings/Cut.h"
#include "settings/Exceptions.h"
#include "units/ConversionService.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace abtest;

// A1 on rolls of A0 and A1, media saving: across the A0 roll.
Row PlainRow() { return { .name = "Plain", .feeders = A0AndA1() }; }

class AbModule : public ModuleTest {
};

TEST_F(AbModule, ComputeWithoutPrinterConfigurationChangesNothing)
{
    Scenario s = BuildScenario(PlainRow());
    s.page->Warnings().setFlags(1 | 8);
    s.page->SetPageValue(5);
    ab::ABModule module;
    try {
        module.compute(s.page.get());
        FAIL() << "no failure";
    } catch (const ab::ABInitializationFailure& e) {
        EXPECT_STREQ(e.what(), "Printer configuration not initialized.");
    }
    EXPECT_EQ(s.page->WarningBits(), 1u | 8u);
    EXPECT_EQ(s.page->GetPageValue(), 5);
    EXPECT_EQ(s.page->Layout().getRotation()->getComputedValue(), E::ROTATION_ENUM_RO_AUTO);
    EXPECT_EQ(module.GetMediaStrategy(), nullptr);
}

struct FailureRow {
    const char* name;
    Row row;
    bool initialization; // ABInitializationFailure, else ABRunFailure
    const char* message;
    bool strategiesBuilt;
};

void PrintTo(const FailureRow& row, std::ostream* out) { *out << row.name; }

std::vector<FailureRow> FailureRows()
{
    using F = E::FORMAT_ID_ENUM;
    FeederSpec manualAsRoll2 { 2, E::MEDIA_SOURCE_ENUM_ROLL_2, F::FORMAT_ID_ENUM_A3 };
    return {
        // ROLL_2 names no feeder: the media strategy cannot be made.
        { "SourceWithoutFeeder",
            { .name = "", .feeders = { Roll(1, F::FORMAT_ID_ENUM_A0) }, .source = E::MEDIA_SOURCE_ENUM_ROLL_2 }, true,
            "AB Initialization failure", false },
        // A manual feeder named by a roll source: no cut strategy for it.
        { "ManualFeederAsSource",
            { .name = "", .feeders = { Roll(1, F::FORMAT_ID_ENUM_A0), manualAsRoll2 },
                .source = E::MEDIA_SOURCE_ENUM_ROLL_2 },
            true, "AB Initialization failure", false },
        // The printer's default cut method has no strategy.
        { "PrinterDefaultCutMethod",
            { .name = "", .model = L"TC52", .feeders = { Roll(1, F::FORMAT_ID_ENUM_A0) },
                .cut = E::CUT_METHOD_ENUM_CUT_METHOD_PRINTER_DEFAULT, .deposit = E::MEDIA_DEPOSIT_ENUM_TDT },
            true, "AB Initialization failure", false },
        // The printer's own turn has no rotation direction: the set-up fails once every strategy
        // is made.
        { "PrinterDefaultRotation",
            { .name = "", .model = L"TC52", .feeders = { Roll(1, F::FORMAT_ID_ENUM_A0) },
                .rotation = E::ROTATION_ENUM_RO_PRINTER_DEFAULT, .deposit = E::MEDIA_DEPOSIT_ENUM_TDT },
            true, "Cannot initialize the AB Module.", true },
        // A folder turning by its legend table, a legend it has no turn for: no rotation
        // strategy ...
        { "AutoTurnWithoutLegendTurn",
            { .name = "", .feeders = A0AndA1(), .deposit = E::MEDIA_DEPOSIT_ENUM_FOLDER,
                .legend = E::LEGEND_POSITION_ENUM_AUTO_DETECT, .varnfoldFolder = true },
            true, "AB Initialization failure", false },
        // ... and with a fixed turn the fold check after the calculation cannot convert it.
        { "FixedTurnWithoutLegendTurn",
            { .name = "", .feeders = A0AndA1(), .rotation = E::ROTATION_ENUM_RO_0,
                .deposit = E::MEDIA_DEPOSIT_ENUM_FOLDER, .legend = E::LEGEND_POSITION_ENUM_AUTO_DETECT,
                .varnfoldFolder = true },
            false, "Internal conversion failed.", true },
        // An inked area of a micrometre is no page (0 x 0 points): the calculator refuses it, after
        // every other step.
        { "EmptyInkedArea",
            { .name = "", .feeders = A0AndA1(), .page = { .inkedWidth = 1, .inkedLength = 1 } }, true,
            "Cannot initialize the AB Module.", true },
        // One tray holds a format the paper-format table does not know: its sheet is refused,
        // and with it the candidates.
        { "UnknownTrayFormat",
            { .name = "", .model = L"RCX700", .feeders = { Roll(1, F::FORMAT_ID_ENUM_A1, kRcxPaper), Tray(8, 999),
                Tray(9, F::FORMAT_ID_ENUM_A3) }, .mediaSize = F::FORMAT_ID_ENUM_A1, .rotation = E::ROTATION_ENUM_RO_0 },
            true, "Cannot initialize the AB Module.", true },
        // The tray holds A4, the job asks for an A3 sheet: no medium.
        { "NoMediumForTheSheet",
            { .name = "", .model = L"RCX700", .feeders = { Tray(8, F::FORMAT_ID_ENUM_A4) },
                .page = { .format = F::FORMAT_ID_ENUM_A4 }, .source = E::MEDIA_SOURCE_ENUM_TRAY_1,
                .mediaSize = F::FORMAT_ID_ENUM_A3 },
            false, "AB Module cannot find an appropriate media.", true },
    };
}

class AbModuleFailure : public ModuleTest, public testing::WithParamInterface<FailureRow> {
};

TEST_P(AbModuleFailure, ReachesTheCallerAsTheModulesException)
{
    const FailureRow& f = GetParam();
    Scenario s;
    ASSERT_NO_THROW(s = BuildScenario(f.row));
    ab::ABModule module;
    module.SetPrinterConfig(s.config.get());
    std::string message;
    bool initialization = false;
    try {
        module.compute(s.page.get());
        FAIL() << "no failure";
    } catch (const ab::ABInitializationFailure& e) {
        initialization = true;
        message = e.what();
    } catch (const ab::ABRunFailure& e) {
        message = e.what();
    }
    EXPECT_EQ(initialization, f.initialization);
    EXPECT_EQ(message, f.message);
    EXPECT_EQ(module.GetCutStrategy() != nullptr, f.strategiesBuilt);
}

INSTANTIATE_TEST_SUITE_P(AbModuleFailures, AbModuleFailure, testing::ValuesIn(FailureRows()),
    [](const testing::TestParamInfo<FailureRow>& info) { return std::string(info.param.name); });

// A job left at a shipped model's layout defaults (the printer's defaults not used, as every
// document has it) gets a decision: the default turn, automatic turn, scale strategy and cut
// method are values the module has a strategy and a direction for.
struct ShippedDefaultsRow {
    const wchar_t* model;
    int deposit; // one the document offers
};

void PrintTo(const ShippedDefaultsRow& row, std::ostream* out) { *out << plat::ToUtf8(row.model); }

class AbModuleShippedDefaults : public ModuleTest, public testing::WithParamInterface<ShippedDefaultsRow> {
};

TEST_P(AbModuleShippedDefaults, DefaultLayoutGetsADecision)
{
    Row row { .name = "", .model = GetParam().model, .feeders = { Roll(1, E::FORMAT_ID_ENUM_A1) },
        .page = { .format = E::FORMAT_ID_ENUM_A2 }, .deposit = GetParam().deposit };
    Scenario s;
    ASSERT_NO_THROW(s = BuildScenario(row));
    vexa::LayoutSettings& layout = s.page->Layout();
    ASSERT_NO_THROW({
        layout.getRotation()->resetToDefault();
        layout.getAutomaticRotationBehavior()->resetToDefault();
        layout.getScaleStrategy()->resetToDefault();
        layout.getCut()->resetToDefault();
    });

    ab::ABModule module;
    module.SetPrinterConfig(s.config.get());
    EXPECT_NO_THROW(module.compute(s.page.get()))
        << "rotation " << layout.getRotation()->getValue() << ", cut " << layout.getCut()->getValue();
}

INSTANTIATE_TEST_SUITE_P(AbModuleShippedDefaults, AbModuleShippedDefaults,
    testing::Values(ShippedDefaultsRow { L"QW4000", E::MEDIA_DEPOSIT_ENUM_BACK_OUTPUT },
        ShippedDefaultsRow { L"QW7000", E::MEDIA_DEPOSIT_ENUM_BACK_OUTPUT },
        ShippedDefaultsRow { L"RMX1050", E::MEDIA_DEPOSIT_ENUM_EXTERNAL_OUTPUT },
        ShippedDefaultsRow { L"RCX700", E::MEDIA_DEPOSIT_ENUM_BACK_OUTPUT },
        ShippedDefaultsRow { L"TC52", E::MEDIA_DEPOSIT_ENUM_TDT },
        ShippedDefaultsRow { L"TC76", E::MEDIA_DEPOSIT_ENUM_BACK_OUTPUT }),
    [](const testing::TestParamInfo<ShippedDefaultsRow>& info) { return plat::ToUtf8(info.param.model); });

TEST_F(AbModule, NullPageIsARunFailure)
{
    Scenario s = BuildScenario(PlainRow());
    ab::ABModule module;
    module.SetPrinterConfig(s.config.get());
    EXPECT_THROW(module.compute(nullptr), ab::ABRunFailure);
}

// A page that raises a chosen exception where the module first reads it inside the set-up (its
// image family) or during the write-back (its clipping information).
enum class Raised { InSetUp, InWriteBack };

class RaisingClipping : public vexa::ClippingInformation {
public:
    explicit RaisingClipping(std::function<void()> raise) : m_raise(std::move(raise)) { }
    void SetClipTop(bool) override { m_raise(); }

private:
    std::function<void()> m_raise;
};

class RaisingPage : public TestPage {
public:
    RaisingPage(vexa::PrinterConfig& config, Raised where, std::function<void()> raise)
        : TestPage(config), m_where(where), m_raise(raise), m_clipping(raise)
    {
    }
    vexa::IImageSettings* GetImageSettings() override
    {
        if (m_where == Raised::InSetUp)
            m_raise();
        return TestPage::GetImageSettings();
    }
    vexa::IClippingInformation* GetClippingInformation() override
    {
        return m_where == Raised::InWriteBack ? &m_clipping : TestPage::GetClippingInformation();
    }

private:
    Raised m_where;
    std::function<void()> m_raise;
    RaisingClipping m_clipping;
};

// What the caller catches.
enum class Caught { Initialization, Run, AsRaised };

struct RaisedRow {
    const char* name;
    Raised where;
    std::function<void()> raise;
    Caught caught;
    const char* message;
};

void PrintTo(const RaisedRow& row, std::ostream* out) { *out << row.name; }

std::vector<RaisedRow> RaisedRows()
{
    using R = Raised;
    const auto invalidValue = [] { throw vexa::InvalidValue(); };
    const auto collection = [] { throw vexa::CollectionException(); };
    const auto notFound = [] { throw vexa::ObjectNotFoundInCollection(); };
    const auto conversion = [] { throw ConversionService::InvalidConversion(); };
    const auto match = [] { throw ab::InvalidMatchException(); };
    const auto foreign = [] { throw std::runtime_error("foreign"); };
    return {
        { "InvalidValueAfterSetUp", R::InWriteBack, invalidValue, Caught::Run, "Data Model set computed value error." },
        { "CollectionAfterSetUp", R::InWriteBack, collection, Caught::Run, "Data Model internal error." },
        { "NotFoundAfterSetUp", R::InWriteBack, notFound, Caught::Run, "Data Model internal error." },
        { "ConversionAfterSetUp", R::InWriteBack, conversion, Caught::Run, "Internal conversion failed." },
        { "MatchAfterSetUp", R::InWriteBack, match, Caught::Run, "Internal conversion failed." },
        // Any other failure passes as it was raised.
        { "ForeignAfterSetUp", R::InWriteBack, foreign, Caught::AsRaised, "foreign" },
        { "ForeignInSetUp", R::InSetUp, foreign, Caught::AsRaised, "foreign" },
        // The set-up answers a missing setting or a refused match itself; the others pass on.
        { "CollectionInSetUp", R::InSetUp, collection, Caught::Initialization, "Cannot initialize the AB Module." },
        { "MatchInSetUp", R::InSetUp, match, Caught::Initialization, "Cannot initialize the AB Module." },
        { "InvalidValueInSetUp", R::InSetUp, invalidValue, Caught::Run, "Data Model set computed value error." },
        { "ConversionInSetUp", R::InSetUp, conversion, Caught::Run, "Internal conversion failed." },
    };
}

class AbModuleRaised : public ModuleTest, public testing::WithParamInterface<RaisedRow> { };

TEST_P(AbModuleRaised, ReachesTheCallerAsTheModulesException)
{
    const RaisedRow& r = GetParam();
    Scenario s = BuildScenario(PlainRow(),
        [&r](vexa::PrinterConfig& config) { return std::make_unique<RaisingPage>(config, r.where, r.raise); });
    ab::ABModule module;
    module.SetPrinterConfig(s.config.get());
    std::string message;
    Caught caught = Caught::AsRaised;
    try {
        module.compute(s.page.get());
        FAIL() << "no failure";
    } catch (const ab::ABInitializationFailure& e) {
        caught = Caught::Initialization;
        message = e.what();
    } catch (const ab::ABRunFailure& e) {
        caught = Caught::Run;
        message = e.what();
    } catch (const std::runtime_error& e) {
        message = e.what();
    }
    EXPECT_EQ(caught, r.caught);
    EXPECT_EQ(message, r.message);
}

INSTANTIATE_TEST_SUITE_P(AbModuleRaisedRows, AbModuleRaised, testing::ValuesIn(RaisedRows()),
    [](const testing::TestParamInfo<RaisedRow>& info) { return std::string(info.param.name); });

// The resolution the set-up hands over: an automatic resolution takes the print quality's; one
// that resolves to no dots per inch fails the set-up once every strategy is made.
struct ResolutionRow {
    const char* name;
    int resolution;
    int quality;
    int dpi; // 0: the set-up fails
};

void PrintTo(const ResolutionRow& row, std::ostream* out) { *out << row.name; }

constexpr ResolutionRow kResolutionRows[] = {
    { "AutoTakesTheQualitysResolution", E::RES_ENUM_RES_AUTO, 26, 400 },
    { "AutoWithoutQuality", E::RES_ENUM_RES_AUTO, E::PRINT_QUALITY_ENUM_NOT_APPLICABLE, 0 },
    { "NotApplicable", E::RES_ENUM_RES_NOT_APPLICABLE, 26, 0 },
};

class AbModuleResolution : public ModuleTest, public testing::WithParamInterface<ResolutionRow> { };

TEST_P(AbModuleResolution, ReachesTheCalculatorOrFailsTheSetUp)
{
    const ResolutionRow& r = GetParam();
    Scenario s = BuildScenario(PlainRow());
    vexa::IImageSettings& image = *s.page->GetImageSettings();
    Choose<E::RES_ENUM>(*image.getResolution(), static_cast<E::RES_ENUM>(r.resolution));
    Choose<E::PRINT_QUALITY_ENUM>(*image.getQualityMode(), static_cast<E::PRINT_QUALITY_ENUM>(r.quality));
    ab::ABModule module;
    module.SetPrinterConfig(s.config.get());
    if (r.dpi > 0) {
        ASSERT_NO_THROW(module.compute(s.page.get())) << module.GetCalculator().GetFailureReason();
        EXPECT_DOUBLE_EQ(module.GetCalculator().GetDevicePixelsPerPoint(), r.dpi / 72.0);
        return;
    }
    try {
        module.compute(s.page.get());
        FAIL() << "no failure";
    } catch (const ab::ABInitializationFailure& e) {
        EXPECT_STREQ(e.what(), "Cannot initialize the AB Module.");
    }
    EXPECT_NE(module.GetCutStrategy(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(AbModuleResolutions, AbModuleResolution, testing::ValuesIn(kResolutionRows),
    [](const testing::TestParamInfo<ResolutionRow>& info) { return std::string(info.param.name); });

// Whitespace, alignment, roll-over-tray and resolution as the set-up hands them over.
struct SetUpRow {
    const char* name;
    const wchar_t* model;
    int border;
    int area;
    bool inApplication;
    int feedPreference;
    double whitespace; // each side, points
    bool fixed;
};

void PrintTo(const SetUpRow& row, std::ostream* out) { *out << row.name; }

constexpr SetUpRow kSetUpRows[] = {
    { "BorderNotApplicable", L"QW4000", E::YES_NO_NA_ENUM_NOT_APPLICABLE, E::PRINT_AREA_ENUM_INKED_AREA, false, 0, 0,
        false },
    { "BorderNo", L"QW7000", E::YES_NO_NA_ENUM_NO, E::PRINT_AREA_ENUM_INKED_AREA, false, 0, 0, false },
    { "BorderYesInkedAreaMarginsInApplication", L"QW7000", E::YES_NO_NA_ENUM_YES, E::PRINT_AREA_ENUM_INKED_AREA, true,
        1, 72, true },
    { "BorderYesFullSizeMarginsInApplication", L"QW7000", E::YES_NO_NA_ENUM_YES, E::PRINT_AREA_ENUM_FULL_SIZE, true, 1,
        0, false },
    { "BorderYesFullSize", L"QW7000", E::YES_NO_NA_ENUM_YES, E::PRINT_AREA_ENUM_FULL_SIZE, false, 2, 72, true },
};

class AbModuleSetUp : public ModuleTest, public testing::WithParamInterface<SetUpRow> {
};

TEST_P(AbModuleSetUp, LoadsTheCalculator)
{
    const SetUpRow& r = GetParam();
    Row row = PlainRow();
    row.model = r.model;
    row.feedPreference = r.feedPreference;
    // A quarter of A1 as the inked area: fits whatever the whitespace.
    row.page = { .inkedWidth = 297000, .inkedLength = 420000 };
    Scenario s = BuildScenario(row);
    if (r.area == E::PRINT_AREA_ENUM_FULL_SIZE)
        s.page->SetPage(E::FORMAT_ID_ENUM_A3, E::ORIENTATION_ENUM_PORTRAIT);
    s.config->GetDynamicDeviceConfig()->setMargins(25400, 25400, 25400, 25400);
    vexa::OriginalSettings& original = s.page->Original();
    original.getPreserveBorder()->setValue(static_cast<E::YES_NO_NA_ENUM>(r.border));
    original.getApplyMarginsInApplication()->setValue(r.inApplication);
    s.page->Layout().getExplicitAlignment()->setValue(E::ALIGNMENT_ENUM_BOTTOM_RIGHT);

    ab::ABModule module;
    module.SetPrinterConfig(s.config.get());
    ASSERT_NO_THROW(module.compute(s.page.get())) << module.GetCalculator().GetFailureReason();
    const ab::LayoutCalculator& calc = module.GetCalculator();
    const ab::Margins& m = calc.GetWhitespace();
    EXPECT_DOUBLE_EQ(m.top, r.whitespace);
    EXPECT_DOUBLE_EQ(m.bottom, r.whitespace);
    EXPECT_DOUBLE_EQ(m.left, r.whitespace);
    EXPECT_DOUBLE_EQ(m.right, r.whitespace);
    EXPECT_EQ(calc.IsWhitespaceFixed(), r.fixed);
    EXPECT_EQ(calc.GetAlignmentPosition(), 18);
    EXPECT_EQ(calc.GetRollOverTray(), r.feedPreference == 1);
    EXPECT_DOUBLE_EQ(calc.GetDevicePixelsPerPoint(), 600 / 72.0);
}

INSTANTIATE_TEST_SUITE_P(AbModuleSetUps, AbModuleSetUp, testing::ValuesIn(kSetUpRows),
    [](const testing::TestParamInfo<SetUpRow>& info) { return std::string(info.param.name); });

// A printer whose margins are not known (negative) applies none instead of failing the page.
TEST_F(AbModule, UnknownPrinterMarginsCountAsNone)
{
    Row row = PlainRow();
    row.page = { .inkedWidth = 297000, .inkedLength = 420000 };
    Scenario s = BuildScenario(row);
    s.config->GetDynamicDeviceConfig()->setMargins(-1, -1, -1, -1);
    s.page->Original().getPreserveBorder()->setValue(E::YES_NO_NA_ENUM_YES);
    ab::ABModule module;
    module.SetPrinterConfig(s.config.get());
    ASSERT_NO_THROW(module.compute(s.page.get()));
    EXPECT_DOUBLE_EQ(module.GetCalculator().GetWhitespace().top, 0.0);
}

TEST_F(AbModule, TracesTrayAndSize)
{
    Row row { .name = "", .model = L"RCX700",
        .feeders = { Roll(1, E::FORMAT_ID_ENUM_A3, kRcxPaper), Tray(8, E::FORMAT_ID_ENUM_A3) },
        .page = { .format = E::FORMAT_ID_ENUM_A3 }, .rotation = E::ROTATION_ENUM_RO_0 };
    Scenario s = BuildScenario(row);
    ab::ABModule module;
    module.SetPrinterConfig(s.config.get());
    plat::DebugOutputCapture capture;
    ASSERT_NO_THROW(module.compute(s.page.get()));
    const std::vector<std::wstring> expected { L"ABModule::compute: Tray IS SELECTED",
        L"ABModule::compute: Height = 420.158333 mm Width = 297.038889 mm",
        L"ABModule::compute: orientation PORTRAIT" };
    EXPECT_EQ(capture.Texts(), expected);
}

// A square medium (a 1684-point square on the A1 roll, cut as long as it is wide) is traced
// as landscape.
TEST_F(AbModule, TracesASquareMediumAsLandscape)
{
    Row row { .name = "", .feeders = { Roll(1, E::FORMAT_ID_ENUM_A1) },
        .page = { .inkedWidth = 594078, .inkedLength = 594078 },
        .rotation = E::ROTATION_ENUM_RO_0, .cut = E::CUT_METHOD_ENUM_SYNCHRO };
    Scenario s = BuildScenario(row);
    ab::ABModule module;
    module.SetPrinterConfig(s.config.get());
    plat::DebugOutputCapture capture;
    ASSERT_NO_THROW(module.compute(s.page.get()));
    const std::vector<std::wstring> expected { L"ABModule::compute: Tray is NOT selected",
        L"ABModule::compute: Height = 594.077778 mm Width = 594.077778 mm",
        L"ABModule::compute: orientation LANDSCAPE" };
    EXPECT_EQ(capture.Texts(), expected);
    EXPECT_EQ(s.page->Layout().getCut()->getCutLengthSetting()->getComputedValue(), 594000);
}

// A second page replaces all four strategies and every input of the calculator.
TEST_F(AbModule, SecondPageStartsAfresh)
{
    Scenario first = BuildScenario(PlainRow());
    Row trayRow { .name = "", .model = L"RCX700",
        .feeders = { Roll(1, E::FORMAT_ID_ENUM_A0, kRcxPaper), Tray(8, E::FORMAT_ID_ENUM_A3) },
        .page = { .format = E::FORMAT_ID_ENUM_A4 }, .source = E::MEDIA_SOURCE_ENUM_TRAY_1,
        .mediaSize = E::FORMAT_ID_ENUM_A3 };
    Scenario second = BuildScenario(trayRow);
    ab::ABModule module;
    module.SetPrinterConfig(first.config.get());
    ASSERT_NO_THROW(module.compute(first.page.get()));
    EXPECT_EQ(StrategyNames(module), "AnyLoadedRoll/AutoRotationForMediaSaving/ExplicitScale/StandardCut");
    const ab::CutStrategy* firstCut = module.GetCutStrategy();
    ASSERT_NE(firstCut, nullptr);

    module.SetPrinterConfig(second.config.get());
    ASSERT_NO_THROW(module.compute(second.page.get()));
    EXPECT_EQ(StrategyNames(module), "ExplicitTray/AutoRotationForMediaSaving/ExplicitScale/TrayCut");
    EXPECT_TRUE(module.GetCalculator().IsTraySelected());
    // Only the tray's sheet is in the catalogue: nothing of the first page's rolls stays.
    EXPECT_EQ(module.GetCalculator().GetMediaCatalog()->Entries().Count(), 1);

    // The first page again gives the first answer.
    module.SetPrinterConfig(first.config.get());
    ASSERT_NO_THROW(module.compute(first.page.get()));
    EXPECT_EQ(module.GetCalculator().GetMediaSizeWithEdges().width, 2384);
    EXPECT_FALSE(first.page->HasPageOrientation());
}

// The module clears and sets its own warning bits; others stay as they were.
TEST_F(AbModule, LeavesOtherWarningBitsAlone)
{
    Scenario s = BuildScenario(PlainRow());
    s.page->Warnings().setFlags(1 | 4 | 8 | 16 | 32 | 0x100);
    ab::ABModule module;
    module.SetPrinterConfig(s.config.get());
    ASSERT_NO_THROW(module.compute(s.page.get()));
    EXPECT_EQ(s.page->WarningBits(), 0x100u);
}

struct ClipRow {
    const char* name;
    double imageWidth;
    double imageHeight;
    double shiftX;
    double shiftY;
    int alignment;
    Clip clip;
};

void PrintTo(const ClipRow& row, std::ostream* out) { *out << row.name; }

// On a 1000 x 1000 point medium with the tolerance of 7.2 points.
constexpr ClipRow kClipRows[] = {
    // 7.2 wider keeps the whole tolerance (the half needs more) and is not clipped.
    { "CentredExactlyToleranceWider", 1007.2, 500, 0, 0, 4, {} },
    // 20 wider: half the tolerance, clipped on both sides (x0 = -10).
    { "CentredTwentyWider", 1020, 500, 0, 0, 4, { .left = true, .right = true } },
    { "TopLeftShiftedUpByTheTolerance", 500, 500, 0, -7.2, 0, {} },
    { "TopLeftShiftedUpBeyondTheTolerance", 500, 500, 0, -7.3, 0, { .top = true } },
    { "BottomRightTooLong", 500, 1010, 0, 0, 8, { .top = true } },
    { "BottomRightShiftedRight", 500, 500, 8, 0, 8, { .right = true } },
    { "AlignmentOutsideTheGrid", 5000, 5000, 0, 0, 9, {} },
};

class AbModuleClipping : public testing::TestWithParam<ClipRow> {
};

TEST_P(AbModuleClipping, SetsTheFlagsAndWarningOne)
{
    const ClipRow& r = GetParam();
    ab::ABModule module;
    vexa::ClippingInformation clipping;
    clipping.SetClipBottom(true);
    vexa::Warning warnings;
    warnings.setFlags(1 | 64);
    module.CheckClipping(1000, 1000, 7.2, r.imageWidth, r.imageHeight, r.shiftX, r.shiftY, r.alignment, &clipping,
        &warnings);
    EXPECT_EQ(clipping.GetClipTop(), r.clip.top);
    EXPECT_EQ(clipping.GetClipBottom(), r.clip.bottom);
    EXPECT_EQ(clipping.GetClipLeft(), r.clip.left);
    EXPECT_EQ(clipping.GetClipRight(), r.clip.right);
    const bool any = r.clip.top || r.clip.bottom || r.clip.left || r.clip.right;
    EXPECT_EQ(warnings.hasAll(1), any);
    EXPECT_TRUE(warnings.hasAll(64));
}

INSTANTIATE_TEST_SUITE_P(AbModuleClippings, AbModuleClipping, testing::ValuesIn(kClipRows),
    [](const testing::TestParamInfo<ClipRow>& info) { return std::string(info.param.name); });

TEST_F(AbModule, FoldIndicatorFollowsTheMediumWidth)
{
    Row row = PlainRow();
    row.deposit = E::MEDIA_DEPOSIT_ENUM_FOLDER;
    row.foldMethod = E::DRAWING_METHOD_ENUM_AFNOR;
    row.rotation = E::ROTATION_ENUM_RO_90;
    Scenario s = BuildScenario(row);
    ab::ABModule module;
    TestPage& page = *s.page;
    module.MarkFoldIndicator(page, 2159.9);
    EXPECT_EQ(page.GetPageValue(), 1);
    module.MarkFoldIndicator(page, 2160);
    EXPECT_EQ(page.GetPageValue(), 2);
    // DIN marks 1 whatever the width.
    page.Finishing().getFoldDetails()->getFoldMethod().setValue(E::DRAWING_METHOD_ENUM_DIN);
    module.MarkFoldIndicator(page, 3000);
    EXPECT_EQ(page.GetPageValue(), 1);
    // An automatic turn leaves the indicator to the folding rotation.
    page.SetPageValue(7);
    page.Layout().getRotation()->setValue(E::ROTATION_ENUM_RO_AUTO);
    module.MarkFoldIndicator(page, 3000);
    EXPECT_EQ(page.GetPageValue(), 7);
    // No folder, no indicator.
    page.Layout().getRotation()->setValue(E::ROTATION_ENUM_RO_90);
    page.Finishing().getMediaDeposit()->setValue(E::MEDIA_DEPOSIT_ENUM_BACK_OUTPUT);
    module.MarkFoldIndicator(page, 3000);
    EXPECT_EQ(page.GetPageValue(), 7);
}

// What one compute wrote back, for comparison.
struct Answer {
    double width { 0 };
    double height { 0 };
    bool tray { false };
    int mediaSize { 0 };
    int rotation { 0 };
    float scaleX { 0 };
    int cutLength { 0 };
    unsigned warnings { 0 };
    int fold { 0 };

    bool operator==(const Answer&) const = default;
};

Answer Decide(ab::ABModule& module, Scenario& s)
{
    module.SetPrinterConfig(s.config.get());
    module.compute(s.page.get());
    TestPage& page = *s.page;
    const ab::SizeD media = module.GetCalculator().GetMediaSizeWithEdges();
    return { media.width, media.height, page.HasPageOrientation(), page.Media().getMediaSize()->getComputedValue(),
        page.Layout().getRotation()->getComputedValue(), page.Layout().getScaleX()->getComputedValue(),
        page.Layout().getCut()->getCutLengthSetting()->getComputedValue(), page.WarningBits(), page.GetPageValue() };
}

std::vector<Row> ThreadRows()
{
    using F = E::FORMAT_ID_ENUM;
    return {
        { .name = "MediaSaving", .feeders = A0AndA1() },
        { .name = "ScaleToWidth", .feeders = A0AndA1(), .scaleStrategy = E::SCALE_STRATEGY_ENUM_SCALE_TO_MEDIA_WIDTH },
        { .name = "ScaleToA0", .feeders = { Roll(1, F::FORMAT_ID_ENUM_A0) }, .page = { .format = F::FORMAT_ID_ENUM_A3 },
            .source = E::MEDIA_SOURCE_ENUM_ROLL_1, .mediaSize = F::FORMAT_ID_ENUM_A0,
            .scaleStrategy = E::SCALE_STRATEGY_ENUM_SCALE_TO_MEDIA_WIDTH },
        { .name = "Folding", .feeders = A0AndA1(), .deposit = E::MEDIA_DEPOSIT_ENUM_FOLDER,
            .foldMethod = E::DRAWING_METHOD_ENUM_ERICSSON },
        { .name = "Legend", .feeders = A0AndA1(), .deposit = E::MEDIA_DEPOSIT_ENUM_FOLDER,
            .legend = E::LEGEND_POSITION_ENUM_BOTTOM_RIGHT, .varnfoldFolder = true },
        { .name = "Tray", .model = L"RCX700",
            .feeders = { Roll(1, F::FORMAT_ID_ENUM_A3, kRcxPaper), Tray(8, F::FORMAT_ID_ENUM_A3) },
            .page = { .format = F::FORMAT_ID_ENUM_A3 }, .rotation = E::ROTATION_ENUM_RO_0 },
        { .name = "Clipped", .feeders = { Roll(1, F::FORMAT_ID_ENUM_A1) }, .page = { .format = F::FORMAT_ID_ENUM_A0 },
            .rotation = E::ROTATION_ENUM_RO_0 },
    };
}

// The document processor's and the soft-proof's module objects on two threads: each gives
// the answers one module alone gives, page after page.
TEST_F(AbModule, TwoModulesOnTwoThreadsAnswerAsOneAlone)
{
    const std::vector<Row> rows = ThreadRows();
    std::vector<Answer> alone;
    {
        ab::ABModule module;
        for (const Row& row : rows) {
            Scenario s = BuildScenario(row);
            alone.push_back(Decide(module, s));
        }
    }
    // Scenarios are built here: each thread has its own printers and pages.
    std::vector<Scenario> mine;
    std::vector<Scenario> theirs;
    for (const Row& row : rows) {
        mine.push_back(BuildScenario(row));
        theirs.push_back(BuildScenario(row));
    }
    std::atomic<int> mismatches { 0 };
    std::atomic<int> failures { 0 };
    const auto run = [&](std::vector<Scenario>& scenarios, bool forward) {
        ab::ABModule module;
        for (int round = 0; round < 20; ++round) {
            for (std::size_t k = 0; k < scenarios.size(); ++k) {
                const std::size_t i = forward ? k : scenarios.size() - 1 - k;
                try {
                    if (!(Decide(module, scenarios[i]) == alone[i]))
                        ++mismatches;
                } catch (...) {
                    ++failures;
                }
            }
        }
    };
    std::thread a(run, std::ref(mine), true);
    std::thread b(run, std::ref(theirs), false);
    a.join();
    b.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
