// The about box and the user-name prompt opened through the window factories and driven by
// injected input inside their modal loops.
#include "SampleDialog.h"
#include "ScriptedModal.h"
#include "ToolkitTestSupport.h"

#include "toolkit/factory/WindowFactory.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/Metrics.h"
#include "toolkit/windows/UserAuthenticationDialog.h"

#include "plat/mfc/AfxWnd.h"

#include <functional>
#include <memory>
#include <string>

namespace qelan {
namespace {

using test::ToolkitTest;

using uitestkit::RunScripted;

// Tests build a dialog through its factory and hand RunScripted two functions: one that blocks in
// the modal loop, and one that types, clicks or posts messages meanwhile. The about box asks
// CountingCallback before it closes; an answer of 0 lets it close, 1 keeps it open. The name
// prompt has no callback: scripts find it as the active window through Prompt, and its answer is
// read from the object the factory returns once the loop has ended. Graphical resources are shared
// between dialogs, so loops over several cases release them after each round.
class CountingCallback : public ItemsActionCallback {
public:
    // Every call counts, vetoed or not. With vetoes at 1 the first call lowers it to 0 and answers
    // 1, the second answers 0, so calls ends at 2.
    int Execute(IStatefulWidget<ItemList>*, ActionEvent* event) override
    {
        ++calls;
        dialog = event->dialog;
        return vetoes > 0 ? (--vetoes, 1) : 0;
    }
    int calls { 0 };
    // How many of the coming calls still answer 1; at 0 the next call lets the dialog close.
    int vetoes { 0 };
    // Taken from the latest event and not owned; it is only compared as a pointer, while the
    // dialog still exists.
    IDialog* dialog { nullptr };
};

class ToolkitAboutDialog : public ToolkitTest {
protected:
    // Covers the tests that do not release by themselves. After those that release at the end of
    // each round this is a second release in a row, so releasing must bear having nothing left to
    // free.
    void TearDown() override
    {
        ReleaseGraphicalResources();
        ToolkitTest::TearDown();
    }
    // The point is in screen coordinates, as GetWindowRect gives them, not relative to the window.
    static plat::POINT Centre(plat::HWND window)
    {
        plat::RECT r {};
        plat::GetWindowRect(window, &r);
        return plat::POINT { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
    }
};

// Two <BR> marks make three lines, the count the body test expects for this text.
const wchar_t kAboutText[] = L"<B>QX-2 Series</B><BR>Printing preferences, version 1.0<BR>"
                             L"Settings of the wide-format printers of this driver.";

// Each kind of input gets a dialog of its own, because the first one that works ends the modal
// loop.
TEST_F(ToolkitAboutDialog, AnyKeyOrButtonClosesWithResultZero)
{
    // The input gets the about box's window; the plain key case ignores it, since an injected key
    // goes to whatever has the focus.
    struct Case {
        const char* name;
        std::function<void(plat::HWND)> input;
    } cases[] = {
        { "key", [](plat::HWND) { plat::ui::PressKey('A'); } },
        { "system key", [](plat::HWND w) { plat::PostMessageW(w, plat::WM_SYSKEYDOWN, 'X', 0); } },
        { "left button", [](plat::HWND w) { plat::ui::Click(Centre(w)); } },
        { "right button", [](plat::HWND w) { plat::ui::Click(Centre(w), plat::ui::Button::Right); } },
        { "middle button", [](plat::HWND w) { plat::PostMessageW(w, plat::WM_MBUTTONDOWN, 0, 0); } },
        { "button on the frame", [](plat::HWND w) { plat::PostMessageW(w, plat::WM_NCLBUTTONDOWN, 2, 0); } },
    };
    for (const Case& c : cases) {
        CountingCallback ok;
        IAboutDialog* about = CreateAboutDialog(112, kAboutText, L"About", &ok, nullptr, nullptr);
        ASSERT_NE(about, nullptr);
        bool open = false;
        int result = RunScripted([&] { return about->ShowModal(); },
                                 [&] {
                                     // The factory hands out an interface; the dynamic_cast
                                     // crosses over to the window base of the same object to reach
                                     // its handle.
                                     auto* window = dynamic_cast<plat::mfc::CWnd*>(about);
                                     // Read before the input, as the window is expected to be gone
                                     // after it.
                                     open = plat::IsWindowVisible(window->m_hWnd);
                                     c.input(window->m_hWnd);
                                     // Some cases only post their message, so nothing has happened
                                     // until the queue is pumped here.
                                     test::PumpModal();
                                 });
        EXPECT_TRUE(open) << c.name;
        EXPECT_EQ(result, 0) << c.name;
        // Exactly one call: closing must not ask the callback a second time.
        EXPECT_EQ(ok.calls, 1) << c.name;
        EXPECT_EQ(ok.dialog, static_cast<IDialog*>(about)) << c.name;
        // The object outlives its modal loop and belongs to the test, which compares its address
        // above before giving it up here.
        DestroyDialog(about);
        ReleaseGraphicalResources();
    }
}

// The first key is vetoed and the second accepted, which shows that a refused close leaves the box
// able to take more input.
TEST_F(ToolkitAboutDialog, OkCallbackMayKeepItOpen)
{
    CountingCallback ok;
    ok.vetoes = 1;
    IAboutDialog* about = CreateAboutDialog(112, kAboutText, L"About", &ok, nullptr, nullptr);
    bool stillOpen = false;
    int result = RunScripted([&] { return about->ShowModal(); },
                             [&] {
                                 plat::ui::PressKey(plat::VK_SPACE);
                                 test::PumpModal();
                                 // Sampled between the two keys; after Return the window is closed
                                 // and could not show this any more.
                                 stillOpen = plat::IsWindowVisible(dynamic_cast<plat::mfc::CWnd*>(about)->m_hWnd);
                                 plat::ui::PressKey(plat::VK_RETURN);
                                 test::PumpModal();
                             });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ok.calls, 2);
    DestroyDialog(about);
}

// The body box holds 160 / 13 = 12 lines at 96 dpi; more text is cut, a title and the picture
// always show. Goldens at 96 and 144 dpi.
TEST_F(ToolkitAboutDialog, BodyShowsTheLinesThatFitAndMatchesGoldens)
{
    // One title and twenty components make 21 lines, so with 12 shown the last nine are cut.
    std::wstring many = L"<B>Licences</B>";
    for (int i = 1; i <= 20; ++i)
        many += L"<BR>Component " + std::to_wstring(i);
    // A null golden skips the picture comparison and leaves only the size and line checks.
    struct Case {
        int dpi;
        const wchar_t* text;
        int lines;
        const char* golden;
    } cases[] = {
        { 96, kAboutText, 3, "about_96" },
        { 96, many.c_str(), 12, nullptr },
        { 144, kAboutText, 3, "about_144" },
    };
    for (const Case& c : cases) {
        // Set before the dialog is created, so that it is built for this resolution. The expected
        // sizes go through ScaleX and ScaleY too: a width of 522 becomes 783 at 144 dpi.
        test::UseScreenDpi(c.dpi);
        IAboutDialog* about = CreateAboutDialog(112, c.text, L"About QX-2 Series", nullptr, nullptr, nullptr);
        auto* dialog = dynamic_cast<AboutDialog*>(about);
        RunScripted([&] { return about->ShowModal(); },
                    [&] {
                        // Lets the window paint before its drawn lines are counted and its picture
                        // is taken.
                        test::PumpModal();
                        plat::RECT r {};
                        plat::GetWindowRect(dialog->m_hWnd, &r);
                        EXPECT_EQ(r.right - r.left, ScaleX(522));
                        EXPECT_EQ(r.bottom - r.top, ScaleY(291));
                        EXPECT_EQ(dialog->DrawnLineCount(), c.lines) << c.dpi;
                        if (c.golden)
                            test::ExpectGoldens(dialog->m_hWnd, m_root.tmp().string(), c.golden);
                        // Ends the modal loop from inside the script; without it ShowModal would
                        // go on waiting for input.
                        about->Close();
                    });
        DestroyDialog(about);
        ReleaseGraphicalResources();
    }
    // The last round ran at 144 dpi. Screen, dpi and metrics are shared state, so they are put
    // back for the tests that follow.
    plat::ui::ConfigureScreen(plat::ui::ScreenConfig {});
    ResetScreenDpi();
    InitializeMetrics(4);
}

// User-name prompt.

UserAuthenticationDialog* Prompt()
{
    // FromHandlePermanent finds only windows that already have an object and makes no temporary
    // one. The result is null when the active window has no such object or is of another class,
    // which callers can use to check that the prompt is open.
    return dynamic_cast<UserAuthenticationDialog*>(plat::mfc::CWnd::FromHandlePermanent(plat::GetActiveWindow()));
}

// With `clear` the text replaces what the edit held; without it the text goes in at the caret. An
// empty text with `clear` just leaves the edit empty.
void TypeIntoEdit(const std::wstring& text, bool clear)
{
    plat::HWND edit = plat::GetDlgItem(Prompt()->m_hWnd, UserAuthenticationDialog::kEdit);
    // Injected typing goes to the focused window, so the edit must have the focus first.
    plat::SetFocus(edit);
    if (clear)
        plat::SetWindowTextW(edit, L"");
    plat::ui::TypeText(text);
    test::PumpModal();
}

TEST_F(ToolkitAboutDialog, UserNamePromptAnswersAsTyped)
{
    // Both helpers return a function instead of acting at once: the table is built before any
    // prompt exists, so Prompt() may only be called when the script runs the case's ending.
    auto key = [](int vk) { return [vk] { plat::ui::PressKey(vk); }; };
    auto button = [](int id) { return [id] { plat::ui::ClickControl(Prompt()->m_hWnd, id); }; };
    // Each case types `typed` into the emptied edit (nothing when null), then ends the prompt.
    struct Case {
        const char* name;
        const wchar_t* typed;
        std::function<void()> end;
        // The name expected afterwards; cancelling, or OK on an empty edit, gives back the opening
        // name Anna.
        std::wstring user;
        // True when the accepted name differs from Anna, letter case included: "anna" counts as a
        // change.
        bool changed;
    } cases[] = {
        { "Escape", nullptr, key(plat::VK_ESCAPE), L"Anna", false },
        { "typed and Enter", L"Bernd", key(plat::VK_RETURN), L"Bernd", true },
        { "letter case only", L"anna", key(plat::VK_RETURN), L"anna", true },
        { "Escape after edits", L"Carl", key(plat::VK_ESCAPE), L"Anna", false },
        { "empty edit and OK", L"", button(plat::IDOK), L"Anna", false },
        { "Cancel button after edits", L"Dora", button(plat::IDCANCEL), L"Anna", false },
        { "reset to the default and Enter", nullptr,
            [] {
                UserAuthenticationDialog* d = Prompt();
                EXPECT_TRUE(d->IsResetShown()) << "Anna is not the default";
                plat::ui::ClickControl(d->m_hWnd, UserAuthenticationDialog::kReset);
                // The click must be handled before the button can be seen to hide; Enter then
                // accepts the default name the reset put in.
                test::PumpModal();
                EXPECT_FALSE(d->IsResetShown());
                plat::ui::PressKey(plat::VK_RETURN);
            },
            L"Guest", true },
    };
    for (const Case& c : cases) {
        // Set in every round, since the release at the end of the round before dropped the shared
        // resources.
        CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
        // Here the factory itself runs the modal loop, so it returns only after the prompt has
        // closed, with an object that can still be asked for the answer.
        IUserAuthenticationDialog* result = RunScripted(
            [] { return CreateUserAuthenticationDialog(L"User name", L"Anna", L"Guest", plat::POINT { 700, 300 }); },
            [&] {
                ASSERT_NE(Prompt(), nullptr) << c.name;
                if (c.typed)
                    TypeIntoEdit(c.typed, true);
                c.end();
                test::PumpModal();
            });
        ASSERT_NE(result, nullptr) << c.name;
        EXPECT_EQ(result->GetUserName(), c.user) << c.name;
        EXPECT_EQ(result->IsUserNameChanged(), c.changed) << c.name;
        DestroyUserAuthenticationDialog(result);
        ReleaseGraphicalResources();
    }
    // Destroying null must be harmless.
    DestroyUserAuthenticationDialog(nullptr);
}

// Visibility does not simply follow the text: a differing name shows the button, but typing the
// default again does not hide it.
TEST_F(ToolkitAboutDialog, ResetButtonShowsForAnotherNameAndStaysUntilClicked)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    IUserAuthenticationDialog* result = RunScripted(
        [] { return CreateUserAuthenticationDialog(L"User name", L"Guest", L"Guest", plat::POINT { 700, 300 }); },
        [&] {
            UserAuthenticationDialog* d = Prompt();
            ASSERT_NE(d, nullptr);
            // One handle serves the whole script, because the button is hidden and shown, not
            // destroyed and created again.
            plat::HWND reset = plat::GetDlgItem(d->m_hWnd, UserAuthenticationDialog::kReset);
            EXPECT_FALSE(plat::IsWindowVisible(reset)) << "the default name needs no reset";
            TypeIntoEdit(L"Eva", true);
            EXPECT_TRUE(plat::IsWindowVisible(reset));
            TypeIntoEdit(L"Guest", true);
            EXPECT_TRUE(plat::IsWindowVisible(reset)) << "shown until clicked";
            plat::ui::ClickControl(d->m_hWnd, UserAuthenticationDialog::kReset);
            test::PumpModal();
            EXPECT_FALSE(plat::IsWindowVisible(reset));
            plat::ui::PressKey(plat::VK_ESCAPE);
        });
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetUserName(), L"Guest");
    EXPECT_FALSE(result->IsUserNameChanged());
    DestroyUserAuthenticationDialog(result);
}

