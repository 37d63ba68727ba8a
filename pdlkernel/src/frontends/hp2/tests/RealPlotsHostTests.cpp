// Plots that programs nobody here wrote produce (hp2xx's test plots, gnuplot's hpgl and pcl5
// terminals, plotutils' graph and pic2plot), rendered by qelpdlrender in a process of its own and
// compared with hp2xx's rendering of the same file: the exit status, the warnings that name the
// commands the kernel skipped, and the share of each ink set within one pixel of the other at the
// best shift (hp2xx crops its picture to the drawing). Pages of text are compared by where their
// lines of labels stand, since every program draws its own stroke font. Then the reproducers of
// what such files showed, one row each.
#include "InkBitmap.h"
#include "plat/test/TempRoot.h"
#include "support/HostRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kPlots = "/usr/share/doc/hp2xx/hp-tests";

using inkmap::Bitmap;
using inkmap::Box;
using inkmap::inkBox;
using inkmap::readPbm;

// The ink grown by one pixel every way.
Bitmap dilated(const Bitmap& b)
{
    Bitmap d = b;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (!b.at(x, y))
                for (int dy = -1; dy <= 1 && !d.ink[size_t(y) * size_t(b.width) + size_t(x)]; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (b.at(x + dx, y + dy)) {
                            d.ink[size_t(y) * size_t(b.width) + size_t(x)] = 1;
                            break;
                        }
    return d;
}

// The bitmap turned a quarter, counter-clockwise or clockwise.
Bitmap turned(const Bitmap& b, bool counterClockwise)
{
    Bitmap t;
    t.width = b.height, t.height = b.width;
    t.ink.assign(b.ink.size(), 0);
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const int tx = counterClockwise ? y : b.height - 1 - y, ty = counterClockwise ? b.width - 1 - x : x;
            t.ink[size_t(ty) * size_t(t.width) + size_t(tx)] = b.at(x, y);
        }
    return t;
}

// The inked pixels, as (x, y) pairs.
std::vector<std::pair<int, int>> inkPixels(const Bitmap& b)
{
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (b.at(x, y))
                out.emplace_back(x, y);
    return out;
}

// The share of the ink pixels that lie on b's (grown) ink when pixel (x, y) stands on b's
// (x + dx, y + dy).
double shareOn(const std::vector<std::pair<int, int>>& ink, const Bitmap& bGrown, int dx, int dy)
{
    size_t on = 0;
    for (const auto& [x, y] : ink)
        on += bGrown.at(x + dx, y + dy);
    return ink.empty() ? 0.0 : double(on) / double(ink.size());
}

// The smaller of the two shares (ours on theirs, theirs on ours) at the best shift near the one
// that lays the ink boxes' corners on each other.
double overlap(const Bitmap& ours, const Bitmap& theirs)
{
    const Box a = inkBox(ours), b = inkBox(theirs);
    if (a.empty() || b.empty())
        return 0.0;
    const Bitmap oursGrown = dilated(ours), theirsGrown = dilated(theirs);
    const auto oursInk = inkPixels(ours), theirsInk = inkPixels(theirs);
    double best = 0;
    for (int corner = 0; corner < 2; ++corner) {
        // hp2xx's picture is the drawing's box: its lower left or its upper left corner on ours.
        const int baseX = b.x0 - a.x0, baseY = corner == 0 ? b.y1 - a.y1 : b.y0 - a.y0;
        for (int sy = -3; sy <= 3; ++sy)
            for (int sx = -3; sx <= 3; ++sx) {
                const int dx = baseX + sx, dy = baseY + sy;
                best = std::max(best,
                    std::min(shareOn(oursInk, theirsGrown, dx, dy), shareOn(theirsInk, oursGrown, -dx, -dy)));
            }
    }
    return best;
}

// The lines of labels on a page of text: runs of inked rows apart by more than a few blank ones,
// each with its extent across, relative to the page's ink box.
struct Band {
    int y0, y1, x0, x1;
};

