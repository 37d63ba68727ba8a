/*
 * Checks the conversions between enumeration values and their schema texts, for all enumerations
 * listed in one table. The ROW macro wraps the differently typed functions of an enumeration into
 * an EnumRow that works on plain int, so a single loop can run the round trip and the range checks
 * over the whole table. Tests that need a certain enumeration look it up by name with Find.
 * Refusals are compared by their full message, which MessageOf takes from the exception.
 */
#include <gtest/gtest.h>

#include <functional>
#include <cwctype>
#include <set>
#include <string>

#include "LtXmlLib20/Base.h"
#include "dm/CEnumerations.h"

using dm::CEnumerations;
using LtXmlLib20::CLtInvalidValueException;

namespace {

// Hides the enumeration's type behind int, which also lets the tests pass numbers that aren't
// values of it. The name serves as the lookup key and as the last part of the type name in
// expected messages.
struct EnumRow {
    const wchar_t* name;
    // One more than the highest value, as values run from 0 without gaps.
    int count;
    std::function<const wchar_t*(int)> toString;
    std::function<int(const wchar_t*)> fromString;
};

// Builds all four members from one token, so they can't be mixed up between enumerations.
// ROW(RES_ENUM) yields the text L"RES_ENUM", CEnumerations::RES_ENUM_Count, and lambdas around
// RES_ENUMToString and RES_ENUMFromString. The lambdas don't catch, so exceptions reach the
// caller.
#define ROW(E)                                                                                                   \
    EnumRow                                                                                                      \
    {                                                                                                            \
        L## #E, CEnumerations::E##_Count,                                                                        \
            [](int v) { return CEnumerations::E##ToString(static_cast<CEnumerations::E>(v)); },                  \
            [](const wchar_t* t) { return static_cast<int>(CEnumerations::E##FromString(t)); }                   \
    }

// The order of the rows has no effect. A row added or removed here also changes the size that the
// first test expects.
const EnumRow kEnums[] = {
    ROW(ALIGNMENT_ENUM), ROW(AUTOMATIC_ROTATION_BEHAVIOR_ENUM), ROW(BACKCHANNEL_PROTOCOL_ENUM),
    ROW(BACK_PANEL_OPTION_ENUM), ROW(BINDING_ENUM), ROW(COLOR_FEEL_ENUM), ROW(COLOR_MODE_ENUM), ROW(CUT_METHOD_ENUM),
    ROW(DESTINATION_ENUM), ROW(DESTINATION_MODE_ENUM), ROW(DRAWING_METHOD_ENUM), ROW(FINISHING_PRESET_ENUM),
    ROW(FOLD_DEPOSIT_ENUM), ROW(FOLD_DIRECTION_ENUM), ROW(FONT_NAME_ENUM), ROW(FORMAT_ID_ENUM),
    ROW(IMAGE_PRESET_ENUM), ROW(JOB_PRESET_ENUM), ROW(LAYOUT_PRESET_ENUM), ROW(LEGEND_POSITION_ENUM),
    ROW(MEDIA_DEPOSIT_ENUM), ROW(MEDIA_PRESET_ENUM), ROW(MEDIA_SOURCE_ENUM), ROW(MEDIA_TYPE_ENUM),
    ROW(ORIENTATION_ENUM), ROW(PAGEORDER_ENUM), ROW(PIVTRAY_NAMING_ENUM), ROW(PRINTER_MODEL_ENUM),
    ROW(PRINT_AREA_ENUM), ROW(PRINT_CONTENT_ENUM), ROW(PRINT_QUALITY_ENUM), ROW(QJT_MEDIASIZE_SUBKEYWORD_ENUM),
    ROW(QJT_USER_NAME_CONVENTION_ENUM), ROW(RENDERING_INTENT_ENUM), ROW(RES_ENUM), ROW(RGB_PROFILE_ENUM),
    ROW(ROTATION_ENUM), ROW(SCALE_STRATEGY_ENUM), ROW(SOFT_PROOF_MODE_ENUM), ROW(STAMP_BEHAVIOR_ENUM),
    ROW(STAMP_CONTENT_ENUM), ROW(STAMP_FONT_COLOR_ENUM), ROW(STAMP_FONT_SIZE_ENUM), ROW(STAMP_LOCATION_ENUM),
    ROW(STAMP_POSITION_ENUM), ROW(VRT_MEDIA_TYPE_ENUM), ROW(YES_NO_NA_ENUM),
};

// Returns a reference into the static table, so it stays usable for the whole run. A misspelt name
// throws and fails the test, rather than silently testing another enumeration.
const EnumRow& Find(const std::wstring& name)
{
    for (const EnumRow& row : kEnums) {
        // The left side is a std::wstring, so this compares characters, not addresses.
        if (name == row.name)
            return row;
    }
    throw std::runtime_error("no such enumeration");
}

// Returns the message of an invalid-value exception. Other exception types pass through and fail
// the test, and the fallback text can't equal any expected message, so a call that doesn't throw
// also shows up as a mismatch.
std::wstring MessageOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const CLtInvalidValueException& e) {
        return e.GetMessageW();
    }
    return L"<no exception>";
}

} // namespace

TEST(Enumerations, EveryValueConvertsToItsTextAndBack)
{
    // Makes a lost or extra table row visible, since the loops below would simply cover fewer or
    // more enumerations.
    EXPECT_EQ(std::size(kEnums), 47u);
    for (const EnumRow& row : kEnums) {
        std::set<std::wstring> texts;
        for (int v = 0; v < row.count; ++v) {
            const std::wstring text = row.toString(v);
            EXPECT_FALSE(text.empty()) << row.name << " " << v;
            // insert reports false in second when the text is already in the set. Two values
            // sharing a text couldn't both be read back.
            EXPECT_TRUE(texts.insert(text).second) << row.name << " repeats " << text;
            EXPECT_EQ(row.fromString(text.c_str()), v) << row.name << " " << text;
        }
    }
}

// Pins the sizes of selected enumerations. The round trip alone would still pass if a value
// vanished together with its text, because its loop ends at the count.
TEST(Enumerations, CountsAsTheTablesGiveThem)
{
    const std::pair<const wchar_t*, int> counts[] = {
        { L"ALIGNMENT_ENUM", 9 }, { L"MEDIA_TYPE_ENUM", 337 }, { L"VRT_MEDIA_TYPE_ENUM", 14 },
        { L"FORMAT_ID_ENUM", 82 }, { L"IMAGE_PRESET_ENUM", 46 }, { L"PRINT_QUALITY_ENUM", 35 },
        { L"PRINTER_MODEL_ENUM", 71 }, { L"MEDIA_DEPOSIT_ENUM", 12 }, { L"FINISHING_PRESET_ENUM", 13 },
    };
    for (const auto& [name, count] : counts)
        EXPECT_EQ(Find(name).count, count) << name;
}

TEST(Enumerations, ValuesOutsideTheTableFailWithTheNumber)
{
    for (const EnumRow& row : kEnums) {
        // The two nearest numbers outside the range. For MEDIA_TYPE_ENUM with 337 values these are
        // -1 and 337, and the message must show the number in brackets.
        for (int bad : { -1, row.count }) {
            const std::wstring expected = std::wstring(L"Unknown enumeration value for dm::CEnumerations::") + row.name
                + L" [" + std::to_wstring(bad) + L"]";
            EXPECT_EQ(MessageOf([&] { row.toString(bad); }), expected);
        }
    }
}

TEST(Enumerations, TextsAreMatchedWholeAndExactly)
{
    struct Case {
        const wchar_t* enumeration;
        const wchar_t* text;
        int value; // -1: refused
    };
    // Many rows are near misses: TOP is a prefix of TOP_LEFT, SPECIAL_1 of SPECIAL_10, and some
    // differ from a real text just by case or a blank at one end. Others show that a text has its
    // own number in each enumeration: NOT_APPLICABLE is 0, 6, 10, 336 or 70, and
    // PRINT_QUALITY_ENUM knows it while FORMAT_ID_ENUM doesn't.
    const Case cases[] = {
        { L"ALIGNMENT_ENUM", L"TOP", 1 },
        { L"ALIGNMENT_ENUM", L"TOP_LEFT", 0 },
        { L"ALIGNMENT_ENUM", L"top_left", -1 },
        { L"ALIGNMENT_ENUM", L" TOP_LEFT", -1 },
        { L"ALIGNMENT_ENUM", L"TOP_LEFT ", -1 },
        { L"ALIGNMENT_ENUM", L"", -1 },
        { L"YES_NO_NA_ENUM", L"NOT_APPLICABLE", 0 },
        { L"LEGEND_POSITION_ENUM", L"NOT_APPLICABLE", 6 },
        { L"MEDIA_DEPOSIT_ENUM", L"NOT_APPLICABLE", 10 },
        { L"BACK_PANEL_OPTION_ENUM", L"NOT_APPLICABLE", 0 },
        { L"BINDING_ENUM", L"NONE", 0 },
        { L"COLOR_FEEL_ENUM", L"NONE", 1 },
        { L"BACKCHANNEL_PROTOCOL_ENUM", L"NONE", 4 },
        { L"CUT_METHOD_ENUM", L"CUSTOM", 2 },
        { L"JOB_PRESET_ENUM", L"CUSTOM", 3 },
        { L"RES_ENUM", L"RES_200dpi", 1 },
        { L"RES_ENUM", L"RES_200DPI", -1 },
        { L"STAMP_FONT_COLOR_ENUM", L"Dark_Grey", 2 },
        { L"STAMP_FONT_COLOR_ENUM", L"DARK_GREY", -1 },
        { L"QJT_MEDIASIZE_SUBKEYWORD_ENUM", L"USE_width_length", 2 },
        { L"MEDIA_TYPE_ENUM", L"ANY", 0 },
        { L"MEDIA_TYPE_ENUM", L"CUSTOM", 1 },
        { L"MEDIA_TYPE_ENUM", L"CUSTOM_COATED_PAPER", 82 },
        { L"MEDIA_TYPE_ENUM", L"NOT_APPLICABLE", 336 },
        { L"MEDIA_TYPE_ENUM", L"any", -1 },
        { L"MEDIA_TYPE_ENUM", L"ANY ", -1 },
        { L"MEDIA_TYPE_ENUM", L"SPECIAL_1", 314 },
        { L"MEDIA_TYPE_ENUM", L"SPECIAL_10", 323 },
        { L"MEDIA_TYPE_ENUM", L"VELLUM", 8 },
        { L"MEDIA_TYPE_ENUM", L"VELLUM_20lb", 115 },
        { L"MEDIA_TYPE_ENUM", L"VELLUM_20LB", -1 },
        { L"MEDIA_TYPE_ENUM", L"RECYCLED_70_80", 69 },
        { L"MEDIA_TYPE_ENUM", L"CUSTOM2", -1 },
        { L"VRT_MEDIA_TYPE_ENUM", L"RECYCLED_70_80", 13 },
        { L"VRT_MEDIA_TYPE_ENUM", L"CUSTOM2", 12 },
        { L"VRT_MEDIA_TYPE_ENUM", L"CUSTOM", -1 },
        { L"VRT_MEDIA_TYPE_ENUM", L"ANY", -1 },
        { L"FORMAT_ID_ENUM", L"A", 21 },
        { L"FORMAT_ID_ENUM", L"A0", 3 },
        { L"FORMAT_ID_ENUM", L"a0", -1 },
        { L"FORMAT_ID_ENUM", L"USER_DEFINED", 81 },
        { L"FORMAT_ID_ENUM", L"CUSTOM", 2 },
        { L"FORMAT_ID_ENUM", L"NOT_APPLICABLE", -1 },
        { L"IMAGE_PRESET_ENUM", L"CUSTOM", 0 },
        { L"PRINT_QUALITY_ENUM", L"ANY", -1 },
        { L"PRINT_QUALITY_ENUM", L"NOT_APPLICABLE", 0 },
        { L"PRINT_QUALITY_ENUM", L"ips6fine", 28 },
        { L"PRINT_QUALITY_ENUM", L"IPS6FINE", -1 },
        { L"PRINT_QUALITY_ENUM", L"PRINTER_DEFAULT", 34 },
        { L"PRINTER_MODEL_ENUM", L"NOT_APPLICABLE", 70 },
    };
    for (const Case& c : cases) {
        const EnumRow& row = Find(c.enumeration);
        if (c.value >= 0) {
            EXPECT_EQ(row.fromString(c.text), c.value) << c.enumeration << " " << c.text;
        } else {
            // The refused text appears unchanged between the brackets, blanks included: L"
            // TOP_LEFT" gives [ TOP_LEFT] and an empty text gives [].
            const std::wstring expected = std::wstring(L"Unknown enumeration value for dm::CEnumerations::")
                + c.enumeration + L" [" + c.text + L"]";
            EXPECT_EQ(MessageOf([&] { row.fromString(c.text); }), expected);
        }
    }
}

// These pairs are the reason that matching has to respect case: folded to upper case, both texts
// of a pair are identical, and a tolerant lookup could no longer tell the two values apart.
TEST(Enumerations, MediaTypeArticlePairsDifferOnlyInCase)
{
    const EnumRow& media = Find(L"MEDIA_TYPE_ENUM");
    // The first element names the pair type and the remaining braces take it over.
    for (auto [lower, upper] : { std::pair { 41, 157 }, { 45, 167 }, { 96, 163 }, { 100, 158 } }) {
        const std::wstring a = media.toString(lower), b = media.toString(upper);
        EXPECT_NE(a, b);
        EXPECT_EQ(a.size(), b.size());
        std::wstring folded = a;
        for (wchar_t& ch : folded)
            ch = static_cast<wchar_t>(towupper(ch));
        EXPECT_EQ(folded, b) << lower << " " << upper;
        // Each spelling must lead back to its own number, not to whichever of the two is found
        // first.
        EXPECT_EQ(media.fromString(a.c_str()), lower);
        EXPECT_EQ(media.fromString(b.c_str()), upper);
    }
}

// Calls the conversions directly, without the table's lambdas. The first three are the last values
// of their lists: 81 of 82, 34 of 35 and 336 of 337, where an error in a table's length would
// show.
TEST(Enumerations, EdgeTextsOfTheOtherLists)
{
    EXPECT_STREQ(CEnumerations::FORMAT_ID_ENUMToString(CEnumerations::FORMAT_ID_ENUM_USER_DEFINED), L"USER_DEFINED");
    EXPECT_STREQ(CEnumerations::PRINT_QUALITY_ENUMToString(static_cast<CEnumerations::PRINT_QUALITY_ENUM>(34)),
        L"PRINTER_DEFAULT");
    EXPECT_STREQ(CEnumerations::MEDIA_TYPE_ENUMToString(static_cast<CEnumerations::MEDIA_TYPE_ENUM>(336)),
        L"NOT_APPLICABLE");
    EXPECT_STREQ(CEnumerations::MEDIA_SOURCE_ENUMToString(CEnumerations::MEDIA_SOURCE_ENUM_ROLL_3), L"ROLL_3");
    EXPECT_EQ(CEnumerations::MEDIA_SOURCE_ENUMFromString(L"TRAY_3"), 10);
}
