// A settings dialog built through the factories, run modally on the headless window system:
// its picture, mouse and keyboard input, requests with veto, high contrast.
#include "ToolkitTestSupport.h"

#include "components/Panes.h"
#include "controls/ButtonControls.h"
#include "controls/DialogControls.h"
#include "factory/ComponentFactory.h"
#include "graphics/DoubleBuffer.h"
#include "windows/SettingsDialog.h"

#include "plat/Text.h"

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace plat::mfc {
bool WalkPreTranslate(MSG* message);
}

using namespace qelan;
using namespace qelan::test;

namespace {

// Runs the thread's messages the way the modal loop does (PreTranslateMessage first).
void PumpModal()
{
    for (int round = 0; round < 100; ++round) {
        plat::MSG m;
        bool any = false;
        while (plat::PeekMessageW(&m, nullptr, 0, 0, plat::PM_REMOVE)) {
            any = true;
            if (!plat::mfc::WalkPreTranslate(&m)) {
                plat::TranslateMessage(&m);
                plat::DispatchMessageW(&m);
            }
        }
        if (plat::ui::PumpUntilIdle() == 0 && !any)
            return;
    }
}

// Runs `script` once inside the dialog's modal loop; a dialog the script left open (a failed
// assertion) is ended with 2.
std::function<void()> g_script;
SettingsDialog* g_dialog = nullptr;
void Tick(plat::HWND, plat::UINT, plat::UINT_PTR id, plat::DWORD)
{
    plat::KillTimer(nullptr, id);
    auto script = std::move(g_script);
    SettingsDialog* dialog = g_dialog;
    g_script = nullptr;
    if (script)
        script();
    if (dialog && dialog->m_hWnd && plat::IsWindow(dialog->m_hWnd) && !dialog->IsEnding())
        dialog->EndDialog(2);
}

int RunModal(SettingsDialog& dialog, std::function<void()> script)
{
    g_dialog = &dialog;
    g_script = std::move(script);
    plat::UINT_PTR timer = plat::SetTimer(nullptr, 0, 10, Tick);
    plat::ui::AdvanceClock(10);
    int result = dialog.ShowModal();
    plat::KillTimer(nullptr, timer);
    g_script = nullptr;
    g_dialog = nullptr;
    return result;
}

struct Recorded {
    ItemList oldValue, newValue;
};

class ItemsCallback : public ItemsChangedCallback {
public:
    int Execute(IStatefulWidget<ItemList>*, ChangeEvent<ItemList>* event) override
    {
        calls.push_back({ event->oldValue, event->newValue });
        return answer;
    }
    std::vector<Recorded> calls;
    int answer { 0 };
};

class ActionCallback : public ItemsActionCallback {
public:
    int Execute(IStatefulWidget<ItemList>*, ActionEvent* event) override
    {
        ++calls;
        lastDialog = event->dialog;
        return answer;
    }
    int calls { 0 };
    int answer { 0 };
    IDialog* lastDialog { nullptr };
};

Item Entry(int id, const wchar_t* text, bool selected) { return Item(id, static_cast<std::uint16_t>(id), text, selected); }

// The dialog of these tests: header, group header, texts, two check boxes (one with an
// illustration and an info text), a radio group, a button row, an alert area, OK and Cancel.
class ToolkitDialog : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
        dialog = std::make_unique<StackedSettingsDialog>(0, 0, L"Print quality", 3100, L"Print quality", plat::RECT {},
                                                         plat::RECT {}, nullptr, true);
        IPane* content = dialog->GetPane(7);
        auto* header = CreateHeaderDialogComponent(content, 101, 1);
        header->SetLabel(L"Quality settings", false);
        auto* group = CreateGroupHeaderDialogComponent(content, 101, 2);
        group->SetLabel(L"Toner", false);
        CreateStaticTextDialogComponent(content, 101, 3, L"Economode saves toner; drafts print lighter.", 2);
        check = CreateCheckBoxDialogComponent(content, 101, 4, &checkCallback);
        check->SetItems({ Entry(0, L"Economode", false), Entry(1, L"Economode", true) });
        check->SetLabel(L"Saving", false);
        check->SetInfoText(L"Uses less toner.");
        illustrated = CreateCheckBoxWithIllustrationDialogComponent(content, 101, 5, &illustratedCallback);
        illustrated->SetItems({ Entry(0, L"Mirror image", true), Entry(1, L"Mirror image", false) });
        illustrated->SetIllustration({ 3100 });
        radioFast = CreateRadioButtonDialogComponent(content, 101, 6, &radioCallback);
        radioFast->SetItems({ Entry(10, L"Fast", true) });
        radioFast->SetLabel(L"Mode", false);
        radioBest = CreateRadioButtonDialogComponent(content, 101, 7, &radioCallback);
        radioBest->SetItems({ Entry(11, L"Best", false) });
        auto* button = CreateButtonDialogComponent(content, 101, 8, &buttonCallback);
        button->SetItems({ Entry(0, L"Advanced...", false) });
        alert = CreateAlertAreaDialogComponent(content, 101, 9,
                                               Item(0, 3100, L"<B>Note:</B> economode changes the output.<BR>Check a print."));
        dialog->SetButtonBarVisible(true);
        dialog->AddButton(0, &okCallback, 94);
        dialog->AddButton(1, &cancelCallback, 95);
        dialog->GetButton(0)->SetItem(Item(0, 0, L"OK"));
        dialog->GetButton(1)->SetItem(Item(0, 0, L"Cancel"));
    }
    void TearDown() override
    {
        dialog.reset();
        ToolkitTest::TearDown();
    }
    plat::HWND Window() const { return dialog->m_hWnd; }
    std::string Png(const std::string& name)
    {
        std::string path = (m_root.tmp() / name).string();
        EXPECT_TRUE(plat::ui::SaveWindowPng(Window(), path));
        return path;
    }
    // A point of a control in screen coordinates.
    plat::POINT CentreOf(plat::HWND control)
    {
        plat::RECT r;
        plat::GetWindowRect(control, &r);
        return plat::POINT { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
    }
    plat::POINT LeftOf(plat::HWND control, int dx)
    {
        plat::RECT r;
        plat::GetWindowRect(control, &r);
        return plat::POINT { r.left + dx, (r.top + r.bottom) / 2 };
    }
    CheckBoxControl* CheckControl() { return static_cast<CheckBoxDialogComponent*>(check)->GetControl(); }

    std::unique_ptr<StackedSettingsDialog> dialog;
    ItemsCallback checkCallback, illustratedCallback, radioCallback;
    ActionCallback buttonCallback, okCallback, cancelCallback, closeCallback;
    ICheckBoxDialogComponent* check { nullptr };
    ICheckBoxWithIllustrationDialogComponent* illustrated { nullptr };
    IRadioButtonDialogComponent* radioFast { nullptr };
    IRadioButtonDialogComponent* radioBest { nullptr };
    IAlertAreaDialogComponent* alert { nullptr };
};

