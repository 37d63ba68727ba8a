// The setting windows of the real dialog, opened from their tiles, links and the options menu by
// a driver script through `qeluihost preferences` on printers of the demo model: each window's
// picture, the change its OK writes (read back from the DEVMODE through the data model), the
// bytes its Cancel leaves, the regional settings the next dialog reads, and custom page sizes
// exported from one printer and imported into another.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "plat/test/Background.h"
#include "plat/test/ScopedEnv.h"
#include "plat/test/TempRoot.h"

#include "GoldenPicture.h"
#include "LayoutLines.h"
#include "StandInProgram.h"

namespace {

namespace fs = std::filesystem;

const std::string kBin = QEL_BIN_DIR;
const std::string kSource = QEL_SOURCE_DIR;
const std::string kGoldens = kSource + "/standins/uihost/tests/golden/";

std::string Quote(const std::string& text) { return "'" + text + "'"; }

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), {} };
}

// Points of the dialog as the script reaches them: a percentage of a pane that is a child of
// the dialog (21 the button bar, 22 the panes of the tiles), or a control's id.
// The dialog may still be building its panes from the device's answer when the script starts.
const char* const kShowMore = "await 22\nclickpart 22 5 95\npump\n";
const char* const kOk = "clickpart 21 84 51\n";
const char* const kCancel = "clickpart 21 94 51\n";
const char* const kWindowOk = "clickid 1\npump\n";
const char* const kWindowCancel = "clickid 2\npump\n"; // also the Close of the custom page sizes

// The first fold program from the folding tile's list (under its no-folding entry): a printer
// with a folder offers the legend link then.
const char* const kFirstFoldProgram = "clickid 154372\npump\nclickpart 3000 50 50\npump\n";

// An entry of the options menu, as a percentage of the height of the menu's list.
std::string OptionsMenu(int entry)
{
    return "clickid 1106\npump\nclickpart 3000 50 " + std::to_string(entry) + "\npump\n";
}
constexpr int kRegionalSettings = 11;
constexpr int kTemplates = 37;
constexpr int kCustomPageSizes = 57;
constexpr int kAdvancedOptions = 87;

// The lines of the program's output that start with the prefix, without it.
std::vector<std::string> Prefixed(const std::string& out, const std::string& prefix)
{
    std::vector<std::string> found;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line.substr(prefix.size()));
    return found;
}

// The settings' names and values of the lines "changed: TITLE: FROM -> TO [NAME OLD -> NEW]" of
// the program's output: "NAME OLD -> NEW" each.
std::vector<std::string> Changes(const std::string& out)
{
    std::vector<std::string> changes;
    for (const std::string& line : Prefixed(out, "changed: ")) {
        const std::size_t open = line.rfind(" [");
        changes.push_back(open != std::string::npos && line.ends_with("]") ? line.substr(open + 2, line.size() - open - 3)
                                                                           : "(no names in brackets) " + line);
    }
    return changes;
}

// The line of a tree dump that starts with the text (after its indent); empty when none does.
std::string Line(const std::string& dump, const std::string& start)
{
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);)
        if (line.find_first_not_of(' ') != std::string::npos && line.compare(line.find_first_not_of(' '), start.size(), start) == 0)
            return line;
    return {};
}

// The script's step that writes the window's tree to FILE.
std::string Dump(const fs::path& file) { return "dump " + file.string() + "\n"; }

class SettingWindows : public ::testing::Test {
protected:
    // The dialogs show the user's name: the same one whoever runs the tests.
    testing_support::ScopedEnv m_user { "QEL_PLATFORM_USER", "tester" };
    void SetUp() override { ASSERT_EQ(plat::test::RunShell(Quote(kBin + "/qelplat") + " init >/dev/null"), 0); }

    void AddPrinter(const std::string& printer, const std::string& model = "QW7000")
    {
        ASSERT_EQ(plat::test::RunShell(Quote(kBin + "/qeluihost") + " add-printer " + Quote(printer) + " --data-file "
                      + Quote(kSource + "/data/printers/" + model + ".xml") + " >/dev/null"),
            0);
        if (!m_host.empty()) {
            ASSERT_EQ(plat::test::RunShell(Quote(kBin + "/qelplat") + " data set " + Quote(printer) + " HostName "
                          + Quote(m_host) + " --type sz"),
                0);
        }
    }

    // The program runs from a folder of its own with the back channel's stand-in beside it; the
    // printers added from now on have the host, which the stand-in answers for.
    void UseBackChannel(const std::string& host)
    {
        const standin_program::Program installed = standin_program::Install(m_root.path() / "own");
        m_program = installed.program.string();
        m_environment = installed.Environment();
        m_host = host;
    }

    // The preferences of the printer with the script; the program's output. `environment` is
    // put before the program.
    std::string Run(const std::string& printer, const std::string& script, const std::string& options = "",
        const std::string& environment = "")
    {
        const fs::path file = m_root.path() / "dialog.script";
        std::ofstream(file) << uihost_test::WithLayoutLines(script);
        // A dialog the script does not end is ended by the time-out, never left hanging.
        return plat::test::CaptureShell(m_environment + environment + " timeout 120 " + Quote(m_program) + " preferences "
            + Quote(printer) + " --script " + Quote(file.string()) + " " + options + " 2>&1");
    }

