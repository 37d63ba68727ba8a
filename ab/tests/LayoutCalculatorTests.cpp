// The layout calculator's setters, its calculation flow and its results.
#include "ab/LayoutCalculator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace ab;

constexpr MediaKey kKey { 0, 0, 65 };

// A 600 x 800 sheet and a 1000 roll, synchronised cut, no scaling: enough for a page
// of 500 x 700.
void Prepare(LayoutCalculator& calc)
{
    calc.SetPageSize(500, 700);
    calc.SetLengthRange(1, 20000);
    calc.AddSheet(600, 800, kKey);
    calc.AddRoll(1000, kKey);
    calc.RequestAnyRoll(kKey, 50, 1, 85, 95);
    calc.SetFitParameters(7.2, 21, 72, 61, true, 31);
    calc.SetCandidateRotation(113, false);
    calc.SetScalingAndRotation(100, 150, false);
    calc.SetWhitespace(0, 0, 0, 0, false, false, 14);
}

TEST(AbLayoutCalculator, SettersRefuseOutOfRangeValues)
{
    LayoutCalculator calc;
    EXPECT_FALSE(calc.SetScalingAndRotation(0.5, 150, false));
    EXPECT_TRUE(calc.SetScalingAndRotation(1.0, 150, false));
    EXPECT_FALSE(calc.SetScalingAndRotation(100, 157, false));
    EXPECT_FALSE(calc.SetScalingAndRotation(std::nan(""), 150, false));

    ASSERT_TRUE(calc.SetPageSize(500, 700));
    EXPECT_FALSE(calc.SetPageSize(0, 700));
    EXPECT_FALSE(calc.SetPageSize(500, INFINITY));
    EXPECT_EQ(calc.GetPageSize().width, 500);

    EXPECT_FALSE(calc.SetWhitespace(1, 1, 1, 1, false, false, 20));
    EXPECT_FALSE(calc.SetWhitespace(1, -1, 1, 1, false, false, 14));
    EXPECT_FALSE(calc.SetImageMargins(0, 0, -1, 0));
    EXPECT_FALSE(calc.SetTallPageDirection(132));
    EXPECT_FALSE(calc.SetWidePageDirection(131));
    EXPECT_FALSE(calc.SetLengthRange(0, 100));
    EXPECT_FALSE(calc.SetDeviceMargins(0, 0, -2, 0, true));
    EXPECT_FALSE(calc.SetCandidateRotation(109, false));

    ASSERT_TRUE(calc.SetResolution(600 / 72.0));
    EXPECT_FALSE(calc.SetResolution(-1));
    EXPECT_EQ(calc.GetDevicePixelsPerPoint(), 0); // snapping off

    EXPECT_FALSE(calc.SetFitParameters(7.2, 21, 75, 61, true, 31));
    EXPECT_EQ(calc.GetCutKind(), 21); // stored whatever the answer

    EXPECT_FALSE(calc.SetEdges(-5, 0));
    EXPECT_EQ(calc.GetLeadingEdge(), -5); // stored before the check
}

TEST(AbLayoutCalculator, RefusedRequestsLeaveTheMediaCalculatorAlone)
{
    LayoutCalculator calc;
    ASSERT_TRUE(calc.RequestSheet(600, 800, kKey, 50, 1, 85, 95));
    EXPECT_FALSE(calc.RequestRoll(0, kKey, 51, 2, 85, 95));
    EXPECT_FALSE(calc.RequestAnyRoll({ 0, 0, 0 }, 51, 2, 85, 95));
    EXPECT_EQ(calc.GetMediaRequest().kind, 2);
    EXPECT_EQ(calc.GetMediaCalculator().getSettings().mediaRequest.kind, 2);
    EXPECT_EQ(calc.GetMediaSourceKind(), 50);

    // A request that the media calculator refuses still sets kind and option.
    EXPECT_FALSE(calc.RequestRoll(600, kKey, 51, 7, 99, 95));
    EXPECT_EQ(calc.GetMediaSourceKind(), 51);
    EXPECT_EQ(calc.GetMediaRequestOption(), 7);
    EXPECT_EQ(calc.GetMediaCalculator().getSettings().mediaRequest.kind, 2);
}

