/*
 * Turns the entries of one preset family into list lines, opens them in the dialog's list window
 * and carries out what the user picks there. The constructor reads each entry's texts and flags
 * from the family's presenter, then hands the window raw pointers to its items and to the two
 * callbacks. A callback gets an item back, finds its line by comparing items and passes that
 * line's entry id to the presenter. Both callbacks read the line list inside the PresetList
 * object, so that object must live as long as the window can call them.
 */
#include "presetui/PresetList.h"

#include <new>
#include <stdexcept>

#include "core/UiLog.h"
#include "device/Media.h"
#include "uimodel/Model.h"
#include "uimodel/Strategies.h"
#include "presetui/PresetHost.h"
#include "presetui/PresetPresenter.h"
#include "resources/UiConstants.h"
#include "settings/IPrinterConfig.h"
#include "view/MorvuiDialog.h"

namespace {

const wchar_t* const kChangeSource = L"DiscreteSettingChangeCallback";
constexpr int kCustomMediaType = 1; // MEDIA_TYPE_ENUM CUSTOM
constexpr int kCustomMediaSize = 2; // FORMAT_ID_ENUM CUSTOM

} // namespace

int FindPresetListEntry(const PresetListEntries& entries, const qelan::Item& item)
{
    int entryId = 0;
    for (const ChoiceEntry* entry : entries)
        if (entry && entry->item && *entry->item == item)
            entryId = entry->value;
    return entryId;
}

int DeletePresetListEntryCallback::Execute(qelan::IStatefulWidget<qelan::ItemList>*, qelan::ChangeEvent<qelan::Item>* event)
{
    UiLog::Write(UiLog::kTrace, kChangeSource, L"Executing event");
    if (!event || !m_presenter || !m_entries)
        return 2;
    try {
        if (!m_presenter->DeleteCustomPreset(m_family, FindPresetListEntry(*m_entries, event->newValue)))
            return 2;
    } catch (const std::exception& error) {
        // A line of the list's snapshot whose preset is gone meanwhile (deleted twice).
        UiLog::WriteNarrow(UiLog::kWarning, kChangeSource, error.what());
        return 2;
    }
    // Reached only after a deletion that succeeded. The line itself stays in m_entries, so the ids
    // of the other lines do not move.
    m_presenter->RefreshPresetTile(m_family);
    return 0;
}

// Dynamic id 1 with a name, on a base-type model that has the resolution special value, is looked
// up; anything else is CUSTOM at once. With two media of the wanted name, id 7 (base 1, a text
// that is no media type) and id 9 (base 5), the walk passes 7 and returns 5.
int SelectPresetListEntryCallback::ResolveMediaType(int dynamicId, const std::wstring& name) const
{
    Model* model = m_presenter->GetModel();
    vexa::IPrinterConfig* config = model ? model->GetPrinterConfig() : nullptr;
    if (!config || !PresetPresenter::IsBaseTypeModel(config->GetPrinterModel()) || !model->HasResolutionSpecialValue()
        || dynamicId != 1 || name.empty())
        return kCustomMediaType;
    auto* types = dynamic_cast<MediaTypeStrategy*>(model->GetStrategy(ui_const::kMediaType));
    if (!types)
        return kCustomMediaType;
    // The base type of the first reported medium of that name whose base type text is a media
    // type (CUSTOM included); a text that is none is passed over and the walk goes on.
    for (const auto& [id, base] : types->GetDynamicMediaTypeBases()) {
        const vexa::IMedia* media = types->FindDynamicEntry(id);
        if (!media || !media->getName() || media->getName() != name)
            continue;
        if (static_cast<int>(base) != kCustomMediaType)
            return static_cast<int>(base);
        // Base 1 covers both a true CUSTOM and a text that is no media type, so the text itself
        // decides: CUSTOM ends the walk, the other lets it go on.
        if (EnumerationValue(L"MEDIA_TYPE_ENUM", media->getQjtName()) == kCustomMediaType)
            break;
    }
    UiLog::Write(
        UiLog::kWarning, L"DiscreteSettingChangeCallback::Execute", L"Failed setting proper dynamic media type");
    return kCustomMediaType;
}

