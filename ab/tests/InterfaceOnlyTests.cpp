// The module asks the printer only through vexa::IPrinterConfig: decisions made with a stand-in
// that is no vexa::PrinterConfig (it forwards to a real printer through the interface, or
// answers by itself) come out as with the printer itself.
#include "ModuleTestSupport.h"

#include "ab/ABExceptions.h"
#include "ab/ABModule.h"

#include "device/DynamicDeviceConfig.h"
#include "device/UserConfig.h"
#include "settings/Cut.h"
#include "settings/Exceptions.h"
#include "settings/IPrinterConfig.h"
#include "units/ConversionService.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace abtest;

// Forwards every operation to another printer configuration through the interface, counting the
// calls; a flag set here replaces the printer's answer.
class StandInPrinter : public vexa::IPrinterConfig {
public:
    explicit StandInPrinter(vexa::IPrinterConfig& real) : m_real(real) { }

    // The comma operator counts the call first and then yields the forwarded result. The same
    // pattern runs through the whole class, so a call is counted even if the real printer then
    // throws.
    int GetMaxCutLength() const override { return Count(), m_real.GetMaxCutLength(); }
    int GetMinCutLength() const override { return Count(), m_real.GetMinCutLength(); }
    IntList GetSupportedMediaSizes(int filter) override { return Count(), m_real.GetSupportedMediaSizes(filter); }
    const IntList& GetMediaSizesForDynamicMediaType(const vexa::IMedia* m, int f) override
    {
        // The comma expression keeps the right-hand side an lvalue, so the returned reference is
        // the real printer's own list and no temporary is bound.
        return Count(), m_real.GetMediaSizesForDynamicMediaType(m, f);
    }
    const IntList& GetMediaSizesForMediaType(int t, int f) override
    {
        return Count(), m_real.GetMediaSizesForMediaType(t, f);
    }
    const IntList& GetMediaTypesForDynamicMediaSize(const vexa::IDynamicMediaSizeDescription* s, int f) override
    {
        return Count(), m_real.GetMediaTypesForDynamicMediaSize(s, f);
    }
    const IntList& GetMediaTypesForMediaSize(int s, int f) override
    {
        return Count(), m_real.GetMediaTypesForMediaSize(s, f);
    }
    const DynamicMediaSizes& GetDynamicMediaSizesForDynamicMediaType(const vexa::IMedia* m, int f) override
    {
        return Count(), m_real.GetDynamicMediaSizesForDynamicMediaType(m, f);
    }
    const DynamicMediaSizes& GetDynamicMediaSizesForMediaType(int t, int f) override
    {
        return Count(), m_real.GetDynamicMediaSizesForMediaType(t, f);
    }
    const DynamicMediaTypes& GetDynamicMediaTypesForDynamicMediaSize(const vexa::IDynamicMediaSizeDescription* s,
        int f) override
    {
        return Count(), m_real.GetDynamicMediaTypesForDynamicMediaSize(s, f);
    }
    const DynamicMediaTypes& GetDynamicMediaTypesForMediaSize(int s, int f) override
    {
        return Count(), m_real.GetDynamicMediaTypesForMediaSize(s, f);
    }
    const IntList& GetLoadedMediaSizesForDynamicMediaType(const vexa::IMedia* m, int f) override
    {
        return Count(), m_real.GetLoadedMediaSizesForDynamicMediaType(m, f);
    }
    const IntList& GetLoadedMediaSizesForMediaType(int t, int f) override
    {
        return Count(), m_real.GetLoadedMediaSizesForMediaType(t, f);
    }
    const IntList& GetLoadedMediaTypesForDynamicMediaSize(const vexa::IDynamicMediaSizeDescription* s, int f) override
    {
        return Count(), m_real.GetLoadedMediaTypesForDynamicMediaSize(s, f);
    }
    const IntList& GetLoadedMediaTypesForMediaSize(int s, int f) override
    {
        return Count(), m_real.GetLoadedMediaTypesForMediaSize(s, f);
    }
    const DynamicMediaTypes& GetLoadedDynamicMediaTypesForDynamicMediaSize(
        const vexa::IDynamicMediaSizeDescription* s, int f) override
    {
        return Count(), m_real.GetLoadedDynamicMediaTypesForDynamicMediaSize(s, f);
    }
    const DynamicMediaTypes& GetLoadedDynamicMediaTypesForMediaSize(int s, int f) override
    {
        return Count(), m_real.GetLoadedDynamicMediaTypesForMediaSize(s, f);
    }
    const DynamicMediaSizes& GetLoadedDynamicMediaSizesForDynamicMediaType(const vexa::IMedia* m, int f) override
    {
        return Count(), m_real.GetLoadedDynamicMediaSizesForDynamicMediaType(m, f);
    }
    const DynamicMediaSizes& GetLoadedDynamicMediaSizesForMediaType(int t, int f) override
    {
        return Count(), m_real.GetLoadedDynamicMediaSizesForMediaType(t, f);
    }
    int GetPrinterModel() override { return Count(), m_real.GetPrinterModel(); }
    int GetCutSheetFeederCount() const override { return Count(), m_real.GetCutSheetFeederCount(); }
    double GetMaxPageWidth() override { return Count(), m_real.GetMaxPageWidth(); }
    int GetTopMargin() const override { return Count(), m_real.GetTopMargin(); }
    int GetBottomMargin() const override { return Count(), m_real.GetBottomMargin(); }
    int GetLeftMargin() const override { return Count(), m_real.GetLeftMargin(); }
    int GetRightMargin() const override { return Count(), m_real.GetRightMargin(); }
    // The feeder belongs to the real printer and is passed on as it comes, null included; an
    // exception from the look-up also goes straight through.
    vexa::IFeeder* GetFeeder(int number) override { return Count(), m_real.GetFeeder(number); }
    bool IsMediaSizeAvailable(int id) override { return Count(), m_real.IsMediaSizeAvailable(id); }
    vexa::IUserConfig* GetUserConfig() override { return Count(), m_real.GetUserConfig(); }
    vexa::IDynamicDeviceConfig* GetDynamicDeviceConfig() override { return Count(), m_real.GetDynamicDeviceConfig(); }
    vexa::IPrintSystemConfig* GetPrintSystemConfig() override { return Count(), m_real.GetPrintSystemConfig(); }
    // The argument of value_or is evaluated before the choice is made, so the real printer is
    // asked even when a flag set here replaces its answer.
    bool IsLegendAvailable() const override { return Count(), legend.value_or(m_real.IsLegendAvailable()); }
    bool GetFolderKindFlag() const override { return Count(), folderKind.value_or(m_real.GetFolderKindFlag()); }
    bool GetNonEmptyFeederSeen() const override { return Count(), m_real.GetNonEmptyFeederSeen(); }