TEST(AbLayoutCalculator, ScaledNetSize)
{
    LayoutCalculator calc;
    const SizeD s = calc.ComputeScaledNetSize(600, 800, 0.5, 90, 10, 10, 20, 20);
    EXPECT_EQ(s.width, 390);
    EXPECT_EQ(s.height, 280);
    EXPECT_EQ(calc.GetScaledNetSize().width, 390);
    const SizeD plain = calc.ComputeScaledNetSize(600, 800, 1, 180, 0, 0, 0, 0);
    EXPECT_EQ(plain.width, 600);
    for (const SizeD& refused : { calc.ComputeScaledNetSize(0, 800, 1, 0, 0, 0, 0, 0),
             calc.ComputeScaledNetSize(600, 800, -1, 0, 0, 0, 0, 0), calc.ComputeScaledNetSize(600, 800, 1, 45, 0, 0, 0, 0),
             calc.ComputeScaledNetSize(600, 800, 1, 0, 0, -1, 0, 0) }) {
        EXPECT_EQ(refused.width, -1);
        EXPECT_EQ(refused.height, -1);
    }
}

TEST(AbLayoutCalculator, FlowSucceedsWithAnEmptySizeList)
{
    LayoutCalculator calc;
    Prepare(calc);
    ASSERT_TRUE(calc.Calculate()) << calc.GetFailureReason();
    EXPECT_STREQ(calc.GetFailureReason(), "");
    EXPECT_TRUE(calc.IsTraySelected()); // the sheet wastes least
    EXPECT_EQ(calc.GetMediaSizeWithEdges().height, 800);
}

TEST(AbLayoutCalculator, UnusableCatalogEndsAtTheDeviceStep)
{
    LayoutCalculator calc;
    Prepare(calc);
    ASSERT_TRUE(calc.ResetMediaCatalog());
    calc.SetLengthRange(900, 20000);
    calc.AddSheet(600, 800, kKey); // shorter than the shortest length
    calc.ComputeScaledNetSize(600, 800, 1, 0, 0, 0, 0, 0);
    EXPECT_FALSE(calc.Calculate());
    EXPECT_STREQ(calc.GetFailureReason(), "Device not set");
    EXPECT_EQ(calc.GetScaledNetSize().width, -1);
    EXPECT_EQ(calc.GetScaledNetSize().height, -1);
}

TEST(AbLayoutCalculator, NegativeEdgeEndsAtTheWhitespaceStep)
{
    LayoutCalculator calc;
    Prepare(calc);
    EXPECT_FALSE(calc.SetEdges(-5, 0));
    EXPECT_FALSE(calc.Calculate());
    EXPECT_STREQ(calc.GetFailureReason(), "Whitespace not set");
    EXPECT_EQ(calc.GetCorrectedSize().GetPageSize().width, 0); // not computed
}

TEST(AbLayoutCalculator, FailedMediaStepKeepsTheSizesOfThisRun)
{
    LayoutCalculator calc;
    Prepare(calc);
    calc.SetPageSize(1200, 900);
    calc.RequestSheet(300, 400, kKey, 50, 1, 85, 95); // no such size
    EXPECT_FALSE(calc.Calculate());
    EXPECT_STREQ(calc.GetFailureReason(), "Calc Media Failed");
    EXPECT_EQ(calc.GetCorrectedSize().GetPageSize().width, 1200);
    EXPECT_EQ(calc.GetImageSize().GetWidth(), 1200);
    EXPECT_EQ(calc.GetScaledNetSize().width, -1);
    EXPECT_EQ(calc.GetPlacementAngle(), -1);
}

TEST(AbLayoutCalculator, EmptyCutTableLeavesThePageUprightInMode156)
{
    LayoutCalculator calc;
    Prepare(calc);
    calc.SetTallPageDirection(130);
    ASSERT_TRUE(calc.SetScalingAndRotation(100, 156, false));
    ASSERT_TRUE(calc.Calculate());
    EXPECT_EQ(calc.GetCorrectedSize().GetAngle(), 0);
}

