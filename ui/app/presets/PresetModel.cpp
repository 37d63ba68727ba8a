/*
 * Gathers one value per setting from the strategies into a fresh map keyed by setting name, and
 * finds a free name for a custom preset. Settings whose strategy is null are left out of the maps,
 * so a caller cannot count on every name being there, and at() throws for an absent one.
 */
#include "presets/PresetModel.h"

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
    // The number goes after the name as given: with "A" and "A(1)" taken, "A" gives "A(2)", while
    // "A(1)" gives "A(1)(1)".
    for (int number = 1;; ++number) {
        std::wstring candidate = name + L"(" + std::to_wstring(number) + L")";
        if (!m_customPresets.count(candidate))
            return candidate;
    }
}