std::vector<Band> bands(const Bitmap& b)
{
    const Box box = inkBox(b);
    std::vector<Band> out;
    int blank = 1 << 30;
    for (int y = box.y0; y <= box.y1 + 1; ++y) {
        int x0 = 1 << 30, x1 = -1;
        for (int x = box.x0; x <= box.x1 && y <= box.y1; ++x)
            if (b.at(x, y))
                x0 = std::min(x0, x), x1 = std::max(x1, x);
        if (x1 < 0) {
            ++blank;
            continue;
        }
        if (blank > 3 || out.empty())
            out.push_back(Band { y - box.y0, y - box.y0, x0 - box.x0, x1 - box.x0 });
        Band& last = out.back();
        last.y1 = y - box.y0, last.x0 = std::min(last.x0, x0 - box.x0), last.x1 = std::max(last.x1, x1 - box.x0);
        blank = 0;
    }
    return out;
}

std::string readText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// kInk: true size; kFit: hp2xx's picture fitted to our drawing's box (a plot scaled to the
// plotter's default P1 and P2, which hp2xx places on a sheet of its own); kLabels: the lines of
// labels; kNone: the warnings and a drawn page only; kBlank: no page (all the drawing follows a
// command the kernel skips).
enum class Compare { kInk, kFit, kLabels, kNone, kBlank };

struct Plot {
    const char* file; // in hp2xx's test plots, or made at test time
    const char* section; // the section's keys
    // The commands named in the warning line ("" no warning), each as "NAME (byte".
    std::vector<const char*> skipped;
    Compare compare;
    double bound; // the smaller share of ink within one pixel of the other's at the best shift
    // hp2xx draws the plot unturned whatever its plot size or rotation says: ours is compared
    // turned a quarter either way.
    bool turn { false };
};

// A plot is named by its file in test listings.
void PrintTo(const Plot& p, std::ostream* os) { *os << p.file << ' ' << p.section; }

class RealPlots : public ::testing::Test {
protected:
    // Renders `data` as one section at 100 dpi; `status` the exit status, `errors` standard error.
    void renderOurs(const std::string& data, const std::string& keys, int& status, std::string& errors)
    {
        for (int n = 1; fs::remove(root.path() / ("page-" + std::to_string(n) + ".pbm")); ++n) { }
        hostrender::renderSection(root.path(), "plot.bin", data, keys + " resolution=100", status);
        errors = readText(root.path() / "stderr.txt");
    }

    // hp2xx's rendering of the plot at 100 dpi: true size, or fitted to `fit` (pixels) when given.
    Bitmap renderTheirs(const fs::path& plot, const Box* fit)
    {
        const fs::path out = root.path() / "theirs.pbm";
        fs::remove(out);
        std::string size = "-t";
        if (fit) {
            char mm[64];
            std::snprintf(mm, sizeof mm, "-w %.2f -h %.2f", (fit->x1 - fit->x0 + 1) * 0.254, (fit->y1 - fit->y0 + 1) * 0.254);
            size = mm;
        }
        // A plot in colour comes as PPM: every colour but white is ink.
        plat::test::RunShell("hp2xx -q " + size + " -m pbm -d 100 -D 100 -f " + out.string() + " " + plot.string()
            + " >/dev/null 2>&1 && convert " + out.string() + " -colorspace Gray -threshold 99% " + out.string());
        return readPbm(out);
    }

