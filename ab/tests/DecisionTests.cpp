// Whole decisions: a page, the job's choices and a printer, loaded into the layout
// calculator the way the module's set-up does, and the medium, turn, scale, piece
// length and clipping that come out. Every expected value was worked out by hand.
#include "TestFormats.h"

#include "ab/ClippingCheck.h"
#include "ab/Converters.h"
#include "ab/LayoutCalculator.h"
#include "ab/LayoutTables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace abtest;
using ab::LayoutCalculator;
using ab::SizeD;

constexpr ab::MediaKey kKey { 0, 0, 65 };

enum class Cut { Standard, Synchro, Custom, Tray, ManualFeed };

struct Sheet {
    Format format;
    bool upright;
};

struct Device {
    std::vector<Format> rolls;
    std::vector<Sheet> sheets;
    int minLength { 283 };   // 100 mm
    int maxLength { 14173 }; // 5 m
    bool rollOverTray { false };
};

struct Request {
    int kind; // 0 any roll, 1 roll of width, 2 sheet of width x length
    int width { 0 };
    int length { 0 };
};

struct Row {
    const char* name;
    SizeD page;
    int scaleType;
    double scalePercent;
    int rotationMode;
    int direction;
    Cut cut;
    Request request;
    Device device;
    double margin; // printer margin applied as whitespace on every side, 0 for none
    // Expected.
    bool ok;
    SizeD media;
    int angle;
    double scale;
    bool tray;
    int cutLengthMicrons;
    int mediaFormat; // the first format as wide as a roll result; -1 for a sheet
    bool clipped;
};

int CutKind(Cut c) { return c == Cut::Synchro || c == Cut::Custom ? 21 : 20; }

int CutType(Cut c) { return c == Cut::ManualFeed ? 87 : 85; }

void AddCutSizes(LayoutCalculator& calc, Cut cut, const Format& f)
{
    if (cut == Cut::Standard) {
        for (int id : ab::StandardCutFormats(f.id))
            calc.AddSize(ab::FormatWidthInWholePoints(id), ab::FormatLengthInWholePoints(id));
    } else if (cut == Cut::Tray || cut == Cut::ManualFeed) {
        calc.AddSize(f.width, f.length);
    }
}

// The order and the values of the module's calculator set-up.
bool LoadCalculator(LayoutCalculator& calc, const Row& r)
{
    const Device& d = r.device;
    bool ok = calc.SetResolution(600 / 72.0);
    ok = calc.SetPageSize(r.page.width, r.page.height) && ok;
    ok = calc.ResetMediaCatalog() && calc.ResetSizeList() && ok;
    ok = calc.SetDeviceMargins(0, 0, 0, 0, true) && ok;
    ok = calc.SetImageMargins(0, 0, 0, 0) && ok;
    ok = calc.SetEdges(0, 0) && ok;
    ok = calc.SetTallPageDirection(130) && calc.SetWidePageDirection(132) && ok;
    ok = calc.SetRollOverTray(d.rollOverTray) && ok;
    ok = calc.SetLengthRange(d.minLength, d.maxLength) && ok;
    for (const Format& f : d.rolls) {
        ok = calc.AddRoll(f.width, kKey) && ok;
        AddCutSizes(calc, r.cut, f);
    }
    for (const Sheet& s : d.sheets) {
        ok = (s.upright ? calc.AddSheet(s.format.width, s.format.length, kKey)
                        : calc.AddSheet(s.format.length, s.format.width, kKey))
            && ok;
        AddCutSizes(calc, r.cut, s.format);
    }
    const int cutType = CutType(r.cut);
    switch (r.request.kind) {
    case 0: ok = calc.RequestAnyRoll(kKey, 50, 1, cutType, 95) && ok; break;
    case 1: ok = calc.RequestRoll(r.request.width, kKey, 50, 1, cutType, 95) && ok; break;
    default: ok = calc.RequestSheet(r.request.width, r.request.length, kKey, 50, 1, cutType, 95) && ok; break;
    }
    ok = calc.SetFitParameters(7.2, CutKind(r.cut), 72, 61, true, r.scaleType) && ok;
    ok = calc.SetCandidateRotation(r.rotationMode, false) && ok;
    ok = calc.SetScalingAndRotation(r.scalePercent, r.direction, false) && ok;
    const double m = r.margin;
    ok = calc.SetWhitespace(m, m, m, m, false, m > 0, 14) && ok;
    return ok;
}

