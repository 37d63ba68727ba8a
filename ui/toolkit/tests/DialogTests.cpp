// A settings dialog built through the factories, run modally on the headless window system:
// its picture, mouse and keyboard input, requests with veto, high contrast.
#include "ToolkitTestSupport.h"

#include "ControlFinder.h"

#include "toolkit/components/Panes.h"
#include "toolkit/controls/ButtonControls.h"
#include "toolkit/controls/DialogControls.h"
#include "toolkit/factory/ComponentFactory.h"
#include "toolkit/graphics/DoubleBuffer.h"
#include "toolkit/graphics/SkinTables.h"
#include "toolkit/windows/SettingsDialog.h"

#include "SampleDialog.h"

#include "plat/Text.h"
#include "plat/mfc/AfxWnd.h"

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace qelan;
using namespace qelan::test;

namespace {

// Runs a sample settings dialog modally and acts on it from inside its message loop: a test
// injects mouse and key input, pumps messages so that it takes effect, then reads callback
// records, control state, focus or pixels. RunModal returns the dialog's result, 0 after OK and 1
// after cancel or close, and a callback that answers 1 vetoes its request. Each test gets a new
// SampleDialog, made once the colour mode is set. Buttons have the ids 1 and 2, the row controls
// ids of the form n * 256 + 2. Tests of showing, activation and layout also use a bare window that
// logs the calls it receives.
class ToolkitDialog : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
        sample = std::make_unique<SampleDialog>();
    }
    void TearDown() override
    {
        // The dialog goes first, while what the base fixture has set up still stands.
        sample.reset();
        ToolkitTest::TearDown();
    }
    // Valid only while the dialog's window exists, so the tests call it from inside the modal run.
    plat::HWND Window() const { return sample->dialog->m_hWnd; }
    std::string Png(const std::string& name)
    {
        // The picture goes into the test's temporary folder. The path is returned even when saving
        // failed, as the check above it does not stop the test.
        std::string path = (m_root.tmp() / name).string();
        EXPECT_TRUE(qelan::test::SaveCheckedWindowPng(Window(), path));
        return path;
    }
    plat::POINT CentreOf(plat::HWND control)
    {
        // Screen coordinates throughout, which is what the injected clicks take.
        plat::RECT r;
        plat::GetWindowRect(control, &r);
        return plat::POINT { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
    }
    // A point dx pixels in from the left edge at half height: for a control from 100,40 to 300,60
    // and dx 5 it is 105,50. The tests use it to hit the mark of a check box or radio button.
    plat::POINT LeftOf(plat::HWND control, int dx)
    {
        plat::RECT r;
        plat::GetWindowRect(control, &r);
        return plat::POINT { r.left + dx, (r.top + r.bottom) / 2 };
    }
    // The static cast relies on the sample's check box being a CheckBoxDialogComponent. If the
    // sample creates another type, this has to change with it.
    CheckBoxControl* CheckControl() { return static_cast<CheckBoxDialogComponent*>(check())->GetControl(); }
    StackedSettingsDialog* dialogPtr() { return sample->dialog.get(); }
    ICheckBoxDialogComponent* check() { return sample->check; }

    std::unique_ptr<SampleDialog> sample;
};

// Controls sit in the pane windows: the whole tree is searched.
plat::HWND Control(plat::HWND dialog, int id) { return uitestkit::FindControl(dialog, id); }

