#pragma once
// What transicc (lcms2's command-line converter) makes of 8-bit RGB samples, in levels of
// 255 (it prints inks in percent), for the colour tests.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "plat/test/TempRoot.h"

namespace plat::test {

// profileArgs: "-i<in> -o<out>" or "-l<link>"; intent in ICC numbers.
inline std::vector<int> Transicc(const std::string& profileArgs, int intent, const std::vector<uint8_t>& rgb)
{
    std::ostringstream input;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        input << int(rgb[i]) << ' ' << int(rgb[i + 1]) << ' ' << int(rgb[i + 2]) << "\\n";
    const std::string out = CaptureShell(
        "printf '" + input.str() + "' | transicc -n -t" + std::to_string(intent) + " " + profileArgs + " 2>/dev/null");
    std::istringstream in(out);
    std::vector<int> levels;
    std::string word;
    while (in >> word) {
        char* end = nullptr;
        const double v = std::strtod(word.c_str(), &end);
        if (end && *end == '\0')
            levels.push_back(int(std::lround(v * 2.55)));
    }
    return levels;
}

// A spread of sRGB colours: a coarse grid and a few named ones.
inline std::vector<uint8_t> SampleRgb()
{
    std::vector<uint8_t> rgb;
    for (int r = 0; r <= 255; r += 51)
        for (int g = 0; g <= 255; g += 85)
            for (int b = 0; b <= 255; b += 64)
                rgb.insert(rgb.end(), { uint8_t(r), uint8_t(g), uint8_t(b) });
    rgb.insert(rgb.end(), { 255, 0, 0, 0, 128, 255, 128, 128, 128, 250, 240, 10 });
    return rgb;
}

// Our transforms run through 8-bit precalculated tables, transicc in floating point: every
// ink may differ by this many levels of 255.
constexpr int kTransiccTolerance = 3;

// Every value within the tolerance of transicc's.
inline void ExpectNearTransicc(const std::vector<uint8_t>& ours, const std::vector<int>& reference, const std::string& what)
{
    ASSERT_EQ(ours.size(), reference.size()) << what;
    for (size_t i = 0; i < ours.size(); ++i)
        EXPECT_LE(std::abs(int(ours[i]) - reference[i]), kTransiccTolerance)
            << what << " sample " << i / 4 << " ink " << i % 4 << ": " << int(ours[i]) << " vs " << reference[i];
}

} // namespace plat::test
