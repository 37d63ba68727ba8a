// The list asks the rasterizer's bounds computer for the device boxes of its image bands once
// the rasterizer has set the frame up.
#include "KernelList.h"
#include "framework/RasterBuffer.h"
#include "imageplace/OneBitImageBands.h"
#include "imaging/ContoneImages.h"
#include "imaging/RasterBoundingBoxComputer.h"
#include "imaging/RasterizerImageSetUp.h"
#include "scaling/QZ_Scalor.h"
#include "scaling/ScalingAlgorithms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

// Records every question and answers the boxes it is given, in turn (2 once they run out).
class RecordingComputer final : public IRasterBoundingBoxComputer {
public:
    struct Call {
        int32_t pixelType;
        float horizontal, vertical;
        int32_t a;
        uint8_t b, c;
        int32_t d;
        void* e;
        uint64_t f;
        RasterBlock source;
        int32_t mode;
        int32_t clip[4];
    };
    std::vector<Call> calls;
    std::vector<std::vector<int32_t>> answers;

    int scaledRasterBox(int32_t pixelType, float horizontalScale, float verticalScale, int32_t optionA, uint8_t optionB,
        uint8_t optionC, int32_t optionD, void* optionE, uint64_t optionF, RasterBlock* source, int32_t box[4],
        ImageDisplayList* displayList) override
    {
        Call call { pixelType, horizontalScale, verticalScale, optionA, optionB, optionC, optionD, optionE, optionF,
            source ? *source : RasterBlock {}, displayList ? displayList->scalingMode() : -1, {} };
        if (displayList)
            displayList->clipRectangle(nullptr, call.clip);
        calls.push_back(call);
        if (calls.size() > answers.size())
            return 2;
        std::copy(answers[calls.size() - 1].begin(), answers[calls.size() - 1].end(), box);
        return 0;
    }
    int imageBox(PtrOf<QZ_I_ImageElement>, int32_t&, int32_t&, int32_t&, int32_t&, const char*) override { return 2; }
};

// An image of 16 x 8 source pixels placed at line 10, pixel 20 over 8 lines and 16 pixels, held
// in two one-bit bands of four rows.
void placeImage(IDisplayList& list)
{
    ASSERT_EQ(list.placeImage(16, 8, 10, 20, 8, 16), 0u);
    for (int row : { 0, 4 }) {
        PtrOf<IRasterBuffer> band;
        RasterBuffer::create(band, 12, 4, 1, 1, 16, 2, 3);
        ASSERT_TRUE(band);
        band->SetPosition(0, row);
        ASSERT_EQ(list.addImageBand(band), 0u);
    }
}

} // namespace

TEST(DisplayListDeviceBoxes, TheListAsksTheBoundsComputerOnceTheFrameIsSetUp)
{
    dltest::KernelList kernel;
    ASSERT_NE(kernel.list, nullptr);
    IDisplayList& list = *kernel.list;
    placeImage(list);
    list.setScalingMethod(2);
    list.setClip(DlBox { 0, 5, 100, 200 });

    RecordingComputer computer;
    computer.answers = { { 10, 20, 14, 36 } };
    list.setBoundsComputer(&computer);
    EXPECT_TRUE(computer.calls.empty()); // the frame is not set up yet
    list.setRasterScalingMode(2);
    ASSERT_EQ(computer.calls.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE("band " + std::to_string(k));
        const RecordingComputer::Call& c = computer.calls[k];
        EXPECT_EQ(c.pixelType, 2);
        EXPECT_EQ(c.horizontal, 1.0f);
        EXPECT_EQ(c.vertical, 1.0f);
        EXPECT_EQ(c.a, 3);
        EXPECT_EQ(c.b, 1);
        EXPECT_EQ(c.c, 0);
        EXPECT_EQ(c.d, 0);
        EXPECT_EQ(c.e, nullptr);
        EXPECT_EQ(c.f, 0u);
        EXPECT_EQ(c.source.originLine, 10);
        EXPECT_EQ(c.source.originPixel, 20);
        EXPECT_EQ(c.source.windowFirstLine, int32_t(4 * k));
        EXPECT_EQ(c.source.windowLines, 4);
        EXPECT_EQ(c.source.windowPixels, 16);
        EXPECT_EQ(c.source.planeLayout, 2);
        EXPECT_NE(c.source.plane[0], nullptr);
        EXPECT_EQ(c.mode, 2);
        EXPECT_EQ(std::vector<int32_t>(c.clip, c.clip + 4), (std::vector<int32_t> { 0, 5, 100, 200 }));
    }

    // Each frame set-up asks again (a refused answer included); a cleared computer is asked
    // nothing.
    list.setRasterScalingMode(2);
    EXPECT_EQ(computer.calls.size(), 4u);
    list.setBoundsComputer(nullptr);
    list.setRasterScalingMode(2);
    EXPECT_EQ(computer.calls.size(), 4u);
}