TEST_F(ToolkitDialog, RendersHeadlessInSkinColours)
{
    std::string png;
    plat::RECT client {};
    int result = RunModal(*sample->dialog, [&] {
        PumpModal();
        // Taken inside the run because the window is gone once RunModal returns; the file is
        // examined afterwards.
        png = Png("dialog.png");
        plat::GetClientRect(Window(), &client);
        sample->dialog->OnCancelRequest();
    });
    EXPECT_EQ(result, 1);
    // Needs the pngcheck tool on the machine; exit code 0 means a well-formed picture. The quotes
    // keep a path with spaces in one piece.
    EXPECT_EQ(plat::test::RunShell("pngcheck -q '" + png + "' >/dev/null"), 0);
    // Kind 0: 4-pixel border of element 0, caption strip of 0x80000009, rows on 0x8000000D.
    EXPECT_EQ(PixelOf(png, 1, 200), Hex(0x5F2B00));
    EXPECT_EQ(PixelOf(png, 300, 8), Hex(0x6EDBDB));
    EXPECT_EQ(PixelOf(png, 400, 40), Hex(0xEDF0EF));
    // The 8 is the 4-pixel border on the left plus the one on the right, which leaves 592.
    EXPECT_EQ(client.right, 600 - 8); // kind 0 steps the width to 600 for these rows
}

TEST_F(ToolkitDialog, ClicksToggleBoxesAndSelectRadiosWithVeto)
{
    RunModal(*sample->dialog, [&] {
        PumpModal();
        plat::HWND box = Control(Window(), 4 * 256 + 2);
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(CheckControl()->IsChecked());
        plat::ui::Click(LeftOf(box, 5));
        PumpModal();
        ASSERT_EQ(sample->checkCallback.calls.size(), 1u);
        // The event and the component report differently: the event goes from an empty list to one
        // entry with id 0, while GetValue returns both entries of the box once it is checked.
        EXPECT_TRUE(sample->checkCallback.calls[0].oldValue.empty());
        ASSERT_EQ(sample->checkCallback.calls[0].newValue.size(), 1u);
        EXPECT_EQ(sample->checkCallback.calls[0].newValue[0].id, 0);
        EXPECT_TRUE(CheckControl()->IsChecked());
        EXPECT_EQ(check()->GetValue().size(), 2u); // checked: the whole list

        sample->checkCallback.answer = 1; // veto: the box stays checked
        plat::ui::Click(LeftOf(box, 5));
        PumpModal();
        ASSERT_EQ(sample->checkCallback.calls.size(), 2u);
        EXPECT_EQ(sample->checkCallback.calls[1].oldValue.size(), 1u);
        // The callback sees the change it is asked about, from one entry to none, and the veto
        // then leaves control and value as they were.
        EXPECT_TRUE(sample->checkCallback.calls[1].newValue.empty());
        EXPECT_TRUE(CheckControl()->IsChecked());
        EXPECT_EQ(check()->GetValue().size(), 2u);

        plat::HWND best = Control(Window(), 7 * 256 + 2);
        sample->radioCallback.answer = 1;
        plat::ui::Click(LeftOf(best, 5));
        PumpModal();
        ASSERT_EQ(sample->radioCallback.calls.size(), 1u);
        // The callback is told of entry 11 before the choice counts. With answer 1 the value stays
        // empty; the same click with answer 0 sets it.
        EXPECT_TRUE(sample->radioCallback.calls[0].oldValue.empty());
        ASSERT_EQ(sample->radioCallback.calls[0].newValue.size(), 1u);
        EXPECT_EQ(sample->radioCallback.calls[0].newValue[0].id, 11);
        EXPECT_TRUE(sample->radioBest->GetValue().empty()); // refused
        sample->radioCallback.answer = 0;
        plat::ui::Click(LeftOf(best, 5));
        PumpModal();
        ASSERT_EQ(sample->radioBest->GetValue().size(), 1u);
        EXPECT_EQ(sample->radioBest->GetValue()[0].id, 11);

        plat::ui::Click(CentreOf(Control(Window(), 8 * 256 + 2)));
        PumpModal();
        EXPECT_EQ(sample->buttonCallback.calls, 1);
        // The casts go through ISettingsDialog to name one particular IDialog base, so that the
        // address compares equal to the pointer the callback was given.
        EXPECT_EQ(sample->buttonCallback.lastDialog, static_cast<IDialog*>(static_cast<ISettingsDialog*>(sample->dialog.get())));
        sample->dialog->OnCancelRequest();
    });
}

