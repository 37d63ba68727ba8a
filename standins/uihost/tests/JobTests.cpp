// `qeluihost job`: the processor's side of a print job on the scripted gateway, which answers as
// its script says and traces every call and the thumbnail images it reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "plat/test/Background.h"
#include "plat/test/ScopedEnv.h"
#include "plat/test/TempRoot.h"
#include "uigateway/ScriptedGateway.h"

#include "GoldenPicture.h"
#include "LayoutLines.h"
#include "StandInProgram.h"

namespace {

namespace fs = std::filesystem;

const std::string kBin = QEL_BIN_DIR;
const std::string kSource = QEL_SOURCE_DIR;

std::string Quote(const std::string& text) { return "'" + text + "'"; }

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), {} };
}

// The extent (x, y, width, height) of a picture's pixels of exactly one colour; all 0 without any.
std::array<int, 4> Extent(const std::string& png, const char* colour)
{
    std::array<int, 4> e {};
    std::istringstream in(plat::test::CaptureShell("convert " + Quote(png) + " -fill white +opaque '" + colour
        + "' -trim -format '%X %Y %w %h' info: 2>/dev/null"));
    if (!(in >> e[0] >> e[1] >> e[2] >> e[3]) || e[0] < 0)
        return {};
    return e;
}

class JobCommand : public ::testing::Test {
protected:
    // The dialogs show the user's name: the same one whoever runs the tests.
    testing_support::ScopedEnv m_user { "QEL_PLATFORM_USER", "tester" };
    void SetUp() override
    {
        ASSERT_EQ(plat::test::RunShell(Quote(kBin + "/qelplat") + " init >/dev/null"), 0);
        ASSERT_EQ(plat::test::RunShell(Quote(kBin + "/qeluihost") + " add-printer " + Quote(kPrinter)
                      + " --data-file " + Quote(kSource + "/data/printers/QW7000.xml") + " >/dev/null"),
            0);
        uigateway_test::InstallWithScriptedGateway(m_own);
    }

    // Runs the job on the scripted gateway; the program's output (the trace in m_trace).
    std::string Run(const std::string& script, const std::string& options, int* status = nullptr)
    {
        const fs::path file = m_root.path() / "standin.script";
        std::ofstream(file) << script << "trace = " << m_trace.string() << "\n";
        const std::string command = "QEL_STANDIN_SCRIPT=" + Quote(file.string()) + " timeout 120 "
            + Quote((m_own / "qeluihost").string()) + " job " + Quote(kPrinter) + " " + options;
        const plat::test::ShellRun run = plat::test::RunShellCaptured(command);
        if (status)
            *status = run.status;
        return run.out + run.err;
    }

    const std::string kPrinter = "Demo Roll Printer";
    plat::test::TempRoot m_root;
    const fs::path m_own = m_root.path() / "own";
    const fs::path m_trace = m_root.path() / "trace.txt";
};

// Each answer of the window reaches the program once; the thumbnails it writes are TIFF images
// the gateway reads back at their size.
TEST_F(JobCommand, AnswersAndThumbnails)
{
    struct Row {
        const char* name;
        std::string script;
        std::string options;
        std::string answer;
    };
    const Row rows[] = {
        { "soft proof submitted", "ui.softproof = submit\nui.softproof.wait_thumbnails = 1\n", "--mode 1",
            "OnClosed soft proof: 0 at " },
        { "soft proof aborted", "ui.softproof = abort\n", "--mode 2", "OnClosed soft proof: 1 at " },
        { "soft proof closed on request", "ui.softproof = never\n", "--mode 1 --signal", "OnClosed soft proof: 0 at " },
        { "accounting aborted", "ui.accounting = abort\n", "--mode 0", "OnClosed accounting: 1 at " },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(m_trace);
        const std::string out = Run(row.script, row.options);
        EXPECT_NE(out.find(row.answer), std::string::npos) << out;
        EXPECT_EQ(out.find("OnClosed", out.find("OnClosed") + 1), std::string::npos) << out;
        EXPECT_NE(out.find("released at "), std::string::npos) << out;
        const std::string trace = ReadFile(m_trace);
        for (const char* page : { "1", "2", "3" })
            EXPECT_NE(trace.find(std::string("ui PageEvent ") + page), std::string::npos) << trace;
        if (row.options == "--mode 1") {
            EXPECT_NE(trace.find("ui ThumbnailReady 3"), std::string::npos) << trace;
            EXPECT_NE(trace.find("width=60 height=84"), std::string::npos) << trace;
        }
    }
}

