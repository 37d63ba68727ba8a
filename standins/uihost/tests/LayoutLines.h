#pragma once
// The layout check of the windows a script takes pictures of: after each "png FILE" line the
// script writes the window's layout faults (overlapping siblings, a text wider than its control)
// to FILE.layout, and a picture's check expects that file empty.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace uihost_test {

inline std::filesystem::path LayoutFileOf(const std::filesystem::path& png)
{
    std::filesystem::path file = png;
    file += ".layout";
    return file;
}

// The script with a "layout" line after each "png" line.
inline std::string WithLayoutLines(const std::string& script)
{
    std::istringstream in(script);
    std::string out, line;
    while (std::getline(in, line)) {
        out += line + "\n";
        if (line.rfind("png ", 0) == 0)
            out += "layout " + LayoutFileOf(line.substr(4)).string() + "\n";
    }
    return out;
}

// The window pictured as `png` showed no layout fault.
inline void ExpectLayoutFits(const std::filesystem::path& png)
{
    std::ifstream in(LayoutFileOf(png), std::ios::binary);
    ASSERT_TRUE(in) << "no layout check for " << png;
    const std::string faults { std::istreambuf_iterator<char>(in), {} };
    EXPECT_EQ(faults, "") << "layout of " << png;
}

} // namespace uihost_test
