/*
 * Holds the built-in skin: colours and fonts looked up by element key, draw state and mouse state.
 * GetColorFromResource chooses one of two switch tables by the key's top bit. DefaultFontTable
 * finds a row for the element, takes its size from the scaled metrics and works out the style.
 * CGraphicalResourceManager installs both functions as its callbacks. Neither keeps state of its
 * own.
 */
#include "toolkit/graphics/SkinTables.h"

#include "toolkit/graphics/Metrics.h"

#include <cwchar>

namespace {

// Means no colour for this key and state. A real entry is 0x00BBGGRR with a zero top byte, so the
// two cannot be confused before conversion; ToArgb drops the top byte and would give opaque white.
constexpr std::uint32_t kNone = 0xFFFFFFFF;

// Mouse state 0 is the pointer over the element; every other state takes a rule's other value.
bool Over(int m) { return m == 0; }
// States 0 and 4 share colours wherever this test is used, and 1 and 5 wherever the next one is.
// Rules that compare with a single state treat the pair differently.
bool Off(unsigned s) { return s == 0 || s == 4; }
bool On(unsigned s) { return s == 1 || s == 5; }

// Colours for keys with the top bit set. Values are in COLORREF order: 0x81D6FE is red FE, green
// D6, blue 81, which ToArgb turns into 0xFFFED681.
std::uint32_t HighRange(unsigned e, unsigned s, int m)
{
    switch (e) {
    case 0x80000001:
        return 0xE3ECEC;
    case 0x80000002:
    case 0x80000010:
    case 0x8000001B:
    case 0x80000032:
        return 0xEDF0EF;
    case 0x80000003:
        return 0xD6F0EC;
    case 0x80000004:
        return 0xF2EEDA;
    case 0x80000005:
    case 0x8000001E:
    case 0x80000038:
        return 0x81D6FE;
    // State 1 is fixed at the colour that state 5 shows only while pressed (mouse state 3), and
    // the remaining states ignore the mouse. The next two keys follow the same pattern.
    case 0x80000006:
        if (s == 1)
            return 0xD1CFC6;
        if (s == 5)
            return Over(m) ? 0xFCFEFF : m == 3 ? 0xD1CFC6 : 0xE6F1F2;
        return 0xE3ECEC;
    case 0x80000007:
        if (s == 1)
            return 0xD1CFC6;
        if (s == 5)
            return Over(m) ? 0xFCFEFF : m == 3 ? 0xD1CFC6 : 0xFAF2E1;
        return 0xF2EEDA;
    case 0x80000008:
        if (s == 1)
            return 0x79C7EE;
        if (s == 5)
            return Over(m) ? 0x99D8F7 : m == 3 ? 0x79C7EE : 0x8AD0F3;
        return 0xE3ECEC;
    case 0x80000009:
        // States 6 to 9 occur for this key only in this table; states 0 to 5 take the default.
        switch (s) {
        case 6:
            return 0xF0EACC;
        case 7:
            return 0x81D6FE;
        case 8:
            return 0x82E6BE;
        case 9:
            return 0xBEF5EA;
        default:
            return 0x6EDBDB;
        }
    case 0x8000000B:
    case 0x80000016:
    case 0x80000023:
    case 0x80000026:
    case 0x80000027:
        return 0xFCFEFF;
    case 0x8000000C:
    case 0x8000001D:
        // Four groups, of which the last three each have a colour for over, pressed and otherwise.
        // State 5 while pressed gives 0xFFDDB0.
        if (Off(s))
            return 0xEDF0EF;
        if (On(s))
            return Over(m) ? 0xFFE6C6 : m == 3 ? 0xFFDDB0 : 0xF3F1E7;
        if (s == 2)
            return Over(m) ? 0x95E6B7 : m == 3 ? 0x81E6AB : 0xACF3DC;
        if (s == 3)
            return Over(m) ? 0x5ECBFE : m == 3 ? 0x32BBF9 : 0x81D6FE;
        // Reached for states above 5, which have no colour here.
        return kNone;
    case 0x8000000D:
        return s == 3 ? 0x5ECBFE : 0xEDF0EF;
    case 0x8000000E:
        return Off(s) ? 0xDEE0E0 : 0xFCFEFF;
    case 0x8000000F:
    case 0x80000011:
        return Over(m) ? 0xF7F8F8 : 0xEDF0EF;
    case 0x80000012:
    case 0x80000013:
        return Off(s) ? 0xCDCECF : 0xFCFEFF;
    case 0x80000014:
        // State 1 has no pressed colour of its own; mouse state 3 counts as not over.
        if (s == 1)
            return Over(m) ? 0xFFDDB0 : 0xFFE6C6;
        return Over(m) ? 0xF2EEDA : m == 3 ? 0xFFDDB0 : 0xFCFEFF;
    case 0x80000015:
        // Here 2 and 3 are singled out, so mouse states 0 and 1 share the last value.
        return m == 2 ? 0xF2F4F2 : m == 3 ? 0xD1CFC6 : 0xFCFEFF;
    case 0x80000017:
        if (s == 1)
            return 0x62C4C4;
        if (s == 5)
            return Over(m) ? 0xD6F0EC : m == 3 ? 0x62C4C4 : 0x6EDBDB;
        return 0x6EDBDB;
    case 0x80000018:
        if (s == 5)
            return Over(m) ? 0xFCFEFF : m == 3 ? 0xDBDBDB : 0xF2F4F2;
        return 0xF2F4F2;
    case 0x80000019:
        return 0xCAE3DF;
    case 0x8000001A:
        if (s == 1)
            return 0xEDF0EF;
        // Mouse states 2 and 3 share a colour here, unlike in the rules that single out 3.
        return (m == 2 || m == 3) ? 0xDDD5CA : 0xF2EEDA;
    case 0x8000001C:
    case 0x80000024:
    case 0x8000002D:
    case 0x80000033:
        return 0xF2F4F2;
    case 0x8000001F:
    case 0x80000037:
        return 0x32BBF9;
    case 0x80000020:
    case 0x8000003C:
    case 0x8000003D:
        return m == 2 ? 0xF3F1E7 : 0xF7F8F8;
    case 0x80000021:
        return 0xF3F1E7;
    case 0x80000022:
        return s == 1 ? 0xF7F8F8 : s == 2 ? 0xC9ECD6 : 0xF3F1E7;
    case 0x80000025:
        return 0xDEE0E0;
    case 0x80000028:
        return m == 2 ? 0xD6F0EC : 0xFCFEFF;
    case 0x80000029:
        if (Off(s))
            return 0xDEE0E0;
        return Over(m) ? 0xFFE6C6 : 0xFCFEFF;
    case 0x8000002A:
        if (Off(s))
            return 0xD0E8EC;
        if (s == 1)
            return Over(m) ? 0xFFDDB0 : 0xFFE6C6;
        if (s == 5)
            return Over(m) ? 0xF2EEDA : 0xFCFEFF;
        return 0xFCFEFF;
    case 0x8000002B:
        if (s == 1)
            return m == 3 ? 0xD1CFC6 : 0xDBDBDB;
        if (s == 5)
            return m == 2 ? 0xEDF0EF : m == 3 ? 0xD1CFC6 : 0xFCFEFF;
        return 0xEDF0EF;
    case 0x8000002C:
        // The pair is reversed against key 0x80000014: in state 1 the pressed colour is 0xFFE6C6
        // and the other one 0xFFDDB0.
        if (s == 1)
            return m == 3 ? 0xFFE6C6 : 0xFFDDB0;
        if (s == 5)
            return Over(m) ? 0xF2EEDA : m == 3 ? 0xFFE6C6 : 0xEDF0EF;
        return 0xEDF0EF;
    case 0x8000002E:
        return 0xFFFFFF;
    case 0x8000002F:
        return 0xA0FFFF;
    case 0x80000030:
        return 0x81E6AB;
    case 0x80000031:
        return m == 2 ? 0xEDF0EF : 0xF7F8F8;
    case 0x80000034:
        return m == 2 ? 0x7BE5E5 : 0xFFE6C6;
    case 0x80000035:
        return m == 2 ? 0xFCFEFF : 0xFFE6C6;
    case 0x80000036:
        // Compares with 0 alone, so state 4 gets the second colour; Off(s) would change that.
        return s == 0 ? 0xEDF0EF : 0xFCFEFF;
    case 0x80000039:
        return s == 1 ? 0xFFE6C6 : 0xEDF0EF;
    case 0x8000003A:
        if (s == 1)
            return 0xDBDBDB;
        return m == 3 ? 0xDBDBDB : 0xEDF0EF;
    case 0x8000003B:
        // 0x8A613B differs by one step of green from 0x8A603B under key 0 of the other table, so
        // the two keys are not interchangeable.
        return s == 1 ? 0x5F2B00 : 0x8A613B;
    default:
        return kNone;
    }
}

// Colours for keys without the top bit. The keys have gaps: 23, 91, 96 and 105 to 113 end in the
// default. A key may still have a font row, as 23 and 91 do.
std::uint32_t LowRange(unsigned e, unsigned s, int m)
{
    switch (e) {
    case 0:
        return s == 1 ? 0x5F2B00 : 0x8A603B;
    case 1:
        return s == 1 ? 0x2E0000 : 0x7D6754;
    case 2:
        return s == 1 ? 0xFFFFFF : 0xE6F1F2;
    case 3:
        return s == 1 ? 0xEAD7C8 : 0xC3AD95;
    case 4:
    case 94:
        return 0x5BA6A6;
    case 5:
    case 6:
    case 45:
    case 86:
        return 0xD1CFC6;
    case 7:
        return 0x81D6FE;
    case 8:
        if (On(s))
            return Over(m) ? 0x788F91 : 0x123939;
        return 0xCDCECF;
    // In state 5 mouse states 0 and 3 look like state 1; only 1 and 2 give 0xB89B78.
    case 9:
        if (s == 1)
            return 0xAECDAC;
        if (s == 5)
            return (m == 1 || m == 2) ? 0xB89B78 : 0xAECDAC;
        return 0xF2EEDA;
    case 10:
    case 13:
        if (On(s))
            return Over(m) ? 0xB59267 : 0x877055;
        return 0xCDCECF;
    case 11:
    case 55:
        if (On(s))
            return Over(m) ? 0x877055 : 0x123939;
        return 0xCDCECF;
    case 12:
        if (s == 1)
            return 0xD1760B;
        if (s == 5)
            return Over(m) ? 0xD1760B : 0x5F2B00;
        return 0xB89B78;
    case 14:
        // The only rule in this table that looks at state 6.
        return s == 6 ? 0xD0C9BD : 0x5BA6A6;
    case 15:
    case 43:
    case 57:
    case 61:
    case 62:
    case 63:
    case 64:
    case 88:
    case 89:
    case 90:
    case 101:
    case 102:
        return 0x5E4B3B;
    // Keys 16 and 17 are a pair that trades colours while pressed: outside states 0 and 4, 16 goes
    // from 0x5F2B00 to 0xA5947B and 17 the other way. In states 0 and 4 both rest at 0xCAE3DF.
    // Change them together.
    case 16:
        if (Off(s))
            return m == 3 ? 0xA5947B : 0xCAE3DF;
        return m == 3 ? 0xA5947B : 0x5F2B00;
    case 17:
        if (Off(s))
            return m == 3 ? 0x5F2B00 : 0xCAE3DF;
        return m == 3 ? 0x5F2B00 : 0xA5947B;
    case 18:
    case 19:
    case 42:
    case 59:
    case 60:
        return Off(s) ? 0x7E9999 : 0x5F2B00;
    case 20:
    case 22:
    case 71:
    case 120:
        return Off(s) ? 0x988779 : 0x5F2B00;
    case 21:
    case 26:
    case 31:
    case 97:
        return 0x5F2B00;
    case 24:
        // 0x0000FF is pure red in this byte order, not blue.
        return Off(s) ? 0xB8B8B8 : s == 3 ? 0x0000FF : 0x5F2B00;
    case 25:
    case 38:
        return 0xBFB6A2;
    case 27:
    case 28:
    case 39:
    case 50:
    case 51:
    case 117:
    case 118:
    case 119:
        return 0x877055;
    case 29:
    case 32:
        // States 0 and 4 ignore the pointer here, although the font of key 32 is underlined under
        // it in any state.
        if (Off(s))
            return 0x988779;
        return Over(m) ? 0xD1760B : 0x5F2B00;
    case 30:
    case 33:
        return Over(m) ? 0xD1CFC6 : 0xEDF0EF;
    case 34:
    case 36:
        return Off(s) ? 0xCDCECF : 0x5F2B00;
    // Same as keys 34 and 36 except that states 1 and 5 have colours of their own.
    case 35:
    case 37:
        return Off(s) ? 0xCDCECF : s == 1 ? 0x26CF6D : s == 5 ? 0xFCFEFF : 0x5F2B00;
    // Keys 40 and 41 swap their two colours while pressed, in every draw state.
    case 40:
        return m == 3 ? 0xB89B78 : 0x4BCDCD;
    case 41:
        return m == 3 ? 0x4BCDCD : 0xB89B78;
    case 44:
        return Over(m) ? 0xD1A572 : 0x877055;
    // Keys 46 and 47 give the same 0x5F2B00 in state 1, and in state 5 for mouse states 0 and 3.
    // In all other cases they differ.
    case 46:
        if (s == 1)
            return 0x5F2B00;
        if (s == 5)
            return (m == 1 || m == 2) ? 0x6EDBDB : 0x5F2B00;
        return 0x6EDBDB;
    case 47:
        if (s == 1)
            return 0x5F2B00;
        if (s == 5)
            return (m == 1 || m == 2) ? 0x123939 : 0x5F2B00;
        return 0x7E9999;
    case 48:
    case 49:
        return s == 5 ? 0xB89B78 : 0xE5DBCA;
    case 52:
        return s == 1 ? 0xEDF0EF : 0x877055;
    case 53:
        // State 1 keeps the colour the other states show for mouse states 0 and 1. It is also the
        // state in which this key's font can turn bold.
        if (s == 1)
            return 0xD1760B;
        return (m == 2 || m == 3) ? 0x877055 : 0xD1760B;
    case 54:
        return 0xDBDBDB;
    case 56:
        return 0xEDF0EF;
    case 58:
        return 0xF2F4F2;
    case 65:
        return (m == 1 || m == 2) ? 0xD1CFC6 : 0xBFB6A2;
    case 66:
        return (m == 1 || m == 2) ? 0xBFB6A2 : 0xA5947B;
    case 67:
        // States 3 and 0 fall to the last value along with 4.
        if (s == 1 || s == 2 || s == 5)
            return (m == 1 || m == 2) ? 0x988779 : 0x877055;
        return 0xBFB6A2;
    case 68:
    case 85:
    case 99:
        return 0xFCFEFF;
    case 69:
        return 0xF3F1E7;
    case 70:
        return 0xDEE0D2;
    case 72:
        return 0x4BCDCD;
    case 73:
        return 0xB89B78;
    case 74:
        return (m == 2 || m == 3) ? 0x877055 : 0xD1A572;
    case 75:
        return (m == 2 || m == 3) ? 0xD1CFC6 : 0xDEE0E0;
    case 76:
    case 77:
    case 78:
    case 100:
        return 0x000000;
    case 79:
        return m == 2 ? 0xD6F0EC : 0x788F91;
    case 80:
        return m == 2 ? 0x123939 : 0x877055;
    case 81:
        return m == 2 ? 0x988779 : 0xB59267;
    case 82:
        if (Off(s))
            return 0xEDF0EF;
        if (s == 1)
            return 0x5BA6A6;
        // Mouse state 2 brings back the colour of states 0 and 4.
        return m == 2 ? 0xEDF0EF : 0x5BA6A6;
    case 83:
        // Mouse states 0 and 1 give 0xD1760B in both branches; the draw state only matters for the
        // other two.
        if (Off(s))
            return (m == 2 || m == 3) ? 0x7E9999 : 0xD1760B;
        return (m == 2 || m == 3) ? 0x000000 : 0xD1760B;
    case 84:
        // State 4 is not grouped with 0 here, so it is drawn black.
        return s == 0 ? 0x7E9999 : 0x000000;
    case 87:
        return 0x988779;
    case 92:
        return m == 2 ? 0xEDF0EF : 0xBFB6A2;
    case 93:
        return m == 2 ? 0xEDF0EF : 0xA5947B;
    case 95:
        return m == 2 ? 0x7BE5E5 : 0xB89B78;
    case 98:
        return 0x62C4C4;
    case 103:
        return s == 1 ? 0xFFE6C6 : 0xEDF0EF;
    case 104:
        if (s == 1)
            return 0xB89B78;
        return m == 2 ? 0xEDF0EF : 0xB89B78;
    case 114:
        return 0x26CF6D;
    case 115:
    case 116:
        return 0x2117EC;
    case 121:
        return m == 2 ? 0xEDF0EF : 0x877055;
    default:
        return kNone;
    }
}

} // namespace

