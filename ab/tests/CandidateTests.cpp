// Candidate evaluation and the choice among candidates.
#include "ab/CandidateEvaluator.h"
#include "ab/CorrectedSize.h"
#include "ab/LayoutCandidate.h"
#include "ab/MediaCatalog.h"

#include <gtest/gtest.h>

namespace {

using namespace ab;

constexpr MediaKey kKey { 0, 0, 65 };

// Fields go by position: width, shortest length, longest length, key, kind, usable. A roll spans a
// range of lengths, while Sheet() passes one length twice.
MediaEntry Roll(int width, int minLength, int maxLength) { return { width, minLength, maxLength, kKey, 0, true }; }

MediaEntry Sheet(int width, int length) { return { width, length, length, kKey, 1, true }; }

// The sample passes through the size correction first. The expectations below need its sides to
// come out unchanged: a 500 x 800 image has to fill a 500 x 800 sheet with no waste.
ImageSize Image(double width, double height)
{
    CorrectedSize c({ width, height }, {}, 150, false, 131, 132, nullptr, 50, 0);
    return ImageSize(c, 100);
}

SubFlowSettings Settings(const ImageSize& image, int fitMode = 72)
{
    SubFlowSettings s;
    s.imageSize = image;
    s.fitMode = fitMode;
    s.scaleType = 31;
    // The tolerance is 7.2 raised by one part in a million, about 7.2000072, so a misfit of
    // exactly 7.2 does not fail on rounding. The strict rows below sit on both sides of it: 7
    // passes, 8 is refused.
    s.lengthTolerance = 7.2 * (1 + 0.000001);
    s.mediaSourceKind = 50;
    return s;
}

LayoutCandidate Candidate(const MediaEntry& entry, int mode, bool synchronised = false)
{
    LayoutCandidate c;
    c.rotationMode = mode;
    c.range = MediaRange::fromEntry(entry, 0, 0);
    c.orientation = c.range.orientation();
    c.extraMargins = {};
    c.synchronised = synchronised;
    return c;
}

struct Evaluation {
    bool accepted;
    LayoutCandidate candidate;
};

Evaluation Evaluate(const SubFlowSettings& s, const MediaEntry& entry, int mode, SubFlowGeometry geometry = {},
    bool synchronised = false, const MediaCatalog& catalog = MediaCatalog())
{
    // The evaluator ends with this call, and a defaulted catalog is a temporary that ends with it
    // too. A test that wants fitFailed() afterwards has to build its own evaluator.
    CandidateEvaluator e(s, geometry, catalog, catalog.GetDeviceMargins(), true);
    LayoutCandidate c = Candidate(entry, mode, synchronised);
    const bool accepted = e.evaluate(c);
    return { accepted, c };
}

// The 1000 x 600 sheet is a wide piece, and the roll with lengths up to 10000 counts as tall. Mode
// 113 compares the image's shape with the piece's, 114 and 115 go by the image, 110 and 111 by the
// piece. The verdict is not checked here, so a row speaks about the turn alone.
TEST(AbCandidateEvaluation, RotationByMode)
{
    struct Case {
        const char* name;
        SizeD image;
        MediaEntry medium;
        int mode;
        int rotation;
    } cases[] = {
        { "113 tall image, tall roll", { 500, 800 }, Roll(1000, 1, 10000), 113, 0 },
        { "113 tall image, wide sheet", { 500, 800 }, Sheet(1000, 600), 113, 270 },
        { "114 wide image turns by the second wide turn", { 800, 500 }, Roll(1000, 1, 10000), 114, 90 },
        { "114 tall image stays", { 500, 800 }, Sheet(1000, 600), 114, 0 },
        { "115 tall image turns by the second tall turn", { 500, 800 }, Sheet(1000, 600), 115, 270 },
        { "110 stays on a tall piece", { 800, 500 }, Roll(1000, 1, 10000), 110, 0 },
        { "110 turns on a wide piece", { 500, 800 }, Sheet(1000, 600), 110, 270 },
        { "111 stays on a wide piece", { 500, 800 }, Sheet(1000, 600), 111, 0 },
        { "111 turns on a tall piece", { 800, 500 }, Roll(1000, 1, 10000), 111, 270 },
    };
    for (const auto& c : cases) {
        const Evaluation e = Evaluate(Settings(Image(c.image.width, c.image.height), 73), c.medium, c.mode);
        EXPECT_EQ(e.candidate.rotation, c.rotation) << c.name;
        EXPECT_EQ(e.candidate.finalAngle, c.rotation) << c.name;
    }
}

TEST(AbCandidateEvaluation, LengthCheckByFitMode)
{
    // A 500 x 800 image, not turned.
    struct Case {
        const char* name;
        int fitMode;
        MediaEntry medium;
        bool synchronised;
        bool accepted;
        // Sum of the squared misfits. Without synchronisation the roll is measured by its longest
        // length: 900 - 800 = 100, squared 10000. With it, a length inside the range costs
        // nothing, and otherwise the nearer end counts: a shortest length of 850 is 50 off (2500),
        // a longest of 400 is 400 off (160000).
        double deviation;
    } cases[] = {
        { "strict, 7 narrower", 72, Roll(493, 1, 10000), false, true, 0 },
        { "strict, 8 narrower", 72, Roll(492, 1, 10000), false, false, 0 },
        { "strict, 7 shorter", 72, Sheet(500, 793), false, true, 0 },
        { "strict, 8 shorter", 72, Sheet(500, 792), false, false, 0 },
        { "exact, 5 wider", 70, Roll(505, 1, 10000), false, true, 0 },
        { "exact, 20 wider", 70, Roll(520, 1, 10000), false, false, 0 },
        { "exact, shortest too long", 70, Roll(500, 900, 10000), false, false, 0 },
        { "nearest, 100 longer", 73, Roll(500, 1, 900), false, true, 10000 },
        { "nearest, 10 narrower and 20 shorter", 73, Sheet(490, 780), false, true, 100 + 400 },
        { "nearest, synchronised, shortest 50 above", 73, Roll(500, 850, 10000), true, true, 2500 },
        { "nearest, synchronised, long enough", 73, Roll(500, 1, 10000), true, true, 0 },
        { "nearest, synchronised wide piece 400 short", 73, Roll(500, 1, 400), true, true, 160000 },
    };
    for (const auto& c : cases) {
        const Evaluation e = Evaluate(Settings(Image(500, 800), c.fitMode), c.medium, 114, {}, c.synchronised);
        // Checked for refused rows as well, so the turn has to be settled before the length check
        // can give up.
        EXPECT_EQ(e.candidate.rotation, 0) << c.name;
        EXPECT_EQ(e.accepted, c.accepted) << c.name;
        if (c.accepted) {
            EXPECT_DOUBLE_EQ(e.candidate.lengthDeviation, c.deviation) << c.name;
        }
    }
}

TEST(AbCandidateEvaluation, WastePieceAndClip)
{
    const Evaluation exact = Evaluate(Settings(Image(500, 800)), Sheet(500, 800), 113);
    ASSERT_TRUE(exact.accepted);
    EXPECT_EQ(exact.candidate.waste, 0);
    EXPECT_EQ(exact.candidate.clippedArea, 0);
    EXPECT_TRUE(exact.candidate.traySheet);
    EXPECT_EQ(exact.candidate.mediaLength, 800);
    EXPECT_EQ(exact.candidate.mediaArea, 400000);

    // The roll allows lengths up to 10000 but is cut at the image's 800, so the waste is just the
    // strip beside the image, (600 - 500) x 800 = 80000.
    const Evaluation wider = Evaluate(Settings(Image(500, 800)), Roll(600, 1, 10000), 113);
    ASSERT_TRUE(wider.accepted);
    EXPECT_FALSE(wider.candidate.traySheet);
    EXPECT_EQ(wider.candidate.outputMediaSize.height, 800);
    EXPECT_DOUBLE_EQ(wider.candidate.waste, 100 * 800);

    // Device margins the placement cannot keep clear cut the image.
    MediaCatalog catalog;
    // Margins of 10 on four sides leave 480 x 780 of the 500 x 800 sheet, a loss of 400000 -
    // 374400 = 25600. The expected sum counts the corners once: 780 x 20 at the sides plus 500 x
    // 20 at top and bottom.
    catalog.SetDeviceMargins({ 10, 10, 10, 10 }, true);
    const Evaluation clipped = Evaluate(Settings(Image(500, 800)), Sheet(500, 800), 113, {}, false, catalog);
    ASSERT_TRUE(clipped.accepted);
    EXPECT_DOUBLE_EQ(clipped.candidate.clippedArea, (800 - 20) * 20 + 500 * 20);
}

TEST(AbCandidateEvaluation, Extra180TurnsRotationCellAndWhitespace)
{
    SubFlowSettings s = Settings(Image(500, 800));
    s.extra180 = true;
    // This replaces the 270 that a tall image gets on the same sheet in the rotation table. The
    // extra 180 is added to it, so 90 + 180 gives 270 again.
    s.tallPageTurn = 90;
    SubFlowGeometry g;
    g.gridPosition = 3;
    g.tallWhitespace = g.wideWhitespace = { 1, 2, 3, 4 };
    const Evaluation e = Evaluate(s, Sheet(1000, 600), 113, g); // tall image on a wide sheet: turned by 90
    ASSERT_TRUE(e.accepted);
    EXPECT_EQ(e.candidate.rotation, 270);
    EXPECT_EQ(e.candidate.finalAngle, 270);
    EXPECT_EQ(e.candidate.gridPosition, 9); // 3 turned by 90 is 1, by a further 180 it is 9
    // Unlike the grid cell, the whitespace turns by the extra 180 alone and not by the page turn:
    // top and bottom swap to 2 and 1, left and right to 4 and 3. A turn by the full 270 would give
    // a top of 3.
    EXPECT_EQ(e.candidate.whitespace.top, 2);
    EXPECT_EQ(e.candidate.whitespace.left, 4);
}

// A placement that refuses (whitespace wider than the medium leaves nothing to place)
// refuses the candidate; nothing of it is measured.
TEST(AbCandidateEvaluation, RefusedPlacementRefusesTheCandidate)
{
    SubFlowSettings s = Settings(Image(50, 50), 73);
    SubFlowGeometry g;
    // Left and right take 80 each, 160 across a roll 100 wide. The nearest fit mode accepted large
    // misfits in the length table, so the length check is not what refuses here.
    g.tallWhitespace = g.wideWhitespace = { 0, 0, 80, 80 };
    MediaCatalog catalog;
    CandidateEvaluator evaluator(s, g, catalog, {}, true);
    LayoutCandidate c = Candidate(Roll(100, 1, 10000), 113);
    EXPECT_FALSE(evaluator.evaluate(c));
    EXPECT_TRUE(evaluator.fitFailed());
}

// The rows differ in nothing but the rule's answer, so it alone decides. The corner's bit is 1,
// and turned by 180 it is 4. An answer matching neither refuses the candidate and sets
// fitFailed(), even though the sheet fits the image exactly.
TEST(AbCandidateEvaluation, CornerCheckOfRuledMedia)
{
    struct Case {
        int answer;
        bool accepted;
        int rotation;
    } cases[] = {
        { 1, true, 0 },   // the corner's own bit
        { 8, true, 180 }, // read as 4: the corner turned by 180
        { 2, false, 0 },
        { 0, false, 0 },
    };
    for (const auto& c : cases) {
        MediaCatalog catalog;
        SizeRuleTable rules;
        rules.AddRule(0, c.answer, c.answer, 0, 40);
        catalog.SetSizeRules(std::move(rules));
        SubFlowSettings s = Settings(Image(500, 800));
        s.mediaSourceKind = 52;
        SubFlowGeometry g;
        g.corner = 120;
        g.cornerBits = 1;
        CandidateEvaluator evaluator(s, g, catalog, {}, true);
        LayoutCandidate candidate = Candidate(Sheet(500, 800), 113);
        EXPECT_EQ(evaluator.evaluate(candidate), c.accepted) << c.answer;
        if (c.accepted) {
            EXPECT_EQ(candidate.rotation, c.rotation) << c.answer;
            EXPECT_EQ(candidate.corner, c.rotation == 180 ? 123 : 120) << c.answer;
        } else {
            EXPECT_TRUE(evaluator.fitFailed());
        }
    }
}

// A turn by 90 moves a corner bit one place down and wraps 1 round to 8, so 180 takes 1 to 4.
// Angles wrap into one full turn: 270 + 180 = 450 gives 90, and 90 - 180 = -90 gives 270.
TEST(AbCandidateEvaluation, TurningHelpers)
{
    EXPECT_EQ(TurnCorner(120, 90), 122);
    EXPECT_EQ(TurnCorner(120, 180), 123);
    EXPECT_EQ(TurnCorner(121, 180), 122);
    EXPECT_EQ(TurnCorner(124, 90), 124);
    EXPECT_EQ(TurnCornerBits(1, 90), 8);
    EXPECT_EQ(TurnCornerBits(2, 90), 1);
    EXPECT_EQ(TurnCornerBits(1, 180), 4);
    EXPECT_EQ(TurnAngle(270, 180), 90);
    EXPECT_EQ(TurnAngle(90, -180), 270);
    // The order is top, bottom, left, right. By 90 the right margin moves to the top, the top to
    // the left, the left to the bottom and the bottom to the right.
    const Margins m = TurnMargins({ 1, 2, 3, 4 }, 90);
    EXPECT_EQ(m.top, 4);
    EXPECT_EQ(m.bottom, 3);
    EXPECT_EQ(m.left, 1);
    EXPECT_EQ(m.right, 2);
}

// --- selection -------------------------------------------------------------------

LayoutCandidate Scored(double waste, double length, double width = 1000)
{
    // Candidates built here tie on whatever a test leaves alone, so the field it changes decides.
    // The orientation is fixed at 89, not worked out from the sides, while mediaArea does follow
    // from them.
    LayoutCandidate c;
    c.waste = waste;
    c.clippedArea = 0;
    c.mediaLength = length;
    c.outputMediaSize = { width, length };
    c.mediaArea = width * length;
    c.scaleY = 1.0;
    c.rotation = 0;
    c.orientation = 89;
    c.keyDistance = 0;
    c.range.entry.key = kKey;
    c.fittedImageSize = { 500, 800 };
    return c;
}

SelectionCriteria Criteria()
{
    SelectionCriteria c;
    c.fitMode = 72;
    c.preference = 95;
    c.preferRequestedKey = true;
    c.requestedKey3 = 65;
    return c;
}

// Both flags come from the caller and are not worked out from the list: clippedArea is ignored
// unless someClipped is true. List order matters, because a full tie goes to the first candidate.
LayoutCandidate Select(std::initializer_list<LayoutCandidate> list, const SelectionCriteria& criteria = Criteria(),
    bool someClipped = false, bool restricted = false)
{
    GrowArray<LayoutCandidate> candidates;
    for (const LayoutCandidate& c : list)
        candidates.Append(c);
    return selectBestCandidate(criteria, candidates, someClipped, restricted);
}

// The values fit twice the difference over the sum, in thousandths, cut toward zero: 1000 and 1003
// give -6000 / 2003 = -2.99, so -2. RelativeDifference5 is a hundred times finer and gives -299. A
// sum of 0, as with 1 and -1, has to give 0 instead of dividing by it.
TEST(AbCandidateSelection, RelativeDifference)
{
    EXPECT_EQ(RelativeDifference(0, 0), 0);
    EXPECT_EQ(RelativeDifference(1000, 1001), 0);
    EXPECT_EQ(RelativeDifference(1000, 1003), -2);
    EXPECT_EQ(RelativeDifference(0, 5), -2000);
    EXPECT_EQ(RelativeDifference5(1000, 1003), -299);
    EXPECT_EQ(RelativeDifference(1, -1), 0);
}

TEST(AbCandidateSelection, WasteWithinATenthOfAPercentLeavesItToTheLength)
{
    // 100000 and 100050 differ by half a thousandth, which is cut to 0, so the shorter length of
    // 800 wins. The piece of length 100 is already out because its waste is double.
    const LayoutCandidate w = Select({ Scored(100000, 900), Scored(100050, 800), Scored(200000, 100) });
    EXPECT_EQ(w.mediaLength, 800);
}

TEST(AbCandidateSelection, PreferenceShortestPiece)
{
    SelectionCriteria c = Criteria();
    c.preference = 96;
    EXPECT_EQ(Select({ Scored(0, 900), Scored(50000, 800) }, c).mediaLength, 800);
    c.preference = 95;
    EXPECT_EQ(Select({ Scored(0, 900), Scored(50000, 800) }, c).mediaLength, 900);
}

TEST(AbCandidateSelection, LeastClippedComesFirst)
{
    LayoutCandidate a = Scored(0, 900);
    a.clippedArea = 5000;
    a.clipped = true;
    LayoutCandidate b = Scored(90000, 900);
    b.clippedArea = 10;
    EXPECT_EQ(Select({ a, b }, Criteria(), true).waste, 90000);
    EXPECT_EQ(Select({ a, b }, Criteria(), false).waste, 0);
}

TEST(AbCandidateSelection, LeastDeviationUnderNearestFit)
{
    SelectionCriteria c = Criteria();
    c.fitMode = 73;
    // Both media measure 1000 x 900 and the fitted images are equal, so the deviation decides,
    // ahead of waste: 100 beats 400 although it wastes 9000.
    LayoutCandidate near = Scored(9000, 900);
    near.lengthDeviation = 100;
    LayoutCandidate far = Scored(0, 900);
    far.lengthDeviation = 400;
    EXPECT_EQ(Select({ far, near }, c).lengthDeviation, 100);
    // Same fitted area: the smaller medium is kept whatever the deviation.
    LayoutCandidate large = Scored(0, 900, 1200);
    large.lengthDeviation = 100;
    LayoutCandidate small = Scored(0, 900, 1000);
    small.lengthDeviation = 900;
    EXPECT_EQ(Select({ large, small }, c).lengthDeviation, 900);
}

TEST(AbCandidateSelection, RequestedKeyWhenThereIsOne)
{
    LayoutCandidate other = Scored(0, 900);
    other.range.entry.key.key3 = 66;
    other.keyDistance = -1;
    EXPECT_EQ(Select({ other, Scored(5000, 900) }).waste, 5000);
    LayoutCandidate other2 = Scored(5000, 900);
    other2.range.entry.key.key3 = 67;
    EXPECT_EQ(Select({ other2, other }).waste, 0); // none of the key: all stay
    EXPECT_EQ(Select({ other2 }).waste, 5000);      // a single candidate wins
}

TEST(AbCandidateSelection, ClosestScaleUsesTheCalculationsScale)
{
    LayoutCandidate large = Scored(0, 900);
    large.scaleY = 1.4;
    LayoutCandidate plain = Scored(0, 900);
    plain.scaleY = 1.0;
    SelectionCriteria c = Criteria();
    // scalePercent is a percentage and scaleY a factor, so 140 matches 1.4. At 100 the plain
    // candidate is 0 away and the large one 40.
    c.scalePercent = 100;
    EXPECT_EQ(Select({ large, plain }, c).scaleY, 1.0);
    c.scalePercent = 140;
    EXPECT_EQ(Select({ large, plain }, c).scaleY, 1.4);
}

TEST(AbCandidateSelection, TrayOrRollFirst)
{
    LayoutCandidate tray = Scored(0, 900);
    tray.traySheet = true;
    tray.keyDistance = 3;
    const LayoutCandidate roll = Scored(0, 900);
    SelectionCriteria c = Criteria();
    // The tray sheet wins with key distance 3 against the roll's 0, so this filter runs before the
    // key distance. The winner stands second in both lists, so being first cannot explain it.
    EXPECT_TRUE(Select({ roll, tray }, c).traySheet);
    c.rollOverTray = true;
    EXPECT_FALSE(Select({ tray, roll }, c).traySheet);
    // All trays: the roll-first filter keeps them all, the nearest key decides.
    LayoutCandidate tray2 = tray;
    tray2.keyDistance = 1;
    EXPECT_EQ(Select({ tray, tray2 }, c).keyDistance, 1);
}

TEST(AbCandidateSelection, UnrotatedSquareThenFirst)
{
    // On a 1000 x 1000 piece the unturned candidate is taken even though it stands second. The
    // 1000 x 900 pieces below are not square, so the tie goes to the first one, turn included.
    LayoutCandidate turned = Scored(0, 1000);
    turned.rotation = 90;
    LayoutCandidate square = Scored(0, 1000);
    EXPECT_EQ(Select({ turned, square }).rotation, 0);
    LayoutCandidate a = Scored(0, 900);
    a.rotation = 270;
    LayoutCandidate b = Scored(0, 900);
    EXPECT_EQ(Select({ a, b }).rotation, 270); // no square piece: the first's turn stays
}

TEST(AbCandidateSelection, RestrictedCatalogPrefersTallImages)
{
    LayoutCandidate wide = Scored(0, 900);
    wide.fittedImageSize = { 800, 500 };
    const LayoutCandidate tall = Scored(0, 900);
    // The tall image stands second, so it is the restricted flag that selects it.
    EXPECT_EQ(Select({ wide, tall }, Criteria(), false, true).fittedImageSize.width, 500);
    EXPECT_EQ(Select({ wide, tall }, Criteria(), false, false).fittedImageSize.width, 800);
}

} // namespace
