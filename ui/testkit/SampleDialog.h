#pragma once
// The settings dialog the tests and the X11 probe show: header, group header, text, two check
// boxes (one with an illustration, one with an info text), a radio group, a button row, an
// alert area with formatted text, OK and Cancel.
#include "toolkit/components/DialogComponent.h"
#include "toolkit/windows/SettingsDialog.h"

#include <memory>
#include <vector>

namespace qelan::test {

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
    int Execute(IStatefulWidget<ItemList>* widget, ActionEvent* event) override
    {
        ++calls;
        lastDialog = event->dialog;
        lastWidget = widget;
        lastEvent = *event;
        return answer;
    }
    int calls { 0 };
    int answer { 0 };
    IDialog* lastDialog { nullptr };
    IStatefulWidget<ItemList>* lastWidget { nullptr };
    ActionEvent lastEvent;
};

struct SampleDialog {
    SampleDialog();
    std::unique_ptr<StackedSettingsDialog> dialog;
    ItemsCallback checkCallback, illustratedCallback, radioCallback;
    ActionCallback buttonCallback, okCallback, cancelCallback, closeCallback;
    ICheckBoxDialogComponent* check { nullptr };
    ICheckBoxWithIllustrationDialogComponent* illustrated { nullptr };
    IRadioButtonDialogComponent* radioFast { nullptr };
    IRadioButtonDialogComponent* radioBest { nullptr };
    IAlertAreaDialogComponent* alert { nullptr };
};

// Runs `script` once inside the dialog's modal loop; a dialog the script left open is ended
// with 2. Answers ShowModal's result.
int RunModal(SettingsDialog& dialog, std::function<void()> script);
// The same for any toolkit window whose modal run is `show`.
int RunModalWith(Window& window, std::function<int()> show, std::function<void()> script);
// Runs the thread's messages the way the modal loop does (PreTranslateMessage first).
void PumpModal();

} // namespace qelan::test