    // The picture equals the golden (QEL_UPDATE_GOLDENS=1 writes it).
    // The layout is checked on the window's own picture (`pictured`, when `png` is a part of it).
    void ExpectPicture(const fs::path& png, const std::string& name, const fs::path& pictured = {})
    {
        ASSERT_TRUE(fs::exists(png)) << name;
        uihost_test::ExpectLayoutFits(pictured.empty() ? png : pictured);
        uitestkit::ExpectGolden(png.string(), kGoldens + name + ".png");
    }

    fs::path Path(const std::string& name) const { return m_root.path() / name; }

    plat::test::TempRoot m_root;
    std::string m_program = kBin + "/qeluihost";
    std::string m_environment;
    std::string m_host;
};

// A window, how the script opens it from its tile, its link or a menu, one change in it, what
// that change writes (in the order the program prints it), and the button that cancels it.
struct WindowRow {
    const char* window;
    const char* title;
    std::string open;
    std::string change;
    std::vector<std::string> changes;
    const char* cancel = kWindowCancel;
    const char* ok = kWindowOk;
    // What the untouched dialog does before its OK (the steps `open` takes before the window),
    // the printer's host when the back channel's stand-in answers for it, and its model.
    std::string before = "";
    std::string host = "";
    const char* model = "QW7000";
};

const WindowRow kWindowRows[] = {
    { "stamping", "Stamping", std::string(kShowMore) + "clickid 104196\npump\n", "clickid 2252802\npump\n",
        { "stampingStamp Off -> On" } },
    // The next entry of a combo box: a click opens its list, Down and Enter choose.
    { "cut_size", "Cut size", std::string(kShowMore) + "clickid 80388\npump\n",
        "clickid 2048258\npump\nkey 40\npump\nkey 13\npump\n", { "cutMethod STANDARD -> SYNCHRO" } },
    { "positioning", "Position", std::string(kShowMore) + "clickid 78596\npump\n", "clickid 8012\npump\n",
        { "alignment CENTER -> TOP_LEFT" } },
    // The demo printer offers one resolution and no print content: the next entry is the same
    // one, and its OK writes nothing.
    { "quality", "Print quality", std::string(kShowMore) + "clickid 103172\npump\n",
        "clickid 2099458\npump\nkey 40\npump\nkey 13\npump\n", {} },
    // The colour modes of a grey-scale printer are a list: a click on an entry chooses it,
    // Escape leaves it.
    { "color_management", "Color mode", std::string(kShowMore) + "clickid 103940\npump\n", "",
        { "colorMode GRAYSCALE -> TRUE_BW_VECTORS" }, "key 27\npump\n", "clickpart 3000 50 75\npump\n" },
    { "print_area", "Print area", "clickid 1104\npump\n", "clickid 1024258\npump\nclickid 1281026\npump\n",
        { "margins OFF -> ON", "printArea FULL_SIZE -> INKED_AREA" } },
    // Neither printer defaults nor the folder assistant on: OK sets the soft-proof mode to
    // "Always" (and the soft-proof tile shows it).
    { "advanced_options", "Advanced options", OptionsMenu(kAdvancedOptions), "clickid 2074882\npump\n",
        { "extra180rotation OFF -> ON", "softProofMode OFF -> ALWAYS" } },
    // The page-setup list under its header: a click on the second entry (the current size in
    // landscape) takes it, Escape closes the list.
    { "page_setup", "Page setup", "clickid 1101\npump\n", "", { "pageOrientation PORTRAIT -> LANDSCAPE" },
        "key 27\npump\n", "clickpart 3000 50 26\npump\n" },
    // On a folder without fold programs the tile opens the folding window: folding on, the next
    // fold method. Folding sends the output to the printer's fall-back finisher (QW7000: TDT).
    { "folding", "Folding", "clickid 154372\npump\n",
        "clickid 2048770\npump\nclickid 2048002\npump\nkey 40\npump\nkey 13\npump\n",
        { "foldMethod DIN -> AFNOR", "folding 0 -> 1", "outputDelivery LOWER_RECEIVING_TRAY -> TDT" }, kWindowCancel,
        kWindowOk, "", standin_program::kFolderHost },
    // The help menu's support window only shows links: its Close writes nothing.
    { "support", "Support", "clickid 1206\npump\nclickpart 3000 50 62\npump\n", "", {}, kWindowOk },
    // The legend link is enabled once a fold program is chosen (which also moves the output
    // delivery to the folder's finisher). The check box switches the legend on (bottom right),
    // the top left corner then takes it there.
    { "legend_position", "Legend position", std::string(kFirstFoldProgram) + "clickid 1105\npump\n",
        "clickid 2329602\npump\nclickid 9101\npump\n",
        { "folding 0 -> 1", "legendPosition DONT_CARE -> TOP_LEFT", "outputDelivery LOWER_RECEIVING_TRAY -> TDT" },
        kWindowCancel, kWindowOk, kFirstFoldProgram, standin_program::kFixedHost },
    // The template window of the options menu, with the template saved from the button's name
    // box first: the table's name and shared columns, its Close the only button (the dialog's
    // settings stay as they were).
    { "templates", "Template",
        std::string("clickpart 309506 97 50\npump\ntype Mine\nkey 13\npump\n") + OptionsMenu(kTemplates), "", {},
        kWindowCancel, kWindowCancel },
    // The printer information pane opens the ink details of a printer spoken to through the web
    // service: what the back channel reports (the roll, nothing left on it). The window only
    // shows: its Close and Escape write nothing.
    { "ink_details", "Ink details", "await 1203\nclickid 1203\npump\n", "", {}, "key 27\npump\n", kWindowCancel, "",
        standin_program::kFixedHost, "RCX700" },
};

