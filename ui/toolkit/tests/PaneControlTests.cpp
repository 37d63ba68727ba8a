// The pane control's picture for each layout kind: which border lines and whether the header
// band are drawn, seen in the pixels it paints.
#include "ToolkitFixtures.h"

#include "toolkit/components/Panes.h"
#include "toolkit/controls/RangeControls.h"
#include "toolkit/controls/DialogControls.h"

#include "SampleDialog.h"

#include "plat/mfc/AfxWnd.h"

#include <vector>

#include <string>

using namespace qelan;
using namespace qelan::test;

namespace {

class ToolkitPaneControl : public ToolkitTest {};

TEST_F(ToolkitPaneControl, BordersAndHeaderBandByLayoutKind)
{
    CGraphicalResourceManager* skin = CGraphicalResourceManager::Create(nullptr);
    skin->SetColorMode(1);
    plat::mfc::CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, L"ToolkitPlain", L"", plat::WS_POPUP | plat::WS_VISIBLE, RECT { 0, 0, 300, 200 },
                                nullptr, 0));
    struct Row {
        int kind;
        bool left, top, right, bottom, header;
        int style { 0 };
    } rows[] = {
        { 0, true, true, true, true, true },
        { 1, false, false, false, true, false },
        { 2, false, false, true, true, true },
        { 3, true, false, false, true, true },
        { 4, false, false, true, false, false },
        { 5, true, true, false, false, true },
        { 6, false, true, false, false, false },
        { 7, false, false, false, false, false },
        { 8, false, false, true, false, true },
        { 9, true, false, false, false, true },
        { 10, false, false, false, true, true },
        { 11, true, true, true, true, true },
        { 12, false, false, false, true, false },
        { 13, false, false, false, true, false },
        { 14, true, true, true, true, true },
        // Kind 6 takes its background and border by the dialog's style.
        { 6, false, true, false, false, false, 1 },
        { 6, false, true, false, false, false, 6 },
    };
    for (const Row& r : rows) {
        BitmapHost host(200, 100);
        PaneControl pane(&host, nullptr, nullptr);
        ASSERT_TRUE(pane.Create(r.kind, plat::POINT { 0, 0 }, &parent, 100 + r.kind, r.style));
        pane.SetRect(RECT { 0, 0, 200, 100 });
        pane.Draw();
        const int look = r.kind == 1 ? 9 : r.kind != 6 ? 2 : r.style == 1 ? 4 : r.style == 6 ? 5 : 3;
        unsigned background = 0x80000000u + static_cast<unsigned>(look);
        unsigned borderElement = r.kind == 1 ? 14 : static_cast<unsigned>(look + 2);
        const Gp::ARGB border = skin->GetGdiplusColor(borderElement, 5, 2);
        const Gp::ARGB fill = skin->GetGdiplusColor(background, 5, 2);
        const Gp::ARGB band = skin->GetGdiplusColor(0x80000019, 5, 2);
        const std::string kind = "kind " + std::to_string(r.kind) + " style " + std::to_string(r.style);
        if (r.kind == 6 && (r.style == 1 || r.style == 6)) {
            ASSERT_NE(fill, skin->GetGdiplusColor(0x80000003, 5, 2)) << kind << ": the skin must tell the styles apart";
        }
        // The skin draws these styles' border in their background colour: only the fill tells them.
        if (r.style == 0) {
            ASSERT_NE(border, fill) << "the skin must tell the border from the background";
            EXPECT_EQ(host.At(0, 60) == border, r.left) << kind;
            EXPECT_EQ(host.At(100, 0) == border, r.top) << kind;
            EXPECT_EQ(host.At(199, 60) == border, r.right) << kind;
            EXPECT_EQ(host.At(100, 99) == border, r.bottom) << kind;
        }
        EXPECT_EQ(host.At(100, 10) == band, r.header) << kind;
        EXPECT_EQ(host.At(100, 60), fill) << kind << ": the inside is the background";
        pane.DestroyWindow();
    }
    parent.DestroyWindow();
}