    // Empty means the real printer's answer is used. A set value wins even when it is false, which
    // a plain bool could not express.
    std::optional<bool> legend;
    std::optional<bool> folderKind;
    // Mutable because const getters count as well.
    mutable int calls { 0 };

private:
    void Count() const { ++calls; }

    vexa::IPrinterConfig& m_real;
};

// A printer that answers only what every implementer must: feeders and model. The rest keeps
// the interface's neutral answers (no sizes, no sub-configurations).
class BarePrinter : public vexa::IPrinterConfig {
public:
    vexa::IFeeder* GetFeeder(int) override
    {
        // The two ways a look-up can find nothing: a null result or the exception for an unknown
        // feeder. The flag picks one, and the exception is the default.
        if (nullFeeder)
            return nullptr;
        throw vexa::ObjectNotFoundInCollection();
    }
    int GetPrinterModel() override { return 0; }

    bool nullFeeder { false };
};

// Snapshot of one decision, holding what the module chose and what it wrote to the page. Two runs
// can then be compared as a whole after the module that produced them is gone.
struct Outcome {
    // The chosen strategies in one string, separated by slashes, as in
    // AnyLoadedRoll/.../StandardCut.
    std::string strategies;
    ab::SizeD media;
    // Filled from the page's HasPageOrientation(), not from the calculator's own tray answer.
    bool tray { false };
    int mediaSize { 0 };
    int mediaType { 0 };
    int rotation { 0 };
    int cutLength { 0 };
    unsigned warnings { 0 };
    // Filled from the page's GetPageValue(); the drawing-method rule leaves 1 here when it gives
    // up.
    int foldIndicator { 0 };
};

