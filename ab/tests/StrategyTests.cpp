// The strategies on their own, with the real settings of a page: cut kinds, types, lengths and
// sizes; scale limits; rotation modes and directions; the media strategies' registration and
// write-back, and the module's media candidate services.
#include "ModuleTestSupport.h"
#include "TestFormats.h"

#include "ab/ABModule.h"
#include "ab/Converters.h"
#include "ab/CutStrategy.h"
#include "ab/MediaStrategy.h"
#include "ab/RotationStrategy.h"
#include "ab/ScaleStrategy.h"

#include "device/Media.h"
#include "settings/Cut.h"
#include "settings/Exceptions.h"
#include "settings/MediaSettings.h"
#include "settings/NumericSetting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace abtest;
using ab::CutSizes;

// The row names only its feeders; every member left out of the braces takes the default that Row
// gives it.
Row PlainRow() { return { .name = "Plain", .feeders = A0AndA1() }; }

// The fixture builds a scenario before each test, so a test can change settings, raise warnings or
// reload feeders without preparing the next one.
class AbStrategies : public ModuleTest {
protected:
    // The base set-up comes first and the scenario after it. Page(), Config() and Cut() all go
    // through the pointers in m_scenario, so they may be called only once this has run.
    void SetUp() override
    {
        ModuleTest::SetUp();
        m_scenario = BuildScenario(PlainRow());
    }
    TestPage& Page() { return *m_scenario.page; }
    vexa::PrinterConfig& Config() { return *m_scenario.config; }
    // The cut is looked up in the page's layout on each call and stays owned there. Strategies
    // that a test builds on it therefore work on the same cut length setting.
    vexa::ICut* Cut() { return Page().Layout().getCut(); }

    Scenario m_scenario;
};

// QW7000's cut length runs from 210 mm (595 points) to 15 m (42520 points).
TEST_F(AbStrategies, CutKindsTypesAndLengths)
{
    // The custom cut gives the user's length as both of its bounds, so a length has to be set
    // before the table is checked: 500000 µm x 72 / 25400 = 1417.3, hence 1417 twice. The other
    // rows do not follow this value.
    Cut()->getCutLengthSetting()->setValue(500000);
    struct Case {
        const char* name;
        std::unique_ptr<ab::CutStrategy> cut;
        int kind;
        int type;
        int min;
        int max;
    };
    // Bounds are rounded to the nearest whole point: 210000 µm is 595.3 and gives 595, 15000000 µm
    // is 42519.7 and gives 42520. The tray's minimum of 3 points is that of 1000 µm (2.8), not the
    // shortest roll cut. Manual feed shares the standard cut's kind and range and differs only in
    // its type, 87.
    Case cases[] = {
        { "standard", std::make_unique<ab::StandardCut>(Cut()), 20, 85, 595, 42520 },
        { "synchro", std::make_unique<ab::SynchroCut>(Cut()), 21, 85, 595, 42520 },
        { "custom", std::make_unique<ab::CustomCut>(Cut()), 21, 85, 1417, 1417 },
        { "manual feed", std::make_unique<ab::ManualFeedCut>(Cut()), 20, 87, 595, 42520 },
        { "tray", std::make_unique<ab::TrayCut>(Cut()), 20, 85, 3, 42520 },
    };
    // The rows own their strategies through unique_ptr and cannot be copied, so the loop has to
    // take them by reference.
    for (Case& c : cases) {
        EXPECT_EQ(c.cut->GetCutKind(), c.kind) << c.name;
        EXPECT_EQ(c.cut->GetCutType(), c.type) << c.name;
        EXPECT_EQ(c.cut->GetMinCutLength(), c.min) << c.name;
        EXPECT_EQ(c.cut->GetMaxCutLength(), c.max) << c.name;
    }
}

// Strips deducted from the cut length (the leading and trailing edges) narrow the roll cuts'
// range; a bound that falls to 0 or below counts as 1000 µm (3 points). Sheets keep the plain
// range.
TEST_F(AbStrategies, DeductedStripsNarrowTheCutLengths)
{
    struct Case {
        int deducted; // µm
        int min; // points
        int max;
    };
    // The strip is taken from both bounds before the conversion: 210000 - 100000 = 110000 µm gives
    // 312 points, and 15000000 - 100000 = 14900000 µm gives 42236. Each bound is limited by
    // itself, so with 210000 deducted the minimum becomes 3 while the maximum is still 14790000
    // µm, or 41924 points.
    const Case cases[] = {
        { 100000, 312, 42236 }, // 110 mm to 14.9 m
        { 210000, 3, 41924 }, // minimum 0
        { 300000, 3, 41669 }, // minimum below 0
        { 15000000, 3, 3 }, // maximum 0
        { 20000000, 3, 3 }, // both below 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deducted);
        // The cut length setting is handed only the address of the strip. Declared before the
        // scenario, the strip is destroyed after it and outlives the setting that refers to it.
        // Its own range reaches 20 m so that it can exceed the longest cut.
        vexa::NumericSetting<int> strip(0, 0, 0, 20000000);
        // Each case gets a scenario of its own, as the strip of an earlier case would otherwise
        // still be attached to the cut length.
        Scenario s = BuildScenario(PlainRow());
        vexa::ICut* cut = s.page->Layout().getCut();
        cut->getCutLengthSetting()->addDeductedSetting(&strip);
        // The strip receives its value after it was attached, so the deduction has to follow the
        // strip's present value and not the 0 it had when it was added.
        strip.setComputedValue(c.deducted);
        ab::StandardCut standard(cut);
        ab::SynchroCut synchro(cut);
        // The casts give both list elements the same pointer type; a braced list of two different
        // pointer types has no common element type for the loop to deduce.
        for (ab::CutStrategy* roll :
            { static_cast<ab::CutStrategy*>(&standard), static_cast<ab::CutStrategy*>(&synchro) }) {
            EXPECT_EQ(roll->GetMinCutLength(), c.min);
            EXPECT_EQ(roll->GetMaxCutLength(), c.max);
        }
        // Manual feed works on the very same cut and still answers the full range, even in the
        // last case where the strip is longer than the longest cut.
        ab::ManualFeedCut manual(cut);
        EXPECT_EQ(manual.GetMinCutLength(), 595);
        EXPECT_EQ(manual.GetMaxCutLength(), 42520);
    }
}