// The plotter of most rows: rolls A0, A1 and 36 inch, an upright A3 tray.
Device Plotter() { return { { kA0, kA1, kEPlus }, { { kA3, true } } }; }

const Row kRows[] = {
    // Media saving tries both turns on every piece; of the two pieces without waste
    // the shorter wins: across the A0 roll.
    { "A1PortraitMediaSavingOnPlotter", Portrait(kA1), 31, 100, 112, 150, Cut::Standard, { 0 }, Plotter(), 0,
        true, { 2384, 1684 }, 90, 1.0, false, 594000, kA0.id, false },
    // Long edge first turns a tall page by 270 on every medium.
    { "A1PortraitProductiveOnPlotter", Portrait(kA1), 31, 100, 115, 150, Cut::Standard, { 0 }, Plotter(), 0,
        true, { 2384, 1684 }, 270, 1.0, false, 594000, kA0.id, false },
    // 18 point margins make the page 2420 wide when turned: too wide for A0, the 36
    // inch roll with a 1728 piece wastes least.
    { "A1PortraitWithMarginsGoesToWiderRoll", Portrait(kA1), 31, 100, 112, 150, Cut::Standard, { 0 }, Plotter(), 18,
        true, { 2592, 1728 }, 90, 1.0, false, 609600, kEPlus.id, false },
    // A0 fits no medium of an A1-only printer: the retry with the nearest fit keeps the
    // least clipped piece and the page is clipped.
    { "A0OnA1RollIsClipped", Portrait(kA0), 31, 100, 114, 150, Cut::Standard, { 0 }, Device { { kA1 }, {} }, 0,
        true, { 1684, 2384 }, 0, 1.0, false, 841000, kA1.id, true },
    // Scale to media width: A0 and A1 pieces both fit without waste; the A1 one keeps
    // the scale closest to the page's.
    { "ScaleToWidthKeepsClosestScale", Portrait(kA1), 32, 100, 114, 150, Cut::Standard, { 0 }, Plotter(), 0,
        true, { 1684, 2384 }, 0, 1.0, false, 841000, kA1.id, false },
    // Scale to the medium but never above the page's scale: the A0 piece would need 141 %,
    // so the page stays at 100 % and the A1 piece without waste wins.
    { "ScaleToMediumNeverEnlarges", Portrait(kA1), 33, 100, 114, 150, Cut::Standard, { 0 }, Plotter(), 0,
        true, { 1684, 2384 }, 0, 1.0, false, 841000, kA1.id, false },
    // The scale must fit: A0 fits the A0 piece exactly.
    { "MustFitOnA0", Portrait(kA0), 30, 100, 114, 150, Cut::Standard, { 0 }, Plotter(), 0,
        true, { 2384, 3370 }, 0, 1.0, false, 1189000, kA0.id, false },
    // A page wider than every roll by more than the tolerance: even the nearest fit
    // finds no medium it fits on.
    { "MustFitRefusesEveryMedium", { 2600, 3500 }, 30, 100, 114, 150, Cut::Standard, { 0 }, Plotter(), 0,
        false, { -1, -1 }, -1, -1, false, 0, -1, false },
    // An A3 page scaled to the A0 roll that was asked for: the A0 piece limits the scale.
    { "A3ScaledToRequestedA0Roll", Portrait(kA3), 32, 100, 114, 150, Cut::Standard, { 1, kA0.width },
        Device { { kA0 }, { { kA3, true } } }, 0,
        true, { 2384, 3370 }, 0, 3370.0 / 1191.0, false, 1189000, kA0.id, false },
    // Half scale: the A0 piece 1684 long is one point short, which the tolerance lets
    // the fit crop; it is shorter than the A1 piece of the same waste.
    { "A0AtHalfScale", Portrait(kA0), 31, 50, 114, 150, Cut::Standard, { 0 }, Plotter(), 0,
        true, { 2384, 1684 }, 0, 0.5, false, 594000, kA0.id, false },
    // Explicit RO_90: the corrected size is turned, the A1 roll's A2 piece fits exactly.
    { "A2PortraitExplicit90", Portrait(kA2), 31, 100, 115, 151, Cut::Standard, { 0 }, Plotter(), 0,
        true, { 1684, 1191 }, 90, 1.0, false, 420000, kA1.id, false },
    // Synchronised cut: the piece is as long as the page; 1000 points is no format's
    // length, so the cut length is converted.
    { "SynchroCustomPage", { 2000, 1000 }, 31, 100, 115, 150, Cut::Synchro, { 0 }, Plotter(), 0,
        true, { 2384, 1000 }, 0, 1.0, false, 352778, kA0.id, false },
    // Synchronised cut on a roll width that is not loaded: the next wider roll stands in,
    // the page centred on it.
    { "SynchroRollSubstituted", Portrait(kA2), 31, 100, 114, 150, Cut::Synchro, { 1, kA2.width }, Plotter(), 0,
        true, { 1684, 1684 }, 0, 1.0, false, 594000, kA1.id, false },
    // Custom cut: every piece is 1417 points (500 mm), the A1 roll wastes least.
    { "CustomCutLength", Landscape(kA2), 31, 100, 115, 150, Cut::Custom, { 0 },
        Device { { kA0, kA1, kEPlus }, {}, 1417, 1417 }, 0,
        true, { 1684, 1417 }, 0, 1.0, false, 500000, kA1.id, false },
    // A roll piece and a tray sheet of the same size: the tray wins ...
    { "TrayBeforeRoll", Portrait(kA3), 31, 100, 114, 150, Cut::Standard, { 0 },
        Device { { kA3 }, { { kA3, true } } }, 0,
        true, { 842, 1191 }, 0, 1.0, true, 420000, -1, false },
    // ... unless the printer prefers rolls.
    { "RollOverTray", Portrait(kA3), 31, 100, 114, 150, Cut::Standard, { 0 },
        Device { { kA3 }, { { kA3, true } }, 283, 14173, true }, 0,
        true, { 842, 1191 }, 0, 1.0, false, 420000, kA3.id, false },
    // An explicit tray holding A3 for an A4 page, media saving: both turns waste the
    // same, the first pass (turned) stays.
    { "A4OnA3Tray", Portrait(kA4), 31, 100, 112, 150, Cut::Tray, { 2, kA3.width, kA3.length },
        Device { {}, { { kA3, true } }, 3, 14173 }, 0,
        true, { 842, 1191 }, 90, 1.0, true, 420000, -1, false },
    // Manual feed asks for the roll of the format with pieces not shorter than wide.
    { "ManualFeedRoll", Portrait(kA3), 31, 100, 114, 150, Cut::ManualFeed, { 1, kA3.width },
        Device { { kA3 }, { { kA4, true } } }, 0,
        true, { 842, 1191 }, 0, 1.0, false, 420000, kA3.id, false },
    // A sheet size that no candidate size names cannot be served.
    { "SheetNotInSizeList", Portrait(kA4), 31, 100, 114, 150, Cut::Tray, { 2, kLetter.width, kLetter.length },
        Device { {}, { { kA4, true } }, 3, 14173 }, 0,
        false, { -1, -1 }, -1, -1, false, 0, -1, false },
};

