/*
 * Pins the back-channel tables to expected contents: row counts, sample rows, gaps between codes
 * and the fallback for unknown keys. The tests share no state and can run in any order. Find shows
 * whether a row exists, whereas ValueOr with a fallback of 0 gives the same answer for a missing
 * row and a row holding 0. Some checks reach into FormatService and dm::CEnumerations, so a change
 * to the formats or enumeration texts can fail here too.
 */
#include "dmtables/BackchannelMediaTables.h"
#include "dmtables/BackchannelRequestTables.h"

#include "units/FormatService.h"
#include "dm/CEnumerations.h"
#include "plat/Text.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

TEST(ConstLookupTable, FirstValueOfARepeatedKeyStays)
{
    // The second 5 finds its key present and is skipped, and 0 is inserted between -3 and 5, so
    // four rows leave three in the order -3, 0, 5. The static_asserts below stop the build if this
    // breaks.
    constexpr auto table = dmtables::MakeLookupTable<int, int>({ { 5, 1 }, { -3, 2 }, { 5, 9 }, { 0, 3 } });
    static_assert(table.Size() == 3);
    static_assert(table.Find(5) == 1);
    EXPECT_EQ(table.Find(-3), 2);
    EXPECT_FALSE(table.Find(4));
    EXPECT_EQ(table.ValueOr(4, -8), -8);
    EXPECT_EQ(table.begin()->key, -3); // sorted
}

TEST(BackchannelMediaTables, Sizes)
{
    EXPECT_EQ(CustomMediaTypeNames.Size(), 86u);
    EXPECT_EQ(CustomRollWidthSizes.Size(), 38u);
    EXPECT_EQ(BackchannelMediaTypeMap.Size(), 61u);
    EXPECT_EQ(BackchannelMediaSizeMap.Size(), 46u);
    EXPECT_EQ(BackchannelVrtMediaTypeMap.Size(), 14u);
}

