#pragma once
// Paper formats and roll widths used by the tests, in whole points as the paper-format
// table holds them (checked against paperconf in PaperconfTests).
#include "ab/Geometry.h"

namespace abtest {

struct Format {
    int id;
    int width;
    int length;
    const char* paperName; // libpaper's name, or nullptr when libpaper has none
};

constexpr Format kA0 { 3, 2384, 3370, "a0" };
constexpr Format kA1 { 4, 1684, 2384, "a1" };
constexpr Format kA2 { 5, 1191, 1684, "a2" };
constexpr Format kA3 { 6, 842, 1191, "a3" };
constexpr Format kA4 { 7, 595, 842, "a4" };
constexpr Format kB3 { 13, 1001, 1417, "b3" };
constexpr Format kLetter { 21, 612, 792, "letter" };
constexpr Format kEPlus { 22, 2592, 3456, "archE" };  // 36 x 48 in
constexpr Format kDPlus { 23, 1728, 2592, "archD" };  // 24 x 36 in
constexpr Format kCPlus { 24, 1296, 1728, "archC" };  // 18 x 24 in
constexpr Format kAPlus { 26, 648, 864, "archA" };    // 9 x 12 in
constexpr Format k30Inch { 28, 2160, 3024, nullptr }; // 30 x 42 in

constexpr Format kAllFormats[] = { kA0, kA1, kA2, kA3, kA4, kB3, kLetter, kEPlus, kDPlus, kCPlus, kAPlus, k30Inch };

inline ab::SizeD Portrait(const Format& f) { return { double(f.width), double(f.length) }; }
inline ab::SizeD Landscape(const Format& f) { return { double(f.length), double(f.width) }; }

} // namespace abtest
