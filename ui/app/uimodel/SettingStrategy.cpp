/*
 * Translates between enumerator numbers and their data-model texts, and supplies the strategy
 * base's preset name and its non-throwing text lookup. Both translations read one table, built
 * from EnumTexts.inc on first use, where an enumerator's number is its position in the row. On a
 * miss EnumerationText throws, while EnumerationValue answers -1.
 */
#include "uimodel/SettingStrategy.h"

#include <cwchar>
#include <map>
#include <vector>

#include "LtXmlLib20/Base.h"

const std::wstring& SettingStrategy::GetPresetName() const
{
    // Copied from the traits on the first call, because the function returns a reference and the
    // traits hold a plain pointer.
    if (m_preset.empty())
        m_preset = m_traits.preset;
    return m_preset;
}

std::optional<std::wstring> SettingStrategy::TryValueToText(int value)
{
    try {
        return ValueToText(value);
    } catch (...) { // the enumeration's invalid-value error, or the data model's for its own texts
        return std::nullopt;
    }
}

namespace {

struct EnumerationRow {
    const wchar_t* name;
    std::vector<const wchar_t*> texts;
};

const std::map<std::wstring, std::vector<const wchar_t*>>& Enumerations()
{
    static const std::map<std::wstring, std::vector<const wchar_t*>> table = [] {
        const EnumerationRow rows[] = {
#include "EnumTexts.inc"
        };
        std::map<std::wstring, std::vector<const wchar_t*>> map;
        for (const auto& row : rows)
            map.emplace(row.name, row.texts);
        return map;
    }();
    return table;
}

} // namespace

std::wstring EnumerationText(const wchar_t* enumeration, int value)
{
    const auto& table = Enumerations();
    auto it = table.find(enumeration);
    // The range is checked before the row is indexed: with three texts, 2 is the last valid
    // number, and 3 or -1 throws.
    if (it == table.end() || value < 0 || value >= static_cast<int>(it->second.size()))
        throw LtXmlLib20::CLtInvalidValueException(L"Unknown enumeration value for dm::CEnumerations::"
            + std::wstring(enumeration) + L" [" + std::to_wstring(value) + L"]");
    return it->second[static_cast<std::size_t>(value)];
}

int EnumerationValue(const wchar_t* enumeration, const wchar_t* text)
{
    const auto& table = Enumerations();
    auto it = table.find(enumeration);
    if (it == table.end() || !text)
        return -1;
    for (std::size_t i = 0; i < it->second.size(); ++i)
        if (std::wcscmp(it->second[i], text) == 0)
            return static_cast<int>(i);
    return -1;
}
