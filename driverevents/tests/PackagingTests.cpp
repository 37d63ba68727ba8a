/*
 * Runs the host program from a per-test folder of copied deliverables and checks what driver
 * events, upgrades and capability queries leave behind. The base fixture builds a temporary root
 * with a bin folder and starts the host through the shell; the derived fixtures add printers and
 * plug-in files on top. Printers and their data are written in the test process through plat, and
 * the host started afterwards works on that state, so setup has to come before the host call.
 * Results are read from the host's text output, the folder tree, the installer's start log and the
 * printer data.
 */
#include <array>
#include <chrono>
#include <map>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <csignal>
#include <fstream>
#include <sstream>

#include "Decompressor.h"
#include "MuiTestSupport.h"
#include "plat/Administrator.h"
#include "plat/Registry.h"
#include "plat/Spooler.h"
#include "plat/Text.h"
#include "plat/test/Background.h"
#include "registry/RegistryFinisherService.h"

namespace {

namespace fs = std::filesystem;
using muitest::BinProgram;
using muitest::Quote;

// The deliverables the driver events need, copied into a folder of the test's root: the driver
// library finds its archive and installer beside itself.
class PackagingTest : public ::testing::Test {
protected:
    // googletest calls this before each test, so a test may delete or overwrite files in m_bin
    // without affecting the next one. The time zone is fixed because archive entries carry local
    // times without a zone, and child processes inherit the variable.
    void SetUp() override
    {
        m_root.emplace();
        m_bin = m_root->path() / "bin";
        fs::create_directories(m_bin);
        for (const char* file :
            {"qeluihost", "qelkpx2mui.so", "qelkpx2packaging.zip", "qelkpx2dm.so", "qelkpx2log.so", "qelkpx2gdi7.hdi"})
            fs::copy_file(BinProgram(file), m_bin / file);
        // The installer's stand-in, which logs its starts, in place of the installer.
        fs::copy_file(BinProgram("qelkpx2gdicp_standin"), m_bin / "qelkpx2gdicp");
        ::setenv("TZ", "Europe/Berlin", 1);
    }
    void TearDown() override
    {
        ::unsetenv("TZ");
        m_root.reset();
    }
    // The host's output goes through a file: an installer left running keeps the descriptors it
    // was started with, and a pipe would wait for it.
    std::string Host(const std::string& arguments, const std::string& env = "")
    {
        // The same file is used for every call in a test. The shell's redirection truncates it, so
        // the returned text belongs to the latest run only.
        const fs::path out = m_root->path() / "host.out";
        // env is pasted directly before the program, so a non-empty value must end with a space,
        // as in "NAME=2 ". Errors go to the same file, which means that an unexpected message also
        // breaks an exact comparison of the output.
        plat::test::RunShell(env + Quote((m_bin / "qeluihost").string()) + " " + arguments + " > "
            + Quote(out.string()) + " 2>&1 < /dev/null");
        std::ifstream in(out);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    std::vector<std::string> InstallerStarts()
    {
        std::ifstream log(m_root->path() / "gdicp.log");
        std::vector<std::string> lines;
        for (std::string line; std::getline(log, line);)
            lines.push_back(line);
        return lines;
    }
    // Builds an archive with Python's zipfile from (name, content, unix mode) rows; a mode of
    // 0 writes a plain file entry.
    void MakeArchive(const fs::path& archive, const std::vector<std::tuple<std::string, std::string, int>>& rows)
    {
        std::ostringstream script;
        // Mode 'w' replaces an existing archive of that name. Paths, names and contents go
        // unescaped into single-quoted Python literals, so a quote would end the literal and a
        // backslash has to be doubled for Python as well as for C++: "..\\\\z" here becomes ..\\z
        // in the script and ..\z in the archive.
        script << "import zipfile\nz = zipfile.ZipFile('" << archive.string() << "', 'w')\n";
        for (const auto& [name, content, mode] : rows) {
            // All entries carry the same time, 2021-03-04 05:06:08. The seconds are even because
            // DOS times count in steps of two seconds; an odd value would not survive the round
            // trip.
            script << "i = zipfile.ZipInfo('" << name << "', (2021, 3, 4, 5, 6, 8))\n";
            if (mode) {
                // Creator system 3 is Unix, and the upper 16 bits of the external attributes then
                // hold the file mode. The stream writes the mode in decimal: 040755 appears as
                // 16877 << 16, a folder, and 0120777 as 41471 << 16, a symbolic link.
                script << "i.create_system = 3\ni.external_attr = " << mode << " << 16\n";
            }
            script << "z.writestr(i, '" << content << "')\n";
        }
        // Closing writes the central directory, without which the file is not a readable archive.
        script << "z.close()\n";
        const fs::path file = m_root->path() / "make.py";
        // The temporary stream is closed at the end of this statement, so the script is complete
        // on disk before Python reads it.
        std::ofstream(file) << script.str();
        // A fatal assertion returns only from this helper. The calling test is marked as failed
        // but goes on.
        ASSERT_EQ(plat::test::RunShell("python3 " + Quote(file.string())), 0);
    }

    // Optional so that the root is created in SetUp and destroyed in TearDown, and not with the
    // fixture object.
    std::optional<plat::test::TempRoot> m_root;
    fs::path m_bin;
};

// Flattens a folder into a map from relative path to content, so that two trees compare with one
// equality. An iterator over a missing folder throws, so the folder must exist.
std::map<std::string, std::string> Tree(const fs::path& folder)
{
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_directory()) {
            // The trailing slash keeps a folder apart from an empty file of the same name; both
            // have empty content.
            tree[name + "/"] = "";
        } else {
            tree[name] = plat::test::ReadAll(entry.path().string());
        }
    }
    return tree;
}

