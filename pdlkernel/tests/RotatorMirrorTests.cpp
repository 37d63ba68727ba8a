// Rotators and mirrors against netpbm's pnmflip on the same rasters written as PBM, PGM and PPM.
#include "Mirroror.h"
#include "RasterRotator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A raster as netpbm sees it: w x h samples of `channels` 8-bit values or single bits.
struct Image {
    int w { 0 }, h { 0 }, channels { 1 };
    bool bits { false };
    std::vector<uint8_t> v; // one value per sample, row by row
    bool operator==(const Image&) const = default;
};

std::string toPnm(const Image& im)
{
    std::ostringstream o;
    if (im.bits) {
        o << "P4\n" << im.w << " " << im.h << "\n";
        for (int y = 0; y < im.h; ++y) {
            std::vector<uint8_t> row(static_cast<size_t>((im.w + 7) / 8));
            for (int x = 0; x < im.w; ++x)
                if (im.v[static_cast<size_t>(y * im.w + x)])
                    row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
            o.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
        }
    } else {
        o << (im.channels == 3 ? "P6\n" : "P5\n") << im.w << " " << im.h << "\n255\n";
        o.write(reinterpret_cast<const char*>(im.v.data()), static_cast<std::streamsize>(im.v.size()));
    }
    return o.str();
}

Image fromPnm(const std::string& s)
{
    std::istringstream in(s);
    std::string magic;
    Image im;
    in >> magic >> im.w >> im.h;
    im.bits = magic == "P4";
    im.channels = magic == "P6" ? 3 : 1;
    if (!im.bits) {
        int maxval;
        in >> maxval;
    }
    in.get();
    if (im.bits) {
        for (int y = 0; y < im.h; ++y) {
            std::vector<char> row(static_cast<size_t>((im.w + 7) / 8));
            in.read(row.data(), static_cast<std::streamsize>(row.size()));
            for (int x = 0; x < im.w; ++x)
                im.v.push_back((static_cast<uint8_t>(row[static_cast<size_t>(x / 8)]) >> (7 - x % 8)) & 1);
        }
    } else {
        im.v.resize(static_cast<size_t>(im.w * im.h * im.channels));
        in.read(reinterpret_cast<char*>(im.v.data()), static_cast<std::streamsize>(im.v.size()));
    }
    return im;
}

