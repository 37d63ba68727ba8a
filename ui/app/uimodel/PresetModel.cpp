/*
 * Gathers the values of a preset family's strategies into maps keyed by setting name, finds free
 * names for custom presets, and narrows the image presets to those that fit a filter. The value
 * getters and the filtered queries refill a member cache on every call and return a copy of it, so
 * a map the caller already holds stays unchanged by later calls. Names filed with a null strategy
 * are left out of the value maps.
 */
#include "uimodel/PresetModel.h"

std::map<std::wstring, int> PresetModel::GetComputedValues()
{
    // Without the clear, a name whose strategy has become null would keep its old value, as the
    // loop skips it.
    m_computedValuesCache.clear();
    for (const auto& [name, strategy] : m_settingStrategies)
        if (strategy)
            m_computedValuesCache[name] = strategy->GetComputedValue();
    return m_computedValuesCache;
}

std::map<std::wstring, int> PresetModel::GetValues()
{
    m_valuesCache.clear();
    for (const auto& [name, strategy] : m_settingStrategies)
        if (strategy)
            m_valuesCache[name] = strategy->GetUserValue();
    return m_valuesCache;
}

std::map<std::wstring, DynamicValue> PresetModel::GetComputedDynamicValues()
{
    m_computedDynamicValuesCache.clear();
    for (const auto& [name, strategy] : m_settingStrategies)
        if (strategy)
            m_computedDynamicValuesCache[name] = strategy->GetComputedDynamicValue();
    return m_computedDynamicValuesCache;
}

std::map<std::wstring, DynamicValue> PresetModel::GetDynamicValues()
{
    m_dynamicValuesCache.clear();
    for (const auto& [name, strategy] : m_settingStrategies)
        if (strategy)
            m_dynamicValuesCache[name] = strategy->GetDynamicValue();
    return m_dynamicValuesCache;
}

std::wstring PresetModel::MakeUniqueName(const std::wstring& name) const
{
    // Only custom presets count as taken, and the name is not reserved. With "A" and "A(1)"
    // present, "A" gives "A(2)", while "A(1)" gives "A(1)(1)" because the suffix is added to the
    // whole name.
    if (!m_customPresets.count(name))
        return name;
    for (int number = 1;; ++number) {
        std::wstring candidate = name + L"(" + std::to_wstring(number) + L")";
        if (!m_customPresets.count(candidate))
            return candidate;
    }
}

namespace {

// The filter's values as the image-preset queries take them: values 1 and 2, value 3 as a flag,
// values 4 to 9, then 0 in place of values 10 to 12 and value 13 as a flag.
template <class Query>
decltype(auto) AskFiltered(Query&& query, const PresetModel::Filter& f)
{
    using E = dm::CEnumerations;
    // Value n sits at index n - 1, so the filter needs at least 13 entries.
    return query(f[0], f[1], f[2] != 0, static_cast<E::FONT_NAME_ENUM>(f[3]),
        static_cast<E::STAMP_FONT_SIZE_ENUM>(f[4]), static_cast<E::STAMP_FONT_COLOR_ENUM>(f[5]),
        static_cast<E::STAMP_LOCATION_ENUM>(f[6]), static_cast<E::STAMP_POSITION_ENUM>(f[7]), f[8], 0, 0, 0,
        f[12] != 0);
}

} // namespace

std::vector<int> ImagePresetModel::GetFilteredSupportedValues(const Filter& filter)
{
    // Without a filter interface the filter is ignored and the full list returned.
    if (!m_filter)
        return GetSupportedValues();
    m_filteredValues.clear();
    for (Id id :
        AskFiltered([this](auto... v) -> decltype(auto) { return m_filter->getStampCompatiblePresets(v...); }, filter))
        m_filteredValues.push_back(static_cast<int>(id));
    return m_filteredValues;
}

std::map<std::wstring, bool> ImagePresetModel::GetFilteredCustomPresets(const Filter& filter)
{
    if (!m_filter)
        return m_customPresets;
    m_filteredCustomPresets.clear();
    for (const std::wstring& name : AskFiltered(
             [this](auto... v) -> decltype(auto) { return m_filter->getStampCompatibleCustomPresets(v...); }, filter)) {
        // The query yields names only; the preset is looked up for its availability, and a name
        // that finds none is dropped.
        vexa::IPreset<Id>* preset = m_presetSetting->getCustomPreset(name);
        if (preset)
            m_filteredCustomPresets.emplace(preset->getName() ? preset->getName() : name, preset->isAvailable());
    }
    return m_filteredCustomPresets;
}
