// The skin colour table, the font table and the high-contrast mapping, key by key.
#include "toolkit/graphics/DisplayElements.h"
#include "toolkit/graphics/SkinTables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// One question to the skin table and the answer it must give: element, draw state and mouse state
// go in, a colour comes out. The table test walks these rows in turn, so a new skin rule is
// covered by adding a row.
struct ColourCase {
    unsigned element;
    unsigned state;
    // Runs from 0 to 3 in these rows. 0 is the pointer over the element, and 2 is the value used
    // for most plain lookups.
    int mouse;
    // Red sits in the low byte, so pure red is 0x0000FF. A real colour fits in 24 bits, which
    // keeps white, 0xFFFFFF, distinct from 0xFFFFFFFF, the answer for a key the skin does not
    // have.
    std::uint32_t colour;
};

// Rows of the skin table.
// clang-format off
constexpr ColourCase kColours[] = {
    { 0, 1, 2, 0x5F2B00 }, { 0, 0, 2, 0x8A603B }, { 0, 7, 3, 0x8A603B },
    { 1, 1, 0, 0x2E0000 }, { 1, 5, 2, 0x7D6754 },
    { 2, 1, 2, 0xFFFFFF }, { 2, 3, 2, 0xE6F1F2 },
    { 3, 1, 2, 0xEAD7C8 }, { 3, 0, 2, 0xC3AD95 },
    { 4, 0, 0, 0x5BA6A6 }, { 94, 9, 3, 0x5BA6A6 },
    { 5, 1, 2, 0xD1CFC6 }, { 86, 0, 0, 0xD1CFC6 },
    { 7, 1, 2, 0x81D6FE }, { 0x80000038, 4, 3, 0x81D6FE },
    { 8, 1, 0, 0x788F91 }, { 8, 5, 1, 0x123939 }, { 8, 5, 2, 0x123939 }, { 8, 2, 0, 0xCDCECF },
    { 9, 1, 0, 0xAECDAC }, { 9, 5, 1, 0xB89B78 }, { 9, 5, 2, 0xB89B78 }, { 9, 5, 0, 0xAECDAC }, { 9, 0, 2, 0xF2EEDA },
    { 10, 1, 0, 0xB59267 }, { 13, 5, 3, 0x877055 }, { 13, 0, 0, 0xCDCECF },
    { 11, 1, 0, 0x877055 }, { 11, 2, 2, 0xCDCECF }, { 11, 0, 2, 0xCDCECF },
    { 55, 1, 2, 0x123939 }, { 55, 3, 2, 0xCDCECF },
    { 12, 1, 3, 0xD1760B }, { 12, 5, 0, 0xD1760B }, { 12, 5, 2, 0x5F2B00 }, { 12, 0, 2, 0xB89B78 },
    { 14, 6, 2, 0xD0C9BD }, { 14, 1, 2, 0x5BA6A6 },
    { 15, 1, 2, 0x5E4B3B }, { 102, 0, 0, 0x5E4B3B },
    { 16, 0, 3, 0xA5947B }, { 16, 4, 2, 0xCAE3DF }, { 16, 1, 3, 0xA5947B }, { 16, 1, 2, 0x5F2B00 },
    { 17, 0, 3, 0x5F2B00 }, { 17, 0, 2, 0xCAE3DF }, { 17, 1, 3, 0x5F2B00 }, { 17, 1, 2, 0xA5947B },
    { 18, 0, 2, 0x7E9999 }, { 60, 1, 2, 0x5F2B00 },
    { 22, 4, 2, 0x988779 }, { 22, 1, 2, 0x5F2B00 }, { 120, 5, 0, 0x5F2B00 },
    { 21, 0, 2, 0x5F2B00 }, { 97, 1, 0, 0x5F2B00 },
    { 24, 0, 2, 0xB8B8B8 }, { 24, 3, 2, 0x0000FF }, { 24, 1, 2, 0x5F2B00 },
    { 25, 1, 2, 0xBFB6A2 }, { 38, 0, 0, 0xBFB6A2 },
    { 27, 1, 2, 0x877055 }, { 118, 0, 3, 0x877055 },
    { 29, 0, 0, 0x988779 }, { 32, 1, 0, 0xD1760B }, { 32, 1, 2, 0x5F2B00 },
    { 30, 1, 0, 0xD1CFC6 }, { 33, 1, 2, 0xEDF0EF },
    { 34, 0, 2, 0xCDCECF }, { 36, 1, 2, 0x5F2B00 },
    { 35, 4, 2, 0xCDCECF }, { 35, 1, 2, 0x26CF6D }, { 37, 5, 2, 0xFCFEFF }, { 37, 2, 2, 0x5F2B00 },
    { 40, 1, 3, 0xB89B78 }, { 40, 1, 2, 0x4BCDCD }, { 41, 1, 3, 0x4BCDCD }, { 41, 1, 0, 0xB89B78 },
    { 44, 1, 0, 0xD1A572 }, { 44, 1, 2, 0x877055 },
    { 46, 1, 2, 0x5F2B00 }, { 46, 5, 2, 0x6EDBDB }, { 46, 5, 3, 0x5F2B00 }, { 46, 0, 2, 0x6EDBDB },
    { 47, 1, 0, 0x5F2B00 }, { 47, 5, 1, 0x123939 }, { 47, 5, 0, 0x5F2B00 }, { 47, 2, 2, 0x7E9999 },
    { 48, 5, 2, 0xB89B78 }, { 49, 1, 2, 0xE5DBCA },
    { 52, 1, 2, 0xEDF0EF }, { 52, 0, 2, 0x877055 },
    { 53, 1, 2, 0xD1760B }, { 53, 0, 3, 0x877055 }, { 53, 0, 0, 0xD1760B },
    { 54, 1, 2, 0xDBDBDB }, { 56, 1, 2, 0xEDF0EF }, { 58, 1, 2, 0xF2F4F2 },
    { 65, 1, 1, 0xD1CFC6 }, { 65, 1, 0, 0xBFB6A2 }, { 66, 1, 2, 0xBFB6A2 }, { 66, 1, 3, 0xA5947B },
    { 67, 2, 2, 0x988779 }, { 67, 5, 3, 0x877055 }, { 67, 0, 2, 0xBFB6A2 },
    { 68, 1, 2, 0xFCFEFF }, { 99, 0, 0, 0xFCFEFF }, { 69, 1, 2, 0xF3F1E7 }, { 70, 1, 2, 0xDEE0D2 },
    { 72, 1, 2, 0x4BCDCD }, { 73, 1, 2, 0xB89B78 },
    { 74, 1, 2, 0x877055 }, { 74, 1, 0, 0xD1A572 }, { 75, 1, 3, 0xD1CFC6 }, { 75, 1, 0, 0xDEE0E0 },
    { 76, 1, 2, 0x000000 }, { 100, 0, 0, 0x000000 },
    { 79, 1, 2, 0xD6F0EC }, { 79, 1, 3, 0x788F91 }, { 80, 1, 2, 0x123939 }, { 80, 1, 0, 0x877055 },
    { 81, 1, 2, 0x988779 }, { 81, 1, 3, 0xB59267 },
    { 82, 4, 0, 0xEDF0EF }, { 82, 1, 2, 0x5BA6A6 }, { 82, 5, 2, 0xEDF0EF }, { 82, 5, 3, 0x5BA6A6 },
    { 83, 0, 2, 0x7E9999 }, { 83, 0, 0, 0xD1760B }, { 83, 1, 3, 0x000000 }, { 83, 1, 0, 0xD1760B },
    { 84, 0, 2, 0x7E9999 }, { 84, 4, 2, 0x000000 },
    { 87, 1, 2, 0x988779 }, { 92, 1, 2, 0xEDF0EF }, { 92, 1, 0, 0xBFB6A2 }, { 93, 1, 3, 0xA5947B },
    { 95, 1, 2, 0x7BE5E5 }, { 95, 1, 0, 0xB89B78 }, { 98, 1, 2, 0x62C4C4 },
    { 103, 1, 2, 0xFFE6C6 }, { 103, 0, 2, 0xEDF0EF }, { 104, 1, 0, 0xB89B78 }, { 104, 0, 2, 0xEDF0EF },
    { 104, 0, 0, 0xB89B78 },
    { 114, 1, 2, 0x26CF6D }, { 115, 1, 2, 0x2117EC }, { 116, 0, 0, 0x2117EC },
    { 121, 1, 2, 0xEDF0EF }, { 121, 1, 3, 0x877055 },
    { 0x80000001, 1, 2, 0xE3ECEC }, { 0x80000002, 1, 2, 0xEDF0EF }, { 0x80000003, 1, 2, 0xD6F0EC },
    { 0x80000004, 1, 2, 0xF2EEDA }, { 0x80000005, 1, 2, 0x81D6FE },
    { 0x80000006, 1, 2, 0xD1CFC6 }, { 0x80000006, 5, 0, 0xFCFEFF }, { 0x80000006, 5, 3, 0xD1CFC6 },
    { 0x80000006, 5, 2, 0xE6F1F2 }, { 0x80000006, 0, 2, 0xE3ECEC },
    { 0x80000007, 5, 2, 0xFAF2E1 }, { 0x80000007, 0, 2, 0xF2EEDA },
    { 0x80000008, 1, 2, 0x79C7EE }, { 0x80000008, 5, 0, 0x99D8F7 }, { 0x80000008, 5, 2, 0x8AD0F3 },
    { 0x80000009, 6, 2, 0xF0EACC }, { 0x80000009, 7, 2, 0x81D6FE }, { 0x80000009, 8, 2, 0x82E6BE },
    { 0x80000009, 9, 2, 0xBEF5EA }, { 0x80000009, 1, 2, 0x6EDBDB },
    { 0x8000000B, 1, 2, 0xFCFEFF },
    { 0x8000000C, 0, 2, 0xEDF0EF }, { 0x8000000C, 1, 0, 0xFFE6C6 }, { 0x8000000C, 5, 3, 0xFFDDB0 },
    { 0x8000000C, 1, 2, 0xF3F1E7 }, { 0x8000000C, 2, 0, 0x95E6B7 }, { 0x8000000C, 2, 3, 0x81E6AB },
    { 0x8000000C, 2, 2, 0xACF3DC }, { 0x8000001D, 3, 0, 0x5ECBFE }, { 0x8000001D, 3, 3, 0x32BBF9 },
    { 0x8000001D, 3, 2, 0x81D6FE }, { 0x8000000C, 6, 2, 0xFFFFFFFF },
    { 0x8000000D, 3, 2, 0x5ECBFE }, { 0x8000000D, 1, 2, 0xEDF0EF },
    { 0x8000000E, 4, 2, 0xDEE0E0 }, { 0x8000000E, 1, 2, 0xFCFEFF },
    { 0x8000000F, 1, 0, 0xF7F8F8 }, { 0x80000011, 1, 2, 0xEDF0EF },
    { 0x80000012, 0, 2, 0xCDCECF }, { 0x80000013, 1, 2, 0xFCFEFF },
    { 0x80000014, 1, 0, 0xFFDDB0 }, { 0x80000014, 1, 2, 0xFFE6C6 }, { 0x80000014, 0, 0, 0xF2EEDA },
    { 0x80000014, 0, 3, 0xFFDDB0 }, { 0x80000014, 0, 2, 0xFCFEFF },
    { 0x80000015, 1, 2, 0xF2F4F2 }, { 0x80000015, 1, 3, 0xD1CFC6 }, { 0x80000015, 1, 0, 0xFCFEFF },
    { 0x80000016, 1, 2, 0xFCFEFF },
    { 0x80000017, 1, 2, 0x62C4C4 }, { 0x80000017, 5, 0, 0xD6F0EC }, { 0x80000017, 5, 2, 0x6EDBDB },
    { 0x80000018, 5, 0, 0xFCFEFF }, { 0x80000018, 5, 3, 0xDBDBDB }, { 0x80000018, 1, 0, 0xF2F4F2 },
    { 0x80000019, 1, 2, 0xCAE3DF },
    { 0x8000001A, 1, 2, 0xEDF0EF }, { 0x8000001A, 0, 3, 0xDDD5CA }, { 0x8000001A, 0, 0, 0xF2EEDA },
    { 0x8000001B, 1, 2, 0xEDF0EF }, { 0x8000001C, 1, 2, 0xF2F4F2 }, { 0x8000001E, 1, 2, 0x81D6FE },
    { 0x8000001F, 1, 2, 0x32BBF9 }, { 0x80000037, 1, 2, 0x32BBF9 },
    { 0x80000020, 1, 2, 0xF3F1E7 }, { 0x8000003D, 1, 0, 0xF7F8F8 },
    { 0x80000021, 1, 2, 0xF3F1E7 },
    { 0x80000022, 1, 2, 0xF7F8F8 }, { 0x80000022, 2, 2, 0xC9ECD6 }, { 0x80000022, 0, 2, 0xF3F1E7 },
    { 0x80000023, 1, 2, 0xFCFEFF }, { 0x80000024, 1, 2, 0xF2F4F2 }, { 0x80000025, 1, 2, 0xDEE0E0 },
    { 0x80000026, 1, 2, 0xFCFEFF }, { 0x80000027, 1, 2, 0xFCFEFF },
    { 0x80000028, 1, 2, 0xD6F0EC }, { 0x80000028, 1, 0, 0xFCFEFF },
    { 0x80000029, 4, 0, 0xDEE0E0 }, { 0x80000029, 1, 0, 0xFFE6C6 }, { 0x80000029, 1, 2, 0xFCFEFF },
    { 0x8000002A, 0, 2, 0xD0E8EC }, { 0x8000002A, 1, 0, 0xFFDDB0 }, { 0x8000002A, 1, 2, 0xFFE6C6 },
    { 0x8000002A, 5, 0, 0xF2EEDA }, { 0x8000002A, 5, 2, 0xFCFEFF }, { 0x8000002A, 2, 2, 0xFCFEFF },
    { 0x8000002B, 1, 3, 0xD1CFC6 }, { 0x8000002B, 1, 2, 0xDBDBDB }, { 0x8000002B, 5, 2, 0xEDF0EF },
    { 0x8000002B, 5, 0, 0xFCFEFF }, { 0x8000002B, 0, 2, 0xEDF0EF },
    { 0x8000002C, 1, 3, 0xFFE6C6 }, { 0x8000002C, 1, 2, 0xFFDDB0 }, { 0x8000002C, 5, 0, 0xF2EEDA },
    { 0x8000002C, 5, 2, 0xEDF0EF },
    { 0x8000002D, 1, 2, 0xF2F4F2 }, { 0x8000002E, 1, 2, 0xFFFFFF }, { 0x8000002F, 1, 2, 0xA0FFFF },
    { 0x80000030, 1, 2, 0x81E6AB }, { 0x80000031, 1, 2, 0xEDF0EF }, { 0x80000031, 1, 0, 0xF7F8F8 },
    { 0x80000032, 1, 2, 0xEDF0EF }, { 0x80000033, 1, 2, 0xF2F4F2 },
    { 0x80000034, 1, 2, 0x7BE5E5 }, { 0x80000034, 1, 0, 0xFFE6C6 },
    { 0x80000035, 1, 2, 0xFCFEFF }, { 0x80000035, 1, 3, 0xFFE6C6 },
    { 0x80000036, 0, 2, 0xEDF0EF }, { 0x80000036, 4, 2, 0xFCFEFF },
    { 0x80000039, 1, 2, 0xFFE6C6 }, { 0x80000039, 0, 2, 0xEDF0EF },
    { 0x8000003A, 1, 2, 0xDBDBDB }, { 0x8000003A, 0, 3, 0xDBDBDB }, { 0x8000003A, 0, 2, 0xEDF0EF },
    { 0x8000003B, 1, 2, 0x5F2B00 }, { 0x8000003B, 0, 2, 0x8A613B },
    { 0x8000003C, 1, 2, 0xF3F1E7 },
    // Not in the skin.
    { 23, 1, 2, 0xFFFFFFFF }, { 91, 1, 2, 0xFFFFFFFF }, { 96, 1, 2, 0xFFFFFFFF }, { 105, 1, 2, 0xFFFFFFFF },
    { 113, 0, 0, 0xFFFFFFFF }, { 122, 1, 2, 0xFFFFFFFF }, { 0x80000000, 1, 2, 0xFFFFFFFF },
    { 0x8000000A, 1, 2, 0xFFFFFFFF }, { 0x8000003E, 1, 2, 0xFFFFFFFF }, { 0xFFFFFFFF, 1, 2, 0xFFFFFFFF },
};
// clang-format on

