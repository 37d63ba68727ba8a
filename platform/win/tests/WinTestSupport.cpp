#include "WinTestSupport.h"

namespace plat::wintest {

Recorder& Recorder::Get()
{
    static auto* r = new Recorder;
    return *r;
}

void Recorder::Clear()
{
    std::lock_guard lock(m_mutex);
    m_seen.clear();
    m_handlers.clear();
}

std::vector<Seen> Recorder::Of(HWND window, UINT message) const
{
    std::lock_guard lock(m_mutex);
    std::vector<Seen> out;
    for (const auto& s : m_seen)
        if ((!window || s.window == window) && s.message == message)
            out.push_back(s);
    return out;
}

std::vector<UINT> Recorder::Messages(HWND window) const
{
    std::lock_guard lock(m_mutex);
    std::vector<UINT> out;
    for (const auto& s : m_seen)
        if (s.window == window)
            out.push_back(s.message);
    return out;
}

void Recorder::On(UINT message, std::function<LRESULT(HWND, WPARAM, LPARAM)> handler)
{
    std::lock_guard lock(m_mutex);
    m_handlers[message] = std::move(handler);
}

LRESULT Recorder::Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto& r = Get();
    std::function<LRESULT(HWND, WPARAM, LPARAM)> handler;
    {
        std::lock_guard lock(r.m_mutex);
        r.m_seen.push_back(Seen { window, message, wParam, lParam });
        if (auto it = r.m_handlers.find(message); it != r.m_handlers.end())
            handler = it->second;
    }
    if (handler)
        return handler(window, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

void UiTest::SetUp()
{
    Recorder::Get().Clear();
    ui::ClearRecords();
    ui::UseVirtualClock(1000);
    ui::ConfigureScreen(ui::ScreenConfig {}); // tests that change the screen leave it to the next
    WNDCLASSW wc {};
    wc.lpfnWndProc = Recorder::Proc;
    wc.lpszClassName = L"Recorder";
    wc.hbrBackground = reinterpret_cast<void*>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
    RegisterClassW(&wc);
}

void UiTest::TearDown()
{
    Recorder::Get().Clear(); // handlers capture the test's locals
    for (HWND h = GetTopWindow(nullptr); h; h = GetTopWindow(nullptr))
        if (!DestroyWindow(h))
            break;
    ui::PumpUntilIdle();
}

HWND UiTest::TopLevel(const wchar_t* title, DWORD style, RECT r, HWND owner)
{
    return CreateWindowExW(0, L"Recorder", title, style, r.left, r.top, r.right - r.left, r.bottom - r.top, owner,
                           nullptr, nullptr, nullptr);
}

HWND UiTest::Child(HWND parent, int id, RECT r, DWORD style, const wchar_t* cls, const wchar_t* text)
{
    return CreateWindowExW(0, cls, text, style | WS_CHILD, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                           reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
}

} // namespace plat::wintest