void PrintTo(const WindowRow& row, std::ostream* out) { *out << row.window; }

class EachWindow : public SettingWindows, public ::testing::WithParamInterface<WindowRow> {
};

// The window looks as it should; its OK writes exactly the settings changed in it; after its
// Cancel the dialog's OK gives back the bytes of a dialog that was never touched. Each run has a
// printer of its own: the dialog comes back as the user left it.
TEST_P(EachWindow, WritesItsChangeOnOkAndNothingOnCancel)
{
    const WindowRow& row = GetParam();
    const std::string name = row.window;
    if (!row.host.empty())
        UseBackChannel(row.host);
    AddPrinter("Untouched", row.model);
    const fs::path untouched = Path("untouched.devmode");
    const std::string plain = Run("Untouched", row.before + kOk, "--output " + Quote(untouched.string()));
    ASSERT_NE(plain.find("devmode changed by the dialog: yes"), std::string::npos) << plain;
    if (row.before.empty()) {
        ASSERT_TRUE(Changes(plain).empty()) << plain;
        // OK alone: the DEVMODE is written anew, and the line says that no setting changed.
        EXPECT_NE(plain.find("devmode changed by the dialog: yes, no setting changed"), std::string::npos) << plain;
    }

    const fs::path png = Path(name + ".png");
    AddPrinter("OK", row.model);
    const std::string ok = Run("OK", row.open + "png " + png.string() + "\n" + row.change + row.ok + kOk, "--verbose");
    EXPECT_NE(ok.find(row.changes.empty() ? "devmode changed by the dialog: yes, no setting changed"
                                          : "devmode changed by the dialog: yes\n"),
        std::string::npos)
        << ok;
    EXPECT_NE(ok.find("refused fields: 0x0\n"), std::string::npos) << ok;
    EXPECT_EQ(Changes(ok), row.changes) << ok;
    ExpectPicture(png, "window_" + name);

    AddPrinter("Cancel", row.model);
    const fs::path written = Path("cancel.devmode");
    const std::string cancel = Run("Cancel", row.open + row.change + row.cancel + kOk, "--output " + Quote(written.string()));
    EXPECT_NE(cancel.find("devmode changed by the dialog: yes"), std::string::npos) << cancel;
    EXPECT_EQ(Changes(cancel), Changes(plain)) << cancel;
    EXPECT_EQ(plat::test::RunShell("cmp -s " + Quote(untouched.string()) + " " + Quote(written.string())), 0);
}

// On a real X display (Xvfb) the window, read back with xwd, equals its headless picture.
TEST_P(EachWindow, OnAnXDisplayEqualsTheHeadlessPicture)
{
    if (plat::test::RunShell("command -v Xvfb >/dev/null && command -v xdotool >/dev/null && command -v xwd >/dev/null") != 0)
        GTEST_SKIP() << "Xvfb, xdotool or xwd missing";
    const WindowRow& row = GetParam();
    if (!row.host.empty())
        UseBackChannel(row.host);
    const std::string dir = m_root.tmp().string();
    // Wider than the dialog's screen: the folding window, placed beside its tile in the right-hand
    // pane, reaches past 1280 pixels.
    plat::test::VirtualDisplay xvfb(dir, "1920x1200x24");
    ASSERT_TRUE(xvfb.ok()) << plat::test::ReadAll(dir + "/xvfb.log");
    AddPrinter("Shown", row.model);
    std::ofstream(Path("x.script")) << row.open << "serve " << dir << "/ready " << dir << "/done\n" << row.cancel << kCancel;
    plat::test::Background shown(xvfb.env() + m_environment + "QEL_UI_BACKEND=x11 timeout 300 " + Quote(m_program)
        + " preferences Shown --script " + Quote(Path("x.script").string()) + " >" + Quote(dir + "/x.log") + " 2>&1");
    // The program runs under the sanitizers, maybe beside many other tests: give it time, unless it ends.
    plat::test::WaitFor([&] { return fs::exists(dir + "/ready") || !shown.Running(); }, std::chrono::seconds(300));
    ASSERT_TRUE(fs::exists(dir + "/ready")) << plat::test::ReadAll(dir + "/x.log");
    std::string window;
    plat::test::WaitFor(
        [&] {
            window = plat::test::CaptureShell(xvfb.env() + "xdotool search --onlyvisible --name '^" + row.title + "$' | head -1");
            window.erase(window.find_last_not_of(" \n") + 1);
            return !window.empty();
        },
        std::chrono::seconds(60));
    ASSERT_FALSE(window.empty()) << plat::test::ReadAll(dir + "/x.log");
    // The window's first picture reaches the server just after it is mapped.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const fs::path png = Path("xwd.png");
    ASSERT_EQ(plat::test::RunShell(xvfb.env() + "xwd -silent -id " + window + " -out " + Quote(dir + "/x.xwd")
                  + " && convert " + Quote("xwd:" + dir + "/x.xwd") + " " + Quote(png.string())),
        0);
    std::ofstream(dir + "/done") << "done\n";
    ASSERT_TRUE(plat::test::WaitFor([&] { return !shown.Running(); }, std::chrono::seconds(120)));
    EXPECT_NE(plat::test::ReadAll(dir + "/x.log").find("result: Cancel\n"), std::string::npos) << plat::test::ReadAll(dir + "/x.log");
    if (uitestkit::UpdatingGoldens())
        return;
    EXPECT_EQ(uitestkit::DifferingPixels(png.string(), kGoldens + "window_" + row.window + ".png"), "0")
        << "the display differs from the headless picture " << png;
}