// With the rasterizer's own computer the frame's scaler works the boxes out: before the frame
// gives the computer its scaler nothing is selected; after it the scaler holds subsampling (the
// list's method 1) over the last band.
TEST(DisplayListDeviceBoxes, TheRasterizersComputerDrivesTheFramesScaler)
{
    dltest::KernelList kernel;
    ASSERT_NE(kernel.list, nullptr);
    IDisplayList& list = *kernel.list;
    placeImage(list);
    QZ_Scalor scalor;
    RasterBoundingBoxComputer computer;
    list.setBoundsComputer(&computer);
    list.setRasterScalingMode(1);
    EXPECT_EQ(scalor.algorithm(), nullptr);
    computer.setScalor(&scalor);
    list.setRasterScalingMode(1);
    ASSERT_NE(scalor.algorithm(), nullptr);
    EXPECT_EQ(scalor.algorithmCode(), QZ_Scalor::SubsampDup);
    ASSERT_NE(scalor.algorithm()->inputRaster, nullptr);
    EXPECT_EQ(scalor.algorithm()->inputRaster->windowFirstLine, 4);
    int32_t box[4];
    scalor.computeOutputBox(box);
    EXPECT_EQ(std::vector<int32_t>(box, box + 4), (std::vector<int32_t> { 14, 20, 18, 36 }));
    list.setBoundsComputer(nullptr);
}

// The rasterizer's queries: the clip rectangle with exclusive ends (the clip box's last line and
// pixel plus one, never past INT32_MAX), the frame's scaling method, and the scaling flag this
// list does not keep.
TEST(DisplayListQueries, ClipRectangleScalingMethodAndFlag)
{
    dltest::KernelList kernel;
    ASSERT_NE(kernel.list, nullptr);
    IDisplayList& list = *kernel.list;
    struct Case {
        DlBox clip, want;
    };
    const Case cases[] = {
        { { 0, 5, 100, 200 }, { 0, 5, 101, 201 } },
        { { -7, -3, -1, 0 }, { -7, -3, 0, 1 } },
        { { 1, 2, INT32_MAX, INT32_MAX - 1 }, { 1, 2, INT32_MAX, INT32_MAX } },
    };
    for (const Case& c : cases) {
        list.setClip(c.clip);
        DlBox out { 9, 9, 9, 9 };
        const DlBox answer = list.clipRectangle(out);
        for (const DlBox& b : { out, answer })
            EXPECT_EQ((std::vector<int32_t> { b.x0, b.y0, b.x1, b.y1 }),
                (std::vector<int32_t> { c.want.x0, c.want.y0, c.want.x1, c.want.y1 }));
    }
    for (uint8_t method : { 1, 2, 5 }) {
        list.setScalingMethod(method);
        EXPECT_EQ(list.scalingMethod(), method);
    }
    EXPECT_EQ(list.scalingFlag(), 0xFF);
}

// One-bit bands of a strip that names the frame's list are drawn with the list's clip rectangle
// and scaling method, not the strip's clip and the band's method.
TEST(DisplayListQueries, OneBitBandsTakeTheListsClipAndMethod)
{
    dltest::KernelList kernel;
    ASSERT_NE(kernel.list, nullptr);
    IDisplayList& list = *kernel.list;
    list.setClip(DlBox { 3, 4, 5, 9 });
    std::vector<uint8_t> data(8, 0xFF);
    DlImageBand band;
    band.destination = DlBox { 0, 0, 7, 7 };
    band.sourceWidth = 8, band.sourceHeight = 8, band.rows = 8, band.bytesPerLine = 1, band.data = data.data();
    band.scalingMethod = 7; // no scaler: nothing would be drawn
    std::vector<uint8_t> page(4 * 16);
    qz::raster::OneBitStrip strip;
    strip.planes[0] = page.data();
    strip.lineBytes = 4, strip.width = 32, strip.lines = 16;
    strip.clip = DlBox { 0, 0, 15, 31 };
    strip.list = &list;
    qz::raster::OneBitImageBands bands;
    std::string error;
    bool special = false;
    for (uint8_t method : { 1, 2 }) {
        SCOPED_TRACE("method " + std::to_string(method));
        std::fill(page.begin(), page.end(), 0);
        list.setScalingMethod(method);
        EXPECT_TRUE(bands.draw(band, strip, error, special));
        EXPECT_EQ(error, "");
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x)
                ASSERT_EQ(
                    (page[size_t(y * 4 + x / 8)] >> (7 - x % 8)) & 1, y >= 3 && y <= 5 && x >= 4 && x <= 7 ? 1 : 0)
                    << "line " << y << " pixel " << x;
    }
}