TEST_F(ToolkitDialog, KeyboardWalksInLayoutOrderWithFocusCues)
{
    std::vector<int> order;
    std::string png;
    RunModal(*sample->dialog, [&] {
        PumpModal();
        // The focus before any key: the walk starts at OK, id 1.
        order.push_back(plat::GetDlgCtrlID(plat::GetFocus()));
        // There are seven stops, so eight presses go once round and one further: the seventh
        // returns to 1 and the eighth to 2.
        for (int i = 0; i < 8; ++i) {
            plat::ui::PressKey(plat::VK_TAB);
            PumpModal();
            order.push_back(plat::GetDlgCtrlID(plat::GetFocus()));
        }
        EXPECT_TRUE(sample->dialog->NavigationManager()->IsKeyboardMode());
        // The focused Cancel button shows its dotted frame (element 118) inside its edge.
        plat::RECT r;
        plat::GetWindowRect(plat::GetFocus(), &r);
        // Two pixels in from the button's top-left corner, where the dotted frame runs.
        plat::POINT p { r.left + 2, r.top + 2 };
        // The double buffer's bitmap is addressed in client coordinates, so the screen point is
        // converted first.
        plat::ScreenToClient(Window(), &p);
        plat::Gdiplus::Color c;
        sample->dialog->GraphicsManager()->GetDoubleBuffer()->Bitmap()->GetPixel(p.x, p.y, &c);
        EXPECT_EQ(c.GetValue(), ToArgb(GetColorFromResource(118, 5, 2)));
        png = Png("focus.png");
        sample->dialog->OnCancelRequest();
    });
    // In numbers: 1, 2, 1026, 1282, 1538, 1794, 2050, then 1 and 2 again.
    const std::vector<int> expected { 1, 2, 4 * 256 + 2, 5 * 256 + 2, 6 * 256 + 2, 7 * 256 + 2, 8 * 256 + 2, 1, 2 };
    EXPECT_EQ(order, expected);
}

TEST_F(ToolkitDialog, RequestsRunTheCallbacksAndAVetoKeepsTheWindow)
{
    sample->dialog->SetCaptionButtonCallback(0, &sample->closeCallback);
    // Close and cancel have callbacks of their own. Both veto at first, so several requests can be
    // counted on one living window.
    sample->cancelCallback.answer = 1;
    sample->closeCallback.answer = 1;
    int result = RunModal(*sample->dialog, [&] {
        PumpModal();
        // Enter and Escape end nothing; Escape is the close request, vetoed here.
        plat::SetFocus(Control(Window(), 4 * 256 + 2));
        plat::ui::PressKey(plat::VK_ESCAPE);
        PumpModal();
        EXPECT_EQ(sample->closeCallback.calls, 1);
        plat::SetFocus(Control(Window(), 6 * 256 + 2));
        // Enter is pressed on a row control, not on a button; it must not be passed on to OK.
        plat::ui::PressKey(plat::VK_RETURN);
        PumpModal();
        EXPECT_TRUE(plat::IsWindow(Window()));
        EXPECT_EQ(sample->okCallback.calls, 0);
        // Cancel button, vetoed.
        plat::ui::Click(CentreOf(Control(Window(), 2)));
        PumpModal();
        EXPECT_EQ(sample->cancelCallback.calls, 1);
        // Alt+F4 is a cancel request too.
        plat::ui::Key(plat::VK_MENU, true);
        plat::ui::PressKey(plat::VK_F4);
        // Alt is released before the pump, otherwise it would still count as held for the input
        // that follows.
        plat::ui::Key(plat::VK_MENU, false);
        PumpModal();
        EXPECT_EQ(sample->cancelCallback.calls, 2);
        EXPECT_TRUE(plat::IsWindow(Window()));
        // Accepted: Cancel ends the dialog with 1.
        sample->cancelCallback.answer = 0;
        plat::ui::Click(CentreOf(Control(Window(), 2)));
        PumpModal();
    });
    EXPECT_EQ(result, 1);
    // The vetoed click, the vetoed Alt+F4 and the accepted click make three.
    EXPECT_EQ(sample->cancelCallback.calls, 3);
}

