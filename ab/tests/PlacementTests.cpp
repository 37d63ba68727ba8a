// Corrected size, image size, the device alignment and the grid functions.
#include "ab/CorrectedSize.h"
#include "ab/CutTable.h"
#include "ab/DeviceAlignment.h"
#include "ab/EngineErrors.h"
#include "ab/GridFunctions.h"
#include "ab/ImageSize.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace ab;

// The order top, bottom, left, right is also that of the braced Margins lists below. EXPECT rather
// than ASSERT lets one call report each side that differs.
void ExpectMargins(const Margins& m, double top, double bottom, double left, double right)
{
    EXPECT_DOUBLE_EQ(m.top, top);
    EXPECT_DOUBLE_EQ(m.bottom, bottom);
    EXPECT_DOUBLE_EQ(m.left, left);
    EXPECT_DOUBLE_EQ(m.right, right);
}

// tall and wide hold turn codes, not lengths: 130 and 132 stand for 90 degrees, 131 and 133 for
// 270. Mode 155 reads tall, mode 154 reads wide.
struct AngleCase {
    SizeD page;
    int mode;
    bool extra180;
    int tall;
    int wide;
    int angle;
};

TEST(AbCorrectedSize, AngleByRotationMode)
{
    // Modes 150 to 153 give a fixed 0, 90, 180 or 270. extra180 adds half a turn and wraps at 360:
    // mode 153 gives 270 + 180 = 450, which is 90.
    const AngleCase cases[] = {
        { { 842, 595 }, 154, false, 131, 132, 90 },  // wide page, turned by 90
        { { 842, 595 }, 154, false, 131, 133, 270 }, // wide page, turned by 270
        { { 595, 842 }, 154, false, 131, 132, 0 },   // tall page is not
        { { 842, 595 }, 155, false, 130, 132, 0 },   // not taller than wide
        { { 595, 842 }, 155, false, 130, 132, 90 },
        { { 595, 842 }, 155, false, 131, 132, 270 },
        { { 600, 600 }, 154, false, 130, 132, 0 },
        { { 500, 500 }, 151, true, 130, 132, 270 },
        { { 500, 500 }, 153, true, 130, 132, 90 },
        { { 500, 500 }, 150, true, 130, 132, 180 },
        { { 500, 500 }, 152, false, 130, 132, 180 },
    };
    for (const AngleCase& c : cases) {
        CorrectedSize s;
        ASSERT_TRUE(s.Compute(c.page, {}, c.mode, c.extra180, c.tall, c.wide, nullptr, 50, 0)) << c.mode;
        EXPECT_EQ(s.GetAngle(), c.angle) << c.page.width << "x" << c.page.height << " mode " << c.mode;
    }
}

TEST(AbCorrectedSize, TurnedSizesAndMargins)
{
    CorrectedSize s;
    // The quarter turn swaps the sides, so top + bottom (1 + 2) come off the new width and left +
    // right (3 + 4) off the new height. GetPageSize stays unturned.
    ASSERT_TRUE(s.Compute({ 842, 595 }, { 1, 2, 3, 4 }, 154, false, 131, 132, nullptr, 50, 0));
    EXPECT_EQ(s.GetSize().width, 592);  // 595 - 3
    EXPECT_EQ(s.GetSize().height, 835); // 842 - 7
    EXPECT_EQ(s.GetPageSize().width, 842);

    // A half turn swaps nothing: 100 - (60 + 60) = -20 and 50 - (30 + 30) = -10. Callers must
    // expect negative sizes from a successful Compute.
    ASSERT_TRUE(s.Compute({ 100, 50 }, { 30, 30, 60, 60 }, 150, true, 131, 132, nullptr, 50, 0));
    EXPECT_EQ(s.GetAngle(), 180);
    EXPECT_EQ(s.GetSize().width, -20); // margins larger than the page are accepted
    EXPECT_EQ(s.GetSize().height, -10);
}

