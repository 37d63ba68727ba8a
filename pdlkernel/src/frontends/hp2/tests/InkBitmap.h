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

// Our page as the plot is read: plotter x runs along the paper from its leading edge (down the
// page's rows) and y across it, so the page is turned a quarter counter-clockwise, its leading
// edge to the left.
inline Bitmap asRead(const Bitmap& b)
{
    Bitmap t;
    t.width = b.height, t.height = b.width;
    t.ink.assign(b.ink.size(), 0);
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            t.ink[size_t(b.width - 1 - x) * size_t(t.width) + size_t(y)] = b.at(x, y);
    return t;
}

// Our page as read (asRead), a landscape sheet with plotter x across it and y up from its lower
// edge, seen as hp2xx draws the plot: the two pictures share their lower-left corner.
inline Bitmap fromLowerLeft(const Bitmap& b, int width, int height)
{
    Bitmap t;
    t.width = width, t.height = height;
    t.ink.assign(size_t(width) * size_t(height), 0);
    for (int y = 0; y < height; ++y) {
        const int source = b.height - height + y;
        if (source < 0 || source >= b.height)
            continue;
        for (int x = 0; x < std::min(width, b.width); ++x)
            t.ink[size_t(y) * size_t(width) + size_t(x)] = b.at(x, source);
    }
    return t;
}

inline Bitmap dilate(const Bitmap& b, int r)
{
    Bitmap rows = b, out = b;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (b.at(x, y))
                for (int d = std::max(0, x - r); d <= std::min(b.width - 1, x + r); ++d)
                    rows.ink[size_t(y) * size_t(b.width) + size_t(d)] = 1;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (rows.at(x, y))
                for (int d = std::max(0, y - r); d <= std::min(b.height - 1, y + r); ++d)
                    out.ink[size_t(d) * size_t(b.width) + size_t(x)] = 1;
    return out;
}

// Share of a's ink inside b.
inline double within(const Bitmap& a, const Bitmap& b)
{
    size_t ink = 0, inside = 0;
    for (size_t i = 0; i < a.ink.size(); ++i)
        if (a.ink[i])
            ++ink, inside += b.ink[i];
    return ink ? double(inside) / double(ink) : 0.0;
}

} // namespace inkmap
