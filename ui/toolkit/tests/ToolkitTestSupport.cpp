/*
 * Gives each toolkit test a virtual clock, a default screen and a skin pack, and clears its
 * windows afterwards. Plain needs the window class that SetUp registers. PixelOf and Hex both
 * return "#" plus hex digits, so picture pixels compare with COLORREF values.
 */
#include "ToolkitTestSupport.h"

#include <cstdio>

namespace qelan::test {

void ToolkitTest::SetUp()
{
    plat::ui::UseVirtualClock(1000);
    plat::ui::ConfigureScreen(plat::ui::ScreenConfig {});
    SetOwnResourcePack(SkinPackPath().c_str());
    plat::WNDCLASSW wc {};
    wc.lpfnWndProc = plat::DefWindowProcW;
    wc.lpszClassName = L"ToolkitPlain";
    plat::RegisterClassW(&wc);
}

void ToolkitTest::TearDown()
{
    CGraphicalResourceManager::Release();
    // Asks for the top window afresh each round, as destroying one can take others along; a failed
    // destroy must end the loop or it would repeat forever.
    for (plat::HWND h = plat::GetTopWindow(nullptr); h; h = plat::GetTopWindow(nullptr))
        if (!plat::DestroyWindow(h))
            break;
    plat::ui::PumpUntilIdle();
}

plat::HWND ToolkitTest::Plain(int x, int y, int w, int h)
{
    return plat::CreateWindowExW(0, L"ToolkitPlain", L"", plat::WS_POPUP | plat::WS_VISIBLE, x, y, w, h, nullptr,
                                 nullptr, nullptr, nullptr);
}

std::string PixelOf(const std::string& path, int x, int y)
{
    std::string command = "convert '" + path + "' -alpha off -format '%[hex:p{" + std::to_string(x) + ","
        + std::to_string(y) + "}]' info:";
    std::string out = plat::test::CaptureShell(command);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    if (out.size() > 6)
        out = out.substr(0, 6);
    return "#" + out;
}

std::string Hex(plat::COLORREF c)
{
    char text[8];
    // Red is the low byte: 0x00332211 gives #112233.
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return text;
}

} // namespace qelan::test