TEST_F(PackagingTest, InitialiseUnpacksAsUnzipAndRunsTheInstallerOnce)
{
    const fs::path packaging = m_bin / "qelkpx2packaging";
    fs::create_directories(packaging);
    // A file that is not in the archive. It can only disappear if the folder is cleared before
    // unpacking, since unpacking over it would leave it in place.
    std::ofstream(packaging / "stale.txt") << "left from before\n";
    EXPECT_EQ(Host("driver-event init"), "driver event: 1\n");

    const fs::path reference = m_root->path() / "reference";
    ASSERT_EQ(plat::test::RunShell("unzip -q -d " + Quote(reference.string()) + " "
                  + Quote((m_bin / "qelkpx2packaging.zip").string())),
        0);
    const auto tree = Tree(packaging);
    EXPECT_EQ(tree, Tree(reference));
    // Two empty trees would also be equal, so the comparison above needs this check to mean
    // anything.
    EXPECT_FALSE(tree.empty());
    EXPECT_EQ(tree.count("stale.txt"), 0u) << "the folder is removed first";

    // Each file's modification time is the entry's local DOS time.
    std::istringstream listing(plat::test::CaptureShell("zipinfo -T -s " + Quote((m_bin / "qelkpx2packaging.zip").string())
        + " | awk '/^[-d]/ { print $(NF-1), $NF }'"));
    // Counts the files compared, because an empty listing would skip the loop and let the test
    // pass without checking a single time.
    int checked = 0;
    for (std::string stamp, name; listing >> stamp >> name;) {
        if (name.empty() || name.back() == '/')
            continue;
        // date prints the modification time in the zone set by SetUp, the same zone the host ran
        // in, so both sides of the comparison are local times.
        const std::string ours = plat::test::CaptureShell("date -r " + Quote((packaging / name).string()) + " +%Y%m%d.%H%M%S");
        // The stamp has the form 20210304.050608: eight digits, a point and six digits, hence 15
        // characters. The added newline matches the one date prints.
        EXPECT_EQ(ours, stamp.substr(0, 15) + "\n") << name;
        ++checked;
    }
    EXPECT_GT(checked, 0);

    const auto starts = InstallerStarts();
    ASSERT_EQ(starts.size(), 1u);
    // The log line must show a start without arguments and with the bin folder, which is where the
    // library looks for the installer.
    EXPECT_NE(starts[0].find(" args=0 folder=" + m_bin.string()), std::string::npos) << starts[0];
}

