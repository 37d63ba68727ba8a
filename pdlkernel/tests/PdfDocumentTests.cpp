/*
 * Writes small PDF documents through the generator and checks them from outside, with qpdf, the
 * poppler tools and xmllint, and by searching the file's text. Many tests pass an ImageShape and a
 * Raster to writeDocument, with one callback for generator attributes and one for image
 * attributes, then read the file back. Tests that drive the generator themselves keep the order
 * beginDocument, beginPage, addImage, endPage, endDocument. The palette table is shared by the
 * images of the process, so a change made in one test lasts until something replaces it.
 */
#include "PdfTestSupport.h"

#include "generator/pdf/PDLG_PDFWriters.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <regex>
#include <sstream>
#include <lcms2.h>

namespace {

using namespace pdftest;
using pktest::run;
using pktest::tempDir;

// Rows of every colour mode with structure that codecs and renderers must keep.
Raster makeRaster(const ImageShape& s)
{
    Raster r;
    const uint32_t w = s.width, h = s.height;
    // A slope of 2 per pixel both ways. At 64 x 48 the largest value is 126 + 94 = 220, and 250
    // with the largest colour offset of 30, so nothing wraps and the picture stays smooth enough
    // for the small DCT tolerances.
    auto grey = [](uint32_t x, uint32_t y) { return static_cast<uint8_t>((x * 2 + y * 2) & 0xFF); };
    switch (s.colorMode) {
    case 0: {
        r.stride = (w + 7) / 8;
        r.planes.push_back(pktest::bilevelPage(w, h, 7));
        break;
    }
    case 1:
        r.stride = w;
        r.planes.emplace_back(size_t(w) * h);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                r.planes[0][size_t(y) * w + x] = grey(x, y);
        break;
    case 2:
    case 5:
        // Interleaving 1 means three planes of one byte per pixel; otherwise one plane holds three
        // bytes per pixel. Both carry the same picture, and the offset of 15 per component makes
        // swapped components visible.
        if (s.interleaving == 1) {
            r.stride = w;
            for (int k = 0; k < 3; ++k) {
                r.planes.emplace_back(size_t(w) * h);
                for (uint32_t y = 0; y < h; ++y)
                    for (uint32_t x = 0; x < w; ++x)
                        r.planes[k][size_t(y) * w + x] = static_cast<uint8_t>(grey(x, y) + 15 * k);
            }
        } else {
            r.stride = 3 * w;
            r.planes.emplace_back(size_t(3) * w * h);
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x)
                    for (int k = 0; k < 3; ++k)
                        r.planes[0][(size_t(y) * w + x) * 3 + k] = static_cast<uint8_t>(grey(x, y) + 15 * k);
        }
        break;
    case 3:
        // At 4 bits two pixels share a byte, and an odd width rounds up: 5 pixels need 3 bytes.
        r.stride = s.depth == 8 ? w : (w + 1) / 2;
        r.planes.emplace_back(size_t(r.stride) * h);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < r.stride; ++x)
                r.planes[0][size_t(y) * r.stride + x] = static_cast<uint8_t>((x * 7 + y * 3) & 0xFF);
        break;
    case 4:
        // Four separate 1-bit planes, each made with its own last argument from 11 to 14.
        r.stride = (w + 7) / 8;
        for (uint32_t k = 0; k < 4; ++k)
            r.planes.push_back(pktest::bilevelPage(w, h, 11 + k));
        break;
    }
    return r;
}

// The sample the page shows at (x, y), as grey or RGB.
std::array<uint8_t, 3> expected(const ImageShape& s, const Raster& r, const QZ_Palette& palette, uint32_t x, uint32_t y)
{
    const auto& p0 = r.planes[0];
    switch (s.colorMode) {
    case 0: {
        // The leftmost pixel is the highest bit and a set bit is black. Pixel x = 10 is in byte 1,
        // at bit 7 - 2 = 5.
        const bool black = (p0[size_t(y) * r.stride + x / 8] >> (7 - x % 8)) & 1;
        const uint8_t v = black ? 0 : 255;
        return { v, v, v };
    }
    // Only the first value counts: a grey page is rendered to one channel, and the comparison runs
    // over the channels that were rendered.
    case 1: return { p0[size_t(y) * r.stride + x], 0, 0 };
    case 3: {
        uint8_t index = p0[size_t(y) * r.stride + (s.depth == 8 ? x : x / 2)];
        // The even pixel is the upper half of the byte and the odd one the lower half: byte 0x3A
        // gives index 3, then 10.
        if (s.depth == 4)
            index = x % 2 ? index & 15 : index >> 4;
        return { palette.entries[index][0], palette.entries[index][1], palette.entries[index][2] };
    }
    default:
        if (s.interleaving == 1)
            return { r.planes[0][size_t(y) * r.stride + x], r.planes[1][size_t(y) * r.stride + x],
                r.planes[2][size_t(y) * r.stride + x] };
        return { p0[size_t(y) * r.stride + 3 * x], p0[size_t(y) * r.stride + 3 * x + 1], p0[size_t(y) * r.stride + 3 * x + 2] };
    }
}

// Red alone identifies the index, green runs the other way and blue wraps at 256, so a wrong index
// or swapped component changes the colour. Index 40 gives 40, 215 and 280 - 256 = 24.
QZ_Palette testPalette()
{
    QZ_Palette p;
    for (int i = 0; i < 256; ++i) {
        p.entries[i][0] = static_cast<uint8_t>(i);
        p.entries[i][1] = static_cast<uint8_t>(255 - i);
        p.entries[i][2] = static_cast<uint8_t>(i * 7);
    }
    return p;
}

// One row of the filter table: what to write, what pdfimages should say about it, and how far the
// rendered samples may differ from the source.
struct FilterCase {
    const char* name;
    ImageShape shape;
    const char* color;    // pdfimages -list colour column
    const char* encoding; // pdfimages -list enc column
    int tolerance;        // largest sample difference accepted (DCT)
};

class PdfImageFilters : public testing::TestWithParam<FilterCase> { };

// Every colour mode and compression of the image writer: the file passes qpdf's check, pdfimages
// lists the image as written, and poppler renders the source raster back.
TEST_P(PdfImageFilters, ReadersSeeTheSourceRaster)
{
    const FilterCase& c = GetParam();
    const ImageShape& s = c.shape;
    const std::string dir = tempDir(), pdf = dir + "/image.pdf";
    const Raster raster = makeRaster(s);
    const QZ_Palette palette = testPalette();
    // The palette is set for all modes, but expected() uses it only for colour mode 3.
    ASSERT_EQ(writeDocument(pdf, s, raster, {}, [&](QZ_Image& image) { image.setPalette(palette); }), 0u);

    const auto [checkStatus, check] = run("qpdf --check " + pdf);
    EXPECT_EQ(checkStatus, 0) << check;
    EXPECT_TRUE(contains(check, "No syntax or stream encoding errors found")) << check;

    const auto [listStatus, list] = run("pdfimages -list " + pdf);
    ASSERT_EQ(listStatus, 0) << list;
    std::istringstream lines(list);
    std::string line;
    // Two lines of heading come first, the column names and a rule, so the third line read
    // describes the first image.
    std::getline(lines, line);
    std::getline(lines, line);
    std::getline(lines, line);
    std::istringstream fields(line);
    std::string page, num, type, width, height, color, comp, bpc, enc;
    // The fields are split at white space, so their order here has to follow the columns of the
    // listing.
    fields >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc;
    EXPECT_EQ(width, std::to_string(s.width)) << list;
    EXPECT_EQ(height, std::to_string(s.height)) << list;
    EXPECT_EQ(color, c.color) << list;
    EXPECT_EQ(enc, c.encoding) << list;

    // Rendered at four times the image's resolution, where poppler scales without smoothing;
    // each source pixel is read at the centre of its 4 x 4 block.
    const bool rgb = s.colorMode >= 2;
    // The grey option makes poppler write a one-channel PGM instead of a PPM. Which file is opened
    // below and how many channels are compared both depend on it.
    const auto [renderStatus, render] = run(std::string("pdftoppm -r 288 ") + (rgb ? "" : "-gray ") + pdf + " " + dir + "/page");
    ASSERT_EQ(renderStatus, 0) << render;
    const Pnm shown = readPnm(dir + (rgb ? "/page-1.ppm" : "/page-1.pgm"));
    ASSERT_EQ(shown.width, 4 * s.width);
    ASSERT_EQ(shown.height, 4 * s.height);
    int worst = 0;
    double total = 0;
    for (uint32_t y = 0; y < s.height; ++y)
        for (uint32_t x = 0; x < s.width; ++x) {
            const auto want = expected(s, raster, palette, x, y);
            for (uint32_t k = 0; k < shown.channels; ++k) {
                // Row 4y + 2 and column 4x + 2 are inside the block of the source pixel. Pixel (3,
                // 2) is read at column 14 of row 10, away from the edges where neighbours could
                // mix.
                const size_t at = (size_t(4 * y + 2) * shown.width + 4 * x + 2) * shown.channels + k;
                const int d = std::abs(int(shown.data[at]) - int(want[k]));
                // The limit applies to the single worst sample. The mean is collected only for the
                // failure message, where it helps to tell a few bad pixels from a picture that is
                // wrong throughout.
                worst = std::max(worst, d);
                total += d;
            }
        }
    EXPECT_LE(worst, c.tolerance) << "mean " << total / (double(s.width) * s.height * shown.channels);
}