extern "C" std::uint32_t GetColorFromResource(unsigned element, unsigned drawState, int mouseState)
{
    // Key 0x80000005 goes to the first table and key 5 to the second, where they have unrelated
    // colours. A negative draw state arrives as a large unsigned number, matches no comparison and
    // takes a rule's last value.
    return (element & 0x80000000u) ? HighRange(element, drawState, mouseState)
                                   : LowRange(element, drawState, mouseState);
}

namespace qelan {
namespace {

// Rules that DefaultFontTable resolves into a style code. Two of them also depend on whether the
// large size is in use.
enum class Style { Regular, Bold, BoldNormalOnly, UnderlineOnHover, BoldAtState1Normal };

// The two sizes are pixels already scaled to the screen; the font selector decides between them.
struct FontRow {
    float normal;
    float large;
    Style style;
};

// Returns false and leaves the row untouched for an element without a font.
bool LookUp(unsigned element, const Metrics& m, FontRow& row)
{
    switch (element) {
    case 2:
        row = { m.font21, m.font21, Style::Bold };
        return true;
    case 3:
        row = { m.font16, m.font17, Style::BoldNormalOnly };
        return true;
    case 11: case 12: case 13: case 18: case 19: case 21: case 22: case 28: case 29: case 31: case 43: case 47:
    case 55: case 57: case 59: case 61: case 71: case 76: case 78: case 80: case 83: case 84: case 87: case 88:
    case 90: case 119: case 120:
        row = { m.font11, m.font12, Style::Regular };
        return true;
    case 15:
        row = { m.font12, m.font13, Style::BoldNormalOnly };
        return true;
    case 20:
        row = { m.font24, m.font24, Style::Bold };
        return true;
    case 23:
        row = { m.font11, m.font12, Style::Bold };
        return true;
    case 32:
    case 44:
        row = { m.font11, m.font12, Style::UnderlineOnHover };
        return true;
    case 42:
        // The extra pixel is added after scaling: at 192 dpi this is 24 + 1 = 25, not 26.
        row = { m.font11, m.font12 + 1, Style::Regular };
        return true;
    case 48:
        row = { m.font8, m.font9, Style::BoldNormalOnly };
        return true;
    case 53:
        row = { m.font11, m.font12, Style::BoldAtState1Normal };
        return true;
    case 54:
        row = { m.font9, m.font9, Style::Regular };
        return true;
    case 63: case 67: case 74: case 77: case 81: case 102:
        row = { m.font11, m.font12, Style::BoldNormalOnly };
        return true;
    case 91:
        row = { m.font14, m.font15, Style::Regular };
        return true;
    default:
        return false;
    }
}

} // namespace

void DefaultFontTable(unsigned element, int drawState, int mouseState, int fontSelector, wchar_t* face, int faceLength,
                      float* size, int* unit, int* style)
{
    // All outputs are cleared before the lookup, so an unknown element yields an empty face and
    // size 0, and GetFont then turns to its generic family. Each output pointer may be null.
    if (face && faceLength > 0)
        std::wmemset(face, L'\0', static_cast<std::size_t>(faceLength));
    if (unit)
        *unit = 0;
    if (style)
        *style = 0;
    if (size)
        *size = 0;
    FontRow row {};
    if (!LookUp(element, GetMetrics(), row))
        return;
    // These three selectors take the large sizes. The default selector 4 takes the normal ones.
    bool large = fontSelector == 10 || fontSelector == 11 || fontSelector == 18;
    if (face && faceLength > 1)
        std::wcsncpy(face, L"Tahoma", static_cast<std::size_t>(faceLength - 1));
    if (size)
        *size = large ? row.large : row.normal;
    // The codes are those GetFont decodes: 1 is bold and 3 is underline.
    int code = 0;
    switch (row.style) {
    case Style::Regular:
        break;
    case Style::Bold:
        code = 1;
        break;
    case Style::BoldNormalOnly:
        // The large size replaces bold: at 96 dpi element 3 is 16 pixels bold with selector 4 and
        // 17 pixels regular with selector 10.
        code = large ? 0 : 1;
        break;
    case Style::UnderlineOnHover:
        // Mouse state 0 is the pointer over the element, so a caller has to fetch the font again
        // when the mouse state changes.
        code = mouseState == 0 ? 3 : 0;
        break;
    case Style::BoldAtState1Normal:
        // Bold needs both the normal size and draw state 1; state 5 stays regular.
        code = (!large && drawState == 1) ? 1 : 0;
        break;
    }
    if (style)
        *style = code;
}

} // namespace qelan
