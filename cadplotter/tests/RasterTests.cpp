/*
 * Draws synthetic images through the plug-in onto a scripted printer's page and checks both sides
 * of the exchange: the scan-line requests the image receives and the pixels that end up on the
 * page. Script prepares printer, document and a grey background, and SyntheticImage records each
 * request with its mode, depth and reduction. For the pixel check, Expected computes every target
 * pixel independently by nearest neighbour, and ComparePage sets it against the surface. Page
 * coordinates run upwards from the bottom and surface rows downwards from the top, so the tests
 * convert between them.
 */
#include "PlotterTestSupport.h"

#include "plat/GdiPrint.h"
#include "plat/GdiSurface.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using heidi::ScriptedPrinter;
using heidi::SyntheticImage;
using plottertest::Host;

// The same colour as the RGB(200, 200, 200) that Script fills in; the two must change together,
// because an untouched pixel is recognised by it.
constexpr std::uint32_t kGrey = 0xC8C8C8; // the page under the images

// The printer answers every quality level with ISM (minimum, maximum) and OLE `ole`.
void Script(Host& host, int minimum, int maximum, int ole, int width, int height)
{
    // The printer's answers have to be in place before Define, which a test must repeat if it
    // changes them later. The fill comes after StartDocument and gives the page its known
    // background.
    auto& p = *host.printer;
    p.kind = ScriptedPrinter::Kind::NewZero;
    p.quality[0] = minimum;
    p.quality[1] = maximum;
    p.quality[2] = ole;
    p.page = { width, height, 300 };
    host.session->device->current_renderer_options().m_color_system = 1;
    host.session->Define({});
    host.session->StartDocument();
    host.session->Fill(plat::RGB(200, 200, 200));
}

std::uint32_t PaletteColour(int index)
{
    // The cube's colours start at palette index 8, so index 8 is the cube's colour 0. The result
    // is packed as 0xRRGGBB, matching the surface's pixels.
    HT_Color_Cube cube(6, 1.0, 0.0);
    cube.validate();
    const HT_Color c = cube.color(index - 8);
    return (c.r << 16) | (c.g << 8) | c.b;
}

// What a person expects on the page: the synthetic image scaled to its target by taking the
// source pixel under each device pixel, transparent where it is keyed or clipped.
struct Reference {
    // ax, ay is the top left corner and belongs to the target, which covers x from ax to ax +
    // width - 1 and y from ay down to ay - height + 1.
    int ax, ay, width, height; // target, y upwards
    std::function<bool(int x, int y)> clipped = [](int, int) { return false; };
    bool whiteTransparent { false }; // mono: white pixels leave the page
};

// Maps the device pixel back to its source pixel. With a source 60 wide and a target 240 wide, the
// pixel 7 to the right of the corner gives 7 * 60 / 240 = 1.75, so column 1. Rows count downwards
// from ay because the page's y runs upwards.
std::uint32_t Expected(const SyntheticImage& image, const Reference& r, int mode, int x, int yUp)
{
    const int sx = static_cast<int>(std::floor(double(x - r.ax) * image.request.width / r.width));
    const int sy = static_cast<int>(std::floor(double(r.ay - yUp) * image.request.height / r.height));
    // Key and clip count only if the request is flagged transparent; an opaque image shows its
    // keyed pixels as well.
    const bool transparent = image.request.transparent && (image.Key(sx, sy) || r.clipped(x, yUp));
    if (transparent)
        return kGrey;
    switch (mode) {
    case 0: {
        // In mono, a pixel without ink is white, or leaves the page visible when no mask could
        // tell white from transparent.
        if (!image.Ink(sx, sy))
            return r.whiteTransparent ? kGrey : 0xFFFFFF;
        const auto* fg = image.request.foreground;
        return ((fg[0] & 0xFF) << 16) | ((fg[1] & 0xFF) << 8) | (fg[2] & 0xFF);
    }
    case 1:
        return PaletteColour(image.Index(sx, sy));
    default:
        return image.Rgb(sx, sy);
    }
}

