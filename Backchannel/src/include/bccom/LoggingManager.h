#pragma once
// The back channel's own log: qel_backchannel_kpx2.log in the temporary folder, written when
// QEL_MORVO_LOG asks for it. A statement builds a LogSender, streams texts into it, and the
// sender's destruction hands the finished LogInfo to the library's one LoggingManager.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace bccom {

struct LogInfo {
    bool showTime { true };
    bool showTag { true };
    bool showModule { true };
    bool showFile { false };
    bool showFunction { true };
    bool showLine { true };
    bool showThreadId { true };
    std::int64_t timeMs { 0 };
    std::wstring tag;
    std::uint8_t level { 0 };
    std::wstring module;
    std::wstring file;
    std::wstring function;
    std::int32_t line { -1 };
    std::uint32_t threadId { 0 };
    std::wstring separator { L" " };
    std::vector<std::wstring> pieces;
};

class LogSender {
public:
    explicit LogSender(LogInfo info);
    LogSender(const LogSender& other);
    ~LogSender();
    LogSender& operator=(const LogSender&) = delete;

    LogSender& operator<<(const wchar_t* text);
    LogSender& operator<<(const char* text);
    LogSender& operator<<(const std::string& text);
    LogSender& operator<<(const std::wstring& text);
    LogSender& operator<<(int value);

private:
    struct Signal; // a boost.signals2 signal carrying the record to LoggingManager::Log
    std::shared_ptr<LogInfo> m_info;
    std::shared_ptr<Signal> m_signal;
};

class LoggingManager {
public:
    static LoggingManager& GetInstance();

    LogSender CreateSender(const std::wstring& tag, std::int64_t timeMs, std::uint8_t level, const std::string& module,
                           const std::string& file, const std::string& function, std::int32_t line,
                           std::uint32_t threadId);
    void Log(const LogInfo& info);
    static std::wstring FormatLine(const LogInfo& info);
    static std::uint8_t MaskFor(const char* value);

    std::uint8_t Mask() const { return m_mask; }
    const std::wstring& LogFilePath() const { return m_logFilePath; }

private:
    LoggingManager();
    void WriteToFile(const LogInfo& info);

    std::uint8_t m_mask { 1 };
    std::wstring m_logFilePath;
    std::mutex m_writeLock;
};

std::int64_t NowMs();
std::uint32_t CurrentThreadId();

} // namespace bccom

// The log statement: BC_LOG(level, "Class::Method") << text << ...;
#define BC_LOG(level, function)                                                                       \
    ::bccom::LoggingManager::GetInstance().CreateSender(L"", ::bccom::NowMs(), (level),              \
        "MORVO_backchannel_component", __FILE__, (function), __LINE__, ::bccom::CurrentThreadId())
