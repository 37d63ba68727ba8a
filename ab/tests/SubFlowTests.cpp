// The five sub-flows: their media ranges, substitutions and result codes.
#include "ab/CorrectedSize.h"
#include "ab/EngineErrors.h"
#include "ab/GridFunctions.h"
#include "ab/SubFlowType.h"

#include <gtest/gtest.h>

namespace {

using namespace ab;

// Rolls, sheets and requests of these tests all carry this one key, so the results depend on sizes
// and options, not on the kind of media.
constexpr MediaKey kKey { 0, 0, 65 };

// The input holds everything a flow needs. A test adds its media and sizes and adjusts the
// settings before it builds the flow; without a request of its own it asks for any roll.
struct FlowInput {
    SubFlowSettings settings;
    SubFlowGeometry geometry;

    FlowInput(double imageWidth, double imageHeight, int shortest = 1, int longest = 20000)
    {
        CorrectedSize c({ imageWidth, imageHeight }, {}, 150, false, 131, 132, nullptr, 50, 0);
        settings.imageSize = ImageSize(c, 100);
        settings.fitMode = 72;
        settings.scaleType = 31;
        settings.substitutionOption = 61;
        settings.lengthTolerance = 7.2 * (1 + 0.000001);
        settings.mediaSourceKind = 50;
        settings.cutType = 85;
        settings.ignoreKey3 = true;
        settings.catalog.SetLengthRange(shortest, longest);
        settings.mediaRequest.SetAnyRoll(kKey);
    }
    void Roll(int width) { settings.catalog.AddRoll(width, kKey); }
    void Sheet(int width, int length) { settings.catalog.AddSheet(width, length, kKey); }
    void Size(int width, int length) { settings.sizeList.AddSize(width, length); }
};

// The values are given in the order top, bottom, left, right. A failure is reported at the lines
// below and not at the caller's line.
void ExpectMargins(const Margins& m, double top, double bottom, double left, double right)
{
    EXPECT_DOUBLE_EQ(m.top, top);
    EXPECT_DOUBLE_EQ(m.bottom, bottom);
    EXPECT_DOUBLE_EQ(m.left, left);
    EXPECT_DOUBLE_EQ(m.right, right);
}

TEST(AbStandardAutoSubFlow, StandardPiecesOfEveryRoll)
{
    FlowInput s(594, 841);
    s.Roll(841);
    s.Roll(594);
    s.Size(841, 1189);
    s.Size(594, 841);
    StandardAutoSubFlow flow(s.geometry, s.settings);
    // Code 2 means that candidates were found. Roll 841 matches the first size by its width and
    // the second by its length, roll 594 only the second by its width, which makes three pieces.
    EXPECT_EQ(flow.run(), 2);
    const GrowArray<LayoutCandidate> c = flow.takeCandidates();
    // Pieces 841x1189, 841x594 (the tall page turned onto it) and 594x841.
    ASSERT_EQ(c.Count(), 3);
    EXPECT_EQ(c[0].outputMediaSize.height, 1189);
    EXPECT_EQ(c[1].outputMediaSize.height, 594);
    EXPECT_EQ(c[1].rotation, 270);
    EXPECT_EQ(c[2].outputMediaSize.width, 594);
    // The page fills the 594 x 841 piece exactly, so nothing is wasted.
    EXPECT_EQ(c[2].waste, 0);
}

TEST(AbStandardAutoSubFlow, EmptySizeListGivesNoRange)
{
    FlowInput s(594, 841);
    s.Roll(841);
    StandardAutoSubFlow flow(s.geometry, s.settings);
    // A roll is loaded, but without a standard size there is no length to cut it to; code 0 tells
    // this apart from a failed fit.
    EXPECT_EQ(flow.run(), 0);
}

TEST(AbStandardAutoSubFlow, MediaSavingTriesBothTurns)
{
    FlowInput s(594, 841);
    // Mode 112 is worked off as two passes, 111 and then 110, so the single piece of 1189 x 1682
    // gives two candidates.
    s.settings.rotationMode = 112;
    s.Roll(1189);
    s.Size(1189, 1682);
    StandardAutoSubFlow flow(s.geometry, s.settings);
    EXPECT_EQ(flow.run(), 2);
    const GrowArray<LayoutCandidate> c = flow.takeCandidates();
    ASSERT_EQ(c.Count(), 2);
    EXPECT_EQ(c[0].rotationMode, 111);
    EXPECT_EQ(c[0].rotation, 270); // a tall piece: the first pass turns
    EXPECT_EQ(c[1].rotationMode, 110);
    EXPECT_EQ(c[1].rotation, 0);
}

TEST(AbStandardAutoSubFlow, FailedFitAnswersOne)
{
    FlowInput s(900, 1300);
    s.settings.scaleType = 30;
    s.settings.fitMode = 73; // every length is accepted, the fit decides
    s.Roll(841);
    s.Size(841, 1189);
    StandardAutoSubFlow flow(s.geometry, s.settings);
    // A piece exists, but 900 x 1300 exceeds 841 x 1189 both upright and turned. Code 1 means that
    // media was found and no layout fitted.
    EXPECT_EQ(flow.run(), 1);
}

TEST(AbStandardRollSubFlow, RequestedRollLoaded)
{
    FlowInput s(594, 841);
    s.Roll(594);
    s.Roll(610);
    s.Size(594, 841);
    // The requested width is loaded, so the wider 610 is ignored and no extra margins arise.
    s.settings.mediaRequest.SetRoll(594, kKey);
    StandardRollSubFlow flow(s.geometry, s.settings);
    EXPECT_EQ(flow.run(), 2);
    EXPECT_FALSE(flow.substituted());
    ExpectMargins(flow.extraMarginsA(), 0, 0, 0, 0);
    EXPECT_EQ(flow.workingRequest().rollWidth, 594);
}

TEST(AbStandardRollSubFlow, NextWiderRollStandsIn)
{
    struct Case {
        int cell;
        Margins extra;
    } cases[] = { { 5, { 0, 0, 8, 8 } }, { 1, { 0, 0, 0, 16 } }, { 3, { 0, 0, 16, 0 } } };
    for (const Case& c : cases) {
        FlowInput s(594, 841);
        s.geometry.gridPosition = c.cell;
        s.Roll(841);
        s.Roll(610);
        s.Size(594, 841);
        s.Size(841, 1189);
        s.settings.mediaRequest.SetRoll(594, kKey);
        StandardRollSubFlow flow(s.geometry, s.settings);
        ASSERT_EQ(flow.run(), 2);
        EXPECT_TRUE(flow.substituted());
        // The narrowest of the wider rolls is taken, although 841 was added first.
        EXPECT_EQ(flow.workingRequest().rollWidth, 610);
        ExpectMargins(flow.extraMarginsA(), c.extra.top, c.extra.bottom, c.extra.left, c.extra.right);
        const GrowArray<LayoutCandidate> candidates = flow.takeCandidates();
        // The 610 roll cut to the lengths of the 594 width's standard sizes.
        ASSERT_EQ(candidates.Count(), 1);
        EXPECT_EQ(candidates[0].outputMediaSize.width, 610);
        EXPECT_EQ(candidates[0].outputMediaSize.height, 841);
        // The waste is the unused strip along the whole piece, 16 x 841 = 13456 square points.
        EXPECT_EQ(candidates[0].waste, 16 * 841);
        ExpectMargins(candidates[0].extraMargins, c.extra.top, c.extra.bottom, c.extra.left, c.extra.right);
    }
}

TEST(AbStandardRollSubFlow, SubstitutionRefusedOrImpossible)
{
    FlowInput s(594, 841);
    s.Roll(610);
    s.Size(594, 841);
    s.settings.mediaRequest.SetRoll(594, kKey);
    s.settings.substitutionOption = 60;
    StandardRollSubFlow refused(s.geometry, s.settings);
    EXPECT_THROW(refused.run(), Refusal);

    s.settings.substitutionOption = 61;
    s.settings.mediaRequest.SetRoll(700, kKey);
    StandardRollSubFlow none(s.geometry, s.settings);
    EXPECT_THROW(none.run(), Refusal);
}

TEST(AbStandardSizeSubFlow, SheetSizeMustBeInTheSizeList)
{
    FlowInput s(500, 700);
    // The sheet is present in the catalog, but that alone does not make its size a permitted one.
    s.Sheet(595, 842);
    s.settings.mediaRequest.SetSheet(595, 842, kKey);
    StandardSizeSubFlow flow(s.geometry, s.settings);
    EXPECT_THROW(flow.run(), Refusal);
}

TEST(AbStandardSizeSubFlow, PresentSheetAndRollCutToIt)
{
    FlowInput s(500, 700);
    s.Sheet(595, 842);
    // The roll is as wide as the sheet is long, so cutting it at 595 yields the same size turned.
    s.Roll(842);
    s.Size(595, 842);
    s.settings.mediaRequest.SetSheet(595, 842, kKey);
    StandardSizeSubFlow flow(s.geometry, s.settings);
    ASSERT_EQ(flow.run(), 2);
    EXPECT_FALSE(flow.substituted());
    const GrowArray<LayoutCandidate> c = flow.takeCandidates();
    ASSERT_EQ(c.Count(), 2);
    EXPECT_TRUE(c[0].traySheet);
    EXPECT_EQ(c[1].outputMediaSize.width, 842);
    EXPECT_EQ(c[1].outputMediaSize.height, 595); // the roll is cut to the other side
}

TEST(AbStandardSizeSubFlow, SquareRequestSubstituted)
{
    FlowInput s(300, 300);
    s.Sheet(400, 500);
    s.Size(300, 300);
    s.Size(400, 500); // stored as (500, 400)
    s.settings.mediaRequest.SetSheet(300, 300, kKey);
    StandardSizeSubFlow flow(s.geometry, s.settings);
    ASSERT_EQ(flow.run(), 2);
    EXPECT_TRUE(flow.substituted());
    EXPECT_EQ(flow.workingRequest().sheetWidth, 400);
    EXPECT_EQ(flow.workingRequest().sheetLength, 500);
    ExpectMargins(flow.extraMarginsB(), 100, 100, 50, 50);
    ExpectMargins(flow.extraMarginsA(), 50, 50, 100, 100);
}

TEST(AbStandardSizeSubFlow, NearestSubstituteAndTies)
{
    // Both stand-ins are 10000 away from 300 x 300; the first listed wins.
    for (bool reversed : { false, true }) {
        // The distance is the sum of the squared differences: 300 x 400 gives 0 + 100² = 10000,
        // 360 x 380 gives 60² + 80² = 10000, and 600 x 900 is far behind with 450000. The sheets
        // are added in a fixed order, so it is the order of the size list that settles the tie.
        FlowInput s(300, 300);
        s.Sheet(300, 400);
        s.Sheet(360, 380);
        s.Sheet(600, 900);
        s.Size(300, 300);
        if (!reversed) {
            s.Size(300, 400);
            s.Size(360, 380);
        } else {
            s.Size(360, 380);
            s.Size(300, 400);
        }
        s.Size(600, 900);
        s.settings.mediaRequest.SetSheet(300, 300, kKey);
        StandardSizeSubFlow flow(s.geometry, s.settings);
        ASSERT_EQ(flow.run(), 2);
        EXPECT_EQ(flow.workingRequest().sheetWidth, reversed ? 360 : 300);
    }
}

TEST(AbStandardSizeSubFlow, NoSubstituteWhenRefusedOrNoneFits)
{
    FlowInput s(300, 300);
    s.Sheet(400, 500);
    s.Size(300, 300);
    s.Size(400, 500);
    s.settings.mediaRequest.SetSheet(300, 300, kKey);
    s.settings.substitutionOption = 60;
    StandardSizeSubFlow refused(s.geometry, s.settings);
    EXPECT_THROW(refused.run(), Refusal);

    // Here substitution is allowed, but 200 x 250 is smaller than the request on both sides and
    // cannot stand in.
    FlowInput small(300, 300);
    small.Sheet(200, 250);
    small.Size(300, 300);
    small.Size(200, 250);
    small.settings.mediaRequest.SetSheet(300, 300, kKey);
    StandardSizeSubFlow none(small.geometry, small.settings);
    EXPECT_THROW(none.run(), Refusal);
}

TEST(AbSyncroSubFlows, AutoRangesAndSynchronisedCandidates)
{
    FlowInput s(600, 400);
    s.Roll(914);
    s.settings.mediaRequest.SetAnyRoll(kKey);
    SyncroAutoSubFlow flow(s.geometry, s.settings);
    // The size list is empty, yet candidates are found: synchronised lengths come from the page
    // and the roll width, not from standard sizes.
    ASSERT_EQ(flow.run(), 2);
    const GrowArray<LayoutCandidate> c = flow.takeCandidates();
    ASSERT_EQ(c.Count(), 2);
    EXPECT_TRUE(c[0].synchronised);
    EXPECT_EQ(c[0].outputMediaSize.height, 914); // the tall range starts at the width
    EXPECT_EQ(c[1].outputMediaSize.height, 400); // the wide range follows the page
}

TEST(AbSyncroSubFlows, RollSubstitutionAndMissingWidth)
{
    FlowInput s(500, 400);
    s.Roll(610);
    s.Roll(914);
    // Cell 4 puts the whole surplus of 16 on the right, as cell 1 does.
    s.geometry.gridPosition = 4;
    s.settings.mediaRequest.SetRoll(594, kKey);
    SyncroRollSubFlow flow(s.geometry, s.settings);
    ASSERT_EQ(flow.run(), 2);
    EXPECT_EQ(flow.workingRequest().rollWidth, 610);
    ExpectMargins(flow.extraMarginsB(), 0, 0, 0, 16);
    const GrowArray<LayoutCandidate> c = flow.takeCandidates();
    // The loop would pass on an empty list, so the count is asserted first. The 914 roll must not
    // contribute a candidate once 610 stands in.
    ASSERT_GT(c.Count(), 0);
    for (const LayoutCandidate& candidate : c)
        EXPECT_EQ(candidate.outputMediaSize.width, 610);

    s.settings.substitutionOption = 60;
    SyncroRollSubFlow refused(s.geometry, s.settings);
    EXPECT_THROW(refused.run(), Refusal);
}

TEST(AbSyncroSubFlows, RunsAgainFromTheGivenRequest)
{
    FlowInput s(500, 400);
    s.Roll(610);
    s.settings.mediaRequest.SetRoll(594, kKey);
    SyncroRollSubFlow flow(s.geometry, s.settings);
    ASSERT_EQ(flow.run(), 2);
    // The second run starts again from the requested 594 and not from the 610 left by the first.
    // The candidates are not cleared between runs, so two runs of two give four.
    ASSERT_EQ(flow.run(), 2);
    EXPECT_EQ(flow.workingRequest().rollWidth, 610);
    EXPECT_EQ(flow.takeCandidates().Count(), 4); // the candidates of both runs
}

} // namespace