INSTANTIATE_TEST_SUITE_P(FromTheDialog, EachWindow, ::testing::ValuesIn(kWindowRows),
    [](const ::testing::TestParamInfo<WindowRow>& info) { return std::string(info.param.window); });

// A window, how the script opens it, the lengths put into the DEVMODE before the dialog opens
// (--set) as the data model reads them back, and one of its length fields.
struct StoredLengthRow {
    const char* window;
    std::string open;
    const char* settings;
    std::vector<std::string> stored;
    const char* field;
};

const StoredLengthRow kStoredLengthRows[] = {
    { "cut_size", std::string(kShowMore) + "clickid 80388\npump\n",
      "cutMethod=2,cutLength=1234567,leadingStrip=12345,trailingStrip=12345",
      { "cutMethod CUSTOM", "cutLength 1234567", "leadingStrip 12345", "trailingStrip 12345" }, "Edit 2048770 " },
    { "positioning", std::string(kShowMore) + "clickid 78596\npump\n", "shiftEnabled=1,shiftVertical=12345,shiftHorizontal=12345",
      { "shiftEnabled On", "shiftVertical 12345", "shiftHorizontal 12345" }, "Edit 2048514 " },
};

// The user's units, chosen in the regional settings before (empty: the printer's own, inches),
// and how the fields show 12345 µm in them: rounded either way.
struct LengthUnits {
    const char* name;
    std::string choose;
    const char* shown;
};

const LengthUnits kLengthUnits[] = {
    { "inches", "", "\"0.5\"" },
    { "millimetres", OptionsMenu(kRegionalSettings) + "clickid 2099202\npump\n" + kWindowOk + kCancel, "\"12\"" },
};

void PrintTo(const StoredLengthRow& row, std::ostream* out) { *out << row.window; }
void PrintTo(const LengthUnits& units, std::ostream* out) { *out << units.name; }

class StoredLengths : public SettingWindows,
                      public ::testing::WithParamInterface<std::tuple<StoredLengthRow, LengthUnits>> {
};

// OK on a window left untouched keeps the stored lengths that its fields can only show rounded:
// the dialog's OK then writes nothing.
TEST_P(StoredLengths, UntouchedWindowKeepsThem)
{
    const auto& [row, units] = GetParam();
    AddPrinter("Stored");
    if (!units.choose.empty()) {
        ASSERT_NE(Run("Stored", units.choose).find("result: Cancel\n"), std::string::npos);
    }
    const fs::path window = Path("window.txt");
    const std::string out = Run("Stored", row.open + Dump(window) + kWindowOk + kOk, "--set " + Quote(row.settings));
    EXPECT_EQ(Prefixed(out, "set: "), row.stored) << out;
    EXPECT_NE(out.find("result: OK\ndevmode changed by the dialog: no\n"), std::string::npos) << out;
    EXPECT_TRUE(Changes(out).empty()) << out;
    EXPECT_NE(Line(ReadFile(window), row.field).find(units.shown), std::string::npos) << ReadFile(window);
}

INSTANTIATE_TEST_SUITE_P(FromTheDialog, StoredLengths,
    ::testing::Combine(::testing::ValuesIn(kStoredLengthRows), ::testing::ValuesIn(kLengthUnits)),
    [](const ::testing::TestParamInfo<std::tuple<StoredLengthRow, LengthUnits>>& info) {
        return std::string(std::get<0>(info.param).window) + "_" + std::get<1>(info.param).name;
    });

// A length typed into a window is reported as the window shows it, in the user's unit, with the
// micrometres it is stored in between the brackets.
TEST_F(SettingWindows, ChangedLengthsAreReportedInTheUsersUnit)
{
    const struct {
        const char* units;
        std::string choose; // the regional settings' step before; empty: the printer's inches
        const char* typed;
        const char* line;
    } rows[] = {
        { "inches", "", "2.5", "changed: Vertical shift: 0.0 in -> 2.5 in [shiftVertical 0 -> 63500]\n" },
        { "millimetres", OptionsMenu(kRegionalSettings) + "clickid 2099202\npump\n" + kWindowOk + kCancel, "64",
            "changed: Vertical shift: 0 mm -> 64 mm [shiftVertical 0 -> 64000]\n" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.units);
        const std::string printer = std::string("Lengths ") + row.units;
        AddPrinter(printer);
        if (!row.choose.empty()) {
            ASSERT_NE(Run(printer, row.choose).find("result: Cancel\n"), std::string::npos);
        }
        const std::string out = Run(printer,
            std::string(kShowMore) + "clickid 78596\npump\nclickid 2048514\nkey 35\nkey 8\nkey 8\nkey 8\nkey 8\nkey 8\n"
                + "type " + row.typed + "\nkey 9\npump\n" + kWindowOk + kOk,
            "--set shiftEnabled=1");
        EXPECT_NE(out.find(row.line), std::string::npos) << out;
    }
}