    // Checks one plot whose bytes are `data` (also in the file `plot`, for hp2xx).
    void check(const Plot& p, const std::string& data, const fs::path& plot)
    {
        SCOPED_TRACE(p.file);
        int status = -1;
        std::string errors;
        renderOurs(data, p.section, status, errors);
        // The plots are drawn at their own size: one larger than the default page is partly off
        // it, which is a warning of its own.
        std::string kept;
        std::istringstream lines(errors);
        for (std::string line; std::getline(lines, line);)
            if (line.find(" of the drawing lies off the page") == std::string::npos)
                kept += line + "\n";
        errors = kept;
        if (p.compare == Compare::kBlank) {
            // Nothing but pen moves reaches the page: no page, and the section fails.
            EXPECT_EQ(status, 1) << errors;
            EXPECT_NE(errors.find("qelpdlrender: section 1: no page was drawn"), std::string::npos) << errors;
            return;
        }
        EXPECT_EQ(status, 0) << errors;
        // A failure line starts "qelpdlrender: section"; warnings "qelpdlrender: warning:".
        EXPECT_EQ(errors.find("qelpdlrender: section"), std::string::npos) << errors;
        if (p.skipped.empty()) {
            EXPECT_EQ(errors, "");
        } else {
            EXPECT_EQ(errors.rfind("qelpdlrender: warning: section 1: ", 0), 0u) << errors;
            for (const char* name : p.skipped)
                EXPECT_NE(errors.find(std::string(" ") + name + " (byte "), std::string::npos) << name << "\n" << errors;
        }
        const Bitmap page = inkmap::asRead(readPbm(root.path() / "page-1.pbm"));
        ASSERT_GT(page.width, 0);
        ASSERT_GT(page.count(), 0u) << "a blank page";
        if (p.compare == Compare::kNone)
            return;
        double share = 0;
        for (int turn = p.turn ? 1 : 0; turn <= (p.turn ? 2 : 0); ++turn) {
            const Bitmap ours = turn == 0 ? page : turned(page, turn == 1);
            const Box drawn = inkBox(ours);
            const Bitmap theirs = renderTheirs(plot, p.compare == Compare::kFit ? &drawn : nullptr);
            ASSERT_GT(theirs.count(), 0u);
            if (p.compare == Compare::kLabels) {
                expectSameLabels(ours, theirs);
                return;
            }
            share = std::max(share, overlap(ours, theirs));
        }
        std::printf("%s %s %d: %.3f\n", p.file, p.section, int(p.compare), share);
        EXPECT_GE(share, p.bound);
    }

    // The same lines of labels, each where hp2xx has it within a third of its height.
    static void expectSameLabels(const Bitmap& ours, const Bitmap& theirs)
    {
        const std::vector<Band> a = bands(ours), b = bands(theirs);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
            const int slack = std::max(3, (b[i].y1 - b[i].y0) / 3);
            EXPECT_NEAR(a[i].y0, b[i].y0, slack) << "line " << i;
            EXPECT_NEAR(a[i].y1, b[i].y1, slack) << "line " << i;
            EXPECT_NEAR(a[i].x0, b[i].x0, slack) << "line " << i;
        }
    }

    plat::test::TempRoot root;
};

