#include "device/DeviceConfig.h"

#include <algorithm>
#include <chrono>

#include "device/DeviceExceptions.h"
#include "foundation/LogClient.h"
#include "foundation/ModuleNaming.h"
#include "plat/Text.h"

namespace vexa {

namespace {

constexpr std::int32_t CustomSize = 2;
constexpr std::int32_t EmptyFeeder = 3;

template <class T>
void AddOnce(std::vector<T>& list, T value)
{
    if (std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(value);
}

bool SameDynamicType(const IMedia* media, const IFeeder& feeder)
{
    return !media
        || (std::wstring(media->getName()) == feeder.getMediaTypeText()
            && std::wstring(media->getQjtName()) == feeder.getMediaQjtName());
}

bool SameDynamicSize(const IDynamicMediaSizeDescription* size, const IFeeder& feeder)
{
    return !size
        || (std::wstring(size->getName()) == feeder.getMediaSizeName()
            && std::wstring(size->getQjtName()) == feeder.getMediaSizeQjtName());
}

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
    LogClient::LogWithNumber(GetLogger(), L"DataModel", L"DeviceConfig::connect() - m_dynamicDeviceConfig.store() time=",
        Milliseconds(t2 - t1), 2);
}

bool DeviceConfig::passesChecks(const IFeeder& feeder, bool restrictToUsable, std::int32_t flags) const
{
    if (restrictToUsable && feeder.getState() != 1)
        return false;
    if ((flags & SkipCondition2) && feeder.getCondition() == 2)
        return false;
    if (flags & FoldableOnly) {
        if (feeder.getMediaSize() == CustomSize)
            return m_fixed.isWidthPrintable(feeder.getMediaSizeWidth());
        return m_fixed.fitsMaxWidth(feeder.getMediaSize()) && m_fixed.isFoldableMediaType(feeder.getMediaType());
    }
    if (flags & TDTableOnly)
        return m_fixed.isTDTableMediaType(feeder.getMediaType());
    return true;
}

template <class Accept, class Add>
void DeviceConfig::collect(bool restrictToUsable, std::int32_t flags, Accept accept, Add add)
{
    for (const auto& feeder : m_dynamicDeviceConfig.getFeeders()) {
        if (!passesChecks(*feeder, restrictToUsable, flags) || !accept(*feeder))
            continue;
        if (feeder->getState() != EmptyFeeder)
            m_nonStandardFeederSeen = true;
        add(*feeder);
    }
}

const std::vector<std::int32_t>& DeviceConfig::getMediaSizesForMediaType(std::int32_t mediaType,
    bool restrictToUsable, std::int32_t flags)
{
    m_mediaSizeIds.clear();
    collect(restrictToUsable, flags, [&](const IFeeder& f) { return mediaType == 0 || f.getMediaType() == mediaType; },
        [&](const IFeeder& f) { AddOnce(m_mediaSizeIds, f.getMediaSize()); });
    return m_mediaSizeIds;
}

const std::vector<std::int32_t>& DeviceConfig::getMediaSizesForDynamicMediaType(const IMedia* media,
    bool restrictToUsable, std::int32_t flags)
{
    m_mediaSizeIds.clear();
    collect(restrictToUsable, flags, [&](const IFeeder& f) { return SameDynamicType(media, f); },
        [&](const IFeeder& f) { AddOnce(m_mediaSizeIds, f.getMediaSize()); });
    return m_mediaSizeIds;
}

const std::vector<std::int32_t>& DeviceConfig::getMediaTypesForMediaSize(std::int32_t mediaSize,
    bool restrictToUsable, std::int32_t flags)
{
    m_mediaTypeIds.clear();
    collect(restrictToUsable, flags, [&](const IFeeder& f) { return mediaSize == 0 || f.getMediaSize() == mediaSize; },
        [&](const IFeeder& f) { AddOnce(m_mediaTypeIds, f.getMediaType()); });
    return m_mediaTypeIds;
}

const std::vector<std::int32_t>& DeviceConfig::getMediaTypesForDynamicMediaSize(
    const IDynamicMediaSizeDescription* size, bool restrictToUsable, std::int32_t flags)
{
    m_mediaTypeIds.clear();
    collect(restrictToUsable, flags, [&](const IFeeder& f) { return SameDynamicSize(size, f); },
        [&](const IFeeder& f) { AddOnce(m_mediaTypeIds, f.getMediaType()); });
    return m_mediaTypeIds;
}

const std::vector<IDynamicMediaSizeDescription*>& DeviceConfig::getDynamicMediaSizesForMediaType(
    std::int32_t mediaType, bool restrictToUsable, std::int32_t flags)
{
    m_dynamicMediaSizes.clear();
    collect(restrictToUsable, flags, [&](const IFeeder& f) { return mediaType == 0 || f.getMediaType() == mediaType; },
        [&](const IFeeder& f) {
            if (auto* d = m_dynamicDeviceConfig.findMediaSizeDescription(f.getMediaSizeQjtName()))
                AddOnce(m_dynamicMediaSizes, d);
        });
    return m_dynamicMediaSizes;
}

const std::vector<IDynamicMediaSizeDescription*>& DeviceConfig::getDynamicMediaSizesForDynamicMediaType(
    const IMedia* media, bool restrictToUsable, std::int32_t flags)
{
    m_dynamicMediaSizes.clear();
    collect(restrictToUsable, flags, [&](const IFeeder& f) { return SameDynamicType(media, f); },
        [&](const IFeeder& f) {
            if (auto* d = m_dynamicDeviceConfig.findMediaSizeDescription(f.getMediaSizeQjtName()))
                AddOnce(m_dynamicMediaSizes, d);
        });
    return m_dynamicMediaSizes;
}

const std::vector<IMedia*>& DeviceConfig::getDynamicMediaTypesForMediaSize(std::int32_t mediaSize,
    bool restrictToUsable, std::int32_t flags)
{
    m_dynamicMediaTypes.clear();
    collect(restrictToUsable, flags, [&](const IFeeder& f) { return mediaSize == 0 || f.getMediaSize() == mediaSize; },
        [&](const IFeeder& f) {
            if (auto* m = m_dynamicDeviceConfig.findMedia(f.getMediaQjtName()))
                AddOnce(m_dynamicMediaTypes, m);
        });
    return m_dynamicMediaTypes;
}

const std::vector<IMedia*>& DeviceConfig::getDynamicMediaTypesForDynamicMediaSize(
    const IDynamicMediaSizeDescription* size, bool restrictToUsable, std::int32_t flags)
{
    m_dynamicMediaTypes.clear();
    collect(restrictToUsable, flags, [&](const IFeeder& f) { return SameDynamicSize(size, f); },
        [&](const IFeeder& f) {
            if (auto* m = m_dynamicDeviceConfig.findMedia(f.getMediaQjtName()))
                AddOnce(m_dynamicMediaTypes, m);
        });
    return m_dynamicMediaTypes;
}

bool DeviceConfig::isMediaSizeAvailable(std::int32_t mediaSize)
{
    const auto& sizes = getMediaSizesForMediaType(0, false, 0);
    return std::find(sizes.begin(), sizes.end(), mediaSize) != sizes.end();
}

} // namespace vexa
