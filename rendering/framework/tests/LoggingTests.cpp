#include <gtest/gtest.h>

#include <iostream>
#include <regex>
#include <sstream>

#include <Poco/AutoPtr.h>
#include <Poco/Channel.h>
#include <Poco/Logger.h>
#include <Poco/Message.h>
#include <Poco/Timestamp.h>

#include "CaptureLogger.h"
#include "quorb/IFramework.h"
#include "quorb/Namespace.h"
#include "quorb/logging/Logging.h"

namespace {

using namespace quorb;
using quorb_test::CaptureLogger;

logging::ILogger& Default() { return CurrentNS::NS().Logger(); }

// Runs first: the default console chain is in place until a test pipes the log.
TEST(QuorbLogging, DefaultConsoleLineFollowsThePattern)
{
    std::ostringstream console;
    std::streambuf* previous = std::clog.rdbuf(console.rdbuf());
    for (int level : { 100, 400, 600, 150 }) {
        logging::variadic_log log { &Default(), level, nullptr, nullptr, 0 };
        log("[Code] File %s compiled with success", "a.dp");
    }
    std::clog.rdbuf(previous);
    const std::string text = console.str();
    const std::regex line(R"(\[\d\d:\d\d:\d\d\] quorb \(([IEF])\): \[Code\] File a\.dp compiled with success\r?\n)");
    std::vector<std::string> letters;
    for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it)
        letters.push_back((*it)[1]);
    // 150 is trace, below POCO's default level: not written.
    EXPECT_EQ(letters, (std::vector<std::string> { "I", "E", "F" })) << text;
}

TEST(QuorbLogging, PipedLoggerReceivesRecords)
{
    auto* capture = new CaptureLogger;
    QuorbFramework().PipeLog(capture);
    const std::int64_t before = Poco::Timestamp().epochMicroseconds();
    logging::variadic_log info { &Default(), 100, nullptr, nullptr, 0 };
    info("value %d of %s", 7, "x");
    logging::variadic_log error { &Default(), 400, "cat", "a.cpp", 42 };
    error("failed");
    for (int level : { 0, 50, 150 }) {
        logging::variadic_log dropped { &Default(), level, nullptr, nullptr, 0 };
        dropped("dropped");
    }
    ASSERT_EQ(capture->records.size(), 2u);
    const auto& first = capture->records[0];
    EXPECT_EQ(first.text, "value 7 of x");
    EXPECT_EQ(first.level, 100);
    EXPECT_EQ(first.category, "");
    EXPECT_EQ(first.file, nullptr);
    EXPECT_EQ(first.line, 0);
    EXPECT_GE(first.time, before);
    const auto& second = capture->records[1];
    EXPECT_EQ(second.level, 400);
    EXPECT_EQ(second.category, "cat");
    // File and line travel as message parameters only.
    EXPECT_EQ(second.file, nullptr);
    EXPECT_EQ(second.line, 0);
    QuorbFramework().PipeLog(nullptr);
}

TEST(QuorbLogging, LongTextsAreCutAndNullFormatsIgnored)
{
    CaptureLogger direct;
    const std::string longText(5000, 'x');
    logging::variadic_log log { &direct, 100, nullptr, nullptr, 0 };
    log("%s", longText.c_str());
    log(nullptr);
    ASSERT_EQ(direct.records.size(), 1u);
    EXPECT_EQ(direct.records[0].text, std::string(4095, 'x'));
    logging::variadic_log toNobody { nullptr, 100, nullptr, nullptr, 0 };
    toNobody("nothing happens");

    {
        logging::stream_log stream(&direct, 200, "s", "b.cpp", 3);
        stream << "count " << 5;
    }
    ASSERT_EQ(direct.records.size(), 2u);
    EXPECT_EQ(direct.records[1].text, "count 5\n");
    EXPECT_EQ(direct.records[1].line, 3);
}