TEST_F(JobCommand, NoAnswerInTimeFails)
{
    int status = 0;
    const std::string out = Run("ui.softproof = never\n", "--timeout 1", &status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("no answer in time"), std::string::npos) << out;
    Run("", "--mode 7", &status);
    EXPECT_EQ(status, 2);
}

// The job's window with no script to answer it and no display to show it on has nobody to answer
// it: the program says so at once, before the window opens, and leaves no job folder behind.
TEST_F(JobCommand, HeadlessWithNobodyToAnswerEndsAtOnce)
{
    struct Row {
        const char* mode;
        const char* backend; // QEL_UI_BACKEND, or nothing
        const char* message;
    };
    const Row rows[] = {
        { "1", "",
            "qeluihost: headless, nobody can answer the soft proof: give QEL_UI_SCRIPT, or show it with "
            "QEL_UI_BACKEND=x11\n" },
        { "2", "", "headless, nobody can answer the soft proof" },
        { "0", "", "headless, nobody can answer the accounting window" },
        { "1", "QEL_UI_BACKEND=x11 DISPLAY=:97531 ", "cannot reach the X display (DISPLAY :97531" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string("mode ") + row.mode + " " + row.backend);
        const fs::path tmp = m_root.path() / "tmp";
        fs::remove_all(tmp);
        fs::create_directories(tmp);
        const auto start = std::chrono::steady_clock::now();
        const plat::test::ShellRun run = plat::test::RunShellCaptured("env -u QEL_UI_SCRIPT -u QEL_STANDIN_SCRIPT "
                                                                      "-u QEL_UI_BACKEND TMPDIR="
            + Quote(tmp.string()) + " " + row.backend + "timeout 120 " + Quote(kBin + "/qeluihost") + " job "
            + Quote(kPrinter) + " --mode " + row.mode + " --timeout 60");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        EXPECT_EQ(run.status, 2) << run.out << run.err;
        EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("page 1"), std::string::npos) << run.out;
        EXPECT_TRUE(fs::is_empty(tmp));
    }
}

// The real library: the soft-proof window over the job's three pages, or the accounting window,
// and the script's OK or Cancel is the answer the program hears, once.
TEST_F(JobCommand, RealWindowsAnswer)
{
    struct Row {
        const char* mode;
        const char* button;
        const char* answer;
        const char* caption;
    };
    const Row rows[] = {
        { "1", "1", "OnClosed soft proof: 0 at ", "\"Preview - Demo Roll Printer\"" },
        { "1", "2", "OnClosed soft proof: 1 at ", "\"Preview - Demo Roll Printer\"" },
        { "0", "1", "OnClosed accounting: 0 at ", "\"Accounting - qeluihost job\"" },
        { "0", "2", "OnClosed accounting: 1 at ", "\"Accounting - qeluihost job\"" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.mode) + " " + row.button);
        const fs::path script = m_root.path() / "window.script";
        const fs::path tree = m_root.path() / "window.txt";
        std::ofstream(script) << "pump\ndumpall " << tree.string() << "\nclickid " << row.button << "\n";
        const plat::test::ShellRun run = plat::test::RunShellCaptured("timeout 120 " + Quote(kBin + "/qeluihost")
            + " job " + Quote(kPrinter) + " --mode " + row.mode + " --timeout 60 --script " + Quote(script.string()));
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_NE(run.out.find(row.answer), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("OnClosed", run.out.find("OnClosed") + 1), std::string::npos) << run.out;
        EXPECT_NE(ReadFile(tree).find(row.caption), std::string::npos) << ReadFile(tree);
    }
}

// A one-page job never turns on the last page's button: a script that waits for it ends the
// run at its time-out with the line at fault (exit 2) instead of leaving the job to a person.
TEST_F(JobCommand, OnePageSoftProofScriptEndsAtItsAwaitsTimeOut)
{
    const fs::path script = m_root.path() / "one-page.script";
    std::ofstream(script) << "await 1008 2\nclickid 1\n";
    const plat::test::ShellRun run = plat::test::RunShellCaptured("timeout 120 " + Quote(kBin + "/qeluihost") + " job "
        + Quote(kPrinter) + " --mode 1 --pages 1 --timeout 60 --script " + Quote(script.string()));
    EXPECT_EQ(run.status, 2) << run.out << run.err;
    EXPECT_NE(run.err.find("UI script: line 1: the control stayed hidden or disabled (at \"1008 2\")"), std::string::npos)
        << run.out << run.err;
    EXPECT_EQ(run.out.find("OnClosed"), std::string::npos) << run.out;
}

