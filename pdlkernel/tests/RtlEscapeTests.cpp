// RTL escape commands through the interpreter: downloaded patterns (headers, refusals, pixel
// layouts, the display-list options, blocks split anywhere), the draw mode, bands and rasters
// without a width.
#include "CodecTestSupport.h"
#include "frontend/ParameterList.h"
#include "frontends/hp2/HP2Commands.h"
#include "frontends/hp2/HP2Interpreter.h"
#include "frontends/hp2/HPNullGraphics.h"
#include "graphics/RasterProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class Options final : public HPNullGraphics {
public:
    std::vector<std::string> sent;
    void rtlDrawMode(uint8_t mode, uint8_t merge) override
    {
        sent.push_back("mode " + std::to_string(mode) + " " + std::to_string(merge));
    }
    void rtlPatternOption(int op, intptr_t a, intptr_t b) override
    {
        sent.push_back(std::to_string(op) + ":" + std::to_string(a) + "," + std::to_string(b));
    }
};

HP2Escape command(char letter, char parameter, float value)
{
    HP2Escape e;
    e.group = '*', e.letter = letter, e.parameter = parameter, e.hasValue = true, e.value = value;
    return e;
}

// Escape % 0 A: from HP-GL/2 into RTL.
HP2Escape rtlEnter()
{
    HP2Escape e;
    e.group = '%', e.parameter = 'A', e.hasValue = true, e.value = 0;
    return e;
}

// Escape * r C: the end of a raster.
HP2Escape rasterEnd()
{
    HP2Escape e;
    e.group = '*', e.letter = 'r', e.parameter = 'C';
    return e;
}

using Bytes = std::vector<uint8_t>;

Bytes header(int format, int bits, int height, int width, int resolution = -1)
{
    Bytes h { uint8_t(format), 0, uint8_t(bits), 0, uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8), uint8_t(width) };
    if (resolution >= 0)
        h.insert(h.end(), { uint8_t(resolution >> 8), uint8_t(resolution), 0, 0 });
    return h;
}

// One download of the bytes, cut into blocks at the positions given.
void download(HP2Interpreter& in, const Bytes& bytes, std::vector<size_t> cuts = {})
{
    in.escape(command('c', 'W', float(bytes.size())));
    cuts.push_back(bytes.size());
    size_t at = 0;
    for (size_t cut : cuts) {
        in.escapeData(bytes.data() + at, cut - at, cut == bytes.size());
        at = cut;
    }
}

// The plot turned a quarter (RO90): the display list then stores patterns in the order they are
// sent (the device's x runs along the paper, a quarter turn from the plot as read).
void storeAsSent(HP2Interpreter& in)
{
    ParameterList angle;
    angle.command = static_cast<int16_t>(hp2::lookup('R', 'O'));
    angle.addFloat(90);
    in.execute(angle);
}

TEST(RtlPattern, HeadersRefusalsAndOptions)
{
    struct Case {
        const char* name;
        Bytes bytes;
        bool accepted;
        int width, height;
        std::vector<std::string> options;
    };
    auto with = [](Bytes h, size_t pixelBytes, uint8_t fill) {
        h.insert(h.end(), pixelBytes, fill);
        return h;
    };
    const Case cases[] = {
        { "64 x 64 one bit", with(header(0, 1, 64, 64), 512, 0xAA), true, 64, 64, { "168:0,0" } },
        { "65 wide", with(header(0, 1, 10, 65), 90, 0xFF), false, 0, 0, { "168:0,0" } },
        { "format 21 at 600", with(header(21, 1, 8, 8, 600), 8, 0xFF), false, 0, 0, { "168:1,21" } },
        { "format 21 at 300", with(header(21, 1, 8, 8, 300), 8, 0xFF), true, 8, 8, { "168:1,21" } },
        { "format 0 of 8 bits", with(header(0, 8, 2, 2), 4, 1), false, 0, 0, { "168:0,0" } },
        { "format 22 of 8 bits", with(header(22, 8, 2, 2, 300), 12, 1), false, 0, 0, { "168:1,22" } },
        { "unknown format", with(header(5, 1, 2, 2), 1, 1), false, 0, 0, {} },
        { "zero height", with(header(1, 1, 0, 2), 1, 1), false, 0, 0, { "168:1,1" } },
        // 24 bits: grey pixels only send nothing more; a coloured one sends 151.
        { "24-bit grey", with(header(22, 24, 1, 2, 300), 6, 0x80), true, 2, 1, { "168:1,22" } },
        { "24-bit colour", [&] {
              Bytes b = header(22, 24, 1, 2, 300);
              b.insert(b.end(), { 10, 20, 30, 40, 40, 41 });
              return b;
          }(),
            true, 2, 1, { "168:1,22", "151:1,0" } },
    };
    for (const Case& c : cases) {
        Options graphics;
        HP2Interpreter in(graphics);
        storeAsSent(in);
        in.escape(command('c', 'G', 35)); // modulo 32
        graphics.sent.clear();
        download(in, c.bytes);
        const RtlPatterns::Pattern& p = in.patterns().pattern(3);
        EXPECT_EQ(p.complete, c.accepted) << c.name;
        EXPECT_EQ(p.width, c.width) << c.name;
        EXPECT_EQ(p.height, c.height) << c.name;
        EXPECT_EQ(graphics.sent, c.options) << c.name;
        // The next command is parsed as a command: the data were all consumed.
        download(in, with(header(1, 1, 1, 8), 1, 0x81));
        EXPECT_TRUE(in.patterns().pattern(3).complete) << c.name;
    }
}

TEST(RtlPattern, PixelsAndSplitBlocks)
{
    Options graphics;
    HP2Interpreter in(graphics);
    storeAsSent(in);
    // A height field cut between its two bytes, pixels cut in the middle: 3 x 2 of 8-bit indices.
    Bytes b = header(1, 8, 2, 3);
    b.insert(b.end(), { 1, 2, 3, 4, 5, 6, 99 });
    download(in, b, { 5, 10 });
    const RtlPatterns::Pattern& p = in.patterns().pattern(0);
    ASSERT_TRUE(p.complete);
    EXPECT_EQ(p.height, 2);
    EXPECT_EQ(p.width, 3);
    EXPECT_EQ(p.indices, (Bytes { 1, 2, 3, 4, 5, 6 }));
    // One bit a pixel, most significant first, rows of 10 pixels in two bytes each read on.
    in.escape(command('c', 'G', 1));
    Bytes bits = header(20, 1, 1, 10, 300);
    bits.insert(bits.end(), { 0xA0, 0xC0 });
    download(in, bits, { 3, 11 });
    EXPECT_EQ(in.patterns().pattern(1).indices, (Bytes { 1, 0, 1, 0, 0, 0, 0, 0, 1, 1 }));
    EXPECT_EQ(in.patterns().pattern(1).kind, 1);
    // 24 bits a pixel in a format of indices: three bytes a pixel, kept as its colour.
    in.escape(command('c', 'G', 2));
    Bytes rgb = header(1, 24, 1, 2);
    rgb.insert(rgb.end(), { 10, 20, 30, 40, 50, 60 });
    download(in, rgb, { 9 });
    ASSERT_TRUE(in.patterns().pattern(2).complete);
    EXPECT_EQ(in.patterns().pattern(2).colours, (Bytes { 10, 20, 30, 40, 50, 60 }));
    in.escape(command('c', 'G', 1));
    // Q2 deletes the current pattern only, Q0 all of them.
    in.escape(command('c', 'Q', 2));
    EXPECT_EQ(in.patterns().pattern(1).width, 0);
    EXPECT_EQ(in.patterns().pattern(0).width, 3);
    in.escape(command('c', 'Q', 0));
    EXPECT_EQ(in.patterns().pattern(0).width, 0);
}

