// `qeluihost preferences` through the real user-interface library on the demo printer of the
// main job: a driver script drives the dialog; OK writes the scripted change into the DEVMODE
// and nothing else, Cancel leaves its bytes as the caller gave them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

#include "plat/test/Background.h"
#include "plat/test/ScopedEnv.h"
#include "plat/test/TempRoot.h"
#include "standin/PrintServer.h"
#include "standin/TruxPrinter.h"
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

// Points of the dialog as the script reaches them: a percentage of a pane that is a child of
// the dialog (21 the button bar, 22 the panes of the tiles).
// The dialog may still be building its panes from the device's answer when the script starts.
const char* const kShowMore = "await 22\nclickpart 22 5 95\npump\n";
// The copies tile's up arrow, shown once the pointer rests on the tile.
const char* const kCopiesUp = "movepart 25857 50 60\npump\nawait 25859 5\nclickpart 25859 50 25\npump\n";
const char* const kOk = "clickpart 21 84 51\n";
const char* const kCancel = "clickpart 21 94 51\n";
// A click on the empty north-west pane: the spinner gives up the focus and commits first.
const char* const kElsewhere = "clickpart 22 30 50\npump\n";

// Adds the QW7000 printer `printer`.
void AddQw7000(const std::string& printer)
{
    ASSERT_EQ(plat::test::RunShell(Quote(kBin + "/qeluihost") + " add-printer " + Quote(printer) + " --data-file "
                  + Quote(kSource + "/data/printers/QW7000.xml") + " >/dev/null"),
        0);
}

// The printer's back channel goes to `host`.
void SetHostName(const std::string& printer, const std::string& host)
{
    ASSERT_EQ(plat::test::RunShell(
                  Quote(kBin + "/qelplat") + " data set " + Quote(printer) + " HostName " + Quote(host) + " --type sz"),
        0);
}

// The dialog's output says each of `changes` and has no other "changed:" line.
void ExpectChanges(const std::string& out, const std::vector<std::string>& changes)
{
    std::size_t count = 0;
    for (std::size_t at = out.find("changed:"); at != std::string::npos; at = out.find("changed:", at + 1))
        ++count;
    EXPECT_EQ(count, changes.size()) << out;
    for (const std::string& change : changes)
        EXPECT_NE(out.find(change), std::string::npos) << out;
}

// The warning box (its dump) that the polyester film cannot be folded.
void ExpectFoldWarning(const std::string& box)
{
    EXPECT_EQ(box.rfind("#32770 0 \"Warning\"", 0), 0u) << box;
    EXPECT_NE(box.find("The selected media cannot be folded.\\nPolyester film will be changed to Any media type."),
        std::string::npos)
        << box;
}

class PreferencesDialog : public ::testing::Test {
protected:
    // The dialogs show the user's name: the same one whoever runs the tests.
    testing_support::ScopedEnv m_user { "QEL_PLATFORM_USER", "tester" };
    void SetUp() override
    {
        ASSERT_EQ(plat::test::RunShell(Quote(kBin + "/qelplat") + " init >/dev/null"), 0);
        ASSERT_EQ(plat::test::RunShell(Quote(kBin + "/qeluihost") + " add-printer " + Quote(kPrinter)
                      + " --data-file " + Quote(kSource + "/data/printers/QW7000.xml") + " --port "
                      + Quote((m_root.path() / "out.prn").string()) + " >/dev/null"),
            0);
    }

    // Runs the preferences with the script; the program's output.
    std::string Run(const std::string& script, const std::string& options)
    {
        const fs::path file = m_root.path() / "dialog.script";
        std::ofstream(file) << script;
        // A dialog the script does not end is ended by the time-out, never left hanging.
        return plat::test::CaptureShell("timeout 120 " + Quote(kBin + "/qeluihost") + " preferences " + Quote(kPrinter) + " --script "
            + Quote(file.string()) + " " + options + " 2>&1");
    }

    // The driver's log of the runs so far, for the messages of failed checks.
    std::string Log() const
    {
        return plat::test::CaptureShell(
            "iconv -f UTF-16LE -t UTF-8 " + Quote((m_root.tmp() / "qel_kpx2.log").string()));
    }

    const std::string kPrinter = "Demo Roll Printer";
    plat::test::TempRoot m_root;
};