class AbDecision : public testing::TestWithParam<Row> {
};

TEST_P(AbDecision, GivesTheMediumTurnScaleAndCut)
{
    const Row& r = GetParam();
    LayoutCalculator calc;
    ASSERT_TRUE(LoadCalculator(calc, r));
    ASSERT_EQ(calc.Calculate(), r.ok) << calc.GetFailureReason();
    if (!r.ok) {
        EXPECT_STREQ(calc.GetFailureReason(), "Calc Media Failed");
        EXPECT_FALSE(calc.IsTraySelected());
        EXPECT_EQ(calc.GetPlacementAngle(), -1);
        return;
    }
    const SizeD media = calc.GetMediaSizeWithEdges();
    EXPECT_EQ(media.width, r.media.width);
    EXPECT_EQ(media.height, r.media.height);
    EXPECT_EQ(calc.GetPlacementAngle(), r.angle);
    EXPECT_NEAR(calc.GetPlacementScale(), r.scale, 1e-9);
    EXPECT_EQ(calc.IsTraySelected(), r.tray);

    // What the write-back derives from the result.
    EXPECT_EQ(ab::CutLengthOfLength(media.height), r.cutLengthMicrons);
    EXPECT_EQ(ab::DegreesOfRotation(ab::RotationOfDegrees(r.angle)), r.angle);
    if (r.mediaFormat >= 0) {
        EXPECT_EQ(ab::FormatOfWidth(media.width), r.mediaFormat);
    }
    const double computedScale = r.scaleType >= 32 ? calc.GetPlacementScale() : r.scalePercent / 100;
    const SizeD image = calc.ComputeScaledNetSize(r.page.width, r.page.height, computedScale, r.angle, 0, 0, 0, 0);
    const ab::ClippingFlags clip = ab::ComputeClipping(media.width, media.height, 7.2, image.width, image.height, 0, 0, 4);
    EXPECT_EQ(clip.Any(), r.clipped);
}

