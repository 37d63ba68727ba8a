// The C interface of qelkpx2log, on a fresh copy of the library for each test so that the
// values read at load come from the test's own environment.
#include "qelkpx2log/LogExports.h"

#include <atomic>
#include <cstdio>
#include <unistd.h>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "plat/test/LockHolder.h"
#include "plat/Errors.h"
#include "plat/Loader.h"
#include "plat/Text.h"
#include "plat/test/ScopedEnv.h"
#include "plat/test/TempRoot.h"

namespace fs = std::filesystem;

namespace {

using testing_support::ScopedEnv;

// Loads a private copy of the library and binds its exports. The library reads its variable and
// the temporary folder while loading, so a test must create its Fixture and ScopedEnv first.
// Declared last, this object is also destroyed first, while the folder and the variables are still
// in place.
class LogLibrary {
public:
    explicit LogLibrary(const fs::path& folder)
    {
        fs::create_directories(folder);
        fs::copy_file(fs::path(QEL_BIN_DIR) / "qelkpx2log.so", folder / "qelkpx2log.so",
            fs::copy_options::overwrite_existing);
        // The copy is named .so but the path asked for ends in .dll, so the load relies on
        // plat::LoadLibraryExW finding the one under the name of the other.
        const std::wstring path = plat::FromUtf8((folder / "qelkpx2log.dll").string());
        m_module = plat::LoadLibraryExW(path.c_str(), plat::LOAD_WITH_ALTERED_SEARCH_PATH);
        if (!m_module)
            throw std::runtime_error("qelkpx2log did not load");
        Bind(GetLogLevel, "Log_GetLogLevel");
        Bind(LogCallerLevel, "Log_LogCallerLevel");
        Bind(LogCurObjectWithLevel, "Log_LogCurObjectWithLevel");
        Bind(LogObject, "Log_LogObject");
        Bind(SetLimitLogLevel, "Log_SetLimitLogLevel");
        Bind(SetProduct, "Log_SetProduct");
        Bind(ShouldILog, "Log_Should_I_Log");
    }
    ~LogLibrary() { plat::FreeLibrary(m_module); }
    LogLibrary(const LogLibrary&) = delete;
    LogLibrary& operator=(const LogLibrary&) = delete;

    // decltype takes each signature from the header, so a changed export changes the pointer type
    // here too. The pointers are valid only while this object lives, because the destructor
    // unloads the code they point to.
    decltype(&Log_GetLogLevel) GetLogLevel {};
    decltype(&Log_LogCallerLevel) LogCallerLevel {};
    decltype(&Log_LogCurObjectWithLevel) LogCurObjectWithLevel {};
    decltype(&Log_LogObject) LogObject {};
    decltype(&Log_SetLimitLogLevel) SetLimitLogLevel {};
    decltype(&Log_SetProduct) SetProduct {};
    decltype(&Log_Should_I_Log) ShouldILog {};

private:
    // The cast accepts any type, so nothing checks that the name belongs to the member it is bound
    // to; the pairs in the constructor must be kept right by hand.
    template <typename F>
    void Bind(F& function, const char* name)
    {
        function = reinterpret_cast<F>(plat::GetProcAddress(m_module, name));
        if (!function)
            throw std::runtime_error(std::string("missing export ") + name);
    }

