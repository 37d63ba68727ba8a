// Rotators and mirrors against netpbm's pnmflip on the same rasters written as PBM, PGM and PPM.
#include "framework/Parameter.h"
#include "framework/ParameterSet.h"
#include "framework/RasterBuffer.h"
#include "image/Mirroror.h"
#include "image/QZ_C_Merger.h"
#include "image/QZ_C_RotatorMirror.h"
#include "image/RasterRotator.h"
#include "rasterfile/QZ_C_RasterFile.h"
#include "scaling/QZ_C_ImageScaler.h"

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
    // Width and height count pixels, not samples: v holds w * h * channels values, and a 1-bit
    // sample also takes a whole byte there, 0 or 1.
    int w { 0 }, h { 0 }, channels { 1 };
    bool bits { false };
    std::vector<uint8_t> v; // one value per sample, row by row
    // Compares the shape and the bit flag too, so a turned image with right samples but exchanged
    // width and height is not equal.
    bool operator==(const Image&) const = default;
};

// Chooses the format by samples: PAM where PBM, PGM and PPM cannot hold the channels, P4 for
// single bits, P5 or P6 for one or three 8-bit channels. pnmflip picks its tool by the same test
// as the first branch, so the two conditions must change together.
std::string toPnm(const Image& im)
{
    std::ostringstream o;
    if (im.channels == 4 || (im.bits && im.channels > 1)) {
        // Several 1-bit samples or four 8-bit ones: a PAM of that depth.
        o << "P7\nWIDTH " << im.w << "\nHEIGHT " << im.h << "\nDEPTH " << im.channels << "\nMAXVAL "
          << (im.bits ? 1 : 255) << "\nENDHDR\n";
        // PAM gives each sample its own byte even when the maximum is 1, so the values go out as
        // they are held.
        o.write(reinterpret_cast<const char*>(im.v.data()), static_cast<std::streamsize>(im.v.size()));
    } else if (im.bits) {
        o << "P4\n" << im.w << " " << im.h << "\n";
        for (int y = 0; y < im.h; ++y) {
            // P4 packs each row by itself, first pixel in the highest bit, and starts the next row
            // on a new byte. Pixel 9 goes to byte 1 as 0x40. The row starts zeroed, so just the
            // set pixels need writing.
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

// The inverse of toPnm for what the flip tools print. An empty input gives a 0 x 0 image, which
// then differs from the image under test.
Image fromPnm(const std::string& s)
{
    std::istringstream in(s);
    std::string magic;
    Image im;
    in >> magic;
    if (magic == "P7") {
        std::string key;
        int maxval = 255;
        // The PAM header lines may come in another order than toPnm writes them. A key not used
        // here, such as TUPLTYPE, has the rest of its line read away so that its value is not
        // taken for a key.
        while (in >> key && key != "ENDHDR") {
            if (key == "WIDTH")
                in >> im.w;
            else if (key == "HEIGHT")
                in >> im.h;
            else if (key == "DEPTH")
                in >> im.channels;
            else if (key == "MAXVAL")
                in >> maxval;
            else
                std::getline(in, key);
        }
        // Exactly one character, the newline after ENDHDR, separates header and samples. Skipping
        // white space instead could swallow samples whose value looks like it.
        in.get();
        im.bits = maxval == 1;
        im.v.resize(static_cast<size_t>(im.w * im.h * im.channels));
        in.read(reinterpret_cast<char*>(im.v.data()), static_cast<std::streamsize>(im.v.size()));
        return im;
    }
    in >> im.w >> im.h;
    im.bits = magic == "P4";
    im.channels = magic == "P6" ? 3 : 1;
    if (!im.bits) {
        // Read just to move past it: the samples are taken as one byte each.
        int maxval;
        in >> maxval;
    }
    in.get();
    if (im.bits) {
        for (int y = 0; y < im.h; ++y) {
            // Rows are read whole, so the unused bits at the end of a row are dropped and do not
            // shift the next one.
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

// Runs the netpbm tool as the reference for one flip or turn. The process id in the directory name
// keeps test processes that run at the same time apart; the directory is removed once the output
// has been read into memory.
Image pnmflip(const Image& im, const std::string& option)
{
    const fs::path dir = fs::temp_directory_path() / ("qelpk_flip_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path in = dir / "in.pnm", out = dir / "out.pnm";
    {
        // The inner block closes the stream, which writes out its buffer before the tool opens the
        // file.
        std::ofstream f(in, std::ios::binary);
        f << toPnm(im);
    }
    const bool pam = im.channels == 4 || (im.bits && im.channels > 1);
    const std::string cmd = std::string(pam ? "pamflip " : "pnmflip ") + option + " " + in.string() + " > " + out.string() + " 2>/dev/null";
    // A failing tool is recorded but does not end the call; its output is parsed all the same and
    // the caller's comparison fails as well.
    EXPECT_EQ(0, std::system(cmd.c_str())) << cmd;
    std::ifstream f(out, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    fs::remove_all(dir);
    return fromPnm(ss.str());
}

// Takes the generator by reference so that successive images differ, while the fixed seeds in the
// tests make each run use the same ones.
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
    // The fill mixes set and clear bits, so padding or offset bits that are wrongly moved into the
    // picture can show as either value.
    std::vector<uint8_t> r(static_cast<size_t>(bytesPerLine * im.h), im.bits ? 0xA5 : 0x5A);
    for (int y = 0; y < im.h; ++y) {
        uint8_t* line = r.data() + y * bytesPerLine;
        for (int x = 0; x < im.w; ++x) {
            if (im.bits) {
                for (int c = 0; c < im.channels; ++c) {
                    // Counts bits from the line start. With offset 3 and three channels, channel 1
                    // of pixel 2 is bit 3 + 6 + 1 = 10, which is byte 1, mask 0x20.
                    const int b = bitOffset + x * im.channels + c;
                    const uint8_t m = static_cast<uint8_t>(0x80 >> (b % 8));
                    // Clears as well as sets, because the fill has already put ones in some
                    // places.
                    line[b / 8] = static_cast<uint8_t>(im.v[static_cast<size_t>((y * im.w + x) * im.channels + c)]
                            ? line[b / 8] | m
                            : line[b / 8] & ~m);
                }
            } else {
                // The bit offset has no part in 8-bit rasters; their first pixel is at the line
                // start.
                for (int c = 0; c < im.channels; ++c)
                    line[x * im.channels + c] = im.v[static_cast<size_t>((y * im.w + x) * im.channels + c)];
            }
        }
    }
    return r;
}

// The inverse of pack: reads just the pixels and leaves out offset and padding, so two rasters
// with different line lengths can be compared as images.
Image unpack(const uint8_t* data, int w, int h, int channels, bool bits, int bytesPerLine, int bitOffset)
{
    Image im { w, h, channels, bits, {} };
    for (int y = 0; y < h; ++y) {
        const uint8_t* line = data + y * bytesPerLine;
        for (int x = 0; x < w; ++x) {
            if (bits) {
                for (int c = 0; c < channels; ++c) {
                    const int b = bitOffset + x * channels + c;
                    im.v.push_back((line[b / 8] >> (7 - b % 8)) & 1);
                }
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
    // The pixel type is the code given to the rotator and mirror selectors. It is not the colour
    // mode of the component tests further down, where grey is 11 and bilevel 12.
    int pixelType, channels;
    bool bits;
    int layout;
};

const Kind kinds[] = {
    { "bilevel", 2, 1, true, 0 },
    { "grey", 1, 1, false, 0 },
    { "rgb interleaved", 0, 3, false, 2 },
    { "cmyk interleaved", 5, 4, false, 2 },
    { "1-bit rgb interleaved", 3, 3, true, 2 },
    { "1-bit cmyk interleaved", 4, 4, true, 2 },
};

// Widths and heights on both sides of a byte and of 64, from a single pixel up, so that whole
// blocks as well as leftover pixels and lines are turned.
const std::pair<int, int> sizes[] = { { 1, 1 }, { 7, 3 }, { 13, 17 }, { 33, 9 }, { 64, 70 }, { 65, 130 }, { 200, 11 } };

// Turns random images of each kind by one to three quarter turns and compares them with the tool.
// The selector works with two buffers: configure tells the size of the spare one, rotate writes
// into it and answers the one that has become free.
TEST(RasterRotator, TurnsEqualPnmflip)
{
    std::mt19937 rng(150);
    // Indexed by the number of turns, so entry 0 is a place holder that is not used. netpbm's -r90
    // is counterclockwise, which makes one turn here counterclockwise too.
    const char* options[] = { "", "-r90", "-r180", "-r270" };
    for (const Kind& k : kinds) {
        for (auto [w, h] : sizes) {
            for (int offset : { 0, 3 }) {
                // Only 1-bit rasters can begin inside a byte.
                if (!k.bits && offset)
                    continue;
                for (int16_t turns = 1; turns <= 3; ++turns) {
                    const Image im = randomImage(w, h, k.channels, k.bits, rng);
                    // Lines get more bytes than they need, so the rotator has to follow
                    // bytesPerLine. A bilevel line of 13 pixels at offset 3 takes 16 bits, 2
                    // bytes, and gets 4.
                    const int bpl = k.bits ? (offset + w * k.channels + 7) / 8 + 2 : w * k.channels + 3;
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
                    // One byte more than asked for, as a guard: it must still be 0xEE after the
                    // turn, which shows that the size given by configure was enough.
                    std::vector<uint8_t> spare(static_cast<size_t>(size) + 1, 0xEE);
                    uint8_t* back = sel.rotate(rec, spare.data());
                    // The old data buffer comes back and the record now points to the spare one,
                    // so a caller can use the returned buffer for the next turn.
                    EXPECT_EQ(data.data(), back);
                    ASSERT_EQ(spare.data(), rec.data);
                    ASSERT_EQ(0, rec.bitOffset);
                    ASSERT_EQ(0xEE, spare.back()) << "wrote past the spare buffer";
                    // Size and line length are taken from the record, as rotate has updated them;
                    // after an odd number of turns width and height are exchanged. The result
                    // begins at bit 0 whatever the source offset was.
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
            // Axis 1 reverses the pixels inside each line, left to right; axis 2 exchanges the
            // lines, top to bottom.
            for (int axis : { 1, 2 }) {
                const Image im = randomImage(w, h, k.channels, k.bits, rng);
                // One extra byte a line, so that its last byte is pure padding and can be checked
                // afterwards.
                const int bpl = k.bits ? (w * k.channels + 7) / 8 + 1 : w * k.channels + 1;
                std::vector<uint8_t> data = pack(im, bpl, 0);
                MirrorSelector sel;
                sel.setOption(k.layout);
                sel.configure(bpl, w, h, k.pixelType, axis);
                // A single call mirrors all h lines in place, for both axes.
                ASSERT_EQ(0, sel.processLine(data.data()));
                const Image got = unpack(data.data(), w, h, k.channels, k.bits, bpl, 0);
                EXPECT_EQ(pnmflip(im, axis == 1 ? "-lr" : "-tb"), got) << k.name << " " << w << "x" << h << " axis " << axis;
                // The padding after the pixels stays as it was.
                const std::vector<uint8_t> before = pack(im, bpl, 0);
                // Compares just the last byte of each line, which holds no pixel. The spare bits
                // that share a byte with the last pixel are not looked at here.
                for (int y = 0; y < h; ++y)
                    EXPECT_EQ(before[static_cast<size_t>(y * bpl + bpl - 1)], data[static_cast<size_t>(y * bpl + bpl - 1)]);
            }
        }
    }
}

// Lines of pixel-interleaved 1-bit samples packed without padding: the flip along the lines
// exchanges the bits the pixels take and stays inside each line.
TEST(RasterMirror, FlipOfTightInterleavedBitLinesStaysInItsLines)
{
    std::mt19937 rng(152);
    for (auto [channels, type] : { std::pair { 3, 3 }, std::pair { 4, 4 } }) {
        // Widths that end inside a byte or a half: 9 pixels of three samples are 27 bits in 4
        // bytes, 13 are 39 bits in 5. With no spare byte between lines, touching one byte too many
        // would damage the next line.
        for (int w : { 1, 9, 13 }) {
            const Image im = randomImage(w, 5, channels, true, rng);
            const int bpl = (w * channels + 7) / 8;
            std::vector<uint8_t> data = pack(im, bpl, 0);
            MirrorSelector sel;
            sel.setOption(2);
            sel.configure(bpl, w, 5, type, 2);
            ASSERT_EQ(0, sel.processLine(data.data()));
            EXPECT_EQ(pnmflip(im, "-tb"), unpack(data.data(), w, 5, channels, true, bpl, 0))
                << channels << " samples, " << w << " pixels";
        }
    }
}

TEST(RasterMirror, OneBitLinesReverseWithTheirPaddingAndUnsetSelectorsRefuse)
{
    struct Row {
        std::vector<uint8_t> in, out;
        int pixels, pixelType, option;
    };
    // Whole bytes show what the bits do. In 0x1F the pixels 0001 and 1111 change places but keep
    // their sample order, giving 0xF1. In the last row 10 pixels 1100000001 become 1000000011,
    // which is 0x80, 0xC0, with the 6 padding bits still at the end.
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
    // A selector that was not configured answers 4. A null line is tested before that and answers
    // 2.
    EXPECT_EQ(4, none.processLine(&b));
    EXPECT_EQ(2, none.processLine(nullptr));

    // A 1-bit record with bit offset 2 and 13 pixels: the old trailing padding becomes the offset.
    std::vector<uint8_t> plane(2, 0);
    // The line has 16 bits: 2 of offset, 13 pixels and 1 of padding. Reversed as a whole, the
    // single padding bit comes first, so the new offset is 16 - 2 - 13 = 1 and no bits need
    // shifting.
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

// Planes of a raster record mirrored in place, with the record's place turned over: along the
// lines the first origin value and the line offset, along the pixels the second and the pixel
// offset.
TEST(RasterMirror, PlanesOfARecord)
{
    struct Row {
        const char* what;
        int axis, pixelType, pixels, lines;
        std::vector<uint8_t> in, out;
        int32_t origin0, origin1, lineOffset, pixelOffset;
    };
    // Mirroring turns the sign of the origin value and lets the last line or pixel come first, so
    // the new offset is -(old + count - 1). Offset 3 with 3 lines covers 3 to 5, which becomes -5
    // to -3 and begins at -5; with 2 lines it begins at -4. The values of the other direction keep
    // their 7 or 9 and 3.
    const Row rows[] = {
        { "grey along the lines, the middle line stays", 2, 1, 2, 3, { 1, 2, 3, 4, 5, 6 }, { 5, 6, 3, 4, 1, 2 }, -7, 9,
            -5, 3 },
        { "grey along the pixels", 1, 1, 3, 2, { 1, 2, 3, 4, 5, 6 }, { 3, 2, 1, 6, 5, 4 }, 7, -9, 3, -5 },
        { "three planes of RGB along the pixels", 1, 0, 2, 1, { 1, 2 }, { 2, 1 }, 7, -9, 3, -4 },
        { "one-bit along the lines", 2, 2, 8, 2, { 0xF0, 0x0F }, { 0x0F, 0xF0 }, -7, 9, -4, 3 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const int planes = r.pixelType == 0 ? 3 : 1;
        // Each plane has its own copy of the input, so a plane that is left out or mirrored twice
        // shows.
        std::vector<std::vector<uint8_t>> data(size_t(planes), r.in);
        RasterRecord rec;
        rec.origin[0] = 7;
        rec.origin[1] = 9;
        rec.lineOffset = 3;
        rec.pixelOffset = 3;
        rec.pixelType = r.pixelType;
        rec.pixelsPerLine = r.pixels;
        rec.lines = r.lines;
        // The lines are packed: 6 bytes in 3 lines give 2 bytes a line.
        rec.bytesPerLine = int32_t(r.in.size()) / r.lines;
        for (int k = 0; k < planes; ++k)
            rec.planes[k] = data[size_t(k)].data();
        MirrorSelector sel;
        sel.configure(rec.bytesPerLine, r.pixels, r.lines, r.pixelType, r.axis);
        ASSERT_EQ(0, sel.processBuffer(&rec));
        for (int k = 0; k < planes; ++k)
            EXPECT_EQ(r.out, data[size_t(k)]) << "plane " << k;
        EXPECT_EQ(r.origin0, rec.origin[0]);
        EXPECT_EQ(r.origin1, rec.origin[1]);
        EXPECT_EQ(r.lineOffset, rec.lineOffset);
        EXPECT_EQ(r.pixelOffset, rec.pixelOffset);
    }
    MirrorSelector sel;
    EXPECT_EQ(2, sel.processBuffer(nullptr));
    RasterRecord rec;
    // No mirror has been configured, so a record that is there answers 4; null is tested first.
    EXPECT_EQ(4, sel.processBuffer(&rec));
    // Lines shorter than the pixels they claim, or a negative size: refused, nothing touched.
    for (int axis : { 1, 2 }) {
        std::vector<uint8_t> line = { 1, 2, 3 };
        RasterRecord shortLines;
        shortLines.pixelType = 1;
        shortLines.pixelsPerLine = 3;
        shortLines.lines = 1;
        // Two bytes for three 8-bit pixels: reversing such a line would reach past its end.
        shortLines.bytesPerLine = 2;
        shortLines.planes[0] = line.data();
        MirrorSelector m;
        m.configure(2, 3, 1, 1, axis);
        EXPECT_EQ(2, m.processBuffer(&shortLines)) << axis;
        // The line length is put right so that the negative line count alone is the cause of the
        // second refusal.
        shortLines.bytesPerLine = 3;
        shortLines.lines = -1;
        EXPECT_EQ(2, m.processBuffer(&shortLines)) << axis;
        EXPECT_EQ((std::vector<uint8_t> { 1, 2, 3 }), line) << axis;
    }
}

TEST(RasterRotator, SetupAndPlanes)
{
    Sw1bRotator r;
    r.setLineFormat(32, 0);
    int32_t size = 0;
    r.setup(1, 2, 1, 0, 4, 10, 3, &size);
    EXPECT_EQ(0, r.effectiveTurns()); // requested 1 on a raster turned once already
    // With nothing turned yet the request of 1 stands, and the 33 lines become 33 pixels a line.
    // At one bit each and aligned to 32 bits they need two words, 8 bytes.
    r.setup(1, 2, 0, 0, 8, 10, 33, &size);
    EXPECT_EQ(8, r.bytesPerOutputLine(10, 33));

    // Three equal planes are turned once and all point at the result.
    std::vector<uint8_t> data = { 1, 2, 3, 4, 5, 6 }, spare(6);
    RasterRecord rec;
    rec.pixelType = 0;
    rec.pixelsPerLine = 3;
    rec.lines = 2;
    rec.bytesPerLine = 3;
    // All three planes share one buffer. If each were turned by itself, the same pixels would be
    // turned several times, so the rotator has to notice that they are equal.
    rec.planes[0] = rec.planes[1] = rec.planes[2] = data.data();
    RotatorSelector sel;
    sel.configure(2, rec);
    EXPECT_EQ(data.data(), sel.rotate(rec, spare.data()));
    EXPECT_EQ(spare.data(), rec.planes[2]);
    EXPECT_EQ(std::vector<uint8_t>({ 6, 5, 4, 3, 2, 1 }), spare);

    // A record of negative size is handed back as it is.
    RasterRecord negative = rec;
    // The copy is taken after the turn, so its planes point to the spare buffer. rotate answers
    // the offered buffer, untouched, and the planes stay: the caller must look at the record to
    // know where the picture is.
    negative.lines = -2;
    std::vector<uint8_t> other(6, 9);
    EXPECT_EQ(other.data(), sel.rotate(negative, other.data()));
    EXPECT_EQ(rec.planes[0], negative.planes[0]);
    EXPECT_EQ(std::vector<uint8_t>(6, 9), other);
}

// The selectors own one rotator or mirror of the pixel type's class; a pixel type they do not
// know changes nothing, a turn code above 3 or another axis drops what they hold.
TEST(RasterRotator, SelectorsChooseByPixelType)
{
    BitmapRecord rec;
    rec.pixelsPerLine = 8;
    rec.lines = 8;
    rec.bytesPerLine = 4;
    rec.lineAlignment = 32;
    RotatorSelector sel;
    EXPECT_EQ(0, sel.configure(1, 9, rec)); // unknown pixel type: no rotator
    EXPECT_EQ(nullptr, sel.rotator());
    // Eight lines of 8 bits, each line filled up to 32 bits, are 8 * 4 = 32 bytes.
    EXPECT_EQ(32, sel.configure(1, 2, rec));
    EXPECT_NE(nullptr, dynamic_cast<Sw1bRotator*>(sel.rotator()));
    sel.configure(1, 5, rec);
    EXPECT_NE(nullptr, dynamic_cast<Sw8bRotator*>(sel.rotator()));
    // Kept to show that an unknown pixel type leaves the very same rotator in place and does not
    // make a new one of the old class.
    RasterRotator* kept = sel.rotator();
    sel.configure(1, 9, rec);
    EXPECT_EQ(kept, sel.rotator());
    std::vector<uint8_t> data(32, 7), spare(64);
    // The selector still holds a rotator here, so the null answers come from the missing buffers:
    // first the record's data, then the spare one.
    rec.data = nullptr;
    EXPECT_EQ(nullptr, sel.rotate(rec, spare.data()));
    rec.data = data.data();
    EXPECT_EQ(nullptr, sel.rotate(rec, nullptr));
    sel.configure(4, 5, rec);
    EXPECT_EQ(nullptr, sel.rotator());
    // With no rotator held, the answer is the record's own data pointer, and not null as for a
    // missing buffer.
    EXPECT_EQ(data.data(), sel.rotate(rec, spare.data()));

    MirrorSelector mirror;
    uint8_t line[4] = { 0x80, 0, 0, 0 };
    mirror.configure(4, 32, 1, 2, 1);
    EXPECT_EQ(2, mirror.processLine(nullptr));
    mirror.configure(4, 32, 1, 7, 1); // unknown: the 1-bit mirror stays
    ASSERT_EQ(0, mirror.processLine(line));
    // The set first pixel of 32 has become the last one, the lowest bit of byte 3, which proves
    // that the mirror chosen before the unknown type did the work.
    EXPECT_EQ(0x01, line[3]);
    mirror.configure(4, 32, 1, 2, 3);
    EXPECT_EQ(4, mirror.processLine(line));
}

// The image components' class factories: another class id touches nothing (0); the own one makes
// the component and queries it; rotate-and-mirror answers the query's result, the others 1.
TEST(ClassFactories, AnswerByClassAndInterface)
{
    using Factory = int (*)(const CBA_UUID&, const CBA_UUID&, PtrOf<CBA_IBase>&);
    struct Row {
        const char* name;
        Factory create;
        const CBA_UUID& id;
        // Expected answer when the class is the own one but the interface is unknown. For three of
        // the four it is the same 1 as on success, so the result alone does not tell a caller that
        // it got the interface.
        int unknownInterface;
    };
    const CBA_UUID unknown("01234567-89ab-cdef-0123-456789abcdef");
    for (const Row& r : { Row { "merger", &QZ_C_Merger::CreateInstance, QZ_C_Merger::classId(), 1 },
             Row { "rotate-and-mirror", &QZ_C_RotatorMirror::CreateInstance, QZ_C_RotatorMirror::classId(), 2 },
             Row { "scaler", &QZ_C_ImageScaler::CreateInstance, QZ_C_ImageScaler::classId(), 1 },
             Row { "raster file", &QZ_C_RasterFile::CreateInstance, QZ_C_RasterFile::classId(), 1 } }) {
        PtrOf<CBA_IBase> out;
        EXPECT_EQ(0, r.create(unknown, IProcessing::iid(), out)) << r.name;
        EXPECT_FALSE(out) << r.name;
        EXPECT_EQ(1, r.create(r.id, IProcessing::iid(), out)) << r.name;
        EXPECT_TRUE(out) << r.name;
        // A fresh pointer, since out still holds the component from the successful call.
        PtrOf<CBA_IBase> other;
        EXPECT_EQ(r.unknownInterface, r.create(r.id, unknown, other)) << r.name;
    }
}

// ------------------------------------------------------------------ the component

// A bitmap reader over an in-memory image (pixel-interleaved), answering windows as asked.
class MemoryReader : public CBA_BaseComponent, public IBitmapRead {
public:
    // Copies the image, so the reader does not depend on the lifetime of the one passed in. The
    // mode is given separately because the image knows its channels and bits but not its colour
    // mode.
    explicit MemoryReader(const Image& im, int mode) : m_image(im), m_mode(mode)
    {
        RegisterInterface(IBitmapRead::iid(), static_cast<IBitmapRead*>(this), "IBitmapRead");
    }
    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override { delete this; }
    int GetPixelType() override { return m_mode; } // colour mode
    int GetBitsPerComponent() override { return m_image.bits ? 1 : 8; }
    int GetHeight() override { return m_image.h; }
    int GetInterleaving() override { return 1; }
    int ReadBand(PtrOf<IRasterBuffer>) override { return 0; }
    int GetColorMode() override { return m_image.channels; } // component count
    // Copies a window of the source into the caller's band. The window must lie inside the image,
    // as the coordinates are used unchecked, and the band must have room for the given lines at
    // its own line length.
    int ReadLines(PtrOf<IRasterBuffer> b, int lines, int x, int y, int pixels) override
    {
        ++reads;
        // The starting columns in the order of the calls let a test see how the component walks
        // through the source.
        firstColumns.push_back(x);
        Image window { pixels, lines, m_image.channels, m_image.bits, {} };
        for (int j = 0; j < lines; ++j)
            for (int i = 0; i < pixels; ++i)
                for (int c = 0; c < m_image.channels; ++c)
                    window.v.push_back(m_image.v[static_cast<size_t>(((y + j) * m_image.w + x + i) * m_image.channels + c)]);
        // Packs to the band's line length with the patterned padding of pack, so a component that
        // turns padding into picture is found out.
        const std::vector<uint8_t> packed = pack(window, b->GetBytesPerLine(), 0);
        std::memcpy(b->GetData(), packed.data(), packed.size());
        return 1;
    }
    int GetReserved1() override { return 0; }
    int GetReserved2() override { return 0; }
    int GetBytesPerRow() override { return 0; }
    int GetWidth() override { return m_image.w; }
    int SeekLine(int) override { return 0; }

    int reads { 0 };
    std::vector<int> firstColumns;

private:
    // Private, so a reader can only be made with new and goes through FinalRelease, which deletes
    // it. One on the stack would not compile.
    ~MemoryReader() override = default;
    Image m_image;
    int m_mode;
};

// Makes a parameter with one value: a string when text is given, and number is then ignored,
// otherwise an unsigned number.
PtrOf<IParameter> parameter(const char* name, uint32_t number, const char* text = nullptr)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    p->Init(name, 1, 1);
    if (text)
        p->SetString(0, text);
    else
        p->SetUnsigned(0, number);
    return p;
}

// Three counted interfaces of the same object. The raw pointer serves calls that the interfaces
// lack, such as bandState; it holds no count and is valid only as long as one of the others is
// set.
struct Component {
    PtrOf<IProcessing> processing;
    PtrOf<IParameterSet> parameters;
    PtrOf<IBitmapReferenceSet> references;
    QZ_C_RotatorMirror* raw { nullptr };
};

Component makeComponent()
{
    PtrOf<CBA_IBase> part;
    EXPECT_EQ(1, QZ_C_RotatorMirror::CreateInstance(QZ_C_RotatorMirror::classId(), IProcessing::iid(), part));
    Component c;
    c.processing = interfaceCast<IProcessing>(part);
    queryAs(*c.processing, IParameterSet::iid(), c.parameters);
    queryAs(*c.processing, IBitmapReferenceSet::iid(), c.references);
    c.raw = dynamic_cast<QZ_C_RotatorMirror*>(c.processing.get());
    return c;
}

// Places an output band at its origin in the turned image.
void place(Image& canvas, IRasterBuffer& band)
{
    int x = 0, y = 0;
    // The band carries its own place in the turned image, so bands may come in any order, and a
    // wrong position spoils the final comparison.
    band.GetPosition(&x, &y);
    const Image part = unpack(band.GetData(), band.GetPixelsPerLine(), band.GetLines(), canvas.channels, canvas.bits,
        band.GetBytesPerLine(), 0);
    // Keeps a wrong position from writing outside the canvas. The assertion leaves this helper
    // only; the calling test goes on and fails through the record.
    ASSERT_TRUE(x >= 0 && y >= 0 && x + part.w <= canvas.w && y + part.h <= canvas.h)
        << "band at " << x << "," << y << " size " << part.w << "x" << part.h;
    for (int j = 0; j < part.h; ++j)
        for (int i = 0; i < part.w; ++i)
            for (int c = 0; c < canvas.channels; ++c)
                canvas.v[static_cast<size_t>(((y + j) * canvas.w + x + i) * canvas.channels + c)]
                    = part.v[static_cast<size_t>((j * part.w + i) * canvas.channels + c)];
}

// Runs each colour mode, rotation and mirror in two ways. Pulled, process gets no input band and
// the component fetches from the reader; pushed, the test hands in bands from the top. In both
// cases the output bands are put together on a canvas that must equal the tool's picture.
TEST(RotatorMirrorComponent, PushedAndPulledEqualPnmflip)
{
    struct Case {
        const char* name;
        int mode, channels;
        bool bits;
    };
    // Mode 4 stands for CMYK of 8 bits and of 1 bit alike, so the bit depth has to be taken from
    // the source or the band, not from the mode.
    const Case cases[] = { { "grey", 11, 1, false }, { "bilevel", 12, 1, true }, { "rgb", 1, 3, false },
        { "cmyk", 4, 4, false }, { "1-bit cmy", 3, 3, true }, { "1-bit cmyk", 4, 4, true } };
    // The mixed spelling is part of the test: the values are accepted with and without a capital
    // letter.
    const char* mirrors[] = { "None", "Vertical", "horizontal" };
    std::mt19937 rng(105);
    for (const Case& k : cases) {
        const Image im = randomImage(37, 23, k.channels, k.bits, rng);
        for (uint32_t rotation : { 0u, 90u, 180u, 270u }) {
            for (int mi = 0; mi < 3; ++mi) {
                // The reference is turned first and mirrored afterwards. The order matters, as a
                // quarter turn followed by a left-right flip is not the same as the flip followed
                // by the turn.
                Image expect = rotation ? pnmflip(im, "-r" + std::to_string(rotation)) : im;
                if (mi)
                    expect = pnmflip(expect, mi == 1 ? "-lr" : "-tb");
                const std::string what = std::string(k.name) + " rotation " + std::to_string(rotation) + " mirror " + mirrors[mi];

                // Pulled: the component reads the source in the order it needs.
                {
                    Component c = makeComponent();
                    auto* reader = new MemoryReader(im, k.mode);
                    c.references->setBitmapReference(PtrOf<IBitmapRead>(reader));
                    ASSERT_EQ(1, c.parameters->SetParameter(parameter("Rotation", rotation)));
                    ASSERT_EQ(1, c.parameters->SetParameter(parameter("Mirror", 0, mirrors[mi])));
                    // Filled with 7, which is no value of a 1-bit sample, so a place that no band
                    // covers stays visible in those images.
                    Image canvas { expect.w, expect.h, k.channels, k.bits, std::vector<uint8_t>(expect.v.size(), 7) };
                    int bands = 0;
                    do {
                        PtrOf<IRasterBuffer> out;
                        ASSERT_EQ(1u, c.processing->process({}, out, {})) << what;
                        place(canvas, *out);
                        // Ends the test if the component never reports its last band, where the
                        // loop would run forever.
                        ASSERT_LT(++bands, 100);
                    } while (c.raw->bandState() != 1);
                    EXPECT_EQ(expect, canvas) << "pulled " << what;
                    c.references->setBitmapReference({});
                }
                // Pushed: bands of 8 lines from the top.
                {
                    Component c = makeComponent();
                    PtrOf<IParameterSet> given(ParameterSet::create());
                    auto* set = dynamic_cast<ParameterSet*>(given.get());
                    set->addParameter(parameter("Rotation", rotation));
                    set->addParameter(parameter("Mirror", 0, mirrors[mi]));
                    set->addParameter(parameter("ImageWidth", static_cast<uint32_t>(im.w)));
                    set->addParameter(parameter("ImageHeight", static_cast<uint32_t>(im.h)));
                    Image canvas { expect.w, expect.h, k.channels, k.bits, std::vector<uint8_t>(expect.v.size(), 7) };
                    for (int y = 0; y < im.h; y += 8) {
                        const int lines = std::min(8, im.h - y);
                        Image part { im.w, lines, k.channels, k.bits,
                            std::vector<uint8_t>(im.v.begin() + y * im.w * k.channels,
                                im.v.begin() + (y + lines) * im.w * k.channels) };
                        const int bits = k.bits ? 1 : 8;
                        // Rounds a line up to 32 bits: 37 grey pixels are 296 bits, ten words, 40
                        // bytes; 37 bilevel pixels take 8 bytes.
                        const int bpl = (bits * im.w * k.channels + 31) / 32 * 4;
                        PtrOf<IRasterBuffer> b;
                        RasterBuffer::create(b, k.mode, lines, k.channels, bits, im.w, bpl, 1);
                        const std::vector<uint8_t> packed = pack(part, bpl, 0);
                        std::memcpy(b->GetData(), packed.data(), packed.size());
                        b->SetPosition(0, y);
                        // State 1 marks the first band, 2 a middle one and 4 the last. With 23
                        // lines the bands start at 0, 8 and 16, hold 8, 8 and 7 lines and get 1, 2
                        // and 4.
                        b->SetState(y == 0 ? 1 : y + 8 >= im.h ? 4 : 2);
                        PtrOf<IRasterBuffer> out;
                        ASSERT_EQ(1u, c.processing->process(b, out, PtrOf<CBA_IBase>(given.get()))) << what;
                        if (rotation == 0 && mi == 0) {
                            // With nothing to turn or mirror, the input band itself comes out, so
                            // a caller must not take input and output for separate buffers.
                            EXPECT_EQ(b.raw(), out.raw());
                        }
                        place(canvas, *out);
                    }
                    EXPECT_EQ(1, c.raw->bandState());
                    EXPECT_EQ(expect, canvas) << "pushed " << what;
                }
            }
        }
    }
}

TEST(RotatorMirrorComponent, ParametersAndBandOrder)
{
    Component c = makeComponent();
    EXPECT_EQ(1, c.parameters->SetParameter(parameter("Mirror", 0, "vertical")));
    EXPECT_EQ(4, c.parameters->SetParameter(parameter("Rotation", 45)));
    EXPECT_EQ(4, c.parameters->SetParameter(parameter("NumberOfOutputLines", 0)));
    EXPECT_EQ(4, c.parameters->SetParameter(parameter("NumberOfOutputLines", 1025)));
    EXPECT_EQ(4, c.parameters->SetParameter(parameter("Mirror", 0, "Diagonal")));

    // A well-formed grey band of 2 lines of 4 pixels, so that its flags alone decide whether it is
    // accepted.
    auto bandWith = [](int flags) {
        PtrOf<IRasterBuffer> b;
        RasterBuffer::create(b, 11, 2, 1, 8, 4, 4, 1);
        b->SetState(flags);
        return b;
    };
    PtrOf<IRasterBuffer> out;
    // A middle band with no image begun is out of order. The refusal leaves the state alone, as
    // the proper sequence is taken right after it.
    EXPECT_EQ(5u, c.processing->process(bandWith(2), out, {}));
    EXPECT_FALSE(out);
    for (int flags : { 1, 2, 2, 4 })
        EXPECT_EQ(1u, c.processing->process(bandWith(flags), out, {})) << flags;
    EXPECT_EQ(1, c.raw->bandState());
    PtrOf<IRasterBuffer> bad;
    // Its flags are in order, but grey mode 11 with two components is refused with 6.
    RasterBuffer::create(bad, 11, 2, 2, 8, 4, 8, 1);
    bad->SetState(1);
    EXPECT_EQ(6u, c.processing->process(bad, out, {}));

    // Pulled, turn 90, 100 x 50 image, 8 lines a band: columns from the right, the last 4 wide.
    Component p = makeComponent();
    Image im { 100, 50, 1, false, std::vector<uint8_t>(5000, 1) };
    auto* reader = new MemoryReader(im, 11);
    // Holds the reader through the end of the test, since its recorded columns are read after the
    // loop.
    PtrOf<IBitmapRead> held(reader);
    p.references->setBitmapReference(held);
    ASSERT_EQ(1, p.parameters->SetParameter(parameter("Rotation", 90)));
    std::vector<int> flags;
    do {
        PtrOf<IRasterBuffer> o;
        ASSERT_EQ(1u, p.processing->process({}, o, {}));
        flags.push_back(o->GetState());
        if (p.raw->bandState() != 1) {
            // Changing the rotation halfway would put the remaining bands in the wrong place; the
            // component answers 6 until the image is finished.
            EXPECT_EQ(6, p.parameters->SetParameter(parameter("Rotation", 0))); // inside a pulled image
        }
    } while (p.raw->bandState() != 1);
    // 100 columns at 8 a band make 12 full bands and one of 4. The reads start at 92, then 84, and
    // so on down to 4; the last takes columns 0 to 3. The right edge comes first because it is the
    // top of the picture after a counterclockwise turn.
    ASSERT_EQ(13u, reader->firstColumns.size());
    EXPECT_EQ(92, reader->firstColumns[0]);
    EXPECT_EQ(84, reader->firstColumns[1]);
    EXPECT_EQ(0, reader->firstColumns.back());
    EXPECT_EQ(1, flags.front());
    EXPECT_EQ(4, flags.back());
    p.references->setBitmapReference({});

    // A band refused for its format still moves the band state when its flags fit: the next
    // first band is out of order.
    struct Refused {
        const char* name;
        int mode, interleaving, components, bits;
        uint32_t result;
    } const refused[] = {
        { "colour mode 14", 14, 1, 1, 8, 3 },
        { "colour mode 14 and two components: the later test answers", 14, 1, 2, 8, 6 },
        { "two components", 11, 1, 2, 8, 6 },
        { "four bits", 11, 1, 1, 4, 7 },
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        Component k = makeComponent();
        PtrOf<IRasterBuffer> b;
        RasterBuffer::create(b, r.mode, 2, r.components, r.bits, 4, 8, r.interleaving);
        ASSERT_TRUE(b);
        b->SetState(1);
        PtrOf<IRasterBuffer> o;
        EXPECT_EQ(r.result, k.processing->process(b, o, {}));
        EXPECT_FALSE(o);
        // The band was refused and gave no output, yet the component counts the image as begun, so
        // a caller cannot simply send a corrected first band.
        EXPECT_EQ(2, k.raw->bandState());
        EXPECT_EQ(5u, k.processing->process(bandWith(1), o, {}));
    }

    PtrOf<QZ_I_RotatorMirror> version;
    queryAs(*c.processing, QZ_I_RotatorMirror::iid(), version);
    EXPECT_STREQ("1.0.8_RC2", version->getVersion());
}

// The bytes of one band of 8-bit samples before or after a quarter turn, whichever is larger.
TEST(RotatorMirrorComponent, MemoryNeed)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, uint32_t>> limits;
        int need;
    } const cases[] = {
        { "no limits: 8 lines of 100000 pixels, one ink", {}, 800000 },
        { "three lines of 100 pixels, two inks: the turned band is larger",
            { { "MaxNumberOfLines", 3 }, { "MaxNumberOfPixelsPerLine", 100 }, { "MaxNumberOfInks", 2 } }, 800 },
        { "100 lines of 3 pixels", { { "MaxNumberOfLines", 100 }, { "MaxNumberOfPixelsPerLine", 3 } }, 400 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Component k = makeComponent();
        PtrOf<QZ_I_MemoryReceiver> receiver;
        ASSERT_EQ(1, queryAs(*k.processing, QZ_I_MemoryReceiver::iid(), receiver));
        PtrOf<IParameterSet> limits(ParameterSet::create());
        auto* set = dynamic_cast<ParameterSet*>(limits.get());
        for (auto [name, value] : c.limits)
            set->addParameter(parameter(name, value));
        // The limits are handed over in a parameter set of their own and are not set on the
        // component first.
        EXPECT_EQ(c.need, receiver->GetRequiredMemory(limits));
    }
}

} // namespace
