#pragma once
// OutputDebugStringW: the debugger channel.
//
// By default the texts go nowhere; with QEL_DEBUG_OUTPUT=1 they go to standard error.
// Tests collect them with DebugOutputCapture. The sink belongs to the copy of this library
// linked into each deliverable: a capture in one module sees that module's texts only.
#include <mutex>
#include <string>
#include <vector>

namespace plat {

void OutputDebugStringW(const wchar_t* text);

// Collects every text sent while it lives (on any thread). Captures nest: the newest one
// receives the texts, and the previous one again once it is gone.
class DebugOutputCapture {
public:
    DebugOutputCapture();
    ~DebugOutputCapture();
    DebugOutputCapture(const DebugOutputCapture&) = delete;
    DebugOutputCapture& operator=(const DebugOutputCapture&) = delete;

    std::vector<std::wstring> Texts() const;
    // All texts joined, for searching.
    std::wstring Joined() const;

private:
    friend void OutputDebugStringW(const wchar_t* text);
    void Add(std::wstring text);

    mutable std::mutex m_mutex;
    std::vector<std::wstring> m_texts;
    DebugOutputCapture* m_previous { nullptr };
};

} // namespace plat