TEST(ToolkitSkin, ColourTableAnswersEveryRule)
{
    // EXPECT rather than ASSERT lets the loop go on after a wrong row, so one run lists each
    // mismatch. std::hex stays on for the rest of the message, but state and mouse are below 10
    // and read the same either way.
    for (const ColourCase& c : kColours)
        EXPECT_EQ(GetColorFromResource(c.element, c.state, c.mouse), c.colour)
            << std::hex << "element 0x" << c.element << " state " << c.state << " mouse " << c.mouse;
}

// The rules that name mouse state 0 (the pointer over the element) alone: every other mouse
// state, 1 included, takes the rule's other value.
TEST(ToolkitSkin, OnlyMouseStateZeroIsHover)
{
    // Stands for the cross product of its two lists. The first rule, five elements by two states,
    // gives ten combinations to test.
    struct Rule {
        std::vector<unsigned> elements, states;
    };
    // Despite its name this is a selection of states: 4, 7, 8 and 9 are not in it.
    const std::vector<unsigned> any { 0, 1, 2, 3, 5, 6 };
    // Only the keys are listed, no colours. The expected colours live in kColours, and this test
    // compares the table's answers with each other, so a changed shade needs no edit here as long
    // as hover still differs.
    const Rule rules[] = {
        { { 8, 10, 11, 13, 55 }, { 1, 5 } },
        { { 12 }, { 5 } },
        { { 29, 32 }, { 1, 2, 3, 5 } },
        { { 30, 33, 44, 0x8000000F, 0x80000011 }, any },
        { { 0x80000006, 0x80000007, 0x80000008, 0x80000017, 0x80000018, 0x8000002C }, { 5 } },
        { { 0x8000000C, 0x8000001D }, { 1, 2, 3, 5 } },
        { { 0x80000014 }, any },
        { { 0x80000029 }, { 1, 2, 3, 5 } },
        { { 0x8000002A }, { 1, 5 } },
    };
    // Mouse state 3 is not asked, since some of these elements have a third colour for it:
    // 0x8000001D in state 3 answers 0x5ECBFE for mouse 0, 0x32BBF9 for mouse 3 and 0x81D6FE for
    // mouse 2.
    for (const Rule& rule : rules)
        for (unsigned e : rule.elements)
            for (unsigned s : rule.states) {
                // Mouse 1 must fall on the same side of the rule as mouse 2. For element 12 in
                // state 5 both have to give 0x5F2B00.
                EXPECT_EQ(GetColorFromResource(e, s, 1), GetColorFromResource(e, s, 2))
                    << std::hex << "element 0x" << e << " state " << s;
                // Without this second half a table that ignored the mouse would pass. Element 12
                // in state 5 answers 0xD1760B for mouse 0, which must differ from its mouse 1
                // colour.
                EXPECT_NE(GetColorFromResource(e, s, 0), GetColorFromResource(e, s, 1))
                    << std::hex << "element 0x" << e << " state " << s;
            }
}