// hp2xx's test plots, a row each.
const std::vector<Plot>& Hp2xxPlots()
{
    // HP-GL/2 reads them all, with the file's pens and line attributes.
    const char* const k = "emulation=hpgl2 pens=1 line-attributes=1";
    const char* const a3 = "emulation=hpgl2 pens=1 line-attributes=1 width=420 length=297";
    // An A4 sheet across the paper: 210 mm along the plot's x and 297 mm along its y, for plots
    // whose y runs past 210 mm.
    const char* const wide = "emulation=hpgl2 pens=1 line-attributes=1 width=297 length=210";
    static const std::vector<Plot> plots = {
        // Plot sizes and rotations: hp2xx turns the plot its own way (its turned rows compare ours
        // turned a quarter).
        { "286x192.5_lh.hpg", k, {}, Compare::kInk, 0.65 },
        { "286x192.5_lq.hpg", k, {}, Compare::kInk, 0.9 },
        { "286x192.5_qh.hpg", k, {}, Compare::kInk, 0.93, true },
        { "286x192.5_qh2.hpg", k, {}, Compare::kInk, 0.9, true },
        { "286x192.5_qq.hpg", wide, {}, Compare::kInk, 0.93, true },
        { "acad.hp", k, {}, Compare::kInk, 0.95 },
        // Scaled to P1 and P2 without IP, anisotropic: hp2xx draws its circles as ellipses, and what
        // lies left of x 0 is off the sheet here.
        { "arcs.hp", k, {}, Compare::kFit, 0.03 },
        // Labels from the origin whose lines run down below the sheet, which hp2xx keeps.
        { "ascii.hp", k, {}, Compare::kNone, 0 },
        { "at.hpg", k, {}, Compare::kInk, 0.95 },
        // "PD:" is refused (a colon is no separator): the curve after it is drawn with the pen up.
        { "bz.hp", k, { "PD" }, Compare::kBlank, 0 },
        // Labels without a terminator, read to the end of the data as one label.
        { "char7.hp", k, { "CS" }, Compare::kNone, 0 },
        { "charsets.hp", k, { "CS" }, Compare::kNone, 0 },
        { "charsize.hp", k, {}, Compare::kInk, 0.83 },
        { "ci.hp", k, { "NC", "EW" }, Compare::kInk, 0.8 },
        // Plots about (0, 0): what lies left of and below the sheet's corner is off the sheet here,
        // while hp2xx crops to the whole drawing.
        { "colors.hp", k, {}, Compare::kInk, 0.05 },
        // Labels placed by CP, LO and carriage returns in a stroke font of another shape.
        { "cp.hp", a3, { "XT", "BL" }, Compare::kInk, 0.2 },
        { "di.hp", k, {}, Compare::kLabels, 0 },
        { "dt.plt", k, { "TH" }, Compare::kLabels, 0 },
        // Labels in the four directions of DV, in a stroke font of another shape.
        { "dv.hpg", k, {}, Compare::kInk, 0.12 },
        { "ew.hpg", k, {}, Compare::kInk, 0.95 },
        // Eight of its stars are filled with FP1 (nonzero winding): their centres are ink here and
        // paper in hp2xx, which fills every polygon even-odd.
        { "fill.plt", k, {}, Compare::kInk, 0.83 },
        { "fwedges.plt", k, { "RA" }, Compare::kInk, 0.65 },
        { "inter.hp", k, { "CA" }, Compare::kInk, 0.79 },
        { "iw.hp", k, {}, Compare::kInk, 0.58 },
        { "la.hp", k, {}, Compare::kInk, 0.9 },
        // Label origins about points near (0, 0), partly off the sheet; two pages (SP0 ends one).
        { "lo.hp", k, {}, Compare::kInk, 0.13 },
        { "lt.hp", k, {}, Compare::kInk, 0.89 },
        { "miter.hp", k, {}, Compare::kInk, 0.94 },
        { "mycolors.hp", k, {}, Compare::kInk, 0.1 }, // about (0, 0) as colors.hp
        // Its first label has no terminator: the rest of the file is its text.
        { "pages.hp", k, {}, Compare::kNone, 0 },
        { "pw.hpg", k, {}, Compare::kInk, 0.56 },
        { "spectrum.plt", wide, { "XC" }, Compare::kInk, 0.87 },
        { "symbols.hp", k, {}, Compare::kLabels, 0 },
        { "thick.hp", k, { "QU", "RA" }, Compare::kInk, 0.04 }, // about (0, 0) as colors.hp
        { "ul.hp", k, {}, Compare::kInk, 0.8 },
        { "win_1.hp", k, { "CA" }, Compare::kInk, 0.91 },
    };
    return plots;
}

TEST(RealPlotsTable, EveryPlotThePackageShipsHasItsRow)
{
    std::set<std::string> listed;
    for (const Plot& p : Hp2xxPlots())
        listed.insert(p.file);
    for (const auto& entry : fs::directory_iterator(kPlots)) {
        std::string name = entry.path().filename().string();
        if (name.ends_with(".gz"))
            name.resize(name.size() - 3);
        if (name.ends_with(".eps") || name == "readme")
            continue;
        EXPECT_TRUE(listed.count(name)) << name;
    }
}

class Hp2xxTestPlot : public RealPlots, public ::testing::WithParamInterface<Plot> { };

