#include "device/DeviceConfig.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "device/DeviceExceptions.h"
#include "device/MediaFilters.h"
#include "foundation/LogClient.h"
#include "foundation/ModuleNaming.h"
#include "plat/Text.h"

namespace vexa {

namespace {

constexpr std::int32_t CustomSize = 2;
constexpr std::int32_t EmptyFeeder = 3;

int Milliseconds(std::chrono::steady_clock::duration elapsed)
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

} // namespace

DeviceConfig::DeviceConfig(const wchar_t* printerName, plat::HANDLE printerHandle, bool connectEnabled)
    : m_fixed(printerName, printerHandle),
      m_dynamicDeviceConfig(printerName, printerHandle, m_fixed.printerModel(), m_fixed.backchannelProtocol()),
      m_connectEnabled(connectEnabled)
{
}

void DeviceConfig::connect(const wchar_t* hostName, std::int32_t languageCode)
{
    if (!m_connectEnabled)
        return;
    const auto t0 = std::chrono::steady_clock::now();
    m_dynamicDeviceConfig.connect(hostName, languageCode);
    const auto t1 = std::chrono::steady_clock::now();
    LogClient::LogWithNumber(GetLogger(), L"DataModel", L"DeviceConfig::connect() - m_dynamicDeviceConfig.connect() time=",
        Milliseconds(t1 - t0), 2);
    m_dynamicDeviceConfig.store();
    const auto t2 = std::chrono::steady_clock::now();
    LogClient::LogWithNumber(GetLogger(), L"DataModel",
        L"DeviceConfig::connect() - m_dynamicDeviceConfig.store() time=", Milliseconds(t2 - t1), 2);
}

bool DeviceConfig::passesChecks(const IFeeder& feeder, bool restrictToUsable, std::int32_t flags) const
{
    if (restrictToUsable && feeder.getState() != 1)
        return false;
    if ((flags & SkipCondition2) && feeder.getCondition() == 2)
        return false;
    if (flags & FoldableOnly) {
        const bool fits = feeder.getMediaSize() == CustomSize ? m_fixed.isWidthPrintable(feeder.getMediaSizeWidth())
                                                              : m_fixed.fitsMaxWidth(feeder.getMediaSize());
        return fits && m_fixed.isFoldableMediaType(feeder.getMediaType());
    }
    if (flags & TDTableOnly)
        return m_fixed.isTDTableMediaType(feeder.getMediaType());
    return true;
}

template <class FilterKind, class ManagerKind>
void DeviceConfig::walk(const FilterKind& filter, ManagerKind& manager, bool restrictToUsable, std::int32_t flags)
{
    for (const auto& feeder : m_dynamicDeviceConfig.getFeeders()) {
        if (!passesChecks(*feeder, restrictToUsable, flags) || !filter.Accepts(*feeder))
            continue;
        if (feeder->getState() != EmptyFeeder)
            m_nonStandardFeederSeen = true;
        if (!manager.Contains(*feeder, &m_dynamicDeviceConfig))
            manager.Add(*feeder, &m_dynamicDeviceConfig);
    }
}

template <class FilterKind, class ManagerKind, class Criterion, class Value>
const std::vector<Value>& DeviceConfig::query(
    Criterion criterion, std::vector<Value>& list, bool restrictToUsable, std::int32_t flags)
{
    list.clear();
    const auto filter = std::make_unique<FilterKind>(criterion);
    const auto manager = std::make_unique<ManagerKind>(list);
    walk<Filter, ListManager>(*filter, *manager, restrictToUsable, flags);
    return list;
}

const std::vector<std::int32_t>& DeviceConfig::getMediaSizesForMediaType(std::int32_t mediaType,
    bool restrictToUsable, std::int32_t flags)
{
    return query<MediaTypeFilter, MediaSizeListManager>(mediaType, m_mediaSizeIds, restrictToUsable, flags);
}

const std::vector<std::int32_t>& DeviceConfig::getMediaSizesForDynamicMediaType(const IMedia* media,
    bool restrictToUsable, std::int32_t flags)
{
    return query<DynamicMediaTypeFilter, MediaSizeListManager>(media, m_mediaSizeIds, restrictToUsable, flags);
}

const std::vector<std::int32_t>& DeviceConfig::getMediaTypesForMediaSize(std::int32_t mediaSize,
    bool restrictToUsable, std::int32_t flags)
{
    return query<MediaSizeFilter, MediaTypeListManager>(mediaSize, m_mediaTypeIds, restrictToUsable, flags);
}

const std::vector<std::int32_t>& DeviceConfig::getMediaTypesForDynamicMediaSize(
    const IDynamicMediaSizeDescription* size, bool restrictToUsable, std::int32_t flags)
{
    return query<DynamicMediaSizeFilter, MediaTypeListManager>(size, m_mediaTypeIds, restrictToUsable, flags);
}

const std::vector<IDynamicMediaSizeDescription*>& DeviceConfig::getDynamicMediaSizesForMediaType(
    std::int32_t mediaType, bool restrictToUsable, std::int32_t flags)
{
    return query<MediaTypeFilter, DynamicMediaSizeListManager>(mediaType, m_dynamicMediaSizes, restrictToUsable, flags);
}

const std::vector<IDynamicMediaSizeDescription*>& DeviceConfig::getDynamicMediaSizesForDynamicMediaType(
    const IMedia* media, bool restrictToUsable, std::int32_t flags)
{
    return query<DynamicMediaTypeFilter, DynamicMediaSizeListManager>(
        media, m_dynamicMediaSizes, restrictToUsable, flags);
}

const std::vector<IMedia*>& DeviceConfig::getDynamicMediaTypesForMediaSize(std::int32_t mediaSize,
    bool restrictToUsable, std::int32_t flags)
{
    return query<MediaSizeFilter, DynamicMediaTypeListManager>(mediaSize, m_dynamicMediaTypes, restrictToUsable, flags);
}

const std::vector<IMedia*>& DeviceConfig::getDynamicMediaTypesForDynamicMediaSize(
    const IDynamicMediaSizeDescription* size, bool restrictToUsable, std::int32_t flags)
{
    return query<DynamicMediaSizeFilter, DynamicMediaTypeListManager>(
        size, m_dynamicMediaTypes, restrictToUsable, flags);
}

bool DeviceConfig::isMediaSizeAvailable(std::int32_t mediaSize)
{
    const auto& sizes = getMediaSizesForMediaType(0, false, 0);
    return std::find(sizes.begin(), sizes.end(), mediaSize) != sizes.end();
}

} // namespace vexa
