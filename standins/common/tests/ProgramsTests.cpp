// The programs a user or the build runs, as they are run: the usage on --help, the word at fault
// on a wrong command line, and nothing written or made that was not asked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>
#include <string>

#include "plat/test/TempRoot.h"
#include "standin/test/Shell.h"

namespace {

namespace fs = std::filesystem;
using standin::test::Quote;

const std::string kBin = QEL_BIN_DIR;

// The resource-pack makers the build runs: usage and exit 2 on a wrong command line, and never
// an output file named like an option.
TEST(Programs, BuildToolsRefuseWhatTheyDoNotUnderstand)
{
    const plat::test::TempRoot root;
    const fs::path folder = root.path() / "work";
    for (const char* tool : { "qelui_make_icon_pack", "qelan_make_skin_pack", "qel_dsui_make_pack" }) {
        const struct {
            const char* arguments;
            int status;
            std::string said;
        } rows[] = {
            { "--help", 0, std::string("usage: ") + tool + " OUT.res\n" },
            { "--bogus", 2, std::string(tool) + ": unknown option --bogus\nusage: " + tool + " OUT.res\n" },
            { "", 2, std::string(tool) + ": no output file given\n" },
            { "a.res b.res", 2, std::string(tool) + ": one output file only, not 2\n" },
            { "-x", 2, std::string(tool) + ": -x: an output file named like an option is not written\n" },
            { "-- --help", 2, "--help: an output file named like an option is not written\n" },
            { "no/such/folder/p.res", 1, std::string(tool) + ": cannot write no/such/folder/p.res: the folder does not exist\n" },
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(tool) + " " + row.arguments);
            fs::remove_all(folder);
            fs::create_directories(folder);
            const auto run = standin::test::RunShell(
                "cd " + Quote(folder.string()) + " && " + Quote(kBin + "/" + tool) + " " + row.arguments + " 2>&1");
            EXPECT_EQ(run.status, row.status) << run.output;
            EXPECT_NE(run.output.find(row.said), std::string::npos) << run.output;
            EXPECT_TRUE(fs::is_empty(folder)) << "nothing written";
        }
        // The one output it is for.
        fs::remove_all(folder);
        fs::create_directories(folder);
        const auto made = standin::test::RunShell("cd " + Quote(folder.string()) + " && " + Quote(kBin + "/" + tool) + " p.res 2>&1");
        EXPECT_EQ(made.status, 0) << tool << ": " << made.output;
        EXPECT_GT(fs::file_size(folder / "p.res"), 0u) << tool;
    }
}

// A root with a printer of the QW7000 model (the driver's files of the build), a junk file, random
// bytes and a plot.
class UserPrograms : public ::testing::Test {
public:
    void SetUp() override
    {
        std::ofstream(Path("junk.txt")) << "not a document\n";
        std::ofstream(Path("random.bin"), std::ios::binary) << std::string("\x01\x9c\xff\x00\x13\x88\x07junk", 11);
        std::ofstream(Path("page.plt")) << "IN;SP1;PU0,0;PD1000,1000;\n";
        const auto added = Shell("qelplat init >/dev/null && qelplat printer add P --model QW7000");
        ASSERT_EQ(added.status, 0) << added.output;
    }
    std::string Path(const char* name) const { return (m_root.tmp() / name).string(); }
    // The command in the root's temporary folder, the build's programs first on the path.
    standin::test::ShellResult Shell(const std::string& command, const std::string& root = "")
    {
        return standin::test::RunShell("cd " + Quote(m_root.tmp().string()) + " && export PATH=" + Quote(kBin)
            + ":$PATH " + (root.empty() ? "" : "QEL_PLATFORM_ROOT=" + Quote(root)) + " && " + command + " 2>&1");
    }
    plat::test::TempRoot m_root;
};

struct Row {
    const char* what;
    std::string command;
    int status;
    std::string said;
};

void Check(UserPrograms& test, const std::vector<Row>& rows, const std::string& root = "")
{
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.what) + ": " + row.command);
        const auto run = test.Shell(row.command, root);
        EXPECT_EQ(run.status, row.status) << run.output;
        EXPECT_NE(run.output.find(row.said), std::string::npos) << run.output;
    }
}

