#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <vector>
#include "BccomSupport.h"
#include "bccom/LoggingManager.h"
#include "plat/test/TempRoot.h"

using namespace bccom;

TEST(BccomLogging, MaskFromTheEnvironment)
{
    struct Row { const char* value; std::uint8_t mask; };
    const Row rows[] = { { nullptr, 1 }, { "", 1 }, { "1", 6 }, { "2", 14 }, { "3", 62 }, { "0", 1 }, { "4", 1 },
                         { "01", 1 }, { " 1", 1 }, { "1 ", 1 } };
    for (const Row& row : rows)
        EXPECT_EQ(LoggingManager::MaskFor(row.value), row.mask) << (row.value ? row.value : "(absent)");
}

TEST(BccomLogging, LineElements)
{
    setenv("TZ", "UTC", 1);
    tzset();
    LogInfo info;
    info.timeMs = 1700000000005; // 2023-11-14 22:13:20.005 UTC
    info.module = L"MORVO_backchannel_component";
    info.function = L"BackchannelConnection";
    info.line = 42;
    info.threadId = 7;
    EXPECT_EQ(LoggingManager::FormatLine(info),
              L"2023-11-14 22:13:20:005 ModuleName=MORVO_backchannel_component Function=BackchannelConnection Line=42 ThreadId=7 \n");
    info.pieces = { L" --> a", L"b" };
    info.line = -1;
    info.function.clear();
    info.timeMs = 1700000000042;
    EXPECT_EQ(LoggingManager::FormatLine(info),
              L"2023-11-14 22:13:20:042 ModuleName=MORVO_backchannel_component ThreadId=7  --> a b \n");
}

// A whole call through the real library writes its lines when asked, in the log's line form.
TEST(BccomLogging, CallWritesItsLinesWhenAsked)
{
    plat::test::TempRoot root;
    std::filesystem::create_directories(root.tmp());
    const std::string env = "TMPDIR='" + root.tmp().string() + "' QEL_PLATFORM_ROOT='" + root.path().string() + "' ";
    const std::string call = "'" + bccomtest::ProbePath().string() + "' '" + (bccomtest::BinDir() / "qelkpx2bccom.so").string()
        + "' 127.0.0.1 0 ping=missing.so";
    bccomtest::Shell(env + call);
    EXPECT_FALSE(std::filesystem::exists(root.tmp() / "qel_backchannel_kpx2.log")) << "logging is off by default";
    const std::string output = bccomtest::Shell(env + "QEL_MORVO_LOG=1 " + call);
    ASSERT_NE(output.find("result="), std::string::npos) << output;
    std::ifstream in(root.tmp() / "qel_backchannel_kpx2.log", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(log.find(" ModuleName=MORVO_backchannel_component Function=BackchannelConnection Line="), std::string::npos);
    EXPECT_NE(log.find(" ThreadId="), std::string::npos);
    EXPECT_NE(log.find("  --> i_BackchannelConnection /w TIMER::ENTERING \r\n"), std::string::npos) << log.substr(0, 400);
    EXPECT_NE(log.find("|--> _Th_2.0-BackchannelPingThread::Invoking DoPingIPV6 FAILED - Running downlevel PING"), std::string::npos);
}

// The levels each value of QEL_MORVO_LOG lets through, in a process of their own: level 1 never,
// a copied sender once (when its last copy goes), and a statement without texts ends after the
// thread id. With logging off no file is made.
TEST(BccomLogging, LevelsWrittenForEachValue)
{
    struct Row {
        const char* value; // nullptr: unset
        std::vector<int> levels; // empty: no file
    };
    const Row rows[] = {
        { nullptr, {} },
        { "", {} },
        { " 1", {} },
        { "4", {} },
        { "1", { 2, 4 } },
        { "2", { 2, 4, 8 } },
        { "3", { 2, 4, 8, 16, 32 } },
    };
    const std::string probe = (bccomtest::ProbePath().parent_path() / "qel_bccom_logprobe").string();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value ? std::string("\"") + row.value + "\"" : std::string("unset"));
        plat::test::TempRoot root;
        std::filesystem::create_directories(root.tmp());
        std::string command = "env -u QEL_MORVO_LOG TMPDIR='" + root.tmp().string() + "' ";
        if (row.value)
            command += "QEL_MORVO_LOG='" + std::string(row.value) + "' ";
        int status = -1;
        bccomtest::Shell(command + "'" + probe + "'", &status);
        ASSERT_EQ(status, 0);
        const std::filesystem::path file = root.tmp() / "qel_backchannel_kpx2.log";
        if (row.levels.empty()) {
            EXPECT_FALSE(std::filesystem::exists(file));
            continue;
        }
        std::ifstream in(file, std::ios::binary);
        const std::string log((std::istreambuf_iterator<char>(in)), {});
        for (int level : { 1, 2, 4, 8, 16, 32 }) {
            const bool wanted = std::find(row.levels.begin(), row.levels.end(), level) != row.levels.end();
            const std::string text = " level " + std::to_string(level) + " \r\n";
            EXPECT_EQ(log.find(text) != std::string::npos, wanted) << "level " << level << "\n" << log;
        }
        const std::size_t copied = log.find(" Function=LogProbe::Copies ");
        ASSERT_NE(copied, std::string::npos) << log;
        EXPECT_EQ(log.find(" Function=LogProbe::Copies ", copied + 1), std::string::npos) << "one line for the copies";
        const std::size_t empty = log.find(" Function=LogProbe::Empty ");
        ASSERT_NE(empty, std::string::npos) << log;
        const std::string emptyLine = log.substr(empty, log.find('\n', empty) - empty + 1);
        EXPECT_TRUE(emptyLine.find(" ThreadId=") != std::string::npos && emptyLine.size() > 3
            && emptyLine.compare(emptyLine.size() - 3, 3, " \r\n") == 0
            && std::isdigit(static_cast<unsigned char>(emptyLine[emptyLine.size() - 4])))
            << emptyLine;
    }
}

// A library holder whose module does not unload logs the failure, tries the module as a mapped
// view, logs that failure too, and forgets the module.
TEST(BccomLogging, UnloadFailureIsLoggedTwiceAndForgotten)
{
    plat::test::TempRoot root;
    std::filesystem::create_directories(root.tmp());
    const std::string probe = (bccomtest::ProbePath().parent_path() / "qel_bccom_logprobe").string();
    int status = -1;
    bccomtest::Shell("TMPDIR='" + root.tmp().string() + "' QEL_MORVO_LOG=1 '" + probe + "' unload", &status);
    ASSERT_EQ(status, 0);
    std::ifstream in(root.tmp() / "qel_backchannel_kpx2.log", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::string> lines;
    for (std::size_t at = log.find("<---> PDLL:"); at != std::string::npos; at = log.find("<---> PDLL:", at + 1))
        lines.push_back(log.substr(at, log.find("<----", at) - at));
    const std::vector<std::string> expected { "<---> PDLL: Freeing DLL object ",
        "<---> PDLL: DLL object failed to unload ", "<---> PDLL: DLL object failed to unload ",
        "<---> PDLL: DLL object Freed " };
    EXPECT_EQ(lines, expected) << log;
}