// States which ids the colour table answers, written apart from the table so that the sweep below
// has something independent to compare with. It accepts 110 ids in the low range and 60 in the
// high one. Adding an element to the skin, or dropping one, means changing this function too.
bool Covered(unsigned id)
{
    // The id is unsigned, so no lower bound is needed. The gaps are three single ids and the nine
    // from 105 to 113.
    if (id <= 121)
        return id != 23 && id != 91 && id != 96 && !(id >= 105 && id <= 113);
    // Ids from 122 up to 0x80000000 also reach this line and fail its first comparison. The
    // comparison has to stay unsigned, because as signed numbers the high ids would be negative.
    return id >= 0x80000001 && id <= 0x8000003D && id != 0x8000000A;
}

// Asks 196 ids in 10 draw states and 4 mouse states, 7840 lookups, and tests only whether a colour
// comes back. The exact shades are the business of kColours.
TEST(ToolkitSkin, EveryCoveredIdAnswersInEveryStateAndNoOtherDoes)
{
    // Shared by the two id ranges below, which lie too far apart for one loop.
    auto check = [](unsigned id) {
        for (unsigned state = 0; state <= 9; ++state)
            for (int mouse = 0; mouse <= 3; ++mouse) {
                // Kept unsigned and 32 bits wide, so that the no-colour answer stays the largest
                // possible value and the upper bound below can tell it from a colour.
                std::uint32_t c = GetColorFromResource(id, state, mouse);
                // These two elements are covered but have colours only for states 0 to 5. In
                // states 6 to 9 they must answer as if they were not in the skin; kColours holds
                // one such row, 0x8000000C in state 6.
                bool hole = (id == 0x8000000C || id == 0x8000001D) && state > 5;
                if (Covered(id) && !hole) {
                    // Any 24-bit value passes, black and white included, while 0xFFFFFFFF is far
                    // above the limit.
                    EXPECT_LE(c, 0xFFFFFFu) << std::hex << id << " " << state << " " << mouse;
                } else {
                    EXPECT_EQ(c, 0xFFFFFFFFu) << std::hex << id << " " << state << " " << mouse;
                }
            }
    };
    // Runs past the last low id, 121, so that 122 to 130 prove the range ends there.
    for (unsigned id = 0; id <= 130; ++id)
        check(id);
    // Starts one id before the first high element and ends three after the last, 0x8000003D, to
    // test both edges.
    for (unsigned id = 0x80000000; id <= 0x80000040; ++id)
        check(id);
}

