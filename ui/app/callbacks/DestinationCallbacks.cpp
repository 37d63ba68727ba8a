/*
 * Carries a choice made in the destination tile into the model and then refreshes the parts of the
 * dialog that show it. Both callbacks take the chosen item from the event's new list and do
 * nothing without an item or a model. The model is written before any tile is updated or list
 * rebuilt, so what is redrawn can reflect the new setting.
 */
#include "callbacks/DestinationCallbacks.h"

#include "windows/Narration.h"
#include "core/UiLog.h"
#include "device/IUserConfig.h"
#include "device/PivtrayConfig.h"
#include "uimodel/Model.h"
#include "uimodel/Strategies.h"
#include "windows/DialogHost.h"
#include "resources/UiConstants.h"
#include "settings/IPrinterConfig.h"
#include "view/MorvuiTilePresenter.h"

const qelan::Item* FindSelectedItem(const qelan::ItemList& items)
{
    for (const qelan::Item& item : items)
        if (item.selected)
            return &item;
    return items.empty() ? nullptr : &items.front();
}

DestinationCheckboxCallback::DestinationCheckboxCallback(
    Model* model, DialogHost* opener, std::wstring label, ResourceManager* texts, int kind)
    : m_model(model), m_opener(opener), m_label(std::move(label)), m_texts(texts), m_kind(kind)
{
}

int DestinationCheckboxCallback::Execute(
    qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ChangeEvent<qelan::ItemList>* event)
{
    UiLog::Write(UiLog::kTrace, L"DestinationCheckboxCallback", L"Executing event");
    // Points into event->newValue, so it is usable only while that list is unchanged.
    const qelan::Item* chosen = event ? FindSelectedItem(event->newValue) : nullptr;
    if (!chosen || !m_model)
        return 0;
    m_model->UpdateSettingValue(ui_const::kDocBoxDestination, chosen->id);
    if (m_opener)
        m_opener->UpdateTile(ui_const::kDocBoxDestination, true, true);
    if (m_kind != 0 || !source)
        return 0;
    std::wstring narration;
    // The address comparison tells whether the first item was chosen. It works because
    // FindSelectedItem returns a pointer into this same list; a copy of the item would never
    // compare equal.
    BuildCheckBoxNarration(m_texts, narration, chosen == &event->newValue.front(), chosen->text);
    source->SetText(m_label + narration);
    return 0;
}

DestinationComboboxCallback::DestinationComboboxCallback(Model* model, DialogHost* opener, int destinationMode)
    : m_model(model), m_opener(opener), m_destinationMode(destinationMode)
{
}

int DestinationComboboxCallback::Execute(
    qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ChangeEvent<qelan::ItemList>* event)
{
    UiLog::Write(UiLog::kTrace, L"DestinationComboboxCallback", L"Executing event");
    const qelan::Item* chosen = event ? FindSelectedItem(event->newValue) : nullptr;
    if (!chosen || !m_model)
        return 0;
    // While typing, the text is only checked and nothing is saved: 19 characters give 0, 20 give
    // 2.
    if (event->reason == kTypingEvent)
        return chosen->text.size() >= kNameLimit ? 2 : 0;

    // An emptied box falls back to the initial name. A finished name is cut and not refused: 25
    // characters become 20, and exactly 20 stay whole.
    std::wstring name = chosen->text.empty() ? m_model->GetInitialPivtrayName() : chosen->text;
    if (name.size() > kNameLimit)
        name.resize(kNameLimit);
    vexa::IPrinterConfig* config = m_model->GetPrinterConfig();
    if (vexa::IUserConfig* user = config ? config->GetUserConfig() : nullptr) {
        // Through the interface: the store's class lives in the data-model library.
        vexa::IPivtrayConfig& remembered = user->GetPivtrayConfig();
        // Comes before the comparison with the old choice, so confirming an unchanged name still
        // passes it to the remembered names.
        remembered.AddName(name);
    }
    const qelan::Item* before = FindSelectedItem(event->oldValue);
    if (before && before->text == chosen->text)
        return 0;
    m_model->UpdateSettingValue(ui_const::kPivtrayName, name.c_str());
    if (source)
        source->SetValue(BuildNameItems());
    // The tile is updated only in mode 2, the printer link in every mode.
    if (m_opener) {
        if (m_destinationMode == 2)
            m_opener->UpdateTile(ui_const::kDocBoxDestination, true, true);
        m_opener->UpdatePrinterLink();
    }
    return 0;
}

qelan::ItemList DestinationComboboxCallback::BuildNameItems() const
{
    // The cast gives null both for a missing strategy and for one of another type; either way the
    // list is empty.
    auto* strategy
        = m_model ? dynamic_cast<PivtrayNameStrategy*>(m_model->GetStrategy(ui_const::kPivtrayName)) : nullptr;
    if (!strategy)
        return {};
    return BuildPivtrayNameItems(strategy->GetAllowedTexts(), strategy->GetText());
}
