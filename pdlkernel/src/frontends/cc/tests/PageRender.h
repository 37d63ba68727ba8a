#pragma once
// Host tests of the vector and text languages: one section rendered by qelpdlrender in a process
// of its own, the trace read back and the written pages loaded as bitmaps.
#include "plat/test/TempRoot.h"
#include "support/HostRender.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pagerender {

struct Page {
    int width { 0 }, height { 0 };
    std::vector<uint8_t> bits; // P4 rows
    bool ink(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return false;
        return (bits[size_t(y) * size_t((width + 7) / 8) + size_t(x / 8)] >> (7 - x % 8)) & 1;
    }
    // The box of all ink: x0, y0, x1, y1 (x0 > x1 when there is none).
    std::vector<int> inkBox() const
    {
        std::vector<int> b { width, height, -1, -1 };
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (ink(x, y))
                    b[0] = std::min(b[0], x), b[1] = std::min(b[1], y), b[2] = std::max(b[2], x),
                    b[3] = std::max(b[3], y);
        return b;
    }
};

inline bool readPbm(const std::filesystem::path& file, Page& page)
{
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    in >> magic >> page.width >> page.height;
    in.get();
    if (magic != "P4" || page.width <= 0 || page.height <= 0)
        return false;
    page.bits.resize(size_t((page.width + 7) / 8) * size_t(page.height));
    in.read(reinterpret_cast<char*>(page.bits.data()), std::streamsize(page.bits.size()));
    return bool(in);
}

struct Rendered {
    int status { -1 };
    std::vector<std::string> trace; // without the "rendered" timing lines
    std::vector<Page> pages;
};

// Renders one section of the given emulation and section keys at 100 dpi.
inline Rendered render(plat::test::TempRoot& root, const std::string& data, const std::string& section)
{
    Rendered out;
    out.trace = hostrender::renderSection(root.path(), "section.dat", data, section, out.status);
    for (int n = 1;; ++n) {
        Page p;
        if (!readPbm(root.path() / ("page-" + std::to_string(n) + ".pbm"), p))
            break;
        out.pages.push_back(std::move(p));
    }
    return out;
}

// Keeps a PNG of the page for a person to look at when QELPK_PAGE_PNG names a folder.
inline void keepPng(plat::test::TempRoot& root, int page, const std::string& name)
{
    const char* folder = std::getenv("QELPK_PAGE_PNG");
    if (!folder)
        return;
    plat::test::RunShell("convert " + (root.path() / ("page-" + std::to_string(page) + ".pbm")).string() + " "
        + std::string(folder) + "/" + name + ".png");
}

} // namespace pagerender