// GetCutSizes accepts a format id or a size reported by the printer. An id without sizes and a
// null description both give an empty list, not an exception, so callers can go on with no
// standard sizes.
TEST_F(AbStrategies, CutSizesOfAFormat)
{
    ab::StandardCut standard(Cut());
    EXPECT_EQ(standard.GetCutSizes(kA0.id), (CutSizes { { kA0.width, kA0.length }, { kA1.width, kA1.length } }));
    // 30-inch keeps its first list: 30 x 42 and 21 x 30 inches.
    EXPECT_EQ(standard.GetCutSizes(k30Inch.id), (CutSizes { { 2160, 3024 }, { 1512, 2160 } }));
    EXPECT_TRUE(standard.GetCutSizes(E::FORMAT_ID_ENUM_USER_DEFINED).empty());
    // Each pair is the roll width followed by one of the listed lengths, in the order given:
    // 841000 µm is 2384 points, 1189000 is 3370 and 594000 is 1684. The second pair is thus wider
    // than it is long.
    vexa::DynamicMediaSizeDescription roll(L"Roll 841", L"qjt-roll-841", 841000, { 1189000, 594000 });
    EXPECT_EQ(standard.GetCutSizes(&roll), (CutSizes { { 2384, 3370 }, { 2384, 1684 } }));
    // The cast names the overload for printer-reported sizes.
    EXPECT_TRUE(standard.GetCutSizes(static_cast<const vexa::IDynamicMediaSizeDescription*>(nullptr)).empty());

    ab::TrayCut tray(Cut());
    // A tray sheet cannot be cut down, so the format's own size is the single entry, where the
    // standard cut lists A1 beside A0.
    EXPECT_EQ(tray.GetCutSizes(kA4.id), (CutSizes { { kA4.width, kA4.length } }));
    EXPECT_TRUE(tray.GetCutSizes(999).empty());
    ab::SynchroCut synchro(Cut());
    // The synchro and custom cuts have no standard sizes, even for a format to which the standard
    // cut gives two.
    EXPECT_TRUE(synchro.GetCutSizes(kA0.id).empty());
    ab::CustomCut custom(Cut());
    EXPECT_TRUE(custom.GetCutSizes(kA0.id).empty());
}

TEST_F(AbStrategies, CutLengthIsHeldToTheRange)
{
    vexa::ICutLengthSetting& length = *Cut()->getCutLengthSetting();
    ab::StandardCut standard(Cut());
    // SetCutLength works in µm like the setting itself. A length outside the range is moved to the
    // nearer bound and not refused: 100000 becomes 210000, and 20000000 becomes 15000000.
    standard.SetCutLength(100000);
    EXPECT_EQ(length.getComputedValue(), 210000);
    standard.SetCutLength(20000000);
    EXPECT_EQ(length.getComputedValue(), 15000000);
    standard.SetCutLength(420000);
    EXPECT_EQ(length.getComputedValue(), 420000);
    // The custom cut keeps the user's length.
    length.setValue(500000);
    ab::CustomCut custom(Cut());
    custom.SetCutLength(420000);
    // The user's 500000 has replaced the 420000 that the standard cut wrote, and the custom cut
    // has not written its own 420000 over it.
    EXPECT_EQ(length.getComputedValue(), 500000);
}

// The factor is a ratio and the settings hold percentages, so 0.5 stands for 50. The warning is
// flag 4.
struct ScaleCase {
    float factor;
    float percent; // both computed values
    bool warning;
};

// QW7000's scale runs from 10 to 1000 percent.
TEST_F(AbStrategies, ScaleToMediaWidthIsHeldToTheRange)
{
    // The percentage is limited in every out-of-range case, but the warning needs a noticeable
    // excess: 10.1 asks for 1010 and warns, 10.0004 asks for 1000.04 and is limited silently. The
    // cases place the tolerance somewhere between 0.04 and 5 percent without fixing it.
    const ScaleCase cases[] = {
        { 0.5f, 50.0f, false },
        { 10.1f, 1000.0f, true },      // 10 above the maximum
        { 10.0004f, 1000.0f, false },  // 0.04 above
        { 0.05f, 10.0f, true },        // 5 below the minimum
        { 0.0996f, 10.0f, false },     // 0.04 below
    };
    vexa::LayoutSettings& layout = Page().Layout();
    for (const ScaleCase& c : cases) {
        // Both scales and the warnings are reset for each case, so a percentage or flag 4 left by
        // the case before cannot satisfy the checks.
        layout.getScaleX()->setValue(100);
        layout.getScaleY()->setValue(100);
        Page().Warnings().clearAll();
        ab::ScaleToMediaWidth scale(Page().Original(), Page().GetBoundingBox(), Page().GetWarnings(),
            layout.getScaleX(), layout.getScaleY());
        scale.SetScale(c.factor);
        EXPECT_FLOAT_EQ(layout.getScaleX()->getComputedValue(), c.percent) << c.factor;
        EXPECT_FLOAT_EQ(layout.getScaleY()->getComputedValue(), c.percent) << c.factor;
        EXPECT_EQ(Page().Warnings().hasAll(4), c.warning) << c.factor;
        // The strategy reports the percentage after limiting, so factor 10.1 reads back as 1000
        // and not 1010.
        EXPECT_DOUBLE_EQ(scale.GetComputedScalePercent(), c.percent);
    }
}

