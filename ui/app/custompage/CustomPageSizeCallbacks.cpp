#include "custompage/CustomPageSizeCallbacks.h"

#include "core/UiLog.h"
#include "custompage/CustomPageSizePresenter.h"

int CustomPageSizeAction::Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ActionEvent*)
{
    UiLog::Write(UiLog::kTrace, m_source, m_message);
    if (m_presenter)
        m_operation(*m_presenter);
    return 0;
}

SaveCustomPageSizeCallback::SaveCustomPageSizeCallback(CustomPageSizePresenter* presenter)
    : CustomPageSizeAction(presenter, L"SaveCustomPageSizeCallback", L"Saving a custom page size",
                           [](CustomPageSizePresenter& p) { p.Save(); })
{
}

DeleteCustomPageSizeCallback::DeleteCustomPageSizeCallback(CustomPageSizePresenter* presenter)
    : CustomPageSizeAction(presenter, L"DeleteCustomPageSizeCallback", L"Deleting a custom page size",
                           [](CustomPageSizePresenter& p) { p.Delete(); })
{
}

ShareCustomPageSizeCallback::ShareCustomPageSizeCallback(CustomPageSizePresenter* presenter)
    : CustomPageSizeAction(presenter, L"ShareCustomPageSizeCallback", L"Sharing a custom page size",
                           [](CustomPageSizePresenter& p) { p.Share(); })
{
}

UnShareCustomPageSizeCallback::UnShareCustomPageSizeCallback(CustomPageSizePresenter* presenter)
    : CustomPageSizeAction(presenter, L"UnShareCustomPageSizeCallback", L"UnSharing a custom page size",
                           [](CustomPageSizePresenter& p) { p.UnShare(); })
{
}

ImportCustomPageSizeCallback::ImportCustomPageSizeCallback(CustomPageSizePresenter* presenter)
    : CustomPageSizeAction(presenter, L"ImportCustomPageSizeCallback", L"Importing a custom page size",
                           [](CustomPageSizePresenter& p) { p.Import(); })
{
}

ExportCustomPageSizeCallback::ExportCustomPageSizeCallback(CustomPageSizePresenter* presenter)
    : CustomPageSizeAction(presenter, L"ExportCustomPageSizeCallback", L"Exporting a custom page size",
                           [](CustomPageSizePresenter& p) { p.Export(); })
{
}

int CustomPageSizeListCallback::Execute(qelan::IStatefulWidget<qelan::RowList>*,
                                        qelan::ChangeEvent<qelan::RowList>* event)
{
    if (event && !event->newValue.empty() && m_presenter)
        m_presenter->OnSelectionChanged(event->newValue);
    return 0;
}
