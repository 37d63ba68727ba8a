#include "callbacks/MorvuiCheckBoxCallback.h"

#include "windows/Narration.h"
#include "toolkit/components/DialogComponent.h"
#include "core/UiLog.h"

MorvuiCheckBoxCallback::MorvuiCheckBoxCallback(bool* checkState, ResourceManager* resources)
    : m_checkState(checkState)
    , m_resources(resources)
{
}

int MorvuiCheckBoxCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>* source,
                                    qelan::ChangeEvent<qelan::ItemList>* event)
{
    UiLog::Write(UiLog::kTrace, L"MorvuiCheckBoxCallback", L"Executing event");
    bool ticked = !event->newValue.empty();
    if (m_checkState)
        *m_checkState = ticked;
    std::wstring label;
    if (auto* component = dynamic_cast<qelan::IDialogComponent*>(source))
        label = component->GetLabel();
    if (ticked)
        label += L" " + event->newValue.front().text;
    else if (!event->oldValue.empty())
        label += L" " + event->oldValue.front().text;
    std::wstring narration;
    BuildCheckBoxNarration(m_resources, narration, ticked, label);
    if (source)
        source->SetText(narration);
    return 0;
}