// A percentage inside the scaleX range that a setting still refuses is not limited: the refusal
// reaches the caller, with what was written before it kept.
TEST_F(AbStrategies, ScaleToMediaWidthPassesOnARefusalInsideTheRange)
{
    vexa::LayoutSettings& layout = Page().Layout();
    // The range of 10 to 200 lies inside that of scaleX. A percentage of 500 therefore passes the
    // limits taken from scaleX and is refused only when scaleY is written.
    vexa::NumericSetting<float> narrowScaleY(100, 100, 10, 200);
    struct Case {
        const char* name;
        float factor;
        vexa::INumericSetting<float>* scaleY;
        float scaleX; // computed after the refusal
    };
    // ScaleX is written first. For factor 5 it already holds 500 when scaleY throws, and nothing
    // rolls it back, so the two scales differ afterwards. NaN compares false with both bounds, so
    // no limit applies; the first write refuses it and scaleX stays at 100.
    const Case cases[] = {
        { "scaleY refuses 500", 5.0f, &narrowScaleY, 500.0f },
        { "not a number", std::nanf(""), layout.getScaleY(), 100.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layout.getScaleX()->setValue(100);
        layout.getScaleY()->setValue(100);
        Page().Warnings().clearAll();
        ab::ScaleToMediaWidth scale(
            Page().Original(), Page().GetBoundingBox(), Page().GetWarnings(), layout.getScaleX(), c.scaleY);
        EXPECT_THROW(scale.SetScale(c.factor), vexa::InvalidValue);
        EXPECT_FLOAT_EQ(layout.getScaleX()->getComputedValue(), c.scaleX);
        EXPECT_FLOAT_EQ(c.scaleY->getComputedValue(), 100.0f);
        // Flag 4 reports a limited scale; a refusal leaves it unset, so the exception is the
        // caller's only sign.
        EXPECT_FALSE(Page().Warnings().hasAll(4));
    }
}

// A page or scaling format the paper-format table does not know leaves the selector without a
// strategy, whichever strategy the job asks for.
TEST_F(AbStrategies, UnknownFormatGivesNoScaleStrategy)
{
    // The cast puts an id that is not in the paper-format table into the type the settings expect.
    const auto unknown = static_cast<E::FORMAT_ID_ENUM>(999);
    struct Case {
        const char* name;
        int strategy;
        bool scalingFormat; // the unknown format is the scaling format, else the page's
    };
    const Case cases[] = {
        { "custom", E::SCALE_STRATEGY_ENUM_SCALE_CUSTOM, false },
        { "printer default", E::SCALE_STRATEGY_ENUM_SCALE_PRINTER_DEFAULT, false },
        { "media width", E::SCALE_STRATEGY_ENUM_SCALE_TO_MEDIA_WIDTH, false },
        { "media size", E::SCALE_STRATEGY_ENUM_SCALE_TO_MEDIA_SIZE, false },
        { "media size, scaling format", E::SCALE_STRATEGY_ENUM_SCALE_TO_MEDIA_SIZE, true },
    };
    vexa::LayoutSettings& layout = Page().Layout();
    vexa::OriginalSettings& original = Page().Original();
    ab::ScaleStrategySelector selector;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before left an unknown format in one of the two settings, so both return to
        // known formats before the next strategy is chosen.
        Page().SetPage(kA1.id, E::ORIENTATION_ENUM_PORTRAIT);
        original.getScalingPageSize()->setValue(E::FORMAT_ID_ENUM_A2);
        Choose(*layout.getScaleStrategy(), static_cast<E::SCALE_STRATEGY_ENUM>(c.strategy));
        // The settings are read at each call, so the same call can be made before and after the
        // format becomes unknown.
        auto create = [&] {
            return std::unique_ptr<ab::ScaleStrategy>(selector.Create(*layout.getScaleStrategy(), original,
                Page().GetBoundingBox(), Page().GetWarnings(), layout.getScaleX(), layout.getScaleY()));
        };
        // With known formats the same job does give a strategy, so the null below can only come
        // from the changed format.
        ASSERT_NE(create(), nullptr);
        // Only one of the two formats becomes unknown in a case. The last row shows that a known
        // page format is not enough for scaling to media size.
        Choose<E::FORMAT_ID_ENUM>(c.scalingFormat ? *original.getScalingPageSize() : *original.getPageSize(), unknown);
        EXPECT_EQ(create(), nullptr);
    }
}