    plat::HMODULE m_module {};
};

// Reads without any decoding, so byte order and exact sizes can be checked. A file that cannot be
// opened gives an empty string, not an exception.
std::string Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The log file as UTF-8, decoded by iconv.
std::string Decoded(const fs::path& path)
{
    return plat::test::CaptureShell("iconv -f UTF-16LE -t UTF-8 '" + path.string() + "'");
}

// Keeps the line feed on each line so that tests can tell LF from CR LF endings. A rest without a
// line feed becomes a last entry: "a\nb" gives "a\n" and "b"; an empty text gives no entries.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t lf; (lf = text.find('\n', start)) != std::string::npos; start = lf + 1)
        lines.push_back(text.substr(start, lf + 1 - start));
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// Groups 1 to 3 are month, day and year, group 4 is the hour. The last group accepts 0, 7 or 420
// but not 007, as the milliseconds are not padded.
const char* kPrefix = R"((\d\d)/(\d\d)/(\d\d)- (\d\d):(\d\d):(\d\d):(0|[1-9]\d{0,2}) - )";

// Gives each test its own temporary folder, so a log file left by one cannot change the line
// counts of another. log() names the file of product 2, which is selected at load.
struct Fixture {
    plat::test::TempRoot root;
    fs::path log() const { return root.tmp() / "qel_kpx2.log"; }
};

} // namespace

TEST(LogLibrary, LineLayoutReadBackWithIconv)
{
    Fixture f;
    ScopedEnv level("QEL_MORVO_LOG", "3");
    LogLibrary lib(f.root.path() / "drv");
    // The date is taken before and after the writes, so a run that crosses midnight still matches
    // one of the two.
    const std::string dayBefore = plat::test::CaptureShell("date +%m/%d/%y");

    EXPECT_GT(lib.LogCallerLevel(L"DataModel", L"Ready", 2), 0u);
    EXPECT_GT(lib.LogCallerLevel(nullptr, L"no caller", 1), 0u);
    EXPECT_GT(lib.LogCallerLevel(L"", L"empty caller", 1), 0u);
    EXPECT_GT(lib.LogCallerLevel(L"X", L"", 1), 0u);
    EXPECT_GT(lib.LogCurObjectWithLevel(L"ends with LF\n", 3), 0u);
    EXPECT_GT(lib.LogCurObjectWithLevel(L"ends with CRLF\r\n", 3), 0u);
    EXPECT_GT(lib.LogCallerLevel(L"Registry", L"Stra\u00DFe \U0001F5A8", 1), 0u);
    const std::string dayAfter = plat::test::CaptureShell("date +%m/%d/%y");

    const std::string raw = Bytes(f.log());
    // Stops here on a short file, because the checks below index into the bytes.
    ASSERT_GE(raw.size(), 4u);
    EXPECT_EQ(raw.size() % 2, 0u);
    EXPECT_NE(raw.substr(0, 2), std::string("\xFF\xFE", 2)); // no byte-order mark
    // The prefix starts with an ASCII digit, so in little-endian order its second byte is 0.
    EXPECT_EQ(raw[1], '\0');

    const auto lines = Lines(Decoded(f.log()));
    const std::string p = kPrefix;
    // The prefix ends in a space and the caller tag starts with one, hence two spaces before "<".
    // Only a null caller drops the tag; an empty one gives "<>". The last literal is split after
    // \x9F because the following "e" would otherwise be read as part of the hex escape.
    const std::string expected[] = {
        p + " <DataModel> Ready\r\n",
        p + "no caller\r\n",
        p + " <> empty caller\r\n",
        p + " <X> \r\n",
        p + "ends with LF\n",
        p + "ends with CRLF\r\n",
        p + " <Registry> Stra\xC3\x9F" "e \xF0\x9F\x96\xA8\r\n",
    };
    // The loop below indexes expected by the number of lines, so the counts must agree before it
    // runs.
    ASSERT_EQ(lines.size(), std::size(expected));
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(expected[i]))) << lines[i];

    std::smatch m;
    ASSERT_TRUE(std::regex_search(lines[0], m, std::regex(p)));
    // The line feed is added because the output of date ends with one.
    const std::string day = m[1].str() + "/" + m[2].str() + "/" + m[3].str() + "\n";
    EXPECT_TRUE(day == dayBefore || day == dayAfter) << day;
    EXPECT_LT(std::stoi(m[4].str()), 24);
}

