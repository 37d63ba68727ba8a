// TIFF and JPEG files written at test time by independent programs (ImageMagick's convert,
// libtiff's tiffcp, cjpeg) rendered by the stand-in host: each page equals the writer's own
// decoding (tiffcp -c none, djpeg) where the page is a copy of the image, a refused form names its
// reason, and a damaged strip leaves its rest blank.
#include "TiffTestFiles.h"
#include "frontends/raster/tests/RasterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

using namespace rtest;
namespace fs = std::filesystem;

struct Rendered {
    int status { 0 };
    std::vector<std::string> trace;
    std::string stderrText;
    // The first page as 8-bit RGB, and its size; empty when no page was written.
    std::string rgb;
    uint32_t width { 0 }, height { 0 };
    int pages { 0 };
    bool traced(const std::string& text) const
    {
        return std::any_of(trace.begin(), trace.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
};

class RealFiles : public ::testing::Test {
protected:
    // Renders one section (emulation 7 TIFF, 15 JFIF) in colour mode `mode` at 300 dpi; `keys`
    // are further section keys, `head` script lines before the section.
    Rendered render(const fs::path& data, int emulation = 7, int mode = 4, const std::string& keys = " dither=0",
        const std::string& head = "")
    {
        const fs::path script = root.path() / "script.txt", out = root.path() / "page-%d.tif",
                       trace = root.path() / "trace.txt", err = root.path() / "stderr.txt";
        std::ofstream(script) << head << "strip 64\ncolor-supported 4\ncolor-mode " << mode << "\noutput "
                              << out.string() << "\nsection emulation=" << emulation << " resolution=300 color=" << mode
                              << keys << "\ndata-file " << data.string() << "\n";
        Rendered r;
        r.status = plat::test::RunShell(
            std::string(QEL_BIN_DIR) + "/qelpdlrender " + q(script) + " " + q(trace) + " 2>" + q(err));
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);)
            r.trace.push_back(line);
        std::ifstream e(err);
        r.stderrText.assign(std::istreambuf_iterator<char>(e), {});
        for (int n = 1;; ++n) {
            const fs::path page = root.path() / ("page-" + std::to_string(n) + ".tif");
            if (!fs::exists(page))
                break;
            ++r.pages;
            if (n == 1) {
                const std::string size = sh("identify -format '%w %h' " + q(page));
                std::sscanf(size.c_str(), "%u %u", &r.width, &r.height);
                r.rgb = sh("convert " + q(page) + " -alpha off -depth 8 rgb:-");
            }
            fs::remove(page);
        }
        return r;
    }

    // A picture of smooth and sharp parts, written by ImageMagick with `options`.
    fs::path picture(const std::string& name, const std::string& options, uint32_t width = 181, uint32_t height = 97)
    {
        const fs::path out = root.path() / name;
        sh("convert -size " + std::to_string(width) + "x" + std::to_string(height)
            + " gradient:'#f80'-'#08f' -swirl 150 \\( -size " + std::to_string(width) + "x" + std::to_string(height)
            + " xc:none -fill '#204' -draw 'circle 40,40 40,12' \\) -composite " + options + " " + q(out));
        return out;
    }

    // The reference decoding as 8-bit RGB (ImageMagick reading libtiff's uncompressed copy for a
    // TIFF, djpeg's PPM for a JPEG).
    std::string reference(const fs::path& file, bool jpeg = false)
    {
        const fs::path plain = root.path() / (jpeg ? "reference.ppm" : "reference.tif");
        sh(jpeg ? "djpeg -pnm " + q(file) + " > " + q(plain) : "tiffcp -c none " + q(file) + " " + q(plain));
        return sh("convert " + q(plain) + " -alpha off -colorspace sRGB -type TrueColor -depth 8 rgb:-");
    }

    // The file renders at 300 dpi as `want` (its width x height pixels as 8-bit RGB) within
    // `tolerance`; screened on a one-bit page, its mean ink follows `want` band by band.
    void expectPageAndScreen(const fs::path& file, int emulation, const std::string& want, uint32_t width,
        uint32_t height, int tolerance = 0)
    {
        const Rendered r = render(file, emulation);
        ASSERT_EQ(r.status, 0) << r.stderrText;
        EXPECT_LE(largestDifference(r, want, width, height), tolerance);
        const Rendered screened = render(file, emulation, 0, " dither=1");
        ASSERT_EQ(screened.status, 0) << screened.stderrText;
        EXPECT_LT(screenedDifference(screened, want, width, height), 0.1);
    }

