#pragma once
// A logger the framework's log is piped into for a test: keeps each line with its level.
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "quorb/IFramework.h"
#include "quorb/logging/Logging.h"

namespace redaz_test {

class PipedLogger : public virtual quorb::logging::ILogger {
public:
    const char* Name() const override { return "piped"; }
    void Log(const quorb::logging::ILogRecord& record) override { Keep(record.Level(), record.Text()); }
    void Log(int level, const char*, const char* text, const char*, int) override { Keep(level, text); }
    void Log(int level, const char*, const char* text) override { Keep(level, text); }

    std::vector<std::pair<int, std::string>> Lines()
    {
        std::lock_guard lock(m_lock);
        return m_lines;
    }
    void Clear()
    {
        std::lock_guard lock(m_lock);
        m_lines.clear();
    }

private:
    void Keep(int level, const char* text)
    {
        std::lock_guard lock(m_lock);
        m_lines.emplace_back(level, text ? text : "");
    }
    std::mutex m_lock;
    std::vector<std::pair<int, std::string>> m_lines;
};

// Pipes the framework's log into a new PipedLogger for the life of the object.
class LogPipe {
public:
    LogPipe() : m_logger(new PipedLogger)
    {
        m_logger->duplicate();
        quorb::QuorbFramework().PipeLog(m_logger);
    }
    ~LogPipe()
    {
        quorb::QuorbFramework().PipeLog(nullptr);
        m_logger->release();
    }
    LogPipe(const LogPipe&) = delete;
    LogPipe& operator=(const LogPipe&) = delete;
    PipedLogger& operator*() { return *m_logger; }
    PipedLogger* operator->() { return m_logger; }

private:
    PipedLogger* m_logger;
};

} // namespace redaz_test
