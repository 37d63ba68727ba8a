#pragma once
// A window class that records its messages, and a fixture with its own platform root and a
// virtual clock.
#include "plat/Controls.h"
#include "plat/UiDriver.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace plat::wintest {

struct Seen {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Messages seen by windows of the class "Recorder"; handlers override the default answer.
class Recorder {
public:
    static Recorder& Get();
    void Clear();
    std::vector<Seen> Of(HWND window, UINT message) const;
    std::vector<UINT> Messages(HWND window) const;
    void On(UINT message, std::function<LRESULT(HWND, WPARAM, LPARAM)> handler);
    static LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    mutable std::mutex m_mutex;
    std::vector<Seen> m_seen;
    std::map<UINT, std::function<LRESULT(HWND, WPARAM, LPARAM)>> m_handlers;
};

class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    HWND TopLevel(const wchar_t* title, DWORD style, RECT rect, HWND owner = nullptr);
    HWND Child(HWND parent, int id, RECT rect, DWORD style = WS_VISIBLE, const wchar_t* cls = L"Recorder",
               const wchar_t* text = L"");

    plat::test::TempRoot m_root;
};

} // namespace plat::wintest