INSTANTIATE_TEST_SUITE_P(AbRows, AbDecision, testing::ValuesIn(kRows),
    [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// The scale the candidate selection measures against belongs to one calculator: another
// calculator setting its own scale does not change this one's choice.
TEST(AbDecisionEngines, SelectionScaleIsPerCalculator)
{
    const Row& r = kRows[4]; // scale to width: A0 piece (scale 1.41) or A1 piece (1.0)
    ASSERT_STREQ(r.name, "ScaleToWidthKeepsClosestScale");
    LayoutCalculator first;
    ASSERT_TRUE(LoadCalculator(first, r));
    ASSERT_TRUE(first.Calculate());
    ASSERT_EQ(first.GetMediaSizeWithEdges().width, kA1.width);

    LayoutCalculator second;
    ASSERT_TRUE(second.SetScalingAndRotation(3370.0 / 2384.0 * 100.0, 150, false));

    ASSERT_TRUE(first.Calculate());
    EXPECT_EQ(first.GetMediaSizeWithEdges().width, kA1.width);
    EXPECT_NEAR(first.GetPlacementScale(), 1.0, 1e-9);
}

// A second page on the same calculator starts from the resets: nothing of the first
// page's media stays.
TEST(AbDecisionEngines, SecondPageStartsFromResets)
{
    LayoutCalculator calc;
    ASSERT_TRUE(LoadCalculator(calc, kRows[0]));
    ASSERT_TRUE(calc.Calculate());
    ASSERT_STREQ(kRows[14].name, "TrayBeforeRoll");
    ASSERT_TRUE(LoadCalculator(calc, kRows[14])); // A3 roll and A3 tray only
    ASSERT_TRUE(calc.Calculate());
    EXPECT_TRUE(calc.IsTraySelected());
    EXPECT_EQ(calc.GetMediaSizeWithEdges().width, kA3.width);
    EXPECT_EQ(calc.GetMediaCatalog()->Entries().Count(), 2);
}

} // namespace
