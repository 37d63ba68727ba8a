// Image elements merged into strips by their raster operations: one or two passes of a one-bit
// image in its two colours, and the element's own code for other images.
#include "rasterizer/ImageElement.h"
#include "rasterizer/Rasterizer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using qz::raster::ImageBandView;

// A 4 x 1 source, columns 0 and 2 inked, onto lines 0..0 and pixels 0..3 of a strip.
struct Band {
    uint8_t oneBit[1] { 0xA0 };
    uint8_t eightBit[4] { 255, 0, 255, 0 };
    uint8_t black[3] { 0, 0, 0 }, white[3] { 255, 255, 255 }, grey200[3] { 200, 200, 200 };
    ImageBandView view(int bits) const
    {
        ImageBandView v;
        v.line0 = 0, v.pixel0 = 0, v.line1 = 0, v.pixel1 = 3;
        v.sourceWidth = 4, v.sourceHeight = 1, v.rows = 1;
        v.bits = bits, v.bytesPerLine = bits == 1 ? 1 : 4;
        v.data = bits == 1 ? oneBit : eightBit;
        return v;
    }
};

std::vector<int> greyStrip(const ImageBandView& v, uint8_t page)
{
    uint8_t strip[4] { page, page, page, page };
    qz::raster::renderImageBand(v, strip, 4, 4, 0, 1, 8);
    return { strip[0], strip[1], strip[2], strip[3] };
}

TEST(ImageElement, PassesOfTheModeByte)
{
    Band b;
    // 0xE8: first field 8 (bits 5-4 = 10, 1-0 = 00), second field 14 (bits 7-6 = 11, 3-2 = 10),
    // low nibble 8.
    ImageBandView v = b.view(1);
    v.mode = 0xE8;
    v.noSecondPass = false;
    qz::raster::ImagePasses p = qz::raster::imagePasses(v);
    EXPECT_EQ(p.count, 2);
    EXPECT_TRUE(p.coloured);
    EXPECT_EQ(int(p.ops[0].code), 8);
    EXPECT_EQ(int(p.ops[0].kind), 0);
    EXPECT_EQ(int(p.ops[1].code), 14);
    EXPECT_EQ(int(p.ops[1].kind), 4);
    v.noSecondPass = true;
    EXPECT_EQ(qz::raster::imagePasses(v).count, 1);
    // An 8-bit band: one pass with the element's code, 12 for the copying kinds.
    struct Row {
        int bits, type;
        uint8_t mode, kind;
        int code;
    } rows[] = {
        { 8, 5, 0xE8, 0, 8 },
        { 8, 5, 0xE8, 1, 12 },
        { 8, 5, 0xE3, 2, 12 },
        { 8, 5, 0xE3, 6, 3 },
        { 1, 8, 0xE3, 0, 3 }, // an image object takes the low nibble, one bit or not
        { 1, 8, 0xE3, 2, 12 },
    };
    for (const Row& r : rows) {
        ImageBandView e = b.view(r.bits);
        e.mode = r.mode, e.kind = r.kind, e.elementType = r.type, e.noSecondPass = false;
        p = qz::raster::imagePasses(e);
        EXPECT_EQ(p.count, 1) << r.type << " " << int(r.mode);
        EXPECT_FALSE(p.coloured);
        EXPECT_EQ(int(p.ops[0].code), r.code) << r.type << " " << int(r.mode) << " " << int(r.kind);
    }
    // No mode byte: the plain merge.
    EXPECT_FALSE(qz::raster::imagePasses(b.view(1)).merged);
}

TEST(ImageElement, TheRasterizersCodeFollowsEachPassField)
{
    // 0x84: first field 0 (bits 5-4 = 00, 1-0 = 00), second 9 (bits 7-6 = 10, 3-2 = 01).
    struct Row {
        uint8_t byte;
        bool second;
        int code, kind;
    } const rows[] = { { 0x84, false, 0, 4 }, { 0x84, true, 9, 4 }, { 0xC0, true, 12, 2 }, { 0x80, true, 8, 0 },
        { 0x32, false, 14, 4 } };
    qz::raster::Rasterizer r;
    EXPECT_EQ(int(r.rasterOp().code), 12); // copy until an element sets it
    for (const Row& row : rows) {
        if (row.second) {
            r.setRopFromSecondField(row.byte);
        } else {
            r.setRopFromFirstField(row.byte);
        }
        EXPECT_EQ(int(r.rasterOp().code), row.code) << int(row.byte);
        EXPECT_EQ(int(r.rasterOp().kind), row.kind) << int(row.byte);
    }
    uint8_t kind = 0, code = 0;
    qz::raster::Rasterizer::rasterOperationCode(0x31, 6, 0, kind, code);
    EXPECT_EQ(int(code), 8);
    EXPECT_EQ(int(kind), 0);
}

TEST(ImageElement, TwoPassesMergeTheColoursIntoTheStrip)
{
    Band b;
    ImageBandView v = b.view(1);
    v.foreground = b.black, v.background = b.white;
    // Plain: ink black over a page of 100, the paper left.
    EXPECT_EQ(greyStrip(v, 100), (std::vector<int> { 0, 100, 0, 100 }));
    // First pass AND: black ink 0, white paper keeps 100.
    v.mode = 0xE8;
    EXPECT_EQ(greyStrip(v, 100), (std::vector<int> { 0, 100, 0, 100 }));
    // Second pass OR on the paper in its white: the ink keeps its black, the paper turns white
    // (the source is black under ink and white under paper).
    v.noSecondPass = false;
    EXPECT_EQ(greyStrip(v, 100), (std::vector<int> { 0, 255, 0, 255 }));
    // One-bit strip: the same passes on bits (1 = ink); page all ink.
    uint8_t bits = 0xF0;
    qz::raster::renderImageBand(v, &bits, 1, 8, 0, 1, 1);
    EXPECT_EQ(int(bits), 0xA0); // columns 0 and 2 keep their ink, 1 and 3 white
    // 24-bit strip: per channel.
    uint8_t rgb[12];
    for (uint8_t& c : rgb)
        c = 100;
    qz::raster::renderImageBand(v, rgb, 12, 4, 0, 1, 24);
    EXPECT_EQ(int(rgb[0]), 0);
    EXPECT_EQ(int(rgb[3]), 255);
    EXPECT_EQ(int(rgb[8]), 0);
    // Exclusive or (102): the page stays under ink and is inverted under the paper.
    v.mode = 102;
    EXPECT_EQ(greyStrip(v, 100), (std::vector<int> { 100, 155, 100, 155 }));
}

TEST(ImageElement, EightBitBandsTakeTheElementsCode)
{
    Band b;
    ImageBandView v = b.view(8);
    v.foreground = b.grey200;
    // Code 8 (AND): 200 & 100 = 64 where it inks, the page under its paper.
    v.mode = 0xE8;
    EXPECT_EQ(greyStrip(v, 100), (std::vector<int> { 64, 100, 64, 100 }));
    // Kind 1 copies: the ink's grey, and an opaque band's paper clears the page.
    v.kind = 1, v.opaque = true;
    EXPECT_EQ(greyStrip(v, 100), (std::vector<int> { 200, 255, 200, 255 }));
}

} // namespace