// A bad size, a negative margin or a lacking cut table returns false and leaves the earlier page
// readable; mode 157 throws instead, so callers have two kinds of failure to handle.
TEST(AbCorrectedSize, RefusalsKeepTheRecord)
{
    CorrectedSize s;
    ASSERT_TRUE(s.Compute({ 842, 595 }, {}, 150, false, 131, 132, nullptr, 50, 0));
    EXPECT_FALSE(s.Compute({ 0, 595 }, {}, 150, false, 131, 132, nullptr, 50, 0));
    EXPECT_FALSE(s.Compute({ 842, 595 }, { 0, 0, -1, 0 }, 150, false, 131, 132, nullptr, 50, 0));
    EXPECT_FALSE(s.Compute({ 300, 300 }, {}, 156, false, 131, 132, nullptr, 51, 0)); // kind 51 needs a cut table
    EXPECT_EQ(s.GetPageSize().width, 842);
    EXPECT_THROW(s.Compute({ 300, 300 }, {}, 157, false, 131, 132, nullptr, 50, 0), Refusal);
}

TEST(AbCorrectedSize, CutTableDecidesMode156)
{
    CutTable empty;
    CorrectedSize s;
    ASSERT_TRUE(s.Compute({ 595, 842 }, {}, 156, false, 130, 132, &empty, 50, 0));
    EXPECT_EQ(s.GetAngle(), 0);
    ASSERT_TRUE(s.Compute({ 595, 842 }, {}, 156, false, 130, 132, nullptr, 50, 0));
    EXPECT_EQ(s.GetAngle(), 0);

    CutTable t;
    ASSERT_TRUE(t.AddCutEntry(600, 900, 124, 120, 3, 1, 0));
    // The page fits the 600x900 entry of key 3. Decision 124 turns it by its tall code, 131, hence
    // 270; decision 120 below leaves the page at 0. A key without an entry is no error: Compute
    // succeeds with angle 0.
    ASSERT_TRUE(s.Compute({ 595, 842 }, {}, 156, false, 131, 132, &t, 51, 3)); // portrait decision 124
    EXPECT_EQ(s.GetAngle(), 270);
    ASSERT_TRUE(s.Compute({ 842, 595 }, {}, 156, false, 131, 132, &t, 51, 3)); // landscape decision 120
    EXPECT_EQ(s.GetAngle(), 0);
    ASSERT_TRUE(s.Compute({ 595, 842 }, {}, 156, false, 131, 132, &t, 51, 4)); // no entry for key 4
    EXPECT_EQ(s.GetAngle(), 0);
}

TEST(AbImageSize, ScalesAndTurns)
{
    CorrectedSize c({ 842, 595 }, {}, 154, false, 131, 132, nullptr, 50, 0); // turned: 595 x 842
    ImageSize i;
    // The scale is in percent: 595 * 0.5 = 297.5, and GetWidth divides it out again. The net width
    // is that of the unturned page, 842 * 0.5 = 421.
    ASSERT_TRUE(i.Compute(c, 50));
    EXPECT_EQ(i.GetScaledWidth(), 297.5);
    EXPECT_EQ(i.GetScaledHeight(), 421);
    EXPECT_EQ(i.GetWidth(), 595);
    EXPECT_EQ(i.GetScaledNetWidth(), 421);
    EXPECT_EQ(i.GetAngle(), 90);
    EXPECT_GT(i.GuardedScaledWidth(), 297.5);

    // The angle is absolute, not a step from the current one: 0 undoes the quarter turn, so the
    // scaled width becomes 421.
    ASSERT_TRUE(i.Rotate(0));
    EXPECT_EQ(i.GetScaledWidth(), 421);
    EXPECT_EQ(i.GetWidth(), 842);
    EXPECT_EQ(i.GetAngle(), 90); // the angle field stays
    ASSERT_TRUE(i.Rotate(270));
    EXPECT_EQ(i.GetScaledWidth(), 297.5);
    EXPECT_EQ(i.GetHeight(), 842);
}

// A zero scale would be divided by when the image is turned.
TEST(AbImageSize, RefusesScaleThatIsNotAboveZero)
{
    CorrectedSize c({ 842, 595 }, {}, 150, false, 131, 132, nullptr, 50, 0);
    ImageSize i;
    EXPECT_FALSE(i.Compute(c, -1));
    EXPECT_FALSE(i.Compute(c, 0));
    // NaN compares false with every number, so a check written as scale <= 0 would let it through.
    EXPECT_FALSE(i.Compute(c, std::nan("")));
    ASSERT_TRUE(i.Rotate(90));
    EXPECT_TRUE(std::isfinite(i.GetWidth()));
}

