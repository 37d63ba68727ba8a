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

// Runs `script` once inside the dialog's modal loop.
std::function<void()> g_script;
void Tick(plat::HWND, plat::UINT, plat::UINT_PTR id, plat::DWORD)
{
    plat::KillTimer(nullptr, id);
    auto script = std::move(g_script);
    g_script = nullptr;
    if (script)
        script();
}

int RunModal(ISettingsDialog& dialog, std::function<void()> script)
{
    g_script = std::move(script);
    plat::SetTimer(nullptr, 0, 10, Tick);
    plat::ui::AdvanceClock(10);
    return dialog.ShowModal();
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

TEST_F(ToolkitDialog, RendersHeadless)
{
    std::string png;
    int result = RunModal(*dialog, [&] {
        PumpModal();
        png = Png("dialog.png");
        plat::ui::DumpTree(Window());
        dialog->OnCancelRequest();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(plat::test::RunShell("pngcheck -q '" + png + "' >/dev/null"), 0);
    std::printf("%s\n", png.c_str());
    plat::test::RunShell("cp '" + png + "' /tmp/e2_dialog.png");
}

} // namespace
