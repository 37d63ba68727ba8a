#pragma once
// The preset list of one family: a snapshot of the family's entries as list lines, opened in the
// dialog's list window, and the two callbacks that apply or delete the line the user picks.
#include <string>
#include <vector>

#include "toolkit/components/Widget.h"
#include "windows/DiscreteChoice.h"

class PresetHost;
class MorvuiDialog;

// The lines of the list, one choice each: the item shown, the presenter's entry id as its value,
// -1 as its override and no texts.
using PresetListEntries = std::vector<ChoiceEntry*>;

// Deleting a line deletes that custom preset: 0 deleted, 2 refused.
class DeletePresetListEntryCallback final : public qelan::ICallback<qelan::ItemList, qelan::ChangeEvent<qelan::Item>> {
public:
    DeletePresetListEntryCallback(std::wstring family, PresetHost* presenter, const PresetListEntries* entries)
        : m_family(std::move(family)), m_presenter(presenter), m_entries(entries)
    {
    }
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ChangeEvent<qelan::Item>* event) override;

private:
    std::wstring m_family;
    PresetHost* m_presenter { nullptr };
    const PresetListEntries* m_entries { nullptr };
};

// Choosing a line applies its entry (with the media type and size of a loaded medium), then
// closes the list.
class SelectPresetListEntryCallback final : public qelan::ItemsChangedCallback {
public:
    SelectPresetListEntryCallback(std::wstring family, PresetHost* presenter, MorvuiDialog* dialog,
        const PresetListEntries* entries, const qelan::ActionEvent& clickEvent)
        : m_family(std::move(family))
        , m_presenter(presenter)
        , m_dialog(dialog)
        , m_entries(entries)
        , m_clickEvent(clickEvent)
    {
    }
    int Execute(qelan::IStatefulWidget<qelan::ItemList>* source, qelan::ChangeEvent<qelan::ItemList>* event) override;

private:
    // The media type to set for a loaded medium of this name: a standard type on the printers
    // that report custom media by their base type, else CUSTOM (1).
    int ResolveMediaType(int dynamicId, const std::wstring& name) const;

    std::wstring m_family;
    PresetHost* m_presenter { nullptr };
    MorvuiDialog* m_dialog { nullptr };
    const PresetListEntries* m_entries { nullptr };
    qelan::ActionEvent m_clickEvent;
};

// The entry id of the last line whose item equals `item`; 0 when none does.
int FindPresetListEntry(const PresetListEntries& entries, const qelan::Item& item);

class PresetList {
public:
    // Builds the lines of `entryIds` (item ids from firstItemId on) and opens the list window.
    // A null click event stands for an empty one.
    PresetList(const std::wstring& family, const std::vector<int>& entryIds, PresetHost* presenter,
        MorvuiDialog* dialog, const qelan::ActionEvent* clickEvent, int firstItemId);
    ~PresetList();
    PresetList(const PresetList&) = delete;
    PresetList& operator=(const PresetList&) = delete;

    const PresetListEntries& GetEntries() const { return m_entries; }
    SelectPresetListEntryCallback* GetSelectCallback() const { return m_selectCallback; }
    DeletePresetListEntryCallback* GetDeleteCallback() const { return m_deleteCallback; }

private:
    SelectPresetListEntryCallback* m_selectCallback { nullptr };
    DeletePresetListEntryCallback* m_deleteCallback { nullptr };
    PresetListEntries m_entries;
};