// The main job's soft-proof script waits for the document to be complete, whatever its number of
// pages: it submits a one-page job as it does a three-page one.
TEST_F(JobCommand, MainJobSoftProofScriptEndsOnOneAndThreePages)
{
    // The script as scripts/main-job.sh writes it (its printf line), the picture's file given.
    const std::string job = ReadFile(kSource + "/scripts/main-job.sh");
    const std::string start = "printf '";
    const auto at = job.find(start, job.find("proof=\"$out/soft-proof.script\""));
    ASSERT_NE(at, std::string::npos);
    std::string lines = job.substr(at + start.size(), job.find('\'', at + start.size()) - at - start.size());
    for (std::size_t n; (n = lines.find("\\n")) != std::string::npos;)
        lines.replace(n, 2, "\n");
    const fs::path png = m_root.path() / "proof.png";
    ASSERT_NE(lines.find("%s"), std::string::npos) << lines;
    lines.replace(lines.find("%s"), 2, png.string());
    const fs::path script = m_root.path() / "main-job.script";
    std::ofstream(script) << lines;
    for (const char* pages : { "1", "3" }) {
        SCOPED_TRACE(std::string(pages) + " pages");
        fs::remove(png);
        const plat::test::ShellRun run = plat::test::RunShellCaptured("timeout 120 " + Quote(kBin + "/qeluihost")
            + " job " + Quote(kPrinter) + " --mode 1 --pages " + pages + " --timeout 60 --script "
            + Quote(script.string()));
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_NE(run.out.find("OnClosed soft proof: 0 at "), std::string::npos) << run.out << run.err;
        EXPECT_TRUE(fs::exists(png));
    }
}

// The soft-proof window of the real library over three pages arriving one by one (page 2 printed
// on a sheet): once the last page's button comes on the document is complete; the next and
// previous buttons move between the pages, and each page's window equals its golden
// (QEL_UPDATE_GOLDENS=1 writes them).
TEST_F(JobCommand, SoftProofPagesMatchTheirGoldens)
{
    const fs::path script = m_root.path() / "pages.script";
    const auto png = [this](const char* name) { return m_root.path() / (std::string(name) + ".png"); };
    std::ofstream(script) << uihost_test::WithLayoutLines("await 1008\npng " + png("page1").string()
        + "\nclickid 1007\npng " + png("page2").string() + "\nclickid 1007\npng " + png("page3").string()
        + "\nclickid 1006\npng " + png("back").string() + "\nclickid 1\n");
    const plat::test::ShellRun run = plat::test::RunShellCaptured("timeout 120 " + Quote(kBin + "/qeluihost") + " job "
        + Quote(kPrinter) + " --mode 1 --page-delay 300 --sheet 2 --timeout 60 --script " + Quote(script.string()));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("OnClosed soft proof: 0 at "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("OnClosed", run.out.find("OnClosed") + 1), std::string::npos) << run.out;
    const std::string goldens = kSource + "/standins/uihost/tests/golden/";
    const auto differing
        = [](const fs::path& a, const std::string& b) { return uitestkit::DifferingPixels(a.string(), b); };
    for (const char* page : { "page1", "page2", "page3" }) {
        SCOPED_TRACE(page);
        uihost_test::ExpectLayoutFits(png(page));
        uitestkit::ExpectGolden(png(page).string(), goldens + "softproof_" + page + ".png");
    }
    EXPECT_EQ(differing(png("back"), goldens + "softproof_page2.png"), "0") << "back on page 2";
    EXPECT_NE(differing(png("page1"), goldens + "softproof_page3.png"), "0") << "each page its own";
    // The page, 34 x 44 in, portrait and unturned (the layout decision's placement): 34 in across
    // the paper and 44 in along it, at one scale on both axes, the paper as tall as the preview's
    // band allows (211 px of its 256). Page 1 on the printer's 891 mm roll, cut to the page's
    // length, which holds the page whole (no dimmed overhang, no outline of one); page 2 on a sheet
    // of the page's size. The paper is measured by its black outline (a roll's reaches 32 px back
    // into the printer).
    const struct {
        const char* page;
        bool sheet;
        double across, along; // the paper's, mm
    } papers[] = { { "page1", false, 891.0, 1117.6 }, { "page2", true, 863.6, 1117.6 } };
    for (const auto& paper : papers) {
        SCOPED_TRACE(paper.page);
        const std::string preview = (m_root.path() / (std::string(paper.page) + "_preview.png")).string();
        ASSERT_EQ(plat::test::RunShell(
                      "convert " + Quote(png(paper.page).string()) + " -crop 598x256+4+85 +repage " + Quote(preview)),
            0);
        const std::array<int, 4> outline = Extent(preview, "#000000"), overhang = Extent(preview, "#1D4C54");
        ASSERT_GT(outline[3], 0) << preview;
        const double scale = (outline[3] - 1) / paper.across; // pixels per millimetre
        EXPECT_NEAR(outline[2] - 1 - (paper.sheet ? 0 : 32), paper.along * scale, 2.0) << preview;
        EXPECT_GE(outline[3], 200) << preview;
        EXPECT_LE(outline[3], 212) << preview;
        EXPECT_EQ(overhang[3], 0) << "the page lies on its paper whole, " << preview;
    }
}