TEST(AbLayoutCalculator, TurnsByTheDefaultDirections)
{
    // Without direction setters a tall image turned onto a wide piece goes by 270.
    LayoutCalculator calc;
    calc.SetPageSize(500, 700);
    calc.SetLengthRange(1, 20000);
    calc.AddSheet(800, 600, kKey);
    calc.RequestAnyRoll(kKey, 50, 1, 85, 95);
    calc.SetFitParameters(7.2, 21, 72, 61, true, 31);
    calc.SetCandidateRotation(113, false);
    calc.SetScalingAndRotation(100, 150, false);
    calc.SetWhitespace(0, 0, 0, 0, false, false, 14);
    ASSERT_TRUE(calc.Calculate()) << calc.GetFailureReason();
    EXPECT_EQ(calc.GetPlacementAngle(), 270);
    ASSERT_TRUE(calc.SetTallPageDirection(130));
    ASSERT_TRUE(calc.Calculate());
    EXPECT_EQ(calc.GetPlacementAngle(), 90);
    ASSERT_TRUE(calc.SetScalingAndRotation(100, 150, true)); // and a further 180
    ASSERT_TRUE(calc.Calculate());
    EXPECT_EQ(calc.GetCorrectedSize().GetAngle(), 180);
    EXPECT_EQ(calc.GetPlacementAngle(), 270);
}

TEST(AbLayoutCalculator, EdgesLengthenTheMediumAndPlacementSnaps)
{
    LayoutCalculator calc;
    Prepare(calc);
    ASSERT_TRUE(calc.ResetMediaCatalog());
    calc.SetLengthRange(1, 20000);
    calc.AddRoll(1001, kKey);
    ASSERT_TRUE(calc.SetEdges(10, 20));
    ASSERT_TRUE(calc.SetResolution(1.0));
    ASSERT_TRUE(calc.Calculate()) << calc.GetFailureReason();
    // The page turned across the roll, a piece as long as the page is wide.
    EXPECT_EQ(calc.GetPlacementAngle(), 270);
    EXPECT_EQ(calc.GetMediaSizeWithEdges().width, 1001);
    EXPECT_EQ(calc.GetMediaSizeWithEdges().height, 500 + 30);
    const Margins m = calc.GetDeviceAlignment().GetMediaMargins();
    EXPECT_EQ(m.left, 150); // 150.5 and 150.5: the fractions go to the right
    EXPECT_EQ(m.right, 151);
    EXPECT_EQ(m.top, 10);
    EXPECT_EQ(m.bottom, 20);
}

TEST(AbLayoutCalculator, ResetsEmptyTheCatalogAndTheSizeList)
{
    LayoutCalculator calc;
    calc.SetLengthRange(1, 100);
    calc.AddRoll(500, kKey);
    calc.AddSize(500, 700);
    ASSERT_TRUE(calc.ResetMediaCatalog());
    ASSERT_TRUE(calc.ResetSizeList());
    EXPECT_TRUE(calc.GetMediaCatalog()->Entries().Empty());
    EXPECT_TRUE(calc.GetSizeList()->Pairs().Empty());
    EXPECT_FALSE(calc.AddRoll(0, kKey));
    EXPECT_FALSE(calc.AddSize(0, 1));
}

} // namespace

// The fill interface of the tables the media calculator consults beside the module's inputs.

