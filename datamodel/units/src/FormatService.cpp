/*
 * Looks up standard paper formats by id, portrait text, size or a single measure, and decides
 * which formats fit a roll of a given width. The rows are turned once into a map keyed by id that
 * the lookups share; the searches walk it in ascending id, so the lowest id wins when several
 * formats match. Size searches see the formats through the caller's UnitStrategy, so the values
 * passed in must be in that strategy's unit. Lookups that return a single format throw when
 * nothing matches, whereas FindFormatForWidth reports it with false.
 */
#include "units/FormatService.h"

#include <algorithm>
#include <map>
#include <string_view>

namespace {

// Plain source data for one StandardFormat. The rows are filled by position, so the order of the
// fields must stay that of the braces in the table. The views point to string literals, which live
// as long as the program; BuildFormatTable copies them into strings.
struct FormatRow {
    int id;
    std::wstring_view name;
    std::wstring_view portraitText;
    std::wstring_view landscapeText;
    FormatSize microns;
    // Stored rather than computed: the 500000 micron width of id 11 is 1968.5 hundredths of an
    // inch, which would round to 1969, but the row holds 1968. A lookup by size in this unit has
    // to allow for such differences through its tolerance.
    FormatSize hundredthInches;
    FormatSize points;
    // The rows use 0 to 9, and 110 for ids 55 and 62. 110 lies outside the groups 0-10 that
    // PageSizeFiltering sets up by itself, so it is admitted there only after an explicit
    // SetAdmitted.
    int group;
};

// The standard formats, portrait, in ascending id. The three sizes are the stored
// ones: several differ by one from a conversion of the microns, and these are used.
const FormatRow kFormatRows[] = {
    { 3, L"A0", L"A0 (841x1189 mm)", L"A0 (1189x841 mm)", { 841000, 1189000 }, { 3311, 4681 }, { 2384, 3370 }, 0 },
    { 4, L"A1", L"A1 (594x841 mm)", L"A1 (841x594 mm)", { 594000, 841000 }, { 2339, 3311 }, { 1684, 2384 }, 0 },
    { 5, L"A2", L"A2 (420x594 mm)", L"A2 (594x420 mm)", { 420000, 594000 }, { 1654, 2339 }, { 1191, 1684 }, 0 },
    { 6, L"A3", L"A3 (297x420 mm)", L"A3 (420x297 mm)", { 297000, 420000 }, { 1169, 1654 }, { 842, 1191 }, 0 },
    { 7, L"A4", L"A4 (210x297 mm)", L"A4 (297x210 mm)", { 210000, 297000 }, { 827, 1169 }, { 595, 842 }, 0 },
    { 8, L"B0", L"B0 (1000x1414 mm)", L"B0 (1414x1000 mm)", { 1000000, 1414000 }, { 3937, 5566 }, { 2835, 4008 }, 1 },
    { 9, L"B1-700", L"B1-700 (700x1000 mm)", L"B1-700 (1000x700 mm)", { 700000, 1000000 }, { 2756, 3937 }, { 1984, 2835 }, 1 },
    { 10, L"B1", L"B1 (707x1000 mm)", L"B1 (1000x707 mm)", { 707000, 1000000 }, { 2783, 3937 }, { 2004, 2835 }, 1 },
    { 11, L"B2-700", L"B2-700 (500x700 mm)", L"B2-700 (700x500 mm)", { 500000, 700000 }, { 1968, 2756 }, { 1417, 1984 }, 1 },
    { 12, L"B2", L"B2 (500x707 mm)", L"B2 (707x500 mm)", { 500000, 707000 }, { 1968, 2783 }, { 1417, 2004 }, 1 },
    { 13, L"B3", L"B3 (353x500 mm)", L"B3 (500x353 mm)", { 353000, 500000 }, { 1390, 1969 }, { 1001, 1417 }, 1 },
    { 14, L"B3-350", L"B3-350 (350x500 mm)", L"B3-350 (500x350 mm)", { 350000, 500000 }, { 1378, 1969 }, { 992, 1417 }, 1 },
    { 15, L"B4", L"B4 (250x353 mm)", L"B4 (353x250 mm)", { 250000, 353000 }, { 984, 1390 }, { 709, 1001 }, 1 },
    { 16, L"B4-350", L"B4-350 (250x350 mm)", L"B4-350 (350x250 mm)", { 250000, 350000 }, { 984, 1378 }, { 709, 992 }, 1 },
    { 17, L"E", L"E (34x44 in)", L"E (44x34 in)", { 863600, 1117600 }, { 3400, 4400 }, { 2448, 3168 }, 2 },
    { 18, L"D", L"D (22x34 in)", L"D (34x22 in)", { 558800, 863600 }, { 2200, 3400 }, { 1584, 2448 }, 2 },
    { 19, L"C", L"C (17x22 in)", L"C (22x17 in)", { 431800, 558800 }, { 1700, 2200 }, { 1224, 1584 }, 2 },
    { 20, L"B", L"B (11x17 in)", L"B (17x11 in)", { 279400, 431800 }, { 1100, 1700 }, { 792, 1224 }, 2 },
    { 21, L"A", L"A (8.5x11 in)", L"A (11x8.5 in)", { 215900, 279400 }, { 850, 1100 }, { 612, 792 }, 2 },
    { 22, L"E+", L"E+ (36x48 in)", L"E+ (48x36 in)", { 914400, 1219200 }, { 3600, 4800 }, { 2592, 3456 }, 3 },
    { 23, L"D+", L"D+ (24x36 in)", L"D+ (36x24 in)", { 609600, 914400 }, { 2400, 3600 }, { 1728, 2592 }, 3 },
    { 24, L"C+", L"C+ (18x24 in)", L"C+ (24x18 in)", { 457200, 609600 }, { 1800, 2400 }, { 1296, 1728 }, 3 },
    { 25, L"B+", L"B+ (12x18 in)", L"B+ (18x12 in)", { 304800, 457200 }, { 1200, 1800 }, { 864, 1296 }, 3 },
    { 26, L"A+", L"A+ (9x12 in)", L"A+ (12x9 in)", { 228600, 304800 }, { 900, 1200 }, { 648, 864 }, 3 },
    { 27, L"42\"", L"42\" (42x60 in)", L"42\" (60x42 in)", { 1066800, 1524000 }, { 4200, 6000 }, { 3024, 4320 }, 3 },
    { 28, L"30\"", L"30\" (30x42 in)", L"30\" (42x30 in)", { 762000, 1066800 }, { 3000, 4200 }, { 2160, 3024 }, 3 },
    { 29, L"21\"", L"21\" (21x30 in)", L"21\" (30x21 in)", { 533400, 762000 }, { 2100, 3000 }, { 1512, 2160 }, 3 },
    { 30, L"15\"", L"15\" (15x21 in)", L"15\" (21x15 in)", { 381000, 533400 }, { 1500, 2100 }, { 1080, 1512 }, 3 },
    { 31, L"JIS B1", L"JIS B1 (728x1030 mm)", L"JIS B1 (1030x728 mm)", { 728000, 1030000 }, { 2866, 4055 }, { 2064, 2920 }, 4 },
    { 32, L"JIS B2", L"JIS B2 (515x728 mm)", L"JIS B2 (728x515 mm)", { 515000, 728000 }, { 2028, 2866 }, { 1460, 2064 }, 4 },
    { 33, L"JIS B3", L"JIS B3 (364x515 mm)", L"JIS B3 (515x364 mm)", { 364000, 515000 }, { 1433, 2028 }, { 1032, 1460 }, 4 },
    { 34, L"JIS B4", L"JIS B4 (257x364 mm)", L"JIS B4 (364x257 mm)", { 257000, 364000 }, { 1012, 1433 }, { 729, 1032 }, 4 },
    { 35, L"JIS B5", L"JIS B5 (182x257 mm)", L"JIS B5 (257x182 mm)", { 182000, 257000 }, { 717, 1012 }, { 516, 729 }, 4 },
    { 36, L"SRA0", L"SRA0 (900x1280 mm)", L"SRA0 (1280x900 mm)", { 900000, 1280000 }, { 3543, 5039 }, { 2551, 3628 }, 0 },
    { 37, L"891mm", L"891mm (891x1260 mm)", L"891mm (1260x891 mm)", { 891000, 1260000 }, { 3508, 4960 }, { 2526, 3572 }, 5 },
    { 38, L"880mm", L"880mm (880x1230 mm)", L"880mm (1230x880 mm)", { 880000, 1230000 }, { 3465, 4843 }, { 2494, 3487 }, 5 },
    { 39, L"800mm", L"800mm (800x1189 mm)", L"800mm (1189x800 mm)", { 800000, 1189000 }, { 3150, 4681 }, { 2268, 3370 }, 5 },
    { 40, L"660mm", L"660mm (660x841 mm)", L"660mm (841x660 mm)", { 660000, 841000 }, { 2598, 3311 }, { 1871, 2384 }, 5 },
    { 41, L"625mm", L"625mm (625x880 mm)", L"625mm (880x625 mm)", { 625000, 880000 }, { 2461, 3465 }, { 1772, 2494 }, 5 },
    { 42, L"SRA2", L"SRA2 (450x640 mm)", L"SRA2 (640x450 mm)", { 450000, 640000 }, { 1771, 2519 }, { 1275, 1814 }, 0 },
    { 43, L"440mm", L"440mm (440x594 mm)", L"440mm (594x440 mm)", { 440000, 594000 }, { 1732, 2339 }, { 1247, 1684 }, 5 },
    { 44, L"430x620mm", L"430x620 mm", L"620x430 mm", { 430000, 620000 }, { 1693, 2441 }, { 1219, 1757 }, 5 },
    { 45, L"880x1210mm", L"880x1210 mm", L"1210x880 mm", { 880000, 1210000 }, { 3465, 4764 }, { 2494, 3430 }, 6 },
    { 46, L"860x1210mm", L"860x1210 mm", L"1210x860 mm", { 860000, 1210000 }, { 3386, 4764 }, { 2438, 3430 }, 6 },
    { 47, L"620x880mm", L"620x880 mm", L"880x620 mm", { 620000, 880000 }, { 2441, 3465 }, { 1757, 2494 }, 6 },
    { 48, L"460x620mm", L"460x620 mm", L"620x460 mm", { 460000, 620000 }, { 1811, 2441 }, { 1304, 1757 }, 6 },
    { 49, L"440x620mm", L"440x620 mm", L"620x440 mm", { 440000, 620000 }, { 1732, 2441 }, { 1247, 1757 }, 6 },
    { 50, L"440x594mm", L"440x594 mm", L"594x440 mm", { 440000, 594000 }, { 1732, 2339 }, { 1247, 1684 }, 6 },
    { 51, L"310x440mm", L"310x440 mm", L"440x310 mm", { 310000, 440000 }, { 1220, 1732 }, { 879, 1247 }, 6 },
    { 52, L"230x310mm", L"230x310 mm", L"310x230 mm", { 230000, 310000 }, { 905, 1220 }, { 652, 879 }, 6 },
    { 53, L"JIS B0", L"JIS B0 (1030x1456 mm)", L"JIS B0 (1456x1030 mm)", { 1030000, 1456000 }, { 4055, 5732 }, { 2920, 4127 }, 4 },
    { 54, L"A3+", L"A3+ (329x483 mm)", L"A3+ (483x329 mm)", { 329000, 483000 }, { 1295, 1902 }, { 932, 1369 }, 0 },
    { 55, L"6x8 in", L"6x8 in (152.4x203.2 mm)", L"8x6 in (203.2x152.4 mm)", { 152400, 203200 }, { 600, 800 }, { 432, 576 }, 110 },
    { 56, L"8x10 in", L"8x10 in (203.2x254 mm)", L"8x10 in (254x203.2 mm)", { 203200, 254000 }, { 800, 1000 }, { 576, 720 }, 8 },
    { 57, L"10x12 in", L"10x12 in (254x304.8 mm)", L"10x12 in (304.8x254 mm)", { 254000, 304800 }, { 1000, 1200 }, { 720, 864 }, 8 },
    { 58, L"14x17 in", L"14x17 in (355.6x431.8 mm)", L"14x17 in (431.8x355.6 mm)", { 355600, 431800 }, { 1400, 1700 }, { 1008, 1224 }, 8 },
    { 59, L"16x20 in", L"16x20 in (406.4x508 mm)", L"16x20 in (508x406.4 mm)", { 406400, 508000 }, { 1600, 2000 }, { 1152, 1440 }, 8 },
    { 60, L"20x24 in", L"20x24 in (508x609.6 mm)", L"20x24 in (609.6x508 mm)", { 508000, 609600 }, { 2000, 2400 }, { 1440, 1728 }, 8 },
    { 61, L"300x900 mm", L"300x900 mm", L"900x300 mm", { 300000, 900000 }, { 1181, 3543 }, { 850, 2551 }, 9 },
    { 62, L"600x800 mm", L"600x800 mm", L"800x600 mm", { 600000, 800000 }, { 2362, 3150 }, { 1700, 2268 }, 110 },
    { 63, L"10x15 in", L"10x15 in (254x381 mm)", L"10x15 in (381x254 mm)", { 254000, 381000 }, { 1000, 1500 }, { 720, 1080 }, 8 },
    { 64, L"12x16 in", L"12x16 in (304.8x406.4 mm)", L"12x16 in (406.4x304.8 mm)", { 304800, 406400 }, { 1200, 1600 }, { 864, 1152 }, 8 },
    { 65, L"13x22 in", L"13x22 in (329x558 mm)", L"13x22 in (558x329 mm)", { 329000, 558000 }, { 1295, 2197 }, { 932, 1582 }, 9 },
    { 66, L"18x22 in", L"18x22 in (457.2x558.8 mm)", L"18x22 in (558.8x457.2 mm)", { 457200, 558800 }, { 1800, 2200 }, { 1296, 1584 }, 8 },
    { 67, L"A2+", L"A2+ (431.8x609.6 mm)", L"A2+ (609.6x431.8 mm)", { 431800, 609600 }, { 1700, 2400 }, { 1224, 1728 }, 0 },
    { 68, L"ANSI F", L"ANSI F (711.2x1016 mm)", L"ANSI F (1016x711.2 mm)", { 711200, 1016000 }, { 2800, 4000 }, { 2016, 2880 }, 2 },
    { 69, L"ARCH E2+", L"ARCH E2+ (660.4x965.2 mm)", L"ARCH E2+ (965.2x660.4 mm)", { 660400, 965200 }, { 2600, 3800 }, { 1872, 2736 }, 3 },
    { 70, L"ARCH E3+", L"ARCH E3+ (685.8x990.6 mm)", L"ARCH E3+ (990.6x685.8 mm)", { 685800, 990600 }, { 2700, 3900 }, { 1944, 2808 }, 3 },
    { 71, L"DIN C0", L"DIN C0 (917x1297 mm)", L"DIN C0 (1297x917 mm)", { 917000, 1297000 }, { 3610, 5106 }, { 2599, 3676 }, 7 },
    { 72, L"DIN C1", L"DIN C1 (648x917 mm)", L"DIN C1 (917x648 mm)", { 648000, 917000 }, { 2551, 3610 }, { 1837, 2599 }, 7 },
    { 73, L"DIN C2", L"DIN C2 (458x648 mm)", L"DIN C2 (648x458 mm)", { 458000, 648000 }, { 1803, 2551 }, { 1298, 1837 }, 7 },
    { 74, L"DIN C3", L"DIN C3 (324x458 mm)", L"DIN C3 (458x324 mm)", { 324000, 458000 }, { 1276, 1803 }, { 919, 1298 }, 7 },
    { 75, L"DIN C4", L"DIN C4 (229x324 mm)", L"DIN C4 (324x229 mm)", { 229000, 324000 }, { 902, 1276 }, { 649, 919 }, 7 },
    { 76, L"Legal", L"Legal (215.9x355.6 mm)", L"Legal (355.6x215.9 mm)", { 215900, 355600 }, { 850, 1400 }, { 612, 1008 }, 2 },
    { 77, L"Poster 20x30 in", L"Poster 20x30 in (508x762 mm)", L"Poster 20x30 in (762x508 mm)", { 508000, 762000 }, { 2000, 3000 }, { 1440, 2160 }, 9 },
    { 78, L"Poster 30x40 in", L"Poster 30x40 in (762x1016 mm)", L"Poster 30x40 in (1016x762 mm)", { 762000, 1016000 }, { 3000, 4000 }, { 2160, 2880 }, 9 },
    { 79, L"Poster 44x62 in", L"Poster 44x62 in (1117.6x1574.8 mm)", L"Poster 44x62 in (1574.8x1117.6 mm)", { 1117600, 1574800 }, { 4400, 6200 }, { 3168, 4464 }, 9 },
    { 80, L"Super B", L"Super B (330.2x482.6 mm)", L"Super B (482.6x330.2 mm)", { 330200, 482600 }, { 1300, 1900 }, { 936, 1368 }, 2 },
};

} // namespace