// The rectangle of each control in a window's dump ("dumpall") in the window's picture: a line's
// rectangle lies in its parent's, the top window's in the screen, and the top window's children
// in its client area, which the frame surrounds as wide left, right and below.
std::map<int, std::array<int, 4>> ControlRects(const std::string& dump)
{
    struct Line {
        std::size_t depth;
        int id;
        std::array<int, 4> r;
    };
    std::vector<Line> lines;
    std::istringstream in(dump);
    for (std::string text; std::getline(in, text);) {
        Line line {};
        line.depth = text.find_first_not_of(' ') / 2;
        const std::size_t open = text.rfind(" ("), id = text.find(' ', line.depth * 2);
        if (open == std::string::npos || id == std::string::npos
            || std::sscanf(text.c_str() + open, " (%d,%d,%d,%d)", &line.r[0], &line.r[1], &line.r[2], &line.r[3]) != 4)
            continue;
        line.id = std::atoi(text.c_str() + id + 1);
        if (line.depth == 0 && !lines.empty())
            break; // the first top window only
        lines.push_back(line);
    }
    std::map<int, std::array<int, 4>> rects;
    if (lines.empty())
        return rects;
    int clientWidth = 0, clientHeight = 0;
    for (const Line& line : lines)
        if (line.depth == 1)
            clientWidth = std::max(clientWidth, line.r[2]), clientHeight = std::max(clientHeight, line.r[3]);
    const std::array<int, 4>& window = lines.front().r;
    const int frame = (window[2] - window[0] - clientWidth) / 2;
    std::vector<std::array<int, 2>> origins { { frame, window[3] - window[1] - clientHeight - frame } };
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const Line& line = lines[i];
        origins.resize(line.depth + 1);
        const std::array<int, 2> parent = origins[line.depth - 1];
        origins[line.depth] = { parent[0] + line.r[0], parent[1] + line.r[1] };
        rects[line.id] = { parent[0] + line.r[0], parent[1] + line.r[1], parent[0] + line.r[2], parent[1] + line.r[3] };
    }
    return rects;
}

// The contrast of a picture's lightest and darkest pixels within a rectangle: their relative
// luminances (linear light), (L1 + 0.05) / (L2 + 0.05).
double Contrast(const fs::path& png, const std::array<int, 4>& r)
{
    const std::string geometry = std::to_string(r[2] - r[0]) + "x" + std::to_string(r[3] - r[1]) + "+"
        + std::to_string(r[0]) + "+" + std::to_string(r[1]);
    std::istringstream in(plat::test::CaptureShell("convert " + Quote(png.string()) + " -crop " + geometry
        + " +repage -colorspace RGB -grayscale Rec709Luminance -format '%[fx:minima] %[fx:maxima]' info:"));
    double darkest = -1, lightest = -1;
    in >> darkest >> lightest;
    EXPECT_GE(darkest, 0.0) << geometry;
    return (lightest + 0.05) / (darkest + 0.05);
}

// The page buttons' pictures stand out from their bar as a graphic must (3:1, the non-text
// contrast of WCAG 2.1) while they are enabled, and the disabled ones are fainter.
TEST_F(JobCommand, SoftProofPageButtonsStandOutFromTheirBar)
{
    const fs::path png = m_root.path() / "page1.png", tree = m_root.path() / "page1.txt";
    const fs::path script = m_root.path() / "buttons.script";
    std::ofstream(script) << "await 1008\ndumpall " << tree.string() << "\npng " << png.string() << "\nclickid 1\n";
    const plat::test::ShellRun run = plat::test::RunShellCaptured("timeout 120 " + Quote(kBin + "/qeluihost") + " job "
        + Quote(kPrinter) + " --mode 1 --timeout 60 --script " + Quote(script.string()));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string dump = ReadFile(tree);
    const auto rects = ControlRects(dump);
    std::map<int, double> contrast;
    for (int id = 1005; id <= 1008; ++id) {
        ASSERT_TRUE(rects.count(id)) << id << "\n" << dump;
        contrast[id] = Contrast(png, rects.at(id));
    }
    // Page 1 of 3, the document complete: first and previous off, next and last on.
    EXPECT_NE(dump.find("Button 1005 \"\" (5,284,21,300) disabled"), std::string::npos) << dump;
    for (int id : { 1007, 1008 })
        EXPECT_GE(contrast[id], 3.0) << id << " in " << png;
    for (int id : { 1005, 1006 })
        EXPECT_LT(contrast[id], std::min(contrast[1007], contrast[1008])) << id << " in " << png;
}

