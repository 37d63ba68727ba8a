#include "uimodel/PresetModel.h"

std::map<std::wstring, int> PresetModel::GetComputedValues()
{
    std::map<std::wstring, int> values;
    for (const auto& [name, strategy] : m_settingStrategies)
        if (strategy)
            values[name] = strategy->GetComputedValue();
    return values;
}

std::map<std::wstring, int> PresetModel::GetValues()
{
    std::map<std::wstring, int> values;
    for (const auto& [name, strategy] : m_settingStrategies)
        if (strategy)
            values[name] = strategy->GetUserValue();
    return values;
}

std::map<std::wstring, DynamicValue> PresetModel::GetComputedDynamicValues()
{
    std::map<std::wstring, DynamicValue> values;
    for (const auto& [name, strategy] : m_settingStrategies)
        if (strategy)
            values[name] = strategy->GetComputedDynamicValue();
    return values;
}

std::map<std::wstring, DynamicValue> PresetModel::GetDynamicValues()
{
    std::map<std::wstring, DynamicValue> values;
    for (const auto& [name, strategy] : m_settingStrategies)
        if (strategy)
            values[name] = strategy->GetDynamicValue();
    return values;
}

std::wstring PresetModel::MakeUniqueName(const std::wstring& name) const
{
    if (!m_customPresets.count(name))
        return name;
    for (int number = 1;; ++number) {
        std::wstring candidate = name + L"(" + std::to_wstring(number) + L")";
        if (!m_customPresets.count(candidate))
            return candidate;
    }
}

namespace {

vexa::StampValues StampOf(const PresetModel::Filter& f)
{
    using E = dm::CEnumerations;
    vexa::StampValues s;
    s.stamp = f[2] != 0;
    s.stampFontName = static_cast<E::FONT_NAME_ENUM>(f[3]);
    s.stampFontSize = static_cast<E::STAMP_FONT_SIZE_ENUM>(f[4]);
    s.stampFontColor = static_cast<E::STAMP_FONT_COLOR_ENUM>(f[5]);
    s.stampLocation = static_cast<E::STAMP_LOCATION_ENUM>(f[6]);
    s.stampPosition = static_cast<E::STAMP_POSITION_ENUM>(f[7]);
    s.stampTextHash = f[8];
    return s;
}

} // namespace

std::vector<int> ImagePresetModel::GetFilteredSupportedValues(const Filter& filter)
{
    if (!m_filter)
        return GetSupportedValues();
    m_filteredValues.clear();
    for (Id id : m_filter->getStampCompatiblePresets(filter[0], filter[1], StampOf(filter)))
        m_filteredValues.push_back(static_cast<int>(id));
    return m_filteredValues;
}

std::map<std::wstring, bool> ImagePresetModel::GetFilteredCustomPresets(const Filter& filter)
{
    if (!m_filter)
        return m_customPresets;
    m_filteredCustomPresets.clear();
    for (const std::wstring& name : m_filter->getStampCompatibleCustomPresets(filter[0], filter[1], StampOf(filter))) {
        vexa::IPreset<Id>* preset = m_presetSetting->getCustomPreset(name);
        if (preset)
            m_filteredCustomPresets.emplace(preset->getName() ? preset->getName() : name, preset->isAvailable());
    }
    return m_filteredCustomPresets;
}
