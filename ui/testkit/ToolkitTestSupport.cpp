/*
 * Gives each toolkit test a virtual clock, a default screen and the skin pack, clears its windows
 * afterwards, and compares windows with goldens. ExpectGoldens takes the tree dump, saves the
 * layout-checked picture, then compares text and picture in turn. Both comparisons build their
 * paths from one golden folder.
 */
#include "ToolkitTestSupport.h"

#include "GoldenPicture.h"

#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/Metrics.h"

#include "plat/LayoutCheck.h"
#include "plat/test/Background.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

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
    // Starts again from the top each time, because destroying a window takes its owned windows
    // along and a remembered next handle could be stale. The break prevents an endless loop on a
    // window that will not go.
    for (plat::HWND h = plat::GetTopWindow(nullptr); h; h = plat::GetTopWindow(nullptr))
        if (!plat::DestroyWindow(h))
            break;
    plat::ui::PumpUntilIdle();
}

plat::HWND ToolkitTest::Plain(int x, int y, int w, int h)
{
    return plat::CreateWindowExW(
        0, L"ToolkitPlain", L"", plat::WS_POPUP | plat::WS_VISIBLE, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
}

std::string PixelOf(const std::string& path, int x, int y)
{
    std::string command = "convert '" + path + "' -alpha off -format '%[hex:p{" + std::to_string(x) + ","
        + std::to_string(y) + "}]' info:";
    std::string out = plat::test::CaptureShell(command);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    // Keeps the first six digits: FF8000FF gives #FF8000.
    if (out.size() > 6)
        out = out.substr(0, 6);
    return "#" + out;
}

std::string Hex(plat::COLORREF c)
{
    char text[8];
    // A COLORREF holds red in its lowest byte, so 0x0080FF prints as #FF8000; eight chars fit the
    // mark, six digits and the terminator.
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return text;
}

namespace {

const std::string kGoldens = std::string(QEL_SOURCE_DIR) + "/ui/toolkit/tests/golden/";

} // namespace

void UseScreenDpi(int dpi)
{
    plat::ui::ScreenConfig screen;
    screen.monitors[0].dpi = static_cast<plat::UINT>(dpi);
    plat::ui::ConfigureScreen(screen);
    // The new screen must be in place before the scale is reset and the metrics are built from it.
    ResetScreenDpi();
    InitializeMetrics(4);
}

void ExpectPngGolden(const std::string& png, const std::string& name)
{
    uitestkit::ExpectGolden(png, kGoldens + name + ".png");
}

void ExpectTextGolden(const std::string& dump, const std::string& name)
{
    if (uitestkit::UpdatingGoldens())
        std::ofstream(kGoldens + name + ".txt", std::ios::binary) << dump;
    else
        EXPECT_EQ(dump, plat::test::ReadAll(kGoldens + name + ".txt")) << name;
}

bool SaveCheckedWindowPng(plat::HWND window, const std::string& png)
{
    // Faults do not stop the saving, so the picture of a faulty layout can still be looked at.
    for (const std::string& fault : plat::ui::LayoutFaults(window))
        ADD_FAILURE() << png << ": " << fault;
    return plat::ui::SaveWindowPng(window, png);
}

void ExpectGoldens(plat::HWND window, const std::string& dir, const std::string& name)
{
    std::string dump = plat::ui::DumpTree(window);
    std::string png = dir + "/" + name + ".png";
    // On failure this leaves only this function: neither golden is compared, and the calling test
    // goes on.
    ASSERT_TRUE(SaveCheckedWindowPng(window, png));
    ExpectTextGolden(dump, name);
    ExpectPngGolden(png, name);
}

} // namespace qelan::test