Image pnmflip(const Image& im, const std::string& option)
{
    const fs::path dir = fs::temp_directory_path() / ("qelpk_flip_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path in = dir / "in.pnm", out = dir / "out.pnm";
    {
        std::ofstream f(in, std::ios::binary);
        f << toPnm(im);
    }
    const std::string cmd = "pnmflip " + option + " " + in.string() + " > " + out.string() + " 2>/dev/null";
    EXPECT_EQ(0, std::system(cmd.c_str())) << cmd;
    std::ifstream f(out, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    fs::remove_all(dir);
    return fromPnm(ss.str());
}

Image randomImage(int w, int h, int channels, bool bits, std::mt19937& rng)
{
    Image im { w, h, channels, bits, {} };
    for (int i = 0; i < w * h * channels; ++i)
        im.v.push_back(bits ? static_cast<uint8_t>(rng() & 1) : static_cast<uint8_t>(rng()));
    return im;
}

// Packs an image into a raster of `bytesPerLine` with the first pixel at `bitOffset` (1-bit),
// padding filled with ones so that stray bits would show.
std::vector<uint8_t> pack(const Image& im, int bytesPerLine, int bitOffset)
{
    std::vector<uint8_t> r(static_cast<size_t>(bytesPerLine * im.h), im.bits ? 0xA5 : 0x5A);
    for (int y = 0; y < im.h; ++y) {
        uint8_t* line = r.data() + y * bytesPerLine;
        for (int x = 0; x < im.w; ++x) {
            if (im.bits) {
                const int b = bitOffset + x;
                const uint8_t m = static_cast<uint8_t>(0x80 >> (b % 8));
                line[b / 8] = static_cast<uint8_t>(im.v[static_cast<size_t>(y * im.w + x)] ? line[b / 8] | m
                                                                                          : line[b / 8] & ~m);
            } else {
                for (int c = 0; c < im.channels; ++c)
                    line[x * im.channels + c] = im.v[static_cast<size_t>((y * im.w + x) * im.channels + c)];
            }
        }
    }
    return r;
}

Image unpack(const uint8_t* data, int w, int h, int channels, bool bits, int bytesPerLine, int bitOffset)
{
    Image im { w, h, channels, bits, {} };
    for (int y = 0; y < h; ++y) {
        const uint8_t* line = data + y * bytesPerLine;
        for (int x = 0; x < w; ++x) {
            if (bits) {
                const int b = bitOffset + x;
                im.v.push_back((line[b / 8] >> (7 - b % 8)) & 1);
            } else {
                for (int c = 0; c < channels; ++c)
                    im.v.push_back(line[x * channels + c]);
            }
        }
    }
    return im;
}

struct Kind {
    const char* name;
    int pixelType, channels;
    bool bits;
    int layout;
};

const Kind kinds[] = {
    { "bilevel", 2, 1, true, 0 },
    { "grey", 1, 1, false, 0 },
    { "rgb interleaved", 0, 3, false, 2 },
};

const std::pair<int, int> sizes[] = { { 1, 1 }, { 7, 3 }, { 13, 17 }, { 33, 9 }, { 64, 70 }, { 65, 130 }, { 200, 11 } };

TEST(RasterRotator, TurnsEqualPnmflip)
{
    std::mt19937 rng(150);
    const char* options[] = { "", "-r90", "-r180", "-r270" };
    for (const Kind& k : kinds) {
        for (auto [w, h] : sizes) {
            for (int offset : { 0, 3 }) {
                if (!k.bits && offset)
                    continue;
                for (int16_t turns = 1; turns <= 3; ++turns) {
                    const Image im = randomImage(w, h, k.channels, k.bits, rng);
                    const int bpl = k.bits ? (offset + w + 7) / 8 + 2 : w * k.channels + 3;
                    std::vector<uint8_t> data = pack(im, bpl, offset);
                    BitmapRecord rec;
                    rec.pixelsPerLine = w;
                    rec.lines = h;
                    rec.bytesPerLine = bpl;
                    rec.bitOffset = offset;
                    rec.lineAlignment = 32;
                    rec.sampleLayout = k.layout;
                    rec.data = data.data();
                    RotatorSelector sel;
                    const int32_t size = sel.configure(turns, k.pixelType, rec);
                    std::vector<uint8_t> spare(static_cast<size_t>(size) + 1, 0xEE);
                    uint8_t* back = sel.rotate(rec, spare.data());
                    EXPECT_EQ(data.data(), back);
                    ASSERT_EQ(spare.data(), rec.data);
                    ASSERT_EQ(0, rec.bitOffset);
                    ASSERT_EQ(0xEE, spare.back()) << "wrote past the spare buffer";
                    const Image got = unpack(rec.data, rec.pixelsPerLine, rec.lines, k.channels, k.bits,
                        rec.bytesPerLine, 0);
                    EXPECT_EQ(pnmflip(im, options[turns]), got)
                        << k.name << " " << w << "x" << h << " offset " << offset << " turns " << turns;
                }
            }
        }
    }
}

TEST(RasterMirror, MirrorsEqualPnmflip)
{
    std::mt19937 rng(151);
    for (const Kind& k : kinds) {
        for (auto [w, h] : sizes) {
            for (int axis : { 1, 2 }) {
                const Image im = randomImage(w, h, k.channels, k.bits, rng);
                const int bpl = k.bits ? (w + 7) / 8 + 1 : w * k.channels + 1;
                std::vector<uint8_t> data = pack(im, bpl, 0);
                MirrorSelector sel;
                sel.setOption(k.layout);
                sel.configure(bpl, w, h, k.pixelType, axis);
                ASSERT_EQ(0, sel.processLine(data.data()));
                const Image got = unpack(data.data(), w, h, k.channels, k.bits, bpl, 0);
                EXPECT_EQ(pnmflip(im, axis == 1 ? "-lr" : "-tb"), got) << k.name << " " << w << "x" << h << " axis " << axis;
                // The padding after the pixels stays as it was.
                const std::vector<uint8_t> before = pack(im, bpl, 0);
                for (int y = 0; y < h; ++y)
                    EXPECT_EQ(before[static_cast<size_t>(y * bpl + bpl - 1)], data[static_cast<size_t>(y * bpl + bpl - 1)]);
            }
        }
    }
}

TEST(RasterMirror, WorkedLinesAndFailures)
{
    struct Row {
        std::vector<uint8_t> in, out;
        int pixels, pixelType, option;
    };
    const Row rows[] = {
        { { 0x80, 0x01 }, { 0x80, 0x01 }, 16, 2, 0 },
        { { 0xC0, 0x00 }, { 0x00, 0x03 }, 16, 2, 0 },
        { { 0x1F }, { 0xF1 }, 2, 4, 2 },          // two pixels of four 1-bit samples
        { { 0xC0, 0x40 }, { 0x80, 0xC0 }, 10, 2, 0 }, // padding stays at the end
    };
    for (const Row& r : rows) {
        std::vector<uint8_t> line = r.in;
        MirrorSelector sel;
        sel.setOption(r.option);
        sel.configure(static_cast<int32_t>(line.size()), r.pixels, 1, r.pixelType, 1);
        ASSERT_EQ(0, sel.processLine(line.data()));
        EXPECT_EQ(r.out, line);
    }
    MirrorSelector none;
    uint8_t b = 0;
    EXPECT_EQ(4, none.processLine(&b));
    EXPECT_EQ(2, none.processLine(nullptr));

    // A 1-bit record with bit offset 2 and 13 pixels: the old trailing padding becomes the offset.
    std::vector<uint8_t> plane(2, 0);
    RasterRecord rec;
    rec.pixelType = 2;
    rec.pixelsPerLine = 13;
    rec.lines = 1;
    rec.bitOffset = 2;
    rec.bytesPerLine = 2;
    rec.planes[0] = plane.data();
    Mirror1bXAxis m;
    EXPECT_EQ(0, m.mirrorPlanes(&rec));
    EXPECT_EQ(1, rec.bitOffset);
    EXPECT_EQ(2, m.mirrorPlanes(nullptr));
}

TEST(RasterRotator, SetupAndPlanes)
{
    Sw1bRotator r;
    r.setLineFormat(32, 0);
    int32_t size = 0;
    r.setup(1, 2, 1, 0, 4, 10, 3, &size);
    EXPECT_EQ(0, r.effectiveTurns()); // requested 1 on a raster turned once already
    r.setup(1, 2, 0, 0, 8, 10, 33, &size);
    EXPECT_EQ(8, r.bytesPerOutputLine(10, 33));

    // Three equal planes are turned once and all point at the result.
    std::vector<uint8_t> data = { 1, 2, 3, 4, 5, 6 }, spare(6);
    RasterRecord rec;
    rec.pixelType = 0;
    rec.pixelsPerLine = 3;
    rec.lines = 2;
    rec.bytesPerLine = 3;
    rec.planes[0] = rec.planes[1] = rec.planes[2] = data.data();
    RotatorSelector sel;
    sel.configure(2, rec);
    EXPECT_EQ(data.data(), sel.rotate(rec, spare.data()));
    EXPECT_EQ(spare.data(), rec.planes[2]);
    EXPECT_EQ(std::vector<uint8_t>({ 6, 5, 4, 3, 2, 1 }), spare);
}

} // namespace
