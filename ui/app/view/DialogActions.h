#pragma once
// The OK and Cancel actions of the dialogs' buttons: the main dialog, the setting windows and the
// small modal windows. Each logs "Executing event" (source "OKAction" or "CancelAction") and
// returns 0; the toolkit ends the modal run with the button's result.
#include "toolkit/components/Widget.h"

class DriverOKAction final : public qelan::ItemsActionCallback {
public:
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ActionEvent* event) override;
};

class DriverCancelAction final : public qelan::ItemsActionCallback {
public:
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ActionEvent* event) override;
};
