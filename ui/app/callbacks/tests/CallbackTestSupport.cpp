#include "CallbackTestSupport.h"

#include "UiTestSupport.h"

#include <mutex>

namespace callback_test {

namespace {

std::mutex g_mutex;
std::vector<LogLine> g_lines;
const std::wstring kPrefix = L"<MORVUI> ";

plat::ULONGLONG Record(const wchar_t* caller, const wchar_t* message, plat::INT level)
{
    std::lock_guard lock(g_mutex);
    std::wstring text = message ? message : L"";
    if (text.rfind(kPrefix, 0) == 0)
        text.erase(0, kPrefix.size());
    g_lines.push_back({ caller ? caller : L"", text, level });
    return 1;
}

} // namespace

ui_test::UiFolder& SharedUiFolder()
{
    static ui_test::UiFolder folder(true);
    return folder;
}

LogRecorder::LogRecorder()
    : m_log(&Record)
    , m_previous(UiLog::Replace(&m_log))
{
    Clear();
}

LogRecorder::~LogRecorder() { UiLog::Replace(m_previous); }

const std::vector<LogLine>& LogRecorder::Lines() const { return g_lines; }

std::vector<std::wstring> LogRecorder::Messages(const std::wstring& source) const
{
    std::lock_guard lock(g_mutex);
    std::vector<std::wstring> out;
    for (const LogLine& line : g_lines) {
        if (line.source == source)
            out.push_back(line.message);
    }
    return out;
}

void LogRecorder::Clear()
{
    std::lock_guard lock(g_mutex);
    g_lines.clear();
}

} // namespace callback_test
