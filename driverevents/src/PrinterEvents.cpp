/*
 * Gives a new printer its starting values in two stages. First come fixed values and those derived
 * from the user's locale, each step in a Guarded call of its own. Then the printer's location text
 * is read for tags that can set the language and the host name. The tables turn nations into
 * page-size flags, and tag values or interface languages into language codes, which IndexOfCode
 * maps to the stored index.
 */
#include "PrinterEvents.h"

#include <cstring>
#include <cwchar>
#include <exception>
#include <vector>

#include "DataModelHolder.h"
#include "Guarded.h"
#include "plat/Memory.h"
#include "plat/Spooler.h"
#include "plat/Uuid.h"
#include "registry/DriverVersionService.h"
#include "registry/RegistryExpandeCollapseService.h"
#include "registry/RegistryHostNameService.h"
#include "registry/RegistryInstallService.h"
#include "registry/RegistryLanguageService.h"
#include "registry/RegistryService.h"
#include "registry/RegistryStampBehaviorService.h"
#include "registry/RegistryUnitsService.h"
#include "registry/TaggedRegistryValue.h"
#include "settings/IPrinterConfig.h"

namespace driverevents {
namespace {

// The order is that of the flag arrays: PageSizeFilterText pairs the two by position, so flags[2]
// is stored under PSF_ANSI.
constexpr const wchar_t* kFilterNames[7] = {
    L"PSF_ISOA", L"PSF_ISOB", L"PSF_ANSI", L"PSF_ARCHITECTURAL", L"PSF_JIS", L"PSF_JAPAN", L"PSF_ADDASIAN"};

// Nations that share one set of flags, given in the order of kFilterNames.
struct NationFilterRow {
    std::vector<plat::GEOID> nations;
    std::array<std::uint8_t, 7> flags;
};

const std::vector<NationFilterRow>& NationFilters()
{
    // Built once, on the first call. Nation 244, for instance, gets only ANSI and architectural
    // sizes; a nation listed nowhere falls through to the default in PageSizeFilterForNation.
    static const std::vector<NationFilterRow> rows = {
        {{12, 193}, {1, 1, 0, 1, 0, 0, 0}},
        {{21, 84, 94, 191, 203, 223}, {1, 0, 0, 1, 0, 0, 0}},
        {{45}, {1, 1, 0, 0, 0, 0, 1}},
        {{61}, {1, 1, 0, 0, 0, 0, 0}},
        {{75, 77, 134, 167, 176, 177, 215, 217, 242}, {1, 0, 0, 0, 0, 0, 0}},
        {{122}, {1, 0, 0, 0, 0, 1, 0}},
        {{244}, {0, 0, 1, 1, 0, 0, 0}},
    };
    return rows;
}

// Language code -> stored text-manager index.
constexpr std::int32_t kIndexOfCode[21] = {17, 5, 17, 1, 10, 7, 13, 2, 15, 3, 11, 4, 12, 0, 6, 18, 19, 8, 17, 14, 9};
// LANGUAGE tag values that stand for a code (the code is the position; 0x40000 is not one).
constexpr long kTagValueOfCode[21] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800,
    0x1000, 0x2000, 0x4000, 0x8000, 0x10000, 0x20000, -1, 0x80000, 0x100000};

// The code is a position in kIndexOfCode, not the stored index itself.
struct UiLanguageRow {
    std::int32_t code;
    std::vector<plat::LANGID> langIds;
};

const std::vector<UiLanguageRow>& UiLanguages()
{
    static const std::vector<UiLanguageRow> rows = [] {
        std::vector<UiLanguageRow> table = {
            {1, {0x040C, 0x080C, 0x0C0C, 0x100C, 0x140C, 0x180C, 0x047E, 0x0482}},
            {3, {0x0407, 0x0807, 0x0C07, 0x1007, 0x1407}},
            {4, {0x0413, 0x0813}},
            {5, {0x0410, 0x0810}},
            {6, {0x0416, 0x0816}},
            {7, {0x0406}},
            {8, {0x041D, 0x081D}},
            {9, {0x0403, 0x0456}},
            {10, {0x0414, 0x0814}},
            {11, {0x040B}},
            {12, {0x0415}},
            {13, {0x0405}},
            {14, {0x040E}},
            {15, {0x0404, 0x0804, 0x0C04, 0x1004, 0x1404}},
            {17, {0x0411}},
            {18, {0x0444, 0x046D, 0x0485}},
            {19, {0x0419, 0x0812}},
            {20, {0x0412}},
        };
        // Adds 20 identifiers, 0x080A to 0x540A in steps of 0x0400, to the row of code 9. That row
        // is found by its position, 7, so a row inserted before it would send them to another
        // language.
        for (plat::LANGID id = 0x080A; id <= 0x540A; id = static_cast<plat::LANGID>(id + 0x0400))
            table[7].langIds.push_back(id);
        return table;
    }();
    return rows;
}

std::int32_t IndexOfCode(long code)
{
    // Code 3 gives index 1. A code outside 0 to 20 gives 17, which is also the index of codes 0, 2
    // and 18.
    return code >= 0 && code < 21 ? kIndexOfCode[code] : 17;
}

// A tag whose key or value is longer than this is passed over by FindLocationTag.
constexpr std::size_t kMaxTagText = 299;


} // namespace