TEST(BackchannelMediaTables, CustomMediaTypes)
{
    const std::wstring prefix = L"custom-media-type-duvak-00000000-0000-0000-0000-";
    struct Row {
        const wchar_t* digits;
        const wchar_t* name;
    } rows[] = {
        { L"000000000044", L"PLAIN_PAPER" }, { L"00000000002D", L"SPECIAL_1" }, { L"000000000036", L"SPECIAL_10" },
        { L"000000002083", L"PLAIN_PAPER_CAD_COLOR_6" }, { L"000000004044", L"THIN_FABRIC_BANNER" },
        { L"00000000001E", L"DUVAK_COATED_PAPER" }, { L"000000002106", L"PLAIN_PAPER_INSTANT_DRY_KY" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(CustomMediaTypeNames.Find(prefix + row.digits), row.name);
    EXPECT_FALSE(CustomMediaTypeNames.Find(prefix + L"00000000001e")); // letter case matters
    EXPECT_FALSE(CustomMediaTypeNames.Find(prefix + L"000000000000"));
    EXPECT_FALSE(CustomMediaTypeNames.Find(L""));

    // Walks the whole table, so a row with a malformed key is caught even when it is not among the
    // samples above.
    int makerMedia = 0;
    for (const auto& row : CustomMediaTypeNames) {
        EXPECT_EQ(row.key.substr(0, prefix.size()), prefix);
        EXPECT_EQ(row.key.size(), prefix.size() + 12);
        // The bool counts as 0 or 1. Adding or removing a row whose name starts this way means
        // changing the 37 below, as well as the row count in the Sizes test.
        makerMedia += row.value.starts_with(L"DUVAK_");
    }
    EXPECT_EQ(makerMedia, 37);
}

TEST(BackchannelMediaTables, RollWidths)
{
    struct Row {
        const wchar_t* key;
        const wchar_t* name;
        const wchar_t* textKey;
    } rows[] = {
        { L"custom_duvak_50in", L"POSTER_44X62_IN", L"text.mediaSize.POSTER_44X62_IN" },
        { L"custom_duvak_44in", L"POSTER_44X62_IN", L"text.mediaSize.POSTER_44X62_IN" },
        { L"custom_duvak_jis_b0_b1", L"JIS_B0", L"text.mediaSize.JIS_B0" },
        { L"custom_duvak_17in", L"C", L"text.mediaSize.C" },
        { L"UserDefinitionWidth", L"USER_DEFINED", L"text.mediaSize.USER_DEFINED" },
        { L"", L"", L"" },
    };
    for (const Row& row : rows) {
        const auto size = CustomRollWidthSizes.Find(row.key);
        // A fatal assertion is needed here, because the next lines dereference the optional and an
        // empty one must not be read.
        ASSERT_TRUE(size);
        EXPECT_EQ(size->mediaSizeName, row.name);
        EXPECT_EQ(size->textKey, row.textKey);
    }
    for (const auto& row : CustomRollWidthSizes) {
        // The row with the empty key has an empty text key, which could not equal the prefix plus
        // a name.
        if (!row.key.empty()) {
            EXPECT_EQ(std::wstring(row.value.textKey), L"text.mediaSize." + std::wstring(row.value.mediaSizeName));
        }
    }
    EXPECT_FALSE(CustomRollWidthSizes.Find(L"custom_duvak_99in"));
}

TEST(BackchannelMediaTables, MediaCodes)
{
    EXPECT_EQ(BackchannelMediaTypeMap.Find(54), 1);
    EXPECT_EQ(BackchannelMediaTypeMap.Find(64), 152);
    // These codes are gaps that must stay without a row; Find is used because ValueOr could not
    // tell a gap from a value equal to the fallback.
    for (int code : { 0, 12, 19, 33, 65 })
        EXPECT_FALSE(BackchannelMediaTypeMap.Find(code)) << code;
    EXPECT_EQ(BackchannelMediaSizeMap.Find(47), 2);
    for (int code : { 0, 27, 48 })
        EXPECT_FALSE(BackchannelMediaSizeMap.Find(code)) << code;
    // Every size code but the custom one names a standard format.
    for (const auto& row : BackchannelMediaSizeMap) {
        // Code 47 gives 2, below the first standard format id of 3, so GetFormat would throw for
        // it.
        if (row.key != 47) {
            EXPECT_NO_THROW(FormatService::GetFormat(row.value)) << row.key;
        }
    }
    EXPECT_EQ(BackchannelVrtMediaTypeMap.Find(18), 2);
    EXPECT_EQ(BackchannelVrtMediaTypeMap.Find(35), 13);
    // Code 54 has a row in BackchannelMediaTypeMap but none here, so the two media type tables
    // cannot stand in for each other.
    EXPECT_FALSE(BackchannelVrtMediaTypeMap.Find(54));
}

// Every model's expected-model number in the request (by PRINTER_MODEL_ENUM number, to
// NOT_APPLICABLE), as printers and stored requests know it; 0 is any model.
TEST(BackchannelRequestTables, ModelNumberOfEveryModel)
{
    // The position in this list is the model number, so a new entry must go at its model's own
    // index. For example, index 29 holds 38 and index 63 holds 75.
    constexpr std::int32_t numbers[] = { 17, 26, 33, 22, 27, 34, 35, 30, 36, 28, 20, 18, 31, 25, 16, 23, 21, 24, 32, 13,
        2, 4, 6, 14, 19, 8, 9, 0, 0, 38, 0, 39, 40, 41, 46, 45, 44, 43, 42, 53, 52, 51, 50, 49, 47, 48, 54, 55, 0, 59,
        0, 0, 0, 0, 57, 60, 63, 66, 69, 72, 76, 77, 74, 75, 58, 61, 64, 67, 70, 73, 0 };
    for (std::int32_t model = 0; model < static_cast<std::int32_t>(std::size(numbers)); ++model) {
        EXPECT_EQ(PrinterModelNumberMap.ValueOr(model, 0), numbers[model]) << model;
    }
    EXPECT_EQ(PrinterModelNumberMap.ValueOr(-1, 0), 0);
}

TEST(BackchannelRequestTables, ProtocolAndModel)
{
    EXPECT_EQ(BackchannelProtocolSelectorMap.ValueOr(3, 0), 0); // TRUX: command-protocol flag
    EXPECT_EQ(BackchannelProtocolSelectorMap.ValueOr(1, 0), 2); // ZARN: no flag
    EXPECT_EQ(BackchannelProtocolSelectorMap.ValueOr(4, 0), 0);
    // The list in the test above has 71 entries, nine of them 0. The other 62 account for every
    // row, so the zeros come from the fallback and not from rows.
    EXPECT_EQ(PrinterModelNumberMap.Size(), 62u);
    EXPECT_EQ(PrinterModelNumberMap.ValueOr(29, 0), 38);
    EXPECT_EQ(PrinterModelNumberMap.ValueOr(0, 0), 17);
    EXPECT_EQ(PrinterModelNumberMap.ValueOr(63, 0), 75);
    EXPECT_EQ(PrinterModelNumberMap.ValueOr(27, 0), 0); // any model
    // EXPECT_STREQ compares the characters; EXPECT_EQ on wide character pointers would compare
    // addresses.
    EXPECT_STREQ(VrtLibraryName, L"qelkpx2vrt.dll");
    EXPECT_STREQ(PingLibraryName, L"qelkpx2bcnet.dll");
    EXPECT_STREQ(FenzLibraryName, L"qelkpx2fenzbc.dll");
}

// Only result 8 may read as the success state 0.
TEST(BackchannelRequestTables, FailureNeverReadsAsSuccess)
{
    // Results and states are numbered differently: result 0 gives state 2, and state 0 comes from
    // result 8. The second line of rows holds results that all end in the general state 1.
    struct Row {
        int result;
        int state;
    } rows[] = {
        { 8, 0 }, { 6, 1 }, { 0, 2 }, { 1, 3 }, { 7, 8 }, { 10, 9 }, { 12, 10 }, { 15, 11 },
        { 9, 1 }, { 11, 1 }, { 13, 1 }, { 14, 1 }, { -1, 1 }, { 0x10004, 1 },
    };
    for (const Row& row : rows)
        EXPECT_EQ(ConnectionStateForResult(row.result), row.state) << row.result;
    // The sweep from -5 to 99 covers results with no sample above, where a fallback of 0 would
    // turn an unknown result into success.
    for (int result = -5; result < 100; ++result) {
        if (result != 8) {
            EXPECT_NE(ConnectionStateForResult(result), 0) << result;
        }
    }
}

TEST(BackchannelRequestTables, StatusAndFeederMaps)
{
    // A 0 here may come from a row or from the fallback; the test fixes only what a caller using
    // ValueOr sees.
    EXPECT_EQ(JobSettingsModeMap.ValueOr(3, 0), 0);
    EXPECT_EQ(JobSettingsModeMap.ValueOr(1, 0), 0);
    EXPECT_EQ(JobSettingsModeMap.ValueOr(4, 0), 3);
    EXPECT_EQ(JobSettingsModeMap.ValueOr(5, 0), 0);
    EXPECT_EQ(StatusEntrySecondMap.ValueOr(11, 0), 11);
    EXPECT_EQ(StatusEntrySecondMap.ValueOr(12, 0), 0);
    EXPECT_EQ(PrinterStatusKindMap.ValueOr(0, 0), 2);
    EXPECT_EQ(FeederKindMap.ValueOr(3, 0), 2);
    EXPECT_EQ(FeederOptionMap.ValueOr(2, 0), 1);
    EXPECT_EQ(FeederSecondStateMap.ValueOr(3, 0), 0);
}

} // namespace

// The media names the back channel's identifiers translate to are texts of the
// settings schema's enumerations.
TEST(BackchannelMediaTables, NamesAreSchemaEnumerationTexts)
{
    for (const auto& row : CustomMediaTypeNames) {
        // The copy guarantees a terminated string for c_str, which a string view does not promise.
        const std::wstring text(row.value);
        EXPECT_NO_THROW(dm::CEnumerations::MEDIA_TYPE_ENUMFromString(text.c_str())) << plat::ToUtf8(text);
    }
    for (const auto& row : CustomRollWidthSizes) {
        if (row.key.empty())
            continue; // the closing row names no size
        const std::wstring text(row.value.mediaSizeName);
        EXPECT_NO_THROW(dm::CEnumerations::FORMAT_ID_ENUMFromString(text.c_str())) << plat::ToUtf8(text);
    }
}
