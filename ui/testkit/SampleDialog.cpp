/*
 * Builds a settings dialog whose components report to recorder callbacks in the same struct, and
 * runs test scripts inside modal loops. RunModalWith parks the script and the window in two
 * globals, arms a timer and calls show, whose loop dispatches Tick. Tick takes both into locals
 * before it runs the script, so a script may start a modal run of its own.
 */
#include "SampleDialog.h"

#include "toolkit/components/Panes.h"
#include "toolkit/factory/ComponentFactory.h"

#include "plat/UiDriver.h"
#include "plat/mfc/AfxWnd.h"

namespace plat::mfc {
// Declared by hand, so a change of its parameter types shows up only when linking.
bool WalkPreTranslate(MSG* message);
}

namespace qelan::test {

namespace {

// The id doubles as the 16-bit second argument and is cut there: 65537 would become 1.
Item Entry(int id, const wchar_t* text, bool selected)
{
    return Item(id, static_cast<std::uint16_t>(id), text, selected);
}

std::function<void()> g_script;
Window* g_dialog = nullptr;

void Tick(plat::HWND, plat::UINT, plat::UINT_PTR id, plat::DWORD)
{
    // Timers repeat, so this one ends first; otherwise a script that pumps messages would enter
    // Tick again.
    plat::KillTimer(nullptr, id);
    auto script = std::move(g_script);
    Window* dialog = g_dialog;
    // A moved-from function may still hold something, and a nested run stores its own script here,
    // so this is cleared before the call.
    g_script = nullptr;
    if (script)
        script();
    // The script may have closed or destroyed the window. IsEnding keeps a result it chose from
    // being replaced with 2.
    if (dialog && dialog->m_hWnd && plat::IsWindow(dialog->m_hWnd) && !dialog->IsEnding())
        dialog->EndDialog(2);
}

} // namespace

SampleDialog::SampleDialog()
{
    // Callbacks are passed as addresses of this struct's members, so a SampleDialog must stay
    // where it was built.
    dialog = std::make_unique<StackedSettingsDialog>(
        0, 0, L"Print quality", 3100, L"Print quality", plat::RECT {}, plat::RECT {}, nullptr, true);
    IPane* content = dialog->GetPane(7);
    CreateHeaderDialogComponent(content, 101, 1)->SetLabel(L"Quality settings", false);
    CreateGroupHeaderDialogComponent(content, 101, 2)->SetLabel(L"Toner", false);
    CreateStaticTextDialogComponent(content, 101, 3, L"Economode saves toner; drafts print lighter.", 2);
    check = CreateCheckBoxDialogComponent(content, 101, 4, &checkCallback);
    check->SetItems({ Entry(0, L"Economode", false), Entry(1, L"Economode", true) });
    check->SetLabel(L"Saving", false);
    check->SetInfoText(L"Uses less toner.");
    illustrated = CreateCheckBoxWithIllustrationDialogComponent(content, 101, 5, &illustratedCallback);
    illustrated->SetItems({ Entry(0, L"Mirror image", true), Entry(1, L"Mirror image", false) });
    illustrated->SetIllustration({ 3100 });
    // Both radio buttons share one callback, so its calls hold the changes of either, in order.
    radioFast = CreateRadioButtonDialogComponent(content, 101, 6, &radioCallback);
    radioFast->SetItems({ Entry(10, L"Fast", true) });
    radioFast->SetLabel(L"Mode", false);
    radioBest = CreateRadioButtonDialogComponent(content, 101, 7, &radioCallback);
    radioBest->SetItems({ Entry(11, L"Best", false) });
    CreateButtonDialogComponent(content, 101, 8, &buttonCallback)->SetItems({ Entry(0, L"Advanced...", false) });
    alert = CreateAlertAreaDialogComponent(
        content, 101, 9, Item(0, 3100, L"<B>Note:</B> economode changes the output.<BR>Check a print."));
    dialog->SetButtonBarVisible(true);
    dialog->AddButton(0, &okCallback, 94);
    dialog->AddButton(1, &cancelCallback, 95);
    dialog->GetButton(0)->SetItem(Item(0, 0, L"OK"));
    dialog->GetButton(1)->SetItem(Item(0, 0, L"Cancel"));
}

void PumpModal()
{
    // Stops once a round finds neither a queued message nor idle work. The 100 rounds bound the
    // alternation of the two, not the inner loop, which runs until the queue is empty.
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

int RunModalWith(Window& window, std::function<int()> show, std::function<void()> script)
{
    g_dialog = &window;
    g_script = std::move(script);
    plat::UINT_PTR timer = plat::SetTimer(nullptr, 0, 10, Tick);
    plat::ui::AdvanceClock(10);
    int result = show();
    // Matters when show returned before the timer fired: a later loop must not run this script on
    // a finished window.
    plat::KillTimer(nullptr, timer);
    g_script = nullptr;
    g_dialog = nullptr;
    return result;
}

int RunModal(SettingsDialog& dialog, std::function<void()> script)
{
    return RunModalWith(
        dialog, [&dialog] { return dialog.ShowModal(); }, std::move(script));
}

} // namespace qelan::test