std::array<std::uint8_t, 7> PageSizeFilterForNation(plat::GEOID nation)
{
    for (const auto& row : NationFilters())
        for (auto id : row.nations)
            if (id == nation)
                return row.flags;
    // A nation in no row gets all families but the last, additional Asian.
    return {1, 1, 1, 1, 1, 1, 0};
}

std::wstring PageSizeFilterText(const std::array<std::uint8_t, 7>& flags)
{
    TaggedRegistryValue value(L"PageSizeFilter");
    for (std::size_t i = 0; i < flags.size(); ++i)
        value.SetBool(kFilterNames[i], flags[i]);
    return value.GetPackedText();
}

// In "<O>LANGUAGE=0x4<" the '>' is at 2, the '=' at 11 and the closing '<' at 15, so the key is
// the 8 characters from 3 and the value the 3 characters from 12. Characters between the O and the
// '>' are ignored.
std::optional<std::wstring> FindLocationTag(std::wstring_view location, std::wstring_view key)
{
    std::optional<std::wstring> found;
    std::size_t pos = 0;
    // Keeps location[pos + 1] in range and ends at once for an empty text.
    while (pos + 1 < location.size()) {
        if (location[pos] != L'<' || location[pos + 1] != L'O') {
            ++pos;
            continue;
        }
        const auto close = location.find(L'>', pos + 2);
        // A tag that lacks its '>', '=' or closing '<' ends the scan; a value found before it
        // still stands.
        if (close == std::wstring_view::npos)
            break;
        const auto equals = location.find(L'=', close + 1);
        if (equals == std::wstring_view::npos)
            break;
        const auto end = location.find(L'<', equals + 1);
        if (end == std::wstring_view::npos)
            break;
        const auto tagKey = location.substr(close + 1, equals - close - 1);
        const auto value = location.substr(equals + 1, end - equals - 1);
        if (tagKey == key && tagKey.size() <= kMaxTagText && value.size() <= kMaxTagText)
            found = std::wstring(value);
        // The closing '<' is not consumed, because it may open the next tag.
        pos = end;
    }
    return found;
}

// The number is first sought among the tag values and, failing that, taken as a code itself. "0x8"
// is the tag value at position 3 and gives index 1; "0x3" is no tag value, so it is read as code 3
// and gives 1 too. Text that is not a number reads as 0 and ends at 17.
std::int32_t LanguageIndexForTag(const std::wstring& value)
{
    const std::wstring digits = value.substr(0, 19);
    const long number = std::wcstol(digits.c_str(), nullptr, 16);
    for (long code = 0; code < 21; ++code)
        if (kTagValueOfCode[code] == number)
            return IndexOfCode(code);
    return IndexOfCode(number);
}

