#include "callbacks/MorvuiRadioCallbackEx.h"

#include "windows/Narration.h"
#include "toolkit/components/DialogComponent.h"
#include "core/UiLog.h"

MorvuiRadioCallbackEx::MorvuiRadioCallbackEx(int* target, std::vector<DiscreteChoice*>* entries,
                                             ResourceManager* resources)
    : m_target(target)
    , m_entries(entries)
    , m_resources(resources)
{
}

int MorvuiRadioCallbackEx::Execute(qelan::IStatefulWidget<qelan::ItemList>* source,
                                   qelan::ChangeEvent<qelan::ItemList>* event)
{
    UiLog::Write(UiLog::kTrace, L"MorvuiRadioCallbackEx", L"Executing event");
    qelan::ItemList items = event->newValue;
    if (items.empty())
        return 0;
    std::wstring sourceLabel;
    if (auto* component = dynamic_cast<qelan::IDialogComponent*>(source))
        sourceLabel = component->GetLabel();
    for (std::size_t i = 0; i < m_radios.size(); ++i) {
        qelan::IStatefulWidget<qelan::ItemList>* radio = m_radios[i];
        if (!radio)
            continue;
        bool selected = radio == source;
        radio->SetValue(selected ? items : qelan::ItemList {});
        std::wstring narration;
        BuildRadioNarration(m_resources, narration, selected, sourceLabel + L" " + m_entries->at(i)->item->text);
        radio->SetText(narration);
    }
    // Equal items: id, values, text and the two flags after the selected one.
    for (DiscreteChoice* entry : *m_entries) {
        if (entry && entry->item && *entry->item == items.front() && m_target)
            *m_target = entry->value;
    }
    return 0;
}
