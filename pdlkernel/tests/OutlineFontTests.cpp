// Outline fonts through FreeType, checked against fontconfig's view of the same files (fc-query).
#include "frontends/fonts/OutlineFont.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";

// Collects what the command prints on stdout, read in 4096-byte pieces until fread returns 0. A
// failed popen and a command that prints nothing both give an empty string, and the exit status is
// dropped, so callers have to judge by the text.
std::string run(const std::string& cmd)
{
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

// fc-query's character coverage of a font file, as a set of code points below 0x10000.
std::set<uint32_t> fcCharset(const std::string& file)
{
    std::set<uint32_t> codes;
    std::istringstream in(run("fc-query --format '%{charset}' '" + file + "'"));
    std::string range;
    while (in >> range) {
        // A token is a hex range or a single code: "20-7e" gives lo 0x20 and hi 0x7e, while "a0"
        // has no dash, so substr takes the whole token and hi equals lo.
        const size_t dash = range.find('-');
        const uint32_t lo = std::stoul(range.substr(0, dash), nullptr, 16);
        const uint32_t hi = dash == std::string::npos ? lo : std::stoul(range.substr(dash + 1), nullptr, 16);
        // The second bound cuts off ranges that run past 0xffff, since charIndex is called with a
        // uint16_t.
        for (uint32_t c = lo; c <= hi && c < 0x10000; ++c)
            codes.insert(c);
    }
    return codes;
}

// Uses EXPECT because gtest's ASSERT macros return without a value and so cannot stand in a
// function that returns one. The reference comes back even when a step failed.
OutlineFontRef opened(const std::string& file, int32_t pixels, float degrees = 0, int32_t grey = 0)
{
    OutlineFontRef f;
    f.create();
    EXPECT_EQ(f.init(nullptr, nullptr, nullptr, nullptr), 0u);
    EXPECT_EQ(f.open(file.c_str()), 0u);
    EXPECT_EQ(f.setSize(pixels, 72, 72, degrees, 0, grey), 0u);
    return f;
}

TEST(OutlineFonts, CoverageAndSpacingAgreeWithFcQuery)
{
    for (const char* name : { "DejaVuSans.ttf", "DejaVuSansMono.ttf" }) {
        SCOPED_TRACE(name);
        const std::string file = kDejaVu + name;
        const std::set<uint32_t> charset = fcCharset(file);
        // Catches an empty or truncated fc-query result here, before it could show up below as a
        // coverage mismatch.
        ASSERT_GT(charset.size(), 1000u);
        OutlineFontRef f = opened(file, 20);
        // Checked in both directions: a covered character needs a nonzero index, an uncovered one
        // needs 0. ASSERT stops at the first mismatch instead of reporting thousands.
        for (uint32_t c = 0x20; c < 0x10000; ++c)
            ASSERT_EQ(f.charIndex(uint16_t(c)) != 0, charset.count(c) != 0) << std::hex << c;
        // fc-query's spacing: 100 (mono) means one advance for every character.
        const bool mono = run("fc-query --format '%{spacing}' '" + file + "'") == "100";
        // Equal advances collapse in the set, so a single element means every character from 'A'
        // to 'z' moves the pen equally far.
        std::set<int32_t> advances;
        for (char c = 'A'; c <= 'z'; ++c) {
            int32_t x = -1, y = -1;
            f.query(f.charIndex(uint16_t(c)), x, y);
            advances.insert(x);
        }
        EXPECT_EQ(advances.size() == 1, mono);
        int32_t em = 0, asc = 0, desc = 0, height = 0;
        ASSERT_EQ(f.metrics(em, asc, desc, height), 0u);
        EXPECT_EQ(em, 20);
        EXPECT_GT(asc, 0);
        EXPECT_LT(desc, 0);
        EXPECT_NEAR(height, asc - desc, 1); // each rounded to whole pixels on its own
    }
}

TEST(OutlineFonts, GlyphBoxAndRendering)
{
    OutlineFontRef f = opened(kDejaVu + "DejaVuSans.ttf", 40);
    EXPECT_EQ(f.get()->rotated(), 0); // 0 degrees leaves the glyphs untransformed
    const uint32_t m = f.charIndex('M');
    int32_t box[4] {};
    // The box is ordered x min, x max, y min, y max, so the offsets 10 and 5 show up in elements 0
    // and 2.
    ASSERT_EQ(f.glyphBox(m, 0, 0, box), 0u);
    int32_t moved[4] {};
    ASSERT_EQ(f.glyphBox(m, 10, 5, moved), 0u);
    EXPECT_EQ(moved[0], box[0] + 10);
    EXPECT_EQ(moved[2], box[2] + 5);
    // Row count 0 renders the glyph's own height; monochrome rows of (w + 7) / 8 bytes.
    const int32_t w = box[1] - box[0], h = box[3] - box[2];
    // Deliberately roomy: for w = 35 a row needs 5 bytes and gets 6, and there are two spare rows.
    std::vector<uint8_t> bits(size_t((w + 8) / 8 + 1) * (h + 2), 0);
    ASSERT_EQ(f.renderGlyph(m, 0, 0, 0, 0, 0, bits.data()), 0u);
    int ink = 0;
    for (uint8_t b : bits)
        ink += __builtin_popcount(b);
    // A loose lower bound that shows a glyph was drawn without pinning exact pixels; a 30 by 29
    // box needs more than 108 set bits.
    EXPECT_GT(ink, w * h / 8);
    // Rotated by 90 degrees the box turns on its side.
    OutlineFontRef r = opened(kDejaVu + "DejaVuSans.ttf", 40, 90);
    EXPECT_EQ(r.get()->rotated(), 1);
    int32_t turned[4] {};
    // The index taken from f is valid here because both references opened the same font file.
    ASSERT_EQ(r.glyphBox(m, 0, 0, turned), 0u);
    EXPECT_NEAR(turned[1] - turned[0], h, 2);
    EXPECT_NEAR(turned[3] - turned[2], w, 2);
}

TEST(OutlineFonts, NineWideMonochromeGlyphUsesTwoBytesARow)
{
    // Find a size at which 'l' or 'I' renders some width; take a glyph exactly 9 pixels wide.
    OutlineFontRef f = opened(kDejaVu + "DejaVuSans.ttf", 12);
    for (uint32_t c = 'A'; c <= 'z'; ++c) {
        int32_t box[4] {};
        const uint32_t g = f.charIndex(uint16_t(c));
        ASSERT_EQ(f.glyphBox(g, 0, 0, box), 0u);
        if (box[1] - box[0] != 9)
            continue;
        const int rows = box[3] - box[2];
        // A guard byte after 2 bytes x rows shows the pitch.
        std::vector<uint8_t> bits(size_t(2 * rows) + 1, 0);
        // Nine pixels need (9 + 7) / 8 = 2 bytes. With 10 rows the guard is byte 20, which rows
        // padded to 4 bytes would overwrite.
        bits.back() = 0xA5;
        ASSERT_EQ(f.renderGlyph(g, rows, 0, 0, 0, 0, bits.data()), 0u);
        EXPECT_EQ(bits.back(), 0xA5);
        EXPECT_NE(bits[0] | bits[1], 0);
        return;
    }
    GTEST_SKIP() << "no 9-pixel glyph at this size";
}

TEST(OutlineFonts, ErrorsAndEmptyReference)
{
    OutlineFontRef empty;
    // Nonzero starting values, so that a zero afterwards proves kerning wrote it even without a
    // font.
    int32_t x = 3, y = 4, box[4] {};
    EXPECT_EQ(empty.open("x"), OutlineFont::kFailed);
    EXPECT_EQ(empty.glyphBox(1, 0, 0, box), OutlineFont::kFailed);
    empty.kerning(1, 2, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(empty.charIndex('A'), 0u);

    OutlineFontRef f;
    f.create();
    ASSERT_EQ(f.init(nullptr, nullptr, nullptr, nullptr), 0u);
    EXPECT_EQ(f.open(nullptr), OutlineFont::kNoPath);
    EXPECT_EQ(f.open("/nonexistent/font.ttf"), OutlineFont::kFailed);
    // A bitmap font (not scalable) answers 1 and leaves no face open.
    const std::string bdf = std::string(QEL_TEST_BIN_DIR) + "/tiny.bdf";
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before open reads it.
    std::ofstream(bdf) << "STARTFONT 2.1\nFONT tiny\nSIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 0\n"
                          "STARTPROPERTIES 2\nFONT_ASCENT 8\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS 1\n"
                          "STARTCHAR A\nENCODING 65\nSWIDTH 500 0\nDWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\n"
                          "FF\n81\n81\n81\n81\n81\n81\nFF\nENDCHAR\nENDFONT\n";
    EXPECT_EQ(f.open(bdf.c_str()), OutlineFont::kNotScalable);
    EXPECT_FALSE(f.get()->hasFace());
    // The same object must still open a good font after three failed attempts.
    EXPECT_EQ(f.open((kDejaVu + "DejaVuSans.ttf").c_str()), 0u);
    EXPECT_TRUE(f.get()->hasFace());
    f.release();
}

// Host memory: every allocation goes through the host functions and comes back by destroy.
struct Counter {
    // live falls again on each free, while total only grows and so records that the host functions
    // were used at all.
    int live { 0 }, total { 0 };
};
void* hostAlloc(void* user, size_t n)
{
    auto* c = static_cast<Counter*>(user);
    ++c->live, ++c->total;
    return std::malloc(n);
}
// Leaves the counters alone, as a resized block is still one live block even if it moves. The
// second size is the new one.
void* hostRealloc(void*, size_t, size_t n, void* block) { return std::realloc(block, n); }
void hostFree(void* user, void* block)
{
    // Freeing null is legal and does nothing, so it must not lower the count.
    if (block)
        --static_cast<Counter*>(user)->live;
    std::free(block);
}

TEST(OutlineFonts, HostMemoryFunctions)
{
    // Declared before f so that it outlives it: locals are destroyed in reverse order, and the
    // font's memory functions hold a pointer to this counter.
    Counter counter;
    OutlineFontRef f;
    f.create();
    ASSERT_EQ(f.init(&counter, hostAlloc, hostRealloc, hostFree), 0u);
    ASSERT_EQ(f.open((kDejaVu + "DejaVuSans.ttf").c_str()), 0u);
    ASSERT_EQ(f.setSize(16, 72, 72, 0, 0, 1), 0u);
    std::vector<uint8_t> grey(64 * 64, 0);
    ASSERT_EQ(f.renderGlyph(f.charIndex('a'), 0, 0, 0, 0, 0, grey.data()), 0u);
    // Without this, live == 0 below would also hold if the host functions were never called.
    EXPECT_GT(counter.total, 10);
    // Explicit, because f stays in scope and its destructor would run only after the check.
    f.destroy();
    EXPECT_EQ(counter.live, 0);
}

} // namespace