// GoogleTest finds this by argument-dependent look-up and prints the fields of a mismatch instead
// of raw bytes. It has to stay in the namespace of Outcome.
void PrintTo(const Outcome& o, std::ostream* out)
{
    *out << o.strategies << " " << o.media.width << "x" << o.media.height << " tray " << o.tray << " size "
         << o.mediaSize << " type " << o.mediaType << " rotation " << o.rotation << " cut " << o.cutLength
         << " warnings " << o.warnings << " fold " << o.foldIndicator;
}

// EXPECT_EQ relies on this. A field added to Outcome must be added here too, or a difference in it
// goes unnoticed. The sizes are compared exactly, since both runs should do the same arithmetic.
bool operator==(const Outcome& a, const Outcome& b)
{
    return a.strategies == b.strategies && a.media.width == b.media.width && a.media.height == b.media.height
        && a.tray == b.tray && a.mediaSize == b.mediaSize && a.mediaType == b.mediaType && a.rotation == b.rotation
        && a.cutLength == b.cutLength && a.warnings == b.warnings && a.foldIndicator == b.foldIndicator;
}

// Runs one page through a fresh module, so nothing carries over between decisions. The printer has
// to be set before compute, and the results are read while the module is still alive. Exceptions
// from compute pass to the caller. The values in the return braces are matched to the Outcome
// fields by position, so the two orders must stay in step.
Outcome Decide(vexa::IPrinterConfig& printer, TestPage& page)
{
    ab::ABModule module;
    module.SetPrinterConfig(&printer);
    module.compute(&page);
    return { StrategyNames(module), module.GetCalculator().GetMediaSizeWithEdges(), page.HasPageOrientation(),
        page.Media().getMediaSize()->getComputedValue(), page.Media().getMediaType()->getComputedValue(),
        page.Layout().getRotation()->getComputedValue(),
        page.Layout().getCut()->getCutLengthSetting()->getComputedValue(), page.WarningBits(), page.GetPageValue() };
}

// Rows that reach every question the module asks: feeders and trays, feed preference, media
// lists and availability, the print system's length, the cut lengths, the folder flags.
std::vector<Row> Rows()
{
    using F = E::FORMAT_ID_ENUM;
    // Each row names only what differs from the defaults in Row, and designated initialisers must
    // follow the order in which its fields are declared. The two A3 rows with a roll and a tray
    // differ only in feedPreference, which shows the preference passing through the interface.
    return {
        { .name = "AnyLoadedRoll", .feeders = A0AndA1() },
        { .name = "TrayBeforeRoll", .model = L"RCX700",
            .feeders = { Roll(1, F::FORMAT_ID_ENUM_A3, kRcxPaper), Tray(8, F::FORMAT_ID_ENUM_A3) },
            .page = { .format = F::FORMAT_ID_ENUM_A3 }, .rotation = E::ROTATION_ENUM_RO_0 },
        { .name = "RollOverTrayWhenPreferred", .model = L"RCX700",
            .feeders = { Roll(1, F::FORMAT_ID_ENUM_A3, kRcxPaper), Tray(8, F::FORMAT_ID_ENUM_A3) }, .feedPreference = 1,
            .page = { .format = F::FORMAT_ID_ENUM_A3 }, .rotation = E::ROTATION_ENUM_RO_0 },
        { .name = "ExplicitTray", .model = L"RCX700",
            .feeders = { Roll(1, F::FORMAT_ID_ENUM_A0, kRcxPaper), Tray(8, F::FORMAT_ID_ENUM_A3) },
            .page = { .format = F::FORMAT_ID_ENUM_A4 }, .source = E::MEDIA_SOURCE_ENUM_TRAY_1,
            .mediaSize = F::FORMAT_ID_ENUM_A3 },
        { .name = "AnyRoll", .feeders = A0AndA1(), .page = { .format = F::FORMAT_ID_ENUM_A0 },
            .mediaSize = F::FORMAT_ID_ENUM_ANY, .rotation = E::ROTATION_ENUM_RO_0 },
        { .name = "SizeNotLoaded", .feeders = A0AndA1(), .page = { .format = F::FORMAT_ID_ENUM_A2 },
            .mediaSize = F::FORMAT_ID_ENUM_A2, .rotation = E::ROTATION_ENUM_RO_0 },
        { .name = "TypeNotLoaded", .feeders = A0AndA1(), .mediaSize = F::FORMAT_ID_ENUM_A1,
            .mediaType = E::MEDIA_TYPE_ENUM_PLAINPAPER_110G, .rotation = E::ROTATION_ENUM_RO_0 },
        { .name = "Productive", .feeders = A0AndA1(), .autoRotation = E::AUTOMATIC_ROTATION_BEHAVIOR_ENUM_PRODUCTIVE },
        { .name = "FoldEricssonTallPage", .feeders = A0AndA1(), .page = { .format = F::FORMAT_ID_ENUM_A0 },
            .deposit = E::MEDIA_DEPOSIT_ENUM_FOLDER, .foldMethod = E::DRAWING_METHOD_ENUM_ERICSSON },
        { .name = "FoldAfnorShortPiece", .feeders = A0AndA1(), .page = { .format = F::FORMAT_ID_ENUM_A4 },
            .deposit = E::MEDIA_DEPOSIT_ENUM_FOLDER, .foldMethod = E::DRAWING_METHOD_ENUM_AFNOR },
        { .name = "LegendFolder", .feeders = A0AndA1(), .deposit = E::MEDIA_DEPOSIT_ENUM_FOLDER,
            .legend = E::LEGEND_POSITION_ENUM_TOP_RIGHT, .legendFolder = true },
        { .name = "FolderLegendTable", .feeders = A0AndA1(), .rotation = E::ROTATION_ENUM_RO_0,
            .deposit = E::MEDIA_DEPOSIT_ENUM_FOLDER, .legend = E::LEGEND_POSITION_ENUM_BOTTOM_RIGHT,
            .varnfoldFolder = true },
    };
}