// A download cut after its height: deleting the pattern keeps it (its width is not set); the
// parser put at rest takes the next block as the start of a new download.
TEST(RtlPattern, DeletingAndRestingTheParser)
{
    Options graphics;
    HP2Interpreter in(graphics);
    storeAsSent(in);
    in.escape(command('c', 'G', 5));
    Bytes cut = header(1, 1, 2, 8);
    cut.push_back(0xF0);
    in.escape(command('c', 'W', float(cut.size() + 1)));
    in.escapeData(cut.data(), 6, false);
    EXPECT_EQ(in.patterns().pattern(5).height, 2);
    in.deletePattern(37); // 37 modulo 32
    EXPECT_EQ(in.patterns().pattern(5).height, 2) << "a pattern without its width is not deleted";

    in.resetPatternDownload();
    Bytes whole = header(1, 1, 1, 8);
    whole.push_back(0x81);
    EXPECT_EQ(in.patternData(whole.size(), whole.size(), whole.data()), 0u);
    const RtlPatterns::Pattern& p = in.patterns().pattern(5);
    ASSERT_TRUE(p.complete);
    EXPECT_EQ(p.height, 1);
    EXPECT_EQ(p.indices, (Bytes { 1, 0, 0, 0, 0, 0, 0, 1 }));
    in.deletePattern(5);
    EXPECT_EQ(in.patterns().pattern(5).width, 0);
    EXPECT_FALSE(in.patterns().pattern(5).complete);
}

// Every byte of the range is complemented, whatever its start and length against word
// boundaries, and none outside it.
TEST(RtlRows, InvertBytesComplementsTheRangeOnly)
{
    const struct {
        size_t offset, length;
    } cases[] = { { 0, 0 }, { 0, 1 }, { 1, 3 }, { 3, 9 }, { 0, 32 }, { 5, 27 }, { 2, 37 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.length));
        alignas(8) uint8_t buffer[48];
        for (size_t i = 0; i < sizeof buffer; ++i)
            buffer[i] = uint8_t(i * 37 + 11);
        HP2Interpreter::invertBytes(buffer + c.offset, c.length);
        for (size_t i = 0; i < sizeof buffer; ++i) {
            const uint8_t was = uint8_t(i * 37 + 11);
            const bool inside = i >= c.offset && i < c.offset + c.length;
            EXPECT_EQ(buffer[i], inside ? uint8_t(~was) : was) << "byte " << i;
        }
    }
}

// A host whose device turns patterns and whose pens are shared with RTL.
class TurningHost final : public HP2PageEvents {
public:
    uint32_t patternRotation(int32_t& on) override { return on = 1, 0; }
    uint32_t paletteMode(int32_t& mode) override { return mode = 1, 0; }
    uint32_t reply(int32_t, const float*, int, const TokenBuffer*) override { return 0x100; }
    uint32_t pageEnded() override { return 0; }
    uint32_t pageBoundary(uint32_t) override { return 0; }
};

TEST(RtlPattern, PixelsAreStoredTurnedWithThePlot)
{
    // Rows 1 2 3 and 4 5 6 as sent, stored as the display list lays them under each quarter turn
    // of the plot (counter-clockwise on the page as read); the device's x runs along the paper, so
    // an unturned plot stores them three quarter turns round.
    struct Case {
        const char* rotation;
        int width;
        Bytes indices;
    } cases[] = {
        { "RO0;", 2, { 4, 1, 5, 2, 6, 3 } },
        { "RO90;", 3, { 1, 2, 3, 4, 5, 6 } },
        { "RO180;", 2, { 3, 6, 2, 5, 1, 4 } },
        { "RO270;", 3, { 6, 5, 4, 3, 2, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        Options graphics;
        HP2Interpreter in(graphics);
        TurningHost host;
        in.setPageEvents(&host);
        in.applyHostSetting(92);
        ParameterList angle;
        angle.command = static_cast<int16_t>(hp2::lookup('R', 'O'));
        angle.addFloat(float(std::atoi(c.rotation + 2)));
        in.execute(angle);
        Bytes b = header(1, 8, 2, 3);
        b.insert(b.end(), { 1, 2, 3, 4, 5, 6 });
        download(in, b, { 9 });
        const RtlPatterns::Pattern& p = in.patterns().pattern(0);
        ASSERT_TRUE(p.complete);
        EXPECT_EQ(p.width, c.width);
        EXPECT_EQ(p.width * p.height, 6);
        EXPECT_EQ(p.indices, c.indices);
    }
}

// The colours the pens were last given.
class Pens final : public HPNullGraphics {
public:
    void penColour(int pen, uint8_t r, uint8_t g, uint8_t b) override
    {
        if (pen >= 0 && pen < 16)
            rgb[pen] = { r, g, b };
    }
    std::array<std::array<int, 3>, 16> rgb {};
};

TEST(RtlEscapes, PaletteModeOneExchangesPensAndPalette)
{
    Pens graphics;
    HP2Interpreter in(graphics);
    TurningHost host;
    in.setPageEvents(&host);
    in.start();
    auto run = [&](const char* mnemonic, std::vector<float> values) {
        ParameterList p;
        p.command = static_cast<int16_t>(hp2::lookup(uint8_t(mnemonic[0]), uint8_t(mnemonic[1])));
        for (float v : values)
            p.addFloat(v);
        return in.execute(p);
    };
    auto escape = [&](char group, char letter, char parameter, float value) {
        HP2Escape e;
        e.group = group, e.letter = letter, e.parameter = parameter, e.hasValue = true, e.value = value;
        return in.escape(e);
    };
    // Four pens in a colour range of 0 to 100: pen 2 half red.
    run("NP", { 4 });
    run("CR", { 0, 100, 0, 100, 0, 100 });
    run("PC", { 2, 50, 0, 0 });
    escape('%', 0, 'A', 0);
    EXPECT_EQ(in.paletteSize(), 4);
    EXPECT_EQ(in.paletteEntry(2).c[0], 127);
    EXPECT_EQ(in.paletteEntry(0).c[2], 255);
    // Entry 3 given in the same range: 100 is full.
    escape('*', 'v', 'A', 0), escape('*', 'v', 'B', 100), escape('*', 'v', 'C', 0), escape('*', 'v', 'I', 3);
    EXPECT_EQ(in.paletteEntry(3).c[1], 255);
    // A configuration (direct by plane, so the palette of four is kept) with white and black
    // references equal on every primary; then RTL is left and the pens take the palette.
    escape('*', 'v', 'W', 18);
    const uint8_t flat[18] = { 0, 2, 2 };
    in.escapeData(flat, 18, true);
    escape('%', 0, 'B', 0);
    EXPECT_EQ(graphics.rgb[3], (std::array<int, 3> { 0, 255, 0 }));
    EXPECT_EQ(graphics.rgb[2], (std::array<int, 3> { 127, 0, 0 }));
    // The pens' range is the default again: a colour is read in 0 to 255.
    EXPECT_EQ(run("PC", { 1, 0, 128, 0 }), 0u);
    EXPECT_EQ(graphics.rgb[1], (std::array<int, 3> { 0, 128, 0 }));
}

// Configure image data loads the default colours of the palette's size, except a direct
// encoding that finds a palette at least as large, which keeps it.
TEST(RtlEscapes, ConfigurationLoadsTheDefaultColours)
{
    using Rgb = std::array<int, 3>;
    constexpr Rgb K { 0, 0, 0 }, W { 255, 255, 255 }, R { 255, 0, 0 }, G { 0, 255, 0 }, B { 0, 0, 255 },
        Y { 255, 255, 0 }, M { 255, 0, 255 }, C { 0, 255, 255 }, X { 10, 20, 30 };
    struct Row {
        uint8_t encoding, bits;
        std::vector<Rgb> expected; // entries 0, 1, ...
    } const rows[] = {
        { 0, 1, { W, K } },
        { 1, 2, { K, R, G, W } },
        { 4, 3, { K, R, G, Y, B, M, C, W } },
        { 1, 4, { K, R, G, Y, B, M, C, W, K, K, K, K, K, K, K, K } },
        { 3, 2, { X, X, X, X } }, // 4 entries are there already: kept
        { 2, 3, { K, R, G, Y, B, M, C, W } }, // a larger palette: defaults
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.encoding) + "/" + std::to_string(r.bits));
        Options graphics;
        HP2Interpreter in(graphics);
        in.start();
        auto escape = [&](char letter, char parameter, float value) {
            HP2Escape e;
            e.group = letter == 0 ? '%' : '*', e.letter = letter, e.parameter = parameter, e.hasValue = true,
            e.value = value;
            return in.escape(e);
        };
        escape(0, 'A', 0);
        // A palette of four entries, every one set to X.
        escape('v', 'W', 6);
        const uint8_t four[6] = { 0, 1, 2, 8, 8, 8 };
        in.escapeData(four, 6, true);
        for (int i = 0; i < 4; ++i)
            escape('v', 'A', float(X[0])), escape('v', 'B', float(X[1])), escape('v', 'C', float(X[2])),
                escape('v', 'I', float(i));
        escape('v', 'W', 6);
        const uint8_t config[6] = { 0, r.encoding, r.bits, 8, 8, 8 };
        in.escapeData(config, 6, true);
        ASSERT_EQ(in.paletteSize(), int(r.expected.size()));
        for (size_t i = 0; i < r.expected.size(); ++i) {
            const auto e = in.paletteEntry(int(i));
            EXPECT_EQ((Rgb { e.c[0], e.c[1], e.c[2] }), r.expected[i]) << "entry " << i;
        }
    }
}

