/*
 * Fixed lookup tables: the cut formats that go with a format, and the rotations that go with a
 * rotation or a legend position. Each map is built on the first call and then shared by reference
 * for the rest of the run. Only StandardCutFormats() does the lookup itself; users of the other
 * functions search the map and have to allow for a missing key.
 */
#include "ab/LayoutTables.h"

#include "dm/CEnumerations.h"

#include <initializer_list>
#include <stdexcept>
#include <utility>

namespace ab {
namespace {

using E = dm::CEnumerations;

// Rows as listed; a key that comes twice keeps its first list.
const std::initializer_list<std::pair<int, std::vector<int>>> kStandardCutRows = {
    { 3, { 3, 4 } },
    { 4, { 4, 5 } },
    { 5, { 5, 6 } },
    { 6, { 6, 7 } },
    { 7, { 7 } },
    { 8, { 8, 9, 10 } },
    { 9, { 9, 11 } },
    { 10, { 10, 12 } },
    { 11, { 11, 12, 13 } },
    { 12, { 12, 11, 13 } },
    { 13, { 13 } },
    { 14, { 14 } },
    { 15, { 15 } },
    { 16, { 16 } },
    { 17, { 17, 18 } },
    { 18, { 18, 19 } },
    { 19, { 19, 20 } },
    { 20, { 20, 21 } },
    { 21, { 21 } },
    { 22, { 22, 23 } },
    { 23, { 23, 24 } },
    { 24, { 24, 25 } },
    { 25, { 25, 26 } },
    { 26, { 26 } },
    { 27, { 27, 28 } },
    { 28, { 28, 29 } },
    { 29, { 29, 30 } },
    { 30, { 30 } },
    { 31, { 31, 32 } },
    { 32, { 32, 33 } },
    { 34, { 34 } },
    { 36, { 36 } },
    { 37, { 37 } },
    { 38, { 38, 41 } },
    { 39, { 39 } },
    { 40, { 40 } },
    { 41, { 41 } },
    { 42, { 42 } },
    { 43, { 43 } },
    { 44, { 44 } },
    { 45, { 45, 38, 41, 47 } },
    { 46, { 46 } },
    { 47, { 47, 48, 49, 44 } },
    { 48, { 48 } },
    { 49, { 49, 51, 43 } },
    { 51, { 51 } },
    { 53, { 53, 31 } },
    { 54, { 54, 65 } },
    { 55, { 55 } },
    { 56, { 56 } },
    { 57, { 57, 63 } },
    { 58, { 58, 76 } },
    { 59, { 59, 64 } },
    { 60, { 60, 59, 77 } },
    { 28, { 28, 29, 78, 77 } },
    { 61, { 61 } },
    { 62, { 62 } },
    { 64, { 64, 25, 26, 57 } },
    { 66, { 66, 25, 24 } },
    { 79, { 79, 17 } },
};

} // namespace

// Reads kStandardCutRows, which is itself filled during start-up, so a static initializer in
// another source file must not call this.
const std::map<int, std::vector<int>>& StandardCutFormatMap()
{
    static const std::map<int, std::vector<int>> table = [] {
        std::map<int, std::vector<int>> built;
        for (const auto& row : kStandardCutRows)
            built.emplace(row.first, row.second); // keeps the first list of a key
        return built;
    }();
    return table;
}

// Format 45 gives 45, 38, 41, 47, in the order listed. A format can occur in a list without a row
// of its own: 33 follows 32 there, yet asking for 33 throws. The returned reference stays valid
// because the table is never changed.
const std::vector<int>& StandardCutFormats(int formatId)
{
    const auto& table = StandardCutFormatMap();
    const auto it = table.find(formatId);
    if (it == table.end())
        throw std::out_of_range("invalid map<K, T> key");
    return it->second;
}

// Its own inverse: 90 leads to 270 and 270 back to 90, so two lookups restore the start.
const std::map<int, int>& Rotate180Map()
{
    static const std::map<int, int> table = {
        { E::ROTATION_ENUM_RO_0, E::ROTATION_ENUM_RO_180 },
        { E::ROTATION_ENUM_RO_90, E::ROTATION_ENUM_RO_270 },
        { E::ROTATION_ENUM_RO_180, E::ROTATION_ENUM_RO_0 },
        { E::ROTATION_ENUM_RO_270, E::ROTATION_ENUM_RO_90 },
    };
    return table;
}

// Each corner's rotation is 180 degrees from the one in LegendRotationMap(), for instance 90
// against 270 at the top left, so a change to one table usually concerns the other.
const std::map<int, int>& FolderLegendRotationMap()
{
    static const std::map<int, int> table = {
        { E::LEGEND_POSITION_ENUM_TOP_LEFT, E::ROTATION_ENUM_RO_90 },
        { E::LEGEND_POSITION_ENUM_TOP_RIGHT, E::ROTATION_ENUM_RO_180 },
        { E::LEGEND_POSITION_ENUM_BOTTOM_LEFT, E::ROTATION_ENUM_RO_0 },
        { E::LEGEND_POSITION_ENUM_BOTTOM_RIGHT, E::ROTATION_ENUM_RO_270 },
    };
    return table;
}

const std::map<int, int>& LegendRotationMap()
{
    static const std::map<int, int> table = {
        { E::LEGEND_POSITION_ENUM_TOP_LEFT, E::ROTATION_ENUM_RO_270 },
        { E::LEGEND_POSITION_ENUM_TOP_RIGHT, E::ROTATION_ENUM_RO_0 },
        { E::LEGEND_POSITION_ENUM_BOTTOM_LEFT, E::ROTATION_ENUM_RO_180 },
        { E::LEGEND_POSITION_ENUM_BOTTOM_RIGHT, E::ROTATION_ENUM_RO_90 },
    };
    return table;
}

} // namespace ab
