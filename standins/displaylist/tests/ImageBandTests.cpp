// Image bands are handed out with the list's scaling method at the visit: the kernel sets it with
// the frame's transformation, after the page's images were placed.
#include "KernelList.h"
#include "displaylist/DisplayListFactory.h"
#include "framework/RasterBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace {

void keepMethod(void* context, const DlImageBand& band)
{
    static_cast<std::vector<int>*>(context)->push_back(band.scalingMethod);
}

// An image of one band, placed under the list's draw mode `drawMode`.
void placeOneBandImage(IDisplayList& list, uint8_t drawMode)
{
    list.setDrawMode(drawMode);
    ASSERT_EQ(list.placeImage(16, 8, 10, 20, 8, 16), 0u);
    PtrOf<IRasterBuffer> band;
    RasterBuffer::create(band, 8, 4, 1, 1, 16, 2, 3);
    ASSERT_TRUE(band);
    ASSERT_EQ(list.addImageBand(band), 0u);
}

// The image bands the list hands out, in their order.
std::vector<DlImageBand> handedBands(IDisplayList& list)
{
    std::vector<DlImageBand> bands;
    list.visitImageBands(
        [](void* context, const DlImageBand& b) { static_cast<std::vector<DlImageBand>*>(context)->push_back(b); },
        &bands);
    return bands;
}

} // namespace

TEST(DisplayListImageBands, CarryTheScalingMethodOfTheFrame)
{
    dltest::KernelList kernel;
    auto& list = kernel.list;
    ASSERT_NE(list, nullptr);
    // Two images of two bands, placed under the list's first method.
    for (int image = 0; image < 2; ++image) {
        ASSERT_EQ(list->placeImage(16, 8, 10, 20 + 40 * image, 8, 16), 0u);
        for (int row : { 0, 4 }) {
            PtrOf<IRasterBuffer> band;
            RasterBuffer::create(band, 12, 4, 1, 1, 16, 2, 3);
            ASSERT_TRUE(band);
            band->SetPosition(0, row);
            ASSERT_EQ(list->addImageBand(band), 0u);
        }
    }
    struct Frame {
        const char* name;
        int turns;
        uint8_t method;
    };
    // Turned frames hand out bands worked out at their first visit; the method is still the frame's.
    const Frame frames[] = {
        { "as placed", 0, 1 },
        { "black pixel conservation", 0, 2 },
        { "area mapping, turned", 1, 5 },
        { "turned bands kept, subsampling", 0, 1 },
        { "turned bands kept, black pixel conservation", 0, 2 },
    };
    for (const Frame& f : frames) {
        if (f.turns) {
            ASSERT_EQ(list->rotate(f.turns), 0u) << f.name;
        }
        list->setScalingMethod(f.method);
        std::vector<int> methods;
        list->visitImageBands(keepMethod, &methods);
        // (A turned image may come as one band.)
        EXPECT_GE(methods.size(), 2u) << f.name;
        EXPECT_EQ(methods, std::vector<int>(methods.size(), f.method)) << f.name;
    }
}

// Bands handed turned carry the frame's quarter turn and mirror code; bands of an unturned frame
// carry none.
TEST(DisplayListImageBands, CarryTheTurnAndMirrorTheyWereTurnedBy)
{
    struct Frame {
        const char* name;
        int turns, mirror;
        uint16_t turn, mirrorCode;
    };
    const Frame frames[] = {
        { "as placed", 0, 0, 0, 0 },
        { "a quarter turn", 1, 0, 1, 0 },
        { "a half turn", 2, 0, 2, 0 },
        { "mirrored across the lines", 0, 63, 0, 63 },
        { "three quarter turns, mirrored along the lines", 3, 0xFC00, 3, 0xFC00 },
    };
    for (const Frame& f : frames) {
        dltest::KernelList kernel;
        auto& list = kernel.list;
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->placeImage(16, 8, 10, 20, 8, 16), 0u);
        PtrOf<IRasterBuffer> band;
        RasterBuffer::create(band, 12, 4, 1, 1, 16, 2, 3);
        ASSERT_TRUE(band);
        band->SetPosition(0, 0);
        ASSERT_EQ(list->addImageBand(band), 0u);
        if (f.turns) {
            ASSERT_EQ(list->rotate(f.turns), 0u) << f.name;
        }
        if (f.mirror) {
            ASSERT_EQ(list->mirror(f.mirror), 0u) << f.name;
        }
        std::vector<std::pair<uint16_t, uint16_t>> codes;
        list->visitImageBands(
            [](void* context, const DlImageBand& b) {
                static_cast<std::vector<std::pair<uint16_t, uint16_t>>*>(context)->push_back(
                    { b.quarterTurn, b.mirrorCode });
            },
            &codes);
        ASSERT_FALSE(codes.empty()) << f.name;
        for (const auto& c : codes) {
            EXPECT_EQ(c.first, f.turn) << f.name;
            EXPECT_EQ(c.second, f.mirrorCode) << f.name;
        }
    }
}

