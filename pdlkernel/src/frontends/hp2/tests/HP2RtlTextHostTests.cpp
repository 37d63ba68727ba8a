// Text printed in RTL with a downloaded bitmap font, through the kernel library in the stand-in
// host (qelpdlrender), read back with ImageMagick. Pages are 100 dpi RGB and the font is made at
// 100 dpi, so one dot is one pixel; positions are in 1/300 inch (escape * p X and Y).
#include "plat/test/TempRoot.h"
#include "support/HostRender.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

void put16(std::string& s, size_t at, int v)
{
    s[at] = static_cast<char>((v >> 8) & 0xFF);
    s[at + 1] = static_cast<char>(v & 0xFF);
}

std::string withData(const std::string& command, const std::string& data)
{
    return "\x1b" + command + std::to_string(data.size()) + "W" + data;
}

// Font header, format 20 at 100 x 100 dpi, cell 10 dots high, pitch 10 dots.
std::string fontHeader()
{
    std::string h(68, '\0');
    put16(h, 0, 68);
    h[2] = 20;
    put16(h, 10, 10);
    put16(h, 16, 40);
    put16(h, 64, 100);
    put16(h, 66, 100);
    return h;
}

// A character of 8 x 8 dots standing on the baseline (top 8), advancing 10 dots.
std::string character(const std::string& rows)
{
    std::string d(16, '\0');
    d[0] = 4, d[2] = 14, d[3] = 1;
    put16(d, 8, 8);
    put16(d, 10, 8);
    put16(d, 12, 8);
    put16(d, 14, 40);
    return d + rows;
}

// Font 7 with 'H' (two posts and a bar) and 'I' (a post between two bars).
std::string downloadFont()
{
    return "\x1b*c7D" + withData(")s", fontHeader()) + "\x1b*c72E"
        + withData("(s", character(std::string("\x81\x81\x81\xFF\xFF\x81\x81\x81", 8))) + "\x1b*c73E"
        + withData("(s", character(std::string("\xFF\x18\x18\x18\x18\x18\x18\xFF", 8)));
}

class HP2RtlText : public ::testing::Test {
protected:
    // Renders an RTL job (after IN and the font download) into page-1.tif; exit status 1 when
    // nothing prints (no page).
    void render(const std::string& rtl, int status = 0)
    {
        std::filesystem::remove(file("page-1.tif"));
        const std::string name = file("page.plt");
        std::ofstream(name, std::ios::binary) << "IN;SP1;\x1b%0A" + downloadFont() + rtl + "\x1b%0B";
        std::ofstream(file("script.txt")) << "color-supported 4\nstrip 100\ncolor-mode 4\noutput " << file("page-%d.tif")
                                          << "\nsection emulation=5 resolution=100 pens=1 color=4\ndata-file " << name << "\n";
        ASSERT_EQ(hostrender::runScript(root.path()), status);
    }
    std::string file(const std::string& name) const { return (root.path() / name).string(); }
    std::string pixel(int x, int y) const { return hostrender::pixel(file("page-1.tif"), x, y); }
    // The inked part of the page as "WxH+X+Y".
    std::string ink() const
    {
        return plat::test::CaptureShell("convert " + file("page-1.tif") + " -trim -format '%wx%h%X%Y' info: 2>/dev/null");
    }

    plat::test::TempRoot root;
};

