// CALS header records, its keyword and the end-of-block mark; the C4 header's tile geometry.
#include "frontends/raster/C4Format.h"
#include "frontends/raster/CalsHeader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace raster;

int findKeyword(const std::string& text)
{
    CalsKeyword k;
    for (size_t i = 0; i < text.size(); ++i)
        if (k.feed(uint8_t(text[i])))
            return int(i);
    return -1;
}

TEST(CalsHeaderTest, KeywordInAnyCaseButUnbroken)
{
    EXPECT_EQ(findKeyword("srcdocid: NONE"), 7);
    EXPECT_EQ(findKeyword(std::string("xx") + "SpecVers"), 9);
    EXPECT_EQ(findKeyword("src docid"), -1);
    EXPECT_EQ(findKeyword("SRCDXOCID"), -1);
    EXPECT_EQ(findKeyword("SPECSRCDOCID"), 11);
}

std::string record(const std::string& text)
{
    std::string r = text;
    r.resize(128, ' ');
    return r;
}

TEST(CalsHeaderTest, Records)
{
    std::string h = record("srcdocid: NONE") + record("rtype: 1") + record("RORIENT: 090,090") + record("rpelcnt: 001728,002200")
        + record("rdensty: 0300") + record("notes: Qel-TAG-WFCOSC!3!ABCDEFGHIJKL!") + record(" rtype: 7");
    h.resize(2048, ' ');
    const CalsHeader c = parseCalsHeader(reinterpret_cast<const uint8_t*>(h.data()));
    EXPECT_EQ(c.rtype, 1); // a record starting with a space is passed over
    EXPECT_EQ(c.orient[0], 90);
    EXPECT_EQ(c.orient[1], 90);
    EXPECT_EQ(c.pixels, 1728);
    EXPECT_EQ(c.lines, 2200);
    EXPECT_EQ(c.density, 300.0f);
    EXPECT_EQ(c.colourDigit, 3);
    EXPECT_STREQ(c.colourName, "ABCDEFGHIJ");

    std::string bw = record("notes: Qel-TAG-WFBWSC!1!2!3!xx!Scanner!") + record("rdensty: 1");
    bw.resize(2048, ' ');
    const CalsHeader d = parseCalsHeader(reinterpret_cast<const uint8_t*>(bw.data()));
    EXPECT_EQ(d.digits[0], 1);
    EXPECT_EQ(d.digits[1], 2);
    EXPECT_EQ(d.digits[2], 3);
    EXPECT_STREQ(d.name, "Scanner");
    EXPECT_EQ(d.density, 1.0f);
    EXPECT_EQ(d.rtype, -999);
}

TEST(CalsHeaderTest, EndOfBlockAtAnyBitPosition)
{
    for (int shift = 0; shift < 8; ++shift) {
        // 0x001001 placed after `shift` one bits.
        const uint64_t bits = ((uint64_t(1) << shift) - 1) << 24 | 0x001001;
        const int total = 24 + shift;
        const int bytes = (total + 7) / 8;
        const uint64_t aligned = bits << (bytes * 8 - total);
        EndOfBlockFinder f;
        int found = -1;
        for (int i = 0; i < bytes && found < 0; ++i)
            if (f.feed(uint8_t(aligned >> (8 * (bytes - 1 - i)))))
                found = i;
        EXPECT_EQ(found, bytes - 1) << shift;
    }
    EndOfBlockFinder none;
    for (uint8_t b : { 0x00, 0x10, 0x02, 0xFF })
        EXPECT_FALSE(none.feed(b));
}

TEST(C4HeaderTest, TileGeometry)
{
    struct Case {
        uint32_t lines, bytesPerLine, count, layout;
        bool valid;
        uint32_t tiles, across, lastRow;
    };
    const Case cases[] = {
        { 1000, 100, 4, 0, true, 4, 2, 488 },
        { 1024, 128, 9, 6, true, 4, 2, 512 }, // layout 6: computed whatever offset 12 says
        { 100, 64, 2, 0, false, 2, 1, 100 },  // data offset does not follow the table
    };
    for (const Case& c : cases) {
        uint8_t h[128] = {};
        h[0] = 128;
        h[4] = uint8_t(c.lines), h[5] = uint8_t(c.lines >> 8);
        h[6] = uint8_t(c.bytesPerLine), h[7] = uint8_t(c.bytesPerLine >> 8);
        const uint32_t expectedTiles = c.layout == 6 ? c.tiles : c.count;
        const uint32_t offset = 128 + 4 * expectedTiles + (c.valid ? 0 : 4);
        h[8] = uint8_t(offset >> 24), h[9] = uint8_t(offset >> 16), h[10] = uint8_t(offset >> 8), h[11] = uint8_t(offset);
        h[12] = uint8_t(c.count);
        h[36] = uint8_t(c.layout);
        C4Header out;
        EXPECT_EQ(parseC4Header(h, out), c.valid) << c.lines;
        EXPECT_EQ(out.tiles, c.tiles) << c.lines;
        EXPECT_EQ(out.tilesAcross, c.across) << c.lines;
        EXPECT_EQ(out.lastRowLines, c.lastRow) << c.lines;
    }
    uint8_t bad[128] = {};
    bad[0] = 127;
    C4Header out;
    EXPECT_FALSE(parseC4Header(bad, out));
}

} // namespace