TEST_F(AbStrategies, ScaleToMediaSizeOnlyWhenTheUserKeptTheDefault)
{
    vexa::LayoutSettings& layout = Page().Layout();
    Page().SetPage(kA0.id, E::ORIENTATION_ENUM_PORTRAIT);
    Page().Original().getScalingPageSize()->setValue(E::FORMAT_ID_ENUM_A1);
    Page().Original().getScalingPageOrientation()->setValue(E::ORIENTATION_ENUM_PORTRAIT);
    // Fitting A0 onto A1 would take about 71 percent (841 / 1189), and the 0.5 passed below would
    // be 50. Neither may replace the user's 120, because it is not the default of 100.
    layout.getScaleX()->setValue(120);
    layout.getScaleY()->setValue(120);
    // The flag is raised by hand, so the last check proves that it is withdrawn even when no scale
    // is written.
    Page().Warnings().setFlags(4);
    ab::ScaleToMediaSize scale(Page().Original(), Page().GetBoundingBox(), Page().GetWarnings(), layout.getScaleX(),
        layout.getScaleY());
    EXPECT_EQ(scale.GetScaleType(), 31);
    // The image size is that of the scaling format A1, not of the A0 page.
    EXPECT_DOUBLE_EQ(scale.GetImageWidth(), kA1.width);
    EXPECT_DOUBLE_EQ(scale.GetImageHeight(), kA1.length);
    scale.SetScale(0.5f);
    EXPECT_FLOAT_EQ(layout.getScaleX()->getComputedValue(), 120.0f);
    EXPECT_FLOAT_EQ(layout.getScaleY()->getComputedValue(), 120.0f);
    EXPECT_FALSE(Page().Warnings().hasAll(4));
}

// An inked area without size: no ratio is taken, the scales stay.
TEST_F(AbStrategies, ScaleToMediaSizeOfAnEmptyPageWritesNothing)
{
    vexa::LayoutSettings& layout = Page().Layout();
    // A width and height of 0 would be the divisors of the ratio to A1. The scales are left at
    // 100, a value that would otherwise let the strategy write, so that only the empty area can
    // hold it back.
    Page().SetInkedArea(0, 0);
    Page().Original().getScalingPageSize()->setValue(E::FORMAT_ID_ENUM_A1);
    layout.getScaleX()->setValue(100);
    layout.getScaleY()->setValue(100);
    ab::ScaleToMediaSize scale(Page().Original(), Page().GetBoundingBox(), Page().GetWarnings(), layout.getScaleX(),
        layout.getScaleY());
    EXPECT_NO_THROW(scale.SetScale(1.0f));
    EXPECT_FLOAT_EQ(layout.getScaleX()->getComputedValue(), 100.0f);
    EXPECT_FLOAT_EQ(layout.getScaleY()->getComputedValue(), 100.0f);
}

TEST_F(AbStrategies, ExplicitScaleUniformOrNot)
{
    vexa::LayoutSettings& layout = Page().Layout();
    // The conversion ends in whole points: 352778 µm is 1000.0006 points, and the image width is
    // expected to be exactly 1000.
    Page().SetInkedArea(352778, 705556); // 1000 x 2000 points
    layout.getScaleX()->setValue(50);
    layout.getScaleY()->setValue(50);
    ab::ExplicitScale uniform(Page().Original(), Page().GetBoundingBox(), Page().GetWarnings(), layout.getScaleX(),
        layout.getScaleY());
    EXPECT_EQ(uniform.GetScaleType(), 31);
    // With equal scales the image keeps its unscaled size and the scaling is passed on as the
    // percentage and the factor.
    EXPECT_DOUBLE_EQ(uniform.GetScalePercent(), 50.0);
    EXPECT_DOUBLE_EQ(uniform.GetScaleFactor(), 0.5);
    EXPECT_DOUBLE_EQ(uniform.GetImageWidth(), 1000.0);
    EXPECT_DOUBLE_EQ(uniform.GetImageHeight(), 2000.0);

    layout.getScaleY()->setValue(80);
    ab::ExplicitScale stretched(Page().Original(), Page().GetBoundingBox(), Page().GetWarnings(), layout.getScaleX(),
        layout.getScaleY());
    // One percentage cannot express two different scales, so they are applied to the image itself:
    // 1000 x 0.5 = 500 and 2000 x 0.8 = 1600. The percentage is then 100, otherwise the image
    // would be scaled twice.
    EXPECT_DOUBLE_EQ(stretched.GetScalePercent(), 100.0);
    EXPECT_DOUBLE_EQ(stretched.GetScaleFactor(), 1.0);
    EXPECT_DOUBLE_EQ(stretched.GetImageWidth(), 500.0);
    EXPECT_DOUBLE_EQ(stretched.GetImageHeight(), 1600.0);
    EXPECT_DOUBLE_EQ(stretched.GetComputedScalePercent(), 100.0);
}

TEST_F(AbStrategies, LandscapePageSwapsTheFormatsSides)
{
    vexa::LayoutSettings& layout = Page().Layout();
    Page().SetPage(kA2.id, E::ORIENTATION_ENUM_LANDSCAPE);
    ab::ExplicitScale scale(Page().Original(), Page().GetBoundingBox(), Page().GetWarnings(), layout.getScaleX(),
        layout.getScaleY());
    // The table holds the sides of A2 in portrait, so a landscape page takes its width from the
    // format's length.
    EXPECT_DOUBLE_EQ(scale.GetPageWidth(), kA2.length);
    EXPECT_DOUBLE_EQ(scale.GetPageHeight(), kA2.width);
    ab::ScaleStrategySelector selector;
    layout.getScaleStrategy()->setValue(E::SCALE_STRATEGY_ENUM_SCALE_CUSTOM);
    // The selector is asked with the same settings; a custom scale has to lead to the explicit
    // strategy.
    std::unique_ptr<ab::ScaleStrategy> chosen(selector.Create(*layout.getScaleStrategy(), Page().Original(),
        Page().GetBoundingBox(), Page().GetWarnings(), layout.getScaleX(), layout.getScaleY()));
    EXPECT_NE(dynamic_cast<ab::ExplicitScale*>(chosen.get()), nullptr);
}

