/*
 * Runs the built qelplat program through the shell against a temporary root and checks its exit
 * code, its output and what it leaves in the store. Most tests begin with AddPlotter and then call
 * Run, whose captured output is replaced by the next call and so has to be checked first. Some
 * tests also use the spooler library directly, to read what the program wrote or to make jobs for
 * it to list. Tests of refused commands compare an SQL dump of the store from before with one from
 * after.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "plat/Registry.h"
#include "plat/Spooler.h"
#include "plat/Store.h"
#include "plat/Text.h"
#include "plat/test/TempRoot.h"

using namespace plat;

namespace {

// The element name and its namespace are what makes this a printer-model document; a file with
// another element is refused in a test below.
const char* const kModelDocument = "<printerSettings xmlns=\"http://www.qelkpx2.org/schema/printerSettings\"/>\n";

// Quotes a word for the shell.
std::string Q(const std::string& word)
{
    std::string out = "'";
    // A single quote cannot be escaped inside single quotes, so it closes them, adds an escaped
    // quote and opens them again: a'b becomes 'a'\''b'.
    for (char c : word)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string Qelplat() { return std::string(QEL_BIN_DIR) + "/qelplat"; }

// Reads in binary mode, so zero bytes and line ends arrive unchanged. A file that cannot be opened
// reads as an empty string.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A DEVMODE-shaped file: dmSize 220 at offset 68, dmDriverExtra `extra` at 70.
std::filesystem::path WriteDevMode(const std::filesystem::path& dir, const char* name, std::size_t extra,
    std::size_t size)
{
    // `size` is not written into the file, so the caller decides whether it fits the two sizes
    // that are: with 80 extra bytes 300 is whole (220 + 80) and 299 is one short. It must be at
    // least 72 for the fixed offsets below.
    std::vector<char> bytes(size, 0);
    // A counting pattern behind the size fields makes lost or shifted bytes show up when the
    // stored copy is compared.
    for (std::size_t i = 72; i < size; ++i)
        bytes[i] = static_cast<char>(i);
    // Both sizes are 16-bit, low byte first: 220 is DC 00 and 80 is 50 00.
    bytes[68] = static_cast<char>(220 & 0xff);
    bytes[69] = static_cast<char>(220 >> 8);
    bytes[70] = static_cast<char>(extra & 0xff);
    bytes[71] = static_cast<char>(extra >> 8);
    auto path = dir / name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// GoogleTest makes a new object for each test, so each one starts with its own temporary root and
// its own set of files.
class QelplatTest : public ::testing::Test {
protected:
    // The files printers are added with in these tests (relative to the folder qelplat runs in).
    void SetUp() override
    {
        for (const char* file : { "qelkpx2.so", "qelkpx2mui.so", "d.so", "c.so" })
            std::ofstream(m_root.tmp() / file).put('\n');
        // The data files are printer-model documents, as printer add checks.
        for (const char* file : { "model.xml", "m.xml" })
            std::ofstream(m_root.tmp() / file) << kModelDocument;
        // Still a valid model document, but with other content. That sets it apart from m.xml,
        // which is a copy of model.xml, in the tests on replacing a driver's files.
        std::ofstream(m_root.tmp() / "other.xml") << kModelDocument << "<!-- another model -->\n";
    }

    // Runs qelplat with the words (already quoted where needed); keeps its output.
    int Run(const std::string& words, const std::string& environment = "")
    {
        auto out = m_root.tmp() / "out.txt", err = m_root.tmp() / "err.txt";
        // The folder is changed first so that relative names such as model.xml are found.
        // `environment` stands right before the program, so it can be variable assignments or a
        // whole command that starts the program, as the read-only test uses it.
        int status = test::RunShell("cd " + Q(m_root.tmp().string()) + " && " + environment + " " + Qelplat() + " "
            + words + " >" + out.string() + " 2>" + err.string());
        m_out = ReadFile(out);
        m_err = ReadFile(err);
        return status;
    }

    // The whole store as SQL text, so that one string comparison covers its tables and their rows.
    // It needs the sqlite3 command line program.
    std::string Dump() { return test::CaptureShell("sqlite3 " + Q(StorePath().string()) + " .dump"); }

    // Gives a test an initialised store with one printer on the port FILE:. It has to return void,
    // since an ASSERT leaves its function with a plain return.
    void AddPlotter()
    {
        ASSERT_EQ(Run("init"), 0) << m_err;
        // 300 bytes are exactly the 220 and the 80 extra ones that the file declares.
        auto devMode = WriteDevMode(m_root.tmp(), "devmode.bin", 80, 300);
        // The location is quoted because the shell would take a bare "<" for a redirection.
        ASSERT_EQ(Run("printer add 'Plotter 1' --driver-name 'QEL Driver' --driver-file qelkpx2.so"
                      " --data-file model.xml --config-file qelkpx2mui.so --port FILE: --location '<OLANGUAGE=8<'"
                      " --devmode "
                + Q(devMode.string())),
            0)
            << m_err;
    }

    test::TempRoot m_root;
    std::string m_out, m_err;
};

} // namespace

// Follows one printer from its creation to its removal. The steps build on each other: each
// listing shows what the earlier ones set, so a value added in the middle has to be deleted again
// or added to the listings after it.
TEST_F(QelplatTest, SetsUpAPrinterAndItsDataAsTheLibrarySeesThem)
{
    AddPlotter();
    EXPECT_TRUE(std::filesystem::exists(m_root.path() / "store.db"));
    ASSERT_EQ(Run("printer list"), 0);
    EXPECT_EQ(m_out, "Plotter 1\tQEL Driver\tFILE:\tidle\n");
    // Asked for in lower case: a printer's name is found without regard to case, and so is a
    // value's name further down.
    ASSERT_EQ(Run("printer show 'plotter 1'"), 0);
    // The location's tags in words first; the driver's environment and the data's key only
    // with --verbose.
    EXPECT_NE(m_out.find("Location: language 8 [<OLANGUAGE=8<]\n"), std::string::npos) << m_out;
    EXPECT_EQ(m_out.find("Environment: "), std::string::npos) << m_out;
    EXPECT_EQ(m_out.find("Data key: "), std::string::npos) << m_out;
    ASSERT_EQ(Run("printer show 'plotter 1' --verbose"), 0);
    EXPECT_NE(m_out.find("Data key: HKLM\\SYSTEM\\"), std::string::npos) << m_out;
    ASSERT_EQ(Run("printer show 'plotter 1'"), 0);
    EXPECT_NE(m_out.find("DEVMODE: 300 bytes\n"), std::string::npos) << m_out;
    EXPECT_NE(m_out.find("Data file: " + (m_root.tmp() / "model.xml").string() + "\n"), std::string::npos)
        << "paths are made absolute: " << m_out;

    // The bytes c3 a9 are the UTF-8 form of U+00E9. The value is read back once as UTF-8 from the
    // program and once as UTF-16 from the library, so a wrong conversion on either side shows.
    ASSERT_EQ(Run("data set 'Plotter 1' UniqueID '{6F3C-\xc3\xa9}'"), 0) << m_err;
    ASSERT_EQ(Run("data set 'Plotter 1' Units 01 --type binary"), 0) << m_err;
    ASSERT_EQ(Run("data set 'Plotter 1' Left 5 --type dword --key Margins"), 0) << m_err;
    ASSERT_EQ(Run("data set 'Plotter 1' Names a b --type multi_sz"), 0) << m_err;
    ASSERT_EQ(Run("data get 'Plotter 1' uniqueid"), 0);
    EXPECT_EQ(m_out, "{6F3C-\xc3\xa9}\n");
    ASSERT_EQ(Run("data get 'Plotter 1' Names"), 0);
    EXPECT_EQ(m_out, "a\nb\n");
    // The subkey Margins, made by `--key Margins`, comes before the values, and the values come in
    // the order they were set.
    ASSERT_EQ(Run("data list 'Plotter 1'"), 0);
    // A one-byte code by its number first, the byte in brackets.
    EXPECT_EQ(
        m_out, "Margins\\\nUniqueID\tREG_SZ\t{6F3C-\xc3\xa9}\nUnits\tREG_BINARY\t1 [01]\nNames\tREG_MULTI_SZ\ta, b\n");
    // A binary value holding UTF-16 text is listed as its text, the bytes with --verbose.
    ASSERT_EQ(Run("data set 'Plotter 1' Doc 3c00610020003e00 --type binary --key Margins"), 0) << m_err;
    // The eight bytes are the units 003c, 0061, 0020 and 003e: four characters, none a control
    // character and all of them ASCII, so the value counts as text.
    ASSERT_EQ(Run("data list 'Plotter 1' --key Margins"), 0);
    EXPECT_EQ(m_out, "Left\tREG_DWORD\t5\nDoc\tREG_BINARY\t\"<a >\" (text, 8 bytes; --verbose shows them)\n");
    ASSERT_EQ(Run("data list 'Plotter 1' --key Margins --verbose"), 0);
    EXPECT_EQ(m_out, "Left\tREG_DWORD\t5\nDoc\tREG_BINARY\t3c00610020003e00\n");
    ASSERT_EQ(Run("data delete 'Plotter 1' Doc --key Margins"), 0) << m_err;
    ASSERT_EQ(Run("data list 'Plotter 1' --key Margins"), 0);
    EXPECT_EQ(m_out, "Left\tREG_DWORD\t5\n");
    // A long binary value is listed by its first 16 bytes and its size, whole with --verbose.
    const std::string bytes = "000102030405060708090a0b0c0d0e0f1011";
    // 18 bytes are two more than a listing shows. Read as UTF-16 they would be characters from
    // U+0100 up, none of them ASCII, so the value is not taken for text.
    ASSERT_EQ(Run("data set 'Plotter 1' Blob " + bytes + " --type binary --key Margins"), 0) << m_err;
    ASSERT_EQ(Run("data list 'Plotter 1' --key Margins"), 0);
    EXPECT_EQ(m_out,
        "Left\tREG_DWORD\t5\nBlob\tREG_BINARY\t000102030405060708090a0b0c0d0e0f... (18 bytes; --verbose shows "
        "them all)\n");
    ASSERT_EQ(Run("data list 'Plotter 1' --key Margins --verbose"), 0);
    EXPECT_EQ(m_out, "Left\tREG_DWORD\t5\nBlob\tREG_BINARY\t" + bytes + "\n");
    ASSERT_EQ(Run("data delete 'Plotter 1' Blob --key Margins"), 0) << m_err;
    ASSERT_EQ(Run("printer show 'Plotter 1'"), 0);
    EXPECT_NE(m_out.find("Attributes: local (0x00000040)\n"), std::string::npos) << m_out;

    // What the program wrote is what the spooler functions read.
    HANDLE printer = nullptr;
    // Opened in the test's own process, so the checks below do not depend on how the program
    // prints a value.
    ASSERT_TRUE(OpenPrinterW(L"Plotter 1", &printer, nullptr));
    BYTE data[64] = {};
    DWORD type = 0, needed = 0;
    // 64 bytes are ample: the eight characters and the terminator take 18. `needed` then holds the
    // size used, and only that many bytes are compared.
    ASSERT_EQ(GetPrinterDataW(printer, L"UniqueID", &type, data, sizeof data, &needed), 0u);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(std::vector<BYTE>(data, data + needed), ToUtf16LeBytes(L"{6F3C-\u00e9}", true));
    // With no buffer the call can only report the size it needs, so its failure is expected and
    // its result not checked.
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> block(needed);
    ASSERT_TRUE(GetPrinterW(printer, 2, block.data(), needed, &needed));
    // The structure's pointers lead into `block`, so the buffer has to stay alive and unchanged
    // until the last check on `info`.
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(block.data());
    std::string devMode = ReadFile(m_root.tmp() / "devmode.bin");
    ASSERT_NE(info->pDevMode, nullptr);
    // All 300 bytes are compared, so the 80 extra ones behind the declared 220 must have been kept
    // too.
    EXPECT_EQ(std::memcmp(info->pDevMode, devMode.data(), devMode.size()), 0);
    EXPECT_EQ(std::wstring(info->pLocation), L"<OLANGUAGE=8<");
    ClosePrinter(printer);

    // The key does not exist yet; setting a value makes it, with the keys above it.
    ASSERT_EQ(Run("reg set 'HKCU\\Printers\\Information\\qPrint\\{6F3C}' Units 1 --type dword"), 0) << m_err;
    ASSERT_EQ(Run("reg get 'HKCU\\Printers\\Information\\qPrint\\{6F3C}' units"), 0);
    EXPECT_EQ(m_out, "1\n");
    // Printer data lies in the registry below the printer's key, so what `data set --key Margins`
    // stored is visible to `reg list` as well.
    ASSERT_EQ(Run("reg list 'HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Plotter 1"
                  "\\PrinterDriverData\\Margins'"),
        0);
    EXPECT_EQ(m_out, "Left\tREG_DWORD\t5\n");
    ASSERT_EQ(Run("data delete 'Plotter 1' Units"), 0);
    ASSERT_EQ(Run("reg delete 'HKCU\\Printers\\Information\\qPrint\\{6F3C}' Units"), 0);
    // The value went first and the key has no subkeys, so the key itself can be deleted now.
    ASSERT_EQ(Run("reg delete 'HKCU\\Printers\\Information\\qPrint\\{6F3C}'"), 0);
    EXPECT_NE(Run("data get 'Plotter 1' Units"), 0);

    ASSERT_EQ(Run("printer remove 'Plotter 1'"), 0);
    ASSERT_EQ(Run("printer list"), 0);
    EXPECT_EQ(m_out, "");
}

// Each command here must fail with the right exit code, say something on standard error and leave
// the store as it was.
TEST_F(QelplatTest, BadCommandsFailAndChangeNothing)
{
    AddPlotter();
    ASSERT_EQ(Run("data set 'Plotter 1' Kept 1 --type dword"), 0);
    // Makes Vendor a key with a subkey, which is why deleting it must fail below. Kept, set above,
    // is the value that a command without the administrator right tries to delete.
    ASSERT_EQ(Run("reg set 'HKCU\\Software\\Vendor\\Sub' v x"), 0);
    auto shortDevMode = WriteDevMode(m_root.tmp(), "short.bin", 80, 299);
    const std::string add = " --driver-name D --driver-file d.so --data-file m.xml --config-file c.so";

    struct Case {
        std::string words;
        std::string environment;
        // 2 stands for wrong usage, 1 for a command that was understood but could not be carried
        // out.
        int exit;
    };
    // Several cases sit right at a limit: 4294967296 is one more than a dword holds, 123 is an odd
    // number of hex digits, "PLOTTER 1" differs from the existing printer only in case, and the
    // short DEVMODE lacks one byte. A case that needs something in the store has to set it up
    // above, before the first dump.
    const Case cases[] = {
        { "", "", 2 },
        { "bogus", "", 2 },
        { "printer add 'Plotter 2' --driver-name D", "", 2 },
        { "printer add 'Plotter 2'" + add + " --colour red", "", 2 },
        { "printer add 'a\\b'" + add, "", 2 },
        { "printer add 'PLOTTER 1'" + add, "", 1 },
        { "printer add 'Plotter 2'" + add + " --devmode /nonexistent/devmode.bin", "", 1 },
        { "printer add 'Plotter 2'" + add + " --devmode " + Q(shortDevMode.string()), "", 1 },
        { "printer add 'Plotter 2'" + add, "QEL_PLATFORM_ADMIN=0", 1 },
        { "printer remove 'Plotter 9'", "", 1 },
        { "printer remove 'Plotter 1'", "QEL_PLATFORM_ADMIN=0", 1 },
        { "reg set 'HKCU\\Software\\X' v twelve --type dword", "", 2 },
        { "reg set 'HKCU\\Software\\X' v 4294967296 --type dword", "", 2 },
        { "reg set 'HKXX\\Software\\X' v 1", "", 2 },
        { "reg set 'HKCU\\Software\\\\X' v 1", "", 1 },
        { "reg set 'HKCU\\Software\\X' v 1 --type float", "", 2 },
        { "reg set 'HKLM\\SOFTWARE\\X' v 1", "QEL_PLATFORM_ADMIN=0", 1 },
        { "reg delete 'HKCU\\Software\\Vendor'", "", 1 },
        { "reg delete HKCU", "", 2 },
        { "reg get 'HKCU\\Software\\Vendor\\Sub' missing", "", 1 },
        { "data set 'Plotter 9' X 1", "", 1 },
        { "data set 'Plotter 1' X 123 --type binary", "", 2 },
        { "data set 'Plotter 1' X 1", "QEL_PLATFORM_ADMIN=0", 1 },
        { "data set 'Plotter 1' X 1 --key ''", "", 2 },
        { "data delete 'Plotter 1' Kept", "QEL_PLATFORM_ADMIN=0", 1 },
        { "data get 'Plotter 1' Missing", "", 1 },
        { "data list 'Plotter 1' --key Nowhere", "", 1 },
    };
    const std::string before = Dump();
    // If sqlite3 could not run, both dumps would be empty and equal, and the comparisons below
    // would prove nothing.
    ASSERT_NE(before.find("CREATE TABLE"), std::string::npos);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment + " qelplat " + c.words);
        EXPECT_EQ(Run(c.words, c.environment), c.exit);
        EXPECT_NE(m_err, "") << "a failure says what is wrong";
        // Compared after each case, not once at the end, so that the trace names the command that
        // changed something.
        EXPECT_EQ(Dump(), before);
    }
}

TEST_F(QelplatTest, ArgumentsThatAreNotUtf8AreRefused)
{
    AddPlotter();
    // The name a decoder that replaces bad bytes would make of "a\x80b" and "a\xffb".
    ASSERT_EQ(Run("printer add 'a\xef\xbf\xbd" "b' --driver-name D --driver-file d.so --data-file m.xml"
                  " --config-file c.so"),
        0)
        << m_err;
    // Each case breaks UTF-8 in another way: a lone continuation byte, a byte that occurs in no
    // character, an overlong slash, half a surrogate pair, a code point above U+10FFFF and a
    // sequence cut short. The literals are split before "b" because a hex escape would otherwise
    // take it as one more digit.
    const std::string cases[] = {
        "printer remove 'a\x80" "b'",
        "printer remove 'a\xff" "b'",
        "printer add 'x\xc0\xaf' --driver-name D --driver-file d.so --data-file m.xml --config-file c.so",
        "reg set 'HKCU\\Software\\\xed\xa0\x80' v 1",
        "data set 'Plotter 1' Name 'v\xf4\x90\x80\x80'",
        "data set 'Plotter 1' Name v --key 'k\xe2\x82'",
    };
    const std::string before = Dump();
    for (const auto& words : cases) {
        SCOPED_TRACE("qelplat " + words);
        EXPECT_EQ(Run(words), 2);
        // The exit code 2 alone would also fit other wrong usage, so the message is checked too.
        EXPECT_NE(m_err.find("not valid UTF-8"), std::string::npos) << m_err;
        EXPECT_EQ(Dump(), before);
    }
    // The printer whose name holds the real U+FFFD must still be there: a program that replaced
    // bad bytes would have removed it.
    ASSERT_EQ(Run("printer list"), 0);
    EXPECT_NE(m_out.find("a\xef\xbf\xbd" "b\t"), std::string::npos) << m_out;
}

TEST_F(QelplatTest, JobsAreListedShownExtractedAndDeleted)
{
    AddPlotter();
    // One mebibyte of binary data. The first byte is zero (i = 0), so code that takes the data for
    // a string and stops at a zero would lose it all.
    std::string data(1 << 20, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i * 2654435761u) >> 13);
    std::string delivered = (m_root.tmp() / "plan.prn").string();

    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(L"Plotter 1", &printer, nullptr));
    // Prints one whole document through the spooler functions and returns the job's id. The name
    // and the output file are taken by value because DOC_INFO_1W wants pointers to characters that
    // are not const.
    auto print = [&](std::wstring document, std::wstring output, const std::wstring& parameters) {
        DOC_INFO_1W doc { document.data(), output.empty() ? nullptr : output.data(), nullptr };
        DWORD id = StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&doc));
        EXPECT_NE(id, 0u);
        DWORD needed = 0;
        // The first call asks only for the size; the second fills the block.
        GetJobW(printer, id, 2, nullptr, 0, &needed);
        std::vector<BYTE> block(needed);
        EXPECT_TRUE(GetJobW(printer, id, 2, block.data(), needed, &needed));
        // The job is read, one pointer in it changed and the whole block written back. The new
        // pointer leads to this local copy, which therefore has to live until SetJobW returns.
        std::wstring text = parameters;
        reinterpret_cast<JOB_INFO_2W*>(block.data())->pParameters = text.data();
        EXPECT_TRUE(SetJobW(printer, id, 2, block.data(), 0));
        DWORD written = 0;
        EXPECT_TRUE(WritePrinter(printer, data.data(), static_cast<DWORD>(data.size()), &written));
        EXPECT_TRUE(EndDocPrinter(printer));
        return id;
    };
    // The two jobs cover both ends a job can come to here: without an output file it stays spooled
    // at the port FILE:, with one its data is delivered there and the job counts as printed. The
    // tab in the first name tests how a listing shows control characters.
    DWORD spooled = print(L"Sheet\t1", L"", L"C:\\out\\sheet.plt");
    DWORD printed = print(L"Plan", FromUtf8(delivered), L"");
    ClosePrinter(printer);
    const std::string size = std::to_string(data.size());
    const std::string s = std::to_string(spooled), p = std::to_string(printed);

    ASSERT_EQ(Run("job list"), 0) << m_err;
    EXPECT_EQ(m_out,
        s + "\tPlotter 1\tspooled\t" + size + "\tSheet?1\n" + p + "\tPlotter 1\tprinted\t" + size + "\tPlan\n")
        << "control characters of a name are not printed";
    ASSERT_EQ(Run("job list 'Plotter 1'"), 0) << m_err;
    EXPECT_EQ(m_out.substr(0, s.size() + 1), s + "\t");
    // The printer's queue in words, as the list of printers shows it.
    ASSERT_EQ(Run("printer list"), 0) << m_err;
    // Only the spooled job is waiting; the printed one is still in the job list but does not
    // count.
    EXPECT_EQ(m_out, "Plotter 1\tQEL Driver\tFILE:\t1 job waiting\n");

    ASSERT_EQ(Run("job show " + s), 0) << m_err;
    const std::vector<std::string> lines = { "State: spooled\n", "Parameters: C:\\out\\sheet.plt\n", "Data type: RAW\n",
        "Size: " + size + "\n", "Output file: \n", "Status: none (0x00000000)\n" };
    for (const auto& line : lines)
        EXPECT_NE(m_out.find(line), std::string::npos) << line << m_out;
    // The path is taken from the library while the job exists, since it is needed again after the
    // job is deleted, to see that the file went with it.
    auto dataFile = FindJob(spooled)->dataFile;
    EXPECT_NE(m_out.find("Data file: " + dataFile.string() + "\n"), std::string::npos) << m_out;
    ASSERT_EQ(Run("job show " + p), 0) << m_err;
    EXPECT_NE(m_out.find("Delivered to: " + delivered + "\n"), std::string::npos) << m_out;
    // The data of a delivered job is no longer in the spool, which is why extracting it fails
    // further down.
    EXPECT_NE(m_out.find("Data file: none\n"), std::string::npos) << m_out;

    ASSERT_EQ(Run("job extract " + s + " sheet.bin"), 0) << m_err;
    // First the extracted file is compared with the spool file, then with the bytes that were
    // printed, so a fault in spooling and one in extracting can be told apart.
    EXPECT_EQ(test::RunShell("cmp " + Q(dataFile.string()) + " " + Q((m_root.tmp() / "sheet.bin").string())), 0);
    EXPECT_EQ(ReadFile(m_root.tmp() / "sheet.bin"), data);
    ASSERT_EQ(Run("job extract " + s + " -"), 0) << m_err;
    // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both long strings when they differ.
    EXPECT_TRUE(m_out == data) << "standard output carries the data";
    EXPECT_EQ(Run("job extract " + p + " plan.bin"), 1);
    EXPECT_NE(m_err.find("delivered to " + delivered), std::string::npos) << m_err;

    ASSERT_EQ(Run("job delete " + s), 0) << m_err;
    EXPECT_EQ(Run("job show " + s), 1);
    EXPECT_FALSE(std::filesystem::exists(dataFile));
    ASSERT_EQ(Run("job list"), 0);
    // Deleting one job leaves the other in the list.
    EXPECT_EQ(m_out, p + "\tPlotter 1\tprinted\t" + size + "\tPlan\n");

    struct Case {
        std::string words;
        int exit;
    };
    // 0, "x1" and 4294967296, one more than 32 bits hold, are no job ids and give 2. 99 could be
    // one but names no job, which gives 1.
    const Case cases[] = {
        { "job show 0", 2 }, { "job show x1", 2 }, { "job show 4294967296", 2 }, { "job show 99", 1 },
        { "job show", 2 }, { "job list Nobody", 1 }, { "job extract " + p, 2 }, { "job delete 99", 1 },
        { "job extract 99 x", 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        EXPECT_EQ(Run(c.words), c.exit);
        EXPECT_NE(m_err, "");
    }
}

// A store of an older version gets what it lacks when a newer program opens it (the jobs table,
// the writer of each job); what it held stays.
TEST_F(QelplatTest, AnOlderStoreIsBroughtUpToDate)
{
    const std::string sqlite = "sqlite3 " + Q(StorePath().string()) + " ";
    struct Case {
        const char* downgrade;
        // The text after the id, which is known only at run time. An empty string means that the
        // job is gone and the list prints nothing.
        const char* jobs; // what `job list` prints afterwards
    };
    // Each entry takes away what a later version added and sets the version number back to match:
    // 1 has no jobs table, 2 has one without the two writer columns. Both must come out as version
    // 3, so a new store version means changing that number below and adding a case here.
    const Case cases[] = {
        { "'DROP TABLE jobs; PRAGMA user_version=1;'", "" },
        { "'ALTER TABLE jobs DROP COLUMN writer_start; ALTER TABLE jobs DROP COLUMN writer; PRAGMA user_version=2;'",
            "\tPlotter 1\tspooled\t4\tKept\n" },
    };
    AddPlotter();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.downgrade);
        HANDLE printer = nullptr;
        // A job is printed before every downgrade: in the first case it goes with the dropped
        // table, in the second it must survive the upgrade.
        ASSERT_TRUE(OpenPrinterW(L"Plotter 1", &printer, nullptr));
        std::wstring document = L"Kept";
        DOC_INFO_1W info { document.data(), nullptr, nullptr };
        DWORD id = StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&info));
        DWORD written = 0;
        EXPECT_TRUE(WritePrinter(printer, "data", 4, &written));
        EXPECT_TRUE(EndDocPrinter(printer));
        // The printer is closed before sqlite3 changes the tables.
        ClosePrinter(printer);
        ASSERT_EQ(test::RunShell(sqlite + c.downgrade), 0);
        // The first run of the program on the downgraded store, so this command has to do the
        // upgrade although it only lists.
        ASSERT_EQ(Run("job list"), 0) << m_err;
        EXPECT_EQ(m_out, *c.jobs ? std::to_string(id) + c.jobs : std::string());
        EXPECT_EQ(test::CaptureShell(sqlite + "'PRAGMA user_version'"), "3\n");
        EXPECT_EQ(test::CaptureShell(sqlite + "\"SELECT COUNT(*) FROM pragma_table_info('jobs') WHERE name = 'writer'\""),
            "1\n");
        ASSERT_EQ(Run("printer list"), 0);
        // A search from the end limited to position 0 tests whether the text starts so. The
        // queue's state is left out because it differs between the cases: only one of them still
        // has a job.
        EXPECT_EQ(m_out.rfind("Plotter 1\tQEL Driver\tFILE:\t", 0), 0u) << m_out;
        // Clears the surviving job away; in the other case there is nothing left to delete.
        if (*c.jobs) {
            EXPECT_EQ(DeleteJob(id), ERROR_SUCCESS);
        }
    }
}

// A printer is added with files that exist, and a driver's files change for the printers that
// use it only when asked.
TEST_F(QelplatTest, PrintersAreAddedOnlyWithTheirFilesAndDriver)
{
    AddPlotter();
    // Well-formed XML whose element is not the model document's, so it is refused for its content
    // and not by the parser.
    std::ofstream(m_root.tmp() / "wrong.xml") << "<settings/>";
    const std::string driver = " --driver-name D --driver-file d.so --config-file c.so";
    struct Case {
        std::string words;
        // A part of the error message that names the option or file at fault.
        std::string named;
    };
    // Each case has one thing wrong, so the message can be tied to it; "." stands for a folder
    // given where a file is needed. In the last one the driver exists already and other.xml
    // differs from its data file, which would change Plotter 1 too.
    const Case cases[] = {
        { "printer add P2 --driver-name D --driver-file gone.so --data-file m.xml --config-file c.so", "--driver-file gone.so" },
        { "printer add P2" + driver + " --data-file gone.xml", "--data-file gone.xml" },
        { "printer add P2 --driver-name D --driver-file d.so --data-file m.xml --config-file gone.so", "--config-file gone.so" },
        { "printer add P2" + driver + " --data-file m.xml --help-file gone.chm", "--help-file gone.chm" },
        { "printer add P2" + driver + " --data-file m.xml --dependent-file c.so --dependent-file gone", "--dependent-file gone" },
        { "printer add P2" + driver + " --data-file .", "--data-file ." },
        // The data file must be a printer-model document: the file and the parser's line named.
        { "printer add P2" + driver + " --data-file d.so",
          "--data-file d.so is not a printer-model document: " + (m_root.tmp() / "d.so").string()
              + ": Failed to parse the XML document: no element found (line 2, column 0)" },
        { "printer add P2" + driver + " --data-file wrong.xml",
          "wrong.xml: the document element is {}settings, not {http://www.qelkpx2.org/schema/printerSettings}printerSettings" },
        { "printer add P2 --model QW9", "--model QW9: no model document " },
        { "printer add P2 --driver-name 'QEL Driver' --driver-file qelkpx2.so --data-file other.xml"
          " --config-file qelkpx2mui.so", "every printer of that driver (\"Plotter 1\"); give --replace-driver" },
    };
    const std::string before = Dump();
    for (const auto& c : cases) {
        SCOPED_TRACE("qelplat " + c.words);
        EXPECT_EQ(Run(c.words), 1);
        EXPECT_NE(m_err.find(c.named), std::string::npos) << m_err;
        EXPECT_EQ(Dump(), before);
    }

    // A name of the wrong form is wrong usage and gives 2, unlike QW9 above, which is well formed
    // but has no document and gives 1.
    EXPECT_EQ(Run("printer add P2 --model ../QW7000"), 2);
    EXPECT_NE(m_err.find("--model ../QW7000: a model name is letters, digits"), std::string::npos) << m_err;

    // A model by name: its document where the models are installed beside the program's folder
    // (share/qelkpx2/printers), the driver named after it; the driver's files given here.
    ASSERT_EQ(Run("printer add M1 --model QW7000 --driver-file d.so --config-file c.so"), 0) << m_err;
    ASSERT_EQ(Run("printer show M1"), 0);
    EXPECT_NE(m_out.find("Driver: qelkpx2 Driver QW7000\n"), std::string::npos) << m_out;
    EXPECT_NE(m_out.find("/share/qelkpx2/printers/QW7000.xml\n"), std::string::npos) << m_out;
    ASSERT_EQ(Run("printer remove M1"), 0);

    // The same driver with the same files: nothing to say.
    ASSERT_EQ(Run("printer add P2 --driver-name 'QEL Driver' --driver-file qelkpx2.so --data-file model.xml"
                  " --config-file qelkpx2mui.so"),
        0)
        << m_err;
    EXPECT_EQ(m_err, "");
    // Files of the same content by other paths (a linked folder, a copy): nothing changes for the
    // printers of the driver, which keeps its installed files.
    std::filesystem::create_directory_symlink(m_root.tmp(), m_root.tmp() / "linked");
    // L1 reaches the same files through the link, L2 names m.xml, a copy of model.xml. Both are
    // accepted without --replace-driver, because the content counts and not the path.
    for (const char* words : { "printer add L1 --driver-name 'QEL Driver' --driver-file linked/qelkpx2.so"
                               " --data-file linked/model.xml --config-file linked/qelkpx2mui.so",
             "printer add L2 --driver-name 'QEL Driver' --driver-file qelkpx2.so --data-file m.xml"
             " --config-file qelkpx2mui.so" }) {
        SCOPED_TRACE(words);
        ASSERT_EQ(Run(words), 0) << m_err;
        EXPECT_EQ(m_err, "");
        ASSERT_EQ(Run("printer show 'Plotter 1'"), 0);
        // The driver still names model.xml, not the path that the new printer was added with.
        EXPECT_NE(m_out.find("Data file: " + (m_root.tmp() / "model.xml").string() + "\n"), std::string::npos) << m_out;
    }
    ASSERT_EQ(Run("printer add P3 --driver-name 'QEL Driver' --driver-file qelkpx2.so --data-file other.xml"
                  " --config-file qelkpx2mui.so --replace-driver"),
        0)
        << m_err;
    // The message names every printer that used the driver before, in the order they were added.
    // P3 is not among them, as it is only being added.
    EXPECT_NE(m_err.find("(\"Plotter 1\", \"P2\", \"L1\", \"L2\")"), std::string::npos) << m_err;
    ASSERT_EQ(Run("printer show 'Plotter 1'"), 0);
    // The command named only P3, yet Plotter 1 shows the new data file, since all printers of a
    // driver share its files.
    EXPECT_NE(m_out.find("Data file: " + (m_root.tmp() / "other.xml").string() + "\n"), std::string::npos) << m_out;
}

// A printer added by model is set up by the model's driver as the print system does it (its
// printer event), so that it has the printer data a print needs (its unique id among them).
TEST_F(QelplatTest, APrinterAddedByModelIsSetUpByItsDriver)
{
    // No `init` runs before this and no driver files are given, so the model has to supply all of
    // them. An empty error output is checked as well, since a printer could be added with only a
    // complaint about its setup.
    ASSERT_EQ(Run("printer add 'My Plotter' --model QW7000"), 0) << m_err;
    EXPECT_EQ(m_err, "");
    ASSERT_EQ(Run("data get 'My Plotter' UniqueID"), 0) << m_err;
    EXPECT_EQ(m_out.size(), 37u) << m_out; // a UUID and its line end
    // The value only has to exist; its text is left open.
    ASSERT_EQ(Run("data get 'My Plotter' DriverVersion"), 0) << m_err;
}

// Commands that read create neither a root nor a store, and say which is missing (or what stands
// where the root should be).
TEST_F(QelplatTest, ReadingMakesNoRootAndNoStore)
{
    // Three places that cannot serve as a root for reading: one that does not exist, an empty
    // folder and a plain file. Each has its own message.
    const auto missing = m_root.tmp() / "nowhere";
    const auto empty = m_root.tmp() / "empty";
    std::filesystem::create_directory(empty);
    ::chmod(empty.c_str(), 0700);
    const auto file = m_root.tmp() / "a-file";
    std::ofstream(file) << "not a root\n";
    // The printers, values and jobs named here exist nowhere. That the message is still about the
    // root or the store shows that these are looked for first.
    const std::string reads[] = { "printer list", "printer show P", "data get P V", "data list P",
        "reg get 'HKCU\\Software' V", "reg list 'HKCU\\Software'", "job list", "job show 1" };
    for (const auto& words : reads) {
        SCOPED_TRACE("qelplat " + words);
        // The assignment holds for this one run only and points the program away from the test's
        // own root.
        EXPECT_EQ(Run(words, "QEL_PLATFORM_ROOT=" + Q(missing.string())), 1);
        EXPECT_EQ(m_err, "qelplat: the platform root " + missing.string() + " does not exist (qelplat init makes it)\n");
        // Tested inside the loop, so the trace names the command that made the folder.
        EXPECT_FALSE(std::filesystem::exists(missing));
        EXPECT_EQ(Run(words, "QEL_PLATFORM_ROOT=" + Q(file.string())), 1);
        EXPECT_EQ(m_err,
            "qelplat: the platform root " + file.string()
                + " is a file, not a folder (QEL_PLATFORM_ROOT names the folder to use)\n");
        EXPECT_EQ(Run(words, "QEL_PLATFORM_ROOT=" + Q(empty.string())), 1);
        EXPECT_EQ(m_err, "qelplat: there is no store in " + empty.string() + " (qelplat init makes one)\n");
        EXPECT_TRUE(std::filesystem::is_empty(empty));
        // The user's data folder is a file: no root can be made below it, and that is said.
        EXPECT_EQ(Run(words, "QEL_PLATFORM_ROOT= XDG_DATA_HOME=" + Q(file.string())), 1);
        // An empty QEL_PLATFORM_ROOT counts as not set, so the root becomes the folder qelkpx2
        // below XDG_DATA_HOME. The message names both that root and the file in its way.
        EXPECT_EQ(m_err,
            "qelplat: the platform root " + (file / "qelkpx2").string() + " cannot be made: " + file.string()
                + " is a file, not a folder (QEL_PLATFORM_ROOT or XDG_DATA_HOME names the folder to use)\n");
    }
    // init says the same of a root it cannot make, and writes nothing.
    EXPECT_EQ(Run("init", "QEL_PLATFORM_ROOT=" + Q(file.string())), 1);
    EXPECT_EQ(m_err,
        "qelplat: the platform root " + file.string()
            + " is a file, not a folder (QEL_PLATFORM_ROOT names the folder to use)\n");
    // `init` may make a root, unlike the commands above, but it cannot make one below a plain
    // file.
    EXPECT_EQ(Run("init", "QEL_PLATFORM_ROOT= XDG_DATA_HOME=" + Q(file.string())), 1);
    EXPECT_NE(m_err.find(file.string() + " is a file, not a folder"), std::string::npos) << m_err;
}

// A root on a read-only file system (a read-only bind mount in a mount namespace of its own)
// answers every command that reads as the writable root does; a write says why it failed.
TEST_F(QelplatTest, ARootOnAReadOnlyFileSystemIsRead)
{
    // Being root is not always enough, for example in a container, so unshare is also tried once
    // before the test relies on it.
    if (::geteuid() != 0 || test::RunShell("unshare -m true 2>/dev/null") != 0)
        GTEST_SKIP() << "needs root for a mount namespace";
    AddPlotter();
    ASSERT_EQ(Run("data set 'Plotter 1' UniqueID u-1"), 0) << m_err;
    ASSERT_EQ(Run("reg set 'HKCU\\Software\\Vendor' v x"), 0) << m_err;
    const std::string root = Q(m_root.path().string());
    // The shell gets the root as $0 and the program with its words as $@. The folder is first
    // bound onto itself, which gives it a mount of its own that can then be made read-only. The
    // exec hands the program's exit code on, and the mount ends with its namespace, so outside of
    // it the root stays writable.
    const std::string readOnly = "unshare -m sh -c 'mount --bind \"$0\" \"$0\" && mount -o remount,bind,ro \"$0\" "
        "\"$0\" && exec \"$@\"' " + root + " ";
    const std::string reads[] = { "printer list", "printer show 'Plotter 1'", "data get 'Plotter 1' UniqueID",
        "data list 'Plotter 1'", "reg get 'HKCU\\Software\\Vendor' v", "reg list 'HKCU\\Software\\Vendor'",
        "job list" };
    // Listed before the read-only runs and compared at the end, which shows any file left beside
    // the store, such as a journal.
    const auto files = test::CaptureShell("ls -a " + root);
    for (const auto& words : reads) {
        SCOPED_TRACE("qelplat " + words);
        ASSERT_EQ(Run(words), 0) << m_err;
        // The output of the writable run is the expected one, and it is copied because the next
        // Run replaces m_out.
        const std::string writable = m_out;
        EXPECT_EQ(Run(words, readOnly), 0) << m_err;
        EXPECT_EQ(m_out, writable);
    }
    // The write must fail with a plain reason; that it left no new file behind is checked by the
    // listing below.
    EXPECT_EQ(Run("data set 'Plotter 1' UniqueID u-2", readOnly), 1);
    EXPECT_NE(m_err.find("the file system is read-only"), std::string::npos) << m_err;
    EXPECT_EQ(test::CaptureShell("ls -a " + root), files);
}