// Opened expanded, as the preferences dialog left it ("Show more" there, then OK): every tile
// shows as it does once "Show less" and "Show more" are clicked in the window (none lies under a
// card), and the window equals its golden.
TEST_F(JobCommand, SoftProofOpenedExpandedShowsEveryTile)
{
    const fs::path prefs = m_root.path() / "expand.script";
    std::ofstream(prefs) << "clickid 8450\nclickid 1\n";
    const plat::test::ShellRun expand = plat::test::RunShellCaptured("timeout 120 " + Quote(kBin + "/qeluihost")
        + " preferences " + Quote(kPrinter) + " --script " + Quote(prefs.string()));
    ASSERT_NE(expand.out.find("result: OK"), std::string::npos) << expand.out << expand.err;
    const fs::path opened = m_root.path() / "opened.png", toggled = m_root.path() / "toggled.png";
    const fs::path tree = m_root.path() / "opened.txt", script = m_root.path() / "expanded.script";
    std::ofstream(script) << uihost_test::WithLayoutLines("await 1008\ndumpall " + tree.string() + "\npng "
        + opened.string() + "\nclickid 8450\nclickid 8450\npng " + toggled.string() + "\nclickid 1\n");
    const plat::test::ShellRun run = plat::test::RunShellCaptured("timeout 120 " + Quote(kBin + "/qeluihost") + " job "
        + Quote(kPrinter) + " --mode 1 --timeout 60 --script " + Quote(script.string()));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string dump = ReadFile(tree);
    ASSERT_NE(dump.find("Button 8450 \"Show less\""), std::string::npos) << "opened expanded\n" << dump;
    const auto rects = ControlRects(dump);
    // The tiles of the first row, which the cards covered, and one of each further row.
    const struct {
        int id;
        const char* name;
    } tiles[] = { { 51972, "Media source" }, { 51716, "Media type" }, { 78596, "Position" }, { 103940, "Color mode" },
        { 103684, "Mirror" }, { 80388, "Cut size" } };
    for (const auto& tile : tiles) {
        SCOPED_TRACE(tile.name);
        ASSERT_TRUE(rects.count(tile.id)) << dump;
        const std::size_t line = dump.find("Button " + std::to_string(tile.id) + " \"" + tile.name);
        ASSERT_NE(line, std::string::npos) << dump;
        EXPECT_EQ(dump.substr(line, dump.find('\n', line) - line).find(" hidden"), std::string::npos) << dump;
        const std::array<int, 4>& r = rects.at(tile.id);
        const std::string geometry = std::to_string(r[2] - r[0]) + "x" + std::to_string(r[3] - r[1]) + "+"
            + std::to_string(r[0]) + "+" + std::to_string(r[1]);
        const fs::path a = m_root.path() / "a.png", b = m_root.path() / "b.png";
        ASSERT_EQ(plat::test::RunShell("convert " + Quote(opened.string()) + " -crop " + geometry + " +repage "
                      + Quote(a.string()) + " && convert " + Quote(toggled.string()) + " -crop " + geometry
                      + " +repage " + Quote(b.string())),
            0);
        EXPECT_EQ(uitestkit::DifferingPixels(a.string(), b.string()), "0") << geometry << " in " << opened;
    }
    uihost_test::ExpectLayoutFits(opened);
    uitestkit::ExpectGolden(opened.string(), kSource + "/standins/uihost/tests/golden/softproof_expanded.png");
}

