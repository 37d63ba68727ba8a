/*
 * Checks each DEVMODE map against a rule written separately from its rows, so a mistyped pair
 * shows up as a mismatch. ExpectRule covers the maps whose values and numbers pair off one to one.
 * The motor quality map repeats AUTO and cannot pass that round trip, so it has its own test.
 * TwoWayIntMap's handling of repeated pairs is tested directly on small lists.
 */
#include "dmtables/DevModeValueMaps.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using Rule = std::function<std::optional<int>(int)>;

// The forward direction holds exactly the rows the rule gives over [first, last], and the
// reverse direction leads each number back to its value.
void ExpectRule(const vexa::TwoWayIntMap& map, int first, int last, std::size_t rows, const Rule& rule)
{
    // The row count catches extra rows lying beyond the scanned values.
    EXPECT_EQ(map.Forward().size(), rows);
    // Three values on either side of the range must have no row. The rule is not called for them,
    // which lets a rule index an array by e.
    for (int e = first - 3; e <= last + 3; ++e) {
        const std::optional<int> n = (e >= first && e <= last) ? rule(e) : std::nullopt;
        EXPECT_EQ(map.FindForward(e), n) << "value " << e;
        if (n) {
            EXPECT_EQ(map.FindReverse(*n), e) << "number " << *n;
        }
    }
}

TEST(TwoWayIntMap, DirectionsKeepTheirFirstPairIndependently)
{
    // Number 10 keeps value 1 in reverse although 2 also leads to it, and value 1 keeps 10
    // although 20 still leads back to 1.
    const vexa::TwoWayIntMap map { { 1, 10 }, { 2, 10 }, { 1, 20 } };
    EXPECT_EQ(map.Forward(), (std::map<std::int32_t, std::int32_t> { { 1, 10 }, { 2, 10 } }));
    EXPECT_EQ(map.Reverse(), (std::map<std::int32_t, std::int32_t> { { 10, 1 }, { 20, 1 } }));

    // Passing a span explicitly runs the span constructor, here with no pairs.
    const vexa::TwoWayIntMap empty { std::span<const vexa::TwoWayIntMap::Pair> {} };
    EXPECT_TRUE(empty.Forward().empty());
    EXPECT_TRUE(empty.Reverse().empty());
    EXPECT_FALSE(empty.FindForward(0));

    const vexa::TwoWayIntMap negative { { 0, 5 }, { -2, -7 }, { 3, -1 } };
    EXPECT_EQ(negative.Forward().begin()->first, -2);
    EXPECT_EQ(negative.Reverse().begin()->first, -7);
    EXPECT_TRUE(negative.ContainsReverse(-1));
    EXPECT_FALSE(negative.ContainsReverse(3));
}

TEST(DevModeValueMaps, MediaSize)
{
    // The 82 values from 0 to 81 give 81 rows because only 50 has none. The branches run in
    // ascending order, so each bound relies on the ones before it: 40 reaches e - 3 and gives 37.
    ExpectRule(DevModeMediaSizeMap(), 0, 81, 81, [](int e) -> std::optional<int> {
        if (e <= 7)
            return e;
        if (e == 8)
            return 39;
        if (e <= 35)
            return e - 1;
        if (e == 36)
            return 40;
        if (e == 37)
            return 41;
        if (e <= 40)
            return e - 3;
        if (e == 41)
            return 42;
        if (e == 42)
            return 43;
        if (e == 43)
            return 38;
        if (e <= 49)
            return e;
        if (e == 50)
            return std::nullopt;
        return e - 1;
    });
    EXPECT_EQ(DevModeMediaSizeMap().FindReverse(39), 8);
    EXPECT_EQ(DevModeMediaSizeMap().FindReverse(38), 43);
    EXPECT_FALSE(DevModeMediaSizeMap().FindForward(50));
}

TEST(DevModeValueMaps, ImagePreset)
{
    // Of 46 values, 35 to 38 and 45 have no number, which leaves 41 rows. The last branch closes
    // that gap: 39 gives 35 and 44 gives 40.
    ExpectRule(DevModeImagePresetMap(), 0, 45, 41, [](int e) -> std::optional<int> {
        if (e == 0)
            return 4;
        if (e <= 4)
            return e - 1;
        if (e == 5)
            return 30;
        if (e <= 30)
            return e - 1;
        if (e <= 34)
            return e;
        if (e <= 38 || e == 45)
            return std::nullopt;
        return e - 4;
    });
}

TEST(DevModeValueMaps, IdentityLikeMaps)
{
    ExpectRule(DevModeMediaDepositMap(), 0, 11, 11,
        [](int e) -> std::optional<int> { return e == 10 ? std::nullopt : std::optional<int>(e); });
    ExpectRule(DevModePrintContentMap(), 0, 8, 9, [](int e) -> std::optional<int> { return e; });
    ExpectRule(DevModeRotationMap(), 0, 9, 10, [](int e) -> std::optional<int> {
        const int numbers[] = { 0, 1, 2, 3, 4, 5, 8, 9, 6, 9999 };
        return numbers[e];
    });
    EXPECT_FALSE(DevModeRotationMap().ContainsReverse(7));
    ExpectRule(DevModeResolutionMap(), 0, 5, 5, [](int e) -> std::optional<int> {
        const int dpi[] = { 999, 200, 300, 400, 600 };
        // The range includes 5, one past the end of the array, so the bound is tested before
        // indexing.
        return e < 5 ? std::optional<int>(dpi[e]) : std::nullopt;
    });
}

TEST(DevModeValueMaps, MotorQualityKeepsTheFirstPairOfAuto)
{
    const vexa::TwoWayIntMap& map = MotorQualityMap();
    EXPECT_EQ(map.Forward().size(), 35u); // 36 pairs, AUTO twice
    // All 36 motor numbers differ, so reverse keeps every pair while forward loses the second
    // AUTO.
    EXPECT_EQ(map.Reverse().size(), 36u);
    EXPECT_EQ(map.FindForward(1), 36);
    EXPECT_EQ(map.FindReverse(36), 1);
    EXPECT_EQ(map.FindReverse(6), 1);
    EXPECT_FALSE(map.FindReverse(1));
    EXPECT_FALSE(map.FindReverse(4));
    // AUTO is left out of these round trips: 6 leads back to 1, but 1 leads on to 36.
    const std::pair<int, int> rows[] = { { 2, 0 }, { 4, 9 }, { 6, 2 }, { 3, 3 }, { 5, 5 }, { 7, 7 }, { 8, 8 },
        { 9, 10 }, { 25, 26 }, { 0, 27 }, { 26, 28 }, { 33, 35 }, { 34, 37 } };
    for (const auto& [quality, motor] : rows) {
        EXPECT_EQ(map.FindForward(quality), motor) << quality;
        EXPECT_EQ(map.FindReverse(motor), quality) << motor;
    }
    EXPECT_FALSE(map.FindForward(35));
}

} // namespace
