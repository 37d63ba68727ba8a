#include "graphics/Palette.h"
#include "graphics/RasterProcessor.h"
#include "scaling/RasterBlock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Two lines of ten one-bit pixels starting at bit 3 of their first byte (stride 3).
struct OneBitSource {
    // Line 0: 1 0 1 1 0 0 1 0 1 1; line 1: 0 1 0 0 1 1 0 1 0 0 (bits 3 onwards).
    std::vector<uint8_t> bytes { 0x16, 0x5A, 0xFF, 0xE9, 0xA5, 0x00 };
    int bit(int line, int pixel) const
    {
        const int b = 3 + pixel;
        return (bytes[size_t(line * 3 + (b >> 3))] >> (7 - (b & 7))) & 1;
    }
    RasterBlock record()
    {
        RasterBlock r;
        r.originLine = 7, r.originPixel = -2;
        r.verticalFactor = 2.0f, r.horizontalFactor = 0.5f;
        r.windowFirstLine = 4, r.windowFirstPixel = 9, r.windowPixels = 10, r.windowLines = 2;
        r.bitOffset = 3, r.stride = 3, r.orientation = 1, r.planeLayout = 2, r.planeSize = 6;
        r.plane[0] = bytes.data();
        return r;
    }
};

} // namespace

// The colourised record keeps the image's geometry and takes one byte a pixel in the offered
// memory: one grey plane for the colour setting 0 (and 1 without a second plane), three planes
// one after the other otherwise.
TEST(ColourisedRecords, PrepareKeepsTheGeometryAndChoosesGreyOrColour)
{
    struct Case {
        int32_t setting;
        bool secondPlane;
        int32_t pixelType, planes;
    };
    const Case cases[]
        = { { 0, true, 1, 1 }, { 0, false, 1, 1 }, { 1, false, 1, 1 }, { 1, true, 0, 3 }, { 2, true, 0, 3 } };
    OneBitSource source;
    for (const Case& c : cases) {
        SCOPED_TRACE("setting " + std::to_string(c.setting) + (c.secondPlane ? " with" : " without") + " plane 1");
        std::vector<uint8_t> memory(60);
        RasterBlock colourised;
        colourised.plane[0] = memory.data();
        int32_t converted = 1;
        const RasterBlock image = source.record();
        RasterProcessor::prepareColourisedRecord(c.setting, c.secondPlane, image, colourised, converted);
        EXPECT_EQ(converted, 0);
        EXPECT_EQ(colourised.planeLayout, c.pixelType);
        EXPECT_EQ(colourised.stride, 10);
        EXPECT_EQ(colourised.planeSize, 20);
        EXPECT_EQ(colourised.bitOffset, 0);
        EXPECT_EQ(colourised.originLine, 7);
        EXPECT_EQ(colourised.originPixel, -2);
        EXPECT_EQ(colourised.verticalFactor, 2.0f);
        EXPECT_EQ(colourised.horizontalFactor, 0.5f);
        EXPECT_EQ(colourised.windowFirstLine, 4);
        EXPECT_EQ(colourised.windowFirstPixel, 9);
        EXPECT_EQ(colourised.windowPixels, 10);
        EXPECT_EQ(colourised.windowLines, 2);
        EXPECT_EQ(colourised.orientation, 1);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(colourised.plane[k], k < c.planes ? memory.data() + 20 * k : nullptr) << "plane " << k;
    }
}

// Each pixel's bit picks its palette entry: its grey ink on one plane, its ink (255 minus each
// component) on three; an entry past those given stays 0, and nothing is written past the
// window.
TEST(ColourisedRecords, ThePaletteColourisesTheOneBitWindow)
{
    OneBitSource source;
    Palette palette;
    palette.setSize(2);
    palette.setEntry(0, 255, 255, 255); // paper: no ink
    palette.setEntry(1, 200, 100, 50); // grey ink 255 - 124
    palette.setGrey(0, 9);
    for (int entries : { 2, 1 }) {
        SCOPED_TRACE(std::to_string(entries) + " entries");
        const RasterBlock image = source.record();
        std::vector<uint8_t> memory(61, 0xEE);
        RasterBlock grey;
        grey.plane[0] = memory.data();
        int32_t converted = 1;
        RasterProcessor::prepareColourisedRecord(0, false, image, grey, converted);
        RasterProcessor::colouriseToGrey(palette, entries, image, grey);
        for (int line = 0; line < 2; ++line)
            for (int pixel = 0; pixel < 10; ++pixel) {
                const int index = source.bit(line, pixel);
                const uint8_t want = index == 0 ? 9 : entries > 1 ? 131 : 0;
                EXPECT_EQ(memory[size_t(line * 10 + pixel)], want) << "line " << line << " pixel " << pixel;
            }
        EXPECT_EQ(memory[20], 0xEE);

        RasterBlock colour;
        colour.plane[0] = memory.data();
        RasterProcessor::prepareColourisedRecord(1, true, image, colour, converted);
        RasterProcessor::colouriseToColour(palette, entries, image, colour);
        const uint8_t ink[2][3] = { { 0, 0, 0 }, { 55, 155, 205 } };
        for (int k = 0; k < 3; ++k)
            for (int line = 0; line < 2; ++line)
                for (int pixel = 0; pixel < 10; ++pixel) {
                    const int index = source.bit(line, pixel);
                    const uint8_t want = index == 1 && entries < 2 ? 0 : ink[index][k];
                    EXPECT_EQ(memory[size_t(k * 20 + line * 10 + pixel)], want)
                        << "plane " << k << " line " << line << " pixel " << pixel;
                }
        EXPECT_EQ(memory[60], 0xEE);
    }
}

// The processing of a record answers the scaler's ink-reduction method: the context's for four
// one-bit planes onto four planes, 0 for anything else; each call replaces the last answer.
TEST(ColourisedRecords, ProcessingAnswersTheInkReductionOfFourPlaneRecords)
{
    struct Case {
        int32_t copyType, recordType, outputType, inkReduction, want;
    };
    const Case cases[] = { { 4, 4, 2, 2, 2 }, { 4, 4, 2, 1, 1 }, { 4, 4, 1, 2, 0 }, { 3, 3, 2, 2, 0 },
        { 1, 2, 2, 2, 0 }, { 4, 4, 2, 0, 0 } };
    RasterProcessor processor;
    EXPECT_EQ(processor.processingResult(), 0);
    for (const Case& c : cases) {
        RasterBlock copy, record;
        copy.planeLayout = c.copyType, record.planeLayout = c.recordType;
        processor.processRecord(RecordColourContext { c.outputType, c.inkReduction }, copy, record);
        EXPECT_EQ(processor.processingResult(), c.want)
            << "types " << c.copyType << ", " << c.recordType << " output " << c.outputType;
    }
}
