#pragma once
// A logger for the tests: keeps what it receives and counts its discards.
#include <atomic>
#include <string>
#include <vector>

#include "quorb/logging/Logging.h"

namespace quorb_test {

struct Received {
    std::string text;
    int level;
    std::string category;
    const char* file;
    int line;
    std::int64_t time;
};

class CaptureLogger : public virtual quorb::logging::ILogger {
public:
    explicit CaptureLogger(std::atomic<int>* discards = nullptr) : m_discards(discards) { }
    std::vector<Received> records;

    const char* Name() const override { return "capture"; }
    void Log(const quorb::logging::ILogRecord& record) override
    {
        records.push_back({ record.Text(), record.Level(), record.Category(), record.File(),
            record.Line(), record.Time() });
    }
    void Log(int level, const char* category, const char* text, const char* file, int line) override
    {
        records.push_back({ text ? text : "", level, category ? category : "", file, line, 0 });
    }
    void Log(int level, const char* category, const char* text) override
    {
        Log(level, category, text, nullptr, 0);
    }
    void Discard() override
    {
        // Counted when asked to (the test then deletes it), else given up as usual.
        if (m_discards)
            ++*m_discards;
        else
            IObject::Discard();
    }

private:
    std::atomic<int>* m_discards;
};

} // namespace quorb_test