// Arguments are colour mode, depth, interleaving and compression, in that order; what is not
// passed, such as size and resolution, keeps the defaults of ImageShape.
ImageShape shape(int mode, uint8_t depth, int interleaving, int compression, bool predictor = false)
{
    ImageShape s;
    s.colorMode = mode, s.depth = depth, s.interleaving = interleaving, s.compression = compression;
    s.predictor = predictor;
    return s;
}

// Lossless rows allow no difference at all; only the two DCT rows have a tolerance, wider for
// colour. Listings show LZW, Flate, run length and plain data alike as image, so for those the
// rendered comparison carries the proof. The bilevel row with compression 7 expects that same
// label and not ccitt.
const FilterCase kFilterCases[] = {
    { "BilevelNone", shape(0, 1, 0, 0), "gray", "image", 0 },
    { "BilevelG3", shape(0, 1, 0, 1), "gray", "ccitt", 0 },
    { "BilevelG4", shape(0, 1, 0, 2), "gray", "ccitt", 0 },
    { "BilevelLzw", shape(0, 1, 0, 3), "gray", "image", 0 },
    { "BilevelRunLength", shape(0, 1, 0, 4), "gray", "image", 0 },
    { "BilevelCcittRleAsRunLength", shape(0, 1, 0, 7), "gray", "image", 0 },
    { "BilevelFlate", shape(0, 1, 0, 5), "gray", "image", 0 },
    { "GreyNone", shape(1, 8, 0, 0), "gray", "image", 0 },
    { "GreyLzw", shape(1, 8, 0, 3), "gray", "image", 0 },
    { "GreyLzwPredictor", shape(1, 8, 0, 3, true), "gray", "image", 0 },
    { "GreyRunLength", shape(1, 8, 0, 4), "gray", "image", 0 },
    { "GreyFlate", shape(1, 8, 0, 5), "gray", "image", 0 },
    { "GreyDct", shape(1, 8, 0, 6), "gray", "jpeg", 12 },
    { "RgbNone", shape(2, 24, 0, 0), "rgb", "image", 0 },
    { "RgbPlanarLzwPredictor", shape(2, 24, 1, 3, true), "rgb", "image", 0 },
    { "RgbPlanarFlate", shape(2, 24, 1, 5), "rgb", "image", 0 },
    { "RgbDct", shape(2, 24, 0, 6), "rgb", "jpeg", 24 },
    { "PaletteNone", shape(3, 8, 0, 0), "index", "image", 0 },
    { "Palette4Flate", shape(3, 4, 0, 5), "index", "image", 0 },
    { "PaletteRunLength", shape(3, 8, 0, 4), "index", "image", 0 },
};