TEST_F(ToolkitDialog, OkEndsWithZeroUnlessVetoed)
{
    sample->okCallback.answer = 1;
    int result = RunModal(*sample->dialog, [&] {
        PumpModal();
        plat::ui::Click(CentreOf(Control(Window(), 1)));
        PumpModal();
        EXPECT_TRUE(plat::IsWindow(Window()));
        sample->okCallback.answer = 0;
        plat::ui::Click(CentreOf(Control(Window(), 1)));
        PumpModal();
    });
    EXPECT_EQ(result, 0);
    // The vetoed click counts too, since the callback is asked each time.
    EXPECT_EQ(sample->okCallback.calls, 2);
}

// A refresh gives back the frame painting the dialog had when it was shown.
TEST_F(ToolkitDialog, RefreshGivesTheShownFramePaintingBack)
{
    bool changed = true, refreshed = false;
    RunModal(*sample->dialog, [&] {
        PumpModal();
        const bool shown = sample->dialog->PaintsFrame();
        sample->dialog->ExchangeFramePainting(!shown);
        // Shows that the exchange took hold. Without it, finding the old value after the refresh
        // would prove nothing.
        changed = sample->dialog->PaintsFrame() != shown;
        sample->dialog->RefreshContent();
        refreshed = sample->dialog->PaintsFrame() == shown;
        EXPECT_FALSE(sample->dialog->GetDialogFlag());
        plat::ui::Click(CentreOf(Control(Window(), 2)));
        PumpModal();
    });
    EXPECT_TRUE(changed);
    EXPECT_TRUE(refreshed);
}

TEST_F(ToolkitDialog, HighContrastRepaintsInSystemColours)
{
    std::string on, off;
    RunModal(*sample->dialog, [&] {
        PumpModal();
        plat::ui::ScreenConfig screen;
        screen.highContrast = true;
        plat::ui::ConfigureScreen(screen);
        // The switch reaches the dialog as messages, so the pump has to run before the picture is
        // taken.
        PumpModal();
        on = Png("contrast.png");
        // Back to the default screen with the dialog still open: it must reload the skin and show
        // the same colours as in the plain rendering test.
        plat::ui::ConfigureScreen(plat::ui::ScreenConfig {});
        PumpModal();
        off = Png("skin.png");
        sample->dialog->OnCancelRequest();
    });
    plat::ui::ScreenConfig screen;
    screen.highContrast = true;
    // GetSysColor answers for the current mode, so high contrast is switched on again just to read
    // the expected colours.
    plat::ui::ConfigureScreen(screen);
    // Caption: 0x80000009 is a static background (window colour); border: element 0, active
    // form of the main-frame border (window frame); rows: 0x8000000D (window).
    std::string caption = Hex(plat::GetSysColor(plat::COLOR_WINDOW));
    std::string border = Hex(plat::GetSysColor(plat::COLOR_WINDOWFRAME));
    // Restores the default screen, so that later tests do not run in high contrast.
    plat::ui::ConfigureScreen(plat::ui::ScreenConfig {});
    EXPECT_EQ(PixelOf(on, 300, 8), caption);
    EXPECT_EQ(PixelOf(on, 1, 200), border);
    // Rows and caption are both drawn in the window colour here, so one expected value serves
    // both.
    EXPECT_EQ(PixelOf(on, 400, 40), caption);
    EXPECT_EQ(PixelOf(off, 300, 8), Hex(0x6EDBDB));
    EXPECT_EQ(PixelOf(off, 400, 40), Hex(0xEDF0EF));
}