// The palette stack keeps the colour range and the source transparency with the palette.
TEST(RtlEscapes, PaletteStackKeepsTheRangeAndTransparency)
{
    Options graphics;
    HP2Interpreter in(graphics);
    in.start();
    auto escape = [&](char group, char letter, char parameter, float value) {
        HP2Escape e;
        e.group = group, e.letter = letter, e.parameter = parameter, e.hasValue = true, e.value = value;
        return in.escape(e);
    };
    escape('%', 0, 'A', 0);
    // A range of 0 to 100 on every primary, pushed with a transparent source.
    escape('*', 'v', 'W', 18);
    const uint8_t hundred[18] = { 0, 1, 2, 0, 0, 0, 0, 100, 0, 100, 0, 100 };
    in.escapeData(hundred, 18, true);
    escape('*', 'p', 'P', 0);
    const std::string pushedMode = graphics.sent.back();
    // Another range (0 to 255) and an opaque source, then the pop.
    escape('*', 'v', 'W', 6);
    const uint8_t bits8[6] = { 0, 1, 2, 8, 8, 8 };
    in.escapeData(bits8, 6, true);
    escape('*', 'v', 'N', 1);
    ASSERT_NE(graphics.sent.back(), pushedMode);
    escape('*', 'p', 'P', 1);
    EXPECT_EQ(graphics.sent.back(), pushedMode);
    // 50 of 100 is half.
    escape('*', 'v', 'A', 50), escape('*', 'v', 'B', 100), escape('*', 'v', 'C', 0), escape('*', 'v', 'I', 1);
    EXPECT_EQ(in.paletteEntry(1).c[0], 127);
    EXPECT_EQ(in.paletteEntry(1).c[1], 255);
}

TEST(RtlEscapes, DrawModeFollowsMergeAndTransparency)
{
    Options graphics;
    HP2Interpreter in(graphics);
    const HP2Escape enter = rtlEnter();
    HP2Escape leave = enter;
    leave.parameter = 'B';
    in.escape(enter);
    in.escape(command('l', 'O', 136)); // low nibble 8
    in.escape(command('l', 'O', 240));
    in.escape(command('v', 'N', 1)); // opaque
    in.escape(command('l', 'O', 252));
    in.escape(command('l', 'O', 300)); // out of range: kept
    in.escape(leave);
    const std::vector<std::string> expected { "mode 2 252", "mode 0 136", "mode 4 240", "mode 5 240", "mode 1 252",
        "mode 1 252", "mode 0 252" };
    EXPECT_EQ(graphics.sent, expected);
}