// Compares the whole page: the target against the reference, the rest against the grey page.
// Answers the number of differing pixels and reports the first few.
int ComparePage(Host& host, const SyntheticImage& image, const Reference& r, int mode)
{
    auto surface = plat::gfx::SurfaceOf(host.session->device->output_dc);
    const int H = surface->Height();
    int differences = 0;
    for (int yd = 0; yd < H; ++yd)
        for (int x = 0; x < surface->Width(); ++x) {
            // Surface row 0 is the top of the page and corresponds to y = H. A target starting at
            // ay = H - 7 therefore begins in surface row 7.
            const int yUp = H - yd;
            const bool inside = x >= r.ax && x < r.ax + r.width && yUp <= r.ay && yUp > r.ay - r.height;
            const std::uint32_t want = inside ? Expected(image, r, mode, x, yUp) : kGrey;
            // Only the three colour bytes count; the top byte of the surface pixel is ignored.
            const std::uint32_t got = surface->Pixel(x, yd) & 0xFFFFFF;
            // The counter goes up for each difference, but only the first three are reported, so a
            // wholly wrong page does not flood the log.
            if (got != want && ++differences <= 3)
                ADD_FAILURE() << "pixel (" << x << ", " << yd << "): " << std::hex << got << " want " << want;
        }
    return differences;
}

// Requests of mode 1 with 2 bits per pixel are left out, so a keyed image expects the same number
// of bands as an opaque one of the same size.
int Bands(const SyntheticImage& image)
{
    int n = 0;
    for (const auto& r : image.requests)
        n += !(r.mode == 1 && r.bits_per_pixel == 2);
    return n;
}

struct Case {
    const char* name;
    int mode; // 0, 1 or 7
    int minimum, maximum;
    int sourceWidth, sourceHeight, targetWidth, targetHeight;
    bool transparent; // the request's transparency flag
    bool key;         // a keyed area, drawn transparent
    bool blackInk;    // mode 0: black foreground
    bool stripes;     // content varies along x only
    int pageWidth, pageHeight;
    double factor; // expected reduction
    int bands;     // expected band requests
};

// Band counts follow from the shared row: 85 rows bring 84 new ones, so 200 rows need 3 bands, and
// 86 rows bring 85, so 300 rows need 4. The mono rows expect factor 1.0 although their target is
// twice the source; the colour rows expect the ratio of target to source.
const Case kCases[] = {
    { "24-bit, reduced by 4", 7, 1, 8, 60, 40, 240, 160, false, false, false, false, 400, 300, 4.0, 1 },
    { "24-bit, key colour", 7, 1, 8, 60, 40, 240, 160, true, true, false, false, 400, 300, 4.0, 1 },
    { "24-bit, source as large as target", 7, 1, 1, 50, 30, 50, 30, false, false, false, false, 100, 80, 1.0, 1 },
    { "indexed, key colour, reduced by 2", 1, 1, 8, 50, 40, 100, 80, true, true, false, false, 200, 120, 2.0, 1 },
    { "indexed, opaque", 1, 1, 8, 50, 40, 100, 80, false, false, false, false, 200, 120, 2.0, 1 },
    // A mask keeps white opaque in mono images; without a mask (its answer failed) white is
    // transparent: an OR of the inverted image, then an AND (only the AND with black ink).
    { "mono, red ink, key colour", 0, 1, 8, 40, 30, 80, 60, true, true, false, false, 120, 100, 1.0, 1 },
    { "mono, red ink, no mask", 0, 1, 8, 40, 30, 80, 60, true, false, false, false, 120, 100, 1.0, 1 },
    { "mono, black ink, no mask", 0, 1, 8, 40, 30, 80, 60, true, false, true, false, 120, 100, 1.0, 1 },
    { "mono, opaque", 0, 1, 8, 40, 30, 80, 60, false, false, false, false, 120, 100, 1.0, 1 },
    // 16384 24-bit pixels a row: bands of 85 rows sharing one row; the last is clamped.
    { "24-bit, three bands", 7, 1, 1, 16384, 200, 16384, 200, false, false, false, false, 16400, 220, 1.0, 3 },
    // 16000 reduced 24-bit pixels a row: bands of 86 device rows at factor 2.
    { "24-bit, key colour, bands at factor 2", 7, 2, 8, 16000, 150, 32000, 300, true, true, false, true, 32010, 310,
      2.0, 4 },
};