// Page 2 (A0 from the roll) delivered to the folder on a printer whose back channel (the
// stand-in beside the program) reports a folder with fold programs: its preview shows the folded
// packet's top where the printer's finisher flags put it, on that page only. A folder of kind 3
// sets the folder-kind flag and takes the legend away.
TEST_F(JobCommand, FoldedPageMatchesItsGolden)
{
    const standin_program::Program program = standin_program::Install(m_root.path() / "folder");
    std::ofstream(program.fixtures / "kind3.local.printer")
        << "printerState=2\nfinishing=0,0,0,0,1,0\nfolderKind=3\nfoldProgram=DIN fold\n"
        << "media=plain|plain-75|Plain paper 75 g|17|1|1|A0|A0 roll|84100|0||\n"
        << "feeder=1,1,1,0,0,1,plain\n";
    const struct {
        const char* host;
        const char* golden;
    } rows[] = {
        { standin_program::kFixedHost.c_str(), "softproof_folded" }, // a folder of kind 2: neither flag
        { "kind3.local", "softproof_folded_kind3" },
    };
    const auto compare
        = [](const fs::path& a, const std::string& b) { return uitestkit::DifferingPixels(a.string(), b); };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.host);
        ASSERT_EQ(plat::test::RunShell(Quote(kBin + "/qelplat") + " data set " + Quote(kPrinter) + " HostName " + row.host
                      + " --type sz"),
            0);
        const fs::path trace = m_root.path() / (std::string(row.host) + ".txt");
        const fs::path script = m_root.path() / "folded.script";
        const fs::path folded = m_root.path() / (std::string(row.golden) + ".png");
        const fs::path after = m_root.path() / (std::string(row.golden) + "_after.png");
        std::ofstream(script) << uihost_test::WithLayoutLines("await 1008\nclickid 1007\npng " + folded.string()
            + "\nclickid 1007\npng " + after.string() + "\nclickid 1\n");
        const plat::test::ShellRun run = plat::test::RunShellCaptured("QEL_BCCOM_STANDIN_TRACE=" + Quote(trace.string())
            + " " + program.Environment() + "timeout 120 " + Quote(program.program.string()) + " job " + Quote(kPrinter)
            + " --mode 1 --fold 2 --timeout 60 --script " + Quote(script.string()));
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        EXPECT_NE(run.out.find("OnClosed soft proof: 0 at "), std::string::npos) << run.out;
        EXPECT_NE(ReadFile(trace).find(std::string("connect\thost=") + row.host), std::string::npos) << ReadFile(trace);
        const std::string golden = kSource + "/standins/uihost/tests/golden/" + row.golden + ".png";
        uihost_test::ExpectLayoutFits(folded);
        uitestkit::ExpectGolden(folded.string(), golden);
        EXPECT_NE(compare(after, golden), "0") << "page 3 is not folded";
    }
}

// Page 2 turned by a quarter in the rotation window that its tile opens: the page's preview turns
// and the layout decision's warning (clipped) appears, on page 2 only.
TEST_F(JobCommand, SettingChangedOnAPageRedrawsItsPreviewAndWarning)
{
    const fs::path script = m_root.path() / "rotate.script";
    const fs::path tree = m_root.path() / "rotated.txt";
    const auto png = [this](const char* name) { return m_root.path() / (std::string(name) + ".png"); };
    // Show more (8450), the rotation tile (77060), its list from the top (Home), 90 degrees;
    // the pictures once the worker's warning (the attention button, 1014) is shown and its
    // drawing has come through.
    std::ofstream(script) << "await 1008\nclickid 1007\nclickid 8450\nclickid 77060\nkey 36\nclickpart 3000 50 38\n"
                          << "await 1014\nsettle 500\ndumpall " << tree.string() << "\npng " << png("rotated").string()
                          << "\nclickid 1006\nsettle 500\npng " << png("first").string() << "\nclickid 1\n";
    const plat::test::ShellRun run = plat::test::RunShellCaptured("timeout 120 " + Quote(kBin + "/qeluihost") + " job "
        + Quote(kPrinter) + " --mode 1 --timeout 60 --script " + Quote(script.string()));
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("OnClosed soft proof: 0 at "), std::string::npos) << run.out;
    const std::string dump = ReadFile(tree);
    EXPECT_NE(dump.find("\"The page will be clipped.\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("Button 1014 \"Warning\" (561,284,577,300)\n"), std::string::npos) << "attention shown\n" << dump;
    const std::string golden = kSource + "/standins/uihost/tests/golden/softproof_page2_rotated.png";
    if (uitestkit::UpdatingGoldens())
        fs::copy_file(png("rotated"), golden, fs::copy_options::overwrite_existing);
    const auto compare = [](const std::string& a, const std::string& b) { return uitestkit::DifferingPixels(a, b); };
    // The preview's part of the window (page and warning) as on its golden: the tiles below take
    // the change's availability in their own time.
    const auto preview = [this](const std::string& from, const char* name) {
        const std::string to = (m_root.path() / (std::string(name) + "_preview.png")).string();
        plat::test::RunShell("convert " + Quote(from) + " -crop 598x256+4+85 +repage " + Quote(to));
        return to;
    };
    EXPECT_EQ(compare(preview(png("rotated").string(), "rotated"), preview(golden, "rotated_golden")), "0")
        << "picture " << png("rotated");
    // Page 1 keeps its preview.
    EXPECT_EQ(compare(preview(png("first").string(), "first"),
                  preview(kSource + "/standins/uihost/tests/golden/softproof_page1.png", "golden")),
        "0");
}

