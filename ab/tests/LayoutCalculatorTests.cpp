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
