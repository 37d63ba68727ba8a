// The kernel library driven by the stand-in host in a process of its own (qelpdlrender): the
// section and frame protocol as the host sees it, in the host's trace.
#include "plat/test/TempRoot.h"
#include "support/HostRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct HostRun {
    std::vector<std::string> trace;
    int status { -1 };
};

class KernelHost : public ::testing::Test {
protected:
    HostRun run(const std::string& script, const std::string& env = "")
    {
        const fs::path s = root.path() / "script.txt";
        std::ofstream(s) << script;
        const fs::path t = root.path() / "trace.txt";
        HostRun r;
        r.status = plat::test::RunShell(env + " " + std::string(QEL_BIN_DIR) + "/qelpdlrender " + s.string() + " "
            + t.string() + " 2>" + (root.path() / "stderr.txt").string());
        std::ifstream in(t);
        for (std::string line; std::getline(in, line);)
            r.trace.push_back(line);
        return r;
    }
    std::string file(const char* name) const { return (root.path() / name).string(); }
    struct TransformRow {
        const char* transform;
        const char* expected; // the host's line for the transformed frame
    };
    // Each row's transform line between `head` and `section` (the section and its drawing): the
    // host reports one transformed frame, the row's.
    void expectTransformed(
        const std::string& head, std::initializer_list<TransformRow> rows, const std::string& section);

    plat::test::TempRoot root;
};

// The lines that start with one of the prefixes, in their order.
std::vector<std::string> only(const std::vector<std::string>& trace, std::initializer_list<const char*> prefixes)
{
    std::vector<std::string> out;
    for (const auto& l : trace)
        for (const char* p : prefixes)
            if (l.rfind(p, 0) == 0) {
                out.push_back(l);
                break;
            }
    return out;
}

void KernelHost::expectTransformed(
    const std::string& head, std::initializer_list<TransformRow> rows, const std::string& section)
{
    for (const TransformRow& row : rows) {
        const HostRun r = run(head + row.transform + "\n" + section);
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(only(r.trace, { "transformed" }), std::vector<std::string> { row.expected }) << row.transform;
    }
}

long count(const std::vector<std::string>& trace, const std::string& prefix)
{
    return std::count_if(trace.begin(), trace.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

// A PBM page as rows of 0/1 characters.
std::vector<std::string> readPbm(const std::string& path, int& width, int& height)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    in >> magic >> width >> height;
    in.get();
    std::vector<std::string> rows;
    const int bytes = (width + 7) / 8;
    for (int y = 0; y < height; ++y) {
        std::string row(size_t(width), '0');
        for (int b = 0; b < bytes; ++b) {
            const int v = in.get();
            for (int bit = 0; bit < 8 && b * 8 + bit < width; ++bit)
                if (v & (0x80 >> bit))
                    row[size_t(b * 8 + bit)] = '1';
        }
        rows.push_back(row);
    }
    return rows;
}

// `command` (a page written to its standard output) piped through pnmflip as the display list
// turns: mirrored first (symmetry 1 top to bottom, 2 left to right), then turned clockwise by
// `rotation` quarters.
std::string turnedAsTheDisplayList(std::string command, int rotation, int symmetry)
{
    const char* turns[] = { "", "-r270", "-r180", "-r90" };
    const char* mirrors[] = { "", "-tb", "-lr" };
    if (symmetry)
        command += " | pnmflip " + std::string(mirrors[symmetry]);
    if (rotation)
        command += " | pnmflip " + std::string(turns[rotation]);
    return command;
}

// The PBM page at `got` is the one at `expected`, line for line.
::testing::AssertionResult samePbm(const std::string& got, const std::string& expected)
{
    int ew = 0, eh = 0, gw = 0, gh = 0;
    const auto want = readPbm(expected, ew, eh);
    const auto have = readPbm(got, gw, gh);
    if (gh != eh)
        return ::testing::AssertionFailure() << gh << " lines, not " << eh;
    if (gw != ew)
        return ::testing::AssertionFailure() << gw << " pixels a line, not " << ew;
    for (int y = 0; y < eh; ++y)
        if (have[size_t(y)] != want[size_t(y)])
            return ::testing::AssertionFailure() << "line " << y << ":\n"
                                                 << have[size_t(y)] << "\nnot\n"
                                                 << want[size_t(y)];
    return ::testing::AssertionSuccess();
}

const char* kTwoPages = "scripted 7\n"
                        "strip 16\n"
                        "section emulation=0\n"
                        "data page 64 40\n"
                        "data box 2 3 10 20\n"
                        "data box 20 0 39 63\n"
                        "data endpage\n"
                        "data page 32 8\n"
                        "data box 0 0 7 31\n";

// The least heaps the kernel's budget for interpretation and rendering takes: on the script's
// target, on a target of three-plane colour, and on one of colour mode 3 (which has no swap area).
// The display list gets its whole share and the kernel tells no shortfall; a page meant to go out
// in partial frames holds more than that share.
const std::string kLeastHeap = "heap 6620024\n";
const std::string kLeastHeapThreePlanes = "heap 6650640\n";
const std::string kLeastHeapNoSwapArea = "heap 5732424\n";

TEST_F(KernelHost, UnknownLanguageIsReportedAbortedAndEnded)
{
    // Emulation 9 is no language (every emulation of the table now has an automate).
    for (const char* emulation : { "9" }) {
        const HostRun r = run(std::string("section emulation=") + emulation + "\ndata abc\n");
        // The refused section fails the run.
        ASSERT_EQ(r.status, 1);
        EXPECT_EQ(only(r.trace, { "error", "aborted", "end of section", "schedule", "exit", "stopped" }),
            (std::vector<std::string> { "error 0x1000", "aborted", "end of section", "exit", "stopped" }))
            << emulation;
        EXPECT_EQ(count(r.trace, "message 1 QZ_PDL : no interpreter available for this language"), 1);
    }
}

TEST_F(KernelHost, ScriptedPagesBecomeFramesInProtocolOrder)
{
    const HostRun r = run(std::string(kTwoPages) + "output " + file("page-%d.pbm") + "\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(only(r.trace, { "section", "schedule", "accept", "secure", "page", "end of section", "exit", "stopped" }),
        (std::vector<std::string> { "section 1", "schedule 1 final box=0,2,64,40 image=64x40 copies=1", "accept 1",
            "secure 1", "secured 1", "page 1 written", "schedule 2 final box=0,0,32,8 image=32x8 copies=1", "accept 2",
            "secure 2", "secured 2", "page 2 written", "end of section", "exit", "stopped" }));
    // Frame 1 is 40 lines in strips of 16: three strips rendered before it is secured, each
    // named as it goes.
    EXPECT_EQ(only(r.trace, { "rendered 1" }),
        (std::vector<std::string> { "rendered 1 (lines 0-15 of 40)", "rendered 1 (lines 16-31 of 40)",
            "rendered 1 (lines 32-39 of 40)" }));

    int w = 0, h = 0;
    const auto page = readPbm(file("page-1.pbm"), w, h);
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 40);
    for (int line = 0; line < h; ++line)
        for (int px = 0; px < w; ++px) {
            const bool inked = (line >= 2 && line <= 10 && px >= 3 && px <= 20) || (line >= 20 && line <= 39 && px <= 63);
            ASSERT_EQ(page[size_t(line)][size_t(px)], inked ? '1' : '0') << line << "," << px;
        }
}

