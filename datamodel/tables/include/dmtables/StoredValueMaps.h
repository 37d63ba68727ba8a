#pragma once
// Stored forms of some settings: numbers of older custom presets, the keys of the
// job-template tree, the stored user name and the line breaks of accounting texts.
// The maps yield 0 for a number without a row.
#include "dmtables/ConstLookupTable.h"

#include <cstdint>
#include <string>
#include <string_view>

// "mediaDeposit" of a stored finishing preset -> MEDIA_DEPOSIT_ENUM.
inline constexpr auto StoredDepositMap = dmtables::MakeLookupTable<std::int32_t, std::int32_t>({
    { 0, 0 }, // TDT
    { 1, 1 }, // BACK_OUTPUT
    { 2, 4 }, // LOWER_RECEIVING_TRAY
    { 3, 9 }, // PRINTER_DEFAULT
});

// "id" of a stored image preset -> IMAGE_PRESET_ENUM.
inline constexpr auto StoredImagePresetMap = dmtables::MakeLookupTable<std::int32_t, std::int32_t>({
    { 0, 1 }, // BW_CAD_WITH_IMAGES
    { 1, 2 }, // BW_PHOTO
    { 2, 3 }, // BW_PURE_CAD
    { 3, 4 }, // BW_STAMP_AS_DRAFT
    { 4, 0 }, // CUSTOM
});

// "mediaSize" of a stored media preset -> FORMAT_ID_ENUM; 13-15 have no row.
inline constexpr auto StoredMediaSizeMap = dmtables::MakeLookupTable<std::int32_t, std::int32_t>({
    { 0, 0 }, { 1, 1 }, { 2, 2 }, { 3, 3 }, { 4, 4 }, { 5, 5 }, { 6, 6 }, { 7, 7 },
    { 8, 9 }, { 9, 10 }, { 10, 11 }, { 11, 12 }, { 12, 13 },
    { 16, 17 }, { 17, 18 }, { 18, 19 }, { 19, 20 }, { 20, 21 }, { 21, 22 }, { 22, 23 }, { 23, 24 },
    { 24, 25 }, { 25, 26 }, { 26, 27 }, { 27, 28 }, { 28, 29 }, { 29, 30 }, { 30, 31 }, { 31, 32 },
    { 32, 33 }, { 33, 34 }, { 34, 35 },
    { 35, 38 }, { 36, 39 }, { 37, 40 },
    { 38, 43 },
    { 39, 44 }, { 40, 45 }, { 41, 46 }, { 42, 47 }, { 43, 48 }, { 44, 49 },
    { 45, 51 },
    { 46, 81 },
});

inline constexpr std::wstring_view TemplatesKey = L"templates";
inline constexpr std::wstring_view TemplateKey = L"template";
inline constexpr std::wstring_view TemplatePrinterModelKey = L"printerModel";
inline constexpr std::wstring_view TemplatePathSeparator = L".";
inline constexpr std::wstring_view TemplateEscapedSeparator = L"&#46;";
inline constexpr std::wstring_view UserNameSection = L"UserName";
inline constexpr std::wstring_view UserNameValueName = L"UserNameValue";
inline constexpr std::wstring_view XmlLineBreak = L"&#xD;&#xA;";
inline constexpr std::wstring_view PlainLineBreak = L"\r\n";

// A template's name as a path element below "templates": each "." written as "&#46;".
std::wstring TemplateKeyFromName(std::wstring_view templateName);
// A template's name as stored in a path element: "&#46;" read back as ".".
std::wstring TemplateNameFromKey(std::wstring_view key);