// The second turn codes steer the candidates of the edge-first modes: a tall page laid long
// edge first (115) and a wide page laid short edge first (114) are turned by them.
TEST(AbLayoutCalculatorFill, SecondTurnsTurnTheEdgeFirstCandidates)
{
    struct Case {
        const char* name;
        double width, height;
        std::int32_t candidateMode;
        bool tall; // SetTallPageDirection2, else SetWidePageDirection2
        std::int32_t code; // the second turn code set
        std::int32_t before; // angle with the codes as built
        std::int32_t after;
    };
    const Case cases[] = {
        { "tall page, long edge first", 500, 700, 115, true, 130, 270, 90 },
        { "wide page, short edge first", 700, 500, 114, false, 133, 90, 270 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutCalculator calc;
        Prepare(calc);
        calc.SetPageSize(c.width, c.height);
        ASSERT_TRUE(calc.SetCandidateRotation(c.candidateMode, false));
        ASSERT_TRUE(calc.Calculate()) << calc.GetFailureReason();
        EXPECT_EQ(calc.GetPlacementAngle(), c.before);
        // Codes of the other kind are refused and change nothing.
        EXPECT_FALSE(c.tall ? calc.SetTallPageDirection2(132) : calc.SetWidePageDirection2(131));
        ASSERT_TRUE(calc.Calculate());
        EXPECT_EQ(calc.GetPlacementAngle(), c.before);
        ASSERT_TRUE(c.tall ? calc.SetTallPageDirection2(c.code) : calc.SetWidePageDirection2(c.code));
        ASSERT_TRUE(calc.Calculate()) << calc.GetFailureReason();
        EXPECT_EQ(calc.GetPlacementAngle(), c.after);
    }
}

// Cut entries decide the turn in rotation mode 156; the cut tolerance is taken off the page
// before it is fitted, and a reset table decides nothing again.
TEST(AbLayoutCalculatorFill, CutEntriesToleranceAndResetReachTheCorrectedSize)
{
    LayoutCalculator calc;
    Prepare(calc);
    calc.SetPageSize(607, 907);
    ASSERT_TRUE(calc.SetTallPageDirection(130));
    ASSERT_TRUE(calc.SetScalingAndRotation(100, 156, false));
    // A sheet entry of 600 x 900 for the request option 1 whose portrait answer is "no corner".
    ASSERT_TRUE(calc.AddCutEntry(900, 600, 124, 120, 1, 1, 0));
    EXPECT_FALSE(calc.AddCutEntry(600, 1200, 124, 120, 1, 1, 0)); // same width, same key and group
    EXPECT_FALSE(calc.AddCutEntry(600, 900, 125, 120, 1, 2, 0));
    ASSERT_EQ(calc.GetCutTable()->Entries().Count(), 1);
    EXPECT_EQ(calc.GetCutTable()->Entries()[0].width, 600);

    ASSERT_TRUE(calc.SetCutTolerance(0));
    calc.Calculate();
    EXPECT_EQ(calc.GetCorrectedSize().GetAngle(), 0); // 607 x 907 passes the entry
    ASSERT_TRUE(calc.SetCutTolerance(7.2));
    calc.Calculate();
    EXPECT_EQ(calc.GetCorrectedSize().GetAngle(), 90);

    ASSERT_TRUE(calc.ResetCutTable());
    EXPECT_TRUE(calc.GetCutTable()->Entries().Empty());
    EXPECT_EQ(calc.GetCutTable()->GetTolerance(), 0);
    calc.Calculate();
    EXPECT_EQ(calc.GetCorrectedSize().GetAngle(), 0);
}

// Every accepted range goes to the catalog at once, together with those staged before it;
// a refused one changes neither. A reset staging table starts the catalog's ranges afresh at
// the next add.
TEST(AbLayoutCalculatorFill, LengthRangesAreHandedToTheCatalog)
{
    LayoutCalculator calc;
    calc.SetLengthRange(100, 5000);
    calc.AddRoll(914, { 0, 0, 65 });
    calc.AddSheet(600, 900, { 0, 0, 66 });
    EXPECT_FALSE(calc.GetMediaCatalog()->RangesEnabled());

    EXPECT_FALSE(calc.AddLengthRange(10, 5, 100)); // low above high
    EXPECT_FALSE(calc.GetMediaCatalog()->RangesEnabled());
    ASSERT_TRUE(calc.AddLengthRange(65, 65, 800));
    ASSERT_TRUE(calc.AddLengthRange(66, 66, 850));
    EXPECT_FALSE(calc.AddLengthRange(60, 66, 850)); // same limit and high end
    ASSERT_TRUE(calc.AddKeyedLengthRange(1, 65, 66, 2000));
    EXPECT_FALSE(calc.AddKeyedLengthRange(1, 65, 66, -1));
    EXPECT_TRUE(calc.GetMediaCatalog()->RangesEnabled());
    EXPECT_EQ(calc.GetMediaCatalog()->CopyLengthRanges().Ranges().Count(), 2);
    EXPECT_EQ(calc.GetMediaCatalog()->CopyLengthRanges().KeyedRanges().Count(), 1);

    // What the handed ranges do: the media source kind 52 reads the plain ones.
    MediaCatalog ruled = *calc.GetMediaCatalog();
    ASSERT_TRUE(ruled.ApplyLengthRanges(52, 0));
    EXPECT_EQ(ruled.Entries()[0].maxLength, 800);
    EXPECT_FALSE(ruled.Entries()[1].usable); // a 900 sheet over 850
    MediaCatalog keyed = *calc.GetMediaCatalog();
    ASSERT_TRUE(keyed.ApplyLengthRanges(51, 1));
    EXPECT_EQ(keyed.Entries()[0].maxLength, 2000);
    EXPECT_TRUE(keyed.Entries()[1].usable);

    ASSERT_TRUE(calc.ResetLengthRanges());
    EXPECT_TRUE(calc.GetLengthRangeStaging()->Ranges().Empty());
    EXPECT_EQ(calc.GetMediaCatalog()->CopyLengthRanges().Ranges().Count(), 2); // until the next add
    ASSERT_TRUE(calc.AddLengthRange(65, 66, 3000));
    const LengthRangeTable handed = calc.GetMediaCatalog()->CopyLengthRanges();
    ASSERT_EQ(handed.Ranges().Count(), 1);
    EXPECT_EQ(handed.Lookup(66), 3000);
    EXPECT_TRUE(handed.KeyedRanges().Empty());
}

// The catalog gets a copy of the staged rules after every add, refused or not, with the rule
// tolerance; the size tolerance sets that tolerance truncated and the media calculator's too.
TEST(AbLayoutCalculatorFill, SizeRulesAndTolerancesAreHandedOn)
{
    LayoutCalculator calc;
    ASSERT_TRUE(calc.SetRuleTolerance(5));
    ASSERT_TRUE(calc.AddSizeRule(100, 1, 10, 0, 40));
    ASSERT_TRUE(calc.AddSizeRule(300, 3, 30, 0, 40));
    EXPECT_FALSE(calc.AddSizeRule(100, 2, 20, 0, 40)); // same key
    const SizeRuleTable& rules = calc.GetMediaCatalog()->SizeRules();
    ASSERT_EQ(rules.PlainRules().Count(), 2);
    EXPECT_EQ(rules.GetTolerance(), 5);
    EXPECT_EQ(rules.RuleX(104, 40, 52, 0), 10); // near key 100 within 5
    EXPECT_EQ(calc.GetSizeRuleStaging()->PlainRules().Count(), 2);

    struct Case {
        double tolerance;
        bool accepted;
        std::int32_t ruleTolerance; // of the staging afterwards
        double mediaTolerance;
    };
    const Case cases[] = {
        { 2.7, true, 2, 2.7 }, { 0, true, 0, 0 }, { -1, false, 0, 0 }, { std::nan(""), false, 0, 0 },
        { 3e9, false, 0, 0 }, // beyond what whole points hold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tolerance);
        EXPECT_EQ(calc.SetSizeTolerance(c.tolerance), c.accepted);
        EXPECT_EQ(calc.GetSizeRuleStaging()->GetTolerance(), c.ruleTolerance);
        EXPECT_DOUBLE_EQ(calc.GetMediaCalculator().getSettings().sizeTolerance, c.mediaTolerance);
    }

    // A reset starts the staging afresh (tolerance 1); the catalog's copy is replaced at the
    // next add.
    ASSERT_TRUE(calc.ResetSizeRules());
    EXPECT_TRUE(calc.GetSizeRuleStaging()->PlainRules().Empty());
    EXPECT_EQ(calc.GetSizeRuleStaging()->GetTolerance(), 1);
    EXPECT_EQ(calc.GetMediaCatalog()->SizeRules().PlainRules().Count(), 2);
    ASSERT_TRUE(calc.AddSizeRule(200, 2, 20, 0, 41));
    EXPECT_TRUE(calc.GetMediaCatalog()->SizeRules().PlainRules().Empty());
    EXPECT_EQ(calc.GetMediaCatalog()->SizeRules().OpenRules().Count(), 1);
}

// Oriented sheets join the catalog as any sheet does and are laid out by the flow.
TEST(AbLayoutCalculatorFill, OrientedSheetIsLaidOutAsAnySheet)
{
    LayoutCalculator calc;
    Prepare(calc);
    ASSERT_TRUE(calc.ResetMediaCatalog());
    calc.SetLengthRange(1, 20000);
    EXPECT_FALSE(calc.AddOrientedSheet(600, 800, 87, kKey));
    ASSERT_TRUE(calc.AddOrientedSheet(600, 800, 88, kKey)); // 800 across, 600 long
    ASSERT_EQ(calc.GetMediaCatalog()->Entries().Count(), 1);
    EXPECT_EQ(calc.GetMediaCatalog()->Entries()[0].width, 800);
    // The 500 x 700 page fits the sheet only turned.
    ASSERT_TRUE(calc.Calculate()) << calc.GetFailureReason();
    EXPECT_TRUE(calc.IsTraySelected());
    EXPECT_EQ(calc.GetMediaSizeWithEdges().width, 800);
    EXPECT_EQ(calc.GetMediaSizeWithEdges().height, 600);
    EXPECT_EQ(calc.GetPlacementAngle(), 270);
}

// A grouped media source (51) filled through the calculator alone: keyed length ranges narrow
// the roll, size rules give the usable widths and corners, a corner request is used once, and
// after it the cut table chooses the corner.
TEST(AbLayoutCalculatorFill, GroupedSourceRunsOnWhatTheFillInterfaceLoads)
{
    LayoutCalculator calc;
    calc.SetPageSize(500, 800);
    calc.SetLengthRange(1, 20000);
    calc.AddRoll(1000, kKey);
    ASSERT_TRUE(calc.AddKeyedLengthRange(1, 65, 65, 5000));
    ASSERT_TRUE(calc.AddSizeRule(2000, 2, 2, 1, 40)); // widths up to 2000, pieces with corner 121
    ASSERT_TRUE(calc.RequestAnyRoll(kKey, 51, 1, 85, 95));
    ASSERT_TRUE(calc.SetFitParameters(7.2, 21, 72, 61, true, 31));
    ASSERT_TRUE(calc.SetCandidateRotation(113, false));
    ASSERT_TRUE(calc.SetScalingAndRotation(100, 150, false));
    ASSERT_TRUE(calc.SetWhitespace(0, 0, 0, 0, false, false, 19));
    EXPECT_FALSE(calc.SetCornerRequest(139));
    EXPECT_FALSE(calc.SetCornerRequest(145));
    ASSERT_TRUE(calc.SetCornerRequest(141));
    ASSERT_TRUE(calc.Calculate()) << calc.GetFailureReason();
    const MediaCalculator& media = calc.GetMediaCalculator();
    EXPECT_EQ(media.getGridPosition(), 3);
    EXPECT_EQ(media.getChosen().corner, 121);
    EXPECT_EQ(media.getChosen().range.maxLength, 5000);

    // The request is spent and the cut table is empty: no corner.
    EXPECT_FALSE(calc.Calculate());
    EXPECT_STREQ(calc.GetFailureReason(), "Calc Media Failed");

    ASSERT_TRUE(calc.ResetSizeRules());
    ASSERT_TRUE(calc.AddSizeRule(2000, 1, 1, 1, 40));
    ASSERT_TRUE(calc.AddCutEntry(1000, 0, 120, 121, 1, 1, 0)); // a tall page on this roll: corner 120
    ASSERT_TRUE(calc.Calculate()) << calc.GetFailureReason();
    EXPECT_EQ(media.getGridPosition(), 1);
    EXPECT_EQ(media.getChosen().corner, 120);
}