TEST(QuorbLogging, ReplacedPipeDiscardsItsLogger)
{
    std::atomic<int> discardsA { 0 };
    std::atomic<int> discardsB { 0 };
    auto* a = new CaptureLogger(&discardsA);
    auto* b = new CaptureLogger(&discardsB);
    QuorbFramework().PipeLog(a);
    logging::variadic_log log { &Default(), 100, nullptr, nullptr, 0 };
    log("to a");
    EXPECT_EQ(a->records.size(), 1u);
    QuorbFramework().PipeLog(b);
    EXPECT_EQ(discardsA, 1);
    log("to b");
    EXPECT_EQ(a->records.size(), 1u);
    EXPECT_EQ(b->records.size(), 1u);
    QuorbFramework().PipeLog(nullptr);
    EXPECT_EQ(discardsB, 1);
    log("nowhere");
    EXPECT_EQ(b->records.size(), 1u);
    delete a;
    delete b;
}

class MessageChannel : public Poco::Channel {
public:
    std::vector<Poco::Message> messages;
    void log(const Poco::Message& message) override { messages.push_back(message); }
};

TEST(QuorbLogging, MessagesCarryCategoryFileAndLineParameters)
{
    Poco::AutoPtr<MessageChannel> channel(new MessageChannel);
    Poco::Logger::get("qel.quorb").setChannel(channel);
    logging::variadic_log withFile { &Default(), 100, "cat", "a.cpp", 42 };
    withFile("one");
    logging::variadic_log withoutFile { &Default(), 100, nullptr, nullptr, 42 };
    withoutFile("two");
    Poco::Logger::get("qel.quorb").setChannel(nullptr);
    ASSERT_EQ(channel->messages.size(), 2u);
    const Poco::Message& first = channel->messages[0];
    EXPECT_EQ(first.getSource(), "quorb");
    EXPECT_EQ(first.get("category"), "cat");
    EXPECT_EQ(first.get("filename"), "a.cpp");
    EXPECT_EQ(first.get("linenumber"), "42");
    EXPECT_EQ(first.getSourceFile(), nullptr);
    const Poco::Message& second = channel->messages[1];
    EXPECT_EQ(second.get("category"), "");
    EXPECT_EQ(second.get("filename"), "");
    EXPECT_EQ(second.get("linenumber"), "");
}

TEST(QuorbLogging, LevelsOfALogger)
{
    auto* capture = new CaptureLogger;
    QuorbFramework().PipeLog(capture);
    logging::Logger& logger = CurrentNS::NS().Logger();
    EXPECT_EQ(logger.SetLevel(300), 100);
    EXPECT_EQ(logger.GetLevel(), 300);
    for (int level : { 100, 200, 300, 400 }) {
        logging::variadic_log log { &logger, level, nullptr, nullptr, 0 };
        log("level %d", level);
    }
    ASSERT_EQ(capture->records.size(), 2u);
    EXPECT_EQ(capture->records[0].level, 300);
    EXPECT_EQ(logger.SetLevel(150), 300);
    EXPECT_EQ(logger.GetLevel(), 0);
    logger.SetLevel(100);
    QuorbFramework().PipeLog(nullptr);
}

TEST(QuorbLogging, NamespacesOfTheFramework)
{
    struct Row {
        Namespace& ns;
        const char* name;
        double priority;
    };
    const Row rows[] = {
        { CurrentNS::NS(), "quorb", 1000.0 },
        { logging::CurrentNS::NS(), "quorb.logging", 750.0 },
        { exceptions::CurrentNS::NS(), "quorb.exceptions", 500.0 },
        { config::CurrentNS::NS(), "quorb.config", 500.0 },
        { io::CurrentNS::NS(), "quorb.io", 500.0 },
        { serialization::CurrentNS::NS(), "quorb.serialization", 500.0 },
    };
    for (const Row& row : rows) {
        EXPECT_STREQ(row.ns.Name(), row.name);
        EXPECT_EQ(row.ns.InitPriority(), row.priority);
        EXPECT_STREQ(row.ns.Logger().Name(), row.name);
        EXPECT_EQ(QuorbFramework().FindNamespace(row.name), &row.ns);
    }
    EXPECT_EQ(&CurrentNS::NS(), &CurrentNS::NS());
}

} // namespace
