#include "view/DialogActions.h"

#include "core/UiLog.h"

int DriverOKAction::Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent*)
{
    UiLog::Write(UiLog::kTrace, L"OKAction", L"Executing event");
    return 0;
}

int DriverCancelAction::Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent*)
{
    UiLog::Write(UiLog::kTrace, L"CancelAction", L"Executing event");
    return 0;
}
