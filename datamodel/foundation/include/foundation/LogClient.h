#pragma once
// The logging client: the one binding of the logging library's Log_LogCallerLevel in a
// deliverable. It is bound while the deliverable loads, from the library qelkpx2log beside the
// deliverable's own module, and logging is silently off when that library or its export is
// missing.
//
// Each deliverable that links this library names its own module id once, in one source file:
//     QEL_LOG_CLIENT_MODULE_ID(16)   // the data-model library
#include "plat/Loader.h"
#include "qelkpx2log/LogExports.h"

class LogClient {
public:
    // Binds qelkpx2log beside the module of the deliverable's own id (LogClientOwnModuleId).
    LogClient() noexcept;
    ~LogClient();
    LogClient(const LogClient&) = delete;
    LogClient& operator=(const LogClient&) = delete;

    // Every call writes through the one instance of vexa::GetLogger, whatever `client` is.
    // Levels 1, 2 and 3 pass; any other level is passed as 0, which is never written.
    static void Log(LogClient* client, const wchar_t* caller, const wchar_t* message, int level) noexcept;
    // The message followed directly by the decimal number.
    static void LogWithNumber(LogClient* client, const wchar_t* caller, const wchar_t* message, int number,
        int level) noexcept;
    // The message, the first number, ", " and the second number.
    static void LogWithTwoNumbers(LogClient* client, const wchar_t* caller, const wchar_t* message, int first,
        int second, int level) noexcept;
    // The message followed directly by the text.
    static void LogWithText(LogClient* client, const wchar_t* caller, const wchar_t* message, const wchar_t* text,
        int level) noexcept;

    bool IsBound() const { return m_log != nullptr; }

private:
    LogCallerLevelFunction m_log { nullptr };
    plat::HMODULE m_module { nullptr };
};

namespace vexa {
// The deliverable's one logging client.
LogClient* GetLogger() noexcept;
} // namespace vexa

// The module id under which the logging client finds its own module (defined by the deliverable).
int LogClientOwnModuleId() noexcept;

#define QEL_LOG_CLIENT_MODULE_ID(id) \
    int LogClientOwnModuleId() noexcept { return (id); }
