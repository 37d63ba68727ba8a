#pragma once
// The printer configuration's view of the device: the fixed values of the printer's settings
// document joined with what the printer has now (the dynamic device configuration), and the
// media questions answered from the feeders.
#include <cstdint>
#include <string>
#include <vector>

#include "device/DynamicDeviceConfig.h"
#include "settings/XmlManager.h"

namespace vexa {

class DeviceConfig {
public:
    // Feeder checks of the media queries.
    static constexpr std::int32_t FoldableOnly = 1; // the medium fits the folder
    static constexpr std::int32_t TDTableOnly = 2;  // looked at only without FoldableOnly
    static constexpr std::int32_t SkipCondition2 = 4;

    // Throws XmlManagerConstructionFailure when the settings document cannot be loaded.
    DeviceConfig(const wchar_t* printerName, plat::HANDLE printerHandle, bool connectEnabled);
    DeviceConfig(const DeviceConfig&) = delete;
    DeviceConfig& operator=(const DeviceConfig&) = delete;

    // Refreshes the dynamic configuration through its current source and stores it; nothing
    // while connecting is not enabled. Logs the two durations.
    void connect(const wchar_t* hostName, std::int32_t languageCode);

    // Each query refills its own buffer and returns it; it stays valid until the next query
    // filling the same buffer. restrictToUsable: only feeders in state 1.
    const std::vector<std::int32_t>& getMediaSizesForMediaType(std::int32_t mediaType, bool restrictToUsable,
        std::int32_t flags);
    const std::vector<std::int32_t>& getMediaSizesForDynamicMediaType(const IMedia* media, bool restrictToUsable,
        std::int32_t flags);
    const std::vector<std::int32_t>& getMediaTypesForMediaSize(std::int32_t mediaSize, bool restrictToUsable,
        std::int32_t flags);
    const std::vector<std::int32_t>& getMediaTypesForDynamicMediaSize(const IDynamicMediaSizeDescription* size,
        bool restrictToUsable, std::int32_t flags);
    const std::vector<IDynamicMediaSizeDescription*>& getDynamicMediaSizesForMediaType(std::int32_t mediaType,
        bool restrictToUsable, std::int32_t flags);
    const std::vector<IDynamicMediaSizeDescription*>& getDynamicMediaSizesForDynamicMediaType(const IMedia* media,
        bool restrictToUsable, std::int32_t flags);
    const std::vector<IMedia*>& getDynamicMediaTypesForMediaSize(std::int32_t mediaSize, bool restrictToUsable,
        std::int32_t flags);
    const std::vector<IMedia*>& getDynamicMediaTypesForDynamicMediaSize(const IDynamicMediaSizeDescription* size,
        bool restrictToUsable, std::int32_t flags);
    bool isMediaSizeAvailable(std::int32_t mediaSize);

    XmlManager& fixedDeviceConfig() { return m_fixed; }
    const XmlManager& fixedDeviceConfig() const { return m_fixed; }
    DynamicDeviceConfig& dynamicDeviceConfig() { return m_dynamicDeviceConfig; }
    const DynamicDeviceConfig& dynamicDeviceConfig() const { return m_dynamicDeviceConfig; }
    // Set once a query listed a feeder that is not empty (state other than 3); never reset.
    bool getNonStandardFeederSeen() const { return m_nonStandardFeederSeen; }
    bool isConnectEnabled() const { return m_connectEnabled; }

private:
    // One filter and one list manager per query, over the feeders in list order.
    // (a Filter and a ListManager of device/MediaFilters.h)
    template <class FilterKind, class ManagerKind>
    void walk(const FilterKind& filter, ManagerKind& manager, bool restrictToUsable, std::int32_t flags);
    template <class FilterKind, class ManagerKind, class Criterion, class Value>
    const std::vector<Value>& query(
        Criterion criterion, std::vector<Value>& list, bool restrictToUsable, std::int32_t flags);
    bool passesChecks(const IFeeder& feeder, bool restrictToUsable, std::int32_t flags) const;

    // The fixed part comes first: the dynamic part is built from its model and protocol.
    XmlManager m_fixed;
    DynamicDeviceConfig m_dynamicDeviceConfig;
    bool m_connectEnabled { false };
    std::vector<std::int32_t> m_mediaSizeIds;
    std::vector<std::int32_t> m_mediaTypeIds;
    std::vector<IDynamicMediaSizeDescription*> m_dynamicMediaSizes;
    std::vector<IMedia*> m_dynamicMediaTypes;
    bool m_nonStandardFeederSeen { false };
};

} // namespace vexa