TEST_F(PreferencesDialog, OkWritesTheTypedCopiesAndNothingElse)
{
    const fs::path png = m_root.path() / "dialog.png";
    const fs::path tree = m_root.path() / "dialog.tree";
    const std::string out = Run(std::string(kShowMore) + kCopiesUp + kCopiesUp + kElsewhere + kOk,
        "--verbose --png " + Quote(png.string()) + " --tree " + Quote(tree.string()));
    EXPECT_NE(out.find("result: OK\ndevmode changed by the dialog: yes\n"), std::string::npos) << out;
    EXPECT_NE(out.find("refused fields: 0x0\n"), std::string::npos) << out;
    // The one change, read back from the DEVMODE through the data model.
    EXPECT_NE(out.find(" [copies 1 -> 3]\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("changed:"), out.rfind("changed:")) << out;
    // The picture is a PNG of the whole dialog; the tree holds the driver's own components.
    EXPECT_EQ(plat::test::CaptureShell("identify -format '%m %w' " + Quote(png.string())), "PNG 913") << out;
    const std::string dump = ReadFile(tree);
    for (const char* line : { "Button 1101 \"Page setup:", "Button 1103 \"Preview:", "Button 1 \"OK\"",
             "Button 2 \"Cancel\"", "name=\"Copies\"" })
        EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
}

// A pick in a drop-down list of the dialog (the tile's list, the page-setup list) writes that
// one setting. The dialog comes back as the user left it, so the page-setup row, which does not
// open the lower tiles, runs first.
TEST_F(PreferencesDialog, PicksInTheDropDownListsWriteTheirSetting)
{
    const struct {
        const char* what;
        std::string script;
        const char* change;
    } rows[] = {
        { "page size from the page-setup list", "clickid 1101\npump\nclickpart 3000 50 44\npump\n",
            "changed: Page size: E (34x44 in) -> D (22x34 in) [pageSize E -> D]\n" },
        { "media type from its tile", std::string(kShowMore) + "clickid 51716\npump\nclickpart 3000 50 40\npump\n",
            "changed: Media type: Any media type -> Plainpaper 75 g/m\u00b2 [mediaType ANY -> PLAINPAPER_75G]\n" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string out = Run(row.script + kOk, "");
        EXPECT_NE(out.find("result: OK\ndevmode changed by the dialog: yes\n"), std::string::npos) << out;
        EXPECT_NE(out.find(row.change), std::string::npos) << out;
        EXPECT_EQ(out.find("changed:"), out.rfind("changed:")) << out;
    }
}

// A setting window opened from its tile runs modally inside the dialog; the script goes on in it.
// Its OK writes the typed factor (the aspect kept: both axes), its Cancel nothing, even when the
// dialog itself ends with OK. Each row runs on a printer of its own: the dialog comes back as
// the user left it.
TEST_F(PreferencesDialog, ScalingWindowFromItsTileWritesOnlyOnOk)
{
    const std::string typeFactor = std::string(kShowMore)
        + "clickid 79108\npump\nclickid 2074370\nkey 35\nkey 8\nkey 8\nkey 8\nkey 8\nkey 8\ntype 150\n"
          "clickid 2074626\npump\n";
    const struct {
        const char* printer;
        const char* windowButton; // 1 OK, 2 Cancel of the scaling window
        std::vector<std::string> changes;
    } rows[] = {
        { "Scaling OK", "clickid 1\npump\n", { " [scaleXCustom 100 -> 150]\n", " [scaleYCustom 100 -> 150]\n" } },
        { "Scaling Cancel", "clickid 2\npump\n", {} },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.printer);
        ASSERT_NO_FATAL_FAILURE(AddQw7000(row.printer));
        const fs::path script = m_root.path() / "scaling.script";
        const fs::path png = m_root.path() / "scaling.png";
        std::ofstream(script) << typeFactor << "png " << png.string() << "\n" << row.windowButton << kOk;
        const std::string out = plat::test::CaptureShell("timeout 120 " + Quote(kBin + "/qeluihost") + " preferences "
            + Quote(row.printer) + " --script " + Quote(script.string()) + " 2>&1");
        EXPECT_NE(out.find(row.changes.empty() ? "result: OK\ndevmode changed by the dialog: yes, no setting changed"
                                               : "result: OK\ndevmode changed by the dialog: yes\n"),
            std::string::npos)
            << out;
        ExpectChanges(out, row.changes);
        // The picture taken inside the window is the window's own, not the dialog's.
        EXPECT_EQ(plat::test::CaptureShell("identify -format '%m %w' " + Quote(png.string())), "PNG 300") << out;
    }
}

// Cancel after a change: the DEVMODE's bytes are those a dialog that never touched them gives
// back (the scripted gateway's Cancel).
TEST_F(PreferencesDialog, CancelLeavesTheBytesUnchanged)
{
    const fs::path real = m_root.path() / "real.devmode";
    const std::string out = Run(std::string(kShowMore) + kCopiesUp + kElsewhere + kCancel, "--output " + Quote(real.string()));
    EXPECT_NE(out.find("result: Cancel\ndevmode changed by the dialog: no\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("changed:"), std::string::npos) << out;

    const fs::path own = m_root.path() / "scripted";
    uigateway_test::InstallWithScriptedGateway(own);
    std::ofstream(m_root.path() / "standin.script") << "ui.driver = cancel\n";
    const fs::path untouched = m_root.path() / "untouched.devmode";
    ASSERT_EQ(plat::test::RunShell("QEL_STANDIN_SCRIPT=" + Quote((m_root.path() / "standin.script").string()) + " "
                  + Quote((own / "qeluihost").string()) + " preferences " + Quote(kPrinter) + " --output "
                  + Quote(untouched.string()) + " >/dev/null 2>&1"),
        0);
    EXPECT_EQ(plat::test::RunShell("cmp -s " + Quote(real.string()) + " " + Quote(untouched.string())), 0);
}

// The dialog speaks the language stored for the user: the OK and Cancel labels as the language
// documents give them.
TEST_F(PreferencesDialog, LanguageOfTheDialog)
{
    struct Row {
        const char* index;
        const char* code;
    };
    const Row rows[] = { { "17", "EN_US" }, { "1", "DE_DE" }, { "8", "JA_JP" } };
    const fs::path tree = m_root.path() / "dialog.tree";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        const std::string out
            = Run(kCancel, std::string("--language ") + row.index + " --tree " + Quote(tree.string()));
        EXPECT_NE(out.find("result: Cancel\n"), std::string::npos) << out;
        std::string cancel = plat::test::CaptureShell("xmllint --xpath 'string(//PTXT[@ID=\"text.general.cancel\"])' "
            + Quote(kSource + "/data/languages/qelkpx2lang" + row.code + ".xml"));
        while (!cancel.empty() && cancel.back() == '\n')
            cancel.pop_back();
        ASSERT_FALSE(cancel.empty());
        EXPECT_NE(ReadFile(tree).find("Button 2 \"" + cancel + "\""), std::string::npos) << ReadFile(tree);
    }
}

// Without the text manager beside the UI library the dialog cannot be made: the gateway answers
// 3 with the log line, the preferences entry reports a dialog that was not confirmed, and the
// host goes on.
TEST_F(PreferencesDialog, WithoutTheTextManagerTheDialogFails)
{
    const fs::path own = m_root.path() / "nokvr";
    uigateway_test::InstallDeliverables(own, [](const fs::path& name) { return name == "qelkpx2kvr.so"; });
    // The script would end a dialog that opened; this one never does.
    const fs::path script = m_root.path() / "dialog.script";
    std::ofstream(script) << kCancel;
    const std::string out = plat::test::CaptureShell("QEL_MORVO_LOG=3 timeout 120 " + Quote((own / "qeluihost").string())
        + " preferences " + Quote(kPrinter) + " --script " + Quote(script.string()) + " 2>&1; echo \"exit $?\"");
    EXPECT_NE(out.find("result: Cancel\ndevmode changed by the dialog: no\n"), std::string::npos) << out;
    EXPECT_NE(out.find("exit 0"), std::string::npos) << out;
    const std::string log = plat::test::CaptureShell("iconv -f UTF-16LE -t UTF-8 " + Quote((m_root.tmp() / "qel_kpx2.log").string()));
    EXPECT_NE(log.find("FATAL: KVR could not be created."), std::string::npos) << log;
}

// A UI definition that is missing or cannot be read: the dialog opens without the tiles of the
// definition, the loader's lines are logged, and Cancel ends it as usual.
TEST_F(PreferencesDialog, WithoutAReadableDefinitionTheDialogHasNoTiles)
{
    struct Row {
        const char* name;
        const char* content; // null: no file
    };
    const Row rows[] = { { "missing", nullptr }, { "malformed", "<ui:definition><tile>" } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path own = m_root.path() / row.name;
        uigateway_test::InstallDeliverables(own, [](const fs::path& name) { return name == "qelkpx2uischema.xml"; });
        if (row.content)
            std::ofstream(own / "qelkpx2uischema.xml") << row.content;
        fs::remove(m_root.tmp() / "qel_kpx2.log");
        const fs::path script = m_root.path() / "cancel.script";
        const fs::path tree = m_root.path() / "bare.tree";
        // Without the definition's tiles the dialog still holds its preset cards and the page
        // setup: Cancel sits where it always does.
        std::ofstream(script) << kCancel;
        const std::string out = plat::test::CaptureShell("QEL_MORVO_LOG=3 timeout 120 " + Quote((own / "qeluihost").string())
            + " preferences " + Quote(kPrinter) + " --tree " + Quote(tree.string()) + " --script " + Quote(script.string())
            + " 2>&1");
        EXPECT_NE(out.find("result: Cancel\ndevmode changed by the dialog: no\n"), std::string::npos) << out;
        const std::string dump = ReadFile(tree);
        EXPECT_NE(dump.find("Button 1101 \"Page setup:"), std::string::npos) << dump;
        EXPECT_EQ(dump.find("\"Media type\""), std::string::npos) << dump;
        const std::string log
            = plat::test::CaptureShell("iconv -f UTF-16LE -t UTF-8 " + Quote((m_root.tmp() / "qel_kpx2.log").string()));
        EXPECT_NE(log.find("Could not load XML definitions"), std::string::npos) << log;
    }
}

// Help and links of the help menu: the viewer gets the help file of the dialog's language and
// the topic as one target, the videos entry its web address; nothing else is opened.
TEST_F(PreferencesDialog, HelpMenuTargetsPerLanguage)
{
    const fs::path calls = m_root.path() / "calls.txt";
    const std::string script
        = "clickid 1206\npump\nclickpart 3000 50 12\npump\nclickid 1206\npump\nclickpart 3000 50 37\npump\n"
          "shellcalls "
        + calls.string() + "\n" + kCancel;
    const struct {
        const char* index;
        const char* code;
    } rows[] = { { "17", "EN_US" }, { "1", "DE_DE" }, { "8", "JA_JP" } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        fs::remove(calls);
        const std::string out = Run(script, std::string("--language ") + row.index);
        EXPECT_NE(out.find("result: Cancel\n"), std::string::npos) << out;
        const std::string help = "open hh.exe  " + kBin + "/QelKPX2" + row.code + ".chm::/M026238.html\n";
        EXPECT_EQ(ReadFile(calls), help + "open https://www.qelkpx2.org/support/videos \n");
    }
}

// The information area of the printer page is the printer link: a click opens the printer's web
// page on its host, as one target. A host that is no host name or IP address gives no link: the
// click opens nothing. The back channel is the stand-in, which talks to no printer.
TEST_F(PreferencesDialog, PrinterLinkOfTheInformationArea)
{
    const standin_program::Program program = standin_program::Install(m_root.path() / "link");
    const fs::path calls = m_root.path() / "calls.txt";
    const fs::path tree = m_root.path() / "link.tree";
    const struct {
        const char* printer;
        const char* host;
        const char* opened; // the recorded shell calls
    } rows[] = {
        { "Link host", "qw7000.local", "open http://qw7000.local/home.jsp?openPT=tester \n" },
        { "Link slash", "evil.example/x", "" },
        { "Link at", "user@evil.example", "" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.host);
        ASSERT_NO_FATAL_FAILURE(AddQw7000(row.printer));
        ASSERT_NO_FATAL_FAILURE(SetHostName(row.printer, row.host));
        fs::remove(calls);
        const fs::path file = m_root.path() / "link.script";
        std::ofstream(file) << "dump " << tree.string() << "\nclickid 307713\npump\nshellcalls " << calls.string() << "\n"
                            << kCancel;
        const std::string out
            = plat::test::CaptureShell("QEL_MORVO_LOG=3 timeout 120 " + Quote(program.program.string())
                + " preferences " + Quote(row.printer) + " --language 17 --script " + Quote(file.string()) + " 2>&1");
        EXPECT_NE(out.find("result: Cancel\n"), std::string::npos) << out << ReadFile(tree) << Log();
        EXPECT_EQ(ReadFile(calls), row.opened) << ReadFile(tree);
    }
}

// A printer that does not answer (the stand-in's "offline" host): before the dialog the
// preferences show the communication error as the library's notice with the system's warning
// icon (the golden picture), closed by its OK. It has no owner: it stays where its window is made,
// at the screen's origin.
TEST_F(PreferencesDialog, ACommunicationErrorNoticeWithoutOwnerShowsTheWarningIcon)
{
    const standin_program::Program program = standin_program::Install(m_root.path() / "offline");
    const std::string printer = "Offline";
    ASSERT_NO_FATAL_FAILURE(AddQw7000(printer));
    ASSERT_NO_FATAL_FAILURE(SetHostName(printer, "offline.local"));
    const fs::path tree = m_root.path() / "notice.txt", png = m_root.path() / "notice.png";
    const fs::path file = m_root.path() / "notice.script";
    std::ofstream(file) << "dump " << tree.string() << "\npng " << png.string() << "\nclickid 1\npump\n" << kCancel;
    const std::string out = plat::test::CaptureShell("timeout 120 " + Quote(program.program.string()) + " preferences "
        + Quote(printer) + " --language 17 --script " + Quote(file.string()) + " 2>&1");
    EXPECT_NE(out.find("result: Cancel\n"), std::string::npos) << out;
    const std::string dump = ReadFile(tree);
    ASSERT_EQ(dump.rfind("#32770 0 \"Communication error\" (", 0), 0u) << dump;
    int left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_EQ(std::sscanf(dump.c_str() + dump.find(" ("), " (%d,%d,%d,%d)", &left, &top, &right, &bottom), 4) << dump;
    EXPECT_EQ(left, 0) << dump;
    EXPECT_EQ(top, 0) << dump;
    EXPECT_GT(right, left) << dump;
    EXPECT_GT(bottom, top) << dump;
    uitestkit::ExpectGolden(png.string(), kSource + "/standins/uihost/tests/golden/notice_communication_error.png");
}

// The printer's back channel (the stand-in, which talks to no printer) reports a folder with
// fold programs. A fold program picked with a medium that cannot be folded: the contradiction
// check names the medium the observers put back and offers to keep the settings as they were.
// OK keeps the fold (the output delivery follows it), Cancel restores everything.
TEST_F(PreferencesDialog, FoldingOverAMediumThatCannotBeFolded)
{
    const standin_program::Program program = standin_program::Install(m_root.path() / "folder");

    const fs::path warning = m_root.path() / "warning.txt";
    const fs::path lists = m_root.path() / "lists.txt";
    // Both panes opened; the catalog's polyester film from the media type's list, then the
    // first fold program from the folding tile's list (under its no-folding entry).
    const std::string pick = std::string(kShowMore)
        + "clickpart 22 95 95\npump\nclickid 51716\npump\nclickpart 3000 50 75\npump\n"
        + "clickid 154372\npump\nclickpart 3000 50 50\npump\ndumpall " + warning.string() + "\n";
    // The folding tile's list afterwards marks the value the tile holds.
    const std::string folding = "clickid 154372\npump\ndump " + lists.string() + "\nkey 27\npump\n";
    // Each row on a printer of its own: the dialog comes back as the user left it.
    const struct {
        const char* printer;
        const char* answer; // the warning's OK or Cancel
        std::vector<std::string> changes;
        const char* folded; // the folding list's mark: 0 no folding, 1 the first program
        std::vector<std::string> tiles; // what the tiles show once the warning is answered
    } rows[] = {
        // Folding moves output delivery to the printer's fall-back finisher (QW7000: TDT).
        { "Fold OK", "clickid 1\npump\n", { " [folding 0 -> 1]\n", " [outputDelivery LOWER_RECEIVING_TRAY -> TDT]\n" },
            "selected=1",
            { "Button 154372 \"Folding\\r\\nDIN\\nCross fold\"", "Button 51716 \"Media type\\r\\nAny media type\"",
                "Button 153860 \"Output delivery\\r\\nTop delivery tray\"" } },
        { "Fold Cancel", "clickid 2\npump\n", {}, "selected=0",
            { "Button 154372 \"Folding\\r\\nNo folding\"", "Button 51716 \"Media type\\r\\nPolyester film\"",
                "Button 153860 \"Output delivery\\r\\nLower receiving tray\"" } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.printer);
        ASSERT_NO_FATAL_FAILURE(AddQw7000(row.printer));
        ASSERT_NO_FATAL_FAILURE(SetHostName(row.printer, standin_program::kFixedHost));
        const fs::path file = m_root.path() / "fold.script";
        const fs::path tiles = m_root.path() / "tiles.txt";
        std::ofstream(file) << pick << row.answer << "dumpall " << tiles.string() << "\n" << folding << kOk;
        const std::string out = plat::test::CaptureShell("timeout 120 " + Quote(program.program.string()) + " preferences "
            + Quote(row.printer) + " --language 17 --script " + Quote(file.string()) + " 2>&1");
        EXPECT_NE(out.find("result: OK\n"), std::string::npos) << out;
        ExpectFoldWarning(ReadFile(warning));
        ExpectChanges(out, row.changes);
        EXPECT_NE(
            ReadFile(lists).find(std::string("ListBox 3000 \"\" (0,0,296,105) focus ") + row.folded), std::string::npos)
            << ReadFile(lists);
        // The tile the user changed and the tiles the check overruled show the values kept.
        const std::string shown = ReadFile(tiles);
        for (const std::string& tile : row.tiles)
            EXPECT_NE(shown.find(tile), std::string::npos) << tile << "\n" << shown;
    }
}

// The same contradiction reached through a preset: with the polyester film picked, the finishing
// card's fold preset (its list: flat, DIN fold, AFNOR fold) cannot fold that medium. The warning
// names the medium the preset overrules; OK keeps the fold (the output delivery follows it),
// Cancel restores everything.
TEST_F(PreferencesDialog, FoldPresetOverAMediumThatCannotBeFolded)
{
    const standin_program::Program program = standin_program::Install(m_root.path() / "folder");
    const fs::path warning = m_root.path() / "warning.txt";
    const std::string pick = std::string(kShowMore)
        + "clickpart 22 95 95\npump\nclickid 51716\npump\nclickpart 3000 50 75\npump\n"
        + "clickid 153601\npump\nclickpart 3000 50 50\npump\ndumpall " + warning.string() + "\n";
    const struct {
        const char* printer;
        const char* answer; // the warning's OK or Cancel
        std::vector<std::string> changes;
    } rows[] = {
        { "Fold preset OK", "clickid 1\npump\n",
            { " [folding 0 -> 1]\n", " [outputDelivery LOWER_RECEIVING_TRAY -> TDT]\n" } },
        { "Fold preset Cancel", "clickid 2\npump\n", {} },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.printer);
        ASSERT_NO_FATAL_FAILURE(AddQw7000(row.printer));
        ASSERT_NO_FATAL_FAILURE(SetHostName(row.printer, standin_program::kFixedHost));
        const fs::path file = m_root.path() / "preset.script";
        std::ofstream(file) << pick << row.answer << kOk;
        const std::string out = plat::test::CaptureShell("timeout 120 " + Quote(program.program.string())
            + " preferences " + Quote(row.printer) + " --language 17 --script " + Quote(file.string()) + " 2>&1");
        EXPECT_NE(out.find("result: OK\n"), std::string::npos) << out;
        ExpectFoldWarning(ReadFile(warning));
        ExpectChanges(out, row.changes);
    }
}

// The user's store of custom media presets of the printer, as `qelplat reg list` shows it.
std::string MediaPresetKey(const std::string& printer)
{
    std::string id = plat::test::CaptureShell(Quote(kBin + "/qelplat") + " data get " + Quote(printer) + " UniqueID");
    id = id.substr(0, id.find('\n'));
    return "'HKCU\\Printers\\Information\\qPrint\\" + id + "\\CustomPresets\\Media'";
}

std::string MediaPresetStore(const std::string& printer)
{
    return plat::test::CaptureShell(
        Quote(kBin + "/qelplat") + " reg list --verbose " + MediaPresetKey(printer) + " 2>&1");
}

// The stored form of a text: two bytes a character, low byte first, in hex.
std::string Utf16Hex(const std::string& text)
{
    std::string hex;
    for (unsigned char c : text) {
        char pair[5];
        std::snprintf(pair, sizeof pair, "%02x00", c);
        hex += pair;
    }
    return hex;
}

// The media type tile (144 x 53 in the dialog's picture) with the lower tiles shown.
std::string MediaTypeTile(const std::string& png)
{
    return plat::test::CaptureShell("convert " + Quote(png) + " -crop 144x53+8+525 +repage ppm:- | md5sum");
}

const char* const kPlainPaper = "clickid 51716\npump\nclickpart 3000 50 40\npump\n";
const char* const kTransparent = "clickid 51716\npump\nclickpart 3000 50 75\npump\n";

// The media card (51201) offers saving while its settings match no preset; its save button sits
// in the bottom-right corner and opens a name box. Enter saves the current media settings under
// the typed name in the user's store at once: Cancel does not take it back.
TEST_F(PreferencesDialog, CustomPresetSavedFromTheCard)
{
    const std::string out = Run(
        std::string(kShowMore) + kPlainPaper + "clickpart 51201 88 85\npump\ntype Mine\nkey 13\npump\n" + kCancel, "");
    EXPECT_NE(out.find("result: Cancel\ndevmode changed by the dialog: no\n"), std::string::npos) << out;
    const std::string store = MediaPresetStore(kPrinter);
    EXPECT_EQ(store.rfind("Mine\tREG_BINARY\t" + Utf16Hex("<id>CUSTOM</id><mediaType>PLAINPAPER_75G</mediaType>"), 0), 0u)
        << store;
    EXPECT_EQ(store.find('\n'), store.size() - 1) << store;
}

// A stored custom preset applied from the card's list after another medium was picked: the media
// type tile shows the preset's medium again, as when it was picked by hand. Its delete button
// (shown when the row has been hot for a second) deletes it without choosing it: the list stays
// open. OK writes the preset's medium and nothing else; the store no longer holds the preset.
TEST_F(PreferencesDialog, CustomPresetAppliedAndDeletedFromTheList)
{
    ASSERT_EQ(plat::test::RunShell(Quote(kBin + "/qelplat") + " reg set " + MediaPresetKey(kPrinter) + " Mine "
                  + Utf16Hex("<id>CUSTOM</id><mediaType>PLAINPAPER_75G</mediaType><mediaSize>ANY</mediaSize>"
                             "<mediaSource>ANY</mediaSource><dynamicMediaType></dynamicMediaType>"
                             "<dynamicMediaSize></dynamicMediaSize>")
                  + " --type binary"),
        0);
    const fs::path dir = m_root.path();
    const std::string picked = (dir / "picked.png").string(), changed = (dir / "changed.png").string(),
                      applied = (dir / "applied.png").string();
    // A changed tile is highlighted for five seconds: the pictures compared are taken after that.
    // The preset list's rows: the catalog, then "Mine".
    const std::string script = std::string(kShowMore) + kPlainPaper + "settle 5500\npng " + picked + "\n" + kTransparent
        + "png " + changed + "\nclickid 51201\npump\ndump " + (dir / "list.txt").string()
        + "\nclickpart 3000 50 75\npump\nsettle 5500\npng " + applied
        + "\nclickid 51201\npump\nmovepart 3000 50 75\nsettle 2000\nclickpart 3000 90 75\npump\ndump "
        + (dir / "deleted.txt").string() + "\nkey 27\npump\n" + kOk;
    const std::string out = Run(script, "");
    EXPECT_NE(out.find("result: OK\ndevmode changed by the dialog: yes\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" [mediaType ANY -> PLAINPAPER_75G]\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("changed:"), out.rfind("changed:")) << out;
    EXPECT_NE(ReadFile(dir / "list.txt").find("ListBox 3000 \"\" (0,0,198,90)"), std::string::npos)
        << ReadFile(dir / "list.txt");
    EXPECT_EQ(ReadFile(dir / "deleted.txt").rfind("#32770 0 \"Preset\"", 0), 0u) << ReadFile(dir / "deleted.txt");
    EXPECT_EQ(MediaPresetStore(kPrinter), "");
    EXPECT_NE(MediaTypeTile(changed), MediaTypeTile(picked));
    EXPECT_EQ(MediaTypeTile(applied), MediaTypeTile(picked));
}

// On an X display (Xvfb) the dialog shows the pixels of its headless picture: the screen read
// back with xwd, cut to the dialog's rectangle, equals the PNG taken without a display.
TEST_F(PreferencesDialog, OnAnXDisplayTheDialogShowsItsHeadlessPicture)
{
    if (plat::test::RunShell("command -v Xvfb >/dev/null && command -v xwd >/dev/null") != 0)
        GTEST_SKIP() << "Xvfb or xwd missing";
    const fs::path headless = m_root.path() / "headless.png";
    const fs::path tree = m_root.path() / "headless.txt";
    const std::string out = Run(kCancel, "--png " + Quote(headless.string()) + " --tree " + Quote(tree.string()));
    ASSERT_NE(out.find("result: Cancel\n"), std::string::npos) << out;
    // The first line of the tree: the dialog's rectangle on the screen.
    const std::string dump = ReadFile(tree);
    const std::size_t open = dump.find(" (");
    int left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_TRUE(open != std::string::npos
        && std::sscanf(dump.c_str() + open, " (%d,%d,%d,%d)", &left, &top, &right, &bottom) == 4)
        << dump;

    const std::string dir = m_root.tmp().string();
    plat::test::VirtualDisplay xvfb(dir, "1280x1024x24");
    ASSERT_TRUE(xvfb.ok()) << plat::test::ReadAll(dir + "/xvfb.log");
    // The headless screen's work area: the dialog lands where it does headless.
    ASSERT_TRUE(xvfb.PublishWorkArea(0, 0, 1280, 984));
    const fs::path ready = m_root.path() / "ready";
    const fs::path done = m_root.path() / "done";
    const fs::path script = m_root.path() / "serve.script";
    std::ofstream(script) << "serve " << ready.string() << " " << done.string() << "\n" << kCancel;
    const fs::path log = m_root.path() / "x.log";
    plat::test::Background shown(xvfb.env() + "QEL_UI_BACKEND=x11 timeout 300 " + Quote(kBin + "/qeluihost") + " preferences "
        + Quote(kPrinter) + " --script " + Quote(script.string()) + " >" + Quote(log.string()) + " 2>&1");
    // Under the sanitizers beside many other tests the dialog may take a while to come up.
    plat::test::WaitFor([&] { return fs::exists(ready) || !shown.Running(); }, std::chrono::seconds(240));
    ASSERT_TRUE(fs::exists(ready)) << ReadFile(log);
    const fs::path shot = m_root.path() / "screen.png";
    const std::string crop = std::to_string(right - left) + "x" + std::to_string(bottom - top) + "+" + std::to_string(left)
        + "+" + std::to_string(top);
    std::string ae;
    // The server shows what the window system last sent it: read until it matches, within bounds.
    plat::test::WaitFor(
        [&] {
            if (plat::test::RunShell(xvfb.env() + "xwd -silent -root -out " + Quote(dir + "/screen.xwd") + " && convert "
                    + Quote("xwd:" + dir + "/screen.xwd") + " -crop " + crop + " +repage " + Quote(shot.string()))
                != 0)
                return false;
            ae = uitestkit::DifferingPixels(shot.string(), headless.string());
            return ae == "0";
        },
        std::chrono::seconds(30));
    std::ofstream(done) << "done\n";
    ASSERT_TRUE(plat::test::WaitFor([&] { return !shown.Running(); }, std::chrono::seconds(120)));
    EXPECT_EQ(ae, "0") << "the display differs from the headless picture: " << shot;
    EXPECT_NE(ReadFile(log).find("result: Cancel\n"), std::string::npos) << ReadFile(log);
}

// On an X display a click on the information area's Accounting tab, which lies on the header band
// of the pane's own window, shows the accounting page and hides the printer page.
TEST_F(PreferencesDialog, OnAnXDisplayAClickOnTheAccountingTabShowsItsPage)
{
    if (plat::test::RunShell("command -v Xvfb >/dev/null && command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "Xvfb or xdotool missing";
    const std::string dir = m_root.tmp().string();
    plat::test::VirtualDisplay xvfb(dir, "1280x1024x24");
    ASSERT_TRUE(xvfb.ok()) << plat::test::ReadAll(dir + "/xvfb.log");
    const fs::path ready = m_root.path() / "ready";
    const fs::path done = m_root.path() / "done";
    const fs::path before = m_root.path() / "before.txt";
    const fs::path after = m_root.path() / "after.txt";
    const fs::path script = m_root.path() / "serve.script";
    std::ofstream(script) << "dump " << before.string() << "\nserve " << ready.string() << " " << done.string()
                          << "\npump\ndump " << after.string() << "\n"
                          << kCancel;
    const fs::path log = m_root.path() / "x.log";
    plat::test::Background shown(xvfb.env() + "QEL_UI_BACKEND=x11 timeout 300 " + Quote(kBin + "/qeluihost")
        + " preferences " + Quote(kPrinter) + " --script " + Quote(script.string()) + " >" + Quote(log.string())
        + " 2>&1");
    plat::test::WaitFor([&] { return fs::exists(ready) || !shown.Running(); }, std::chrono::seconds(240));
    ASSERT_TRUE(fs::exists(ready)) << ReadFile(log);
    // The screen centre of the tiles' pane (id 22) places the pane's rectangle of the dump, and
    // with it the tab, which lies in that pane.
    const std::string tree = ReadFile(before);
    int paneX = 0, paneY = 0;
    bool found = false;
    {
        std::istringstream centres(ReadFile(ready));
        for (int id = 0, x = 0, y = 0; centres >> id >> x >> y;)
            if (id == 22) {
                paneX = x;
                paneY = y;
                found = true;
            }
    }
    ASSERT_TRUE(found) << ReadFile(ready);
    struct Box {
        int left, top, right, bottom;
    };
    const auto rectOf = [&](const std::regex& pattern, Box& r) {
        std::smatch m;
        if (!std::regex_search(tree, m, pattern))
            return false;
        r = { std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4]) };
        return true;
    };
    Box pane {}, tab {};
    ASSERT_TRUE(rectOf(std::regex(R"(\n  Static 22 "" \((-?\d+),(-?\d+),(-?\d+),(-?\d+)\))"), pane)) << tree;
    ASSERT_TRUE(rectOf(std::regex(R"(\n    Button \d+ "Accounting" \((-?\d+),(-?\d+),(-?\d+),(-?\d+)\))"), tab))
        << tree;
    const int left = paneX - (pane.left + pane.right) / 2, top = paneY - (pane.top + pane.bottom) / 2;
    const int clickX = left + pane.left + (tab.left + tab.right) / 2;
    const int clickY = top + pane.top + (tab.top + tab.bottom) / 2;
    ASSERT_EQ(plat::test::RunShell(xvfb.env() + "xdotool mousemove " + std::to_string(clickX) + " "
                  + std::to_string(clickY) + " click 1"),
        0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::ofstream(done) << "done\n";
    ASSERT_TRUE(plat::test::WaitFor([&] { return !shown.Running(); }, std::chrono::seconds(120)));
    EXPECT_NE(ReadFile(log).find("result: Cancel\n"), std::string::npos) << ReadFile(log);
    // Whether the line of a control in a dump says that it is hidden.
    const auto hidden = [](const std::string& dump, const std::string& control) {
        const std::size_t at = dump.find(control);
        EXPECT_NE(at, std::string::npos) << control << " in " << dump;
        const std::string line = at == std::string::npos ? std::string() : dump.substr(at, dump.find('\n', at) - at);
        return line.find(" hidden") != std::string::npos;
    };
    const std::string shownAfter = ReadFile(after);
    EXPECT_FALSE(hidden(tree, "Button 1203 ")) << "the printer page comes first";
    EXPECT_TRUE(hidden(tree, "Button 1207 "));
    EXPECT_TRUE(hidden(shownAfter, "Button 1203 ")) << shownAfter;
    EXPECT_FALSE(hidden(shownAfter, "Button 1207 ")) << shownAfter;
}

// A command-protocol printer whose status query goes wrong: the dialog asks it once, within the
// query's 30 s bound (the host's own reading before the dialog asks it once more), says once why
// there is no printer state, and Cancel ends everything at once: nothing asks an unanswered
// printer again. An answer that could not be read is named by the information pane alone: the
// printer did respond, so no notice says it does not.
TEST_F(PreferencesDialog, ACommandPrinterThatAnswersWrongIsAskedOnceAndNamedOnce)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the printer stand-in listens on port 80 of a loopback address: run as root";
    const struct {
        const char* name;
        const char* address;
        standin::TruxPrinter::Hostile mode;
        const char* notice; // the notice before the dialog, or null
        const char* pane; // the information pane's reason
    } rows[] = {
        { "garbage", "127.0.4.151", standin::TruxPrinter::Hostile::Garbage, nullptr,
            "The printer answered, but its answer could not be read." },
        { "silent", "127.0.4.152", standin::TruxPrinter::Hostile::Silent,
            "The information of the printer 127.0.4.152 cannot be retrieved.", "127.0.4.152: " },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        standin::TruxPrinter printer(row.address);
        std::string error;
        ASSERT_TRUE(printer.LoadFixture(kSource + "/standins/printer/trux/fixtures/tc52.txt", error)) << error;
        ASSERT_TRUE(printer.ServeHttp(80, error)) << error;
        printer.SetHostile(row.mode, "GetStatus");
        const std::string name = std::string("TC52 ") + row.name;
        ASSERT_EQ(plat::test::RunShell(Quote(kBin + "/qeluihost") + " add-printer " + Quote(name) + " --data-file "
                      + Quote(kSource + "/data/printers/TC52.xml") + " --driver-name " + Quote(name + " Driver")
                      + " >/dev/null"),
            0);
        ASSERT_NO_FATAL_FAILURE(SetHostName(name, row.address));
        const fs::path first = m_root.path() / "first.tree", dialog = m_root.path() / "dialog.tree";
        fs::remove(first);
        const fs::path file = m_root.path() / "query.script";
        std::ofstream(file) << "dump " << first.string() << "\n"
                            << (row.notice ? "clickid 1\npump\n" : "") << "await 22\ndump " << dialog.string() << "\n"
                            << kCancel;
        const auto start = std::chrono::steady_clock::now();
        const std::string out = plat::test::CaptureShell("timeout 120 " + Quote(kBin + "/qeluihost") + " preferences "
            + Quote(name) + " --language 17 --script " + Quote(file.string()) + " 2>&1");
        const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_NE(out.find("result: Cancel\n"), std::string::npos) << out;
        // One wait for a silent printer, the dialog's (at most 30 s): the host's own reading
        // before it gives up after a few seconds and nothing is asked after Cancel (the host's
        // query before the dialog made it 61 s, one after Cancel too 91 s; a loaded machine has
        // taken 45 s for the one wait).
        EXPECT_LT(seconds, 55.0);
        const std::string opened = ReadFile(first), shown = ReadFile(dialog);
        EXPECT_EQ(opened.rfind("#32770 0 \"Communication error\"", 0) == 0, row.notice != nullptr) << opened;
        if (row.notice) {
            EXPECT_NE(opened.find(row.notice), std::string::npos) << opened;
        }
        EXPECT_EQ(opened.find("does not respond"), std::string::npos) << opened;
        EXPECT_EQ(shown.rfind("#32770 0 \"" + name + " Printing Preferences\"", 0), 0u) << shown;
        const std::string pane = "Button 1203 \"" + std::string(row.address) + ": ";
        const std::size_t at = shown.find(pane);
        ASSERT_NE(at, std::string::npos) << shown;
        EXPECT_NE(shown.substr(at, shown.find('\n', at) - at).find(row.pane), std::string::npos) << shown;
        EXPECT_EQ(shown.find("does not respond"), std::string::npos) << shown;
    }
}

// A shared printer whose print server does not take what the dialog's OK writes to the printer's
// data: a server that never answers a write and one that refuses writes for want of room fail
// the run naming the server and its reason, at once rather than a time-out per value; a
// server that takes them ends as before.
TEST_F(PreferencesDialog, SettingsTheSharedPrintersServerDoesNotTakeFailTheRun)
{
    using Writes = standin::PrintServer::Writes;
    const struct {
        const char* address;
        Writes writes;
        std::uint32_t refusal;
        const char* said; // null: the run succeeds
    } rows[] = {
        { "127.0.5.20", Writes::Made, 0, nullptr },
        { "127.0.5.21", Writes::Silent, 0, "the print server 127.0.5.21 did not answer in time" },
        { "127.0.5.22", Writes::Refused, 112, "the print server 127.0.5.22 refused it: the disk is full (error 112)" },
    };
    // The notice first: the server's printer has a host name nobody answers for.
    const fs::path file = m_root.path() / "ok.script";
    std::ofstream(file) << "clickid 1\npump\nawait 22\n" << kOk;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.address);
        standin::PrintServer server(m_root.tmp() / (std::string("server-") + row.address),
            { .writes = row.writes, .refusal = row.refusal, .address = row.address });
        ASSERT_GT(server.Port(), 0) << "the print server did not start";
        const std::string printer = std::string("\\\\") + row.address + "\\Plotter";
        const auto start = std::chrono::steady_clock::now();
        const std::string out = plat::test::CaptureShell("QEL_PRINT_SERVER_PORT=" + std::to_string(server.Port())
            + " QEL_PRINT_SERVER_TIMEOUT_MS=2000 timeout 120 " + Quote(kBin + "/qeluihost") + " preferences "
            + Quote(printer) + " --script " + Quote(file.string()) + " 2>&1; echo \"exit $?\"");
        const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_NE(out.find("result: OK\n"), std::string::npos) << out;
        if (!row.said) {
            EXPECT_NE(out.find("exit 0"), std::string::npos) << out;
            EXPECT_EQ(out.find("was not written"), std::string::npos) << out;
            continue;
        }
        EXPECT_NE(out.find("exit 1"), std::string::npos) << out;
        const std::string line = "qeluihost: the printer data of \"" + printer + "\" was not written (";
        const std::size_t at = out.find(line);
        ASSERT_NE(at, std::string::npos) << out;
        const std::string rest = out.substr(at + line.size(), out.find('\n', at) - at - line.size());
        EXPECT_NE(rest.find("UserName"), std::string::npos) << rest;
        EXPECT_NE(rest.find("): " + std::string(row.said)), std::string::npos) << rest;
        // One time-out for the whole burst of values, not one (or two) per value.
        EXPECT_LT(seconds, 20.0) << out;
    }
}

// The accounting page of a printer without accounting: a click on its button opens nothing
// (the page's status line says there is no accounting information), and the dialog goes on.
TEST_F(PreferencesDialog, TheAccountingButtonWithoutAccountingOpensNothing)
{
    const fs::path after = m_root.path() / "after.txt";
    const std::string out
        = Run("await 22\nclickid 19\npump\nclickid 1207\npump\ndumpall " + after.string() + "\n" + kCancel, "");
    EXPECT_NE(out.find("result: Cancel\n"), std::string::npos) << out;
    const std::string shown = ReadFile(after);
    EXPECT_EQ(shown.find("#32770 0 \"Accounting\""), std::string::npos) << "no window in front\n" << shown;
}

TEST_F(PreferencesDialog, AScriptThatCannotBeReadOpensNothing)
{
    const std::string out = plat::test::CaptureShell(Quote(kBin + "/qeluihost") + " preferences " + Quote(kPrinter)
        + " --script " + Quote((m_root.path() / "missing.script").string()) + " 2>&1; echo \"exit $?\"");
    EXPECT_NE(out.find("no such script"), std::string::npos) << out;
    EXPECT_NE(out.find("exit 1"), std::string::npos) << out;
}

// A script line that fails ends the run at once; the copy of the script the dialog was handed
// is not left in the temporary folder.
TEST_F(PreferencesDialog, AFailedScriptLeavesNoCopyBehind)
{
    const std::string out = Run("await 22\nclickid 4242\n", "2>&1; echo \"exit $?\"");
    EXPECT_NE(out.find("UI script: "), std::string::npos) << out;
    EXPECT_EQ(out.find("exit 0"), std::string::npos) << out;
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
        EXPECT_EQ(entry.path().filename().string().find("qeluihost-script"), std::string::npos) << entry.path();
}

// The dialog of every shipped model in three languages, as a person sees it: the picture and the
// tree of windows equal the goldens (QEL_UPDATE_GOLDENS=1 writes them).
class PreferencesGoldens : public ::testing::TestWithParam<const char*> {
protected:
    // The dialog shows the user's name: the same one whoever runs the tests.
    testing_support::ScopedEnv m_user { "QEL_PLATFORM_USER", "tester" };
    plat::test::TempRoot m_root;
};

TEST_P(PreferencesGoldens, DialogOfTheModelInThreeLanguages)
{
    const std::string model = GetParam();
    const std::string printer = "Golden " + model;
    ASSERT_EQ(plat::test::RunShell(Quote(kBin + "/qelplat") + " init >/dev/null"), 0);
    ASSERT_EQ(plat::test::RunShell(Quote(kBin + "/qeluihost") + " add-printer " + Quote(printer) + " --data-file "
                  + Quote(kSource + "/data/printers/" + model + ".xml") + " --port "
                  + Quote((m_root.path() / "out.prn").string()) + " >/dev/null"),
        0);
    const std::string goldens = kSource + "/standins/uihost/tests/golden/";
    for (const auto& [index, code] : { std::pair { "17", "en_us" }, std::pair { "1", "de_de" }, std::pair { "8", "ja_jp" } }) {
        SCOPED_TRACE(code);
        const std::string name = "preferences_" + model + "_" + code;
        const fs::path png = m_root.path() / (name + ".png");
        const fs::path tree = m_root.path() / (name + ".txt");
        // The script runs after the picture and the tree are taken: its first line checks the
        // layout of the same window.
        const fs::path script = m_root.path() / "dialog.script";
        std::ofstream(script) << "layout " << uihost_test::LayoutFileOf(png).string() << "\n" << kCancel;
        const std::string out = plat::test::CaptureShell("timeout 120 " + Quote(kBin + "/qeluihost") + " preferences "
            + Quote(printer) + " --script " + Quote(script.string()) + " --language " + index + " --png "
            + Quote(png.string()) + " --tree " + Quote(tree.string()) + " 2>&1");
        ASSERT_NE(out.find("result: Cancel\n"), std::string::npos) << out;
        uihost_test::ExpectLayoutFits(png);
        if (uitestkit::UpdatingGoldens())
            fs::copy_file(tree, goldens + name + ".txt", fs::copy_options::overwrite_existing);
        else {
            EXPECT_EQ(ReadFile(tree), ReadFile(goldens + name + ".txt"));
        }
        uitestkit::ExpectGolden(png.string(), goldens + name + ".png");
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedModels, PreferencesGoldens,
    ::testing::Values("QW4000", "QW7000", "RCX700", "RMX1050", "TC52", "TC76"));

} // namespace

namespace {

// The back channel stand-in's folder reports the fold programs "DIN fold" and "AFNOR fold". The
// finishing card's list offers them after its presets; "DIN fold" picked there switches folding
// on with that program (the folding tile's list marks it) and moves the output delivery to the
// printer's fall-back finisher, as the same pick in the folding tile's list does.
TEST_F(PreferencesDialog, FoldProgramPickedAmongTheFinishingPresets)
{
    const standin_program::Program program = standin_program::Install(m_root.path() / "folder");
    const std::string printer = "Fold Preset";
    ASSERT_NO_FATAL_FAILURE(AddQw7000(printer));
    ASSERT_NO_FATAL_FAILURE(SetHostName(printer, standin_program::kFixedHost));
    const fs::path presets = m_root.path() / "presets.txt";
    const fs::path folding = m_root.path() / "folding.txt";
    const fs::path file = m_root.path() / "preset.script";
    // The finishing card (153601) opens its list: "Flat", "DIN fold", "AFNOR fold".
    std::ofstream(file) << kShowMore << "clickid 153601\npump\ndump " << presets.string()
                        << "\nclickpart 3000 50 50\npump\nclickid 154372\npump\ndump " << folding.string()
                        << "\nkey 27\npump\n"
                        << kOk;
    const std::string out = plat::test::CaptureShell("timeout 120 " + Quote(program.program.string()) + " preferences "
        + Quote(printer) + " --language 17 --script " + Quote(file.string()) + " 2>&1");
    EXPECT_NE(out.find("result: OK\n"), std::string::npos) << out;
    EXPECT_NE(ReadFile(presets).find("ListBox 3000 \"\" (0,0,198,135)"), std::string::npos) << ReadFile(presets);
    EXPECT_NE(out.find(" [folding 0 -> 1]\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" [outputDelivery LOWER_RECEIVING_TRAY -> TDT]\n"), std::string::npos) << out;
    const std::string list = ReadFile(folding);
    EXPECT_NE(list.find("\"Select a fold program\""), std::string::npos) << list;
    EXPECT_NE(list.find("ListBox 3000 \"\" (0,0,296,105) focus selected=1"), std::string::npos) << list;
}

} // namespace