// The GridMargins case traces as follows: cell 1 leaves 10 at the right and 20 at the bottom;
// turning by 90 moves them to the bottom and left; dividing by 0.5 gives 20 and 40, and the margin
// of 1 makes 21 and 41.
TEST(AbGridFunctions, SlackRotationAndMargins)
{
    ExpectMargins(GridSlack(100, 200, 1), 0, 200, 0, 100);
    ExpectMargins(GridSlack(100, 200, 5), 100, 100, 50, 50);
    ExpectMargins(GridSlack(100, 200, 9), 200, 0, 100, 0);
    ExpectMargins(GridSlack(100, 200, 10), 0, 0, 0, 0);
    EXPECT_EQ(RotateGridCell(1, 90), 7);
    EXPECT_EQ(RotateGridCell(1, 180), 9);
    EXPECT_EQ(RotateGridCell(1, 270), 3);
    EXPECT_EQ(RotateGridCell(6, 90), 2);
    EXPECT_EQ(RotateGridCell(1, 45), 1);
    EXPECT_EQ(RotateGridCell(0, 90), 0);
    const Margins m { 1, 2, 3, 4 };
    // Margins turn the opposite way to cells: at 90 the top margin goes to the right, while cell
    // 1, top left, becomes 7, bottom left.
    ExpectMargins(RotateMargins(m, 90), 3, 4, 2, 1);
    ExpectMargins(RotateMargins(m, 180), 2, 1, 4, 3);
    ExpectMargins(RotateMargins(m, 270), 4, 3, 1, 2);
    ExpectMargins(RotateMargins(m, 45), 1, 2, 3, 4);
    // Slack of cell 1 turned by 90 and divided by the scale, on top of whole margins.
    ExpectMargins(GridMargins({ 1, 1, 1, 1 }, 10, 20, 0.5, 90, 1), 1, 21, 41, 1);
    const SizeD p = PrintableSize({ 600, 800 }, { 1, 2, 3, 4 }, true);
    EXPECT_EQ(p.width, 593);
    EXPECT_EQ(p.height, 797);
    EXPECT_EQ(PrintableSize({ 600, 800 }, { 1, 2, 3, 4 }, false).width, 600);
}

TEST(AbGridFunctions, SnapKeepsWholePixels)
{
    ExpectMargins(SnapMargins({ 0.9999995, 0, 0, 0 }, 1), 1, 0, 0, 0);
    // Sides are cut to whole pixels, and a whole pixel among the leftovers goes to the bottom: 0.6
    // + 0.6 = 1.2 yields one, 0.3 + 0.3 = 0.6 yields none.
    ExpectMargins(SnapMargins({ 0.6, 0.6, 0.3, 0.3 }, 1), 0, 1, 0, 0);
    ExpectMargins(SnapMargins({ 10.25, 0, 3, 0 }, 4), 10.25, 0, 3, 0);
    ExpectMargins(SnapMargins({ 1.3, 1.8, 0, 0 }, 2), 1, 2, 0, 0); // 2.6 + 3.6 px: halves go to the bottom
}

struct PlaceCase {
    const char* name;
    Margins device;
    int cell;
    int cutKind;
    bool tray;
    Margins media;
    Margins clip;
};

TEST(AbDeviceAlignment, PlacesByCellAndDeviceMargins)
{
    // The image leaves 100 free each way. In cell 1 a device margin of 10 reduces the free right
    // and bottom to 90; at the top and left nothing is free, so the 10 is clipped from the image.
    const PlaceCase cases[] = {
        { "centre", {}, 5, 20, false, { 50, 50, 50, 50 }, {} },
        { "bottom right", {}, 9, 20, false, { 100, 0, 100, 0 }, {} },
        { "device margins cut the top left", { 10, 10, 10, 10 }, 1, 20, false, { 0, 90, 0, 90 }, { 10, 0, 10, 0 } },
        // Synchronised roll: the device's top and bottom stay in the occupied length.
        { "synchro roll", { 10, 10, 10, 10 }, 1, 21, false, { 0, 80, 0, 90 }, { 0, 0, 10, 0 } },
        { "synchro tray sheet", { 10, 10, 10, 10 }, 1, 21, true, { 0, 90, 0, 90 }, { 10, 0, 10, 0 } },
    };
    for (const PlaceCase& c : cases) {
        DeviceAlignment a;
        ASSERT_TRUE(a.SetDeviceMargins(c.device, true));
        ASSERT_TRUE(a.Place({ 500, 700 }, { 600, 800 }, {}, {}, {}, c.cell, 1.0, 0, c.cutKind, c.tray, 0)) << c.name;
        // ExpectMargins reports its own lines, the same for each case, so the trace adds the case
        // name.
        SCOPED_TRACE(c.name);
        ExpectMargins(a.GetMediaMargins(), c.media.top, c.media.bottom, c.media.left, c.media.right);
        ExpectMargins(a.GetImageClip(), c.clip.top, c.clip.bottom, c.clip.left, c.clip.right);
    }
}

