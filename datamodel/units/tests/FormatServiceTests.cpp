/*
 * Checks the table of standard formats and the ways to look one up: by id, portrait text, size,
 * measure and roll width. The stored sizes are compared with each other and with the list printed
 * by libpaper's paperconf, which therefore has to be installed where the tests run. Lookups that
 * return a format throw when nothing matches, while the roll width checks answer with a bool. The
 * last test covers the comparison and arithmetic of FormatSize, on which the size checks rely.
 */
#include "units/ConversionService.h"
#include "units/FormatService.h"

#include "plat/Text.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>

namespace {

// Reduces a size to its width, so that the measure lookups below compare formats by width alone.
struct WidthMeasure : FormatSizeMeasure {
    double Measure(const FormatSize& size) const override { return size.width; }
};

TEST(FormatService, HoldsEveryStandardIdAndNoOther)
{
    // GetFormatByName searches by portrait text, so two formats with the same text would leave one
    // of them unreachable. The insert fails on such a duplicate.
    std::set<std::wstring> portraitTexts;
    for (int id = 3; id <= 80; ++id) {
        const StandardFormat& format = FormatService::GetFormat(id);
        EXPECT_EQ(format.GetId(), id);
        EXPECT_TRUE(portraitTexts.insert(format.GetPortraitText()).second) << id;
        EXPECT_NE(format.GetLandscapeText(), format.GetPortraitText()) << id;
    }
    EXPECT_EQ(portraitTexts.size(), 78u);
    EXPECT_EQ(FormatService::GetFormat(3).GetName(), L"A0");
    // The ids just outside 3 to 80 are the important ones here. 2 and 81 are format ids of custom
    // and user-defined pages and have no entry in this table.
    for (int id : { -1, 0, 1, 2, 81, 110 })
        EXPECT_THROW(FormatService::GetFormat(id), InvalidFormatID) << id;
    EXPECT_STREQ(InvalidFormatID().what(), "Invalid format ID");
}

// The three stored sizes are portrait and describe the same paper, each to within one unit.
TEST(FormatService, StoredSizesAgreeWithEachOther)
{
    for (int id = 3; id <= 80; ++id) {
        const StandardFormat& f = FormatService::GetFormat(id);
        const FormatSize um = f.GetSizeInMicrons();
        const FormatSize hin = f.GetSizeInHundredthInches();
        const FormatSize pt = f.GetSizeInPoints();
        EXPECT_LE(um.width, um.length) << id;
        EXPECT_LE(hin.width, hin.length) << id;
        EXPECT_LE(pt.width, pt.length) << id;
        // A hundredth of an inch is 254 um. The allowance of one unit is needed because the stored
        // values are rounded or cut: 450000 um is 1771.65 units, stored as 1771.
        EXPECT_LE(std::abs(um.width / 254.0 - hin.width), 1.0) << id;
        EXPECT_LE(std::abs(um.length / 254.0 - hin.length), 1.0) << id;
        // MicronToPoint rounds to whole points before the comparison, so the stored value may
        // differ from it by one whole point at most.
        EXPECT_LE(std::abs(ConversionService::MicronToPoint(static_cast<int>(um.width)) - pt.width), 1.0) << id;
        EXPECT_LE(std::abs(ConversionService::MicronToPoint(static_cast<int>(um.length)) - pt.length), 1.0) << id;
    }
    // Stored as listed, not recomputed: a conversion would give 1772 x 2520 and 1276 x 1814.
    const StandardFormat& sra2 = FormatService::GetFormat(42);
    EXPECT_EQ(sra2.GetSizeInHundredthInches(), FormatSize(1771, 2519));
    EXPECT_EQ(sra2.GetSizeInPoints(), FormatSize(1275, 1814));
}

// Sizes in points against libpaper's table, for every format both know.
TEST(FormatService, PointSizesAgreeWithPaperconf)
{
    // The left side is the format id, the right side libpaper's name for the same paper. Formats
    // left out of this map are not compared.
    const std::map<int, std::string> libpaperNames = {
        { 3, "a0" }, { 4, "a1" }, { 5, "a2" }, { 6, "a3" }, { 7, "a4" }, { 8, "b0" }, { 10, "b1" },
        { 12, "b2" }, { 13, "b3" }, { 15, "b4" }, { 17, "esheet" }, { 18, "dsheet" }, { 19, "csheet" },
        { 20, "tabloid" }, { 21, "letter" }, { 22, "archE" }, { 23, "archD" }, { 24, "archC" },
        { 25, "archB" }, { 26, "archA" }, { 73, "c2" }, { 74, "c3" }, { 75, "c4" }, { 76, "legal" },
    };
    std::istringstream listing(plat::test::CaptureShell("paperconf -a -n -s"));
    std::map<std::string, std::pair<double, double>> known;
    std::string name;
    double width = 0;
    double height = 0;
    // Each entry is read as a name, a width and a height separated by white space. The loop ends
    // at the first entry that does not have this form, and later ones are not read.
    while (listing >> name >> width >> height)
        known[name] = { width, height };
    // Without the program the list is empty. Stopping here gives a clear message in place of a
    // failed lookup for the first paper.
    ASSERT_FALSE(known.empty()) << "paperconf (libpaper-utils) gave no paper list";

    for (const auto& [id, paper] : libpaperNames) {
        auto it = known.find(paper);
        // This has to be an ASSERT, because the iterator is dereferenced below.
        ASSERT_NE(it, known.end()) << paper;
        const FormatSize points = FormatService::GetFormat(id).GetSize(PointStrategy());
        EXPECT_LE(std::abs(points.width - it->second.first), 1.0) << paper;
        EXPECT_LE(std::abs(points.length - it->second.second), 1.0) << paper;
    }
}

TEST(FormatService, FindsByPortraitTextOnly)
{
    // The argument must be the complete portrait text, including the size in brackets where the
    // format has one.
    EXPECT_EQ(FormatService::GetFormatByName(L"A0 (841x1189 mm)").GetId(), 3);
    EXPECT_EQ(FormatService::GetFormatByName(L"42\" (42x60 in)").GetId(), 27);
    EXPECT_EQ(FormatService::GetFormatByName(L"430x620 mm").GetId(), 44);
    // In order: the bare name, the landscape text, a different letter case, a trailing blank and
    // empty text. The comparison is exact, so none of them is found.
    for (const wchar_t* text : { L"A0", L"A0 (1189x841 mm)", L"a0 (841x1189 mm)", L"A0 (841x1189 mm) ", L"" })
        EXPECT_THROW(FormatService::GetFormatByName(text), InvalidFormatName) << plat::ToUtf8(text);
    EXPECT_THROW(FormatService::GetFormatByName(nullptr), InvalidFormatName);
}

TEST(FormatService, FindsBySizeWithinTolerance)
{
    // Size and tolerance are in the unit of the strategy passed along, here microns.
    const MicronStrategy microns;
    struct Row {
        FormatSize size;
        FormatSize tolerance;
        int id; // 0: none
    } rows[] = {
        { { 440000, 594000 }, { 0, 0 }, 43 }, // "440mm", ahead of "440x594mm" of the same size
        { { 841100, 1188900 }, { 100, 100 }, 3 },
        { { 841100, 1188900 }, { 0, 0 }, 0 },
        { { 841100, 1189100 }, { 100, 100 }, 3 }, // a difference equal to the tolerance matches
        { { 841101, 1189000 }, { 100, 100 }, 0 },
        { { 1189000, 841000 }, { 100, 100 }, 0 }, // landscape order
        { { 210000, 297000 }, { 0, 0 }, 7 },
    };
    // The tolerance applies to width and length separately and includes its limit: 841100 is 100
    // away from 841000 and matches, 841101 does not.
    for (const Row& row : rows) {
        if (row.id) {
            EXPECT_EQ(FormatService::GetFormatBySize(row.size, microns, row.tolerance).GetId(), row.id);
        } else {
            EXPECT_THROW(FormatService::GetFormatBySize(row.size, microns, row.tolerance), InvalidFormatSize);
        }
    }
    // The same lookup in hundredths of an inch: 850 x 1100 is 8.5 x 11 in.
    EXPECT_EQ(FormatService::GetFormatBySize({ 850, 1100 }, Inch_100_Strategy(), { 0, 0 }).GetId(), 21);
}

TEST(FormatService, FindsByMeasure)
{
    const WidthMeasure width;
    const MicronStrategy microns;
    EXPECT_EQ(FormatService::GetFormatByMeasure(841000, microns, width).GetId(), 3);
    EXPECT_THROW(FormatService::GetFormatByMeasure(1, microns, width), InvalidFormatSize);

    // The result includes the format that was passed in, and the expected order is by ascending
    // id. All three are 440 mm wide.
    std::vector<int> ids;
    for (const StandardFormat* f : FormatService::GetFormatsWithSameMeasure(FormatService::GetFormat(49), microns, width))
        ids.push_back(f->GetId());
    EXPECT_EQ(ids, (std::vector<int> { 43, 49, 50 }));
}

TEST(FormatService, RollWidthsServeFormats)
{
    // A roll may be wider than the format by less than 2000 um, but not narrower: for 841000 the
    // accepted widths run from 841000 to 842999.
    for (int width : { 841000, 841500, 842999 })
        EXPECT_TRUE(FormatService::MatchesWidth(3, width)) << width;
    for (int width : { 840999, 843000, -841000 })
        EXPECT_FALSE(FormatService::MatchesWidth(3, width)) << width;
    EXPECT_THROW(FormatService::MatchesWidth(2, 841000), InvalidFormatID);

    // The width has to match first, then any one of the lengths is enough: id 11 fails with 707000
    // alone but passes when 700000 is also listed. An empty list leaves the width as the sole
    // condition. Ids 38 and 45 both fit the 880000 roll and are told apart by length.
    struct Row {
        int id;
        int width;
        std::vector<int> lengths;
        bool serves;
    } rows[] = {
        { 12, 500000, { 707000 }, true },
        { 11, 500000, { 707000 }, false },
        { 11, 500000, { 600000, 700000 }, true },
        { 12, 500000, {}, true },
        { 13, 500000, { 707000 }, false },
        { 38, 880000, { 1230000 }, true },
        { 45, 880000, { 1230000 }, false },
        { 45, 880000, { 1210000 }, true },
        { 3, 841000, { 1189000 }, true },
    };
    for (const Row& row : rows)
        EXPECT_EQ(FormatService::MatchesRoll(row.id, row.width, row.lengths), row.serves) << row.id << " " << row.width;

    int id = 0;
    EXPECT_TRUE(FormatService::FindFormatForWidth(841000, id));
    EXPECT_EQ(id, 3);
    // The roll is 100 um wider than the 215900 of format 21, which is within the allowance.
    EXPECT_TRUE(FormatService::FindFormatForWidth(216000, id));
    EXPECT_EQ(id, 21);
    // The value -1 is set beforehand to show that a failed search leaves the output argument
    // untouched.
    id = -1;
    EXPECT_FALSE(FormatService::FindFormatForWidth(100000, id));
    EXPECT_EQ(id, -1);
}

TEST(FormatService, BuiltTexts)
{
    const StandardFormat& a = FormatService::GetFormat(21);
    EXPECT_EQ(a.GetPortraitDisplayText(0), L"A (215.9x279.4 mm)");
    EXPECT_EQ(a.GetPortraitDisplayText(1), L"A (8.5x11 in)");
    // Unit 2 gives millimetres, like 0. Landscape swaps the numbers in brackets but keeps the
    // name.
    EXPECT_EQ(a.GetLandscapeDisplayText(2), L"A (279.4x215.9 mm)");
    EXPECT_EQ(a.GetLandscapeDisplayText(1), L"A (11x8.5 in)");
    const StandardFormat& inch42 = FormatService::GetFormat(27);
    EXPECT_EQ(inch42.GetPortraitDisplayText(0), L"42\" (1066.8x1524 mm)");
    EXPECT_EQ(inch42.GetPortraitDisplayText(1), L"42\" (42x60 in)");
    // The bracketed numbers come from the stored size of 1295 x 2197 hundredths, not from the
    // name, so the two can differ.
    EXPECT_EQ(FormatService::GetFormat(65).GetPortraitDisplayText(1), L"13x22 in (12.95x21.97 in)");
    // Landscape texts are stored per format and follow no single rule: format 55 turns the numbers
    // in its name, while 56 keeps "8x10 in" and turns only the millimetres.
    EXPECT_EQ(FormatService::GetFormat(55).GetLandscapeText(), L"8x6 in (203.2x152.4 mm)");
    EXPECT_EQ(FormatService::GetFormat(56).GetLandscapeText(), L"8x10 in (254x203.2 mm)");
    EXPECT_EQ(FormatService::GetFormat(44).GetLandscapeText(), L"620x430 mm");
    EXPECT_EQ(FormatService::GetFormat(3).GetLandscapeText(), L"A0 (1189x841 mm)");
}

TEST(FormatService, GroupsAndStrategies)
{
    EXPECT_EQ(FormatService::GetFormat(55).GetGroup(), 110);
    EXPECT_EQ(FormatService::GetFormat(62).GetGroup(), 110);
    EXPECT_EQ(FormatService::GetFormat(3).GetGroup(), 0);
    EXPECT_EQ(FormatService::GetFormat(80).GetGroup(), 2);

    const StandardFormat& a4 = FormatService::GetFormat(7);
    // DelvoStrategy divides microns by 100, so 210000 x 297000 becomes 2100 x 2970.
    EXPECT_EQ(a4.GetSize(DelvoStrategy()), FormatSize(2100, 2970));
    EXPECT_EQ(a4.GetSize(MicronStrategy()), FormatSize(210000, 297000));
    EXPECT_EQ(FormatService::GetFormat(21).GetSize(Inch_100_Strategy()), FormatSize(850, 1100));
    // Points are read from the table. 841000 um is about 2383.9 points, stored as 2384.
    EXPECT_EQ(FormatService::GetFormat(3).GetSize(PointStrategy()), FormatSize(2384, 3370));
}

// Less and greater need both components to differ in the same direction, and the "or equal" forms
// add only full equality. So {1, 2} and {1, 3} are unordered, and even <= is false. Code must not
// take "not less" to mean "greater or equal", nor sort with these operators.
TEST(FormatSize, ComparesBothComponentsStrictly)
{
    struct Row {
        FormatSize a;
        FormatSize b;
        bool equal, less, greater, lessOrEqual, greaterOrEqual;
    } rows[] = {
        { { 1, 2 }, { 1, 3 }, false, false, false, false, false },
        { { 1, 2 }, { 2, 3 }, false, true, false, true, false },
        { { 2, 3 }, { 1, 2 }, false, false, true, false, true },
        { { 1, 2 }, { 1, 2 }, true, false, false, true, true },
        { { 1, 4 }, { 2, 3 }, false, false, false, false, false },
        { { NAN, 2 }, { NAN, 2 }, false, false, false, false, false },
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.a == r.b, r.equal);
        EXPECT_EQ(r.a < r.b, r.less);
        EXPECT_EQ(r.a > r.b, r.greater);
        EXPECT_EQ(r.a <= r.b, r.lessOrEqual);
        EXPECT_EQ(r.a >= r.b, r.greaterOrEqual);
    }
    EXPECT_EQ(FormatSize(5, 7) - FormatSize(1, 2), FormatSize(4, 5));
    EXPECT_EQ(FormatSize(5, 7) + FormatSize(1, 2), FormatSize(6, 9));
}

} // namespace