// Guards against a second element turning pure red at mouse state 2. The one that may is element
// 24 in state 3, which has its own row in kColours; the high ids are not searched.
TEST(ToolkitSkin, OnlyOneElementStateIsPureRed)
{
    // Counts element and state pairs, not elements, so a single element that was red in two states
    // would give 2 and fail.
    int reds = 0;
    // The loop passes over the gaps in the id range too. They do no harm, because they answer
    // 0xFFFFFFFF and add 0 to the count.
    for (unsigned id = 0; id <= 121; ++id)
        for (unsigned state = 0; state <= 9; ++state)
            reds += GetColorFromResource(id, state, 2) == 0x0000FF;
    EXPECT_EQ(reds, 1);
}

// One question to the font table with the size and style it must give. Face and unit have no
// field, because the test expects the same ones from each row.
struct FontCase {
    unsigned element;
    int state;
    int mouse;
    // Picks among several fonts of one element in the same state. Element 3 in state 1 has size 16
    // and style 1 for selector 4, but size 17 and style 0 for selector 11.
    int selector;
    float size;
    int style;
};

// At 96 dpi m(n) is n.
constexpr FontCase kFonts[] = {
    { 2, 1, 2, 4, 21, 1 },   { 2, 1, 2, 10, 21, 1 },  { 3, 1, 2, 4, 16, 1 },   { 3, 1, 2, 11, 17, 0 },
    { 22, 1, 2, 4, 11, 0 },  { 22, 1, 2, 18, 12, 0 }, { 15, 1, 2, 4, 12, 1 },  { 15, 1, 2, 10, 13, 0 },
    { 20, 1, 2, 4, 24, 1 },  { 23, 1, 2, 4, 11, 1 },  { 32, 1, 0, 4, 11, 3 },  { 32, 1, 2, 4, 11, 0 },
    { 44, 1, 1, 10, 12, 0 }, { 42, 1, 2, 4, 11, 0 },  { 42, 1, 2, 10, 13, 0 }, { 48, 1, 2, 4, 8, 1 },
    { 48, 1, 2, 18, 9, 0 },  { 53, 1, 2, 4, 11, 1 },  { 53, 0, 2, 4, 11, 0 },  { 53, 1, 2, 10, 12, 0 },
    { 54, 1, 2, 10, 9, 0 },  { 74, 1, 2, 4, 11, 1 },  { 102, 1, 2, 11, 12, 0 }, { 91, 1, 2, 4, 14, 0 },
    { 91, 1, 2, 18, 15, 0 }, { 120, 0, 0, 4, 11, 0 },
};