// An image placed under a draw mode of a raster operation other than a copy (4 to 7) carries the
// raster-operation byte in force as its mode byte, with both of its passes; copies (1, 2) and
// draw mode 0 carry none.
TEST(DisplayListImageBands, CarryTheirRasterOperationAsTheModeByte)
{
    dltest::KernelList kernel;
    auto& list = kernel.list;
    ASSERT_NE(list, nullptr);
    struct Case {
        uint8_t drawMode;
        intptr_t rop; // option 109 before the image; -1: never given
        uint8_t mode, noSecondPass;
    };
    const Case cases[] = {
        { 7, -1, 252, 1 }, // transparent: no paper pass
        { 5, 102, 102, 0 },
        { 4, 136, 136, 1 },
        { 6, 90, 90, 1 },
        { 1, 102, 0, 1 },
        { 2, 102, 0, 1 },
        { 0, 102, 0, 1 },
    };
    for (const Case& c : cases) {
        if (c.rop >= 0) {
            DlOption rop;
            rop.words[0] = c.rop;
            list->setOption(109, rop);
        }
        ASSERT_NO_FATAL_FAILURE(placeOneBandImage(*list, c.drawMode));
    }
    const std::vector<DlImageBand> bands = handedBands(*list);
    ASSERT_EQ(bands.size(), std::size(cases));
    for (size_t i = 0; i < bands.size(); ++i) {
        SCOPED_TRACE(int(cases[i].drawMode));
        EXPECT_EQ(bands[i].mode, cases[i].mode);
        EXPECT_EQ(bands[i].noSecondPass, cases[i].noSecondPass);
    }
}

// The colours an image band is handed: without a mode byte the list's text colour (operation
// 122) is the ink's colour (the foreground) on white; with one the text colour is the paint both
// passes use (the background) and the foreground the key they leave out: white, or near white
// when the paint is white.
TEST(DisplayListImageBands, CarryTheirPaintAndKeyColours)
{
    dltest::KernelList kernel;
    auto& list = kernel.list;
    ASSERT_NE(list, nullptr);
    struct Case {
        uint8_t drawMode;
        int text[3]; // -1: none given yet
        uint8_t foreground[3], background[3];
    };
    const Case cases[] = {
        { 5, { -1, 0, 0 }, { 255, 255, 255 }, { 0, 0, 0 } },
        { 1, { 255, 0, 0 }, { 255, 0, 0 }, { 255, 255, 255 } },
        { 5, { 255, 0, 0 }, { 255, 255, 255 }, { 255, 0, 0 } },
        { 4, { 255, 255, 255 }, { 254, 254, 254 }, { 255, 255, 255 } },
        { 6, { 254, 254, 254 }, { 255, 255, 255 }, { 254, 254, 254 } },
        { 0, { 0, 128, 255 }, { 0, 128, 255 }, { 255, 255, 255 } },
    };
    uint8_t record[40] {};
    for (const Case& c : cases) {
        if (c.text[0] >= 0) {
            for (int k = 0; k < 3; ++k)
                record[36 + k] = uint8_t(c.text[k]);
            DlOption text;
            text.words[0] = reinterpret_cast<intptr_t>(record);
            list->setOption(122, text);
        }
        DlOption rop;
        rop.words[0] = 0xE2;
        list->setOption(109, rop);
        ASSERT_NO_FATAL_FAILURE(placeOneBandImage(*list, c.drawMode));
    }
    const std::vector<DlImageBand> bands = handedBands(*list);
    ASSERT_EQ(bands.size(), std::size(cases));
    for (size_t i = 0; i < bands.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bands[i].mode, cases[i].drawMode >= 4 ? 0xE2 : 0);
        EXPECT_EQ(std::vector<uint8_t>(bands[i].foreground, bands[i].foreground + 3),
            std::vector<uint8_t>(cases[i].foreground, cases[i].foreground + 3));
        EXPECT_EQ(std::vector<uint8_t>(bands[i].background, bands[i].background + 3),
            std::vector<uint8_t>(cases[i].background, cases[i].background + 3));
    }
}

