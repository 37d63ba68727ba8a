#pragma once
// The preset models of the five families: the names of the custom presets, the offered ids, the
// preset that matches the current values, saving and deleting custom presets, and snapshots of
// the values of the settings the family tracks.
#include <array>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "core/UiLog.h"
#include "device/Media.h"
#include "device/Preset.h"
#include "presets/ImagePreset.h"
#include "dm/CEnumerations.h"
#include "uimodel/SettingStrategy.h"

class PresetModel {
public:
    using Strategies = std::map<std::wstring, SettingStrategy*>;
    using Filter = std::array<int, 13>;

    // The dependency handler is the one the preset setting marks its changes in when a preset is
    // applied; null for a family whose changes nobody collects.
    PresetModel(vexa::IDependencyHandler* dependencyHandler, Strategies strategies)
        : m_dependencyHandler(dependencyHandler), m_settingStrategies(std::move(strategies))
    {
    }
    virtual ~PresetModel() = default;
    PresetModel(const PresetModel&) = delete;
    PresetModel& operator=(const PresetModel&) = delete;

    virtual int GetCurrentValue() = 0;
    virtual std::wstring ValueToName(int id) = 0;
    virtual std::wstring GetCurrentValueName() { return ValueToName(GetCurrentValue()); }
    virtual const wchar_t* GetCustomPresetName() = 0;
    virtual std::vector<int> GetSupportedValues() = 0;
    const std::map<std::wstring, bool>& GetCustomPresets() const { return m_customPresets; }
    const std::vector<DynamicValue>& GetDynamicPresets() const { return m_dynamicPresets; }
    virtual std::vector<int> GetFilteredSupportedValues(const Filter&) { return GetSupportedValues(); }
    virtual std::map<std::wstring, bool> GetFilteredCustomPresets(const Filter&) { return m_customPresets; }
    virtual int GetCustomValue() const = 0;
    virtual int GetDynamicValue() const { return GetCustomValue(); }
    virtual std::wstring GetCurrentDynamicName() { return {}; }
    virtual bool IsCurrentDynamicEntry(const DynamicValue&) { return false; }
    // Snapshots of the tracked settings: each rebuilds its cache (one entry per strategy, in name
    // order) and hands out a copy, which later changes of the settings leave as it is.
    std::map<std::wstring, int> GetComputedValues();
    std::map<std::wstring, int> GetValues();
    std::map<std::wstring, DynamicValue> GetComputedDynamicValues();
    std::map<std::wstring, DynamicValue> GetDynamicValues();
    virtual void SetValue(int id) = 0;
    virtual void SetCustomPresetName(const std::wstring& name) = 0;
    virtual void ApplyPreset() = 0;
    // Saves the family's values under the name made unique; false when the data model refuses.
    virtual bool SaveCustomPreset(const std::wstring& name) = 0;
    virtual bool IsSaveBlocked() = 0;
    virtual const DynamicValue& GetMatchingPreset() = 0;
    virtual void DeleteCustomPreset(const wchar_t* name) = 0;
    const Strategies& GetSettingStrategies() const { return m_settingStrategies; }
    virtual bool IsValueAvailable(int id) = 0;
    virtual bool IsCustomPresetAvailable(const wchar_t* name) = 0;

    // The name, or the name followed by "(1)", "(2)", ... when the name is taken.
    std::wstring MakeUniqueName(const std::wstring& name) const;

protected:
    std::map<std::wstring, bool> m_customPresets;
    vexa::IDependencyHandler* m_dependencyHandler { nullptr };
    std::vector<DynamicValue> m_dynamicPresets;
    Strategies m_settingStrategies;
    std::map<std::wstring, int> m_computedValuesCache;
    std::map<std::wstring, int> m_valuesCache;
    std::map<std::wstring, DynamicValue> m_computedDynamicValuesCache;
    std::map<std::wstring, DynamicValue> m_dynamicValuesCache;
};

// The preset model of one family over its preset setting.
template <class E>
class FamilyPresetModel : public PresetModel {
public:
    FamilyPresetModel(vexa::IPresetSetting<E>* presetSetting, Strategies strategies,
        vexa::IDependencyHandler* dependencyHandler, const vexa::ISetting<bool>* usePrinterDefaults,
        const wchar_t* enumeration, int customValue)
        : PresetModel(dependencyHandler, std::move(strategies))
        , m_presetSetting(presetSetting)
        , m_usePrinterDefaults(usePrinterDefaults)
        , m_enumeration(enumeration)
        , m_customValue(customValue)
    {
        for (E id : presetSetting->getAllowedValues())
            m_supportedValues.push_back(static_cast<int>(id));
        for (const std::wstring& name : presetSetting->getCustomPresetNames()) {
            try {
                vexa::IPreset<E>* preset = presetSetting->getCustomPreset(name);
                if (preset)
                    m_customPresets.emplace(preset->getName(), preset->isAvailable());
            } catch (const typename vexa::IPresetSetting<E>::InvalidCustomPreset&) {
            }
        }
    }