// Units, language and the page-size groups chosen in the regional settings are the user's: the
// open dialog keeps its own, the next one shows page sizes in millimetres and every text in the
// new language. The one group left checked cannot be unchecked.
TEST_F(SettingWindows, RegionalSettingsReachTheNextDialog)
{
    AddPrinter("Regional");
    const fs::path window = Path("regional.txt");
    const fs::path png = Path("regional.png");
    // Millimetres, the ISO A sizes too, and the first language of the list (Home, Enter).
    const std::string first = Run("Regional",
        OptionsMenu(kRegionalSettings) + "dumpall " + window.string() + "\npng " + png.string()
            + "\nclickid 2099202\npump\nclickid 2112002\npump\nclickid 2099714\npump\nkey 36\nkey 13\npump\n" + kWindowOk
            + kCancel);
    EXPECT_NE(first.find("result: Cancel\ndevmode changed by the dialog: no\n"), std::string::npos) << first;
    const std::string before = ReadFile(window);
    EXPECT_NE(Line(before, "Button 2099458 ").find("\"in radio button selected\""), std::string::npos) << before;
    EXPECT_NE(Line(before, "Button 2112002 ").find("\"ISO A check box not checked\""), std::string::npos) << before;
    const std::string ansi = Line(before, "Button 2112514 ");
    EXPECT_NE(ansi.find("\"ANSI check box checked\""), std::string::npos) << before;
    EXPECT_NE(ansi.find(" disabled"), std::string::npos) << "the only group checked: " << ansi;
    ExpectPicture(png, "window_regional_settings");

    EXPECT_NE(plat::test::CaptureShell(Quote(kBin + "/qeluihost") + " settings Regional --verbose 2>/dev/null")
                  .find("\nlanguage: 0\n"),
        std::string::npos);
    const fs::path tree = Path("next.tree");
    const fs::path again = Path("again.txt");
    const std::string next = Run("Regional",
        OptionsMenu(kRegionalSettings) + "dumpall " + again.string() + "\n" + kWindowCancel + kCancel,
        "--tree " + Quote(tree.string()));
    EXPECT_NE(next.find("result: Cancel\n"), std::string::npos) << next;
    const std::string dialog = ReadFile(tree);
    EXPECT_NE(Line(dialog, "Button 1101 ").find("841x1189 mm"), std::string::npos) << dialog;
    std::string cancel = plat::test::CaptureShell("xmllint --xpath 'string(//PTXT[@ID=\"text.general.cancel\"])' "
        + Quote(kSource + "/data/languages/qelkpx2langCS_CZ.xml"));
    while (!cancel.empty() && cancel.back() == '\n')
        cancel.pop_back();
    ASSERT_FALSE(cancel.empty());
    EXPECT_NE(dialog.find("Button 2 \"" + cancel + "\""), std::string::npos) << dialog;
    // ISO A stored with ANSI: neither is the only group checked now.
    const std::string reopened = ReadFile(again);
    for (const char* control : { "Button 2112002 ", "Button 2112514 " }) {
        const std::string line = Line(reopened, control);
        ASSERT_FALSE(line.empty()) << reopened;
        EXPECT_EQ(line.find(" disabled"), std::string::npos) << line;
    }
}

