/*
 * Formats a message into a local buffer and hands it to the one registered log under a lock. With
 * no log set, or with a severity outside 0 to 2, the text is dropped silently.
 */
#include "kernel/KernelMessages.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace qz {
namespace {
IMsgLog* g_log = nullptr;
// Strips rendered on several threads report through one log, one message at a time.
std::mutex g_sending;

void send(int severity, const char* text)
{
    // Held during the log call and not recursive, so a log must not call message() from inside
    // log().
    const std::lock_guard<std::mutex> lock(g_sending);
    if (g_log && severity >= 0 && severity <= 2)
        g_log->log(severity, 0, text, nullptr, 0);
}
} // namespace

void setMessageLog(IMsgLog* log) { g_log = log; }
IMsgLog* messageLog() { return g_log; }

void message(int severity, const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // Negative means formatting failed. A result of 256 or more only means the text was cut, and
    // it is still sent.
    if (n < 0)
        return;
    send(severity, buffer);
}

void assertFailed(const char* text, const char* sourceTag, int line)
{
    // Passed through "%s" so that a percent sign in the condition, as in a % b, is not read as a
    // format.
    message(1, "%s", text);
    message(1, "Assert failed in file %s at line %d\n", sourceTag, line);
}
} // namespace qz
