/*
 * Checks the packing of paper numbers at the edges of each range and by round trips. Classify
 * turns the exceptions of GetFormatIndex into an enum, so that all outcomes fit in one table. The
 * round trips combine the algorithm with the DEVMODE size map and FormatService, so they also fail
 * when these tables disagree. The last test covers the search for an unused custom index.
 */
#include "settings/CustomPageSize.h"
#include "units/FormatService.h"
#include "units/PaperSizeAlgorithm.h"

#include "dmtables/DevModeValueMaps.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <typeinfo>

namespace {

// Instance builds its object on first use, so this reference is valid whatever the order of static
// initialization.
const PaperSizeAlgorithm& codec = PaperSizeAlgorithm::Instance();

enum class Kind { Standard, UserDefined, DmPaper, Invalid, Custom };

// When GetFormatIndex throws, the assignment does not take place and formatIndex keeps the
// caller's value.
Kind Classify(std::int16_t number, std::uint16_t& formatIndex)
{
    try {
        formatIndex = codec.GetFormatIndex(number);
        return Kind::Standard;
    } catch (const vexa::UserDefinedIndex&) {
        return Kind::UserDefined;
    } catch (const vexa::DmPaperIndex&) {
        return Kind::DmPaper;
    } catch (const vexa::InvalidIndex&) {
        return Kind::Invalid;
    } catch (const vexa::CustomPaperIndex&) {
        return Kind::Custom;
    }
}

TEST(PaperSizeAlgorithm, ClassifiesTheEdgesOfEachRange)
{
    // 1289 is 0x400 + 265: the mask removes the orientation and 265 - 258 gives format index 7.
    // The rows with 0x400 or 0x800 show that orientation does not change the kind.
    struct Row {
        int number;
        Kind kind;
        std::uint16_t formatIndex;
    } rows[] = {
        { 0, Kind::UserDefined, 0 }, { 256, Kind::UserDefined, 0 }, { 1024, Kind::UserDefined, 0 },
        { 0x800 | 256, Kind::UserDefined, 0 },
        { 1, Kind::DmPaper, 0 }, { 9, Kind::DmPaper, 0 }, { 255, Kind::DmPaper, 0 }, { 0x400 | 255, Kind::DmPaper, 0 },
        { 257, Kind::Invalid, 0 }, { 258, Kind::Invalid, 0 }, { 260, Kind::Invalid, 0 },
        { 261, Kind::Standard, 3 }, { 1289, Kind::Standard, 7 }, { 457, Kind::Standard, 199 },
        { 0x800 | 457, Kind::Standard, 199 },
        { 458, Kind::Custom, 0 }, { 459, Kind::Custom, 0 }, { 1023, Kind::Custom, 0 },
        { 3071, Kind::Custom, 0 }, // 0xBFF: index 1023, landscape
        { 3072, Kind::Invalid, 0 }, { 0x7FFF, Kind::Invalid, 0 },
        { -1, Kind::Custom, 0 },    // 0xFFFF: index 1023
        { -1024, Kind::UserDefined, 0 }, // 0xFC00: index 0
    };
    for (const Row& row : rows) {
        // Reset for each row, since kinds other than Standard are expected to leave it at 0.
        std::uint16_t formatIndex = 0;
        EXPECT_EQ(Classify(static_cast<std::int16_t>(row.number), formatIndex), row.kind) << row.number;
        EXPECT_EQ(formatIndex, row.formatIndex) << row.number;
    }
    EXPECT_THROW(codec.GetIndex(3072), vexa::InvalidIndex);
    EXPECT_EQ(codec.GetIndex(3071), 1023);
    EXPECT_EQ(codec.GetIndex(1289), 265);
    EXPECT_STREQ(vexa::CustomPaperIndex().what(), "The index is a custom paper index.");
}

TEST(PaperSizeAlgorithm, OrientationBits)
{
    // 0x0C05 is 3077, above the limit of 3071, and gives 0. -1 passes the signed limit check and
    // gives both bits.
    struct Row {
        int number;
        std::uint16_t bits;
    } rows[] = {
        { 0x0405, 0x400 }, { 0x0805, 0x800 }, { 0x0005, 0 }, { 0x0C05, 0 }, { 3072, 0 }, { 3071, 0x800 },
        { -1, 0xC00 },
    };
    for (const Row& row : rows)
        EXPECT_EQ(codec.GetOrientationBits(static_cast<std::int16_t>(row.number)), row.bits) << row.number;
    // 7 + 258 is 265, and 0x400 on top makes 1289.
    EXPECT_EQ(codec.MakePaperNumber(7, 0x400), 1289);
    // 65535 + 258 is 65793, which wraps to 257.
    EXPECT_EQ(codec.MakePaperNumber(0xFFFF, 0), 257); // 16-bit arithmetic
    EXPECT_EQ(codec.GetCustomIndex(459), 201);
    // The orientation bit is masked off before 258 is subtracted: 1023 - 258 is 765.
    EXPECT_EQ(codec.GetCustomIndex(0x400 | 1023), 765);
    EXPECT_EQ(codec.GetCustomIndex(3072 + 459), 3072 + 201); // invalid number: the number less 258
}

// Every standard format, every custom index and the user-defined numbers survive the
// trip through a paper number, with each orientation.
TEST(PaperSizeAlgorithm, RoundTripsEveryKind)
{
    // Both bits together are left out, because such numbers start at 3072 and GetIndex refuses
    // them.
    for (std::uint16_t bits : { 0x000, 0x400, 0x800 }) {
        for (int id = 3; id <= 80; ++id) {
            const auto number = DevModeMediaSizeMap().FindForward(id);
            if (!number) {
                EXPECT_EQ(id, 50) << "only \"440x594mm\" has no DEVMODE number";
                continue;
            }
            // The map gives the format index for the id, and MakePaperNumber adds the offset and
            // the orientation. The way back runs through GetFormatIndex and the reverse lookup.
            const std::uint16_t paper = codec.MakePaperNumber(static_cast<std::uint16_t>(*number), bits);
            const auto back = DevModeMediaSizeMap().FindReverse(codec.GetFormatIndex(static_cast<std::int16_t>(paper)));
            // An ASSERT is needed because the optional is dereferenced next.
            ASSERT_TRUE(back.has_value()) << id;
            EXPECT_EQ(*back, id);
            EXPECT_EQ(codec.GetOrientationBits(static_cast<std::int16_t>(paper)), bits);
            EXPECT_NO_THROW(FormatService::GetFormat(*back));
        }
        // The custom range fills the index field to its end: 201 becomes 459 and 765 becomes 1023.
        // A higher index would run into the orientation bits.
        for (std::uint16_t index = PaperSizeAlgorithm::kFirstCustomIndex; index <= PaperSizeAlgorithm::kLastCustomIndex;
             ++index) {
            const std::uint16_t paper = codec.MakePaperNumber(index, bits);
            EXPECT_THROW(codec.GetFormatIndex(static_cast<std::int16_t>(paper)), vexa::CustomPaperIndex) << index;
            EXPECT_EQ(codec.GetCustomIndex(paper), index);
            EXPECT_EQ(codec.GetOrientationBits(static_cast<std::int16_t>(paper)), bits);
        }
        // These two are raw index fields without the offset of 258, so they are combined with the
        // bits directly and not through MakePaperNumber.
        for (std::uint16_t index : { 0, 256 })
            EXPECT_THROW(codec.GetFormatIndex(static_cast<std::int16_t>(index | bits)), vexa::UserDefinedIndex);
    }
}

TEST(PaperSizeAlgorithm, FirstFreeCustomIndex)
{
    auto firstFree = [](std::initializer_list<std::uint16_t> indexes) {
        std::map<std::wstring, std::unique_ptr<vexa::CustomPageSize>> pages;
        int n = 0;
        for (std::uint16_t index : indexes) {
            // The counter makes the names unique. With equal names a later page would replace an
            // earlier one, and { 0, 0 } would test a single page.
            const std::wstring name = L"page " + std::to_wstring(n++);
            pages[name] = std::make_unique<vexa::CustomPageSize>(name.c_str(), 1000.0, 2000.0, index);
        }
        return codec.GetFirstFreeCustomIndex(pages);
    };
    EXPECT_EQ(firstFree({}), 201);
    EXPECT_EQ(firstFree({ 0, 0 }), 201);
    EXPECT_EQ(firstFree({ 201, 203 }), 202);
    // The order of the pages does not matter, and the lowest gap wins.
    EXPECT_EQ(firstFree({ 203, 201, 202 }), 204);
    // Indexes outside 201 to 765 take no slot.
    EXPECT_EQ(firstFree({ 200, 766, 1000 }), 201);

    std::vector<std::uint16_t> all;
    for (std::uint16_t index = 201; index <= 765; ++index)
        all.push_back(index);
    // A full range gives 766, one past the last valid index.
    EXPECT_EQ(codec.FirstFreeCustomIndex(all), 766);
    // Position 100 holds 201 + 100 = 301, which becomes the only gap.
    all.erase(all.begin() + 100);
    EXPECT_EQ(codec.FirstFreeCustomIndex(all), 301);
}

} // namespace