std::int32_t LanguageIndexForUiLanguage(plat::LANGID langId)
{
    for (const auto& row : UiLanguages())
        for (auto id : row.langIds)
            if (id == langId)
                return IndexOfCode(row.code);
    // An unlisted language is treated as code 2, which gives index 17.
    return IndexOfCode(2);
}

void InitializePrinter(const wchar_t* printerName)
{
    plat::PRINTER_DEFAULTSW defaults;
    defaults.DesiredAccess = plat::PRINTER_ALL_ACCESS;
    plat::HANDLE handle = nullptr;
    if (!printerName || !plat::OpenPrinterW(printerName, &handle, &defaults))
        return;
    plat::PrinterHandle printer(handle);

    Guarded([&] { DriverVersionService(handle).setInstallInfo(); });
    for (const wchar_t* flag : {L"ExcludeEmptyFeeders", L"RequireUserAuthentication", L"FeedPreference"})
        Guarded([&] { RegistryService(L"", handle, flag).WriteFlag(1); });
    // With LOCALE_RETURN_NUMBER the answer is a binary number, not digits, so its bytes are copied
    // out of the buffer. A value of 1 means the U.S. system; metric and a failed call both store
    // 0.
    Guarded([&] {
        wchar_t buffer[2] {};
        plat::DWORD measure = 0;
        const int got = plat::GetLocaleInfoW(plat::LOCALE_USER_DEFAULT,
            plat::LOCALE_IMEASURE | plat::LOCALE_RETURN_NUMBER, buffer, 2);
        std::memcpy(&measure, buffer, sizeof measure);
        RegistryUnitsService(L"", handle).SetSharedUnits(got && measure == 1 ? 1 : 0);
    });
    Guarded([&] {
        TaggedRegistryValue filter(L"PageSizeFilter",
            PageSizeFilterText(PageSizeFilterForNation(plat::GetUserGeoID(plat::GEOCLASS_NATION))));
        WriteTaggedSharedValue(L"", handle, filter);
    });
    Guarded([&] { RegistryExpandeCollapseService(L"", handle).SetExpandCollapse(0); });
    Guarded([&] { RegistryStampBehaviorService(L"", handle).SetStampBehavior(2); });
    // Stands when the location cannot be read below; otherwise it is overwritten by the index
    // found there.
    Guarded([&] { RegistryLanguageService(L"", handle).SetLanguage(17); });
    Guarded([&] {
        plat::UUID uuid {};
        plat::UuidCreate(&uuid);
        RegistryInstallService install(L"", handle);
        install.SetUniqueID(plat::UuidToString(uuid).c_str());
    });
    Guarded([&] { RegistryInstallService(L"", handle).SetCustomDeviceCapabilityFlag(); });

    // The first call has no buffer and only asks for the size. If that or the second call fails,
    // the defaults written so far remain.
    plat::DWORD needed = 0;
    plat::GetPrinterW(handle, 2, nullptr, 0, &needed);
    if (needed == 0)
        return;
    std::vector<plat::BYTE> buffer(needed + 10, 0);
    if (!plat::GetPrinterW(handle, 2, buffer.data(), needed, &needed))
        return;
    // The structure's strings lie in the same buffer, so it has to outlive their use.
    const auto* info = reinterpret_cast<const plat::PRINTER_INFO_2W*>(buffer.data());
    if (!info->pLocation)
        return;
    const std::wstring location(info->pLocation);

    // A LANGUAGE tag takes precedence over the user's interface language.
    const auto language = FindLocationTag(location, L"LANGUAGE");
    const std::int32_t index = language ? LanguageIndexForTag(*language)
                                        : LanguageIndexForUiLanguage(plat::GetUserDefaultUILanguage());
    Guarded([&] { RegistryLanguageService(L"", handle).SetLanguage(index); });

    const auto hostName = FindLocationTag(location, L"HOSTNAME");
    if (!hostName)
        return;
    // The host name is stored only if the configuration could be built and reports a back channel.
    Guarded([&] {
        DataModelHolder holder(handle, false, true);
        if (holder.config() && holder.config()->HasBackchannel())
            RegistryHostNameService(L"", handle).SetHostName(hostName->c_str());
    });
}

} // namespace driverevents