// The font table does not cover the same ids as the colour table: elements 23 and 91 have fonts
// here although the skin has no colour for them.
TEST(ToolkitSkin, FontTablePerSelector)
{
    // The buffer and the outputs are declared inside the loop, so no row can pass on values left
    // by the row before it.
    for (const FontCase& c : kFonts) {
        wchar_t face[32];
        // No row expects -1, so an output the call leaves unwritten shows up as a failure. The
        // same holds for unit and style.
        float size = -1;
        int unit = -1, style = -1;
        // The 32 is the buffer's length in characters, terminator included, not in bytes.
        qelan::DefaultFontTable(c.element, c.state, c.mouse, c.selector, face, 32, &size, &unit, &style);
        // The string is built up to the terminator, so this also relies on the call ending the
        // name inside the buffer.
        EXPECT_EQ(std::wstring(face), L"Tahoma") << c.element;
        EXPECT_FLOAT_EQ(size, c.size) << c.element << " selector " << c.selector;
        EXPECT_EQ(unit, 0) << c.element;
        EXPECT_EQ(style, c.style) << c.element << " selector " << c.selector;
    }
}

// Two edge cases share one buffer: an element without a font entry, then a name longer than the
// room given for it.
TEST(ToolkitSkin, FontWithoutEntryAndShortFaceBuffer)
{
    wchar_t face[8];
    // Filled with a letter first, so that zeros found afterwards must come from the call.
    std::fill(std::begin(face), std::end(face), L'x');
    float size = -1;
    int unit = -1, style = -1;
    qelan::DefaultFontTable(0x80000001, 1, 2, 4, face, 8, &size, &unit, &style);
    // The explicit length makes the comparison cover all eight characters. Built without it, the
    // string would stop at the first zero and the rest of the buffer would go untested.
    EXPECT_EQ(std::wstring(face, 8), std::wstring(8, L'\0'));
    EXPECT_EQ(size, 0);
    EXPECT_EQ(style, 0);
    // Tells the call that only four characters are free although the array has eight. The six
    // letters of the name are cut to three, leaving one place for the terminator.
    qelan::DefaultFontTable(22, 1, 2, 4, face, 4, &size, &unit, &style);
    EXPECT_EQ(std::wstring(face), L"Tah"); // truncated to the buffer less one
}

