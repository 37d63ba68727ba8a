#pragma once
#include <Poco/Channel.h>
#include <Poco/Message.h>
#include <Poco/Mutex.h>

#include "quorb/logging/Logging.h"

namespace quorb::logging {

// A record over a POCO message it borrows for one channel call.
class PocoMsgLogRecord : public virtual ILogRecord {
public:
    explicit PocoMsgLogRecord(const Poco::Message& message);
    const char* Text() const override;
    int Level() const override;
    const char* Category() const override;
    std::int64_t Time() const override;
    int ThreadId() const override;
    const void* Reserved() const override;
    const char* File() const override;
    int Line() const override;

private:
    const Poco::Message* m_message;
};

// Hands every message to a logger it owns (discarded with the channel).
class LoggerChannel : public Poco::Channel {
public:
    explicit LoggerChannel(ILogger* logger);
    void log(const Poco::Message& message) override;

protected:
    ~LoggerChannel() override;

private:
    Poco::FastMutex m_mutex;
    ILogger* m_logger;
};

// POCO class "DebuggerChannel": the message text and a "\n" to the debugger.
class DebuggerChannel : public Poco::Channel {
public:
    void log(const Poco::Message& message) override;
};

void OutputDebugStringA(const char* text);

} // namespace quorb::logging