    // Largest difference of a channel between the page's top left and the reference.
    static int largestDifference(const Rendered& page, const std::string& want, uint32_t width, uint32_t height)
    {
        if (page.width < width || page.height < height || want.size() != size_t(width) * height * 3)
            return 256;
        int most = 0;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width * 3; ++x)
                most = std::max(most,
                    std::abs(int(uint8_t(page.rgb[(size_t(y) * page.width) * 3 + x]))
                        - int(uint8_t(want[size_t(y) * width * 3 + x]))));
        return most;
    }

    // Largest difference of the mean ink (0 paper .. 1 full ink, by luminance) over bands of 16
    // rows (the last one takes the rows left) between a screened page and the reference.
    static double screenedDifference(const Rendered& page, const std::string& want, uint32_t width, uint32_t height)
    {
        if (page.width < width || page.height < height || want.size() != size_t(width) * height * 3)
            return 1;
        auto ink = [](const uint8_t* p) { return 1.0 - (77.0 * p[0] + 150.0 * p[1] + 29.0 * p[2]) / 256 / 255; };
        double most = 0;
        for (uint32_t y0 = 0; y0 < height; y0 += 16) {
            const uint32_t y1 = height - y0 < 32 ? height : y0 + 16;
            double got = 0, wanted = 0;
            for (uint32_t y = y0; y < y1; ++y)
                for (uint32_t x = 0; x < width; ++x) {
                    got += ink(reinterpret_cast<const uint8_t*>(page.rgb.data()) + (size_t(y) * page.width + x) * 3);
                    wanted += ink(reinterpret_cast<const uint8_t*>(want.data()) + (size_t(y) * width + x) * 3);
                }
            most = std::max(most, std::abs(got - wanted) / (double(y1 - y0) * width));
            if (y1 == height)
                break;
        }
        return most;
    }

    // A copy of `file` with one byte of the data of its strip `piece` inverted, `at` of the way in. In
    // PackBits data the first repeat header from there becomes a literal run of 128 bytes, so the
    // data ends before the strip's rows.
    fs::path damaged(const fs::path& file, double at, bool packBits = false, size_t piece = 0)
    {
        const auto strip = pktest::readTiff(file.string()).pieces.at(piece);
        auto bytes = readBytes(file.string());
        const auto where = std::search(bytes.begin(), bytes.end(), strip.begin(), strip.end());
        EXPECT_NE(where, bytes.end());
        size_t k = size_t(double(strip.size()) * at);
        if (packBits) {
            size_t h = 0;
            while (h < strip.size() && (h < k || strip[h] <= 0x80))
                h += strip[h] < 0x80 ? strip[h] + 2u : strip[h] == 0x80 ? 1u : 2u;
            EXPECT_LT(h, strip.size());
            where[std::ptrdiff_t(h)] = 0x7F;
        } else {
            where[std::ptrdiff_t(k)] ^= 0xFF;
        }
        const fs::path out = root.path() / ("damaged-" + file.filename().string());
        std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return out;
    }

    plat::test::TempRoot root;
};

namespace {

// How the reference decoding becomes the page's RGB: 8-bit samples as they are, 16-bit samples
// by their more significant byte, 4-bit BlackIsZero grey as its ink (the complemented value)
// widened into the high half of the byte, CMYK (8 or 16 bits) as 255 - min(C + K, 255) per channel.
enum class Model { Rgb8, High16, Grey4, Cmyk8, Cmyk16 };

std::string modelled(const std::string& convertOut, Model model)
{
    std::string rgb;
    const auto* p = reinterpret_cast<const uint8_t*>(convertOut.data());
    switch (model) {
    case Model::Rgb8: return convertOut;
    case Model::Grey4:
        for (size_t i = 0; i < convertOut.size(); ++i)
            rgb.push_back(char(255 - ((15 - p[i] / 17) << 4)));
        return rgb;
    case Model::High16:
        for (size_t i = 0; i + 1 < convertOut.size(); i += 2)
            rgb.push_back(char(p[i]));
        return rgb;
    case Model::Cmyk8:
    case Model::Cmyk16: {
        const size_t step = model == Model::Cmyk8 ? 1 : 2;
        for (size_t i = 0; i + 4 * step <= convertOut.size(); i += 4 * step)
            for (int c = 0; c < 3; ++c)
                rgb.push_back(char(255 - std::min(255, int(p[i + size_t(c) * step]) + int(p[i + 3 * step]))));
        return rgb;
    }
    }
    return rgb;
}

} // namespace