// The soft-proof window on an X display (Xvfb): its pixels as xwd reads them equal the headless
// picture of the same window and its golden.
TEST_F(JobCommand, SoftProofOnXvfbEqualsHeadless)
{
    if (plat::test::RunShell("command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v xwd >/dev/null")
        != 0)
        GTEST_SKIP() << "Xvfb, xdotool or xwd missing";
    const std::string dir = m_root.path().string();
    plat::test::VirtualDisplay xvfb(dir, "1280x1024x24");
    ASSERT_TRUE(xvfb.ok()) << ReadFile(dir + "/xvfb.log");
    const std::string env = xvfb.env();
    std::ofstream(dir + "/x.script") << "await 1008\nserve " << dir << "/ready " << dir << "/done\npng " << dir
                                     << "/h.png\nclickid 1\n";
    plat::test::Background shown(env + "QEL_UI_BACKEND=x11 timeout 120 " + Quote(kBin + "/qeluihost") + " job "
        + Quote(kPrinter) + " --mode 1 --timeout 60 --script " + Quote(dir + "/x.script") + " >" + Quote(dir + "/x.log")
        + " 2>&1");
    // The program runs under the sanitizers, maybe beside many other tests: give it time, unless it ends.
    plat::test::WaitFor([&] { return fs::exists(dir + "/ready") || !shown.Running(); }, std::chrono::seconds(120));
    ASSERT_TRUE(fs::exists(dir + "/ready")) << ReadFile(dir + "/x.log");
    std::string wid = plat::test::CaptureShell(env + "xdotool search --name '^Preview - Demo Roll Printer$' | head -1");
    wid.erase(wid.find_last_not_of(" \n") + 1);
    ASSERT_FALSE(wid.empty()) << ReadFile(dir + "/x.log");
    ASSERT_EQ(wid.find_first_not_of("0123456789"), std::string::npos) << wid;
    const std::string golden = kSource + "/standins/uihost/tests/golden/softproof_page1.png";
    const auto compare = [](const std::string& a, const std::string& b) { return uitestkit::DifferingPixels(a, b); };
    // The display may take a moment to show the last paint.
    std::string ae;
    plat::test::WaitFor(
        [&] {
            if (plat::test::RunShell(env + "xwd -silent -id " + wid + " -out " + Quote(dir + "/x.xwd") + " && convert "
                    + Quote("xwd:" + dir + "/x.xwd") + " " + Quote(dir + "/xwd.png"))
                != 0)
                return false;
            ae = compare(dir + "/xwd.png", golden);
            return ae == "0";
        },
        std::chrono::seconds(15));
    std::ofstream(dir + "/done") << "done\n";
    ASSERT_TRUE(plat::test::WaitFor([&] { return !shown.Running(); }, std::chrono::seconds(60)));
    EXPECT_EQ(ae, "0") << "the display differs from the golden";
    EXPECT_EQ(compare(dir + "/xwd.png", dir + "/h.png"), "0") << "the display differs from the headless picture";
    EXPECT_NE(ReadFile(dir + "/x.log").find("OnClosed soft proof: 0 at "), std::string::npos) << ReadFile(dir + "/x.log");
}

