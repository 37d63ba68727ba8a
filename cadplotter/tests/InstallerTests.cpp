/*
 * Drives the plug-in installer from both ends: in process through cadplotter::Run, and as the
 * built qelkpx2gdicp program through a shell. The fixture gives each test a temporary root with a
 * ship folder of plug-ins and product folders whose registration libraries decide which plug-in is
 * wanted. Run takes either /p with one quoted folder or an empty command line, which makes it work
 * through the products listed in the registry. Exit codes are checked together with what lies in
 * drv, because the code alone does not say which file arrived. The last test compares readelf's
 * view of the version note with the version functions.
 */
#include "Installer.h"

#include "plat/Administrator.h"
#include "plat/Registry.h"
#include "plat/Text.h"
#include "plat/VersionInfo.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;
using namespace cadplotter;

const fs::path kBin = QEL_BIN_DIR;
const fs::path kFixtures = fs::path(QEL_TEST_BIN_DIR) / "cadplotter-fixtures";

// Returns the file byte for byte; binary mode keeps the content unchanged, so two results can be
// compared for equality. A file that cannot be opened gives an empty string, just like an empty
// file.
std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A platform root with a folder of shipped plug-ins and CAD products.
class InstallerTest : public ::testing::Test {
protected:
    // Must stay declared before ship, whose initialiser already calls root.path().
    plat::test::TempRoot root;
    fs::path ship = root.path() / "ship";

    void SetUp() override
    {
        // The override is kept outside the fixture object, so it would leak into the next test if
        // TearDown did not reset it.
        plat::SetAdministratorOverride(true);
        fs::create_directories(ship);
    }
    void TearDown() override { plat::SetAdministratorOverride(std::nullopt); }

    // Ships the plug-in as made for HEIDI `version` ("82": 8.2).
    void Ship(const std::string& version)
    {
        // The same binary is shipped under every version, so the version lives in the file name
        // only: "82" gives qelkpx2gdi82.hdi. copy_file throws when the target exists, so a version
        // can be shipped once per ship folder.
        fs::copy_file(kBin / "qelgdi102.so", ship / ("qelkpx2gdi" + version + ".hdi"));
    }
    // A product folder with registration libraries (fixture names) and a driver folder.
    fs::path Product(const std::string& name, const std::vector<std::pair<std::string, std::string>>& libraries,
                     bool driverFolder = true)
    {
        const fs::path folder = root.path() / name;
        fs::create_directories(folder);
        // Without drv the installer has no folder to copy into, which is how a failing copy is
        // provoked.
        if (driverFolder)
            fs::create_directories(folder / "drv");
        // The first name is what the installer finds in the product folder, the second the built
        // fixture library it is copied from.
        for (const auto& [file, fixture] : libraries)
            fs::copy_file(kFixtures / (fixture + ".so"), folder / file);
        return folder;
    }
    int P(const fs::path& folder) { return cadplotter::Run("/p \"" + folder.string() + "\"", ship); }
};

