#pragma once
// Strategies of the printer configuration's walk over the feeders: a filter decides whether a
// feeder's loaded medium matches a criterion, a list manager collects one value per matching
// feeder into a list the caller owns, each value once.
#include <cstdint>
#include <vector>

#include "device/DynamicDeviceConfig.h"
#include "device/Feeder.h"
#include "device/Media.h"

namespace vexa {

class Filter {
public:
    virtual ~Filter() = default;
    virtual bool Accepts(const IFeeder& feeder) const = 0;
};

// Id 0 accepts every feeder.
class MediaSizeFilter : public Filter {
public:
    explicit MediaSizeFilter(int mediaSize) : m_mediaSize(mediaSize) { }
    bool Accepts(const IFeeder& feeder) const override;

private:
    int m_mediaSize;
};

// Id 0 accepts every feeder.
class MediaTypeFilter : public Filter {
public:
    explicit MediaTypeFilter(int mediaType) : m_mediaType(mediaType) { }
    bool Accepts(const IFeeder& feeder) const override;

private:
    int m_mediaType;
};

// Texts compare exactly; a null description accepts every feeder. The description is borrowed.
class DynamicMediaSizeFilter : public Filter {
public:
    explicit DynamicMediaSizeFilter(const IDynamicMediaSizeDescription* description) : m_description(description) { }
    bool Accepts(const IFeeder& feeder) const override;

private:
    const IDynamicMediaSizeDescription* m_description;
};

// Texts compare exactly; a null medium accepts every feeder. The medium is borrowed.
class DynamicMediaTypeFilter : public Filter {
public:
    explicit DynamicMediaTypeFilter(const IMedia* media) : m_media(media) { }
    bool Accepts(const IFeeder& feeder) const override;

private:
    const IMedia* m_media;
};

class ListManager {
public:
    virtual ~ListManager() = default;
    virtual bool Contains(const IFeeder& feeder, const DynamicDeviceConfig* config) const = 0;
    virtual void Add(const IFeeder& feeder, const DynamicDeviceConfig* config) = 0;
};

// The feeder's media size id; the device configuration is not used.
class MediaSizeListManager : public ListManager {
public:
    explicit MediaSizeListManager(std::vector<std::int32_t>& list) : m_list(list) { }
    bool Contains(const IFeeder& feeder, const DynamicDeviceConfig* config) const override;
    void Add(const IFeeder& feeder, const DynamicDeviceConfig* config) override;

private:
    std::vector<std::int32_t>& m_list;
};

// The feeder's media type id; the device configuration is not used.
class MediaTypeListManager : public ListManager {
public:
    explicit MediaTypeListManager(std::vector<std::int32_t>& list) : m_list(list) { }
    bool Contains(const IFeeder& feeder, const DynamicDeviceConfig* config) const override;
    void Add(const IFeeder& feeder, const DynamicDeviceConfig* config) override;

private:
    std::vector<std::int32_t>& m_list;
};

// The device configuration's description named by the feeder's media size job-ticket name;
// nothing without a configuration or such a description. Pointers compare by identity.
class DynamicMediaSizeListManager : public ListManager {
public:
    explicit DynamicMediaSizeListManager(std::vector<IDynamicMediaSizeDescription*>& list) : m_list(list) { }
    bool Contains(const IFeeder& feeder, const DynamicDeviceConfig* config) const override;
    void Add(const IFeeder& feeder, const DynamicDeviceConfig* config) override;

private:
    std::vector<IDynamicMediaSizeDescription*>& m_list;
};

// The device configuration's loaded medium named by the feeder's media job-ticket name;
// nothing without a configuration or such a medium. Pointers compare by identity.
class DynamicMediaTypeListManager : public ListManager {
public:
    explicit DynamicMediaTypeListManager(std::vector<IMedia*>& list) : m_list(list) { }
    bool Contains(const IFeeder& feeder, const DynamicDeviceConfig* config) const override;
    void Add(const IFeeder& feeder, const DynamicDeviceConfig* config) override;

private:
    std::vector<IMedia*>& m_list;
};

} // namespace vexa
