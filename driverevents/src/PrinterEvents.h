#pragma once
// The printer events: the defaults a new printer starts with.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plat/Locale.h"

namespace driverevents {

// The seven page-size filter flags (ISO A, ISO B, ANSI, architectural, JIS, Japan, additional
// Asian) for the user's nation.
std::array<std::uint8_t, 7> PageSizeFilterForNation(plat::GEOID nation);
// The tagged text of the filter as the printer stores it.
std::wstring PageSizeFilterText(const std::array<std::uint8_t, 7>& flags);

// The value of the last "<O…>KEY=value<" tag of the location text; none when absent.
std::optional<std::wstring> FindLocationTag(std::wstring_view location, std::wstring_view key);

// The stored language index for a LANGUAGE tag value (hexadecimal text).
std::int32_t LanguageIndexForTag(const std::wstring& value);
// The stored language index for a user-interface language.
std::int32_t LanguageIndexForUiLanguage(plat::LANGID langId);

// The initialise event of a printer; every failure is silent.
void InitializePrinter(const wchar_t* printerName);

} // namespace driverevents