TEST(LogLibrary, LevelFromTheEnvironmentAtLoad)
{
    // Each row gives the variable's text, the level parsed from it and the call levels that must
    // pass or be refused. Parsing stops at the first character that is not a digit, so "3x" gives
    // 3 and "abc" gives 0. A negative setting still turns logging on, for levels at or below it.
    struct Row {
        const char* value; // null: absent
        int level;
        std::vector<int> written;
        std::vector<int> refused;
    } rows[] = {
        {nullptr, 0, {}, {1, 2, -1, 0}},
        {"2", 2, {1, 2, -1}, {3, 0}},
        {"-1", -1, {-1, -5}, {1, 0, 2}},
        {"abc", 0, {}, {1, -1, 0}},
        {"", 0, {}, {1, -1}},
        {"3x", 3, {3, 1}, {4, 0}},
    };
    for (const auto& r : rows) {
        const std::string label = r.value ? r.value : "(absent)";
        Fixture f;
        ScopedEnv level("QEL_MORVO_LOG", r.value);
        LogLibrary lib(f.root.path() / "drv");
        EXPECT_EQ(lib.GetLogLevel(), r.level) << label;
        // Refused levels go first and must return 0; the line count at the end then shows that
        // they left nothing in the file either.
        for (int l : r.refused)
            EXPECT_EQ(lib.LogCallerLevel(L"T", L"no", l), 0u) << label << " level " << l;
        for (int l : r.written)
            EXPECT_GT(lib.LogCallerLevel(L"T", L"yes", l), 0u) << label << " level " << l;
        // The filter runs before the file is opened, and opening would create it, so with logging
        // off there must be no file at all.
        if (r.written.empty())
            EXPECT_FALSE(fs::exists(f.log())) << label;
        else
            EXPECT_EQ(Lines(Decoded(f.log())).size(), r.written.size()) << label;
    }
}

TEST(LogLibrary, ShouldILogIgnoresWhetherLoggingIsOn)
{
    Fixture f;
    ScopedEnv off("QEL_MORVO_LOG", nullptr);
    LogLibrary lib(f.root.path() / "drv");
    EXPECT_EQ(lib.ShouldILog(-1), 1); // logging off, yet a negative level is "not greater"
    EXPECT_EQ(lib.ShouldILog(0), 0);
    EXPECT_EQ(lib.ShouldILog(1), 0);
    EXPECT_EQ(lib.LogCallerLevel(L"T", L"m", -1), 0u); // the write filter refuses it
    // This call must change nothing: the level is still 0 after it.
    lib.SetLimitLogLevel(5);
    EXPECT_EQ(lib.GetLogLevel(), 0);

    // Nested in the scope of the first ScopedEnv for the same variable, so the two are undone in
    // reverse order.
    ScopedEnv on("QEL_MORVO_LOG", "2");
    EXPECT_EQ(lib.GetLogLevel(), 0); // seen only when initialised again
    lib.SetProduct(2);
    EXPECT_EQ(lib.GetLogLevel(), 2);
    EXPECT_EQ(lib.ShouldILog(2), 1);
    EXPECT_EQ(lib.ShouldILog(3), 0);
    EXPECT_EQ(lib.ShouldILog(0), 0);
}

