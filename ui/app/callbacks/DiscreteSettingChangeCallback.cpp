/*
 * Turns the item picked in a settings list into a setting value and hands it to the presenter, but
 * only if the pick differs from the earlier selection. The callback owns the list's entries from
 * construction until the first Execute, or until destruction if the list is never used. Whatever
 * the outcome, Execute closes the submenu and frees the entries, so a later call finds nothing to
 * apply.
 */
#include "callbacks/DiscreteSettingChangeCallback.h"

#include "core/UiLog.h"
#include "windows/DialogHost.h"
#include "view/MorvuiDialog.h"

#include <optional>

namespace {

const wchar_t* const kSource = L"DiscreteSettingChangeCallback";

// Ownership passes to the raw pointers returned, which the caller must delete. Reserving first
// means push_back needs no allocation that could fail after an entry was released.
std::vector<DiscreteChoice*> Release(DiscreteChoices choices)
{
    std::vector<DiscreteChoice*> out;
    out.reserve(choices.size());
    for (auto& choice : choices)
        out.push_back(choice.release());
    return out;
}

} // namespace

// The anchor is copied into the object, as Execute needs its address long after the constructor's
// argument may be gone.
DiscreteSettingChangeCallback::DiscreteSettingChangeCallback(std::wstring name, DialogHost* presenter,
    std::vector<DiscreteChoice*> entries, MorvuiDialog* dialog, const qelan::ActionEvent& anchor)
    : m_name(std::move(name)), m_presenter(presenter), m_dialog(dialog), m_entries(std::move(entries)), m_anchor(anchor)
{
}

DiscreteSettingChangeCallback::DiscreteSettingChangeCallback(std::wstring name, DialogHost* presenter,
    DiscreteChoices entries, MorvuiDialog* dialog, const qelan::ActionEvent& anchor)
    : DiscreteSettingChangeCallback(std::move(name), presenter, Release(std::move(entries)), dialog, anchor)
{
}

// A list closed without a choice leaves the entries here.
DiscreteSettingChangeCallback::~DiscreteSettingChangeCallback() { ReleaseEntries(); }

// The flag prevents a second delete when the destructor follows Execute. The pointers remain in
// m_entries, so check the flag before reading them.
void DiscreteSettingChangeCallback::ReleaseEntries()
{
    if (!m_ownsEntries)
        return;
    for (DiscreteChoice* choice : m_entries)
        delete choice;
    m_ownsEntries = false;
}

int DiscreteSettingChangeCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>*,
                                           qelan::ChangeEvent<qelan::ItemList>* event)
{
    UiLog::Write(UiLog::kTrace, kSource, L"Executing event");
    if (event->newValue.empty()) {
        UiLog::Write(UiLog::kAbsorbed, kSource, L"No entry chosen; nothing is applied");
    } else if (!m_ownsEntries) {
        UiLog::Write(UiLog::kAbsorbed, kSource, L"The list's entries are gone; nothing is applied");
    } else {
        const qelan::Item& chosen = event->newValue.front();
        // The last entry whose item is the chosen one gives the value.
        std::optional<int> value;
        for (DiscreteChoice* choice : m_entries) {
            // An entry with value 3 gives 3 while its override is -1, and 7 once the override is
            // 7.
            if (choice && choice->item && *choice->item == chosen)
                value = choice->EffectiveValue();
        }
        bool sameId = false;
        bool sameText = false;
        int previousId = 0;
        std::wstring previousText;
        // If no old item is selected, both flags stay false, so the choice counts as changed and
        // is reported with previous id 0 and an empty text.
        for (const qelan::Item& item : event->oldValue) {
            if (!item.selected)
                continue;
            sameId = sameId || item.id == chosen.id;
            sameText = sameText || item.text == chosen.text;
            previousId = item.id;
            previousText = item.text;
        }
        // The id alone is not enough: going from id 2 "Tray" to id 2 "Auto" is a change too.
        bool changed = event->oldValue.empty() || !sameId || !sameText;
        if (!value) {
            // No entry stands for the chosen item: any value written would be an unrelated one.
            UiLog::Write(UiLog::kAbsorbed, kSource,
                L"The chosen item matches no entry of the list of " + m_name + L"; nothing is applied");
        } else if (changed) {
            m_presenter->HandleSettingChange(m_name, *value, &m_anchor, chosen.id, chosen.text.c_str(), previousId,
                                             previousText.c_str());
            std::wstring tile = m_presenter->ResolveTileAlias(m_name);
            // Another tile is updated only when the alias differs from the setting's own name.
            if (tile != m_name)
                m_presenter->UpdateTile(tile, true, true);
        }
    }
    if (m_dialog)
        m_dialog->CloseSubMenu();
    ReleaseEntries();
    return 0;
}
