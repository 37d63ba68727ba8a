#include <cstdarg>
#include <cstdio>
#include <memory>

#include <Poco/ConsoleChannel.h>
#include <Poco/Exception.h>
#include <Poco/FormattingChannel.h>
#include <Poco/Instantiator.h>
#include <Poco/Logger.h>
#include <Poco/LoggingFactory.h>
#include <Poco/Message.h>
#include <Poco/PatternFormatter.h>
#include <Poco/SplitterChannel.h>
#include <Poco/Util/LoggingConfigurator.h>

#include "BasicLogger.h"
#include "FrameworkInternal.h"
#include "LoggingChannels.h"
#include "quorb/Namespace.h"

namespace quorb::logging {

namespace {

struct LevelPair {
    int level;
    int priority;
};

constexpr LevelPair kLevels[] = {
    { 600, Poco::Message::PRIO_FATAL },
    { 500, Poco::Message::PRIO_CRITICAL },
    { 400, Poco::Message::PRIO_ERROR },
    { 300, Poco::Message::PRIO_WARNING },
    { 200, Poco::Message::PRIO_NOTICE },
    { 100, Poco::Message::PRIO_INFORMATION },
};

std::string PocoLoggerName(const char* name)
{
    if (!name || !*name)
        return "qel";
    return std::string("qel.") + name;
}

} // namespace

int ToPocoPriority(int level)
{
    for (const LevelPair& pair : kLevels)
        if (pair.level == level)
            return pair.priority;
    return Poco::Message::PRIO_TRACE;
}

int FromPocoPriority(int priority)
{
    for (const LevelPair& pair : kLevels)
        if (pair.priority == priority)
            return pair.level;
    return 0;
}

Poco::FastMutex& LoggingMutex()
{
    static Poco::FastMutex mutex;
    return mutex;
}

BasicLogger::BasicLogger(const char* name)
    : m_pocoName(PocoLoggerName(name))
    , m_name(name)
{
    Poco::Logger::get(m_pocoName);
}

void BasicLogger::Log(const ILogRecord& record)
{
    const int line = record.Line();
    const char* file = record.File();
    const char* text = record.Text();
    const char* category = record.Category();
    const int level = record.Level();
    Log(level, category, text, file, line);
}

void BasicLogger::Log(int level, const char* category, const char* text, const char* file, int line)
{
    Poco::FastMutex::ScopedLock lock(LoggingMutex());
    Poco::Logger& logger = Poco::Logger::get(m_pocoName);
    if (!logger.getChannel())
        return;
    Poco::Message message(Name(), text ? text : "",
        static_cast<Poco::Message::Priority>(ToPocoPriority(level)));
    message.set("category", category ? category : "");
    message.set("filename", file ? file : "");
    message.set("linenumber", file ? std::to_string(line) : std::string());
    logger.log(message);
}

void BasicLogger::Log(int level, const char* category, const char* text)
{
    Log(level, category, text, nullptr, 0);
}

int BasicLogger::SetLevel(int level)
{
    Poco::FastMutex::ScopedLock lock(LoggingMutex());
    const int previous = GetLevel();
    Poco::Logger::get(m_pocoName).setLevel(ToPocoPriority(level));
    return previous;
}

int BasicLogger::GetLevel() const { return FromPocoPriority(Poco::Logger::get(m_pocoName).getLevel()); }

PocoMsgLogRecord::PocoMsgLogRecord(const Poco::Message& message) : m_message(&message) { }

const char* PocoMsgLogRecord::Text() const { return m_message->getText().c_str(); }
int PocoMsgLogRecord::Level() const { return FromPocoPriority(m_message->getPriority()); }
const char* PocoMsgLogRecord::Category() const
{
    // A message written straight into POCO has no category: the empty text.
    return m_message->has("category") ? m_message->get("category").c_str() : "";
}
std::int64_t PocoMsgLogRecord::Time() const { return m_message->getTime().epochMicroseconds(); }
int PocoMsgLogRecord::ThreadId() const { return static_cast<int>(m_message->getTid()); }
const void* PocoMsgLogRecord::Reserved() const { return nullptr; }
const char* PocoMsgLogRecord::File() const { return m_message->getSourceFile(); }
int PocoMsgLogRecord::Line() const { return m_message->getSourceLine(); }

LoggerChannel::LoggerChannel(ILogger* logger) : m_logger(logger) { }

LoggerChannel::~LoggerChannel()
{
    if (m_logger)
        m_logger->Discard();
}

void LoggerChannel::log(const Poco::Message& message)
{
    Poco::FastMutex::ScopedLock lock(m_mutex);
    if (!m_logger)
        return;
    PocoMsgLogRecord record(message);
    m_logger->Log(record);
}

void DebuggerChannel::log(const Poco::Message& message)
{
    std::string text = message.getText();
    text += "\n";
    OutputDebugStringA(text.c_str());
}

void variadic_log::operator()(const char* format, ...) const
{
    if (!format || !logger)
        return;
    constexpr std::size_t size = 4096;
    std::unique_ptr<char[]> buffer(new char[size]);
    buffer[size - 1] = 0;
    va_list arguments;
    va_start(arguments, format);
    // vsnprintf writes at most size - 1 characters and the zero: longer output is cut.
    if (std::vsnprintf(buffer.get(), size, format, arguments) < 0)
        buffer[0] = 0;
    va_end(arguments);
    logger->Log(level, category, buffer.get(), file, line);
}

stream_log::stream_log(ILogger* logger, int level, const char* category, const char* file, int line)
    : m_logger(logger)
    , m_level(level)
    , m_category(category)
    , m_file(file)
    , m_line(line)
{
}

stream_log::~stream_log()
{
    try {
        *this << "\n";
        const std::string text = str();
        if (m_logger)
            m_logger->Log(m_level, m_category, text.c_str(), m_file, m_line);
    } catch (...) {
        // A destructor lets nothing escape.
    }
}

} // namespace quorb::logging

