#pragma once
// Constants the user interface shares: setting names, help topics, stamp fonts, the UI-definition
// file name, the parts of the printer's web address and a few lookup maps. All are built before
// any UI code runs and only read afterwards.
#include <array>
#include <map>
#include <string>
#include <string_view>

namespace ui_const {

// The setting names, one constant per row of SettingNames.inc (kCopies is L"copies").
#define UI_SETTING(constant, name, id) inline constexpr wchar_t constant[] = name;
#include "resources/SettingNames.inc"
#undef UI_SETTING

// The setting name passed where no particular setting is meant (a check of every dependency).
inline constexpr wchar_t kEmptySettingName[] = L"";

// A row of the setting-name table: the name and its tile or window id (0 for none).
struct SettingName {
    std::wstring_view name;
    int id { 0 };
};

// The rows of SettingNames.inc, in its order.
inline constexpr SettingName kSettingNames[] = {
#define UI_SETTING(constant, name, id) { constant, id },
#include "resources/SettingNames.inc"
#undef UI_SETTING
};

// Help topics of the windows.
inline const std::wstring kHelpMenu = L"M026238";
inline const std::wstring kHelpSoftProof = L"GUID-23134452-2E2B-4077-80B1-56F19031FEF5";
inline const std::wstring kHelpAccounting = L"M131757";
inline const std::wstring kHelpPasswordPrint = L"GUID-524FE0FE-68A4-4356-BA4C-BBAB92D01F8F";
inline const std::wstring kHelpUserAuthentication = L"GUID-85E34F36-C968-4292-9E5E-B195DF979960";
inline const std::wstring kHelpAdvancedOptions = L"IS7424IN239";
inline const std::wstring kHelpRegionalSettings = L"IS7424IN242";
inline const std::wstring kHelpCustomPageSizes = L"M133728";
inline const std::wstring kHelpPrintArea = L"M130247";
inline const std::wstring kHelpLegendPosition = L"GUID-A0E3F21A-EA13-4AF8-BEA8-2A676BE80409";
inline const std::wstring kHelpJobTemplates = L"M132562";

// Face names of the stamp font values 0 to 7.
inline const std::array<std::wstring, 8> kStampFonts = { L"Arial", L"MS Gothic", L"SimSun", L"Gulim", L"Arial WGL",
    L"Heisei Kaku Gothic", L"Sung Light GB 18030", L"Hangul Round Gothic Medium" };

// The UI-definition file, in the folder of the UI library.
inline const std::wstring kUiDefinitionFile = L"qelkpx2uischema.xml";

// Parts of the printer's web address.
inline const std::wstring kHttp = L"http://";
inline const std::wstring kHttps = L"https://";
inline const std::wstring kHomePage = L"/home.jsp";
inline const std::wstring kOpenFolderQuery = L"?openPT=";

// Text key of a folding value -> text key of the finishing preset that describes it.
inline const std::map<std::wstring, std::wstring> kFoldingTexts = {
    { L"text.folding.0", L"text.finishingPreset.FLAT_DELIVERED_NO_FOLD" },
    { L"text.folding.1", L"text.finishingPreset.FOLD_DELIVERED" },
    { L"text.folding.2", L"text.finishingPreset.FLAT_DELIVERED_NO_FOLD" },
    { L"text.folding.3", L"text.finishingPreset.FOLD_DELIVERED" },
    { L"text.folding.4", L"text.finishingPreset.FLAT_DELIVERED_NO_FOLD" },
};

// A folding value's text key as the finishing preset's text key; other keys unchanged.
std::wstring FoldingTextKey(const std::wstring& key);

} // namespace ui_const
