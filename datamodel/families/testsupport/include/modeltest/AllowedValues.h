#pragma once
// Choosing among a setting's allowed values; a setting is given by reference or by pointer.
#include <algorithm>
#include <cstddef>

namespace modeltest {

namespace detail {
template <class S>
S& Setting(S& setting)
{
    return setting;
}
template <class S>
S& Setting(S* setting)
{
    return *setting;
}
} // namespace detail

// Sets the setting to its allowed value number i, counted round; one without allowed values stays.
template <class S>
void SetAllowed(S&& setting, std::size_t i)
{
    auto& s = detail::Setting(setting);
    const auto& allowed = s.getAllowedValues();
    if (!allowed.empty())
        s.setValue(allowed[i % allowed.size()]);
}

// Whether the setting's value is one of its allowed values or its default.
template <class S>
bool AllowedOrDefault(const S& setting)
{
    const auto& s = detail::Setting(setting);
    const auto& allowed = s.getAllowedValues();
    return std::find(allowed.begin(), allowed.end(), s.getComputedValue()) != allowed.end()
        || s.getComputedValue() == s.getDefaultValue();
}

} // namespace modeltest