// A size made on one printer, exported, and imported into a second printer of the same model;
// the second printer's export equals the first one's. A cancelled file dialog imports nothing.
// The Share button is there for an administrator only.
TEST_F(SettingWindows, CustomPageSizesTravelToASecondPrinter)
{
    AddPrinter("Sizes one");
    AddPrinter("Sizes two");
    const fs::path exported = Path("sizes.cpsz");
    const fs::path png = Path("custom_page_sizes.png");
    const std::string one = Run("Sizes one",
        OptionsMenu(kCustomPageSizes) + "clickid 8061\ntype 20\nclickid 8063\ntype 30\nclickid 8065\ntype Poster\n"
            + "clickid 8066\npump\nfile " + Path("sizes").string() + "\nclickid 8074\npump\npng " + png.string() + "\n"
            + kWindowCancel + kCancel);
    EXPECT_NE(one.find("result: Cancel\n"), std::string::npos) << one;
    ASSERT_TRUE(fs::exists(exported)) << "the default extension is added\n" << one;
    EXPECT_EQ(plat::test::RunShell("xmllint --noout " + Quote(exported.string())), 0);
    EXPECT_NE(ReadFile(exported).find("<m_name>Poster</m_name>"), std::string::npos);
    ExpectPicture(png, "window_custom_page_sizes");

    const fs::path cancelled = Path("cancelled.txt");
    const fs::path imported = Path("imported.txt");
    const fs::path again = Path("again.cpsz");
    const std::string two = Run("Sizes two",
        OptionsMenu(kCustomPageSizes) + "clickid 8073\npump\ndump " + cancelled.string() + "\nfile " + exported.string()
            + "\nclickid 8073\npump\ndump " + imported.string() + "\nfile " + again.string() + "\nclickid 8074\npump\n"
            + kWindowCancel + kCancel);
    EXPECT_NE(two.find("result: Cancel\n"), std::string::npos) << two;
    EXPECT_NE(ReadFile(cancelled).find("selected=-1 rows=0"), std::string::npos) << ReadFile(cancelled);
    EXPECT_NE(ReadFile(imported).find("rows=1"), std::string::npos) << ReadFile(imported);
    EXPECT_EQ(plat::test::RunShell("cmp -s " + Quote(exported.string()) + " " + Quote(again.string())), 0);

    for (const bool administrator : { true, false }) {
        SCOPED_TRACE(administrator ? "administrator" : "user");
        const fs::path window = Path("rights.txt");
        const std::string out = Run("Sizes two", OptionsMenu(kCustomPageSizes) + "dump " + window.string() + "\n"
                + kWindowCancel + kCancel,
            "", administrator ? "" : "QEL_PLATFORM_ADMIN=0");
        EXPECT_NE(out.find("result: Cancel\n"), std::string::npos) << out;
        EXPECT_EQ(ReadFile(window).find("\"Share\"") != std::string::npos, administrator) << ReadFile(window);
        EXPECT_NE(ReadFile(window).find("\"Import\""), std::string::npos) << ReadFile(window);
    }
}

// The store's entries of the printer, one line each: "L|S name width length index".
std::string StoredSizes(const std::string& printer)
{
    return plat::test::CaptureShell(Quote(std::string(QEL_TEST_BIN_DIR) + "/qel_dm_probe") + " list " + Quote(printer));
}

// The first row of the custom page sizes list, clicked.
const char* const kFirstSize = "clickpart 2065154 50 15\npump\n";

// A size chosen in the list by a click is shared and unshared by an administrator and deleted;
// a user without the right sees no Share button and may not delete a shared size, which stays
// in the store.
TEST_F(SettingWindows, CustomPageSizeChosenByAClickIsSharedUnsharedAndDeleted)
{
    AddPrinter("Chosen");
    const fs::path chosen = Path("chosen.txt");
    const std::string shared = Run("Chosen",
        OptionsMenu(kCustomPageSizes) + "clickid 8061\ntype 20\nclickid 8063\ntype 30\nclickid 8065\ntype Poster\n"
            + "clickid 8066\npump\n" + kFirstSize + Dump(chosen) + "clickid 8069\npump\n" + kWindowCancel + kCancel);
    EXPECT_NE(shared.find("result: Cancel\n"), std::string::npos) << shared;
    const std::string window = ReadFile(chosen);
    EXPECT_NE(Line(window, "SysListView32 ").find("selected=0 rows=1"), std::string::npos) << window;
    for (const char* button : { "Button 8068 ", "Button 8069 " })
        EXPECT_EQ(Line(window, button).find(" disabled"), std::string::npos) << window;
    EXPECT_NE(Line(window, "Button 8071 ").find(" disabled"), std::string::npos) << window;
    EXPECT_EQ(StoredSizes("Chosen").rfind("S Poster ", 0), 0u) << StoredSizes("Chosen");

    const fs::path user = Path("user.txt");
    const std::string refused = Run("Chosen",
        OptionsMenu(kCustomPageSizes) + kFirstSize + Dump(user) + "clickid 8068\npump\n" + kWindowCancel + kCancel, "",
        "QEL_PLATFORM_ADMIN=0");
    EXPECT_NE(refused.find("result: Cancel\n"), std::string::npos) << refused;
    const std::string locked = ReadFile(user);
    EXPECT_NE(Line(locked, "SysListView32 ").find("selected=0 rows=1"), std::string::npos) << locked;
    EXPECT_TRUE(Line(locked, "Button 8069 ").empty()) << locked;
    EXPECT_NE(Line(locked, "Button 8068 ").find(" disabled"), std::string::npos) << locked;
    EXPECT_EQ(StoredSizes("Chosen").rfind("S Poster ", 0), 0u) << StoredSizes("Chosen");

    const fs::path unshared = Path("unshared.txt");
    const fs::path deleted = Path("deleted.txt");
    const std::string gone = Run("Chosen",
        OptionsMenu(kCustomPageSizes) + kFirstSize + "clickid 8071\npump\n" + Dump(unshared) + kFirstSize
            + "clickid 8068\npump\n" + Dump(deleted) + kWindowCancel + kCancel);
    EXPECT_NE(gone.find("result: Cancel\n"), std::string::npos) << gone;
    const std::string personal = ReadFile(unshared);
    EXPECT_EQ(Line(personal, "Button 8069 ").find(" disabled"), std::string::npos) << personal;
    EXPECT_NE(Line(personal, "Button 8071 ").find(" disabled"), std::string::npos) << personal;
    EXPECT_NE(Line(ReadFile(deleted), "SysListView32 ").find("selected=-1 rows=0"), std::string::npos) << ReadFile(deleted);
    EXPECT_EQ(StoredSizes("Chosen"), "");
}