TEST_F(AbStrategies, RotationModesAndDirections)
{
    vexa::IRotation* rotation = Page().Layout().getRotation();
    vexa::IWarning* warnings = Page().GetWarnings();
    ab::NoRotation none(rotation, warnings);
    // Without rotation the mode depends on the shape alone: 114 for a page taller than wide,
    // otherwise 115. A square page counts as wide.
    EXPECT_EQ(none.GetRotationMode(2000, 1000), 115);
    EXPECT_EQ(none.GetRotationMode(1000, 1000), 115);
    EXPECT_EQ(none.GetRotationMode(1000, 2000), 114);
    EXPECT_EQ(none.GetRotationDirection(), 150);
    // The width is the same in both calls, so the height decides against the limit of 2592: 3000
    // is above it and gives 114, 2500 is below it and gives 115.
    ab::AutoRotationForProductive productive(rotation, warnings, 2592);
    EXPECT_EQ(productive.GetRotationMode(2000, 3000), 114);
    EXPECT_EQ(productive.GetRotationMode(2000, 2500), 115);
    // One tall page gives three answers: short edge first 114, long edge first 115, and media
    // saving 112, a mode of its own that leaves both turns open.
    EXPECT_EQ(ab::ShortEdgeFirstRotation(rotation, warnings).GetRotationMode(1000, 2000), 114);
    EXPECT_EQ(ab::LongEdgeFirstRotation(rotation, warnings).GetRotationMode(1000, 2000), 115);
    EXPECT_EQ(ab::AutoRotationForMediaSaving(rotation, warnings).GetRotationMode(1000, 2000), 112);

    rotation->setValue(E::ROTATION_ENUM_RO_90);
    ab::ExplicitRotation explicit90(rotation, warnings);
    // A turn by 90 exchanges the modes: the tall page that has 114 unturned now has 115.
    EXPECT_EQ(explicit90.GetRotationMode(1000, 2000), 115);
    EXPECT_EQ(explicit90.GetRotationDirection(), 151);
    // An explicit rotation belongs to the user, so writing a calculated one leaves the 90 in
    // place.
    explicit90.SetRotation(E::ROTATION_ENUM_RO_0, false);
    EXPECT_EQ(rotation->getComputedValue(), E::ROTATION_ENUM_RO_90);
    // The strategy was built while the setting was 90 and still follows this change, so it reads
    // the setting when asked. AUTO names no angle: the direction throws, while the mode falls back
    // to that of an unturned tall page.
    rotation->setValue(E::ROTATION_ENUM_RO_AUTO);
    EXPECT_THROW(explicit90.GetRotationDirection(), ab::InvalidMatchException);
    EXPECT_EQ(explicit90.GetRotationMode(1000, 2000), 114);

    // The extra turn by 180 of a written rotation.
    ab::ShortEdgeFirstRotation shortEdge(rotation, warnings);
    // The extra half turn is added to the angle before it is written: 90 + 180 = 270.
    shortEdge.SetRotation(E::ROTATION_ENUM_RO_90, true);
    EXPECT_EQ(rotation->getComputedValue(), E::ROTATION_ENUM_RO_270);
    EXPECT_EQ(shortEdge.GetRotationAngle(), 270);
}

// A folding turn is written as the calculator found it: the extra turn by 180 is not added.
TEST_F(AbStrategies, FoldingTurnIgnoresTheExtra180)
{
    vexa::IRotation* rotation = Page().Layout().getRotation();
    vexa::IWarning* warnings = Page().GetWarnings();
    const int legend = E::LEGEND_POSITION_ENUM_BOTTOM_RIGHT;
    ab::ExplicitScale scale(
        Page().Original(), Page().GetBoundingBox(), warnings, Page().Layout().getScaleX(), Page().Layout().getScaleY());
    ab::AutoRotationForFoldingBasedOnLegendPosition byLegend(rotation, legend, warnings);
    ab::AutoRotationForFoldVarnfoldType byFolderTable(rotation, legend, warnings);
    ab::AutoRotationForFoldingBasedOnDrawingMethod byMethod(
        rotation, Config(), E::DRAWING_METHOD_ENUM_DIN, scale, E::FORMAT_ID_ENUM_A1, Page());
    // The strategies are called through their base class, so the override of each is what gets
    // tested. The array holds plain pointers to the locals above.
    const std::pair<const char*, ab::RotationStrategy*> folding[] = {
        { "legend position", &byLegend },
        { "folder legend table", &byFolderTable },
        { "drawing method", &byMethod },
    };
    for (const auto& [name, strategy] : folding) {
        SCOPED_TRACE(name);
        for (const int turn : { E::ROTATION_ENUM_RO_90, E::ROTATION_ENUM_RO_180 }) {
            // Starting from 0 makes each write visible. Had the extra 180 been added, 90 would
            // come out as 270.
            rotation->setComputedValue(E::ROTATION_ENUM_RO_0);
            strategy->SetRotation(turn, true);
            EXPECT_EQ(rotation->getComputedValue(), turn);
        }
    }
}