TEST(PlotterRaster, PageEqualsNearestNeighbourReference)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Host host;
        Script(host, c.minimum, c.maximum, 1, c.pageWidth, c.pageHeight);
        // The target keeps 5 pixels from the left and 7 from the top, so drawing past its edge
        // spoils grey pixels and is noticed.
        const int ax = 5, ay = c.pageHeight - 7;
        SyntheticImage image(c.sourceWidth, c.sourceHeight, ax, ay, c.targetWidth, c.targetHeight);
        // Pixel types 0, 1 and 3 lead to modes 0, 1 and 7 under the colour system that Script
        // sets.
        image.request.pixel_type = c.mode == 0 ? 0 : c.mode == 1 ? 1 : 3;
        image.request.transparent = c.transparent;
        image.stripes = c.stripes;
        // A transparent case without a key area stands for an image that cannot deliver its mask.
        image.failMask = c.transparent && !c.key;
        if (!c.blackInk)
            image.request.foreground[0] = 220;
        if (c.key) {
            image.keyLeft = c.sourceWidth / 4;
            image.keyRight = c.sourceWidth / 2;
            // Striped images vary along x only, so their key area has to begin at the first row;
            // elsewhere it starts a third of the way down.
            image.keyTop = c.stripes ? 0 : c.sourceHeight / 3;
        }
        host.session->Draw(image, ax, ay, false);
        EXPECT_EQ(Bands(image), c.bands);
        ASSERT_FALSE(image.requests.empty());
        EXPECT_DOUBLE_EQ(image.requests.front().reduction, c.factor);
        EXPECT_TRUE(image.requests.front().tweaked);
        // A marked answer stays the host's, and so does the busy flag it leaves.
        EXPECT_EQ(image.request.busy, image.failMask ? 1 : 0);
        Reference r { ax, ay, c.targetWidth, c.targetHeight };
        // Must agree with failMask above: without the mask, the white of a mono image counts as
        // transparent.
        r.whiteTransparent = c.transparent && !c.key;
        EXPECT_EQ(ComparePage(host, image, r, c.mode), 0);
        EXPECT_TRUE(host.session->handler->reports.empty());
        // A picture is kept for viewing only for the small pages, not for those thousands of
        // pixels wide.
        if (c.pageWidth < 1000)
            host.session->SavePng(std::string(QEL_TEST_BIN_DIR) + "/plotter-" + std::to_string(&c - kCases) + ".png");
    }
}

TEST(PlotterRaster, ReductionFactorFromTheNegotiatedRange)
{
    struct Row {
        int minimum, maximum;
        int sourceWidth, sourceHeight, targetWidth, targetHeight;
        int rasterCaps;
        double factor;
    };
    // The factor is the ratio of target to source, held within the printer's range. For 70 by 40
    // onto 240 by 100 it follows the width, 240 / 70 = 3.42857, cut to 3.428, and not the height's
    // 2.5. A DC that cannot stretch and a one-pixel source give 1.0 whatever the minimum is.
    const Row rows[] = {
        { 1, 8, 60, 40, 240, 160, plat::RC_STRETCHDIB, 4.0 },
        { 6, 8, 60, 40, 240, 160, plat::RC_STRETCHDIB, 6.0 },   // below the minimum
        { 1, 3, 60, 40, 240, 160, plat::RC_STRETCHBLT, 3.0 },   // above the maximum
        { 1, 8, 70, 40, 240, 100, plat::RC_STRETCHDIB, 3.428 }, // cut to three decimals
        { 1, 8, 60, 40, 240, 160, plat::RC_BITBLT, 1.0 },       // no stretching on the DC
        { 2, 8, 1, 1, 240, 160, plat::RC_STRETCHDIB, 1.0 },     // a one-pixel source
        { 1, 8, 60, 40, 30, 20, plat::RC_STRETCHDIB, 1.0 },     // enlarging never reduces below 1
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.factor);
        Host host;
        Script(host, row.minimum, row.maximum, 1, 300, 200);
        // Set after Script, because the session must have its output DC first, and before Draw,
        // which has to see the changed capability.
        plat::gfx::SetRasterCaps(host.session->device->output_dc, row.rasterCaps);
        SyntheticImage image(row.sourceWidth, row.sourceHeight, 10, 190, row.targetWidth, row.targetHeight);
        image.request.pixel_type = 3;
        host.session->Draw(image, 10, 190, false);
        ASSERT_FALSE(image.requests.empty());
        EXPECT_DOUBLE_EQ(image.requests.front().reduction, row.factor);
        EXPECT_TRUE(host.session->handler->reports.empty());
    }
}