// The forms the kernel reads, written by ImageMagick and tiffcp over compression, depth,
// photometric, byte order and strips or tiles: each page is the image as libtiff decodes it
// (tiffcp -c none), pixel for pixel, on an RGB page without screening; screened on a one-bit
// page, its mean ink follows the image band by band.
TEST_F(RealFiles, TiffPagesEqualLibtiffsDecoding)
{
    const uint32_t w = 181, h = 97;
    const fs::path rgb = picture("rgb.tif", "-depth 8 -compress none", w, h);
    struct Case {
        const char* name;
        const char* command; // %s the source, %o the file written
        Model model;
        // Colour-map values are rounded to the nearest of 256 levels (halves up); libtiff's tools
        // scale them by 255 / 65535.
        int tolerance = 0;
    };
    const Case cases[] = {
        { "rgb8 none", "convert %s -compress none %o", Model::Rgb8 },
        { "rgb8 lzw msb", "convert %s -compress lzw -endian MSB %o", Model::Rgb8 },
        { "rgb8 packbits", "convert %s -compress rle %o", Model::Rgb8 },
        { "rgb8 lzw predictor tiles", "tiffcp -c lzw:2 -t -w 64 -l 32 %s %o", Model::Rgb8 },
        { "rgb8 big-endian strips", "tiffcp -B -c lzw:2 -r 7 %s %o", Model::Rgb8 },
        { "rgba8", "convert %s -alpha set -channel A -evaluate set 60% +channel -compress lzw %o", Model::Rgb8 },
        { "rgb16 lzw predictor", "convert %s -depth 16 -compress lzw %o", Model::High16 },
        { "rgb16 msb lzw predictor", "convert %s -depth 16 -compress lzw -endian MSB %o", Model::High16 },
        { "rgb16 tiles predictor",
            "convert %s -depth 16 -compress none %o.tmp.tif && tiffcp -c lzw:2 -t -w 48 -l 48 %o.tmp.tif %o",
            Model::High16 },
        { "rgba16", "convert %s -depth 16 -alpha set -channel A -evaluate set 40% +channel -compress lzw %o",
            Model::High16 },
        { "grey8 lzw", "convert %s -colorspace Gray -compress lzw %o", Model::Rgb8 },
        { "grey8 tiles big-endian",
            "convert %s -colorspace Gray -compress none %o.tmp.tif && tiffcp -B -c packbits -t -w 32 -l 32 %o.tmp.tif "
            "%o",
            Model::Rgb8 },
        { "grey4", "convert %s -colorspace Gray -depth 4 -compress lzw %o", Model::Grey4 },
        { "min-is-white grey8",
            "convert %s -colorspace Gray -compress none %o.tmp.tif && tiffcp %o.tmp.tif %o.neg.tif && convert "
            "%o.neg.tif -negate -define tiff:photometric=min-is-white %o",
            Model::Rgb8 },
        { "palette8", "convert %s -colors 200 -type Palette -compress lzw %o", Model::Rgb8, 2 },
        { "palette4", "convert %s -colors 16 -type Palette -depth 4 %o", Model::Rgb8, 2 },
        { "palette2", "convert %s -colors 4 -type Palette -depth 2 -compress none %o", Model::Rgb8, 2 },
        { "bilevel g4", "convert %s -monochrome -compress group4 %o", Model::Rgb8 },
        { "bilevel g3 fill order 2",
            "convert %s -monochrome -type bilevel -depth 1 -compress none %o.tmp.tif && tiffcp -c g3:2d -f lsb2msb "
            "%o.tmp.tif %o",
            Model::Rgb8 },
        { "cmyk8", "convert %s -colorspace CMYK -compress lzw %o", Model::Cmyk8 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path out = root.path() / "case.tif";
        std::string command = c.command;
        for (size_t at; (at = command.find("%s")) != std::string::npos;)
            command.replace(at, 2, q(rgb));
        for (size_t at; (at = command.find("%o")) != std::string::npos;)
            command.replace(at, 2, out.string());
        sh(command);
        const fs::path plain = root.path() / "plain.tif";
        sh("tiffcp -c none " + q(out) + " " + q(plain));
        const bool cmyk = c.model == Model::Cmyk8 || c.model == Model::Cmyk16;
        const std::string depth = c.model == Model::High16 || c.model == Model::Cmyk16 ? "16" : "8";
        const std::string want = modelled(sh("convert " + q(plain) + " -alpha off -endian MSB -depth " + depth
                                                 + (cmyk ? " cmyk:-" : " -colorspace sRGB -type TrueColor rgb:-")),
            c.model);
        expectPageAndScreen(out, 7, want, w, h, c.tolerance);
    }
}

// A PackBits run that goes past the end of its strip (one run header of ImageMagick's file made
// longer): the page is libtiff's decoding, which drops the run's rest, and the run is said.
TEST_F(RealFiles, APackBitsRunPastItsStripIsSaid)
{
    const fs::path file = root.path() / "runs.tif";
    sh("convert -size 32x8 xc:'#808080' -colorspace Gray -depth 8 -define tiff:rows-per-strip=4 -compress RLE "
        + q(file));
    std::string bytes;
    {
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Strip 0 at byte 8: a run of 32 bytes a row; row 3's becomes 128 bytes, 96 past the strip.
    ASSERT_GT(bytes.size(), 16u);
    ASSERT_EQ(uint8_t(bytes[14]), 0xE1);
    bytes[14] = char(0x81);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    const std::string want = reference(file);
    const Rendered r = render(file);
    EXPECT_EQ(r.status, 0) << r.stderrText;
    EXPECT_NE(r.stderrText.find("qelpdlrender: warning: section 1: TIFF: a PackBits run goes past the end of strip 0; "
                                "the rest of the run is dropped\n"),
        std::string::npos)
        << r.stderrText;
    EXPECT_EQ(largestDifference(r, want, 32, 8), 0);
}

// RGB with more samples than colour and alpha, as libtiff's raw2tiff writes them: a pixel holds
// at most four samples, so five or more refuse the image (not understood) and the section fails;
// four (colour and one extra sample) show the colours, in 8 and 16 bits.
TEST_F(RealFiles, RgbWithFurtherExtraSamples)
{
    const uint32_t w = 181, h = 97;
    const std::string rgb = sh("convert " + q(picture("rgb.png", "-depth 8")) + " -alpha off -depth 8 rgb:-");
    ASSERT_EQ(rgb.size(), size_t(w) * h * 3);
    struct Case {
        int samples;
        bool wide; // 16-bit samples, written most significant byte first
        const char* compression;
    };
    for (const Case& c : { Case { 4, false, "lzw" }, Case { 4, true, "none" }, Case { 5, false, "none" },
             Case { 6, true, "none" }, Case { 8, false, "packbits" } }) {
        SCOPED_TRACE(std::to_string(c.samples) + (c.wide ? " x 16 bits " : " x 8 bits ") + c.compression);
        std::string raw;
        for (size_t i = 0; i < size_t(w) * h; ++i)
            for (int k = 0; k < c.samples; ++k) {
                // Colour samples from the picture; the extra ones of values that would show.
                const uint8_t v = k < 3 ? uint8_t(rgb[i * 3 + size_t(k)]) : uint8_t(37 * k + i);
                raw += char(v);
                if (c.wide)
                    raw += char(k < 3 ? v : 0x5A); // a low byte that the page does not show
            }
        const fs::path rawFile = root.path() / "pixels.raw", out = root.path() / "case.tif";
        std::ofstream(rawFile, std::ios::binary) << raw;
        sh("raw2tiff -w " + std::to_string(w) + " -l " + std::to_string(h) + " -b " + std::to_string(c.samples) + " -d "
            + (c.wide ? "short -M" : "byte") + " -p rgb -c " + c.compression + " " + q(rawFile) + " " + q(out)
            + " 2>/dev/null");
        if (c.samples <= 4) {
            expectPageAndScreen(out, 7, rgb, w, h);
            continue;
        }
        const Rendered r = render(out);
        EXPECT_EQ(r.status, 1) << r.stderrText;
        EXPECT_EQ(r.pages, 0);
    }
}

// What the kernel does not read is refused with the reason the README names, and the section
// fails.
TEST_F(RealFiles, RefusedTiffFormsNameTheirReason)
{
    const fs::path rgb = picture("rgb.png", "-depth 8");
    struct Case {
        const char* command;
        const char* reason;
    };
    const Case cases[] = {
        { "convert %s -compress zip %o", "TIFF: Deflate compression is not supported" },
        { "convert %s -compress jpeg %o", "TIFF: JPEG compression is not supported" },
        { "convert %s -compress lzw -interlace plane %o",
            "TIFF: planar configuration 2 (separate planes) is not supported" },
        // This ImageMagick complains of the predictor tag it sets, but writes the file.
        { "convert %s -compress none -define quantum:format=floating-point -depth 32 %o 2>/dev/null; tiffinfo %o "
          ">/dev/null",
            "TIFF: floating-point samples are not supported" },
        { "convert %s -compress none -colorspace Gray -depth 32 %o",
            "TIFF: grey images of 1 x 32-bit samples are not supported" },
        { "convert %s -colorspace Gray -depth 16 -compress lzw %o",
            "TIFF: grey images of 1 x 16-bit samples are not supported" },
        { "convert %s -colorspace Gray -depth 2 -compress none %o",
            "TIFF: grey images of 1 x 2-bit samples are not supported" },
        { "convert %s -colorspace Gray -alpha set -compress lzw %o",
            "TIFF: grey images of 2 x 8-bit samples are not supported" },
        { "convert %s -depth 4 -compress none %o", "TIFF: RGB images of 3 x 4-bit samples are not supported" },
        { "convert %s -colorspace CMYK -depth 16 -compress lzw %o",
            "TIFF: CMYK images of 4 x 16-bit samples are not supported" },
        { "convert %s -compress lzw %o.tmp.tif && tiffcp -8 %o.tmp.tif %o",
            "TIFF: BigTIFF files (64-bit offsets) are not supported" },
        { "convert %s %o.tmp.tif && tiffcp -c zstd %o.tmp.tif %o", "TIFF: ZSTD compression is not supported" },
        { "convert %s %o.tmp.tif && tiffcp -c webp %o.tmp.tif %o", "TIFF: WebP compression is not supported" },
        { "convert %s %o.tmp.tif && tiffcp -c lzma %o.tmp.tif %o", "TIFF: LZMA compression is not supported" },
        { "convert %s %o.tmp.tif && tiffcp -c jpeg %o.tmp.tif %o", "TIFF: JPEG compression is not supported" },
        { "convert %s -colorspace YCbCr -compress none %o", "TIFF: YCbCr images are not supported" },
        { "convert %s -colorspace Lab -compress none %o", "TIFF: CIE L*a*b* images are not supported" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const fs::path out = root.path() / "case.tif";
        std::string command = c.command;
        command.replace(command.find("%s"), 2, q(rgb));
        for (size_t at; (at = command.find("%o")) != std::string::npos;)
            command.replace(at, 2, out.string());
        sh(command);
        const Rendered r = render(out);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.pages, 0);
        EXPECT_NE(r.stderrText.find(c.reason), std::string::npos) << r.stderrText;
    }
}

namespace {

// A JPEG's JFIF density set to 300 dots per inch, so that a page at 300 dpi is a copy.
void at300Dpi(const fs::path& jpeg)
{
    auto bytes = readBytes(jpeg.string());
    ASSERT_GT(bytes.size(), 18u);
    ASSERT_EQ(std::string(bytes.begin() + 6, bytes.begin() + 10), "JFIF");
    bytes[13] = 1, bytes[14] = 1, bytes[15] = 44, bytes[16] = 1, bytes[17] = 44;
    std::ofstream(jpeg, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace

// JPEGs cjpeg writes render as djpeg decodes them (and screened, by their mean ink): baseline,
// progressive, optimised, with restart markers, grey, unsubsampled, arithmetic-coded sequential
// and progressive.
TEST_F(RealFiles, JpegPagesEqualDjpegsDecoding)
{
    const uint32_t w = 181, h = 97;
    const fs::path ppm = picture("source.ppm", "", w, h);
    struct Case {
        const char* options;
        const char* refusal; // null: renders
    };
    const Case cases[] = {
        { "-quality 85", nullptr },
        { "-progressive", nullptr },
        { "-optimize -quality 95", nullptr },
        { "-restart 2", nullptr },
        { "-grayscale", nullptr },
        { "-sample 1x1 -quality 100", nullptr },
        { "-arithmetic", nullptr },
        { "-arithmetic -progressive", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const fs::path jpeg = root.path() / "case.jpg";
        sh(std::string("cjpeg ") + c.options + " " + q(ppm) + " > " + q(jpeg));
        at300Dpi(jpeg);
        if (c.refusal) {
            const Rendered r = render(jpeg, 15);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.pages, 0);
            EXPECT_NE(r.stderrText.find(c.refusal), std::string::npos) << r.stderrText;
            continue;
        }
        expectPageAndScreen(jpeg, 15, reference(jpeg, true), w, h);
    }
}

// Photos of ordinary size render with the host's defaults, which size the heap from the section's
// need: a baseline JPEG 6,000 pixels wide and a 12-megapixel progressive one. Under a lower bound
// the refusal says what the image needs and what the heap holds.
TEST_F(RealFiles, OrdinaryPhotosRenderWithTheHostsDefaults)
{
    const fs::path wide = root.path() / "wide.jpg", photo = root.path() / "photo.jpg";
    sh("convert -size 6000x300 gradient:'#f80'-'#08f' ppm:- | cjpeg -quality 90 > " + q(wide));
    sh("convert -size 4000x3000 gradient:'#f80'-'#08f' -swirl 90 ppm:- | cjpeg -progressive > " + q(photo));
    at300Dpi(wide);
    at300Dpi(photo);
    for (const fs::path& file : { wide, photo }) {
        SCOPED_TRACE(file.filename().string());
        const Rendered r = render(file, 15, 0, "");
        ASSERT_EQ(r.status, 0) << r.stderrText;
        ASSERT_EQ(r.pages, 1);
        EXPECT_GE(r.width, file == wide ? 6000u : 4000u);
    }
    const Rendered refused = render(photo, 15, 0, "", "heap-limit 20000000\n");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.pages, 0);
    EXPECT_NE(refused.stderrText.find("JPEG: a progressive image of 4000 x 3000 needs "), std::string::npos)
        << refused.stderrText;
    EXPECT_NE(refused.stderrText.find(" MB, the heap holds "), std::string::npos);
}

// One byte inverted in the third strip of what tiffcp writes (files tiffinfo -D rejects): the
// rest of that strip is left blank, the other strips print as libtiff decodes the undamaged file,
// and the run warns of the strip and the row where its data failed.
TEST_F(RealFiles, ADamagedStripIsLeftBlankAndTheOtherStripsPrint)
{
    // WhiteIsZero, so that the blank rows (sample value 0) are paper.
    const fs::path grey = picture("grey.tif", "-colorspace Gray -depth 8 -define quantum:polarity=min-is-white");
    const fs::path mono = picture("mono.tif",
        "-colorspace Gray -dither FloydSteinberg -monochrome -type bilevel -depth 1 -define "
        "quantum:polarity=min-is-white");
    struct Case {
        const char* name;
        const fs::path& source;
        const char* options;
        double at;
        bool packBits;
    };
    const Case cases[] = {
        { "lzw", grey, "-c lzw", 0.3, false },
        { "lzw-predictor", grey, "-c lzw:2", 0.3, false },
        { "packbits", grey, "-c packbits", 0.3, true },
        { "g4", mono, "-c g4", 0.3, false },
        { "g3-2d", mono, "-c g3:2d", 0.3, false },
        { "g3-1d", mono, "-c g3:1d", 0.4, false },
    };
    constexpr uint32_t kRowsPerStrip = 16, kStrip = 2, kWidth = 181, kHeight = 97;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path good = root.path() / (std::string(c.name) + ".tif");
        sh("tiffcp -r " + std::to_string(kRowsPerStrip) + " " + std::string(c.options) + " " + q(c.source) + " "
            + q(good));
        const fs::path bad = damaged(good, c.at, c.packBits, kStrip);
        EXPECT_NE(sh("tiffinfo -D " + q(bad) + " 2>&1 >/dev/null || true"), "") << "libtiff reads it";
        const Rendered fine = render(good);
        ASSERT_EQ(fine.status, 0) << fine.stderrText;
        EXPECT_EQ(largestDifference(fine, reference(good), kWidth, kHeight), 0);
        const Rendered r = render(bad);
        EXPECT_EQ(r.status, 0) << r.stderrText;
        ASSERT_EQ(r.pages, 1);
        ASSERT_EQ(r.width, fine.width);
        ASSERT_EQ(r.height, fine.height);
        const std::string said = "warning: section 1: TIFF: damaged data in strip 2 at row ";
        const size_t at = r.stderrText.find(said);
        ASSERT_NE(at, std::string::npos) << r.stderrText;
        const uint32_t damageRow = uint32_t(std::stoul(r.stderrText.substr(at + said.size())));
        EXPECT_GE(damageRow, kStrip * kRowsPerStrip);
        EXPECT_LT(damageRow, (kStrip + 1) * kRowsPerStrip);
        const size_t line = size_t(r.width) * 3;
        for (uint32_t y = 0; y < r.height; ++y) {
            const std::string got = r.rgb.substr(y * line, line);
            if (y < kStrip * kRowsPerStrip || y >= (kStrip + 1) * kRowsPerStrip) {
                EXPECT_EQ(got, fine.rgb.substr(y * line, line)) << "row " << y;
            } else if (y >= damageRow) {
                EXPECT_EQ(got, std::string(line, '\xFF')) << "row " << y;
            }
        }
    }
}

// Fax images whose photometric is BlackIsZero (ImageMagick writes uncompressed bilevel TIFFs so,
// and tiffcp keeps it when it codes them) print as libtiff decodes them with the host's defaults;
// the host's setting 0 still reads them as WhiteIsZero (ImageMagick's own Group 4 is WhiteIsZero).
TEST_F(RealFiles, BlackIsZeroFaxImagesPrintTheRightWayRound)
{
    const fs::path mono = picture("mono.tif", "-colorspace Gray -dither FloydSteinberg -monochrome -type bilevel -depth 1");
    ASSERT_NE(sh("tiffinfo " + q(mono)).find("min-is-black"), std::string::npos);
    const fs::path g4 = root.path() / "g4.tif", g3 = root.path() / "g3.tif", im = root.path() / "im-g4.tif";
    sh("tiffcp -c g4 " + q(mono) + " " + q(g4));
    sh("tiffcp -c g3:2d " + q(mono) + " " + q(g3));
    sh("convert " + q(mono) + " -compress Group4 " + q(im));
    struct Case {
        const fs::path& file;
        const char* keys;
        bool negative;
    };
    const Case cases[] = {
        { g4, "", false },
        { g3, "", false },
        { im, "", false },
        { g4, " photometric=0", true },
        { im, " photometric=0", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.filename().string() + c.keys);
        const std::string want = reference(c.file);
        const Rendered r = render(c.file, 7, 4, std::string(" dither=0") + c.keys);
        ASSERT_EQ(r.status, 0) << r.stderrText;
        if (!c.negative) {
            EXPECT_EQ(largestDifference(r, want, 181, 97), 0);
        } else {
            std::string inverted = want;
            for (char& ch : inverted)
                ch = char(255 - uint8_t(ch));
            EXPECT_EQ(largestDifference(r, inverted, 181, 97), 0);
        }
    }
}

// A fax image in one strip without its byte counts (a writer that leaves them out) is read to
// its last line; the file's end is where its codes end, so a second file after it still prints.
TEST_F(RealFiles, AFaxStripWithoutByteCountsEndsWhereItsCodesEnd)
{
    const fs::path mono
        = picture("mono.tif", "-colorspace Gray -dither FloydSteinberg -monochrome -type bilevel -depth 1");
    for (const char* coding : { "g4", "g3:2d", "g3" }) {
        SCOPED_TRACE(coding);
        const fs::path one = root.path() / "one.tif", two = root.path() / "two.tif";
        sh(std::string("tiffcp -c ") + coding + " -r 100000 " + q(mono) + " " + q(one));
        const std::string want = reference(one);
        std::ifstream in(one, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        ASSERT_GT(bytes.size(), 8u);
        ASSERT_EQ(bytes.substr(0, 4), std::string("II*\0", 4));
        auto u16 = [&](size_t at) { return unsigned(uint8_t(bytes[at])) | unsigned(uint8_t(bytes[at + 1])) << 8; };
        const size_t ifd = u16(4) | size_t(u16(6)) << 16;
        ASSERT_LT(ifd + 2, bytes.size());
        bool renamed = false;
        for (unsigned e = 0; e < u16(ifd); ++e) {
            const size_t entry = ifd + 2 + 12 * size_t(e);
            if (u16(entry) == 279) { // StripByteCounts becomes a private tag nobody reads
                bytes[entry] = char(0xE8), bytes[entry + 1] = char(0xFD);
                renamed = true;
            }
        }
        ASSERT_TRUE(renamed);
        std::ofstream(two, std::ios::binary) << bytes << bytes;
        const Rendered r = render(two);
        ASSERT_EQ(r.status, 0) << r.stderrText;
        EXPECT_EQ(r.pages, 2) << r.stderrText;
        EXPECT_EQ(r.stderrText.find("after the image ignored"), std::string::npos) << r.stderrText;
        EXPECT_EQ(largestDifference(r, want, 181, 97), 0);
    }
}

// With dithering at interpretation off a grey image reaches the page contone and is screened
// there: in tiles of several across as in strips (a tile at a column past 0 was thresholded),
// on a one-bit page and copied on an RGB one.
TEST_F(RealFiles, TiledContoneImagesAreScreenedLikeStrips)
{
    const fs::path grey = picture("grey.tif", "-colorspace Gray -depth 8", 301, 157);
    const fs::path strips = root.path() / "strips.tif", tiles = root.path() / "tiles.tif", one = root.path() / "one.tif";
    sh("tiffcp -c lzw -r 16 " + q(grey) + " " + q(strips));
    sh("tiffcp -c lzw -t -w 64 -l 48 " + q(grey) + " " + q(tiles));
    sh("tiffcp -c lzw -t -w 304 -l 160 " + q(grey) + " " + q(one));
    for (int mode : { 0, 4 }) {
        const Rendered want = render(strips, 7, mode);
        ASSERT_EQ(want.status, 0) << want.stderrText;
        if (mode == 4) {
            EXPECT_EQ(largestDifference(want, reference(grey), 301, 157), 0);
        } else {
            // Screened, not thresholded: the mean ink of each tenth of the rows follows the source.
            const std::string source = reference(grey);
            for (uint32_t part = 0; part < 10; ++part) {
                double page = 0, wanted = 0;
                for (uint32_t y = part * 157 / 10; y < (part + 1) * 157 / 10; ++y)
                    for (uint32_t x = 0; x < 301 * 3; ++x) {
                        page += uint8_t(want.rgb[size_t(y) * want.width * 3 + x]);
                        wanted += uint8_t(source[size_t(y) * 301 * 3 + x]);
                    }
                EXPECT_NEAR(page / wanted, 1.0, 0.15) << "rows " << part << "/10";
            }
        }
        for (const fs::path& file : { tiles, one }) {
            SCOPED_TRACE(file.filename().string() + " in mode " + std::to_string(mode));
            const Rendered r = render(file, 7, mode);
            ASSERT_EQ(r.status, 0) << r.stderrText;
            EXPECT_EQ(r.width, want.width);
            EXPECT_EQ(r.height, want.height);
            EXPECT_TRUE(r.rgb == want.rgb);
        }
    }
}

} // namespace