TEST_F(AbStrategies, FoldRotationCheck)
{
    vexa::IRotation* rotation = Page().Layout().getRotation();
    ab::LongEdgeFirstRotation strategy(rotation, Page().GetWarnings());
    rotation->setComputedValue(E::ROTATION_ENUM_RO_0);
    // The unturned page does not suit a legend at the bottom right. Flag 32 is raised and the
    // fitting turn of 270 is offered as the secondary rotation, while the computed rotation stays
    // for the caller to change.
    strategy.CheckFoldRotation(E::MEDIA_DEPOSIT_ENUM_FOLDER, true, E::LEGEND_POSITION_ENUM_BOTTOM_RIGHT);
    EXPECT_TRUE(Page().Warnings().hasAll(32));
    EXPECT_EQ(rotation->getSecondaryRotation(), E::ROTATION_ENUM_RO_270);
    rotation->setComputedValue(E::ROTATION_ENUM_RO_270);
    // At the offered 270 the check passes, and it also withdraws the flag raised by the previous
    // call.
    strategy.CheckFoldRotation(E::MEDIA_DEPOSIT_ENUM_FOLDER, true, E::LEGEND_POSITION_ENUM_BOTTOM_RIGHT);
    EXPECT_FALSE(Page().Warnings().hasAll(32));
    // No fold option: nothing checked.
    rotation->setComputedValue(E::ROTATION_ENUM_RO_0);
    strategy.CheckFoldRotation(E::MEDIA_DEPOSIT_ENUM_FOLDER, false, E::LEGEND_POSITION_ENUM_BOTTOM_RIGHT);
    EXPECT_FALSE(Page().Warnings().hasAll(32));
    // The legend position has to be settled before the check: AUTO_DETECT is no corner to compare
    // with, so it throws.
    EXPECT_THROW(strategy.CheckFoldRotation(E::MEDIA_DEPOSIT_ENUM_FOLDER, true, E::LEGEND_POSITION_ENUM_AUTO_DETECT),
        ab::InvalidMatchException);
}

// Media settings of their own, for printer-reported sizes that no shipped model offers.
struct OwnMediaSettings {
    // The size given serves as both value and default. The chosen description is a plain pointer,
    // so the caller has to keep it alive, as the tests do through the shared pointer they also
    // pass in the list.
    explicit OwnMediaSettings(std::vector<E::FORMAT_ID_ENUM> sizes, E::FORMAT_ID_ENUM size,
        std::vector<std::shared_ptr<vexa::IDynamicMediaSizeDescription>> described = {},
        vexa::IDynamicMediaSizeDescription* chosen = nullptr)
        : mediaSize(size, size, sizes), dynamicMediaSize(chosen, nullptr, described),
          mediaType(E::MEDIA_TYPE_ENUM_ANY, E::MEDIA_TYPE_ENUM_ANY,
              { E::MEDIA_TYPE_ENUM_ANY, E::MEDIA_TYPE_ENUM_CUSTOM, E::MEDIA_TYPE_ENUM_PLAINPAPER_75G }),
          dynamicMediaType(nullptr, nullptr, {})
    {
    }
    // The view points into this object, so the settings must outlive every strategy built from it
    // and must not be moved meanwhile.
    ab::MediaSettingsView View() { return { &mediaSize, &dynamicMediaSize, &mediaType, &dynamicMediaType }; }

    vexa::MediaSize mediaSize;
    vexa::DynamicMediaSize dynamicMediaSize;
    vexa::MediaType mediaType;
    vexa::DynamicMediaType dynamicMediaType;
};

std::shared_ptr<vexa::IDynamicMediaSizeDescription> Roll841()
{
    // The lengths are spelled out as a vector because make_shared cannot deduce a type from a bare
    // braced list. In points the roll is 2384 wide with lengths of 3370 and 1684.
    return std::make_shared<vexa::DynamicMediaSizeDescription>(L"Roll 841", L"qjt-roll-841", 841000,
        std::vector<std::int32_t> { 1189000, 594000 });
}

TEST_F(AbStrategies, PrinterReportedRollIsOfferedAndAsked)
{
    const auto roll = Roll841();
    OwnMediaSettings own({ E::FORMAT_ID_ENUM_ANY, E::FORMAT_ID_ENUM_CUSTOM }, E::FORMAT_ID_ENUM_CUSTOM, { roll },
        roll.get());
    ab::MediaStrategySelector selector;
    std::unique_ptr<ab::MediaStrategy> media(
        selector.Create(Config(), Page().GetWarnings(), E::MEDIA_SOURCE_ENUM_ANY, own.View(), 1));
    // The chosen printer size is what turns CUSTOM into a dynamic roll. The assertion also
    // protects the dereference of media further down.
    ASSERT_NE(dynamic_cast<ab::DynamicRoll*>(media.get()), nullptr);
    ab::ABModule module;
    ab::StandardCut cut(Cut());
    ASSERT_TRUE(module.LoadMediaCandidates(*media, cut));
    const ab::LayoutCalculator& calc = module.GetCalculator();
    // One roll gives one catalog entry, while its two lengths go to the size list as two pairs of
    // the same width.
    ASSERT_EQ(calc.GetMediaCatalog()->Entries().Count(), 1);
    EXPECT_EQ(calc.GetMediaCatalog()->Entries()[0].width, 2384);
    const auto& pairs = calc.GetSizeList()->Pairs();
    EXPECT_EQ(pairs.Count(), 2);
    EXPECT_TRUE(calc.GetSizeList()->Holds(2384, 3370));
    EXPECT_TRUE(calc.GetSizeList()->Holds(2384, 1684));
    EXPECT_TRUE(media->SetMediaRequest(module, cut));

    // CUSTOM without a chosen printer size: any roll instead.
    OwnMediaSettings unchosen({ E::FORMAT_ID_ENUM_ANY, E::FORMAT_ID_ENUM_CUSTOM }, E::FORMAT_ID_ENUM_CUSTOM, { roll });
    std::unique_ptr<ab::MediaStrategy> any(
        selector.Create(Config(), Page().GetWarnings(), E::MEDIA_SOURCE_ENUM_ANY, unchosen.View(), 1));
    EXPECT_NE(dynamic_cast<ab::AnyRoll*>(any.get()), nullptr);
    // An explicit roll of CUSTOM without a size asks for nothing and succeeds.
    ab::ExplicitRoll explicitRoll(Config(), Page().GetWarnings(), unchosen.View(), 1);
    EXPECT_TRUE(explicitRoll.SetMediaRequest(module, cut));
}