TEST(LogLibrary, ProductsChooseVariableAndFile)
{
    Fixture f;
    ScopedEnv driver("QEL_MORVO_LOG", "2");
    ScopedEnv setup("QEL_SETUP_ADV_LOG", "1");
    LogLibrary lib(f.root.path() / "drv");

    // Product 0 reads QEL_SETUP_ADV_LOG, so the level drops from the driver's 2 to 1 and a message
    // of level 2 is refused.
    lib.SetProduct(0);
    EXPECT_EQ(lib.GetLogLevel(), 1);
    EXPECT_GT(lib.LogCurObjectWithLevel(L"setup kpx", 1), 0u);
    EXPECT_EQ(lib.LogCurObjectWithLevel(L"too detailed", 2), 0u);
    lib.SetProduct(1);
    EXPECT_GT(lib.LogCurObjectWithLevel(L"setup ps3", 1), 0u);
    // Starts at -1 so that the 0 expected below can only come from LogObject itself.
    int error = -1;
    // Switches back to product 2 as part of the call: level 2 passes only because the driver's
    // variable is read again.
    EXPECT_GT(lib.LogObject(2, L"driver", 2, &error), 0u);
    EXPECT_EQ(error, 0);

    EXPECT_NE(Decoded(f.root.tmp() / "qelsetup_kpx.log").find("setup kpx\r\n"), std::string::npos);
    EXPECT_NE(Decoded(f.root.tmp() / "qelsetup_ps3.log").find("setup ps3\r\n"), std::string::npos);
    EXPECT_NE(Decoded(f.log()).find("driver\r\n"), std::string::npos);

    // Product 5 names no file: the path is the folder itself, every open fails.
    EXPECT_EQ(lib.LogObject(5, L"nowhere", 1, &error), 0u);
    EXPECT_EQ(error, plat::ERROR_ACCESS_DENIED << 16);
    EXPECT_EQ(lib.GetLogLevel(), 1);                      // QEL_SETUP_ADV_LOG decides
    EXPECT_EQ(lib.LogCallerLevel(L"T", L"still 5", 1), 0u); // the product stays selected
    // The last error is never reset: a filtered call reports it again.
    EXPECT_EQ(lib.LogObject(2, L"filtered", 0, &error), 0u);
    EXPECT_EQ(error, plat::ERROR_ACCESS_DENIED << 16);
    EXPECT_EQ(lib.LogObject(2, L"null error output is fine", 0, nullptr), 0u);

    // Product 0 while only the driver's variable is set: logging turns off.
    ScopedEnv noSetup("QEL_SETUP_ADV_LOG", nullptr);
    lib.SetProduct(0);
    EXPECT_EQ(lib.GetLogLevel(), 0);
    EXPECT_EQ(lib.LogCurObjectWithLevel(L"off", 1), 0u);
}

// A log file that already exists with a second hard link, or that belongs to another user, must be
// refused with access denied and keep its content.
TEST(LogLibrary, APlantedLogFileIsNotWritten)
{
    struct Case {
        const char* what;
        bool otherUser; // needs root
    };
    const Case cases[] = { { "a second hard link", false }, { "another user's file", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only this row is skipped, with continue; GTEST_SKIP would leave the whole test and lose
        // the other rows.
        if (c.otherUser && ::geteuid() != 0) {
            std::printf("skipped (needs root to make another user's file): %s\n", c.what);
            continue;
        }
        Fixture f;
        ScopedEnv driver("QEL_MORVO_LOG", "2");
        // The temporary stream closes at the end of the statement, so the content is in the file
        // before its owner or links change.
        std::ofstream(f.log()) << "planted";
        if (c.otherUser)
            ASSERT_EQ(::chown(f.log().c_str(), 65534, 65534), 0);
        else
            fs::create_hard_link(f.log(), f.root.path() / "elsewhere.log");
        LogLibrary lib(f.root.path() / "drv");
        int error = -1;
        EXPECT_EQ(lib.LogObject(2, L"secret", 1, &error), 0u);
        EXPECT_EQ(error, plat::ERROR_ACCESS_DENIED << 16);
        // Shows that the file was neither appended to nor cut short.
        EXPECT_EQ(Bytes(f.log()), "planted");
    }
}

TEST(LogLibrary, ExclusiveOpenGivesUpAfterAnotherProcessHoldsTheFile)
{
    Fixture f;
    ScopedEnv level("QEL_MORVO_LOG", "2");
    LogLibrary lib(f.root.path() / "drv");
    {
        testing_support::LockHolder holder(f.log());
        ASSERT_TRUE(holder.Holding());
        int error = 0;
        EXPECT_EQ(lib.LogObject(2, L"blocked", 1, &error), 0u);
        EXPECT_EQ(error, plat::ERROR_SHARING_VIOLATION << 16);
        EXPECT_EQ(lib.LogCallerLevel(L"T", L"blocked too", 1), 0u);
    }
    EXPECT_GT(lib.LogCallerLevel(L"T", L"after", 1), 0u);
    const auto lines = Lines(Decoded(f.log()));
    // Exactly one line: the two blocked messages are dropped, not kept for later.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" <T> after\r\n"), std::string::npos);
}

// A writer that holds the file for a moment does not cost the line: it waits for the file.
TEST(LogLibrary, ALineWaitsForAWriterThatHoldsTheFileBriefly)
{
    Fixture f;
    ScopedEnv level("QEL_MORVO_LOG", "2");
    LogLibrary lib(f.root.path() / "drv");
    // Held by pointer so that the other thread can release the file by resetting it while the main
    // thread is inside the log call.
    auto holder = std::make_unique<testing_support::LockHolder>(f.log());
    ASSERT_TRUE(holder->Holding());
    std::thread release([&] {
        // 300 ms lies well within the 2000 ms that a line waits; a longer hold has to stay below
        // that bound.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder.reset();
    });
    // EXPECT and not ASSERT: returning early would destroy a thread that has not been joined,
    // which ends the process.
    EXPECT_GT(lib.LogCallerLevel(L"T", L"waited", 1), 0u);
    release.join();
    const auto lines = Lines(Decoded(f.log()));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(" <T> waited\r\n"), std::string::npos);
}