// Raster bands follow the host's budget: rows of a band fit it (a multiple of 8 one-bit rows,
// at most 256 while the height is unknown, else the rows left); a band of fewer than 8 rows
// is 8 rows when they fit, else a short band announced with operation 160; a row wider than
// the budget is not drawn. Every row sent arrives once, in order.
TEST(RtlEscapes, BandsFollowTheBudget)
{
    class Bands final : public HPNullGraphics {
    public:
        int32_t budget { 32000 };
        std::vector<int32_t> rows;
        std::vector<int32_t> firstRows;
        int shortBands { 0 };
        int32_t rtlBandBudget() override { return budget; }
        uint32_t rasterBand(const RtlBand& b) override
        {
            rows.push_back(b.rows);
            firstRows.push_back(b.firstRow);
            return 0;
        }
        void rtlPatternOption(int op, intptr_t a, intptr_t) override { shortBands += op == 160 && a == 0; }
    };
    struct Case {
        const char* name;
        int32_t budget, width, height, sent;
        std::vector<int32_t> bands;
        int shortBands;
    };
    const Case cases[] = {
        { "known height, rows left cut to a multiple of 8", 32000, 80, 20, 20, { 16, 4 }, 0 },
        { "multiple of 8 rows", 100, 80, 0, 30, { 8, 8, 8, 6 }, 0 },
        { "unknown height: 256 rows", 1 << 20, 8, 0, 600, { 256, 256, 88 }, 0 },
        { "known height: the rows left", 1 << 20, 8, 600, 600, { 600 }, 0 },
        { "fewer than 8 rows, 8 fit", 80, 80, 0, 20, { 8, 8, 4 }, 0 },
        { "short band", 50, 80, 0, 12, { 5, 5, 2 }, 1 },
        { "row wider than the budget", 9, 80, 0, 12, {}, 0 },
    };
    for (const Case& c : cases) {
        Bands graphics;
        graphics.budget = c.budget;
        HP2Interpreter in(graphics);
        in.escape(rtlEnter());
        in.escape(command('r', 'S', float(c.width)));
        if (c.height)
            in.escape(command('r', 'T', float(c.height)));
        in.escape(command('r', 'A', 0));
        const Bytes row(size_t((c.width + 7) / 8), 0x5A);
        for (int i = 0; i < c.sent; ++i) {
            in.escape(command('b', 'W', float(row.size())));
            in.escapeData(row.data(), row.size(), true);
        }
        in.escape(rasterEnd());
        EXPECT_EQ(graphics.rows, c.bands) << c.name;
        EXPECT_EQ(graphics.shortBands, c.shortBands) << c.name;
        int32_t next = 0;
        for (size_t i = 0; i < graphics.rows.size(); ++i) {
            EXPECT_EQ(graphics.firstRows[i], next) << c.name;
            next += graphics.rows[i];
        }
    }
}

// With the host's colour plot rendering (request 178) a one-bit band takes a byte a pixel of the
// budget: 80 pixels in a budget of 800 bytes make bands of 8 rows instead of 80.
TEST(RtlEscapes, ColourPlotRenderingCountsAByteAPixel)
{
    class Bands final : public HPNullGraphics {
    public:
        std::vector<int32_t> rows;
        int32_t rtlBandBudget() override { return 800; }
        uint32_t rasterBand(const RtlBand& b) override
        {
            rows.push_back(b.rows);
            return 0;
        }
    };
    class Host final : public HP2PageEvents {
    public:
        explicit Host(int32_t rendering) : m_rendering(rendering) { }
        uint32_t colourPlotRendering(int32_t& out) override { return out = m_rendering, 0; }
        uint32_t reply(int32_t, const float*, int, const TokenBuffer*) override { return 0x100; }
        uint32_t pageEnded() override { return 0; }
        uint32_t pageBoundary(uint32_t) override { return 0; }

    private:
        int32_t m_rendering;
    };
    for (const auto& [rendering, bands] :
        { std::pair { 0, std::vector<int32_t> { 40 } }, { 1, std::vector<int32_t>(5, 8) } }) {
        SCOPED_TRACE(rendering);
        Bands graphics;
        Host host(rendering);
        HP2Interpreter in(graphics);
        in.setPageEvents(&host);
        in.start();
        in.escape(rtlEnter());
        in.escape(command('r', 'S', 80));
        in.escape(command('r', 'A', 0));
        const Bytes row(10, 0x5A);
        for (int i = 0; i < 40; ++i) {
            in.escape(command('b', 'W', float(row.size())));
            in.escapeData(row.data(), row.size(), true);
        }
        in.escape(rasterEnd());
        EXPECT_EQ(graphics.rows, bands);
    }
}

