/*
 * Sends debug text to the newest living DebugOutputCapture or, when there is none, to standard
 * error if QEL_DEBUG_OUTPUT is exactly "1". Captures form a chain through m_previous with
 * g_capture at its head, guarded by g_sinkMutex; each capture's texts have their own mutex.
 */
#include "plat/DebugOutput.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "plat/Text.h"

namespace plat {

namespace {

std::mutex g_sinkMutex;
DebugOutputCapture* g_capture = nullptr;

bool ToStandardError()
{
    const char* value = std::getenv("QEL_DEBUG_OUTPUT");
    return value && std::strcmp(value, "1") == 0;
}

} // namespace

void OutputDebugStringW(const wchar_t* text)
{
    if (!text)
        return;
    try {
        {
            std::lock_guard lock(g_sinkMutex);
            if (g_capture) {
                // Added under g_sinkMutex: the destructor needs the same lock, so the capture
                // cannot go away during the call. Lock order is g_sinkMutex, then m_mutex.
                g_capture->Add(text);
                return;
            }
        }
        if (ToStandardError()) {
            const std::string narrow = ToUtf8(text);
            std::fwrite(narrow.data(), 1, narrow.size(), stderr);
            std::fflush(stderr);
        }
    } catch (...) {
        // The debugger channel never fails its caller.
    }
}

DebugOutputCapture::DebugOutputCapture()
{
    std::lock_guard lock(g_sinkMutex);
    m_previous = g_capture;
    g_capture = this;
}

DebugOutputCapture::~DebugOutputCapture()
{
    std::lock_guard lock(g_sinkMutex);
    // Unlink this capture wherever it sits in the chain.
    for (DebugOutputCapture** link = &g_capture; *link; link = &(*link)->m_previous) {
        // Captures may end in any order: with C, B, A in the chain, ending B makes C point to A.
        if (*link == this) {
            *link = m_previous;
            break;
        }
    }
}

std::vector<std::wstring> DebugOutputCapture::Texts() const
{
    std::lock_guard lock(m_mutex);
    return m_texts;
}

std::wstring DebugOutputCapture::Joined() const
{
    std::lock_guard lock(m_mutex);
    std::wstring all;
    for (const auto& text : m_texts)
        all += text;
    return all;
}

void DebugOutputCapture::Add(std::wstring text)
{
    std::lock_guard lock(m_mutex);
    m_texts.push_back(std::move(text));
}

} // namespace plat
