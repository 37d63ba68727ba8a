#pragma once
// The engine's constant lookup tables, built once and read-only afterwards; any
// number of threads and engines may read them.
#include <map>
#include <vector>

namespace ab {

// Format id -> the key followed by the formats a standard cut may produce on a roll of
// the key's width (their longer side equals the key's shorter side).
const std::map<int, std::vector<int>>& StandardCutFormatMap();
// The list of a format; std::out_of_range ("invalid map<K, T> key") when it is no key.
const std::vector<int>& StandardCutFormats(int formatId);

// Rotation code -> the rotation turned by 180 degrees.
const std::map<int, int>& Rotate180Map();
// Legend position -> rotation code, for folder-type rotation and the fold check.
const std::map<int, int>& FolderLegendRotationMap();
// Legend position -> rotation code, for automatic rotation by legend position.
const std::map<int, int>& LegendRotationMap();

} // namespace ab
