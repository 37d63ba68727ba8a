#pragma once
// The user-interface library's binding to the logging library: bound on first use from
// qelkpx2log beside the UI library; logging is silently off when it is missing.
#include <string>

#include "plat/Loader.h"
#include "qelkpx2log/LogExports.h"

// The presenter's two log sources, each defined here only: its progress (construction, tiles,
// the windows it opens, the settings it handles) and the failures met there are written under
// "Morvui Presenter", its warnings about missing strategies, presets and presenters and its
// failed updates under "MorvuiPresenter".
inline constexpr wchar_t kPresenterSource[] = L"Morvui Presenter";
inline constexpr wchar_t kPresenterShortSource[] = L"MorvuiPresenter";

class UiLog {
public:
    // The process-wide binding, created on the first call and kept until the process ends.
    static UiLog* Instance() noexcept;
    // Puts another binding in place of the process-wide one and gives the previous back (tests
    // that read the lines; the caller keeps both alive).
    static UiLog* Replace(UiLog* log) noexcept;

    // The UI levels the callers write at (MapLevel gives the logging library's level).
    enum Level : int {
        kFailure = 0, // a failure that stops an operation
        kAbsorbed = 1, // a failure logged and absorbed, a caught exception's message
        kWarning = 2,
        kTrace = 3, // progress and trace lines
    };

    // "<MORVUI> " and the message, at the logging level of the UI level (MapLevel), with the
    // source as caller. Nothing happens when the binding has no log function.
    static void Write(int level, const std::wstring& source, const std::wstring& message) noexcept;
    // A narrow message (an exception's text), converted and cut to 103 characters.
    static void WriteNarrow(int level, const std::wstring& source, const char* message) noexcept;

    // The narrow message as wide text of at most kNarrowLimit characters.
    static std::wstring NarrowText(const char* message);
    // UI levels 0 and 1 -> 1, 2 and 4 -> 2, 3 -> 3, anything else -> 0 (never written).
    static int MapLevel(int uiLevel) noexcept;
    // The longest narrow message written whole.
    static constexpr std::size_t kNarrowLimit = 103;

    // A binding to the given function (tests; null: unbound).
    explicit UiLog(LogCallerLevelFunction function) noexcept : m_logFunction(function) {}

    void Line(int level, const std::wstring& source, const std::wstring& message) const noexcept;
    bool IsBound() const { return m_logFunction != nullptr; }

private:
    UiLog() noexcept;

    LogCallerLevelFunction m_logFunction { nullptr };
    plat::HMODULE m_module { nullptr };
};