    int GetCurrentValue() override { return static_cast<int>(m_presetSetting->getComputedValue()); }
    std::wstring ValueToName(int id) override { return EnumerationText(m_enumeration, id); }
    const wchar_t* GetCustomPresetName() override { return m_presetSetting->getPresetName(); }
    std::vector<int> GetSupportedValues() override { return m_supportedValues; }
    int GetCustomValue() const override { return m_customValue; }
    void SetValue(int id) override { m_presetSetting->setValue(static_cast<E>(id)); }
    void SetCustomPresetName(const std::wstring& name) override { m_presetSetting->setPresetName(name); }
    // The handler goes with the preset: the media and finishing models hold one, the others none.
    void ApplyPreset() override { m_presetSetting->apply(m_dependencyHandler); }
    bool SaveCustomPreset(const std::wstring& name) override
    {
        const std::wstring unique = MakeUniqueName(name);
        try {
            m_presetSetting->savePreset(unique);
        } catch (const typename vexa::IPresetSetting<E>::InvalidSaving&) {
            return false;
        }
        m_customPresets[unique] = true;
        return true;
    }
    bool IsSaveBlocked() override { return m_presetSetting->isCustomPresetLimitReached(); }
    const DynamicValue& GetMatchingPreset() override
    {
        try {
            vexa::IPreset<E>* preset = m_presetSetting->getMatchingPreset();
            m_matchingPreset = { static_cast<int>(preset->getId()), preset->getName() ? preset->getName() : L"" };
        } catch (const typename vexa::IPreset<E>::NoPresetIsMatching&) {
            m_matchingPreset = { GetCustomValue(), L"" };
        }
        return m_matchingPreset;
    }
    void DeleteCustomPreset(const wchar_t* name) override
    {
        const std::wstring text = name ? name : L"";
        m_presetSetting->deletePreset(text);
        m_customPresets.erase(text);
    }
    // A preset the data model does not know is not available.
    bool IsValueAvailable(int id) override
    {
        try {
            return m_presetSetting->isPresetAvailable(static_cast<E>(id), PrinterDefaults());
        } catch (const std::exception& e) {
            UiLog::Write(UiLog::kWarning, L"Morvui Presets",
                L"Preset " + std::to_wstring(id) + L" is not available: " + UiLog::NarrowText(e.what()));
            return false;
        }
    }
    bool IsCustomPresetAvailable(const wchar_t* name) override
    {
        return m_presetSetting->isCustomPresetAvailable(name ? name : L"", PrinterDefaults());
    }

protected:
    bool PrinterDefaults() const { return m_usePrinterDefaults && m_usePrinterDefaults->getComputedValue(); }

    vexa::IPresetSetting<E>* m_presetSetting { nullptr };
    const vexa::ISetting<bool>* m_usePrinterDefaults { nullptr };
    std::vector<int> m_supportedValues;
    DynamicValue m_matchingPreset;

private:
    const wchar_t* m_enumeration { nullptr };
    int m_customValue { 0 };
};

// Image: the lists narrowed to the presets that fit the current image values, as the image
// family's image-preset interface decides. Without a preset setting the lists are the unfiltered
// ones.
class ImagePresetModel final : public FamilyPresetModel<dm::CEnumerations::IMAGE_PRESET_ENUM> {
public:
    using Id = dm::CEnumerations::IMAGE_PRESET_ENUM;

    ImagePresetModel(vexa::IImagePreset* setting, Strategies strategies, const vexa::ISetting<bool>* usePrinterDefaults)
        : FamilyPresetModel(setting, std::move(strategies), nullptr, usePrinterDefaults, L"IMAGE_PRESET_ENUM", 0)
        , m_filter(setting)
    {
    }
    // Filter: resolution, colour mode, stamp, stamp font name, font size, font colour, location,
    // position, stamp text hash, colour feel, rendering intent, RGB profile, default mirror. The
    // queries get all but colour feel, rendering intent and RGB profile, which they get as 0.
    std::vector<int> GetFilteredSupportedValues(const Filter& filter) override;
    // The custom presets that fit, with their valid flags; a name the preset setting cannot use
    // raises its InvalidCustomPreset.
    std::map<std::wstring, bool> GetFilteredCustomPresets(const Filter& filter) override;

private:
    vexa::IImagePreset* m_filter { nullptr };
    std::vector<int> m_filteredValues;
    std::map<std::wstring, bool> m_filteredCustomPresets;
};

class JobPresetModel final : public FamilyPresetModel<dm::CEnumerations::JOB_PRESET_ENUM> {
public:
    JobPresetModel(vexa::IPresetSetting<dm::CEnumerations::JOB_PRESET_ENUM>* setting, Strategies strategies,
        const vexa::ISetting<bool>* usePrinterDefaults)
        : FamilyPresetModel(setting, std::move(strategies), nullptr, usePrinterDefaults, L"JOB_PRESET_ENUM", 3)
    {
    }
};

