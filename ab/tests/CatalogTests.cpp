// The growable array, media requests, the media catalog, length ranges and the size list.
#include "ab/EngineErrors.h"
#include "ab/GrowArray.h"
#include "ab/LayoutCalculator.h"
#include "ab/MediaCatalog.h"
#include "ab/SizeList.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace ab;

constexpr MediaKey kKey { 0, 0, 65 };

// One slot stays free: 63 values fit in 64 slots, and the 64th makes the array grow to 128. The
// loop after that checks that growing kept the values in order.
TEST(AbGrowArray, KeepsOneSlotSpareAndGrowsBy64)
{
    GrowArray<int> a;
    EXPECT_EQ(a.Capacity(), 64);
    for (int i = 0; i < 63; ++i)
        a.Append(i);
    EXPECT_EQ(a.Capacity(), 64);
    a.Append(63);
    EXPECT_EQ(a.Capacity(), 128);
    EXPECT_EQ(a.Count(), 64);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(a[i], i);

    GrowArray<int> copy(a);
    EXPECT_EQ(copy.Count(), 64);
    EXPECT_EQ(copy.Capacity(), 128);
    // Clearing goes back to the starting capacity. The copy still ends in 63 afterwards, so copies
    // must not share storage.
    a.Clear();
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.Capacity(), 64);
    EXPECT_EQ(copy[63], 63);

    GrowArray<int> moved(std::move(copy));
    copy.Append(7); // a moved-from array is usable again
    EXPECT_EQ(copy.Count(), 1);
    EXPECT_EQ(copy.Capacity(), 64);
    EXPECT_EQ(moved.Count(), 64);
}

TEST(AbMediaRequest, KindsAndRefusals)
{
    MediaRequest r;
    EXPECT_FALSE(r.SetAnyRoll({ 0, 0, 0 }));
    EXPECT_EQ(r.kind, -1);
    ASSERT_TRUE(r.SetSheet(595, 842, kKey));
    // A refused call changes nothing, so the arguments have to be checked before the record is
    // touched. A successful one resets the fields of the other kind to -1, so an old sheet size
    // cannot be read under a roll request.
    EXPECT_FALSE(r.SetRoll(0, kKey));
    EXPECT_FALSE(r.SetSheet(595, 0, kKey));
    EXPECT_EQ(r.kind, 2); // refusals leave the record
    EXPECT_EQ(r.sheetWidth, 595);
    ASSERT_TRUE(r.SetRoll(2384, kKey));
    EXPECT_EQ(r.rollWidth, 2384);
    EXPECT_EQ(r.sheetWidth, -1);
    EXPECT_EQ(r.sheetLength, -1);
    ASSERT_TRUE(r.SetAnyRoll(kKey));
    EXPECT_EQ(r.kind, 0);
    EXPECT_EQ(r.rollWidth, -1);
}

TEST(AbMediaCatalog, LengthRangeDecidesUsability)
{
    MediaCatalog c;
    EXPECT_FALSE(c.SetLengthRange(0, 100));
    EXPECT_FALSE(c.SetLengthRange(200, 100));
    // Equal ends are a valid range. A lower end of 0, or one above the upper end, is not.
    ASSERT_TRUE(c.SetLengthRange(100, 100));
    ASSERT_TRUE(c.SetLengthRange(200, 5000));
    ASSERT_TRUE(c.AddRoll(914, kKey));
    ASSERT_TRUE(c.AddSheet(600, 150, kKey));
    ASSERT_TRUE(c.AddSheet(600, 6000, kKey));
    const auto& e = c.Entries();
    EXPECT_TRUE(e[0].usable);
    EXPECT_EQ(e[0].minLength, 200);
    EXPECT_EQ(e[0].maxLength, 5000);
    EXPECT_FALSE(e[1].usable); // shorter than the shortest length
    EXPECT_FALSE(e[2].usable); // longer than the longest
    // A new range judges the stored entries again, and e refers to the catalog's own array, so it
    // shows the result: the sheet's 150 is now above the shortest length, and the roll's shortest
    // length follows the range.
    ASSERT_TRUE(c.SetLengthRange(100, 5000));
    EXPECT_EQ(e[0].minLength, 100);
    EXPECT_TRUE(e[1].usable);
    EXPECT_TRUE(e[2].usable); // the longest length is not looked at again
}

TEST(AbMediaCatalog, RefusesBadEntriesAndMargins)
{
    MediaCatalog c;
    c.SetLengthRange(1, 10000);
    EXPECT_FALSE(c.AddRoll(0, kKey));
    EXPECT_FALSE(c.AddRoll(914, { 0, 0, 0 }));
    EXPECT_FALSE(c.AddSheet(600, 0, kKey));
    EXPECT_FALSE(c.SetDeviceMargins({ 0, -1, 0, 0 }, true));
    // NaN compares false with every number, so a plain test for values below zero would let it
    // through. It has to be caught in its own right.
    EXPECT_FALSE(c.SetDeviceMargins({ 0, 0, std::nan(""), 0 }, true));
    EXPECT_TRUE(c.Entries().Empty());
    EXPECT_TRUE(c.HasNoUsableEntry());
}