// A pane's control flags are bits of its control's border flags; the scrolling container gets a
// scroll bar for each callback handed to it.
TEST_F(ToolkitPaneControl, ControlFlagsAndScrollCallbacksOfThePane)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    plat::mfc::CWnd parent;
    ASSERT_TRUE(parent.CreateEx(
        0, L"ToolkitPlain", L"", plat::WS_POPUP | plat::WS_VISIBLE, RECT { 0, 0, 300, 200 }, nullptr, 0));
    BitmapHost host(200, 100);
    PaneComponent pane(&host, nullptr, 16, nullptr, 0, nullptr);
    pane.SetControlFlags(0x40); // no control yet: nothing to change
    pane.CreateAt(parent.m_hWnd, RECT { 0, 0, 200, 100 });
    ASSERT_NE(pane.GetPaneControl(), nullptr);
    const int flags = pane.GetPaneControl()->BorderFlags();
    pane.SetControlFlags(0x40);
    EXPECT_EQ(pane.GetPaneControl()->BorderFlags(), flags | 0x40);
    pane.ClearControlFlags(0x40 | 1);
    EXPECT_EQ(pane.GetPaneControl()->BorderFlags(), flags & ~(0x40 | 1));

    PaneComponent scrolling(&host, nullptr, 17, nullptr, 12, nullptr);
    std::vector<int> moves;
    scrolling.SetVerticalScrollCallback([&](int by) { moves.push_back(by); });
    scrolling.CreateAt(parent.m_hWnd, RECT { 0, 0, 200, 100 });
    EXPECT_NE(scrolling.GetScrollBar(true), nullptr);
    EXPECT_EQ(scrolling.GetScrollBar(false), nullptr) << "no horizontal callback, no horizontal bar";
    PaneComponent sideways(&host, nullptr, 18, nullptr, 12, nullptr);
    sideways.SetHorizontalScrollCallback([&](int by) { moves.push_back(by); });
    sideways.CreateAt(parent.m_hWnd, RECT { 0, 0, 200, 100 });
    EXPECT_EQ(sideways.GetScrollBar(true), nullptr);
    EXPECT_NE(sideways.GetScrollBar(false), nullptr);
    // The height the dialog keeps free for the bar decides where the bar stands.
    sideways.SetHorizontalScrollBarHeight(30);
    sideways.SetRect(RECT { 0, 0, 200, 120 });
    RECT bar {};
    plat::GetWindowRect(sideways.GetScrollBar(false)->m_hWnd, &bar);
    EXPECT_EQ(bar.bottom - bar.top, 30);
    parent.DestroyWindow();
}

// The custom page sizes pane: a label column 200 pixels wide whose separator runs from the
// header down the whole pane, with a gap of two rows under the header's bottom line; the lower
// band of the header begins at the column's edge. A plain pane's line stands at x + 7 instead.
TEST_F(ToolkitPaneControl, CustomPageSizesPaneSeparatesItsLabelColumn)
{
    CGraphicalResourceManager* skin = CGraphicalResourceManager::Create(nullptr);
    skin->SetColorMode(1);
    ResetScreenDpi();
    plat::mfc::CWnd parent;
    ASSERT_TRUE(parent.CreateEx(
        0, L"ToolkitPlain", L"", plat::WS_POPUP | plat::WS_VISIBLE, RECT { 0, 0, 400, 200 }, nullptr, 0));
    const int x = 10, y = 5;
    BitmapHost host(320, 120);
    CustomPageSizesPaneControl pane(&host, nullptr, nullptr);
    ASSERT_TRUE(pane.Create(11, plat::POINT { 0, 0 }, &parent, 111, 0));
    pane.SetRect(RECT { x, y, 310, 115 });
    pane.Draw();
    const Gp::ARGB line = skin->GetGdiplusColor(51, 5, 2);
    const Gp::ARGB band = skin->GetGdiplusColor(0x80000019, 5, 2);
    const Gp::ARGB back = skin->GetGdiplusColor(0x80000002, 5, 2);
    ASSERT_NE(line, band);
    ASSERT_NE(line, back);
    struct Pixel {
        int dx, dy;
        Gp::ARGB colour;
        const char* what;
    } pixels[] = {
        { 199, 10, line, "separator in the header" },
        { 199, 20, line, "header's bottom line" },
        { 150, 20, line, "header's bottom line" },
        { 199, 21, back, "gap under the header" },
        { 199, 22, back, "gap under the header" },
        { 199, 23, line, "separator below the header" },
        { 199, 90, line, "separator down the pane" },
        { 7, 10, band, "no plain-pane line at x + 7" },
        { 198, 10, band, "header band" },
        { 200, 10, band, "header band" },
        { 200, 22, back, "lower band from the column's edge" },
        { 250, 25, back, "lower band" },
    };
    for (const Pixel& p : pixels)
        EXPECT_EQ(host.At(x + p.dx, y + p.dy), p.colour) << p.what << " at " << p.dx << "," << p.dy;
    pane.DestroyWindow();
    parent.DestroyWindow();
}

std::vector<plat::UINT> g_received;

plat::LRESULT Recording(plat::HWND h, plat::UINT message, plat::WPARAM w, plat::LPARAM l)
{
    if (message == kMsgPressed)
        g_received.push_back(message + static_cast<plat::UINT>(w + l));
    return plat::DefWindowProcW(h, message, w, l);
}

// A button inside a pane posts WM_USER+16 to the pane's window; the pane passes it on to its
// parent window, so that the dialog hears of it.
TEST_F(ToolkitPaneControl, PressedNotificationReachesTheParentWindow)
{
    plat::WNDCLASSW wc {};
    wc.lpfnWndProc = Recording;
    wc.lpszClassName = L"ToolkitRecording";
    plat::RegisterClassW(&wc);
    plat::mfc::CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, L"ToolkitRecording", L"", plat::WS_POPUP | plat::WS_VISIBLE,
                                RECT { 0, 0, 300, 200 }, nullptr, 0));
    BitmapHost host(200, 100);
    PaneControl pane(&host, nullptr, nullptr);
    ASSERT_TRUE(pane.Create(7, plat::POINT { 0, 0 }, &parent, 5, 0));
    g_received.clear();
    pane.PostMessage(kMsgPressed, 0, 0);
    PumpModal();
    EXPECT_EQ(g_received, (std::vector<plat::UINT> { kMsgPressed }));
    pane.DestroyWindow();
    parent.DestroyWindow();
}

} // namespace