// Images through the image interface: an image object (operation 22) takes the source size and
// destination (9, 11, 12) and joins the list (8); the list's own interface (2) takes the bands (13).
TEST(DisplayListImageBands, ComeThroughTheImageInterface)
{
    dltest::KernelList kernel;
    auto& list = kernel.list;
    const dltest::List other = kernel.another();
    ASSERT_TRUE(list && other);

    PtrOf<CBA_IBase> none(nullptr);
    EXPECT_EQ(list->queryInterface(CBA_UUID("11111111-1111-1111-1111-111111111111"), none), 2);
    EXPECT_FALSE(none);

    PtrOf<CBA_IBase> object;
    ASSERT_EQ(list->newImageObject(object), 0u);
    PtrOf<IDlImage> image;
    ASSERT_EQ(queryAs(*object, IDlImage::iid(), image), 1);
    EXPECT_EQ(image->setSourceWidth(16), 0u);
    EXPECT_EQ(image->setSourceHeight(8), 0u);
    EXPECT_EQ(image->setDestination(10, 20, 8, 16), 0u);
    EXPECT_EQ(list->elementCount(), 0); // nothing placed before the object is attached
    EXPECT_EQ(other->attachImageObject(object), 4u); // another list's object
    EXPECT_EQ(list->attachImageObject(PtrOf<CBA_IBase>()), 4u);
    ASSERT_EQ(list->attachImageObject(object), 0u);
    EXPECT_EQ(list->elementText(), "image 16x8 at 10,20 size 8x16\n");

    PtrOf<CBA_IBase> part;
    ASSERT_EQ(list->queryInterface(IDlImage::iid(), part), 1);
    PtrOf<IDlImage> bands = interfaceCast<IDlImage>(part);
    PtrOf<IRasterBuffer> band;
    RasterBuffer::create(band, 12, 4, 1, 1, 16, 2, 3);
    ASSERT_TRUE(band);
    ASSERT_EQ(bands->addBand(band), 0u);
    std::vector<int> methods;
    list->visitImageBands(keepMethod, &methods);
    EXPECT_EQ(methods.size(), 1u);
    // The list's own interface places an image as soon as its destination is given.
    bands->setSourceWidth(4);
    bands->setSourceHeight(2);
    EXPECT_EQ(bands->setDestination(0, 0, 1, 1), 0u);
    EXPECT_NE(list->elementText().find("image 4x2 at 0,0 size 1x1\n"), std::string::npos);
}

// The rasterizer's aspect ratio: the pixels along a line of the length of one line, from the
// frame's resolutions (pixels', then lines'); 1 while they are not known.
TEST(DisplayListImageBands, AspectRatioIsThePixelsOverTheLinesResolution)
{
    dltest::KernelList kernel(400000);
    auto& list = kernel.list;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->aspectRatio(), 1.0f);
    struct Row {
        int32_t x, y;
        float aspect;
    };
    for (const Row& r : { Row { 600, 600, 1.0f }, Row { 600, 300, 2.0f }, Row { 300, 600, 0.5f }, Row { 0, 300, 1.0f },
             Row { 300, 0, 1.0f } }) {
        list->setResolution(r.x, r.y);
        EXPECT_EQ(list->aspectRatio(), r.aspect) << r.x << " x " << r.y;
    }
}

// The colourised-image memory comes out of the list's partition and goes back to it.
TEST(DisplayListImageBands, ColourisedImageMemoryIsOfferedOnlyWhenSetAside)
{
    dltest::KernelList kernel(400000);
    auto& list = kernel.list;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->colourisedImage(), nullptr);
    EXPECT_EQ(list->colourisedImageSize(), 0);
    const auto available = kernel.mm->getAvailableSize(1);
    struct Row {
        int64_t bytes;
        bool taken;
    };
    for (const Row& r : { Row { 4096, true }, Row { 100, true }, Row { -1, false }, Row { 0, true },
             Row { int64_t(available) + 1, false }, Row { int64_t(1) << 40, false } }) {
        SCOPED_TRACE(r.bytes);
        EXPECT_EQ(list->reserveColourisedImage(r.bytes), r.taken);
        const bool offered = r.taken && r.bytes > 0;
        EXPECT_EQ(list->colourisedImage() != nullptr, offered);
        EXPECT_EQ(list->colourisedImageSize(), offered ? r.bytes : 0);
        if (offered) {
            EXPECT_LE(int64_t(kernel.mm->getAvailableSize(1)) + r.bytes, int64_t(available));
            std::memset(list->colourisedImage(), 0xA5, size_t(r.bytes));
        } else {
            EXPECT_EQ(kernel.mm->getAvailableSize(1), available);
        }
    }
}