plat::HWND Control(plat::HWND dialog, int id)
{
    // Controls sit in the pane windows; search the whole tree.
    std::vector<plat::HWND> todo { dialog };
    while (!todo.empty()) {
        plat::HWND h = todo.back();
        todo.pop_back();
        for (plat::HWND c = plat::GetWindow(h, plat::GW_CHILD); c; c = plat::GetWindow(c, plat::GW_HWNDNEXT)) {
            if (plat::GetDlgCtrlID(c) == id)
                return c;
            todo.push_back(c);
        }
    }
    return nullptr;
}

TEST_F(ToolkitDialog, RendersHeadlessInSkinColours)
{
    std::string png;
    plat::RECT client {};
    int result = RunModal(*dialog, [&] {
        PumpModal();
        png = Png("dialog.png");
        plat::GetClientRect(Window(), &client);
        dialog->OnCancelRequest();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(plat::test::RunShell("pngcheck -q '" + png + "' >/dev/null"), 0);
    // Kind 0: 4-pixel border of element 0, caption strip of 0x80000009, rows on 0x8000000D.
    EXPECT_EQ(PixelOf(png, 1, 200), Hex(0x5F2B00));
    EXPECT_EQ(PixelOf(png, 300, 8), Hex(0x6EDBDB));
    EXPECT_EQ(PixelOf(png, 400, 40), Hex(0xEDF0EF));
    EXPECT_EQ(client.right, 600 - 8); // kind 0 steps the width to 600 for these rows
}

TEST_F(ToolkitDialog, ClicksToggleBoxesAndSelectRadiosWithVeto)
{
    RunModal(*dialog, [&] {
        PumpModal();
        plat::HWND box = Control(Window(), 4 * 256 + 2);
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(CheckControl()->IsChecked());
        plat::ui::Click(LeftOf(box, 5));
        PumpModal();
        ASSERT_EQ(checkCallback.calls.size(), 1u);
        EXPECT_TRUE(checkCallback.calls[0].oldValue.empty());
        ASSERT_EQ(checkCallback.calls[0].newValue.size(), 1u);
        EXPECT_EQ(checkCallback.calls[0].newValue[0].id, 0);
        EXPECT_TRUE(CheckControl()->IsChecked());
        EXPECT_EQ(check->GetValue().size(), 2u); // checked: the whole list

        checkCallback.answer = 1; // veto: the box stays checked
        plat::ui::Click(LeftOf(box, 5));
        PumpModal();
        ASSERT_EQ(checkCallback.calls.size(), 2u);
        EXPECT_EQ(checkCallback.calls[1].oldValue.size(), 1u);
        EXPECT_TRUE(checkCallback.calls[1].newValue.empty());
        EXPECT_TRUE(CheckControl()->IsChecked());
        EXPECT_EQ(check->GetValue().size(), 2u);

        plat::HWND best = Control(Window(), 7 * 256 + 2);
        radioCallback.answer = 1;
        plat::ui::Click(LeftOf(best, 5));
        PumpModal();
        ASSERT_EQ(radioCallback.calls.size(), 1u);
        EXPECT_TRUE(radioCallback.calls[0].oldValue.empty());
        ASSERT_EQ(radioCallback.calls[0].newValue.size(), 1u);
        EXPECT_EQ(radioCallback.calls[0].newValue[0].id, 11);
        EXPECT_TRUE(radioBest->GetValue().empty()); // refused
        radioCallback.answer = 0;
        plat::ui::Click(LeftOf(best, 5));
        PumpModal();
        ASSERT_EQ(radioBest->GetValue().size(), 1u);
        EXPECT_EQ(radioBest->GetValue()[0].id, 11);

        plat::ui::Click(CentreOf(Control(Window(), 8 * 256 + 2)));
        PumpModal();
        EXPECT_EQ(buttonCallback.calls, 1);
        EXPECT_EQ(buttonCallback.lastDialog, static_cast<IDialog*>(static_cast<ISettingsDialog*>(dialog.get())));
        dialog->OnCancelRequest();
    });
}

TEST_F(ToolkitDialog, KeyboardWalksInLayoutOrderWithFocusCues)
{
    std::vector<int> order;
    std::string png;
    RunModal(*dialog, [&] {
        PumpModal();
        order.push_back(plat::GetDlgCtrlID(plat::GetFocus()));
        for (int i = 0; i < 8; ++i) {
            plat::ui::PressKey(plat::VK_TAB);
            PumpModal();
            order.push_back(plat::GetDlgCtrlID(plat::GetFocus()));
        }
        EXPECT_TRUE(dialog->NavigationManager()->IsKeyboardMode());
        png = Png("focus.png");
        dialog->OnCancelRequest();
    });
    const std::vector<int> expected { 1, 2, 4 * 256 + 2, 5 * 256 + 2, 6 * 256 + 2, 7 * 256 + 2, 8 * 256 + 2, 1, 2 };
    EXPECT_EQ(order, expected);
}

TEST_F(ToolkitDialog, RequestsRunTheCallbacksAndAVetoKeepsTheWindow)
{
    dialog->SetCaptionButtonCallback(0, &closeCallback);
    cancelCallback.answer = 1;
    closeCallback.answer = 1;
    int result = RunModal(*dialog, [&] {
        PumpModal();
        // Enter and Escape end nothing; Escape is the close request, vetoed here.
        plat::SetFocus(Control(Window(), 4 * 256 + 2));
        plat::ui::PressKey(plat::VK_ESCAPE);
        PumpModal();
        EXPECT_EQ(closeCallback.calls, 1);
        plat::SetFocus(Control(Window(), 6 * 256 + 2));
        plat::ui::PressKey(plat::VK_RETURN);
        PumpModal();
        EXPECT_TRUE(plat::IsWindow(Window()));
        EXPECT_EQ(okCallback.calls, 0);
        // Cancel button, vetoed.
        plat::ui::Click(CentreOf(Control(Window(), 2)));
        PumpModal();
        EXPECT_EQ(cancelCallback.calls, 1);
        // Alt+F4 is a cancel request too.
        plat::ui::Key(plat::VK_MENU, true);
        plat::ui::PressKey(plat::VK_F4);
        plat::ui::Key(plat::VK_MENU, false);
        PumpModal();
        EXPECT_EQ(cancelCallback.calls, 2);
        EXPECT_TRUE(plat::IsWindow(Window()));
        // Accepted: Cancel ends the dialog with 1.
        cancelCallback.answer = 0;
        plat::ui::Click(CentreOf(Control(Window(), 2)));
        PumpModal();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(cancelCallback.calls, 3);
}

TEST_F(ToolkitDialog, OkEndsWithZeroUnlessVetoed)
{
    okCallback.answer = 1;
    int result = RunModal(*dialog, [&] {
        PumpModal();
        plat::ui::Click(CentreOf(Control(Window(), 1)));
        PumpModal();
        EXPECT_TRUE(plat::IsWindow(Window()));
        okCallback.answer = 0;
        plat::ui::Click(CentreOf(Control(Window(), 1)));
        PumpModal();
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(okCallback.calls, 2);
}

TEST_F(ToolkitDialog, HighContrastRepaintsInSystemColours)
{
    std::string on, off;
    RunModal(*dialog, [&] {
        PumpModal();
        plat::ui::ScreenConfig screen;
        screen.highContrast = true;
        plat::ui::ConfigureScreen(screen);
        PumpModal();
        on = Png("contrast.png");
        plat::ui::ConfigureScreen(plat::ui::ScreenConfig {});
        PumpModal();
        off = Png("skin.png");
        dialog->OnCancelRequest();
    });
    plat::ui::ScreenConfig screen;
    screen.highContrast = true;
    plat::ui::ConfigureScreen(screen);
    // Caption: 0x80000009 is a static background (window colour); border: element 0, active
    // form of the main-frame border (window frame); rows: 0x8000000D (window).
    std::string caption = Hex(plat::GetSysColor(plat::COLOR_WINDOW));
    std::string border = Hex(plat::GetSysColor(plat::COLOR_WINDOWFRAME));
    plat::ui::ConfigureScreen(plat::ui::ScreenConfig {});
    EXPECT_EQ(PixelOf(on, 300, 8), caption);
    EXPECT_EQ(PixelOf(on, 1, 200), border);
    EXPECT_EQ(PixelOf(on, 400, 40), caption);
    EXPECT_EQ(PixelOf(off, 300, 8), Hex(0x6EDBDB));
    EXPECT_EQ(PixelOf(off, 400, 40), Hex(0xEDF0EF));
}

TEST_F(ToolkitDialog, CloseFromAnotherThreadWaitsForInitialisation)
{
    std::thread closer([this] { dialog->Close(); }); // blocks until the dialog exists
    int result = RunModal(*dialog, [] { PumpModal(); });
    closer.join();
    EXPECT_EQ(result, 1); // WM_CLOSE: the dialog's cancel

}

TEST_F(ToolkitDialog, ClosingAChildReenablesItsParent)
{
    RunModal(*dialog, [&] {
        PumpModal();
        StackedSettingsDialog child(1, 0, L"Child", 3100, L"Child", plat::RECT {}, plat::RECT { 100, 100, 200, 200 },
                                    dialog.get(), true);
        EXPECT_EQ(dialog->ChildWindow(), &child);
        int childResult = RunModal(child, [&] {
            PumpModal();
            EXPECT_FALSE(plat::IsWindowEnabled(Window()));
            dialog->EnableWindowChain(true); // the child is enabled instead
            EXPECT_FALSE(plat::IsWindowEnabled(Window()));
            child.OnCancelRequest();
        });
        EXPECT_EQ(childResult, 1);
        EXPECT_TRUE(plat::IsWindowEnabled(Window()));
        EXPECT_EQ(dialog->ChildWindow(), nullptr);
        dialog->OnCancelRequest();
    });
}

} // namespace