namespace {

// A UTF-16LE file of `lines` lines, each "L<n>:" padded with 'x' and ended by CR LF, with
// `units` 16-bit units in all.
void WriteLines(const fs::path& path, int lines, std::size_t units)
{
    std::u16string text;
    text.reserve(units);
    const std::size_t perLine = units / lines;
    for (int n = 1; n <= lines; ++n) {
        std::u16string line = plat::ToUtf16(L"L" + std::to_wstring(n) + L":");
        // The last line takes what the division leaves over. With 10000001 units and 1500 lines,
        // the first 1499 lines have 6666 units each and the last has 7667.
        const std::size_t length = n < lines ? perLine : units - text.size();
        // The subtraction is unsigned, so each line must have room for its label and CR LF, or the
        // length wraps round to a huge value.
        line.append(length - line.size() - 2, u'x');
        line += u"\r\n";
        text += line;
    }
    // An ASSERT in a helper leaves only the helper; the calling test goes on, although marked as
    // failed.
    ASSERT_EQ(text.size(), units);
    std::ofstream out(path, std::ios::binary);
    for (char16_t u : text) {
        out.put(static_cast<char>(u & 0xFF));
        out.put(static_cast<char>(u >> 8));
    }
}

struct Content {
    std::size_t bytes { 0 };
    std::size_t lineFeeds { 0 };
    std::string firstLine;
    std::string lastLine;
};

// Sums up a log file for the trim test. The file must not be empty, because the first and last
// lines are taken without a check.
Content Inspect(const fs::path& path)
{
    const std::string raw = Bytes(path);
    Content c;
    c.bytes = raw.size();
    std::string ascii;
    ascii.reserve(raw.size() / 2);
    // A pair whose high byte is not 0 becomes '?', so a cut at an odd offset, which shifts the
    // bytes by one, would show up in firstLine.
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2)
        ascii.push_back(raw[i + 1] == 0 ? raw[i] : '?');
    const auto lines = Lines(ascii);
    for (const auto& l : lines)
        c.lineFeeds += l.back() == '\n';
    c.firstLine = lines.front().substr(0, 8);
    c.lastLine = lines.back();
    return c;
}

} // namespace

