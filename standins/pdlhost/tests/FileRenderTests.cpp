// qelpdlrender's file form: page files rendered without a script, the language found from the
// file, a PNG preview that a person opens (compared with its golden), and what it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "../src/FileRender.h"
#include "../src/HeapSizing.h"
#include "plat/test/GoldenPicture.h"
#include "plat/test/TempRoot.h"

namespace {

namespace fs = std::filesystem;

const std::string kProgram = std::string(QEL_BIN_DIR) + "/qelpdlrender";
const std::string kFiles = std::string(QEL_SOURCE_DIR) + "/standins/pdlhost/tests/files/";
const std::string kGoldens = std::string(QEL_SOURCE_DIR) + "/standins/pdlhost/tests/golden/";

std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

class FileRender : public ::testing::Test {
protected:
    plat::test::ShellRun Run(const std::string& arguments)
    {
        return plat::test::RunShellCaptured(
            "cd " + Quote(m_root.path().string()) + " && " + kProgram + " " + arguments);
    }
    std::string Path(const char* name) const { return (m_root.path() / name).string(); }
    plat::test::TempRoot m_root;
};

// A hand-written HP-GL/2 plot (its language found from its first bytes) as a preview of 300 x 300
// pixels at most: the picture a person opens, compared with its golden (QEL_UPDATE_GOLDENS=1
// writes it). The same file as a full-size PBM and a group 4 TIFF, which netpbm and libtiff read.
TEST_F(FileRender, RendersAHandWrittenPlotToAPreview)
{
    const auto run = Run("--fit 300x300 -o frame.png " + Quote(kFiles + "frame.plt"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("frame.plt: strip 14 of 14\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("page 1 written to frame.png (212 x 300 pixels)\n"), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << "no trace unless asked: " << run.out;
    const std::string golden = kGoldens + "frame_preview.png";
    plat::test::ExpectGoldenPicture(Path("frame.png"), golden);

    ASSERT_EQ(Run("-o frame.pbm --trace frame.trace " + Quote(kFiles + "frame.plt")).status, 0);
    EXPECT_EQ(
        plat::test::CaptureShell("pnmfile " + Quote(Path("frame.pbm")) + " | cut -f2"), "PBM raw, 2480 by 3507\n");
    std::ifstream trace(Path("frame.trace"));
    std::string first;
    std::getline(trace, first);
    EXPECT_EQ(first, "section 1");
    ASSERT_EQ(Run("--resolution 150 -o frame.tif " + Quote(kFiles + "frame.plt")).status, 0);
    EXPECT_EQ(plat::test::CaptureShell("tiffinfo " + Quote(Path("frame.tif")) + " | grep -c 'CCITT Group 4'"), "1\n");
    EXPECT_EQ(plat::test::CaptureShell("tiffinfo " + Quote(Path("frame.tif")) + " | grep 'Image Width'"),
        "  Image Width: 1240 Image Length: 1753\n");
}

// The libraries of PNG previews and colour TIFF pages (Cairo, libtiff) are loaded, through the
// module beside the program, only by a run that writes such a page; the text-shaping libraries by
// none. Without the module such a page fails, named, and a PBM page is still written.
TEST_F(FileRender, LoadsTheImageLibrariesOnlyForPagesThatNeedThem)
{
    const std::string plot = Quote(kFiles + "frame.plt");
    // The libraries the loader opens (LD_DEBUG=files, on standard error) for one page.
    auto loaded = [&](const std::string& arguments) {
        return plat::test::CaptureShell("cd " + Quote(m_root.path().string()) + " && LD_DEBUG=files " + kProgram
            + " --resolution 100 " + arguments + " " + plot
            + " 2>&1 >/dev/null | grep -o "
              "'file=lib\\(cairo\\|tiff\\|pango[a-z0-9.-]*\\|harfbuzz\\|fontconfig\\)\\.so[.0-9]*' | sort -u | tr "
              "'\\n' ' '");
    };
    ASSERT_EQ(Run("--resolution 100 -o frame.pbm " + plot).status, 0);
    EXPECT_EQ(loaded("-o frame.pbm"), "");
    EXPECT_EQ(loaded("-o frame.tif"), "");
    const std::string forPng = loaded("-o frame.png");
    EXPECT_NE(forPng.find("file=libcairo.so.2 "), std::string::npos) << forPng;
    EXPECT_NE(forPng.find("file=libtiff.so.6 "), std::string::npos) << forPng;
    EXPECT_EQ(forPng.find("pango"), std::string::npos) << forPng;
    EXPECT_EQ(forPng.find("harfbuzz"), std::string::npos) << forPng;

    const fs::path alone = m_root.path() / "alone";
    fs::create_directories(alone);
    fs::copy_file(kProgram, alone / "qelpdlrender");
    const auto png = plat::test::RunShellCaptured(
        "cd " + Quote(m_root.path().string()) + " && alone/qelpdlrender --resolution 100 -o lone.png " + plot);
    EXPECT_EQ(png.status, 1);
    EXPECT_NE(png.err.find("cannot load " + (alone / "qelpdlrender_images.so").string()), std::string::npos) << png.err;
    EXPECT_NE(png.err.find("page 1 could not be written to lone.png"), std::string::npos) << png.err;
    EXPECT_FALSE(fs::exists(Path("lone.png")));
    const auto pbm = plat::test::RunShellCaptured(
        "cd " + Quote(m_root.path().string()) + " && alone/qelpdlrender --resolution 100 -o lone.pbm " + plot);
    EXPECT_EQ(pbm.status, 0) << pbm.err;
    EXPECT_EQ(plat::test::CaptureShell("pnmfile " + Quote(Path("lone.pbm")) + " | cut -f2"), "PBM raw, 826 by 1169\n");
}

// What the file form refuses, and how: the message names the word or the file at fault.
TEST_F(FileRender, RefusesWhatItCannotRender)
{
    std::ofstream(Path("random.bin"), std::ios::binary) << std::string("\x01\x9c\xff\x00\x13\x88junk", 10);
    std::ofstream(Path("empty.plt"));
    std::ofstream(Path("picture.png"), std::ios::binary) << "\x89PNG\r\n\x1a\n";
    std::ofstream(Path("notes.txt")) << "hello\n";
    ASSERT_EQ(plat::test::RunShellCaptured("cd " + Quote(m_root.path().string())
                  + " && convert -size 64x48 xc:white plain.tif && tiffcp -8 plain.tif big.tif")
                  .status,
        0);
    const std::string plot = Quote(kFiles + "frame.plt");
    const struct {
        std::string arguments;
        int status;
        const char* said;
    } rows[] = {
        { "--help", 0, "usage: qelpdlrender [options] -o PAGE.png|PAGE.tif|PAGE.pbm FILE..." },
        { "", 2, "qelpdlrender: no script given" },
        { "--bogus", 2, "unknown option --bogus" },
        { "-o p.gif " + plot, 2, "-o p.gif: the page's name ends in .png, .tif or .pbm" },
        { "--emulation pdf -o p.png " + plot, 2, "--emulation pdf: not one of" },
        { "--scale 2 -o p.png " + plot, 2, "--scale 2: a factor above 0, at most 1" },
        { "--fit 300x300 -o p.tif " + plot, 2, "--fit and --scale make a PNG preview" },
        { "--page-size B7 -o p.png " + plot, 2, "--page-size B7: A0 to A4" },
        { "--threads 17 -o p.png " + plot, 2, "--threads 17: out of range (0 to 16)" },
        { "--threads two x.script", 2, "--threads two: not a number (0 to 16)" },
        { "--heap 1000 -o p.png " + plot, 2, "--heap 1000: out of range (1048576 to 2147483647)" },
        { "--heap 4000000 x.script", 2, "--heap renders files: give -o PAGE" },
        { "--resolution 300 x.script", 2, "--resolution renders files: give -o PAGE" },
        { "-o p.png", 2, "no page file given" },
        { "-o p.png no-such.plt", 1, "qelpdlrender: cannot read no-such.plt: no such file" },
        { "-o p.png /", 1, "qelpdlrender: cannot read /: it is a folder" },
        { "-o p.png random.bin", 1, "random.bin seems to be binary data, no page language the kernel reads" },
        { "-o p.png picture.png", 1, "picture.png seems to be a PNG image" },
        { "-o p.png big.tif", 1, "TIFF: BigTIFF files (64-bit offsets) are not supported" },
        { "-o p.png empty.plt", 1, "empty.plt is empty" },
        { "-o p.png " + plot + " " + plot, 1, "page 2 not written: a PNG holds one page" },
        // Without -o the file is read as a script.
        { plot, 2,
            "frame.plt seems to be an HP-GL/2 plot, not a script of host commands (without -o the one file given "
            "is such a script); qelpdlrender -o page.png " },
        { "notes.txt", 2,
            "notes.txt: line 1: unknown command (without -o the one file given is a script of host commands; a "
            "page file is rendered by qelpdlrender -o page.png notes.txt)" },
        // The pages' folder is looked at before the rendering.
        { "-o no-such/p%d.png " + plot, 1,
            "qelpdlrender: cannot write no-such/p%d.png: the folder no-such does not exist" },
        { "-o random.bin/p.pbm " + plot, 1, "qelpdlrender: cannot write random.bin/p.pbm: random.bin is not a folder" },
        { "-o /proc/p.png " + plot, 1, "qelpdlrender: cannot write /proc/p.png: " },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.arguments);
        const auto run = Run(row.arguments);
        EXPECT_EQ(run.status, row.status) << run.err;
        EXPECT_NE((run.out + run.err).find(row.said), std::string::npos) << run.out << run.err;
        if (row.arguments.rfind("-o no-such/", 0) == 0 || row.arguments.rfind("-o random.bin/", 0) == 0
            || row.arguments.rfind("-o /proc/", 0) == 0) {
            EXPECT_EQ(run.err.find("strip"), std::string::npos) << "nothing rendered: " << run.err;
        }
    }
    // Two plots with a %d: a page each.
    ASSERT_EQ(Run("--scale 0.1 -o p%d.png " + plot + " " + plot).status, 0);
    EXPECT_TRUE(fs::exists(Path("p1.png")) && fs::exists(Path("p2.png")));
}

// --threads through both forms of the command line: one thread and several write the same page.
// A TIFF page whose image the heap cannot hold: the kernel ends the image for memory, and the
// file's data is not reported cut. Heaps about the kernel's least for this page, all short of its
// budget for interpretation and rendering (the kernel asks for 670,024 to 758,104 bytes more): a
// heap that meets it (6,620,024) holds the image in bands, and nothing fails for memory.
TEST_F(FileRender, AnImageTheHeapCannotHoldIsNotReportedCut)
{
    ASSERT_EQ(plat::test::RunShellCaptured("cd " + Quote(m_root.path().string())
                  + " && convert -size 700x900 xc: -sparse-color barycentric '0,0 red 699,0 blue 0,899 yellow' "
                    "-alpha off -depth 8 -compress none rgb.tif")
                  .status,
        0);
    int memory = 0;
    for (const char* heap : { "5850000", "5900000", "5950000" }) {
        const auto run = Run(std::string("--heap ") + heap + " -o page.pbm rgb.tif");
        SCOPED_TRACE(heap);
        EXPECT_EQ(run.err.find("the image data ends before the image"), std::string::npos) << run.err;
        memory += run.err.find("Memory failed for interpretation") != std::string::npos;
    }
    EXPECT_GE(memory, 1);
}

TEST_F(FileRender, ThreadsOptionWritesThePageOfOneThread)
{
    const std::string plot = Quote(kFiles + "frame.plt");
    for (const char* threads : { "1", "4", "0" }) {
        const auto run = Run(std::string("--threads ") + threads + " --strip 16 -o t" + threads + ".tif " + plot);
        ASSERT_EQ(run.status, 0) << run.err;
    }
    // The script form: --threads overrides the script's line.
    for (const char* name : { "one", "three" })
        std::ofstream(Path((std::string(name) + ".txt").c_str()))
            << "threads 1\nstrip 16\noutput " << name << ".tif\nsection emulation=hpgl2 pens=1\n"
            << "data-file " << kFiles << "frame.plt\n";
    ASSERT_EQ(Run("one.txt trace.txt").status, 0);
    ASSERT_EQ(Run("--threads 3 three.txt trace.txt").status, 0);
    const auto bytes = [&](const char* name) {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string one = bytes("t1.tif");
    ASSERT_GT(one.size(), 1000u);
    EXPECT_TRUE(bytes("t4.tif") == one);
    EXPECT_TRUE(bytes("t0.tif") == one);
    ASSERT_GT(bytes("one.tif").size(), 1000u);
    EXPECT_TRUE(bytes("three.tif") == bytes("one.tif"));
}

// What a plot's drawing leaves on the page, said alike by the file form and the script form: a
// drawing partly off the sheet is a warning with its share and sides, one wholly off it or a plot
// of nothing gives no page and exit 1; a skipped command is a warning on a page that is written.
TEST_F(FileRender, SaysWhatOfTheDrawingMissesThePage)
{
    const struct {
        const char* plot;
        int status;
        const char* said; // the line on standard error after "qelpdlrender: "
    } rows[] = {
        // The plot's x runs down the page from its top (leading) edge, its y across from the left.
        { "IN;PA-5000,-5000;PD-3000,-3000;PG;", 1,
            "section 1: nothing drawn: all of the drawing lies off the page (125 mm beyond the left edge, 125 mm "
            "beyond the top edge)" },
        { "IN;SP1;PA-4000,-4000;PD4000,4000;PG;", 0,
            "warning: section 1: 75% of the drawing lies off the page (100 mm beyond the left edge, 100 mm beyond the "
            "top edge)" },
        // An A4 drawing 297 mm along x lies on the default A4 page whole; one 297 mm along y is
        // 87 mm wider than the page.
        { "IN;SP1;PA0,0;PD11880,0,11880,8400,0,8400,0,0;PG;", 0, nullptr },
        { "IN;SP1;PA0,0;PD8400,0,8400,11880,0,11880,0,0;PG;", 0,
            "warning: section 1: 29% of the drawing lies off the page (87 mm beyond the right edge)" },
        { "IN;SP1;PA0,0;PD4000,4000;PG;", 0, nullptr },
        { "IN;", 1, "section 1: no page was drawn" },
        { "IN;SP1;PA100,100;PD2000,2000;CA5;PG;", 0,
            "warning: section 1: 1 command skipped: CA (byte 29: unknown command)" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.plot);
        std::ofstream(Path("plot.plt"), std::ios::binary) << row.plot;
        std::ofstream(Path("plot.script"))
            << "strip 256\noutput script%d.pbm\nsection emulation=hpgl2 resolution=300 pens=1 "
               "random-access=1\ndata-file plot.plt\n";
        fs::remove(Path("file.pbm"));
        for (const std::string form : { "-o file.pbm plot.plt", "plot.script plot.trace" }) {
            SCOPED_TRACE(form);
            const auto run = Run(form);
            EXPECT_EQ(run.status, row.status) << run.err;
            if (row.said) {
                EXPECT_NE(("\n" + run.err).find(std::string("\nqelpdlrender: ") + row.said + "\n"), std::string::npos)
                    << run.err;
            } else {
                EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;
            }
        }
        // A page only when something of the drawing lands on it.
        EXPECT_EQ(fs::exists(Path("file.pbm")), row.status == 0);
        EXPECT_EQ(fs::exists(Path("script1.pbm")), row.status == 0);
    }
}

// A CAD-like drawing of `lines` short lines (half a millimetre each) laid in passes over a ring with
// a notch cut into it, as HP-GL/2; the ring's long side runs along the plot's x (the paper's
// length).
// The bytes the kernel's "Please, adds N bytes in PDL heap" asks for in a trace: what the heap it
// was started with lacks of its budget for interpretation and rendering; 0 when the heap meets it.
long Shortfall(const std::string& trace)
{
    const std::string please = "message 1 Please, adds ";
    const size_t at = trace.find(please);
    return at == std::string::npos ? 0 : std::max(std::atol(trace.c_str() + at + please.size()), 1L);
}

std::string ManyShortLines(int lines)
{
    std::vector<std::pair<int, int>> cells;
    for (int y = 0; y < 12000; y += 40)
        for (int x = 0; x < 8400; x += 40) {
            const double dx = x - 4200, dy = y - 6000, r = std::hypot(dx, dy);
            if (r >= 1500 && r <= 3500 && !(std::abs(dx) < 800 && dy > 1500 && dy < 3100))
                cells.emplace_back(x, y);
        }
    std::string plot = "IN;SP1;PW0.25;\n";
    plot.reserve(size_t(lines) * 26 + 32);
    char line[64];
    for (int k = 0, pass = 0; k < lines; ++pass)
        for (size_t c = 0; c < cells.size() && k < lines; ++c, ++k) {
            const int x = cells[c].first + pass * 7 % 40, y = cells[c].second + pass * 13 % 40;
            std::snprintf(line, sizeof line, "PU%d,%d;PD%d,%d;\n", y, x, y + 6, x + 12);
            plot += line;
        }
    return plot + "PU;SP0;\n";
}

// A page's inked area as a 64 x 64 mask of its drawing's box (a cell is ink when a tenth of it is).
// Our pages are read turned a quarter counter-clockwise (`turn`): the plot's x to the right, as
// hp2xx draws it.
std::string InkMask(const std::string& page, const std::string& mask, bool turn = false)
{
    return plat::test::CaptureShell("convert " + page + (turn ? " -rotate -90" : "")
        + " -trim +repage -resize 64x64! -colorspace gray -threshold 90% " + mask + " 2>&1");
}

// Drawings of many vectors, the larger far more than the kernel can render at once: that page is
// rendered in partial frames, each as much as its memory holds, and both come out whole. Their
// inked area is hp2xx's, and a person opens the preview (its golden).
TEST_F(FileRender, RendersADrawingOfManyShortLinesWhole)
{
    for (const int lines : { 100000, 1000000 }) {
        SCOPED_TRACE(lines);
        std::ofstream(Path("lines.plt"), std::ios::binary) << ManyShortLines(lines);
        const auto run = Run("--resolution 75 --trace lines.trace -o lines.pbm lines.plt");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err.find("memory"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;
        std::ifstream in(Path("lines.trace"));
        const std::string trace((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(trace.find("error"), std::string::npos);
        if (lines == 1000000) {
            EXPECT_NE(trace.find(" partial box="), std::string::npos) << "one frame cannot hold the drawing";
        }
        EXPECT_EQ(
            plat::test::CaptureShell("pnmfile " + Quote(Path("lines.pbm")) + " | cut -f2"), "PBM raw, 620 by 876\n");
        ASSERT_EQ(plat::test::CaptureShell("cd " + Quote(m_root.path().string())
                      + " && hp2xx -q -m pbm -d 75 -f theirs.pbm lines.plt >/dev/null 2>&1; echo $?"),
            "0\n");
        ASSERT_EQ(InkMask(Quote(Path("lines.pbm")), Quote(Path("ours.pbm")), true), "");
        ASSERT_EQ(InkMask(Quote(Path("theirs.pbm")), Quote(Path("theirs-mask.pbm"))), "");
        // The edges of the ring differ by a few cells; a frame left out blanks hundreds.
        const std::string differ = plat::test::CaptureShell(
            "compare -metric AE " + Quote(Path("ours.pbm")) + " " + Quote(Path("theirs-mask.pbm")) + " null: 2>&1");
        EXPECT_LE(std::stol(differ), 40) << differ;
        if (lines == 100000) {
            const auto preview = Run("--fit 300x300 -o lines.png lines.plt");
            ASSERT_EQ(preview.status, 0) << preview.err;
            const std::string golden = kGoldens + "many_lines_preview.png";
            plat::test::ExpectGoldenPicture(Path("lines.png"), golden);
        }
    }
}

// The strip numbers of the progress lines "FILE: strip K of N" on standard error (not on a
// terminal), in the order shown, and the last N.
std::vector<int> ProgressStrips(const std::string& err, const std::string& file, int& total)
{
    std::vector<int> strips;
    const std::string lead = file + ": strip ";
    for (size_t at = err.find(lead); at != std::string::npos; at = err.find(lead, at + 1)) {
        int strip = 0;
        if (std::sscanf(err.c_str() + at + lead.size(), "%d of %d", &strip, &total) == 2)
            strips.push_back(strip);
    }
    return strips;
}

// A drawing the heap given holds only in several partial frames, each drawn over the earlier ones:
// its strips on several threads write the page of one thread, in as many frames, and --threads 0
// (one per core) the same. Each strip's progress line is shown once, in the page's order, however
// many frames draw it.
TEST_F(FileRender, PartialFramesOnThreadsWriteThePageOfOneThread)
{
    std::ofstream(Path("lines.plt"), std::ios::binary) << ManyShortLines(60000);
    std::string one;
    size_t frames = 0;
    for (const char* threads : { "1", "4", "0" }) {
        SCOPED_TRACE(threads);
        const std::string name = std::string("t") + threads;
        const auto run = Run(std::string("--heap 6620024 --threads ") + threads
            + " --resolution 150 --strip 64 --trace " + name + ".trace -o " + name + ".tif lines.plt");
        ASSERT_EQ(run.status, 0) << run.err;
        std::ifstream in(Path((name + ".trace").c_str()));
        const std::string trace((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(Shortfall(trace), 0);
        size_t partial = 0;
        for (size_t at = trace.find(" partial box="); at != std::string::npos; at = trace.find(" partial box=", at + 1))
            ++partial;
        EXPECT_GE(partial, 3u) << "the heap holds the drawing in too few frames";
        if (frames == 0)
            frames = partial;
        EXPECT_EQ(partial, frames);
        int total = 0;
        const std::vector<int> shown = ProgressStrips(run.err, "lines.plt", total);
        std::vector<int> each(size_t(std::max(total, 0)));
        for (size_t k = 0; k < each.size(); ++k)
            each[k] = int(k) + 1;
        EXPECT_GT(total, 1);
        EXPECT_EQ(shown, each) << run.err;
        std::ifstream page(Path((name + ".tif").c_str()), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
        if (one.empty()) {
            one = bytes;
            ASSERT_GT(one.size(), 1000u);
        } else {
            EXPECT_TRUE(bytes == one);
        }
    }
}

// A filled disc of `points` vertices, radius 75 mm about (150 mm, 105 mm), the middle of an A4
// sheet whose length runs along the plot's x: polygon mode, its points in one PD (perPd 0) or in
// PDs of perPd points, then the fill.
std::string ManyPointDisc(int points, int perPd)
{
    std::string plot = "IN;SP1;PU9000,4200;PM0;";
    char point[32];
    for (int k = 1; k < points; ++k) {
        const double a = 2 * M_PI * k / points;
        const bool first = perPd > 0 ? (k - 1) % perPd == 0 : k == 1;
        std::snprintf(point, sizeof point, "%s%d,%d", first ? (k > 1 ? ";PD" : "PD") : ",",
            int(std::lround(6000 + 3000 * std::cos(a))), int(std::lround(4200 + 3000 * std::sin(a))));
        plot += point;
    }
    return plot + ";PM2;FP;PU;SP0;\n";
}

// The inked pixels of a one-bit page.
double InkedPixels(const std::string& page)
{
    return std::stod(
        plat::test::CaptureShell("convert " + Quote(page) + " -negate -format '%[fx:mean*w*h]' info: 2>&1"));
}

// A filled disc of many points (polygon mode, then fill) is filled whole, its points in one PD or
// in many, beyond the default polygon buffer: its inked area is hp2xx's (of the disc of 3,000
// points; hp2xx does not read 20,000) and the disc's, and a person opens the page (its golden).
TEST_F(FileRender, FillsAPolygonOfManyPointsWhole)
{
    ASSERT_TRUE(std::ofstream(Path("hp2xx.plt"), std::ios::binary) << ManyPointDisc(3000, 0));
    ASSERT_EQ(plat::test::CaptureShell("cd " + Quote(m_root.path().string())
                  + " && hp2xx -q -m pbm -d 75 -f theirs.pbm hp2xx.plt >/dev/null 2>&1; echo $?"),
        "0\n");
    ASSERT_EQ(InkMask(Quote(Path("theirs.pbm")), Quote(Path("theirs-mask.pbm"))), "");
    struct Row {
        int points, perPd;
        const char* golden;
    };
    for (const Row& row : { Row { 3000, 0, "many_point_disc.png" }, Row { 20000, 100, "many_pd_disc.png" } }) {
        SCOPED_TRACE(row.points);
        ASSERT_TRUE(std::ofstream(Path("disc.plt"), std::ios::binary) << ManyPointDisc(row.points, row.perPd));
        const auto run = Run("--resolution 75 -o disc.pbm disc.plt");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err.find("warning"), std::string::npos) << run.err;
        ASSERT_EQ(InkMask(Quote(Path("disc.pbm")), Quote(Path("ours.pbm")), true), "");
        // The rims differ by a few cells; a cut fill leaves most of the disc blank.
        const std::string differ = plat::test::CaptureShell(
            "compare -metric AE " + Quote(Path("ours.pbm")) + " " + Quote(Path("theirs-mask.pbm")) + " null: 2>&1");
        EXPECT_LE(std::stol(differ), 40) << differ;
        // A radius of 75 mm at 75 dpi: the disc's inked area, to within a percent.
        const double radius = 75 / 25.4 * 75;
        EXPECT_NEAR(InkedPixels(Path("disc.pbm")), M_PI * radius * radius, 0.01 * M_PI * radius * radius);
        const auto preview = Run("--fit 300x300 -o disc.png disc.plt");
        ASSERT_EQ(preview.status, 0) << preview.err;
        const std::string golden = kGoldens + row.golden;
        plat::test::ExpectGoldenPicture(Path("disc.png"), golden);
    }
}

// A figure beyond what the reader holds. A polygon of more points than the largest polygon buffer
// (52,400) is filled from its first 52,400 points, closed by a chord, and the page is written
// with a warning; a PD of more than 32,700 values is refused, and the message names it.
TEST_F(FileRender, FiguresBeyondWhatTheReaderHoldsAreNamed)
{
    ASSERT_TRUE(std::ofstream(Path("whole.plt"), std::ios::binary) << ManyPointDisc(20000, 100));
    ASSERT_EQ(Run("--resolution 75 -o whole.pbm whole.plt").status, 0);
    ASSERT_TRUE(std::ofstream(Path("cut.plt"), std::ios::binary) << ManyPointDisc(60000, 100));
    const auto cut = Run("--resolution 75 -o cut.pbm cut.plt");
    EXPECT_EQ(cut.status, 0) << cut.err;
    EXPECT_NE(cut.err.find("page 1 written to cut.pbm"), std::string::npos) << cut.err;
    EXPECT_NE(
        cut.err.find("qelpdlrender: warning: section 1: a figure has more points than the polygon buffer holds\n"),
        std::string::npos)
        << cut.err;
    // What the chord cuts off: the segment of the last 7,601 of 60,000 steps round the disc.
    const double radius = 75 / 25.4 * 75;
    const double angle = 2 * M_PI * (60000 - 52399) / 60000;
    const double segment = radius * radius / 2 * (angle - std::sin(angle));
    EXPECT_NEAR(InkedPixels(Path("whole.pbm")) - InkedPixels(Path("cut.pbm")), segment, 0.15 * segment);

    ASSERT_TRUE(std::ofstream(Path("one.plt"), std::ios::binary) << ManyPointDisc(20000, 0));
    const auto one = Run("--resolution 75 -o one.pbm one.plt");
    EXPECT_EQ(one.status, 1);
    EXPECT_NE(one.err.find("a command holds more data than the reader keeps"), std::string::npos) << one.err;
}

// In a run of several files, a file that is not rendered and a section that fails are named by
// their file; the files after them are rendered.
TEST_F(FileRender, ARunOfFilesNamesTheFileAtFaultAndGoesOn)
{
    std::ofstream(Path("noise.bin"), std::ios::binary) << std::string("\x01\x9c\xff\x00\x13\x88junk", 10);
    std::ofstream(Path("off.plt")) << "IN;PA-5000,-5000;PD-3000,-3000;PG;";
    std::ofstream(Path("on.plt")) << "IN;SP1;PA0,0;PD4000,4000;PG;";
    std::ofstream(Path("empty.plt"));
    const auto run = Run("-o p%d.pbm noise.bin off.plt empty.plt on.plt");
    EXPECT_EQ(run.status, 1) << run.err;
    for (const char* said : { "qelpdlrender: noise.bin seems to be binary data, no page language the kernel reads",
             "qelpdlrender: empty.plt is empty", "qelpdlrender: section 1 (off.plt): nothing drawn: all of the drawing",
             "qelpdlrender: page 1 written to p1.pbm", "on.plt: strip 1 of" })
        EXPECT_NE(run.err.find(said), std::string::npos) << said << "\n" << run.err;
    EXPECT_TRUE(fs::exists(Path("p1.pbm")));
    EXPECT_FALSE(fs::exists(Path("p2.pbm")));
    // Each page of a run of files says which file it came from, in every page kind.
    std::ofstream(Path("two.plt")) << "IN;SP1;PA0,0;PD4000,4000;PG;PA0,0;PD100,4000;PG;";
    for (const char* out : { "r%d.pbm", "r%d.tif", "r.tif" }) {
        SCOPED_TRACE(out);
        const auto pages = Run(std::string("--resolution 50 -o ") + out + " on.plt two.plt");
        EXPECT_EQ(pages.status, 0) << pages.err;
        const std::string name = out;
        const auto page = [&](int n) { return name == "r.tif" ? name : "r" + std::to_string(n) + name.substr(3); };
        for (const auto& [n, file] : { std::pair { 1, "on.plt" }, { 2, "two.plt" }, { 3, "two.plt" } }) {
            const std::string said = "qelpdlrender: page " + std::to_string(n) + " written to " + page(n);
            const size_t at = pages.err.find(said);
            ASSERT_NE(at, std::string::npos) << said << "\n" << pages.err;
            const std::string line = pages.err.substr(at, pages.err.find('\n', at) - at);
            EXPECT_TRUE(line.ends_with(std::string(" from ") + file)) << line;
        }
    }
    // One file alone keeps the plain "section 1:".
    EXPECT_NE(Run("-o q.pbm off.plt").err.find("qelpdlrender: section 1: nothing drawn"), std::string::npos);
    EXPECT_NE(Run("-o q.pbm noise.bin").status, 0);
}

// Damaged, cut and padded copies of files cjpeg and tiffcp write, judged as djpeg and libtiff
// judge them: data the library rejects fails the file in its words (no page); an image whose
// every byte is there prints as the good file does, a missing JPEG end marker or bytes after the
// image with one warning; a TIFF whose directory the cut took says where it stood.
TEST_F(FileRender, DamagedCutAndPaddedFilesAsTheLibrariesJudgeThem)
{
    ASSERT_EQ(plat::test::RunShell("cd " + Quote(m_root.path().string())
                  + " && convert -size 320x240 gradient:red-blue -depth 8 picture.ppm && cjpeg -quality 90 picture.ppm"
                    " > good.jpg && convert picture.ppm -colorspace Gray -compress none grey.tif"
                    " && tiffcp -c none grey.tif good.tif"),
        0);
    const auto read = [&](const char* name) {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string jpeg = read("good.jpg"), tiff = read("good.tif");
    ASSERT_EQ(jpeg.substr(jpeg.size() - 2), "\xff\xd9");
    const std::string beforeEnd = jpeg.substr(0, jpeg.size() - 2);
    const std::string scannerPadding(1000, '\0'), textLine = "scanned by a test scanner\n";
    // libtiff writes the directory after the image data: a cut takes it.
    const std::string directory = plat::test::CaptureShell("tiffinfo " + Quote(Path("good.tif"))
        + " | sed -n 's/.*Directory at offset 0x[0-9a-f]* (\\([0-9]*\\)).*/\\1/p'");
    ASSERT_FALSE(directory.empty());
    const size_t at = std::stoul(directory);
    // Its strips' offsets stand after it, the last thing in the file (tag 273's value offset).
    const auto u16 = [&](size_t p) { return size_t(uint8_t(tiff[p])) | size_t(uint8_t(tiff[p + 1])) << 8; };
    std::string offsets;
    for (size_t e = 0; e < u16(at); ++e)
        if (const size_t entry = at + 2 + 12 * e; u16(entry) == 273)
            offsets = std::to_string(u16(entry + 8) | u16(entry + 10) << 16);
    ASSERT_FALSE(offsets.empty());
    ASSERT_GT(std::stoul(offsets), tiff.size() - 60);
    ASSERT_GT(tiff.size(), at + 200);
    struct Case {
        const char* name;
        std::string bytes;
        int status; // ours: 0 a page equal to the good file's, 1 no page
        std::string said; // on standard error (empty: no warning)
    };
    const Case cases[] = {
        { "extraneous.jpg", beforeEnd + "\x12\x34\x56\x78\x9a" + "\xff\xd9", 1,
            "qelpdlrender: section 1: JPEG: the image data is damaged (Corrupt JPEG data: 4 extraneous bytes before "
            "marker 0xd9)\n" },
        { "fill.jpg", beforeEnd + "\xff\xff\xff\xff\xd9", 0, "" },
        { "no-end.jpg", beforeEnd, 0,
            "qelpdlrender: warning: section 1: JPEG: the file ends before the image's end marker\n" },
        { "half.jpg", jpeg.substr(0, jpeg.size() / 2), 1,
            "qelpdlrender: section 1: JPEG: the image data ends before the image\n" },
        { "padded.jpg", jpeg + scannerPadding, 0,
            "qelpdlrender: warning: section 1: JPEG: 1000 bytes after the image ignored\n" },
        { "text.jpg", jpeg + textLine, 0,
            "qelpdlrender: warning: section 1: JPEG: 26 bytes after the image ignored\n" },
        { "padded.tif", tiff + scannerPadding, 0,
            "qelpdlrender: warning: section 1: TIFF: 1000 bytes after the image ignored\n" },
        { "text.tif", tiff + textLine, 0,
            "qelpdlrender: warning: section 1: TIFF: 26 bytes after the image ignored\n" },
        { "cut-directory.tif", tiff.substr(0, at + 20), 1,
            "qelpdlrender: section 1: TIFF: the file is cut off: its directory at offset " + std::to_string(at)
                + " cannot be read\n" },
        { "cut-offsets.tif", tiff.substr(0, tiff.size() - 60), 1,
            "qelpdlrender: section 1: TIFF: the file is cut off: its strip offsets at offset " + offsets
                + " cannot be read\n" },
    };
    ASSERT_EQ(Run("-o good-jpg.pbm good.jpg").status, 0);
    ASSERT_EQ(Run("-o good-tif.pbm good.tif").status, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        const bool isJpeg = name.ends_with(".jpg");
        std::ofstream(Path(c.name), std::ios::binary) << c.bytes;
        // The library's verdict: djpeg's status and words, or libtiff's reading of the directory.
        if (isJpeg) {
            const auto djpeg
                = plat::test::RunShellCaptured("djpeg " + Quote(Path(c.name)) + " > " + Quote(Path("dj.ppm")));
            if (c.status == 1 && name != "half.jpg") {
                EXPECT_EQ(djpeg.status, 2);
                EXPECT_NE(c.said.find("(" + djpeg.err.substr(0, djpeg.err.find('\n')) + ")"), std::string::npos)
                    << djpeg.err;
            } else if (name == "no-end.jpg") {
                EXPECT_EQ(djpeg.err, "Premature end of JPEG file\n");
                // Every image byte is there: djpeg's picture is the good file's.
                EXPECT_EQ(
                    plat::test::RunShell("djpeg " + Quote(Path("good.jpg")) + " | cmp -s - " + Quote(Path("dj.ppm"))),
                    0);
            } else if (c.status == 0) {
                EXPECT_EQ(djpeg.status, 0) << djpeg.err;
            }
        } else {
            const auto info = plat::test::RunShellCaptured("tiffinfo -D " + Quote(Path(c.name)) + " > /dev/null");
            if (name == "cut-directory.tif") {
                EXPECT_NE(info.err.find("Failed to read directory at offset " + std::to_string(at)), std::string::npos)
                    << info.err;
            } else if (name == "cut-offsets.tif") {
                EXPECT_NE(info.err.find("IO error during reading of \"StripOffsets\""), std::string::npos) << info.err;
            } else {
                EXPECT_EQ(info.status, 0) << info.err;
            }
        }
        fs::remove(Path("page.pbm"));
        const auto run = Run("-o page.pbm " + Quote(Path(c.name)));
        EXPECT_EQ(run.status, c.status) << run.err;
        std::string said;
        for (size_t at = 0, end; (end = run.err.find('\n', at)) != std::string::npos; at = end + 1) {
            const std::string line = run.err.substr(at, end + 1 - at);
            if (line.find(": strip ") == std::string::npos && line.find("page 1 written") == std::string::npos)
                said += line;
        }
        EXPECT_EQ(said, c.said);
        if (c.status == 0) {
            EXPECT_EQ(read("page.pbm"), read(isJpeg ? "good-jpg.pbm" : "good-tif.pbm"));
        } else {
            EXPECT_FALSE(fs::exists(Path("page.pbm")));
        }
    }
}

// A PBM or PNG page is as wide as the page, as its TIFF is, not as the strips (whole words of 32
// pixels): a line drawn past the right edge (plotter y, across the page) ends at the page's edge.
TEST_F(FileRender, PagesAreThePagesWidthNotTheStrips)
{
    std::ofstream(Path("wide.plt")) << "IN;SP1;PA4000,0;PD4000,12000;PG;";
    for (const char* resolution : { "100", "300" }) {
        SCOPED_TRACE(resolution);
        const std::string options = std::string("--resolution ") + resolution + " -o ";
        ASSERT_EQ(Run(options + "w.tif wide.plt").status, 0);
        ASSERT_EQ(Run(options + "w.pbm wide.plt").status, 0);
        ASSERT_EQ(Run(options + "w.png wide.plt").status, 0);
        const std::string tiff = plat::test::CaptureShell(
            "tiffinfo " + Quote(Path("w.tif")) + " | sed -n 's/.*Image Width: \\([0-9]*\\).*/\\1/p'");
        ASSERT_FALSE(tiff.empty());
        EXPECT_EQ(plat::test::CaptureShell("pnmfile " + Quote(Path("w.pbm")) + " | sed 's/.*, \\([0-9]*\\) by.*/\\1/'"),
            tiff);
        EXPECT_EQ(plat::test::CaptureShell("identify -format '%w\\n' " + Quote(Path("w.png"))), tiff);
        // The line's last pixel is the page's last column.
        EXPECT_EQ(
            plat::test::CaptureShell("pamcut -left -1 " + Quote(Path("w.pbm")) + " | pamsumm -min -brief"), "0\n");
    }
}

// A plot's line attributes reach the page: a 6 mm pen with butt ends and mitered joins (LA) ends
// flush at its end point and turns a square outer corner, where round ends and joins would ink
// before the end and cut the corner. The preview is compared with its golden
// (QEL_UPDATE_GOLDENS=1 writes it). The plot's x runs down the page from its top edge, y across.
TEST_F(FileRender, APlotsLineEndsAndJoinsReachThePage)
{
    std::ofstream(Path("ends.plt"))
        << "IN;SP1;PW6;LA1,1,2,1,3,10;PU1000,400;PD1000,1400;PU1000,1800;PD1000,2600,300,2600;PU;PG;";
    const std::string options = "--resolution 100 --page-size 80x40 -o ";
    ASSERT_EQ(Run(options + "ends.pbm ends.plt").status, 0);
    // Left, top, width, height in pixels; the line's centre row is 98, its start at column 39.4, the
    // corner at column 256.
    const struct {
        const char* what;
        int left, top, width, height;
        const char* ink; // pamsumm -min: 0 some ink, 1 none
    } rows[] = {
        { "before the butt end", 30, 95, 7, 6, "1\n" },
        { "the line's body", 60, 92, 10, 12, "0\n" },
        { "the mitered corner's tip", 265, 107, 2, 2, "0\n" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string cut = "pamcut -left " + std::to_string(row.left) + " -top " + std::to_string(row.top)
            + " -width " + std::to_string(row.width) + " -height " + std::to_string(row.height) + " "
            + Quote(Path("ends.pbm"));
        EXPECT_EQ(plat::test::CaptureShell(cut + " | pamsumm -min -brief"), row.ink);
        if (std::string(row.ink) == "0\n") {
            EXPECT_EQ(plat::test::CaptureShell(cut + " | pamsumm -max -brief"), "0\n") << "all ink";
        }
    }
    ASSERT_EQ(Run(options + "ends.png ends.plt").status, 0);
    const std::string golden = kGoldens + "line_ends_preview.png";
    plat::test::ExpectGoldenPicture(Path("ends.png"), golden);
}

// A grey picture of `width` x `height` (a smooth shading) as a PGM file.
void WriteGreyPgm(const std::string& path, int width, int height)
{
    std::ofstream out(path, std::ios::binary);
    out << "P5 " << width << " " << height << " 255\n";
    std::string row(std::size_t(width), '\0');
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            row[std::size_t(x)] = char(uint8_t(
                std::lround(128 + 70 * std::sin(x / 97.0) * std::cos(y / 131.0) + 40 * std::sin((x + y) / 611.0))));
        out.write(row.data(), std::streamsize(row.size()));
    }
}

// An uncompressed grey TIFF page (A3 at 300 dpi, its directory after the image as tiffcp writes
// it) is drawn in one frame: the kernel's heap holds its screened bands, so no strip is drawn twice
// over the band store. In the default heap alone it takes two frames, and the page is the same.
TEST_F(FileRender, AGreyTiffPageIsDrawnInOneFrame)
{
    WriteGreyPgm(Path("grey.pgm"), 3508, 4961);
    ASSERT_EQ(plat::test::RunShell("cd " + Quote(m_root.path().string())
                  + " && pnmtotiff -none -xresolution 300 -yresolution 300 grey.pgm > plain.tif 2>/dev/null"
                    " && tiffcp -c none -r 8 plain.tif grey.tif"),
        0);
    auto frames = [&](const std::string& trace) {
        std::ifstream in(Path(trace.c_str()));
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> kinds;
        for (std::size_t at = text.find("schedule "); at != std::string::npos; at = text.find("schedule ", at + 1))
            kinds.push_back(text.substr(at, text.find(" box=", at) - at));
        return kinds;
    };
    const auto run = Run("--trace one.trace -o one.tif grey.tif");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(frames("one.trace"), std::vector<std::string> { "schedule 1 final" });
    const auto small = Run("--heap 8274316 --trace two.trace -o two.tif grey.tif");
    ASSERT_EQ(small.status, 0) << small.err;
    EXPECT_EQ(frames("two.trace"), (std::vector<std::string> { "schedule 1 partial", "schedule 2 final" }));
    EXPECT_EQ(plat::test::RunShell("cmp -s " + Quote(Path("one.tif")) + " " + Quote(Path("two.tif"))), 0);
}

// The first image of TIFF files libtiff's tools wrote, in either byte order and with the
// directory before or after the image, as the heap is sized by it; what is no classic TIFF, or
// cut before its directory, gives nothing.
TEST_F(FileRender, TheFirstTiffImageIsReadFromItsDirectory)
{
    WriteGreyPgm(Path("grey.pgm"), 300, 200);
    ASSERT_EQ(plat::test::RunShell("cd " + Quote(m_root.path().string())
                  + " && pnmtotiff -none grey.pgm > plain.tif 2>/dev/null && pgmtopbm -threshold grey.pgm"
                    " | pnmtotiff -g4 > g4.tif 2>/dev/null && tiffcp -c none plain.tif last.tif"
                    " && tiffcp -B -c lzw plain.tif big-endian.tif && tiffcp -8 plain.tif bigtiff.tif"
                    " && head -c 3000 last.tif > cut.tif"),
        0);
    struct Row {
        const char* file;
        bool found;
        uint32_t samples, bits;
        int64_t screenedBands, contoneBands;
    };
    const Row rows[] = {
        { "plain.tif", true, 1, 8, 38 * 200, 300 * 200 },
        { "last.tif", true, 1, 8, 38 * 200, 300 * 200 },
        { "big-endian.tif", true, 1, 8, 38 * 200, 300 * 200 },
        { "g4.tif", true, 1, 1, 38 * 200, 38 * 200 },
        { "bigtiff.tif", false, 0, 0, 0, 0 },
        { "cut.tif", false, 0, 0, 0, 0 },
        { "grey.pgm", false, 0, 0, 0, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        std::ifstream in(Path(row.file), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        pdlhost::TiffImage image;
        const bool found = pdlhost::tiffFirstImage(
            [&bytes](uint64_t offset, void* to, std::size_t size) -> std::size_t {
                if (offset >= bytes.size())
                    return 0;
                const std::size_t n = std::min<std::size_t>(size, bytes.size() - std::size_t(offset));
                std::memcpy(to, bytes.data() + offset, n);
                return n;
            },
            image);
        ASSERT_EQ(found, row.found);
        if (!found)
            continue;
        EXPECT_EQ(image.width, 300u);
        EXPECT_EQ(image.height, 200u);
        EXPECT_EQ(image.samples, row.samples);
        EXPECT_EQ(image.bits, row.bits);
        EXPECT_EQ(pdlhost::tiffBandBytes(image, true), row.screenedBands);
        EXPECT_EQ(pdlhost::tiffBandBytes(image, false), row.contoneBands);
    }
}

// On a terminal (a pseudo-terminal of script(1)) the strips are one line written over in place; on a
// pipe a line each.
TEST_F(FileRender, StripProgressUpdatesInPlaceOnATerminal)
{
    const std::string plot = Quote(kFiles + "frame.plt");
    const std::string terminal = plat::test::CaptureShell("cd " + Quote(m_root.path().string()) + " && script -qec "
        + Quote(kProgram + " -o t.pbm " + plot) + " /dev/null");
    EXPECT_NE(terminal.find("frame.plt: strip 2 of 14\rqelpdlrender: "), std::string::npos) << terminal;
    EXPECT_EQ(terminal.find("strip 1 of 14\r\n"), std::string::npos) << terminal;
    EXPECT_NE(terminal.find("strip 14 of 14\r\nqelpdlrender: page 1 written"), std::string::npos) << terminal;
    const auto piped = Run("-o p.pbm " + plot);
    EXPECT_NE(piped.err.find("frame.plt: strip 1 of 14\nqelpdlrender: "), std::string::npos) << piped.err;
}

// The preview's pixels are the share of ink in their boxes, a row for each row of its height.
TEST(FileRenderScale, GreyIsTheShareOfInk)
{
    // 16 x 2: the left byte of each row all ink, the right one every other pixel.
    const std::vector<std::uint8_t> bits { 0xFF, 0xAA, 0xFF, 0xAA };
    const struct {
        double scale;
        int width, height;
        std::vector<std::uint8_t> pixels;
    } rows[] = {
        { 1.0, 16, 2, {} },
        { 0.5, 8, 1, { 0, 0, 0, 0, 128, 128, 128, 128 } },
        { 0.125, 2, 1, { 0, 128 } },
        { 0.01, 1, 1, { 64 } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.scale);
        const auto size = pdlhost::PreviewSizeOf(16, 2, row.scale);
        EXPECT_EQ(size.width, row.width);
        EXPECT_EQ(size.height, row.height);
        std::vector<std::uint8_t> pixels;
        ASSERT_TRUE(pdlhost::ScaleDown(bits, 16, 2, row.scale, 0, [&](const std::uint8_t* made) {
            pixels.insert(pixels.end(), made, made + size.width);
            return true;
        }));
        ASSERT_EQ(pixels.size(), std::size_t(size.width) * std::size_t(size.height)) << "a row for each of the height";
        if (!row.pixels.empty()) {
            EXPECT_EQ(pixels, row.pixels);
        } else {
            EXPECT_EQ(pixels[0], 0) << "ink is black";
        }
    }
    // A row that is not taken (its file cannot grow) ends the preview there.
    int made = 0;
    EXPECT_FALSE(pdlhost::ScaleDown(bits, 16, 2, 1.0, 0, [&](const std::uint8_t*) {
        ++made;
        return false;
    }));
    EXPECT_EQ(made, 1);
}

TEST(FileRenderScale, PageSizes)
{
    int width = 0, length = 0;
    EXPECT_TRUE(pdlhost::ParsePageSize("A0", width, length));
    EXPECT_EQ(width * 10000 + length, 841 * 10000 + 1189);
    EXPECT_TRUE(pdlhost::ParsePageSize("594x420", width, length));
    EXPECT_EQ(width * 10000 + length, 594 * 10000 + 420);
    for (const char* wrong : { "A5", "594", "x420", "594x", "0x420", "1.5x3", "594x420mm" })
        EXPECT_FALSE(pdlhost::ParsePageSize(wrong, width, length)) << wrong;
}

} // namespace