// With the flag true, entries of other keys count as well: the 914 roll with key3 66 is found when
// asking for 65. NextWiderWidth looks for strictly greater widths, so 600 gives 914, or 1067 when
// the flag is false. The unusable sheet is left out either way.
TEST(AbMediaCatalog, Queries)
{
    MediaCatalog c;
    c.SetLengthRange(300, 10000);
    c.AddRoll(600, kKey);
    c.AddRoll(1067, kKey);
    c.AddRoll(914, { 0, 0, 66 });
    c.AddSheet(700, 200, kKey); // unusable: shorter than 300
    EXPECT_EQ(c.FilterEntries(kKey, false).Count(), 2);
    EXPECT_EQ(c.FilterEntries(kKey, true).Count(), 3);
    EXPECT_TRUE(c.FilterEntries({ 0, 0, 0 }, true).Empty());
    EXPECT_EQ(c.NextWiderWidth(600, kKey, true), 914);
    EXPECT_EQ(c.NextWiderWidth(600, kKey, false), 1067);
    EXPECT_THROW(c.NextWiderWidth(1067, kKey, true), Refusal);
    EXPECT_EQ(c.NextWiderWidth(650, kKey, true), 914); // the unusable 700 sheet does not count
    EXPECT_TRUE(c.HasWidth(914, kKey, true));
    EXPECT_FALSE(c.HasWidth(914, kKey, false));
    EXPECT_FALSE(c.HasWidth(700, kKey, true));
    EXPECT_EQ(c.EntriesOfWidth(600, kKey, true).Count(), 1);
    // EntriesOfWidth throws where HasWidth answers false, so a caller unsure of a width has to ask
    // HasWidth first.
    EXPECT_THROW(c.EntriesOfWidth(700, kKey, true), Refusal);
}

// The arguments are low end, high end and limit. Lookup returns the limit of the range holding the
// value: 65 lies in 60..70 and gives 900, while 55 falls between 1..50 and 60..70 and gives -1.
// Keyed ranges are kept apart: key 1 gives 300 for the same 65, and duplicates are judged within
// one key.
TEST(AbLengthRanges, AddAndLookup)
{
    LengthRangeTable t;
    EXPECT_FALSE(t.AddRange(10, 5, 100));
    ASSERT_TRUE(t.AddRange(1, 50, 100));
    EXPECT_FALSE(t.AddRange(7, 50, 100)); // same limit and high end
    ASSERT_TRUE(t.AddRange(60, 70, 900));
    ASSERT_TRUE(t.AddKeyedRange(1, 60, 70, 300));
    EXPECT_FALSE(t.AddKeyedRange(1, 0, 70, 300));
    ASSERT_TRUE(t.AddKeyedRange(2, 0, 70, 300));
    EXPECT_EQ(t.Lookup(65), 900);
    EXPECT_EQ(t.Lookup(55), -1);
    EXPECT_EQ(t.LookupKeyed(1, 65), 300);
    EXPECT_EQ(t.LookupKeyed(3, 65), -1);
}

TEST(AbMediaCatalog, AppliesAndRestoresLengthRanges)
{
    MediaCatalog c;
    c.SetLengthRange(100, 5000);
    c.AddRoll(914, { 0, 0, 65 });
    c.AddRoll(610, { 0, 0, 66 });
    c.AddSheet(600, 900, { 0, 0, 65 });
    c.AddRoll(1067, { 0, 0, 67 });
    EXPECT_FALSE(c.ApplyLengthRanges(52, 0)); // no ranges handed in

    LengthRangeTable t;
    t.AddRange(65, 65, 800); // key3 65: up to 800
    t.AddRange(66, 66, 50);  // key3 66: up to 50
    c.SetLengthRanges(std::move(t));
    // A roll can be shortened, so a limit inside its 100..5000 becomes the new longest length, but
    // a limit of 50 leaves it no length at all. A sheet has one length, which either fits under
    // the limit or does not.
    ASSERT_TRUE(c.ApplyLengthRanges(52, 0));
    const auto& e = c.Entries();
    EXPECT_EQ(e[0].maxLength, 800); // a roll whose range holds the limit is cut to it
    EXPECT_TRUE(e[0].usable);
    EXPECT_FALSE(e[1].usable); // 100 > 50
    EXPECT_FALSE(e[2].usable); // sheet 900 > 800
    EXPECT_FALSE(e[3].usable); // no range for 67
    c.RestoreEntries();
    EXPECT_EQ(c.Entries()[0].maxLength, 5000);
    EXPECT_TRUE(c.Entries()[3].usable);
}

