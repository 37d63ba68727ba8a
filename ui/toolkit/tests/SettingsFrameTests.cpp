// A settings dialog's own frame: the help and third caption buttons under the mouse, the keys
// of a dialog that may not close, the button bar made once, and the places of the kinds that
// open beside, below or from the pointer.
#include "SampleDialog.h"
#include "ToolkitTestSupport.h"

#include "toolkit/components/Panes.h"
#include "toolkit/factory/ComponentFactory.h"
#include "toolkit/graphics/GraphicalResourceManager.h"
#include "toolkit/windows/SettingsDialog.h"

#include "plat/mfc/AfxWnd.h"

#include <memory>
#include <string>

namespace qelan {
namespace {

using test::ActionCallback;
using test::PumpModal;
using test::RunModal;

constexpr plat::WPARAM kHtMinButton = 8, kHtMaxButton = 9;
constexpr plat::UINT kNcMouseLeave = 0x02A2;

class ToolkitSettingsFrame : public test::ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
        ASSERT_TRUE(parent.CreateEx(0, L"ToolkitPlain", L"", plat::WS_POPUP | plat::WS_VISIBLE, RECT { 0, 0, 800, 600 },
                                    nullptr, 0));
    }
    void TearDown() override
    {
        if (parent.m_hWnd)
            parent.DestroyWindow();
        ToolkitTest::TearDown();
    }
    static plat::LPARAM Centre(SecondaryWindow& d, SecondaryWindow::Area area)
    {
        plat::RECT w { 0, 0, 0, 0 };
        plat::GetWindowRect(d.m_hWnd, &w);
        plat::RECT r = d.AreaRect(area);
        return plat::MAKELPARAM(w.left + (r.left + r.right) / 2, w.top + (r.top + r.bottom) / 2);
    }
    plat::mfc::CWnd parent;
};

TEST_F(ToolkitSettingsFrame, HelpAndThirdButtonsActOnARelease)
{
    StackedSettingsDialog dialog(1, 0, L"Paper", 3100, L"Paper", plat::RECT {}, plat::RECT { 100, 100, 160, 130 },
                                 &parent, true);
    CreateStaticTextDialogComponent(dialog.GetPane(7), 101, 1, L"Paper from the roll.", 2);
    ActionCallback help, third, close;
    dialog.SetCaptionButtonVisible(2, true);
    dialog.SetCaptionButtonImage(2, 172);
    dialog.SetCaptionButtonCallback(1, &help);
    dialog.SetCaptionButtonCallback(2, &third);
    dialog.SetCaptionButtonCallback(3, &close);
    close.answer = 1; // keeps the window
    RunModal(dialog, [&] {
        PumpModal();
        const plat::LPARAM onHelp = Centre(dialog, SecondaryWindow::kHelp), onThird = Centre(dialog, SecondaryWindow::kThird);
        EXPECT_EQ(plat::SendMessageW(dialog.m_hWnd, plat::WM_NCHITTEST, 0, onHelp), static_cast<plat::LRESULT>(kHtMaxButton));
        EXPECT_EQ(plat::SendMessageW(dialog.m_hWnd, plat::WM_NCHITTEST, 0, onThird), static_cast<plat::LRESULT>(kHtMinButton));
        struct Step {
            plat::UINT message;
            plat::WPARAM hit;
            int helpState, helpCalls;
        } steps[] = {
            { plat::WM_NCMOUSEMOVE, kHtMaxButton, 4, 0 },  // hover
            { plat::WM_NCLBUTTONDOWN, kHtMaxButton, 3, 0 },
            { plat::WM_NCMOUSEMOVE, kHtMaxButton, 3, 0 },  // the press is held over it
            { plat::WM_NCLBUTTONUP, kHtMaxButton, 4, 1 },  // released on it: the help request
            { plat::WM_NCLBUTTONUP, kHtMaxButton, 4, 1 },  // a release without a press does nothing
            { kNcMouseLeave, 0, 2, 1 },
            { plat::WM_NCLBUTTONDOWN, kHtMaxButton, 3, 1 },
            { plat::WM_NCMOUSEMOVE, plat::HTCAPTION, 2, 1 }, // dragged off
            { plat::WM_NCLBUTTONUP, kHtMaxButton, 4, 1 },  // released back on it: the press is gone
        };
        for (const Step& s : steps) {
            plat::SendMessageW(dialog.m_hWnd, s.message, s.hit, onHelp);
            EXPECT_EQ(dialog.HelpState(), s.helpState) << "message " << s.message << " hit " << s.hit;
            EXPECT_EQ(help.calls, s.helpCalls) << "message " << s.message << " hit " << s.hit;
        }
        plat::SendMessageW(dialog.m_hWnd, plat::WM_NCLBUTTONDOWN, kHtMinButton, onThird);
        plat::SendMessageW(dialog.m_hWnd, plat::WM_NCLBUTTONUP, kHtMinButton, onThird);
        PumpModal();
        EXPECT_EQ(third.calls, 1);
        EXPECT_EQ(close.calls, 0);
        EXPECT_EQ(help.calls, 1);
        EXPECT_FALSE(dialog.IsEnding());
    });
}

