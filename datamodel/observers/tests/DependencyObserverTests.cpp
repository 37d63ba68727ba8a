// The media and finishing-preset observers on the shipped printer models: a user's change and the
// dependent settings it must change, in order, with the marks the chain leaves.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "ObserverTestSupport.h"
#include "device/DynamicDeviceConfig.h"
#include "device/Media.h"
#include "device/PrinterConfig.h"
#include "families/IFinishingSettings.h"
#include "families/IMediaSettings.h"
#include "observers/MediaObservers.h"
#include "plat/Text.h"

using namespace obstest;
using namespace vexa;

namespace {

// One roll the printer reports. AddRoll gets the five values in this order, and the cases fill
// them by position, so a new field belongs at the end.
struct Loaded {
    E::MEDIA_SOURCE_ENUM source;
    E::MEDIA_TYPE_ENUM type;
    E::FORMAT_ID_ENUM size;
    // Both names are given just for the roll whose type and size are CUSTOM, where the enum values
    // alone cannot tell which medium and width are loaded.
    const wchar_t* medium { L"" };
    const wchar_t* sizeName { L"" };
};

// One model, the state of its printer and the changes made to it. Cases are written as positional
// lists, and folder and catalog are both bool, so swapping or inserting fields can still compile
// and change what a case means.
struct RippleCase {
    std::string name;
    std::wstring model;
    std::vector<Loaded> rolls;
    // Set in each case that deposits to FOLDER; the test then reports the fold ability before the
    // settings are built.
    bool folder { false };
    // Run one after another on the same settings, so a step starts from what the step before it
    // left.
    std::vector<Step> steps;
    // The printer reports its media by name (the media type then offers only ANY and CUSTOM).
    bool catalog { false };
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RippleCase; without it a failure would show the parameter as raw bytes.
void PrintTo(const RippleCase& c, std::ostream* out)
{
    *out << c.name << " on " << plat::ToUtf8(c.model);
}

// GoogleTest accepts only unique names made of letters, digits and underscores. Cases share a name
// across models, so the model is appended: ManualFeedStaysForAnySize_QW4000 and
// ManualFeedStaysForAnySize_QW7000. The same name twice for one model would clash.
std::string CaseName(const ::testing::TestParamInfo<RippleCase>& info)
{
    return info.param.name + "_" + plat::ToUtf8(info.param.model);
}

// A roll loaded with a medium of the model's own list brings type and size along; another size
// then releases the source.
RippleCase LoadedRoll(const std::wstring& model, E::MEDIA_TYPE_ENUM type, const char* typeText,
    std::vector<std::string> imageChanges = {})
{
    // The image changes go between type and size, because the type's own chain runs to its end
    // before the size is set. For TC52 the list becomes mediaSource=ROLL_1,
    // mediaType=DUVAK_COATED_PAPER, printContent=PHOTO, mediaSize=A1.
    Journal chosen { "mediaSource=ROLL_1", std::string("mediaType=") + typeText };
    chosen.insert(chosen.end(), imageChanges.begin(), imageChanges.end());
    chosen.push_back("mediaSize=A1");
    // In the second step the type has no line: A2 contradicts the roll's A1 and releases the
    // source, but the medium stays. That is why choosing the roll again lists just source and
    // size. The A1 set after it equals what the roll brought, so it adds no second line and the
    // source remains ROLL_1.
    return { "SourceBringsTheLoadedMedium", model, { { E::MEDIA_SOURCE_ENUM_ROLL_1, type, E::FORMAT_ID_ENUM_A1 } },
        false,
        {
            { "roll 1 chosen", act::Source(E::MEDIA_SOURCE_ENUM_ROLL_1), chosen,
                { { L"mediaSource", 1 }, { L"mediaType", 1 }, { L"mediaSize", 1 } } },
            { "another size", act::Size(E::FORMAT_ID_ENUM_A2), { "mediaSize=A2", "mediaSource=ANY" },
                { { L"mediaSize", 1 }, { L"mediaSource", 1 } } },
            { "the roll again, then the same size", act::Then(act::Source(E::MEDIA_SOURCE_ENUM_ROLL_1),
                act::Size(E::FORMAT_ID_ENUM_A1)),
                { "mediaSource=ROLL_1", "mediaSize=A1" } },
        } };
}

// The manual feed stays when the size becomes "ANY", and only then.
RippleCase ManualFeed(const std::wstring& model)
{
    // A1 set right after the manual feed, inside one act::Then, leaves the source alone. ANY as a
    // step of its own leaves it too, while A2 as a step of its own sends it back to ANY.
    return { "ManualFeedStaysForAnySize", model, {}, false,
        {
            { "manual feed, then A1", act::Then(act::Source(E::MEDIA_SOURCE_ENUM_MANUAL_FEED),
                act::Size(E::FORMAT_ID_ENUM_A1)),
                { "mediaSource=MANUAL_FEED", "mediaSize=A1" } },
            { "any size", act::Size(E::FORMAT_ID_ENUM_ANY), { "mediaSize=ANY" }, { { L"mediaSize", 1 } } },
            { "A2", act::Size(E::FORMAT_ID_ENUM_A2), { "mediaSize=A2", "mediaSource=ANY" } },
        } };
}

// A medium the folder cannot take moves the deposit to the fallback finisher, and the finishing
// preset follows the deposit.
RippleCase TypeLeavesFolder(const std::wstring& model, E::MEDIA_TYPE_ENUM type, const char* typeText,
    const char* fallback, const char* fallbackPreset)
{
    // The folder step marks the deposit 1. The second step has to force a setting, and then both
    // ends carry 0, the type that was chosen and the deposit that had to give way. On RMX1050 the
    // deposit goes to EXTERNAL_OUTPUT and the preset to CUSTOM.
    return { "NonFoldableTypeMovesTheDepositOffTheFolder", model, {}, true,
        {
            { "folder", act::Deposit(E::MEDIA_DEPOSIT_ENUM_FOLDER),
                { "mediaDeposit=FOLDER", "finishingPreset=FOLD_DELIVERED" }, { { L"mediaDeposit", 1 } } },
            { "non-foldable type", act::Type(type),
                { std::string("mediaType=") + typeText, std::string("mediaDeposit=") + fallback,
                    std::string("finishingPreset=") + fallbackPreset },
                { { L"mediaType", 0 }, { L"mediaDeposit", 0 } } },
        } };
}

// The folder resets a medium it cannot take; restoring the deposit in the same chain restores
// the medium, and the medium's own observers judged the deposit by its previous value.
RippleCase FolderResetsType(const std::wstring& model, E::MEDIA_TYPE_ENUM type, const char* typeText)
{
    // Journal lines with "=" are changes; the restore step writes "<" followed by the value a
    // setting goes back to.
    const std::string typeLine = std::string("mediaType=") + typeText;
    // The deposit starts at TDT, which takes the transparent medium, so the first step causes no
    // further change. FOLDER then forces the type to ANY, with 0 on both marks. Restoring brings
    // back first TDT and then the type; no preset line is expected there.
    return { "FolderResetsANonFoldableType", model, {}, true,
        {
            { "non-foldable type", act::Type(type), { typeLine } },
            { "folder", act::Deposit(E::MEDIA_DEPOSIT_ENUM_FOLDER),
                { "mediaDeposit=FOLDER", "finishingPreset=FOLD_DELIVERED", "mediaType=ANY" },
                { { L"mediaDeposit", 0 }, { L"mediaType", 0 } } },
            { "deposit restored", act::RestoreDeposit(), { "mediaDeposit<TDT", std::string("mediaType<") + typeText },
                {}, true },
        } };
}

// The expected values depend on the media lists, deposits and presets of each model, so a change
// to a model's data can require a change here. The helpers above cover rules shared by several
// models; the cases written out in full belong to one model.
std::vector<RippleCase> Cases()
{
    // The folder's 36 inches are 914.4 mm, which is why the 841 mm roll leaves the deposit alone
    // and the 1000 mm roll moves it. In the preset case the hand-set CUSTOM lasts only until the
    // fold method changes: the deposit is still FOLDER, so the preset is chosen anew as
    // FOLD_DELIVERED.
    return {
        LoadedRoll(L"QW4000", E::MEDIA_TYPE_ENUM_VELLUM_20lb, "VELLUM_20lb"),
        LoadedRoll(L"QW7000", E::MEDIA_TYPE_ENUM_PLAINPAPER_75G, "PLAINPAPER_75G"),
        LoadedRoll(L"RMX1050", E::MEDIA_TYPE_ENUM_RMX_PAPER_75g, "RMX_PAPER_75g"),
        LoadedRoll(L"RCX700", E::MEDIA_TYPE_ENUM_RCX_BOND, "RCX_BOND"),
        // The model chooses its resolution: the coated paper offers lines and photos.
        LoadedRoll(L"TC52", E::MEDIA_TYPE_ENUM_DUVAK_COATED_PAPER, "DUVAK_COATED_PAPER", { "printContent=PHOTO" }),
        LoadedRoll(L"TC76", E::MEDIA_TYPE_ENUM_PAPER_90, "PAPER_90"),
        ManualFeed(L"QW4000"),
        ManualFeed(L"QW7000"),
        ManualFeed(L"RMX1050"),
        TypeLeavesFolder(L"QW7000", E::MEDIA_TYPE_ENUM_TRANSPARENT_75G, "TRANSPARENT_75G", "TDT", "TOP_DELIVERED"),
        // No preset delivers to the external output.
        TypeLeavesFolder(L"RMX1050", E::MEDIA_TYPE_ENUM_NEW_TRANSPARENT_75gr, "NEW_TRANSPARENT_75gr", "EXTERNAL_OUTPUT",
            "CUSTOM"),
        FolderResetsType(L"QW7000", E::MEDIA_TYPE_ENUM_TRANSPARENT_75G, "TRANSPARENT_75G"),
        FolderResetsType(L"RMX1050", E::MEDIA_TYPE_ENUM_NEW_TRANSPARENT_75gr, "NEW_TRANSPARENT_75gr"),
        // A roll of the printer's size, a metre wide, is too wide for the 36-inch folder: the first
        // deposit that is neither folder nor TDT.
        { "TooWideRollMovesTheDepositOffTheFolder", L"QW7000", {}, true,
            {
                { "folder", act::Deposit(E::MEDIA_DEPOSIT_ENUM_FOLDER),
                    { "mediaDeposit=FOLDER", "finishingPreset=FOLD_DELIVERED" } },
                { "841 mm roll", act::DynamicSize(L"qjt-roll-841"), { "dynamicMediaSize=qjt-roll-841" },
                    { { L"mediaSize", 1 } } },
                { "1000 mm roll", act::DynamicSize(L"qjt-roll-1000"),
                    { "dynamicMediaSize=qjt-roll-1000", "mediaDeposit=BACK_OUTPUT", "finishingPreset=CUSTOM" },
                    { { L"mediaSize", 0 }, { L"mediaDeposit", 0 } } },
                { "folder again resets the roll", act::Deposit(E::MEDIA_DEPOSIT_ENUM_FOLDER),
                    { "mediaDeposit=FOLDER", "finishingPreset=FOLD_DELIVERED", "dynamicMediaSize=null" },
                    { { L"mediaSize", 0 } } },
            },
            true },
        // The printer's medium decides for folder and TDT deposit by its own flags.
        { "PrintersMediumDecidesByItsFlags", L"QW7000", {}, true,
            {
                { "folder", act::Deposit(E::MEDIA_DEPOSIT_ENUM_FOLDER),
                    { "mediaDeposit=FOLDER", "finishingPreset=FOLD_DELIVERED" } },
                { "foldable medium", act::Then(act::Type(E::MEDIA_TYPE_ENUM_CUSTOM), act::DynamicType(L"qjt-bond")),
                    { "mediaType=CUSTOM", "dynamicMediaType=qjt-bond" } },
                { "stiff board", act::DynamicType(L"qjt-board"),
                    { "dynamicMediaType=qjt-board", "mediaDeposit=BACK_OUTPUT", "finishingPreset=CUSTOM" } },
                { "TDT resets the board", act::Deposit(E::MEDIA_DEPOSIT_ENUM_TDT),
                    { "mediaDeposit=TDT", "finishingPreset=TOP_DELIVERED", "dynamicMediaType=null" } },
            },
            true },
        // A roll with the printer's own medium and size: both by name, the static settings CUSTOM,
        // and the source stays although type and size changed.
        { "RollWithPrintersMediumAndSize", L"QW7000",
            { { E::MEDIA_SOURCE_ENUM_ROLL_1, E::MEDIA_TYPE_ENUM_CUSTOM, E::FORMAT_ID_ENUM_CUSTOM, L"qjt-bond",
                L"qjt-roll-841" } },
            false,
            {
                { "roll 1", act::Source(E::MEDIA_SOURCE_ENUM_ROLL_1),
                    { "mediaSource=ROLL_1", "mediaType=CUSTOM", "mediaSize=CUSTOM", "dynamicMediaType=qjt-bond",
                        "dynamicMediaSize=qjt-roll-841" },
                    { { L"mediaSource", 1 }, { L"mediaSize", 1 }, { L"mediaType", 1 } } },
            },
            true },
        // Every finishing choice brings back the preset that matches; none matching gives CUSTOM.
        { "FinishingChoicesChooseThePreset", L"QW7000", {}, true,
            {
                { "folder", act::Deposit(E::MEDIA_DEPOSIT_ENUM_FOLDER),
                    { "mediaDeposit=FOLDER", "finishingPreset=FOLD_DELIVERED" } },
                { "preset set by hand", act::Preset(E::FINISHING_PRESET_ENUM_CUSTOM), { "finishingPreset=CUSTOM" } },
                { "fold method", act::FoldMethod(E::DRAWING_METHOD_ENUM_AFNOR),
                    { "foldMethod=AFNOR", "finishingPreset=FOLD_DELIVERED" }, { { L"foldMethod", 1 } } },
                { "back output", act::Deposit(E::MEDIA_DEPOSIT_ENUM_BACK_OUTPUT),
                    { "mediaDeposit=BACK_OUTPUT", "finishingPreset=CUSTOM" } },
            } },
        // Without fold details the deposit alone decides.
        { "FinishingChoicesChooseThePreset", L"RMX1050", {}, true,
            {
                { "folder", act::Deposit(E::MEDIA_DEPOSIT_ENUM_FOLDER),
                    { "mediaDeposit=FOLDER", "finishingPreset=FOLD_DELIVERED" } },
                { "TDT", act::Deposit(E::MEDIA_DEPOSIT_ENUM_TDT),
                    { "mediaDeposit=TDT", "finishingPreset=TOP_DELIVERED" } },
            } },
    };
}

// WithParamInterface adds GetParam without a second Test base class, which TestWithParam would
// bring in beside the one ObserverTest already has.
class ObserverRippleTest : public ObserverTest, public ::testing::WithParamInterface<RippleCase> {
};

// The printer is described completely, with catalog, fold ability and rolls, before MakeRoot, so
// the settings and their observers start from the finished state. The steps then act on the
// settings alone.
TEST_P(ObserverRippleTest, ChangesRippleInOrder)
{
    const RippleCase& c = GetParam();
    OpenModel(c.model);
    // The catalog comes before the rolls, as a roll may name one of its media, such as qjt-bond.
    if (c.catalog)
        AddCatalog();
    if (c.folder)
        Dynamic().setFoldAbility(true);
    for (const Loaded& roll : c.rolls)
        AddRoll(roll.source, roll.type, roll.size, roll.medium, roll.sizeName);
    // Owned by the test body, so the settings and observers are gone before the fixture and the
    // configuration it holds.
    std::unique_ptr<Root> root = MakeRoot();
    RunSteps(*root, c.steps);
}

// The full name of a test reads
// ShippedModels/ObserverRippleTest.ChangesRippleInOrder/ManualFeedStaysForAnySize_QW4000, which is
// what a test filter has to match.
INSTANTIATE_TEST_SUITE_P(ShippedModels, ObserverRippleTest, ::testing::ValuesIn(Cases()), CaseName);

// The rules on settings of their own, for cases the shipped models do not offer.
class ObserverRuleTest : public ObserverTest {
protected:
    using Deposits = std::vector<E::MEDIA_DEPOSIT_ENUM>;
    using DepositSetting = DiscreteSetting<E::MEDIA_DEPOSIT_ENUM>;