namespace quorb {

Namespace::Namespace(const char* name, double initPriority)
    : m_name(name ? name : "")
    , m_initPriority(initPriority)
    , m_logger(new logging::BasicLogger(name))
{
}

Namespace::~Namespace()
{
    if (Framework* framework = ExistingFramework())
        framework->ForgetNamespace(this);
    delete m_logger;
    m_logger = nullptr;
}

void Namespace::Initialize(Framework&) { }

void Namespace::Uninitialize() { }

logging::Logger& Namespace::Logger() { return *m_logger; }

void Namespace::PipeLog(const logging::ILogger* logger)
{
    Poco::FastMutex::ScopedLock lock(logging::LoggingMutex());
    // The channel owns the logger from now on.
    Poco::Channel::Ptr channel;
    if (logger)
        channel = new logging::LoggerChannel(const_cast<logging::ILogger*>(logger));
    Poco::Logger::root().setChannel(channel);
    Poco::Logger::setChannel("", channel);
}

void Namespace::Reinitialize(Framework& framework)
{
    Uninitialize();
    Initialize(framework);
}

QuorbNamespace::QuorbNamespace() : Namespace("quorb", 1000.0) { }

void QuorbNamespace::Initialize(Framework&)
{
    Poco::AutoPtr<Poco::SplitterChannel> splitter(new Poco::SplitterChannel);
    Poco::AutoPtr<Poco::PatternFormatter> formatter(
        new Poco::PatternFormatter("[%H:%M:%S] %s (%q): %t"));
    Poco::AutoPtr<Poco::FormattingChannel> formatting(
        new Poco::FormattingChannel(formatter, splitter));
    splitter->addChannel(new Poco::ConsoleChannel);
    Poco::Logger::get("qel.quorb");
    Poco::Logger::root().setChannel(formatting);
    Poco::Logger::setChannel("", formatting);
}

namespace logging {

LoggingNamespace::LoggingNamespace() : Namespace("quorb.logging", 750.0) { }

void LoggingNamespace::Initialize(Framework& framework)
{
    try {
        Poco::LoggingFactory::defaultFactory().registerChannelClass(
            "DebuggerChannel", new Poco::Instantiator<DebuggerChannel, Poco::Channel>);
    } catch (const Poco::ExistsException&) {
        // Registered by an earlier start-up in this process: POCO keeps its factory for the
        // life of the process, and the framework library stays loaded once it registered.
    }
    Poco::Util::LoggingConfigurator configurator;
    configurator.configure(Poco::Util::AbstractConfiguration::Ptr(framework.Global(), true));
}

Namespace& CurrentNS::NS()
{
    static LoggingNamespace ns;
    return ns;
}

} // namespace logging

Namespace& CurrentNS::NS()
{
    static QuorbNamespace ns;
    return ns;
}

#define QUORB_DEFINE_NAMESPACE(area, name)                                                      \
    Namespace& area::CurrentNS::NS()                                                             \
    {                                                                                            \
        static Namespace ns(name, 500.0);                                                        \
        return ns;                                                                               \
    }

QUORB_DEFINE_NAMESPACE(exceptions, "quorb.exceptions")
QUORB_DEFINE_NAMESPACE(config, "quorb.config")
QUORB_DEFINE_NAMESPACE(io, "quorb.io")
QUORB_DEFINE_NAMESPACE(serialization, "quorb.serialization")

} // namespace quorb