TEST_F(ToolkitDialog, CloseFromAnotherThreadWaitsForInitialisation)
{
    // Started before the window exists, so Close has something to wait for. The function given to
    // RunModal only pumps; the end comes from this thread.
    std::thread closer([this] { sample->dialog->Close(); }); // blocks until the dialog exists
    int result = RunModal(*sample->dialog, [] { PumpModal(); });
    // Joined only after the run: Close waits for a dialog that RunModal brings up, so joining
    // earlier would block for good.
    closer.join();
    EXPECT_EQ(result, 1); // WM_CLOSE: the dialog's cancel

}

TEST_F(ToolkitDialog, ClosingAChildReenablesItsParent)
{
    RunModal(*sample->dialog, [&] {
        PumpModal();
        StackedSettingsDialog child(1, 0, L"Child", 3100, L"Child", plat::RECT {}, plat::RECT { 100, 100, 200, 200 },
                                    sample->dialog.get(), true);
        // The constructor already links the child to its parent, before the child has been shown.
        EXPECT_EQ(sample->dialog->ChildWindow(), &child);
        int childResult = RunModal(child, [&] {
            PumpModal();
            EXPECT_FALSE(plat::IsWindowEnabled(Window()));
            sample->dialog->EnableWindowChain(true); // the child is enabled instead
            EXPECT_FALSE(plat::IsWindowEnabled(Window()));
            child.OnCancelRequest();
        });
        EXPECT_EQ(childResult, 1);
        EXPECT_TRUE(plat::IsWindowEnabled(Window()));
        // The link is dropped when the child's run ends, although the child object itself lives
        // until the end of this block.
        EXPECT_EQ(sample->dialog->ChildWindow(), nullptr);
        sample->dialog->OnCancelRequest();
    });
}

} // namespace

namespace {

TEST_F(ToolkitDialog, CaptionCloseActsOnlyWhenPressedAndReleasedOnIt)
{
    sample->dialog->SetCaptionButtonCallback(0, &sample->closeCallback);
    sample->closeCallback.answer = 1;
    int result = RunModal(*sample->dialog, [&] {
        PumpModal();
        plat::RECT window;
        plat::GetWindowRect(Window(), &window);
        // The area is relative to the window's top-left corner, so the window's own position is
        // added below to get a screen point.
        plat::RECT close = sample->dialog->AreaRect(SecondaryWindow::kClose);
        plat::POINT on { window.left + (close.left + close.right) / 2, window.top + (close.top + close.bottom) / 2 };
        plat::LPARAM at = plat::MAKELPARAM(on.x, on.y);
        // The hit test finds the button; injected non-client releases always report the press's
        // window without a hit code, so the button messages are sent as the system would.
        ASSERT_EQ(plat::SendMessageW(Window(), plat::WM_NCHITTEST, 0, at), plat::HTCLOSE);
        plat::SendMessageW(Window(), plat::WM_NCLBUTTONDOWN, plat::HTCLOSE, at);
        EXPECT_EQ(sample->dialog->CloseState(), 3);
        // The point stays the same and only the hit code changes to the caption, so it is the code
        // that tells the window the pointer has left the button.
        plat::SendMessageW(Window(), plat::WM_NCMOUSEMOVE, plat::HTCAPTION, at);
        plat::SendMessageW(Window(), plat::WM_NCLBUTTONUP, plat::HTCAPTION, at); // released off it
        EXPECT_EQ(sample->closeCallback.calls, 0);
        // The button goes from 3, pressed, to 2 when the release comes elsewhere, and the close
        // callback is not asked.
        EXPECT_EQ(sample->dialog->CloseState(), 2);
        plat::SendMessageW(Window(), plat::WM_NCLBUTTONDOWN, plat::HTCLOSE, at);
        plat::SendMessageW(Window(), plat::WM_NCLBUTTONUP, plat::HTCLOSE, at);
        EXPECT_EQ(sample->closeCallback.calls, 1); // vetoed: still open
        PumpModal();
        EXPECT_TRUE(plat::IsWindow(Window()));
        sample->closeCallback.answer = 0;
        plat::SendMessageW(Window(), plat::WM_NCLBUTTONDOWN, plat::HTCLOSE, at);
        plat::SendMessageW(Window(), plat::WM_NCLBUTTONUP, plat::HTCLOSE, at);
        PumpModal();
    });
    EXPECT_EQ(result, 1);
    // The vetoed and the accepted close; the press released off the button adds none.
    EXPECT_EQ(sample->closeCallback.calls, 2);
    EXPECT_EQ(sample->cancelCallback.calls, 0); // close is not cancel
}

} // namespace