// One question to the high-contrast mapping: an element in a draw and mouse state, and the system
// colour index that must stand in for its skin colour.
struct IndexCase {
    unsigned element;
    int state;
    int mouse;
    // Rows whose element has no role in the map expect 0.
    int index;
};

// Grouped by role, with the role at the end of the line. The text rows show the order of the
// tests: element 2 in state 0 gives 17, grey text, even with mouse 0, so being disabled wins over
// hover. In state 5 the mouse decides, 14 for mouse 0 and 8 for mouse 2.
constexpr IndexCase kIndexes[] = {
    { 4, 1, 2, 13 },  { 4, 0, 2, 5 },   { 4, 0, 0, 13 },  { 4, 0, 3, 13 },         // background
    { 31, 4, 0, 17 }, { 22, 1, 2, 8 },  { 22, 1, 0, 8 },                           // static text
    { 2, 1, 2, 14 },  { 2, 0, 0, 17 },  { 2, 5, 0, 14 },  { 2, 5, 2, 8 },          // text
    { 5, 1, 0, 8 },   { 121, 1, 3, 8 },                                            // border
    { 0x80000002, 1, 0, 5 }, { 14, 1, 3, 5 },                                      // static background
    { 1, 1, 2, 2 },   { 0x8000003B, 0, 2, 3 },                                     // main frame background
    { 0, 0, 2, 11 },  { 0, 0, 3, 6 },                                              // main frame border
    { 118, 0, 2, 20 }, { 118, 1, 2, 20 },                                          // focus border
    { 20, 1, 2, 0 },  { 122, 1, 2, 0 },  { 0x8000003E, 1, 0, 0 },                  // no entry
};

