// The annotated image's picture: skin images scaled to the screen and centred above the
// caption band, larger ones drawn from the area's edge, the caption on one line.
#include "ToolkitFixtures.h"
#include "ToolkitTestSupport.h"

#include "toolkit/controls/AnnotatedControls.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/GraphicalResourceManager.h"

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

// The control draws what its last item holds: a new item's images replace the old ones at the
// next redraw, an item without values leaves the image area bare, and a caption too long for the
// width stays on one line in the caption band.
TEST_F(ToolkitAnnotatedPicture, ControlShowsItsLastItem)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    BitmapHost host(100, 174);
    AnnotatedImageStaticControl control(&host, nullptr);
    control.SetRect(RECT { 0, 0, 100, 174 });
    const std::wstring longCaption = L"Roll 1 holds plain paper of ninety grams and more";
    struct Step {
        Item item;
        bool image;
    } steps[] = {
        { Item(0, 3100, L"Roll 1"), true },
        { Item(0, 0, longCaption), false },
        { Item(0, 3101, L"Roll 2"), true },
    };
    steps[1].item.values.clear();
    for (const Step& step : steps) {
        control.SetItem(step.item);
        const Gp::ARGB background = control.Picture().background;
        EXPECT_EQ(control.Picture().images.size(), step.item.values.size());
        EXPECT_EQ(host.Painted(0, 0, 100, 174 - 40, background), step.image) << step.item.values.size();
        EXPECT_TRUE(host.Painted(0, 174 - 40, 100, 40, background)) << "the caption is drawn";
        if (!step.image) {
            // One line at the band's bottom: the band's upper half stays bare.
            EXPECT_FALSE(host.Painted(0, 174 - 40, 100, 16, background));
        }
    }
}

} // namespace