namespace {

TEST_F(ToolkitDialog, FirstShowActivatesAndGivesTheForegroundLockBack)
{
    plat::ui::ScreenConfig screen;
    // A time-out other than 0, so that putting it back can be told from leaving the lock lifted.
    screen.foregroundLockTimeout = 200000;
    plat::ui::ConfigureScreen(screen);
    // The low bit of GetKeyState flips with each press of a key, so it reveals an Alt press even
    // after the release.
    const int altToggle = plat::GetKeyState(plat::VK_MENU) & 1;
    sample->dialog->RequestForeground();
    RunModal(*sample->dialog, [&] {
        PumpModal();
        EXPECT_EQ(plat::GetForegroundWindow(), Window());
        plat::DWORD timeout = 0;
        plat::SystemParametersInfoW(plat::SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout, 0);
        EXPECT_EQ(timeout, 200000u);
        EXPECT_EQ(plat::GetKeyState(plat::VK_MENU) & 0x8000, 0) << "Alt left down";
        // One press and release leaves Alt up but the toggle bit changed; both checks together
        // show that the pair was sent.
        EXPECT_NE(plat::GetKeyState(plat::VK_MENU) & 1, altToggle) << "no Alt press and release";
        EXPECT_EQ(sample->checkCallback.calls.size(), 0u); // no key reached a control
    });
}

} // namespace