    void SetUp() override
    {
        // The override replaces the base set-up, so it has to be called here, before a model is
        // opened.
        ObserverTest::SetUp();
        OpenModel(L"QW7000"); // folds up to 36 inches
    }

    // Builds a deposit setting apart from any model, so that a test can choose which fallbacks
    // exist. The callers pass a braced list that is gone at the end of their statement, so the
    // setting must not hold on to its iterators.
    static std::unique_ptr<DepositSetting> Deposit(E::MEDIA_DEPOSIT_ENUM value, const Deposits& allowed)
    {
        return std::make_unique<DepositSetting>(value, value, allowed.begin(), allowed.end());
    }

    // GoogleTest makes a new fixture for each test, so marks do not pass from one test to the
    // next; within a test they stay until ClearMarks.
    DependencyHandler m_handler;
    // Widths are in micrometres: 1000000 is 1000 mm and exceeds the folder's 914400, while the
    // 841000 below fits.
    DynamicMediaSizeDescription m_wide { L"Roll 1000", L"qjt-roll-1000", 1000000, {} };
    DynamicMediaSizeDescription m_narrow { L"Roll 841", L"qjt-roll-841", 841000, {} };
    // With both flags false neither the folder nor the TDT takes the board; the back output still
    // does.
    Media m_stiff { L"Stiff board", L"qjt-board", false, false, {} };
};

// The way out for a roll that is too wide is a deposit that is neither FOLDER nor TDT. With just
// those two allowed there is none, so the deposit keeps its value and no exception is expected.
TEST_F(ObserverRuleTest, WithoutAnotherDepositTheFolderStays)
{
    const auto deposit
        = Deposit(E::MEDIA_DEPOSIT_ENUM_FOLDER, { E::MEDIA_DEPOSIT_ENUM_FOLDER, E::MEDIA_DEPOSIT_ENUM_TDT });
    MediaDepositObserverFromDynamicMediaSize observer(deposit.get(), m_config.get(), &m_handler);
    // Called by hand, since the observer is not attached to a size setting here.
    observer.onValueChanged(&m_wide);
    EXPECT_EQ(deposit->getValue(), E::MEDIA_DEPOSIT_ENUM_FOLDER);
    // The size carries 1 and the deposit no mark at all, as nothing was forced; a successful move
    // leaves 0 on both. The outer parentheses keep the macro from splitting the braced list at its
    // commas.
    EXPECT_EQ(m_handler.GetMarks(), (std::map<std::wstring, int> { { L"mediaSize", 1 } }));
}

// Each row pairs a deposit with a medium or size and asks the matching observer whether they go
// together. The four lambdas below turn a value into such a question, so that four observer
// classes fit in one table.
TEST_F(ObserverRuleTest, DepositJudgesTheMedium)
{
    using F = E::FORMAT_ID_ENUM;
    const auto folder = E::MEDIA_DEPOSIT_ENUM_FOLDER;
    const auto tdt = E::MEDIA_DEPOSIT_ENUM_TDT;
    const auto back = E::MEDIA_DEPOSIT_ENUM_BACK_OUTPUT;
    struct Case {
        E::MEDIA_DEPOSIT_ENUM deposit;
        // The setting is a parameter and not captured, because it is created later, in the loop,
        // from the deposit of the row.
        std::function<bool(DepositSetting*, PrinterConfig*, DependencyHandler*)> judge;
        bool applicable;
        const char* what;
    };
    IDynamicMediaSizeDescription* wide = &m_wide;
    IDynamicMediaSizeDescription* narrow = &m_narrow;
    IMedia* stiff = &m_stiff;
    auto size = [](F value) {
        return [value](DepositSetting* d, PrinterConfig* c, DependencyHandler* h) {
            MediaDepositObserverFromMediaSize observer(d, c, h);
            // The size observer has a second query that must agree with isApplicable. EXPECT works
            // in a lambda that returns a value; ASSERT would not compile, as it returns without
            // one.
            EXPECT_EQ(observer.isCompatible(value), observer.isApplicable(value));
            return observer.isApplicable(value);
        };
    };
    auto dynamicSize = [](IDynamicMediaSizeDescription* value) {
        return [value](DepositSetting* d, PrinterConfig* c, DependencyHandler* h) {
            return MediaDepositObserverFromDynamicMediaSize(d, c, h).isApplicable(value);
        };
    };
    auto type = [](E::MEDIA_TYPE_ENUM value) {
        return [value](DepositSetting* d, PrinterConfig* c, DependencyHandler* h) {
            return MediaDepositObserverFromMediaType(d, c, h).isApplicable(value);
        };
    };
    auto medium = [](IMedia* value) {
        return [value](DepositSetting* d, PrinterConfig* c, DependencyHandler* h) {
            return MediaDepositObserverFromDynamicMediaType(d, c, h).isApplicable(value);
        };
    };
    // A0 is 841 mm wide and passes the 914.4 mm limit; 42 inches are 1066.8 mm and do not. The
    // types show that folder and TDT have separate rules: the TDT takes the transparent medium the
    // folder refuses. A null size or medium means the printer's own is not in use and raises no
    // objection.
    const std::vector<Case> cases {
        { folder, size(E::FORMAT_ID_ENUM_A0), true, "A0 folds" },
        { folder, size(E::FORMAT_ID_ENUM_42_inch), false, "42 inches do not fold" },
        { tdt, size(E::FORMAT_ID_ENUM_42_inch), true, "TDT takes any size" },
        { folder, dynamicSize(narrow), true, "841 mm fold" },
        { folder, dynamicSize(wide), false, "1000 mm do not fold" },
        { folder, dynamicSize(nullptr), true, "no printer's size" },
        { folder, type(E::MEDIA_TYPE_ENUM_TRANSPARENT_75G), false, "transparent does not fold" },
        { tdt, type(E::MEDIA_TYPE_ENUM_POLYESTER_4_5MIL), false, "polyester 4.5 not for the TDT" },
        { tdt, type(E::MEDIA_TYPE_ENUM_TRANSPARENT_75G), true, "transparent for the TDT" },
        { back, type(E::MEDIA_TYPE_ENUM_POLYESTER_4_5MIL), true, "other deposits take anything" },
        { folder, medium(stiff), false, "the board does not fold" },
        { tdt, medium(stiff), false, "nor go to the TDT" },
        { back, medium(stiff), true, "the back output takes it" },
        { folder, medium(nullptr), true, "no printer's medium, folder" },
        { tdt, medium(nullptr), true, "no printer's medium, TDT" },
    };
    for (const Case& c : cases) {
        // A new setting for each row keeps the current value equal to the row's deposit. The test
        // puts no mark on mediaDeposit, so the current value is the one judged.
        const auto deposit = Deposit(c.deposit, { folder, tdt, back });
        EXPECT_EQ(c.judge(deposit.get(), m_config.get(), &m_handler), c.applicable) << c.what;
    }
}

TEST_F(ObserverRuleTest, AForcedDepositIsJudgedByItsPreviousValue)
{
    const auto deposit = Deposit(E::MEDIA_DEPOSIT_ENUM_TDT,
        { E::MEDIA_DEPOSIT_ENUM_FOLDER, E::MEDIA_DEPOSIT_ENUM_TDT, E::MEDIA_DEPOSIT_ENUM_BACK_OUTPUT });
    // TDT is now the previous value and FOLDER the current one. The transparent medium tells them
    // apart, since just the TDT takes it.
    deposit->setValue(E::MEDIA_DEPOSIT_ENUM_FOLDER);
    MediaDepositObserverFromMediaType observer(deposit.get(), m_config.get(), &m_handler);
    EXPECT_FALSE(observer.isApplicable(E::MEDIA_TYPE_ENUM_TRANSPARENT_75G));
    // The mark 0 declares the deposit forced. The setting itself is unchanged, yet the answer
    // turns from false to true, because TDT is now judged in place of FOLDER.
    m_handler.Mark(L"mediaDeposit", 0);
    EXPECT_TRUE(observer.isApplicable(E::MEDIA_TYPE_ENUM_TRANSPARENT_75G));
    // Nothing to restore unless the deposit was forced.
    m_handler.ClearMarks();
    observer.onRestore();
    EXPECT_EQ(deposit->getValue(), E::MEDIA_DEPOSIT_ENUM_FOLDER);
    // The same call that left FOLDER alone now goes back to TDT; the mark is the one difference.
    m_handler.Mark(L"mediaDeposit", 0);
    observer.onRestore();
    EXPECT_EQ(deposit->getValue(), E::MEDIA_DEPOSIT_ENUM_TDT);
}

} // namespace
