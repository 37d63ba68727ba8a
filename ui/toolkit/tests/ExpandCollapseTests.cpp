// The expand/collapse button: its text and arrow for each state, and the arrow's colour under
// the pointer.
#include "ToolkitFixtures.h"

#include "toolkit/components/MainComponents.h"
#include "toolkit/controls/Control.h"
#include "toolkit/graphics/DoubleBuffer.h"
#include "toolkit/graphics/Dpi.h"

#include "plat/GdiPlus.h"
#include "plat/Resources.h"
#include "plat/Text.h"
#include "plat/Window.h"

#include <memory>

using namespace qelan;
using namespace qelan::test;
namespace Gp = plat::Gdiplus;

namespace {

class ToolkitExpandCollapse : public ToolkitTest {};

TEST_F(ToolkitExpandCollapse, TextAndArrowFollowTheState)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    WindowCanvas canvas(Plain(0, 0, 200, 30), 200, 30);
    ASSERT_NE(canvas.Graphics(), nullptr);
    plat::HWND window = canvas.window;
    DoubleBuffer* buffer = canvas.buffer;
    int clicks = 0;
    ExpandCollapseButtonControl button(buffer, nullptr, [&] { ++clicks; });
    ASSERT_TRUE(
        button.Create(L"Show less", L"Show more", plat::POINT { 0, 0 }, plat::mfc::CWnd::FromHandle(window), 5));
    EXPECT_EQ(button.GetWindowText(), L"Show more");
    EXPECT_EQ(button.MeasureTextWidth(), 0) << "no font before the first draw";
    EXPECT_EQ(button.GetRequiredWidth(), ScaleY(9) + ScaleX(13));
    auto arrowPixel = [&](int block, int offset) {
        std::unique_ptr<Gp::Bitmap> image(LoadPngResource(plat::MAKEINTRESOURCEW(block + offset), OwnResourceModule()));
        Gp::Color c;
        if (image)
            image->GetPixel(5, 6, &c);
        return c.GetValue();
    };
    auto shownPixel = [&](int x, int y) {
        const std::string png = (m_root.tmp() / "button.png").string();
        buffer->SaveToPng(plat::FromUtf8(png));
        std::unique_ptr<Gp::Bitmap> shown(Gp::Bitmap::FromFile(plat::FromUtf8(png).c_str()));
        Gp::Color c;
        shown->GetPixel(x, y, &c);
        return c.GetValue();
    };
    struct Row {
        bool expanded;
        int mouse;
        int block, offset;
        const wchar_t* text;
    } rows[] = {
        { false, 2, 3024, 0, L"Show more" }, // right, grey
        { true, 2, 3030, 0, L"Show less" },  // down, grey
        { true, 0, 3030, 1, L"Show less" },  // down, blue under the pointer
        { false, 3, 3024, 1, L"Show more" }, // right, blue while pressed
    };
    for (const Row& r : rows) {
        button.SetExpanded(r.expanded);
        EXPECT_EQ(button.GetWindowText(), r.text);
        button.SetMouseState(r.mouse);
        button.SetDirty(true);
        button.SetRect(RECT { 0, 0, button.GetPreferredWidth(nullptr), 21 });
        button.Draw();
        ASSERT_NE(arrowPixel(r.block, r.offset), 0u);
        EXPECT_EQ(shownPixel(5, ScaleY(4) + 6), arrowPixel(r.block, r.offset)) << r.text << " mouse " << r.mouse;
        EXPECT_GT(button.MeasureTextWidth(), 20);
        EXPECT_EQ(button.GetPreferredWidth(nullptr), button.MeasureTextWidth() + ScaleY(9) + ScaleX(13));
        EXPECT_EQ(button.GetRequiredWidth(), button.GetPreferredWidth(nullptr));
    }
    EXPECT_NE(arrowPixel(3024, 0), arrowPixel(3024, 1)) << "grey and blue differ";
    button.ShowText(L"");
    EXPECT_EQ(button.MeasureTextWidth(), 0);
    EXPECT_EQ(clicks, 0);
    // The parent is not recorded: pressing the button posts nothing to it.
    plat::SendMessageW(button.m_hWnd, plat::WM_LBUTTONDOWN, 0, 0);
    plat::MSG pressed {};
    EXPECT_FALSE(plat::PeekMessageW(&pressed, window, kMsgPressed, kMsgPressed, plat::PM_REMOVE));
}

} // namespace