TEST_F(InstallerTest, PathFormByRegistrationLibrary)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> libraries;
        std::vector<std::string> shipped;
        bool installedBefore;
        bool driverFolder;
        int exitCode;
        const char* installed; // file expected in drv afterwards, or none
    };
    // The expected codes are sums of bits. 0x10 goes with a plug-in in place, 0x02 with the 8.2
    // and 9.0 libraries, and 0x04 stands instead of 0x10 when the copy fails: 8.1 gives 0x10, 8.2
    // gives 0x12 and its failed copy 0x06. A product with only the 6 library answers 1; no library
    // at all, or no plug-in to be had, answers 0.
    const Case cases[] = {
        { "6 only: too old", { { "hcreg6.dll", "hcreg60" } }, { "60" }, false, true, 1, nullptr },
        { "6 and 7", { { "hcreg6.dll", "hcreg60" }, { "hcreg7.dll", "hcreg70" } }, { "70" }, false, true, 0x10,
          "qelgdi7.hdi" },
        { "8.1", { { "hcreg81.dll", "hcreg81" } }, { "81" }, false, true, 0x10, "qelgdi8.hdi" },
        { "8.2", { { "hcreg82.dll", "hcreg82" } }, { "82" }, false, true, 0x12, "qelgdi8.hdi" },
        { "9.0 beside 8.2: the newest counts", { { "hcreg82.dll", "hcreg82" }, { "HCREG90.DLL", "hcreg90" } },
          { "82", "90" }, false, true, 0x12, "qelgdi9.hdi" },
        { "no registration library", {}, { "82" }, false, true, 0, nullptr },
        { "nothing shipped, installed present", { { "hcreg82.dll", "hcreg82" } }, {}, true, true, 0x12,
          "qelgdi8.hdi" },
        { "nothing shipped or installed", { { "hcreg82.dll", "hcreg82" } }, {}, false, true, 0, nullptr },
        { "copy fails", { { "hcreg82.dll", "hcreg82" } }, { "82" }, false, false, 0x6, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows share the fixture, so plug-ins of the previous row must go: they could be picked
        // up, and shipping the same version twice would throw.
        fs::remove_all(ship);
        fs::create_directories(ship);
        for (const auto& v : c.shipped)
            Ship(v);
        // The row's index, taken from its address in the array, gives each row a product folder of
        // its own.
        const fs::path product = Product(std::string("product-") + std::to_string(&c - cases), c.libraries, c.driverFolder);
        if (c.installedBefore)
            std::ofstream(product / "drv" / "qelgdi8.hdi") << "installed";
        EXPECT_EQ(P(product), c.exitCode);
        std::vector<std::string> files;
        std::error_code error;
        // The overloads with an error code are needed because the row without a driver folder has
        // nothing to open: the error is set, the loop is not entered and the list stays empty.
        for (fs::directory_iterator it(product / "drv", error), end; !error && it != end; it.increment(error))
            files.push_back(it->path().filename().string());
        // Comparing the whole list also catches a stray extra file. No sorting is needed, since at
        // most one name is expected.
        EXPECT_EQ(files, c.installed ? std::vector<std::string> { c.installed } : std::vector<std::string> {});
    }
}

TEST_F(InstallerTest, PathFormNeedsTheQuotedPath)
{
    const fs::path product = Product("p", { { "hcreg82.dll", "hcreg82" } });
    Ship("82");
    // The closing quote is missing, so the path is not accepted although the folder exists, and
    // nothing is installed.
    EXPECT_EQ(cadplotter::Run("/p \"" + product.string(), ship), 0);
    EXPECT_FALSE(fs::exists(product / "drv" / "qelgdi8.hdi"));
    // A quoted path of 260 characters answers 0 as well.
    EXPECT_EQ(cadplotter::Run("/p \"" + std::string(260, 'x') + "\"", ship), 0);
    // Text before /p and after the closing quote does not disturb the parsing.
    EXPECT_EQ(cadplotter::Run("/quiet /p \"" + product.string() + "\" more", ship), 0x12);
}

TEST_F(InstallerTest, InstalledPlugInIsReplacedOnlyByAHigherBuild)
{
    struct Case {
        const char* name;
        const char* installed; // fixture, or null: a file without version marks
        bool replaced;
    };
    // The shipped plug-in carries 14.02.13.1. Build 12.9 is lower and gives way; an equal build
    // and 13.2 stay. A file without marks reads as build 0 and therefore gives way too.
    const Case cases[] = {
        { "14.02.12.9", "plugin1412", true },
        { "same build 14.02.13.1", "plugin1413", false },
        { "newer 14.02.13.2", "plugin1414", false },
        { "no build text", nullptr, true },
    };
    Ship("82");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path product = Product(std::string("r") + std::to_string(&c - cases), { { "hcreg82.dll", "hcreg82" } });
        const fs::path installed = product / "drv" / "qelgdi8.hdi";
        if (c.installed)
            fs::copy_file(kFixtures / (std::string(c.installed) + ".so"), installed);
        else
            std::ofstream(installed) << "no marks";
        const std::string before = Read(installed);
        // The exit code is the same whether the file was replaced or kept: a plug-in that is
        // already current counts as installed.
        EXPECT_EQ(P(product), 0x12);
        // Both outcomes leave a file of the same name, so only the bytes tell them apart.
        EXPECT_EQ(Read(installed) == Read(ship / "qelkpx2gdi82.hdi"), c.replaced);
        // Being different from the shipped file is not enough for a kept plug-in; it must also
        // equal what was there before the run.
        if (!c.replaced) {
            EXPECT_EQ(Read(installed), before);
        }
    }
}

