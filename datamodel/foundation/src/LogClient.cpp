/*
 * Forwards log lines to a logging library that lies beside the module holding this code. One
 * static client loads that library and looks up its log function; if either fails, lines are
 * dropped. The composing methods build a single text and pass it to Log, which goes through the
 * static client whichever client it was given.
 */
#include "foundation/LogClient.h"

#include <cwchar>
#include <string>

#include "foundation/ModuleNaming.h"

namespace {

int MapLevel(int level)
{
    // Level 2 stays 2, while 4 and -1 both become 0.
    return (level >= 1 && level <= 3) ? level : 0;
}

std::wstring Decimal(int number)
{
    // The longest int text, "-2147483648", needs 11 characters and the zero.
    wchar_t digits[16] = {};
    std::swprintf(digits, std::size(digits), L"%d", number);
    return digits;
}

// Binds the client while the deliverable is being loaded, before any of its exports runs.
[[maybe_unused]] const bool g_boundAtLoad = (vexa::GetLogger(), true);

} // namespace

LogClient::LogClient() noexcept
{
    wchar_t path[300] = {};
    if (!GetModulePath(LogClientOwnModuleId(), module_id::Logging, path, std::size(path)))
        return;
    m_module = plat::LoadLibraryExW(path, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    if (m_module)
        m_log = reinterpret_cast<LogCallerLevelFunction>(plat::GetProcAddress(m_module, "Log_LogCallerLevel"));
}

LogClient::~LogClient()
{
    // The pointer leads into the library's code, so it must not be used once the library is freed.
    m_log = nullptr;
    if (m_module)
        plat::FreeLibrary(m_module);
    m_module = nullptr;
}

void LogClient::Log(LogClient*, const wchar_t* caller, const wchar_t* message, int level) noexcept
{
    LogClient* self = vexa::GetLogger();
    if (!self->m_log)
        return;
    self->m_log(caller, message, MapLevel(level));
}

void LogClient::LogWithNumber(LogClient* client, const wchar_t* caller, const wchar_t* message, int number,
    int level) noexcept
{
    try {
        std::wstring text = message ? message : L"";
        // No space is added: "time=" and 125 give "time=125".
        text += Decimal(number);
        Log(client, caller, text.c_str(), level);
    } catch (...) {
        // Out of memory: the line is lost.
    }
}

void LogClient::LogWithTwoNumbers(LogClient* client, const wchar_t* caller, const wchar_t* message, int first,
    int second, int level) noexcept
{
    try {
        std::wstring text = message ? message : L"";
        text += Decimal(first) + L", " + Decimal(second);
        Log(client, caller, text.c_str(), level);
    } catch (...) {
    }
}

void LogClient::LogWithText(LogClient* client, const wchar_t* caller, const wchar_t* message, const wchar_t* text,
    int level) noexcept
{
    try {
        std::wstring full = message ? message : L"";
        if (text)
            full += text;
        Log(client, caller, full.c_str(), level);
    } catch (...) {
    }
}

namespace vexa {

LogClient* GetLogger() noexcept
{
    // Built on the first call, which the load-time constant above normally makes.
    static LogClient client;
    return &client;
}

} // namespace vexa