TEST(AbDeviceAlignment, ShortfallGoesToTheImageSideAtThatEdge)
{
    // Turned by 90: the media top lies at the image's right side; the clip is in page
    // units, so divided by the scale.
    DeviceAlignment a;
    ASSERT_TRUE(a.SetDeviceMargins({ 10, 0, 0, 0 }, true));
    ASSERT_TRUE(a.Place({ 500, 700 }, { 600, 800 }, {}, {}, {}, 1, 0.5, 90, 20, false, 0));
    ExpectMargins(a.GetImageClip(), 0, 0, 0, 20);
    ExpectMargins(a.GetMediaMargins(), 0, 100, 0, 100);
}

TEST(AbDeviceAlignment, EdgesMarginsAndSnapping)
{
    DeviceAlignment a;
    ASSERT_TRUE(a.SetDeviceMargins({}, true));
    ASSERT_TRUE(a.SetEdges(3, 4));
    ASSERT_TRUE(a.Place({ 500, 700 }, { 600, 800 }, { 1, 1, 1, 1 }, { 2, 2, 2, 2 }, {}, 5, 1.0, 0, 20, false, 0));
    // Margins 1 + 2 take 3 from each side, leaving 100 - 6 = 94, or 47 per side. The edges 3 and 4
    // are added outside that sum, and they persist into the next Place.
    ExpectMargins(a.GetMediaMargins(), 3 + 3 + 47, 4 + 3 + 47, 3 + 47, 3 + 47);
    ASSERT_TRUE(a.Place({ 500.5, 700 }, { 600, 800 }, {}, {}, {}, 5, 1.0, 0, 20, false, 1.0));
    ExpectMargins(a.GetMediaMargins(), 53, 54, 49, 50); // 49.75 and 49.75 snap to 49 and 50
}

TEST(AbDeviceAlignment, RefusesBeforeChangingAnything)
{
    DeviceAlignment a;
    // -1 on each side marks a record that was never placed; a real margin can't be negative.
    ExpectMargins(a.GetMediaMargins(), -1, -1, -1, -1);
    ExpectMargins(a.GetImageClip(), -1, -1, -1, -1);
    EXPECT_FALSE(a.SetDeviceMargins({ -1, 0, 0, 0 }, true));
    EXPECT_FALSE(a.SetEdges(-1, 0));
    EXPECT_FALSE(a.Place({ 601, 700 }, { 600, 800 }, {}, {}, {}, 5, 1.0, 0, 20, false, 0)); // wider than the medium
    EXPECT_FALSE(a.Place({ 500, 700 }, { 600, 800 }, {}, {}, {}, 0, 1.0, 0, 20, false, 0));
    EXPECT_FALSE(a.Place({ 500, 700 }, { 600, 800 }, {}, {}, {}, 5, 0.0, 0, 20, false, 0));
    // Place refuses an angle of 45, whereas RotateMargins and RotateGridCell return their input
    // unchanged for it.
    EXPECT_FALSE(a.Place({ 500, 700 }, { 600, 800 }, {}, {}, {}, 5, 1.0, 45, 20, false, 0));
    EXPECT_FALSE(a.Place({ 500, 700 }, { 600, 800 }, { 0, -1, 0, 0 }, {}, {}, 5, 1.0, 0, 20, false, 0));
    EXPECT_FALSE(a.IsPlaced());
    ASSERT_TRUE(a.Place({ 500, 700 }, { 600, 800 }, {}, {}, {}, 5, 1.0, 0, 20, false, 0));
    EXPECT_FALSE(a.Place({ 0, 700 }, { 600, 800 }, {}, {}, {}, 5, 1.0, 0, 20, false, 0));
    ExpectMargins(a.GetMediaMargins(), 50, 50, 50, 50); // the last success stays readable
}

} // namespace
