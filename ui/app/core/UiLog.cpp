/*
 * Passes log lines to a function looked up at run time in a separate logging library, and drops
 * them when it is not found. Write takes the current binding from Instance and calls its Line,
 * which adds the prefix and maps the level; WriteNarrow converts its text first, then goes the
 * same way. All callers share one atomic slot, which Instance fills and Replace exchanges.
 */
#include "core/UiLog.h"

#include <atomic>
#include <iterator>
#include <new>

#include "foundation/ModuleNaming.h"
#include "plat/Text.h"

namespace {

const wchar_t kPrefix[] = L"<MORVUI> ";

} // namespace

UiLog::UiLog() noexcept
{
    wchar_t path[300] = {};
    if (!GetModulePath(module_id::UserInterface, module_id::Logging, path, std::size(path)))
        return;
    m_module = plat::LoadLibraryExW(path, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    if (m_module)
        m_logFunction = reinterpret_cast<LogCallerLevelFunction>(plat::GetProcAddress(m_module, "Log_LogCallerLevel"));
}

namespace {

// Never destroyed: the logging library stays loaded until the process ends.
std::atomic<UiLog*>& Slot() noexcept
{
    static std::atomic<UiLog*> slot { nullptr };
    return slot;
}

} // namespace

UiLog* UiLog::Instance() noexcept
{
    // Built once, even when several threads arrive together; without memory it stays null and
    // Write drops the line.
    static UiLog* const created = new (std::nothrow) UiLog();
    UiLog* current = Slot().load();
    if (!current) {
        // Fills the slot only while it is still null: a binding stored by Replace in the meantime
        // is kept, and the reload returns it.
        Slot().compare_exchange_strong(current, created);
        current = Slot().load();
    }
    return current;
}

UiLog* UiLog::Replace(UiLog* log) noexcept
{
    UiLog* previous = Instance();
    // Storing null empties the slot, so the next Instance puts the created binding back.
    Slot().store(log);
    return previous;
}

int UiLog::MapLevel(int uiLevel) noexcept
{
    switch (uiLevel) {
    case kFailure:
    case kAbsorbed:
        return 1;
    case kWarning:
    case 4: // no caller writes at 4
        return 2;
    case kTrace:
        return 3;
    default:
        return 0;
    }
}

void UiLog::Line(int level, const std::wstring& source, const std::wstring& message) const noexcept
{
    if (!m_logFunction)
        return;
    try {
        std::wstring text = kPrefix;
        text += message;
        m_logFunction(source.c_str(), text.c_str(), MapLevel(level));
    } catch (...) {
        // Out of memory: the line is lost.
    }
}

void UiLog::Write(int level, const std::wstring& source, const std::wstring& message) noexcept
{
    if (UiLog* log = Instance())
        log->Line(level, source, message);
}

std::wstring UiLog::NarrowText(const char* message)
{
    std::wstring wide = plat::FromUtf8(message ? message : "");
    if (wide.size() > kNarrowLimit)
        wide.resize(kNarrowLimit);
    return wide;
}

void UiLog::WriteNarrow(int level, const std::wstring& source, const char* message) noexcept
{
    try {
        Write(level, source, NarrowText(message));
    } catch (...) {
    }
}
