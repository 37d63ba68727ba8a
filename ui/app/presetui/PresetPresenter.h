#pragma once
// The presenter of one preset family between its preset model and the card and list that show
// it: the family title, the caption and icons of the current preset, and a numbered list of
// entries (predefined presets, dynamic presets, saved custom presets). Nothing is cached: every
// answer is read from the preset model when it is asked for, and the entry list is built anew
// by every GetEntries. Entry ids are valid until the next rebuild.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "uimodel/SettingStrategy.h"
#include "settings/ModelGroups.h"

class Model;
class PresetModel;

class PresetPresenter {
public:
    struct CustomEntry {
        std::wstring name;
        bool valid { true };
    };

    PresetPresenter(std::wstring familyName, PresetModel* presetModel, int language);
    virtual ~PresetPresenter();
    PresetPresenter(const PresetPresenter&) = delete;
    PresetPresenter& operator=(const PresetPresenter&) = delete;

    virtual std::wstring GetTitle();
    virtual std::wstring GetCardCaption();
    virtual const std::vector<std::uint16_t>& GetCardIcons();
    virtual const std::vector<int>& GetEntries();
    virtual const std::vector<int>& GetListEntries();
    virtual std::wstring GetEntryCaption(int id);
    virtual std::uint16_t GetEntryIcon(int id);
    virtual bool IsEntrySelected(int id);
    virtual bool IsEntryValid(int id);
    virtual bool IsEntryDeletable(int id);
    virtual bool IsEntryEnabled(int id);
    virtual bool IsDynamicEntry(int id);
    virtual bool IsCustomEntry(int id);
    virtual int GetEntryValue(int id);
    virtual const std::map<std::wstring, int>& GetEntryComputedValues(int id);
    virtual const std::map<std::wstring, DynamicValue>& GetEntryDynamicValues(int id);
    virtual const std::wstring& GetEntryCustomName(int id);
    virtual const std::map<std::wstring, int>& CollectFollowedComputedValues();
    virtual const std::map<std::wstring, int>& CollectFollowedValues();
    virtual bool ChecksFollowedPresets();
    virtual bool CanSaveCustomPreset();
    virtual bool SelectsDynamicPreset();
    virtual bool GetEntryMediaType(int id, int& value, std::wstring& name);
    virtual bool GetEntryMediaSize(int id, int& value, std::wstring& name);
    virtual std::wstring MakeUniqueCustomName(const std::wstring& proposed);

    // The names by which the main presenter's change and window operations read the answers
    // above: the card's caption, the flag shown with the card, and whether the predefined preset
    // is reset rather than updated when the presenter brings the preset model along.
    std::wstring GetCaption() { return GetCardCaption(); }
    bool IsMatching() { return CanSaveCustomPreset(); }
    bool NeedsReset() { return SelectsDynamicPreset(); }
    bool GetSyncFlag() { return SelectsDynamicPreset(); }

    const std::wstring& GetFamilyName() const { return m_familyName; }
    // The printer models (48 to 50, 54 to 69) whose shift is always offered and whose printer
    // reports custom media by their base media type.
    static bool IsBaseTypeModel(int printerModel)
    {
        return vexa::IsCommandProtocolModel(printerModel);
    }
    PresetModel* GetPresetModel() const { return m_presetModel; }

protected:
    // The steps of the list build, in this order.
    virtual void AddPredefinedEntries(int& nextId);
    virtual void AddDynamicEntries(int& nextId);
    virtual void AddCustomEntries(int& nextId);
    virtual bool TryCustomEntryCaption(int id, std::wstring& out);
    virtual bool TryDynamicEntryCaption(int id, std::wstring& out);
    // Throws std::out_of_range for an id that is no predefined entry.
    virtual bool GetPredefinedEntryCaption(int id, std::wstring& out);
    virtual bool TryCustomEntryIcon(int id, std::uint16_t& out);
    virtual bool TryDynamicEntryIcon(int id, std::uint16_t& out);
    // Throws std::out_of_range for an id that is no predefined entry.
    virtual bool GetPredefinedEntryIcon(int id, std::uint16_t& out);
    virtual bool TryCustomCaption(std::wstring& out);
    virtual bool TryDynamicCaption(std::wstring& out);
    virtual bool GetPredefinedCaption(std::wstring& out);
    virtual bool IsDynamicSelected();

    // The preset models of other families, looked up in the model by family name; a family the
    // model lacks is kept as null and skipped.
    void Follow(Model* model, std::initializer_list<const wchar_t*> families);
    std::wstring Text(const std::wstring& key) const;
    std::uint16_t Icon(const std::wstring& key) const;
    // The log source of the family's own failures.
    static void LogFailure(const wchar_t* source, const wchar_t* message);
    // Custom presets (name, valid) in the order of their names' UTF-16 code units: a name beyond
    // U+FFFF before one of U+E000 to U+FFFF.
    static std::vector<std::pair<std::wstring, bool>> InNameOrder(const std::map<std::wstring, bool>& presets);

    std::wstring m_familyName;
    PresetModel* m_presetModel { nullptr };
    std::vector<PresetModel*> m_followedModels;
    std::vector<std::uint16_t> m_cardIcons;
    std::vector<int> m_entries;
    std::map<std::wstring, int> m_followedComputedValues;
    std::map<std::wstring, int> m_followedValues;
    std::map<int, int> m_predefinedEntries;
    std::map<int, DynamicValue> m_dynamicEntries;
    std::map<std::wstring, DynamicValue> m_entryDynamicValues;
    std::map<int, CustomEntry> m_customEntries;
    int m_language { 0 };
    std::map<std::wstring, int> m_entryComputedValues;
};
