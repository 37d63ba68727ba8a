#pragma once
// The framework's logging facade: loggers that cross library boundaries, the record a piped
// logger receives, and the two per-message call records components fill on their stack.
// Levels: 100 information, 200 notice, 300 warning, 400 error, 500 critical, 600 fatal.
#include <cstdint>
#include <sstream>

#include "quorb/IObject.h"
#include "quorb/RurorExport.h"

namespace quorb::logging {

class QUORB_API ILogRecord : public extends<IObject> {
public:
    virtual const char* Text() const = 0;
    // Framework level; 0 for a priority without one.
    virtual int Level() const = 0;
    virtual const char* Category() const = 0;
    // Microseconds since 1970-01-01 00:00 UTC.
    virtual std::int64_t Time() const = 0;
    virtual int ThreadId() const = 0;
    // Reserved: null.
    virtual const void* Reserved() const = 0;
    virtual const char* File() const = 0;
    virtual int Line() const = 0;
};

class QUORB_API ILogger : public extends<IObject> {
public:
    virtual const char* Name() const = 0;
    virtual void Log(const ILogRecord& record) = 0;
    virtual void Log(int level, const char* category, const char* text, const char* file, int line) = 0;
    virtual void Log(int level, const char* category, const char* text) = 0;
};

class QUORB_API Logger : public extends<ILogger> {
public:
    // Returns the previous level.
    virtual int SetLevel(int level) = 0;
    virtual int GetLevel() const = 0;
};

// One printf-style message: fill the fields, call it with a format.
struct QUORB_API variadic_log {
    ILogger* logger;
    int level;
    const char* category;
    const char* file;
    int line;

    // Formats into 4096 bytes (at most 4095 characters, the rest cut) and logs the text.
    // A null format or a null logger logs nothing.
    void operator()(const char* format, ...) const __attribute__((format(printf, 2, 3)));
};

// One stream-style message: written with << and logged, with a "\n" appended, at destruction.
class QUORB_API stream_log : public std::ostringstream {
public:
    stream_log(ILogger* logger, int level, const char* category = nullptr,
        const char* file = nullptr, int line = 0);
    ~stream_log() override;

private:
    ILogger* m_logger;
    int m_level;
    const char* m_category;
    const char* m_file;
    int m_line;
};

} // namespace quorb::logging