namespace FormatService {

// Returns a fresh map by value, so a caller gets its own copy, separate from the one the lookups
// use.
std::map<int, StandardFormat> BuildFormatTable()
{
    std::map<int, StandardFormat> table;
    for (const FormatRow& row : kFormatRows) {
        // emplace leaves an existing key alone: if two rows had the same id, the later one would
        // be dropped without an error. Ids therefore have to stay unique in the rows.
        table.emplace(row.id,
            StandardFormat(row.id, std::wstring(row.name), std::wstring(row.portraitText),
                std::wstring(row.landscapeText), row.microns, row.hundredthInches, row.points, row.group));
    }
    return table;
}

namespace {

// Built on the first call and then kept until the program ends. The lookups hand out references
// and pointers into this map, which stay valid because it is const and its entries never move.
const std::map<int, StandardFormat>& Table()
{
    static const std::map<int, StandardFormat> table = BuildFormatTable();
    return table;
}

// Both ends count as inside: a target of 210000 with tolerance 1000 takes 209000 to 211000. A
// tolerance of 0 asks for an exact match, and a negative one matches nothing.
bool Within(double value, double target, double tolerance)
{
    return target - tolerance <= value && value <= target + tolerance;
}

} // namespace

// The rows run from id 3 to 80, so the id 81 of a user-defined page size throws InvalidFormatID
// like any other unknown id.
const StandardFormat& GetFormat(int id)
{
    const auto& table = Table();
    auto it = table.find(id);
    if (it == table.end())
        throw InvalidFormatID();
    return it->second;
}

// Compares the whole portrait text, not the short name, and respects case: "A4 (210x297 mm)" finds
// id 7, while "A4" or the landscape text "A4 (297x210 mm)" throws.
const StandardFormat& GetFormatByName(const wchar_t* text)
{
    // A view must not be built from null, so null skips the search and ends in the same exception
    // as an unknown text.
    if (text) {
        const std::wstring_view wanted(text);
        for (const auto& [id, format] : Table()) {
            if (format.GetPortraitText() == wanted)
                return format;
        }
    }
    throw InvalidFormatName();
}

// Takes the first format whose width and length both lie within the tolerance, not the nearest
// one: in microns, 351000x500000 with tolerance 2000 gives id 13 (353x500 mm), although id 14
// (350x500 mm) is closer. Ids 43 and 50 have the same size, so an exact search for 440000x594000
// gives 43. Width and length are not swapped, so a landscape size has to be turned to portrait by
// the caller.
const StandardFormat& GetFormatBySize(FormatSize size, const UnitStrategy& strategy, FormatSize tolerance)
{
    for (const auto& [id, format] : Table()) {
        const FormatSize s = strategy.SizeOf(format);
        if (Within(size.width, s.width, tolerance.width) && Within(size.length, s.length, tolerance.length))
            return format;
    }
    throw InvalidFormatSize();
}

const StandardFormat& GetFormatByMeasure(double value, const UnitStrategy& strategy, const FormatSizeMeasure& measure)
{
    for (const auto& [id, format] : Table()) {
        // An exact comparison of doubles without tolerance: value should come from the same
        // measure and strategy, since even a small conversion difference means no match.
        if (measure.Measure(strategy.SizeOf(format)) == value)
            return format;
    }
    throw InvalidFormatSize();
}

// Collects the matches in ascending id, including the given format itself when it is a table
// entry. With a measure that returns the width, id 11 in microns yields 11 and 12, both 500000
// wide. The pointers refer to entries of the shared table, so the caller must not delete them.
std::vector<const StandardFormat*> GetFormatsWithSameMeasure(
    const StandardFormat& format, const UnitStrategy& strategy, const FormatSizeMeasure& measure)
{
    const double wanted = measure.Measure(strategy.SizeOf(format));
    std::vector<const StandardFormat*> result;
    for (const auto& [id, row] : Table()) {
        if (measure.Measure(strategy.SizeOf(row)) == wanted)
            result.push_back(&row);
    }
    return result;
}

bool MatchesWidth(int id, int widthInMicrons)
{
    const StandardFormat& format = GetFormat(id);
    // The cast to int makes this an integer division that drops the fraction: 215900 microns count
    // as 215 mm.
    const int formatMillimetres = static_cast<int>(MicronStrategy().SizeOf(format).width) / 1000;
    const int rollMillimetres = widthInMicrons / 1000;
    // The roll may be the same whole millimetre or one more, never less: for A4, 210000 to 211999
    // microns match, while 209999 counts as 209 mm and does not.
    return formatMillimetres == rollMillimetres || formatMillimetres + 1 == rollMillimetres;
}

// The lengths matter only for rolls of exactly 500000 or 880000 microns; at any other width they
// are ignored and MatchesWidth decides. A roll of 500500 microns thus matches both id 11 and id
// 12, whatever lengths it offers.
bool MatchesRoll(int id, int widthInMicrons, const std::vector<int>& lengthsInMicrons)
{
    // Without lengths the formats of a pair can't be told apart, so both match on width alone.
    if (lengthsInMicrons.empty())
        return MatchesWidth(id, widthInMicrons);
    auto offers = [&](int length) {
        return std::find(lengthsInMicrons.begin(), lengthsInMicrons.end(), length) != lengthsInMicrons.end();
    };
    // Two pairs of formats share a roll width; the cut lengths the roll offers tell them apart.
    if (widthInMicrons == 500000) {
        // Id 11 is 500x700 mm and id 12 is 500x707 mm, so each needs its own length, to the
        // micron, in the list. The id is not looked up on this path: an unknown one gives false
        // here, where MatchesWidth would throw.
        if (id == 11)
            return offers(700000);
        if (id == 12)
            return offers(707000);
        return false;
    }
    if (widthInMicrons == 880000) {
        // Id 38 is 880x1230 mm and id 45 is 880x1210 mm; a roll that offers both lengths matches
        // both.
        if (id == 38)
            return offers(1230000);
        if (id == 45)
            return offers(1210000);
        return false;
    }
    return MatchesWidth(id, widthInMicrons);
}

// Returns the lowest matching id, so 880000 gives 38 and not 45; MatchesRoll is the one that
// separates such pairs by length. Only portrait widths are compared: a 1189 mm roll finds nothing,
// although A0 is that long. When the result is false, id keeps the caller's value.
bool FindFormatForWidth(int widthInMicrons, int& id)
{
    for (const auto& [formatId, format] : Table()) {
        if (MatchesWidth(formatId, widthInMicrons)) {
            id = formatId;
            return true;
        }
    }
    return false;
}

} // namespace FormatService
