// The cut table, the size rules and the expansion of a range by the size list.
#include "ab/CutTable.h"
#include "ab/EngineErrors.h"
#include "ab/MediaRange.h"
#include "ab/SizeList.h"
#include "ab/SizeRuleTable.h"

#include <gtest/gtest.h>

namespace {

using namespace ab;

TEST(AbCutTable, StoresTheSmallerSideAsWidth)
{
    CutTable t;
    ASSERT_TRUE(t.AddCutEntry(900, 600, 120, 124, 1, 1, 0));
    ASSERT_TRUE(t.AddCutEntry(1200, 0, 121, 122, 1, 2, 0));
    EXPECT_EQ(t.Entries()[0].width, 600);
    EXPECT_EQ(t.Entries()[0].length, 900);
    EXPECT_EQ(t.Entries()[1].width, 1200);
    EXPECT_EQ(t.Entries()[1].length, 0);
    EXPECT_FALSE(t.AddCutEntry(-1, 0, 120, 120, 1, 3, 0));
    EXPECT_FALSE(t.AddCutEntry(100, 200, 119, 120, 1, 3, 0));
    EXPECT_FALSE(t.AddCutEntry(100, 200, 120, 125, 1, 3, 0));
}

TEST(AbCutTable, CollisionsWithinKeyAndGroup)
{
    struct Case {
        int width, length, key, group;
        bool accepted;
    } cases[] = {
        { 600, 1200, 1, 1, false }, // same width
        { 600, 1200, 1, 2, true },  // another group
        { 600, 1200, 2, 1, true },  // another key
        { 500, 900, 1, 1, false },  // same length
        { 700, 1000, 1, 1, false }, // 700 lies between 600 and 900
        { 900, 1000, 1, 1, true },  // only touches
        { 300, 500, 1, 1, true },
    };
    for (const Case& c : cases) {
        CutTable t;
        ASSERT_TRUE(t.AddCutEntry(600, 900, 120, 124, 1, 1, 0));
        EXPECT_EQ(t.AddCutEntry(c.width, c.length, 120, 124, c.key, c.group, 0), c.accepted)
            << c.width << "x" << c.length << " key " << c.key << " group " << c.group;
    }
    CutTable rolls;
    ASSERT_TRUE(rolls.AddCutEntry(600, 0, 120, 124, 1, 1, 0));
    EXPECT_FALSE(rolls.AddCutEntry(800, 0, 120, 124, 1, 1, 0));
}

TEST(AbCutTable, PrefersMediaWithALengthLimit)
{
    CutTable t;
    ASSERT_TRUE(t.AddCutEntry(800, 0, 121, 122, 7, 1, 0));   // roll
    ASSERT_TRUE(t.AddCutEntry(600, 900, 120, 123, 7, 2, 0)); // sheet
    EXPECT_EQ(t.PortraitCorner({ 500, 700 }, 7), 120);
    EXPECT_EQ(t.LandscapeCorner({ 500, 700 }, 7), 123);
    EXPECT_EQ(t.PortraitCorner({ 500, 700 }, 8), -1);
    EXPECT_EQ(t.PortraitCorner({ 500, 950 }, 7), 121); // only the roll fits

    CutTable narrowRoll;
    ASSERT_TRUE(narrowRoll.AddCutEntry(400, 0, 121, 122, 7, 1, 0));
    EXPECT_EQ(narrowRoll.PortraitCorner({ 500, 700 }, 7), -1);
    EXPECT_EQ(CutTable().PortraitCorner({ 500, 700 }, 7), -1);
    EXPECT_THROW(CutTable().BestEntry(1, 1, 7), Refusal);
}

TEST(AbCutTable, SmallestSheetAndNarrowestOfAGroup)
{
    CutTable t;
    ASSERT_TRUE(t.AddCutEntry(1000, 1400, 121, 121, 1, 1, 0));
    ASSERT_TRUE(t.AddCutEntry(700, 1000, 122, 122, 1, 1, 0)); // only touches the first
    ASSERT_TRUE(t.AddCutEntry(650, 1200, 123, 123, 1, 2, 0));
    // Group 1 gives its narrowest, 700x1000, which is smaller than group 2's 650x1200.
    EXPECT_EQ(t.PortraitCorner({ 500, 800 }, 1), 122);
    // 700x1000 does not fit; of 1000x1400 and 650x1200 the smaller area wins.
    EXPECT_EQ(t.PortraitCorner({ 500, 1100 }, 1), 123);
}

TEST(AbCutTable, ToleranceIsTakenOffThePage)
{
    CutTable t;
    ASSERT_TRUE(t.AddCutEntry(600, 900, 120, 124, 1, 1, 0));
    EXPECT_EQ(t.PortraitCorner({ 607, 907 }, 1), -1);
    t.SetTolerance(7.2);
    EXPECT_EQ(t.PortraitCorner({ 607, 907 }, 1), 120);
}

TEST(AbSizeRules, PlainRulesMatchNearOrNextLonger)
{
    SizeRuleTable t;
    ASSERT_TRUE(t.AddRule(300, 3, 30, 0, 40));
    ASSERT_TRUE(t.AddRule(100, 1, 10, 0, 40));
    EXPECT_FALSE(t.AddRule(100, 5, 5, 0, 40));
    EXPECT_FALSE(t.AddRule(50, -1, 5, 0, 40));
    ASSERT_EQ(t.PlainRules()[0].key, 100); // sorted by key
    EXPECT_EQ(t.RuleX(100.5, 40, 52, 0), 10);
    EXPECT_EQ(t.RuleY(200, 40, 52, 0), 3);
    EXPECT_EQ(t.RuleX(400, 40, 52, 0), 0);
    EXPECT_EQ(SizeRuleTable().RuleX(400, 40, 52, 0), -1);
    EXPECT_EQ(t.RuleX(100, 40, 50, 0), -1); // media source 50 reads no rule
    ASSERT_TRUE(t.AddRule(0, 5, 6, 0, 40));
    ASSERT_EQ(t.PlainRules().Count(), 1);
    EXPECT_EQ(t.RuleX(5000, 40, 52, 0), 6);
    EXPECT_FALSE(t.AddRule(0, 1, 1, 0, 40));
}

TEST(AbSizeRules, OpenRulesAndCovers)
{
    SizeRuleTable t;
    ASSERT_TRUE(t.AddRule(100, 1, 10, 0, 41));
    ASSERT_TRUE(t.AddRule(300, 3, 30, 0, 41));
    EXPECT_EQ(t.RuleX(50, 41, 51, 0), -1); // the next longer rule is the first one
    EXPECT_EQ(t.RuleX(200, 41, 51, 0), 30);
    EXPECT_EQ(t.RuleX(101, 41, 51, 0), 10); // near match
    EXPECT_TRUE(t.Covers(200, 0, 41));
    EXPECT_TRUE(t.Covers(99, 0, 41));
    EXPECT_FALSE(t.Covers(400, 0, 41));
    EXPECT_FALSE(t.Covers(200, 0, 42));
}

// Clearing empties all three lists (a grown one back to room for 64), keeps the tolerance,
// and lets the same keys in again.
TEST(AbSizeRules, ClearEmptiesEveryList)
{
    SizeRuleTable t;
    t.SetTolerance(4);
    for (int key = 1; key <= 70; ++key)
        ASSERT_TRUE(t.AddRule(key * 10, 1, 2, 0, 40));
    ASSERT_TRUE(t.AddRule(100, 1, 10, 3, 40));
    ASSERT_TRUE(t.AddRule(100, 1, 10, 0, 41));
    ASSERT_GT(t.PlainRules().Capacity(), 64);
    ASSERT_TRUE(t.Clear());
    for (const GrowArray<SizeRule>* list : { &t.PlainRules(), &t.GroupedRules(), &t.OpenRules() }) {
        EXPECT_EQ(list->Count(), 0);
        EXPECT_EQ(list->Capacity(), 64);
    }
    EXPECT_EQ(t.GetTolerance(), 4);
    EXPECT_EQ(t.RuleX(100, 40, 52, 0), -1);
    EXPECT_EQ(t.RuleX(100, 40, 51, 3), -1);
    EXPECT_FALSE(t.Covers(100, 0, 41));
    EXPECT_TRUE(t.AddRule(100, 5, 50, 0, 40));
    EXPECT_EQ(t.RuleX(102, 40, 52, 0), 50); // within the kept tolerance of 4
}

TEST(AbSizeRules, GroupedRulesStayInTheirGroup)
{
    SizeRuleTable t;
    ASSERT_TRUE(t.AddRule(300, 3, 30, 1, 40));
    ASSERT_TRUE(t.AddRule(200, 2, 20, 2, 40));
    ASSERT_TRUE(t.AddRule(100, 1, 10, 1, 40));
    ASSERT_TRUE(t.AddRule(100, 4, 40, 2, 40)); // same key, other group
    EXPECT_EQ(t.RuleX(150, 40, 51, 1), 30);
    EXPECT_EQ(t.RuleX(150, 40, 51, 2), 20);
    EXPECT_EQ(t.RuleX(350, 40, 51, 1), -1);
    EXPECT_TRUE(t.Covers(250, 1, 40));
    EXPECT_FALSE(t.Covers(250, 2, 40));
    ASSERT_TRUE(t.AddRule(0, 9, 9, 1, 40)); // key 0 replaces its group only
    EXPECT_EQ(t.RuleX(150, 40, 51, 2), 20);
    EXPECT_EQ(t.RuleX(5000, 40, 51, 1), 9);
    EXPECT_EQ(t.GroupedRules().Count(), 3);
}

TEST(AbSizeRules, ExpandBySizesCutsRollsToEachSize)
{
    SizeList sizes;
    sizes.AddSize(841, 1189); // stored (1189, 841)
    sizes.AddSize(594, 841);  // stored (841, 594)
    sizes.AddSize(420, 594);  // does not fit an 841 roll
    MediaEntry roll { 841, 1, 20000, { 0, 0, 65 }, MediaEntry::kRoll, true };
    GrowArray<MediaRange> out;
    ExpandBySizes(sizes, MediaRange::fromEntry(roll, 0, 0), 82, out);
    ASSERT_EQ(out.Count(), 2);
    EXPECT_EQ(out[0].minLength, 1189);
    EXPECT_EQ(out[0].maxLength, 1189);
    EXPECT_EQ(out[1].maxLength, 594);

    // A sheet is kept as it is.
    MediaEntry sheet { 841, 1189, 1189, { 0, 0, 65 }, MediaEntry::kSheet, true };
    out.Clear();
    ExpandBySizes(sizes, MediaRange::fromEntry(sheet, 0, 0), 82, out);
    ASSERT_EQ(out.Count(), 1);
    EXPECT_EQ(out[0].maxLength, 1189);
}

} // namespace