// The path follows the renderer's colour system, the pixel type and, for types 1 and 2, the
// second mode value with the transparency; colour system 2 draws mono with black ink.
TEST(PlotterRaster, PathByColourSystemAndPixelType)
{
    struct Row {
        int colourSystem, pixelType, secondMode;
        bool transparent;
        int mode, bits;
        std::uint8_t ink; // red of the foreground slot (mode 0 and 7)
    };
    // Depth goes with mode: 0 has 1 bit, 1 has 8 and 7 has 24. In the first two rows the ink is 0
    // although the image asks for 220, because colour system 2 forces black.
    const Row rows[] = {
        { 2, 3, 0, false, 0, 1, 0 },
        { 2, 1, 0, false, 0, 1, 0 },
        { 1, 0, 0, false, 0, 1, 220 },
        { 1, 3, 0, false, 7, 24, 220 },
        { 1, 1, 2, true, 0, 1, 220 },
        { 1, 2, 2, false, 1, 8, 0 },
        { 1, 2, 1, true, 1, 8, 0 },
        { 0, 3, 0, false, 1, 8, 0 },
        { 0, 0, 0, false, 0, 1, 220 },
        { 5, 9, 2, true, 1, 8, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("colour system " + std::to_string(row.colourSystem) + ", type " + std::to_string(row.pixelType)
            + ", second mode " + std::to_string(row.secondMode) + (row.transparent ? ", transparent" : ""));
        Host host;
        Script(host, 1, 8, 1, 300, 200);
        // Replaces the value set by Script without a new Define, so the colour system is taken at
        // drawing time.
        host.session->device->current_renderer_options().m_color_system = row.colourSystem;
        SyntheticImage image(60, 40, 20, 180, 120, 80);
        image.request.pixel_type = row.pixelType;
        image.request.second_mode = row.secondMode;
        image.request.transparent = row.transparent;
        image.request.foreground[0] = 220;
        host.session->Draw(image, 20, 180, false);
        ASSERT_FALSE(image.requests.empty());
        const RequestScanLines& band = image.requests.front();
        EXPECT_EQ(band.mode, row.mode);
        EXPECT_EQ(band.bits_per_pixel, row.bits);
        // Modes 0 and 7 pass their colours in slots: white, key colour, foreground. Mode 1 gets a
        // colour area in their place.
        if (row.mode != 1) {
            EXPECT_EQ(band.colour_slots[0][0], 255); // white
            EXPECT_EQ(band.colour_slots[1][2], 253); // key
            EXPECT_EQ(band.colour_slots[2][0], row.ink);
            EXPECT_EQ(band.colour_area, nullptr);
        } else {
            EXPECT_NE(band.colour_area, nullptr);
        }
        auto surface = plat::gfx::SurfaceOf(host.session->device->output_dc);
        // Surface row 60 is y = 140 on this page of 200 rows, well inside the target, so any
        // drawing at all changes this pixel.
        EXPECT_NE(surface->Pixel(60, 60) & 0xFFFFFF, kGrey);
        EXPECT_TRUE(host.session->handler->reports.empty());
    }
}

// The device-coordinate action truncates its float point: the image starts at (20, 179).
TEST(PlotterRaster, FloatPointIsTruncatedToTheImageCorner)
{
    Host host;
    Script(host, 1, 8, 1, 300, 200);
    SyntheticImage image(60, 40, 20, 179, 120, 80);
    image.request.pixel_type = 3;
    HT_Rendition rendition;
    // Rounding would give (21, 180); truncation gives the corner (20, 179) the image was made for.
    const float point[3] = { 20.7f, 179.6f, 0.9f };
    const auto& action = host.session->device->dc_image_action;
    ASSERT_TRUE(action.active && action.routine);
    action.routine(action.owner, &rendition, point, &image.image());
    ASSERT_FALSE(image.requests.empty());
    const RequestScanLines& band = image.requests.front();
    EXPECT_EQ(band.left, 20);
    EXPECT_EQ(band.top, 179);
    // Edges are inclusive: 120 columns from 20 end at 139, and 80 rows downwards from 179 end at
    // 100.
    EXPECT_EQ(band.right, 20 + 120 - 1);
    EXPECT_EQ(band.bottom, 179 - 80 + 1);
}

TEST(PlotterRaster, ClipRegionMakesTheOutsideTransparent)
{
    Host host;
    Script(host, 1, 8, 1, 300, 200);
    SyntheticImage image(60, 40, 20, 180, 240, 160);
    image.request.pixel_type = 3;
    // The clip polygon covers x from 20 to 139 and y from 61 to 180, the upper left part of a
    // target that reaches to x = 259 and down to y = 21.
    const float points[4][3] = { { 20, 180, 0 }, { 139, 180, 0 }, { 139, 61, 0 }, { 20, 61, 0 } };
    HT_Clip_Region clip { points, 4, 0, nullptr };
    HT_Rendition rendition { &clip };
    // The image itself is drawn as opaque, so only the clip region can make pixels transparent
    // here.
    image.request.transparent = 0;
    host.session->Draw(image, 20, 180, true, &rendition);
    Reference r { 20, 180, 240, 160, [](int x, int y) { return x > 139 || y < 61; } };
    image.request.transparent = 1; // the reference reads transparency from the request
    EXPECT_EQ(ComparePage(host, image, r, 7), 0);
    host.session->SavePng(std::string(QEL_TEST_BIN_DIR) + "/plotter-clip.png");
}

TEST(PlotterRaster, FailedAndRetriedAnswersSkipTheirBand)
{
    struct Row {
        const char* name;
        std::vector<SyntheticImage::Status> statuses;
        bool drawn;
        std::vector<double> factors;
    };
    // The first number of a status reports failure, the second asks for a retry; failure wins when
    // both are set. Retries raise the factor by 0.001, 0.01 and 0.1, from 4.0 to 4.111, and the
    // last goes to 5.0. When that answer asks for yet another retry, the band is given up.
    const Row rows[] = {
        { "failure", { { 1, 0 } }, false, { 4.0 } },
        { "failure with retry", { { 1, 1 } }, false, { 4.0 } },
        { "retry four times and more", { { 0, 1 }, { 0, 1 }, { 0, 1 }, { 0, 1 }, { 0, 1 } }, false,
          { 4.0, 4.001, 4.011, 4.111, 5.0 } },
        { "retry once", { { 0, 1 } }, true, { 4.0, 4.001 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Host host;
        Script(host, 1, 8, 1, 300, 200);
        SyntheticImage image(60, 40, 20, 180, 240, 160);
        image.request.pixel_type = 3;
        image.statuses.assign(row.statuses.begin(), row.statuses.end());
        host.session->Draw(image, 20, 180, false);
        std::vector<double> factors;
        for (const auto& r : image.requests)
            factors.push_back(r.reduction);
        // Has to stop the test on a mismatch, since the loop below indexes both lists.
        ASSERT_EQ(factors.size(), row.factors.size());
        for (std::size_t i = 0; i < factors.size(); ++i)
            EXPECT_NEAR(factors[i], row.factors[i], 1e-9);
        auto surface = plat::gfx::SurfaceOf(host.session->device->output_dc);
        EXPECT_EQ((surface->Pixel(100, 100) & 0xFFFFFF) != kGrey, row.drawn);
        // A band skipped because of the image's answer is not reported as an error.
        EXPECT_TRUE(host.session->handler->reports.empty());
    }
}

TEST(PlotterRaster, FailedTransferReachesTheErrorHandlerAndNothingEscapes)
{
    Host host;
    Script(host, 1, 1, 1, 300, 200);
    plat::HDC page = host.session->device->output_dc;
    // A handle that was valid once and is now deleted.
    plat::HDC gone = plat::CreateCompatibleDC(nullptr);
    plat::DeleteDC(gone);
    host.session->device->output_dc = gone; // every transfer on it fails
    SyntheticImage image(20, 10, 20, 180, 20, 10);
    image.request.pixel_type = 3;
    host.session->Draw(image, 20, 180, false);
    // The session gets its own DC back before the checks, so that it is also in place if an ASSERT
    // ends the test early.
    host.session->device->output_dc = page;
    ASSERT_EQ(host.session->handler->reports.size(), 1u);
    const HT_Error& e = host.session->handler->reports[0];
    EXPECT_EQ(e.argument(), "gdi_plotter_draw_dci_ism_image");
    EXPECT_EQ(e.message_id(), 150);
    EXPECT_EQ(e.severity(), 2);
    EXPECT_EQ(e.resource_module(), GetGDIResourceHandle());
    EXPECT_EQ(e.source(), "..\\..\\..\\..\\..\\..\\..\\..\\..\\Optimized_HDI_GDI_Driver\\src\\rasterplot_qel");
    ASSERT_EQ(host.session->handler->messages.size(), 1u);
    EXPECT_EQ(host.session->handler->messages[0].caption, L"Error");
    EXPECT_EQ(host.session->handler->messages[0].flags, 0x40u);
}

// Stands in for the host's image hook: it records the events and returns a fixed answer. With 0
// the device goes on as usual; with 1 the image counts as drawn by the hook.
class CountingHook : public HT_Image_Hook {
public:
    int answer { 0 };
    std::vector<int> events;
    int notify(int event, const void*, HT_Image*) override
    {
        events.push_back(event);
        return answer;
    }
};

// Notes its arguments in the vector passed as user data, so the test can see that it was called
// and with which rectangle.
int DirectDraw(plat::HDC, int left, int top, int right, int bottom, int height, void* user)
{
    auto* seen = static_cast<std::vector<int>*>(user);
    *seen = { left, top, right, bottom, height };
    return 1;
}

TEST(PlotterRaster, ImagesTheDeviceDoesNotDraw)
{
    struct Row {
        const char* name;
        std::function<void(Host&, SyntheticImage&, CountingHook&)> setup;
        bool dci;
        int standardDraws;
    };
    const Row rows[] = {
        { "format other than 8: the host's routine", [](Host&, SyntheticImage& i, CountingHook&) { i.image().format = 5; },
          false, 1 },
        { "DCI format other than 8", [](Host&, SyntheticImage& i, CountingHook&) { i.image().format = 5; }, true, 1 },
        { "hook draws it", [](Host&, SyntheticImage&, CountingHook& h) { h.answer = 1; }, false, 0 },
        { "DCI on a display DC", [](Host& host, SyntheticImage&, CountingHook&) {
              // A memory DC in place of the printer's. The loop notices the exchange, deletes it
              // and puts the page's DC back.
              host.session->device->output_dc = plat::CreateCompatibleDC(nullptr);
          }, true, 0 },
        { "quality level without escape: limit 0", [](Host& host, SyntheticImage&, CountingHook&) {
              // The printer's kind and the quality level take effect through a new Define, after
              // which the page is filled again so that the grey check still has its background.
              host.printer->kind = ScriptedPrinter::Kind::NewProtocol;
              host.session->device->ism_quality = 7;
              host.session->Define({});
              host.session->Fill(plat::RGB(200, 200, 200));
          }, false, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Host host;
        Script(host, 1, 8, 1, 300, 200);
        CountingHook hook;
        host.session->device->image_hook = &hook;
        SyntheticImage image(60, 40, 20, 180, 240, 160);
        image.request.pixel_type = 3;
        // The count runs on across rows and tests, so only the difference is meaningful.
        const int before = HD_Standard_Draw_Count();
        row.setup(host, image, hook);
        // Taken from plotter_dc, since setup may already have exchanged output_dc.
        plat::HDC page = host.session->device->plotter_dc;
        host.session->Draw(image, 20, 180, row.dci);
        EXPECT_EQ(HD_Standard_Draw_Count() - before, row.standardDraws);
        EXPECT_TRUE(image.requests.empty());
        if (host.session->device->output_dc != page) {
            plat::DeleteDC(host.session->device->output_dc);
            host.session->device->output_dc = page;
        }
        auto surface = plat::gfx::SurfaceOf(page);
        EXPECT_EQ(surface->Pixel(100, 100) & 0xFFFFFF, kGrey);
        // The hook is a local declared after the host and is destroyed before it, so the device
        // must not keep pointing to it.
        host.session->device->image_hook = nullptr;
    }
}

TEST(PlotterRaster, OleImageWithValidDirectDrawRecordIsDrawnByTheHost)
{
    Host host;
    Script(host, 1, 8, 3, 300, 200);
    SyntheticImage image(60, 40, 20, 180, 240, 160);
    image.request.ole = 1;
    image.request.pixel_type = 3;
    std::vector<int> seen;
    HT_Direct_Draw record;
    // The tag is exactly four bytes without a terminator, hence memcpy.
    std::memcpy(&record.tag, "ELOH", 4);
    record.routine = &DirectDraw;
    record.user_data = &seen;
    image.request.direct_draw = &record;
    host.session->Draw(image, 20, 180, false);
    // The routine receives surface coordinates with y downwards: on a page 200 high, the top 180
    // becomes 200 - 180 = 20, and 160 rows end at 179. The right edge is 20 + 240 - 1 = 259, and
    // the last number is the page height.
    EXPECT_EQ(seen, (std::vector<int> { 20, 20, 259, 179, 200 }));
    EXPECT_TRUE(image.requests.empty());

    // A wrong tag: the device draws it at the OLE reduction.
    std::memcpy(&record.tag, "HOLE", 4);
    host.session->Draw(image, 20, 180, false);
    ASSERT_FALSE(image.requests.empty());
    // 3.0 is the OLE value given to Script, used in place of the ratio of 4.0 that the sizes would
    // yield.
    EXPECT_DOUBLE_EQ(image.requests.front().reduction, 3.0);
    EXPECT_FALSE(image.requests.front().tweaked);
}

} // namespace