// Each program on its own command line: the usage on --help, exit 2 naming the word at fault,
// exit 1 naming the missing file or saying what the file seems to be.
TEST_F(UserPrograms, SayWhatIsWrongWithTheCommandLine)
{
    Check(*this,
        {
            { "help", "qelplat --help", 0, "usage:\n  qelplat init\n" },
            { "no argument", "qelplat", 2, "usage:\n" },
            { "wrong argument", "qelplat printer add P2 --modle QW7000", 2, "unknown option --modle" },
            { "missing file", "qelplat printer add P2 --model QW7000 --driver-file gone.so", 1,
                "--driver-file gone.so: no such file" },
            { "wrong kind", "qelplat printer add P2 --model QW7000 --data-file junk.txt", 1,
                "--data-file junk.txt is not a printer-model document: " },
            { "help", "qelrenderside --help", 0, "usage: qelrenderside --printer NAME" },
            { "no argument", "qelrenderside", 2, "qelrenderside: --printer is required" },
            { "wrong argument", "qelrenderside --printer P --soft-proof sometimes page.plt", 2,
                "--soft-proof sometimes: not one of the words it takes" },
            { "missing file", "qelrenderside --printer P gone.plt", 1, "qelrenderside: no page file gone.plt" },
            { "wrong kind", "qelrenderside --printer P page.plt random.bin", 1,
                "random.bin seems to be binary data, not the HP-GL/2 the job's ticket announces" },
            { "wrong kind", "qelrenderside --printer P junk.txt", 1, "junk.txt seems to be text, not the HP-GL/2" },
            { "missing folder", "qelrenderside --printer P --output no/such/out.prn page.plt", 1,
                "the output file's folder no/such does not exist: no/such/out.prn" },
            { "help", "qeluihost --help", 0, "usage: qeluihost COMMAND" },
            { "no argument", "qeluihost", 2, "qeluihost: no command given" },
            { "wrong argument", "qeluihost prefs P", 2, "qeluihost: unknown command prefs" },
            { "missing file", "qeluihost add-printer P2 --data-file gone.xml", 1, "gone.xml: no such file" },
            { "wrong kind", "qeluihost add-printer P2 --data-file junk.txt", 1,
                "--data-file is not a printer-model document: " },
            // Headless nobody could answer the dialog: it says so instead of waiting.
            { "no script", "qeluihost preferences P", 2, "qeluihost: headless, nobody can answer the dialog" },
            // Asked to show it on a display that cannot be reached: at once, with the reason.
            { "no display", "env -u DISPLAY QEL_UI_BACKEND=x11 timeout 30 qeluihost preferences P", 2,
                "qeluihost: cannot reach the X display (DISPLAY unset, error " },
            { "no display", "DISPLAY=unix:/nonexistent QEL_UI_BACKEND=x11 timeout 30 qeldsuihost configure P", 2,
                "qeldsuihost: cannot reach the X display (DISPLAY unix:/nonexistent, error " },
            { "help", "qeldmcaller --help", 0, "usage: qeldmcaller --printer NAME" },
            { "no argument", "qeldmcaller", 2, "qeldmcaller: --printer is required" },
            { "wrong argument", "qeldmcaller --printer P --copies many", 2, "--copies" },
            { "missing file", "qeldmcaller --printer P --devmode-in gone.dm --devmode-out x.dm", 1,
                "qeldmcaller: gone.dm: no such file" },
            { "wrong kind", "qeldmcaller --printer P --devmode-in junk.txt --devmode-out x.dm", 1,
                "junk.txt is no readable DEVMODE (15 bytes, not the size of a DEVMODE)" },
            { "unwritable file", "qeldmcaller --printer P --devmode-out /nonexistent/x.dm", 1,
                "qeldmcaller: cannot write /nonexistent/x.dm: the folder /nonexistent does not exist" },
            { "help", "qeljobchecker --help", 0, "usage: qeljobchecker --printer NAME" },
            { "no argument", "qeljobchecker", 2, "qeljobchecker: --printer is required" },
            { "wrong argument", "qeljobchecker --printer P --framing ticket", 2,
                "--framing ticket: not one of the words it takes" },
            { "missing file", "qeljobchecker --printer P gone.plt", 1, "cannot read the page file gone.plt" },
            { "help", "qeldsuihost --help", 0, "usage: qeldsuihost title|init|connect|configure PRINTER" },
            { "no argument", "qeldsuihost", 2, "qeldsuihost: no command given" },
            { "wrong argument", "qeldsuihost show P", 2, "unknown command show (title, init, connect or configure)" },
            { "help", "qelkpx2dp --help", 0, "usage: qelkpx2dp PRINTER ACCOUNTING JOB-NAME" },
            { "no argument", "qelkpx2dp", 1,
                "qelkpx2dp: job of rendering job 0 was not printed: the processor's arguments are not valid" },
            { "help", "qel_printserver_standin --help", 0, "usage: qel_printserver_standin --listen ADDRESS" },
            { "no argument", "qel_printserver_standin", 2, "qel_printserver_standin: --listen is required\nusage:" },
            { "wrong argument", "qel_printserver_standin --listen 10.0.0.1", 2,
                "--listen 10.0.0.1: not a loopback address" },
            { "wrong argument", "qel_printserver_standin --listen 127.0.0.1 --port 7x", 2,
                "--port 7x: not a port number" },
        });
}

