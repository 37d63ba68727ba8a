#pragma once
// Runs a reader or writer; a standard exception out of it is logged with the message and passed on.
#include <exception>

#include "docproc/Logger.h"
#include "tickets/QjtStatement.h"

namespace qjt {

inline void LogFailure(const wchar_t* message)
{
    docproc::GetLogger().Log(LogSource, message, 1);
}

template <class F>
auto Logged(const wchar_t* message, F&& f) -> decltype(f())
{
    try {
        return f();
    } catch (const std::exception&) {
        LogFailure(message);
        throw;
    }
}

inline std::wstring TextOf(const wchar_t* text)
{
    return text ? std::wstring(text) : std::wstring();
}

} // namespace qjt