TEST_F(PackagingTest, NestedEntriesFoldersAndTimes)
{
    // The first entry names two folders that have no entries of their own, so the unpacking has to
    // create sub/ and sub/dir/ itself. The second is an explicit folder entry, which must appear
    // even though it holds nothing.
    MakeArchive(m_bin / "qelkpx2packaging.zip",
        {{"sub/dir/file.txt", "nested", 0}, {"empty/", "", 040755}, {"top.txt", "top", 0}});
    // With no installer present the event must still unpack and report 1.
    fs::remove(m_bin / "qelkpx2gdicp");
    EXPECT_EQ(Host("driver-event init"), "driver event: 1\n");
    const fs::path packaging = m_bin / "qelkpx2packaging";
    const std::map<std::string, std::string> expected = {
        {"sub/", ""}, {"sub/dir/", ""}, {"sub/dir/file.txt", "nested"}, {"empty/", ""}, {"top.txt", "top"}};
    EXPECT_EQ(Tree(packaging), expected);
    EXPECT_EQ(plat::test::CaptureShell("date -r " + Quote((packaging / "sub/dir/file.txt").string()) + " +%Y%m%d.%H%M%S"),
        "20210304.050608\n");
    EXPECT_TRUE(InstallerStarts().empty()) << "no installer beside the library";
}