TEST_F(AbStrategies, AnyRollWritesTheFormatOrPrinterSizeOfTheWidth)
{
    // 880 mm (38) and 880 x 1210 mm (45) are equally wide: the lower id is written.
    OwnMediaSettings formats({ E::FORMAT_ID_ENUM_ANY, static_cast<E::FORMAT_ID_ENUM>(38),
                                 static_cast<E::FORMAT_ID_ENUM>(45) },
        E::FORMAT_ID_ENUM_ANY);
    ab::AnyRoll byFormat(Config(), Page().GetWarnings(), formats.View(), 1);
    // The width is taken from format 45, yet 38 is expected: width decides, and the id settles the
    // tie.
    byFormat.ApplyMediaSize(ab::FormatWidthInWholePoints(45), 1000);
    EXPECT_EQ(formats.mediaSize.getComputedValue(), 38);
    EXPECT_EQ(formats.mediaType.getComputedValue(), E::MEDIA_TYPE_ENUM_ANY);

    const auto roll = Roll841();
    OwnMediaSettings reported({ E::FORMAT_ID_ENUM_ANY, E::FORMAT_ID_ENUM_CUSTOM }, E::FORMAT_ID_ENUM_ANY, { roll });
    reported.mediaType.setValue(E::MEDIA_TYPE_ENUM_CUSTOM);
    ab::AnyRoll byPrinter(Config(), Page().GetWarnings(), reported.View(), 1);
    // The calculated width may carry a fraction: 2384.7 still finds the roll of 2384, where
    // rounding would have given 2385. The setting then becomes CUSTOM and the description
    // identifies the roll.
    byPrinter.ApplyMediaSize(2384.7, 1684);
    EXPECT_EQ(reported.mediaSize.getComputedValue(), E::FORMAT_ID_ENUM_CUSTOM);
    EXPECT_EQ(reported.dynamicMediaSize.getComputedValue(), roll.get());
    EXPECT_EQ(reported.mediaType.getComputedValue(), E::MEDIA_TYPE_ENUM_CUSTOM);
    // No offered size is 1000 points wide, so nothing can be written and the match fails. The try
    // block is used because the message is checked as well as the type.
    try {
        byPrinter.ApplyMediaSize(1000, 1000);
        FAIL() << "no failure";
    } catch (const ab::InvalidMatchException& e) {
        EXPECT_STREQ(e.what(), "Invalid match requested.");
    }
}

// ANY_LOADED on a printer that has listed no feeder with media is any roll.
TEST_F(AbStrategies, AnyLoadedWithoutLoadedFeedersIsAnyRoll)
{
    std::unique_ptr<vexa::PrinterConfig> empty = OpenPrinter(L"QW7000");
    LoadFeeders(*empty, {});
    OwnMediaSettings own({ E::FORMAT_ID_ENUM_ANY, E::FORMAT_ID_ENUM_ANY_LOADED }, E::FORMAT_ID_ENUM_ANY_LOADED);
    ab::MediaStrategySelector selector;
    std::unique_ptr<ab::MediaStrategy> media(
        selector.Create(*empty, Page().GetWarnings(), E::MEDIA_SOURCE_ENUM_ANY, own.View(), 1));
    EXPECT_NE(dynamic_cast<ab::AnyRoll*>(media.get()), nullptr);
    // A cast to AnyRoll also succeeds for a class derived from it, so this second check is needed
    // to rule out the loaded-roll strategy.
    EXPECT_EQ(dynamic_cast<ab::AnyLoadedRoll*>(media.get()), nullptr);
    // With a loaded feeder listed, the loaded rolls.
    std::unique_ptr<ab::MediaStrategy> loaded(
        selector.Create(Config(), Page().GetWarnings(), E::MEDIA_SOURCE_ENUM_ANY, own.View(), 1));
    EXPECT_NE(dynamic_cast<ab::AnyLoadedRoll*>(loaded.get()), nullptr);
}

