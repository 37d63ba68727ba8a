#pragma once
// Imaging host tests: a script run by qelpdlrender (the kernel library in the stand-in host) in a
// process of its own, the page it writes to page.tif read back as 8-bit RGB.
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

namespace imaginghost {

class PageHost : public ::testing::Test {
public:
    plat::test::TempRoot root;

    std::string file(const std::string& name) const { return (root.path() / name).string(); }
    static std::string q(const std::string& s) { return "'" + s + "'"; }
    void sh(const std::string& command) { ASSERT_EQ(plat::test::RunShell(command), 0) << command; }
    std::vector<uint8_t> bytes(const std::string& name) const
    {
        std::ifstream in(file(name), std::ios::binary);
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }

    // Runs script.txt, whose output is page.tif; answers the page's width x height pixels from
    // (x, y), nothing when no page was written.
    std::vector<uint8_t> renderScript(int width, int height, int x = 0, int y = 0)
    {
        std::filesystem::remove(file("page.tif"));
        EXPECT_EQ(plat::test::RunShell(std::string(QEL_BIN_DIR) + "/qelpdlrender " + q(file("script.txt")) + " "
                      + q(file("trace.txt")) + " 2>" + q(file("stderr.txt"))),
            0);
        if (!std::filesystem::exists(file("page.tif")))
            return {};
        sh("convert " + q(file("page.tif")) + " -alpha off -crop " + std::to_string(width) + "x"
            + std::to_string(height) + "+" + std::to_string(x) + "+" + std::to_string(y)
            + " -depth 8 rgb:" + q(file("page.rgb")));
        return bytes("page.rgb");
    }

    // A grey TIFF `width` pixels wide of flat stripes `stripe` lines high, one an ink each (0
    // white, 255 black) from the top.
    void writeStripes(const std::string& name, std::span<const int> inks, int stripe, int width)
    {
        std::string draw;
        for (size_t s = 0; s < inks.size(); ++s)
            draw += " -fill 'gray(" + std::to_string(255 - inks[s]) + ")' -draw 'rectangle 0,"
                + std::to_string(int(s) * stripe) + " " + std::to_string(width - 1) + ","
                + std::to_string(int(s) * stripe + stripe - 1) + "'";
        sh("convert -size " + std::to_string(width) + "x" + std::to_string(stripe * int(inks.size())) + " xc:white"
            + draw + " -alpha off -colorspace Gray -depth 8 " + q(file(name)));
    }
};

} // namespace imaginghost