// ModuleTest is already the fixture, so only the parameter interface is added to it.
class AbInterfaceOnly : public ModuleTest, public testing::WithParamInterface<Row> {
};

TEST_P(AbInterfaceOnly, StandInDecidesAsThePrinter)
{
    const Row& r = GetParam();
    // The row is built twice because a decision writes its computed values into the page. With a
    // shared page, the second run would start from the first one's results.
    Scenario direct;
    Scenario forwarded;
    ASSERT_NO_THROW(direct = BuildScenario(r));
    ASSERT_NO_THROW(forwarded = BuildScenario(r));
    StandInPrinter standIn(*forwarded.config);

    const Outcome expected = Decide(*direct.config, *direct.page);
    Outcome got;
    ASSERT_NO_THROW(got = Decide(standIn, *forwarded.page));
    EXPECT_EQ(got, expected);
    EXPECT_GT(standIn.calls, 0);
}

// The row name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(AbInterfaceOnlyRows, AbInterfaceOnly, testing::ValuesIn(Rows()),
    [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

class AbInterfaceAnswers : public ModuleTest {
};

// The folder flags come from the interface, not from the printer behind it: a stand-in that
// reports a folder turning by its legend table picks that turn on a printer whose own folder
// does not.
TEST_F(AbInterfaceAnswers, FolderFlagsAreTheStandInsOwn)
{
    const Row row { .name = "folder", .feeders = A0AndA1(), .deposit = E::MEDIA_DEPOSIT_ENUM_FOLDER,
        .legend = E::LEGEND_POSITION_ENUM_BOTTOM_RIGHT };
    struct Case {
        std::optional<bool> legend;
        std::optional<bool> folderKind;
        const char* rotation;
    };
    // With both flags empty the printer's own answers lead to the drawing method. Setting just one
    // of them to true selects the strategy that goes with it.
    const Case cases[] = {
        { std::nullopt, std::nullopt, "AutoRotationForFoldingBasedOnDrawingMethod" },
        { std::nullopt, true, "AutoRotationForFoldVarnfoldType" },
        { true, std::nullopt, "AutoRotationForFoldingBasedOnLegendPosition" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        Scenario s;
        // A new scenario for each case, because the previous decision has already written to its
        // page.
        ASSERT_NO_THROW(s = BuildScenario(row));
        StandInPrinter standIn(*s.config);
        // The flags have to be set before Decide, since the module asks for them while it
        // computes.
        standIn.legend = c.legend;
        standIn.folderKind = c.folderKind;
        Outcome got;
        ASSERT_NO_THROW(got = Decide(standIn, *s.page));
        // Only the folding strategy is looked for, as the string also carries the names of the
        // media, scale and cut strategies.
        EXPECT_NE(got.strategies.find(c.rotation), std::string::npos) << got.strategies;
    }
}

// A printer whose shortest cut cannot be converted: the drawing-method rule gives up with no
// turn and the fold indicator 1, and the page is still decided.
class UnconvertibleCutPrinter : public StandInPrinter {
public:
    using StandInPrinter::StandInPrinter;
    // Only this answer changes; the other questions still reach the real printer. The call is not
    // counted, because it throws without going through the base class.
    int GetMinCutLength() const override { throw ConversionService::InvalidConversion(); }
};

TEST_F(AbInterfaceAnswers, UnconvertibleShortestCutLeavesTheFoldUnturned)
{
    for (const int method : { E::DRAWING_METHOD_ENUM_DIN, E::DRAWING_METHOD_ENUM_ERICSSON }) {
        SCOPED_TRACE(method);
        // An A1 page within the print system's length, wider than the shortest cut: DIN turns it
        // by 270, ERICSSON by 90.
        const Row row {
            .name = "fold", .feeders = A0AndA1(), .deposit = E::MEDIA_DEPOSIT_ENUM_FOLDER, .foldMethod = method
        };
        Scenario direct;
        Scenario forwarded;
        ASSERT_NO_THROW(direct = BuildScenario(row));
        ASSERT_NO_THROW(forwarded = BuildScenario(row));
        const Outcome turned = Decide(*direct.config, *direct.page);
        // Proves that the rule does turn this page when the cut can be converted. Without it, the
        // missing turn expected below could just as well come from a rule that never applied.
        EXPECT_NE(turned.rotation, E::ROTATION_ENUM_RO_0);

        UnconvertibleCutPrinter unconvertible(*forwarded.config);
        Outcome got;
        ASSERT_NO_THROW(got = Decide(unconvertible, *forwarded.page));
        // The drawing-method rule is still the one chosen. The failure is therefore handled inside
        // that rule and does not lead to another strategy.
        EXPECT_EQ(got.strategies, "AnyLoadedRoll/AutoRotationForFoldingBasedOnDrawingMethod/ExplicitScale/StandardCut");
        EXPECT_EQ(got.rotation, E::ROTATION_ENUM_RO_0);
        EXPECT_EQ(got.foldIndicator, 1);
    }
}

// A printer that offers nothing beyond feeders and model: no candidate medium, and the decision
// fails as the module's run failure instead of reading a sub-configuration it was not given.
TEST_F(AbInterfaceAnswers, BarePrinterFailsCleanly)
{
    Scenario s;
    // Only the page of this scenario is used. Its A0 and A1 feeders stay unseen, because the
    // module is given the bare printer instead of the scenario's own.
    ASSERT_NO_THROW(s = BuildScenario({ .name = "bare", .feeders = A0AndA1() }));
    BarePrinter bare;
    ab::ABModule module;
    module.SetPrinterConfig(&bare);
    // The scenario keeps ownership of the page; compute gets a plain pointer, so s must stay alive
    // during the call.
    EXPECT_THROW(module.compute(s.page.get()), ab::ABRunFailure);
}

// A feeder look-up that answers null is a set-up failure, as an unknown feeder is.
TEST_F(AbInterfaceAnswers, NullFeederIsASetUpFailure)
{
    // The first pass makes the feeder look-up throw, the second makes it return null. Both must
    // end in the same exception type.
    for (const bool nullFeeder : { false, true }) {
        SCOPED_TRACE(nullFeeder);
        Scenario s;
        // The explicit tray is what makes the module look up a feeder during set-up. The
        // bare-printer case above names no source and fails later, as a run failure.
        ASSERT_NO_THROW(s = BuildScenario({ .name = "tray", .model = L"RCX700",
            .feeders = { Tray(8, E::FORMAT_ID_ENUM_A3) }, .source = E::MEDIA_SOURCE_ENUM_TRAY_1,
            .mediaSize = E::FORMAT_ID_ENUM_A3 }));
        BarePrinter bare;
        bare.nullFeeder = nullFeeder;
        ab::ABModule module;
        module.SetPrinterConfig(&bare);
        // The exception from the look-up must arrive as the module's own type, and a null feeder
        // must be noticed before it is used.
        EXPECT_THROW(module.compute(s.page.get()), ab::ABInitializationFailure);
    }
}

} // namespace
