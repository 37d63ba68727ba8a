#pragma once
// Decimal numbers in stored texts, read the same in every locale.
#include <optional>
#include <string_view>

namespace registry_detail {

// An optional sign, digits with an optional decimal point (at least one digit), and an
// optional exponent of "e" or "E", an optional sign and digits; nothing else.
bool IsDecimalNumber(std::wstring_view text);

// The number of such a text; nullopt when it is none or lies outside the type's range.
std::optional<float> ParseDecimalFloat(std::wstring_view text);
std::optional<double> ParseDecimalDouble(std::wstring_view text);

} // namespace registry_detail