namespace {

// The one-bit bands a strip of lines first .. first + lines - 1 is handed after it is rendered.
std::vector<int32_t> stripBands(IDisplayList& list, int32_t first, int32_t lines)
{
    std::vector<uint8_t> plane(size_t(lines) * 8);
    list.renderStrip(plane.data(), 8, 64, first, lines, 1);
    std::vector<int32_t> rows;
    list.visitImageBands(
        [](void* any, const DlImageBand& b) { static_cast<std::vector<int32_t>*>(any)->push_back(b.firstRow); }, &rows);
    return rows;
}

} // namespace

// After renderStrip the image visit hands the strip only the bands whose device boxes (with a
// line to spare on either side) meet its lines; any other visit, a turned frame, and boxes asked
// before the list changed hand every band.
TEST(DisplayListDeviceBoxes, AStripIsHandedTheBandsWhoseDeviceBoxesMeetIt)
{
    dltest::KernelList kernel;
    ASSERT_NE(kernel.list, nullptr);
    IDisplayList& list = *kernel.list;
    placeImage(list);
    RecordingComputer computer;
    // Band 0 on lines 10 to 13, band 1 on lines 14 to 17 (ends exclusive).
    computer.answers = { { 10, 20, 14, 36 }, { 14, 20, 18, 36 } };
    list.setBoundsComputer(&computer);
    list.setRasterScalingMode(1);
    ASSERT_EQ(computer.calls.size(), 2u);
    struct Case {
        int32_t first, lines;
        std::vector<int32_t> want;
    };
    const Case cases[] = {
        { 0, 9, {} }, // lines 0 to 8: the spare line reaches 9
        { 0, 10, { 0 } },
        { 0, 13, { 0 } }, // up to line 12: band 1 starts at 14, spare 13
        { 0, 14, { 0, 4 } },
        { 14, 3, { 0, 4 } }, // band 0 ends before 14, spare 14
        { 15, 3, { 4 } },
        { 19, 10, {} },
        { 18, 1, { 4 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(stripBands(list, c.first, c.lines), c.want)
            << "strip from line " << c.first << ", " << c.lines << " lines";
    // A visit that does not follow renderStrip, and the next visit after a strip's: every band.
    std::vector<int32_t> rows;
    const auto keep
        = [](void* any, const DlImageBand& b) { static_cast<std::vector<int32_t>*>(any)->push_back(b.firstRow); };
    list.visitImageBands(keep, &rows);
    EXPECT_EQ(rows, (std::vector<int32_t> { 0, 4 }));
    EXPECT_EQ(stripBands(list, 30, 4), std::vector<int32_t> {});
    rows.clear();
    list.visitImageBands(keep, &rows);
    EXPECT_EQ(rows, (std::vector<int32_t> { 0, 4 }));

    // A band added since the boxes were asked: the boxes wait for the next frame set-up.
    PtrOf<IRasterBuffer> more;
    RasterBuffer::create(more, 12, 4, 1, 1, 16, 2, 3);
    ASSERT_TRUE(more);
    more->SetPosition(0, 4);
    ASSERT_EQ(list.addImageBand(more), 0u);
    EXPECT_EQ(stripBands(list, 30, 4), (std::vector<int32_t> { 0, 4, 4 }));
    computer.answers.insert(computer.answers.end(), { { 10, 20, 14, 36 }, { 14, 20, 18, 36 }, { 14, 20, 18, 36 } });
    list.setRasterScalingMode(1);
    EXPECT_EQ(stripBands(list, 30, 4), std::vector<int32_t> {});
    // Without a computer there are no boxes.
    list.setBoundsComputer(nullptr);
    EXPECT_EQ(stripBands(list, 30, 4), (std::vector<int32_t> { 0, 4, 4 }));

    // A turned frame hands its bands turned: the boxes, of the unturned bands, are not used.
    list.setBoundsComputer(&computer);
    list.rotate(1);
    computer.answers.insert(computer.answers.end(), { { 10, 20, 14, 36 }, { 14, 20, 18, 36 }, { 14, 20, 18, 36 } });
    list.setRasterScalingMode(1);
    EXPECT_EQ(computer.calls.size(), 8u);
    rows.clear();
    list.visitImageBands(keep, &rows);
    EXPECT_FALSE(rows.empty());
    EXPECT_EQ(stripBands(list, 30, 4), rows);
    list.setBoundsComputer(nullptr);
}

namespace {

// The page of 32 lines of 32 pixels drawn strip by strip (3 lines a strip) with the bands each
// strip is handed, as the kernel's strips draw them: one-bit bands each on its own; an 8-bit
// image whole at the first strip it meets, with the bands of its element that strip is handed.
std::vector<uint8_t> drawPage(IDisplayList& list)
{
    std::vector<uint8_t> out(4 * 32, 0);
    qz::raster::OneBitImageBands bands;
    qz::imaging::ContoneImages contone;
    for (int32_t first = 0; first < 32; first += 3) {
        const int32_t lines = std::min(3, 32 - first);
        std::vector<DlImageBand> handed;
        std::vector<uint8_t> scratch(size_t(lines) * 4);
        list.renderStrip(scratch.data(), 4, 32, first, lines, 1);
        list.visitImageBands(
            [](void* any, const DlImageBand& b) { static_cast<std::vector<DlImageBand>*>(any)->push_back(b); },
            &handed);
        qz::raster::OneBitStrip strip;
        strip.planes[0] = out.data() + size_t(first) * 4;
        strip.lineBytes = 4, strip.width = 32, strip.lines = lines, strip.firstLine = first;
        strip.clip = DlBox { 0, 0, 31, 31 };
        strip.list = &list;
        qz::imaging::ContoneStrip cs;
        cs.planes[0] = strip.planes[0];
        cs.width = 32, cs.firstLine = first, cs.lines = lines, cs.lineBytes = 4, cs.mode = 0;
        contone.beginStrip(1, cs);
        std::vector<const void*> drawn;
        std::string error;
        bool special = false;
        for (const DlImageBand& b : handed) {
            if (b.bits == 1) {
                EXPECT_TRUE(bands.draw(b, strip, error, special));
                continue;
            }
            if (std::find(drawn.begin(), drawn.end(), b.element) != drawn.end())
                continue;
            drawn.push_back(b.element);
            std::vector<qz::imaging::ContoneBand> parts;
            for (const DlImageBand& h : handed) {
                if (h.element != b.element)
                    continue;
                qz::imaging::ContoneBand c;
                c.element = h.element;
                c.line0 = h.destination.x0, c.pixel0 = h.destination.y0;
                c.line1 = h.destination.x1, c.pixel1 = h.destination.y1;
                c.sourceWidth = h.sourceWidth, c.sourceHeight = h.sourceHeight;
                c.firstRow = h.firstRow, c.rows = h.rows, c.bytesPerLine = h.bytesPerLine;
                c.components = h.components, c.firstColumn = h.firstColumn, c.pixels = h.pixels;
                c.data = h.data, c.opaque = h.opaque, c.mode = h.mode, c.scalingMethod = h.scalingMethod;
                parts.push_back(c);
            }
            EXPECT_EQ(contone.draw(parts, cs), 0u);
        }
    }
    return out;
}

// An image of 16 x 8 source pixels over lines 5 to 24 and pixels 8 to 23 (2.5 lines a row), in
// bands of random pixels starting at the given rows (the last band ends at row 8), each `bits`
// a pixel.
void fillImage(IDisplayList& list, int bits, std::vector<int> firstRows, bool place = true)
{
    if (place) {
        ASSERT_EQ(list.placeImage(16, 8, 5, 8, 20, 16), 0u);
    }
    uint32_t seed = 7;
    for (int row : firstRows) {
        const int rows = row == 6 ? 2 : 3;
        PtrOf<IRasterBuffer> band;
        RasterBuffer::create(band, bits == 1 ? 12 : 11, rows, 1, bits, 16, bits == 1 ? 2 : 16, 3);
        ASSERT_TRUE(band);
        band->SetPosition(0, row);
        seed += uint32_t(row);
        for (int32_t k = 0; k < band->GetLength(); ++k)
            band->GetData()[k] = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
        ASSERT_EQ(list.addImageBand(band), 0u);
    }
}

std::vector<int32_t> rowsOf(IDisplayList& list)
{
    std::vector<int32_t> rows;
    list.visitImageBands(
        [](void* any, const DlImageBand& b) { static_cast<std::vector<int32_t>*>(any)->push_back(b.firstRow); }, &rows);
    return rows;
}

} // namespace

// Boxes wider than the bands (wrong but on the safe side) lose nothing, and with the
// rasterizer's own computer and scaler the strips drawn with the bands they are handed make the
// page the strips make with every band: scaled by 2.5 lines a row (subsampling and black pixel
// conservation), strips of 3 lines.
TEST(DisplayListDeviceBoxes, StripsDrawnWithTheBandsTheyAreHandedLoseNothing)
{
    for (uint8_t method : { 1, 2 }) {
        SCOPED_TRACE("method " + std::to_string(method));
        dltest::KernelList plainKernel, boxedKernel, wideKernel;
        IDisplayList& plain = *plainKernel.list;
        IDisplayList& boxed = *boxedKernel.list;
        IDisplayList& wide = *wideKernel.list;
        for (IDisplayList* list : { &plain, &boxed, &wide }) {
            fillImage(*list, 1, { 0, 3, 6 });
            list->setScalingMethod(method);
        }
        const std::vector<uint8_t> all = drawPage(plain);
        EXPECT_NE(all, std::vector<uint8_t>(all.size(), 0));

        QZ_Scalor scalor;
        RasterBoundingBoxComputer real;
        real.setScalor(&scalor);
        boxed.setBoundsComputer(&real);
        boxed.setRasterScalingMode(method);
        EXPECT_EQ(drawPage(boxed), all);
        // Each strip is handed fewer bands than all three.
        EXPECT_LT(stripBands(boxed, 0, 3).size(), 3u);
        boxed.setBoundsComputer(nullptr);

        RecordingComputer generous;
        generous.answers = { { 0, 0, 40, 40 }, { 3, 8, 30, 24 }, { 10, 0, 40, 40 } };
        wide.setBoundsComputer(&generous);
        wide.setRasterScalingMode(method);
        EXPECT_EQ(drawPage(wide), all);
        wide.setBoundsComputer(nullptr);
    }
}

// Boxes a strip cannot trust hand it every band: those of 8-bit images (drawn whole with the
// bands of the first strip they meet), and boxes asked before the list was drained and filled
// again or before its matrix moved the bands. Each page drawn with the rasterizer's computer and
// scaler is the page drawn with every band.
TEST(DisplayListDeviceBoxes, BoxesAStripCannotTrustHandItEveryBand)
{
    struct Case {
        const char* what;
        int bits;
        // After the image is placed and its bands 0, 3, 6 added, and the boxes asked.
        void (*after)(IDisplayList&);
    };
    const Case cases[] = {
        { "8-bit grey image", 8, [](IDisplayList&) {} },
        { "drained and filled again, the bands in another order", 1,
            [](IDisplayList& list) {
                ASSERT_EQ(list.compact(), 1);
                fillImage(list, 1, { 6, 3, 0 }, false);
            } },
        { "translated by 6 lines", 1, [](IDisplayList& list) { ASSERT_EQ(list.translate(6, 0), 0u); } },
        { "scaled by 1.25 along the lines", 1, [](IDisplayList& list) { ASSERT_EQ(list.scale(1.25f, 1, 0), 0u); } },
    };
    for (const Case& c : cases) {
        for (uint8_t method : { 1, 2 }) {
            SCOPED_TRACE(std::string(c.what) + ", method " + std::to_string(method));
            dltest::KernelList plainKernel, boxedKernel;
            IDisplayList& plain = *plainKernel.list;
            IDisplayList& boxed = *boxedKernel.list;
            QZ_Scalor scalor;
            RasterBoundingBoxComputer real;
            real.setScalor(&scalor);
            for (IDisplayList* list : { &plain, &boxed }) {
                fillImage(*list, c.bits, { 0, 3, 6 });
                list->setScalingMethod(method);
            }
            boxed.setBoundsComputer(&real);
            boxed.setRasterScalingMode(method);
            for (IDisplayList* list : { &plain, &boxed })
                c.after(*list);
            const std::vector<uint8_t> all = drawPage(plain);
            EXPECT_NE(all, std::vector<uint8_t>(all.size(), 0));
            EXPECT_EQ(drawPage(boxed), all);
            // The first strip meets the image's first rows only, and is handed every band.
            EXPECT_EQ(stripBands(boxed, 0, 7), rowsOf(boxed));
            EXPECT_EQ(rowsOf(boxed).size(), 3u);
            boxed.setBoundsComputer(nullptr);
        }
    }
}