namespace {

// A window that records what the base hands it and never shows itself.
class BareWindow : public Window {
public:
    BareWindow() : Window(3009, 3005, L"Bare", nullptr)
    {
        // Known frame sizes, from which the layout test works out its expected client rectangle.
        m_borderWidth = 3;
        m_captionHeight = 20;
    }
    bool Make() { return CreateIndirect(&m_template, nullptr); }
    // Each hook adds one character, so the string keeps the order of calls: P for content, F for a
    // redraw of all frame parts, f for some of them, < and > around a client resize.
    void RurorContent() override { calls.push_back('P'); }
    bool PaintsFrameActive() override { return true; }
    void RedrawFrame(int parts) override { calls.push_back(parts == kAllParts ? 'F' : 'f'); }
    void OnClientResizing(const plat::RECT& r) override
    {
        calls.push_back('<');
        client = r;
    }
    void OnClientResized(const plat::RECT&) override { calls.push_back('>'); }
    std::string calls;
    plat::RECT client {};
};

// Records the foreground lock time-out at the moment the window is activated.
struct ActivationProbe {
    // A window procedure is a plain function without an object, so the probe's state is static and
    // serves one window at a time.
    static inline plat::WNDPROC original = nullptr;
    static inline std::vector<plat::DWORD> lockAtActivation;
    static plat::LRESULT Proc(plat::HWND hwnd, plat::UINT message, plat::WPARAM w, plat::LPARAM l)
    {
        // The low word of wParam is 0 when the window loses activation; the high word holds the
        // minimised state and is masked off.
        if (message == plat::WM_ACTIVATE && (w & 0xFFFF) != 0) {
            // Starts at 1, so a failed query cannot pass for a lifted lock, which reads 0.
            plat::DWORD timeout = 1;
            plat::SystemParametersInfoW(plat::SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout, 0);
            lockAtActivation.push_back(timeout);
        }
        // Everything goes on to the window's own procedure, so the probe watches without changing
        // behaviour.
        return plat::CallWindowProcW(original, hwnd, message, w, l);
    }
};

// The lock is 0 while the window takes the front and comes back after; an Alt already held
// down gets no press of its own; a later show runs none of this.
TEST_F(ToolkitDialog, FirstShowLiftsTheForegroundLockAndPressesAltOnlyWhenItIsUp)
{
    for (bool altHeld : { false, true }) {
        SCOPED_TRACE(altHeld ? "Alt held" : "Alt up");
        plat::ui::ScreenConfig screen;
        screen.foregroundLockTimeout = 200000;
        plat::ui::ConfigureScreen(screen);
        if (altHeld) {
            plat::ui::Key(plat::VK_MENU, true);
        }
        // Read after Alt has been pressed in the held case, so it holds both the down bit and the
        // toggle bit to compare with.
        const plat::SHORT altBefore = plat::GetKeyState(plat::VK_MENU);
        BareWindow window;
        window.SetForegroundOnFirstShow(true);
        ASSERT_TRUE(window.Make());
        ActivationProbe::lockAtActivation.clear();
        // Has to come after Make, which creates the handle, and before Show, which activates the
        // window. The returned procedure is the one the probe passes messages on to.
        ActivationProbe::original = reinterpret_cast<plat::WNDPROC>(plat::SetWindowLongPtrW(
            window.m_hWnd, plat::GWLP_WNDPROC, reinterpret_cast<plat::LONG_PTR>(&ActivationProbe::Proc)));
        window.Show(true);
        ASSERT_FALSE(ActivationProbe::lockAtActivation.empty()) << "never activated";
        EXPECT_EQ(ActivationProbe::lockAtActivation.front(), 0u);
        plat::DWORD timeout = 0;
        plat::SystemParametersInfoW(plat::SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout, 0);
        EXPECT_EQ(timeout, 200000u);
        if (altHeld) {
            // The whole state is compared: a further press would flip the toggle bit and a release
            // would clear the down bit.
            EXPECT_EQ(plat::GetKeyState(plat::VK_MENU), altBefore) << "a held Alt was pressed again";
        } else {
            EXPECT_EQ(plat::GetKeyState(plat::VK_MENU) & 0x8000, 0);
            EXPECT_NE(plat::GetKeyState(plat::VK_MENU) & 1, altBefore & 1) << "no Alt press and release";
        }
        // Hidden and shown again, because the foreground steps belong to the first show only; Alt
        // has to read the same after the second one.
        window.Show(false);
        const plat::SHORT afterFirst = plat::GetKeyState(plat::VK_MENU);
        ActivationProbe::lockAtActivation.clear();
        window.Show(true);
        EXPECT_EQ(plat::GetKeyState(plat::VK_MENU), afterFirst) << "a later show pressed Alt";
        window.DestroyWindow();
        if (altHeld) {
            // Releases the Alt this pass pressed, so that it does not stay down for later tests.
            plat::ui::Key(plat::VK_MENU, false);
        }
        plat::ui::PumpUntilIdle();
    }
}

TEST_F(ToolkitDialog, WindowStaysHiddenUntilItShowsItselfAndOnlyASizeChangeLaysOut)
{
    BareWindow window;
    ASSERT_TRUE(window.Make());
    plat::HWND hwnd = window.m_hWnd;
    plat::ShowWindow(hwnd, plat::SW_SHOW);
    // The second way to show a window from outside, by a position flag. Neither may make it
    // visible before its own Show has run.
    plat::SetWindowPos(hwnd, nullptr, 10, 10, 200, 100, plat::SWP_SHOWWINDOW | plat::SWP_NOZORDER);
    EXPECT_FALSE(plat::IsWindowVisible(hwnd)) << "shown from outside before the window showed itself";

    // Drops what creation and the earlier positioning logged, so the next check sees the move
    // alone.
    window.calls.clear();
    plat::SetWindowPos(hwnd, nullptr, 40, 50, 0, 0, plat::SWP_NOSIZE | plat::SWP_NOZORDER);
    EXPECT_EQ(window.calls.find_first_of("<>"), std::string::npos) << "a move alone lays nothing out: " << window.calls;
    window.calls.clear();
    plat::SetWindowPos(hwnd, nullptr, 40, 50, 300, 120, plat::SWP_NOZORDER);
    // The three calls must follow each other directly: the client area is announced, the whole
    // frame is redrawn, then the resize is reported as done.
    EXPECT_NE(window.calls.find("<F>"), std::string::npos) << window.calls;
    // Screen coordinates for a window at 40,50 of 300 by 120 with border 3 and caption 20: left 40
    // + 3, top 50 + 3 + 20, right 340 - 3, bottom 170 - 3.
    EXPECT_EQ(window.client.left, 43);
    EXPECT_EQ(window.client.top, 73);
    EXPECT_EQ(window.client.right, 337);
    EXPECT_EQ(window.client.bottom, 167);

    window.Show(true);
    EXPECT_TRUE(plat::IsWindowVisible(hwnd));
    window.DestroyWindow();
}

} // namespace

