/*
 * Checks arithmetic on inclusive integer spans and the two-axis windows made of them, a raster
 * buffer that describes its caller's memory, and the parsing of UUID text. Windows are filled from
 * a four-value parameter or by set, then read back, scaled and intersected. Each test builds its
 * own objects, so no state passes between them.
 */
#include "framework/KernelRasterBuffer.h"
#include "framework/Parameter.h"
#include "image/ImageWindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

ImageSpan span(int32_t first, int32_t last, int32_t unbounded)
{
    ImageSpan s;
    s.set(first, last, unbounded);
    return s;
}

TEST(ImageSpan, LengthAndIntersection)
{
    // Both bounds are inclusive: 7 to 7 has length 7 - 7 + 1 = 1. The unbounded flag overrides the
    // bounds, so 5 to 4 stops being empty.
    EXPECT_EQ(span(5, 4, 0).empty(), 1);
    EXPECT_EQ(span(5, 4, 0).length(), 0u);
    EXPECT_EQ(span(5, 4, 1).empty(), 0);
    EXPECT_EQ(span(5, 4, 1).length(), 0xFFFFFFFFu);
    EXPECT_EQ(span(7, 7, 0).length(), 1u);

    struct Row {
        ImageSpan a, b;
        int32_t first, last, empty;
    };
    // Overlap is the larger first and the smaller last: 3..9 with 10..12 gives 10..9, which is
    // empty. An empty operand gives -1 and 0, flagged empty although first is below last, so ask
    // empty() instead of comparing bounds.
    const Row rows[] = {
        { span(0, 0, 1), span(3, 9, 0), 3, 9, 0 },
        { span(3, 9, 0), span(10, 12, 0), 10, 9, 1 },
        { span(3, 9, 0), span(5, 4, 0), -1, 0, 1 },
        { span(3, 9, 0), span(0, 0, 1), 3, 9, 0 },
    };
    for (const Row& row : rows) {
        const ImageSpan r = ImageSpan::intersect(row.a, row.b);
        EXPECT_EQ(r.first(), row.first);
        EXPECT_EQ(r.last(), row.last);
        EXPECT_EQ(r.empty(), row.empty);
        EXPECT_EQ(r.unbounded(), 0);
    }
}

TEST(ImageWindow, FromParameterAndScaleFactors)
{
    PtrOf<IParameter> p;
    Parameter::create(p);
    p->Init("Buffer_Produce_Window", 4, 4);
    const int32_t values[] = { 300, 16, 399, 2015 };
    for (uint32_t i = 0; i < 4; ++i)
        p->SetInteger(i, values[i]);
    const ImageWindow w = windowFromParameter(p);
    EXPECT_EQ(w.origin(), std::make_pair(300, 16));
    EXPECT_EQ(w.end(), std::make_pair(399, 2015));
    // The six values a window was set from, its flags included.
    ImageWindow open;
    open.set(3, 4, 10, 20, 0, 1);
    int32_t v[6] = { -9, -9, -9, -9, -9, -9 };
    open.extent(v[0], v[1], v[2], v[3], v[4], v[5]);
    EXPECT_EQ(std::vector<int32_t>(v, v + 6), (std::vector<int32_t> { 3, 4, 10, open.xSpan().last(), 0, 1 }));
    EXPECT_EQ(open.origin(), std::make_pair(3, 4));
    EXPECT_THROW(windowFromParameter(PtrOf<IParameter>()), CBA_NullObject);

    ImageWindow from, to;
    from.set(0, 0, 99, 9, 0, 0);
    to.set(0, 0, 249, 19, 0, 0);
    float lines = 0, pixels = 0;
    windowScaleFactors(from, to, lines, pixels);
    // The factor is target length over source length: 250 / 100 lines and 20 / 10 pixels.
    EXPECT_FLOAT_EQ(lines, 2.5f);
    EXPECT_FLOAT_EQ(pixels, 2.0f);
    from.set(0, 0, 0, 0, 1, 0); // unbounded source lines: factor unchanged
    lines = 7;
    windowScaleFactors(from, to, lines, pixels);
    EXPECT_FLOAT_EQ(lines, 7.0f);
    EXPECT_EQ(ImageWindow::intersect(w, to).isEmpty(), 1);
}

TEST(KernelRasterBuffer, DescribesForeignMemory)
{
    std::vector<unsigned char> memory(3000);
    KernelRasterBuffer k;
    k.SetFormatCode(1);
    k.SetPosition(4, 5);
    k.fill(memory.data(), 10, 3, 8, 100, 300, 1);
    // 10 lines of 300 bytes each.
    EXPECT_EQ(k.GetLength(), 3000);
    EXPECT_EQ(k.GetFormatCode(), 1); // fill keeps the colour mode and origin
    int x = 0, y = 0;
    k.GetPosition(&x, &y);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 5);
    EXPECT_EQ(k.SetGeometry(1, 1, 8, 1, 1, 1), 0);
    EXPECT_EQ(k.GetLines(), 10);
    {
        // The inner scope drops the smart pointer's reference before the checks; k lives on the
        // stack, so that release must not delete it.
        PtrOf<IRasterBuffer> held(&k);
    }
    EXPECT_EQ(k.GetData(), memory.data()); // the last release leaves it alive
    EXPECT_EQ(k.GetInterfaceCount(), 1);
}

TEST(CbaUuid, GroupsAndDashes)
{
    const CBA_UUID id("ceb31ab6-4d51-489c-9a14-5f1627a138d8");
    EXPECT_EQ(id.group1(), 0xceb31ab6u);
    EXPECT_EQ(id.group2(), 0x4d51);
    EXPECT_EQ(id.group3(), 0x489c);
    EXPECT_EQ(id.group4(), 0x9a14);
    const uint8_t node[] = { 0x5f, 0x16, 0x27, 0xa1, 0x38, 0xd8 };
    EXPECT_EQ(std::memcmp(id.node(), node, 6), 0);
    // The four separator positions are skipped unchecked, whereas bad hex digits or a wrong length
    // give the default id.
    EXPECT_EQ(CBA_UUID("ceb31ab6x4d51y489cz9a14w5f1627a138d8"), id);
    EXPECT_EQ(CBA_UUID("zzzzzzzz-zzzz-zzzz-zzzz-zzzzzzzzzzzz"), CBA_UUID());
    EXPECT_EQ(CBA_UUID("ceb31ab6-4d51-489c-9a14-5f1627a138d8x"), CBA_UUID()); // 37 characters
}

} // namespace
