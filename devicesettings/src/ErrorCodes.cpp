#include "jub/ErrorCodes.h"

#include <map>
#include <string_view>

#include "accounting/IAccountingConfig.h"
#include "device/PrinterStatus.h"

namespace jub {
namespace {

struct KeyRow {
    std::int32_t code;
    const wchar_t* key; // after the prefix
};

constexpr const wchar_t* kNames[25] = {L"MORVO_NO_ERROR", L"WARN_1_PRS_1_3", L"WARN_1_PRS_2_2", L"WARN_2_PRS_2_2",
    L"WARN_3_PRS_2_2", L"WARN_4_PRS_2_2", L"ERR_1_ERR_1_1", L"ERR_2_ERR_1_1", L"ERR_3_ERR_1_1", L"ERR_1_ERR_1_2",
    L"ERR_1_ERR_1_3", L"ERR_1_ERR_1_5", L"ERR_2_ERR_1_5_deprecated", L"ERR_3_ERR_1_5_deprecated", L"ERR_2_3_ERR_1_5",
    L"ERR_1_ERR_1_6", L"ERR_2_ERR_1_6", L"ERR_3_ERR_1_6", nullptr, L"ERR_1_ERR_1_7", L"ERR_1_SAVE_FILE_1",
    L"ERR_1_SAVE_FILE_2", L"ERR_1_SAVE_FILE_3", L"ERR_1_SAVE_FILE_4", L"ERR_1_SAVE_FILE_5"};

constexpr KeyRow kTitles[] = {{11, L"communicationError"}, {12, L"communicationError"}, {13, L"communicationError"},
    {14, L"communicationError"}, {15, L"communicationError"}, {16, L"communicationError"},
    {17, L"communicationError"}, {18, L"communicationError"}, {19, L"communicationError"}, {20, L"file.save"},
    {21, L"file.save"}, {22, L"file.save"}, {23, L"file.save"}, {24, L"file.save"}};

constexpr KeyRow kDescriptions[] = {{11, L"firewallBlocksCommunication"}, {12, L"informationRetrievalFailed"},
    {13, L"invalidParameter"}, {14, L"informationRetrievalFailed"}, {15, L"printerModelMismatch"},
    {15, L"notCurrentPrinterModel"}, {16, L"notResponding"}, {17, L"informationRetrievalFailed"},
    {18, L"obsoleteFirmwareVersion"}, {19, L"cannotRetrieveAccountingConfiguration"}, {20, L"file.cannotSave"},
    {21, L"file.cannotSave"}, {22, L"file.cannotSave"}, {23, L"file.cannotSave"}, {24, L"file.cannotSave"}};

constexpr KeyRow kAdvice[] = {{11, L"contactAdministrator"}, {12, L"checkNetworkAccess"}, {12, L"problemWithDNS"},
    {12, L"errorPersistsContactAdministrator"}, {13, L"incorrectHostnameOrIP"}, {14, L"incorrectHostnameOrIP"},
    {14, L"checkNetworkAccess"}, {15, L"incorrectHostnameOrIP"}, {16, L"restartThePrinter"},
    {17, L"networkOrPrinterOverloaded"}, {17, L"retryLater"}, {19, L"networkOrPrinterNotResponding"},
    {20, L"restartWorkstation"}, {21, L"file.checkWriteAccess"}, {22, L"file.checkPath"}, {23, L"file.checkLocked"},
    {24, L"file.selectOtherDisk"}};

constexpr KeyRow kFurtherAdvice[] = {{11, L"port65200MustBeOpen"}, {14, L"problemWithDNS"},
    {14, L"errorPersistsContactAdministrator"}, {16, L"highSecurityModeOrIPSec"}, {19, L"accountConfigFileTooLarge"},
    {20, L"system.resourcesLow"}, {24, L"file.destinationFull"}};

using KeyLists = std::map<std::int32_t, std::vector<std::wstring>>;

template <std::size_t N>
KeyLists BuildLists(const KeyRow (&rows)[N])
{
    KeyLists lists;
    for (const auto& row : rows)
        lists[row.code].push_back(std::wstring(KeyPrefix) + row.key);
    return lists;
}

std::vector<std::wstring> Lookup(const KeyLists& lists, std::int32_t code)
{
    const auto found = lists.find(code);
    return found == lists.end() ? std::vector<std::wstring> {} : found->second;
}

} // namespace

std::wstring errorToString(std::int32_t error)
{
    if (error >= 0 && error <= 24 && kNames[error])
        return kNames[error];
    return L"(unknown MORVO_ERROR: " + std::to_wstring(error) + L")";
}

MORVO_ERROR errorFromString(const std::wstring& name)
{
    for (std::int32_t value = 0; value <= 24; ++value)
        if (kNames[value] && name == kNames[value])
            return static_cast<MORVO_ERROR>(value);
    return MORVO_NO_ERROR;
}

std::wstring titleKey(std::int32_t code)
{
    static const std::map<std::int32_t, std::wstring> titles = [] {
        std::map<std::int32_t, std::wstring> map;
        for (const auto& row : kTitles)
            map[row.code] = std::wstring(KeyPrefix) + row.key;
        return map;
    }();
    const auto found = titles.find(code);
    return found == titles.end() ? std::wstring {} : found->second;
}

std::vector<std::wstring> descriptionKeys(std::int32_t code)
{
    static const KeyLists lists = BuildLists(kDescriptions);
    return Lookup(lists, code);
}

std::vector<std::wstring> adviceKeys(std::int32_t code)
{
    static const KeyLists lists = BuildLists(kAdvice);
    return Lookup(lists, code);
}

std::vector<std::wstring> furtherAdviceKeys(std::int32_t code)
{
    static const KeyLists lists = BuildLists(kFurtherAdvice);
    return Lookup(lists, code);
}

MORVO_ERROR errorFromPrinterStatusCode(std::int32_t status)
{
    switch (status) {
    case 2:
    case 10: return ERR_2_3_ERR_1_5;
    case 3: return ERR_2_ERR_1_6;
    case 4:
    case 5:
    case 8: return ERR_3_ERR_1_6;
    case 6: return ERR_1_ERR_1_6;
    case 9: return ERR_1_ERR_1_5;
    case 11: return static_cast<MORVO_ERROR>(18);
    default: return MORVO_NO_ERROR;
    }
}

MORVO_ERROR errorFromAccountingState(std::int32_t state)
{
    return state == 1 ? ERR_1_ERR_1_7 : MORVO_NO_ERROR;
}

MORVO_ERROR errorFromPrinterStatus(const vexa::IPrinterStatus& status)
{
    return errorFromPrinterStatusCode(status.getConnectionState());
}

MORVO_ERROR errorFromAccountingConfig(const vexa::IAccountingConfig& config)
{
    return errorFromAccountingState(config.GetDownloadStatus());
}

} // namespace jub