// A link planted at the installed plug-in's place is replaced by the shipped file; the file it
// points to, outside the product folder, is left as it was, whatever its build.
TEST_F(InstallerTest, ALinkAtTheTargetIsReplacedNotWrittenThrough)
{
    Ship("82");
    // One build below the shipped one and one above it: a regular file with the higher build would
    // be kept, but a link is replaced in both cases.
    for (const char* linked : { "plugin1412", "plugin1414" }) {
        SCOPED_TRACE(linked);
        const fs::path product = Product(std::string("link-") + linked, { { "hcreg82.dll", "hcreg82" } });
        const fs::path outside = root.path() / (std::string("outside-") + linked);
        fs::copy_file(kFixtures / (std::string(linked) + ".so"), outside);
        const std::string before = Read(outside);
        const fs::path installed = product / "drv" / "qelgdi8.hdi";
        fs::create_symlink(outside, installed);
        EXPECT_EQ(P(product), 0x12);
        EXPECT_EQ(Read(outside), before);
        // symlink_status looks at the entry itself. A plain status call would follow a link and
        // report the regular file behind it.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(installed)));
        EXPECT_EQ(Read(installed), Read(ship / "qelkpx2gdi82.hdi"));
        // The new file must be readable by all and writable by its owner only. The mask limits the
        // comparison to the nine ordinary permission bits.
        EXPECT_EQ(fs::status(installed).permissions() & fs::perms::all, fs::perms(0644));
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(product / "drv"))
            files.push_back(entry.path().filename().string());
        EXPECT_EQ(files, std::vector<std::string> { "qelgdi8.hdi" }) << "no temporary file left";
    }
}

// A copy that fails half way (the process may write no file longer than 16 KiB) leaves the
// installed plug-in as it was, or no plug-in where there was none, and no part of the new one.
TEST_F(InstallerTest, ACopyThatFailsHalfWayKeepsTheOldPlugIn)
{
    Ship("82");
    // The shipped file has to be well above the 16 KiB limit set below, otherwise the copy would
    // finish and the test would prove nothing.
    ASSERT_GT(fs::file_size(ship / "qelkpx2gdi82.hdi"), 64u * 1024);
    struct Case {
        const char* name;
        const char* installed; // fixture, or null: none
        int exitCode;
    };
    // The failure bit tells the two situations apart: an older plug-in that could not be replaced,
    // and a missing one that could not be put in place.
    const Case cases[] = {
        { "an older plug-in installed", "plugin1412", kHeidi82OrNewer | kCopyOlderFailed },
        { "none installed", nullptr, kHeidi82OrNewer | kCopyMissingFailed },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path product = Product(std::string("cut") + std::to_string(&c - cases), { { "hcreg82.dll", "hcreg82" } });
        const fs::path installed = product / "drv" / "qelgdi8.hdi";
        // The old plug-in is copied before the limit is lowered, because the limit applies to this
        // process as a whole, the test's own writes included.
        if (c.installed)
            fs::copy_file(kFixtures / (std::string(c.installed) + ".so"), installed);
        const std::string before = c.installed ? Read(installed) : std::string();
        rlimit saved {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Only the soft limit is lowered. The hard limit stays as it was, so the soft one can be
        // raised again without privileges.
        rlimit limited = saved;
        limited.rlim_cur = 16 * 1024;
        // By default SIGXFSZ ends the process. Ignored, it lets the write past the limit fail with
        // an error that the installer can handle.
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        // The result is kept in a variable so that the limit and the signal handler are restored
        // before an expectation can write any output.
        const int exitCode = P(product);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, handler);
        EXPECT_EQ(exitCode, c.exitCode);
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(product / "drv"))
            files.push_back(entry.path().filename().string());
        // With an older plug-in just that one file may remain; with none before, drv must be
        // empty, so a partly written file fails the test in either row.
        EXPECT_EQ(files, c.installed ? std::vector<std::string> { "qelgdi8.hdi" } : std::vector<std::string> {});
        if (c.installed) {
            EXPECT_EQ(Read(installed), before);
        }
    }
}

