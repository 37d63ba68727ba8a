#include "bccom/Tables.h"

#include "settings/ModelGroups.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>

namespace bccom {
namespace {

std::map<std::wstring, std::int32_t> Group(std::initializer_list<std::pair<std::int32_t, std::initializer_list<const wchar_t*>>> rows)
{
    std::map<std::wstring, std::int32_t> map;
    for (const auto& [value, keys] : rows)
        for (const wchar_t* key : keys)
            map.emplace(key, value); // the first value of a key is kept
    return map;
}

// The printers' model names and the codes they report, from the model rows, for the back channel
// that reports the name.
std::map<std::wstring, std::int32_t> ModelsIn(bool vexa::PrinterModelRow::*reportedBy)
{
    std::map<std::wstring, std::int32_t> map;
    for (const vexa::PrinterModelRow& model : vexa::model_rows::kRows)
        if (model.*reportedBy)
            map.emplace(model.name, model.reportedCode);
    return map;
}

// The controller's own names: the two-variant model, and RMX800, RMX900, RMX1100 and RMX1650
// (codes 1, 3, 7 and 15, which this system has no settings for), names chosen here.
constexpr VrtModelName ControllerOnlyNames[] = {
    { L"RMX800", 1 },
    { L"RMX900", 3 },
    { TwoVariantControllerModel, 6 },
    { L"RMX1100", 7 },
    { L"RMX1650", 15 },
};

constexpr std::array<VrtModelName, 49> MakeVrtModelNames()
{
    std::array<VrtModelName, 49> names {};
    std::size_t i = 0;
    for (const VrtModelName& name : ControllerOnlyNames)
        names[i++] = name;
    for (const vexa::PrinterModelRow& model : vexa::model_rows::kRows)
        if (model.controllerName) {
            if (i == names.size())
                throw "more controller names than VrtModelNames holds";
            names[i++] = { model.name, model.reportedCode };
        }
    if (i != names.size())
        throw "fewer controller names than VrtModelNames holds";
    return names;
}

} // namespace

const TruxKeyTexts TruxKeys { L"medium", L"borderlessprint", L"availableprint_purpose", L"print_purpose",
    L"printquality_rgb", L"photo", L"cad", L"all", L"medianame", L"medianame_item", L"outputbin_p1", L"outputbin_p2",
    L"auto", L",", L"trux:color", L"trux:level", L"<xmlattr>.physicalinputbin" };

const std::map<std::wstring, std::int32_t> TruxErrorCodes = Group({
    { 5, { L"1340", L"1753" } },
    { 11, { L"1000", L"1001", L"1002", L"1005", L"1006", L"100A", L"100B", L"1012", L"1024", L"1025", L"1034",
            L"1035", L"1036", L"1300" } },
});

const std::map<std::wstring, std::int32_t> TruxWarningCodes = Group({
    { 2, { L"1500", L"1570", L"1600", L"1751", L"1752", L"1756", L"1757" } },
    { 3, { L"D103", L"D106", L"D107" } },
    { 4, { L"1058", L"1051", L"1052", L"1054", L"1055", L"1056", L"1057", L"1571", L"3000", L"3001", L"3101",
           L"3200", L"3201", L"3250", L"3300", L"3301", L"3302", L"3303", L"3304", L"3306", L"1875", L"1880",
           L"1881", L"2001", L"2002", L"100E", L"100F", L"1018", L"1019", L"1021", L"1022", L"1023", L"1401",
           L"1403", L"140C", L"140F", L"1405", L"1406", L"1407", L"140E", L"1467", L"1408", L"1409", L"140A",
           L"140B", L"140D", L"1466", L"1477", L"1478", L"1479", L"1480", L"1485", L"1491", L"1492", L"1493",
           L"1494", L"1495", L"1061", L"1062", L"1322", L"1323", L"1325", L"2102", L"2103", L"2114", L"2131",
           L"2132", L"4932", L"4911" } },
    { 5, { L"1730", L"1731", L"2500", L"2501", L"2502", L"2503", L"3414", L"3415", L"3416", L"3417", L"3418",
           L"3419", L"3420", L"3421", L"3422", L"3423", L"3424", L"4103", L"4107", L"4109", L"4111", L"4112",
           L"4113", L"4114", L"4115", L"4116", L"4117", L"4118", L"4119", L"4120", L"4121", L"4801", L"4900",
           L"4901", L"4903", L"4905", L"4913", L"4920", L"4922", L"4923", L"4924", L"4925", L"4926", L"4927",
           L"4931", L"4933", L"4934", L"4935", L"4937", L"4950", L"4951", L"4952", L"4953", L"4954", L"4955",
           L"4956", L"4957", L"4959", L"5200", L"6502", L"6900", L"6901", L"6902", L"6910", L"6911", L"6920",
           L"6921", L"6930", L"6932", L"6940", L"6946", L"1059", L"2123", L"2130", L"4910" } },
    { 6, { L"1214" } },
    { 7, { L"D104", L"D105", L"D108" } },
    { 8, { L"1210", L"1200", L"1201", L"1205", L"1207", L"1293", L"1204", L"1208", L"1206", L"1209", L"1213",
           L"1270" } },
    { 9, { L"1261", L"1317", L"1326", L"1327", L"1328", L"1329" } },
    { 10, { L"1660", L"1681", L"1684", L"168B", L"1720", L"1721", L"1722" } },
});

const std::map<std::int32_t, std::wstring> TruxLanguageCodes = {
    { 0, L"CS" }, { 1, L"DE" }, { 2, L"DA" }, { 3, L"ES" }, { 4, L"FI" }, { 5, L"FR" }, { 6, L"EN" },
    { 7, L"IT" }, { 8, L"JP" }, { 9, L"KO" }, { 10, L"NL" }, { 11, L"NO" }, { 12, L"PL" }, { 13, L"PT" },
    { 14, L"RU" }, { 15, L"SV" }, { 16, L"EN" }, { 17, L"EN" }, { 18, L"SC" }, { 19, L"TC" },
};

const std::map<std::int32_t, std::string> FenzLocales = {
    { 0, "cs" }, { 1, "de" }, { 2, "da" }, { 3, "es" }, { 4, "fi" }, { 5, "fr" }, { 6, "hu" },
    { 7, "it" }, { 8, "ja" }, { 9, "ko" }, { 10, "nl" }, { 11, "no" }, { 12, "pl" }, { 13, "pt" },
    { 14, "ru" }, { 15, "sv" }, { 16, "en-GB" }, { 17, "en-US" }, { 18, "zh-CN" }, { 19, "zh-TW" },
};

const std::map<std::wstring, std::int32_t> TruxModelCodes = ModelsIn(&vexa::PrinterModelRow::truxName);

const std::map<std::wstring, std::int32_t> FenzModelCodes = ModelsIn(&vexa::PrinterModelRow::webServiceName);

// The controller's model names: those of the product's printers the controller reports (their
// rows), and its own names.
constinit const std::array<VrtModelName, 49> VrtModelNames = MakeVrtModelNames();

const RollMediaSize RollMediaSizes[39] = {
    { 1230, L"iso-a0-roll", 1 }, { 1231, L"iso-a1-roll", 2 }, { 1232, L"iso-a2-roll", 3 },
    { 1233, L"iso-a3-roll", 4 }, { 1234, nullptr, 5 }, { 1236, L"ansi-e-roll", 6 },
    { 1237, L"ansi-d-roll", 7 }, { 1238, L"ansi-c-roll", 8 }, { 1239, L"ansi-b-roll", 9 },
    { 1240, L"ansi-a-roll", 10 }, { 1241, L"arch-e-roll", 11 }, { 1242, L"arch-d-roll", 12 },
    { 1243, L"arch-c-roll", 13 }, { 1244, L"arch-b-roll", 14 }, { 1245, L"arch-a-roll", 15 },
    { 1357, L"iso-b0-roll", 16 }, { 1246, L"iso-b1-roll", 17 }, { 1247, L"iso-b2-roll", 18 },
    { 1358, L"iso-b3-roll", 19 }, { 1248, L"carto-b2-roll", 20 }, { 1249, L"carto-b1-roll", 21 },
    { 1250, L"arch-e1-roll", 22 }, { 1352, L"arch-f1-roll", 23 }, { 1355, L"iso-sra0-roll", 24 },
    { 1350, L"untrimmed-a0-roll", 25 }, { 1351, L"untrimmed-a1-roll", 26 }, { -1, L"untrimmed-a2-roll", 27 },
    { 1353, L"arch-d1-roll", 28 }, { 1356, L"iso-sra2-roll", 29 }, { 1354, L"arch-c1-roll", 30 },
    { 1262, L"", 31 }, { 1263, L"", 32 }, { 1264, L"", 33 }, { 1265, L"", 34 }, { 1266, L"", 35 },
    { 1359, L"poster-a0-roll", 39 }, { 1268, L"poster-b0-roll", 36 }, { 1269, L"", 37 }, { 1275, L"", 38 },
};

const std::map<std::wstring, std::int32_t> FenzSslStates = { { L"NO_SSL", 0 }, { L"SSL_ENABLED", 1 }, { L"SSL_DISABLED", 2 } };

const std::map<std::wstring, std::int32_t> FenzPrinterStates = { { L"Idle", 2 }, { L"Processing", 2 }, { L"Stopped", 1 } };

const std::map<std::wstring, std::pair<std::int32_t, std::int32_t>> FenzStateReasons = {
    { L"Ready", { 0, 0 } }, { L"Sleeping", { 0, 0 } }, { L"Transforming", { 0, 0 } }, { L"Printing", { 0, 0 } },
    { L"Delivering", { 0, 0 } }, { L"Paused", { 3, 4 } }, { L"Shutdown", { 3, 6 } }, { L"Maintenance", { 3, 5 } },
    { L"MediaNeeded", { 3, 3 } }, { L"MediaJam", { 3, 9 } }, { L"MarkerSupplyNeeded", { 3, 10 } },
    { L"MarkerWasteFull", { 3, 4 } }, { L"OutputAreaFull", { 3, 4 } }, { L"DoorOpen", { 3, 8 } },
    { L"SpoolAreaFull", { 3, 4 } }, { L"Other", { 3, 4 } }, { L"WarmingUp", { 2, 7 } }, { L"MediaEmpty", { 2, 4 } },
    { L"MarkerSupplyLow", { 2, 2 } }, { L"MarkerSupplyEmpty", { 2, 10 } },
};

bool IsSupportedModel(std::int32_t model) { return vexa::ModelRowReporting(model).model >= 0; }

std::wstring TruxLanguageWord(std::int32_t languageCode)
{
    const auto found = TruxLanguageCodes.find(languageCode);
    return found == TruxLanguageCodes.end() ? std::wstring() : found->second;
}

std::string FenzLocale(std::int32_t languageCode)
{
    const auto found = FenzLocales.find(languageCode);
    return found == FenzLocales.end() ? std::string("en-GB") : found->second;
}

std::int32_t RollSizeIndexByName(const std::wstring& name)
{
    for (const RollMediaSize& row : RollMediaSizes)
        if (row.name && name == row.name)
            return row.sizeIndex;
    return 0;
}

std::int32_t VrtModelCodeForName(const std::wstring& name)
{
    for (const VrtModelName& model : VrtModelNames)
        if (name == model.name)
            return model.code;
    return 0;
}

int IsIPv4Address(const char16_t* text)
{
    if (!text)
        return 0;
    std::u16string_view view(text);
    std::size_t dots[3];
    std::size_t from = 0;
    for (std::size_t& dot : dots) {
        dot = view.find(u'.', from);
        if (dot == std::u16string_view::npos)
            return 0;
        from = dot + 1;
    }
    if (dots[2] + 1 >= view.size())
        return 0;
    const std::size_t starts[4] = { 0, dots[0] + 1, dots[1] + 1, dots[2] + 1 };
    const std::size_t ends[4] = { dots[0], dots[1], dots[2], view.size() };
    for (int i = 0; i < 4; ++i) {
        const std::size_t length = ends[i] - starts[i];
        if (length < 1 || length > 3)
            return 0;
        int value = 0;
        for (std::size_t k = starts[i]; k < ends[i]; ++k) {
            if (view[k] < u'0' || view[k] > u'9')
                return 0;
            value = value * 10 + (view[k] - u'0');
        }
        if (value > 255)
            return 0;
    }
    return 1;
}

} // namespace bccom