// Checks the mapping in two ways: the index chosen for sample rows, and which ids have a role at
// all.
TEST(ToolkitSkin, HighContrastIndexes)
{
    // Built once and only read afterwards, so the order of the rows does not matter.
    auto map = qelan::BuildDisplayElementMap();
    for (const IndexCase& c : kIndexes)
        EXPECT_EQ(qelan::SystemColorIndex(*map, c.element, c.state, c.mouse), c.index)
            << std::hex << c.element << std::dec << " " << c.state << " " << c.mouse;
    // Every skin id but 20 has a role.
    for (unsigned id = 0; id <= 121; ++id)
        EXPECT_EQ(map->count(id), id == 20 ? 0u : 1u) << id;
    // The map reaches further than the colour table. 0x8000000A has a role here though the skin
    // gives it no colour, just like 23, 91, 96 and 105 to 113 in the low range.
    for (unsigned id = 0x80000001; id <= 0x8000003D; ++id)
        EXPECT_EQ(map->count(id), 1u) << std::hex << id;
}

// Each element class with its own strategy: the normal index, the alternate one (draw state 1 or
// mouse state 0 or 3) where the kind has one, and grey text while a text is disabled.
TEST(ToolkitSkin, EachDisplayElementClassPicksItsIndexes)
{
    using namespace qelan;
    // The unique_ptr makes a row movable but not copyable, which is why the loop below takes the
    // rows by reference.
    struct Row {
        const char* kind;
        std::unique_ptr<WindowsDisplayElementFactoryBase> factory;
        // A kind without an alternate repeats its normal index, and a kind that ignores the
        // disabled state repeats it in the last column.
        int normal, alternate, disabled;
    };
    // The base class pointer lets one loop drive all eight element classes. Four of them have an
    // alternate of their own: background, main frame background, main frame border and text. Only
    // text and static text change when disabled, both to 17.
    Row rows[] = {
        { "background", std::make_unique<WindowsDisplayElementFactory<WindowsBackgroundDisplayElement>>(), 5, 13, 5 },
        { "main frame background",
            std::make_unique<WindowsDisplayElementFactory<WindowsMainFrameBackgroundDisplayElement>>(), 3, 2, 3 },
        { "static background", std::make_unique<WindowsDisplayElementFactory<WindowsStaticBackgroundDisplayElement>>(),
            5, 5, 5 },
        { "border", std::make_unique<WindowsDisplayElementFactory<WindowsBorderDisplayElement>>(), 8, 8, 8 },
        { "focus border", std::make_unique<WindowsDisplayElementFactory<WindowsFocusBorderDisplayElement>>(), 20, 20,
            20 },
        { "main frame border", std::make_unique<WindowsDisplayElementFactory<WindowsMainFrameBorderDisplayElement>>(),
            11, 6, 11 },
        { "text", std::make_unique<WindowsDisplayElementFactory<WindowsTextDisplayElement>>(), 8, 14, 17 },
        { "static text", std::make_unique<WindowsDisplayElementFactory<WindowsStaticTextDisplayElement>>(), 8, 8, 17 },
    };
    // The kind goes into the failure text, since the indexes alone would not tell which class was
    // wrong.
    for (const Row& r : rows) {
        // State 5 with mouse 2 sets off neither the alternate nor the disabled case, so it shows
        // the plain index.
        EXPECT_EQ(r.factory->Create(5, 2)->GetSystemColorIndex(), r.normal) << r.kind;
        // Here the draw state alone asks for the alternate, as the mouse state stays at 2.
        EXPECT_EQ(r.factory->Create(1, 2)->GetSystemColorIndex(), r.alternate) << r.kind;
        // Now the mouse state alone asks for it. Background must go from 5 to 13 with the draw
        // state still at 5.
        EXPECT_EQ(r.factory->Create(5, 3)->GetSystemColorIndex(), r.alternate) << r.kind;
        // For the six kinds that are not text this must equal the normal index, so a strategy that
        // greyed them out would fail here.
        EXPECT_EQ(r.factory->Create(4, 2)->GetSystemColorIndex(), r.disabled) << r.kind;
        // The element must hand back the draw state it was created with, since that state drives
        // the choice of index.
        EXPECT_EQ(r.factory->Create(5, 2)->GetDrawState(), 5);
    }
    // A strategy without an element never takes its alternate.
    EXPECT_EQ(WindowsFocusBorderDisplayElementStrategy().GetColorIndex(), 20);
    // 8 is the normal index of text; 14 would mean the alternate had been taken without an element
    // to ask.
    EXPECT_EQ(WindowsTextDisplayElementStrategy().GetColorIndex(), 8);
    // Likewise 3 is the normal index of the main frame background and 2 its alternate.
    EXPECT_EQ(WindowsMainFrameBackgroundDisplayElementStrategy().GetColorIndex(), 3);
}

} // namespace
