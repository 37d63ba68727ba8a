// A settings dialog's own frame: the help and third caption buttons under the mouse, the keys
// of a dialog that may not close, the button bar made once, and the places of the kinds that
// open beside, below or from the pointer.
#include "SampleDialog.h"
#include "ToolkitTestSupport.h"

#include "toolkit/components/Panes.h"
#include "toolkit/factory/ComponentFactory.h"
#include "toolkit/factory/WindowFactory.h"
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
        { "bottoms aligned with the parent's bottom", 2, { 100, 560, 160, 620 }, { 0, 0 } },
        { "centred on its parent", 0, { 100, 100, 160, 130 }, { 0, 0 } },
        { "from the anchor's centre", 1, { 100, 100, 160, 130 }, { 0, 0 } },
        { "from the centre of an anchor near the parent's corner", 5, { 600, 500, 700, 560 }, { 0, 0 } },
        { "above its anchor, past the screen's top", 3, { 100, 5, 160, 25 }, { 0, 0 } },
        { "right-aligned below its anchor", 7, { 300, 100, 360, 120 }, { 0, 0 } },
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
        EXPECT_EQ(dialog.GetKind(), row.kind);
        RunModal(dialog, [&] {
            PumpModal();
            plat::GetWindowRect(dialog.m_hWnd, &shown);
            // The content pane's window is the dialog's child 16.
            EXPECT_NE(plat::GetDlgItem(dialog.m_hWnd, 16), nullptr);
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
        case 0:
            EXPECT_EQ(shown.left, (800 - w) / 2);
            EXPECT_EQ(shown.top, (600 - h) / 2);
            break;
        case 1:
        case 5: {
            // From the anchor's centre c: at c when the window fits inside the parent, else half
            // its size back; a whole height back when half is still not enough.
            const int cx = (a.left + a.right) / 2, cy = (a.top + a.bottom) / 2;
            EXPECT_EQ(shown.left, 800 < cx + w ? cx - w / 2 : cx);
            const int half = cy - h / 2;
            EXPECT_EQ(shown.top, 600 >= cy + h ? cy : 600 < half + h ? cy - h : half);
            if (row.kind == 5) {
                EXPECT_EQ(shown.left, cx - w / 2) << "the anchor is too near the parent's right edge";
            }
            break;
        }
        case 2:
            if (a.right + w <= 800) {
                EXPECT_EQ(shown.left, a.right - 1);
            } else {
                EXPECT_EQ(shown.left, a.left - w + 1);
            }
            EXPECT_EQ(shown.bottom, std::min<int>(a.bottom, 600)) << "bottoms aligned, at most the parent's";
            break;
        case 3:
            EXPECT_EQ(shown.left, a.left);
            EXPECT_EQ(shown.bottom, a.top);
            EXPECT_LT(shown.top, 0) << "nothing keeps it on the screen";
            break;
        case 7:
            EXPECT_EQ(shown.right, a.right);
            EXPECT_EQ(shown.top, a.bottom);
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

// A kind-0 dialog without an owner stays where its window was made (the template's origin); a
// kind-7 one is at least as wide as its anchor.
TEST_F(ToolkitSettingsFrame, WithoutOwnerKindZeroStaysAndKindSevenTakesTheAnchorsWidth)
{
    StackedSettingsDialog alone(0, 0, L"Alone", 3100, L"Alone", plat::RECT {}, plat::RECT {}, nullptr, true);
    CreateStaticTextDialogComponent(alone.GetPane(7), 101, 1, L"No owner.", 2);
    plat::RECT shown {};
    RunModal(alone, [&] {
        PumpModal();
        plat::GetWindowRect(alone.m_hWnd, &shown);
        alone.OnCancelRequest();
    });
    EXPECT_EQ(std::make_pair(shown.left, shown.top), std::make_pair(0, 0));

    for (int anchorWidth : { 40, 360 }) {
        SCOPED_TRACE(anchorWidth);
        const plat::RECT anchor { 100, 100, 100 + anchorWidth, 120 };
        StackedSettingsDialog drop(7, 0, L"", 3100, L"", plat::RECT {}, anchor, &parent, true);
        CreateStaticTextDialogComponent(drop.GetPane(7), 101, 1, L"Short.", 2);
        RunModal(drop, [&] {
            PumpModal();
            plat::GetWindowRect(drop.m_hWnd, &shown);
            drop.OnCancelRequest();
        });
        if (anchorWidth > 300) {
            EXPECT_GE(shown.right - shown.left, anchorWidth);
        } else {
            EXPECT_LT(shown.right - shown.left, 300) << "a short content and a narrow anchor";
        }
    }
}

// A dialog that may not show modally answers 2 and never makes its window.
TEST_F(ToolkitSettingsFrame, ModalUseNotAllowedAnswersTwoWithoutAWindow)
{
    StackedSettingsDialog dialog(
        1, 0, L"Popup", 3100, L"Popup", plat::RECT {}, plat::RECT { 10, 10, 20, 20 }, &parent, false);
    EXPECT_EQ(dialog.ShowModal(), 2);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_EQ(static_cast<IWarningDialog&>(dialog).ShowModal(), 2);
    EXPECT_EQ(static_cast<IErrorDialog&>(dialog).ShowModal(), 2);
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

// The OK and Cancel callbacks may be given without a button: the requests ask them and a veto
// keeps the window; index 2 is no button of a plain settings dialog.
TEST_F(ToolkitSettingsFrame, ButtonCallbacksWithoutButtons)
{
    StackedSettingsDialog dialog(
        1, 0, L"Paper", 3100, L"Paper", plat::RECT {}, plat::RECT { 100, 100, 160, 130 }, &parent, true);
    CreateStaticTextDialogComponent(dialog.GetPane(7), 101, 1, L"Paper from the roll.", 2);
    ActionCallback ok, cancel, other;
    ok.answer = 3;
    cancel.answer = 4;
    dialog.SetButtonCallback(0, &ok);
    dialog.SetButtonCallback(1, &cancel);
    dialog.SetButtonCallback(2, &other);
    for (int index : { 0, 1, 2 })
        EXPECT_EQ(dialog.GetButton(index), nullptr) << index;
    const int result = RunModal(dialog, [&] {
        PumpModal();
        EXPECT_EQ(dialog.OnOkRequest(), 3);
        EXPECT_EQ(dialog.OnCancelRequest(), 4);
        EXPECT_FALSE(dialog.IsEnding());
        EXPECT_EQ(ok.lastDialog, static_cast<IDialog*>(static_cast<ISettingsDialog*>(&dialog)));
        cancel.answer = 0;
        dialog.OnCancelRequest();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ok.calls, 1);
    EXPECT_EQ(cancel.calls, 2);
    EXPECT_EQ(other.calls, 0);
}

// Reads the frame's back buffer.
class FrameProbe : public StackedSettingsDialog {
public:
    using StackedSettingsDialog::StackedSettingsDialog;
    const Gp::Bitmap* BackBuffer() const { return m_backBuffer.get(); }
};

// The caption's back buffer is made at the first paint, kept while the width stays, and made
// anew at the new width after a resize.
TEST_F(ToolkitSettingsFrame, BackBufferFollowsTheWindowsWidth)
{
    FrameProbe dialog(1, 0, L"Paper", 3100, L"Paper", plat::RECT {}, plat::RECT { 100, 100, 160, 130 }, &parent, true);
    CreateStaticTextDialogComponent(dialog.GetPane(7), 101, 1, L"Paper from the roll.", 2);
    RunModal(dialog, [&] {
        PumpModal();
        dialog.RedrawFrame(7);
        const Gp::Bitmap* first = dialog.BackBuffer();
        ASSERT_NE(first, nullptr);
        plat::RECT w {};
        plat::GetWindowRect(dialog.m_hWnd, &w);
        EXPECT_EQ(static_cast<int>(first->GetWidth()), w.right - w.left);
        dialog.RedrawFrame(7);
        EXPECT_EQ(dialog.BackBuffer(), first) << "the same width keeps the buffer";
        plat::SetWindowPos(dialog.m_hWnd, nullptr, 0, 0, w.right - w.left + 40, w.bottom - w.top,
            plat::SWP_NOMOVE | plat::SWP_NOZORDER);
        dialog.RedrawFrame(7);
        ASSERT_NE(dialog.BackBuffer(), nullptr);
        EXPECT_EQ(static_cast<int>(dialog.BackBuffer()->GetWidth()), w.right - w.left + 40);
        dialog.OnCancelRequest();
    });
}

// The border of each kind in its skin colours, the caption in draw state 7 once alternate
// colours are asked for, and kind 6 as a layered window of alpha 242 keyed on white.
TEST_F(ToolkitSettingsFrame, BordersCaptionColoursAndLayeredKind)
{
    auto* skin = CGraphicalResourceManager::GetInstance();
    const std::string outer = test::Hex(skin->GetColor(25, 1, 2)), dark = test::Hex(skin->GetColor(26, 1, 2)),
                      inner = test::Hex(skin->GetColor(27, 1, 2)), thin = test::Hex(skin->GetColor(101, 1, 2));
    ASSERT_NE(outer, dark);
    ASSERT_NE(outer, inner);
    const std::string plain = test::Hex(skin->GetColor(0x80000009, 6, 2)),
                      alternate = test::Hex(skin->GetColor(0x80000009, 7, 2));
    ASSERT_NE(plain, alternate);
    struct Row {
        int kind;
        bool alternate;
        std::string left, inside, right, bottom; // pixels at x 0, x 1, x W - 1 and y H - 1
    } rows[] = {
        { 1, false, outer, inner, dark, dark },
        { 1, true, outer, inner, dark, dark },
        { 2, false, outer, inner, dark, dark },
        { 3, false, outer, inner, dark, dark },
        { 6, false, thin, "", thin, thin },
        { 7, false, thin, "", thin, thin },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.kind) + (row.alternate ? " alternate" : ""));
        StackedSettingsDialog dialog(
            row.kind, 0, L"", 3100, L"", plat::RECT {}, plat::RECT { 100, 100, 160, 130 }, &parent, true);
        CreateStaticTextDialogComponent(dialog.GetPane(7), 101, 1, L"Paper from the roll.", 2);
        dialog.SetAlternateColours(row.alternate);
        const std::string png = (m_root.tmp() / "frame.png").string();
        plat::RECT w {}, strip {};
        plat::LONG_PTR exStyle = 0;
        plat::COLORREF key = 0;
        plat::BYTE alpha = 0;
        plat::DWORD layerFlags = 0;
        plat::BOOL layerRead = plat::FALSE_;
        RunModal(dialog, [&] {
            PumpModal();
            dialog.RedrawFrame(7);
            plat::GetWindowRect(dialog.m_hWnd, &w);
            strip = dialog.AreaRect(SecondaryWindow::kStrip);
            exStyle = plat::GetWindowLongPtrW(dialog.m_hWnd, plat::GWL_EXSTYLE);
            layerRead = plat::GetLayeredWindowAttributes(dialog.m_hWnd, &key, &alpha, &layerFlags);
            EXPECT_TRUE(plat::ui::SaveWindowPng(dialog.m_hWnd, png));
            dialog.OnCancelRequest();
        });
        const int W = w.right - w.left, H = w.bottom - w.top;
        EXPECT_EQ(test::PixelOf(png, 0, H / 2), row.left);
        if (!row.inside.empty()) {
            EXPECT_EQ(test::PixelOf(png, 1, H / 2), row.inside);
        }
        EXPECT_EQ(test::PixelOf(png, W - 1, H / 2), row.right);
        EXPECT_EQ(test::PixelOf(png, W / 2, H - 1), row.bottom);
        if (row.kind == 1) {
            EXPECT_EQ(
                test::PixelOf(png, (strip.left + strip.right) / 2, strip.top + 2), row.alternate ? alternate : plain);
        }
        EXPECT_EQ((exStyle & plat::WS_EX_LAYERED) != 0, row.kind == 6);
        EXPECT_EQ(layerRead != plat::FALSE_, row.kind == 6);
        if (row.kind == 6) {
            EXPECT_EQ(key, 0xFFFFFFu) << "white is the colour key";
            EXPECT_EQ(alpha, 242);
            EXPECT_EQ(layerFlags, plat::LWA_ALPHA | plat::LWA_COLORKEY);
        }
    }
}

// Relayout arranges the panes again and fits the window to them: a window squeezed by hand
// comes back to the size of its content.
TEST_F(ToolkitSettingsFrame, RelayoutFitsTheWindowToItsPanesAgain)
{
    StackedSettingsDialog dialog(
        1, 0, L"Paper", 3100, L"Paper", plat::RECT {}, plat::RECT { 100, 100, 160, 130 }, &parent, true);
    CreateStaticTextDialogComponent(dialog.GetPane(7), 101, 1, L"Paper from the roll.", 2);
    ActionCallback ok;
    dialog.SetButtonBarVisible(true);
    dialog.AddButton(0, &ok, 94);
    RunModal(dialog, [&] {
        PumpModal();
        plat::RECT fitted {}, squeezed {}, again {};
        plat::GetWindowRect(dialog.m_hWnd, &fitted);
        plat::SetWindowPos(dialog.m_hWnd, nullptr, 0, 0, (fitted.right - fitted.left) / 2,
            (fitted.bottom - fitted.top) / 2, plat::SWP_NOMOVE | plat::SWP_NOZORDER);
        PumpModal();
        plat::GetWindowRect(dialog.m_hWnd, &squeezed);
        ASSERT_LT(squeezed.bottom - squeezed.top, fitted.bottom - fitted.top);
        dialog.Relayout();
        PumpModal();
        plat::GetWindowRect(dialog.m_hWnd, &again);
        EXPECT_EQ(again.right - again.left, fitted.right - fitted.left);
        EXPECT_EQ(again.bottom - again.top, fitted.bottom - fitted.top);
        dialog.OnCancelRequest();
    });
}

// The error and warning dialogs go through the interface they were made as.
TEST_F(ToolkitSettingsFrame, MessageDialogsAreDeletedThroughTheirInterfaces)
{
    ActionCallback first, second;
    const plat::RECT rect { 100, 100, 300, 200 };
    IErrorDialog* error
        = CreateErrorDialog(L"Error", L"The roll is empty.", rect, L"Retry", &first, L"Cancel", &second, nullptr);
    ASSERT_NE(error, nullptr);
    IWarningDialog* warning
        = CreateWarningDialog(L"Warning", L"The roll is nearly empty.", rect, L"OK", &first, nullptr);
    ASSERT_NE(warning, nullptr);
    DestroyErrorDialog(error);
    DestroyWarningDialog(warning);
    EXPECT_EQ(first.calls + second.calls, 0);
}

} // namespace
} // namespace qelan