// The template button: a click in its right-hand strip opens its name box; the list of
// templates it opens with an ordinary click (the factory defaults, then the templates by name).
const char* const kNameBox = "clickpart 309506 97 50\npump\n";
const char* const kTemplateList = "clickpart 309506 30 50\npump\n";
const char* const kSecondTemplate = "clickpart 3000 50 75\npump\n";

// A combo box of a setting window chosen with the keyboard in its drop-down list (the cut
// method: Standard, Synchronized, ...): the arrows move in the open list while the box keeps its
// value, Enter takes the entry and closes the list, and the window's OK writes it; Escape
// closes the list and keeps the value.
struct DropDownKeysRow {
    const char* what;
    const char* printer;
    const char* keys;
    const char* after; // the box's text once the list is closed
    std::vector<std::string> changes;
};

TEST_F(SettingWindows, ComboBoxDropDownChosenWithTheKeyboard)
{
    const DropDownKeysRow rows[] = {
        { "down, down, up, enter", "Keys", "key 40\npump\nkey 40\npump\nkey 38\npump\n", "key 13\npump\n",
          { "cutMethod STANDARD -> SYNCHRO" } },
        { "down, escape", "Escape", "key 40\npump\n", "key 27\npump\n", {} },
    };
    for (const DropDownKeysRow& row : rows) {
        SCOPED_TRACE(row.what);
        AddPrinter(row.printer);
        const fs::path open = Path("open.txt"), moved = Path("moved.txt"), closed = Path("closed.txt");
        const std::string out = Run(row.printer,
            std::string(kShowMore) + "clickid 80388\npump\nclickid 2048258\npump\ndumpall " + open.string() + "\n"
                + row.keys + "dumpall " + moved.string() + "\n" + row.after + "dumpall " + closed.string() + "\n"
                + kWindowOk + kOk);
        for (const fs::path& listed : { open, moved }) {
            const std::string windows = ReadFile(listed);
            EXPECT_EQ(windows.rfind("ComboLBox ", 0), 0u) << "the list is open\n" << windows;
            EXPECT_NE(Line(windows, "ComboBox 2048258 ").find("\"Standard\""), std::string::npos) << windows;
        }
        const std::string windows = ReadFile(closed);
        EXPECT_EQ(windows.find("ComboLBox "), std::string::npos) << windows;
        EXPECT_NE(Line(windows, "ComboBox 2048258 ").find(row.changes.empty() ? "\"Standard\"" : "\"Synchronized\""),
            std::string::npos)
            << windows;
        EXPECT_EQ(Changes(out), row.changes) << out;
    }
}

// The user menu button (on a printer that takes fully qualified user names, whose initialise
// event asks for user authentication) opens the switch-user window. A name typed there and OK
// store it as the job's given user name, which the button then shows; Reset puts the job's own
// name back; Cancel stores nothing. A printer with the standard user names has no such button.
const char* const kUserMenu = "clickid 1211\npump\n";
const char* const kUserNameBox = "clickid 387842\npump\nkey 35\n"; // the box, the caret at its end
const char* const kUserReset = "clickid 4\npump\n";

struct SwitchUserRow {
    const char* what;
    std::string inWindow;
    const char* close;
    std::vector<std::string> changes;
    // The goldens of the menu bar (the user menu button's name) once the window is closed and in
    // the next dialog. The button keeps the width it was measured with when the dialog opened.
    const char* menu;
    const char* next;
};

class SwitchUser : public SettingWindows {
protected:
    // The menu bar of the dialog's picture (the user menu button left of Options and Help)
    // equals the golden.
    void ExpectMenuBar(const fs::path& dialog, const std::string& name)
    {
        const fs::path bar = Path("bar.png");
        ASSERT_EQ(plat::test::RunShell("convert " + Quote(dialog.string()) + " -crop 913x18+0+40 +repage "
                      + Quote(bar.string())),
            0);
        ExpectPicture(bar, name, dialog);
    }
};

TEST_F(SwitchUser, WindowStoresTheGivenUserName)
{
    const std::string typed = std::string(kUserNameBox) + "type @example.org\npump\n";
    const SwitchUserRow rows[] = {
        { "a typed name", typed, kWindowOk, { "fullyQualifiedGivenUserName  -> tester@example.org" },
          "user_menu_switched", "user_menu_given_name" },
        { "reset after typing", typed + kUserReset, kWindowOk, { "fullyQualifiedGivenUserName  -> tester" },
          "user_menu_job_name", "user_menu_job_name" },
        { "cancelled", typed, kWindowCancel, {}, "user_menu_job_name", "user_menu_job_name" },
    };
    for (const SwitchUserRow& row : rows) {
        SCOPED_TRACE(row.what);
        AddPrinter(row.what);
        const fs::path window = Path("window.png");
        const fs::path typedName = Path("typed.txt");
        const fs::path after = Path("after.png");
        const std::string out = Run(row.what,
            std::string(kUserMenu) + row.inWindow + Dump(typedName) + "png " + window.string() + "\n" + row.close
                + "png " + after.string() + "\n" + kOk);
        EXPECT_NE(out.find("result: OK\n"), std::string::npos) << out;
        EXPECT_EQ(Changes(out), row.changes) << out;
        ExpectMenuBar(after, row.menu);
        if (row.inWindow == typed) {
            EXPECT_NE(Line(ReadFile(typedName), "Edit 387842 ").find("\"tester@example.org\""), std::string::npos)
                << ReadFile(typedName);
            ExpectPicture(window, "window_switch_user");
        } else {
            EXPECT_NE(Line(ReadFile(typedName), "Edit 387842 ").find("\"tester\""), std::string::npos)
                << ReadFile(typedName);
        }
        // The next dialog opens with the name the window stored.
        const fs::path next = Path("next.png");
        Run(row.what, "png " + next.string() + "\n" + kCancel);
        ExpectMenuBar(next, row.next);
    }
}