// Upward rows (line direction -1) of a raster whose height is given make one image, placed once
// with its last row at the cursor: each band fills its rows from the bottom up, in page order
// (the row sent first at the bottom). Without a height each band is an image of its own.
TEST(RtlEscapes, UpwardRowsArePlacedOnce)
{
    struct Seen {
        bool first;
        int32_t placedHeight, firstRow, rows;
        double y;
        uint8_t top, bottom; // the first byte of the band's first and last rows
    };
    class Bands final : public HPNullGraphics {
    public:
        std::vector<Seen> seen;
        int32_t rtlBandBudget() override { return 16; } // 8 rows of 16 pixels
        uint32_t rasterBand(const RtlBand& b) override
        {
            seen.push_back({ b.first, b.placedHeight, b.firstRow, b.rows, b.y, b.bits[0],
                b.bits[size_t(b.rows - 1) * size_t(b.bytesPerRow)] });
            return 0;
        }
    };
    constexpr double kRow = RtlRaster::kUnit / 300, kCursor = 600 * RtlRaster::kUnit / 300;
    struct Case {
        const char* name;
        int32_t height;
        std::vector<Seen> bands;
    };
    const Case cases[] = {
        { "height given", 20,
            { { true, 20, 12, 8, kCursor - 19 * kRow, 7, 0 }, { false, 20, 4, 8, kCursor - 19 * kRow, 15, 8 },
                { false, 20, 0, 4, kCursor - 19 * kRow, 19, 16 } } },
        { "no height", 0,
            { { true, 8, 0, 8, kCursor - 7 * kRow, 7, 0 }, { true, 8, 0, 8, kCursor - 15 * kRow, 15, 8 },
                { true, 4, 0, 4, kCursor - 19 * kRow, 19, 16 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bands graphics;
        HP2Interpreter in(graphics);
        in.escape(rtlEnter());
        in.escape(command('p', 'Y', 600));
        in.escape(command('b', 'L', 1));
        in.escape(command('r', 'S', 16));
        if (c.height)
            in.escape(command('r', 'T', float(c.height)));
        in.escape(command('r', 'A', 1));
        for (int i = 0; i < 20; ++i) {
            const Bytes row { uint8_t(i), 0 }; // each row carries its number
            in.escape(command('b', 'W', float(row.size())));
            in.escapeData(row.data(), row.size(), true);
        }
        in.escape(rasterEnd());
        ASSERT_EQ(graphics.seen.size(), c.bands.size());
        for (size_t i = 0; i < c.bands.size(); ++i) {
            const Seen &got = graphics.seen[i], &want = c.bands[i];
            EXPECT_EQ(got.first, want.first) << i;
            EXPECT_EQ(got.placedHeight, want.placedHeight) << i;
            EXPECT_EQ(got.firstRow, want.firstRow) << i;
            EXPECT_EQ(got.rows, want.rows) << i;
            EXPECT_NEAR(got.y, want.y, 1e-6) << i;
            EXPECT_EQ(got.top, want.top) << i;
            EXPECT_EQ(got.bottom, want.bottom) << i;
        }
    }
}

// A raster started in mode 2 or 3 with its width and height given carries the destination over
// the source as the size of its pixels (1/7200 inch; one destination size serves both ways), and
// its end moves the cursor by its scaled height, up the page for upward rows, where each band is
// placed above the cursor. Mode 1 keeps the raster resolution's pixels. Every case then starts a
// one-row raster in mode 1, whose band shows the cursor.
TEST(RtlEscapes, ScaledRastersCarryTheirPixelSize)
{
    struct Placed {
        double x, y, columnUnits, rowUnits;
        int32_t rows;
    };
    class Bands final : public HPNullGraphics {
    public:
        std::vector<Placed> placed;
        uint32_t rasterBand(const RtlBand& b) override
        {
            placed.push_back({ b.x, b.y, b.columnUnits, b.rowUnits, b.rows });
            return 0;
        }
    };
    struct Case {
        const char* name;
        int mode;
        float destWidth, destHeight; // decipoints, 0 none
        int direction;               // *b#L
        Placed scaled, next;
    };
    // Cursor at 2400 x 14400; 10 x 4 pixels at 300 dpi; 1/7200 inch is 10 per decipoint.
    const Case cases[] = {
        { "width and height", 3, 720, 360, 0, { 2400, 14400, 720, 900, 4 }, { 2400, 18000, 24, 24, 1 } },
        { "fractional height", 3, 720, 36.5f, 0, { 2400, 14400, 720, 91.25, 4 }, { 2400, 14765, 24, 24, 1 } },
        { "width only", 3, 144, 0, 0, { 2400, 14400, 144, 144, 4 }, { 2400, 14976, 24, 24, 1 } },
        { "mode 2 at the left edge", 2, 0, 180, 0, { 0, 14400, 450, 450, 4 }, { 0, 16200, 24, 24, 1 } },
        { "upward rows", 3, 720, 360, 1, { 2400, 11700, 720, 900, 4 }, { 2400, 10800, 24, 24, 1 } },
        { "mode 1 keeps the resolution", 1, 720, 360, 0, { 2400, 14400, 24, 24, 4 }, { 2400, 14496, 24, 24, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bands graphics;
        HP2Interpreter in(graphics);
        in.escape(rtlEnter());
        in.escape(command('p', 'X', 100));
        in.escape(command('p', 'Y', 600));
        in.escape(command('b', 'L', float(c.direction)));
        in.escape(command('r', 'S', 10));
        in.escape(command('r', 'T', 4));
        if (c.destWidth > 0)
            in.escape(command('t', 'H', c.destWidth));
        if (c.destHeight > 0)
            in.escape(command('t', 'V', c.destHeight));
        const HP2Escape end = rasterEnd();
        const Bytes row(2, 0xFF);
        auto raster = [&](int mode, int rows) {
            in.escape(command('r', 'A', float(mode)));
            for (int i = 0; i < rows; ++i) {
                in.escape(command('b', 'W', float(row.size())));
                in.escapeData(row.data(), row.size(), true);
            }
            in.escape(end);
        };
        raster(c.mode, 4);
        // Sizes sent while nothing scales count for the next raster; these are refused with it.
        in.escape(command('r', 'T', 1));
        in.escape(command('t', 'H', 0));
        in.escape(command('t', 'V', 0));
        raster(1, 1);
        ASSERT_EQ(graphics.placed.size(), 2u);
        auto near = [](const Placed& a, const Placed& b) {
            return std::abs(a.x - b.x) < 1e-6 && std::abs(a.y - b.y) < 1e-6 && std::abs(a.columnUnits - b.columnUnits) < 1e-6
                && std::abs(a.rowUnits - b.rowUnits) < 1e-6 && a.rows == b.rows;
        };
        EXPECT_TRUE(near(graphics.placed[0], c.scaled)) << graphics.placed[0].x << " " << graphics.placed[0].y << " "
                                                       << graphics.placed[0].columnUnits << " " << graphics.placed[0].rowUnits;
        EXPECT_TRUE(near(graphics.placed[1], c.next)) << graphics.placed[1].x << " " << graphics.placed[1].y << " "
                                                     << graphics.placed[1].columnUnits << " " << graphics.placed[1].rowUnits;
    }
}

// The width of a raster without one: the raster pixels left right of its start, rounded up.
TEST(RtlEscapes, ImpliedWidthIsTheRoomLeft)
{
    struct Row {
        double x, roomX;
        int32_t resolution, width;
    } rows[] = {
        { 0, 7200, 300, 300 },           // an inch at 300 dpi
        { 2400, 7200, 300, 200 },        // a third of it used
        { 0, 7201, 300, 301 },           // a part of a pixel counts
        { 0, 7200, 600, 600 },
        { 7200, 7200, 300, 0 },          // no room
        { 9000, 7200, 300, 0 },
        { 0, 1e9, 600, 355000 },         // at most 355,000
    };
    for (const Row& r : rows)
        EXPECT_EQ(RtlRaster::impliedWidthFor(r.x, r.roomX, r.resolution), r.width) << r.x << " " << r.roomX;
}

// Outside RTL a raster without a source width is as wide as the room right of its start, for
// that raster only; methods 10 and 44 are then read as method 0, and fax data (methods 6-8)
// begin with their own width, which replaces it (a change later in the raster starts an image of
// its own below the rows drawn). Inside RTL such a raster only moves the cursor.
TEST(RtlEscapes, RastersWithoutAWidth)
{
    struct Band {
        int32_t width, rows;
        double y;
        std::vector<uint8_t> firstRow;
    };
    class Bands final : public HPNullGraphics {
    public:
        std::vector<Band> bands;
        uint32_t rasterBand(const RtlBand& b) override
        {
            bands.push_back({ b.sourceWidth, b.rows, b.y, std::vector<uint8_t>(b.bits, b.bits + b.bytesPerRow) });
            return 0;
        }
    };
    const HP2Escape end = rasterEnd();
    const auto send = [](HP2Interpreter& in, const Bytes& data) {
        in.escape(command('b', 'W', float(data.size())));
        in.escapeData(data.data(), data.size(), true);
    };
    {
        Bands graphics;
        HP2Interpreter in(graphics);
        in.start();
        in.resetByEscapeE(); // the job's reset: the palette of white and black
        const double room = in.hardClip()[2] * RtlRaster::kUnit / 1016.0;
        ASSERT_GT(room, 2400);
        in.escape(command('p', 'X', 100)); // 2400 / 7200 inch
        in.escape(command('b', 'M', 10));
        in.escape(command('r', 'A', 1));
        send(in, { 0xF0, 0x0F });
        in.escape(end);
        ASSERT_EQ(graphics.bands.size(), 1u);
        EXPECT_EQ(graphics.bands[0].width, RtlRaster::impliedWidthFor(2400, room, 300));
        EXPECT_EQ(graphics.bands[0].firstRow[0], 0xF0) << "method 10 is read as method 0";
        EXPECT_EQ(graphics.bands[0].firstRow[1], 0x0F);
        // The width was this raster's: in RTL the next one has none.
        in.escape(rtlEnter());
        in.escape(command('b', 'M', 0));
        in.escape(command('r', 'A', 1));
        send(in, { 0xFF });
        in.escape(end);
        EXPECT_EQ(graphics.bands.size(), 1u) << "a raster without a width in RTL draws nothing";
    }
    {
        // Group 4 blocks of 16-pixel rows, then of 8-pixel rows, each after its width word.
        const Bytes wide { 0xFF, 0x00, 0x0F, 0xF0 }, narrow { 0xAA, 0x55 };
        auto block = [](uint32_t width, const Bytes& rows) {
            Bytes out { uint8_t(width >> 24), uint8_t(width >> 16), uint8_t(width >> 8), uint8_t(width) };
            const Bytes coded = pktest::encode(qz::kCompressionG4, pktest::params(), { width, 0 }, rows,
                uint32_t(rows.size() / ((width + 7) / 8)));
            out.insert(out.end(), coded.begin(), coded.end());
            return out;
        };
        Bands graphics;
        HP2Interpreter in(graphics);
        in.start();
        in.resetByEscapeE();
        in.escape(command('b', 'M', 8));
        in.escape(command('r', 'A', 0));
        send(in, block(16, wide));
        send(in, block(16, wide));
        send(in, block(8, narrow));
        in.escape(end);
        ASSERT_EQ(graphics.bands.size(), 2u);
        EXPECT_EQ(graphics.bands[0].width, 16);
        EXPECT_EQ(graphics.bands[0].rows, 4);
        EXPECT_EQ(graphics.bands[0].firstRow, Bytes({ 0xFF, 0x00 }));
        EXPECT_EQ(graphics.bands[1].width, 8);
        EXPECT_EQ(graphics.bands[1].rows, 2);
        EXPECT_EQ(graphics.bands[1].firstRow, Bytes({ 0xAA }));
        EXPECT_DOUBLE_EQ(graphics.bands[1].y, graphics.bands[0].y + 4 * RtlRaster::kUnit / 300) << "below the first rows";
    }
}

// Records the bands (with a copy of their planes) and the display-list options of rasters
// converted by a raster processor of the mode given.
class Converted final : public HPNullGraphics {
public:
    explicit Converted(int32_t mode)
    {
        HalftoneSet set {};
        set.outputType = mode;
        processor.configure(&set, nullptr, 0, 0);
    }
    RasterProcessor processor;
    std::vector<RtlBand> bands;
    std::vector<Bytes> planes; // every plane of each band, one after another
    std::vector<std::pair<int, intptr_t>> options;
    RasterProcessor* rasterProcessor() override { return &processor; }
    uint32_t rasterBand(const RtlBand& b) override
    {
        bands.push_back(b);
        const int count = b.pixelType == 0 || b.pixelType == 3 ? 3 : (b.pixelType == 4 ? 4 : 1);
        planes.emplace_back(b.bits, b.bits + size_t(count) * size_t(b.bytesPerRow) * size_t(b.rows));
        return 0;
    }
    void rtlPatternOption(int op, intptr_t a, intptr_t) override { options.emplace_back(op, a); }
};

class PageHost final : public HP2PageEvents {
public:
    PageHost(int32_t colour, int32_t dither)
        : m_colour(colour)
        , m_dither(dither)
    {
    }
    void setDither(int32_t dither) { m_dither = dither; }
    uint32_t colourMode(int32_t& out) override { return out = m_colour, 0; }
    uint32_t ditherAtInterpretation(int32_t& out) override { return out = m_dither, 0; }
    uint32_t reply(int32_t, const float*, int, const TokenBuffer*) override { return 0x100; }
    uint32_t pageEnded() override { return 0; }
    uint32_t pageBoundary(uint32_t) override { return 0; }

private:
    int32_t m_colour, m_dither;
};

// The raster's palette, the page and the host's dithering choose how rows reach the band: bit by
// bit, grey ink halftoned or in 8-bit, C, M, Y amounts, or simple-colour planes (black folded
// into C, M, Y on a three-ink device, kept as a fourth plane on a four-ink one).
TEST(RtlEscapes, ConverterFollowsPaletteAndPage)
{
    const HP2Escape simple4 = command('r', 'U', -4), simple3 = command('r', 'U', 3);
    // Entry 0 white (a palette of four entries has colours there).
    const std::vector<HP2Escape> white0
        = { command('v', 'A', 255), command('v', 'B', 255), command('v', 'C', 255), command('v', 'I', 0) };
    struct Case {
        const char* name;
        int32_t colour, mode, dither;
        std::vector<HP2Escape> setUp; // before the raster starts, after *r16S
        Bytes configuration;          // configure image data (entry 1 then grey 128), when not empty
        std::vector<Bytes> row;       // the planes of the one row sent
        int32_t pixelType;
        Bytes expected; // the band's planes, each (16 + 7) / 8 or 16 bytes; empty: checked below
        bool paletteColour { false }; // the palette holds colours (its default entries)
    };
    const Case cases[] = {
        { "four planes on three inks: black folded", 2, RasterProcessor::Cmy, 1, { simple4 }, {},
            { { 0xF0, 0 }, { 0xCC, 0 }, { 0xAA, 0 }, { 0x0F, 0 } }, 3, { 0xFC, 0, 0xFA, 0, 0xFF, 0 } },
        { "four planes on four inks", 2, RasterProcessor::Cmyk, 1, { simple4 }, {},
            { { 0xF0, 0 }, { 0xCC, 0 }, { 0xAA, 0 }, { 0x0F, 0 } }, 4, { 0xCC, 0, 0xAA, 0, 0x0F, 0, 0xF0, 0 } },
        { "three planes of red, green, blue", 2, RasterProcessor::Cmy, 1, { simple3 }, {},
            { { 0xF0, 0xFF }, { 0xCC, 0xFF }, { 0xAA, 0xFF } }, 3, { 0x0F, 0, 0x33, 0, 0x55, 0 } },
        { "black and white stays bit by bit", 0, RasterProcessor::Grey, 1, {}, {}, { { 0xA5, 0x3C } }, 2,
            { 0xA5, 0x3C } },
        { "grey entry halftoned", 0, RasterProcessor::Grey, 1, {}, { 0, 0, 1, 8, 8, 8 }, { { 0xFF, 0xFF } }, 2, {} },
        { "grey entry for a contone host", 0, RasterProcessor::Grey, 0, {}, { 0, 0, 1, 8, 8, 8 }, { { 0xFF, 0x00 } }, 1,
            { 127, 127, 127, 127, 127, 127, 127, 127, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "scaled raster in contone", 0, RasterProcessor::Grey, 1, { command('r', 'T', 1), command('t', 'H', 100) },
            { 0, 0, 1, 8, 8, 8 }, { { 0xFF, 0x00 } }, 1,
            { 127, 127, 127, 127, 127, 127, 127, 127, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "24-bit pixels as grey ink", 0, RasterProcessor::Grey, 1, {}, { 0, 3, 0, 8, 8, 8 }, { Bytes(48, 0) }, 1,
            Bytes(16, 255) },
        { "grey entry on a colour page for a contone host: grey ink", 2, RasterProcessor::Cmy, 0, {},
            { 0, 0, 1, 8, 8, 8 }, { { 0xFF, 0x00 } }, 1,
            { 127, 127, 127, 127, 127, 127, 127, 127, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "grey index on a four-ink page for a contone host: grey ink", 2, RasterProcessor::Cmyk, 0, {},
            { 0, 1, 1, 8, 8, 8 }, { { 0xFF, 0xFF } }, 1,
            { 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127 } },
        { "grey entry on a three-ink page, halftoned: C, M, Y screened", 2, RasterProcessor::Cmy, 1, {},
            { 0, 0, 1, 8, 8, 8 }, { { 0xFF, 0x00 } }, 3, {} },
        { "grey entry on a four-ink page, halftoned: C, M, Y screened, black empty", 2, RasterProcessor::Cmyk, 1, {},
            { 0, 0, 1, 8, 8, 8 }, { { 0xFF, 0x00 } }, 4, {} },
        { "packed indexes on a three-ink page, halftoned: C, M, Y screened", 2, RasterProcessor::Cmy, 1, white0,
            { 0, 1, 8, 8, 8, 8 }, { { 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0 } }, 3, {}, true },
        { "packed indexes on a four-ink page, halftoned: C, M, Y screened, black empty", 2, RasterProcessor::Cmyk, 1,
            white0, { 0, 1, 8, 8, 8, 8 }, { { 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0 } }, 4, {}, true },
        { "red, green, blue planes on a colour page: their complements", 2, RasterProcessor::Cmy, 0, {},
            { 0, 2, 1, 8, 8, 8 }, { { 0xF0, 0xFF }, { 0xCC, 0xFF }, { 0xAA, 0xFF } }, 3,
            { 0x0F, 0, 0x33, 0, 0x55, 0 } },
        { "index planes on a colour page for a contone host: C, M, Y amounts", 2, RasterProcessor::Cmy, 0, white0,
            { 0, 0, 2, 8, 8, 8 }, { { 0xFF, 0x00 }, { 0x00, 0x00 } }, 0, {}, true },
        { "red, green, blue planes on a four-ink page, halftoned", 2, RasterProcessor::Cmyk, 1, {},
            { 0, 2, 1, 8, 8, 8 }, { { 0xF0, 0xFF }, { 0xCC, 0xFF }, { 0xAA, 0xFF } }, 3,
            { 0x0F, 0, 0x33, 0, 0x55, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Converted graphics(c.mode);
        PageHost host(c.colour, c.dither);
        HP2Interpreter in(graphics);
        in.setPageEvents(&host);
        in.start();
        in.escape(rtlEnter());
        if (!c.configuration.empty()) {
            in.escape(command('v', 'W', 6));
            in.escapeData(c.configuration.data(), c.configuration.size(), true);
            in.escape(command('v', 'A', 128)), in.escape(command('v', 'B', 128)), in.escape(command('v', 'C', 128));
            in.escape(command('v', 'I', 1));
        }
        in.escape(command('r', 'S', 16));
        for (const HP2Escape& e : c.setUp)
            in.escape(e);
        // Mode 3 scales a raster whose destination size is given.
        const bool scaled = std::any_of(c.setUp.begin(), c.setUp.end(), [](const HP2Escape& e) { return e.letter == 't'; });
        in.escape(command('r', 'A', scaled ? 3 : 1));
        for (size_t k = 0; k < c.row.size(); ++k) {
            in.escape(command('b', k + 1 == c.row.size() ? 'W' : 'V', float(c.row[k].size())));
            in.escapeData(c.row[k].data(), c.row[k].size(), true);
        }
        in.escape(rasterEnd());
        ASSERT_EQ(graphics.bands.size(), 1u);
        EXPECT_EQ(graphics.bands[0].pixelType, c.pixelType);
        if (!c.expected.empty())
            EXPECT_EQ(graphics.planes[0], c.expected);
        else if (c.pixelType == 2) {
            // Half ink: the screen inks some pixels of the row, not all.
            const int inked = std::popcount(graphics.planes[0][0]) + std::popcount(graphics.planes[0][1]);
            EXPECT_GT(inked, 2);
            EXPECT_LT(inked, 14);
        } else if (c.pixelType == 3 || c.pixelType == 4) {
            // Half ink in each of C, M, Y: the screen inks some of the first eight pixels, not
            // all, and none of the white last eight; no black.
            ASSERT_EQ(graphics.planes[0].size(), size_t(2 * (c.pixelType == 4 ? 4 : 3)));
            for (int k = 0; k < 3; ++k) {
                const int inked = std::popcount(graphics.planes[0][size_t(2 * k)]);
                EXPECT_GT(inked, 1) << k;
                EXPECT_LT(inked, 7) << k;
                EXPECT_EQ(graphics.planes[0][size_t(2 * k + 1)], 0) << k;
            }
            if (c.pixelType == 4) {
                EXPECT_EQ(graphics.planes[0][6], 0);
                EXPECT_EQ(graphics.planes[0][7], 0);
            }
        } else {
            // Grey 128 as C, M, Y ink amounts of 127.
            ASSERT_EQ(graphics.planes[0].size(), 48u);
            EXPECT_EQ(graphics.planes[0][0], 127);
            EXPECT_EQ(graphics.planes[0][16 + 7], 127);
            EXPECT_EQ(graphics.planes[0][32 + 8], 0);
        }
        // Bilevel rows of a black-and-white palette and simple-colour planes announce themselves
        // (150); 151 tells whether the palette holds colour.
        const bool colourData = !c.setUp.empty() && c.setUp[0].letter == 'r' && c.setUp[0].parameter == 'U';
        const bool bitByBit = c.pixelType == 2 && c.configuration.empty();
        EXPECT_EQ(std::count(graphics.options.begin(), graphics.options.end(), std::pair<int, intptr_t>(150, 1)),
            colourData || bitByBit ? 1 : 0);
        EXPECT_EQ(std::count(graphics.options.begin(), graphics.options.end(),
                      std::pair<int, intptr_t>(151, colourData || c.paletteColour)),
            1);
    }
}

// With a transparent colour, only that colour keeps its ink: an entry of the same ink but another
// colour prints one level lighter, in a raster started by escape * r A as in one started by its
// first row.
TEST(RtlEscapes, TransparentColourKeepsItsInkInEveryRaster)
{
    for (bool started : { true, false }) {
        SCOPED_TRACE(started ? "escape * r 1 A" : "first row");
        Converted graphics(RasterProcessor::Grey);
        PageHost host(0, 0); // a contone host: 8-bit grey ink
        HP2Interpreter in(graphics);
        in.setPageEvents(&host);
        in.start();
        in.escape(rtlEnter());
        // Two entries of one ink: 0 the transparent grey, 1 a colour of its luminance.
        const Bytes configuration { 0, 0, 1, 8, 8, 8 };
        in.escape(command('v', 'W', 6));
        in.escapeData(configuration.data(), configuration.size(), true);
        in.escape(command('v', 'A', 100)), in.escape(command('v', 'B', 100)), in.escape(command('v', 'C', 100));
        in.escape(command('v', 'I', 0));
        in.escape(command('v', 'A', 102)), in.escape(command('v', 'B', 99)), in.escape(command('v', 'C', 101));
        in.escape(command('v', 'I', 1));
        const uint8_t ink = in.palette().grey(0);
        ASSERT_EQ(in.palette().grey(1), ink);
        in.setTransparentColour(100, 100, 100);
        in.escape(command('r', 'S', 16));
        if (started)
            in.escape(command('r', 'A', 1));
        const Bytes row { 0x00, 0xFF };
        in.escape(command('b', 'W', float(row.size())));
        in.escapeData(row.data(), row.size(), true);
        in.escape(rasterEnd());
        ASSERT_EQ(graphics.bands.size(), 1u);
        ASSERT_EQ(graphics.bands[0].pixelType, 1);
        Bytes want(16, ink);
        std::fill(want.begin() + 8, want.end(), uint8_t(ink - 1));
        EXPECT_EQ(graphics.planes[0], want);
    }
}

// A raster without a height is placed as long as the plot size; a negative Y offset inside the
// raster draws what came before and places the following rows that many rows back.
TEST(RtlEscapes, OpenHeightAndOffsetsBack)
{
    class Bands final : public HPNullGraphics {
    public:
        std::vector<std::array<int32_t, 3>> bands; // placed height, first row, rows
        uint32_t rasterBand(const RtlBand& b) override
        {
            bands.push_back({ b.placedHeight, b.firstRow, b.rows });
            return 0;
        }
    };
    for (bool plotSize : { false, true }) {
        SCOPED_TRACE(plotSize ? "plot size 5000" : "no plot size");
        Bands graphics;
        HP2Interpreter in(graphics);
        if (plotSize) {
            ParameterList p;
            p.command = static_cast<int16_t>(hp2::lookup('P', 'S'));
            p.addFloat(5000);
            ASSERT_EQ(in.execute(p) & 0x40000, 0u);
        }
        in.escape(rtlEnter());
        in.escape(command('r', 'S', 8));
        in.escape(command('r', 'A', 1));
        const Bytes row(1, 0xFF);
        auto rows = [&](int n) {
            for (int i = 0; i < n; ++i) {
                in.escape(command('b', 'W', 1));
                in.escapeData(row.data(), row.size(), true);
            }
        };
        rows(3);
        in.escape(command('b', 'Y', -2));
        rows(2);
        in.escape(command('b', 'Y', -9)); // never above the raster's first row
        rows(1);
        // The interpreter's own Y offset: two blank rows, then a row below them.
        EXPECT_EQ(in.skipRasterRows(2), 0u);
        rows(1);
        in.escape(rasterEnd());
        const int32_t h = plotSize ? 5000 : 0;
        EXPECT_EQ(graphics.bands, (std::vector<std::array<int32_t, 3>> { { h, 0, 3 }, { h, 1, 2 }, { h, 0, 4 } }));
        // Outside raster data it does nothing.
        EXPECT_EQ(in.skipRasterRows(5), 0u);
        EXPECT_EQ(graphics.bands.size(), 3u);
    }
}

// A Y offset inside raster data answers what drawing the bands it fills answered: a band the
// graphics layer cannot take (memory, 4) is not reported as done.
TEST(RtlEscapes, AnOffsetsBandFailureReachesTheDecoder)
{
    class Refusing final : public HPNullGraphics {
    public:
        int bands = 0;
        uint32_t rasterBand(const RtlBand&) override { return ++bands, 4; }
    };
    Refusing graphics;
    HP2Interpreter in(graphics);
    in.escape(rtlEnter());
    in.escape(command('r', 'S', 8));
    in.escape(command('r', 'A', 1));
    EXPECT_EQ(in.escape(command('b', 'Y', 10)), 0u) << "rows within the band";
    EXPECT_EQ(graphics.bands, 0);
    EXPECT_EQ(in.escape(command('b', 'Y', 300)), 4u) << "the band filled and refused";
    EXPECT_EQ(graphics.bands, 1);
}

// The host's native resolution is the RTL unit of positions and the raster resolution from the
// start and after every escape E; without one both are 300.
TEST(RtlEscapes, NativeResolutionIsTheRtlUnit)
{
    class Native final : public HP2PageEvents {
    public:
        int32_t dpi { 0 };
        uint32_t nativeResolution(int32_t& out) override { return dpi ? (out = dpi, 0u) : kNotGiven; }
        uint32_t reply(int32_t, const float*, int, const TokenBuffer*) override { return 0x100; }
        uint32_t pageEnded() override { return 0; }
        uint32_t pageBoundary(uint32_t) override { return 0; }
    };
    class Bands final : public HPNullGraphics {
    public:
        std::vector<std::pair<double, int32_t>> bands; // x, resolution
        uint32_t rasterBand(const RtlBand& b) override
        {
            bands.emplace_back(b.x, b.resolution);
            return 0;
        }
    };
    for (int32_t dpi : { 0, 600 }) {
        SCOPED_TRACE(dpi);
        Bands graphics;
        Native host;
        host.dpi = dpi;
        HP2Interpreter in(graphics);
        in.setPageEvents(&host);
        in.start();
        const HP2Escape enter = rtlEnter(), end = rasterEnd();
        auto raster = [&] {
            in.escape(enter);
            in.escape(command('p', 'X', 600));
            in.escape(command('r', 'S', 8));
            in.escape(command('r', 'A', 1));
            const Bytes row(1, 0xFF);
            in.escape(command('b', 'W', 1));
            in.escapeData(row.data(), row.size(), true);
            in.escape(end);
        };
        raster();
        in.resetByEscapeE();
        raster();
        const double x = dpi ? 7200 : 14400; // 600 units: one inch, or two at 300
        const int32_t resolution = dpi ? dpi : 300;
        EXPECT_EQ(graphics.bands, (std::vector<std::pair<double, int32_t>> { { x, resolution }, { x, resolution } }));
    }
}

// The host's dithering at interpretation is asked again at its event (84): a grey raster started
// after it follows the new answer.
TEST(RtlEscapes, DitheringFollowsItsEvent)
{
    Converted graphics(RasterProcessor::Grey);
    PageHost host(0, 1);
    HP2Interpreter in(graphics);
    in.setPageEvents(&host);
    in.start();
    const HP2Escape enter = rtlEnter(), end = rasterEnd();
    in.escape(enter);
    const Bytes grey { 0, 1, 8, 8, 8, 8 };
    in.escape(command('v', 'W', 6));
    in.escapeData(grey.data(), grey.size(), true);
    in.escape(command('v', 'A', 128)), in.escape(command('v', 'B', 128)), in.escape(command('v', 'C', 128));
    in.escape(command('v', 'I', 1));
    in.escape(command('r', 'S', 8));
    auto raster = [&] {
        in.escape(command('r', 'A', 1));
        const Bytes row(8, 1);
        in.escape(command('b', 'W', 8));
        in.escapeData(row.data(), row.size(), true);
        in.escape(end);
    };
    raster();
    host.setDither(0);
    in.applyHostSetting(84);
    raster();
    ASSERT_EQ(graphics.bands.size(), 2u);
    EXPECT_EQ(graphics.bands[0].pixelType, 2);
    EXPECT_EQ(graphics.bands[1].pixelType, 1);
    EXPECT_EQ(graphics.planes[1], Bytes(8, 127));
}

} // namespace