// A root that is not there is not made by a program that only uses one: each says so, and how to
// make it.
TEST_F(UserPrograms, SayTheRootIsMissingAndMakeNone)
{
    const std::string missing = (m_root.path() / "nowhere").string();
    const std::string said = "the platform root " + missing + " does not exist (qelplat init makes it)";
    Check(*this, {
        { "missing root", "qelplat printer list", 1, said },
        { "missing root", "qelrenderside --printer P page.plt", 1, said },
        { "missing root", "qeluihost print P", 1, said },
        { "missing root", "qeluihost add-printer P --data-file " + Quote(std::string(QEL_SOURCE_DIR) + "/data/printers/QW7000.xml"), 1, said },
        { "missing root", "qeldmcaller --printer P --devmode-out x.dm", 1, said },
        { "missing root", "qeljobchecker --printer P page.plt", 1, said },
        { "missing root", "qeldsuihost title P", 1, said },
    }, missing);
    EXPECT_FALSE(fs::exists(missing));
}

// A printer that is not there is named as such by every program given one, with exit 1; a word
// that is no number or no row of the page is refused with exit 2, naming it.
TEST_F(UserPrograms, SayThePrinterIsUnknownAndRefuseWrongWords)
{
    const std::string said = "no printer named \"Nope\" (qelplat printer list names the printers)";
    Check(*this,
        {
            { "unknown printer", "qeluihost print Nope", 1, "qeluihost: " + said },
            { "unknown printer", "qeluihost caps Nope 1", 1, "qeluihost: " + said },
            { "unknown printer", "qeluihost settings Nope --language 0", 1, "qeluihost: " + said },
            { "unknown printer", "qeljobchecker --printer Nope page.plt", 1, "qeljobchecker: " + said },
            { "unknown printer", "qelrenderside --printer Nope page.plt", 1, "qelrenderside: " + said },
            { "unknown printer", "qeldsuihost title Nope", 1, "qeldsuihost: " + said },
            { "not a number", "qeluihost caps P abc", 2, "the capability abc is no number" },
            { "not a number", "qeluihost caps P 16x", 2, "the capability 16x is no number" },
            { "out of range", "qeluihost caps P 0x10000", 2, "the capability 0x10000 is no number" },
            { "a number", "qeluihost caps P 0x10", 0, "result: " },
            { "unknown row", "qeldsuihost init P --rows PRINTER_CONFIG_BTN_ID,abc", 2,
                "qeldsuihost: unknown row id abc" },
            { "empty row", "qeldsuihost init P --rows ,", 2, "qeldsuihost: unknown row id (empty)" },
        });
}

// A read-only root (a read-only bind mount in a mount namespace of the test's own): what only
// reads works, what must write says why it cannot.
TEST_F(UserPrograms, SayTheRootIsReadOnly)
{
    const std::string root = m_root.path().string();
    const std::string readOnly = "unshare -m sh -c 'mount --bind " + root + " " + root + " && mount -o remount,ro,bind "
        + root + " " + root + " && exec \"$@\"' sh ";
    if (const auto probe = standin::test::RunShell(readOnly + "true"); probe.status != 0)
        GTEST_SKIP() << "no read-only bind mount can be made here (needs root): " << probe.output;
    Check(*this, {
        { "read-only root", readOnly + "qelplat printer list", 0, "P\tqelkpx2 Driver QW7000\t" },
        { "read-only root", readOnly + "qelplat printer add P2 --model QW7000", 1,
          "qelplat: printer P2: the file system is read-only" },
        { "read-only root", readOnly + "qelrenderside --printer P page.plt", 1,
          "qelrenderside: the platform root " + root + " is on a read-only file system" },
        { "read-only root", readOnly + "qeluihost print P", 1, "qeluihost: job not started: the platform root " + root
              + " is on a read-only file system" },
        { "read-only root", readOnly + "qeljobchecker --printer P page.plt", 1, "jobs: 0\n" },
    });
}

// The main job on a machine without one of the tools it runs: the tool and its package are named
// before anything runs, and nothing is made.
TEST(Programs, MainJobNamesAMissingTool)
{
    const plat::test::TempRoot root;
    const fs::path tools = root.path() / "tools";
    fs::create_directories(tools);
    // Every tool the job runs but "ip" (package iproute2).
    for (const char* tool : { "bash", "dirname", "awk", "sed", "grep", "iconv", "head", "tr", "id", "unshare", "tiffinfo" }) {
        const std::string found = standin::test::RunShell(std::string("command -v ") + tool).output;
        ASSERT_FALSE(found.empty()) << tool;
        fs::create_symlink(found.substr(0, found.find('\n')), tools / tool);
    }
    const fs::path missing = root.path() / "nowhere";
    const auto run = standin::test::RunShell("PATH=" + Quote(tools.string()) + " QEL_PLATFORM_ROOT=" + Quote(missing.string())
        + " bash " + Quote(std::string(QEL_SOURCE_DIR) + "/scripts/main-job.sh") + " " + Quote(kBin) + " 2>&1");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_EQ(run.output, "main-job: missing: ip (package iproute2)\n"
                          "main-job: install them with: bash scripts/install-deps.sh main\n");
    EXPECT_FALSE(fs::exists(missing));
}

} // namespace
