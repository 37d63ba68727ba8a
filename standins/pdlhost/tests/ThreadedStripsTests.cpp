// Pages whose strips are rendered on several threads against the same pages rendered strip after
// strip on one, pages of one frame and of partial frames: the files written are the same bytes,
// group 4 TIFF and PBM, and the TIFF decodes (libtiff) to the PBM page. Short strips, so fills,
// wide pens and text cross many strip edges.
#include "pdlhost/ScriptedHost.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kJob = "\x1b%-12345X@PJL JOB\n@PJL ENTER LANGUAGE=HPGL2\n\x1b"
                         "E\x1b%0B";
const std::string kEnd = "PG;\x1b%-12345X@PJL EOJ\n";

// The bytes the kernel's "Please, adds N bytes in PDL heap" asks for in a trace: what the heap it
// was started with lacks of its budget for interpretation and rendering; 0 when the heap meets it.
long shortfall(const std::vector<std::string>& trace)
{
    const std::string please = "message 1 Please, adds ";
    for (const std::string& line : trace)
        if (line.rfind(please, 0) == 0)
            return std::max(std::atol(line.c_str() + please.size()), 1L);
    return 0;
}

std::string cadLines()
{
    std::string s = "IN;";
    for (int i = 0; i < 300; ++i) {
        const int x = 300 + (i * 733) % 7400, y = 300 + (i * 389) % 10200;
        s += "SP" + std::to_string(1 + i % 8) + ";PW" + std::to_string(0.1 + (i % 9) * 0.15).substr(0, 4) + ";PU"
            + std::to_string(x) + "," + std::to_string(y) + ";PD" + std::to_string(x + 900) + ","
            + std::to_string(y + 40) + "," + std::to_string(x + 500) + "," + std::to_string(y + 1300) + ";";
        if (i % 7 == 0)
            s += "CI" + std::to_string(150 + i % 400) + ";";
        if (i % 11 == 0)
            s += "EA" + std::to_string(x + 600) + "," + std::to_string(y + 800) + ";";
    }
    return s + "SP1;PW1.5;LA1,4,2,1;PU500,500;PD7000,9000,500,9500,7200,800;";
}

std::string manyCadLines(int times)
{
    std::string s;
    for (int k = 0; k < times; ++k)
        s += cadLines();
    return s;
}

std::string fills()
{
    // Polygons taller than many strips (even-odd and nonzero), hatched and cross-hatched
    // rectangles, a wedge and a star.
    return "IN;SP1;PU1000,1000;PM0;PD6000,1500,7000,9000,2500,10000,1200,4000;PM1;PU3000,3000;"
           "PD5000,3000,5000,7000,3000,7000;PM2;FP0;"
           "PU1500,2000;PM0;PD6500,2500,4000,9500;PM2;FP1;"
           "SP3;FT3,80,30;PU200,200;RA2500,3000;FT4,120,45;PU4500,6000;RA7500,10500;"
           "SP2;FT1;PU4000,5000;WG2500,20,140;"
           "SP4;PU2000,8000;PM0;PD6000,8600,2500,10600,4000,7000,5500,10600,2000,8000;PM2;FP0;EP;";
}

std::string rasterOps()
{
    // Opaque and merged fills over each other under several raster operations.
    std::string s = "IN;TR0;";
    const int ops[] = { 252, 6, 136, 238, 102, 168 };
    for (int k = 0; k < 6; ++k) {
        const int x = 500 + k * 1100;
        s += "SP" + std::to_string(1 + k % 7) + ";MC1," + std::to_string(ops[k]) + ";PU" + std::to_string(x) + ",500;RA"
            + std::to_string(x + 1500) + ",9000;MC0;SP1;FT3,60,45;PU" + std::to_string(x + 300) + ",2000;RA"
            + std::to_string(x + 1200) + ",7000;FT1;";
    }
    return s;
}

std::string text()
{
    return "IN;SP1;SD1,21,2,1,4,40,5,0,6,3,7,5;PU600,9000;LBThreads render strips\x03;DI0,1;PU6000,600;"
           "SI1.2,1.8;LBStrips down the page\x03;DI1,1;PU1500,1500;SI0.6,0.9;LBAt 45 degrees\x03;";
}