// A page on which nothing was drawn is never offered: only the second page becomes a frame.
TEST_F(KernelHost, EmptyPageIsNotOffered)
{
    const HostRun r = run("scripted 7\nstrip 16\nsection emulation=0\ndata page 64 40\ndata endpage\n"
                          "data page 32 8\ndata box 0 0 7 31\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(only(r.trace, { "section", "schedule", "end of section" }),
        (std::vector<std::string> { "section 1", "schedule 1 final box=0,0,32,8 image=32x8 copies=1", "end of section" }));
}

TEST_F(KernelHost, PagesAsTiff)
{
    const HostRun r = run(std::string(kTwoPages) + "output " + file("page-%d.tif") + "\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(count(r.trace, "page 1 written"), 1);
    const std::string info = plat::test::CaptureShell("tiffinfo " + file("page-1.tif") + " 2>&1");
    EXPECT_NE(info.find("Image Width: 64 Image Length: 40"), std::string::npos) << info;
}

TEST_F(KernelHost, SmallHeapGivesPartialFramesAndAFinalFrame)
{
    // 700000 + 4274316 (the image processor's need) + 887600 (the swap area's) bytes go to the
    // kernel's own budget; of the display list's partition the rendering memory takes 475136,
    // leaving about 283000 for the list. Twenty bands of 129 lines, each line drawn in boxes of two
    // pixels: some 41,000 boxes, more than that holds.
    std::string drawing = "data page 32 5120\n";
    for (int line = 0; line < 5120; ++line)
        for (int px = 0; line % 256 <= 128 && px < 32; px += 2)
            drawing += "data box " + std::to_string(line) + " " + std::to_string(px) + " " + std::to_string(line) + " "
                + std::to_string(px + 1) + "\n";
    const HostRun r = run(
        "scripted 7\n" + kLeastHeap + "strip 256\noutput " + file("page-%d.pbm") + "\nsection emulation=0\n" + drawing);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(hostrender::shortfall(r.trace), 0);
    const auto frames = only(r.trace, { "schedule" });
    ASSERT_GE(frames.size(), 2u);
    for (size_t i = 0; i + 1 < frames.size(); ++i)
        EXPECT_NE(frames[i].find(" partial "), std::string::npos) << frames[i];
    EXPECT_NE(frames.back().find(" final "), std::string::npos);
    EXPECT_EQ(count(r.trace, "page 1 written"), 1);
    // Every frame is accepted and secured before the next one is offered.
    const auto order = only(r.trace, { "schedule", "accept", "secured" });
    for (size_t i = 0; i < order.size(); i += 3) {
        ASSERT_LT(i + 2, order.size());
        const std::string id = std::to_string(i / 3 + 1);
        EXPECT_EQ(order[i].rfind("schedule " + id + " ", 0), 0u);
        EXPECT_EQ(order[i + 1], "accept " + id);
        EXPECT_EQ(order[i + 2], "secured " + id);
    }
    int w = 0, h = 0;
    const auto page = readPbm(file("page-1.pbm"), w, h);
    ASSERT_EQ(h, 5120);
    for (int line = 0; line < h; ++line) {
        const bool inked = line % 256 <= 128;
        ASSERT_EQ(page[size_t(line)], std::string(32, inked ? '1' : '0')) << line;
    }
}

TEST_F(KernelHost, AbortMidSectionSkipsTheRest)
{
    // Ten kilobytes of boxes: three blocks; the abort comes after the first.
    const HostRun r = run("scripted 7\nsection emulation=0 abort-after=1\ndata page 32 5120\nboxes 400 8\n"
                      "section emulation=0\ndata page 8 8\ndata box 0 0 1 1\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(only(r.trace, { "section", "abort", "schedule", "end of section", "stopped" }),
        (std::vector<std::string> { "section 1", "abort", "aborted", "end of section", "section 2",
            "schedule 1 final box=0,0,2,2 image=8x8 copies=1", "end of section", "stopped" }));
}

TEST_F(KernelHost, ExitWhileIdleAndWhileWaitingForData)
{
    HostRun r = run("");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.trace, (std::vector<std::string> { "exit", "stopped" }));

    // The host has no data yet and asks the kernel to exit: the section ends, the loop returns.
    r = run("scripted 7\nsection emulation=0 empty=1000000 exit-after=0\ndata box 0 0 1 1\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(only(r.trace, { "exit", "end of section", "stopped" }),
        (std::vector<std::string> { "exit", "end of section", "stopped" }));
    EXPECT_LT(count(r.trace, "read none"), 10);
}

