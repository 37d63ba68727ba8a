#pragma once
// Pages compared with hp2xx's: a PBM file's ink, one byte a pixel, and the box around it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace inkmap {

struct Bitmap {
    int width { 0 }, height { 0 };
    std::vector<uint8_t> ink; // one byte per pixel
    bool at(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height && ink[size_t(y) * size_t(width) + size_t(x)] != 0;
    }
    size_t count() const { return size_t(std::count(ink.begin(), ink.end(), uint8_t(1))); }
};

// A P4 file; anything else is an empty bitmap.
inline Bitmap readPbm(const std::filesystem::path& path)
{
    Bitmap b;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    in >> magic >> b.width >> b.height;
    in.get();
    if (magic != "P4" || b.width <= 0 || b.height <= 0)
        return Bitmap {};
    const size_t rowBytes = size_t(b.width + 7) / 8;
    std::vector<uint8_t> row(rowBytes);
    b.ink.assign(size_t(b.width) * size_t(b.height), 0);
    for (int y = 0; y < b.height; ++y) {
        in.read(reinterpret_cast<char*>(row.data()), std::streamsize(rowBytes));
        for (int x = 0; x < b.width; ++x)
            b.ink[size_t(y) * size_t(b.width) + size_t(x)] = (row[size_t(x >> 3)] >> (7 - (x & 7))) & 1;
    }
    return b;
}

struct Box {
    int x0 { 1 << 30 }, y0 { 1 << 30 }, x1 { -1 }, y1 { -1 };
    bool empty() const { return x1 < x0; }
};

inline Box inkBox(const Bitmap& b)
{
    Box box;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (b.at(x, y))
                box.x0 = std::min(box.x0, x), box.y0 = std::min(box.y0, y), box.x1 = std::max(box.x1, x),
                box.y1 = std::max(box.y1, y);
    return box;
}

} // namespace inkmap
