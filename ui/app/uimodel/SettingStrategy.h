#pragma once
// The frame of the setting strategies: one object per print setting that the dialogs show,
// translating between the data-model setting and the UI's int values, texts and entries.
#include <optional>
#include <string>
#include <vector>

#include "resources/UiConstants.h"

// One entry of a printer-reported list: its position in the strategy's current list (from 1)
// and its name. {0, ""} means no entry.
struct DynamicValue {
    int id { 0 };
    std::wstring name;
    bool operator==(const DynamicValue&) const = default;
};

// The constant answers of a strategy class.
struct StrategyTraits {
    const wchar_t* preset { ui_const::kNoPreset };
    bool bypassesPresetTracking { false };
    bool affectsSoftProof { true };
    bool requiresTicketGeneration { true };
    bool restrictedByFolderAssistant { false };
    bool ignoresPrinterDefaults { true };
    bool allowedWithFolderAssistant { false };
};

class SettingStrategy {
public:
    SettingStrategy(std::wstring settingName, const StrategyTraits& traits)
        : m_settingName(std::move(settingName)), m_traits(traits)
    {
    }
    virtual ~SettingStrategy() = default;
    SettingStrategy(const SettingStrategy&) = delete;
    SettingStrategy& operator=(const SettingStrategy&) = delete;

    virtual int GetComputedValue() = 0;
    virtual DynamicValue GetDynamicValue() { return m_dynamicValue; }
    virtual DynamicValue GetComputedDynamicValue() { return m_dynamicValue; }
    virtual void SetDynamicValue(const DynamicValue& value) { m_dynamicValue = value; }
    virtual bool IsCurrentDynamicValue(const DynamicValue&) { return false; }
    virtual int GetPreviousValue() = 0;
    virtual DynamicValue GetPreviousDynamicValue() { return m_previousDynamicValue; }
    virtual int GetDefaultValue() { return 0; }
    virtual void RestorePreviousValue() = 0;
    virtual int GetUserValue() = 0;
    virtual void SetTextValue(const wchar_t*) { }
    virtual void SetValue(int value) = 0;
    virtual std::wstring ValueToText(int value) = 0;
    // ValueToText without the error: nothing for a value the strategy has no text for.
    std::optional<std::wstring> TryValueToText(int value);
    virtual const std::wstring& GetPresetName() const;
    virtual bool BypassesPresetTracking() const { return m_traits.bypassesPresetTracking; }
    virtual bool AffectsSoftProof() const { return m_traits.affectsSoftProof; }
    virtual bool SelectsDynamicValue(int, bool) { return false; }
    virtual bool RequiresTicketGeneration() const { return m_traits.requiresTicketGeneration; }
    virtual bool IsRestrictedByFolderAssistant() const { return m_traits.restrictedByFolderAssistant; }
    virtual bool IgnoresPrinterDefaults() const { return m_traits.ignoresPrinterDefaults; }
    virtual bool IsAllowedWithFolderAssistant() const { return m_traits.allowedWithFolderAssistant; }

    const std::wstring& GetSettingName() const { return m_settingName; }

    // The names the dialogs use: the effective value, the value the user asked for, the current
    // dynamic entry (the companion of the dynamic value), the preset group and whether the
    // setting stays out of it.
    int GetValue() { return GetComputedValue(); }
    int GetRequestedValue() { return GetUserValue(); }
    DynamicValue GetCompanionValue() { return GetComputedDynamicValue(); }
    const std::wstring& GetPresetGroup() const { return GetPresetName(); }
    bool IsPresetExcluded() const { return BypassesPresetTracking(); }
    bool IsDynamicValue(int value, bool special) { return SelectsDynamicValue(value, special); }
    void RestorePrevious() { RestorePreviousValue(); }

protected:
    DynamicValue m_dynamicValue;
    DynamicValue m_previousDynamicValue;
    std::wstring m_settingName;

private:
    StrategyTraits m_traits;
    mutable std::wstring m_preset;
};

class DiscreteSettingStrategy : public SettingStrategy {
public:
    using SettingStrategy::SettingStrategy;
    virtual std::vector<int> GetAllowedValues() = 0;
    virtual std::vector<DynamicValue> GetDynamicValues() { return {}; }

    std::vector<int> GetSupportedValues() { return GetAllowedValues(); }
    std::wstring GetValueName(int value) { return ValueToText(value); }
};

class NumericSettingStrategy : public SettingStrategy {
public:
    using SettingStrategy::SettingStrategy;
    virtual int GetMaximum() = 0;
    virtual int GetMinimum() = 0;
};

class SpecialValueBehaviorStrategy {
public:
    virtual int GetSpecialValue() = 0;
    virtual ~SpecialValueBehaviorStrategy() = default;
};

class EnhancedNumericSettingStrategy : public NumericSettingStrategy, public SpecialValueBehaviorStrategy {
public:
    using NumericSettingStrategy::NumericSettingStrategy;
};

class SpecialHandlingMixin {
public:
    virtual ~SpecialHandlingMixin() = default;
    bool IsSpecialHandling() const { return m_specialHandling; }
    void SetSpecialHandling(bool on) { m_specialHandling = on; }

private:
    bool m_specialHandling { false };
};

// The data-model text of an enumerator; throws the binding's invalid-value error for a number the
// enumeration does not have.
std::wstring EnumerationText(const wchar_t* enumeration, int value);
// The number of the enumerator with that data-model text; -1 when the enumeration has none.
int EnumerationValue(const wchar_t* enumeration, const wchar_t* text);
