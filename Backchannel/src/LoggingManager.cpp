#include "bccom/LoggingManager.h"

#include <algorithm>
#include <boost/signals2/signal.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include "plat/File.h"
#include "plat/TempFolder.h"
#include "plat/Text.h"
#include "plat/Thread.h"

namespace bccom {
namespace {

std::wstring Widen(const std::string& text)
{
    std::wstring wide;
    wide.reserve(text.size());
    for (unsigned char c : text)
        wide.push_back(static_cast<wchar_t>(c));
    return wide;
}

} // namespace

struct LogSender::Signal {
    boost::signals2::signal<void(const LogInfo&)> signal;
};

std::int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::uint32_t CurrentThreadId()
{
    return plat::GetCurrentThreadId();
}

LogSender::LogSender(LogInfo info)
    : m_info(std::make_shared<LogInfo>(std::move(info)))
    , m_signal(std::make_shared<Signal>())
{
    LoggingManager* manager = &LoggingManager::GetInstance();
    m_signal->signal.connect([manager](const LogInfo& record) { manager->Log(record); });
}

LogSender::LogSender(const LogSender& other) = default;

LogSender::~LogSender()
{
    // Only the last copy delivers; logging never lets an error reach the statement.
    try {
        if (m_signal && m_signal.use_count() == 1)
            m_signal->signal(*m_info);
    } catch (...) {
    }
}

LogSender& LogSender::operator<<(const wchar_t* text)
{
    m_info->pieces.emplace_back(text ? text : L"");
    return *this;
}

LogSender& LogSender::operator<<(const char* text)
{
    m_info->pieces.push_back(Widen(text ? text : ""));
    return *this;
}

LogSender& LogSender::operator<<(const std::string& text)
{
    m_info->pieces.push_back(Widen(text));
    return *this;
}

LogSender& LogSender::operator<<(const std::wstring& text)
{
    m_info->pieces.push_back(text);
    return *this;
}

LogSender& LogSender::operator<<(int value)
{
    m_info->pieces.push_back(std::to_wstring(value));
    return *this;
}

std::uint8_t LoggingManager::MaskFor(const char* value)
{
    const std::string text = value ? value : "";
    if (text == "1")
        return 6;
    if (text == "2")
        return 14;
    if (text == "3")
        return 62;
    return 1;
}

LoggingManager::LoggingManager()
{
    m_mask = MaskFor(std::getenv("QEL_MORVO_LOG"));
    if (const auto folder = plat::TempFolderPath())
        m_logFilePath = *folder + L"qel_backchannel_kpx2.log";
}

LoggingManager& LoggingManager::GetInstance()
{
    // Destroyed when the library is unloaded: libraries that carry a copy (the web-service
    // client) are loaded and unloaded once per call.
    static LoggingManager manager;
    return manager;
}

LogSender LoggingManager::CreateSender(const std::wstring& tag, std::int64_t timeMs, std::uint8_t level,
                                       const std::string& module, const std::string& file,
                                       const std::string& function, std::int32_t line, std::uint32_t threadId)
{
    LogInfo info;
    info.timeMs = timeMs;
    info.tag = tag;
    info.level = level;
    info.module = Widen(module);
    info.file = Widen(file);
    info.function = Widen(function);
    info.line = line;
    info.threadId = threadId;
    return LogSender(std::move(info));
}

void LoggingManager::Log(const LogInfo& info)
{
    if ((info.level & m_mask) == 0 || info.level == 1 || m_mask == 1)
        return;
    WriteToFile(info);
}

std::wstring LoggingManager::FormatLine(const LogInfo& info)
{
    std::wstring line;
    auto add = [&](const std::wstring& element) { line += element + info.separator; };
    if (info.showTime) {
        const std::time_t seconds = static_cast<std::time_t>(info.timeMs / 1000);
        const int millis = static_cast<int>(info.timeMs % 1000);
        std::tm local {};
        ::localtime_r(&seconds, &local);
        char text[64];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
        char stamp[80];
        std::snprintf(stamp, sizeof stamp, "%s:%03d", text, millis < 0 ? 0 : millis);
        add(Widen(stamp));
    }
    if (info.showModule && !info.module.empty())
        add(L"ModuleName=" + info.module);
    if (info.showTag && !info.tag.empty())
        add(info.tag);
    if (info.showFile && !info.file.empty())
        add(info.file);
    if (info.showFunction && !info.function.empty())
        add(L"Function=" + info.function);
    if (info.showLine && info.line != -1)
        add(L"Line=" + std::to_wstring(info.line));
    if (info.showThreadId)
        add(L"ThreadId=" + std::to_wstring(info.threadId));
    for (const std::wstring& piece : info.pieces)
        add(piece);
    return line + L"\n";
}

void LoggingManager::WriteToFile(const LogInfo& info)
{
    std::lock_guard lock(m_writeLock);
    if (m_logFilePath.empty())
        return;
    // 8-bit text: characters above 255 become '?'; the line ends in CR LF. One append per line,
    // so lines of other writers never mix with ours.
    std::string bytes;
    for (wchar_t c : FormatLine(info)) {
        if (c == L'\n')
            bytes += "\r\n";
        else
            bytes.push_back(static_cast<unsigned>(c) <= 0xff ? static_cast<char>(c) : '?');
    }
    plat::File file = plat::CreateFileW(m_logFilePath.c_str(), plat::FILE_APPEND_DATA,
        plat::FILE_SHARE_READ | plat::FILE_SHARE_WRITE, plat::OPEN_ALWAYS, plat::FILE_FLAG_PRIVATE_FILE);
    if (!file.IsValid())
        return;
    plat::DWORD written = 0;
    file.Write(bytes.data(), static_cast<plat::DWORD>(bytes.size()), &written);
}

} // namespace bccom
