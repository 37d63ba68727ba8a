#pragma once
#include <string>

#include <Poco/Mutex.h>

#include "quorb/jyq_string.h"
#include "quorb/logging/Logging.h"

namespace quorb::logging {

// Framework level <-> POCO priority.
int ToPocoPriority(int level);
int FromPocoPriority(int priority);

// Serialises logging, SetLevel and PipeLog process-wide.
Poco::FastMutex& LoggingMutex();

// Writes into the POCO logger "qel.<name>". The POCO logger is looked up for every message, so
// a logger outlives POCO's shutdown of its loggers and a later start-up.
class BasicLogger : public virtual Logger {
public:
    explicit BasicLogger(const char* name);

    const char* Name() const override { return m_name.chars(); }
    void Log(const ILogRecord& record) override;
    void Log(int level, const char* category, const char* text, const char* file, int line) override;
    void Log(int level, const char* category, const char* text) override;
    int SetLevel(int level) override;
    int GetLevel() const override;

private:
    std::string m_pocoName;
    jyq_string m_name;
};

} // namespace quorb::logging
