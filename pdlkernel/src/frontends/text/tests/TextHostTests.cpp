// Text and ASCII sections run through the kernel library by the stand-in host in a process of
// its own: page ends become frames. An A4 page at 100 dpi with 10 mm margins and 10-point
// characters holds 78 lines of 71 cells.
#include "frontends/cc/tests/PageRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>
#include <string>

namespace {

constexpr int kLines = 78;
constexpr int kColumns = 71;

int pagesOf(const std::string& section, const std::string& data)
{
    plat::test::TempRoot root;
    const auto r = pagerender::render(root, data, section + " resolution=100");
    EXPECT_EQ(r.status, 0);
    int pages = 0;
    for (const auto& l : r.trace) {
        EXPECT_EQ(l.rfind("error", 0), std::string::npos) << l;
        pages += l.find(" written") != std::string::npos ? 1 : 0;
    }
    return pages;
}

std::string repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

TEST(TextHost, PageEnds)
{
    const std::string text = "emulation=14 font-type=1";
    const std::string ascii = "emulation=2";
    struct Case {
        const char* what;
        std::string section;
        std::string data;
        int pages;
    };
    const Case cases[] = {
        { "text: a full page of CR LF lines ends the page", text, repeat("line\r\n", kLines) + "last\x04", 2 },
        { "text: one line less stays on one page", text, repeat("line\r\n", kLines - 1) + "last\x04", 1 },
        { "text: CR alone does not end a line", text, repeat("line\r", 2 * kLines) + "\x04", 1 },
        { "text: with CR as the line end, LF only counts lines", text + " eol=0",
            repeat("line\n", kLines) + "more\x04", 2 },
        { "text: a line holds one cell less than the page is wide", text, repeat("x", (kColumns - 1) * kLines) + "\x04",
            1 },
        { "text: the next character wraps onto a new page", text, repeat("x", (kColumns - 1) * kLines + 1) + "\x04",
            2 },
        { "ascii: a line holds every cell", ascii, repeat("x", kColumns * kLines) + "\x04", 1 },
        { "ascii: the next character wraps onto a new page", ascii, repeat("x", kColumns * kLines + 1) + "\x04", 2 },
        { "ascii: tabs expand to the next stop", ascii, repeat("\tx", kColumns * kLines / 9) + "\x04", 1 },
        // The empty page between two form feeds ends too; the kernel writes no empty frame.
        { "ascii: form feeds end pages", ascii, "one\x0c\x0ctwo\x0c", 2 },
        { "ascii: after a backspace only an end of data counts", ascii, "a\x08\x0c" "b\x08\x04", 1 },
        { "text: UTF-16 after a byte-order mark", text,
            std::string("A\xfe\xff", 3) + repeat(std::string("\0l\0i\0n\0e\0\r\0\n", 12), kLines)
                + std::string("\0x\0\x04", 4),
            2 },
        { "text: UTF-16 low byte first", text,
            std::string("A\xff\xfe", 3) + repeat(std::string("l\0i\0n\0e\0\r\0\n\0", 12), kLines)
                + std::string("x\0\x04\0", 4),
            2 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(pagesOf(c.section, c.data), c.pages) << c.what;
}

TEST(TextHost, LongSectionsAreReadWhole)
{
    // More than the 1,000,000 bytes one step reads, then two page ends and a last page.
    const std::string data = "x" + std::string(1100000, '\r') + repeat("\n", kLines) + "y" + repeat("\n", kLines)
        + "z\x04";
    EXPECT_EQ(pagesOf("emulation=2", data), 3);
}

TEST(TextHost, LinesRunAcrossThePageFromTheTopLeftMargin)
{
    // One line of 30 characters at 10 points: a box far wider than tall, starting at the 10 mm
    // margins (39 pixels at 100 dpi) in the top left corner.
    for (const char* section : { "emulation=14 font-type=1", "emulation=2" }) {
        plat::test::TempRoot root;
        const auto r = pagerender::render(root, std::string(30, 'H') + "\x04", std::string(section) + " resolution=100");
        ASSERT_EQ(r.status, 0);
        ASSERT_EQ(r.pages.size(), 1u) << section;
        const auto box = r.pages[0].inkBox();
        EXPECT_GT(box[2] - box[0], 8 * (box[3] - box[1])) << section;
        EXPECT_NEAR(box[0], 40, 4) << section;
        EXPECT_LT(box[1], 60) << section;
    }
}

constexpr const char* kOutlineFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string outlineSection(const std::string& font)
{
    return "emulation=14 font-type=3 resolution=100\nfont-file " + font;
}

TEST(TextHost, OutlineFontLinesAgreeWithAnIndependentRenderer)
{
    // The same line set by ImageMagick from the same font at the same size and resolution: the
    // ink boxes agree within two pixels or 2 % of the line (whole-pixel advances add up).
    for (const char* line : { "Hello World", "AVAWAy gjpq", "Typography: WAVE, To, Ty." }) {
        SCOPED_TRACE(line);
        plat::test::TempRoot root;
        const auto r = pagerender::render(root, std::string(line) + "\x04", outlineSection(kOutlineFont));
        ASSERT_EQ(r.status, 0);
        ASSERT_EQ(r.pages.size(), 1u);
        const auto box = r.pages[0].inkBox();
        const auto info = root.path() / "label.txt";
        ASSERT_EQ(plat::test::RunShell(std::string("convert -density 100 -pointsize 10 -font ") + kOutlineFont
                      + " label:'" + line + "' -trim -format '%w %h' info: > " + info.string()),
            0);
        std::ifstream in(info);
        int w = 0, h = 0;
        in >> w >> h;
        EXPECT_NEAR(box[2] - box[0] + 1, w, std::max(2, w / 50));
        EXPECT_NEAR(box[3] - box[1] + 1, h, 2);
        // The first line starts at the 10 mm margins (39 pixels), capitals reaching the top one.
        EXPECT_NEAR(box[0], 40, 3);
        EXPECT_NEAR(box[1], 39, 3);
        pagerender::keepPng(root, 1, "outline-text");
    }
}

// The ink boxes of the bands of rows that hold ink, top to bottom (one per text line).
std::vector<std::vector<int>> lineBoxes(const pagerender::Page& page)
{
    std::vector<std::vector<int>> boxes;
    for (int y = 0; y < page.height; ++y) {
        int x0 = page.width, x1 = -1;
        for (int x = 0; x < page.width; ++x)
            if (page.ink(x, y))
                x0 = std::min(x0, x), x1 = std::max(x1, x);
        const bool previousInk = y > 0 && !boxes.empty() && boxes.back()[3] == y - 1;
        if (x1 < 0)
            continue;
        if (!previousInk)
            boxes.push_back({ x0, y, x1, y });
        auto& b = boxes.back();
        b[0] = std::min(b[0], x0), b[2] = std::max(b[2], x1), b[3] = y;
    }
    return boxes;
}

TEST(TextHost, OutlineFontLinesAreAlignedBetweenTheMargins)
{
    // A4 at 100 dpi, 10 mm margins and a 0.25 mm pen: lines run from x 39.9 to 786.1, the middle
    // at 413. Each line (and each run of it) is placed on its own.
    const std::string data = "Hello World\r\nA much longer line of outline text, Typography\r\nxyz\x04";
    struct Case {
        int align;
        const char* what;
        double (*where)(const std::vector<int>&);
        double expected;
    };
    const Case cases[] = {
        { 0, "left: every line starts at the left margin", [](const std::vector<int>& b) { return double(b[0]); }, 40 },
        { 1, "centred: every line's middle is the middle between the margins",
            [](const std::vector<int>& b) { return (b[0] + b[2]) / 2.0; }, 413 },
        { 2, "right: every line ends at the right margin", [](const std::vector<int>& b) { return double(b[2]); }, 785 },
        { 7, "other values: from the left", [](const std::vector<int>& b) { return double(b[0]); }, 40 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::test::TempRoot root;
        const auto r = pagerender::render(root, data,
            "emulation=14 font-type=3 resolution=100 align=" + std::to_string(c.align) + "\nfont-file " + kOutlineFont);
        ASSERT_EQ(r.status, 0);
        ASSERT_EQ(r.pages.size(), 1u);
        const auto boxes = lineBoxes(r.pages[0]);
        ASSERT_EQ(boxes.size(), 3u);
        for (const auto& b : boxes)
            EXPECT_NEAR(c.where(b), c.expected, 2.5) << b[0] << " " << b[2];
        // The three lines keep their widths.
        EXPECT_GT(boxes[1][2] - boxes[1][0], 3 * (boxes[0][2] - boxes[0][0]));
        pagerender::keepPng(root, 1, "outline-align-" + std::to_string(c.align));
    }
}

// A line of 600 codes in a 1-point font is one run: its ink spans twice a 300-code line's, from
// the left and against the right margin alike (a run of the first 512 codes and one of the rest
// would each be placed on their own).
TEST(TextHost, LongOutlineLinesAreOneRun)
{
    for (const int align : { 0, 2 }) {
        SCOPED_TRACE(align);
        double widths[2] {};
        for (const int length : { 300, 600 }) {
            plat::test::TempRoot root;
            const std::string data = std::string(size_t(length), 'x') + "\r\n\x04";
            const auto r = pagerender::render(root, data,
                "emulation=14 font-type=3 resolution=300 text-size=1 align=" + std::to_string(align) + "\nfont-file "
                    + kOutlineFont);
            ASSERT_EQ(r.status, 0);
            ASSERT_EQ(r.pages.size(), 1u);
            const auto boxes = lineBoxes(r.pages[0]);
            ASSERT_EQ(boxes.size(), 1u);
            widths[length / 300 - 1] = boxes[0][2] - boxes[0][0];
        }
        EXPECT_NEAR(widths[1], 2 * widths[0], 6) << widths[0] << " " << widths[1];
    }
}

TEST(TextHost, VerticalOutlineLinesRunDownThePageSideBySide)
{
    // The text layout's orientation 1: each line is a column of glyphs from the top margin down,
    // the next one an "M" further right, the first at the left margin (39.9 pixels).
    plat::test::TempRoot root;
    const auto r = pagerender::render(root, "Hello\r\nText\r\nxyz\x04",
        "emulation=14 font-type=3 resolution=100 text-orientation=1\nfont-file " + std::string(kOutlineFont));
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.pages.size(), 1u);
    const auto& page = r.pages[0];
    pagerender::keepPng(root, 1, "outline-vertical");
    // The columns: runs of page columns holding ink.
    std::vector<std::vector<int>> columns; // x0, y0, x1, y1
    for (int x = 0; x < page.width; ++x) {
        int y0 = page.height, y1 = -1;
        for (int y = 0; y < page.height; ++y)
            if (page.ink(x, y))
                y0 = std::min(y0, y), y1 = std::max(y1, y);
        if (y1 < 0)
            continue;
        if (columns.empty() || columns.back()[2] < x - 1)
            columns.push_back({ x, y0, x, y1 });
        auto& c = columns.back();
        c[1] = std::min(c[1], y0), c[2] = x, c[3] = std::max(c[3], y1);
    }
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_NEAR(columns[0][0], 40, 3);
    EXPECT_NEAR(columns[0][1], 39, 3);
    for (const auto& c : columns) {
        EXPECT_GT(c[3] - c[1], 2 * (c[2] - c[0])) << c[0];
        EXPECT_NEAR(c[1], 39, 6) << c[0];
    }
    // Five glyphs of a 14-pixel font at its line height (16 pixels) take about 70 pixels.
    EXPECT_NEAR(columns[0][3] - columns[0][1], 70, 8);
    EXPECT_NEAR(columns[1][0] - columns[0][0], columns[2][0] - columns[1][0], 2);
}

TEST(TextHost, OutlineFontTextTakesTheLayoutsColour)
{
    // On colour pages (CMY and RGB strips written as RGB TIFF) every inked pixel has the colour
    // of the text layout's red, green and blue; all zero is black.
    struct Case {
        int mode;
        const char* rgb;
        const char* colours; // ImageMagick's unique colours of the page
    };
    const Case cases[] = {
        { 4, "0xff0000", "#FF0000 #FFFFFF" },
        { 4, "0x0000ff", "#0000FF #FFFFFF" },
        { 4, "0", "#000000 #FFFFFF" },
        { 1, "0x00ff00", "#00FF00 #FFFFFF" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.rgb);
        plat::test::TempRoot root;
        const auto data = root.path() / "text.dat";
        std::ofstream(data, std::ios::binary) << "Coloured text\r\nin two lines\x04";
        const auto page = root.path() / "page-%d.tif";
        std::ofstream(root.path() / "script.txt") << "color-supported " << c.mode << "\nstrip 100\ncolor-mode " << c.mode
                                                  << "\noutput " << page.string()
                                                  << "\nsection emulation=14 font-type=3 resolution=100 color=" << c.mode
                                                  << " text-rgb=" << c.rgb << "\nfont-file " << kOutlineFont
                                                  << "\ndata-file " << data.string() << "\n";
        ASSERT_EQ(hostrender::runScript(root.path()), 0);
        std::string colours = plat::test::CaptureShell("convert " + (root.path() / "page-1.tif").string()
            + " -unique-colors -depth 8 txt: | sed -n 's/.*\\(#[0-9A-F]\\{6\\}\\).*/\\1/p' | sort | tr '\\n' ' '");
        EXPECT_EQ(colours, std::string(c.colours) + " ");
    }
}

// Renders the coloured text page in colour mode `mode` with strips of `strip` lines; answers
// ImageMagick's unique colours of it and its inked pixels (non-white: 1) as one byte each, over
// the A4 page (colour strips are wider, to whole words).
std::pair<std::string, std::string> colouredPage(int mode, const char* rgb, int strip)
{
    plat::test::TempRoot root;
    const auto data = root.path() / "text.dat";
    std::ofstream(data, std::ios::binary) << "Glyphs AVAWAy gjpq, 10 pt\r\nTypography: WAVE, To, Ty.\x04";
    const auto page = root.path() / "page-%d.tif";
    std::ofstream(root.path() / "script.txt") << "color-supported " << mode << "\nstrip " << strip << "\ncolor-mode "
                                              << mode << "\noutput " << page.string()
                                              << "\nsection emulation=14 font-type=3 resolution=100 color=" << mode
                                              << " text-rgb=" << rgb << "\nfont-file " << kOutlineFont << "\ndata-file "
                                              << data.string() << "\n";
    EXPECT_EQ(hostrender::runScript(root.path()), 0);
    const std::string tif = (root.path() / "page-1.tif").string();
    const std::string colours = plat::test::CaptureShell("convert " + tif
        + " -unique-colors -depth 8 txt: | sed -n 's/.*\\(#[0-9A-F]\\{6\\}\\).*/\\1/p' | sort | tr '\\n' ' '");
    const auto mask = root.path() / "mask.gray";
    EXPECT_EQ(plat::test::RunShell("convert " + tif + " -crop 826x1169+0+0 -fill black +opaque white -colorspace gray -depth 8 gray:" + mask.string()), 0);
    std::ifstream in(mask, std::ios::binary);
    std::string ink((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (char& c : ink)
        c = c == char(0xFF) ? 0 : 1;
    if (const char* folder = std::getenv("QELPK_PAGE_PNG"); folder && strip == 256)
        plat::test::RunShell("convert " + tif + " " + folder + "/outline-colour-" + std::to_string(mode) + "-" + rgb + ".png");
    return { colours, ink };
}

// Glyphs are one-bit images in the text colour: every strip height inks the same pixels.
// Colours a mode shows whole (black, primaries, grey and RGB strips) ink every glyph pixel;
// other colours on one-bit strips are halftoned as a fill of that colour is, so they ink part
// of the glyph pixels, in the inks of the colour. Each mode and colour is a test of its own, so
// they run side by side.
struct GlyphCase {
    const char* name;
    int mode;
    const char* rgb;
    const char* colours;
    bool whole;
};
// Names the case in the test's name.
void PrintTo(const GlyphCase& c, std::ostream* out) { *out << c.name; }

class TextHostGlyphs : public ::testing::TestWithParam<GlyphCase> {};

TEST_P(TextHostGlyphs, OutlineGlyphsInkTheSamePixelsInEveryModeAndStripHeight)
{
    const GlyphCase& c = GetParam();
    const std::string reference = colouredPage(0, "0", 256).second;
    const auto glyphPixels = std::count(reference.begin(), reference.end(), 1);
    ASSERT_GT(glyphPixels, 1000);
    std::string first;
    for (int strip : { 1, 32, 256 }) {
        SCOPED_TRACE("strip " + std::to_string(strip));
        const auto [colours, ink] = colouredPage(c.mode, c.rgb, strip);
        EXPECT_EQ(colours, std::string(c.colours) + " ");
        if (c.whole) {
            EXPECT_TRUE(ink == reference);
        } else {
            ASSERT_EQ(ink.size(), reference.size());
            size_t inked = 0, outside = 0;
            for (size_t i = 0; i < ink.size(); ++i)
                inked += ink[i] == 1, outside += ink[i] == 1 && reference[i] != 1;
            EXPECT_EQ(outside, 0u);
            EXPECT_GT(inked, size_t(glyphPixels) / 4);
            EXPECT_LT(inked, size_t(glyphPixels));
        }
        if (first.empty())
            first = ink;
        EXPECT_TRUE(ink == first);
    }
}

const GlyphCase kGlyphCases[] = {
    { "Mode0Blue", 0, "0x3080c0", "#000000 #FFFFFF", false },
    { "Mode1Yellow", 1, "0xffff00", "#FFFF00 #FFFFFF", true },
    { "Mode1Blue", 1, "0x3080c0", "#000000 #0000FF #00FFFF #FFFFFF", false },
    { "Mode2Black", 2, "0", "#000000 #FFFFFF", true },
    { "Mode2Magenta", 2, "0xff00ff", "#FF00FF #FFFFFF", true },
    { "Mode3Blue", 3, "0x3080c0", "#6F6F6F #FFFFFF", true },
    { "Mode4Blue", 4, "0x3080c0", "#3080C0 #FFFFFF", true },
};
INSTANTIATE_TEST_SUITE_P(Colours, TextHostGlyphs, ::testing::ValuesIn(kGlyphCases),
    [](const ::testing::TestParamInfo<GlyphCase>& info) { return std::string(info.param.name); });

TEST(TextHost, OutlineFontCodesWithoutGlyphDrawTheAsterisk)
{
    // UTF-16 (byte-order mark at the second byte): a private-use code the font has no glyph for.
    plat::test::TempRoot a, b;
    const auto missing = pagerender::render(a, std::string("A\xfe\xff\xe0\x00\x00\x04", 7), outlineSection(kOutlineFont));
    const auto star = pagerender::render(b, std::string("A\xfe\xff\x00*\x00\x04", 7), outlineSection(kOutlineFont));
    ASSERT_EQ(missing.pages.size(), 1u);
    ASSERT_EQ(star.pages.size(), 1u);
    EXPECT_EQ(missing.pages[0].inkBox(), star.pages[0].inkBox());
}

// A font that is not there, and one that is no font, are named with their file; the bypassed
// section fails the run.
TEST(TextHost, OutlineFontThatCannotBeOpenedBypassesTheSection)
{
    plat::test::TempRoot root;
    const std::string none = (root.path() / "none.ttf").string(), broken = (root.path() / "broken.ttf").string();
    std::ofstream(broken) << "not a font at all";
    const struct {
        const std::string& file;
        std::string message;
    } cases[] = {
        { none, "message 1 Outline font: the font file " + none + " is missing or cannot be read" },
        { broken, "message 1 Outline font: the font file " + broken + " is broken or not a font (error 2)" },
    };
    for (const auto& c : cases) {
        plat::test::TempRoot out;
        const auto r = pagerender::render(out, "never drawn\x04", outlineSection(c.file));
        ASSERT_EQ(r.status, 1) << c.file;
        EXPECT_TRUE(r.pages.empty());
        // The font's message comes first: it is the reason the host gives for the section.
        const auto first = std::find_if(r.trace.begin(), r.trace.end(), [](const std::string& l) { return l.rfind("message 1 ", 0) == 0; });
        ASSERT_NE(first, r.trace.end());
        EXPECT_EQ(*first, c.message);
    }
}

} // namespace