int SelectPresetListEntryCallback::Execute(
    qelan::IStatefulWidget<qelan::ItemList>*, qelan::ChangeEvent<qelan::ItemList>* event)
{
    UiLog::Write(UiLog::kTrace, kChangeSource, L"Executing event");
    if (!event || event->newValue.empty() || !m_presenter || !m_entries)
        return 0;
    const int entryId = FindPresetListEntry(*m_entries, event->newValue.front());
    m_presenter->SelectPreset(m_family, entryId, &m_clickEvent);

    // The base presenter answers false to both questions, so a family that does not override them
    // gets no media change here. The size question reuses dynamicId and name, so the type has to
    // be applied before it is asked.
    if (PresetPresenter* presetPresenter = m_presenter->FindSubPresenter(m_family)) {
        int dynamicId = 0;
        std::wstring name;
        if (presetPresenter->GetEntryMediaType(entryId, dynamicId, name))
            m_presenter->HandleSettingChange(
                ui_const::kMediaType, ResolveMediaType(dynamicId, name), &m_clickEvent, dynamicId, name.c_str());
        if (presetPresenter->GetEntryMediaSize(entryId, dynamicId, name))
            m_presenter->HandleSettingChange(
                ui_const::kMediaSize, kCustomMediaSize, &m_clickEvent, dynamicId, name.c_str());
    }
    if (m_family == ui_const::kFinishingPreset)
        m_presenter->RefreshLayoutPreset();
    // Closing comes last: no member of this callback is read after it.
    if (m_dialog)
        m_dialog->CloseList();
    return 0;
}

PresetList::PresetList(const std::wstring& family, const std::vector<int>& entryIds, PresetHost* presenter,
    MorvuiDialog* dialog, const qelan::ActionEvent* clickEvent, int firstItemId)
{
    PresetPresenter* presetPresenter = presenter ? presenter->FindSubPresenter(family) : nullptr;
    if (!presetPresenter) {
        UiLog::Write(UiLog::kFailure, L"PresetList", L"Preset list creation failed");
        return;
    }
    // A copy, since the select callback needs the event later, when a line is picked.
    const qelan::ActionEvent event = clickEvent ? *clickEvent : qelan::ActionEvent {};
    try {
        int itemId = firstItemId;
        for (int entryId : entryIds) {
            const std::wstring caption = presetPresenter->GetEntryCaption(entryId);
            const bool enabled = presetPresenter->IsEntryEnabled(entryId);
            const bool deletable = presetPresenter->IsEntryDeletable(entryId);
            const bool selected = presetPresenter->IsEntrySelected(entryId);
            const std::uint16_t icon = presetPresenter->GetEntryIcon(entryId);
            // Item ids and entry ids are separate numberings: with firstItemId 100 and entries 0,
            // 1, 4 the items are 100, 101, 102 and their values 0, 1, 4.
            m_entries.push_back(
                new ChoiceEntry(qelan::Item(itemId++, icon, caption, selected, deletable, enabled), entryId, -1));
        }
        m_selectCallback
            = new (std::nothrow) SelectPresetListEntryCallback(family, presenter, dialog, &m_entries, event);
        m_deleteCallback = new (std::nothrow) DeletePresetListEntryCallback(family, presenter, &m_entries);
        if (!m_selectCallback || !m_deleteCallback) {
            UiLog::Write(UiLog::kTrace, L"PresetList", L"Preset list callbacks creation failed");
            return;
        }
        // Without a dialog the lines and callbacks are still built and can be reached through the
        // getters.
        if (!dialog)
            return;
        std::vector<qelan::Item*> items;
        for (ChoiceEntry* entry : m_entries)
            items.push_back(entry->item.get());
        dialog->OpenDiscreteSettingWindow(
            2, L"Preset", items, event, m_selectCallback, m_deleteCallback, 0, qelan::Item {}, nullptr);
    } catch (const std::out_of_range&) {
        UiLog::Write(UiLog::kTrace, L"PresetList", L"Preset list creation failed");
    }
}

// The window got the callbacks and items as raw pointers; they belong to this object and are freed
// here. After a construction that stopped early the callbacks may be null, which delete accepts.
PresetList::~PresetList()
{
    delete m_selectCallback;
    delete m_deleteCallback;
    for (ChoiceEntry* entry : m_entries)
        delete entry;
    m_entries.clear();
}