TEST_F(InstallerTest, BuildNumbersFromTheVersionMarks)
{
    const BuildNumber shipped = ReadBuildNumber(kBin / "qelgdi102.so");
    EXPECT_EQ(shipped.high, 14u * 65536 + 2);
    EXPECT_EQ(shipped.low, 13u * 65536 + 1);
    const BuildNumber older = ReadBuildNumber(kFixtures / "plugin1412.so");
    // Builds with equal high halves compare as plain numbers: 12.9 gives 786441, below the 851969
    // of the shipped 13.1.
    EXPECT_EQ(older.low, 12u * 65536 + 9);
    std::ofstream(root.path() / "plain") << "text";
    // A file without version marks answers zero instead of failing, which ranks it below the
    // shipped build.
    EXPECT_EQ(ReadBuildNumber(root.path() / "plain").high, 0u);
}

// Registry strings are UTF-16 while wchar_t is four bytes wide on Linux, so the text is converted
// first and its length given in bytes. The function returns void because ASSERT_EQ can only be
// used in such functions.
void SetString(plat::HKEY key, const std::wstring& name, const std::wstring& value)
{
    const auto bytes = plat::ToUtf16LeBytes(value, true);
    ASSERT_EQ(plat::RegSetValueExW(key, name.c_str(), 0, plat::REG_SZ, bytes.data(), static_cast<plat::DWORD>(bytes.size())),
              plat::ERROR_SUCCESS);
}

// Opens the key if it exists and creates it otherwise. The caller owns the handle and has to close
// it.
plat::HKEY Create(const std::wstring& path)
{
    plat::HKEY key = nullptr;
    EXPECT_EQ(plat::RegCreateKeyExW(plat::HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, plat::KEY_ALL_ACCESS,
                                    nullptr, &key, nullptr),
              plat::ERROR_SUCCESS);
    return key;
}

// One product: its key path below Software, and its values in the order in which they are written.
struct Listed {
    std::wstring key;
    std::vector<std::pair<std::wstring, std::wstring>> values;
};

// Registers products in two places: the key path becomes the name of an empty value under
// Hardcopy, and the key itself gets the product's values. Entries are added to what is already
// there, so a test that needs a clean list must delete the tree first.
void List(const std::vector<Listed>& products)
{
    plat::HKEY hardcopy = Create(L"Software\\Autodesk\\Hardcopy");
    for (const auto& p : products) {
        SetString(hardcopy, p.key, L"");
        plat::HKEY key = Create(L"Software\\" + p.key);
        for (const auto& [name, value] : p.values)
            SetString(key, name, value);
        plat::RegCloseKey(key);
    }
    plat::RegCloseKey(hardcopy);
}

TEST_F(InstallerTest, RegistryFormInstallsEveryNamedProduct)
{
    Ship("82");
    Ship("90");
    const fs::path a = Product("a", { { "hcreg82.dll", "hcreg82" } });
    const fs::path b = Product("b", { { "hcreg90.dll", "hcreg90" } });
    const fs::path unnamed = Product("unnamed", { { "hcreg82.dll", "hcreg82" } });
    EXPECT_EQ(cadplotter::Run("", ship), 0); // no Hardcopy key
    // Value names are given in differing case on purpose (location, PRODUCTNAME), and B's wrong
    // folder is written before the right one. C has a valid folder but no ProductName.
    List({
        { L"Autodesk\\AutoCAD\\R18\\A", { { L"ProductName", L"CAD A" }, { L"ACADLocation", a.wstring() } } },
        // The later of the two location values wins.
        { L"Autodesk\\AutoCAD\\R19\\B",
          { { L"location", L"/nowhere" }, { L"PRODUCTNAME", L"CAD B" }, { L"ACADLocation", b.wstring() } } },
        { L"Autodesk\\AutoCAD\\R19\\C", { { L"Location", unnamed.wstring() } } },
    });
    // The answer is 16, that is 0x10 alone: the 0x02 that /p adds for 8.2 and 9.0 does not appear
    // in the registry form. The skipped product without a name does not spoil the result.
    EXPECT_EQ(cadplotter::Run("", ship), 16);
    EXPECT_TRUE(fs::exists(a / "drv" / "qelgdi8.hdi"));
    EXPECT_TRUE(fs::exists(b / "drv" / "qelgdi9.hdi"));
    EXPECT_FALSE(fs::exists(unnamed / "drv" / "qelgdi8.hdi"));
}

