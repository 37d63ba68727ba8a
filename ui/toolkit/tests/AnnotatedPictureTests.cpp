// The annotated image's picture: skin images scaled to the screen and centred above the
// caption band, larger ones drawn from the area's edge, the caption on one line.
#include "ToolkitTestSupport.h"

#include "toolkit/controls/AnnotatedControls.h"
#include "toolkit/graphics/Dpi.h"

#include <memory>
#include <string>
#include <tuple>

using namespace qelan;
using namespace qelan::test;

namespace {

class ToolkitAnnotatedPicture : public ToolkitTest {
protected:
    void TearDown() override
    {
        UseScreenDpi(96);
        ToolkitTest::TearDown();
    }
};

// The bounding box of the red pixels of `b`: left, top, right, bottom (exclusive).
std::tuple<int, int, int, int> RedBox(Gp::Bitmap& b)
{
    int l = 1 << 20, t = 1 << 20, r = -1, bt = -1;
    for (unsigned y = 0; y < b.GetHeight(); ++y)
        for (unsigned x = 0; x < b.GetWidth(); ++x) {
            Gp::Color c;
            b.GetPixel(static_cast<int>(x), static_cast<int>(y), &c);
            if (c.GetValue() == 0xFFFF0000u) {
                l = std::min(l, static_cast<int>(x)), t = std::min(t, static_cast<int>(y));
                r = std::max(r, static_cast<int>(x) + 1), bt = std::max(bt, static_cast<int>(y) + 1);
            }
        }
    return { l, t, r, bt };
}

TEST_F(ToolkitAnnotatedPicture, ImagesScaleAndCentreAboveTheCaptionBand)
{
    struct Row {
        int dpi, imageSide, areaWidth, areaHeight;
        std::tuple<int, int, int, int> box;
    } rows[] = {
        // 48 pixels at 144 dpi are 72: centred in 200 x (260 - 60).
        { 144, 48, 200, 260, { 64, 64, 136, 136 } },
        { 96, 48, 200, 240, { 76, 76, 124, 124 } },
        // Wider than the area: drawn from its left edge at full size (cut by the bitmap).
        { 96, 120, 100, 240, { 0, 40, 100, 160 } },
    };
    for (const Row& r : rows) {
        UseScreenDpi(r.dpi);
        AnnotatedPicture picture;
        picture.background = 0xFFFFFFFF;
        auto image = std::make_unique<Gp::Bitmap>(r.imageSide, r.imageSide, Gp::PixelFormat32bppARGB);
        {
            Gp::Graphics g(image.get());
            Gp::SolidBrush red { Gp::Color(0xFFFF0000u) };
            g.FillRectangle(&red, 0, 0, r.imageSide, r.imageSide);
        }
        picture.images.push_back(std::move(image));
        Gp::Bitmap canvas(r.areaWidth, r.areaHeight, Gp::PixelFormat32bppARGB);
        {
            Gp::Graphics g(&canvas);
            g.SetInterpolationMode(Gp::InterpolationModeNearestNeighbor);
            picture.Draw(&g, RECT { 0, 0, r.areaWidth, r.areaHeight }, true, false, L"");
        }
        EXPECT_EQ(RedBox(canvas), r.box) << r.dpi << " dpi, image " << r.imageSide;
    }
}

} // namespace
