#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

#include <Poco/ErrorHandler.h>
#include <Poco/Exception.h>
#include <Poco/Timestamp.h>

#include "CaptureLogger.h"
#include "quorb/Exceptions.h"
#include "quorb/IFramework.h"
#include "quorb/Namespace.h"

namespace {

using namespace quorb;

TEST(QuorbFramework, StartedAtLoadWithoutConfigurationFile)
{
    IFramework& framework = QuorbFramework();
    EXPECT_TRUE(framework.IsInitialized());
    // No quorb.properties or quorb.xml in the tests' folder.
    EXPECT_EQ(framework.Configuration(), nullptr);
}

TEST(QuorbFramework, NamespacesByExactName)
{
    IFramework& framework = QuorbFramework();
    EXPECT_EQ(framework.FindNamespace("quorb.io"), &io::CurrentNS::NS());
    EXPECT_EQ(framework.FindNamespace("QUORB.IO"), nullptr);
    EXPECT_EQ(framework.FindNamespace("quorb.i"), nullptr);
    EXPECT_EQ(framework.FindNamespace(nullptr), nullptr);

    Namespace extra("test.extra", 10.0);
    framework.RegisterNamespace(&extra);
    framework.RegisterNamespace(&extra);
    framework.RegisterNamespace(nullptr);
    EXPECT_EQ(framework.FindNamespace("test.extra"), &extra);
    // Two namespaces of one name: the later in the set's order wins.
    Namespace twin("test.extra", 5.0);
    framework.RegisterNamespace(&twin);
    EXPECT_EQ(framework.FindNamespace("test.extra"), &twin);
}

TEST(QuorbFramework, StartAndUpTime)
{
    IFramework& framework = QuorbFramework();
    const std::int64_t start = framework.StartTime();
    EXPECT_EQ(start % 10, 0);
    EXPECT_LE(start / 10, Poco::Timestamp().epochMicroseconds());
    const std::int64_t first = framework.UpTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_GE(framework.UpTime() - first, 20000);
}

std::string g_callbackMessage;
int g_callbackCode = -1;
void Callback(const IException& error)
{
    g_callbackMessage = error.Message();
    g_callbackCode = dynamic_cast<const SystemException&>(error).SystemError();
}

TEST(QuorbFramework, EscapedExceptionsReachTheLogAndTheCallback)
{
    IFramework& framework = QuorbFramework();
    auto* capture = new quorb_test::CaptureLogger;
    framework.PipeLog(capture);
    EXPECT_EQ(framework.SetErrorHandler(&Callback), nullptr);

    Poco::ErrorHandler::handle(std::runtime_error("boom"));
    EXPECT_EQ(g_callbackMessage, "boom");
    Poco::ErrorHandler::handle(Poco::FileNotFoundException("a.txt", 17));
    EXPECT_EQ(g_callbackMessage, "a.txt");
    EXPECT_EQ(g_callbackCode, 17);
    Poco::ErrorHandler::handle();
    EXPECT_EQ(g_callbackMessage, "Unknown exception");

    ASSERT_EQ(capture->records.size(), 3u);
    EXPECT_EQ(capture->records[0].text, "std::exception (boom) ");
    EXPECT_EQ(capture->records[0].level, 600);
    EXPECT_EQ(capture->records[0].category, "quorb::error_handler");
    EXPECT_EQ(capture->records[1].text, "Poco:Exception (File not found: a.txt) ");
    EXPECT_EQ(capture->records[2].text, "Unknown exception");

    EXPECT_EQ(framework.SetErrorHandler(nullptr), &Callback);
    g_callbackMessage.clear();
    Poco::ErrorHandler::handle(std::runtime_error("only logged"));
    EXPECT_EQ(g_callbackMessage, "");
    EXPECT_EQ(capture->records.size(), 4u);
    framework.PipeLog(nullptr);
}

} // namespace