TEST_P(Hp2xxTestPlot, RendersAsHp2xxDoes)
{
    const Plot& p = GetParam();
    const fs::path plain = fs::path(kPlots) / p.file, packed = fs::path(kPlots) / (std::string(p.file) + ".gz");
    const fs::path copy = root.path() / p.file;
    if (fs::exists(packed)) {
        ASSERT_EQ(plat::test::RunShell("gzip -dc " + packed.string() + " > " + copy.string()), 0);
    } else
        fs::copy_file(plain, copy, fs::copy_options::overwrite_existing);
    check(p, readText(copy), copy);
}

// A test per plot, named after its file.
INSTANTIATE_TEST_SUITE_P(
    RealPlots, Hp2xxTestPlot, ::testing::ValuesIn(Hp2xxPlots()), [](const ::testing::TestParamInfo<Plot>& info) {
        std::string name;
        for (const char* c = info.param.file; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST_F(RealPlots, GnuplotAndPlotutilsFiles)
{
    // A small data file and a picture, plotted by the programs at test time.
    std::ofstream(root.path() / "data.txt") << "0 0\n1 1\n2 4\n3 9\n4 16\n5 25\n6 36\n";
    std::ofstream(root.path() / "picture.pic") << ".PS\nbox \"in\"; arrow; circle \"kernel\"; arrow; box \"page\"\n.PE\n";
    const std::string dir = root.path().string();
    const std::string plot = "plot \\\"" + dir + "/data.txt\\\" with linespoints, x*x/2 with lines";
    ASSERT_EQ(plat::test::RunShell("gnuplot -e \"set terminal hpgl; set output '" + dir + "/gnuplot.hpgl'; " + plot + "\""), 0);
    ASSERT_EQ(plat::test::RunShell("gnuplot -e \"set terminal pcl5; set output '" + dir + "/gnuplot.pcl'; " + plot + "\""), 0);
    ASSERT_EQ(plat::test::RunShell("graph -T hpgl < " + dir + "/data.txt > " + dir + "/graph.hpgl"), 0);
    ASSERT_EQ(plat::test::RunShell("pic2plot -T hpgl " + dir + "/picture.pic > " + dir + "/pic2plot.hpgl"), 0);
    const Plot plots[] = {
        // gnuplot's pen-plotter escapes, in both emulations. Its plot is scaled to P1 and P2, the
        // media's corners: on a sheet 210 mm long and 297 mm wide, x runs 210 mm as on hp2xx's.
        { "gnuplot.hpgl", "emulation=hpgl width=297 length=210", {}, Compare::kFit, 0.45 },
        { "gnuplot.hpgl", "emulation=hpgl2 width=297 length=210", {}, Compare::kFit, 0.95 },
        // PCL 5: a typeface the kernel has no strokes for is refused; the labels keep the one set.
        { "gnuplot.pcl", "emulation=hpgl2", { "SD" }, Compare::kNone, 0 },
        // plotutils' plots (a plot size of their length): read along the paper they lie as hp2xx
        // draws them.
        { "graph.hpgl", "emulation=hpgl2 pens=1 line-attributes=1", {}, Compare::kInk, 0.58 },
        { "pic2plot.hpgl", "emulation=hpgl2 pens=1 line-attributes=1", {}, Compare::kInk, 0.6 },
    };
    for (const Plot& p : plots) {
        const fs::path file = root.path() / p.file;
        check(p, readText(file), file);
    }
}

// Whether any ink lies in the rectangle of plotter units (x0, y0)-(x1, y1) of the page as read
// (inkmap::asRead: x to the right, y up from the lower edge), at 100 dpi (10.16 plotter units a
// pixel).
bool inkIn(const Bitmap& page, int x0, int y0, int x1, int y1)
{
    const auto px = [](int u) { return int(u / 10.16); };
    for (int y = px(y0); y <= px(y1); ++y)
        for (int x = px(x0); x <= px(x1); ++x)
            if (page.at(x, page.height - 1 - y))
                return true;
    return false;
}

TEST_F(RealPlots, WhatTheirFilesShowed)
{
    const std::string escapes = "\x1b.Y\x1b.I81;;17:\x1b.N;19:\x1b.M500:IN;SP1;PA100,100;PD2000,100;\x1b.Z";
    const std::string none;
    struct Row {
        const char* what;
        const char* section;
        std::string data;
        std::string errors; // standard error, exactly
        std::function<void(const Bitmap&)> check; // page 1
    } rows[] = {
        { "the input window clips", "emulation=hpgl2",
            "IN;PS4000,4000;IW1000,1000,3000,3000;SP1;PU0,2000;PD4000,2000;PU2000,0;PD2000,4000;PG;", none,
            [](const Bitmap& page) {
                EXPECT_TRUE(inkIn(page, 1100, 1900, 2900, 2100));
                EXPECT_FALSE(inkIn(page, 0, 0, 4000, 900));
                EXPECT_FALSE(inkIn(page, 3100, 0, 4000, 4000));
                EXPECT_FALSE(inkIn(page, 0, 3100, 4000, 4000));
                EXPECT_FALSE(inkIn(page, 0, 0, 900, 4000));
            } },
        { "a plot size clears the clip of an input window given before it", "emulation=hpgl2",
            "IN;IW1000,1000,3000,3000;PS4000,4000;SP1;PU0,2000;PD4000,2000;PU;IW1000,1000,3000,3000;PU0,1000;"
            "PD4000,3000;PG;",
            none,
            [](const Bitmap& page) {
                EXPECT_TRUE(inkIn(page, 100, 1900, 900, 2100)); // the line after PS, left of the window
                EXPECT_TRUE(inkIn(page, 3100, 1900, 3900, 2100));
                EXPECT_TRUE(inkIn(page, 2700, 2300, 2900, 2500)); // the diagonal inside the new window
                EXPECT_FALSE(inkIn(page, 3200, 2550, 3900, 3000)); // and cut by it on either side
                EXPECT_FALSE(inkIn(page, 0, 1000, 800, 1450));
            } },
        { "an open path in polygon mode is edged without its closing side", "emulation=hpgl2",
            "IN;PS4000,4000;SP1;PA500,500;PM0;PD;PA3500,3500,3500,500;PU;PM2;EP;PG;", none,
            [](const Bitmap& page) {
                EXPECT_TRUE(inkIn(page, 1900, 1900, 2100, 2100)); // the diagonal
                EXPECT_TRUE(inkIn(page, 3400, 1900, 3600, 2100)); // the upright side
                EXPECT_FALSE(inkIn(page, 1000, 300, 3000, 700)); // no side from the last point back
            } },
        { "a drawing before any SP draws with pen 1", "emulation=hpgl2", "IN;PS4000,4000;PU0,2000;PD4000,2000;", none,
            [](const Bitmap& page) { EXPECT_TRUE(inkIn(page, 1000, 1900, 3000, 2100)); } },
        { "a plot that neither resets nor selects a pen draws with pen 1", "emulation=hpgl", "PU100,2000;PD4000,2000;",
            none, [](const Bitmap& page) { EXPECT_TRUE(inkIn(page, 1000, 1900, 3000, 2100)); } },
        { "an HP-GL page is the section's sheet", "emulation=hpgl width=420 length=297",
            "IN;SP1;PU400,100;PD400,16000;", none,
            [](const Bitmap& page) {
                EXPECT_EQ(page.height, 1653); // 420 mm across the paper, not A4's 210
                EXPECT_TRUE(inkIn(page, 300, 15000, 500, 15800));
            } },
        { "device-control escapes in HP-GL/2", "emulation=hpgl2", escapes, none,
            [](const Bitmap& page) { EXPECT_TRUE(inkIn(page, 200, 0, 1900, 200)); } },
        { "device-control escapes in HP-GL", "emulation=hpgl", escapes, none,
            [](const Bitmap& page) { EXPECT_TRUE(inkIn(page, 200, 0, 1900, 200)); } },
        { "the PBM page is as wide as the image", "emulation=hpgl2", "IN;PS4000,4000;SP1;PA0,0;PD4000,4000;", none,
            [](const Bitmap& page) { EXPECT_EQ(page.width, 394); } }, // 100 mm; the strips are 416 wide
        { "an unknown command is a warning", "emulation=hpgl2", "IN;SP1;CA5;PA0,0;PD1000,1000;",
            "qelpdlrender: warning: section 1: 1 command skipped: CA (byte 7: unknown command)\n",
            [](const Bitmap& page) { EXPECT_TRUE(inkIn(page, 400, 400, 600, 600)); } },
        { "each warning names where its command begins", "emulation=hpgl2",
            "IN;SP1;CA5;SD1,277,2,1,4,12.0,5,0,6,0,7,4148;PA1000,1000;LBAB\x03",
            "qelpdlrender: warning: section 1: 2 commands skipped: CA (byte 7: unknown command), SD (byte 11: a value "
            "is out of range)\n",
            [](const Bitmap& page) { EXPECT_TRUE(inkIn(page, 1000, 1000, 2000, 1500)); } },
        { "a typeface the kernel lacks is refused and the label keeps the typeface set", "emulation=hpgl2",
            "IN;SD1,277,2,1,4,12.0,5,0,6,0,7,4148;SP1;PA1000,1000;LBAB\x03",
            "qelpdlrender: warning: section 1: 1 command skipped: SD (byte 3: a value is out of range)\n",
            [](const Bitmap& page) { EXPECT_TRUE(inkIn(page, 1000, 1000, 2000, 1500)); } },
        { "a label the data ends inside is drawn, and the cut said", "emulation=hpgl2", "IN;SP1;PA1000,1000;LBAB",
            "qelpdlrender: warning: section 1: the file ends inside LB (byte 19)\n",
            [](const Bitmap& page) { EXPECT_TRUE(inkIn(page, 1000, 1000, 2000, 1500)); } },
        { "a line the data end inside is drawn to its last whole point, and the cut said", "emulation=hpgl2",
            "IN;SP1;PA1000,1000;PD3000,1000,3000,25",
            "qelpdlrender: warning: section 1: the file ends inside PD (byte 19)\n",
            [](const Bitmap& page) { EXPECT_TRUE(inkIn(page, 1500, 900, 2500, 1100)); } },
        { "a plot whose last command lacks only its terminator is whole", "emulation=hpgl2",
            "IN;SP1;PA1000,1000;PD3000,1000\nSP0\n", none,
            [](const Bitmap& page) { EXPECT_TRUE(inkIn(page, 1500, 900, 2500, 1100)); } },
        { "unknown commands one after the other are each named", "emulation=hpgl2",
            "IN;SP1;ZZ1;YY2;PA1000,1000;PD3000,1000;",
            "qelpdlrender: warning: section 1: 2 commands skipped: ZZ (byte 7: unknown command), YY (byte 11: unknown "
            "command)\n",
            [](const Bitmap& page) { EXPECT_TRUE(inkIn(page, 1500, 900, 2500, 1100)); } },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        int status = -1;
        std::string errors;
        renderOurs(r.data, r.section, status, errors);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(errors, r.errors);
        const Bitmap page = inkmap::asRead(readPbm(root.path() / "page-1.pbm"));
        ASSERT_GT(page.width, 0);
        r.check(page);
    }
}

TEST_F(RealPlots, SpZeroEndsAPageAndTheNextOneIsDrawn)
{
    // HP-GL's SP0 ends the page in hand; what follows is the next page, of the same sheet.
    int status = -1;
    std::string errors;
    renderOurs("IN;SP1;PA100,100;PD1000,100;SP0;SP1;PU100,1000;PD1000,1000;", "emulation=hpgl", status, errors);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(errors, "");
    const Bitmap first = inkmap::asRead(readPbm(root.path() / "page-1.pbm")),
                 second = inkmap::asRead(readPbm(root.path() / "page-2.pbm"));
    ASSERT_EQ(second.width, first.width);
    EXPECT_TRUE(inkIn(first, 200, 0, 900, 200));
    EXPECT_TRUE(inkIn(second, 200, 900, 900, 1100));
    EXPECT_FALSE(inkIn(second, 200, 0, 900, 200));
}

} // namespace
