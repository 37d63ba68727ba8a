// The media calculator: its setters, the sub-flow it runs, the whitespace it hands on,
// the retry and the reset.
#include "ab/CorrectedSize.h"
#include "ab/MediaCalculator.h"

#include <gtest/gtest.h>

namespace {

using namespace ab;

// The catalogue entries and requests in these tests share this key, so a request can find its
// medium. The keyed length range of the grouped test is entered for 65, the last number here, so
// the two have to change together.
constexpr MediaKey kKey { 0, 0, 65 };

// Only the width and height vary; the other correction arguments stay fixed, so results differ
// between tests by page size and setup alone.
ImageSize Image(double width, double height)
{
    CorrectedSize c({ width, height }, {}, 150, false, 131, 132, nullptr, 50, 0);
    return ImageSize(c, 100);
}

// The calculator is given the addresses of the catalogue, size list and request, so they live
// beside it for the whole test. A test fills them first, then calls Load(), then calculate().
struct Fixture {
    MediaCalculator calc;
    MediaCatalog catalog;
    SizeList sizes;
    MediaRequest request;

    Fixture() { catalog.SetLengthRange(1, 20000); }

    // The chain stops at the first setter that refuses, and the later ones are then not called.
    // Fill the catalogue beforehand, because setCatalog() checks its contents. Settings that
    // differ from these defaults have to be made after Load(), which would otherwise overwrite
    // them.
    bool Load(int cutKind, int kind = 50, int alignment = 14)
    {
        return calc.setFitParameters(7.2, cutKind, 72, 31, 61, true) && calc.setWhitespace({}, false, false, 0, 0, alignment)
            && calc.setMediaRequest(&request, kind, 1, 85, 95) && calc.setCatalog(&catalog) && calc.setSizeList(&sizes)
            && calc.setCutTable(nullptr) && calc.setRotationMode(113, false);
    }
};

TEST(AbMediaCalculator, SettersRefuseCodesOutsideTheirBands)
{
    MediaCalculator c;
    EXPECT_FALSE(c.setWhitespace({}, false, false, 0, 0, 20));
    EXPECT_FALSE(c.setWhitespace({}, false, false, 0, 0, 9));
    EXPECT_FALSE(c.setWhitespace({ 0, 0, -1, 0 }, false, false, 0, 0, 14));
    EXPECT_FALSE(c.setWhitespace({}, false, false, -1, 0, 14));
    EXPECT_TRUE(c.setWhitespace({}, false, false, 0, 0, 19));
    EXPECT_FALSE(c.setFitParameters(-1, 20, 72, 31, 61, true));
    EXPECT_FALSE(c.setFitParameters(7.2, 22, 72, 31, 61, true));
    EXPECT_FALSE(c.setFitParameters(7.2, 20, 74, 31, 61, true));
    EXPECT_FALSE(c.setFitParameters(7.2, 20, 72, 34, 61, true));
    EXPECT_FALSE(c.setFitParameters(7.2, 20, 72, 31, 62, true));
    MediaRequest r;
    // The request is complete, so the refusals below come from the codes and not from an empty
    // request.
    r.SetAnyRoll(kKey);
    EXPECT_FALSE(c.setMediaRequest(nullptr, 50, 1, 85, 95));
    EXPECT_FALSE(c.setMediaRequest(&r, 53, 1, 85, 95));
    EXPECT_FALSE(c.setMediaRequest(&r, 50, 1, 88, 95));
    EXPECT_FALSE(c.setMediaRequest(&r, 50, 1, 85, 97));
    EXPECT_FALSE(c.setCatalog(nullptr));
    // The only sheet is 200 long, under the minimum of 300. Such a catalogue is refused as soon as
    // it is set, before any calculation.
    MediaCatalog unusable;
    unusable.SetLengthRange(300, 1000);
    unusable.AddSheet(600, 200, kKey);
    EXPECT_FALSE(c.setCatalog(&unusable));
    EXPECT_FALSE(c.setRotationMode(116, false));
    EXPECT_FALSE(c.setCornerRequest(139));
    EXPECT_FALSE(c.setCornerRequest(145));
    EXPECT_FALSE(c.setSizeTolerance(-1));
    // Unlike the request and the catalogue, the cut table may be null; Load() relies on this.
    EXPECT_TRUE(c.setCutTable(nullptr));
}

TEST(AbMediaCalculator, RetriesWithTheNearestFitAndKeepsIt)
{
    Fixture f;
    f.catalog.AddRoll(600, kKey);
    f.sizes.AddSize(600, 800);
    f.request.SetAnyRoll(kKey);
    ASSERT_TRUE(f.Load(20));
    ASSERT_TRUE(f.calc.calculate(Image(700, 900))); // too large for 600 x 800 under the strict fit
    // The calculator itself moves the fit mode from 72 to 73 and leaves it in its settings, so
    // reading them after a calculation gives the mode that worked, not the one passed in.
    EXPECT_EQ(f.calc.getSettings().fitMode, 73);
    EXPECT_EQ(f.calc.getCriteriaFitMode(), 73);
    EXPECT_TRUE(f.calc.getChosen().clipped);
    // Passing the fit parameters again brings the strict mode back.
    ASSERT_TRUE(f.calc.setFitParameters(7.2, 20, 72, 31, 61, true));
    EXPECT_EQ(f.calc.getSettings().fitMode, 72);
}

TEST(AbMediaCalculator, SheetRequestUsesTheSizeFlowEvenWithSynchroCut)
{
    Fixture f;
    f.catalog.AddSheet(600, 800, kKey);
    // A roll of the same width is there as a rival, so the result shows that the request for a
    // sheet decides.
    f.catalog.AddRoll(600, kKey);
    f.sizes.AddSize(600, 800);
    f.request.SetSheet(600, 800, kKey);
    ASSERT_TRUE(f.Load(21));
    ASSERT_TRUE(f.calc.calculate(Image(500, 700)));
    EXPECT_FALSE(f.calc.getChosen().synchronised);
    // The sheet keeps its own length of 800; a cut that followed the image would give 700.
    EXPECT_EQ(f.calc.getOutputMediaSize().height, 800);
}

TEST(AbMediaCalculator, GridPositionFromTheAlignment)
{
    // Codes 12 and 16 give the cell nine lower, 3 and 7, but 19 gives 5, so the mapping is not a
    // single subtraction.
    for (auto [alignment, cell] : { std::pair { 19, 5 }, std::pair { 12, 3 }, std::pair { 16, 7 } }) {
        Fixture f;
        f.catalog.AddSheet(600, 800, kKey);
        f.sizes.AddSize(600, 800);
        f.request.SetSheet(600, 800, kKey);
        ASSERT_TRUE(f.Load(20, 50, alignment));
        ASSERT_TRUE(f.calc.calculate(Image(500, 700)));
        EXPECT_EQ(f.calc.getGridPosition(), cell) << alignment;
    }
}

TEST(AbMediaCalculator, WhitespaceTurnsWithTheImageUnlessFixed)
{
    // Margins read top, bottom, left, right. With code 131 the left 3 moves to the top and the top
    // 1 to the right, so 1, 2, 3, 4 becomes 3, 4, 2, 1. With 130 the sides move the other way
    // round, giving 4, 3, 1, 2. Fixed whitespace ignores the turn.
    struct Case {
        bool fixed;
        int tallTurnCode;
        Margins wide;
    } cases[] = {
        { true, 131, { 1, 2, 3, 4 } },
        { false, 131, { 3, 4, 2, 1 } },
        { false, 130, { 4, 3, 1, 2 } },
    };
    for (const Case& c : cases) {
        Fixture f;
        f.catalog.AddRoll(1200, kKey);
        f.request.SetAnyRoll(kKey);
        ASSERT_TRUE(f.Load(21));
        ASSERT_TRUE(f.calc.setWhitespace({ 1, 2, 3, 4 }, false, c.fixed, 0, 0, 14));
        ASSERT_TRUE(f.calc.setTallPageTurn(c.tallTurnCode));
        ASSERT_TRUE(f.calc.setRotationMode(115, false)); // a tall image is always turned
        ASSERT_TRUE(f.calc.calculate(Image(500, 800)));
        // The turn is 270 for both codes, so the cases differ in their margins only.
        ASSERT_EQ(f.calc.getChosen().rotation, 270);
        const Margins w = f.calc.getWhitespace(); // the turned image is wide
        EXPECT_EQ(w.top, c.wide.top);
        EXPECT_EQ(w.bottom, c.wide.bottom);
        EXPECT_EQ(w.left, c.wide.left);
        EXPECT_EQ(w.right, c.wide.right);
    }
}

TEST(AbMediaCalculator, WhitespaceFromTheDevice)
{
    Fixture f;
    f.catalog.SetDeviceMargins({ 5, 6, 7, 8 }, true);
    f.catalog.AddRoll(1200, kKey);
    f.request.SetAnyRoll(kKey);
    ASSERT_TRUE(f.Load(21));
    // The first flag puts the device's margins in place of those passed here: left comes out as 7,
    // not 3.
    ASSERT_TRUE(f.calc.setWhitespace({ 1, 2, 3, 4 }, true, false, 0, 0, 14));
    ASSERT_TRUE(f.calc.calculate(Image(500, 800)));
    EXPECT_EQ(f.calc.getWhitespace().left, 7);
}

TEST(AbMediaCalculator, FailureResetsTheAnswers)
{
    Fixture f;
    f.catalog.AddSheet(600, 800, kKey);
    f.sizes.AddSize(600, 800);
    f.request.SetSheet(600, 800, kKey);
    ASSERT_TRUE(f.Load(20));
    // A success comes first, so the checks below show that old answers are cleared, not merely
    // that they were never set.
    ASSERT_TRUE(f.calc.calculate(Image(500, 700)));
    ASSERT_TRUE(f.calc.isTraySelected());

    // The catalogue holds no 300 x 400 sheet. The setter still accepts the request; the failure
    // only appears in calculate().
    MediaRequest missing;
    missing.SetSheet(300, 400, kKey);
    ASSERT_TRUE(f.calc.setMediaRequest(&missing, 50, 1, 85, 95));
    EXPECT_FALSE(f.calc.calculate(Image(500, 700)));
    EXPECT_FALSE(f.calc.isValid());
    EXPECT_FALSE(f.calc.isTraySelected());
    EXPECT_EQ(f.calc.getFinalAngle(), -1);
    EXPECT_EQ(f.calc.getScale(), -1);
    EXPECT_EQ(f.calc.getWhitespace().top, -1);
    EXPECT_EQ(f.calc.getMinCrops().right, -1);
    EXPECT_EQ(f.calc.getOutputMediaSize().width, -1);
    EXPECT_EQ(f.calc.getFittedImageSize().height, -1);
}

TEST(AbMediaCalculator, RuledSourceWithoutLengthRangesFails)
{
    Fixture f;
    f.catalog.AddRoll(1200, kKey);
    f.request.SetAnyRoll(kKey);
    // Every setter accepts source 52 without length ranges, so the lack of them shows up only when
    // calculating.
    ASSERT_TRUE(f.Load(21, 52));
    EXPECT_FALSE(f.calc.calculate(Image(500, 800)));
}

// Media source 51: keyed length ranges narrow the roll, the size rules say which widths
// are usable and which corners a piece may have, the corner gives the grid cell.
TEST(AbMediaCalculator, GroupedSourceWithCornerRequestAndCutTable)
{
    Fixture f;
    f.catalog.AddRoll(1000, kKey);
    LengthRangeTable ranges;
    ranges.AddKeyedRange(1, 65, 65, 5000);
    f.catalog.SetLengthRanges(std::move(ranges));
    SizeRuleTable rules;
    rules.AddRule(2000, 2, 2, 1, 40); // widths up to 2000, pieces with corner 121
    f.catalog.SetSizeRules(std::move(rules));
    f.request.SetAnyRoll(kKey);
    ASSERT_TRUE(f.Load(21, 51, 19));
    ASSERT_TRUE(f.calc.setCornerRequest(141));
    ASSERT_TRUE(f.calc.calculate(Image(500, 800)));
    EXPECT_EQ(f.calc.getGridPosition(), 3);
    EXPECT_EQ(f.calc.getChosen().corner, 121);
    // The keyed range lowers the fixture's general maximum of 20000 to 5000.
    EXPECT_EQ(f.calc.getChosen().range.maxLength, 5000);

    // The request is used once; without a cut table the corner cannot be chosen.
    ASSERT_TRUE(f.calc.setWhitespace({}, false, false, 0, 0, 19));
    EXPECT_FALSE(f.calc.calculate(Image(500, 800)));

    SizeRuleTable corner120;
    // With 1, 1 in place of 2, 2 the rule allows corner 120, the one the cut table below picks for
    // a tall page.
    corner120.AddRule(2000, 1, 1, 1, 40);
    f.catalog.SetSizeRules(std::move(corner120));
    ASSERT_TRUE(f.calc.setCatalog(&f.catalog));
    // The table is passed by address, so it has to outlive the calculation.
    CutTable table;
    table.AddCutEntry(1000, 0, 120, 121, 1, 1, 0); // a tall page on this roll: corner 120
    ASSERT_TRUE(f.calc.setCutTable(&table));
    ASSERT_TRUE(f.calc.setWhitespace({}, false, false, 0, 0, 19));
    ASSERT_TRUE(f.calc.calculate(Image(500, 800)));
    // No corner request is made this time: the cut table's corner 120 leads to cell 1, as corner
    // 121 led to cell 3 above.
    EXPECT_EQ(f.calc.getGridPosition(), 1);
    EXPECT_EQ(f.calc.getChosen().corner, 120);
}

} // namespace
