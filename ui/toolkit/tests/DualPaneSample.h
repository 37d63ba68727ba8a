#pragma once
// The dual-pane settings dialog the field tests and the X11 probe show: edit and password
// boxes, a spinner, a slider, a combo box and a sorted one on the left; a list box with delete
// buttons, a multi-column list and a row of position buttons on the right.
#include "SampleDialog.h"

#include "toolkit/components/ComboComponents.h"
#include "toolkit/components/FieldComponents.h"
#include "toolkit/components/ListComponents.h"
#include "toolkit/components/TableComponents.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qelan::test {

template<typename T>
class ChangeRecorder : public ICallback<T, ChangeEvent<T>> {
public:
    struct Call {
        T oldValue, newValue;
        int reason;
    };
    int Execute(IStatefulWidget<T>*, ChangeEvent<T>* event) override
    {
        calls.push_back({ event->oldValue, event->newValue, event->reason });
        return answer;
    }
    std::vector<Call> calls;
    int answer { 0 };
};

class DeleteRecorder : public ItemDeleteCallback {
public:
    int Execute(IStatefulWidget<ItemList>*, ChangeEvent<Item>* event) override
    {
        asked.push_back(event->newValue);
        return answer;
    }
    std::vector<Item> asked;
    int answer { 0 };
};

class RowsRecorder : public RowsChangedCallback {
public:
    int Execute(IStatefulWidget<RowList>*, ChangeEvent<RowList>* event) override
    {
        calls.push_back({ event->oldValue, event->newValue });
        return 0;
    }
    std::vector<std::pair<RowList, RowList>> calls;
};

struct DualPaneSample {
    DualPaneSample();
    // Focuses the job name box with the caret after its text.
    void FocusName();

    ActionCallback ok, cancel, positionPressed;
    std::unique_ptr<DualPaneSettingsDialog> dialog;
    ChangeRecorder<std::wstring> nameChanged;
    ChangeRecorder<int> copiesChanged, densityChanged;
    ItemsCallback sizeChanged, printerChanged, rollChosen;
    RowsRecorder jobChosen;
    DeleteRecorder rollDeleted;
    IEditBoxDialogComponent* name { nullptr };
    IEditBoxDialogComponent* pin { nullptr };
    ISpinnerDialogComponent* copies { nullptr };
    ISliderDialogComponent* density { nullptr };
    IComboBoxDialogComponent* size { nullptr };
    IComboBoxDialogComponent* printer { nullptr };
    ListBoxComponent* rollList { nullptr };
    MultiColumnListComponent* jobs { nullptr };
    TableButtonsComponent* positions { nullptr };
};

} // namespace qelan::test
