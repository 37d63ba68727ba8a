#include "plat/Locale.h"

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "plat/Errors.h"

namespace plat {
namespace {

struct LocaleRow {
    std::string_view name; // language_COUNTRY
    LANGID langId;
};

// Languages with their country variants; a bare language takes the first row of its language.
constexpr LocaleRow kLangIds[] = {
    {"en_US", 0x0409}, {"en_GB", 0x0809}, {"en_AU", 0x0C09}, {"en_CA", 0x1009},
    {"fr_FR", 0x040C}, {"fr_BE", 0x080C}, {"fr_CA", 0x0C0C}, {"fr_CH", 0x100C}, {"fr_LU", 0x140C},
    {"de_DE", 0x0407}, {"de_CH", 0x0807}, {"de_AT", 0x0C07}, {"de_LU", 0x1007}, {"de_LI", 0x1407},
    {"nl_NL", 0x0413}, {"nl_BE", 0x0813}, {"it_IT", 0x0410}, {"it_CH", 0x0810},
    {"pt_BR", 0x0416}, {"pt_PT", 0x0816}, {"da_DK", 0x0406}, {"sv_SE", 0x041D}, {"sv_FI", 0x081D},
    {"es_ES", 0x0C0A}, {"es_MX", 0x080A}, {"ca_ES", 0x0403}, {"nb_NO", 0x0414}, {"no_NO", 0x0414},
    {"nn_NO", 0x0814}, {"fi_FI", 0x040B}, {"pl_PL", 0x0415}, {"cs_CZ", 0x0405}, {"hu_HU", 0x040E},
    {"zh_TW", 0x0404}, {"zh_CN", 0x0804}, {"zh_HK", 0x0C04}, {"zh_SG", 0x1004}, {"zh_MO", 0x1404},
    {"ja_JP", 0x0411}, {"ru_RU", 0x0419}, {"ko_KR", 0x0412},
};

struct NationRow {
    std::string_view country;
    GEOID geoId;
};

constexpr NationRow kNations[] = {
    {"AT", 14}, {"AU", 12}, {"BE", 21}, {"CA", 39}, {"CH", 223}, {"CN", 45}, {"CZ", 75},
    {"DE", 94}, {"DK", 61}, {"ES", 217}, {"FI", 77}, {"FR", 84}, {"GB", 242}, {"HU", 109},
    {"IT", 118}, {"JP", 122}, {"KR", 134}, {"NL", 176}, {"NO", 177}, {"PL", 191}, {"PT", 193},
    {"RU", 203}, {"SE", 221}, {"TW", 237}, {"US", 244},
};

// Countries that measure in inches.
constexpr std::string_view kUsMeasure[] = {"US", "LR", "MM"};

std::optional<long> Override(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    char* end = nullptr;
    const long number = std::strtol(value, &end, 0);
    if (*end != '\0')
        return std::nullopt;
    return number;
}

std::string ProcessLocale(const char* category)
{
    for (const char* name : {"LC_ALL", category, "LANG"}) {
        const char* value = name ? std::getenv(name) : nullptr;
        if (value && *value)
            return value;
    }
    return "C";
}

// "de_AT.UTF-8@euro" -> language "de", country "AT".
void Split(std::string_view locale, std::string_view& language, std::string_view& country)
{
    locale = locale.substr(0, locale.find_first_of(".@"));
    const auto bar = locale.find('_');
    language = locale.substr(0, bar);
    country = bar == std::string_view::npos ? std::string_view {} : locale.substr(bar + 1);
}

} // namespace

int MeasureOfLocale(std::string_view locale)
{
    std::string_view language, country;
    Split(locale, language, country);
    if (country.empty())
        return 1; // "C", "POSIX": U.S.
    for (auto us : kUsMeasure)
        if (country == us)
            return 1;
    return 0;
}

GEOID GeoIdOfLocale(std::string_view locale)
{
    std::string_view language, country;
    Split(locale, language, country);
    if (country.empty())
        return 244;
    for (const auto& row : kNations)
        if (row.country == country)
            return row.geoId;
    return GEOID_NOT_AVAILABLE;
}

LANGID LangIdOfLocale(std::string_view locale)
{
    std::string_view language, country;
    Split(locale, language, country);
    std::string full(language);
    if (!country.empty())
        full += "_" + std::string(country);
    for (const auto& row : kLangIds)
        if (row.name == full)
            return row.langId;
    for (const auto& row : kLangIds)
        if (row.name.substr(0, row.name.find('_')) == language)
            return row.langId;
    return 0x0409;
}

int GetLocaleInfoW(LCID, LCTYPE type, wchar_t* data, int size)
{
    const bool asNumber = (type & LOCALE_RETURN_NUMBER) != 0;
    if ((type & ~LOCALE_RETURN_NUMBER) != LOCALE_IMEASURE) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    const long measure = Override("QEL_LOCALE_IMEASURE").value_or(MeasureOfLocale(ProcessLocale("LC_MEASUREMENT")));
    // With LOCALE_RETURN_NUMBER one DWORD, counted in wide characters (one here); else one
    // digit and the terminator.
    const int needed = asNumber ? static_cast<int>((sizeof(DWORD) + sizeof(wchar_t) - 1) / sizeof(wchar_t)) : 2;
    if (size == 0 && !data)
        return needed;
    if (!data || size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (asNumber) {
        const DWORD value = static_cast<DWORD>(measure);
        std::memcpy(data, &value, sizeof value);
    } else {
        data[0] = static_cast<wchar_t>(L'0' + (measure & 1));
        data[1] = L'\0';
    }
    return needed;
}

GEOID GetUserGeoID(GEOCLASS geoClass)
{
    if (geoClass != GEOCLASS_NATION)
        return GEOID_NOT_AVAILABLE;
    if (auto value = Override("QEL_LOCALE_GEOID"))
        return static_cast<GEOID>(*value);
    return GeoIdOfLocale(ProcessLocale(nullptr));
}

LANGID GetUserDefaultUILanguage()
{
    if (auto value = Override("QEL_LOCALE_UILANGID"))
        return static_cast<LANGID>(*value);
    return LangIdOfLocale(ProcessLocale("LC_MESSAGES"));
}

} // namespace plat