std::string rtlRaster()
{
    std::string image;
    for (int y = 0; y < 300; ++y) {
        std::string row(20, '\0');
        for (int x = 0; x < 160; ++x)
            if ((x * 3 + y * 5) % 17 < 6)
                row[size_t(x / 8)] = char(row[size_t(x / 8)] | (0x80 >> (x % 8)));
        image += "\x1b*b20W" + row;
    }
    return "IN;SP1;PA400,400;PD7000,400,7000,9000,400,400;PU;CI1500;\x1b%0A\x1b*t100R\x1b*r160S\x1b*r300T"
           "\x1b*p100x200Y\x1b*r1A\x1b*b0M"
        + image + "\x1b*rC\x1b%0BSP1;PA900,5000;PD6000,9500;";
}

struct Case {
    const char* name;
    std::string body;
    std::string script; // lines before the section
    std::string section; // keys of the section
    bool parallel; // the frame's strips go to several threads
    bool tiff { true }; // also a group 4 TIFF (colour strips would make an RGB one)
    int frames { 1 }; // the page's frames (partial ones in a heap too small for the drawing)
    int strip { 7 }; // lines a strip
};

class ThreadedStrips : public ::testing::Test {
protected:
    // Renders the case with `threads` threads to NAME-tN.tif and NAME-tN-1.pbm; answers the frames
    // rendered on several threads, -1 when the run failed.
    int render(const Case& c, int threads)
    {
        const fs::path data = root.path() / (std::string(c.name) + ".plt");
        std::ofstream(data, std::ios::binary) << kJob + c.body + kEnd;
        int parallel = 0;
        for (const char* kind : { ".tif", "-%d.pbm" }) {
            if (!c.tiff && kind[1] == 't')
                continue;
            const std::string out = std::string(c.name) + "-t" + std::to_string(threads) + kind;
            const std::string text = c.script + "threads " + std::to_string(threads) + "\nstrip "
                + std::to_string(c.strip) + "\noutput " + (root.path() / out).string()
                + "\nsection emulation=5 resolution=150 pens=1 " + c.section + "\ndata-file " + data.string() + "\n";
            pdlhost::Script script;
            std::string error;
            if (!pdlhost::parseScript(text, root.path().string(), script, error)) {
                ADD_FAILURE() << error;
                return -1;
            }
            pdlhost::ScriptedHost host(std::move(script));
            host.run();
            EXPECT_EQ(shortfall(host.trace()), 0) << c.name;
            if (!host.failures().empty()) {
                ADD_FAILURE() << c.name << ": " << host.failures().front();
                return -1;
            }
            parallel += host.framesOnThreads();
        }
        return parallel;
    }
    std::string bytes(const std::string& name) const
    {
        std::ifstream in(root.path() / name, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::string shell(const std::string& command) const
    {
        return plat::test::CaptureShell("cd " + root.path().string() + " && " + command + " 2>&1");
    }

    plat::test::TempRoot root;
};

TEST_F(ThreadedStrips, PagesAreTheBytesOfOneThread)
{
    const Case cases[] = {
        { "cad", cadLines(), "", "", true },
        { "fills", fills(), "", "", true },
        { "rops", rasterOps(), "", "", true },
        { "text", text(), "", "", true },
        { "colour", fills() + rasterOps(), "color-supported 2\ncolor-mode 2\n", "", true, false },
        { "rotated", cadLines() + fills(), "transform rotation=1 auto_shift=1\n", "", true },
        // A drawing its heap holds in partial frames: each frame's strips drawn over the earlier
        // frames' on several threads, in one colour and in four planes.
        { "partial", fills() + manyCadLines(10), "heap 6620024\n", "", true, true, 3 },
        { "partial-colour", fills() + manyCadLines(10), "heap 6650640\ncolor-supported 2\ncolor-mode 2\n", "", true,
            false, 3 },
        // Strips of one line and of two: a group 4 strip whose every line, or whose one line below
        // its first, is coded apart from the strip above.
        { "one-line", cadLines() + fills(), "", "", true, true, 1, 1 },
        { "two-line", cadLines() + fills(), "", "", true, true, 1, 2 },
        // Image bands are drawn strip after strip on the kernel's thread.
        { "rtl", rtlRaster(), "", "", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(render(c, 1), 0);
        const std::string tif = bytes(std::string(c.name) + "-t1.tif"), pbm = bytes(std::string(c.name) + "-t1-1.pbm");
        ASSERT_TRUE(!c.tiff || tif.size() > 1000u);
        // A page with ink on it.
        ASSERT_NE(
            pbm.find_first_not_of(std::string(1, '\0'), pbm.find('\n', pbm.find('\n') + 1) + 1), std::string::npos);
        for (int threads : { 3, 4 }) {
            // Each frame of the page, per output kind, on several threads, or none.
            EXPECT_EQ(render(c, threads), c.parallel ? (c.tiff ? 2 : 1) * c.frames : 0) << threads;
            EXPECT_TRUE(bytes(std::string(c.name) + "-t" + std::to_string(threads) + ".tif") == tif) << threads;
            EXPECT_TRUE(bytes(std::string(c.name) + "-t" + std::to_string(threads) + "-1.pbm") == pbm) << threads;
        }
    }
}

TEST_F(ThreadedStrips, GroupFourPageDecodesToThePbmPage)
{
    // The strips coded on their threads and joined at bit offsets decode (libtiff) to the page.
    const Case c { "joined", cadLines() + fills() + text(), "", "", true };
    ASSERT_EQ(render(c, 4), 2);
    const std::string info = shell("tiffinfo -D joined-t4.tif");
    EXPECT_EQ(info.find("rror"), std::string::npos) << info;
    EXPECT_NE(info.find("Compression Scheme: CCITT Group 4"), std::string::npos) << info;
    const std::string width
        = shell("tiffinfo joined-t4.tif | sed -n 's/.*Image Width: \\([0-9]*\\).*/\\1/p' | tr -d '\\n'");
    ASSERT_FALSE(width.empty());
    const std::string made = shell("tifftopnm joined-t4.tif > plain.pbm && pamcut -width " + width
        + " joined-t4-1.pbm > ref.pbm && cmp plain.pbm ref.pbm && echo same");
    EXPECT_NE(made.find("same"), std::string::npos) << made;
}

TEST_F(ThreadedStrips, RingOfStripsIsMadeOncePerPage)
{
    // A page in three frames on four threads, then the same page again: the strip buffers
    // are made for the first frame of each page and taken on by its later frames, and the second
    // page makes them again (the first page's last frame gave them back). A renderer's strip
    // waiting to be written holds its codes and last line, not its planes: the buffers are one a
    // renderer, not one for every strip in flight.
    const fs::path data = root.path() / "ring.plt";
    std::ofstream(data, std::ios::binary) << kJob + fills() + manyCadLines(10) + kEnd;
    struct Run {
        int pages, framesOnThreads, slots;
    };
    auto run = [&](int pages) -> Run {
        std::string text = "heap 6620024\nthreads 4\nstrip 7\noutput " + (root.path() / "ring.tif").string() + "\n";
        for (int p = 0; p < pages; ++p)
            text += "section emulation=5 resolution=150 pens=1\ndata-file " + data.string() + "\n";
        pdlhost::Script script;
        std::string error;
        EXPECT_TRUE(pdlhost::parseScript(text, root.path().string(), script, error)) << error;
        pdlhost::ScriptedHost host(std::move(script));
        host.run();
        EXPECT_TRUE(host.failures().empty()) << (host.failures().empty() ? "" : host.failures().front());
        EXPECT_EQ(shortfall(host.trace()), 0);
        return { host.pagesWritten(), host.framesOnThreads(), host.stripSlotsMade() };
    };
    const Run one = run(1);
    ASSERT_EQ(one.pages, 1);
    ASSERT_EQ(one.framesOnThreads, 3);
    // One strip buffer a renderer at most, each made once for the page's three frames.
    EXPECT_GE(one.slots, 2);
    EXPECT_LE(one.slots, 4);
    const Run two = run(2);
    ASSERT_EQ(two.pages, 2);
    ASSERT_EQ(two.framesOnThreads, 2 * one.framesOnThreads);
    EXPECT_EQ(two.slots, 2 * one.slots);
}

// A run of the scripted host on one page of `body` (HP-GL/2 at 150 dpi, strips of 7 lines) with
// `threads` threads and the script's `lines` before the section: its trace, failures, pages
// and frames.
struct HostRun {
    std::vector<std::string> trace, failures;
    int pages { 0 }, framesOnThreads { 0 }, framesAhead { 0 }, partial { 0 };
    std::string page; // the page file's bytes
};

HostRun runHost(const fs::path& dir, const std::string& body, int threads, const std::string& lines,
    const std::string& section = "", int strip = 7)
{
    const fs::path data = dir / "page.plt", out = dir / ("page-t" + std::to_string(threads) + ".tif");
    std::ofstream(data, std::ios::binary) << kJob + body + kEnd;
    fs::remove(out);
    const std::string text = lines + "threads " + std::to_string(threads) + "\nstrip " + std::to_string(strip)
        + "\noutput " + out.string() + "\nsection emulation=5 resolution=150 pens=1 " + section + "\ndata-file "
        + data.string() + "\n";
    pdlhost::Script script;
    std::string error;
    EXPECT_TRUE(pdlhost::parseScript(text, dir.string(), script, error)) << error;
    pdlhost::ScriptedHost host(std::move(script));
    host.run();
    HostRun r;
    r.trace = host.trace(), r.failures = host.failures();
    r.pages = host.pagesWritten(), r.framesOnThreads = host.framesOnThreads();
    r.framesAhead = host.framesRenderedAhead();
    for (const std::string& line : r.trace)
        r.partial += line.find(" partial box=") != std::string::npos ? 1 : 0;
    std::ifstream in(out, std::ios::binary);
    r.page = std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return r;
}

// `count` small circles within 25 mm in eight pens, the thinnest: each a path of many points that
// inks a few pixels.
std::string smallCircles(int count)
{
    std::string s = "IN;PW0;";
    for (int i = 0; i < count; ++i)
        s += "SP" + std::to_string(1 + i % 8) + ";PU" + std::to_string(40 + (i * 733) % 800) + ","
            + std::to_string(40 + (i * 389) % 800) + ";CI" + std::to_string(4 + i % 5) + ";";
    return s;
}

// The run of `body` stopped by the section's `section` keys (an abort or an exit after some
// blocks) on four threads against the same on one: the same pages, failures and page file, and
// every frame the kernel asked to be secured was. Answers the frames that were rendering on the
// threads when the host stopped the section.
int stopsAsOnOneThread(
    const fs::path& dir, const std::string& body, const std::string& lines, const std::string& section)
{
    const HostRun one = runHost(dir, body, 1, lines, section);
    const HostRun four = runHost(dir, body, 4, lines, section);
    EXPECT_EQ(shortfall(one.trace), 0);
    EXPECT_EQ(shortfall(four.trace), 0);
    EXPECT_EQ(four.pages, one.pages);
    EXPECT_EQ(four.failures, one.failures);
    EXPECT_EQ(four.page, one.page);
    int asked = 0, secured = 0, inFlight = 0;
    // The frame rendering when the host stops the section is secured before the kernel ends the
    // section or offers another frame: the kernel waits for it after an abort or an exit too.
    std::string rendering;
    for (const std::string& line : four.trace) {
        asked += line.rfind("secure ", 0) == 0 ? 1 : 0;
        secured += line.rfind("secured ", 0) == 0 ? 1 : 0;
        if (line.rfind("frame ", 0) == 0 && line.find(" renders since block ") != std::string::npos) {
            ++inFlight;
            rendering = line.substr(6, line.find(' ', 6) - 6);
        } else if (!rendering.empty()
            && (line == "secured " + rendering || line.rfind("secured " + rendering + " ", 0) == 0)) {
            rendering.clear();
        } else if (!rendering.empty()) {
            EXPECT_FALSE(line == "aborted" || line == "end of section" || line.rfind("schedule ", 0) == 0)
                << "\"" << line << "\" while frame " << rendering << " renders";
        }
    }
    EXPECT_TRUE(rendering.empty()) << "frame " << rendering << " never secured";
    EXPECT_EQ(secured, asked);
    return inFlight;
}

TEST_F(ThreadedStrips, PartialFramesRenderWhileTheKernelReadsOn)
{
    // The default heap, a drawing whose paths one frame holds on one thread. On four threads each
    // partial frame renders while the kernel reads and interprets the next (it read blocks
    // meanwhile), each frame within three quarters of the paths so that the two hold half as much
    // again as one: the page goes out in more frames, the same bytes, each frame secured before
    // the next is offered.
    const std::string body = manyCadLines(60);
    const HostRun one = runHost(root.path(), body, 1, "");
    ASSERT_TRUE(one.failures.empty()) << one.failures.front();
    EXPECT_EQ(one.framesAhead, 0);
    ASSERT_GT(one.page.size(), 1000u);
    const HostRun four = runHost(root.path(), body, 4, "");
    ASSERT_TRUE(four.failures.empty()) << four.failures.front();
    EXPECT_EQ(four.pages, 1);
    EXPECT_GT(four.partial, one.partial);
    EXPECT_EQ(four.framesOnThreads, four.partial + 1);
    EXPECT_EQ(four.framesAhead, four.partial);
    EXPECT_TRUE(four.page == one.page);
    int offered = 0, secured = 0;
    for (const std::string& line : four.trace) {
        if (line.rfind("schedule ", 0) == 0) {
            EXPECT_EQ(offered, secured) << line;
            ++offered;
        }
        secured += line.rfind("secured ", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(secured, offered);
}

TEST_F(ThreadedStrips, AboveSixHundredDpiTheDefaultHeapHoldsTheNextFrameBesideTheOneInFlight)
{
    // A drawing at 1200 dpi, whose frames' paths take twice those at 600: in the default heap on
    // four threads the kernel reads on while each partial frame renders, as at 600 dpi (the heap
    // grows by what a frame's paths grow by), the same bytes as on one thread.
    // A heap given by the script is the heap: no room beside the frame in flight, so the kernel
    // waits for each frame before it reads on.
    const std::string body = smallCircles(26000);
    const std::string section = "resolution=1200 width=40 length=40";
    const HostRun one = runHost(root.path(), body, 1, "", section, 32);
    ASSERT_TRUE(one.failures.empty()) << one.failures.front();
    EXPECT_EQ(one.framesAhead, 0);
    ASSERT_GT(one.page.size(), 1000u);
    const HostRun four = runHost(root.path(), body, 4, "", section, 32);
    ASSERT_TRUE(four.failures.empty()) << four.failures.front();
    EXPECT_GE(four.partial, 2);
    EXPECT_EQ(four.framesAhead, four.partial);
    EXPECT_TRUE(four.page == one.page);
    const HostRun given = runHost(root.path(), body, 4, "heap 19635200\n", section, 32);
    ASSERT_TRUE(given.failures.empty()) << given.failures.front();
    EXPECT_LT(given.framesAhead, given.partial);
    EXPECT_TRUE(given.page == one.page);
}

TEST_F(ThreadedStrips, AHeapThatHoldsOneFrameRendersItBeforeReadingOn)
{
    // A heap whose display-list partition the first partial frame fills: the next frame has no
    // room beside it, so the kernel waits for each frame before it reads on, as on one thread.
    const std::string body = fills() + manyCadLines(10);
    const HostRun one = runHost(root.path(), body, 1, "heap 6620024\n");
    ASSERT_TRUE(one.failures.empty()) << one.failures.front();
    EXPECT_EQ(shortfall(one.trace), 0);
    ASSERT_GE(one.partial, 2);
    const HostRun four = runHost(root.path(), body, 4, "heap 6620024\n");
    ASSERT_TRUE(four.failures.empty()) << four.failures.front();
    EXPECT_EQ(shortfall(four.trace), 0);
    EXPECT_EQ(four.partial, one.partial);
    EXPECT_EQ(four.framesOnThreads, four.partial + 1);
    EXPECT_EQ(four.framesAhead, 0);
    EXPECT_TRUE(four.page == one.page);
}

TEST_F(ThreadedStrips, AbortOrExitWhileAFrameRendersEndsAsOnOneThread)
{
    // The host aborts the section, or asks the kernel to exit, after a number of blocks, while a
    // partial frame renders on the threads: the frame is finished and secured first, and the run
    // ends as on one thread (no page, the same failures). A frame offered after the exit and
    // taken by the host is not listed (the kernel drops its page).
    const std::string body = fills() + manyCadLines(10);
    for (const char* key : { "abort-after", "exit-after" })
        for (int blocks : { 9, 29, 39, 49 }) {
            const std::string section = std::string(key) + "=" + std::to_string(blocks);
            SCOPED_TRACE(section);
            stopsAsOnOneThread(root.path(), body, "heap 6620024\n", section);
        }
}

// With the default heap the page's first partial frame renders on the threads from block 198
// on while the kernel reads on: an abort or an exit a block or a few later comes with that frame
// in flight. The kernel waits for it, it is secured, and the run ends as on one thread.
TEST_F(ThreadedStrips, AbortOrExitWithAFrameInFlightEndsAsOnOneThread)
{
    const std::string body = fills() + manyCadLines(60);
    for (const char* key : { "abort-after", "exit-after" }) {
        int inFlight = 0;
        for (int blocks : { 199, 201, 203 }) {
            const std::string section = std::string(key) + "=" + std::to_string(blocks);
            SCOPED_TRACE(section);
            inFlight += stopsAsOnOneThread(root.path(), body, "", section);
        }
        EXPECT_GT(inFlight, 0) << key << ": no frame was rendering when the host stopped the section";
    }
}

} // namespace
