#include "JpegStreamWriter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

TEST(JpegMeasure, PoolUse)
{
    for (int type : { 0, 1, 2, 4 })
        for (int width : { 1, 100, 1000, 10000, 65500 })
            for (int prog : { 0, 1 }) {
                JpegEncodeSettings s;
                s.colourType = type;
                s.width = width;
                s.height = 100;
                s.progressive = prog;
                s.lineStride = width * 4;
                std::ostringstream out;
                JpegStreamWriter w;
                uint32_t need = 0;
                ASSERT_EQ(w.open(s, &out, need), 0u);
                std::vector<uint8_t> mem(need);
                EXPECT_EQ(w.start(mem.data(), need), 0u) << type << " " << width << " " << prog;
                std::vector<uint8_t> line(size_t(width) * 4 * 16, 0x80);
                uint32_t written = 0;
                EXPECT_EQ(w.writeLines(line.data(), 16, written), 2u);
                printf("type %d width %d prog %d need %u\n", type, width, prog, need);
            }
}

} // namespace
