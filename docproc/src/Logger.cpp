#include "docproc/Logger.h"

#include "foundation/LogClient.h"

namespace docproc {

namespace {

Logger::Sink& TestSink()
{
    static Logger::Sink sink;
    return sink;
}

int MapLevel(int level)
{
    return (level >= 1 && level <= 3) ? level : 0;
}

} // namespace

void Logger::SetSinkForTesting(Sink sink)
{
    TestSink() = std::move(sink);
}

void Logger::Log(const wchar_t* source, const wchar_t* message, int level) const noexcept
{
    if (const Sink& sink = TestSink()) {
        try {
            sink(source ? source : L"", message ? message : L"", MapLevel(level));
        } catch (...) {
        }
        return;
    }
    LogClient::Log(nullptr, source, message, level);
}

void Logger::LogNumber(const wchar_t* source, const wchar_t* message, std::uint32_t number, int level) const noexcept
{
    try {
        std::wstring text = message ? message : L"";
        text += std::to_wstring(number);
        Log(source, text.c_str(), level);
    } catch (...) {
    }
}

void Logger::LogTwoNumbers(const wchar_t* source, const wchar_t* message, std::uint32_t first, std::uint32_t second,
    int level) const noexcept
{
    try {
        std::wstring text = message ? message : L"";
        text += std::to_wstring(first) + L", " + std::to_wstring(second);
        Log(source, text.c_str(), level);
    } catch (...) {
    }
}

void Logger::LogText(const wchar_t* source, const wchar_t* message, const wchar_t* text, int level) const noexcept
{
    try {
        std::wstring full = message ? message : L"";
        if (text)
            full += text;
        Log(source, full.c_str(), level);
    } catch (...) {
    }
}

Logger& GetLogger() noexcept
{
    static Logger logger;
    return logger;
}

} // namespace docproc
