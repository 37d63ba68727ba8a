#pragma once
// The media presets: media type, size and source, and the printer-reported medium and size by
// their job-ticket names.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/Media.h"
#include "device/PresetFormatConverter.h"
#include "dm/CEnumerations.h"
#include "presets/FamilyPresetSetting.h"

namespace vexa {

class IFeeder;

// The media family's member settings as its preset setting reaches them; the media settings
// family implements it.
class MediaPresetMembers {
public:
    using E = dm::CEnumerations;
    virtual IDiscreteSetting<E::MEDIA_TYPE_ENUM>* getMediaType() = 0;
    virtual IDiscreteSetting<E::FORMAT_ID_ENUM>* getMediaSize() = 0;
    virtual IDiscreteSetting<E::MEDIA_SOURCE_ENUM>* getMediaSource() = 0;
    virtual IDiscreteSetting<IMedia*>* getDynamicMediaType() = 0;
    virtual IDiscreteSetting<IDynamicMediaSizeDescription*>* getDynamicMediaSize() = 0;

protected:
    ~MediaPresetMembers() = default;
};

class MediaPreset : public Preset<dm::CEnumerations::MEDIA_PRESET_ENUM> {
public:
    using Id = dm::CEnumerations::MEDIA_PRESET_ENUM;
    using Type = dm::CEnumerations::MEDIA_TYPE_ENUM;
    using Size = dm::CEnumerations::FORMAT_ID_ENUM;
    using Source = dm::CEnumerations::MEDIA_SOURCE_ENUM;
    static constexpr std::int32_t Family = 0;

    class MediaPresetPool : public PresetPool<Id> {
    public:
        MediaPresetPool();
    };
    static const MediaPresetPool& pool();

    // A job-ticket name (even the empty one) makes the dynamic part; none leaves it out.
    MediaPreset(std::wstring name, Id id, Type mediaType, Size mediaSize, Source mediaSource,
        std::optional<std::wstring> dynamicMediaTypeName, std::optional<std::wstring> dynamicMediaSizeName);

    Type getMediaType() const { return m_mediaType; }
    Size getMediaSize() const { return m_mediaSize; }
    Source getMediaSource() const { return m_mediaSource; }
    const IMedia* getDynamicMediaType() const { return m_dynamicMediaType.get(); }
    const IDynamicMediaSizeDescription* getDynamicMediaSize() const { return m_dynamicMediaSize.get(); }
    void setValues(Type mediaType, Size mediaSize, Source mediaSource);
    // A copy carrying the job-ticket name of the object, or the empty name for none.
    void setDynamicMediaType(const IMedia* media);
    void setDynamicMediaSize(const IDynamicMediaSizeDescription* size);

    bool matches(Type mediaType, Size mediaSize, Source mediaSource, const IMedia* dynamicMediaType,
        const IDynamicMediaSizeDescription* dynamicMediaSize) const;
    bool matchesMediaSize(Size mediaSize, const IDynamicMediaSizeDescription* dynamicMediaSize) const;
    bool matchesMediaType(Type mediaType, const IMedia* dynamicMediaType) const;
    bool matchesMediaSource(Source mediaSource) const { return mediaSource == m_mediaSource; }

    void save(RegistryCustomPresetsService& store) override;
    void remove(RegistryCustomPresetsService& store) override;
    // Whether the connected printer can serve the preset.
    void refresh(DeviceConfig& deviceConfig) override;

    static std::unique_ptr<Preset<Id>> read(const TaggedRegistryValue& record);

private:
    Type m_mediaType;
    Size m_mediaSize;
    Source m_mediaSource;
    std::unique_ptr<Media> m_dynamicMediaType;
    std::unique_ptr<DynamicMediaSizeDescription> m_dynamicMediaSize;
};

// Whether a printer-reported size fits a standard format (its width and standard cut lengths).
bool dynamicSizeFitsFormat(std::int32_t format, const IDynamicMediaSizeDescription& description);
// The first description that fits a standard format (3 or above), or none.
template <class List>
auto findDynamicSizeForFormat(std::int32_t format, const List& descriptions) -> decltype(&**descriptions.begin())
{
    if (format < 3)
        return nullptr;
    for (const auto& description : descriptions)
        if (description && dynamicSizeFitsFormat(format, *description))
            return &*description;
    return nullptr;
}
// Whether the medium loaded in a feeder serves the preset.
bool feederServesMediaPreset(const IFeeder& feeder, const MediaPreset& preset);

// The supported values without the value to drop (and adjacent repeats) when the printer
// reports no media sizes; unchanged otherwise.
template <class T>
std::vector<T> restrictSupportedValues(const std::vector<T>& values, bool printerReportsMediaSizes, T valueToDrop)
{
    std::vector<T> result;
    for (T value : values) {
        if (!printerReportsMediaSizes && (value == valueToDrop || (!result.empty() && result.back() == value)))
            continue;
        result.push_back(value);
    }
    return result;
}

class MediaPresetSetting : public FamilyPresetSetting<dm::CEnumerations::MEDIA_PRESET_ENUM> {
public:
    using Id = dm::CEnumerations::MEDIA_PRESET_ENUM;

    MediaPresetSetting(Id initial, Id defaultValue, const std::vector<Id>& allowed, MediaPresetMembers* mediaSettings,
        PresetConfig<Id>* config);

    void apply(IDependencyHandler* handler) override;
    bool isPresetAvailable(Id, bool) override { return true; }
    bool isCustomPresetAvailable(const std::wstring&, bool) override { return true; }

protected:
    IPreset<Id>* matchPoolPreset(Id id) override;
    IPreset<Id>* matchCustomPreset(const std::wstring& name) override;
    std::unique_ptr<Preset<Id>> createPreset(const std::wstring& name) override;
    void updatePreset(Preset<Id>& preset) override;

private:
    bool matchesCurrent(const MediaPreset& preset);
    void writeCustom(const MediaPreset& preset, IDependencyHandler* handler);

    MediaPresetMembers* m_family { nullptr };
};

class MediaPresetFormatConverter : public PresetFormatConverter {
public:
    void convert(RegistryCustomPresetsService& store) override { convertFamily(store, MediaPreset::Family); }

protected:
    void convertRecord(const TaggedRegistryValue& oldRecord, TaggedRegistryValue& newRecord) override;
};

} // namespace vexa
