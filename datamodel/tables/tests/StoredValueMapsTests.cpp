/*
 * Checks the stored-number maps with the fallback of 0, and the escaping of template names in both
 * directions.
 */
#include "dmtables/StoredValueMaps.h"

#include <gtest/gtest.h>

namespace {

TEST(StoredValueMaps, NumbersWithoutRowGiveZero)
{
    // One stored number is tried on all three maps. Stored 4 has an image preset row holding 0,
    // while its deposit 0 is the fallback.
    struct Row {
        int stored;
        int deposit;
        int imagePreset;
        int mediaSize;
    } rows[] = {
        { 0, 0, 1, 0 }, { 1, 1, 2, 1 }, { 2, 4, 3, 2 }, { 3, 9, 4, 3 }, { 4, 0, 0, 4 }, { 5, 0, 0, 5 },
        { 7, 0, 0, 7 }, { 8, 0, 0, 9 }, { 12, 0, 0, 13 }, { 13, 0, 0, 0 }, { 15, 0, 0, 0 }, { 16, 0, 0, 17 },
        { 34, 0, 0, 35 }, { 35, 0, 0, 38 }, { 37, 0, 0, 40 }, { 38, 0, 0, 43 }, { 39, 0, 0, 44 },
        { 44, 0, 0, 49 }, { 45, 0, 0, 51 }, { 46, 0, 0, 81 }, { 47, 0, 0, 0 }, { -1, 0, 0, 0 },
    };
    for (const Row& row : rows) {
        EXPECT_EQ(StoredDepositMap.ValueOr(row.stored, 0), row.deposit) << row.stored;
        EXPECT_EQ(StoredImagePresetMap.ValueOr(row.stored, 0), row.imagePreset) << row.stored;
        EXPECT_EQ(StoredMediaSizeMap.ValueOr(row.stored, 0), row.mediaSize) << row.stored;
    }
    // The 47 numbers from 0 to 46, less 13, 14 and 15, leave 44.
    EXPECT_EQ(StoredMediaSizeMap.Size(), 44u);
}

TEST(StoredValueMaps, TemplateNamesWithDotsRoundTrip)
{
    EXPECT_EQ(TemplateKeyFromName(L"A0.draft.v2"), L"A0&#46;draft&#46;v2");
    EXPECT_EQ(TemplateKeyFromName(L"plain"), L"plain");
    EXPECT_EQ(TemplateNameFromKey(L"A0&#46;draft&#46;v2"), L"A0.draft.v2");
    // These names cover no text, adjacent dots and a dot at the end, where the remaining tail is
    // empty.
    for (const wchar_t* name : { L"", L".", L"..x.", L"no dots" })
        EXPECT_EQ(TemplateNameFromKey(TemplateKeyFromName(name)), name);
}

} // namespace