class LayoutPresetModel final : public FamilyPresetModel<dm::CEnumerations::LAYOUT_PRESET_ENUM> {
public:
    LayoutPresetModel(vexa::IPresetSetting<dm::CEnumerations::LAYOUT_PRESET_ENUM>* setting, Strategies strategies,
        const vexa::ISetting<bool>* usePrinterDefaults)
        : FamilyPresetModel(setting, std::move(strategies), nullptr, usePrinterDefaults, L"LAYOUT_PRESET_ENUM", 4)
    {
    }
};

// Media: id 0 is "ANY_LOADED_FEEDER" on a printer with a cut-sheet feeder, and is not offered
// while the printer defaults are used.
class MediaPresetModel final : public FamilyPresetModel<dm::CEnumerations::MEDIA_PRESET_ENUM> {
public:
    MediaPresetModel(vexa::IPresetSetting<dm::CEnumerations::MEDIA_PRESET_ENUM>* setting, Strategies strategies,
        vexa::IDependencyHandler* dependencyHandler, const vexa::ISetting<bool>* usePrinterDefaults)
        : FamilyPresetModel(
            setting, std::move(strategies), dependencyHandler, usePrinterDefaults, L"MEDIA_PRESET_ENUM", 3)
    {
        for (int id : m_supportedValues)
            if (id != 0)
                m_supportedValuesWithoutAnyLoaded.push_back(id);
    }
    std::wstring ValueToName(int id) override
    {
        return m_anyLoadedFeeder && id == 0 ? L"ANY_LOADED_FEEDER" : FamilyPresetModel::ValueToName(id);
    }
    std::vector<int> GetSupportedValues() override
    {
        return PrinterDefaults() ? m_supportedValuesWithoutAnyLoaded : m_supportedValues;
    }
    int GetDynamicValue() const override { return 2; }
    void SetAnyLoadedFeeder(bool on) { m_anyLoadedFeeder = on; }

private:
    std::vector<int> m_supportedValuesWithoutAnyLoaded;
    bool m_anyLoadedFeeder { false };
};

// Finishing: the family's own preset enumeration, with the printer's fold programs as its
// dynamic presets (numbered from 1 in the fold-program setting's order, none skipped but null).
class FinishingPresetModel final : public FamilyPresetModel<dm::CEnumerations::FINISHING_PRESET_ENUM> {
public:
    using Id = dm::CEnumerations::FINISHING_PRESET_ENUM;
    static constexpr int kDynamic = 6;

    FinishingPresetModel(vexa::IPresetSetting<Id>* setting, vexa::ISetting<vexa::IFoldProgram*>* foldProgramSetting,
        const std::vector<vexa::IFoldProgram*>& foldPrograms, Strategies strategies,
        vexa::IDependencyHandler* dependencyHandler, const vexa::ISetting<bool>* usePrinterDefaults)
        : FamilyPresetModel(
            setting, std::move(strategies), dependencyHandler, usePrinterDefaults, L"FINISHING_PRESET_ENUM", 2)
        , m_foldProgramSetting(foldProgramSetting)
    {
        int number = 1;
        for (vexa::IFoldProgram* program : foldPrograms) {
            if (!program)
                continue;
            m_dynamicPresets.push_back({ number, program->getName() ? program->getName() : L"" });
            m_foldPrograms[number++] = program;
        }
    }
    int GetDynamicValue() const override { return kDynamic; }
    std::wstring GetCurrentDynamicName() override
    {
        const vexa::IFoldProgram* program = m_foldProgramSetting ? m_foldProgramSetting->getComputedValue() : nullptr;
        return program && program->getName() ? program->getName() : L"";
    }
    bool IsCurrentDynamicEntry(const DynamicValue& entry) override
    {
        const vexa::IFoldProgram* program = m_foldProgramSetting ? m_foldProgramSetting->getComputedValue() : nullptr;
        const auto found = m_foldPrograms.find(entry.id);
        return program && GetCurrentValue() == kDynamic && found != m_foldPrograms.end() && found->second == program;
    }
    const DynamicValue& GetMatchingPreset() override
    {
        try {
            return FamilyPresetModel::GetMatchingPreset();
        } catch (const vexa::IPreset<Id>::DynamicPresetIsMatching&) {
            m_matchingPreset = { kDynamic, GetCurrentDynamicName() };
            return m_matchingPreset;
        }
    }
    // The name unchanged: the finishing family numbers no names.
    bool SaveCustomPreset(const std::wstring& name) override
    {
        try {
            m_presetSetting->savePreset(name);
        } catch (const vexa::IPresetSetting<Id>::InvalidSaving&) {
            return false;
        }
        m_customPresets[name] = true;
        return true;
    }

private:
    vexa::ISetting<vexa::IFoldProgram*>* m_foldProgramSetting { nullptr };
    std::map<int, vexa::IFoldProgram*> m_foldPrograms;
};