// The printer's user-name convention decides: with the standard names there is no user menu.
TEST_F(SwitchUser, NoUserMenuForStandardUserNames)
{
    AddPrinter("Standard names", "RMX1050");
    const fs::path plain = Path("plain.txt");
    Run("Standard names", Dump(plain) + kCancel);
    EXPECT_NE(Line(ReadFile(plain), "Button 1206 "), "") << ReadFile(plain);
    EXPECT_EQ(Line(ReadFile(plain), "Button 1211 "), "") << ReadFile(plain);
}

// Under the pointer the template button shows its save strip: the save icon on the strip's own
// fill, right of the name.
TEST_F(SettingWindows, TemplateButtonShowsItsSaveStripUnderThePointer)
{
    AddPrinter("Strip");
    const fs::path png = Path("strip.png");
    const std::string out
        = Run("Strip", "movepart 309506 50 50\npump\nadvance 500\nsettle 200\npng " + png.string() + "\n" + kCancel);
    EXPECT_NE(out.find("result: Cancel\n"), std::string::npos) << out;
    ExpectPicture(png, "preferences_template_strip");
}

// Settings saved under a name typed into the template button come back when that template is
// applied in the next dialog: its tiles follow and its OK writes them. Escape in the name box
// saves nothing and keeps the box open with what was typed.
TEST_F(SettingWindows, TemplateSavedByNameIsAppliedInTheNextDialog)
{
    AddPrinter("Templates");
    const fs::path named = Path("named.txt");
    const fs::path escaped = Path("escaped.txt");
    // The print area window's change, saved as "Mine"; then a name left with Escape.
    const std::string saved = Run("Templates",
        "clickid 1104\npump\nclickid 1024258\npump\nclickid 1281026\npump\n" + std::string(kWindowOk) + kNameBox
            + "type Mine\nkey 13\npump\n" + Dump(named) + kNameBox + "type Other\nkey 27\npump\n" + Dump(escaped)
            + kCancel);
    EXPECT_NE(saved.find("result: Cancel\ndevmode changed by the dialog: no\n"), std::string::npos) << saved;
    const std::string afterSave = ReadFile(named);
    EXPECT_NE(Line(afterSave, "Button 309506 ").find("\"Template: Mine\""), std::string::npos) << afterSave;
    EXPECT_NE(Line(afterSave, "Edit 309507 ").find(" hidden"), std::string::npos) << afterSave;
    const std::string afterEscape = ReadFile(escaped);
    EXPECT_NE(Line(afterEscape, "Button 309506 ").find("\"Template: Mine\""), std::string::npos) << afterEscape;
    EXPECT_NE(Line(afterEscape, "Edit 309507 ").find("\"Other\""), std::string::npos) << afterEscape;
    EXPECT_EQ(Line(afterEscape, "Edit 309507 ").find(" hidden"), std::string::npos) << "Escape keeps the box open\n"
                                                                                    << afterEscape;

    const fs::path applied = Path("applied.txt");
    const std::string next = Run("Templates", std::string(kTemplateList) + kSecondTemplate + Dump(applied) + kOk);
    EXPECT_NE(next.find("devmode changed by the dialog: yes\n"), std::string::npos) << next;
    EXPECT_EQ(Changes(next), (std::vector<std::string> { "margins OFF -> ON", "printArea FULL_SIZE -> INKED_AREA" }))
        << next;
    const std::string dialog = ReadFile(applied);
    EXPECT_NE(Line(dialog, "Button 1104 ").find("with margins, white area removed"), std::string::npos) << dialog;
    EXPECT_NE(Line(dialog, "Button 309506 ").find("\"Template: Mine\""), std::string::npos) << dialog;

    // The settings of "Mine" saved once more as "Second": the button names the store's template
    // of the dialog's settings, the first of the two that hold them.
    const fs::path second = Path("second.txt");
    Run("Templates",
        std::string(kTemplateList) + kSecondTemplate + kNameBox + "type Second\nkey 13\npump\n" + Dump(second)
            + kCancel);
    const std::string afterSecond = ReadFile(second);
    EXPECT_NE(Line(afterSecond, "Button 309506 ").find("\"Template: Mine\""), std::string::npos) << afterSecond;
    EXPECT_NE(Line(afterSecond, "Edit 309507 ").find(" hidden"), std::string::npos) << afterSecond;
}

} // namespace
