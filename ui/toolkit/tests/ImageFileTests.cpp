// File image items read the variants other tools write (palette, grey, 16-bit, interlaced and
// alpha PNG; progressive and grey JPEG; PackBits and Deflate TIFF), and show what ImageMagick
// reads from the same file.
#include "ToolkitTestSupport.h"

#include "toolkit/components/ImageItems.h"

#include "plat/test/Background.h"
#include "plat/test/TempRoot.h"

#include <array>
#include <cstdio>
#include <string>

using namespace qelan;
using namespace qelan::test;

namespace {

namespace Gp = plat::Gdiplus;

// Red, green and blue (0-255) of pixel (x, y) as ImageMagick reads the file, in sRGB.
std::array<int, 3> MagickPixel(const std::string& file, int x, int y)
{
    std::string p = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
    auto channel = [&](const char* c) { return "%[fx:int(255*" + p + "." + c + "+0.5)]"; };
    std::string format = channel("r") + " " + channel("g") + " " + channel("b");
    std::string out =
        plat::test::CaptureShell("convert '" + file + "' -alpha off -colorspace sRGB -format '" + format + "' info:");
    std::array<int, 3> rgb { -1, -1, -1 };
    std::sscanf(out.c_str(), "%d %d %d", &rgb[0], &rgb[1], &rgb[2]);
    return rgb;
}

class ToolkitImageFiles : public ToolkitTest {
protected:
    std::string Path(const std::string& name) { return (m_root.tmp() / name).string(); }
};

TEST_F(ToolkitImageFiles, VariantsOtherToolsWriteShowTheirPixels)
{
    const std::string ppm = Path("base.ppm"), tif = Path("plain.tif");
    // A picture with two colours, so that a palette and an edge exist.
    ASSERT_EQ(plat::test::RunShell("convert -size 40x20 xc:'#FF8000' -fill '#2050C0' -draw 'rectangle 20,0 39,19' '"
                                   + ppm + "' && convert '" + ppm + "' -compress None '" + tif + "'"),
              0);
    struct Row {
        const char* name;
        std::string make; // the command that writes the file `name` from base.ppm / plain.tif
    } rows[] = {
        { "pal.png", "convert '" + ppm + "' -type Palette PNG8:'%s'" },
        { "gray.png", "convert '" + ppm + "' -colorspace Gray '%s'" },
        { "deep16.png", "convert '" + ppm + "' -depth 16 PNG48:'%s'" },
        { "inter.png", "convert '" + ppm + "' -interlace PNG '%s'" },
        { "prog.jpg", "cjpeg -quality 95 -progressive '" + ppm + "' > '%s'" },
        { "grey.jpg", "cjpeg -quality 95 -grayscale '" + ppm + "' > '%s'" },
        { "pack.tif", "tiffcp -c packbits '" + tif + "' '%s'" },
        { "zip.tif", "tiffcp -c zip '" + tif + "' '%s'" },
    };
    for (const Row& r : rows) {
        std::string file = Path(r.name), command = r.make;
        command.replace(command.find("%s"), 2, file);
        ASSERT_EQ(plat::test::RunShell(command), 0) << command;
        ImageFromFileItem item(std::wstring(file.begin(), file.end()), RECT { 0, 0, 39, 19 }); // its own size
        Gp::Bitmap* layer = item.GetBitmap();
        ASSERT_NE(layer, nullptr) << r.name;
        ASSERT_NE(item.GetImage(), nullptr) << r.name;
        EXPECT_EQ(item.GetImage()->GetWidth(), 40u) << r.name;
        for (int x : { 5, 30 }) {
            Gp::Color c;
            layer->GetPixel(x, 10, &c);
            auto [er, eg, eb] = MagickPixel(file, x, 10);
            EXPECT_EQ(c.GetA(), 255) << r.name;
            EXPECT_NEAR(c.GetR(), er, 3) << r.name << " at " << x;
            EXPECT_NEAR(c.GetG(), eg, 3) << r.name << " at " << x;
            EXPECT_NEAR(c.GetB(), eb, 3) << r.name << " at " << x;
        }
    }
    // Half-transparent PNG: the layer keeps the alpha.
    const std::string alpha = Path("alpha.png");
    ASSERT_EQ(plat::test::RunShell("convert '" + ppm + "' -alpha set -channel A -evaluate set 50% '" + alpha + "'"), 0);
    ImageFromFileItem see(std::wstring(alpha.begin(), alpha.end()), RECT { 0, 0, 39, 19 });
    ASSERT_NE(see.GetBitmap(), nullptr);
    Gp::Color c;
    see.GetBitmap()->GetPixel(5, 10, &c);
    EXPECT_NEAR(c.GetA(), 128, 2);
}

} // namespace