namespace {

// Enter clicks the focused button once and goes no further; a pointer that moves by at most
// 2 pixels keeps the keyboard mode and one of 3 pixels ends it; disabling the focused button
// hands the focus on as the Right key does.
TEST_F(ToolkitDialog, ButtonKeysPointerMovesAndDisablingTheFocusedOne)
{
    sample->okCallback.answer = 1; // a veto keeps the dialog open
    RunModal(*sample->dialog, [&] {
        PumpModal();
        // Button 0 is OK. The cast reaches the component type in order to get at its control.
        auto* okButton = dynamic_cast<PushButtonComponent*>(sample->dialog->GetButton(0));
        ASSERT_NE(okButton, nullptr);
        PushButtonControl* ok = okButton->GetControl();
        ASSERT_EQ(plat::GetFocus(), ok->m_hWnd);
        plat::ui::PressKey(plat::VK_RETURN);
        PumpModal();
        // One call for one press; a second call or a cancel would mean that the key was handled
        // again further up.
        EXPECT_EQ(sample->okCallback.calls, 1);
        EXPECT_EQ(sample->cancelCallback.calls, 0);

        CNavigationManager* navigation = sample->dialog->NavigationManager();
        const plat::POINT on = CentreOf(ok->m_hWnd);
        // The pointer is placed before the key is pressed, so this move cannot end the keyboard
        // mode that the key turns on.
        plat::ui::MouseMove(on);
        PumpModal();
        plat::ui::PressKey(plat::VK_SHIFT); // any key turns the keyboard mode on
        PumpModal();
        ASSERT_TRUE(navigation->IsKeyboardMode());
        // Both axes are added up: 1 + 1 and 2 + 0 make 2 and keep the mode, 2 + 1 makes 3 and ends
        // it. The larger axis alone would give 2 for the last move and would not tell it apart.
        struct Move {
            int dx, dy;
            bool keyboardMode;
        } moves[] = { { 1, 1, true }, { -2, 0, true }, { 2, 1, false } };
        plat::POINT at = on;
        for (const Move& m : moves) {
            // Each step starts from the point the previous one reached, not from the button's
            // centre.
            at = plat::POINT { at.x + m.dx, at.y + m.dy };
            plat::ui::MouseMove(at);
            PumpModal();
            EXPECT_EQ(navigation->IsKeyboardMode(), m.keyboardMode) << m.dx << "," << m.dy;
        }

        // Disabling hands the focus on only from the button that has it, so OK is given the focus
        // first.
        plat::SetFocus(ok->m_hWnd);
        ok->SetEnabled(false);
        PumpModal();
        EXPECT_EQ(plat::GetDlgCtrlID(plat::GetFocus()), plat::IDCANCEL) << "Right from OK is Cancel";
        sample->okCallback.answer = 0;
        sample->dialog->OnCancelRequest();
    });
    // Still the single call from Enter: neither disabling OK nor the cancel request ran its
    // callback.
    EXPECT_EQ(sample->okCallback.calls, 1);
}

} // namespace
