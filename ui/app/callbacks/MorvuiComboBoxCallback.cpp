#include "callbacks/MorvuiComboBoxCallback.h"

#include "core/UiLog.h"
#include "windows/HandlingPresenter.h"

MorvuiComboBoxCallback::MorvuiComboBoxCallback(std::vector<DiscreteChoice*> entries, ResourceManager* resources,
                                               HandlingPresenter* listener)
    : m_entries(std::move(entries))
    , m_listener(listener)
    , m_resources(resources)
{
}

int MorvuiComboBoxCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>* source,
                                    qelan::ChangeEvent<qelan::ItemList>* event)
{
    UiLog::Write(UiLog::kTrace, L"MorvuiComboBoxCallback", L"Executing event");
    if (!event->newValue.empty()) {
        const qelan::Item& chosen = event->newValue.front();
        for (DiscreteChoice* choice : m_entries) {
            if (choice && choice->item && *choice->item == chosen)
                m_selected = choice;
        }
    }
    if (source)
        source->SetValue(event->newValue);
    if (m_listener)
        m_listener->Handle();
    return 0;
}