// Of the formats as wide as the chosen roll, the loaded one is written, with the loaded type.
TEST_F(AbStrategies, AnyLoadedRollPrefersTheLoadedFormatOfTheWidth)
{
    LoadFeeders(Config(), { Roll(1, 45) });
    OwnMediaSettings own({ E::FORMAT_ID_ENUM_ANY, E::FORMAT_ID_ENUM_ANY_LOADED, static_cast<E::FORMAT_ID_ENUM>(38),
                             static_cast<E::FORMAT_ID_ENUM>(45) },
        E::FORMAT_ID_ENUM_ANY_LOADED);
    ab::AnyLoadedRoll media(Config(), Page().GetWarnings(), own.View(), E::MEDIA_DEPOSIT_ENUM_BACK_OUTPUT);
    // Formats 38 and 45 share this width. The lower id would win for AnyRoll, but only 45 is
    // loaded. The paper type moves from ANY to that of the loaded roll.
    media.ApplyMediaSize(ab::FormatWidthInWholePoints(38), 2000);
    EXPECT_EQ(own.mediaSize.getComputedValue(), 45);
    EXPECT_EQ(own.mediaType.getComputedValue(), E::MEDIA_TYPE_ENUM_PLAINPAPER_75G);
}

// The list flags: folder media for the folder, TDT media for the TDT; every feeder with
// media for the any-roll strategies.
TEST_F(AbStrategies, ListFlagsFollowTheDeposit)
{
    OwnMediaSettings own({ E::FORMAT_ID_ENUM_ANY, E::FORMAT_ID_ENUM_A1 }, E::FORMAT_ID_ENUM_A1);
    const auto flags = [&](int deposit) {
        return ab::ExplicitRoll(Config(), Page().GetWarnings(), own.View(), deposit).GetListFlags();
    };
    EXPECT_EQ(flags(E::MEDIA_DEPOSIT_ENUM_FOLDER), 1u);
    EXPECT_EQ(flags(E::MEDIA_DEPOSIT_ENUM_TDT), 2u);
    EXPECT_EQ(flags(E::MEDIA_DEPOSIT_ENUM_BACK_OUTPUT), 0u);
    // The deposit's flag is combined with the one for feeders with media: 2 | 4 = 6.
    EXPECT_EQ(ab::AnyRoll(Config(), Page().GetWarnings(), own.View(), E::MEDIA_DEPOSIT_ENUM_TDT).GetListFlags(), 6u);
}

TEST_F(AbStrategies, MediaAvailabilityIsNotCheckedForTraysManualFeedOrEmptyPrinters)
{
    OwnMediaSettings own({ E::FORMAT_ID_ENUM_ANY, E::FORMAT_ID_ENUM_A2 }, E::FORMAT_ID_ENUM_A2);
    own.mediaType.setValue(E::MEDIA_TYPE_ENUM_PLAINPAPER_75G);
    ab::ExplicitRoll media(Config(), Page().GetWarnings(), own.View(), 0);
    media.CheckMediaAvailability();
    EXPECT_TRUE(Page().Warnings().hasAll(8)); // A2 is not loaded
    // The tray check comes while flag 8 is still set, so it shows that an exempt job also
    // withdraws an earlier warning.
    media.SetTraySelected(true);
    media.CheckMediaAvailability();
    EXPECT_FALSE(Page().Warnings().hasAny());
    // Each exemption is lifted before the next is tried, so tray, manual feed and the empty
    // printer are tested one at a time.
    media.SetTraySelected(false);
    media.SetMediaSource(E::MEDIA_SOURCE_ENUM_MANUAL_FEED);
    media.CheckMediaAvailability();
    EXPECT_FALSE(Page().Warnings().hasAny());
    media.SetMediaSource(E::MEDIA_SOURCE_ENUM_ANY);
    LoadFeeders(Config(), {});
    media.CheckMediaAvailability();
    EXPECT_FALSE(Page().Warnings().hasAny());
}

TEST_F(AbStrategies, ModuleMediaServices)
{
    ab::ABModule module;
    ab::StandardCut cut(Cut());
    // The calculator is taken once by reference and shows each candidate added afterwards.
    const ab::LayoutCalculator& calc = module.GetCalculator();
    // A null roll counts as nothing to add and succeeds, while an unknown format id is reported as
    // a failure. Neither leaves an entry behind.
    EXPECT_TRUE(module.AddDynamicRoll(nullptr, cut));
    EXPECT_EQ(calc.GetMediaCatalog()->Entries().Count(), 0);
    EXPECT_FALSE(module.AddStandardRoll(999, cut));
    EXPECT_EQ(calc.GetMediaCatalog()->Entries().Count(), 0);

    // A sheet turned: the entry across, the size as given.
    EXPECT_TRUE(module.AddSheet(300, 500, false));
    ASSERT_EQ(calc.GetMediaCatalog()->Entries().Count(), 1);
    EXPECT_EQ(calc.GetMediaCatalog()->Entries()[0].width, 500);
    EXPECT_EQ(calc.GetMediaCatalog()->Entries()[0].minLength, 300);
    EXPECT_EQ(calc.GetSizeList()->Pairs().Count(), 1);
    EXPECT_TRUE(calc.GetSizeList()->Holds(300, 500));

    // A printer size without lengths: one roll, no sizes.
    vexa::DynamicMediaSizeDescription bare(L"Roll 610", L"qjt-roll-610", 610000, {});
    // 610000 µm is 1729.1 points. The size list keeps only the sheet's pair, since there is no
    // length to combine with the width.
    EXPECT_TRUE(module.AddDynamicRoll(&bare, cut));
    EXPECT_EQ(calc.GetMediaCatalog()->Entries().Count(), 2);
    EXPECT_EQ(calc.GetMediaCatalog()->Entries()[1].width, 1729);
    EXPECT_EQ(calc.GetSizeList()->Pairs().Count(), 1);
}

} // namespace