TEST_F(InstallerTest, RegistryFormAnswersZeroWhenAProductFailsButInstallsTheOthers)
{
    Ship("82");
    const fs::path good = Product("good", { { "hcreg82.dll", "hcreg82" } });
    // No registration library, so this product cannot be served. It is listed first so that the
    // loop has to carry on past the failure to reach the good one.
    const fs::path bare = Product("bare", {});
    List({
        { L"Autodesk\\P1", { { L"ProductName", L"Bare" }, { L"Location", bare.wstring() } } },
        { L"Autodesk\\P2", { { L"ProductName", L"Good" }, { L"Location", good.wstring() } } },
    });
    // Zero here does not mean that nothing was installed, only that not every product succeeded.
    EXPECT_EQ(cadplotter::Run("", ship), 0);
    EXPECT_TRUE(fs::exists(good / "drv" / "qelgdi8.hdi"));
}

TEST_F(InstallerTest, RegistryFormWithoutReadableProducts)
{
    Ship("82");
    const fs::path good = Product("good", { { "hcreg82.dll", "hcreg82" } });
    struct Case {
        const char* name;
        std::vector<Listed> listed;
    };
    const Case cases[] = {
        { "listed key missing", { { L"Autodesk\\Missing", {} } } },
        { "text over 259 characters", { { L"Autodesk\\Long", { { L"ProductName", L"Long" },
                                                                 { L"Location", good.wstring() + L"/" + std::wstring(260, L'x') } } } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows share one registry, so each starts from an empty Hardcopy key; the tree must go
        // before the key is created again.
        plat::RegDeleteTreeW(plat::HKEY_LOCAL_MACHINE, L"Software\\Autodesk");
        plat::RegCloseKey(Create(L"Software\\Autodesk\\Hardcopy"));
        EXPECT_EQ(cadplotter::Run("", ship), 0); // no values
        for (const auto& l : c.listed) {
            plat::HKEY hardcopy = Create(L"Software\\Autodesk\\Hardcopy");
            SetString(hardcopy, l.key, L"");
            plat::RegCloseKey(hardcopy);
            // List would create the product key, and the row for the missing key depends on its
            // absence. For that row only the Hardcopy entry is written.
            if (!l.values.empty())
                List({ l });
        }
        EXPECT_EQ(cadplotter::Run("", ship), 0);
    }
}

// Single quotes keep the shell from interpreting the path, so the path itself must not contain
// one.
std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

TEST_F(InstallerTest, ProgramTakesTheShippedFilesFromItsOwnFolder)
{
    // The program and its plug-in in one folder; another folder, the current one, holds a
    // file of the same name.
    const fs::path bin = root.path() / "bin", elsewhere = root.path() / "elsewhere";
    fs::create_directories(bin);
    fs::create_directories(elsewhere);
    fs::copy_file(kBin / "qelkpx2gdicp", bin / "qelkpx2gdicp");
    fs::copy_file(kBin / "qelgdi102.so", bin / "qelkpx2gdi82.hdi");
    // A file with the right name but other content in the current folder: had the program looked
    // there, the byte comparison below would fail.
    std::ofstream(elsewhere / "qelkpx2gdi82.hdi") << "planted";
    const fs::path product = Product("p", { { "hcreg82.dll", "hcreg82" } });
    const std::string run = "cd " + Quote(elsewhere) + " && " + Quote(bin / "qelkpx2gdicp");
    // The shell strips the single quotes, while the double quotes inside them reach the program as
    // part of the argument, where the /p form needs them.
    EXPECT_EQ(plat::test::RunShell(run + " /p '\"" + product.string() + "\"'"), 0x12);
    EXPECT_EQ(Read(product / "drv" / "qelgdi8.hdi"), Read(bin / "qelkpx2gdi82.hdi"));

    // Started as the driver starts it: no arguments, in its own folder.
    fs::remove(product / "drv" / "qelgdi8.hdi");
    // The plug-in was removed just before, so its presence after the next run can only come from
    // the registry form.
    List({ { L"Autodesk\\P", { { L"ProductName", L"P" }, { L"Location", product.wstring() } } } });
    EXPECT_EQ(plat::test::RunShell("cd " + Quote(bin) + " && ./qelkpx2gdicp"), 16);
    EXPECT_EQ(Read(product / "drv" / "qelgdi8.hdi"), Read(bin / "qelkpx2gdi82.hdi"));

    // Asked for help, it says what it does and installs nothing.
    fs::remove(product / "drv" / "qelgdi8.hdi");
    // The question mark is a shell wildcard and therefore quoted.
    for (const char* help : { "--help", "-h", "'/?'" }) {
        SCOPED_TRACE(help);
        const std::string out = plat::test::CaptureShell("cd " + Quote(bin) + " && ./qelkpx2gdicp " + help);
        // Searching backwards from position 0 can only match at the very start, so this checks
        // that the output begins with the usage line.
        EXPECT_EQ(out.rfind("usage: qelkpx2gdicp [/p \"FOLDER\"]\n", 0), 0u) << out;
        EXPECT_FALSE(fs::exists(product / "drv" / "qelgdi8.hdi"));
    }
}

// readelf shows the note the reader reads: the same bytes.
TEST(VersionNote, ReadelfShowsWhatTheReaderReads)
{
    const fs::path plugin = kBin / "qelgdi102.so";
    const std::string out = plat::test::CaptureShell("readelf -n --wide " + Quote(plugin));
    const auto section = out.find(".note.qel.version");
    ASSERT_NE(section, std::string::npos) << out;
    // Each search starts at the previous hit, so an owner or data line of another note further up
    // is not taken by mistake.
    const auto owner = out.find("Qel", section);
    ASSERT_NE(owner, std::string::npos);
    const auto data = out.find("description data:", owner);
    ASSERT_NE(data, std::string::npos) << out;
    // 17 is the length of "description data:"; the rest of that line is a row of two-digit hex
    // bytes separated by blanks.
    std::istringstream hex(out.substr(data + 17, out.find('\n', data) - data - 17));
    std::string bytes;
    for (std::string b; hex >> b;)
        bytes.push_back(static_cast<char>(std::stoi(b, nullptr, 16)));
    // Cuts the text at the first zero byte, which removes any zero padding at its end.
    bytes.resize(std::strlen(bytes.c_str()));

    const std::wstring path = plugin.wstring();
    plat::DWORD handle = 0;
    const plat::DWORD size = plat::GetFileVersionInfoSizeW(path.c_str(), &handle);
    ASSERT_GT(size, 0u);
    std::vector<std::uint8_t> block(size);
    ASSERT_TRUE(plat::GetFileVersionInfoW(path.c_str(), handle, size, block.data()));
    std::uint32_t length = 0;
    // The block starts with a four-byte length followed by the text itself. memcpy avoids reading
    // the number through a byte pointer of unknown alignment.
    std::memcpy(&length, block.data(), 4);
    // The reader's text lacks the closing END line that the note carries, so it is added before
    // comparing.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.data()) + 4, length) + "END\n", bytes);
    EXPECT_NE(bytes.find("040904b0/SpecialBuild=14.02.13.1\n"), std::string::npos);

    void* value = nullptr;
    plat::UINT valueLength = 0;
    ASSERT_TRUE(plat::VerQueryValueW(block.data(), L"\\", &value, &valueLength));
    plat::VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, value, sizeof fixed);
    EXPECT_EQ(fixed.dwFileVersionMS, (10u << 16) | 2);
    EXPECT_EQ(fixed.dwFileVersionLS, 49u << 16);
}

} // namespace