// The short form puts the right edge 100 pixels left of the anchor, so the whole top edge is in
// the edge colour; an explicit placement under the anchor marks the part right of it.
TEST_F(ToolkitAboutDialog, PromptPlacementAndTopEdgeMark)
{
    CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    const plat::COLORREF edge = plat::RGB(0, 43, 95), mark = plat::RGB(196, 196, 98);
    IUserAuthenticationDialog* result = RunScripted(
        [] { return CreateUserAuthenticationDialog(L"User name", L"Anna", L"Guest", plat::POINT { 700, 300 }); },
        [&] {
            UserAuthenticationDialog* d = Prompt();
            ASSERT_NE(d, nullptr);
            plat::RECT r {};
            plat::GetWindowRect(d->m_hWnd, &r);
            // The anchor's x of 700 less 100 gives 600; the top stays at the anchor's 300.
            EXPECT_EQ(r.right, 600);
            EXPECT_EQ(r.top, 300);
            std::vector<plat::COLORREF> top = d->TopEdgeColours();
            // One colour for each pixel column of the window, which lets columns be compared by
            // index below.
            ASSERT_EQ(static_cast<int>(top.size()), r.right - r.left);
            for (std::size_t c = 1; c < top.size(); ++c)
                ASSERT_EQ(top[c], edge) << c;
            std::string png = (m_root.tmp() / "prompt.png").string();
            ASSERT_TRUE(qelan::test::SaveCheckedWindowPng(d->m_hWnd, png));
            // The saved picture is checked as well, so the colours the dialog reports are also
            // those on the screen.
            EXPECT_EQ(test::PixelOf(png, 10, 0), test::Hex(edge));
            EXPECT_EQ(test::PixelOf(png, 0, 10), test::Hex(edge));
            plat::ui::PressKey(plat::VK_ESCAPE);
        });
    DestroyUserAuthenticationDialog(result);

    result = RunScripted(
        [] {
            // The long form takes its own button captions and two points: the anchor at 500, then
            // the window's top right corner at 600.
            return CreateUserAuthenticationDialog(L"Benutzer", L"Anna", L"Guest", L"Weiter", L"Abbrechen",
                                                  plat::POINT { 500, 200 }, plat::POINT { 600, 200 });
        },
        [&] {
            UserAuthenticationDialog* d = Prompt();
            ASSERT_NE(d, nullptr);
            plat::RECT r {};
            plat::GetWindowRect(d->m_hWnd, &r);
            EXPECT_EQ(r.right, 600);
            std::vector<plat::COLORREF> top = d->TopEdgeColours();
            // Turns the anchor's screen x into a column of the window: with a left edge at 300 it
            // would be column 200.
            int anchor = 500 - r.left;
            // Keeps the index one column to the left valid. The colours are compared on both sides
            // of the anchor, not in its own column.
            ASSERT_GT(anchor, 2);
            EXPECT_EQ(top[anchor - 1], edge);
            EXPECT_EQ(top[anchor + 1], mark);
            EXPECT_EQ(plat::ui::DumpTree(d->m_hWnd).find("Weiter") != std::string::npos, true);
            test::ExpectGoldens(d->m_hWnd, m_root.tmp().string(), "user_name_96");
            plat::ui::PressKey(plat::VK_ESCAPE);
        });
    DestroyUserAuthenticationDialog(result);
}

} // namespace
} // namespace qelan
