#include "device/PrinterConfig.h"

#include <algorithm>
#include <chrono>

#include "accounting/AccountLogicConfig.h"
#include "accounting/AccountingQTSCompliantConfig.h"
#include "device/XmlManagerLock.h"
#include "foundation/LogClient.h"
#include "plat/Errors.h"
#include "plat/Spooler.h"
#include "plat/User.h"
#include "units/FormatService.h"
#include "units/StandardFormat.h"
#include "units/UnitStrategy.h"
#include "settings/ModelGroups.h"

namespace vexa {

namespace {

constexpr int AnySize = 0;
constexpr int AnyLoaded = 1;
constexpr int CustomSize = 2;
constexpr int UserDefined = 81;


int Milliseconds(std::chrono::steady_clock::time_point start)
{
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

void LogTime(const wchar_t* message, std::chrono::steady_clock::time_point start)
{
    LogClient::LogWithNumber(GetLogger(), L"DataModel", message, Milliseconds(start), 2);
}

template <class T>
std::vector<std::int32_t> Ints(const std::vector<T>& values)
{
    return std::vector<std::int32_t>(values.begin(), values.end());
}

} // namespace

PrintSystemConfig::PrintSystemConfig(const wchar_t* printerName, plat::HANDLE printerHandle)
{
    try {
        XmlManagerLock lock(lookupDriverDataFile(printerName, printerHandle));
        const auto fixed = lock.getPrinterSettings()->GetFixedSettings();
        if (!fixed)
            throw ConstructionFailure();
        m_maximumPrinterWidth = fixed->GetMaxPrinterWidthInInch();
    } catch (const XmlManagerConstructionFailure&) {
        throw ConstructionFailure();
    }
}

PrinterConfig::PrinterConfig(const wchar_t* printerName, plat::HANDLE printerHandle, bool connectDevice,
    bool connectAccounting, bool waitForAccounting)
    : m_printerName(printerName ? printerName : L""), m_printerHandle(printerHandle),
      m_userConfig(m_printerName.c_str(), printerHandle), m_device(m_printerName.c_str(), printerHandle, connectDevice),
      m_connectAccounting(connectAccounting), m_waitForAccounting(waitForAccounting),
      m_printSystemConfig(m_printerName.c_str(), printerHandle)
{
    const auto settings = m_device.fixedDeviceConfig().getPrinterSettings();
    const auto fixed = settings->GetFixedSettings();
    m_linesThickeningThreshold = static_cast<std::uint32_t>(fixed->GetLinesThickeningThresholdInMicrons());
    const auto editable = settings->GetEditableSettings();
    const auto original = editable ? editable->GetOriginal() : nullptr;
    if (original && original->GetPageSizeID()) {
        const auto sizes = original->GetPageSizeID()->GetSupportedValue();
        if (sizes) {
            for (const auto size : *sizes) {
                if (size == CustomSize || size == UserDefined)
                    continue;
                m_pageSizeGroups[FormatService::GetFormat(size).GetGroup()].push_back(size);
            }
        }
    }
    if (original && original->GetPageWidthInMicrons())
        m_pageWidthInPoints = original->GetPageWidthInMicrons()->GetMaxValue() / 25400.0 * 72.0;
}

PrinterConfig::~PrinterConfig()
{
    m_accountConfig.reset();
    m_pageSizeGroups.clear();
}

IFeeder* PrinterConfig::GetFeeder(int feederNumber) { return dynamicConfig().getFeederById(feederNumber); }

PrinterConfig::IntList PrinterConfig::GetSupportedMediaSizes(int sizeFilter)
{
    return Ints(m_device.fixedDeviceConfig().getSupportedMediaSizes(sizeFilter == 1 ? 1 : 0));
}

PrinterConfig::IntList PrinterConfig::GetSupportedMediaTypes()
{
    return Ints(m_device.fixedDeviceConfig().getSupportedMediaTypes());
}

PrinterConfig::IntList PrinterConfig::GetSupportedOrientations()
{
    return Ints(m_device.fixedDeviceConfig().getSupportedOrientations());
}

const PrinterConfig::IntList& PrinterConfig::GetPageSizeEntries(int formatGroup) const
{
    static const IntList empty;
    const auto found = m_pageSizeGroups.find(formatGroup);
    return found == m_pageSizeGroups.end() ? empty : found->second;
}

const PrinterConfig::IntList& PrinterConfig::GetMediaSizesForDynamicMediaType(const IMedia* media, int flags)
{
    return m_device.getMediaSizesForDynamicMediaType(media, false, flags);
}
const PrinterConfig::IntList& PrinterConfig::GetMediaSizesForMediaType(int mediaType, int flags)
{
    return m_device.getMediaSizesForMediaType(mediaType, false, flags);
}
const PrinterConfig::IntList& PrinterConfig::GetMediaTypesForDynamicMediaSize(const IDynamicMediaSizeDescription* size,
    int flags)
{
    return m_device.getMediaTypesForDynamicMediaSize(size, false, flags);
}
const PrinterConfig::IntList& PrinterConfig::GetMediaTypesForMediaSize(int mediaSize, int flags)
{
    return m_device.getMediaTypesForMediaSize(mediaSize, false, flags);
}
const std::vector<IDynamicMediaSizeDescription*>& PrinterConfig::GetDynamicMediaSizesForDynamicMediaType(
    const IMedia* media, int flags)
{
    return m_device.getDynamicMediaSizesForDynamicMediaType(media, false, flags);
}
const std::vector<IDynamicMediaSizeDescription*>& PrinterConfig::GetDynamicMediaSizesForMediaType(int mediaType,
    int flags)
{
    return m_device.getDynamicMediaSizesForMediaType(mediaType, false, flags);
}
const std::vector<IMedia*>& PrinterConfig::GetDynamicMediaTypesForDynamicMediaSize(
    const IDynamicMediaSizeDescription* size, int flags)
{
    return m_device.getDynamicMediaTypesForDynamicMediaSize(size, false, flags);
}
const std::vector<IMedia*>& PrinterConfig::GetDynamicMediaTypesForMediaSize(int mediaSize, int flags)
{
    return m_device.getDynamicMediaTypesForMediaSize(mediaSize, false, flags);
}
const PrinterConfig::IntList& PrinterConfig::GetLoadedMediaSizesForDynamicMediaType(const IMedia* media, int flags)
{
    return m_device.getMediaSizesForDynamicMediaType(media, true, flags);
}
const PrinterConfig::IntList& PrinterConfig::GetLoadedMediaSizesForMediaType(int mediaType, int flags)
{
    return m_device.getMediaSizesForMediaType(mediaType, true, flags);
}
const PrinterConfig::IntList& PrinterConfig::GetLoadedMediaTypesForDynamicMediaSize(
    const IDynamicMediaSizeDescription* size, int flags)
{
    return m_device.getMediaTypesForDynamicMediaSize(size, true, flags);
}
const PrinterConfig::IntList& PrinterConfig::GetLoadedMediaTypesForMediaSize(int mediaSize, int flags)
{
    return m_device.getMediaTypesForMediaSize(mediaSize, true, flags);
}
const std::vector<IMedia*>& PrinterConfig::GetLoadedDynamicMediaTypesForDynamicMediaSize(
    const IDynamicMediaSizeDescription* size, int flags)
{
    return m_device.getDynamicMediaTypesForDynamicMediaSize(size, true, flags);
}
const std::vector<IMedia*>& PrinterConfig::GetLoadedDynamicMediaTypesForMediaSize(int mediaSize, int flags)
{
    return m_device.getDynamicMediaTypesForMediaSize(mediaSize, true, flags);
}
const std::vector<IDynamicMediaSizeDescription*>& PrinterConfig::GetLoadedDynamicMediaSizesForDynamicMediaType(
    const IMedia* media, int flags)
{
    return m_device.getDynamicMediaSizesForDynamicMediaType(media, true, flags);
}
const std::vector<IDynamicMediaSizeDescription*>& PrinterConfig::GetLoadedDynamicMediaSizesForMediaType(
    int mediaType, int flags)
{
    return m_device.getDynamicMediaSizesForMediaType(mediaType, true, flags);
}

std::wstring PrinterConfig::GetPrinterModelName()
{
    return dm::CEnumerations::PRINTER_MODEL_ENUMToString(
        static_cast<dm::CEnumerations::PRINTER_MODEL_ENUM>(GetPrinterModel()));
}

unsigned PrinterConfig::GetPivtrayNaming() const
{
    return static_cast<unsigned>(
        m_device.fixedDeviceConfig().getPrinterSettings()->GetFixedSettings()->GetPivtrayNaming());
}

unsigned PrinterConfig::GetQJTUserNameConvention() const
{
    return static_cast<unsigned>(
        m_device.fixedDeviceConfig().getPrinterSettings()->GetFixedSettings()->GetQJTUserNameConvention());
}

double PrinterConfig::GetMaxPageWidth()
{
    const bool loadedOnly = m_userConfig.GetExcludeEmptyFeeders();
    double widest = 0;
    bool looked = false;
    for (const int size : m_device.getMediaSizesForMediaType(0, loadedOnly, 0)) {
        if (size == AnySize || size == AnyLoaded || size == CustomSize || size == UserDefined)
            continue;
        widest = std::max(widest, FormatService::GetFormat(size).GetSize(PointStrategy()).width);
        looked = true;
    }
    if (looked)
        return std::min(widest, m_pageWidthInPoints);
    const auto& dynamicSizes = m_device.getDynamicMediaSizesForMediaType(0, loadedOnly, 0);
    if (dynamicSizes.empty())
        return m_pageWidthInPoints;
    for (const auto* description : dynamicSizes)
        widest = std::max(widest, description->getWidth() * 72.0 / 25400.0);
    return std::min(widest, m_pageWidthInPoints);
}

void PrinterConfig::connect(const wchar_t* hostName)
{
    const auto start = std::chrono::steady_clock::now();
    m_device.connect(hostName, m_userConfig.GetLanguage());
    m_userConfig.presetConfigs().UpdateMediaPresets(m_device);
    const bool available = dynamicConfig().isAccountingAvailable();
    const bool compliant = dynamicConfig().isAccountingQTSCompliant();
    LogTime(L"PrinterConfig::connect() time=", start);
    // The previous configuration goes first: it ends its downloads when destroyed.
    m_accountConfig.reset();
    if (compliant) {
        m_accountConfig = std::make_unique<AccountingQTSCompliantConfig>(m_printerName.c_str(), m_printerHandle,
            available ? 1 : 0);
        LogTime(L"PrinterConfig::connect() - new AccountingQTSCompliantConfig()time=", start);
    } else {
        m_accountConfig = std::make_unique<AccountLogicConfig>(m_printerName.c_str(), m_printerHandle, available ? 1 : 0);
        LogTime(L"PrinterConfig::connect() - new AccountLogicConfig()time=", start);
    }
    // A printer with a host that could not be reached says nothing of its accounting: the
    // job may not be taken for one without accounting.
    const bool unreachable
        = m_device.isConnectEnabled() && hostName && *hostName && GetPrinterStatus()->getConnectionState() != 0;
    if (m_accountConfig && !vexa::IsCommandProtocolModel(GetPrinterModel())) {
        if (m_connectAccounting && unreachable) {
            m_accountConfig->MarkPrinterUnreachable(hostName);
        } else if (m_connectAccounting) {
            m_accountConfig->connect(hostName);
            if (m_waitForAccounting)
                m_accountConfig->WaitingAccountingInfoDownload();
        }
        LogTime(L"PrinterConfig::connect() - m_accountConfig->connect(hostName) time=", start);
    }
    LogTime(L"PrinterConfig::connect() - m_accountConfig->connect()time=", start);
}

PrinterConfig::IntList PrinterConfig::GetOptionalFinishers() const
{
    return Ints(m_device.fixedDeviceConfig().optionalFinishers());
}

PrinterConfig::IntList PrinterConfig::GetOptionalFoldDeposits() const
{
    return Ints(m_device.fixedDeviceConfig().optionalFoldDeposits());
}

PrinterConfig::IntList PrinterConfig::GetOptionalBindingElements() const
{
    return Ints(m_device.fixedDeviceConfig().optionalBindingElements());
}

bool PrinterConfig::FindFormatByWidth(int widthInMicrons, int& formatId) const
{
    return FormatService::FindFormatForWidth(widthInMicrons, formatId);
}

int PrinterConfig::GetFallbackFinisherOnFoldOff() const
{
    const int fallback = m_device.fixedDeviceConfig().fallbackFinisherOnFoldOff();
    return fallback == 6 && !dynamicConfig().getCDTAbility() ? 1 : fallback;
}

std::wstring PrinterConfig::getUserPrincipalName()
{
    wchar_t buffer[260] = {};
    plat::ULONG size = 260;
    if (plat::GetUserNameExW(plat::NameUserPrincipal, buffer, &size))
        return std::wstring(buffer, std::min<std::size_t>(size, 259));
    return GetWindowsUserName();
}

std::wstring PrinterConfig::getPrinterNameFromHandle(plat::HANDLE printer)
{
    if (!printer)
        return {};
    plat::DWORD needed = 0;
    if (plat::GetPrinterW(printer, 4, nullptr, 0, &needed)
        || plat::GetLastError() != static_cast<plat::DWORD>(plat::ERROR_INSUFFICIENT_BUFFER) || needed == 0)
        return {};
    std::vector<plat::BYTE> block(static_cast<std::size_t>(needed) + 10, 0);
    if (!plat::GetPrinterW(printer, 4, block.data(), static_cast<plat::DWORD>(block.size()), &needed))
        return {};
    const auto* info = reinterpret_cast<const plat::PRINTER_INFO_4W*>(block.data());
    return info->pPrinterName ? info->pPrinterName : L"";
}

} // namespace vexa