// Entries that name a place outside the packaging folder, and links, are failed entries: the
// walk stops there and nothing is written outside.
TEST_F(PackagingTest, EntriesOutsideTheFolderAndLinksAreRefused)
{
    struct Row {
        const char* what;
        std::tuple<std::string, std::string, int> bad;
    } rows[] = {
        {"parent", {"../x", "escaped", 0}},
        {"deeper parent", {"sub/../../y", "escaped", 0}},
        {"absolute", {"/abs-" + std::to_string(::getpid()), "escaped", 0}},
        {"backslashes", {"..\\\\z", "escaped", 0}},
        {"link", {"link", "/etc/passwd", 0120777}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        fs::remove_all(m_bin / "qelkpx2packaging");
        fs::remove(m_bin / "qelkpx2packaging.zip");
        // The bad entry stands between two good ones. first.txt shows that entries before it are
        // kept, and the absence of after.txt shows that the walk ends at the bad entry instead of
        // skipping it.
        MakeArchive(m_bin / "qelkpx2packaging.zip", {{"first.txt", "ok", 0}, row.bad, {"after.txt", "late", 0}});
        // The event reports 1 even though unpacking stopped early, so the folder's content is what
        // tells the two cases apart.
        EXPECT_EQ(Host("driver-event init"), "driver event: 1\n");
        const auto tree = Tree(m_bin / "qelkpx2packaging");
        EXPECT_EQ(tree, (std::map<std::string, std::string> {{"first.txt", "ok"}}));
        // "../x" taken from bin/qelkpx2packaging would land here, outside the tree compared above.
        EXPECT_FALSE(fs::exists(m_bin / "x"));
        EXPECT_FALSE(fs::exists(m_root->path() / "y"));
        EXPECT_FALSE(fs::exists("/abs-" + std::to_string(::getpid())));
    }
    // The rule is checked directly on names. "a/.." is refused although it leads no further than
    // the folder itself, and "C:x" because of its drive prefix.
    for (const char* name : {"../x", "a/../../b", "/abs", "C:x", "..", "a/.."})
        EXPECT_FALSE(driverevents::IsSafeEntryName(plat::FromUtf8(name))) << name;
    // Two dots count as a parent step only when they are a whole path component, so "..a" and
    // "a.." are ordinary names.
    for (const char* name : {"a", "a/b/c.txt", "a/", "..a/b", "a../b"})
        EXPECT_TRUE(driverevents::IsSafeEntryName(plat::FromUtf8(name))) << name;
}

// A hanging installer ends the event after the time-out; the installer is left running.
TEST_F(PackagingTest, HangingInstallerIsWaitedForWithATimeOut)
{
    std::ofstream(m_root->path() / "gdicp.hang") << "hang\n";
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Host("driver-event init", "QEL_GDICP_TIMEOUT_SECONDS=2 "), "driver event: 1\n");
    const auto waited = std::chrono::steady_clock::now() - start;
    // Only the lower bound is checked. An upper bound would depend on how busy the machine is.
    EXPECT_GE(waited, std::chrono::seconds(2));
    const auto starts = InstallerStarts();
    ASSERT_EQ(starts.size(), 1u);
    // The number starts four characters after the position of "pid=", and stoi stops at the first
    // character that is not a digit: "pid=4321 " gives 4321.
    const pid_t pid = std::stoi(starts[0].substr(starts[0].find("pid=") + 4));
    // Signal 0 delivers nothing and only reports whether the process can be signalled.
    EXPECT_EQ(::kill(pid, 0), 0) << "the installer still runs";
    fs::remove(m_root->path() / "gdicp.hang");
    // Waits up to 500 times 20 ms, ten seconds, for the installer to end, so that it is normally
    // gone before TearDown drops the root it works in.
    for (int i = 0; i < 500 && ::kill(pid, 0) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

TEST_F(PackagingTest, DeleteKeepsASharedFolder)
{
    ASSERT_EQ(Host("driver-event init"), "driver event: 1\n");
    const fs::path packaging = m_bin / "qelkpx2packaging";
    ASSERT_TRUE(fs::is_directory(packaging));
    const std::string config = (m_bin / "qelkpx2mui.so").string();
    plat::DriverInfo driver;
    // A driver with an unrelated name that shares the configuration file. The sharing alone has to
    // keep the packaging folder.
    driver.name = L"Other Driver";
    driver.configFile = plat::FromUtf8(config);
    driver.driverPath = driver.configFile;
    driver.dataFile = driver.configFile;
    plat::SetAdministratorOverride(true);
    ASSERT_EQ(plat::InstallPrinterDriver(driver), plat::ERROR_SUCCESS);
    plat::SetAdministratorOverride(std::nullopt);

    EXPECT_EQ(Host("driver-event delete --config-file " + Quote(config)), "driver event: 1\n");
    EXPECT_TRUE(fs::is_directory(packaging)) << "another driver uses the same configuration file";
    EXPECT_EQ(Host("driver-event delete"), "driver event: 1\n");
    EXPECT_TRUE(fs::is_directory(packaging)) << "without driver information nothing is removed";
    // No installed driver uses this path, so the folder may go. The other driver is still
    // installed here, which shows that the configuration files are compared and not merely whether
    // some driver exists.
    EXPECT_EQ(Host("driver-event delete --config-file " + Quote(config + ".old")), "driver event: 1\n");
    EXPECT_FALSE(fs::exists(packaging));
}

class UpgradeTest : public PackagingTest {
protected:
    // Installs a model's printer with its driver files in m_bin and returns the printer's name.
    // The administrator override covers the installation and the data writes and is lifted before
    // the host runs.
    std::wstring AddPrinter(const std::string& model, const std::wstring& filter)
    {
        plat::DriverInfo driver;
        driver.name = L"qelkpx2 Driver " + plat::FromUtf8(model);
        driver.dataFile = plat::FromUtf8(muitest::ModelDocument(model).string());
        driver.configFile = plat::FromUtf8((m_bin / "qelkpx2mui.so").string());
        driver.driverPath = driver.configFile;
        plat::PrinterInfo printer;
        printer.name = plat::FromUtf8(model);
        printer.portName = L"FILE:";
        printer.driverName = driver.name;
        plat::SetAdministratorOverride(true);
        EXPECT_EQ(plat::InstallPrinter(printer, driver), plat::ERROR_SUCCESS);
        plat::PrinterHandle handle;
        EXPECT_EQ(handle.Open(printer.name, plat::PRINTER_ALL_ACCESS), plat::ERROR_SUCCESS);
        const auto id = plat::ToUtf16LeBytes(L"{upgrade-" + printer.name + L"}", true);
        EXPECT_EQ(plat::SetPrinterDataW(handle.get(), L"UniqueID", plat::REG_SZ, id.data(), plat::DWORD(id.size())),
            plat::ERROR_SUCCESS);
        // An empty filter writes no PageSizeFilter value at all, which differs from a filter whose
        // families are all 0.
        if (!filter.empty()) {
            const auto bytes = plat::ToUtf16LeBytes(filter, false);
            EXPECT_EQ(plat::SetPrinterDataW(handle.get(), L"PageSizeFilter", plat::REG_BINARY, bytes.data(),
                          plat::DWORD(bytes.size())),
                plat::ERROR_SUCCESS);
        }
        plat::SetAdministratorOverride(std::nullopt);
        return printer.name;
    }
    // The printer's device configuration as the data model stores it when it has asked the
    // printer: here only its TDT and fold abilities.
    void StoreAbilities(const std::wstring& printer, bool tdt, bool fold)
    {
        plat::SetAdministratorOverride(true);
        plat::PrinterHandle handle;
        EXPECT_EQ(handle.Open(printer, plat::PRINTER_ALL_ACCESS), plat::ERROR_SUCCESS);
        RegistryFinisherService stored(printer.c_str(), handle.get());
        stored.SetTDTAvailability(tdt ? 1 : 0);
        stored.SetFolderAvailability(fold ? 1 : 0);
        plat::SetAdministratorOverride(std::nullopt);
    }
    // Reads a printer value as raw bytes. A printer that cannot be opened, a missing value and an
    // empty value all give nullopt, so callers cannot tell these cases apart.
    std::optional<std::vector<std::uint8_t>> Data(const std::wstring& printer, const std::wstring& value)
    {
        plat::PrinterHandle handle;
        if (handle.Open(printer) != plat::ERROR_SUCCESS)
            return std::nullopt;
        plat::DWORD type = 0, needed = 0;
        // The call without a buffer is made only for the size, so its result is ignored; needed
        // stays 0 if no size is reported.
        plat::GetPrinterDataW(handle.get(), value.c_str(), &type, nullptr, 0, &needed);
        std::vector<std::uint8_t> bytes(needed);
        if (needed == 0
            || plat::GetPrinterDataW(handle.get(), value.c_str(), &type, bytes.data(), needed, &needed)
                != plat::ERROR_SUCCESS)
            return std::nullopt;
        return bytes;
    }
    // The packed text of the first flags.size() families.
    static std::wstring Filter(const std::vector<int>& flags)
    {
        // The order of the names is the order in the stored text, and comparisons are made on the
        // whole text. flags may hold at most 11 entries, one for each name.
        static const wchar_t* names[11] = {L"PSF_ISOA", L"PSF_ISOB", L"PSF_ANSI", L"PSF_ARCHITECTURAL", L"PSF_JIS",
            L"PSF_JAPAN", L"PSF_ADDASIAN", L"PSF_DIN", L"PSF_PHOTO", L"PSF_OTHER", L"PSF_POSTER"};
        std::wstring text;
        // The flags {0, 1} give <PSF_ISOA>0</PSF_ISOA><PSF_ISOB>1</PSF_ISOB>, without separators.
        for (std::size_t i = 0; i < flags.size(); ++i)
            text += std::wstring(L"<") + names[i] + L">" + std::to_wstring(flags[i]) + L"</" + names[i] + L">";
        return text;
    }
    // A missing filter reads as empty text, so comparing it with a packed filter fails cleanly
    // instead of dereferencing nothing.
    std::wstring FilterOf(const std::wstring& printer)
    {
        const auto bytes = Data(printer, L"PageSizeFilter").value_or(std::vector<std::uint8_t> {});
        return plat::FromUtf16LeBytes(bytes.data(), bytes.size());
    }
};

TEST_F(UpgradeTest, ValuesBroughtToThisVersion)
{
    using Bytes = std::optional<std::vector<std::uint8_t>>;
    const std::wstring none = AddPrinter("QW4000", Filter({0, 0, 0, 0, 0, 0, 0}));
    const std::wstring ansi = AddPrinter("QW7000", Filter({0, 0, 1, 0, 0, 0, 0}));
    // The printers' abilities differ, each way round.
    StoreAbilities(none, true, false);
    // Opposite values on the two printers expose swapped abilities, a fixed answer, or one
    // printer's values being used for the other.
    StoreAbilities(ansi, false, true);
    for (const auto& printer : {none, ansi})
        EXPECT_EQ(Host("upgrade " + Quote(plat::ToUtf8(printer))), "upgrade: 1\n");
    // A filter with every family off is switched on from ISO A to Japan and stored whole.
    EXPECT_EQ(FilterOf(none), Filter({1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0}));
    // The stored text also keeps its seven families; it is not filled up to eleven as the
    // switched-on filter is.
    EXPECT_EQ(FilterOf(ansi), Filter({0, 0, 1, 0, 0, 0, 0})) << "one filter on: unchanged";
    for (const auto& printer : {none, ansi}) {
        EXPECT_EQ(Data(printer, L"DriverVersion"), Bytes(plat::ToUtf16LeBytes(L"2.21.0", true)));
        EXPECT_EQ(Data(printer, L"UpgradeInfo"), Bytes(std::vector<std::uint8_t> {1}));
        EXPECT_EQ(Data(printer, L"RequireUserAuthentication"), Bytes(std::vector<std::uint8_t> {1}));
        EXPECT_EQ(Data(printer, L"FeedPreference"), Bytes(std::vector<std::uint8_t> { 1 }));
    }
    // The availabilities are the printer configuration's TDT and fold abilities.
    EXPECT_EQ(Data(none, L"TDTAvailability"), Bytes(std::vector<std::uint8_t> { 1 }));
    EXPECT_EQ(Data(none, L"FolderAvailability"), Bytes(std::vector<std::uint8_t> { 0 }));
    EXPECT_EQ(Data(ansi, L"TDTAvailability"), Bytes(std::vector<std::uint8_t> { 0 }));
    EXPECT_EQ(Data(ansi, L"FolderAvailability"), Bytes(std::vector<std::uint8_t> { 1 }));
}

TEST_F(UpgradeTest, OtherLevelsOnlyRedeploy)
{
    const std::wstring printer = AddPrinter("QW4000", L"");
    fs::create_directories(m_bin / "qelkpx2packaging");
    // Serves as proof of redeployment: it can only vanish if the folder is cleared and unpacked
    // again.
    std::ofstream(m_bin / "qelkpx2packaging" / "stale.txt") << "old\n";
    EXPECT_EQ(Host("upgrade QW4000 --level 3"), "upgrade: 1\n");
    EXPECT_FALSE(fs::exists(m_bin / "qelkpx2packaging" / "stale.txt"));
    EXPECT_TRUE(fs::exists(m_bin / "qelkpx2packaging" / "qelkpx2pdlmng.so"));
    // Nothing was stored, so the upgrade of values was skipped at this level while the packaging
    // was still renewed.
    EXPECT_FALSE(Data(printer, L"DriverVersion"));
    // A printer that does not exist still gives 1, so this output alone does not prove that values
    // were upgraded.
    EXPECT_EQ(Host("upgrade 'No Such Printer'"), "upgrade: 1\n");
}

TEST_F(UpgradeTest, WithoutTheDataModelTheAbilitiesAreZero)
{
    using Bytes = std::optional<std::vector<std::uint8_t>>;
    const std::wstring printer = AddPrinter("QW4000", Filter({0, 0, 0, 0, 0, 0, 0}));
    // Removed only after the printer has been added, so that just the upgrade runs without the
    // data model.
    fs::remove(m_bin / "qelkpx2dm.so");
    EXPECT_EQ(Host("upgrade QW4000"), "upgrade: 1\n");
    EXPECT_EQ(Data(printer, L"TDTAvailability"), Bytes(std::vector<std::uint8_t> {0}));
    EXPECT_EQ(Data(printer, L"FolderAvailability"), Bytes(std::vector<std::uint8_t> {0}));
    EXPECT_EQ(Data(printer, L"FeedPreference"), Bytes(std::vector<std::uint8_t> {1}));
    // The all-off filter is left as it was, whereas with the data model present the same filter is
    // switched on. The values that do not depend on the data model, such as FeedPreference, are
    // still written.
    EXPECT_EQ(FilterOf(printer), Filter({0, 0, 0, 0, 0, 0, 0}));
}

// The CAD program is the host copied into the folder; its Drv folder receives the plug-in.
class CadQueryTest : public PackagingTest {
protected:
    std::string Query(const std::string& program = "qeluihost")
    {
        const std::wstring printer = L"CAD Plotter";
        // Installs the printer on the first call only, so that a test can query repeatedly while
        // changing just the plug-in files.
        if (!plat::FindPrinter(printer)) {
            plat::DriverInfo driver;
            driver.name = L"qelkpx2 Driver";
            driver.dataFile = plat::FromUtf8(muitest::ModelDocument("QW4000").string());
            driver.configFile = plat::FromUtf8((m_bin / "qelkpx2mui.so").string());
            driver.driverPath = driver.configFile;
            plat::PrinterInfo info;
            info.name = printer;
            info.portName = L"FILE:";
            info.driverName = driver.name;
            plat::SetAdministratorOverride(true);
            EXPECT_EQ(plat::InstallPrinter(info, driver), plat::ERROR_SUCCESS);
            plat::SetAdministratorOverride(std::nullopt);
        }
        const fs::path out = m_root->path() / "query.out";
        plat::test::RunShell(Quote((m_bin / program).string()) + " caps 'CAD Plotter' 0x5048 > " + Quote(out.string()));
        std::ifstream in(out);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    // Writes a small text file with version marks in place of a real plug-in. A second call with
    // the same name replaces the file, which lets a test change the marks between queries.
    void InstallPlugIn(const std::string& name, const std::string& fileVersion, const std::string& specialBuild)
    {
        fs::create_directories(m_bin / "Drv");
        std::ofstream(m_bin / "Drv" / name, std::ios::binary)
            << "plug-in QELVERSIONMARKS\nTranslation=040904b0\n040904b0/FileVersion=" << fileVersion
            << "\n040904b0/SpecialBuild=" << specialBuild << "\nEND\n";
    }
};

TEST_F(CadQueryTest, AnswerNeedsAnInstalledPlugIn)
{
    // Both expected texts start with the same line, so the presence of a plug-in changes only the
    // answer and the result.
    const std::string none = "without output: 18\nanswer: 0x0000 \nresult: 0\n";
    const std::string answer = "without output: 18\nanswer: 0x5049 qelgdi7\nresult: 1\n";
    EXPECT_EQ(Query(), none) << "no Drv folder";
    // Two near misses: the first has the right extension but not the name, the second the name but
    // not the extension.
    InstallPlugIn("other.hdi", "7.0.1.0", "Build 0101");
    InstallPlugIn("qelgdi7.txt", "7.0.1.0", "Build 0101");
    EXPECT_EQ(Query(), none) << "no qelgdi plug-in";
    InstallPlugIn("acad-qelgdi7.hdi", "6.0.0.0", "Build 0001");
    EXPECT_EQ(Query(), answer) << "marks that match no shipped plug-in still answer";
    InstallPlugIn("acad-qelgdi7.hdi", "7.0.1.0", "Build 0101");
    EXPECT_EQ(Query(), answer);
    EXPECT_FALSE(fs::exists(m_bin / "Drv" / "qelgditestfile.tmp")) << "the shipped plug-in is not newer";
    // The file name still matches, so it is the unavailable file version alone that turns the
    // answer off.
    InstallPlugIn("acad-qelgdi7.hdi", "Unavailable", "Build 0101");
    EXPECT_EQ(Query(), none);
}

// A CAD program in a folder of its own (the driver library loaded from where the printer's
// driver was installed): the file of the shipped plug-in's name found beside it
// decides whether the shipped plug-in is copied to the test file, which an earlier copy keeps.
TEST_F(CadQueryTest, ANewerPlugInBesideTheProgramCopiesTheShippedOneOnce)
{
    // Only the host is copied here. The library is loaded from m_bin, so the program's folder and
    // the library's folder differ and the test can tell which one is searched for which file.
    const fs::path cad = m_root->path() / "cad";
    fs::create_directories(cad / "Drv");
    fs::copy_file(m_bin / "qeluihost", cad / "qeluihost");
    // The driver library stays where it was installed, beside the shipped plug-in.
    const auto write = [](const fs::path& file, const std::string& specialBuild) {
        std::ofstream(file, std::ios::binary) << "plug-in QELVERSIONMARKS\nTranslation=040904b0\n"
                                                 "040904b0/FileVersion=7.0.1.0\n040904b0/SpecialBuild="
                                              << specialBuild << "\nEND\n";
    };
    // The installed plug-in carries the shipped plug-in's marks.
    write(cad / "Drv" / "acad-qelgdi7.hdi", "Build 0101");
    const std::string answer = "without output: 18\nanswer: 0x5049 qelgdi7\nresult: 1\n";
    const fs::path test = cad / "Drv" / "qelgditestfile.tmp";
    Query(); // installs the printer, its driver library in the test's bin folder
    // One file beside the program and whether it triggers the copy. Against the installed "Build
    // 0101", an equal or lower build, an unavailable one and no file copy nothing; "Build 01010"
    // and "Build 0102" count as newer and do.
    struct Row {
        const char* besideProgram; // the SpecialBuild of the file beside the program; null: none
        bool copied;
    } rows[] = {
        { nullptr, false },
        { "Build 0101", false },
        { "Build 0100", false },
        { "Unavailable", false },
        { "Build 01010", true },
        { "Build 0102", true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.besideProgram ? row.besideProgram : "none");
        // Both files must go before each row: an existing test file blocks a new copy, and a
        // leftover file beside the program would decide the next row.
        fs::remove(test);
        fs::remove(cad / "qelkpx2gdi7.hdi");
        if (row.besideProgram)
            write(cad / "qelkpx2gdi7.hdi", row.besideProgram);
        const fs::path out = m_root->path() / "query.out";
        plat::test::RunShell(
            Quote((cad / "qeluihost").string()) + " caps 'CAD Plotter' 0x5048 > " + Quote(out.string()));
        // The answer is the same in all rows; the copy is a side effect that must not change it.
        EXPECT_EQ(plat::test::ReadAll(out.string()), answer);
        ASSERT_EQ(fs::exists(test), row.copied);
        if (row.copied) {
            // The content comes from the shipped plug-in in the library's folder, not from the
            // newer file beside the program that triggered the copy.
            EXPECT_EQ(plat::test::ReadAll(test.string()), plat::test::ReadAll((m_bin / "qelkpx2gdi7.hdi").string()));
        }
    }
    // The test file is left in place, and a later copy does not replace it.
    std::ofstream(test) << "earlier\n";
    // The file from the last row, "Build 0102", is still beside the program, so the condition for
    // copying still holds and only the existing test file prevents it.
    plat::test::RunShell(Quote((cad / "qeluihost").string()) + " caps 'CAD Plotter' 0x5048 > /dev/null");
    EXPECT_EQ(plat::test::ReadAll(test.string()), "earlier\n");
}

TEST_F(CadQueryTest, ThirtyTwoBitPrintHostAnswersAtOnce)
{
    // The host's behaviour here depends on the name it runs under. No Drv folder exists in this
    // test, yet the query gets the positive answer that qeluihost is refused in the same
    // situation.
    fs::copy_file(m_bin / "qeluihost", m_bin / "splwow64.exe");
    EXPECT_EQ(Query("splwow64.exe"), "without output: 18\nanswer: 0x5049 qelgdi7\nresult: 1\n");
}

} // namespace
