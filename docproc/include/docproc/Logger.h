#pragma once
// The process-wide logger of the document processor: the logging library's Log_LogCallerLevel,
// bound once through the logging client (module id 10), with three message shapes on top.
// Numbers are written as unsigned 32-bit decimals. Logging is silently off when the library or
// its export is missing.
#include <cstdint>
#include <functional>
#include <string>

namespace docproc {

inline constexpr const wchar_t* SourceDocProc = L"DocumentProcessor";
inline constexpr const wchar_t* SourceDocProcSpaced = L"Document Processor";

class Logger {
public:
    // Receives every line instead of the logging library (tests); an empty function restores it.
    using Sink = std::function<void(const std::wstring& source, const std::wstring& message, int level)>;

    void Log(const wchar_t* source, const wchar_t* message, int level) const noexcept;
    void LogNumber(const wchar_t* source, const wchar_t* message, std::uint32_t number, int level) const noexcept;
    void LogTwoNumbers(const wchar_t* source, const wchar_t* message, std::uint32_t first, std::uint32_t second,
        int level) const noexcept;
    void LogText(const wchar_t* source, const wchar_t* message, const wchar_t* text, int level) const noexcept;

    // Set before any thread logs.
    static void SetSinkForTesting(Sink sink);
};

Logger& GetLogger() noexcept;

} // namespace docproc