// Bytes in RTL after escape * c D print in that font at the cursor: the character's top-left dot
// `top` rows above the cursor's row, the cursor moving on by the character's advance; escape & p X
// prints its data bytes the same way.
TEST_F(HP2RtlText, CharactersPrintAtTheCursorAndAdvanceIt)
{
    const std::string black = "0,0,0", white = "255,255,255";
    // The cursor at column 100, row 100: 'H' fills columns 100-107 of rows 92-99, 'I' 110-117.
    render("\x1b*p300x300Y\x1b*c7DHI");
    EXPECT_EQ(ink(), "18x8+100+92");
    struct Probe {
        int x, y;
        const std::string& colour;
    } probes[] = {
        { 100, 92, black }, { 107, 92, black }, { 103, 92, white }, { 103, 95, black }, { 103, 97, white },
        { 110, 92, black }, { 113, 94, black }, { 111, 94, white }, { 117, 99, black }, { 108, 95, white },
    };
    for (const Probe& p : probes)
        EXPECT_EQ(pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
    // The data of escape & p X: the same characters, the same place.
    const std::string fromBytes = ink();
    render("\x1b*p300x300Y\x1b*c7D\x1b&p2XHI");
    EXPECT_EQ(ink(), fromBytes);
    // A code the font lacks moves on by the font's pitch; a blank between sequences is skipped.
    render("\x1b*p300x300Y\x1b*c7DHJ I");
    EXPECT_EQ(ink(), "28x8+100+92");
    EXPECT_EQ(pixel(120, 92), black);
    // Without a downloaded font of that number nothing prints; escape ( X names another.
    render("\x1b*p300x300Y\x1b*c8DHI", 1);
    EXPECT_FALSE(std::filesystem::exists(file("page-1.tif")));
    render("\x1b*p300x300Y\x1b(7X\x1b*c8DHI");
    EXPECT_EQ(ink(), "18x8+100+92");
}

// Escape * v P hands the colour of the current colour index to the printing: later characters take
// it, earlier ones keep theirs; escape E gives the pen's colour back.
TEST_F(HP2RtlText, ColourOfTheIndexAtEscapeVPColoursTheCharacters)
{
    // Simple colour 3: entry 1 red, 4 blue.
    render("\x1b*r3U\x1b*p300x300Y\x1b*c7DH\x1b*v1S\x1b*vPH\x1b*v4SH\x1b*vPH");
    EXPECT_EQ(pixel(100, 92), "0,0,0");
    EXPECT_EQ(pixel(110, 92), "255,0,0");
    // Choosing an index alone changes nothing until escape * v P.
    EXPECT_EQ(pixel(120, 92), "255,0,0");
    EXPECT_EQ(pixel(130, 92), "0,0,255");
    render("\x1b*r3U\x1b*v1S\x1b*vP\x1b" "E\x1b%0A" + downloadFont() + "\x1b*p300x300Y\x1b*c7DH");
    EXPECT_EQ(pixel(100, 92), "0,0,0");
    // The pen keeps its own colour for what HP-GL/2 draws afterwards: its line, plotter x 1,016 to
    // 2,032 at y 1,016, runs down rows 100 to 200 of column 100.
    render("\x1b*r3U\x1b*v1S\x1b*vP\x1b*p300x300Y\x1b*c7DH\x1b%0BPA1016,1016;PD2032,1016;\x1b%0A");
    EXPECT_EQ(pixel(100, 92), "255,0,0");
    EXPECT_EQ(pixel(100, 150), "0,0,0");
}

// What a person sees: a line of text in two colours, against the golden (QEL_UPDATE_GOLDENS=1
// writes it).
TEST_F(HP2RtlText, PrintedLineMatchesTheGolden)
{
    render("\x1b*r3U\x1b*p300x300Y\x1b*c7DHIH\x1b*v1S\x1b*vPIHI\x1b*p300x360YI H");
    const std::string png = file("text.png");
    ASSERT_EQ(plat::test::RunShell("convert " + file("page-1.tif") + " -crop 80x40+90+80 +repage " + png), 0);
    const std::string golden = std::string(QEL_SOURCE_DIR) + "/pdlkernel/src/frontends/hp2/tests/golden/rtl-text.png";
    if (const char* update = std::getenv("QEL_UPDATE_GOLDENS"); update && std::string(update) == "1") {
        std::ifstream in(png, std::ios::binary);
        std::ofstream(golden, std::ios::binary) << in.rdbuf();
        GTEST_SKIP() << "golden written";
    }
    EXPECT_EQ(plat::test::CaptureShell("compare -metric AE '" + png + "' '" + golden + "' null: 2>&1"), "0")
        << "pixels differ from the golden (kept in " << png << ")";
}

} // namespace