TEST_F(KernelHost, NoDataYetAnswersThenData)
{
    const HostRun r = run("scripted 7\nsection emulation=0 empty=10\ndata page 8 8\ndata box 0 0 3 3\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(count(r.trace, "read none"), 10);
    EXPECT_EQ(only(r.trace, { "schedule", "end of section", "stopped" }),
        (std::vector<std::string> { "schedule 1 final box=0,0,4,4 image=8x8 copies=1", "end of section", "stopped" }));
}

TEST_F(KernelHost, TransformationsGiveTheTurnedBox)
{
    // Boxes (2,3)-(10,20) and (20,0)-(39,63): the drawing spans lines 2..39, pixels 0..63, and
    // the frame box grows by one past the last line and pixel.
    expectTransformed("scripted 7\n",
        {
            { "transform rotation=1 auto_shift=1", "transformed 1 scale=1.00 box=0,0,38,64" },
            { "transform sx=2 sy=2", "transformed 1 scale=2.00 box=0,4,128,80" },
            { "transform symmetry=1 auto_shift=1", "transformed 1 scale=1.00 box=0,0,64,38" },
            { "transform rotation=2", "transformed 1 scale=1.00 box=-63,-39,1,-1" },
        },
        "section emulation=0\ndata page 64 40\ndata box 2 3 10 20\ndata box 20 0 39 63\n");
}

// An ASCII page's frame is its whole A4 page (826 x 1169 pixels at 100 dpi), whatever is drawn
// on it: a turn or mirror of the frame turns or mirrors that page, not only the drawing.
TEST_F(KernelHost, TransformedTextPagesReportTheirTurnedPage)
{
    expectTransformed("scripted 11\n",
        {
            { "transform sx=1", "transformed 1 scale=1.00 box=0,0,826,1169" },
            { "transform rotation=1", "transformed 1 scale=1.00 box=-1169,0,0,826" },
            { "transform rotation=2", "transformed 1 scale=1.00 box=-826,-1169,0,0" },
            { "transform symmetry=1", "transformed 1 scale=1.00 box=0,-1169,826,0" },
            // A reset gives the page back its own box: still portrait.
            { "transform reset=1", "transformed 1 scale=1.00 box=0,0,826,1169" },
            { "transform reset=1 rotation=1", "transformed 1 scale=1.00 box=-1169,0,0,826" },
        },
        "section emulation=2 resolution=100\ndata box 100 50 200 300\n");
}

TEST_F(KernelHost, SpyLogNamesEveryCall)
{
    const std::string log = file("spy.log");
    HostRun r = run(kTwoPages, "QZ_PDLNQZ_SPYLOG_FILE=" + log);
    ASSERT_EQ(r.status, 0);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    for (const char* expected : {
             "###   InterfaceSpyGenerator (1.0.6_RC2)\n",
             "### - Spied Component: \"QZ_PDLNQZ\"\n",
             "### - TypeTranslationTable Used: \n###     - signed char: \"QZ_CHAR\"\n",
             "\n\n[QzPdlQuorb::quorbInit] ",
             "  [QZ_INT32]        [IN]    maxHeapSize = 8274316\n",
             "\n\n[IPil::pilScheduleFrame] ",
             "  [QZ_INT32]        [IN]    frame_tag->resolution_x = 600\n",
             "  [enum]            [IN]    frame_tag->colormode = 0\n",
             "  [QZ_UINT32]       [IN]    frame_tag->image_width = 64\n",
             "  [enum]            [IN]    completion_state = 0\n",
             "\n\n[IPil::pilReadSectionData] ",
             "  [QZ_INT32]        [IN]    buf_size = 4092\n=> Returned Value [QZ_INT32] = ",
             "\n\n[QzPdlQuorb::pdlFrameScheduled] ",
             "  [enum]            [IN]    parmsPtr->colorModeSupported = 0\n",
             "  [enum]            [IN]    context->language.cc.step = 0\n",
             "  [QZ_UCHAR]        [IN]    context->language.cc.merge_mode = '",
             "  [QZ_INT32]        [IN]    &rp->render_parms.pa_y_size = 16\n",
             "  [QZ_INT32]        [IN]    frameId = 1\n",
             "\n\n[IPil::pilPoll] ",
             "\n\n[QzPdlQuorb::quorbExit] ",
         })
        EXPECT_NE(s.find(expected), std::string::npos) << expected;

    // Unset: no file appears.
    fs::remove(log);
    r = run(kTwoPages);
    ASSERT_EQ(r.status, 0);
    EXPECT_FALSE(fs::exists(log));
}

// Polygons under both rules, thin lines and a box, some taller than any strip.
std::string vectorPage(int boxes)
{
    std::string s = "data page 300 600\n"
                    "data polygon evenodd 10 200 290 260 110 10 110 290 290 40\n"
                    "data polygon nonzero 150 20 150 120 590 120 590 20 / 170 40 230 40 230 100 170 100\n"
                    "data polygon evenodd 320 150 580 290 580 150 320 290\n"
                    "data line 5 5 595 280 5 280\n"
                    "data line 400 0 401 299\n"
                    "data pen 9\n"
                    "data line 450 20 520 260 590 30 590 200\n"
                    "data pen 1\n";
    // One-line boxes four pixels wide on the page's lower half, a run of 300 lines after another.
    for (int i = 0; i < boxes; ++i) {
        const int line = 300 + i % 300, px = (i % 50 + 53 * (i / 300)) % 296;
        s += "data box " + std::to_string(line) + " " + std::to_string(px) + " " + std::to_string(line) + " "
            + std::to_string(px + 3) + "\n";
    }
    return s + "data endpage\n";
}

TEST_F(KernelHost, VectorPagesAreTheSameForEveryStripHeightAndForPartialFrames)
{
    std::string reference;
    for (int strip : { 256, 1, 32, 100 }) {
        const HostRun r = run("scripted 7\nstrip " + std::to_string(strip) + "\noutput " + file("page-%d.pbm")
            + "\nsection emulation=0\n" + vectorPage(0));
        ASSERT_EQ(r.status, 0);
        ASSERT_EQ(count(r.trace, "page 1 written"), 1);
        std::ifstream in(file("page-1.pbm"), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (reference.empty()) {
            reference = bytes;
            // Inside the even-odd star's centre nothing; inside its points ink.
            int w = 0, h = 0;
            const auto page = readPbm(file("page-1.pbm"), w, h);
            ASSERT_EQ(h, 600);
            EXPECT_EQ(page[150][150], '0');
            EXPECT_EQ(page[60][200], '1');
            EXPECT_EQ(page[200][60], '0'); // the hole of the nonzero square
            EXPECT_EQ(page[400][10], '1');
        } else {
            EXPECT_TRUE(bytes == reference) << strip;
        }
    }
    // A page of more than the list's share of the kernel's budget, flushed in partial frames,
    // gives the same page as in one frame.
    const HostRun r = run("scripted 7\n" + kLeastHeap + "strip 64\noutput " + file("page-%d.pbm")
        + "\nsection emulation=0\n" + vectorPage(30000));
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(hostrender::shortfall(r.trace), 0);
    EXPECT_GE(count(r.trace, "schedule"), 2);
    const HostRun one
        = run("scripted 7\nstrip 64\noutput " + file("one-%d.pbm") + "\nsection emulation=0\n" + vectorPage(30000));
    ASSERT_EQ(count(one.trace, "schedule"), 1);
    std::ifstream a(file("page-1.pbm"), std::ios::binary), b(file("one-1.pbm"), std::ios::binary);
    EXPECT_TRUE(std::string((std::istreambuf_iterator<char>(a)), std::istreambuf_iterator<char>())
        == std::string((std::istreambuf_iterator<char>(b)), std::istreambuf_iterator<char>()));
}

TEST_F(KernelHost, FramesWithMoreElementsThanTheRenderingMemoryHoldsRenderEveryOne)
{
    // 3,000 one-line elements, one per page line: far more element state than the rendering
    // memory of the initialisation holds.
    std::string s = "scripted 7\nstrip 128\noutput " + file("page-%d.pbm") + "\nsection emulation=0\ndata page 64 3000\n";
    for (int i = 0; i < 3000; ++i)
        s += "data line " + std::to_string(i) + " " + std::to_string(i % 60) + " " + std::to_string(i) + " "
            + std::to_string(i % 60 + 3) + "\n";
    const HostRun r = run(s + "data endpage\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(count(r.trace, "message 1 QZ_PDL : not enough rendering memory"), 0);
    int w = 0, h = 0;
    const auto page = readPbm(file("page-1.pbm"), w, h);
    ASSERT_EQ(h, 3000);
    for (int line = 0; line < h; ++line)
        ASSERT_EQ(page[size_t(line)].substr(size_t(line % 60), 4), "1111") << line;
}

TEST_F(KernelHost, APolygonOfManyPointsIsFilledOnAPageOfManyElements)
{
    // Many elements, then an ellipse of 1,000 points over most of the page's lines: the elements'
    // state leaves less room for edges in the rendering memory (9,000), or outgrows it so that
    // the frame takes a buffer of its own (14,000).
    for (const int lines : { 1000, 9000, 14000 }) {
        SCOPED_TRACE(lines);
        std::string s
            = "scripted 7\nstrip 128\noutput " + file("page-%d.pbm") + "\nsection emulation=0\ndata page 256 3000\n";
        for (int i = 0; i < lines; ++i)
            s += "data line " + std::to_string(i % 3000) + " " + std::to_string(i % 60) + " " + std::to_string(i % 3000)
                + " " + std::to_string(i % 60 + 3) + "\n";
        s += "data polygon evenodd";
        for (int k = 0; k < 1000; ++k) {
            const double a = 2 * M_PI * k / 1000;
            s += " " + std::to_string(1500 + 1000 * std::cos(a)) + " " + std::to_string(175 + 70 * std::sin(a));
        }
        const HostRun r = run(s + "\ndata endpage\n");
        ASSERT_EQ(r.status, 0);
        int w = 0, h = 0;
        const auto page = readPbm(file("page-1.pbm"), w, h);
        ASSERT_EQ(h, 3000);
        for (const int line : { 600, 1000, 1500, 2000, 2400 })
            EXPECT_EQ(page[size_t(line)].substr(170, 10), "1111111111") << line;
        EXPECT_EQ(page[1500][100], '0');
    }
}

TEST_F(KernelHost, VectorsTheRenderingMemoryCannotHoldAreReportedNotPassedOffAsRendered)
{
    auto ellipses = [](int n) {
        // Tall outlines side by side, each holding its edges over most of the page's lines.
        std::string s;
        for (int j = 0; j < n; ++j) {
            s += "data polygon evenodd";
            for (int k = 0; k < 1000; ++k) {
                const double a = 2 * M_PI * k / 1000;
                s += " " + std::to_string(1500 + 1400 * std::cos(a)) + " "
                    + std::to_string(10 + 20 * j + 8 * std::sin(a));
            }
            s += "\n";
        }
        return s;
    };
    struct Case {
        const char* name;
        std::string data;
        const char* message;
        bool once; // a frame's strips say it once
    };
    const Case cases[] = {
        // Three fit the edge nodes at once, twelve do not: some are left out of the strips.
        { "outlines", ellipses(12), "message 1 QZ_PDL : elements of frame 1 left out", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HostRun r = run("scripted 7\nstrip 128\noutput " + file("page-%d.pbm")
            + "\nsection emulation=0\ndata page 256 3000\n" + c.data + "data endpage\n");
        EXPECT_EQ(r.status, 1);
        const long said = count(r.trace, c.message);
        if (c.once) {
            EXPECT_EQ(said, 1);
        } else {
            EXPECT_GE(said, 1);
        }
        EXPECT_EQ(count(r.trace, "error 0x4000"), said);
    }
    // Three such outlines are drawn whole, with nothing to say.
    const HostRun r = run("scripted 7\nstrip 128\noutput " + file("page-%d.pbm")
        + "\nsection emulation=0\ndata page 256 3000\n" + ellipses(3) + "data endpage\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(count(r.trace, "error"), 0);
    int w = 0, h = 0;
    const auto page = readPbm(file("page-1.pbm"), w, h);
    ASSERT_EQ(h, 3000);
    for (const int line : { 200, 1500, 2800 })
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(page[size_t(line)][size_t(10 + 20 * j)], j < 3 ? '1' : '0') << line << " " << j;
            EXPECT_EQ(page[size_t(line)][size_t(20 * j)], '0') << line << " " << j;
        }
}

TEST_F(KernelHost, APageOfMoreElementsThanItsRenderingMemoryHoldsGoesOutInPartialFrames)
{
    // 60,000 short lines, twenty on each of the page's lines: more element state than the kernel
    // heap keeps beside the display list, and more path bytes than a frame may hold whatever the
    // heap. The page goes out in partial frames, each as many elements as its set-up and the
    // frame's path bound take, and is the same page under every heap.
    std::string lines;
    for (int i = 0; i < 60000; ++i)
        lines += "data line " + std::to_string(i % 3000) + " " + std::to_string(i % 60) + " " + std::to_string(i % 3000)
            + " " + std::to_string(i % 60 + 3) + "\n";
    std::string reference;
    const struct {
        const char* heap;
        bool partial;
    } heaps[] = { { "heap 64000000\n", true }, { "", true }, { kLeastHeap.c_str(), true } };
    for (const auto& h : heaps) {
        SCOPED_TRACE(h.heap);
        const HostRun r = run(std::string("scripted 7\n") + h.heap + "strip 128\noutput " + file("page-%d.pbm")
            + "\nsection emulation=0\ndata page 256 3000\n" + lines + "data endpage\n");
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(hostrender::shortfall(r.trace), 0);
        EXPECT_EQ(count(r.trace, "error"), 0);
        EXPECT_EQ(count(r.trace, "message 1 QZ_PDL"), 0);
        const auto frames = [&](const char* kind) {
            return std::count_if(r.trace.begin(), r.trace.end(), [&](const std::string& l) {
                return l.rfind("schedule ", 0) == 0 && l.find(kind) != std::string::npos;
            });
        };
        EXPECT_EQ(frames(" partial box=") >= 1, h.partial);
        EXPECT_EQ(frames(" final box="), 1);
        std::ifstream in(file("page-1.pbm"), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (reference.empty()) {
            reference = bytes;
            int w = 0, h = 0;
            const auto page = readPbm(file("page-1.pbm"), w, h);
            ASSERT_EQ(h, 3000);
            for (int line = 0; line < h; ++line)
                ASSERT_EQ(page[size_t(line)].substr(size_t(line % 60), 4), "1111") << line;
        } else {
            EXPECT_TRUE(bytes == reference);
        }
    }
}

TEST_F(KernelHost, VectorPagesRenderInEveryColourMode)
{
    std::string reference;
    for (int mode = 0; mode <= 4; ++mode) {
        const HostRun r = run("scripted 7\ncolor-supported " + std::to_string(mode) + "\nstrip 100\ncolor-mode "
            + std::to_string(mode) + "\noutput " + file("page-%d.pbm") + "\nsection emulation=0\n" + vectorPage(0));
        ASSERT_EQ(r.status, 0);
        ASSERT_EQ(count(r.trace, "page 1 written"), 1) << mode;
        std::ifstream in(file("page-1.pbm"), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (mode == 0)
            reference = bytes;
        else {
            EXPECT_TRUE(bytes == reference) << mode;
        }
    }
}

TEST_F(KernelHost, StripWidthNotAMultipleOf32IsReported)
{
    const HostRun r = run("scripted 7\nstrip 16\nstrip-width 100\nsection emulation=0\n" + vectorPage(0));
    // The strips' errors fail the run.
    ASSERT_EQ(r.status, 1);
    // Every strip is reported, and still marked rendered so the host does not wait.
    EXPECT_EQ(count(r.trace, "rendered 1"), 600 / 16 + 1);
    EXPECT_EQ(count(r.trace, "error 0x4000"), 600 / 16 + 1);
    EXPECT_EQ(count(r.trace, "message 1 QZ_PDL : strip of 100 x 16 pixels in colour mode 0 cannot be rendered"),
        600 / 16);
}

// A page of a raster-only language (the scripted automate serving C4) drawn top down in blocks of
// 12 lines, like raster rows: some 1,000 boxes, each below the one before it, so wherever a partial
// frame ends, the next one draws below. The list's share of the kernel's budget holds the boxes in
// one frame; drawn as `outlines` (each box an outline with a point every quarter pixel along its
// sides, short of the last pixel: an outline reaching the strip's right edge leaves that pixel out)
// their paths fill the list three times over, and the page is flushed in partial frames.
std::string rasterLikePage(bool overlapping, bool outlines = true)
{
    std::mt19937 rng(40107);
    std::string s = "data page 96 6000\n";
    for (int block = 0; block < 500; ++block)
        for (int k = 0, n = 1 + int(rng() % 3); k < n; ++k) {
            const int y = int(rng() % 91);
            // Overlapping pages reach far below the block, into lines later frames also draw.
            const int x0 = overlapping ? block * 12 + int(rng() % 6) : block * 12 + k * 4 + int(rng() % 2);
            const int x1 = x0 + (overlapping ? 300 : int(rng() % 3));
            const int y1 = std::min(outlines ? 94 : 95, y + int(rng() % 21));
            if (!outlines) {
                s += "data box " + std::to_string(x0) + " " + std::to_string(y) + " " + std::to_string(x1) + " "
                    + std::to_string(y1) + "\n";
                continue;
            }
            s += "data polygon nonzero";
            for (int q = 4 * y; q < 4 * (y1 + 1); ++q)
                s += " " + std::to_string(x0) + " " + std::to_string(q / 4.0);
            for (int q = 4 * (y1 + 1); q > 4 * y; --q)
                s += " " + std::to_string(x1 + 1) + " " + std::to_string(q / 4.0);
            s += "\n";
        }
    return s + "data endpage\n";
}

// A split page turned through the swap area on four-plane strips of a target without colour is
// drawn in colour mode 0: its ink in the first plane only, cyan on the RGB page.
TEST_F(KernelHost, SwapAreaPagesOfATargetWithoutColourInkTheFirstPlaneOnly)
{
    const HostRun r = run("scripted 13\n" + kLeastHeap + "strip 64\ncolor-mode 2\ntransform rotation=1\noutput "
        + file("turned-%d.tif") + "\nsection emulation=3\n" + rasterLikePage(false));
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(hostrender::shortfall(r.trace), 0);
    ASSERT_GE(count(r.trace, "schedule"), 2); // partial frames, then the final one
    const std::string colours
        = plat::test::CaptureShell("convert " + file("turned-1.tif") + " -alpha off -format %c histogram:info: 2>&1");
    EXPECT_NE(colours.find("(0,255,255)"), std::string::npos) << colours;
    EXPECT_NE(colours.find("(255,255,255)"), std::string::npos) << colours;
    EXPECT_EQ(std::count(colours.begin(), colours.end(), '\n'), 2) << colours; // those two colours only
}

TEST_F(KernelHost, SplitPagesTurnAndMirrorThroughTheSwapAreaAsPnmflipDoes)
{
    const std::string page = rasterLikePage(false);
    const HostRun plain = run("scripted 13\nstrip 64\noutput " + file("plain-%d.pbm") + "\nsection emulation=3\n" + page);
    ASSERT_EQ(count(plain.trace, "page 1 written"), 1);
    struct Row {
        int mode, rotation, symmetry, strip;
    };
    // Every turn and mirror in colour mode 0; three- and four-plane strips for a few; strips that
    // end inside the swap area's batches.
    std::vector<Row> rows;
    for (int rotation = 0; rotation < 4; ++rotation)
        for (int symmetry = 0; symmetry < 3; ++symmetry)
            if (rotation || symmetry)
                rows.push_back({ 0, rotation, symmetry, 64 });
    rows.insert(rows.end(), { { 1, 1, 0, 64 }, { 1, 2, 2, 64 }, { 2, 3, 1, 64 }, { 2, 1, 1, 64 }, { 0, 2, 1, 7 } });
    // The display list turns clockwise and mirrors before it turns: so must the swap area.
    for (const Row& row : rows) {
        const std::string what = "mode " + std::to_string(row.mode) + " rotation " + std::to_string(row.rotation)
            + " symmetry " + std::to_string(row.symmetry) + " strip " + std::to_string(row.strip);
        const HostRun r = run("scripted 13\n" + kLeastHeap + "strip " + std::to_string(row.strip) + "\ncolor-mode "
            + std::to_string(row.mode) + "\ntransform rotation=" + std::to_string(row.rotation) + " symmetry="
            + std::to_string(row.symmetry) + "\noutput " + file("turned-%d.pbm") + "\nsection emulation=3\n" + page);
        ASSERT_EQ(r.status, 0) << what;
        EXPECT_EQ(hostrender::shortfall(r.trace), 0) << what;
        ASSERT_GE(count(r.trace, "schedule"), 2) << what; // partial frames, then the final one
        EXPECT_EQ(count(r.trace, "error"), 0) << what;
        const std::string command = turnedAsTheDisplayList("cat " + file("plain-1.pbm"), row.rotation, row.symmetry);
        ASSERT_EQ(plat::test::RunShell(command + " > " + file("expected.pbm")), 0);
        ASSERT_TRUE(samePbm(file("turned-1.pbm"), file("expected.pbm"))) << what; // the page's own width too
    }
}

// A shift moves the page the swap area turned, as pnmpad and pamcut move the turned page (what
// leaves the page is cut), and the turn is not refused on the way. The page is drawn in boxes, and
// split by a heap 259,836 bytes short of the kernel's budget: at the budget the boxes go in one
// frame, and the page of outlines that splits there is mirrored, when shifted, one pixel off the
// page pnmflip mirrors (an outline's frame box reaches one pixel past its ink).
TEST_F(KernelHost, SplitPagesTurnedThroughTheSwapAreaTakeTheShift)
{
    const std::string page = rasterLikePage(false, false);
    const HostRun plain
        = run("scripted 13\nstrip 64\noutput " + file("plain-%d.pbm") + "\nsection emulation=3\n" + page);
    ASSERT_EQ(count(plain.trace, "page 1 written"), 1);
    struct Row {
        int rotation, symmetry, lines, columns; // shift_x moves the lines, shift_y the columns
    };
    const Row rows[] = { { 1, 0, 100, 10 }, { 2, 1, 100, 10 }, { 3, 2, -7, 25 }, { 0, 2, 30, -5 } };
    for (const Row& row : rows) {
        const std::string what = "rotation " + std::to_string(row.rotation) + " symmetry "
            + std::to_string(row.symmetry) + " shift " + std::to_string(row.lines) + "," + std::to_string(row.columns);
        const HostRun r = run("scripted 13\nheap 6360188\nstrip 64\ntransform rotation=" + std::to_string(row.rotation)
            + " symmetry=" + std::to_string(row.symmetry) + " shift_x=" + std::to_string(row.lines) + " shift_y="
            + std::to_string(row.columns) + "\noutput " + file("turned-%d.pbm") + "\nsection emulation=3\n" + page);
        ASSERT_EQ(r.status, 0) << what;
        ASSERT_GE(count(r.trace, "schedule"), 2) << what;
        EXPECT_EQ(count(r.trace, "error"), 0) << what;
        EXPECT_EQ(count(r.trace, "not allowed"), 0) << what;
        const std::string command = turnedAsTheDisplayList("cat " + file("plain-1.pbm"), row.rotation, row.symmetry);
        ASSERT_EQ(plat::test::RunShell(command + " > " + file("flipped.pbm")), 0);
        int fw = 0, fh = 0;
        readPbm(file("flipped.pbm"), fw, fh);
        const auto pad = [](const char* side, int n) {
            return " | pnmpad -white -" + std::string(side) + "=" + std::to_string(n);
        };
        const auto cut
            = [](const char* side, int n) { return " | pamcut -" + std::string(side) + "=" + std::to_string(n); };
        std::string shift = "cat " + file("flipped.pbm");
        shift += row.lines >= 0 ? pad("top", row.lines) : cut("top", -row.lines) + pad("bottom", -row.lines);
        shift += row.columns >= 0 ? pad("left", row.columns) : cut("left", -row.columns) + pad("right", -row.columns);
        shift += " | pamcut -left=0 -top=0 -width=" + std::to_string(fw) + " -height=" + std::to_string(fh);
        ASSERT_EQ(plat::test::RunShell(shift + " > " + file("expected.pbm")), 0) << what;
        ASSERT_TRUE(samePbm(file("turned-1.pbm"), file("expected.pbm"))) << what;
    }
}

// A monochrome page on three-plane strips of a colour target is drawn in colour mode 1 from
// monochrome, black in all three planes. Split in partial frames (a page of more than the list's
// share of the kernel's budget), it is turned and mirrored through the swap area as
// ImageMagick turns and mirrors the page drawn in one frame, and stays black and white.
TEST_F(KernelHost, SplitMonochromePagesOnThreePlanesOfAColourTargetTurnThroughTheSwapAreaAsConvertDoes)
{
    const std::string page = rasterLikePage(false);
    const std::string target = "scripted 13\ncolor-supported 2\ncolor-mode 1\n";
    const HostRun plain = run(target + "strip 64\noutput " + file("plain-%d.tif") + "\nsection emulation=3\n" + page);
    ASSERT_EQ(count(plain.trace, "schedule"), 1);
    ASSERT_EQ(count(plain.trace, "page 1 written"), 1);
    struct Row {
        int rotation, symmetry, strip;
    };
    const Row rows[]
        = { { 1, 0, 64 }, { 2, 0, 64 }, { 3, 0, 64 }, { 0, 1, 64 }, { 1, 1, 64 }, { 3, 2, 64 }, { 2, 2, 7 } };
    // Mirrored before the turn, turned clockwise.
    const char* mirrors[] = { "", " -flip", " -flop" };
    for (const Row& row : rows) {
        const std::string what = "rotation " + std::to_string(row.rotation) + " symmetry "
            + std::to_string(row.symmetry) + " strip " + std::to_string(row.strip);
        const HostRun r = run(target + kLeastHeapThreePlanes + "strip " + std::to_string(row.strip)
            + "\ntransform rotation=" + std::to_string(row.rotation) + " symmetry=" + std::to_string(row.symmetry)
            + "\noutput " + file("turned-%d.tif") + "\nsection emulation=3\n" + page);
        ASSERT_EQ(r.status, 0) << what;
        EXPECT_EQ(hostrender::shortfall(r.trace), 0) << what;
        ASSERT_GE(count(r.trace, "schedule"), 2) << what; // partial frames, then the final one
        EXPECT_EQ(count(r.trace, "error"), 0) << what;
        ASSERT_EQ(plat::test::RunShell("convert " + file("plain-1.tif") + mirrors[row.symmetry] + " -rotate "
                      + std::to_string(90 * row.rotation) + " " + file("expected.tif")),
            0)
            << what;
        const std::string size = plat::test::CaptureShell(
            "identify -format %wx%h " + file("turned-1.tif") + " " + file("expected.tif") + " 2>&1");
        ASSERT_EQ(size.substr(0, size.size() / 2), size.substr(size.size() / 2)) << what << ": " << size;
        EXPECT_EQ(plat::test::CaptureShell(
                      "compare -metric AE " + file("turned-1.tif") + " " + file("expected.tif") + " null: 2>&1"),
            "0")
            << what;
        const std::string colours = plat::test::CaptureShell(
            "convert " + file("turned-1.tif") + " -alpha off -format %c histogram:info: 2>&1");
        EXPECT_NE(colours.find("(0,0,0)"), std::string::npos) << what << ": " << colours;
        EXPECT_NE(colours.find("(255,255,255)"), std::string::npos) << what << ": " << colours;
        EXPECT_EQ(std::count(colours.begin(), colours.end(), '\n'), 2) << what << ": " << colours;
    }
}

// The section's colour plot render mode on three-plane strips of a colour target, for an HP-GL/2
// page of two boxes: pen 2 as it is by default, pen 3 made blue by PC. Mode 0 draws the page's
// colours (pen 2 red); 1 draws the page monochrome into the first plane alone (both boxes
// screened cyan); 2 makes the section monochrome (its default pens black) and draws it on the
// colour planes; 3 keeps the colour pens and draws it on the colour planes.
TEST_F(KernelHost, PlotRenderModesOfASectionOnAColourTarget)
{
    struct Row {
        int mode;
        const char* colours; // the page's colours with their pixel counts, in ImageMagick's order
    };
    const Row rows[] = {
        { 0, "4800:(0,0,255) 6400:(255,0,0) 954394:(255,255,255) " },
        { 1, "10670:(0,255,255) 954924:(255,255,255) " },
        { 2, "6400:(0,0,0) 4800:(0,0,255) 954394:(255,255,255) " },
        { 3, "4800:(0,0,255) 6400:(255,0,0) 954394:(255,255,255) " },
    };
    for (const Row& row : rows) {
        const std::string what = "plot render mode " + std::to_string(row.mode);
        const HostRun r = run("color-supported 2\ncolor-mode 1\nstrip 64\noutput " + file("page-%d.tif")
            + "\nsection emulation=5 resolution=100 color=2 plot-render=" + std::to_string(row.mode)
            + "\ndata IN;SP2;PU400,400;RA1200,1200;PC3,0,0,255;SP3;PU1400,400;RA2000,1200;\n");
        ASSERT_EQ(r.status, 0) << what;
        const std::string colours = plat::test::CaptureShell("convert " + file("page-1.tif")
            + " -alpha off -format '%c' histogram:info: | sed -E 's/^ *([0-9]+): (\\([0-9,]*\\)).*/\\1:\\2/' | tr "
              "'\\n' ' '");
        EXPECT_EQ(colours, row.colours) << what;
    }
}

// An HP-GL/2 box filled with a raster fill pattern (FT11: 2 x 2 blocks of pens 0, 2 and 3, white,
// red and green) under MC1,136, whose code inks every pixel the element paints, over a blue
// shading of the same box: with transparency off (TR0) the pattern's white pixels are painted
// too, so the box is solid black; with TR1 the shading shows through them. The same on one,
// three and four planes.
TEST_F(KernelHost, RasterFillPatternsUnderAnInkingCodePaintTheirWholeBoxWithoutTransparency)
{
    std::string rf = "RF1,8,8";
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            rf += "," + std::to_string("023"[(x / 2 + y / 2) % 3] - '0');
    for (int transparency : { 0, 1 })
        for (int mode : { 0, 1, 2 }) {
            const std::string what = "TR" + std::to_string(transparency) + " colour mode " + std::to_string(mode);
            const HostRun r = run("color-supported 2\ncolor-mode " + std::to_string(mode) + "\nstrip 64\noutput "
                + file("page-%d.tif")
                + "\nsection emulation=5 resolution=100 color=2\ndata "
                  "IN;NP8;PC2,255,0,0;PC3,0,255,0;PC4,0,0,255;SP4;FT10,50;PU400,400;RA1200,1200;"
                + rf + ";FT11,1;TR" + std::to_string(transparency) + ";MC1,136;SP1;PU400,400;RA1200,1200;\n");
            ASSERT_EQ(r.status, 0) << what;
            // The darkness of the 80 x 80 pixel box in pixels: all black, or the pattern's two
            // thirds and the shading's dots.
            const std::string black = plat::test::CaptureShell("convert " + file("page-1.tif")
                + " -alpha off -colorspace gray -format '%[fx:int((1-mean)*w*h+0.5)]' info: 2>&1");
            if (transparency == 0) {
                EXPECT_EQ(black, "6400") << what;
            } else {
                EXPECT_GE(std::atoi(black.c_str()), 4000) << what;
                EXPECT_LT(std::atoi(black.c_str()), 6000) << what;
            }
        }
}

TEST_F(KernelHost, SwapAreaFailuresAreReported)
{
    struct Row {
        const char* name;
        std::string script;
        const char* message;
    };
    const Row rows[] = {
        // A later frame drawing into lines already written would be lost without a word.
        { "overlap",
            "scripted 13\n" + kLeastHeap + "strip 256\ntransform rotation=1\nsection emulation=3\n"
                + rasterLikePage(true),
            "message 1 QZ_PDL : frame 2 draws from line" },
        // Colour mode 3 has no swap raster (the heap is smaller: no swap area is budgeted).
        { "colour mode 3",
            "scripted 13\ncolor-supported 3\n" + kLeastHeapNoSwapArea
                + "color-mode 3\nstrip 256\ntransform rotation=1\n"
                  "section emulation=3 color=3\n"
                + rasterLikePage(false),
            "message 1 QZ_PDL : the swap area cannot hold frame 1 (colour mode 3)" },
    };
    for (const Row& row : rows) {
        const HostRun r = run(row.script);
        // The reported failure fails the run.
        ASSERT_EQ(r.status, 1) << row.name;
        EXPECT_EQ(hostrender::shortfall(r.trace), 0) << row.name;
        ASSERT_GE(count(r.trace, "schedule"), 2) << row.name;
        EXPECT_EQ(count(r.trace, row.message), 1) << row.name;
        EXPECT_GE(count(r.trace, "error 0x4000"), 1) << row.name;
        EXPECT_EQ(count(r.trace, "end of section"), 1) << row.name;
    }
}

} // namespace

namespace {

// Profile mode 2: the frame is set up with the kind-2 entry (its colour fill patterns take those
// colours) and drawn with the kind-1 entry (flat fills), each as transicc converts the colour; a
// list without an entry of each kind leaves the frame's colours unchanged.
TEST(FrameProfiles, ModeTwoSetsUpPatternsWithKindTwoAndDrawsWithKindOne)
{
    const std::string srgb = "/usr/share/color/icc/sRGB.icc",
                      wide = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
    const auto through = [&](const std::string& rgb) {
        std::istringstream out(
            plat::test::CaptureShell("echo '" + rgb + "' | transicc -n -t1 -i" + srgb + " -o" + wide + " 2>/dev/null"));
        std::string text;
        for (double v; out >> v;)
            text += (text.empty() ? "" : ",") + std::to_string(int(std::lround(v)));
        return text;
    };
    const std::string toWide = " module=1 intent=1 quality=2 in-rgb=" + srgb + " out-rgb=" + wide + "\n";
    const std::string identity = " module=1 intent=1 quality=2 in-rgb=" + srgb + " out-rgb=" + srgb + "\n";
    // A flat yellow band, and over it a polygon filled with a red 8 x 8 pattern.
    std::string pattern;
    for (int i = 0; i < 64; ++i)
        pattern += "ff0000";
    const std::string body = "data page 64 64\ndata colour 255 255 0\ndata polygon evenodd 0 0 0 64 64 64 64 0\n"
                             "data colour-pattern 9 8 8 255 255 255 "
        + pattern
        + "\ndata fill-pattern 9\n"
          "data polygon nonzero 16 16 16 48 48 48 48 16\ndata endpage\n";
    const struct {
        const char* what;
        std::string cmms;
        std::string pattern, flat;
    } rows[] = {
        { "kind 2 converts", "cmm 2" + toWide + "cmm 1" + identity, through("255 0 0"), "255,255,0" },
        { "kind 1 converts", "cmm 2" + identity + "cmm 1" + toWide, "255,0,0", through("255 255 0") },
        // Without an entry of each kind the frame has no colour management at all.
        { "kind 1 only", "cmm 1" + toWide, "255,0,0", "255,255,0" },
        { "kind 2 only", "cmm 2" + toWide, "255,0,0", "255,255,0" },
        { "two of kind 1", "cmm 1" + toWide + "cmm 1" + toWide, "255,0,0", "255,255,0" },
    };
    plat::test::TempRoot root;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string page = (root.path() / "page-%d.tif").string();
        std::string trace;
        ASSERT_EQ(hostrender::runScript(root.path(),
                      "scripted 7\ncolor-supported 4\nstrip 16\ncolor-mode 4\noutput " + page + "\ncmm-strategy 2\n"
                          + row.cmms + "section emulation=0 resolution=300\n" + body,
                      trace),
            0)
            << trace;
        const std::string written = (root.path() / "page-1.tif").string();
        EXPECT_EQ(hostrender::pixel(written, 32, 32), row.pattern);
        EXPECT_EQ(hostrender::pixel(written, 4, 4), row.flat);
    }
}

// A heap below what the kernel's budget needs still starts the kernel: the shortfall is told in
// four messages, in order, before the first section, and the kernel goes on to serve it.
TEST_F(KernelHost, SmallHeapTellsTheShortfallAndStillStarts)
{
    const HostRun r = run(std::string("heap 6000000\n") + kTwoPages);
    const auto messages = only(r.trace,
        { "message 0 ", "message 1 Minimal", "message 1 Memory size", "message 1 Please", "section 1",
            "end of section" });
    ASSERT_GE(messages.size(), 6u);
    EXPECT_EQ(messages[0].rfind("message 1 Minimal memory size for interpretation: ", 0), 0u) << messages[0];
    EXPECT_EQ(messages[1].rfind("message 1 Memory size for rendering: ", 0), 0u) << messages[1];
    EXPECT_EQ(messages[2].rfind("message 1 Please, adds ", 0), 0u) << messages[2];
    EXPECT_EQ(messages[3], "message 0 Error, initialization failed because there is not enough memory in PDL heap");
    EXPECT_EQ(messages[4], "section 1");
    EXPECT_EQ(count(r.trace, "end of section"), 1);
    // The shortfall is what the two needs take beyond the display list's budget: a heap larger by
    // it gives no shortfall.
    const std::string please = messages[2].substr(std::string("message 1 Please, adds ").size());
    const long more = std::stol(please.substr(0, please.find(' ')));
    ASSERT_GT(more, 0);
    const HostRun enough = run("heap " + std::to_string(6000000 + more) + "\n" + kTwoPages);
    EXPECT_EQ(count(enough.trace, "message 1 Please, adds"), 0);
    EXPECT_EQ(count(enough.trace, "message 0 Error, initialization failed"), 0);
    const HostRun short1 = run("heap " + std::to_string(6000000 + more - 1) + "\n" + kTwoPages);
    EXPECT_EQ(count(short1.trace, "message 1 Please, adds 1 bytes in PDL heap"), 1);
}

// The basic render call takes its inline profile as an entry of scope 0 under strategy 1: its
// page is the extended call's with that one entry, colour as transicc converts it, and the spy
// log names the call the host made.
TEST(RenderCalls, BasicCallIsTheExtendedCallWithOneEntryOfScopeZero)
{
    const std::string srgb = "/usr/share/color/icc/sRGB.icc",
                      wide = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
    std::istringstream out(
        plat::test::CaptureShell("echo '255 255 0' | transicc -n -t1 -i" + srgb + " -o" + wide + " 2>/dev/null"));
    std::string converted;
    for (double v; out >> v;)
        converted += (converted.empty() ? "" : ",") + std::to_string(int(std::lround(v)));
    ASSERT_FALSE(converted.empty());
    const std::string toWide = "cmm 0 module=1 intent=1 quality=2 in-rgb=" + srgb + " out-rgb=" + wide + "\n";
    const std::string body = "section emulation=0 resolution=300\ndata page 64 64\ndata colour 255 255 0\n"
                             "data polygon evenodd 0 0 0 64 64 64 64 0\ndata endpage\n";
    const struct {
        const char* what;
        std::string setup, flat;
    } rows[] = {
        { "extended, strategy 1", "cmm-strategy 1\n" + toWide, converted },
        { "basic", "render-call basic\n" + toWide, converted },
        // The inline entry replaces the strategy the extended call would be given.
        { "basic, strategy 0 set for the extended call", "render-call basic\ncmm-strategy 0\n" + toWide, converted },
        { "basic without a profile", "render-call basic\n", "255,255,0" },
    };
    plat::test::TempRoot root;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string page = (root.path() / "page-%d.tif").string();
        std::string trace;
        ASSERT_EQ(hostrender::runScript(root.path(),
                      "scripted 7\ncolor-supported 4\nstrip 16\ncolor-mode 4\noutput " + page + "\n" + row.setup + body,
                      trace),
            0)
            << trace;
        EXPECT_EQ(hostrender::pixel((root.path() / "page-1.tif").string(), 4, 4), row.flat);
    }
    // The spy log: the basic call with its own record, its fields under parmsPtr.
    const std::string script = (root.path() / "basic.txt").string(), log = (root.path() / "spy.log").string();
    std::ofstream(script) << "scripted 7\nstrip 16\nrender-call basic\noutput "
            + (root.path() / "spied-%d.pbm").string()
            + "\nsection emulation=0\ndata page 32 32\ndata box 0 0 7 31\ndata endpage\n";
    ASSERT_EQ(plat::test::RunShell("QZ_PDLNQZ_SPYLOG_FILE=" + log + " " + std::string(QEL_BIN_DIR) + "/qelpdlrender "
                  + script + " " + (root.path() / "trace.txt").string()),
        0);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    EXPECT_NE(s.find("\n\n[QzPdlQuorb::pdlRenderFrame] "), std::string::npos);
    EXPECT_NE(s.find("  [QZ_INT32]        [IN]    parmsPtr->render_parms.pa_y_size = 16\n"), std::string::npos);
    EXPECT_NE(s.find("[IN]    parmsPtr->cmmParms.cmmModule = 0\n"), std::string::npos);
    EXPECT_EQ(s.find("pdlRenderFrameExtended"), std::string::npos);
}

} // namespace

namespace {

// TIFF pages as ImageMagick and tiffcp write them, turned and mirrored by the kernel: the page is
// tifftopnm's picture as pnmflip turns it, whole, whether it comes in one frame or in several
// (a tall page the kernel splits goes through the swap area).
TEST_F(KernelHost, TurnedTiffPagesAreTheWholePicture)
{
    const std::string small = file("small.tif"), tall = file("tall.tif"), lzw = file("tall-lzw.tif");
    ASSERT_EQ(plat::test::RunShell("convert -size 400x240 xc:white -fill black -draw 'rectangle 0,0 59,39' -draw "
                                   "'rectangle 0,0 399,3' -draw 'rectangle 0,0 3,239' -draw 'circle 300,180 330,180' "
                                   "-monochrome -compress Group4 "
                  + small),
        0);
    ASSERT_EQ(plat::test::RunShell("convert -size 600x4000 xc:white -fill black -draw 'rectangle 0,0 199,99' -draw "
                                   "'rectangle 0,0 599,7' -draw 'rectangle 0,0 7,3999' -draw "
                                   "'circle 400,3000 500,3000' -draw 'rectangle 300,1000 500,1400' -monochrome "
                                   "-compress Group4 "
                  + tall + " && tiffcp -c lzw -r 64 " + tall + " " + lzw),
        0);
    struct Row {
        std::string tiff, heap; // heap: empty for the host's default
        int rotation, symmetry;
        bool split; // the kernel flushes the page in partial frames
    };
    // The least heap the kernel's budget takes: the tall page does not fit one frame.
    const std::string& split = kLeastHeap;
    // The LZW decoder's code tables and window take about 180 KB of the same heap.
    const std::string splitLzw = "heap 6800000\n";
    std::vector<Row> rows;
    for (int rotation = 0; rotation < 4; ++rotation)
        for (int symmetry = 0; symmetry < 3; ++symmetry)
            if (rotation || symmetry)
                rows.push_back({ small, "", rotation, symmetry, false });
    rows.insert(rows.end(),
        { { tall, split, 1, 0, true }, { tall, split, 3, 1, true }, { lzw, splitLzw, 2, 2, true },
            { lzw, splitLzw, 1, 2, true }, { tall, "heap 60000000\n", 1, 0, false } });
    for (const Row& row : rows) {
        const std::string what = row.tiff + " rotation " + std::to_string(row.rotation) + " symmetry "
            + std::to_string(row.symmetry) + (row.split ? " split" : "");
        const HostRun r = run(row.heap + "strip 256\ntransform rotation=" + std::to_string(row.rotation)
            + " symmetry=" + std::to_string(row.symmetry) + "\noutput " + file("turned-%d.pbm")
            + "\nsection emulation=tiff\ndata-file " + row.tiff + "\n");
        ASSERT_EQ(r.status, 0) << what;
        EXPECT_EQ(hostrender::shortfall(r.trace), 0) << what;
        EXPECT_EQ(count(r.trace, "schedule"), row.split ? 2 : 1) << what;
        EXPECT_EQ(count(r.trace, "error"), 0) << what;
        EXPECT_EQ(count(r.trace, "page 1 written"), 1) << what;
        const std::string command
            = turnedAsTheDisplayList("tifftopnm " + row.tiff + " 2>/dev/null", row.rotation, row.symmetry);
        ASSERT_EQ(plat::test::RunShell(command + " > " + file("expected.pbm")), 0) << what;
        ASSERT_TRUE(samePbm(file("turned-1.pbm"), file("expected.pbm"))) << what;
    }
}

// A full page of formatted text turned by its text rotation: the page turns with it. The frame is
// offered with width and length exchanged for a quarter turn, nothing falls off the page, and the
// ink is the unturned page's turned as pnmflip turns it, up to the stroke font's rounding.
TEST_F(KernelHost, FormattedTextTurnedByItsRotationTurnsThePage)
{
    {
        std::ofstream text(file("page.txt"));
        for (int i = 1; i <= 120; ++i)
            text << "Line " << i << " abcdefghij abcdefghij abcdefghij abcdefghij abcdefghij abcdefghij\n";
    }
    auto render = [&](int degrees, const std::string& out) {
        return run("strip 64\noutput " + file(out.c_str()) + "\nsection emulation=14 resolution=100 text-rotation="
            + std::to_string(degrees) + "\ndata-file " + file("page.txt") + "\n");
    };
    const HostRun upright = render(0, "upright-%d.pbm");
    ASSERT_EQ(upright.status, 0);
    struct Row {
        int degrees;
        const char* flip;
        const char* image;
    };
    const Row rows[] = {
        { 90, "-cw", "image=1169x826" },
        { 180, "-r180", "image=826x1169" },
        { 270, "-ccw", "image=1169x826" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.degrees);
        const HostRun r = render(row.degrees, "turned-%d.pbm");
        ASSERT_EQ(r.status, 0);
        const std::vector<std::string> scheduled = only(r.trace, { "schedule 1 " });
        ASSERT_EQ(scheduled.size(), 1u);
        EXPECT_NE(scheduled[0].find(row.image), std::string::npos) << scheduled[0];
        EXPECT_EQ(count(r.trace, "message 2 QZ_PDL : off the page"), 0);
        // Both pages cut to their ink: the turned page's text starts at its corner.
        ASSERT_EQ(plat::test::RunShell("pnmflip " + std::string(row.flip) + " " + file("upright-1.pbm")
                      + " | pnmcrop -white > " + file("expected.pbm") + " 2>/dev/null && pnmcrop -white "
                      + file("turned-1.pbm") + " > " + file("got.pbm") + " 2>/dev/null"),
            0);
        int ew = 0, eh = 0, gw = 0, gh = 0;
        const auto expected = readPbm(file("expected.pbm"), ew, eh);
        const auto got = readPbm(file("got.pbm"), gw, gh);
        ASSERT_EQ(gw, ew);
        ASSERT_EQ(gh, eh);
        long differing = 0, inked = 0;
        for (int y = 0; y < eh; ++y)
            for (int x = 0; x < ew; ++x) {
                inked += expected[size_t(y)][size_t(x)] == '1';
                differing += expected[size_t(y)][size_t(x)] != got[size_t(y)][size_t(x)];
            }
        EXPECT_GT(inked, 10000);
        EXPECT_LT(differing, inked / 50);
    }
}

} // namespace
