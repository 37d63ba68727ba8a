#include "CodecHolder.h"
#include "Predictor.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(CodecHolder, CreationRulesByTypeCode)
{
    qz::CodecHolder h;
    const qz::CompressorParams p;
    const qz::LineGeometry g { 64, 0 };
    struct Row {
        int type;
        int own;  // createOwnBuffers
        int work; // createWithWorkMemory
    };
    const Row rows[] = {
        { 2, 5, 1 }, { 3, 1, 5 }, { 4, 1, 5 }, { 7, 1, 5 }, { 8, 0, 5 /* LZW refuses empty params */ }, { 9, 5, 1 },
        { 10, 4, 4 }, { 11, 0, 0 }, { 1, 0, 0 },
    };
    for (const Row& row : rows) {
        EXPECT_EQ(h.createOwnBuffers(row.type, &p, &g), row.own) << row.type;
        uint32_t size = 0;
        EXPECT_EQ(h.createWithWorkMemory(row.type, &p, &g, size), row.work) << row.type;
    }
    EXPECT_EQ(h.createOwnBuffers(3, &p, nullptr), 5);
    // A failed create leaves the holder empty.
    h.createOwnBuffers(4, &p, &g);
    uint32_t size = 0;
    EXPECT_EQ(h.createWithWorkMemory(3, &p, &g, size), 5);
    EXPECT_TRUE(h.empty());

    h.createOwnBuffers(4, &p, &g);
    std::istringstream in("xxxxxxxx");
    std::ostringstream out;
    EXPECT_EQ(h.compress(&in, &out, 0), 1);
    EXPECT_TRUE(out.str().empty());
    EXPECT_EQ(h.compress(nullptr, &out, 1), 5);
    EXPECT_EQ(h.createLZWDecoder(10, 0, 2, {}), 64u);
}

TEST(Predictor, UndoRows)
{
    uint8_t rgb[] = { 10, 20, 30, 1, 1, 1 };
    qz::predictorUndo(rgb, 2, 3, 8);
    EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 6), (std::vector<uint8_t> { 10, 20, 30, 11, 21, 31 }));
    uint8_t bits[] = { 0xFF };
    qz::predictorUndo(bits, 8, 1, 1);
    EXPECT_EQ(bits[0], 0xAA);
    uint8_t back[] = { 0xAA };
    qz::predictorDifference(back, 8, 1, 1);
    EXPECT_EQ(back[0], 0xFF);
}

} // namespace