// A settings dialog that may not close answers HTCAPTION over its close button and shows it
// disabled, but Escape still asks the close callback; F1 asks for help with the help button
// hidden; a second button bar is never made.
TEST_F(ToolkitSettingsFrame, KeysOfADialogThatMayNotCloseAndOneButtonBar)
{
    StackedSettingsDialog dialog(0, 0, L"Paper", 3100, L"Paper", plat::RECT {}, plat::RECT {}, &parent, true);
    CreateStaticTextDialogComponent(dialog.GetPane(7), 101, 1, L"Paper from the roll.", 2);
    ActionCallback ok, help, close;
    dialog.SetButtonBarVisible(true);
    PaneComponent* bar = dialog.ButtonPane();
    ASSERT_NE(bar, nullptr);
    dialog.SetButtonBarVisible(false);
    dialog.SetButtonBarVisible(true);
    EXPECT_EQ(dialog.ButtonPane(), bar);
    dialog.AddButton(0, &ok, 94);
    dialog.AddButton(5, &ok, 95); // no such button
    EXPECT_EQ(dialog.GetButton(1), nullptr);
    dialog.SetCaptionButtonVisible(1, false);
    dialog.SetCaptionButtonCallback(1, &help);
    dialog.SetCaptionButtonCallback(0, &close);
    close.answer = 1;
    RunModal(dialog, [&] {
        PumpModal();
        dialog.SetClosable(false);
        const plat::LPARAM onClose = Centre(dialog, SecondaryWindow::kClose);
        EXPECT_EQ(plat::SendMessageW(dialog.m_hWnd, plat::WM_NCHITTEST, 0, onClose), plat::HTCAPTION);
        plat::SendMessageW(dialog.m_hWnd, plat::WM_NCMOUSEMOVE, plat::HTCLOSE, onClose);
        EXPECT_EQ(dialog.CloseState(), 1);
        plat::RECT helpArea = dialog.AreaRect(SecondaryWindow::kHelp);
        EXPECT_EQ(helpArea.right, helpArea.left) << "a hidden button has an empty area";
        plat::SetFocus(dialog.m_hWnd);
        plat::ui::PressKey(plat::VK_ESCAPE);
        PumpModal();
        EXPECT_EQ(close.calls, 1);
        plat::ui::PressKey(plat::VK_F1);
        PumpModal();
        EXPECT_EQ(help.calls, 1);
        plat::ui::PressKey(plat::VK_RETURN);
        PumpModal();
        EXPECT_EQ(ok.calls, 0);
        EXPECT_FALSE(dialog.IsEnding());
        dialog.SetClosable(true);
    });
}

TEST_F(ToolkitSettingsFrame, KindsOpenBesideBelowOrFromThePointer)
{
    const int screen = plat::GetSystemMetrics(plat::SM_CXSCREEN);
    struct Row {
        const char* name;
        int kind;
        plat::RECT anchor;
        plat::POINT pointer;
    } rows[] = {
        { "right of its anchor", 2, { 100, 300, 160, 330 }, { 0, 0 } },
        { "left of an anchor near the parent's right edge", 2, { 700, 300, 760, 330 }, { 0, 0 } },
        { "below its anchor", 4, { 100, 100, 150, 120 }, { 0, 0 } },
        { "below an anchor at the screen's right edge", 4, { screen - 60, 100, screen - 10, 120 }, { 0, 0 } },
        { "from the pointer", 6, { 0, 0, 0, 0 }, { 300, 200 } },
    };
    const std::string line = test::Hex(CGraphicalResourceManager::GetInstance()->GetColor(97, 1, 2));
    const std::string joint = test::Hex(CGraphicalResourceManager::GetInstance()->GetColor(98, 1, 2));
    ASSERT_NE(line, joint);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.kind == 6)
            plat::ui::MouseMove(row.pointer);
        StackedSettingsDialog dialog(row.kind, 0, L"Place", 3100, L"Place", plat::RECT {}, row.anchor, &parent, true);
        CreateStaticTextDialogComponent(dialog.GetPane(7), 101, 1, L"Placed beside its anchor.", 2);
        plat::RECT shown {};
        std::string png = (m_root.tmp() / "placed.png").string();
        RunModal(dialog, [&] {
            PumpModal();
            plat::GetWindowRect(dialog.m_hWnd, &shown);
            if (row.kind == 4) {
                EXPECT_TRUE(plat::ui::SaveWindowPng(dialog.m_hWnd, png));
            }
            dialog.OnCancelRequest();
        });
        const int w = shown.right - shown.left, h = shown.bottom - shown.top;
        const plat::RECT& a = row.anchor;
        ASSERT_GT(w, 20);
        ASSERT_GT(h, 5);
        switch (row.kind) {
        case 2:
            if (a.right + w <= 800) {
                EXPECT_EQ(shown.left, a.right - 1);
            } else {
                EXPECT_EQ(shown.left, a.left - w + 1);
            }
            EXPECT_EQ(shown.bottom, a.bottom) << "bottoms aligned";
            break;
        case 4: {
            EXPECT_EQ(shown.top, a.bottom - 1);
            const bool atTheEdge = a.left + w > screen;
            EXPECT_EQ(atTheEdge ? shown.right : shown.left, atTheEdge ? a.right : a.left);
            // The top edge is drawn in the joint colour where it meets the anchor (50 pixels),
            // from the window's right end leftwards at the screen edge, else from its left end.
            const int inside = atTheEdge ? w - 30 : 30, outside = atTheEdge ? w - 70 : 70;
            EXPECT_EQ(test::PixelOf(png, inside, 0), joint);
            EXPECT_EQ(test::PixelOf(png, outside, 0), line);
            break;
        }
        case 6:
            // It fits inside its parent: its left edge half its width right of the pointer, its
            // top half its height below it.
            EXPECT_EQ(shown.left, row.pointer.x + w / 2);
            EXPECT_EQ(shown.top, row.pointer.y + h / 2);
            break;
        default:
            break;
        }
    }
}

} // namespace
} // namespace qelan
