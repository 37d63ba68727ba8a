#include <gtest/gtest.h>

#include <fstream>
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
