#pragma once
// The back channel's constant tables: status codes, languages, models, roll sizes, web-service
// states. Built when the library loads, read-only afterwards; every lookup is exact and
// case-sensitive and a miss gives 0, the empty text or the stated default.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace bccom {

struct RollMediaSize {
    std::int32_t controllerId;
    const wchar_t* name;
    std::int32_t sizeIndex;
};

extern const std::map<std::wstring, std::int32_t> TruxErrorCodes;
extern const std::map<std::wstring, std::int32_t> TruxWarningCodes;
extern const std::map<std::int32_t, std::wstring> TruxLanguageCodes;
extern const std::map<std::int32_t, std::string> FenzLocales;
extern const std::map<std::wstring, std::int32_t> TruxModelCodes;
extern const std::map<std::wstring, std::int32_t> FenzModelCodes;
extern const RollMediaSize RollMediaSizes[39];

struct VrtModelName {
    const wchar_t* name;
    std::int32_t code;
};
// The 49 model names the controller reports, each with its model code.
extern const std::array<VrtModelName, 49> VrtModelNames;
extern const std::map<std::wstring, std::int32_t> FenzSslStates;
extern const std::map<std::wstring, std::int32_t> FenzPrinterStates;
extern const std::map<std::wstring, std::pair<std::int32_t, std::int32_t>> FenzStateReasons;

// Element names, paths, keywords and the list delimiter the command protocol's reply readers
// look for.
struct TruxKeyTexts {
    std::wstring medium, borderlessPrint, availablePrintPurpose, printPurpose, printQualityRgb, photo, cad, all,
        mediaName, mediaNameItem, outputBinP1, outputBinP2, autoBin, delimiter, color, level, physicalInputBin;
};
extern const TruxKeyTexts TruxKeys;

bool IsSupportedModel(std::int32_t model);
std::wstring TruxLanguageWord(std::int32_t languageCode);
std::string FenzLocale(std::int32_t languageCode);
std::int32_t RollSizeIndexByName(const std::wstring& name);
// The model code of a controller model name (VrtModelNames); 0 for another name.
std::int32_t VrtModelCodeForName(const std::wstring& name);
// The controller model that exists in two variants, told apart by the name of its type-803
// device (model 6 when that name holds "Rcx4", else 5).
inline constexpr const wchar_t* TwoVariantControllerModel = L"RMX1000";

// 1 when `text` is a strict dotted-quad IPv4 address, else 0.
int IsIPv4Address(const char16_t* text);

} // namespace bccom