TEST(AbMediaCatalog, OrientedSheetTakesItsSidesByTheOrientation)
{
    struct Case {
        std::int32_t a, b, orientation;
        MediaKey key;
        bool accepted;
        std::int32_t width, length;
        bool usable;
    };
    const Case cases[] = {
        { 600, 800, 88, kKey, true, 800, 600, true }, // wide: the larger side across
        { 600, 800, 89, kKey, true, 600, 800, true }, // tall: the smaller side across
        { 800, 600, 89, kKey, true, 600, 800, true },
        { 700, 700, 88, kKey, true, 700, 700, true },
        { 600, 150, 89, kKey, true, 150, 600, true }, // length 600 within 200..5000
        { 600, 150, 88, kKey, true, 600, 150, false }, // length 150 below the shortest
        { 6000, 150, 89, kKey, true, 150, 6000, false }, // above the longest
        { 600, 800, 87, kKey, false, 0, 0, false },
        { 600, 800, 90, kKey, false, 0, 0, false },
        { 0, 800, 88, kKey, false, 0, 0, false },
        { 600, -1, 89, kKey, false, 0, 0, false },
        { 600, 800, 88, { 0, 0, 0 }, false, 0, 0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " x " << c.b << " by " << c.orientation);
        MediaCatalog catalog;
        catalog.SetLengthRange(200, 5000);
        // The sides are placed first and the length is judged after: 600 x 150 by 89 runs 600 long
        // and is usable, by 88 it runs 150 long, below 200. Such a sheet is still accepted and
        // stored, but marked unusable.
        EXPECT_EQ(catalog.AddOrientedSheet(c.a, c.b, c.orientation, c.key), c.accepted);
        if (!c.accepted) {
            EXPECT_TRUE(catalog.Entries().Empty());
            // Nothing was stored, so there is no entry to read below.
            continue;
        }
        ASSERT_EQ(catalog.Entries().Count(), 1);
        const MediaEntry& e = catalog.Entries()[0];
        EXPECT_EQ(e.width, c.width);
        EXPECT_EQ(e.minLength, c.length);
        EXPECT_EQ(e.maxLength, c.length);
        EXPECT_EQ(e.kind, MediaEntry::kSheet);
        EXPECT_EQ(e.usable, c.usable);
    }
}

TEST(AbMediaCatalog, ClearsItsSizeRulesAndLengthRanges)
{
    MediaCatalog c;
    c.SetLengthRange(100, 5000);
    c.AddRoll(914, { 0, 0, 65 });
    c.AddSheet(600, 900, { 0, 0, 65 });
    SizeRuleTable rules;
    rules.AddRule(100, 1, 10, 0, 40);
    c.SetSizeRules(std::move(rules));
    ASSERT_TRUE(c.ClearSizeRules());
    EXPECT_TRUE(c.SizeRules().PlainRules().Empty());

    // Ranges handed in but never applied: clearing turns them off and keeps every entry.
    LengthRangeTable t;
    t.AddRange(65, 65, 800);
    // A copy goes in here because t is needed again: it is moved into the catalog for the second
    // half.
    c.SetLengthRanges(LengthRangeTable(t));
    c.ClearLengthRanges();
    EXPECT_FALSE(c.RangesEnabled());
    EXPECT_EQ(c.Entries().Count(), 2);
    EXPECT_FALSE(c.ApplyLengthRanges(52, 0));

    // Applied: clearing gives the entries back as they were added.
    c.SetLengthRanges(std::move(t));
    ASSERT_TRUE(c.ApplyLengthRanges(52, 0));
    // These two have to hold first. Otherwise the checks after clearing would pass even if the
    // ranges had changed nothing.
    ASSERT_EQ(c.Entries()[0].maxLength, 800);
    ASSERT_FALSE(c.Entries()[1].usable);
    c.ClearLengthRanges();
    EXPECT_FALSE(c.RangesApplied());
    EXPECT_FALSE(c.RangesEnabled());
    EXPECT_TRUE(c.CopyLengthRanges().Ranges().Empty());
    ASSERT_EQ(c.Entries().Count(), 2);
    EXPECT_EQ(c.Entries()[0].maxLength, 5000);
    EXPECT_TRUE(c.Entries()[1].usable);
}

// The pair is kept as 841, 594 and counts as present in either order, so the second and third
// calls are refused and one pair remains.
TEST(AbSizeList, StoresPairsTurnedAndOnce)
{
    SizeList s;
    ASSERT_TRUE(s.AddSize(594, 841));
    EXPECT_FALSE(s.AddSize(841, 594));
    EXPECT_FALSE(s.AddSize(594, 841));
    EXPECT_FALSE(s.AddSize(0, 594));
    ASSERT_EQ(s.Pairs().Count(), 1);
    EXPECT_EQ(s.Pairs()[0].first, 841);
    EXPECT_EQ(s.Pairs()[0].second, 594);
    EXPECT_TRUE(s.Holds(841, 594));
}

} // namespace
