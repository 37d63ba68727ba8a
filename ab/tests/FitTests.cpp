// Media ranges, synchronised ranges and the image fit.
#include "ab/CorrectedSize.h"
#include "ab/EngineErrors.h"
#include "ab/ImageFit.h"
#include "ab/ImageSize.h"
#include "ab/MediaRange.h"
#include "ab/SubFlowType.h"

#include <gtest/gtest.h>

namespace {

using namespace ab;

// Takes hand-made rolls and sheets through the steps that place a page on a medium. A media entry
// becomes a MediaRange of allowed piece lengths, a page becomes an ImageSize by way of
// CorrectedSize, and ImageFit joins the two into scales, crops and an output size. The scale type
// has to be set before a fit, and reading results before a completed fit throws StepFailure. The
// helpers fill in neutral values, so a case names only the sizes it is about.
constexpr MediaKey kKey { 0, 0, 65 };

MediaEntry Roll(int width, int minLength, int maxLength) { return { width, minLength, maxLength, kKey, 0, true }; }

// A sheet cannot be cut, so its one length serves as both the shortest and the longest piece.
MediaEntry Sheet(int width, int length) { return { width, length, length, kKey, 1, true }; }

// Both edges are zero here; cases about edges call fromEntry themselves.
MediaRange RangeOf(const MediaEntry& e) { return MediaRange::fromEntry(e, 0, 0); }

ImageSize Image(double width, double height, double percent, WholeMargins margins = {})
{
    CorrectedSize c({ width, height }, margins, 150, false, 131, 132, nullptr, 50, 0);
    ImageSize i;
    // The ASSERT macros return void and cannot be used in a function with a result, so a failed
    // Compute is recorded and the caller still gets the image.
    EXPECT_TRUE(i.Compute(c, percent));
    return i;
}

TEST(AbMediaRange, FromEntryTakesSheetEdgesOff)
{
    // Both edges come off the fixed length: 500 - 10 - 20 = 470.
    const MediaRange r = MediaRange::fromEntry(Sheet(400, 500), 10, 20);
    EXPECT_EQ(r.minLength, 470);
    EXPECT_EQ(r.maxLength, 470);
    // Edges larger than the sheet give 500 - 600 = -100. The shortest length stops at 0 but the
    // longest stays negative, which leaves an empty range.
    const MediaRange over = MediaRange::fromEntry(Sheet(400, 500), 300, 300);
    EXPECT_EQ(over.minLength, 0);
    EXPECT_EQ(over.maxLength, -100);
    // A roll keeps its cut lengths whatever the edges are.
    const MediaRange roll = MediaRange::fromEntry(Roll(400, 100, 900), 10, 20);
    EXPECT_EQ(roll.minLength, 100);
    EXPECT_EQ(roll.maxLength, 900);
}

TEST(AbMediaRange, LimitsForOrientation)
{
    MediaRange wide = RangeOf(Roll(1000, 100, 5000));
    // 88 stands for pieces no longer than the roll is wide, so the upper limit drops from 5000 to
    // 1000. 89 below is the opposite case and raises the lower limit to the width.
    wide.limitForOrientation(88);
    EXPECT_EQ(wide.maxLength, 1000);
    EXPECT_EQ(wide.orientation(), 88);
    MediaRange tall = RangeOf(Roll(1000, 100, 5000));
    tall.limitForOrientation(89);
    EXPECT_EQ(tall.minLength, 1000);
    EXPECT_EQ(tall.orientation(), 89);
    MediaRange edged = MediaRange::fromEntry(Roll(1000, 100, 5000), 30, 20);
    // The edges narrow the width that the length is held against: 1000 - 30 - 20 = 950.
    edged.limitForOrientation(88);
    EXPECT_EQ(edged.maxLength, 950);
    MediaRange sheet = RangeOf(Sheet(1000, 3000));
    // A sheet's length is fixed, so the limit leaves 3000 alone even though it exceeds the width.
    sheet.limitForOrientation(88);
    EXPECT_EQ(sheet.maxLength, 3000);
    // Taking the 4000 margin off the longest piece, 5000, leaves 1000. That is not above the
    // width, which agrees with 88.
    EXPECT_EQ(RangeOf(Roll(1000, 100, 5000)).orientationWithMargins({ 0, 4000, 0, 0 }), 88);
}

TEST(AbMediaRange, SheetMatching)
{
    const MediaRange r700 = RangeOf(Roll(700, 100, 5000));
    const MediaRange r500 = RangeOf(Roll(500, 100, 5000));
    // For a 500 by 700 sheet, 80 needs the long edge across the roll, 81 the short edge across,
    // and 82 takes either. The roll width must equal the edge that lies across it.
    EXPECT_TRUE(r700.matchesSheet(500, 700, 80));
    EXPECT_FALSE(r500.matchesSheet(500, 700, 80));
    EXPECT_TRUE(r500.matchesSheet(500, 700, 81));
    EXPECT_FALSE(r700.matchesSheet(500, 700, 81));
    EXPECT_TRUE(r700.matchesSheet(500, 700, 82));
    EXPECT_TRUE(r500.matchesSheet(500, 700, 82));
    EXPECT_FALSE(r500.matchesSheet(500, 700, 83));
    EXPECT_TRUE(r500.matchesSheet(500, 500, 81));
    EXPECT_FALSE(RangeOf(Roll(700, 600, 5000)).matchesSheet(500, 700, 80)); // 500 below the shortest
    EXPECT_TRUE(r700.allowsOrientation(80));
    // The shortest cut, 800, is already longer than the roll is wide, so no piece can lie with its
    // long edge across.
    EXPECT_FALSE(RangeOf(Roll(700, 800, 5000)).allowsOrientation(80));
    EXPECT_FALSE(RangeOf(Sheet(700, 600)).allowsOrientation(81));
}

TEST(AbSynchronisedRanges, ByCutOrientationAndFlow)
{
    GrowArray<MediaEntry> roll;
    roll.Append(Roll(914, 100, 50000));
    // 82 splits the roll at its width: the tall range 914 to 50000 comes first, then the wide
    // range 100 to 914. Length 914, a square piece, belongs to both.
    GrowArray<MediaRange> both = SynchronisedRanges(roll, 82, false, 0, 0);
    ASSERT_EQ(both.Count(), 2);
    EXPECT_EQ(both[0].minLength, 914);
    EXPECT_EQ(both[0].maxLength, 50000);
    EXPECT_EQ(both[0].orientation(), 89);
    EXPECT_EQ(both[1].minLength, 100);
    EXPECT_EQ(both[1].maxLength, 914);
    EXPECT_EQ(both[1].orientation(), 88);
    EXPECT_EQ(SynchronisedRanges(roll, 81, false, 0, 0).Count(), 1);
    EXPECT_EQ(SynchronisedRanges(roll, 80, false, 0, 0)[0].maxLength, 914);
    EXPECT_EQ(SynchronisedRanges(roll, 84, false, 0, 0).Count(), 0);

    GrowArray<MediaEntry> longRoll;
    longRoll.Append(Roll(914, 1000, 50000));
    // The shortest cut, 1000, exceeds the width 914, so the wide range would be empty and is left
    // out.
    EXPECT_EQ(SynchronisedRanges(longRoll, 80, false, 0, 0).Count(), 0);

    GrowArray<MediaEntry> sheet;
    sheet.Append(Sheet(420, 297));
    GrowArray<MediaRange> one = SynchronisedRanges(sheet, 82, false, 0, 0);
    ASSERT_EQ(one.Count(), 1);
    EXPECT_EQ(one[0].minLength, 297);
    EXPECT_EQ(one[0].maxLength, 297);

    GrowArray<MediaEntry> square;
    square.Append(Sheet(420, 420));
    EXPECT_EQ(SynchronisedRanges(square, 82, false, 0, 0).Count(), 1); // auto flow: one of the two
    EXPECT_EQ(SynchronisedRanges(square, 82, true, 0, 0).Count(), 2);  // roll flow: both
}

struct FitCase {
    const char* name;
    int scaleType;
    MediaEntry medium;
    SizeD page;
    double percent;
    // When this is false the loop reads no further results, so the expected values below it do not
    // count.
    bool fits;
    bool clipped;
    double scaleX;
    double scaleY;
    SizeD output;
};

TEST(AbImageFit, EveryScaleType)
{
    // Type 31 keeps the asked scale and clips, 30 keeps it but refuses what does not fit, 32
    // scales to the medium, and 33 does so without passing the asked scale. Where the two scales
    // differ, the output height follows scaleX: 300 * 1 = 300 for the row without enlarging,
    // although its scaleY is 2.
    const FitCase cases[] = {
        { "keep, 10 over the width clips", 31, Roll(500, 1, 10000), { 510, 300 }, 100, true, true, 1, 1, { 500, 300 } },
        { "keep, 5 over stays", 31, Roll(500, 1, 10000), { 505, 300 }, 100, true, false, 1, 1, { 500, 300 } },
        { "keep at half", 31, Roll(500, 1, 10000), { 800, 300 }, 50, true, false, 0.5, 0.5, { 500, 150 } },
        { "must fit, fits", 30, Roll(500, 1, 10000), { 505, 300 }, 100, true, false, 1, 1, { 500, 300 } },
        { "must fit, too wide", 30, Roll(500, 1, 10000), { 510, 300 }, 100, false, false, 0, 0, {} },
        { "to medium doubles", 32, Roll(1000, 1, 10000), { 500, 300 }, 100, true, false, 2, 2, { 1000, 600 } },
        { "to medium, no enlarging", 33, Roll(1000, 1, 10000), { 500, 300 }, 100, true, false, 1, 2, { 1000, 300 } },
        { "to medium shrinks to the sheet", 33, Sheet(1000, 600), { 500, 1200 }, 100, true, false, 0.5, 0.5,
            { 1000, 600 } },
        // Within the size tolerance the width ratio counts as 1 for scale Y only.
        { "to medium, size tolerance", 32, Roll(501, 1, 10000), { 500.5, 300 }, 100, true, false, 501 / 500.5, 1,
            { 501, 300 * 501 / 500.5 } },
        { "sheet piece keeps its length", 31, Sheet(1000, 600), { 500, 100 }, 100, true, false, 1, 1, { 1000, 600 } },
        { "roll piece not below the shortest", 31, Roll(1000, 300, 10000), { 500, 100 }, 100, true, false, 1, 1,
            { 1000, 300 } },
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        ImageFit fit;
        ASSERT_TRUE(fit.setScaleType(c.scaleType, 7.2));
        const ImageSize image = Image(c.page.width, c.page.height, c.percent);
        // With a tolerance of 7.2, a page 505 wide still fits a 500 roll and one 510 wide does
        // not. ASSERT leaves the whole test, so rows after a wrong answer are not run.
        ASSERT_EQ(fit.fit(RangeOf(c.medium), {}, {}, image, 0, 5, false, 1.0), c.fits);
        if (!c.fits)
            continue;
        EXPECT_EQ(fit.clipped(), c.clipped);
        EXPECT_NEAR(fit.scaleX(), c.scaleX, 1e-9);
        EXPECT_NEAR(fit.scaleY(), c.scaleY, 1e-9);
        EXPECT_NEAR(fit.outputMediaSize().width, c.output.width, 1e-6);
        EXPECT_NEAR(fit.outputMediaSize().height, c.output.height, 1e-6);
    }
}

TEST(AbImageFit, CropsTheOverflowByGridCellInPageUnits)
{
    ImageFit fit;
    ASSERT_TRUE(fit.setScaleType(31, 7.2));
    // Net page 400 x 840 at 50 % is 200 x 420: 20 longer than the 400 sheet.
    const ImageSize image = Image(400, 843, 50, { 0, 3, 0, 0 });
    ASSERT_TRUE(fit.fit(RangeOf(Sheet(1000, 400)), {}, {}, image, 0, 1, false, 1.0));
    EXPECT_TRUE(fit.clipped());
    // The overflow is measured on the medium and cropped in page units: 20 / 0.5 = 40, on top of
    // the 3 already taken by the margin.
    EXPECT_NEAR(fit.minCrops().bottom, 3 + 40, 1e-6);
    EXPECT_NEAR(fit.minCrops().top, 0, 1e-9);
    EXPECT_NEAR(fit.fittedArea().height, 400, 1e-6);
    EXPECT_NEAR(fit.fittedArea().width, 200, 1e-9);

    // Turned by 90 the fitted area is exchanged, and the overflow at the media bottom
    // crops the page's left side.
    ImageSize turned = Image(843, 400, 50, { 0, 0, 0, 3 });
    turned.Rotate(90);
    // The turn is given twice, to the image by Rotate and to the fit here, and the two must agree.
    // The second fit on the same object replaces the first one's results.
    ASSERT_TRUE(fit.fit(RangeOf(Sheet(1000, 400)), {}, {}, turned, 90, 1, false, 1.0));
    EXPECT_NEAR(fit.minCrops().left, 40, 1e-6);
    EXPECT_NEAR(fit.minCrops().right, 3, 1e-9);
    EXPECT_NEAR(fit.fittedArea().height, 400, 1e-6);
}

TEST(AbImageFit, WhitespaceAndDeviceMarginsOnARoll)
{
    ImageFit fit;
    fit.setScaleType(31, 7.2);
    fit.setDeviceMargins({ 20, 20, 0, 0 });
    const ImageSize image = Image(500, 300, 100);
    ASSERT_TRUE(fit.fit(RangeOf(Roll(600, 1, 10000)), { 5, 5, 10, 10 }, { 1, 2, 0, 0 }, image, 0, 5, false, 1.0));
    // The first margin set adds 5 + 5 and the second 1 + 2, so the piece is 313 long.
    EXPECT_NEAR(fit.outputMediaSize().height, 10 + 300 + 3, 1e-6);
    // With the flag set, the device margins 20 + 20 take the place of the 5 + 5 rather than adding
    // to it: 40 + 300 + 3 = 343.
    ASSERT_TRUE(fit.fit(RangeOf(Roll(600, 1, 10000)), { 5, 5, 10, 10 }, { 1, 2, 0, 0 }, image, 0, 5, true, 1.0));
    EXPECT_NEAR(fit.outputMediaSize().height, 40 + 300 + 3, 1e-6);
}

// Nothing to scale by: the fit answers false instead of dividing by zero.
TEST(AbImageFit, RefusesAnImageWithoutSize)
{
    ImageFit fit;
    fit.setScaleType(32, 7.2);
    // The side margins 250 + 250 use up the whole width of 500, leaving nothing to scale.
    const ImageSize flat = Image(500, 300, 100, { 0, 0, 250, 250 });
    EXPECT_FALSE(fit.fit(RangeOf(Roll(600, 1, 10000)), {}, {}, flat, 0, 5, false, 1.0));
    EXPECT_FALSE(fit.fit(RangeOf(Roll(600, 1, 10000)), {}, {}, ImageSize(), 0, 5, false, 1.0));
}

TEST(AbImageFit, ResultsNeedACompletedFit)
{
    ImageFit fit;
    // A negative tolerance is refused by the return value, not by an exception.
    EXPECT_FALSE(fit.setScaleType(31, -1));
    EXPECT_THROW(fit.fittedArea(), StepFailure);
    EXPECT_THROW(fit.minCrops(), StepFailure);
    EXPECT_THROW(fit.outputMediaSize(), StepFailure);
    // If nothing were thrown the reason would go unchecked, but the check just above already
    // demands the exception.
    try {
        fit.outputMediaSize();
    } catch (const StepFailure& f) {
        EXPECT_STREQ(f.reason, "Output Media Size not set");
    }
}

} // namespace
