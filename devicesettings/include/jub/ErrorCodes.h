#pragma once
// Error and warning codes shown to the user, their names, and the translation keys of the texts
// that explain them.
#include <cstdint>
#include <string>
#include <vector>

namespace vexa {
class IAccountingConfig;
class IPrinterStatus;
} // namespace vexa

namespace jub {

enum MORVO_ERROR : std::int32_t {
    MORVO_NO_ERROR = 0,
    WARN_1_PRS_1_3 = 1,
    WARN_1_PRS_2_2 = 2,
    WARN_2_PRS_2_2 = 3,
    WARN_3_PRS_2_2 = 4,
    WARN_4_PRS_2_2 = 5,
    ERR_1_ERR_1_1 = 6,
    ERR_2_ERR_1_1 = 7,
    ERR_3_ERR_1_1 = 8,
    ERR_1_ERR_1_2 = 9,
    ERR_1_ERR_1_3 = 10,
    ERR_1_ERR_1_5 = 11,
    ERR_2_ERR_1_5_deprecated = 12,
    ERR_3_ERR_1_5_deprecated = 13,
    ERR_2_3_ERR_1_5 = 14,
    ERR_1_ERR_1_6 = 15,
    ERR_2_ERR_1_6 = 16,
    ERR_3_ERR_1_6 = 17,
    // 18 has texts but no name.
    ERR_1_ERR_1_7 = 19,
    ERR_1_SAVE_FILE_1 = 20,
    ERR_1_SAVE_FILE_2 = 21,
    ERR_1_SAVE_FILE_3 = 22,
    ERR_1_SAVE_FILE_4 = 23,
    ERR_1_SAVE_FILE_5 = 24,
};

// The common beginning of every key.
inline constexpr const wchar_t* KeyPrefix = L"text.general.error.";

// The name, or "(unknown MORVO_ERROR: n)".
std::wstring errorToString(std::int32_t error);
// The value of an exact name; 0 for any other text.
MORVO_ERROR errorFromString(const std::wstring& name);

// Full keys (with the prefix), in table order; empty for a code without rows.
std::wstring titleKey(std::int32_t code);
std::vector<std::wstring> descriptionKeys(std::int32_t code);
std::vector<std::wstring> adviceKeys(std::int32_t code);
std::vector<std::wstring> furtherAdviceKeys(std::int32_t code);

// The error that reports a printer status code or an accounting download state.
MORVO_ERROR errorFromPrinterStatusCode(std::int32_t status);
MORVO_ERROR errorFromAccountingState(std::int32_t state);
MORVO_ERROR errorFromPrinterStatus(const vexa::IPrinterStatus& status);
// 19 when the last download of the accounting configuration failed, else 0.
MORVO_ERROR errorFromAccountingConfig(const vexa::IAccountingConfig& config);

} // namespace jub