TEST(LogLibrary, TrimKeepsTheLastThousandLinesOnceOverTheLimit)
{
    // Sizes are in 16-bit units: 10000000 units are 20000000 bytes, which is not over the
    // threshold, while one more unit gives 20000002. The last row is over it but has only 1000
    // line feeds, one fewer than a cut needs.
    struct Row {
        const char* name;
        int lines;
        std::size_t units;
        bool trimmed;
    } rows[] = {
        {"exactly the limit", 1500, 10000000, false},
        {"one unit over the limit", 1500, 10000001, true},
        {"over the limit, too few line feeds", 1000, 10000001, false},
    };
    for (const auto& r : rows) {
        Fixture f;
        ScopedEnv level("QEL_MORVO_LOG", "1");
        WriteLines(f.log(), r.lines, r.units);
        LogLibrary lib(f.root.path() / "drv");
        const std::uint64_t count = lib.LogCallerLevel(L"T", L"new line", 1);
        ASSERT_GT(count, 0u) << r.name;

        const Content c = Inspect(f.log());
        EXPECT_NE(c.lastLine.find(" <T> new line\r\n"), std::string::npos) << r.name;
        if (r.trimmed) {
            // Trimming comes before appending, so 1000 old lines stay and the new one is added. Of
            // 1500 lines the first to stay is 1500 - 999 = 501, and firstLine is "L501:xxx".
            EXPECT_EQ(c.lineFeeds, 1001u) << r.name;
            EXPECT_EQ(c.firstLine, "L" + std::to_string(r.lines - 999) + ":xxx") << r.name;
            EXPECT_LT(c.bytes, r.units * 2) << r.name;
        } else {
            EXPECT_EQ(c.lineFeeds, static_cast<std::size_t>(r.lines) + 1) << r.name;
            EXPECT_EQ(c.firstLine, "L1:xxxxx") << r.name;
            // Also checks the returned count: the file must have grown by exactly that many bytes.
            EXPECT_EQ(c.bytes, r.units * 2 + count) << r.name;
        }
    }
}

TEST(LogLibrary, ThreadsWriteWholeLinesWhileTheProductChanges)
{
    Fixture f;
    // Both variables allow level 1, so the filter refuses no line whichever product is selected at
    // the moment of the call.
    ScopedEnv level("QEL_MORVO_LOG", "2");
    ScopedEnv setup("QEL_SETUP_ADV_LOG", "2");
    LogLibrary lib(f.root.path() / "drv");
    // Counts the calls that reported bytes, for comparison with the lines found in the files.
    std::atomic<int> written { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i) {
                const std::wstring text = L"thread " + std::to_wstring(t) + L" line " + std::to_wstring(i);
                if (lib.LogCallerLevel(L"Worker", text.c_str(), 1) > 0)
                    ++written;
            }
        });
    // Switches between products 0 and 2 during the writes, so the lines may be spread over two
    // files.
    threads.emplace_back([&] {
        for (int i = 0; i < 40; ++i)
            lib.SetProduct(i % 2 == 0 ? 0 : 2);
    });
    for (auto& t : threads)
        t.join();

    std::size_t lines = 0;
    const std::regex line(std::string(kPrefix) + " <Worker> thread \\d line \\d+\r\n");
    for (const char* name : {"qel_kpx2.log", "qelsetup_kpx.log"}) {
        // A file is missing when no line happened to be written while its product was selected.
        if (!fs::exists(f.root.tmp() / name))
            continue;
        for (const auto& l : Lines(Decoded(f.root.tmp() / name))) {
            // The whole line must match, so two writers mixing their pieces in one line would fail
            // here.
            EXPECT_TRUE(std::regex_match(l, line)) << l;
            ++lines;
        }
    }
    // Each call that reported success left one line, and no other lines appeared. The check after
    // it keeps this from passing with 0 on both sides.
    EXPECT_EQ(lines, static_cast<std::size_t>(written.load()));
    EXPECT_GT(written.load(), 0);
}