// The row's name becomes part of the test's name, so it must be unique in the table and made of
// letters and digits only.
INSTANTIATE_TEST_SUITE_P(Pdf, PdfImageFilters, testing::ValuesIn(kFilterCases),
    [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Builds a profile in memory so that no profile file is needed: sRGB for colour, or a grey one
// with gamma 2.2 and the D50 white point. The number of channels must fit the image it is attached
// to.
std::vector<uint8_t> iccProfile(bool rgb)
{
    cmsHPROFILE profile = nullptr;
    cmsToneCurve* curve = nullptr;
    if (rgb) {
        profile = cmsCreate_sRGBProfile();
    } else {
        curve = cmsBuildGamma(nullptr, 2.2);
        profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    }
    cmsUInt32Number size = 0;
    // The call without a buffer only reports the size; the second call fills a buffer of exactly
    // that size.
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    // The curve still belongs to this function after the profile is built from it. The sRGB branch
    // never makes one, hence the null check.
    if (curve)
        cmsFreeToneCurve(curve);
    return bytes;
}

// Attributes shared by the plain and the PDF/A metadata tests. The texts hold ampersands, angle
// brackets and quotes so that escaping is put to work, and two of them are longer than their Info
// entries allow.
void documentInfo(QZ_PDLGenerator& g)
{
    set(g, QZ_Attribute("Creator", std::string("Creator & <tool>")));
    set(g, QZ_Attribute("Subject", std::string("Subject \"quoted\" 'text'")));
    set(g, QZ_Attribute("Keywords", std::string("one, two")));
    set(g, QZ_Attribute("Artist", std::string("An Artist")));
    set(g, QZ_Attribute("ScanTagScannerVersion", std::string("QZ_C_RasterFile")));
    set(g, QZ_Attribute("ScanTagScannerModel", std::string("CMY3 Encoding with a long model name")));
    set(g, QZ_Attribute("ScanJobDescription", std::string("Job & <title> \"A\" of fifty characters, cut at 40")));
    set(g, QZ_Attribute("HostComputer", std::string("host")));
    set(g, QZ_Attribute("ScanTagPrinterProfile", int32_t(0x300)));
    set(g, QZ_Attribute("DateYear", int16_t(2004)));
    set(g, QZ_Attribute("DateMonth", int16_t(1)));
    set(g, QZ_Attribute("DateDay", int16_t(31)));
    set(g, QZ_Attribute("TimeHour", int16_t(14)));
    set(g, QZ_Attribute("TimeMinute", int16_t(22)));
    set(g, QZ_Attribute("TimeSecond", int16_t(5)));
}

// pdfinfo shows the Info dictionary's standard and scan keys as the document writer fills them.
TEST(PdfDocument, InfoDictionary)
{
    const std::string dir = tempDir(), pdf = dir + "/info.pdf";
    ImageShape s = shape(0, 1, 0, 2);
    s.resolution = 300;
    const Raster raster = makeRaster(s);
    // The function is passed as the generator callback, so writeDocument applies these attributes
    // itself.
    ASSERT_EQ(writeDocument(pdf, s, raster, documentInfo), 0u);
    const auto [status, info] = run("pdfinfo -custom " + pdf);
    ASSERT_EQ(status, 0) << info;
    // The description is cut after 40 characters and the model after 20. The line break at the end
    // of those expected texts proves that nothing follows the cut. The image logic 3 is the second
    // byte of the profile value 0x300.
    for (const char* line : { "Creator:         Creator & <tool>", "Producer:        QZ_C_RasterFile",
             "Author:          An Artist", "Keywords:        one, two", "Title:           Job & <title> \"A\" of fifty characters, c\n",
             "QelScanJobDescription:Job & <title> \"A\" of fifty characters, c\n", "QelScanModel:    CMY3 Encoding with a\n",
             "QelScanResolution:300", "QelScanCompression:7", "QelScanImageLogic:3", "QelImageTagOrientation:1",
             "CreationDate:    Sat Jan 31 14:22:00 2004" })
        EXPECT_TRUE(contains(info, line)) << line << "\n" << info;
    // Without the PDF/A setting the header announces version 1.3; the PDF/A test below expects
    // 1.4.
    EXPECT_EQ(readText(pdf).substr(0, 9), "%PDF-1.3\n");
    // Plain mode keeps the date to the minute.
    EXPECT_TRUE(contains(readText(pdf), "/CreationDate (D:200401311422)")) << readText(pdf);
}

// Scan and job texts are cut to their Info lengths; keys without a source are left out, while
// Producer, the image logic and the orientation are always written.
TEST(PdfDocument, InfoTextsCutAndDefaults)
{
    const std::string dir = tempDir(), pdf = dir + "/cuts.pdf";
    const ImageShape s = shape(1, 8, 0, 0);
    const Raster raster = makeRaster(s);
    // 52 different characters, longer than each of the limits of 20, 16 and 40, so both the length
    // and the start of a cut text can be checked.
    const std::string letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    ASSERT_EQ(writeDocument(pdf, s, raster,
                  [&](QZ_PDLGenerator& g) {
                      set(g, QZ_Attribute("ApplicationSelectorString", letters));
                      set(g, QZ_Attribute("IdentificationNumberString", letters));
                      set(g, QZ_Attribute("HostComputer", letters));
                      set(g, QZ_Attribute("Subject", std::string("a subject")));
                  }),
        0u);
    const std::string text = readText(pdf);
    // The closing bracket and line break fix where each text ends. Producer is written even when
    // empty, and Author falls back to anonymous.
    for (const std::string& line : { "/QelScanApplicationSelectorString (" + letters.substr(0, 20) + ")\n",
             "/QelIdentificationNumberString (" + letters.substr(0, 16) + ")\n",
             "/QelScanHostComputer (" + letters.substr(0, 40) + ")\n", std::string("/Subject (a subject)\n"),
             std::string("/Producer ()\n"), std::string("/Author (anonymous)\n"),
             std::string("/QelScanResolution (72)\n") })
        EXPECT_TRUE(contains(text, line)) << line << text;
    // A key is searched with its slash, so finding none of these means that the entry itself is
    // absent and not just empty.
    for (const char* absent : { "/Creator", "/Title", "/Keywords", "/CreationDate", "/QelScanModel",
             "/QelScanJobDescription", "/QelScanCompression", "/ModDate", "/Trapped" })
        EXPECT_FALSE(contains(text, absent)) << absent;
    const auto [status, info] = run("pdfinfo -custom " + pdf);
    EXPECT_TRUE(contains(info, "QelScanHostComputer:" + letters.substr(0, 40) + "\n")) << info;

    // The image logic is the profile's second byte, or the profile itself when that is 0;
    // orientation 0 is written as 1.
    struct Row {
        int32_t profile, orientation;
        const char* logic;
        const char* shownOrientation;
    };
    // 0x300 gives 3 from its second byte. For 5 that byte is 0, so the value itself is used. -512
    // gives -2, which shows that the sign is kept. The last row has 0 in both places and stays 0.
    const Row rows[] = { { 0x300, 6, "3", "6" }, { 5, 0, "5", "1" }, { -512, 1, "-2", "1" }, { 0, 3, "0", "3" } };
    for (const Row& row : rows) {
        // Each round overwrites the same file, so the text is read again after every write.
        ASSERT_EQ(writeDocument(pdf, s, raster,
                      [&](QZ_PDLGenerator& g) {
                          set(g, QZ_Attribute("ScanTagPrinterProfile", row.profile));
                          set(g, QZ_Attribute("Orientation", row.orientation));
                      }),
            0u);
        const std::string t = readText(pdf);
        EXPECT_TRUE(contains(t, std::string("/QelScanImageLogic (") + row.logic + ")\n")) << row.profile;
        EXPECT_TRUE(contains(t, std::string("/QelImageTagOrientation (") + row.shownOrientation + ")\n"))
            << row.orientation;
    }
}

// The XMP packet fills at most its 4,000-byte buffer with the terminating zero; a document whose
// packet does not fit cannot start in PDF/A mode.
TEST(PdfDocument, XmpPacketBoundedByItsBuffer)
{
    QZ_PDLGenerator g;
    set(g, QZ_Attribute("Language", int32_t(1)));
    set(g, QZ_Attribute("PDFStandard", int32_t(1)));
    // Replaces the keywords and builds the packet from the current settings without starting a
    // document. Other settings stay, so the length changes only with the keywords.
    auto packetWith = [&](size_t keywords) {
        set(g, QZ_Attribute("Keywords", std::string(keywords, 'k')));
        return qzpdf::PDLG_PDFDocumentWriter::xmpPacket(g.settings());
    };
    const size_t bare = packetWith(0).size();
    ASSERT_GT(bare, 1000u);
    // The rest of the buffer after the bare packet and the terminating zero. If the bare packet
    // had 1,500 bytes, 2,499 would be left, and 1,500 + 2,499 is the 3,999 expected below.
    const size_t room = 4000 - 1 - bare;
    EXPECT_EQ(packetWith(room).size(), 3999u);
    // One character more and the answer is an empty string, not a shortened packet.
    EXPECT_TRUE(packetWith(room + 1).empty());
    // Escaped characters count in their escaped length.
    set(g, QZ_Attribute("Keywords", std::string(room / 5 + 1, '&')));
    // Each ampersand takes five bytes once escaped. With room for 2,499, 2499 / 5 + 1 = 500 of
    // them need 2,500 bytes, one too many, although the raw text would fit easily.
    EXPECT_TRUE(qzpdf::PDLG_PDFDocumentWriter::xmpPacket(g.settings()).empty());

    std::ostringstream out;
    // The refused start leaves the generator able to begin again: shorter keywords and a second
    // stream are enough, with no endDocument in between.
    EXPECT_EQ(g.beginDocument(&out), 1u);
    set(g, QZ_Attribute("Keywords", std::string(room, 'k')));
    std::ostringstream fits;
    EXPECT_EQ(g.beginDocument(&fits), 0u);
    EXPECT_EQ(g.endDocument(), 0u);
    EXPECT_TRUE(contains(fits.str(), "<pdf:Keywords>" + std::string(room, 'k') + "</pdf:Keywords>"));
}

// PDF/A: version 1.4, an XMP packet that xmllint accepts with the special characters escaped,
// images in ICC-based colour, a marked catalog and an identifier.
TEST(PdfDocument, PdfaMetadataAndIccImages)
{
    const std::string dir = tempDir();
    // Grey and RGB, each with a profile of the same kind, because the image's colour space is
    // taken from the profile here.
    for (const int mode : { 1, 2 }) {
        const std::string pdf = dir + "/pdfa" + std::to_string(mode) + ".pdf";
        ImageShape s = shape(mode, mode == 1 ? 8 : 24, 0, 5);
        const Raster raster = makeRaster(s);
        const std::vector<uint8_t> profile = iccProfile(mode == 2);
        ASSERT_EQ(writeDocument(
                      pdf, s, raster,
                      [](QZ_PDLGenerator& g) {
                          documentInfo(g);
                          set(g, QZ_Attribute("PDFStandard", int32_t(1)));
                      },
                      [&](QZ_Image& image) { image.setColorData(profile.data(), static_cast<uint32_t>(profile.size())); }),
            0u);
        const std::string text = readText(pdf);
        EXPECT_EQ(text.substr(0, 9), "%PDF-1.4\n");
        EXPECT_TRUE(contains(text, "/MarkInfo <<"));
        // In PDF/A mode the date carries seconds and a time zone, unlike the plain form that stops
        // at the minute.
        EXPECT_TRUE(contains(text, "/CreationDate (D:20040131142205+00'00')"));
        EXPECT_TRUE(contains(text, "/ColorSpace [/ICCBased "));
        const auto [checkStatus, check] = run("qpdf --check " + pdf);
        EXPECT_EQ(checkStatus, 0) << check;
        // The packet goes to a file first, and xmllint runs only if pdfinfo succeeded, so one
        // status covers both.
        const auto [metaStatus, meta] = run("pdfinfo -meta " + pdf + " > " + dir + "/meta.xml && xmllint --noout "
            + dir + "/meta.xml");
        EXPECT_EQ(metaStatus, 0) << meta;
        const std::string xml = readText(dir + "/meta.xml");
        // The XMP title is the whole text; the cut at 40 characters applies to the Info entry
        // only.
        EXPECT_TRUE(contains(xml, "Job &amp; &lt;title&gt; &quot;A&quot; of fifty characters, cut at 40")) << xml;
        EXPECT_TRUE(contains(xml, "<xap:CreateDate>2004-01-31T14:22:05+00:00</xap:CreateDate>")) << xml;
        EXPECT_TRUE(contains(xml, "<pdfaid:part>1</pdfaid:part>")) << xml;
        const auto [listStatus, list] = run("pdfimages -list " + pdf);
        EXPECT_TRUE(contains(list, "icc")) << list;
        const size_t id = text.find("/ID [<");
        ASSERT_NE(id, std::string::npos);
        // The identifier is 32 hexadecimal digits, found 6 characters after the start of the key.
        // Both halves of the pair must be equal in a newly written file.
        EXPECT_TRUE(contains(text, "/ID [<" + text.substr(id + 6, 32) + "> <" + text.substr(id + 6, 32) + ">]"));
    }
}

// A refusal comes back as the result of the write, with the same code for each cause, so the
// message prints colour mode and compression to tell the rows apart.
TEST(PdfDocument, PdfaRefusesWhatItCannotCarry)
{
    const std::string dir = tempDir();
    const std::vector<uint8_t> profile = iccProfile(false);
    struct Row {
        ImageShape s;
        bool withProfile;
    };
    // One obstacle per row: compression 3 despite a profile, a missing profile, and a palette
    // image despite a profile.
    const Row rows[] = { { shape(1, 8, 0, 3), true }, { shape(1, 8, 0, 5), false }, { shape(3, 8, 0, 0), true } };
    for (const Row& row : rows) {
        const Raster raster = makeRaster(row.s);
        EXPECT_EQ(writeDocument(
                      dir + "/refused.pdf", row.s, raster,
                      [](QZ_PDLGenerator& g) { set(g, QZ_Attribute("PDFStandard", int32_t(1))); },
                      [&](QZ_Image& image) {
                          if (row.withProfile)
                              image.setColorData(profile.data(), static_cast<uint32_t>(profile.size()));
                      }),
            0xff000u)
            << row.s.colorMode << " " << row.s.compression;
    }
    // This one needs no PDF/A setting: compression 6 is refused for a 1-bit image in plain mode
    // too.
    const ImageShape bilevelJpeg = shape(0, 1, 0, 6);
    EXPECT_EQ(writeDocument(dir + "/refused.pdf", bilevelJpeg, makeRaster(bilevelJpeg)), 0xff000u);
}

// Three images on one page are named Im0, Im1 and Im2, the procedure sets follow their colour
// spaces, and poppler shows each image where it was placed.
TEST(PdfDocument, ImagesOfAPageNamedInTurn)
{
    const std::string dir = tempDir(), pdf = dir + "/three.pdf";
    // The palette table is shared by every image of the process: it is put back afterwards.
    struct Restore {
        // Reads the table when the object is made and writes it back when the test is left, which
        // also covers the early returns of the ASSERT macros.
        QZ_Palette saved = QZ_Image().getPalette();
        ~Restore() { QZ_Image().setPalette(saved); }
    } restore;
    QZ_Palette palette;
    // Only entry 5 is given a colour, and the palette image below uses that index for all its
    // pixels.
    palette.setEntry(5, 200, 30, 60);
    struct Row {
        int colorMode;
        uint8_t depth;
        std::vector<uint8_t> pixel; // the bytes of one pixel
        std::array<uint8_t, 3> seen; // as rendered
    };
    // Grey, palette and RGB in that order. The order decides the names Im0 to Im2 and the place on
    // the page.
    const Row rows[] = { { 1, 8, { 0x40 }, { 0x40, 0x40, 0x40 } }, { 3, 8, { 5 }, { 200, 30, 60 } },
        { 2, 24, { 10, 200, 90 }, { 10, 200, 90 } } };
    {
        // The stream belongs to this inner block, so the file is flushed and closed before the
        // tools below read it.
        std::ofstream out(pdf, std::ios::binary);
        QZ_PDLGenerator g;
        QZ_Page page(&g);
        set(g, QZ_Attribute("Language", int32_t(1)));
        set(page, QZ_Attribute("PageWidth", 3.0));
        set(page, QZ_Attribute("PageHeight", 1.0));
        ASSERT_EQ(g.beginDocument(&out), 0u);
        ASSERT_EQ(page.beginPage(), 0u);
        // Each image is 72 pixels at 72 dpi, one inch square, and starts k inches from the left,
        // so the three fill the 3 x 1 inch page without a gap. The vertical origin of 1 inch is
        // the upper edge of the image.
        for (size_t k = 0; k < std::size(rows); ++k) {
            const Row& row = rows[k];
            QZ_Image image;
            image.setPalette(palette);
            set(image, QZ_Attribute("ColorMode", int32_t(row.colorMode)));
            set(image, QZ_Attribute("Interleaving", int32_t(0)));
            set(image, QZ_Attribute("Width", uint32_t(72)));
            set(image, QZ_Attribute("Length", uint32_t(72)));
            set(image, QZ_Attribute("Depth", row.depth));
            set(image, QZ_Attribute("XResolution", 72.0));
            set(image, QZ_Attribute("YResolution", 72.0));
            set(image, QZ_Attribute("XOrigin", double(k)));
            set(image, QZ_Attribute("YOrigin", 1.0));
            std::vector<uint8_t> samples;
            // The same pixel repeated 72 x 72 times gives a flat colour, with one or three bytes
            // per pixel as the row demands.
            for (int n = 0; n < 72 * 72; ++n)
                samples.insert(samples.end(), row.pixel.begin(), row.pixel.end());
            image.setLines(72, uint32_t(samples.size()), samples.data(), nullptr, nullptr, nullptr);
            ASSERT_EQ(page.addImage(image), 0u) << k;
        }
        ASSERT_EQ(page.endPage(), 0u);
        ASSERT_EQ(g.endDocument(), 0u);
    }
    const std::string text = readText(pdf);
    // The object numbers are left open; names, order and spacing of the resource entries are not.
    EXPECT_TRUE(std::regex_search(text, std::regex("/XObject <<\n/Im0 \\d+ 0 R /Im1 \\d+ 0 R /Im2 \\d+ 0 R >>")))
        << text;
    // Grey images call for ImageB, indexed ones for ImageI and other colour for ImageC, so each of
    // the three adds its own entry.
    EXPECT_TRUE(contains(text, "/ProcSet [/PDF /ImageB /ImageI /ImageC]")) << text;
    for (const char* placed : { "/Im0 Do", "/Im1 Do", "/Im2 Do" })
        EXPECT_TRUE(contains(text, placed)) << placed;
    const auto [checkStatus, check] = run("qpdf --check " + pdf);
    EXPECT_EQ(checkStatus, 0) << check;
    const auto [listStatus, list] = run("pdfimages -list " + pdf);
    EXPECT_TRUE(contains(list, "gray") && contains(list, "index") && contains(list, "rgb")) << list;
    const auto [renderStatus, render] = run("pdftoppm -r 72 " + pdf + " " + dir + "/three");
    ASSERT_EQ(renderStatus, 0) << render;
    const Pnm shown = readPnm(dir + "/three-1.ppm");
    // Three inches at 72 dpi.
    ASSERT_EQ(shown.width, 216u);
    for (size_t k = 0; k < std::size(rows); ++k) {
        // Two columns near the left and right edges of each image, 74 and 141 for the second one.
        // An image shifted or scaled into its neighbour would show the wrong colour at one of
        // them.
        for (const uint32_t x : { 72 * uint32_t(k) + 2, 72 * uint32_t(k) + 69 }) {
            const uint8_t* p = &shown.data[(size_t(36) * shown.width + x) * 3];
            EXPECT_EQ((std::array<uint8_t, 3> { p[0], p[1], p[2] }), rows[k].seen) << "image " << k << " at x " << x;
        }
    }
    // If the variable is set, its value is the path where a PNG of the page is kept for looking
    // at. The result of the conversion is not checked.
    if (const char* keep = std::getenv("QEL_KEEP_RENDER"))
        run("pnmtopng " + dir + "/three-1.ppm > " + keep);
}

// An image whose data never began has no object to name: ending it answers that the output
// cannot carry it, and the page shows no image.
TEST(PdfDocument, ImageWithoutRowsIsNotPlaced)
{
    std::ostringstream out;
    QZ_PDLGenerator g;
    QZ_Page page(&g);
    set(g, QZ_Attribute("Language", int32_t(1)));
    ASSERT_EQ(g.beginDocument(&out), 0u);
    ASSERT_EQ(page.beginPage(), 0u);
    QZ_Image image;
    set(image, QZ_Attribute("ColorMode", int32_t(1)));
    set(image, QZ_Attribute("Width", uint32_t(8)));
    set(image, QZ_Attribute("Length", uint32_t(8)));
    set(image, QZ_Attribute("Depth", uint8_t(8)));
    set(image, QZ_Attribute("XResolution", 72.0));
    // Read only after the attributes above are set, since the writer gets these settings together
    // with the image.
    const QZ_CompressionSettings c = image.compressionSettings();
    PDLG_ImageWriter* writer = g.imageWriter();
    ASSERT_TRUE(writer);
    // Calls the image writer directly, because page.addImage would send rows. Beginning works;
    // ending without a row is what gives the code.
    ASSERT_EQ(writer->beginImage(image, c), 0u);
    EXPECT_EQ(writer->endImage(image, c), 0xff000u);
    // The page and the document still end normally, so one image that cannot be placed does not
    // spoil the file.
    ASSERT_EQ(page.endPage(), 0u);
    ASSERT_EQ(g.endDocument(), 0u);
    EXPECT_FALSE(contains(out.str(), "/Subtype /Image"));
    EXPECT_FALSE(contains(out.str(), " Do\n"));
}

// Planar 1-bit CMYK: poppler's image extraction gives each pixel's inks, black where the K plane
// is set (C, M and Y cleared there), the three colour inks elsewhere.
TEST(PdfDocument, PlanarCmykInksAsPopplerExtractsThem)
{
    const std::string dir = tempDir(), pdf = dir + "/cmyk.pdf";
    ImageShape s = shape(4, 1, 1, 5);
    // 37 pixels fill four bytes and 5 bits of a fifth, so the unused bits at the end of each row
    // are tested as well.
    s.width = 37, s.height = 11;
    const Raster raster = makeRaster(s);
    ASSERT_EQ(writeDocument(pdf, s, raster), 0u);
    // Changes into the directory because the extracted file is named relative to it. The tiffcp
    // step rewrites the data without compression so that the strips can be read as plain samples.
    const auto [status, text] = run("cd " + dir + " && pdfimages -tiff " + pdf + " x && tiffcp -c none x-000.tif plain.tif");
    ASSERT_EQ(status, 0) << text;
    const pktest::TiffRead t = pktest::readTiff(dir + "/plain.tif");
    ASSERT_EQ(t.width, s.width);
    ASSERT_EQ(t.samplesPerPixel, 4);
    // The strips are joined in order, which gives one block of rows that can be addressed by y.
    std::vector<uint8_t> data;
    for (const auto& piece : t.pieces)
        data.insert(data.end(), piece.begin(), piece.end());
    // Rows start at whole bytes: 37 pixels of 4 samples take 148 bytes at 8 bits and 19 bytes at 1
    // bit.
    const uint32_t bytesPerRow = (s.width * 4 * t.bitsPerSample + 7) / 8;
    ASSERT_GE(data.size(), size_t(bytesPerRow) * s.height);
    int wrong = 0;
    for (uint32_t y = 0; y < s.height; ++y)
        for (uint32_t x = 0; x < s.width; ++x) {
            auto bit = [&](int k) { return (raster.planes[k][size_t(y) * raster.stride + x / 8] >> (7 - x % 8)) & 1; };
            const int k = bit(3);
            // Where black is set the other three inks are expected to be off, whatever their
            // planes say; elsewhere they are taken as they are.
            const int want[4] = { bit(0) & !k, bit(1) & !k, bit(2) & !k, k };
            for (int c = 0; c < 4; ++c) {
                const size_t sample = size_t(x) * 4 + size_t(c);
                int got;
                // The extracted depth is not fixed by the test. At 8 bits a sample counts as ink
                // from 128 up, otherwise the single bit is read, highest first.
                if (t.bitsPerSample == 8)
                    got = data[size_t(y) * bytesPerRow + sample] >= 128;
                else
                    got = (data[size_t(y) * bytesPerRow + sample / 8] >> (7 - sample % 8)) & 1;
                wrong += got != want[c];
            }
        }
    EXPECT_EQ(wrong, 0) << "bits per sample " << t.bitsPerSample;
}

// One line more than a strip holds: the image is two image objects, the second of one line.
TEST(PdfDocument, OneLineMoreThanAStripMakesASecondStrip)
{
    const std::string dir = tempDir(), pdf = dir + "/strips.pdf";
    ImageShape s = shape(0, 1, 0, 0);
    // 65,536 rows are 65,535 and one more. At 600 dpi they measure about 109 inches, under the 200
    // inches a page may have; at 72 dpi they would be 910.
    s.width = 8, s.height = 65536, s.strip = 8192, s.resolution = 600;
    const Raster raster = makeRaster(s);
    ASSERT_EQ(writeDocument(pdf, s, raster), 0u);
    const auto [checkStatus, check] = run("qpdf --check " + pdf);
    EXPECT_EQ(checkStatus, 0) << check;
    const auto [listStatus, list] = run("pdfimages -list " + pdf);
    // The padding is that of the listing's columns, so a width of 18 or a height of 11 would not
    // match.
    EXPECT_TRUE(contains(list, "       8 65535  gray")) << list;
    EXPECT_TRUE(contains(list, "       8     1  gray")) << list;
    const std::string text = readText(pdf);
    EXPECT_TRUE(contains(text, "/Im0 Do") && contains(text, "/Im1 Do"));
    // There must be no third object, such as an empty strip at the end.
    EXPECT_FALSE(contains(text, "/Im2"));
}

// An image resolution of 0 takes the other one's value; with both 0 the image cannot be placed.
TEST(PdfDocument, ImageResolutionsStandInForEachOther)
{
    const std::string dir = tempDir(), pdf = dir + "/resolution.pdf";
    struct Row {
        double x, y;
        uint32_t result;
    };
    // The first two rows set only one direction to 144 and must give the same placement. The last
    // has nothing to borrow from.
    const Row rows[] = { { 0, 144, 0 }, { 144, 0, 0 }, { 0, 0, 0xff000u } };
    const ImageShape s = shape(1, 8, 0, 0); // 64 x 48 grey, uncompressed
    const Raster raster = makeRaster(s);
    for (const Row& row : rows) {
        const uint32_t r = writeDocument(pdf, s, raster, {}, [&](QZ_Image& image) {
            set(image, QZ_Attribute("XResolution", row.x));
            set(image, QZ_Attribute("YResolution", row.y));
        });
        EXPECT_EQ(r, row.result) << row.x << " x " << row.y;
        // A refused image leaves no placement to look for.
        if (row.result != 0)
            continue;
        // Rewrites the file with its streams uncompressed, so that the placement matrix in the
        // page content can be found as text.
        const auto [status, text] = run("qpdf --qdf --object-streams=disable " + pdf + " " + dir + "/plain.pdf");
        ASSERT_EQ(status, 0) << text;
        // 64 x 48 pixels at 144 dpi: 32 x 24 points.
        EXPECT_TRUE(contains(readText(dir + "/plain.pdf"), "32.00000 0 0 24.00000 ")) << row.x << " x " << row.y;
    }
}

// Resolutions that are not positive numbers, or so small that the image's size has no number,
// refuse the image; a huge one still places it and is shown cut to the largest integer.
TEST(PdfDocument, ResolutionsOutOfRange)
{
    const std::string dir = tempDir(), pdf = dir + "/range.pdf";
    const double nan = std::nan(""), inf = HUGE_VAL;
    struct Row {
        double x, y;
        int compression;
        uint32_t result;
        const char* shown; // the Info resolution text when placed
    };
    // 64 / 1e-300 is 6.4e301 and 48 / 1e-40 is 4.8e41: both are finite as doubles but larger than
    // the largest float, about 3.4e38. The value 1e12 is accepted in both compressions and shown
    // as 2147483647, the largest signed 32-bit integer. A bad value in either direction is enough
    // for a refusal, so the other one does not stand in for it as it does for 0.
    const Row rows[] = {
        { nan, 72, 0, 0xff000u, "" },
        { 72, nan, 0, 0xff000u, "" },
        { inf, 72, 0, 0xff000u, "" },
        { 72, -1, 0, 0xff000u, "" },
        { nan, 72, 6, 0xff000u, "" },
        { 1e-300, 72, 0, 0xff000u, "" },
        { 72, 1e-40, 0, 0xff000u, "" },
        { 1e12, 72, 0, 0, "2147483647" },
        { 1e12, 1e12, 6, 0, "2147483647" },
    };
    for (const Row& row : rows) {
        const ImageShape s = shape(1, 8, 0, row.compression);
        const Raster raster = makeRaster(s);
        const uint32_t r = writeDocument(pdf, s, raster, {}, [&](QZ_Image& image) {
            set(image, QZ_Attribute("XResolution", row.x));
            set(image, QZ_Attribute("YResolution", row.y));
        });
        EXPECT_EQ(r, row.result) << row.x << " x " << row.y << " compression " << row.compression;
        if (r != 0)
            continue;
        // The text is read only for placed images; the refused rows have no resolution to show.
        EXPECT_TRUE(contains(readText(pdf), std::string("/QelScanResolution (") + row.shown + ")")) << row.x;
        const auto [checkStatus, check] = run("qpdf --check " + pdf);
        EXPECT_EQ(checkStatus, 0) << check;
    }
}

// An image taller than 65,535 rows is written as two image objects placed one above the other;
// the rendered rows around the seam are the source rows.
TEST(PdfDocument, TallImagesAreSplitIntoStrips)
{
    const std::string dir = tempDir(), pdf = dir + "/tall.pdf";
    ImageShape s = shape(0, 1, 0, 2);
    // 70,000 rows split into 65,535 and 4,465. At 600 dpi that is about 117 inches, within the
    // page limit of 200.
    s.width = 160, s.height = 70000, s.strip = 4096, s.resolution = 600;
    const Raster raster = makeRaster(s);
    ASSERT_EQ(writeDocument(pdf, s, raster), 0u);
    const auto [checkStatus, check] = run("qpdf --check " + pdf);
    EXPECT_EQ(checkStatus, 0) << check;
    const auto [listStatus, list] = run("pdfimages -list " + pdf);
    EXPECT_TRUE(contains(list, "image     160 65535  gray    1   1  ccitt")) << list;
    EXPECT_TRUE(contains(list, "image     160  4465  gray    1   1  ccitt")) << list;
    const std::string text = readText(pdf);
    EXPECT_TRUE(contains(text, "/Im0 Do")) << text.substr(text.size() - 2000);
    EXPECT_TRUE(contains(text, "/Im1 Do"));

    // Rows 65,527 to 65,543 of the image, rendered at four times its resolution.
    const uint32_t first = 65527, count = 16;
    // Renders only a window, since the whole page would be 280,000 pixels high at this resolution.
    // It starts at 65,527 x 4 = 262,108 and is 640 x 64 pixels, which covers the last 8 rows of
    // the first strip and the first 8 of the second.
    const auto [renderStatus, render] = run("pdftoppm -gray -r 2400 -x 0 -y " + std::to_string(first * 4) + " -W "
        + std::to_string(4 * s.width) + " -H " + std::to_string(4 * count) + " " + pdf + " " + dir + "/seam");
    ASSERT_EQ(renderStatus, 0) << render;
    const Pnm shown = readPnm(dir + "/seam-1.pgm");
    ASSERT_EQ(shown.height, 4 * count);
    int wrong = 0;
    // Not used for a 1-bit image; expected() just asks for one.
    const QZ_Palette palette;
    for (uint32_t y = 0; y < count; ++y)
        for (uint32_t x = 0; x < s.width; ++x)
            wrong += shown.data[size_t(4 * y + 2) * shown.width + 4 * x + 2] != expected(s, raster, palette, x, first + y)[0];
    EXPECT_EQ(wrong, 0);
}

} // namespace

namespace {

// A document writer that writes nothing and starts with a chosen code. It counts the starts so
// that a test can tell a code passed on from a start that never happened.
class RefusingDocumentWriter : public PDLG_DocumentWriter {
public:
    uint32_t answer { 0 };
    int begun { 0 };
    // The count goes up whatever the answer is; the comma makes answer the returned value.
    uint32_t beginDocument(const AttributeTable&) override { return ++begun, answer; }
    uint32_t endDocument() override { return 0; }
    uint32_t beginPage(const QZ_PageGeometry&) override { return 0; }
    uint32_t endPage() override { return 0; }
    uint32_t preparePage(const QZ_PageGeometry&) override { return 0; }
};

// The buffered families' start passes a failing beginDocument on instead of answering 0.
TEST(GeneratorFrame, BufferedDocumentStartReportsTheWritersCode)
{
    std::ostringstream out;
    const AttributeTable settings;
    // The success case runs next to the failing one, so a start that always reported an error
    // would be noticed too.
    for (const uint32_t answer : { 0u, 5u }) {
        RefusingDocumentWriter document;
        document.answer = answer;
        PDLG_ImageWriter image;
        // The second writer is null and must be passed over when the output is handed out.
        EXPECT_EQ(document.startBufferedDocument(&out, { &image, nullptr }, settings), answer);
        EXPECT_EQ(document.begun, 1);
        // The image writer gets the document writer's own output, and it has it even when the
        // start failed with 5.
        EXPECT_EQ(image.output, document.output);
        EXPECT_NE(image.output, nullptr);
    }
}

} // namespace

namespace {

constexpr double kInfinite = std::numeric_limits<double>::infinity();
constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// One row of the box table: page size, the two page options, four margins, rotation, the page's
// result code, and the texts expected in the page object. An empty text means that the key must
// not appear at all.
struct BoxCase {
    const char* name;
    double width, height; // inches
    bool fit, discard;
    float left, right, bottom, top;
    uint16_t rotation;
    uint32_t result;
    const char* mediaBox;
    const char* cropBox; // empty: none
    const char* rotate;  // empty: none
};

class PdfPageBoxes : public testing::TestWithParam<BoxCase> { };

// Page boxes from the page size or the placed images, widened by the ink margins within 0.25 to
// 200 inches; rotation codes as readers expect them.
TEST_P(PdfPageBoxes, MediaAndCropBoxes)
{
    const BoxCase& c = GetParam();
    const std::string dir = tempDir(), pdf = dir + "/boxes.pdf";
    uint32_t pageResult = 0;
    {
        std::ofstream out(pdf, std::ios::binary);
        QZ_PDLGenerator g;
        QZ_Page page(&g);
        set(g, QZ_Attribute("Language", int32_t(1)));
        set(g, QZ_Attribute("LeftInkMargin", c.left));
        set(g, QZ_Attribute("RightInkMargin", c.right));
        set(g, QZ_Attribute("BottomInkMargin", c.bottom));
        set(g, QZ_Attribute("TopInkMargin", c.top));
        set(page, QZ_Attribute("PageWidth", c.width));
        set(page, QZ_Attribute("PageHeight", c.height));
        set(page, QZ_Attribute("FitPageSize", c.fit ? QZ_TRUE : QZ_FALSE));
        set(page, QZ_Attribute("DiscardLargePage", c.discard ? QZ_TRUE : QZ_FALSE));
        set(page, QZ_Attribute("Rotation", c.rotation));
        ASSERT_EQ(g.beginDocument(&out), 0u);
        // Kept instead of asserted, because several rows expect a refusal. The document has to end
        // with 0 in those rows as well.
        pageResult = page.beginPage();
        if (pageResult == 0 && c.fit) {
            // One image with its corners at (100, 500) and (300, 200) points.
            QZ_Image image;
            // 200 x 300 grey samples at 72 dpi are 200 x 300 points. With the origin at (100, 500)
            // as the upper left corner, the image reaches right to 300 and down to 200, so the
            // fitted page is 300 x 500. Only the horizontal resolution is set; the vertical one
            // follows it.
            std::vector<uint8_t> rows(200 * 300, 0x30);
            for (const auto& [name, value] : { std::pair { "ColorMode", 1 }, { "Interleaving", 0 } })
                set(image, QZ_Attribute(name, int32_t(value)));
            set(image, QZ_Attribute("Width", uint32_t(200)));
            set(image, QZ_Attribute("Length", uint32_t(300)));
            set(image, QZ_Attribute("Depth", uint8_t(8)));
            set(image, QZ_Attribute("XResolution", 72.0));
            set(image, QZ_Attribute("XOrigin", 100 / 72.0));
            set(image, QZ_Attribute("YOrigin", 500 / 72.0));
            image.setLines(300, uint32_t(rows.size()), rows.data(), nullptr, nullptr, nullptr);
            ASSERT_EQ(page.addImage(image), 0u);
        }
        // endPage is called only for a page that began, and its code then becomes the page's
        // result.
        if (pageResult == 0)
            pageResult = page.endPage();
        ASSERT_EQ(g.endDocument(), 0u);
    }
    EXPECT_EQ(pageResult, c.result);
    const std::string text = readText(pdf);
    // No number in the file may have been printed from a value that is not finite. The search
    // minds case, so the key /Info does not match.
    EXPECT_FALSE(contains(text, "nan") || contains(text, "inf")) << text;
    if (c.result) {
        // A refused page leaves a document without it that readers still take.
        EXPECT_FALSE(contains(text, "/MediaBox")) << text;
        const auto [checkStatus, check] = run("qpdf --check " + pdf);
        EXPECT_EQ(checkStatus, 0) << check;
        return;
    }
    EXPECT_TRUE(contains(text, std::string("/MediaBox ") + c.mediaBox + "\n")) << text;
    // Compares presence with expectation, so a crop box or rotation that should not be there fails
    // as well as a missing one.
    EXPECT_EQ(contains(text, "/CropBox"), *c.cropBox != 0);
    if (*c.cropBox) {
        EXPECT_TRUE(contains(text, std::string("/CropBox ") + c.cropBox + "\n")) << text;
    }
    EXPECT_EQ(contains(text, "/Rotate"), *c.rotate != 0);
    if (*c.rotate) {
        EXPECT_TRUE(contains(text, std::string("/Rotate ") + c.rotate + "\n")) << text;
    }
    const auto [checkStatus, check] = run("qpdf --check " + pdf);
    EXPECT_EQ(checkStatus, 0) << check;
}

// Points are inches times 72, with limits of 18 and 14,400. MarginsWiden turns 0 to 7190 into -10
// to 7220; at 14,400 the same margins no longer fit and are dropped. A width of 7.2 lacks 10.8:
// without margins each side gets 5.4, with margins 2 and 6 the sides get 2.7 and 8.1. A height of
// -72 lacks 90, so 45 each side gives -45 to -27. WideDiscarded passes the limit only with its
// margins, 14,328 + 80. Rotation 90 is written as 270 and 270 as 90, while 45 writes no key.
const BoxCase kBoxCases[] = {
    { "FitToImage", 1, 1, true, false, 0, 0, 0, 0, 0, 0, "[0 0 300 500]", "", "" },
    { "MarginsWiden", 7190 / 72.0, 2, false, false, 10, 30, 0, 0, 0, 0, "[-10 0 7220 144]", "[0 0 7190 144]", "" },
    { "MarginsDroppedAtTheLimit", 200, 2, false, false, 10, 30, 0, 0, 0, 0, "[0 0 14400 144]", "", "" },
    { "TooSmallIsWidened", 0.1, 2, false, false, 0, 0, 0, 0, 0, 0, "[-5.4 0 12.6 144]", "[0 0 7.2 144]", "" },
    // 7.2 + 2 + 6 points is under 18: the 10.8 points of room go to the margins as 2 : 6.
    { "RightMarginTakesItsShare", 0.1, 2, false, false, 2, 6, 0, 0, 0, 0, "[-2.7 0 15.3 144]", "[0 0 7.2 144]", "" },
    { "LeftMarginTakesItsShare", 0.1, 2, false, false, 6, 2, 0, 0, 0, 0, "[-8.1 0 9.9 144]", "[0 0 7.2 144]", "" },
    { "BottomAndTopWiden", 2, 2, false, false, 0, 0, 10, 30, 0, 0, "[0 -10 144 174]", "[0 0 144 144]", "" },
    { "TooShortIsWidened", 2, 0.1, false, false, 0, 0, 0, 0, 0, 0, "[0 -5.4 144 12.6]", "[0 0 144 7.2]", "" },
    { "TopMarginTakesItsShare", 2, 0.1, false, false, 0, 0, 2, 6, 0, 0, "[0 -2.7 144 15.3]", "[0 0 144 7.2]", "" },
    { "TallMarginsDroppedAtTheLimit", 2, 200, false, false, 0, 0, 10, 30, 0, 0, "[0 0 144 14400]", "", "" },
    { "TooLargeDiscarded", 201, 2, false, true, 0, 0, 0, 0, 0, 10, "", "", "" },
    { "WideDiscarded", 199, 2, false, true, 40, 40, 0, 0, 0, 10, "", "", "" },
    { "TallDiscarded", 2, 199, false, true, 0, 0, 40, 40, 0, 10, "", "", "" },
    { "Rotation90", 2, 2, false, false, 0, 0, 0, 0, 90, 0, "[0 0 144 144]", "", "270" },
    { "Rotation180", 2, 2, false, false, 0, 0, 0, 0, 180, 0, "[0 0 144 144]", "", "180" },
    { "Rotation270", 2, 2, false, false, 0, 0, 0, 0, 270, 0, "[0 0 144 144]", "", "90" },
    { "Rotation45", 2, 2, false, false, 0, 0, 0, 0, 45, 0, "[0 0 144 144]", "", "" },
    // Sizes out of every range are cut or widened; one that is not a number, or a margin
    // without bound, leaves no box: the page is refused.
    { "WidthWithoutBoundIsCut", kInfinite, 2, false, false, 0, 0, 0, 0, 0, 0, "[0 0 14400 144]", "", "" },
    { "NoWidthIsWidened", 0, 2, false, false, 0, 0, 0, 0, 0, 0, "[-9 0 9 144]", "[0 0 0 144]", "" },
    { "NegativeHeightIsWidened", 2, -1, false, false, 0, 0, 0, 0, 0, 0, "[0 -45 144 -27]", "[0 0 144 -72]", "" },
    { "WidthNotANumber", kNotANumber, 2, false, false, 0, 0, 0, 0, 0, 1, "", "", "" },
    { "HeightNotANumber", 2, kNotANumber, false, false, 0, 0, 0, 0, 0, 1, "", "", "" },
    { "NotANumberWithDiscardIsDiscarded", kNotANumber, 2, false, true, 0, 0, 0, 0, 0, 10, "", "", "" },
    { "MarginWithoutBound", 2, 2, false, false, float(kInfinite), 0, 0, 0, 0, 1, "", "", "" },
};

INSTANTIATE_TEST_SUITE_P(Pdf, PdfPageBoxes, testing::ValuesIn(kBoxCases),
    [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

// Ending a PDF document on a stream that can no longer be written reports the output failure;
// the same document on a good stream ends with 0 and its end-of-file marker.
TEST(PdfDocument, EndOnAFailedStreamIsReported)
{
    // The good stream runs through the same steps first, so the difference in the result comes
    // from the stream's state alone.
    for (const bool failing : { false, true }) {
        SCOPED_TRACE(failing ? "failed stream" : "good stream");
        std::ostringstream out;
        QZ_PDLGenerator g;
        QZ_Page page(&g);
        QZ_Image image;
        set(g, QZ_Attribute("Language", int32_t(1)));
        set(page, QZ_Attribute("PageWidth", 1.0));
        set(page, QZ_Attribute("PageHeight", 1.0));
        set(image, QZ_Attribute("ColorMode", int32_t(1)));
        set(image, QZ_Attribute("Width", uint32_t(8)));
        set(image, QZ_Attribute("Length", uint32_t(2)));
        set(image, QZ_Attribute("Depth", uint8_t(8)));
        set(image, QZ_Attribute("Interleaving", int32_t(0)));
        set(image, QZ_Attribute("XResolution", 72.0));
        set(image, QZ_Attribute("YResolution", 72.0));
        // Two rows of eight grey samples.
        std::vector<uint8_t> rows(16, 0x80);
        ASSERT_EQ(g.beginDocument(&out), 0u);
        ASSERT_EQ(page.beginPage(), 0u);
        image.setLines(2, 16, rows.data(), nullptr, nullptr, nullptr);
        ASSERT_EQ(page.addImage(image), 0u);
        ASSERT_EQ(page.endPage(), 0u);
        // The stream breaks only after the page has ended without error, so endDocument is the
        // call that has to notice it.
        if (failing)
            out.setstate(std::ios::badbit);
        EXPECT_EQ(g.endDocument(), failing ? 256u : 0u);
        // The generator returns to idle after the failure too; the document is not left half open.
        EXPECT_EQ(g.state(), QZ_PDLGenerator::kIdle);
        if (!failing) {
            const std::string text = out.str();
            EXPECT_EQ(text.substr(text.size() - 6), "%%EOF\n");
        }
    }
}

// A null stream is refused before anything begins. The generator stays idle, and ending a document
// that never began is harmless and answers 0.
TEST(PdfDocument, NeedsARealStream)
{
    QZ_PDLGenerator g;
    set(g, QZ_Attribute("Language", int32_t(1)));
    EXPECT_EQ(g.beginDocument(nullptr), 1u);
    EXPECT_EQ(g.state(), QZ_PDLGenerator::kIdle);
    EXPECT_EQ(g.endDocument(), 0u);
}

} // namespace

namespace {

// The stream bytes of the first image of a file written without compression.
std::string imageData(const std::string& text)
{
    const size_t image = text.find("/Subtype /Image");
    // The search begins at the image's dictionary, so content streams earlier in the file are
    // passed over. The 7 is the length of the word and its line break. The text must contain an
    // image for the positions to mean anything.
    const size_t start = text.find("stream\n", image) + 7;
    return text.substr(start, text.find("\nendstream", start) - start);
}

// Planar data become the interleaved samples PDF wants: RGB bytes in pixel order, and 1-bit
// CMYK planes as two pixels per byte (c, m, y, k), black taken from the three colours when the
// black plane is missing.
TEST(PdfImageWriter, PlanarConverters)
{
    const std::string dir = tempDir();
    {
        ImageShape s = shape(2, 24, 1, 0);
        s.width = 3, s.height = 1, s.strip = 1;
        Raster r;
        r.stride = 3;
        // The planes are read across: 10, 40, 70 is 0A 28 46, then 20, 50, 80 and 30, 60, 90. None
        // of the expected bytes is zero, which would end the string literal early.
        r.planes = { { 10, 20, 30 }, { 40, 50, 60 }, { 70, 80, 90 } };
        ASSERT_EQ(writeDocument(dir + "/rgb.pdf", s, r), 0u);
        EXPECT_EQ(imageData(readText(dir + "/rgb.pdf")), std::string("\x0A\x28\x46\x14\x32\x50\x1E\x3C\x5A"));
    }
    {
        ImageShape s = shape(4, 1, 1, 0);
        s.width = 8, s.height = 1, s.strip = 1;
        Raster r;
        r.stride = 1;
        // Only three planes are given. The first four pixels have all three colours set and become
        // black alone, 0001 each, so two pixels make 0x11. The last four have cyan and magenta
        // only, 1100 each, which makes 0xCC.
        r.planes = { { 0xFF }, { 0xFF }, { 0xF0 } };
        ASSERT_EQ(writeDocument(dir + "/cmyk.pdf", s, r), 0u);
        const std::string text = readText(dir + "/cmyk.pdf");
        EXPECT_EQ(imageData(text), std::string("\x11\x11\xCC\xCC"));
        EXPECT_TRUE(contains(text, "/ColorSpace /DeviceCMYK"));
        const auto [checkStatus, check] = run("qpdf --check " + dir + "/cmyk.pdf");
        EXPECT_EQ(checkStatus, 0) << check;
    }
}

// Viewer settings reach the catalog; the two name entries only in PDF/A mode.
TEST(PdfDocument, ViewerSettings)
{
    const std::string dir = tempDir();
    // The default shape with one byte per pixel, filled with a single grey; the picture does not
    // matter here.
    ImageShape s;
    Raster r;
    r.stride = s.width;
    r.planes.emplace_back(size_t(s.width) * s.height, 0x80);
    // 0x7F sets seven preference bits, but plain mode must write only five entries. The closing
    // brackets right after CenterWindow in the expected text show that the other two are left out.
    ASSERT_EQ(writeDocument(dir + "/viewer.pdf", s, r,
                  [](QZ_PDLGenerator& g) {
                      set(g, QZ_Attribute("ViewerPreferences", uint32_t(0x7F)));
                      set(g, QZ_Attribute("ViewerPageMode", int32_t(2)));
                      set(g, QZ_Attribute("ViewerPageLayout", int32_t(3)));
                      set(g, QZ_Attribute("PreferredZoom", 1.5f));
                  }),
        0u);
    const std::string text = readText(dir + "/viewer.pdf");
    EXPECT_TRUE(contains(text, "/PageMode /UseThumbs\n"));
    EXPECT_TRUE(contains(text, "/PageLayout /TwoColumnRight\n"));
    EXPECT_TRUE(contains(text,
        "/ViewerPreferences <<\n/HideToolbar true /HideMenubar true /HideWindowUI true /FitWindow true /CenterWindow true >>"));
    EXPECT_TRUE(contains(text, "/PZ 1.5\n"));
    const auto [checkStatus, check] = run("qpdf --check " + dir + "/viewer.pdf");
    EXPECT_EQ(checkStatus, 0) << check;

    // PDF/A mode adds the two name entries.
    const std::vector<uint8_t> profile = iccProfile(false);
    // 0x61 sets the lowest bit and the two highest of the seven: the toolbar entry and the two
    // names. The profile is attached because PDF/A mode refuses a grey image without one.
    ASSERT_EQ(writeDocument(
                  dir + "/viewer-a.pdf", s, r,
                  [](QZ_PDLGenerator& g) {
                      set(g, QZ_Attribute("ViewerPreferences", uint32_t(0x61)));
                      set(g, QZ_Attribute("PDFStandard", int32_t(1)));
                  },
                  [&](QZ_Image& image) { image.setColorData(profile.data(), static_cast<uint32_t>(profile.size())); }),
        0u);
    EXPECT_TRUE(contains(readText(dir + "/viewer-a.pdf"),
        "/ViewerPreferences <<\n/HideToolbar true /NonFullScreenPageMode /UseThumbs /Direction /R2L >>"))
        << readText(dir + "/viewer-a.pdf");
    const auto [checkA, checkTextA] = run("qpdf --check " + dir + "/viewer-a.pdf");
    EXPECT_EQ(checkA, 0) << checkTextA;
}

} // namespace

namespace {

// An image announced with height 0 carries an indirect Height that holds the rows written; past
// 65,535 rows each strip has its own. pdfimages extracts the source rows from every strip.
TEST(PdfDocument, HeightAnnouncedAsZeroIsTheRowsWritten)
{
    struct Row {
        uint32_t rows;
        std::vector<uint32_t> heights;
    };
    // A short image with one height, and a tall one that passes the strip limit and needs two.
    const Row rows[] = { { 30, { 30 } }, { 70000, { 65535, 4465 } } };
    const uint32_t w = 4;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rows);
        const std::string dir = tempDir(), pdf = dir + "/zero.pdf";
        std::vector<uint8_t> samples(size_t(w) * row.rows);
        // Each sample depends on its row and column, modulo 256: row 2, column 3 gives 14 + 180 =
        // 194. A shifted or missing row therefore changes the extracted data.
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<uint8_t>((i / w) * 7 + (i % w) * 60);
        {
            std::ofstream out(pdf, std::ios::binary);
            QZ_PDLGenerator g;
            QZ_Page page(&g);
            set(g, QZ_Attribute("Language", int32_t(1)));
            set(page, QZ_Attribute("PageWidth", 1.0));
            set(page, QZ_Attribute("PageHeight", 1.0));
            ASSERT_EQ(g.beginDocument(&out), 0u);
            ASSERT_EQ(page.beginPage(), 0u);
            // The cast relies on the Language setting above having selected the PDF writer; with
            // another one the type would be wrong. The file it returns is used only after the
            // document has begun.
            auto* document = static_cast<qzpdf::PDLG_PDFDocumentWriter*>(g.documentWriter());
            qzpdf::QZ_PDFImageXObject image;
            ASSERT_EQ(image.create(*document->file()), 0u);
            // The second argument is the height. Zero says that it is not known yet, so it can
            // only be filled in once the rows are counted.
            ASSERT_EQ(image.describe(w, 0, 8, qzpdf::kDeviceGray, 0, nullptr), 0u);
            // Blocks of 1,000 rows do not line up with the strip limit: the block from row 65,000
            // has to be divided, 535 rows for the first strip and 465 for the second.
            for (uint32_t at = 0; at < row.rows; at += 1000) {
                const uint32_t n = std::min(1000u, row.rows - at);
                ASSERT_EQ(image.write(samples.data() + size_t(at) * w, n * w), 0u);
            }
            // The stream must end before the image is placed, because the final number of rows is
            // known only then.
            ASSERT_EQ(image.image()->endStream(), 0u);
            ASSERT_EQ(document->contents()->contents()->placeImage(0, 0, 72, 72, *image.image()), 0u);
            ASSERT_EQ(page.endPage(), 0u);
            ASSERT_EQ(g.endDocument(), 0u);
        }
        const auto [checkStatus, check] = run("qpdf --check " + pdf);
        EXPECT_EQ(checkStatus, 0) << check;

        // Each image dictionary names its Height by reference; that object holds the strip's rows.
        const std::string text = readText(pdf);
        std::vector<uint32_t> heights;
        const std::regex reference("/Height (\\d+) 0 R");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), reference); it != std::sregex_iterator(); ++it) {
            // The line break in front keeps object 2 from being found inside 12. The number is
            // then read from directly behind this heading.
            const std::string head = "\n" + (*it)[1].str() + " 0 obj\n";
            const size_t at = text.find(head);
            ASSERT_NE(at, std::string::npos) << head;
            heights.push_back(static_cast<uint32_t>(std::stoul(text.substr(at + head.size()))));
        }
        // Compares order as well as values: the full strip first, the remainder after it.
        EXPECT_EQ(heights, row.heights);

        const auto [listStatus, list] = run("pdfimages -list " + pdf);
        for (const uint32_t h : row.heights) {
            char line[32];
            std::snprintf(line, sizeof line, "%8u %5u  gray", w, h);
            EXPECT_TRUE(contains(list, line)) << line << "\n" << list;
        }
        const auto [extractStatus, extract] = run("pdfimages " + pdf + " " + dir + "/strip");
        ASSERT_EQ(extractStatus, 0) << extract;
        std::vector<uint8_t> back;
        // The extracted files are numbered in the order of the strips, so reading them in turn
        // puts the rows back in sequence.
        for (size_t k = 0; k < row.heights.size(); ++k) {
            char name[32];
            std::snprintf(name, sizeof name, "/strip-%03zu.ppm", k); // grey written as RGB
            const Pnm strip = readPnm(dir + name);
            EXPECT_EQ(strip.height, row.heights[k]);
            // The three channels of a grey pixel are equal, so taking the first of each gives the
            // one-byte samples again.
            for (size_t i = 0; i < strip.data.size(); i += strip.channels)
                back.push_back(strip.data[i]);
        }
        // For the tall image this compares 280,000 bytes, which finds any row lost, doubled or
        // moved where the strips meet.
        EXPECT_TRUE(back == samples);
    }
}

} // namespace
