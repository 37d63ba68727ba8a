#pragma once
// The user's locale as the driver asks for it: measurement system, nation and user-interface
// language. Taken from the process locale (LC_ALL, then the category's variable, then LANG);
// a locale this table does not know, "C" and "POSIX" answer as U.S. English.
//
// Test overrides (decimal or 0x-hex numbers): QEL_LOCALE_IMEASURE, QEL_LOCALE_GEOID,
// QEL_LOCALE_UILANGID. They win over the locale in every process that inherits them.
#include <string_view>

#include "plat/WinTypes.h"

namespace plat {

using LANGID = WORD;
using GEOID = LONG;
using LCID = DWORD;
using LCTYPE = DWORD;
using GEOCLASS = DWORD;

inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCTYPE LOCALE_IMEASURE = 0x0000000D;
inline constexpr LCTYPE LOCALE_RETURN_NUMBER = 0x20000000;
inline constexpr GEOCLASS GEOCLASS_NATION = 16;
inline constexpr GEOID GEOID_NOT_AVAILABLE = -1;

// LOCALE_IMEASURE of LOCALE_USER_DEFAULT: 0 metric, 1 U.S. With LOCALE_RETURN_NUMBER the value
// is written as one DWORD (size in wide characters: 1, as wchar_t holds 4 bytes here), otherwise as text "0"/"1". Returns the
// characters written (with the terminator), 0 with ERROR_INVALID_FLAGS for another type or
// ERROR_INSUFFICIENT_BUFFER; a null buffer with size 0 asks for the size.
int GetLocaleInfoW(LCID locale, LCTYPE type, wchar_t* data, int size);
// The nation of the user (GEOCLASS_NATION only; another class gives GEOID_NOT_AVAILABLE).
GEOID GetUserGeoID(GEOCLASS geoClass);
LANGID GetUserDefaultUILanguage();

// The lookups behind them, for a locale name such as "de_AT.UTF-8" (exposed for tests).
int MeasureOfLocale(std::string_view locale);
GEOID GeoIdOfLocale(std::string_view locale);
LANGID LangIdOfLocale(std::string_view locale);

} // namespace plat