// A close request (Signal) while the soft proof is open: the print-cancelled warning waits for
// the person, and nothing is answered meanwhile; once it is acknowledged the window closes and
// the processor hears 2 (closed on request), once.
TEST_F(JobCommand, SignalWarnsThenClosesTheSoftProof)
{
    if (plat::test::RunShell("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "Xvfb or xdotool missing";
    const std::string dir = m_root.path().string();
    plat::test::VirtualDisplay xvfb(dir, "1280x1024x24");
    ASSERT_TRUE(xvfb.ok()) << ReadFile(dir + "/xvfb.log");
    const std::string env = xvfb.env();
    const std::string log = dir + "/signal.log";
    const std::string go = dir + "/signal";
    plat::test::Background job(env + "QEL_UI_BACKEND=x11 timeout 120 " + Quote(kBin + "/qeluihost") + " job "
        + Quote(kPrinter) + " --mode 1 --signal-when " + Quote(go) + " --timeout 90 >" + Quote(log) + " 2>&1");
    const auto window = [&env](const std::string& name) {
        std::string id = plat::test::CaptureShell(env + "xdotool search --name '^" + name + "$' | head -1");
        id.erase(id.find_last_not_of(" \n") + 1);
        return id;
    };
    // The close request once the soft proof shows (before it, the job is answered at once).
    std::string proof;
    plat::test::WaitFor(
        [&] {
            proof = window("Preview - Demo Roll Printer");
            return !proof.empty() || !job.Running();
        },
        std::chrono::seconds(120));
    ASSERT_FALSE(proof.empty()) << ReadFile(log);
    std::ofstream(go) << "go\n";
    std::string warning;
    plat::test::WaitFor(
        [&] {
            warning = window("QW7000 - Warning");
            return !warning.empty() || !job.Running();
        },
        std::chrono::seconds(120));
    ASSERT_FALSE(warning.empty()) << ReadFile(log);
    EXPECT_EQ(ReadFile(log).find("OnClosed"), std::string::npos) << ReadFile(log);
    // OK: the button in the middle of the warning's foot.
    const std::string geometry = plat::test::CaptureShell(env + "xdotool getwindowgeometry --shell " + warning);
    const auto value = [&geometry](const char* name) {
        const std::size_t at = geometry.find(std::string(name) + "=");
        return at == std::string::npos ? 0 : std::atoi(geometry.c_str() + at + std::strlen(name) + 1);
    };
    ASSERT_GT(value("HEIGHT"), 30) << geometry;
    ASSERT_EQ(plat::test::RunShell(env + "xdotool mousemove --window " + warning + " " + std::to_string(value("WIDTH") / 2)
                  + " " + std::to_string(value("HEIGHT") - 22) + " click 1"),
        0);
    ASSERT_TRUE(plat::test::WaitFor([&] { return !job.Running(); }, std::chrono::seconds(90)));
    const std::string out = ReadFile(log);
    EXPECT_NE(out.find("OnClosed soft proof: 2 at "), std::string::npos) << out;
    EXPECT_EQ(out.find("OnClosed", out.find("OnClosed") + 1), std::string::npos) << out;
}

// The real document processor, fed by the rendering side, with the soft proof of this library:
// OK submits the three pages (the output file is written), Cancel aborts the job (none).
TEST_F(JobCommand, ProcessorJobWithSoftProof)
{
    const std::string page = kSource + "/data/samples/page-100b.hpgl";
    // The processor draws the window through fontconfig, whose patterns LeakSanitizer cannot
    // follow: the project's suppressions, as the test command gives them.
    const fs::path suppressions = fs::path(kSource) / "scripts" / "lsan.supp";
    // The processor's program carries none of the drawing libraries' suppressions (the window
    // comes with the UI library it loads later): their own locks and atomics are invisible to
    // ThreadSanitizer. The suppressions of the run are kept and the drawing libraries' added.
    std::string sanitizers;
#if defined(__SANITIZE_THREAD__)
    {
        const fs::path races = m_root.path() / "tsan.supp";
        std::ofstream out(races);
        std::string options = std::getenv("TSAN_OPTIONS") ? std::getenv("TSAN_OPTIONS") : "";
        const std::size_t at = options.find("suppressions=");
        if (at != std::string::npos) {
            const std::size_t end = options.find_first_of(" :,", at);
            out << ReadFile(options.substr(at + 13, end == std::string::npos ? std::string::npos : end - at - 13));
            options.erase(at, end == std::string::npos ? std::string::npos : end - at);
        }
        for (const char* library : { "libfontconfig.so", "libpangoft2-1.0.so", "libpango-1.0.so", "libglib-2.0.so",
                 "libgobject-2.0.so", "libharfbuzz.so", "libcairo.so" })
            out << "\nrace:" << library;
        out << "\n";
        sanitizers = "TSAN_OPTIONS=" + Quote(options + " suppressions=" + races.string()) + " ";
    }
#endif
    for (const auto& [button, submitted] : { std::pair { "1", true }, std::pair { "2", false } }) {
        SCOPED_TRACE(button);
        const fs::path script = m_root.path() / "proof.script";
        const fs::path output = m_root.path() / (std::string("out") + button + ".plt");
        std::ofstream(script) << "pump\nclickid " << button << "\n";
        const plat::test::ShellRun run = plat::test::RunShellCaptured(sanitizers + "LSAN_OPTIONS=suppressions="
            + Quote(suppressions.string()) + " QEL_UI_SCRIPT=" + Quote(script.string()) + " timeout 180 "
            + Quote(kBin + "/qelrenderside") + " --printer " + Quote(kPrinter) + " --output " + Quote(output.string())
            + " --soft-proof always --ticket-generation yes --timeout 90 " + Quote(page) + " " + Quote(page) + " "
            + Quote(page));
        // Cancel aborts the job: the processor says so with its exit code.
        EXPECT_NE(run.out.find(submitted ? "processor: ended (exit code 0)" : "processor: ended (exit code 2)"),
            std::string::npos)
            << run.out << run.err;
        EXPECT_NE(run.out.find("to the processor: page 3 "), std::string::npos) << run.out;
        EXPECT_EQ(fs::exists(output), submitted) << run.out;
    }
}

} // namespace
